/*
 * Builds the bytes of CodeView symbol records, type records, field lists and source-line modules.
 * Builders such as proc32 or data32 return only a payload; Records::add puts the length and code
 * in front and pads it, and Types::add does the same for a type leaf and hands out its index.
 * Field-list entries go through field, which pads but writes no length, so join can string them
 * into one type's body. References to other records, such as end or type, are written as given, so
 * the caller has to know them beforehand.
 */
#include "pefix_codeview.hpp"

#include <algorithm>

namespace pefix::cv {

namespace {

void append(Bytes &out, const Bytes &more) { out.insert(out.end(), more.begin(), more.end()); }

} // namespace

// A count byte precedes the characters and no terminator follows: "main" becomes 04 and four
// letters. One count byte can describe at most 255 characters.
Bytes name(const std::string &text) {
  Bytes out(text.size() + 1);
  out[0] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), out.begin() + 1);
  return out;
}

// Stores the value with no prefix, which CodeView reads as a number only below 0x8000; from there
// up the word announces the kind of value that follows. Larger or negative values need one of the
// prefixed forms.
Bytes numeric(uint16_t value) {
  Bytes out;
  put16(out, value);
  return out;
}

// -1 becomes the word 0x8000 and the byte FF. The odd size is fine here, since padding is added
// later around the whole record or field.
Bytes numeric_char(int8_t value) {
  Bytes out;
  put16(out, 0x8000);
  out.push_back(static_cast<uint8_t>(value));
  return out;
}

Bytes numeric_short(int16_t value) {
  Bytes out;
  put16(out, 0x8001);
  put16(out, static_cast<uint16_t>(value));
  return out;
}

Bytes numeric_long(int32_t value) {
  Bytes out;
  put16(out, 0x8003);
  put32(out, static_cast<uint32_t>(value));
  return out;
}

// Differs from numeric_long only in the prefix, which decides the sign: four FF bytes mean
// 4294967295 here and -1 there.
Bytes numeric_ulong(uint32_t value) {
  Bytes out;
  put16(out, 0x8004);
  put32(out, value);
  return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &part : parts)
    append(out, part);
  return out;
}

uint32_t Records::add(uint16_t code, const Bytes &body) {
  // Taken before anything is appended, so the result is where this record starts and can serve as
  // another record's reference to it.
  uint32_t at = size();
  Bytes padded = body;
  // The 4 stands for the length and code words in front of the body, so the whole record ends on a
  // multiple of four.
  while ((padded.size() + 4) % 4 != 0)
    padded.push_back(0);
  // Counts the code and the padding but not the length word itself: a 5-byte body is padded to 8,
  // the length says 10 and the record takes 12 bytes.
  put16(bytes, static_cast<uint16_t>(padded.size() + 2));
  put16(bytes, code);
  append(bytes, padded);
  return at;
}

// The two zeros around end are the parent and next links, left unset.
Bytes proc32(uint32_t end, uint32_t length, uint32_t debug_start, uint32_t debug_end, uint32_t type,
             uint32_t offset, uint16_t segment, const std::string &text, uint8_t flags) {
  Bytes out;
  put32(out, 0);
  put32(out, end);
  put32(out, 0);
  put32(out, length);
  put32(out, debug_start);
  put32(out, debug_end);
  put32(out, type);
  put32(out, offset);
  put16(out, segment);
  out.push_back(flags);
  append(out, name(text));
  return out;
}

// Unlike proc32 there is no next link, so length comes straight after end.
Bytes block32(uint32_t end, uint32_t length, uint32_t offset, uint16_t segment,
              const std::string &text) {
  Bytes out;
  put32(out, 0);
  put32(out, end);
  put32(out, length);
  put32(out, offset);
  put16(out, segment);
  append(out, name(text));
  return out;
}

Bytes ssearch(uint32_t offset, uint16_t segment) {
  Bytes out;
  put32(out, offset);
  put16(out, segment);
  return out;
}

Bytes bprel32(uint32_t offset, uint32_t type, const std::string &text) {
  Bytes out;
  put32(out, offset);
  put32(out, type);
  append(out, name(text));
  return out;
}

Bytes register_symbol(uint32_t type, uint16_t number, const std::string &text) {
  Bytes out;
  put32(out, type);
  put16(out, number);
  append(out, name(text));
  return out;
}

// The value must already be encoded by one of the numeric functions, because its prefix is what
// tells a reader where the name begins.
Bytes constant(uint32_t type, const Bytes &value, const std::string &text) {
  Bytes out;
  put32(out, type);
  append(out, value);
  append(out, name(text));
  return out;
}

Bytes udt(uint32_t type, const std::string &text) {
  Bytes out;
  put32(out, type);
  append(out, name(text));
  return out;
}

Bytes data32(uint32_t type, uint32_t offset, uint16_t segment, const std::string &text) {
  Bytes out;
  put32(out, type);
  put32(out, offset);
  put16(out, segment);
  append(out, name(text));
  return out;
}

// Shares the body of data32; only the code passed to Records::add tells the two apart.
Bytes public32(uint32_t type, uint32_t offset, uint16_t segment, const std::string &text) {
  return data32(type, offset, segment, text);
}

// Here the offset comes first and the type is a 16-bit field behind the segment, so this body is
// not interchangeable with that of public32.
Bytes public16(uint32_t offset, uint16_t segment, uint16_t type, const std::string &text) {
  Bytes out;
  put32(out, offset);
  put16(out, segment);
  put16(out, type);
  append(out, name(text));
  return out;
}

// A 16-byte header precedes the symbols. The zeros say that there are no hash tables, leaving a
// reader to walk the records in order.
Bytes global_table(const Records &records) {
  Bytes out;
  put16(out, 0);
  put16(out, 0);
  put32(out, records.size());
  put32(out, 0);
  put32(out, 0);
  append(out, records.bytes);
  return out;
}

uint32_t Types::add(uint16_t leaf, const Bytes &body) {
  Bytes record;
  Bytes padded = body;
  while ((padded.size() + 4) % 4 != 0)
    padded.push_back(static_cast<uint8_t>(0xF0 | (4 - (padded.size() + 4) % 4)));
  put16(record, static_cast<uint16_t>(padded.size() + 2));
  put16(record, leaf);
  append(record, padded);
  records_.push_back(record);
  // Indexes follow the order of the calls, starting at 0x1000, so a type must be added before
  // another can use the index returned for it.
  return 0x1000 + static_cast<uint32_t>(records_.size() - 1);
}

Bytes Types::bytes() const {
  Bytes out;
  put32(out, 1);
  put32(out, static_cast<uint32_t>(records_.size()));
  // Offsets count from the first record, not from the start of the table: records of 12 and 8
  // bytes get 0 and 12.
  uint32_t offset = 0;
  for (const Bytes &record : records_) {
    put32(out, offset);
    offset += static_cast<uint32_t>(record.size());
  }
  for (const Bytes &record : records_)
    append(out, record);
  return out;
}

// Pads like Types::add, but over the leaf and body alone, as a field has no length word. A 7-byte
// body makes 9 bytes with its leaf and gets F3 F2 F1.
Bytes field(uint16_t leaf, const Bytes &body) {
  Bytes out;
  put16(out, leaf);
  append(out, body);
  while (out.size() % 4 != 0)
    out.push_back(static_cast<uint8_t>(0xF0 | (4 - out.size() % 4)));
  return out;
}

// The offset is an already encoded numeric, so its width varies and the name follows directly.
Bytes member(uint16_t attribute, uint32_t type, const Bytes &offset, const std::string &text) {
  Bytes body;
  put16(body, attribute);
  put32(body, type);
  append(body, offset);
  append(body, name(text));
  return field(0x1405, body);
}

Bytes static_member(uint16_t attribute, uint32_t type, const std::string &text) {
  Bytes body;
  put16(body, attribute);
  put32(body, type);
  append(body, name(text));
  return field(0x1406, body);
}

Bytes base_class(uint16_t attribute, uint32_t type, const Bytes &offset) {
  Bytes body;
  put16(body, attribute);
  put32(body, type);
  append(body, offset);
  return field(0x1400, body);
}

Bytes nested_type(uint32_t type, const std::string &text) {
  Bytes body;
  put16(body, 0);
  put32(body, type);
  append(body, name(text));
  return field(0x1408, body);
}

Bytes method(uint16_t count, uint32_t list, const std::string &text) {
  Bytes body;
  put16(body, count);
  put32(body, list);
  append(body, name(text));
  return field(0x1407, body);
}

Bytes one_method(uint16_t attribute, uint32_t type, const std::string &text) {
  Bytes body;
  put16(body, attribute);
  put32(body, type);
  append(body, name(text));
  return field(0x140B, body);
}

Bytes enumerate(uint16_t attribute, const Bytes &value, const std::string &text) {
  Bytes body;
  put16(body, attribute);
  append(body, value);
  append(body, name(text));
  return field(0x0403, body);
}

Bytes src_module(const std::vector<Source> &files) {
  std::vector<Bytes> entries;
  // File entries hold their blocks' offsets, known once the layout is fixed:
  // header, then per file its entry followed by its blocks.
  Bytes out;
  put16(out, static_cast<uint16_t>(files.size()));
  put16(out, 0);
  // Skips the two count words and one offset per file, so it is the position of the first file
  // entry.
  uint32_t at = 4 + 4 * static_cast<uint32_t>(files.size());
  Bytes body;
  for (const Source &file : files) {
    put32(out, at);
    Bytes entry;
    put16(entry, static_cast<uint16_t>(file.blocks.size()));
    put16(entry, 0);
    // Each block takes 12 bytes in the entry, 4 for its offset and 8 for its start and end; the 1
    // is the name's count byte. One block and the name "main.c" give 4 + 12 + 1 + 6 = 23, rounded
    // to 24, so with a single file the blocks start at 8 + 24 = 32.
    uint32_t entry_size = 4 + 12 * static_cast<uint32_t>(file.blocks.size()) + 1 +
                          static_cast<uint32_t>(file.file_name.size());
    entry_size = (entry_size + 3) & ~3u;
    uint32_t block_at = at + entry_size;
    Bytes blocks;
    for (const Line_Block &block : file.blocks) {
      put32(entry, block_at + static_cast<uint32_t>(blocks.size()));
      put16(blocks, block.segment);
      put16(blocks, static_cast<uint16_t>(block.rows.size()));
      // All offsets come before all line numbers, so rows are walked twice.
      for (const auto &row : block.rows)
        put32(blocks, row.first);
      for (const auto &row : block.rows)
        put16(blocks, row.second);
      // An odd number of rows leaves two bytes over: 3 rows take 4 + 12 + 6 = 22 and grow to 24.
      // This keeps the next block and the next file entry aligned.
      while (blocks.size() % 4 != 0)
        blocks.push_back(0);
    }
    // The ranges form a second array behind all block offsets, hence a separate pass in the same
    // order.
    for (const Line_Block &block : file.blocks) {
      put32(entry, block.start);
      put32(entry, block.end);
    }
    append(entry, name(file.file_name));
    // Fills up to the size from which block_at was derived; any other length would make the
    // offsets already written point wrong.
    entry.resize(entry_size, 0);
    append(body, entry);
    append(body, blocks);
    at += entry_size + static_cast<uint32_t>(blocks.size());
  }
  append(out, body);
  return out;
}

Bytes old_public(uint32_t offset, uint16_t segment, uint16_t type, const std::string &text) {
  return public16(offset, segment, type, text);
}

} // namespace pefix::cv
