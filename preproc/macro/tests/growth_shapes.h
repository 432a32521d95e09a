// Sources of six shapes that a preprocessor slow on one of them would take the square of the
// time on: the growth test's listings and the growth benchmark's times are taken on them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace macro_growth {

struct Shape {
  const char *name;
  const char *options;
  int pieces; // of the smaller source
  std::function<std::string(int)> source;
  const char *listed;  // a text the listing shows
  int doublings = 1;   // the benchmark's sizes: pieces, then twice as many this many times
  bool judged = false; // the benchmark fails on a doubling past its limit
};

inline std::string piecesOf(const std::string &piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += piece;
  return out;
}

const Shape kGrowthShapes[] = {
    // A procedure's DCL that opens a group deeper at each piece.
    {"deep groups", "", 8000,
     [](int n) {
       return " %P: PROC;\n   DCL\n" + piecesOf("   I FIXED; DO I =\n", n) + " %END;\n";
     },
     "DO I ="},
    // One variable used and set on each line, listed with its cross reference.
    {"cross reference", "XREF", 16000,
     [](int n) { return " %DCL X FIXED;\n" + piecesOf(" %X = X + 1;\n", n); }, "Refs: 2 3 4"},
    // One statement joining a value for each line, with the parser and storage traced.
    {"traced statement", "DEBUGMA", 8000,
     [](int n) { return " %DCL X FIXED;\n %X =\n" + piecesOf("   1\n", n) + " ;\n TEXT;\n"; },
     "LOGICAL  TABLE  INFORMATION"},
    // A procedure invoked with a key it lacks on each line: each invocation's messages are
    // handed to open code, whose queue grows with the source.
    {"messages of invocations", "", 8000,
     [](int n) {
       return " %G: PROC KEYS(E) RETURNS(CHAR);\n   RETURN(E);\n %END;\n %ACTIVATE G;\n" +
              piecesOf(" A = G F(1);\n", n);
     },
     "A = G F(1);"},
    // One SELECT group of a clause for each line: every unit's jump to the group's end waits
    // until its END.
    {"clauses of one group", "", 8000,
     [](int n) {
       return " %P: PROC(X) RETURNS(CHAR);\n   DCL X CHAR;\n   SELECT (X);\n" +
              piecesOf("     WHEN ('A') RETURN('B');\n", n) +
              "     OTHERWISE RETURN('C');\n   END;\n %END;\n %ACTIVATE P;\n Z = P(A); Y = P(Q);\n";
     },
     "WHEN ('A') RETURN('B');"},
    // A variable declared on each line, every name new: the names differ in their last digits,
    // which the dictionary's hash sends to a few of its chains. From 8,000 to 64,000.
    {"declared variables", "", 8000,
     [](int n) {
       std::string out;
       for (int i = 0; i < n; ++i)
         out += " %DCL V" + std::to_string(i) + " FIXED;\n";
       return out;
     },
     "%DCL V0 FIXED;", 3, true},
};

// ppdrive's arguments for macro.so (both in BIN) on the source sINDEX.pli of SHAPE, listed in
// listINDEX.txt.
inline std::vector<std::string> ppdriveCommand(const std::string &bin, const Shape &shape,
                                               const std::string &index) {
  return {bin + "/ppdrive",
          "--lib",
          bin + "/macro.so",
          "--entry",
          "BMMACRO",
          "--profile",
          "macro",
          "--flags",
          "80",
          "--options",
          shape.options,
          "--source",
          "s" + index + ".pli",
          "--listing",
          "list" + index + ".txt"};
}

} // namespace macro_growth
