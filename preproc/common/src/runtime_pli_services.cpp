// Entries bound to orxws20.
#include "pp_runtime_services.hpp"

#include "orxws20.h"

namespace pp {

// ORXPCI2C raises no condition, so it needs no condition frame around it.
char *RuntimePliServices::ORXPCI2C(int32_t value, char *buffer14) {
  return ::ORXPCI2C(value, buffer14);
}

} // namespace pp
