// Seeded generator of PL/I documents for property, robustness and speed tests.
#ifndef PLISCAN_TESTS_PLI_GENERATOR_H
#define PLISCAN_TESTS_PLI_GENERATOR_H

#include <random>
#include <string>
#include <vector>

namespace fixture {

// All choices come from one generator seeded by the caller, so a failing seed can be replayed in
// the same build. Adding or dropping a single draw changes everything generated after it for that
// seed.
class PliGenerator {
public:
  explicit PliGenerator(unsigned seed) : rng_(seed) {}

  // STATEMENTS counts statements, not lines: two kinds span two lines and a *PROCESS line may come
  // first, so document(30) gives 30 to 61 lines. With process false, the draw for that line is
  // skipped too.
  std::vector<std::string> document(int statements, bool process = true) {
    std::vector<std::string> lines;
    if (process && pick(2) == 0)
      lines.push_back("*PROCESS LANGLVL(KUB2) MARGINS(1,72);");
    for (int i = 0; i < statements; ++i)
      add(lines, statement());
    return lines;
  }

  // LIST and DO are keywords as well, so the parser also meets them where a name stands.
  std::string name() {
    static const char *names[] = {"A", "B", "X1", "COUNT", "TOTAL", "P", "LIST", "DO", "I", "N"};
    return names[pick(10)];
  }

  std::mt19937 &rng() { return rng_; }
  // Gives 0 to n - 1; n must be above 0.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

private:
  // Doesn't call itself, so an expression stays short.
  std::string expr() {
    switch (pick(6)) {
    case 0:
      return name();
    case 1:
      return std::to_string(pick(1000));
    case 2:
      return name() + " + " + std::to_string(pick(9)) + " * " + name();
    case 3:
      return "'text " + std::to_string(pick(99)) + "'";
    case 4:
      return "SUBSTR(" + name() + ", " + std::to_string(pick(9) + 1) + ")";
    default:
      return "(" + name() + " - 1) ** 2";
    }
  }

  std::string statement() {
    // Drawn before the kind is known, so kinds that take no label still use up the draw.
    std::string label = pick(5) == 0 ? "L" + std::to_string(pick(20)) + ": " : "";
    switch (pick(16)) {
    case 0:
      return label + "DCL " + name() + " FIXED BIN(31) INIT(" + std::to_string(pick(9)) + ");";
    case 1:
      return label + "DO I = 1 TO " + std::to_string(pick(50)) + ";";
    case 2:
      return "END;";
    case 3:
      return label + "IF " + expr() + " = " + expr() + " THEN " + name() + " = " + expr() + ";";
    case 4:
      return "PUT SKIP LIST(" + expr() + ", " + expr() + ");";
    case 5:
      return label + name() + " = " + expr() + ";";
    case 6:
      return "/* comment " + std::to_string(pick(100)) + " */";
    case 7:
      return "/* comment over\n   two lines */ " + name() + " = 1;";
    case 8:
      return name() + " = 'string over\nlines';";
    case 9:
      return "CALL " + name() + "(" + expr() + ");";
    case 10:
      return "%INCLUDE " + name() + ";";
    case 11:
      return "EXEC SQL SELECT " + name() + " INTO :" + name() + " FROM T;";
    case 12:
      return "DCL 1 S, 2 " + name() + " CHAR(8), 2 " + name() + " PIC'99';";
    case 13:
      return "ON ENDFILE(F) " + name() + " = 1;";
    case 14:
      return "GET EDIT(" + name() + ")(A(5), F(3));";
    default:
      // Two names in a row followed by a word make a statement the parser should not recognise.
      return name() + " " + name() + " WRONG;";
    }
  }

  void add(std::vector<std::string> &lines, const std::string &text) {
    // Only the first line is indented; later lines keep the blanks in the text.
    std::string indent(static_cast<size_t>(pick(6)), ' ');
    size_t start = 0;
    while (true) {
      size_t nl = text.find('\n', start);
      // On the last piece nl is npos, and substr cuts the huge count down to the end of the text.
      lines.push_back((start == 0 ? indent : std::string()) + text.substr(start, nl - start));
      if (nl == std::string::npos)
        break;
      start = nl + 1;
    }
  }

  std::mt19937 rng_;
};

} // namespace fixture

#endif
