// Include search: the include array and the candidate paths of an include name.
#include "fe_driver.h"

namespace {

struct IncludeState {
  std::vector<std::string> array;
  bool built = false;
};

IncludeState &state() {
  static IncludeState s;
  return s;
}

} // namespace

const std::vector<std::string> &feIncludeArray() { return state().array; }

void feInvalidateIncludeArray() {
  state().array.clear();
  state().built = false;
}
