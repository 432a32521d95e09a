#include "msg_format.hpp"

#include "msg_shared.hpp"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The label texts, loaded on first use.
struct Labels {
  char hexPrefix[256], separator[256], secondSeparator[256], open[256], close[256], quote[256];
};

const Labels &labels() {
  static Labels texts = [] {
    Labels l{};
    loadText(11313, l.hexPrefix);
    loadText(11314, l.separator);
    loadText(11315, l.secondSeparator);
    loadText(11317, l.open);
    loadText(11318, l.close);
    loadText(11319, l.quote);
    return l;
  }();
  return texts;
}

std::string printed(const char *format, auto... values) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

uint16_t w0(uint32_t v) { return static_cast<uint16_t>(v); }
uint16_t w1(uint32_t v) { return static_cast<uint16_t>(v >> 16); }
uint8_t byte(uint32_t v, int n) { return static_cast<uint8_t>(v >> (8 * n)); }

std::string hex32(uint32_t v) { return labels().hexPrefix + printed("%8.8X", v); }
// The run time's "%8.8p": eight upper-case digits of the 32-bit value.
std::string pointer(uint32_t v) { return labels().hexPrefix + printed("%08X", v); }
std::string signed32(uint32_t v) { return printed("%d", static_cast<int32_t>(v)); }
std::string unsigned32(uint32_t v) { return printed("%u", v); }
std::string hex16(uint16_t w) { return labels().hexPrefix + printed("%4.4hX", w); }
std::string signed16(uint16_t w) { return printed("%hd", static_cast<int16_t>(w)); }
std::string unsigned16(uint16_t w) { return printed("%hu", w); }
std::string hex8(uint8_t b) { return labels().hexPrefix + printed("%2.2X", b); }
std::string unsigned8(uint8_t b) { return printed("%u", b); }
std::string character(uint8_t b) {
  if (std::isprint(b))
    return labels().quote + std::string(1, static_cast<char>(b)) + labels().quote;
  return labels().open + hex8(b) + labels().close;
}

std::string fields(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string &part : parts) {
    if (!out.empty() || &part != parts.begin())
      out += labels().separator;
    out += part;
  }
  return out;
}

void store(const std::string &text, char **target) {
  if (!*target)
    *target = static_cast<char *>(MsgAlloc(256, 1));
  size_t length = text.size() < 255 ? text.size() : 255;
  std::memcpy(*target, text.data(), length);
  (*target)[length] = '\0';
}

std::string key_name(uint16_t key) {
  struct Key {
    uint16_t code;
    unsigned text;
  };
  static constexpr Key keys[] = {
      {0x01, 12020}, {0x02, 12021}, {0x03, 12023}, {0x04, 12022}, {0x08, 12024}, {0x09, 12025},
      {0x0D, 12027}, {0x10, 12028}, {0x11, 12029}, {0x12, 12030}, {0x13, 12032}, {0x14, 12033},
      {0x1B, 12034}, {0x20, 12035}, {0x21, 12036}, {0x22, 12037}, {0x23, 12038}, {0x24, 12039},
      {0x25, 12040}, {0x26, 12041}, {0x27, 12042}, {0x28, 12043}, {0x2C, 12044}, {0x2D, 12045},
      {0x2E, 12046}, {0x90, 12048}, {0x91, 12047}};
  unsigned text = 0;
  if (key >= 0x70 && key <= 0x87)
    text = 12051 + (key - 0x70);
  for (const Key &k : keys)
    if (k.code == key)
      text = k.text;
  if (text == 0)
    return {};
  char name[256];
  loadText(text, name);
  return name;
}

std::string character_and_key(uint32_t v) {
  const Labels &l = labels();
  char label[256];
  loadText(12002, label);
  std::string out = label;
  if (std::isprint(byte(v, 0)))
    out += l.quote + std::string(1, static_cast<char>(byte(v, 0))) + l.quote;
  out += l.open + hex16(w0(v)) + l.close;
  loadText(12003, label);
  out += l.secondSeparator;
  out += label;
  out += key_name(w1(v));
  out += l.open + hex16(w1(v)) + l.close;
  return out;
}

std::string render(int index, uint32_t v) {
  const Labels &l = labels();
  uint16_t lo = w0(v), hi = w1(v);
  uint8_t b0 = byte(v, 0), b1 = byte(v, 1), b2 = byte(v, 2), b3 = byte(v, 3);
  switch (index) {
  case 0:
    return hex32(v);
  case 1:
    return signed32(v);
  case 2:
    return unsigned32(v);
  case 3:
    return pointer(v);
  case 4:
    return signed16(hi) + l.separator + l.secondSeparator + unsigned16(lo);
  case 5:
    return printed("%f", static_cast<int16_t>(hi) + lo / 65536.0);
  case 6:
    return fields({hex16(lo), hex16(hi)});
  case 7:
    return fields({signed16(lo), signed16(hi)});
  case 8:
    return fields({unsigned16(lo), unsigned16(hi)});
  case 9:
    return fields({hex16(lo), signed16(hi)});
  case 10:
    return fields({hex16(lo), unsigned16(hi)});
  case 11:
    return fields({signed16(lo), hex16(hi)});
  case 12:
    return fields({signed16(lo), unsigned16(hi)});
  case 13:
    return fields({unsigned16(lo), hex16(hi)});
  case 14:
    return fields({unsigned16(lo), signed16(hi)});
  case 15:
    return fields({hex16(lo), character(b2), character(b3)});
  case 16:
    return fields({hex16(lo), hex8(b2), hex8(b3)});
  case 17:
    return fields({hex16(lo), unsigned8(b2), unsigned8(b3)});
  case 18:
    return fields({signed16(lo), character(b2), character(b3)});
  case 19:
    return fields({signed16(lo), hex8(b2), hex8(b3)});
  case 20:
    return fields({signed16(lo), unsigned8(b2), unsigned8(b3)});
  case 21:
    return fields({unsigned16(lo), character(b2), character(b3)});
  case 22:
    return fields({unsigned16(lo), hex8(b2), hex8(b3)});
  case 23:
    return fields({unsigned16(lo), unsigned8(b2), unsigned8(b3)});
  case 24:
    return fields({character(b0), character(b1), hex16(hi)});
  case 25:
    return fields({character(b0), character(b1), signed16(hi)});
  case 26:
    return fields({character(b0), character(b1), unsigned16(hi)});
  case 27:
    return fields({hex8(b0), hex8(b1), hex16(hi)});
  case 28:
    return fields({hex8(b0), hex8(b1), signed16(hi)});
  case 29:
    return fields({hex8(b0), hex8(b1), unsigned16(hi)});
  case 30:
    return fields({unsigned8(b0), unsigned8(b1), hex16(hi)});
  case 31:
    return fields({unsigned8(b0), unsigned8(b1), signed16(hi)});
  case 32:
    return fields({unsigned8(b0), unsigned8(b1), unsigned16(hi)});
  case 33:
    return fields({character(b0), character(b1), character(b2), character(b3)});
  case 34:
    return fields({hex8(b0), hex8(b1), hex8(b2), hex8(b3)});
  case 35:
    return fields({unsigned8(b0), unsigned8(b1), unsigned8(b2), unsigned8(b3)});
  case 36:
    return {};
  default:
    return character_and_key(v);
  }
}

template <int Index> void formatter(uint32_t value, char **text) {
  store(render(Index, value), text);
}

template <int... I> constexpr auto make_table(std::integer_sequence<int, I...>) {
  return std::array<MsgFormatter, sizeof...(I)>{formatter<I>...};
}

uint32_t name_text_id(int index) {
  if (index <= 5)
    return 11900 + index;
  if (index <= 35)
    return 11908 + (index - 6);
  return 11906 + (index - 36);
}

struct Table {
  uint16_t count = 38;
  MsgFormatEntry entries[38];
  Table() {
    static constexpr auto formatters = make_table(std::make_integer_sequence<int, 38>{});
    for (int i = 0; i < 38; ++i)
      entries[i] = MsgFormatEntry{formatters[i], name_text_id(i), {}};
  }
};

Table &MsgFormatTable() {
  static Table table;
  return table;
}

} // namespace

uint16_t MsgFmtQueryCount() { return MsgFormatTable().count; }

MsgFormatEntry *MsgFmtQueryEntry(uint32_t index) {
  return &MsgFormatTable().entries[static_cast<uint16_t>(index)];
}

void MsgFmtLoadNames() {
  for (MsgFormatEntry &entry : MsgFormatTable().entries)
    loadText(entry.nameTextId, entry.name);
}
