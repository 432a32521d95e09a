// A logon module for the tests: records the database name it was given and answers the code
// that VYNLOGONRC names (0 when unset).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int32_t ORXSUVYN(const char *name8) {
  if (const char *file = std::getenv("VYNTRACE"); file && *file)
    std::ofstream(file, std::ios::app) << "ORXSUVYN '" << std::string(name8, 8) << "'\n";
  const char *rc = std::getenv("VYNLOGONRC");
  return rc && *rc ? std::atoi(rc) : 0;
}
