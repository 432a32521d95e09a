// The value stack: items are made, pushed, popped and freed under the evaluator's error state.
#pragma once

#include "eval/eval_state.h"

#include <cstdint>

namespace orx::cx {

// A zero-filled item with a zero-filled value of SIZE bytes (none for 0); null with error 99
// when memory runs out.
ItemPtr stackItemNew(uint32_t size);
// Frees ITEM with its value and type text (not its scope or tree root); null is accepted.
void stackItemFree(ItemPtr item);
void stackPush(ItemPtr item);
// The top item, unlinked; null with error 14 when the stack is empty.
ItemPtr stackPop();
// Pops and frees every item.
void stackClear();

} // namespace orx::cx
