// The program-manager interface: a host runs PL/I programs in levels, each
// with its own program heap and tracked storage.
#include "control.h"

#include <cstring>

using namespace pli;

namespace {

PLI_PM_BLOCK *g_current = nullptr;
int32_t g_nesting = 0;
int32_t g_mend_calls = 0;
uintptr_t g_mend_words[3] = {};

void set_outside() { JOK2EXSB[4] |= 0x80; }

} // namespace

extern "C" {

void _ORX_PPM_INIT(void *host_word) {
  if (g_nesting == 0)
    ORXPPTCA[0] |= 0x01;
  ++g_nesting;
  auto *block = static_cast<PLI_PM_BLOCK *>(ORXPPGDA(sizeof(PLI_PM_BLOCK)));
  std::memset(block, 0, sizeof *block);
  block->size = static_cast<uint16_t>(sizeof *block);
  // The level starts with return code 0; _ORX_PPM_TERM puts the saved code back for the level
  // outside it.
  block->saved_return_code = return_code();
  set_return_code(0);
  block->host_word = host_word;
  // Only a nested level has an outer heap to put aside. _ORX_PPM_TERM makes the same g_nesting > 1
  // test before it decrements the count, so save and restore stay paired.
  if (g_nesting > 1)
    block->saved_heap = save_program_heap();
  block->previous = g_current;
  g_current = block;
  set_nesting_level(g_nesting);
}

void _ORX_PPM_TERM() {
  if (g_current == nullptr)
    return;
  ORXPSTER();
  PLI_PM_BLOCK *block = g_current;
  set_return_code(block->saved_return_code);
  g_current = block->previous;
  if (g_nesting > 1) {
    pliFreeLevelStorage();
    restore_program_heap(block->saved_heap);
  } else {
    ORXPFRX();
    ORXPPGDO();
    ORXPPGDX();
    ORXPPTCA[0] &= static_cast<uint8_t>(~0x01);
  }
  void *memory = block;
  ORXPPGDB(-1, &memory);
  --g_nesting;
  set_nesting_level(g_nesting);
  set_outside();
}

void _ORX_PPM_CANCEL() {}

// Null outside any level, which send in the output code relies on to detect that no host is
// attached.
PLI_PM_BLOCK *pliProgramManagerBlock() { return g_current; }

int32_t pliProgramManagerNesting() { return g_nesting; }

void JOK2MEND(const uintptr_t *block) {
  // Only the first call's three words are kept; later calls just raise the counter.
  if (g_mend_calls++ == 0)
    std::memcpy(g_mend_words, block, sizeof g_mend_words);
}

// Function 1 reads all three options. Otherwise 98 reads one, 99 sets it to 1 and returns 1, and
// other values are stored. With options 0, 0, 1 and values 98, 99, 0, the caller gets back 0, 1, 0
// and the options become 0, 1, 0.
void JOK2OPTX(PLI_OPTION_REQUEST *request) {
  if (request->must_be_zero != 0)
    return;
  for (int i = 0; i < 3; ++i) {
    uint8_t &option = JOKOPTCB.pm_options[i];
    int16_t &value = request->values[i];
    if (request->function == 1 || value == 98)
      value = option;
    else if (value == 99)
      value = option = 1;
    else
      option = static_cast<uint8_t>(value);
  }
}

} // extern "C"
