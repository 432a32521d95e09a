// The snapshot of the debuggee's _SFI record and run-time blocks.
#include "runtime_snapshot.hpp"

#include "readers/debug_records.hpp"

#include <cstring>

using namespace plieval;

namespace {

// A keep-pool copy of length bytes at address, or null when the read failed.
void *copyDebuggee(uint32_t address, uint32_t length) {
  void *block = GET_STG(length, keep_pool);
  if (!readDebuggee(address, length, block)) {
    FREE_STG(block, length);
    return nullptr;
  }
  return block;
}

SFI_BLOCK_1 *copyBlock1(uint32_t address) {
  if (address == 0)
    return nullptr;
  auto *block = static_cast<SFI_BLOCK_1 *>(GET_STG_ZERO(sizeof(SFI_BLOCK_1)));
  if (!readDebuggee(address, sizeof block->raw, block->raw)) {
    FREE_STG(block, sizeof(SFI_BLOCK_1));
    return nullptr;
  }
  return block;
}

void freeBlock1(SFI_BLOCK_1 *block) {
  if (block == nullptr)
    return;
  FREE_STG(const_cast<uint32_t *>(block->word_table), size_t{block->word_table_count} * 4);
  FREE_STG(const_cast<uint8_t *>(block->translation_table), 256);
  FREE_STG(block, sizeof(SFI_BLOCK_1));
}

void freeBlock2(SFI_BLOCK_2 *block) {
  if (block == nullptr)
    return;
  FREE_STG(const_cast<uint8_t *>(block->byte_area), block->byte_area_length);
  FREE_STG(const_cast<uint8_t *>(block->class_table), 256);
  FREE_STG(block, sizeof(SFI_BLOCK_2));
}

// The copies SFI_BLOCK_1 points at: its word table and translation table.
bool copyBlock1Tables(SFI_BLOCK_1 *block) {
  const uint32_t count = word(block->raw, 11);
  const uint32_t table = word(block->raw, 12);
  if (count != 0 && table != 0) {
    if (count > kMaxDebuggeeCopy / 4)
      return false;
    block->word_table = static_cast<const uint32_t *>(copyDebuggee(table, count * 4));
    if (block->word_table == nullptr)
      return false;
    block->word_table_count = count;
  }
  if (word(block->raw, 3) != 0)
    block->translation_table = static_cast<const uint8_t *>(copyDebuggee(word(block->raw, 3), 256));
  return true;
}

SFI_BLOCK_2 *copyBlock2(uint32_t address) {
  if (address == 0)
    return nullptr;
  auto *block = static_cast<SFI_BLOCK_2 *>(GET_STG_ZERO(sizeof(SFI_BLOCK_2)));
  if (!readDebuggee(address, sizeof block->raw, block->raw)) {
    FREE_STG(block, sizeof(SFI_BLOCK_2));
    return nullptr;
  }
  const uint32_t length = word(block->raw, 7);
  const uint32_t area = word(block->raw, 8);
  if (length == 0 || area == 0 || length > kMaxDebuggeeCopy) {
    FREE_STG(block, sizeof(SFI_BLOCK_2));
    return nullptr;
  }
  block->byte_area = static_cast<const uint8_t *>(copyDebuggee(area, length));
  if (block->byte_area == nullptr) {
    FREE_STG(block, sizeof(SFI_BLOCK_2));
    return nullptr;
  }
  block->byte_area_length = length;
  if (word(block->raw, 1) != 0) {
    block->class_table = static_cast<const uint8_t *>(copyDebuggee(word(block->raw, 1), 256));
    setWord(block->raw, 0, 0);
  }
  return block;
}

} // namespace

extern "C" {

uint16_t GET_SFI_PTR(SFI_RECORD **result) {
  *result = nullptr;
  if (DBGEXPRSEARCHFORSYMBOLENTRY == nullptr || DBGEXPRGETCALLSTACKENTRY == nullptr ||
      DBGEXPRGETNUMCALLSTACKITEMS == nullptr || DBGEXPRSYMBOLENTRYWITHINCONTEXT == nullptr)
    return 1;
  const void *symbol = nullptr;
  uint16_t code = DBGEXPRSEARCHFORSYMBOLENTRY(POPERANDCONTEXT, "_SFI", 0, 8, &symbol);
  if (code != 0)
    return code;
  // The engine's own record of the symbol: an automatic's holds its offset.
  const auto *variable = static_cast<const Frame_Variable_Record *>(symbol);
  if (variable == nullptr || variable->kind != symbol_frame_variable)
    return 1;
  const uint32_t frame_offset = variable->frame_offset;
  uint16_t count = 0;
  DbgCallStackEntry item{};
  bool found = false;
  for (uint32_t index = 0; index <= count; ++index) {
    code = DBGEXPRGETCALLSTACKENTRY(POPERANDCONTEXT, static_cast<uint16_t>(index), &item);
    if (code != 0)
      return code;
    if (DBGEXPRSYMBOLENTRYWITHINCONTEXT(symbol, item.context) == 0) {
      found = true;
      break;
    }
    if (index == 0) {
      code = DBGEXPRGETNUMCALLSTACKITEMS(POPERANDCONTEXT, &count);
      if (code != 0)
        return code;
    }
  }
  if (!found)
    return code;
  // The item's frame base is its first word after the context: the frame
  // pointer, which automatics' offsets count from (the engine's own frame
  // base word is the frame's stack pointer).
  const uint32_t frame_base = item.first_address;
  auto *record = static_cast<SFI_RECORD *>(GET_STG(sizeof(SFI_RECORD), keep_pool));
  if (!readDebuggee(frame_base + frame_offset, sizeof record->raw, record->raw, &code)) {
    FREE_STG(record, sizeof(SFI_RECORD));
    return code;
  }
  if (word(record->raw, 3) != frame_base) {
    FREE_STG(record, sizeof(SFI_RECORD));
    return kSfiWrongFrame;
  }
  *result = record;
  return 0;
}

// Enclosing snapshots share the compilation unit's block with the current one.
void freeEnclosing(CURRENT_BLK *chain) {
  while (chain != nullptr) {
    CURRENT_BLK *const next = chain->enclosing;
    freeBlock1(chain->block1);
    FREE_STG(chain->sfi, sizeof(SFI_RECORD));
    FREE_STG(chain, sizeof(CURRENT_BLK));
    chain = next;
  }
}

void FREE_CURRENT_BLK(CURRENT_BLK *block) {
  if (block == nullptr)
    return;
  freeEnclosing(block->enclosing);
  for (CURRENT_BLK *r = block->retired; r != nullptr;) {
    CURRENT_BLK *const next = r->retired;
    freeEnclosing(r);
    r = next;
  }
  freeBlock2(block->block2);
  freeBlock1(block->block1);
  FREE_STG(block->sfi, sizeof(SFI_RECORD));
  FREE_STG(block, sizeof(CURRENT_BLK));
}

} // extern "C"

namespace plieval {

CURRENT_BLK *BUILD_CURRENT_BLK(SFI_RECORD *sfi) {
  if (sfi == nullptr)
    return nullptr;
  auto *block = static_cast<CURRENT_BLK *>(GET_STG_ZERO(sizeof(CURRENT_BLK)));
  block->sfi = sfi;
  block->frame_base = word(sfi->raw, 3);
  block->block1 = copyBlock1(word(sfi->raw, 5));
  bool ok = block->block1 != nullptr;
  if (ok) {
    block->block1_word4 = word(block->block1->raw, 4);
    ok = copyBlock1Tables(block->block1);
  }
  if (ok) {
    block->block2 = copyBlock2(word(block->block1->raw, 5));
    ok = block->block2 != nullptr;
  }
  if (!ok) {
    FREE_CURRENT_BLK(block);
    return nullptr;
  }
  return block;
}

void REFRESH_CURRENT_BLK(CURRENT_BLK *block, SFI_RECORD *sfi) {
  // Another enclosing block: results made before may still point at the old
  // chain, so it goes only with the snapshot.
  if (block->enclosing != nullptr && word(sfi->raw, 4) != word(block->sfi->raw, 4)) {
    block->enclosing->retired = block->retired;
    block->retired = block->enclosing;
    block->enclosing = nullptr;
  }
  FREE_STG(block->sfi, sizeof(SFI_RECORD));
  block->sfi = sfi;
  block->frame_base = word(sfi->raw, 3);
  uint8_t fresh[sizeof SFI_BLOCK_1::raw];
  if (word(sfi->raw, 5) == 0 || !readDebuggee(word(sfi->raw, 5), sizeof fresh, fresh))
    return;
  // The tables copied before are kept with the count they were copied with.
  std::memcpy(block->block1->raw, fresh, sizeof fresh);
  block->block1_word4 = word(fresh, 4);
}

} // namespace plieval
