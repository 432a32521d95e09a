// Conditions judged by GnuCOBOL: random items against literals, the item bytes
// as the compiled program stores them, and the program's answers.
#include "cob_fixture.hpp"
#include "cobc_oracle.hpp"

#include <random>

namespace {

// The picture tells the COBOL compiler how to store the item and the letter tells the evaluator
// how to read it, so the two must describe the same bytes. For example, "PIC S9(5) COMP-3" goes
// with "k3".
struct Pair {
  std::string picture; // clauses after the item name
  std::string descriptor_letter;
  // Adds the "@H;" prefix to the descriptor. Only BINARY items set it; COMP-5 shares their letter
  // "i" but goes without.
  bool host = false;
  int scale = 0;
  std::string value;   // VALUE literal
  std::string literal; // right side of the conditions
};

// Writes units divided by ten to the power of scale, using integers alone so that 18 digits stay
// exact. Units -5 with scale 2 give "5", then "005", then "0.05" and finally "-0.05".
std::string units_text(__int128 units, int scale) {
  const bool negative = units < 0;
  __int128 m = negative ? -units : units;
  std::string digits;
  // The body runs once even for zero, which therefore gives "0" and not an empty string.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  if (scale > 0) {
    // Pads until at least one digit stands before the point, so a pure fraction still has a whole
    // part.
    if (digits.size() <= static_cast<size_t>(scale))
      digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(scale), ".");
  }
  return (negative ? "-" : "") + digits;
}

__int128 ten(int n) {
  __int128 p = 1;
  while (n-- > 0)
    p *= 10;
  return p;
}

// The fixed seed repeats the same pairs on each run with the same standard library. The picks
// share one generator, so adding, dropping or reordering one changes the pairs that follow.
std::vector<Pair> make_pairs(int count) {
  std::mt19937_64 random(64);
  auto pick = [&](int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(random);
  };
  std::vector<Pair> pairs;
  for (int i = 0; i < count; ++i) {
    Pair p;
    const int kind = static_cast<int>(pick(0, 8));
    if (kind == 8) {
      const int n = static_cast<int>(pick(1, 8));
      auto text = [&](int length) {
        std::string s;
        for (int k = 0; k < length; ++k)
          s += "AB Z"[pick(0, 3)];
        return s;
      };
      std::string v = text(n);
      p.picture = "PIC X(" + std::to_string(n) + ")";
      p.descriptor_letter = "a" + std::to_string(n);
      p.value = "\"" + v + "\"";
      // One time in three the literal repeats the item's text. Otherwise its length runs from 1 to
      // n + 2, so that literals both shorter and longer than the item occur.
      std::string lit = pick(0, 2) == 0 ? v : text(static_cast<int>(pick(1, n + 2)));
      // Swaps the trailing blanks for exactly two, to test that blank padding does not count in a
      // comparison: "AB " is then judged against "AB  ".
      if (pick(0, 3) == 0)
        lit = v.substr(0, v.find_last_not_of(' ') + 1) + "  ";
      // Catches the all-blank item too, for which the step above leaves just two blanks.
      if (lit.empty() || lit.find_first_not_of(' ') == std::string::npos)
        lit = "A";
      p.literal = "\"" + lit + "\"";
      pairs.push_back(p);
      continue;
    }
    p.scale = static_cast<int>(pick(0, 4));
    // There are at least as many digits as decimals, so the integer part may be empty: scale 3
    // with 3 digits gives "PIC SV9(3)".
    const int digits = static_cast<int>(pick(std::max(1, p.scale), 18));
    const int integer_digits = digits - p.scale;
    const bool is_signed = kind != 7;
    std::string nines =
        (integer_digits > 0 ? "9(" + std::to_string(integer_digits) + ")" : std::string()) +
        (p.scale > 0 ? "V9(" + std::to_string(p.scale) + ")" : std::string());
    const std::string pic = (is_signed ? "PIC S" : "PIC ") + nines;
    switch (kind) {
    case 0:
      p.picture = pic, p.descriptor_letter = "e" + std::to_string(digits);
      break;
    case 1:
      p.picture = pic + " SIGN LEADING", p.descriptor_letter = "g" + std::to_string(digits);
      break;
    case 2:
      // A separate sign takes a byte of its own, hence digits + 1 here and in the next case.
      p.picture = pic + " SIGN TRAILING SEPARATE",
      p.descriptor_letter = "f" + std::to_string(digits + 1);
      break;
    case 3:
      p.picture = pic + " SIGN LEADING SEPARATE",
      p.descriptor_letter = "h" + std::to_string(digits + 1);
      break;
    case 4:
      // Packed digits take half a byte each and the sign another half: 4 digits and 5 digits both
      // need 3 bytes.
      p.picture = pic + " COMP-3", p.descriptor_letter = "k" + std::to_string(digits / 2 + 1);
      break;
    case 5:
      // No length follows "i" here. The compiler chooses the size of a binary item, so the test
      // adds it from the number of bytes printed.
      p.picture = pic + " BINARY", p.descriptor_letter = "i", p.host = true;
      break;
    case 6:
      p.picture = pic + " COMP-5", p.descriptor_letter = "i";
      break;
    default:
      p.picture = pic, p.descriptor_letter = "q" + std::to_string(digits);
      break;
    }
    // The literal: quarters are exact as floating values; big ones are integers.
    const __int128 limit = ten(digits) - 1;
    __int128 units = static_cast<__int128>(pick(0, INT64_MAX)) % (limit + 1);
    if (pick(0, 2) == 0)
      units %= 1000;
    if (is_signed && pick(0, 1) == 0)
      units = -units;
    const int64_t quarter = pick(0, 3);
    __int128 lit_units; // in hundredths
    const int way = static_cast<int>(pick(0, 2));
    // Brings the item to the literal's scale, cutting what lies below a hundredth: 1.2345 is 12345
    // units at scale 4 and becomes 123, while 7 at scale 0 becomes 700.
    const __int128 item_hundredths =
        p.scale >= 2 ? units / ten(p.scale - 2) : units * ten(2 - p.scale);
    if (way == 0) {
      lit_units = item_hundredths - item_hundredths % 100; // the item's integer part
    } else if (way == 1) {
      // Cuts toward zero to a quarter: 187 becomes 175, that is 1.75, and -187 becomes -175.
      lit_units = item_hundredths - item_hundredths % 25;
    } else {
      // Moves away from the item by at least 25 hundredths: the offset is -100 to -25 or 100 to
      // 175.
      lit_units = item_hundredths + (pick(0, 1) == 0 ? 100 : -100) + quarter * 25;
    }
    if (lit_units % 100 != 0 && (lit_units > 1000000000000 || lit_units < -1000000000000))
      lit_units -= lit_units % 100;
    // Sometimes the item holds the literal's value exactly.
    if (pick(0, 2) == 0 && p.scale >= 2)
      units = lit_units * ten(p.scale - 2);
    // Copying the literal can give a value that the picture cannot hold, such as 150 units in
    // V9(2), or a negative one for an unsigned item. The item then becomes 0 and the literal
    // stays.
    if (units > limit || units < -limit || (!is_signed && units < 0))
      units = 0;
    p.value = units_text(units, p.scale);
    p.literal = units_text(lit_units, 2);
    // Trailing zeros of the fraction go; a whole number is an integer literal.
    while (p.literal.find('.') != std::string::npos &&
           (p.literal.back() == '0' || p.literal.back() == '.')) {
      const bool point = p.literal.back() == '.';
      p.literal.pop_back();
      if (point)
        break;
    }
    if (p.literal == "-0")
      p.literal = "0";
    pairs.push_back(p);
  }
  return pairs;
}

// Prints the item's bytes, then 1 or 0 for =, < and >.
std::string print_bytes_of(const std::string &n, const Pair &p) {
  // Reads the storage through the group, so the bytes come out as they are whatever the item's
  // usage. A finished line looks like "065 066 100|".
  std::string s = cobtest::print_bytes("G-" + n);
  // The order of the operators is the order in which the test reads the three answers back.
  for (const char *op : {"=", "<", ">"})
    s += std::string("IF A-") + n + " " + op + " " + p.literal +
         " DISPLAY \"1\" WITH NO ADVANCING ELSE DISPLAY \"0\" WITH NO ADVANCING END-IF\n";
  return s + "DISPLAY \"|\"\n";
}

class CobConditionOracle : public CobFixture {};

TEST_F(CobConditionOracle, RelationsAnswerAsGnuCobol) {
  const std::vector<Pair> pairs = make_pairs(300);
  std::string storage;
  std::string statements;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const Pair &p = pairs[i];
    // Every item gets its own 01 group, so the length printed for the group is the item's own
    // length.
    storage += "01 G-" + n + ".\n  05 A-" + n + " " + p.picture + " VALUE " + p.value + ".\n";
    statements += print_bytes_of(n, p);
  }
  const std::string output =
      cobtest::run_cobol("cond", cobtest::program("COND", storage, statements));
  ASSERT_FALSE(output.empty());
  std::istringstream lines(output);
  std::string line;
  size_t index = 0;
  uint32_t offset = 0;
  int equal_seen = 0;
  // Lines carry no item name. They match the pairs by position alone, so each pair must print
  // exactly one line.
  while (std::getline(lines, line) && index < pairs.size()) {
    const Pair &p = pairs[index];
    const std::string name = "A-" + std::to_string(++index);
    std::istringstream words(line);
    const std::vector<unsigned char> bytes = cobtest::parse_bytes(words);
    std::string answers;
    // parse_bytes has already consumed the answers word when it stops at it, since "100|" is four
    // characters long. The answers are therefore taken from the line again, after its last blank.
    std::istringstream rest(line.substr(line.rfind(' ') + 1));
    rest >> answers;
    answers = answers.substr(0, answers.find('|'));
    ASSERT_EQ(answers.size(), 3u) << line;
    std::string descriptor = std::string(p.host ? "@H;" : "") + "C" + p.descriptor_letter;
    if (p.descriptor_letter == "i")
      descriptor += std::to_string(bytes.size());
    descriptor += "," + std::to_string(p.scale);
    engine.static_symbol(name, offset, engine.item(descriptor));
    engine.poke(engine.base + offset, bytes);
    // Leaves three bytes between neighbouring items.
    offset += static_cast<uint32_t>(bytes.size() + 3);
    const bool eq = answers[0] == '1', lt = answers[1] == '1', gt = answers[2] == '1';
    equal_seen += eq ? 1 : 0;
    // Only three relations were compiled. The other five follow from them: "<=" is less or equal,
    // and "NOT >" is the reverse of greater.
    const struct {
      const char *op;
      bool expected;
    } relations[] = {{"=", eq},        {"<", lt},      {">", gt},      {"<=", lt || eq},
                     {">=", gt || eq}, {"NOT =", !eq}, {"NOT >", !gt}, {"NOT <", !lt}};
    for (const auto &r : relations) {
      const std::string condition = name + " " + r.op + " " + p.literal;
      // DbgTestExpr answers 8 for true and 9 for false. Any other code, or the 1000 of a failed
      // build, fails here as well.
      EXPECT_EQ(test(condition), r.expected ? 8 : 9)
          << condition << " with " << p.picture << " VALUE " << p.value << " as " << descriptor;
    }
  }
  EXPECT_EQ(index, pairs.size());
  // Random pairs could nearly all be unequal, which would leave equality untested, so more than 20
  // equal ones are demanded.
  EXPECT_GT(equal_seen, 20);
}

} // namespace
