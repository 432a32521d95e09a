// Writers of CodeView subsections: symbol records, global tables, type
// records, line tables and the old layout's publics.
#pragma once

#include "pefix.hpp"

#include <string>
#include <utility>
#include <vector>

namespace pefix::cv {

// A length byte and the characters.
Bytes name(const std::string &text);
// Numeric leaves: a small value as itself, or the leaf and its bytes.
Bytes numeric(uint16_t value);
Bytes numeric_char(int8_t value);
Bytes numeric_short(int16_t value);
Bytes numeric_long(int32_t value);
Bytes numeric_ulong(uint32_t value);
Bytes join(std::initializer_list<Bytes> parts);

// Records of u16 length, u16 code and the body, each padded to four bytes.
class Records {
public:
  // A module's symbols start with the signature word 1.
  explicit Records(bool signature) {
    if (signature)
      put32(bytes, 1);
  }
  // The record's offset.
  uint32_t add(uint16_t code, const Bytes &body);
  // Writes a u32 into the body of the record at an offset.
  void patch(uint32_t record, uint32_t body_offset, uint32_t value) {
    set32(bytes, record + 4 + body_offset, value);
  }
  uint32_t size() const { return static_cast<uint32_t>(bytes.size()); }
  Bytes bytes;
};

// Symbol record bodies (32-bit type indices).
Bytes proc32(uint32_t end, uint32_t length, uint32_t debug_start, uint32_t debug_end, uint32_t type,
             uint32_t offset, uint16_t segment, const std::string &text, uint8_t flags = 0);
constexpr uint32_t proc32_end_field = 4;
Bytes block32(uint32_t end, uint32_t length, uint32_t offset, uint16_t segment,
              const std::string &text);
constexpr uint32_t block32_end_field = 4;
Bytes ssearch(uint32_t offset, uint16_t segment);
Bytes bprel32(uint32_t offset, uint32_t type, const std::string &text);
Bytes register_symbol(uint32_t type, uint16_t number, const std::string &text);
Bytes constant(uint32_t type, const Bytes &value, const std::string &text);
Bytes udt(uint32_t type, const std::string &text);
Bytes data32(uint32_t type, uint32_t offset, uint16_t segment, const std::string &text);
Bytes public32(uint32_t type, uint32_t offset, uint16_t segment, const std::string &text);
// The "NB09" public layout: offset, segment, 16-bit type.
Bytes public16(uint32_t offset, uint16_t segment, uint16_t type, const std::string &text);

// sstGlobalSym and sstGlobalPub: a 16-byte header and the records.
Bytes global_table(const Records &records);

// sstGlobalTypes: flags, count, one offset per type, then the records.
class Types {
public:
  // The index of the new type.
  uint32_t add(uint16_t leaf, const Bytes &body);
  Bytes bytes() const;

private:
  std::vector<Bytes> records_;
};

// Field-list subfields, each padded to four bytes with 0xF3 0xF2 0xF1.
Bytes field(uint16_t leaf, const Bytes &body);
Bytes member(uint16_t attribute, uint32_t type, const Bytes &offset, const std::string &text);
Bytes static_member(uint16_t attribute, uint32_t type, const std::string &text);
Bytes base_class(uint16_t attribute, uint32_t type, const Bytes &offset);
Bytes nested_type(uint32_t type, const std::string &text);
Bytes method(uint16_t count, uint32_t list, const std::string &text);
Bytes one_method(uint16_t attribute, uint32_t type, const std::string &text);
Bytes enumerate(uint16_t attribute, const Bytes &value, const std::string &text);

// sstSrcModule.
struct Line_Block {
  uint16_t segment = 1;
  uint32_t start = 0;
  uint32_t end = 0;
  std::vector<std::pair<uint32_t, uint16_t>> rows; // offset, line
};
struct Source {
  std::string file_name;
  std::vector<Line_Block> blocks;
};
Bytes src_module(const std::vector<Source> &files);

// A public of the old layout: offset, segment, type, name.
Bytes old_public(uint32_t offset, uint16_t segment, uint16_t type, const std::string &text);

} // namespace pefix::cv
