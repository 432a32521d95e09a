// Least stand-in until "C++ front end: expression nodes, type nodes, layout and operand
// descriptors" builds the generation layer: a shared generation-support object of no content.
#include "fe/fe_target.h"

#include <memory>

namespace orx::fe {

void *sharedGenerationSupport() {
  static char support;
  return &support;
}

} // namespace orx::fe
