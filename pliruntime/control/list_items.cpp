// List-directed items: PUT LIST formats an item in the width its type gives
// and places it at the next tab; GET LIST scans the next item across record
// ends, classifies it and assigns it through the conversions.
#include "control.h"
#include "orxws20.h"
#include "pli_files.h"
#include "stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr PLI_KIND_RECORD kCharacterKind{8, 0, 0, 0, 0};
constexpr PLI_KIND_RECORD kBitKind{9, 0, 0, 0, 0};

bool is_print(const PLI_FCB *fcb) { return (fcb->attributes & PLI_ATTR_PRINT) != 0; }
bool is_string(const PLI_FCB *fcb) { return (fcb->attributes & PLI_ATTR_STRING) != 0; }

int32_t digits_of(int32_t v) { return v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : 4; }

// The field width of a coded arithmetic item.
int32_t arithmetic_width_of(const PLI_DESCRIPTOR &d) {
  const int32_t p = d.arith.precision;
  const bool binary = d.arith.type == PLI_TYPE_FIXED_BIN;
  const bool decimal = d.arith.type == PLI_TYPE_FIXED_DEC || (d.arith.flags & PLI_FLAG_DECIMAL);
  const int32_t digits = (binary || (d.arith.type == PLI_TYPE_FLOAT && !decimal))
                             ? (p == 0 ? 0 : p * 256 / 851 + 1)
                             : p;
  int32_t w;
  if (d.arith.type == PLI_TYPE_FLOAT) {
    w = digits + 8;
  } else {
    w = binary ? digits + 1 : digits;
    int32_t q = d.arith.scale - 128;
    if (binary && q != 0)
      q = q < 0 ? -(-q * 256 / 851 + 1) : q * 256 / 851 + 1;
    if (q < 0 || std::abs(q) > w)
      w += digits_of(std::abs(q));
    w += 3;
  }
  if (d.arith.flags & PLI_FLAG_COMPLEX)
    w = 2 * w + 1;
  return w;
}

std::string bits_of(const void *address, const PLI_DESCRIPTOR &d) {
  const auto *bytes = static_cast<const uint8_t *>(address);
  uint32_t length = d.str.length;
  if (d.str.form == PLI_FORM_BIT_VARYING) {
    length = pli::varying_prefix(address, &d);
    bytes += 2;
  }
  std::string out;
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t bit = i + d.str.bit_offset;
    out += (bytes[bit / 8] & (0x80 >> (bit % 8))) ? '1' : '0';
  }
  return out;
}

// The value's bytes as upper-case hexadecimal pairs between a quote and 'bx.
std::string hex_text(const void *address, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  const auto *bytes = static_cast<const uint8_t *>(address);
  std::string out = "'";
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  return out + "'bx";
}

// An ORDINAL value: its name from the registered table, or its stored bytes
// in hexadecimal when the value has none.
std::string ordinal_text(const void *address, const PLI_DESCRIPTOR &d) {
  const bool is_unsigned = (d.arith.flags & PLI_FLAG_UNSIGNED) != 0;
  const int32_t p = d.arith.precision - (is_unsigned && d.arith.precision > 0 ? 1 : 0);
  const size_t size = p <= 7 ? 1 : p <= 15 ? 2 : 4;
  uint8_t bytes[4] = {};
  std::memcpy(bytes, address, size);
  uint8_t native[4] = {};
  for (size_t i = 0; i < size; ++i)
    native[i] = (d.arith.flags & PLI_FLAG_REVERSED) ? bytes[size - 1 - i] : bytes[i];
  int32_t value;
  if (size == 1)
    value = is_unsigned ? native[0] : static_cast<int8_t>(native[0]);
  else if (size == 2) {
    uint16_t v;
    std::memcpy(&v, native, 2);
    value = is_unsigned ? v : static_cast<int16_t>(v);
  } else
    std::memcpy(&value, native, 4);
  uint32_t handle;
  std::memcpy(&handle, d.bytes + 4, 4);
  if (const PLI_ORDINAL_TABLE *table = pliOrdinalTable(handle)) {
    const auto *values = reinterpret_cast<const int32_t *>(table + 1);
    const auto *names = reinterpret_cast<const uint8_t *>(values + table->count);
    for (int32_t i = 0; i < table->count; ++i) {
      if (values[i] != value)
        continue;
      const uint8_t *name = names + static_cast<size_t>(i) * (table->name_size + 2);
      uint16_t length;
      std::memcpy(&length, name, 2);
      return std::string(reinterpret_cast<const char *>(name + 2),
                         std::min<size_t>(length, static_cast<size_t>(table->name_size)));
    }
  }
  return hex_text(bytes, size);
}

// The item's text with its decorations.
std::string list_text(const PLI_STREAM_REQUEST *request, const PLI_FCB *fcb, bool bare_on_print) {
  const PLI_STREAM_SLOT &s = request->source;
  const uint8_t type = s.type->bytes[0];
  const bool bare = bare_on_print && is_print(fcb) && !is_string(fcb);
  if (type <= 2) {
    const int32_t w = arithmetic_width_of(*s.type);
    std::string text(static_cast<size_t>(w), ' ');
    const PLI_DESCRIPTOR target = pli::character_descriptor(static_cast<uint32_t>(w));
    ORXPCACA(s.address, s.type, text.data(), &kCharacterKind, &target);
    return text;
  }
  if (type >= 4 && type <= 7) {
    // A numeric picture: its own length (doubled for complex).
    const bool complex = (s.type->arith.flags & PLI_FLAG_COMPLEX) != 0;
    const uint32_t w = static_cast<uint32_t>(s.type->bytes[5]) * (complex ? 2 : 1);
    std::string text(w, ' ');
    const PLI_DESCRIPTOR target = pli::character_descriptor(w);
    const bool ebcdic = (s.type->arith.flags & PLI_PICTURE_EBCDIC) != 0;
    (ebcdic ? ORXPHACA : ORXPCACA)(s.address, s.type, text.data(), &kCharacterKind, &target);
    if (ebcdic)
      pliEbcdicToAscii(text.data(), text.data(), static_cast<int32_t>(text.size()));
    return text;
  }
  if (type == 8 || type == 10 || type == 12) {
    const uint32_t length = pli::string_operand_length(s.address, s.string);
    const auto *text =
        reinterpret_cast<const char *>(pli::string_operand_text(s.address, s.string));
    const std::string value(text, length);
    if (bare)
      return value;
    // On a file with double-byte support double-byte characters stay in
    // pairs, and a string holding any is marked M.
    const bool dbcs = (fcb->format_flags & 0x40) != 0 && !is_string(fcb);
    const uint8_t *lead = pliDbcsEnvironment->lead_bytes;
    bool mixed = false;
    std::string quoted = "'";
    for (size_t i = 0; i < value.size(); ++i) {
      const char c = value[i];
      if (dbcs && lead[static_cast<uint8_t>(c)] && i + 1 < value.size()) {
        quoted += c;
        quoted += value[++i];
        mixed = true;
        continue;
      }
      quoted += c;
      if (c == '\'')
        quoted += c;
    }
    return quoted + (mixed ? "'M" : "'");
  }
  if (type == 9 || type == 11)
    return "'" + bits_of(s.address, *s.string) + "'B";
  if (type == 13 || type == 15) {
    if (!(fcb->format_flags & 0x40) && !is_string(fcb)) {
      ORXPERRF(PLI_ERROR, 245, 29, fcb->file); // no double-byte support
      return {};
    }
    const std::string bytes(
        reinterpret_cast<const char *>(pli::string_operand_text(s.address, s.string)),
        pli::string_operand_length(s.address, s.string));
    return bare ? bytes : "'" + bytes + "'G";
  }
  if (type == 32)
    return hex_text(s.address, 8);
  if (type == 33)
    return hex_text(s.address, (s.type->bytes[1] & 0x01) ? 4 : 8);
  if (type == 36 || type == 37 || type == 38 || type == 41)
    return hex_text(s.address, 4);
  if (type == 40)
    return ordinal_text(s.address, *s.type);
  return {};
}

void count_item(PLI_STREAM_REQUEST *request) {
  ++request->item_count;
  request->fcb->count = request->item_count;
}

bool peek_char(PLI_FCB *fcb, char &c) {
  if (fcb->position > fcb->line_word)
    return false;
  c = pli::scan_text(fcb)[fcb->position - 1];
  return true;
}

void end_of_input(PLI_STREAM_REQUEST *request, PLI_FCB *fcb) {
  request->active = 0;
  if (is_string(fcb))
    ORXPERRF(PLI_ERROR, 237, 2, nullptr);
  else
    ORXPERRF(PLI_ENDFILE, 19, 32, fcb->file);
}

PLI_KIND_RECORD kind_of(const PLI_DESCRIPTOR *type) {
  return PLI_KIND_RECORD{type->bytes[0], 0, 0, 0, 0};
}

void assign_character(PLI_STREAM_REQUEST *request, const std::string &text) {
  const PLI_STREAM_SLOT &t = request->target;
  const PLI_DESCRIPTOR source = pli::character_descriptor(static_cast<uint32_t>(text.size()));
  const uint8_t type = t.type->bytes[0];
  if (type <= 7) {
    ORXPCCAA(text.data(), &kCharacterKind, &source, t.address, t.type);
  } else if (type == 9) {
    const PLI_KIND_RECORD kind = kind_of(t.type);
    ORXPCCBA(text.data(), &kCharacterKind, &source, t.address, &kind, t.string);
  } else if (type == 13 || type == 15) {
    const PLI_KIND_RECORD kind = kind_of(t.type);
    ORXPCCGA(text.data(), &kCharacterKind, &source, t.address, &kind, t.string);
  } else {
    const PLI_KIND_RECORD kind = kind_of(t.type);
    ORXPCCCA(text.data(), &kCharacterKind, &source, t.address, &kind, t.string);
  }
}

void assign_bits(PLI_STREAM_REQUEST *request, const std::string &digits) {
  const PLI_STREAM_SLOT &t = request->target;
  const uint8_t type = t.type->bytes[0];
  if (type <= 7) {
    assign_character(request, digits + "B"); // a binary constant
    return;
  }
  const PLI_DESCRIPTOR source = pli::character_descriptor(static_cast<uint32_t>(digits.size()));
  const PLI_KIND_RECORD kind = kind_of(t.type);
  if (type == 9) {
    ORXPCCBA(digits.data(), &kCharacterKind, &source, t.address, &kind, t.string);
  } else {
    ORXPCCCA(digits.data(), &kCharacterKind, &source, t.address, &kind, t.string);
  }
}

} // namespace

namespace pli {

// The next character of the input; false at end of file.
bool stream_next_char(PLI_FCB *fcb, char &c) {
  while (fcb->position > fcb->line_word) {
    const bool copying = !is_string(fcb) && (fcb->stream_flags & 0x40);
    if (copying)
      pliCopyInputEcho(fcb); // the rest of the record goes to the COPY file
    if (is_string(fcb) || reinterpret_cast<PLI_STREAM_RECORD_ROUTINE>(fcb->nodes_used)(fcb) < 0) {
      fcb->state_flags |= 0x40;
      return false;
    }
    scan_record(fcb);
    if (copying)
      fcb->record_cell = fcb->current; // the mark moves to the new record
  }
  c = scan_text(fcb)[fcb->position - 1];
  ++fcb->position;
  return true;
}

void graphic_to_target(const void *bytes, uint32_t characters, const PLI_STREAM_SLOT &t) {
  constexpr PLI_KIND_RECORD kGraphicKind{13, 0, 0, 0, 0};
  PLI_DESCRIPTOR source{};
  source.str.cls = 2;
  source.str.form = PLI_FORM_GRAPHIC;
  source.str.length = characters;
  const uint8_t type = t.type->bytes[0];
  const PLI_KIND_RECORD kind = kind_of(t.type);
  if (type <= 7)
    ORXPCGAA(bytes, &kGraphicKind, &source, t.address, t.type);
  else if (type == 9 || type == 11)
    ORXPCGBA(bytes, &kGraphicKind, &source, t.address, &kind, t.string);
  else if (type == 12)
    ORXPCGQA(bytes, &kGraphicKind, &source, t.address, &kind, t.string);
  else if (type == 13 || type == 15)
    ORXPCGGA(bytes, &kGraphicKind, &source, t.address, &kind, t.string);
  else
    ORXPCGCA(bytes, &kGraphicKind, &source, t.address, &kind, t.string);
}

std::string list_item_text(const PLI_STREAM_REQUEST *request) {
  return list_text(request, request->fcb, false);
}

int32_t list_arithmetic_width(const PLI_DESCRIPTOR &descriptor) {
  return arithmetic_width_of(descriptor);
}

} // namespace pli

extern "C" {

void pliPutListItem(PLI_STREAM_REQUEST *request) {
  PLI_FCB *fcb = request->fcb;
  const std::string text = list_text(request, fcb, !(request->flags & PLI_STREAM_DATA));
  if (is_print(fcb) && !is_string(fcb))
    pliTabToNext(request);
  const bool graphic = request->source.type->bytes[0] == 13 || request->source.type->bytes[0] == 15;
  if (graphic)
    pliPutChars(request, text.data(), static_cast<int32_t>(text.size()));
  else
    pli::put_item_text(request, text);
  pliPutBlanks(request, 1);
  count_item(request);
}

void pliGetList(PLI_STREAM_REQUEST *request) {
  PLI_FCB *fcb = request->fcb;
  const bool data = (request->flags & PLI_STREAM_DATA) != 0;
  char c = 0;
  // Leading blanks, across record ends.
  do {
    if (!pli::stream_next_char(fcb, c)) {
      end_of_input(request, fcb);
      return;
    }
  } while (c == ' ');
  if (c == ',') {
    return; // a null item: the target keeps its value
  }
  std::string item;
  bool quoted = false;
  bool ended_by_comma = false;
  bool cut = false;
  if (pli::is_quote(fcb, c)) {
    quoted = true;
    const char quote = c;
    for (;;) {
      if (!pli::stream_next_char(fcb, c)) {
        ORXPERRF(PLI_ERROR, 247, 16, fcb->file); // unbalanced delimiter
        return;
      }
      if (c == quote) {
        char d;
        if (peek_char(fcb, d) && d == quote) {
          ++fcb->position;
          item += quote;
          continue;
        }
        break;
      }
      item += c;
    }
  } else {
    item += c;
  }
  std::string suffix;
  // Compiled console input: the line end ends an item that has begun.
  const bool console_line_ends =
      (request->flags & PLI_STREAM_COMPILED) && !is_string(fcb) && (fcb->line_flags & 0x01);
  for (;;) {
    if (console_line_ends && fcb->position > fcb->line_word && !(fcb->line_flags & 0x08))
      break; // a line ending in '-' goes on in the next one
    if (!pli::stream_next_char(fcb, c)) {
      cut = item.empty();
      break;
    }
    if (c == ' ')
      break;
    if (c == ',') {
      ended_by_comma = true;
      break;
    }
    if (c == ';' && data) {
      request->call_flags |= 0x10; // the end of the GET DATA statement
      ended_by_comma = true;
      break;
    }
    (quoted ? suffix : item) += c;
  }
  if (!ended_by_comma) {
    char d;
    while (peek_char(fcb, d) && d == ' ')
      ++fcb->position;
    if (peek_char(fcb, d) && (d == ',' || (data && d == ';'))) {
      if (d == ';')
        request->call_flags |= 0x10;
      ++fcb->position;
    }
  }
  if (cut) {
    end_of_input(request, fcb);
    return;
  }
  // Longer items are joined from 512-character pieces; a compiled statement
  // takes the first piece only (the rest of the item is passed over).
  constexpr size_t kItemPiece = 512;
  if ((request->flags & PLI_STREAM_COMPILED) && item.size() > kItemPiece)
    item.resize(kItemPiece);
  if (!quoted) {
    item.erase(std::remove(item.begin(), item.end(), '_'), item.end());
    const uint8_t type = request->target.type->bytes[0];
    if (type == 8 || type == 9 || type == 12 || type == 13 || type == 15) {
      // An arithmetic constant: through its own attributes.
      const PLI_DESCRIPTOR source = pli::character_descriptor(static_cast<uint32_t>(item.size()));
      pliConstantToTarget(item.data(), &source, request->target.address, request->target.type,
                          request->target.string);
    } else {
      assign_character(request, item);
    }
  } else {
    std::string s = suffix;
    pliUppercase(s.data(), suffix.data(), static_cast<int32_t>(suffix.size()));
    // Strings of an EBCDIC file reach a program with ASCII data in ASCII;
    // digits of bit and hexadecimal strings are read in ASCII either way.
    const bool ebcdic_file = (fcb->sharing_flags & 0x40) && !(fcb->line_flags & 0x01);
    if (ebcdic_file && (!s.empty() || !(request->flags & PLI_STREAM_EBCDIC)) && s != "G" &&
        s != "GX")
      pliEbcdicToAscii(item.data(), item.data(), static_cast<int32_t>(item.size()));
    if (s == "B") {
      assign_bits(request, item);
    } else if (s == "G" || s == "GX") {
      std::string bytes = item;
      if (s == "GX") {
        if (item.size() % 2 != 0) {
          ORXPERRF(PLI_ERROR, 247, 15, fcb->file);
          return;
        }
        bytes.assign(item.size() / 2, '\0');
        if (pliHexToBytes(item.data(), static_cast<int32_t>(item.size()),
                          reinterpret_cast<uint8_t *>(bytes.data())) < 0)
          return;
      }
      if (bytes.size() % 2 != 0) {
        ORXPERRF(PLI_ERROR, 247, 16, fcb->file); // half a double-byte character
        return;
      }
      pli::graphic_to_target(bytes.data(), static_cast<uint32_t>(bytes.size() / 2),
                             request->target);
    } else if (s == "X") {
      if (item.size() % 2 != 0) {
        ORXPERRF(PLI_ERROR, 247, 15, fcb->file);
        return;
      }
      std::string bytes(item.size() / 2, '\0');
      if (pliHexToBytes(item.data(), static_cast<int32_t>(item.size()),
                        reinterpret_cast<uint8_t *>(bytes.data())) < 0)
        return;
      assign_character(request, bytes);
    } else if (s == "BX" || s == "B4") {
      std::string digits;
      for (char h : item) {
        const int v = static_cast<int>(std::strtol(std::string(1, h).c_str(), nullptr, 16));
        for (int b = 3; b >= 0; --b)
          digits += (v >> b) & 1 ? '1' : '0';
      }
      assign_bits(request, digits);
    } else {
      assign_character(request, item);
    }
  }
  count_item(request);
}

} // extern "C"
