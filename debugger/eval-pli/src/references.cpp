// Names resolved in the program's own symbol tables, and the operands that
// refer to the debuggee storage they name. Every count and offset read from
// the debuggee is checked against what was read.
#include "references.hpp"

#include "builtin_table.hpp"
#include "runtime_snapshot.hpp"

#include "orxws20.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" {

// Finds the symbol a written name means in tables copied from the debuggee and pushes an operand
// for its storage. EVAL_REFERENCE leads: it evaluates a locator first, searches the current block
// and its enclosing ones or a structure type's own member table, and falls back on built-in
// functions. LOCATE_SYMBOL works out address and descriptor, and PUSH_REFERENCE applies subscripts
// and copies a scalar's bytes. A RESOLVED_NAME owns the copied symbol, type and descriptor until
// PUSH_REFERENCE moves them into the operand; before that, freeResolved gives them back.
// STRUCT_MEMBER lists members by the same steps and keeps its position in EXP_CTL_OPA between
// calls.
struct SYMBOL_RECORD {
  uint8_t raw[28];
};
}

namespace plieval {

namespace {

// A reference's names as written, outermost first: A.B.C.
std::string referenceText(const TXT_LIST *names) {
  // Texts begin with a two-byte length, so the characters start at text + 2; null entries are left
  // out.
  std::string out;
  for (uint32_t k = 0; names != nullptr && k < names->count; ++k) {
    const auto *text = static_cast<const uint8_t *>(names->entries[k]);
    if (text == nullptr)
      continue;
    out += (out.empty() ? "" : ".") +
           std::string(reinterpret_cast<const char *>(text + 2), textLength(text));
  }
  return out;
}

// Sizes the fixed buffer in LOCATE_SYMBOL (16 + 12 * 15 = 196 bytes), so a symbol's dimension
// count must be checked against it before that call.
constexpr uint32_t kMaxDimensions = 15;

// The symbol, type and descriptor are keep-pool copies owned by this record, while the cursor
// points into the descriptor.
struct RESOLVED_NAME {
  uint32_t kind = 0; // 0 unknown, 1 variable, 2 built-in
  SYMBOL_RECORD *symbol = nullptr;
  uint32_t data_address = 0;
  PLI_DESCRIPTOR *type = nullptr;
  uint32_t type_size = 0;
  uint8_t *descriptor = nullptr; // the copied run-time descriptor
  uint32_t descriptor_size = 0;
  // The next unread part of the descriptor: after LOCATE_SYMBOL it stands past the symbol's own
  // array part, where a string's extent lies.
  const uint8_t *cursor = nullptr;
  // Distance from the start of the outermost structure, read from the descriptor; it stays 0 for a
  // symbol that is no member.
  uint32_t member_offset = 0;
  // Points into the descriptor or, for dimensions gathered from several levels, at an interned
  // text, so it is never freed on its own.
  const uint8_t *array_descriptor = nullptr;
  uint32_t frame_base = 0;
  const CURRENT_BLK *block = nullptr;
  // The debuggee address of the symbol's slot. STRUCT_MEMBER gets the symbol's index back as (slot
  // - slot_table) / 4.
  uint32_t slot = 0;
  uint32_t slot_table = 0;
  // Counts direct members; any value other than 0 marks the symbol as a structure.
  uint32_t member_count = 0;
  DbgContext context = nullptr;
  // A member of one element of an array of structures: the dimensions its
  // structures declared are already subscripted.
  uint32_t subscripted_dims = 0;
};

// Bit 0x80 marks a member of a structure, 0x40 a type held in the record itself, 0x04 a descriptor
// that belongs to a containing structure, and 0x01 eight more descriptor bytes.
uint8_t symbolFlags(const SYMBOL_RECORD *s) { return s->raw[0]; }
// Includes the dimensions inherited from containing structures.
uint8_t symbolDims(const SYMBOL_RECORD *s) { return s->raw[1]; }
// The offset is in bytes and must be a multiple of 4.
uint32_t symbolWord(const SYMBOL_RECORD *s, size_t offset) { return word(s->raw, offset / 4); }

// A keep-pool copy of debuggee bytes, or null (never raises).
uint8_t *readCopy(uint32_t address, uint32_t length) {
  // Lengths often come from the debuggee, so an absurd one is refused before storage is asked for.
  if (length == 0 || length > kMaxDebuggeeCopy)
    return nullptr;
  auto *block = static_cast<uint8_t *>(GET_STG(length, keep_pool));
  // A failed read gives the block back; otherwise the caller owns it and must free it with the
  // same length.
  if (!readDebuggee(address, length, block)) {
    FREE_STG(block, length);
    return nullptr;
  }
  return block;
}

// Returns 0 for a null address and for a failed read, so pointer chains can be nested without
// tests between them. A stored 0 looks the same.
uint32_t read32(uint32_t address) {
  uint8_t b[4];
  if (address == 0 || !readDebuggee(address, 4, b))
    return 0;
  return word(b, 0);
}

// Turns a word kept in the opposite byte order: 0x12345678 becomes 0x78563412.
uint32_t reversed(uint32_t v) { return __builtin_bswap32(v); }

// The symbols of one block: its name table, the symbol offsets into it, its slot table.
struct BlockTables {
  // The pointers are borrowed from the block and valid only as long as it is.
  const uint8_t *names = nullptr;
  uint32_t names_length = 0;
  const uint32_t *offsets = nullptr;
  uint32_t count = 0;
  // Unlike the other fields this is a debuggee address, to be read with read32.
  uint32_t slot_table = 0;
};

BlockTables tablesOf(const CURRENT_BLK *block) {
  BlockTables t;
  // An incomplete block yields an empty table, in which every search simply finds nothing.
  if (block == nullptr || block->block1 == nullptr || block->block2 == nullptr)
    return t;
  t.names = block->block2->byte_area;
  t.names_length = block->block2->byte_area_length;
  t.offsets = block->block1->word_table;
  // A missing offset table forces the count to 0, so loops over the entries never touch a null
  // pointer.
  t.count = t.offsets != nullptr ? block->block1->word_table_count : 0;
  t.slot_table = block->block1_word4;
  return t;
}

// The names of entry i (own name first), or false when it does not fit the table.
bool entryNames(const BlockTables &t, uint32_t i,
                std::vector<std::pair<const uint8_t *, uint16_t>> &out) {
  out.clear();
  // An entry is a two-byte level count followed by a two-byte length and the characters for each
  // level. A member C of A.B has three levels: C, B, A.
  uint32_t at = t.offsets[i];
  // Testing at against the length first keeps the unsigned subtraction from wrapping.
  if (at > t.names_length || t.names_length - at < 2)
    return false;
  const uint16_t levels = static_cast<uint16_t>(t.names[at] | t.names[at + 1] << 8);
  at += 2;
  for (uint16_t l = 0; l < levels; ++l) {
    if (t.names_length - at < 2)
      return false;
    const uint16_t length = static_cast<uint16_t>(t.names[at] | t.names[at + 1] << 8);
    at += 2;
    if (t.names_length - at < length)
      return false;
    // The pairs point into the name table and copy nothing. After a false result out may hold only
    // some of the levels.
    out.emplace_back(t.names + at, length);
    at += length;
  }
  return true;
}

bool sameName(const std::pair<const uint8_t *, uint16_t> &level, const uint8_t *name) {
  // Lengths are compared first, so memcmp stays within both names; letter case matters.
  return level.second == textLength(name) && std::memcmp(level.first, name + 2, level.second) == 0;
}

// PL/I partial qualification; the slot index, or -1.
int64_t MATCH_QUALIFIED_NAME(const TXT_LIST *names, const BlockTables &t, uint32_t *member_count) {
  if (t.slot_table == 0 || t.count == 0 || names->count == 0)
    return -1;
  const uint32_t k = names->count;
  const auto *innermost = static_cast<const uint8_t *>(names->entries[k - 1]);
  int64_t complete = -1, partial = -1;
  int partials = 0;
  std::vector<std::pair<const uint8_t *, uint16_t>> levels;
  for (uint32_t i = 0; i < t.count && complete < 0; ++i) {
    if (!entryNames(t, i, levels) || levels.empty() || k > levels.size() ||
        !sameName(levels[0], innermost))
      continue;
    // A variable outside any structure matches completely by its own name alone.
    if (levels.size() == 1) {
      complete = i;
      break;
    }
    // One name matching a member is always partial, since its containing names were not written.
    if (k == 1) {
      ++partials;
      partial = i;
      continue;
    }
    // The remaining names are consumed outwards, passing over levels that do not match. Against
    // A.B.C, the reference A.C passes B and ends on A, the outermost level, so it is complete; B.C
    // leaves A unread and is partial.
    uint32_t wanted = k - 1; // the reference names still to consume, r(k-1) .. r1
    size_t level = 1;
    bool last_matched = false;
    for (; level < levels.size() && wanted > 0; ++level) {
      last_matched =
          sameName(levels[level], static_cast<const uint8_t *>(names->entries[wanted - 1]));
      if (last_matched)
        --wanted;
    }
    // Some written name has no counterpart in this entry, so it is no match at all.
    if (wanted != 0)
      continue;
    if (last_matched && level == levels.size()) {
      complete = i;
    } else {
      ++partials;
      partial = i;
    }
  }
  // Two or more partial matches are ambiguous and give -1, just like an unknown name.
  const int64_t found = complete >= 0 ? complete : partials == 1 ? partial : -1;
  // Members follow their structure in the table with more levels. With entries of level 1, 2, 3, 2
  // the first has two direct members, and the scan ends at the first entry that is not deeper.
  if (found >= 0 && member_count != nullptr) {
    *member_count = 0;
    // The search loop may have left another entry's names in levels, so the found entry is read
    // again.
    entryNames(t, static_cast<uint32_t>(found), levels);
    const size_t own = levels.size();
    for (uint32_t j = static_cast<uint32_t>(found) + 1; j < t.count; ++j) {
      if (!entryNames(t, j, levels) || levels.size() <= own)
        break;
      if (levels.size() == own + 1)
        ++*member_count;
    }
  }
  return found;
}

// Made once per snapshot and kept with it (not with the entry that made it).
CURRENT_BLK *ENCLOSING_BLOCK(const CURRENT_BLK *block) {
  if (block->enclosing != nullptr)
    return block->enclosing;
  // Word 4 of the record is the address of the enclosing block's record; 0 means this is the
  // outermost one.
  const uint32_t outer = word(block->sfi->raw, 4);
  if (outer == 0)
    return nullptr;
  auto *sfi = reinterpret_cast<SFI_RECORD *>(readCopy(outer, sizeof(SFI_RECORD)));
  if (sfi == nullptr)
    return nullptr;
  // Word 5 leads to the symbol index, whose words 11 and 12 give the count and the address of the
  // name offsets.
  auto *index = static_cast<SFI_BLOCK_1 *>(GET_STG_ZERO(sizeof(SFI_BLOCK_1)));
  const uint32_t count = word(sfi->raw, 5) != 0 && readDebuggee(word(sfi->raw, 5), 52, index->raw)
                             ? word(index->raw, 11)
                             : 0;
  const uint32_t *offsets = nullptr;
  // Limiting the count first keeps count * 4 from overflowing and the copy within its limit.
  if (count != 0 && count <= kMaxDebuggeeCopy / 4)
    offsets = reinterpret_cast<const uint32_t *>(readCopy(word(index->raw, 12), count * 4));
  // A block without name offsets cannot be searched, so what was taken so far goes back.
  if (offsets == nullptr) {
    FREE_STG(index, sizeof(SFI_BLOCK_1));
    FREE_STG(sfi, sizeof(SFI_RECORD));
    return nullptr;
  }
  setWord(index->raw, 3, 0);
  index->word_table = offsets;
  index->word_table_count = count;
  auto *enclosing = static_cast<CURRENT_BLK *>(GET_STG_ZERO(sizeof(CURRENT_BLK)));
  // Both blocks share one name table, so the new offsets index the same names.
  enclosing->block2 = block->block2; // the same compilation unit
  enclosing->block1 = index;
  enclosing->frame_base = word(sfi->raw, 3);
  enclosing->block1_word4 = word(index->raw, 4);
  enclosing->sfi = sfi;
  // The snapshot will keep pointing at these blocks, so a rollback of the current entry must not
  // free them.
  for (void *kept :
       {static_cast<void *>(sfi), static_cast<void *>(index),
        const_cast<void *>(static_cast<const void *>(offsets)), static_cast<void *>(enclosing)})
    journalForget(kept);
  // The parameter is const for callers, but the link is a cache that spares later searches the
  // debuggee reads.
  const_cast<CURRENT_BLK *>(block)->enclosing = enclosing;
  return enclosing;
}

// Returns a copy the caller owns; its size is 0 whenever the result is null.
PLI_DESCRIPTOR *TYPE_INFO_OF(const SYMBOL_RECORD *symbol, uint32_t *size) {
  *size = 0;
  // The eight bytes at offset 16 are then the type itself, otherwise the first word there is its
  // address.
  if (symbolFlags(symbol) & 0x40) {
    auto *inline_type = static_cast<PLI_DESCRIPTOR *>(GET_STG_ZERO(sizeof(PLI_DESCRIPTOR)));
    std::memcpy(inline_type->bytes, symbol->raw + 16, 8);
    *size = sizeof(PLI_DESCRIPTOR);
    return inline_type;
  }
  // The first eight bytes are read alone, because they tell how long the whole record is.
  uint8_t head[8];
  const uint32_t address = symbolWord(symbol, 16);
  if (address == 0 || !readDebuggee(address, 8, head))
    return nullptr;
  // A character picture carries its length; a numeric picture its character count.
  uint32_t length = head[0] == t_char_picture ? uint32_t{head[2]} | uint32_t{head[3]} << 8
                    : (head[0] == t_picture_fixed || head[0] == t_picture_float) ? head[5] + 8u
                                                                                 : 8u;
  // The top bit is not part of the length, and the text starts at byte 6: a length field of 10
  // gives 16 bytes, one of 1 gives 7, raised to 8 below.
  if (head[0] == t_char_picture)
    length = (length & 0x7FFF) + 6;
  length = std::max<uint32_t>(length, 8);
  auto *copy = reinterpret_cast<PLI_DESCRIPTOR *>(readCopy(address, length));
  if (copy != nullptr)
    *size = length;
  return copy;
}

// Turns a storage class into a data address: w1 is an absolute address or, with F added, an offset
// in the frame, and each read32 follows one pointer. A null pointer on the way gives 0, meaning
// unknown.
uint32_t locate(uint8_t cls, uint32_t w1, uint32_t F) {
  switch (cls) {
  case 0:
    return 0;
  case 1:
  case 5:
    return read32(w1);
  case 2:
    return w1;
  case 3:
    return read32(F + w1);
  case 4:
    return F + w1;
  // The variable is reached through two pointers here, the first at an absolute address.
  case 6: {
    const uint32_t p = read32(w1);
    return p != 0 ? read32(p) : 0;
  }
  case 7:
  case 10:
    return read32(read32(F + w1));
  case 8: {
    const uint32_t p = read32(read32(F + w1));
    return p != 0 ? read32(p) : 0;
  }
  // Cases 11 to 15 repeat 3, 7, 1, 6 and 8 for a final pointer in the opposite byte order; only
  // the last word read is swapped.
  case 11:
    return reversed(read32(F + w1));
  case 12:
    return reversed(read32(read32(F + w1)));
  case 13:
    return reversed(read32(w1));
  case 14: {
    const uint32_t p = read32(w1);
    return p != 0 ? reversed(read32(p)) : 0;
  }
  case 15: {
    const uint32_t p = read32(read32(F + w1));
    return p != 0 ? reversed(read32(p)) : 0;
  }
  default:
    return 0; // 9, defined variables, are not followed
  }
}

// Finds the descriptor by its own class. Classes 1 to 4 use w2 as a pointer's place, an address, a
// pointer in the frame or a frame offset.
uint32_t DESCRIPTOR_LOCATION(uint8_t cls, uint32_t w1, uint32_t w2, uint32_t F) {
  switch (cls) {
  case 1:
    return read32(w2);
  case 2:
    return w2;
  case 3:
    return read32(F + w2);
  case 4:
    return F + w2;
  // The block w1 points to has its descriptor's address in its second word; in case 6 the
  // descriptor itself starts there. Cases 7 and 8 are the same with one more step through the
  // frame.
  case 5: {
    const uint32_t p = read32(w1);
    return p != 0 ? read32(p + 4) : 0;
  }
  case 6: {
    const uint32_t p = read32(w1);
    return p != 0 ? p + 4 : 0;
  }
  case 7: {
    const uint32_t p = read32(read32(F + w1));
    return p != 0 ? read32(p + 4) : 0;
  }
  case 8: {
    const uint32_t p = read32(read32(F + w1));
    return p != 0 ? p + 4 : 0;
  }
  case 10:
    return read32(read32(F + w2) + 4);
  default:
    return 0;
  }
}

// The copy must reach just far enough for this symbol. A one-dimensional character member with its
// entry at offset 20 needs 24 + 28 + 8 = 60 bytes.
uint32_t DESCRIPTOR_SIZE(const SYMBOL_RECORD *symbol, const PLI_DESCRIPTOR *type) {
  uint32_t size = 0;
  // The entry offset, plus the word there that holds the member's distance.
  if (symbolFlags(symbol) & 0x80)
    size += symbolWord(symbol, 12) + 4;
  if (symbolDims(symbol) != 0)
    size += 16 + 12 * uint32_t{symbolDims(symbol)};
  if (symbolFlags(symbol) & 0x01)
    size += 8;
  if (type != nullptr) {
    switch (type->arith.type) {
    case t_char:
    case t_bit:
    case t_char_varying:
    case t_bit_varying:
    case t_graphic:
    case t_graphic_varying:
    case t_area:
      size += 8;
      break;
    default:
      break;
    }
  }
  return size;
}

// Declared ahead because it and DEFINED_ADDRESS call each other; defined_depth counts the nesting
// and stays 0 for outside callers.
void LOCATE_SYMBOL(RESOLVED_NAME &name, const CURRENT_BLK *block, int defined_depth = 0);
void freeResolved(RESOLVED_NAME &name);

// Bases defined on bases: a chain this long is taken as a loop.
constexpr int kMaxDefinedDepth = 16;

// A variable defined on another: the base is located in its own block (the
// enclosing one its level names), then the offset of the defined storage,
// held by the outermost containing structure, is added. 0 when unknown.
uint32_t DEFINED_ADDRESS(const SYMBOL_RECORD *symbol, const CURRENT_BLK *block, int depth) {
  if (depth >= kMaxDefinedDepth)
    return 0;
  // Climbs on a local copy of the record, because only the outermost one holds the offset to add.
  // More than 17 steps are taken as a broken chain.
  SYMBOL_RECORD outermost = *symbol;
  for (int up = 0; outermost.raw[26] > 1 && (symbolFlags(&outermost) & 0x80); ++up) {
    if (up > 16 || !readDebuggee(symbolWord(&outermost, 8), sizeof outermost.raw, outermost.raw))
      return 0;
  }
  RESOLVED_NAME base;
  base.symbol =
      reinterpret_cast<SYMBOL_RECORD *>(readCopy(symbolWord(symbol, 4), sizeof(SYMBOL_RECORD)));
  if (base.symbol == nullptr || symbolDims(base.symbol) > kMaxDimensions) {
    freeResolved(base);
    return 0;
  }
  base.type = TYPE_INFO_OF(base.symbol, &base.type_size);
  // Byte 3 is the block nesting level; 0 marks a symbol that needs no frame.
  const uint8_t own_level = symbol->raw[3], base_level = base.symbol->raw[3];
  const CURRENT_BLK *base_block = block;
  // A symbol of level 3 defined on a base of level 1 climbs two enclosing blocks, so that the base
  // is located with its own frame.
  if (base_level != 0 && base_level < own_level) {
    for (int up = own_level - base_level; up > 0 && base_block != nullptr; --up)
      base_block = base_block->sfi != nullptr && word(base_block->sfi->raw, 4) != 0
                       ? ENCLOSING_BLOCK(base_block)
                       : nullptr;
  } else if (base_level > own_level) {
    base_block = nullptr; // an inner block's variable is not there to see
  }
  uint32_t address = 0;
  // A base of level 0 can be located even without a block, as no frame base enters its address.
  if (base_block != nullptr || base_level == 0) {
    LOCATE_SYMBOL(base, base_block, depth + 1);
    address = base.data_address;
  }
  freeResolved(base);
  // An unknown base must stay 0 rather than become a small address made of the offset alone.
  return address == 0 ? 0 : address + symbolWord(&outermost, 12);
}

// Fills in address, descriptor, cursor and array part. The symbol must be set, with at most
// kMaxDimensions dimensions, and so must the type if there is one. An address of 0 means unknown.
void LOCATE_SYMBOL(RESOLVED_NAME &name, const CURRENT_BLK *block, int defined_depth) {
  const SYMBOL_RECORD *symbol = name.symbol;
  const uint32_t F = block != nullptr && symbol->raw[3] != 0 ? block->frame_base : 0;
  name.frame_base = F;
  // The descriptor: a member's may belong to its outermost structure.
  const SYMBOL_RECORD *owner = symbol;
  SYMBOL_RECORD outer{};
  // Climbs through word 8 to the structure that owns the descriptor, stopping at a record that is
  // itself no member or after 16 steps.
  if (symbolFlags(symbol) & 0x04) {
    uint32_t up = symbolWord(symbol, 8);
    for (int depth = 0; depth < 16 && up != 0; ++depth) {
      if (!readDebuggee(up, sizeof outer.raw, outer.raw))
        break;
      owner = &outer;
      if (!(symbolFlags(&outer) & 0x80))
        break;
      up = symbolWord(&outer, 8);
    }
  }
  // The class and words come from the owner, but the size from the symbol itself, since its entry
  // has to lie within the copy.
  const uint32_t at =
      DESCRIPTOR_LOCATION(owner->raw[2] >> 4, symbolWord(owner, 4), symbolWord(owner, 8), F);
  name.descriptor_size = at != 0 ? DESCRIPTOR_SIZE(symbol, name.type) : 0;
  if (name.descriptor_size != 0) {
    name.descriptor = readCopy(at, name.descriptor_size);
    // The size must drop to 0 with the pointer, because the range checks below rely on both.
    if (name.descriptor == nullptr)
      name.descriptor_size = 0;
  }
  // The low nibble of byte 2 is the storage class and the high nibble the descriptor's. Class 9 is
  // located through its base.
  const uint32_t A = (symbol->raw[2] & 0x0F) == 9
                         ? DEFINED_ADDRESS(symbol, block, defined_depth)
                         : locate(symbol->raw[2] & 0x0F, symbolWord(symbol, 4), F);
  const uint8_t *end = name.descriptor + name.descriptor_size;
  // Comparing the bytes left with n, instead of adding n to p, keeps bad debuggee offsets from
  // running past the end.
  auto fits = [&](const uint8_t *p, size_t n) {
    return name.descriptor != nullptr && p >= name.descriptor && size_t(end - p) >= n;
  };
  // A symbol outside a structure has its array part, if any, at the very start. If that does not
  // fit, array_descriptor stays null and PUSH_REFERENCE refuses the array.
  if (!(symbolFlags(symbol) & 0x80)) {
    name.data_address = A;
    name.cursor = name.descriptor;
    if (symbolDims(symbol) != 0 && fits(name.cursor, 16 + 12 * size_t{symbolDims(symbol)})) {
      name.array_descriptor = name.cursor;
      name.cursor += 16 + 12 * size_t{symbolDims(symbol)};
    }
    return;
  }
  const uint32_t entry_offset = symbolWord(symbol, 12);
  // The size test comes first, so that the subtraction cannot wrap.
  if (name.descriptor == nullptr || name.descriptor_size < 4 ||
      entry_offset > name.descriptor_size - 4) {
    name.data_address = 0;
    return;
  }
  const uint8_t *entry = name.descriptor + entry_offset;
  // The entry's first word is the member's distance from the structure's start; an array part or
  // extent follows it.
  name.member_offset = word(entry, 0);
  name.data_address = A == 0 ? 0 : A + name.member_offset;
  name.cursor = entry + 4;
  if (symbolDims(symbol) == 0)
    return;
  SYMBOL_RECORD container{};
  if (!readDebuggee(symbolWord(symbol, 8), sizeof container.raw, container.raw))
    fail(0);
  // No containing level has dimensions, so the member's own array part describes them all.
  if (symbolDims(&container) == 0) {
    if (!fits(name.cursor, 16 + 12 * size_t{symbolDims(symbol)}))
      fail(0);
    name.array_descriptor = name.cursor;
    name.cursor += 16 + 12 * size_t{symbolDims(symbol)};
    return;
  }
  // Dimensions declared on containing structures too: one descriptor of all of
  // them, the outermost first.
  const uint32_t total = symbolDims(symbol);
  // Such an array counts its strides in bits, while the containing structures count theirs in
  // bytes.
  const bool bit_unaligned =
      name.type != nullptr && name.type->arith.type == t_bit && (name.type->arith.flags & 0x01);
  // Filled from the back: free is the number of outer dimensions still missing and so also the
  // place where the current level's entries end.
  uint8_t combined[16 + 12 * kMaxDimensions] = {};
  uint32_t free = total;
  SYMBOL_RECORD level = *symbol;
  bool own_level = true;
  uint32_t own_count = 0;
  for (int depth = 0; free > 0; ++depth) {
    if (depth > 64)
      fail(0);
    // Climb to the level that declared the next dimensions.
    SYMBOL_RECORD above{};
    bool member = (symbolFlags(&level) & 0x80) != 0;
    if (member && !readDebuggee(symbolWord(&level, 8), sizeof above.raw, above.raw))
      fail(0);
    // A level with as many dimensions as its container declares none of its own and is passed
    // over.
    while (member && symbolDims(&above) == symbolDims(&level)) {
      level = above;
      own_level = false;
      member = (symbolFlags(&level) & 0x80) != 0;
      if (member && !readDebuggee(symbolWord(&level, 8), sizeof above.raw, above.raw))
        fail(0);
      if (++depth > 64)
        fail(0);
    }
    // For C(2,3) in B in A(5), C has three dimensions and B one: C fills entries 1 and 2, B is
    // passed over, and A fills entry 0.
    const uint32_t declared = symbolDims(&level) - (member ? symbolDims(&above) : 0);
    // These tests keep the writes within combined even when the debuggee's records contradict each
    // other.
    if (declared == 0 || declared > free || symbolDims(&level) != free)
      fail(0);
    // The outermost structure's array part begins the descriptor; a member's follows the offset
    // word of its entry.
    const uint8_t *part = name.descriptor;
    if (member) {
      const uint32_t at = symbolWord(&level, 12);
      if (at > name.descriptor_size - 4)
        fail(0);
      part = name.descriptor + at + 4;
    }
    if (!fits(part, 16 + 12 * size_t{declared}))
      fail(0);
    free -= declared;
    for (uint32_t k = 0; k < declared; ++k) {
      uint8_t *entry = combined + 16 + 12 * (free + k);
      std::memcpy(entry, part + 16 + 12 * k, 12);
      // Word 2 is the stride; multiplying by 8 brings a container's bytes to the member's bits so
      // that they can be summed.
      if (bit_unaligned && !own_level)
        setWord(entry, 2, word(entry, 2) * 8);
    }
    // Each level overwrites the header's first word, so the outermost one's remains.
    std::memcpy(combined, part, 4);
    if (own_level)
      own_count = declared;
    // Dimensions are still missing but there is no further container to declare them.
    if (free > 0 && !member)
      fail(0);
    level = above;
    own_level = false;
  }
  int64_t origin = 0;
  for (uint32_t k = 0; k < total; ++k) {
    const uint8_t *entry = combined + 16 + 12 * k;
    // Sums lower bound times stride: bounds of 1 with strides 40 and 4 give 44. PUSH_REFERENCE
    // subtracts this from its sum of subscript times stride.
    origin += int64_t{static_cast<int32_t>(word(entry, 0))} * static_cast<int32_t>(word(entry, 2));
  }
  setWord(combined, 2, total);
  setWord(combined, 3, static_cast<uint32_t>(origin));
  // Interned because combined ends with this call; + 2 skips the text's length prefix.
  name.array_descriptor = TXT_INTERN(combined, 16 + 12 * size_t{total}) + 2;
  // Only the symbol's own array part lies at the cursor; inherited ones are in other entries.
  if (own_count != 0)
    name.cursor += 16 + 12 * size_t{own_count};
}

// A type record the evaluator can hold values of: arithmetic precisions
// within what a compiler gives (values of at most 32 bytes).
bool soundType(const PLI_DESCRIPTOR *type) {
  // Precision comes from debuggee memory, and a value outside its type's range shows that the
  // record is no usable type.
  const uint8_t p = type->arith.precision;
  switch (type->arith.type) {
  case t_fixed_bin:
    return p >= 1 && p <= ((type->arith.flags & f_unsigned) ? 32 : 31);
  case t_fixed_dec:
    return p >= 1 && p <= 31;
  case t_float:
    return p >= 1 && p <= ((type->arith.flags & f_decimal) ? 18 : 64);
  case t_picture_fixed:
  case t_picture_float:
    return p >= 1 && p <= 31;
  default:
    return true;
  }
}

// Must not be called once an operand holds the copies. It resets the whole record, so anything
// needed for a message has to be read before.
void freeResolved(RESOLVED_NAME &name) {
  FREE_STG(name.symbol, sizeof(SYMBOL_RECORD));
  FREE_STG(name.type, name.type_size);
  FREE_STG(name.descriptor, name.descriptor_size);
  name = RESOLVED_NAME{};
}

// The member table of a structure type: its definition's first word addresses
// a record shaped like a block snapshot, whose symbol index record leads to
// the member names, records and descriptor. Null when it cannot be read.
CURRENT_BLK *MEMBER_TABLE(uint32_t definition) {
  uint8_t record[20];
  const uint32_t table = read32(definition);
  if (table == 0 || !readDebuggee(table, sizeof record, record) || word(record, 1) == 0)
    return nullptr;
  // A made-up record with only word 5 set is enough to build the table from; its word 4 stays 0,
  // so no enclosing block follows.
  auto *sfi = static_cast<SFI_RECORD *>(GET_STG_ZERO(sizeof(SFI_RECORD)));
  setWord(sfi->raw, 5, word(record, 1));
  return BUILD_CURRENT_BLK(sfi);
}

// The symbol of slot found of table t: its record and type copied, the rest
// located (in block, or without a frame when there is none). False when the
// slot or record cannot be had (kind stays 0).
bool resolveSlot(const BlockTables &t, int64_t found, uint32_t members, const CURRENT_BLK *block,
                 RESOLVED_NAME &name) {
  // Each slot is a four-byte debuggee word holding the address of a symbol record.
  const uint32_t slot = t.slot_table + 4 * static_cast<uint32_t>(found);
  const uint32_t record = read32(slot);
  if (record == 0)
    return false;
  auto *symbol = reinterpret_cast<SYMBOL_RECORD *>(readCopy(record, sizeof(SYMBOL_RECORD)));
  if (symbol == nullptr)
    return false;
  // Checked here because LOCATE_SYMBOL gathers dimensions in a buffer of fixed size.
  if (symbolDims(symbol) > kMaxDimensions) {
    FREE_STG(symbol, sizeof(SYMBOL_RECORD));
    return false;
  }
  name.kind = 1;
  name.symbol = symbol;
  name.type = TYPE_INFO_OF(symbol, &name.type_size);
  // A structure's own type record describes no value.
  if (name.type == nullptr || (members == 0 && !soundType(name.type))) {
    // The reset also puts kind back to 0, which is what callers test.
    freeResolved(name);
    return false;
  }
  name.block = block;
  name.slot = slot;
  name.slot_table = t.slot_table;
  name.member_count = members;
  LOCATE_SYMBOL(name, block);
  return true;
}

// One lookup in a member table: no enclosing tables, no built-ins; the
// members are located without a frame.
void RESOLVE_IN_TABLE(const TXT_NODE *node, const CURRENT_BLK *table, RESOLVED_NAME &name) {
  // Kind stays 0 unless the name is found and its record can be used.
  name = RESOLVED_NAME{};
  uint32_t members = 0;
  const BlockTables t = tablesOf(table);
  const int64_t found = MATCH_QUALIFIED_NAME(node->ref.names, t, &members);
  if (found >= 0)
    resolveSlot(t, found, members, nullptr, name);
}

void RESOLVE_NAME(const TXT_NODE *node, const CURRENT_BLK *current, RESOLVED_NAME &name) {
  // Debuggee reads go through POPERANDCONTEXT, so it is put back to the starting context before a
  // name is located.
  POPERANDCONTEXT = PINITIALCONTEXT;
  name = RESOLVED_NAME{};
  const CURRENT_BLK *block = current;
  int64_t found = -1;
  uint32_t members = 0;
  // Searches outwards, so an inner block's name hides the same name further out; the depth limit
  // ends a chain that loops.
  for (int depth = 0; block != nullptr && depth < 64; ++depth) {
    found = MATCH_QUALIFIED_NAME(node->ref.names, tablesOf(block), &members);
    if (found >= 0 || block->sfi == nullptr || word(block->sfi->raw, 4) == 0)
      break;
    block = ENCLOSING_BLOCK(block);
  }
  if (found < 0 || block == nullptr)
    return; // built-in functions are looked up by their own table, not built here
  name.context = POPERANDCONTEXT;
  resolveSlot(tablesOf(block), found, members, block, name);
}

// The node's arguments, once: every argument expression of its lists in order,
// null for "*".
void ARG_LIST_INDEX(TXT_NODE *node) {
  // The flag marks the list as built, so a node evaluated again keeps its arguments.
  if (node->flags & TXT_ARGS_BUILT)
    return;
  auto *list = static_cast<TXT_LIST *>(GET_SCRATCH_ZERO(sizeof(TXT_LIST)));
  bool any = false;
  for (const TXT_NODE *s = node->ref.sublist; s != nullptr; s = s->next) {
    // Any parenthesis makes a list, even an empty one, so a reference with () differs from one
    // without.
    if (s->kind == TXT_LEXEME && s->token.kind == LEX_LPAREN) {
      any = true;
    } else if (s->kind == TXT_LEXEME && s->token.kind == LEX_STAR) {
      if (list->count >= kTxtListMax)
        fail(1045);
      list->entries[list->count++] = nullptr;
    } else if (s->kind != TXT_LEXEME) {
      if (list->count >= kTxtListMax)
        fail(1045);
      list->entries[list->count++] = s;
    }
  }
  // A(2,*) gives one expression and one null entry; null instead of a list means no parentheses
  // were written.
  node->ref.arguments = any ? list : nullptr;
  node->flags |= TXT_ARGS_BUILT;
}

// Takes over what name owns. Up to the push each failure frees it first, and after that the
// operand holds it.
void PUSH_REFERENCE(TXT_NODE *node, RESOLVED_NAME &name, uint32_t locator) {
  const SYMBOL_RECORD *symbol = name.symbol;
  const uint8_t storage_class = symbol->raw[25];
  uint32_t address = name.data_address;
  if (node->ref.qualifier != nullptr) {
    // Only two storage classes may be reached through a locator.
    if (storage_class != 4 && storage_class != 18) {
      freeResolved(name);
      fail(1061);
    }
    // The locator gives the start of the outermost structure, so a member still needs its distance
    // added.
    address = locator + ((symbolFlags(symbol) & 0x80) ? name.member_offset : 0);
  }
  if (address == 0) {
    freeResolved(name);
    fail(0);
  }
  const bool is_structure = name.member_count != 0;
  const TXT_LIST *arguments = node->ref.arguments;
  // Leaves out the dimensions that a parent element has already used up.
  const uint32_t dims = symbolDims(symbol) - name.subscripted_dims;
  // Subscripts first (they are evaluated onto the stack and popped again).
  int64_t offset = 0;
  uint32_t cross = 0;
  // Unaligned BIT arrays count their strides in bits from the extent's bit offset.
  const bool packed_bits = name.type->arith.type == t_bit && (name.type->arith.flags & 0x01) &&
                           dims != 0 && name.cursor != nullptr &&
                           name.cursor + 8 <= name.descriptor + name.descriptor_size;
  // Counts from the bit offset in the array's extent, so an array starting inside a byte is
  // addressed correctly.
  int64_t bit_position = packed_bits ? name.cursor[2] : 0;
  std::vector<uint32_t> kept;
  if (arguments != nullptr) {
    if (dims == 0 || name.array_descriptor == nullptr) {
      // Read before freeResolved, which frees the type.
      const uint8_t code = name.type->arith.type;
      freeResolved(name);
      fail(code == t_entry || code == t_entry_constant ? 1131 : 1045);
    }
    if (arguments->count < dims) {
      freeResolved(name);
      fail(1044);
    }
    if (arguments->count > dims) {
      const uint8_t code = name.type->arith.type;
      freeResolved(name);
      fail(code == t_entry || code == t_entry_constant ? 1131 : 1045);
    }
    for (uint32_t i = 0; i < dims; ++i) {
      // Twelve bytes for each dimension after a 16-byte header: lower bound, number of elements,
      // stride.
      const uint8_t *dim = name.array_descriptor + 16 + 12 * i;
      const auto lower = static_cast<int32_t>(word(dim, 0));
      const auto extent = static_cast<int32_t>(word(dim, 1));
      const auto stride = static_cast<int32_t>(word(dim, 2));
      const auto *argument = static_cast<const TXT_NODE *>(arguments->entries[i]);
      // An open dimension adds nothing to the offset; its index is kept for the section's
      // descriptor.
      if (argument == nullptr) {
        ++cross;
        kept.push_back(i);
        continue;
      }
      // The subscript must be evaluated, read and popped before the reference's own operand is
      // pushed, or OPERAND_AT(0) would be the wrong entry.
      WALK_TEXT_ONE(argument);
      EXP_OPERAND *subscript = OPERAND_AT(0);
      if (subscript->kind == 2) {
        freeResolved(name);
        fail(1043);
      }
      if (!isComputational(subscript->type->arith.type)) {
        freeResolved(name);
        fail(1051);
      }
      const int32_t v = OPERAND_INTEGER(subscript);
      POP_OPERANDS(1);
      if (v < lower) {
        freeResolved(name);
        fail(1046);
      }
      // Computed in 64 bits, as bound plus extent may pass 32. A lower bound of -2 with 5 elements
      // allows subscripts up to 2.
      if (int64_t{v} > int64_t{lower} + extent - 1) {
        freeResolved(name);
        fail(1047);
      }
      offset += int64_t{v} * stride;
      // Measured from the lower bound, unlike offset, which is corrected by the origin later.
      bit_position += (int64_t{v} - lower) * stride;
    }
  }
  // From here on the copies belong to the operand, so the failures below do not free them.
  EXP_OPERAND *operand = PUSH_OPERAND();
  operand->storage_class = storage_class;
  operand->type = name.type;
  operand->type_size = name.type_size;
  operand->ref.frame_base = name.frame_base;
  operand->ref.symbol = name.symbol;
  operand->ref.cursor = name.cursor;
  operand->ref.slot = name.slot;
  operand->ref.node = node;
  operand->ref.slot_table = name.slot_table;
  operand->ref.locator = locator;
  operand->descriptor_size = name.descriptor_size;
  operand->context = name.context;
  operand->member_count = name.member_count;
  operand->block = name.block;
  operand->descriptor = name.descriptor;
  // A string's length part, copied (in the descriptor it need not be aligned);
  // a string without one cannot be read.
  if (isString(name.type->arith.type) && !is_structure) {
    if (name.cursor == nullptr || name.cursor < name.descriptor ||
        name.cursor + 8 > name.descriptor + name.descriptor_size)
      fail(0);
    // The eight bytes are the extent; copying it also lets the packed case change the bit offset
    // without touching the descriptor.
    std::memcpy(&operand->inline_extent, name.cursor, 8);
    operand->extent = &operand->inline_extent;
  }
  // Without subscripts a whole array or structure becomes kind 2, which has no copied data, and a
  // single value becomes kind 1.
  if (arguments == nullptr) {
    if (dims != 0 && name.array_descriptor == nullptr) {
      fail(0); // its descriptor could not be read
    } else if (dims != 0) {
      operand->kind = 2;
      operand->array_descriptor = name.array_descriptor;
    } else if (is_structure) {
      operand->kind = 2;
    } else if (node->flags & TXT_MUST_SUBSCRIPT) {
      fail(1131);
    } else {
      operand->kind = 1;
    }
  } else if (packed_bits) {
    if (cross != 0)
      fail(0); // cross-sections of bits that are not on byte boundaries are not taken
    // Bit position 19 moves the address by 2 bytes and leaves a bit offset of 3.
    address = static_cast<uint32_t>(int64_t{address} + bit_position / 8);
    std::memcpy(&operand->inline_extent, name.cursor, 8);
    operand->inline_extent.str.bit_offset = static_cast<uint8_t>(bit_position % 8);
    operand->extent = &operand->inline_extent;
    operand->kind = 1;
  } else {
    // With bounds 1:10 and stride 4, subscript 3 gives offset 12 and origin 4, so the element lies
    // 8 bytes from the start.
    const int64_t origin = static_cast<int32_t>(word(name.array_descriptor, 3));
    address = static_cast<uint32_t>(int64_t{address} + offset - origin);
    if (cross == 0) {
      operand->kind = is_structure ? 2 : 1;
    } else {
      // A cross-section: its own descriptor of the dimensions left open.
      std::vector<uint8_t> section(16 + 12 * size_t{cross}, 0);
      std::memcpy(section.data() + 4, name.array_descriptor + 4, 4);
      setWord(section.data(), 2, cross);
      // Sums the open dimensions' share of the origin. For A(2,*) with lower bounds of 1 and
      // strides 20 and 4, offset 40 less origin 24 plus 4 gives 20, the place of A(2,1).
      int64_t vo = 0;
      for (uint32_t k = 0; k < cross; ++k) {
        const uint8_t *dim = name.array_descriptor + 16 + 12 * kept[k];
        std::memcpy(section.data() + 16 + 12 * k, dim, 12);
        vo += int64_t{static_cast<int32_t>(word(dim, 0))} * static_cast<int32_t>(word(dim, 2));
      }
      setWord(section.data(), 3, static_cast<uint32_t>(vo));
      // The section's addresses are the whole array's: the element offsets of the
      // fixed subscripts stay in the address, and the origin is the section's.
      address = static_cast<uint32_t>(int64_t{address} + vo);
      operand->kind = 2;
      // The vector ends with this block, so the operand needs the interned copy.
      operand->array_descriptor = TXT_INTERN(section.data(), section.size()) + 2;
    }
  }
  operand->address = address;
  // Only single values are read now; arrays and structures are known by address alone.
  if (operand->kind == 1) {
    // A typed structure's bytes are as many as its definition gives; bits off
    // a byte boundary reach into one more byte.
    uint32_t size = OPERAND_BYTE_SIZE(operand);
    if (operand->type->arith.type == t_typed && operand->type_size >= 8)
      size = TYPED_SIZE(operand->type);
    else if (operand->extent == &operand->inline_extent &&
             operand->inline_extent.str.bit_offset != 0)
      size = (operand->inline_extent.str.bit_offset + operand->inline_extent.str.length + 7) / 8;
    // The operand keeps its address but has no data, so valueOf refuses it if its value is wanted.
    if (size == 0 || size > kMaxDebuggeeCopy)
      return;
    auto *buffer = static_cast<uint8_t *>(GET_STG(size, keep_pool));
    if (readDebuggee(address, size, buffer)) {
      // Setting data_size passes the buffer to the operand, as releaseReference frees data only
      // when that size is not 0. A failed read leaves data null.
      operand->data = buffer;
      operand->data_size = size;
    } else {
      FREE_STG(buffer, size);
    }
  }
}

// The qualifier's locator; for a handle also its structure definition.
uint32_t qualifierLocator(TXT_NODE *node, uint32_t *definition) {
  // Leaves the stack as it was: each path that returns pops the evaluated qualifier.
  WALK_TEXT_ONE(node->ref.qualifier);
  EXP_OPERAND *q = OPERAND_AT(0);
  if (q->kind == 2)
    fail(1059);
  // The second word of a handle's or typed structure's type is the address of its structure
  // definition.
  if (node->locator == LEX_EQUALS_GT) {
    if (q->type->arith.type != t_handle)
      fail(1142);
    *definition = word(q->type, 1);
  } else if (node->locator == LEX_DBL_PERIOD) {
    // A typed structure: its members lie from its own debuggee address.
    if (q->type->arith.type != t_typed)
      fail(1060);
    *definition = word(q->type, 1);
    // Taken from the operand before the pop; here the storage itself is meant, so no pointer value
    // is read.
    const uint32_t address = q->address;
    POP_OPERANDS(1);
    return address;
  } else if (q->type->arith.type != t_pointer) {
    fail(1060);
  }
  if (q->data == nullptr)
    fail(0);
  uint32_t v;
  std::memcpy(&v, q->data, 4);
  // Such a pointer is kept in the opposite byte order and has to be swapped before use as an
  // address.
  if (q->type->arith.flags & f_nonnative)
    v = reversed(v);
  POP_OPERANDS(1);
  return v;
}

// The number of names in an entry is its nesting level, starting at 1. A bad index or entry gives
// 0, which ends every scan that looks for deeper levels.
uint32_t levelOf(const BlockTables &t, uint32_t i) {
  std::vector<std::pair<const uint8_t *, uint16_t>> levels;
  return i < t.count && entryNames(t, i, levels) ? static_cast<uint32_t>(levels.size()) : 0;
}

// Shared by all calls of STRUCT_MEMBER: a returned name lasts until the next call and is cut at
// 255 characters.
char memberName[256];

} // namespace

// Index 1 returns the first member; any other index returns the one after the member returned
// last, so calls must go in order. The result is a keep-pool copy.
EXP_OPERAND *STRUCT_MEMBER(const EXP_OPERAND *parent, const CURRENT_BLK *snapshot, uint32_t index,
                           const char **name_out) {
  const CURRENT_BLK *block = parent->block != nullptr ? parent->block : snapshot;
  const BlockTables t = tablesOf(block);
  // The slot arithmetic below makes sense only if the parent was resolved from this same table.
  if (t.count == 0 || parent->ref.symbol == nullptr || parent->ref.slot < t.slot_table ||
      parent->ref.slot_table != t.slot_table)
    fail(0);
  const uint32_t parent_index = (parent->ref.slot - t.slot_table) / 4;
  const uint32_t parent_level = levelOf(t, parent_index);
  if (parent_level == 0)
    fail(0);
  // The walk goes on from the member last returned; index 1 starts it again.
  uint32_t at = parent_index + 1;
  if (index != 1) {
    const auto *current = static_cast<const uint32_t *>(EXP_CTL_OPA);
    // The kept position must lie in this offset table and behind the parent, or it stems from a
    // walk through something else.
    if (current <= t.offsets + parent_index || current >= t.offsets + t.count)
      fail(0);
    const uint32_t level = levelOf(t, static_cast<uint32_t>(current - t.offsets));
    at = static_cast<uint32_t>(current - t.offsets) + 1;
    // Steps over everything nested in the previous member to reach its next sibling.
    while (at < t.count && levelOf(t, at) > level)
      ++at;
  }
  // Never past the parent's own members.
  if (at >= t.count || levelOf(t, at) != parent_level + 1)
    fail(0);
  // Remembers the place within the offset table for the next call.
  EXP_CTL_OPA = const_cast<uint32_t *>(t.offsets + at);
  const uint32_t level = parent_level + 1;
  RESOLVED_NAME name;
  const uint32_t slot = t.slot_table + 4 * at;
  name.symbol = reinterpret_cast<SYMBOL_RECORD *>(readCopy(read32(slot), sizeof(SYMBOL_RECORD)));
  if (name.symbol == nullptr || symbolDims(name.symbol) > kMaxDimensions) {
    freeResolved(name);
    fail(0);
  }
  name.kind = 1;
  name.type = TYPE_INFO_OF(name.symbol, &name.type_size);
  if (name.type == nullptr) {
    freeResolved(name);
    fail(0);
  }
  // Only entries exactly one level deeper are direct members; the first entry at this level or
  // above ends the member.
  for (uint32_t j = at + 1; j < t.count; ++j) {
    const uint32_t l = levelOf(t, j);
    if (l <= level)
      break;
    if (l == level + 1)
      ++name.member_count;
  }
  // A structure's type record describes no value, so the type is checked only for a member without
  // members.
  if (name.member_count == 0 && !soundType(name.type)) {
    freeResolved(name);
    fail(0);
  }
  name.block = block;
  name.slot = slot;
  name.slot_table = t.slot_table;
  name.context = parent->context;
  // Needed for the descriptor and member_offset; the address it finds is replaced below.
  LOCATE_SYMBOL(name, block);
  // The member lies where the parent lies, at the distance of their offsets
  // within the outermost structure.
  uint32_t parent_offset = 0;
  if (symbolFlags(parent->ref.symbol) & 0x80) {
    // Borrows the parent's symbol and type, so only the descriptor it reads is freed, not the
    // whole record.
    RESOLVED_NAME own;
    own.symbol = parent->ref.symbol;
    own.type = parent->type;
    LOCATE_SYMBOL(own, block);
    parent_offset = own.member_offset;
    FREE_STG(own.descriptor, own.descriptor_size);
  }
  // A parent at 0x1000 with offset 8 and a member with offset 20 give 0x100C. This also holds for
  // a subscripted parent, whose address is no longer the array's start.
  name.data_address = parent->address + (name.member_offset - parent_offset);
  // A member of one element of an array of structures: only its own
  // dimensions are left, described by its own array part.
  if (parent->kind == 2 && parent->array_descriptor == nullptr && parent->ref.symbol != nullptr &&
      symbolDims(parent->ref.symbol) != 0) {
    // The parent's element has fixed these dimensions, so they must not be asked for again.
    const uint32_t inherited = symbolDims(parent->ref.symbol);
    if (symbolDims(name.symbol) < inherited) {
      freeResolved(name);
      fail(0);
    }
    name.subscripted_dims = inherited;
    name.array_descriptor = nullptr;
    // If none remain, array_descriptor stays null and the member is a single value or a structure.
    const uint32_t own = symbolDims(name.symbol) - inherited;
    const uint32_t entry = symbolWord(name.symbol, 12);
    if (own != 0) {
      if (name.descriptor == nullptr || entry > name.descriptor_size ||
          name.descriptor_size - entry < 4 + 16 + 12 * own) {
        freeResolved(name);
        fail(0);
      }
      name.array_descriptor = name.descriptor + entry + 4;
    }
  }
  std::vector<std::pair<const uint8_t *, uint16_t>> levels;
  entryNames(t, at, levels);
  const size_t length = std::min<size_t>(levels[0].second, sizeof memberName - 1);
  std::memcpy(memberName, levels[0].first, length);
  memberName[length] = '\0';
  // A bare reference without arguments or qualifier; the flag says its arguments are settled.
  TXT_NODE node{};
  node.kind = TXT_RFRNC;
  node.flags = TXT_ARGS_BUILT;
  PUSH_REFERENCE(&node, name, 0);
  EXP_OPERAND *pushed = OPERAND_AT(0);
  // The node is local to this call, so the operand must not keep pointing at it.
  pushed->ref.node = nullptr;
  auto *copy = static_cast<EXP_OPERAND *>(GET_STG(sizeof(EXP_OPERAND), keep_pool));
  COPY_OVER_EXP(copy, pushed);
  DROP_MOVED_TOP(); // the copy owns what the entry held
  *name_out = memberName;
  return copy;
}

// Decides whether a name's first part names just one symbol. Tables are lists of record addresses
// ended by a zero word, and the word after that leads to the next table.
bool NAME_IS_UNIQUE(const uint8_t *name, uint32_t chain) {
  constexpr int kMaxTables = 64, kMaxRecords = 65536;
  const size_t length = textLength(name);
  int records = 0;
  for (int tables = 0; chain != 0 && tables < kMaxTables; ++tables) {
    int matches = 0;
    uint32_t at = chain;
    for (;; at += 4) {
      const uint32_t address = read32(at);
      if (address == 0)
        break;
      // Limits on records and tables end the search even if damaged memory forms an endless list.
      if (++records > kMaxRecords)
        return false;
      SYMBOL_RECORD record;
      if (!readDebuggee(address, sizeof record.raw, record.raw))
        return false;
      // Comparing the length byte first spares reading the text of most records.
      if (record.raw[27] != length)
        continue;
      uint8_t text[2 + 512];
      const uint32_t text_at = symbolWord(&record, 20);
      if (!readDebuggee(text_at, 2, text))
        continue;
      const uint32_t n = uint32_t{text[0]} | uint32_t{text[1]} << 8;
      // The text may have more in front, so its tail is compared: with 5 characters and a name of
      // 2, the last two must match.
      if (n < length || n > 512 || !readDebuggee(text_at + 2, n, text + 2) ||
          std::memcmp(text + 2 + n - length, name + 2, length) != 0)
        continue;
      // A match on a record with 1 in this byte settles the question at once, whatever else
      // matched.
      if (record.raw[26] == 1)
        return true;
      ++matches;
    }
    // The first table with a match decides; further tables are read only when there was none.
    if (matches != 0)
      return matches == 1;
    chain = read32(at + 4);
  }
  return false;
}

// Rewrites the node in place: a(2).b.c becomes the names b.c qualified by the reference a(2).
bool SPLIT_QUALIFIER(TXT_NODE *node) {
  TXT_LIST *names = node->ref.names;
  // The first name with its subscripts goes to the qualifier; the rest of the
  // spelling, after the first period, stays.
  TXT_NODE *last = nullptr, *period = node->ref.sublist;
  while (period != nullptr && !(period->kind == TXT_LEXEME && period->token.kind == LEX_PERIOD)) {
    last = period;
    period = period->next;
  }
  // Something must stand between the first name and the first period, such as its subscripts;
  // otherwise the node stays unchanged.
  if (period == nullptr || last == nullptr || names->count < 2)
    return false;
  auto *q = static_cast<TXT_NODE *>(GET_SCRATCH_ZERO(sizeof(TXT_NODE)));
  q->kind = TXT_RFRNC;
  q->ref.names = static_cast<TXT_LIST *>(GET_SCRATCH_ZERO(sizeof(TXT_LIST)));
  q->ref.names->count = 1;
  q->ref.names->entries[0] = names->entries[0];
  q->ref.sublist = node->ref.sublist;
  // Cuts the shared lexeme list so that the qualifier ends before the period, while the node goes
  // on after it.
  last->next = nullptr;
  // A locator written in front applies to the first name, so it moves to the qualifier with it.
  q->locator = node->locator;
  q->ref.qualifier = node->ref.qualifier;
  auto *rest = static_cast<TXT_LIST *>(GET_SCRATCH_ZERO(sizeof(TXT_LIST)));
  rest->count = names->count - 1;
  for (uint32_t i = 1; i < names->count; ++i)
    rest->entries[i - 1] = names->entries[i];
  node->ref.names = rest;
  node->ref.sublist = period->next;
  node->ref.qualifier = q;
  // Makes EVAL_REFERENCE take the member-table branch, so its call on the split node does not
  // split it again at this level.
  node->locator = LEX_DBL_PERIOD;
  node->ref.arguments = nullptr;
  // The old argument list belonged to the full spelling; clearing the flag makes ARG_LIST_INDEX
  // build one from the shorter list.
  node->flags &= static_cast<uint8_t>(~(TXT_ARGS_BUILT | TXT_MUST_SUBSCRIPT));
  return true;
}

void WALK_TEXT_ONE(const TXT_NODE *node) {
  TXT_NODE alone = *node;
  // Cutting the link on a copy keeps the siblings out of the evaluation and leaves the caller's
  // list whole.
  alone.next = nullptr;
  WALK_TEXT(&alone);
}

void EVAL_REFERENCE(TXT_NODE *node) {
  uint32_t definition = 0;
  // Evaluated before anything is resolved, because it uses the operand stack and may itself
  // contain references.
  const uint32_t locator = node->ref.qualifier != nullptr ? qualifierLocator(node, &definition) : 0;
  if (node->locator == LEX_EQUALS_GT || node->locator == LEX_DBL_PERIOD) {
    // A member of the handle's or typed structure's type, found in the type's
    // own table.
    CURRENT_BLK *table = MEMBER_TABLE(definition);
    if (table == nullptr)
      fail(0);
    RESOLVED_NAME name;
    RESOLVE_IN_TABLE(node, table, name);
    // The table is freed before failWith, which does not return.
    if (name.kind != 1) {
      FREE_CURRENT_BLK(table);
      failWith(1002, referenceText(node->ref.names));
    }
    ARG_LIST_INDEX(node);
    PUSH_REFERENCE(node, name, locator);
    // The operand holds its own copies of symbol, type and descriptor, so the table may go once it
    // is pushed.
    FREE_CURRENT_BLK(table);
    return;
  }
  RESOLVED_NAME name;
  RESOLVE_NAME(node, evalContext(), name);
  // a(2).b with a of a structure type: b is the type's member of the element a(2).
  if (name.kind != 1 && node->ref.names != nullptr && node->ref.names->count > 1 &&
      evalContext() != nullptr &&
      NAME_IS_UNIQUE(static_cast<const uint8_t *>(node->ref.names->entries[0]),
                     evalContext()->block1_word4) &&
      SPLIT_QUALIFIER(node))
    return EVAL_REFERENCE(node);
  if (name.kind != 1) {
    // Only a single name without a locator may name a built-in.
    const TXT_LIST *names = node->ref.names;
    uint16_t code = 0;
    // A qualified or multi-part name cannot be a built-in, so code stays 0 and the name is
    // reported as unknown.
    if (node->ref.qualifier == nullptr && names != nullptr && names->count == 1) {
      const auto *text = static_cast<const uint8_t *>(names->entries[0]);
      code = BUILTIN_CODE_OF(
          std::string_view(reinterpret_cast<const char *>(text + 2), textLength(text)));
    }
    if (code == 0)
      failWith(1002, referenceText(names));
    ARG_LIST_INDEX(node);
    EVAL_BUILTIN_CALL(node, code);
    return;
  }
  ARG_LIST_INDEX(node);
  PUSH_REFERENCE(node, name, locator);
}

// Gives back only what the entry owns: a size of 0 marks parts that lie in the entry or in shared
// texts.
void releaseReference(EXP_OPERAND *operand) {
  // An entry of kind 3 holds a computed value and has no symbol.
  if (operand->kind != 3) {
    FREE_STG(operand->ref.symbol, sizeof(SYMBOL_RECORD));
    operand->ref.symbol = nullptr;
  }
  if (operand->data != nullptr && operand->data_size != 0)
    FREE_STG(operand->data, operand->data_size);
  operand->data = nullptr;
  operand->data_size = 0;
  if (operand->type_size != 0)
    FREE_STG(operand->type, operand->type_size);
  // Clearing the sizes makes a second release of the same entry harmless.
  operand->type_size = 0;
  if (operand->descriptor != nullptr && operand->descriptor_size != 0)
    FREE_STG(operand->descriptor, operand->descriptor_size);
  operand->descriptor = nullptr;
  operand->descriptor_size = 0;
}

// Gives null when there is no block or it has no unit record; the bytes still belong to the block.
const uint8_t *compilationUnitRecord(const CURRENT_BLK *block) {
  return block != nullptr && block->block2 != nullptr ? block->block2->raw : nullptr;
}

} // namespace plieval
