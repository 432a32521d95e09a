// End to end against GnuCOBOL: the same items compared by a compiled COBOL
// program and by the three exports must give the same answers.
#include "cobol_source.hpp"
#include "operands.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace cobtest;

namespace {

using Int128 = __int128;

// One COBOL item and the way the library describes it. The bytes field is the storage size, used
// both for the redefinition in the program and for cutting its output; textLength is 0 for numeric
// items.
struct Item {
  std::string picture; // without the usage
  std::string usage;   // "", "COMP-5" or "COMP-3"
  std::string value;   // COBOL literal
  uint16_t code;
  size_t bytes;
  int32_t textLength; // for PIC X
};

// The numeric first operands are whole numbers; only the second one carries a scale, which is
// added to its type code.
struct OracleCase {
  Item a, b;
};

std::vector<OracleCase> makeCases() {
  // The fixed seed gives the same cases on every run, so a case number in a failure can be found
  // again.
  std::mt19937_64 rng(4711);
  // Draws the number of digits first and then a value below that power of ten, so short numbers
  // come up as often as long ones. With 0 digits the bound is 1 and the value is 0.
  auto draw = [&](int digits, bool allowNegative) -> Int128 {
    const int d = static_cast<int>(rng() % static_cast<uint64_t>(digits + 1));
    Int128 v = static_cast<Int128>(rng() % static_cast<uint64_t>(tenTo(d)));
    return allowNegative && (rng() & 1) ? -v : v;
  };
  std::vector<OracleCase> cases;
  for (int i = 0; i < 300; ++i) {
    OracleCase c;
    const int firstKind = static_cast<int>(rng() % 3);
    // Kind 1 is the unsigned item, the only first operand that must not be drawn negative.
    const bool firstSigned = firstKind != 1;
    const Int128 a = draw(18, firstSigned);
    switch (firstKind) {
    case 0:
      c.a = {"S9(18)", "COMP-5", integerText(a), COBT_BINARY_SIGNED, 8, 0};
      break;
    case 1:
      c.a = {"9(18)", "COMP-5", integerText(a), COBT_BINARY_UNSIGNED, 8, 0};
      break;
    default:
      c.a = {"S9(18)", "", integerText(a), COBT_ZONED, 18, 0};
      break;
    }
    const int scale = static_cast<int>(rng() % 19);
    const int usage =
        static_cast<int>(rng() % 4); // display, signed comp-5, unsigned comp-5, comp-3
    const bool secondSigned = usage != 2;
    Int128 n = draw(18, secondSigned);
    // Independent random values would hardly ever be equal, so a quarter of the draws aim at
    // equality and another quarter at a difference of one in the last digit. The first operand
    // must be below 10^(18-scale) for that: at scale 3 it may have 15 digits, and 12 then becomes
    // 12000. A larger one keeps the random value.
    const int pick = static_cast<int>(rng() % 4);
    if (pick == 0 && a > -tenTo(18 - scale) && a < tenTo(18 - scale))
      n = a * tenTo(scale); // equal values
    else if (pick == 1 && a > -tenTo(18 - scale) && a < tenTo(18 - scale))
      n = a * tenTo(scale) + ((rng() & 1) ? 1 : -1); // one unit off
    // GnuCOBOL 3.1 orders an unsigned COMP-5 item below any negative value;
    // such pairs are left to the exact-arithmetic tests.
    if ((!secondSigned || firstKind == 1) && n < 0)
      n = -n;
    // Picture and literal use the same scale as the type code below, so the compiled program and
    // the library see one and the same number.
    const std::string picture = scaledPicture(secondSigned, scale);
    const std::string value = decimalLiteral(n, scale);
    switch (usage) {
    case 0:
      c.b = {picture, "", value, static_cast<uint16_t>(COBT_ZONED + scale), 18, 0};
      break;
    case 1:
      c.b = {picture, "COMP-5", value, static_cast<uint16_t>(COBT_BINARY_SIGNED + scale), 8, 0};
      break;
    case 2:
      c.b = {picture, "COMP-5", value, static_cast<uint16_t>(COBT_BINARY_UNSIGNED + scale), 8, 0};
      break;
    default:
      c.b = {picture, "COMP-3", value, static_cast<uint16_t>(COBT_PACKED + scale), 10, 0};
      break;
    }
    cases.push_back(c);
  }
  // The text column.
  const char *texts[][2] = {{"ABC", "ABC  "}, {"ABC", "ABCD"}, {"abc", "ABC"}, {"A B", "A"},
                            {"ZZ", "ZZ"},     {" ", "  "},     {"0", "A"},     {"AB1", "AB "}};
  // The pairs cover blank padding, a longer text, letter case and digits against letters. The
  // quotes belong to the COBOL literal and do not count in the length.
  for (const auto &t : texts) {
    const std::string a = t[0];
    const std::string b = t[1];
    OracleCase c;
    c.a = {"X(" + std::to_string(a.size()) + ")", "", "\"" + a + "\"", COBT_ALPHANUMERIC, a.size(),
           static_cast<int32_t>(a.size())};
    c.b = {"X(" + std::to_string(b.size()) + ")", "", "\"" + b + "\"", COBT_ALPHANUMERIC, b.size(),
           static_cast<int32_t>(b.size())};
    cases.push_back(c);
  }
  return cases;
}

// Writes a program that prints one record for each case: the storage of both items, then a 1 or 0
// for each of the three comparisons. The test reads the records back by position, so the order
// here and the order there must match.
std::string program(const std::vector<OracleCase> &cases) {
  std::ostringstream s;
  s << "       >>SOURCE FORMAT IS FREE\n"
    << "IDENTIFICATION DIVISION.\nPROGRAM-ID. CMP.\nDATA "
       "DIVISION.\nWORKING-STORAGE SECTION.\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    const OracleCase &c = cases[i];
    for (int side = 0; side < 2; ++side) {
      const Item &item = side == 0 ? c.a : c.b;
      const std::string name = (side == 0 ? "A" : "B") + std::to_string(i);
      s << "01 " << name << " PIC " << item.picture << (item.usage.empty() ? "" : " ") << item.usage
        << " VALUE " << item.value << ".\n";
      // The text redefinition makes DISPLAY print the stored bytes as they are; displaying the
      // numeric item itself would print edited digits, which the library cannot take as an
      // operand.
      s << "01 " << name << "X REDEFINES " << name << " PIC X(" << item.bytes << ").\n";
    }
  }
  s << "PROCEDURE DIVISION.\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string a = "A" + std::to_string(i);
    const std::string b = "B" + std::to_string(i);
    // NO ADVANCING keeps line ends out of the output, which would shift every later record.
    s << "DISPLAY " << a << "X WITH NO ADVANCING\n";
    s << "DISPLAY " << b << "X WITH NO ADVANCING\n";
    // The order equal, less, greater is the one in which the test joins the library's answers.
    for (const char *op : {"=", "<", ">"})
      s << "IF " << a << " " << op << " " << b
        << " DISPLAY \"1\" WITH NO ADVANCING ELSE DISPLAY \"0\" WITH NO "
           "ADVANCING END-IF\n";
  }
  s << "STOP RUN.\n";
  return s.str();
}

// Takes the operands from the output of the compiled program, so the library is given the very
// bytes GnuCOBOL stored, and then compares both sets of answers.
TEST(GnuCobolOracle, NativeComparisonsAgreeWithCompiledCobol) {
  const std::vector<OracleCase> cases = makeCases();
  // The source, the compiled program and its output go to this directory, or to /tmp when the
  // variable is not set.
  const char *tmp = std::getenv("ORX_TEST_TMPDIR");
  const std::string dir = tmp ? tmp : "/tmp";
  {
    // The inner block closes the stream, so the whole source is on disk before the compiler
    // starts.
    std::ofstream out(dir + "/cmp.cob");
    out << program(cases);
  }
  const std::string command =
      "cd " + dir + " && cobc -x -o cmp cmp.cob 2>cobc.err && ./cmp > cmp.out";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see " << dir << "/cobc.err";
  // Binary mode matters because COMP-5 and COMP-3 storage can hold any byte value, line ends
  // included.
  std::ifstream in(dir + "/cmp.out", std::ios::binary);
  const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t pos = 0;
  qtrTestReset();
  qtrTestCaptureMessages(1);
  for (size_t i = 0; i < cases.size(); ++i) {
    const OracleCase &c = cases[i];
    // Stops at a short output before the copies below would run past its end.
    ASSERT_LE(pos + c.a.bytes + c.b.bytes + 3, output.size()) << "case " << i;
    Operand a;
    // Text needs start 1 and its length in the descriptor; for numeric items both stay 0, as the
    // type code alone gives their size.
    a.desc = {c.a.code, c.a.textLength ? 1 : 0, c.a.textLength};
    a.bytes.assign(output.begin() + static_cast<long>(pos),
                   output.begin() + static_cast<long>(pos + c.a.bytes));
    pos += c.a.bytes;
    Operand b;
    b.desc = {c.b.code, c.b.textLength ? 1 : 0, c.b.textLength};
    b.bytes.assign(output.begin() + static_cast<long>(pos),
                   output.begin() + static_cast<long>(pos + c.b.bytes));
    pos += c.b.bytes;
    const std::string want = output.substr(pos, 3);
    pos += 3;
    const Answers r = compare(a, b);
    const std::string got = std::to_string(r.eq) + std::to_string(r.lt) + std::to_string(r.gt);
    EXPECT_EQ(got, want) << "case " << i << ": " << c.a.picture << " " << c.a.usage << " "
                         << c.a.value << " against " << c.b.picture << " " << c.b.usage << " "
                         << c.b.value;
    EXPECT_EQ(r.rcEq + r.rcLt + r.rcGt, 0) << "case " << i;
  }
  // Nothing may be left over; extra bytes would mean an item was stored in a size other than the
  // one assumed.
  EXPECT_EQ(pos, output.size());
}

} // namespace
