// The library's calls in one table, found by name by a caller that loads it when it needs it.
#include "dbgtwin.hpp"

extern "C" const dbgtwin::Calls *dbgtwin_calls() {
  static const dbgtwin::Calls calls{&dbgtwin::is_i386_program, &dbgtwin::without_debug_data,
                                    &dbgtwin::write_twin};
  return &calls;
}
