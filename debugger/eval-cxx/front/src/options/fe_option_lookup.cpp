// Option name lookup over the sorted option table, starting at the previous hit when the name
// sorts after it.
#include "fe_option_lookup.h"

#include "fe/fe_option_table.h"

#include <cstring>

namespace orx::fe {
namespace {

struct LookupState {
  FeOptionEntry *table = nullptr;
  FeOptionEntry *cursor = nullptr;
};

LookupState &state() {
  static LookupState s;
  return s;
}

FeOptionEntry *table() {
  LookupState &s = state();
  if (!s.table)
    s.table = feOptionTable();
  return s.table;
}

bool hit(const FeOptionEntry &e, const char *name) {
  return e.name && std::strcmp(e.name, name) == 0 && feOptionExists(e);
}

// The first allowed entry named NAME from FROM to the terminating entry (which it answers when
// there is none).
FeOptionEntry *scan(FeOptionEntry *from, const char *name) {
  FeOptionEntry *e = from;
  while (e->name && !hit(*e, name))
    ++e;
  return e;
}

} // namespace

void feOptionLookupInstall(FeOptionEntry *entries) {
  state().table = entries;
  state().cursor = nullptr;
}

FeOptionEntry *feOptionLookup(const char *name) {
  FeOptionEntry *first = table();
  FeOptionEntry *start = state().cursor ? state().cursor : first;
  if (!name || !start->name || std::strcmp(name, start->name) < 0)
    start = first;
  FeOptionEntry *found = name ? scan(start, name) : first;
  if (name && !found->name && start != first)
    found = scan(first, name);
  if (!name)
    while (found->name)
      ++found;
  state().cursor = found;
  return found;
}

bool feOptionKnown(const char *name) { return feOptionLookup(name)->name != nullptr; }

} // namespace orx::fe
