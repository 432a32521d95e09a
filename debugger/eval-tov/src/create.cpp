// The library's export: makes and releases the one evaluator object.
#include "tov_evaluator_object.hpp"

#include <memory>
#include <new>

namespace {

TovEvaluatorObject *the_object = nullptr;
uint16_t use_count = 0;

} // namespace

// The engine calls it as a Tov_Create_Entry; SERVICES is its CUL_OS_Services.
extern "C" __attribute__((visibility("default"))) uint16_t
create(uint32_t operation, void *services, TovEvaluator **out) {
  switch (operation) {
  case 0:
    if (the_object == nullptr) {
      // Crossing to the engine as a plain pointer: destroyed by operation 1 only.
      std::unique_ptr<TovEvaluatorObject> made(
          new (std::nothrow) TovEvaluatorObject(static_cast<CUL_OS_Services *>(services)));
      the_object = made.release();
    }
    if (out != nullptr)
      *out = the_object;
    ++use_count;
    return 1;
  case 1:
    if (use_count != 0)
      --use_count;
    if (the_object != nullptr && use_count == 0) {
      std::unique_ptr<TovEvaluatorObject> gone(the_object);
      the_object = nullptr;
    }
    if (out != nullptr)
      *out = nullptr;
    return 1;
  default:
    return 0;
  }
}
