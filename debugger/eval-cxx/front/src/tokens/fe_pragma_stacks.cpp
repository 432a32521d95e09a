// Pragma value stacks and the TOV switches that mirror them.
#include "fe/fe_diagnostics.h"
#include "fe/fe_keywords.h"
#include "fe/fe_message_text.h"

#include <iterator>

namespace orx::fe {

FePragmaStacks::Entry *FePragmaStacks::find(std::string_view ident) {
  for (Entry &e : entries_)
    if (e.ident == ident)
      return &e;
  return nullptr;
}

const FePragmaStacks::Entry *FePragmaStacks::find(std::string_view ident) const {
  for (const Entry &e : entries_)
    if (e.ident == ident)
      return &e;
  return nullptr;
}

// An unknown name, an emptied stack and a pushed 0 all read as 0.
uint8_t FePragmaStacks::top(std::string_view ident) const {
  const Entry *e = find(ident);
  return e && !e->values.empty() ? e->values.back() : 0;
}

size_t FePragmaStacks::entryCount() const {
  return static_cast<size_t>(std::distance(entries_.begin(), entries_.end()));
}

// Creates the stack on first use, then refreshes the mirrored switches, so they follow the tops
// after each push or successful pop.
void FePragmaStacks::push(std::string_view ident, uint8_t value, bool fromPragma) {
  Entry *e = find(ident);
  if (!e) {
    entries_.push_front(Entry{std::string(ident), {}});
    e = &entries_.front();
  }
  e->values.push_back(value);
  recompute(fromPragma);
}

bool FePragmaStacks::pop(std::string_view ident) {
  Entry *e = find(ident);
  if (!e || e->values.empty()) {
    // A string_view need not end in NUL, so a string is made for the C-style argument.
    const std::string name(ident);
    feReportAtToken(3534, name.c_str(), feMessageText(3152));
    return false;
  }
  e->values.pop_back(); // an emptied stack keeps its entry
  recompute(true);
  return true;
}

// Copies the stack tops into the TOV switches that others read. The object model goes one way:
// pushing 1 on "TOVAsDefault" activates it, and popping that turns asDefaultOn back to 0 but
// leaves objectModelActive set, so the callback is not run again.
void FePragmaStacks::recompute(bool fromPragma) {
  tov_.asDefaultOn = top("TOVAsDefault");
  if (tov_.asDefaultOn && !tov_.objectModelActive) {
    tov_.objectModelActive = true;
    if (tov_.enableObjectModel)
      tov_.enableObjectModel(fromPragma);
  }
  // A switch with no name assigned reads as 0.
  for (int i = 0; i < 3; ++i)
    tov_.switches[i] = tov_.switchIdents[i].empty() ? 0 : top(tov_.switchIdents[i]);
}

} // namespace orx::fe
