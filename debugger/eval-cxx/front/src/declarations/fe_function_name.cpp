// The printable name of the function being compiled.
#include "fe_function_name.h"

#include <cstring>
#include <vector>

namespace orx::fe {
namespace {

struct FunctionNameState {
  const FeTextEntry *cached = nullptr;
  FeDecl *current = nullptr;
  struct Saved {
    const FeTextEntry *cached;
    FeDecl *decl;
  };
  std::vector<Saved> saved;
};

FunctionNameState &state() {
  static FunctionNameState s;
  return s;
}

} // namespace

const FeTextEntry *feCurrentFunctionNameText() {
  FunctionNameState &s = state();
  if (s.cached)
    return s.cached;
  // The empty text is looked up each time: the tables may have been replaced since.
  const char *name = s.current ? s.current->printName() : "";
  const FeTextEntry *entry = feTextLookup(name, static_cast<int32_t>(std::strlen(name)), true);
  if (s.current)
    s.cached = entry;
  return entry;
}

void feEnterFunctionName(FeDecl *decl) {
  FunctionNameState &s = state();
  if (s.current)
    s.saved.push_back({s.cached, s.current});
  s.current = decl;
  s.cached = nullptr;
}

void feLeaveFunctionName() {
  FunctionNameState &s = state();
  if (s.saved.empty()) {
    s.current = nullptr;
    s.cached = nullptr;
    return;
  }
  s.cached = s.saved.back().cached;
  s.current = s.saved.back().decl;
  s.saved.pop_back();
}

} // namespace orx::fe
