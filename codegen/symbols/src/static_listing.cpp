// Static data in the assembler listing: the directives of each item's
// initial values, kept as text with the item, and the registry of publics,
// externals and the items of each data segment.
#include "symbols/static_listing.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "objout/listing.h"
#include "objout/object_writer.h"
#include "objout/segment_tables.h"
#include "symbols/seg16.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>

namespace {

// The directives of one initial value, at its offset within the item, and
// the bytes it puts there (`unit` repeated `count` times), for when a later
// value covers part of it.
struct ValueText {
  uint32_t at;
  uint32_t bytes;
  std::string text;
  std::vector<uint8_t> unit;
  uint32_t count = 1;

  uint8_t byte(uint32_t k) const {
    if (unit.empty() || k / unit.size() >= count)
      return 0;
    return unit[k % unit.size()];
  }
};

// An item's initial values are listed in offset order, whatever order they
// came in: an assembler takes no `org` back into data it has already laid out.
struct ItemText {
  std::string name;
  std::vector<ValueText> values; // in the order they were given
  std::string text;    // the directives, made from `values` when first asked for
  uint32_t listed = 0; // bytes of the item the directives cover
  bool made = false;
};

std::string gap_line(uint32_t n) { return "\tdb " + lst_format_hex(n) + " DUP (00H)\r\n"; }

// What is left of a value that later values partly cover: its bytes from
// `from`, `n` of them.
std::string piece_lines(const ValueText &v, uint32_t from, uint32_t n) {
  uint8_t first = v.byte(from);
  bool same = true;
  for (uint32_t k = 1; k < n && same; ++k)
    same = v.byte(from + k) == first;
  if (same && n > 1 && first == 0)
    return gap_line(n);
  if (same && n > 1)
    return "\tdb " + lst_format_hex(n) + " DUP (" + lst_format_hex(first) + ")\r\n";
  std::string t;
  uint8_t line[24];
  for (uint32_t k = 0; k < n; k += 24) {
    uint32_t m = std::min<uint32_t>(24, n - k);
    for (uint32_t i = 0; i < m; ++i)
      line[i] = v.byte(from + k + i);
    t += "\tdb " + lst_format_db_bytes(line, m, true) + "\r\n";
  }
  return t;
}

// Values written over others: each byte holds the value given last there,
// as the object's data does. `pieces` maps the start of each run of bytes
// to its end and the value that holds it.
void merged_text(ItemText &t) {
  struct Piece {
    uint32_t end;
    size_t value;
  };
  std::map<uint32_t, Piece> pieces;
  for (size_t i = 0; i < t.values.size(); ++i) {
    uint32_t a = t.values[i].at, b = a + t.values[i].bytes;
    if (b == a)
      continue;
    auto it = pieces.lower_bound(a);
    if (it != pieces.begin()) {
      auto before = std::prev(it);
      Piece p = before->second;
      if (p.end > a) {
        before->second.end = a;
        if (p.end > b)
          pieces[b] = p;
      }
    }
    it = pieces.lower_bound(a);
    while (it != pieces.end() && it->first < b) {
      if (it->second.end > b) {
        Piece rest = it->second;
        pieces.erase(it);
        pieces[b] = rest;
        break;
      }
      it = pieces.erase(it);
    }
    pieces[a] = {b, i};
  }
  uint32_t position = 0;
  for (const auto &[a, p] : pieces) {
    if (a > position)
      t.text += gap_line(a - position);
    const ValueText &v = t.values[p.value];
    if (a == v.at && p.end == v.at + v.bytes)
      t.text += v.text;
    else
      t.text += piece_lines(v, a - v.at, p.end - a);
    position = p.end;
  }
  t.listed = position;
}

const ItemText &made_text(ItemText &t) {
  if (t.made)
    return t;
  std::vector<const ValueText *> sorted;
  sorted.reserve(t.values.size());
  for (const ValueText &v : t.values)
    sorted.push_back(&v);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ValueText *a, const ValueText *b) { return a->at < b->at; });
  t.text = t.name;
  uint32_t position = 0;
  bool overlap = false;
  for (const ValueText *v : sorted) {
    if (v->bytes == 0)
      continue;
    if (v->at < position) {
      overlap = true;
      break;
    }
    position = v->at + v->bytes;
  }
  if (overlap) {
    merged_text(t);
    t.made = true;
    return t;
  }
  position = 0;
  for (const ValueText *v : sorted) {
    if (v->at > position) {
      t.text += gap_line(v->at - position);
      position = v->at;
    }
    t.text += v->text;
    position += v->bytes;
  }
  t.listed = position;
  t.made = true;
  return t;
}

std::unordered_map<const IlSymbol *, ItemText> g_texts;
StaticListRegistry g_registry;
std::set<const IlSymbol *> g_recorded;

[[noreturn]] void bad() { msg_cannot_generate(); }

uint32_t rd32(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string hex8(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%.8x", v);
  return b;
}

// A real constant must begin with a digit to be read as a number.
std::string real_digits(std::string digits) {
  if (!digits.empty() && digits[0] >= 'a')
    digits.insert(digits.begin(), '0');
  return digits + "r";
}

std::string wrap(const std::string &value, int32_t count) {
  if (count <= 1)
    return value;
  return lst_format_hex(static_cast<uint32_t>(count)) + " DUP (" + value + ")";
}

// db lines of at most 24 bytes each.
std::string byte_lines(const uint8_t *v, uint32_t n, int32_t count, bool numeric) {
  if (n == 0)
    return "";
  if (n <= 24)
    return "\tdb " + wrap(lst_format_db_bytes(v, n, numeric), count) + "\r\n";
  std::string t;
  for (int32_t r = 0; r < (count > 1 ? count : 1); ++r)
    for (uint32_t i = 0; i < n; i += 24)
      t += "\tdb " + lst_format_db_bytes(v + i, n - i < 24 ? n - i : 24, numeric) + "\r\n";
  return t;
}

std::string integer_line(uint32_t len, const uint8_t *v, int32_t count) {
  switch (len) {
  case 1:
    return "\tdb " + wrap(lst_format_hex(v[0]), count) + "\r\n";
  case 2:
    return "\tdw " + wrap(lst_format_hex(uint32_t(v[0] | v[1] << 8)), count) + "\r\n";
  case 4:
  case 6:
    return "\tdd " + wrap(lst_format_hex(rd32(v)), count) + "\r\n";
  case 8: {
    uint32_t high = rd32(v + 4), low = rd32(v);
    std::string digits = high != 0 ? lst_format_hex(high) : lst_format_hex(low);
    if (high != 0) {
      digits.pop_back(); // the "h" goes after the low word
      digits += hex8(low) + "h";
    }
    return "\tdq " + wrap(digits, count) + "\r\n";
  }
  default:
    // A bit-field window of 3, 5, 6 or 7 bytes: its bytes.
    return byte_lines(v, len, count, true);
  }
}

std::string float_line(uint32_t len, const uint8_t *v, int32_t count) {
  char b[96];
  switch (len) {
  case 1:
    return "\tdb " + wrap(lst_format_db_bytes(v, 1, false), count) + "\r\n";
  case 4: {
    float f;
    std::memcpy(&f, v, 4);
    std::snprintf(b, sizeof b, "\t; %8.6e", static_cast<double>(f));
    return "\tdd " + wrap(real_digits(hex8(rd32(v))), count) + b + "\r\n";
  }
  case 8: {
    double d;
    std::memcpy(&d, v, 8);
    std::snprintf(b, sizeof b, "\t; %17.15e", d);
    return "\tdq " + wrap(real_digits(hex8(rd32(v + 4)) + hex8(rd32(v))), count) + b + "\r\n";
  }
  default: {
    long double e = 0;
    std::memcpy(&e, v, 10);
    char top[8];
    std::snprintf(top, sizeof top, "%.4hx", static_cast<unsigned short>(v[8] | v[9] << 8));
    std::snprintf(b, sizeof b, "\t; %20.18Le", e);
    return "\tdt " + wrap(real_digits(top + hex8(rd32(v + 4)) + hex8(rd32(v))), count) + b +
           "\r\n\tdb \t0,0,0,0,0,0\r\n";
  }
  }
}

// The name and displacement of an address constant's target.
std::string address_target(uint8_t type, const uint8_t *v, int32_t &addend) {
  addend = static_cast<int32_t>(rd32(v));
  uint32_t number = rd32(v + 4);
  IlSymbol *target = nullptr;
  if (type == 18) {
    int32_t ignored = 0;
    if (!static_constant(number, &ignored, &target))
      target = nullptr;
  } else {
    target = sym_of_number(number);
  }
  if (target == nullptr)
    bad();
  if ((target->flags & SYM_MEMBER) && target->parent != nullptr) {
    addend += target->offset;
    target = target->parent;
  }
  if (type == 17)
    target->storage_attributes |= 0x10000000;
  return lst_symbol_name(target);
}

std::string value_lines(IlSymbol *item, uint8_t type, uint32_t &len, int32_t count,
                        const uint8_t *v) {
  switch (type) {
  case 1:
  case 2:
  case 3:
  case 4:
  case 5:
  case 6:
  case 8:
  case 22:
  case 35: // the data written is the value as given
  case 45:
  case 111:
  case 42: {
    std::string t;
    bool far_pointer = item->data_type == 42;
    if (far_pointer && len < 4)
      t += "\tdb " + lst_format_hex(4 - len) + " DUP (00H)\r\n";
    t += integer_line(len, v, count);
    if (far_pointer) {
      t += "\tdw seg FLAT:CODE32\r\n";
      len = 6;
    }
    return t;
  }
  case 9: // the length counts bytes, as the object's data does
  case 10:
  case 30:
  case 31:
  case 32:
  case 41:
    return byte_lines(v, len, count, true);
  case 13:
  case 24: // strings of wide characters and of 16-bit data, byte by byte
  case 92:
    return byte_lines(v, len, count, false);
  case 11:
    return float_line(len, v, count);
  case 17:
  case 18: {
    int32_t addend = 0;
    std::string name = address_target(type, v, addend);
    std::string plus = addend != 0 ? lst_format_signed_hex(addend) : "";
    std::string t = type == 17 && len == 6
                        ? "\tdf " + wrap(name + plus, count) + "\r\n"
                        : "\tdd " + wrap("offset FLAT:" + name + plus, count) + "\r\n";
    if (type == 17 && item->data_type == 42 && len != 6)
      t += "\tdw seg FLAT:CODE32\r\n";
    return t;
  }
  case 19:
    return "\tdd " + wrap(lst_format_signed_hex(static_cast<int32_t>(rd32(v))), count) + "\r\n";
  case 21:
    return "\tdd " + wrap("0", count) + "\r\n";
  default:
    bad();
  }
}

StaticListRegistry::Segment &segment_list(int32_t section) {
  for (StaticListRegistry::Segment &s : g_registry.segments)
    if (s.section == section)
      return s;
  g_registry.segments.push_back({section, {}, 0, 0});
  g_registry.segments.back().items.reserve(25);
  return g_registry.segments.back();
}

std::string section_name(int32_t section) {
  if (section >= 2 && section <= 4) {
    if (object_writer != nullptr && object_writer->asOmfWriter() != nullptr) {
      uint16_t n = 0;
      const char *t = nullptr;
      object_writer->sectionName(section, &n, &t);
      return std::string(t, n);
    }
    static const char *names[3] = {"CONST32_RO", "BSS32", "DATA32"};
    return (section == 3 ? std::string() : backend_options.data_segment_prefix) +
           names[section - 2];
  }
  if (const UserSegment *user = user_data_segment_of(section))
    return user->name;
  for (uint8_t kind = SEG16_CONST; kind <= SEG16_CODE; ++kind)
    for (const Seg16Segment &s : seg16_segments(kind))
      if (s.section == section)
        return s.name;
  bad();
}

void write(const std::string &t) { lst_write_drain(t.data(), t.size()); }

// The storage bytes of an item as the listing counts them.
uint32_t listed_size(const IlSymbol *item) {
  int32_t size = item->storage_bytes();
  return size > 0 ? static_cast<uint32_t>(size) : 0;
}

void write_communal(const IlSymbol *item) {
  if (item->alignment > 1)
    write("\talign " + std::to_string(item->alignment) + "\r\n");
  std::string type;
  int32_t bytes = item->storage_bytes();
  switch (bytes) {
  case 4:
    type = ":dword";
    break;
  case 2:
    type = ":word";
    break;
  case 1:
    type = ":byte";
    break;
  default:
    type = ":byte:" + std::to_string(bytes);
  }
  write("comm\t" + lst_symbol_name(item) + type + "\r\n");
}

void write_segment_items(StaticListRegistry::Segment &s) {
  if (s.listed >= s.items.size())
    return;
  std::string name = section_name(s.section);
  write(name + "\tsegment\r\n");
  s.end = lst_static_items(s.items, s.items.size() - 1, s.listed, s.end, s.listed == 0);
  s.listed = s.items.size();
  write(name + "\tends\r\n");
}

} // namespace

void lst_record_static_item(IlSymbol *item) {
  if (!sym_listing_wanted() || item == nullptr || !g_recorded.insert(item).second)
    return;
  switch (item->storage_class) {
  case 11:
    g_registry.external_procs.push_back(item);
    return;
  case 6:
    g_registry.external_data.push_back(item);
    return;
  case 4:
  case 5:
  case 7:
    break;
  default:
    return;
  }
  if (item->storage_class == 4 && !(item->flags & SYM_COMMUNAL))
    g_registry.publics.push_back(item);
  if (item->segment >= 2)
    segment_list(item->segment).items.push_back(item);
}

void lst_static_data(IlSymbol *item, uint8_t type, int32_t offset, uint32_t len, int32_t count,
                     const uint8_t *value) {
  if (!sym_listing_wanted() || item == nullptr)
    return;
  if (count < 1)
    count = 1;
  auto [it, fresh] = g_texts.try_emplace(item);
  ItemText &t = it->second;
  if (fresh)
    t.name = lst_symbol_name(item);
  // The bytes the object gets: an address constant's field holds its addend.
  std::vector<uint8_t> unit;
  if (type == 17 || type == 18)
    unit.assign(value, value + 4);
  else if (type == 21)
    unit.assign(len, 0);
  else
    unit.assign(value, value + len);
  std::string text = value_lines(item, type, len, count, value);
  t.values.push_back({static_cast<uint32_t>(offset), len * static_cast<uint32_t>(count),
                      std::move(text), std::move(unit), static_cast<uint32_t>(count)});
  t.made = false;
}

void lst_static_address_table(IlSymbol *table, const std::vector<IlSymbol *> &targets) {
  if (!sym_listing_wanted() || table == nullptr || table->segment < 2 ||
      !g_recorded.insert(table).second)
    return;
  segment_list(table->segment).items.push_back(table);
  ItemText &t = g_texts[table];
  t.name = lst_symbol_name(table);
  std::string text;
  for (const IlSymbol *target : targets)
    text += "\tdd offset FLAT:" + lst_symbol_name(target) + "\r\n";
  t.values.push_back({0, 4 * static_cast<uint32_t>(targets.size()), std::move(text), {}, 1});
  t.made = false;
}

std::string lst_static_text(const IlSymbol *item) {
  auto it = g_texts.find(item);
  return it == g_texts.end() ? std::string() : made_text(it->second).text;
}

StaticListRegistry &lst_static_registry() { return g_registry; }

uint32_t lst_static_items(const std::vector<IlSymbol *> &items, size_t last, size_t first,
                          uint32_t previous_end, bool first_in_segment) {
  for (size_t i = first; i <= last && i < items.size(); ++i) {
    IlSymbol *item = items[i];
    if (item->flags & SYM_COMMUNAL) {
      write_communal(item);
      continue;
    }
    uint32_t offset = static_cast<uint32_t>(item->offset);
    if (item->alignment > 1 && (first_in_segment || offset != previous_end))
      write("\talign " + std::to_string(item->alignment) + "\r\n");
    first_in_segment = false;
    uint32_t bytes = listed_size(item);
    auto it = g_texts.find(item);
    uint32_t listed = 0;
    if (it != g_texts.end()) {
      const ItemText &t = made_text(it->second);
      const std::string &text = t.text;
      // Long texts go out in pieces the streams take whole.
      for (size_t at = 0; at < text.size(); at += 2147483647u)
        lst_write_long(text.data() + at, std::min<size_t>(text.size() - at, 2147483647u));
      listed = t.listed;
    } else {
      write(lst_symbol_name(item));
    }
    if (listed < bytes)
      write("\tdb " + std::to_string(bytes - listed) + " DUP (00H)\r\n");
    else if (it == g_texts.end())
      write("\tlabel byte\r\n");
    previous_end = offset + bytes;
  }
  return previous_end;
}

bool lst_static_pending() {
  for (const StaticListRegistry::Segment &s : g_registry.segments)
    if ((s.section == 2 || s.section == 3) && s.listed < s.items.size())
      return true;
  return false;
}

void lst_static_write_pending() {
  for (int32_t section : {2, 3})
    for (StaticListRegistry::Segment &s : g_registry.segments)
      if (s.section == section)
        write_segment_items(s);
}

void lst_static_write_segments() {
  for (StaticListRegistry::Segment &s : g_registry.segments)
    write_segment_items(s);
}

void lst_free_static_lists() {
  g_registry = StaticListRegistry{};
  g_texts.clear();
  g_recorded.clear();
}

void lst_static_reset() { lst_free_static_lists(); }
