// The library's symbols and debug information as the debugger looks them up.
#include "tool_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string library() { return std::string(std::getenv("ORX_BIN_DIR")) + "/ORXDDBG1.so"; }

// name -> (type letter, address) of the defined dynamic symbols.
std::map<std::string, std::pair<char, std::string>> dynamic_symbols() {
  std::map<std::string, std::pair<char, std::string>> symbols;
  std::istringstream in(tool_output("nm -D --defined-only '" + library() + "'"));
  std::string address, type, name;
  while (in >> address >> type >> name)
    symbols[name] = {type[0], address};
  return symbols;
}

} // namespace

TEST(Exports, TwelveEntryPointsUndecorated) {
  auto symbols = dynamic_symbols();
  for (const char *name : {"_debug_start", "_debug_stop", "_debug_suspend", "_debug_resume",
                           "_debug_attach", "_debug_detach"}) {
    ASSERT_TRUE(symbols.count(name)) << name;
    EXPECT_EQ(symbols[name].first, 'T') << name;
    std::string twin = std::string("_ms") + name;
    ASSERT_TRUE(symbols.count(twin)) << twin;
    EXPECT_EQ(symbols[twin].first, 'T') << twin;
  }
}

TEST(Exports, VariablesAndHooksHaveAddressesOfTheirOwn) {
  auto symbols = dynamic_symbols();
  std::set<std::string> variables, hooks;
  for (const char *name :
       {"debug_attached", "debug_started", "debug_call_depth", "debug_flow_value"}) {
    ASSERT_TRUE(symbols.count(name)) << name;
    EXPECT_TRUE(symbols[name].first == 'B' || symbols[name].first == 'D') << name;
    variables.insert(symbols[name].second);
  }
  EXPECT_EQ(variables.size(), 4u);
  std::string disassembly = tool_output("objdump -d --no-show-raw-insn '" + library() + "'");
  for (const char *name : {"debug_begin", "debug_end", "debug_suspend", "debug_resume"}) {
    ASSERT_TRUE(symbols.count(name)) << name;
    EXPECT_EQ(symbols[name].first, 'T') << name;
    hooks.insert(symbols[name].second);
    // Its own body: the function's label followed by a return, not a jump
    // into another function.
    std::regex body("<" + std::string(name) + ">:\\n(\\s+[0-9a-f]+:\\s+[^\\n]*\\n)*?" +
                    "\\s+[0-9a-f]+:\\s+ret");
    EXPECT_TRUE(std::regex_search(disassembly, body)) << name;
  }
  EXPECT_EQ(hooks.size(), 4u);
}

TEST(Exports, DebugInformationNamesTheModuleDebug) {
  std::string info = tool_output("readelf --debug-dump=info '" + library() + "'");
  // Split into compile units and find the one whose name is debug.cpp.
  std::string unit;
  size_t at = 0;
  while ((at = info.find("Compilation Unit @", at)) != std::string::npos) {
    size_t next = info.find("Compilation Unit @", at + 1);
    std::string candidate = info.substr(at, next == std::string::npos ? next : next - at);
    std::smatch name;
    if (std::regex_search(candidate, name, std::regex("DW_AT_name\\s*:[^\\n]*?([^/ \\n]+)\\n")) &&
        name[1] == "debug.cpp")
      unit = candidate;
    at = next;
  }
  ASSERT_FALSE(unit.empty());
  for (const char *name :
       {"debug_begin", "debug_end", "debug_suspend", "debug_resume", "debug_attached",
        "debug_started", "debug_call_depth", "debug_flow_value"})
    EXPECT_TRUE(
        std::regex_search(unit, std::regex(std::string("DW_AT_name\\s*:.*\\b") + name + "\\n")))
        << name;
}
