/*
 * Gives the tests their way into the evaluator library and their replacements for the host: a file
 * search that asks the disk, a scope that owns the symbols given to it, and a scratch folder that
 * is the current directory for as long as it lives.
 */
#include "tov_test_support.hpp"

#include "eval/symbol_entry.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace tovtest {

Tov_Create_Entry library_create() {
  HMODULE library = LoadLibraryA("ORXDXSM1");
  if (library == nullptr)
    return nullptr;
  return reinterpret_cast<Tov_Create_Entry>(
      reinterpret_cast<void *>(GetProcAddress(library, "create")));
}

Fake_Scope::~Fake_Scope() = default;

IString &Existing_Files::search_file(IString &result, const IString &name, const IString &) {
  ++searches;
  result = std::filesystem::exists(name.str()) ? name : IString();
  return result;
}

void Fake_Scope::keep_symbol(std::unique_ptr<Symbol_Entry_Base> symbol) {
  kept.push_back(std::move(symbol));
}

Scratch_Folder::Scratch_Folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tovtest.XXXXXX").string();
  // mkdtemp writes the final name into the pattern itself, so it needs a buffer that can be
  // changed.
  path_ = mkdtemp(pattern.data());
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

Scratch_Folder::~Scratch_Folder() {
  // The process leaves the folder before it is deleted, so that the current directory never names
  // a removed one.
  std::filesystem::current_path(previous_);
  std::filesystem::remove_all(path_);
}

} // namespace tovtest
