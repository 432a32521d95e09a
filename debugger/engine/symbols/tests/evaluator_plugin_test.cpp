// The test evaluators export main by its assembler label and nothing of
// their own else but the control entry, as nm shows their dynamic symbols.
#include "evaltest_loader.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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

// What the evaluator manager relies on of the platform's loader.
TEST(Evaluator_Plugins, LoaderKeepsEachLibraryToItself) {
  namespace fs = std::filesystem;
  fs::path folder = evaltest_scratch("loader");
  fs::copy_file(fs::path(EVALTEST_DIR) / "ORXdxcx1.so", folder / "orxdxpl1.so");
  fs::copy_file(fs::path(EVALTEST_DIR) / "ORXdxjv1.so", folder / "ORXdxjv1.so");

  // The upper-case name of the engine's search opens the file of any case.
  std::string upper = folder.string() + "/ORXDXPL1.DLL";
  HMODULE module = LoadLibraryA(upper.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(LoadLibraryA((folder / "orxdxpl1.so").c_str()), module);
  EXPECT_NE(GetProcAddress(module, "main"), nullptr);
  // Opened local: its exports satisfy nobody else's lookups.
  EXPECT_EQ(::dlsym(RTLD_DEFAULT, "evaltest_control"), nullptr);
  // A library without main does not answer the program's own.
  HMODULE without_main = LoadLibraryA((folder / "ORXdxjv1.so").c_str());
  ASSERT_NE(without_main, nullptr);
  EXPECT_NE(without_main, module);
  EXPECT_EQ(GetProcAddress(without_main, "main"), nullptr);

  UINT first = SetErrorMode(SEM_FAILCRITICALERRORS);
  EXPECT_EQ(SetErrorMode(first), UINT{SEM_FAILCRITICALERRORS});
}

} // namespace
