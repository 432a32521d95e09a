// The special identifiers the front end interns once.
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"

namespace orx::fe {

// All null until feInternSpecialNames fills it. The pointers it gets from identLookup refer to
// entries owned by the identifier table installed at that moment, so they must not be used once
// that table is cleared.
FeIdent *feSpecialNames[kFeSpecialNameCount] = {};

// Needs an installed identifier table, because identLookup throws without one.
void feInternSpecialNames() {
  // A name, or an operator kind when the name is null.
  struct Name {
    const char *text;
    int operatorKind;
  };
  // The position in this array is the index in feSpecialNames: "this" lands at 0 and operator kind
  // 199 at 3. Reordering rows changes what each index means.
  static const Name kNames[kFeSpecialNameCount] = {
      {"this", 0},
      {"__classReturn", 0},
      {"", 0},
      {nullptr, 199},
      {nullptr, 200},
      {"__dftct", 0},
      {"__dftdt", 0},
      {"__dftbdt", 0},
      {"__dftcpct", 0},
      {"__dftcpas", 0},
      {"defined", 0},
      {"__dftnw", 0},
      {"__dftvn", 0},
      {"__dftdl", 0},
      {"__tdispp", 0},
      {"__tdisp", 0},
      {"__faddr", 0},
      {nullptr, 212},
      {nullptr, 213},
      {nullptr, 214},
      {"__prototype", 0},
      {"__dtorFlags", 0},
      {"__ctordtorBlock", 0},
      {"__s", 0},
      {"__i", 0},
      {"__th", 0},
      {"__t", 0},
      {"__isThread", 0},
  };
  for (int i = 0; i < kFeSpecialNameCount; ++i) {
    const Name &n = kNames[i];
    // The null test has to come first, as the next test reads through the pointer.
    if (!n.text)
      feSpecialNames[i] = feOperatorIdent(n.operatorKind);
    else if (!*n.text)
      feSpecialNames[i] = identLookup(n.text, 0, true);
    else
      feSpecialNames[i] = identLookup(n.text, -1, true);
  }
}

} // namespace orx::fe
