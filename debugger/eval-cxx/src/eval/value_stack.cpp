// The value stack of the evaluator.
#include "eval/value_stack.h"

#include <new>

namespace orx::cx {

// Keeps evaluator values in a singly linked chain of owned items headed by the shared state's
// stackTop. An item belongs to its caller until stackPush takes it, and stackPop hands it back;
// failures are reported through evalError and a null item.
ItemPtr stackItemNew(uint32_t size) {
  trace("Getting Stack Item\n");
  ItemPtr item(new (std::nothrow) ValueStackItem);
  if (item && !item->allocateValue(size))
    item.reset();
  if (!item)
    evalError() = errInternal;
  trace("Done Getting Stack Item\n");
  return item;
}

void stackItemFree(ItemPtr item) {
  trace("Freeing Stack\n");
  if (!item)
    return;
  item->next.reset();
  item.reset();
  trace("Done Freeing Stack\n");
}

void stackPush(ItemPtr item) {
  if (!item)
    return;
  EvalState &s = evalState();
  // The old top must move into next first, or assigning stackTop would destroy it.
  item->next = std::move(s.stackTop);
  s.stackTop = std::move(item);
}

ItemPtr stackPop() {
  EvalState &s = evalState();
  if (!s.stackTop) {
    evalError() = errEmptyStack;
    return nullptr;
  }
  ItemPtr top = std::move(s.stackTop);
  // Leaves the popped item's next empty, so freeing it cannot free the stack.
  s.stackTop = std::move(top->next);
  return top;
}

void stackClear() {
  trace("Clearing Stack\n");
  EvalState &s = evalState();
  if (!s.stackTop)
    return;
  // Unlinked one by one, so a deep stack is not freed by recursion.
  while (s.stackTop) {
    ItemPtr top = std::move(s.stackTop);
    s.stackTop = std::move(top->next);
  }
  trace("Done Clearing Stack\n");
}

} // namespace orx::cx
