// ppdrive runs macro.so on sources of a shape at two sizes: the larger takes about twice the
// CPU time and writes about twice the listing, never the square.
#include "doubling.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace macro_growth {

namespace fs = std::filesystem;

struct Shape {
  const char *name;
  const char *options;
  int pieces; // of the smaller source
  std::function<std::string(int)> source;
  const char *listed; // a text the listing shows
};

std::string piecesOf(const std::string &piece, int n) {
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
};

std::string textOfFile(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MacroGrowth, TwiceTheInputTakesAboutTwiceTheTimeAndListing) {
  const fs::path dir = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "macro_growth";
  fs::create_directories(dir);
  const std::string bin = std::getenv("ORX_BIN_DIR");
  for (const Shape &shape : kGrowthShapes) {
    std::function<doubling::Run()> size[2];
    for (int i = 0; i < 2; ++i) {
      const std::string index = std::to_string(i);
      std::ofstream(dir / ("s" + index + ".pli"), std::ios::binary)
          << shape.source(shape.pieces << i);
      size[i] = [&bin, &dir, &shape, index] {
        return doubling::run({bin + "/ppdrive", "--lib", bin + "/macro.so", "--entry", "BMMACRO",
                              "--profile", "macro", "--flags", "80", "--options", shape.options,
                              "--source", "s" + index + ".pli", "--listing",
                              "list" + index + ".txt"},
                             "/dev/null", (dir / ("out" + index + ".txt")).string(), dir.string());
      };
    }
    // The two sizes in turns, so that a load that comes and goes weighs on both alike.
    const auto [smaller, larger] = doubling::fastest_in_turns_within(size[0], size[1], 2.5, 5);
    uintmax_t listed[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      const int n = shape.pieces << i;
      const std::string index = std::to_string(i);
      // ppdrive ends with the preprocessor's return code, which it prints.
      const std::string printed = textOfFile(dir / ("out" + index + ".txt"));
      const size_t at = printed.find("return code ");
      ASSERT_NE(at, std::string::npos) << shape.name << " " << n << ": " << printed;
      ASSERT_EQ((i == 0 ? smaller : larger).status, std::atoi(printed.c_str() + at + 12))
          << shape.name << " " << n;
      const std::string listing = textOfFile(dir / ("list" + index + ".txt"));
      EXPECT_NE(listing.find(shape.listed), std::string::npos) << shape.name << " " << n;
      listed[i] = listing.size();
    }
    EXPECT_LE(larger.seconds, 2.5 * smaller.seconds)
        << shape.name << ": " << smaller.seconds << " s, then " << larger.seconds << " s";
    EXPECT_LE(listed[1], 5 * listed[0] / 2)
        << shape.name << ": " << listed[0] << " bytes listed, then " << listed[1];
  }
}

} // namespace macro_growth
