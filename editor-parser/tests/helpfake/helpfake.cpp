// A help library for tests: do_ndx_help records its arguments in the editor stand-in's call log.
#include "ndx_help.h"
#include "tessel_driver.h"

#include <string>

extern "C" int do_ndx_help(const char *topic, const char *language) {
  tessel::logCall("do_ndx_help",
                  std::string(topic ? topic : "null") + ", " + (language ? language : "null"));
  return 0;
}
