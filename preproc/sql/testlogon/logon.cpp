// A logon module for the tests: connects to the database it is given through the application
// interface, as a site's logon module does, and answers the connection's code.
#include "vyn_api.h"

#include <cstdint>
#include <string>

extern "C" int32_t ORXSUVYN(const char *name8) {
  std::string name(name8, 8);
  name.erase(name.find_last_not_of(' ') + 1);
  VYN_SQLCA sqlca{};
  VYN_PROGRAM_ID pid{};
  SQLGSTRT(&pid, nullptr, &sqlca);
  SQLGALOC(1, 1, 1, nullptr);
  SQLGSTLV(1, 0, 452, static_cast<int32_t>(name.size()), name.data(), nullptr, nullptr);
  SQLGCALL(29, 4, 1, 0, nullptr);
  SQLGSTOP(nullptr);
  return sqlca.sqlcode;
}
