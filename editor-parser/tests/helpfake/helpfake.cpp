// A help library for tests: do_ndx_help records its arguments.
#include "ndx_help.h"
#include "tessel_driver.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::vector<std::string> &calls() {
  static std::vector<std::string> c;
  return c;
}
} // namespace

extern "C" {

int do_ndx_help(const char *topic, const char *language) {
  std::string line = std::string("do_ndx_help(") + (topic ? topic : "null") + ", " +
                     (language ? language : "null") + ")";
  calls().push_back(line);
  tessel::logCall("do_ndx_help",
                  std::string(topic ? topic : "null") + ", " + (language ? language : "null"));
  if (const char *log = std::getenv("HELPFAKE_LOG")) {
    if (FILE *f = std::fopen(log, "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  }
  return 0;
}

// The calls so far, one per line.
const char *helpfake_calls() {
  static std::string all;
  all.clear();
  for (const std::string &c : calls())
    all += c + "\n";
  return all.c_str();
}

void helpfake_reset() { calls().clear(); }
}
