// Display texts of values: primitive values, COBOL items by their descriptor,
// and pointers, in the representation asked for.
#include "cob_eval.hpp"
#include "qtrrlib.h"
#include "readers/type_records.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A class name with its end.
constexpr uint32_t class_name_room = 161;

// The last text of each formatter, kept until its next call.
std::string &primitive_text() {
  static std::string text;
  return text;
}
std::string &item_text() {
  static std::string text;
  return text;
}
char pointer_text[80];
const char empty_text[] = "";

std::string quoted(const char *prefix, const std::string &text) {
  return std::string(prefix) + "\"" + text + "\"";
}

uint16_t format_pointer(const unsigned char *bytes, uint16_t rep, const char **text) {
  uint32_t v = 0;
  // Reads four bytes by copy, so BYTES need not be aligned but must hold at least four.
  std::memcpy(&v, bytes, 4);
  // The value 0x1234 shows as 4660 in representation 10 and as X"00001234" in 9. Any other
  // representation leaves TEXT as it was.
  if (rep == 10)
    std::snprintf(pointer_text, sizeof pointer_text, "%lu", static_cast<unsigned long>(v));
  else if (rep == 9)
    std::snprintf(pointer_text, sizeof pointer_text, "X\"%8.8X\"", v);
  else
    return cob_unsupported;
  *text = pointer_text;
  return cob_ok;
}

uint16_t format_primitive(const unsigned char *bytes, DbgTypeId type, uint16_t rep,
                          const char **text) {
  // A hexadecimal literal arrives converted to its 32-bit address.
  if (is_prim_pointer(type) || type.index == prim_hex)
    return format_pointer(bytes, rep, text);
  std::string &out = primitive_text();
  std::string().swap(out);
  const auto *chars = reinterpret_cast<const char *>(bytes);
  char number[40] = {};
  const uint32_t n = type.index;
  auto hex_quoted = [&](const char *format, unsigned long v) {
    std::snprintf(number, sizeof number, format, v);
    out = quoted("X", number);
  };
  switch (n) {
  // The length of these texts comes from their terminator, so BYTES must end with a NUL. In
  // hexadecimal a zero-ended text shows its terminator as well: 41 42 00 gives X"414200", where
  // plain text gives X"4142".
  case prim_dbcs_text:
  case prim_text:
  case prim_zero_text:
    if (rep == 6)
      out = quoted(n == prim_dbcs_text ? "G" : n == prim_zero_text ? "Z" : "", chars);
    else if (rep == 1)
      out = cob_hex_text(bytes,
                         static_cast<uint32_t>(std::strlen(chars) + (n == prim_zero_text ? 1 : 0)));
    else
      return cob_unsupported;
    break;
  case prim_number_text:
    if (rep == 2)
      out = chars;
    else if (rep == 1)
      out = cob_hex_text(bytes, static_cast<uint32_t>(std::strlen(chars)));
    else
      return cob_unsupported;
    break;
  // The signed and unsigned forms differ in decimal alone: the byte FF is -1 or 255, and X"FF" in
  // both when shown in hexadecimal.
  case prim_int8:
  case prim_uint8:
    if (rep == 1)
      hex_quoted("%2.2lX", bytes[0]);
    else if (rep == 2)
      out = std::to_string(n == prim_int8 ? static_cast<int>(static_cast<int8_t>(bytes[0]))
                                          : static_cast<int>(bytes[0]));
    else
      return cob_unsupported;
    break;
  case prim_int16:
  case prim_uint16: {
    uint16_t v;
    std::memcpy(&v, bytes, 2);
    if (rep == 1)
      hex_quoted("%4.4lX", v);
    else if (rep == 2)
      out = n == prim_int16 ? std::to_string(static_cast<int16_t>(v)) : std::to_string(v);
    else
      return cob_unsupported;
    break;
  }
  case prim_int32:
  case prim_uint32: {
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    if (rep == 1)
      hex_quoted("%8.8lX", v);
    else if (rep == 2)
      out = n == prim_int32 ? std::to_string(static_cast<int32_t>(v)) : std::to_string(v);
    else
      return cob_unsupported;
    break;
  }
  case prim_float4: {
    float v;
    std::memcpy(&v, bytes, 4);
    // The value 1.5 shows as 1.5000000E+00. In hexadecimal the bytes are written from last to
    // first, so it reads X"3FC00000" with the most significant byte in front.
    if (rep == 8) {
      std::snprintf(number, sizeof number, "%.7E", static_cast<double>(v));
      out = number;
    } else if (rep == 1) {
      out = cob_hex_bytes(bytes, 4, false);
    } else {
      return cob_unsupported;
    }
    break;
  }
  case prim_float8: {
    double v;
    std::memcpy(&v, bytes, 8);
    // Sixteen places after the point make 17 significant digits, enough to tell any two double
    // values apart.
    if (rep == 8) {
      std::snprintf(number, sizeof number, "%.16E", v);
      out = number;
    } else if (rep == 1) {
      out = cob_hex_bytes(bytes, 8, false);
    } else {
      return cob_unsupported;
    }
    break;
  }
  default:
    return cob_unsupported;
  }
  *text = out.c_str();
  return cob_ok;
}

// QTRGCOBF into DESTINATION, through the run time's display buffer.
uint16_t host_convert(std::string &destination, uint16_t code, uint32_t length,
                      const unsigned char *source) {
  // Room for two characters for each source byte, with at least 40 bytes assumed, plus 8: a length
  // of 10 gives 88 and a length of 100 gives 208. The zero fill ends the text for the assign
  // below.
  std::vector<char> buffer(std::max<uint32_t>(length, 40) * 2 + 8, 0);
  _qtrDebugBuf = buffer.data();
  const uint16_t status = QTRGCOBF(&code, &length, source);
  // The run time's pointer is global while the buffer is local, so it is cleared before any
  // return; otherwise it would point at freed memory.
  _qtrDebugBuf = nullptr;
  // The destination is untouched on failure and is not written until the conversion is over.
  if (status != 0)
    return status;
  destination.assign(buffer.data());
  return cob_ok;
}

// Inserts the point before the last SCALE characters.
void insert_point(std::string &text, uint32_t scale) {
  // With scale 2, "12345" becomes "123.45" and "25" becomes ".25". A scale of 0 adds no point.
  if (scale == 0 || scale > text.size())
    return;
  text.insert(text.size() - scale, 1, '.');
}

const char *organisation(char c) {
  switch (c) {
  case 'i':
    return "INDEXED";
  case 'l':
    return "LINE SEQUENTIAL";
  case 'r':
    return "RELATIVE";
  case 's':
    return "SEQUENTIAL";
  default:
    return nullptr;
  }
}
const char *access(char c) {
  switch (c) {
  case 'd':
    return "DYNAMIC";
  case 'o':
    return "SORT";
  case 'r':
    return "RANDOM";
  case 's':
    return "SEQUENTIAL";
  default:
    return nullptr;
  }
}

// Keeps the last DIGITS digits of a converted number (a leading '-' stays).
std::string keep_digits(const std::string &text, uint32_t digits) {
  // The sign is set aside so that it is not counted as a digit, and leading blanks or a plus are
  // dropped. With DIGITS 5, "-0000012345" becomes "-12345"; with 0 all digits stay.
  const bool minus = !text.empty() && text[0] == '-';
  std::string body = minus ? text.substr(1) : text;
  while (!body.empty() && (body[0] == ' ' || body[0] == '+'))
    body.erase(0, 1);
  if (digits != 0 && digits < body.size())
    body = body.substr(body.size() - digits);
  return (minus ? "-" : "") + body;
}

uint16_t format_item(const unsigned char *bytes, const std::string &desc, uint32_t length,
                     uint16_t rep, const char **text) {
  const CobAttributes a = cob_desc_attributes(desc.c_str());
  const char *d = cob_skip_attributes(desc.c_str());
  // A length of 0 means the whole item, whose size is the descriptor's first number. BYTES must
  // hold that many bytes.
  if (length == 0)
    length = cob_desc_number(desc.c_str(), 1);
  std::string &out = item_text();
  std::string().swap(out);
  if (d[0] == 'K') {
    // A file shows its organisation and access, taken from the two letters after K, and BYTES is
    // not read: "Kis" gives ORGANIZATION INDEXED, ACCESS SEQUENTIAL. The test of each letter keeps
    // the next from being read past the end.
    const char *o = d[1] != '\0' ? organisation(d[1]) : nullptr;
    const char *c = o != nullptr && d[2] != '\0' ? access(d[2]) : nullptr;
    if (o == nullptr || c == nullptr)
      return cob_unsupported;
    out = std::string("ORGANIZATION ") + o + ", ACCESS " + c;
    *text = out.c_str();
    return cob_ok;
  }
  if (d[0] != 'C' || d[1] == '\0')
    return cob_unsupported;
  const uint32_t scale = cob_desc_number(desc.c_str(), 2);
  const uint32_t digits = cob_desc_number(desc.c_str(), 3);
  const char letter = d[1];
  const std::string raw(reinterpret_cast<const char *>(bytes), length);
  uint16_t status = cob_ok;
  // Failures after this point go through here, so no half-built text stays in the static string.
  auto fail = [&](uint16_t s) {
    std::string().swap(out);
    return s;
  };
  switch (letter) {
  case 'a':
  case 'c':
  case 'd':
  case 'p':
  case 'x':
  case 'y':
  case 'z':
  case 'f':
  case 'h':
  case 'q':
    // Text is accepted under 8 as well as 6. The class of an x item, 2, has 8 as its default, so
    // refusing 8 would leave such items without their default display.
    if (rep == 6 || rep == 8) {
      const size_t zero = raw.find('\0');
      std::string shown = raw;
      const bool dbcs = letter == 'y' || letter == 'z';
      // A NUL is allowed for a, c and d alone; these show what precedes it as a Z literal, so 41
      // 42 00 00 gives Z"AB". In the other letters a NUL fails the display.
      if (zero != std::string::npos) {
        if (letter != 'a' && letter != 'c' && letter != 'd')
          return fail(cob_bad_packed);
        shown = raw.substr(0, zero);
      }
      // Host text is converted before it is quoted. The source is a temporary copy, which lives
      // until the call has ended, as SHOWN is also the destination.
      if (a.host && (status = host_convert(
                         shown, dbcs ? 11 : 8, static_cast<uint32_t>(shown.size()),
                         reinterpret_cast<const unsigned char *>(std::string(shown).c_str()))) != 0)
        return fail(cob_unsupported);
      out = quoted(zero != std::string::npos ? "Z" : dbcs ? "G" : "", shown);
    } else if (rep == 2) {
      std::string body = raw;
      std::string sign;
      // The trailing sign is cut off and put in front, where a plus is shown too. Without the host
      // attribute "123-" with scale 2 gives "-1.23".
      if (letter == 'f' && length > 0) {
        sign = static_cast<unsigned char>(raw.back()) == (a.host ? 0x60 : '-') ? "-" : "+";
        body = raw.substr(0, length - 1);
      }
      if (a.host && (status = host_convert(
                         body, 8, static_cast<uint32_t>(body.size()),
                         reinterpret_cast<const unsigned char *>(std::string(body).c_str()))) != 0)
        return fail(cob_unsupported);
      out = sign + body;
      insert_point(out, scale);
    } else if (rep == 1) {
      out = cob_hex_text(bytes, length);
    } else {
      return fail(cob_unsupported);
    }
    break;
  case 'e':
  case 'g': {
    if (rep == 1) {
      out = cob_hex_text(bytes, length);
      break;
    }
    if (rep != 2 || length == 0)
      return fail(cob_unsupported);
    std::string body = raw.substr(0, std::min<uint32_t>(length, 18));
    // The digit that carries the sign is the last for e and the first for g. Length 0 was refused
    // above, so the index exists.
    const size_t at = letter == 'e' ? body.size() - 1 : 0;
    auto &sign_byte = reinterpret_cast<unsigned char &>(body[at]);
    // Without the host attribute bit 0x40 marks a negative number. For host items the upper half
    // must be exactly D, as F, the plain digit, has the bit 0x10 as well.
    const bool negative =
        (sign_byte & (a.host ? 0x10 : 0x40)) != 0 && (!a.host || (sign_byte & 0xF0) == 0xD0);
    // The sign digit becomes a plain digit again before display. The bytes 31 32 73 of an e item
    // with scale 1 are negative, turn into "123" and show as "-12.3".
    sign_byte = static_cast<unsigned char>((sign_byte & 0x0F) | (a.host ? 0xF0 : 0x30));
    if (a.host &&
        host_convert(body, 8, static_cast<uint32_t>(body.size()),
                     reinterpret_cast<const unsigned char *>(std::string(body).c_str())) != 0)
      return fail(cob_unsupported);
    out = (negative ? "-" : "") + body;
    insert_point(out, scale);
    break;
  }
  case 'i':
  case 'j':
  case 'n':
  case 'o': {
    std::vector<unsigned char> b(bytes, bytes + length);
    // The steps below expect the least significant byte first, so host items of i and j are turned
    // round in the copy; the caller's bytes stay as they are.
    if (a.host && (letter == 'i' || letter == 'j'))
      cob_reverse_bytes(b.data(), length);
    if (rep == 1) {
      out = cob_hex_bytes(b.data(), length, false);
      break;
    }
    if (rep != 2 || length > 8)
      return fail(cob_unsupported);
    unsigned char wide[8];
    const bool is_signed = letter == 'i' || letter == 'o';
    cob_widen_binary(b.data(), length, wide, is_signed, false);
    std::string converted;
    if (host_convert(converted, is_signed ? 2 : 1, 8, wide) != 0)
      return fail(cob_unsupported);
    // Cuts the converted number to the digit count in the descriptor's third field before the
    // point is set, since the point is counted from the right end.
    out = keep_digits(converted, digits);
    insert_point(out, scale);
    break;
  }
  case 'w': {
    if (rep == 1) {
      // Host bytes are shown in stored order and others reversed, so both read from the most
      // significant byte.
      out = cob_hex_bytes(bytes, length, a.host);
      break;
    }
    if (rep != 8 || (length != 4 && length != 8))
      return fail(cob_unsupported);
    const uint16_t code = length == 4 ? (a.host ? 6 : 3) : (a.host ? 7 : 4);
    const size_t size = length == 4 ? 14 : 23;
    std::string converted;
    if (host_convert(converted, code, length, bytes) != 0)
      return fail(cob_unsupported);
    // Padding or cutting to the fixed width, 14 or 23, makes the two positions examined next exist
    // whatever the run time wrote.
    converted.resize(size, ' ');
    if (converted[0] == ' ')
      converted[0] = '+';
    // The first character and the third from the end get a plus when they are blank, so both signs
    // are visible.
    if (converted[size - 3] == ' ')
      converted[size - 3] = '+';
    out = converted;
    break;
  }
  case 't':
    if (rep == 9)
      return format_pointer(bytes, rep, text);
    if (rep != 16)
      return fail(cob_unsupported);
    {
      uint32_t reference = 0;
      // At most four bytes are taken, and a shorter item leaves the rest of the reference zero.
      std::memcpy(&reference, bytes, std::min<uint32_t>(length, 4));
      char name[class_name_room] = {};
      if (svc::class_name(reference, name, class_name_room) != 0)
        return fail(cob_no_fit);
      // Ends the name even if the service filled the whole room.
      name[class_name_room - 1] = '\0';
      out = name;
    }
    break;
  case 'k':
  case 'l': {
    if (rep == 1) {
      out = cob_hex_text(bytes, length);
      break;
    }
    // The work area has ten bytes and the offset 10 - length must not wrap; a length of 0 is
    // refused by the check that follows.
    if (rep != 2 || length > 10)
      return fail(cob_unsupported);
    if (cob_check_packed(bytes, length) != 0)
      return fail(cob_bad_packed);
    unsigned char work[10] = {};
    std::memcpy(work + 10 - length, bytes, length);
    std::string converted;
    if (host_convert(converted, 10, 10, work) != 0)
      return fail(cob_unsupported);
    // Without a digit count in the descriptor the storage gives it: two digits a byte less the
    // sign, so three bytes make 5. The bytes 12 34 5C with scale 2 show as "123.45".
    out = keep_digits(converted, digits != 0 ? digits : length * 2 - 1);
    insert_point(out, scale);
    break;
  }
  default:
    return fail(cob_unsupported);
  }
  *text = out.c_str();
  return cob_ok;
}

} // namespace

// For the bytes 01 02 the result is X"0102" in order and X"0201" otherwise. The second form shows
// little-endian numbers with their highest byte first. A count of 0 gives X"".
std::string cob_hex_bytes(const unsigned char *bytes, uint32_t count, bool in_order) {
  std::string out = "X\"";
  char pair[3];
  for (uint32_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%2.2X", bytes[in_order ? i : count - 1 - i]);
    out += pair;
  }
  return out + "\"";
}

std::string cob_hex_text(const unsigned char *bytes, uint32_t count) {
  return cob_hex_bytes(bytes, count, true);
}

uint16_t cob_format_value(const unsigned char *bytes, DbgTypeId type, uint32_t length, uint16_t rep,
                          const char **text) {
  *text = empty_text;
  // TEXT already points at an empty string, and the formatters set it on success alone, so a
  // caller can print it after a failure. The limit ends a chain of aliases that never reaches
  // another type.
  for (int hops = 0; hops < 64; ++hops) {
    if (is_primitive(type))
      return format_primitive(bytes, type, rep, text);
    const void *entry = nullptr;
    if (svc::type_entry(type, &entry) != 0)
      return cob_service_failed;
    if (entry == nullptr)
      return cob_no_memory;
    switch (entry_kind(entry)) {
    case entry_item:
      // LENGTH counts for items alone: it replaces the descriptor's length unless it is 0.
      return format_item(bytes, cob_item_text(entry), length, rep, text);
    case entry_pointer:
      return format_pointer(bytes, rep, text);
    case entry_alias:
      type = static_cast<const User_Type *>(entry)->target_type;
      continue;
    // Arrays, groups and scaled types have a size in cob_type_size but no display text of their
    // own here.
    default:
      return cob_unsupported;
    }
  }
  return cob_unsupported;
}
