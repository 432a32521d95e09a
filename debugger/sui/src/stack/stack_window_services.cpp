// The control object's close of a thread's stack (event 1071).
#include "neighbour_tks.hpp"
#include "window_services.hpp"

void closeStackWindow(unsigned long parameter) {
  StackTK().closeStack(static_cast<uint32_t>(parameter));
}
