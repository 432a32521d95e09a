/*
 * Takes apart the symbol and type records found in an ELF file's "$$SYMBOLS" and "$$TYPES"
 * sections, so that they can be laid out anew. read_backend_records sorts the symbol records into
 * a unit-level piece and one piece for each outermost procedure, leaving out the compile records.
 * As that moves records, it also notes where each one went and which fields name another by
 * position. place_links then rewrites those fields once the caller knows where the pieces will
 * start; the pieces must keep their sizes and order in between. split_type_records works on its
 * own, on any type stream.
 */
#include "backend_records.hpp"

#include "elf_sections.hpp"

#include <gelf.h>

#include <cstring>
#include <string_view>

namespace dbgtwin {

namespace {

constexpr uint8_t backend_compile_record = 0x40;
constexpr uint8_t end_record = 0x02;
// A record naming a member of the record at a position: its field follows the code.
constexpr uint8_t member_record = 0x14;

bool opens_procedure(uint8_t code) { return code == 0x1A || code == 0x1D; }
// Procedures, blocks and the other records an end record closes.
bool opens_scope(uint8_t code) {
  // Each code listed here must be matched by an end record, or the depth count would run one
  // procedure into the next.
  return opens_procedure(code) || code == 0x00 || code == 0x01 || code == 0x0F || code == 0x35;
}

uint32_t read_u32(const uint8_t *at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// A section's data may come in several blocks, which are joined in order. A missing section gives
// the same empty result as an empty one.
Bytes section_bytes(Elf *elf, std::string_view wanted) {
  GElf_Shdr header;
  Elf_Scn *section = section_named(elf, wanted, header,
                                   [](const GElf_Shdr &h) { return h.sh_type == SHT_PROGBITS; });
  Bytes out;
  for (Elf_Data *data = section == nullptr ? nullptr : elf_getdata(section, nullptr);
       data != nullptr; data = elf_getdata(section, data)) {
    const auto *bytes = static_cast<const uint8_t *>(data->d_buf);
    if (bytes != nullptr)
      out.insert(out.end(), bytes, bytes + data->d_size);
  }
  return out;
}

// A symbol record's length field: one byte below 0x80, else four big-endian
// bytes with the top bit set. False when it runs past END.
bool record_length(const Bytes &bytes, size_t at, size_t &head, size_t &length) {
  if (at >= bytes.size())
    return false;
  if ((bytes[at] & 0x80) == 0) {
    head = 1;
    length = bytes[at];
  } else {
    if (at + 4 > bytes.size())
      return false;
    head = 4;
    // The length leaves out its own field: 05 gives head 1 and length 5, while 80 00 01 00 gives
    // head 4 and length 256.
    length = (size_t{bytes[at]} & 0x7F) << 24 | size_t{bytes[at + 1]} << 16 |
             size_t{bytes[at + 2]} << 8 | bytes[at + 3];
  }
  // Refusing a zero length guarantees that the caller can read the code byte.
  return length != 0 && at + head + length <= bytes.size();
}

} // namespace

std::optional<Backend_Records> read_backend_records(Elf *elf) {
  Bytes symbols = section_bytes(elf, "$$SYMBOLS");
  if (symbols.empty())
    return std::nullopt;
  Backend_Records out;
  out.types = section_bytes(elf, "$$TYPES");
  bool first = true;
  int depth = 0; // of the scopes the records have opened
  size_t unit_start = 0;
  for (size_t at = 0, head = 0, length = 0; at < symbols.size(); at += head + length) {
    // No record is empty: a zero byte is the link's padding between pieces.
    if (symbols[at] == 0) {
      head = 1;
      length = 0;
      continue;
    }
    if (!record_length(symbols, at, head, length))
      return std::nullopt;
    const uint8_t *record = symbols.data() + at + head;
    const auto whole_begin = symbols.begin() + static_cast<long>(at);
    const auto whole_end = symbols.begin() + static_cast<long>(at + head + length);
    const uint8_t code = record[0];
    if (code == backend_compile_record) {
      // Positions within a unit count from the length field of its compile record, so this is the
      // zero point for the keys in places and the targets in links.
      unit_start = at;
      ++out.units;
      const uint8_t language = length > 1 ? record[1] : 0;
      // Once two units differ the result stays 0: languages 1, 2, 1 give 1, 0, 0. The flag first
      // keeps the initial 0 from counting as a difference.
      out.language = first || out.language == language ? language : 0;
      first = false;
      continue;
    }
    // A procedure nested in another is not split off; its records stay in the piece of the
    // outermost one.
    const bool unit_level = depth == 0 && !opens_procedure(code);
    if (depth == 0 && !unit_level) {
      if (length < 5)
        return std::nullopt;
      out.procedures.push_back({read_u32(record + 1), {}});
    }
    // Bound only after the push_back above, which may move the procedures in memory.
    Bytes &into = unit_level ? out.unit_level : out.procedures.back().records;
    const Backend_Records::Place place{unit_level ? 0 : out.procedures.size(),
                                       static_cast<uint32_t>(into.size())};
    const auto unit = out.units;
    out.places.push_back({{unit, static_cast<uint32_t>(at - unit_start)}, place});
    // The field lies past the length and the code byte: a record at offset 10 with a one-byte
    // length has it at 12.
    if (code == member_record && length >= 5)
      out.links.push_back({{place.piece, static_cast<uint32_t>(place.offset + head + 1)},
                           unit,
                           read_u32(record + 1)});
    into.insert(into.end(), whole_begin, whole_end);
    if (unit_level)
      continue;
    if (opens_scope(code))
      ++depth;
    else if (code == end_record && --depth < 0)
      return std::nullopt;
  }
  return out;
}

void place_links(Backend_Records &records, uint32_t start) {
  // Indexed by piece number: start 100, a unit level of 40 bytes and procedures of 30 and 20 give
  // 100, 140, 170, and a final 190 that is just the end.
  std::vector<uint32_t> bases{start};
  bases.push_back(start + static_cast<uint32_t>(records.unit_level.size()));
  for (const Backend_Procedure &procedure : records.procedures)
    bases.push_back(bases.back() + static_cast<uint32_t>(procedure.records.size()));
  for (const Backend_Records::Link &link : records.links) {
    const Backend_Records::Place *named = nullptr;
    for (const auto &[key, place] : records.places)
      if (key.first == link.unit && key.second == link.target)
        named = &place;
    if (named == nullptr)
      continue;
    // The target was saved when the records were read, so a second run with another start still
    // finds the right record, whatever the field now holds.
    const uint32_t position = bases[named->piece] + named->offset;
    Bytes &piece = link.field.piece == 0 ? records.unit_level
                                         : records.procedures[link.field.piece - 1].records;
    for (int k = 0; k < 4; ++k)
      piece[link.field.offset + k] = static_cast<uint8_t>(position >> (8 * k));
  }
}

std::optional<std::vector<Bytes>> split_type_records(const Bytes &stream) {
  std::vector<Bytes> records;
  for (size_t at = 0; at < stream.size();) {
    if (at + 2 > stream.size())
      return std::nullopt;
    size_t head = 2, length = size_t{stream[at]} << 8 | stream[at + 1];
    if (length & 0x8000) {
      if (at + 4 > stream.size())
        return std::nullopt;
      head = 4;
      // The first two bytes become the high half: 80 01 00 02 gives 0x10002.
      length = (length & 0x7FFF) << 16 | size_t{stream[at + 2]} << 8 | stream[at + 3];
    }
    if (at + head + length > stream.size())
      return std::nullopt;
    // Each record keeps its length bytes. A zero length is a valid two-byte record here, not
    // padding, and an empty stream gives an empty list, not a failure.
    records.emplace_back(stream.begin() + static_cast<long>(at),
                         stream.begin() + static_cast<long>(at + head + length));
    at += head + length;
  }
  return records;
}

} // namespace dbgtwin
