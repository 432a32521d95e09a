// The test evaluators export main by its assembler label and nothing of
// their own else but the control entry, as nm shows their dynamic symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace {

// Defined dynamic symbols of a library: name to nm's type letter.
std::map<std::string, std::string> defined_symbols(const std::string &file) {
  std::map<std::string, std::string> symbols;
  std::string command = "nm -D --defined-only '" + file + "'";
  FILE *pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name)
      symbols[name] = type;
  }
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return symbols;
}

TEST(Evaluator_Plugins, ExportMainByLabel) {
  for (std::string code : {"xcx", "xrp", "xjv"}) {
    auto symbols = defined_symbols(std::string(EVALTEST_DIR) + "/ORXd" + code + "1.so");
    ASSERT_FALSE(symbols.empty()) << code;
    EXPECT_EQ(symbols.count("evaltest_control"), 1u) << code;
    EXPECT_EQ(symbols.count("DbgInitialize"), 0u) << code;
    EXPECT_EQ(symbols.count("plugin_main"), 0u) << code;
    for (const auto &[name, type] : symbols)
      EXPECT_EQ(name.find("initialize"), std::string::npos) << code << ": " << name;
    if (code == "xjv")
      EXPECT_EQ(symbols.count("main"), 0u);
    else
      EXPECT_EQ(symbols["main"], "T") << code;
  }
}

} // namespace
