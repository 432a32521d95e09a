// What the evaluator's tests share: the library loaded as the engine loads
// it, a fixture's memory behind a fake thread, and a type scope.
#pragma once

#include "eval/symbol_entry.hpp"
#include "eval/tov_evaluator.hpp"
#include "fake_thread.hpp"
#include "host/cul_os_services.hpp"
#include "tovfix.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tovtest {

// ORXDXSM1 through LoadLibraryA and its "create".
Tov_Create_Entry library_create();

class Fake_Scope final : public TovTypeScope {
public:
  explicit Fake_Scope(uint8_t language = 3) : language(language) {}
  ~Fake_Scope();
  Scope_Node *identity() override { return reinterpret_cast<Scope_Node *>(&identity_cell); }
  uint8_t language_code() override { return language; }
  void keep_symbol(std::unique_ptr<Symbol_Entry_Base> symbol) override;

  uint8_t language;
  char identity_cell = 0;
  std::vector<std::unique_ptr<Symbol_Entry_Base>> kept;
};

// The host's path search: a file is found when it exists.
class Existing_Files final : public Win32_OS_Services {
public:
  Existing_Files() : Win32_OS_Services(nullptr, IString()) {}
  IString &search_file(IString &result, const IString &name, const IString &list) override;
  int searches = 0;
};

// A fixture with a thread over its image.
struct World {
  explicit World(const std::string &description) : fixture(description), thread(&fixture.image()) {}
  tovfix::Fixture fixture;
  fakes::Fake_Thread thread;
};

// A scratch folder, removed at the end; the current directory while it lives.
class Scratch_Folder {
public:
  Scratch_Folder();
  ~Scratch_Folder();
  const std::string &path() const { return path_; }

private:
  std::string path_;
  std::string previous_;
};

} // namespace tovtest
