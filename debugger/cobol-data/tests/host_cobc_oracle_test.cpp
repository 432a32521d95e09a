// Host comparisons end to end against GnuCOBOL: one program compiled twice, the
// second time with EBCDIC signs and its output mapped to CP1047 by iconv, so
// that host zoned and host text operands come out in host form.
#include "cobol_source.hpp"
#include "host_operands.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

using namespace cobtest;

namespace {

// Draws number and text pairs from a fixed seed, writes them all into one COBOL program and checks
// the comparison exports against the answers that program prints. Each pair comes out as the raw
// bytes of both operands followed by three digits for equal, less and greater, with nothing
// between the records. The test walks the native and the mapped output with one shared offset,
// taking each operand from the run its item names and the wanted digits from the native run. The
// byte counts given here must therefore match what the program writes, or later pairs are read
// from the wrong place.
struct HostItem {
  std::string picture;
  std::string usage; // "", "COMP-5" or "BINARY"
  std::string value;
  uint16_t code;
  size_t bytes;
  bool host; // read from the EBCDIC run
};

struct HostCase {
  HostItem a, b;
};

std::vector<HostCase> makeHostCases() {
  std::mt19937_64 rng(1063);
  // Picks the digit count first, from 0 to digits, and then a value below that power of ten, so
  // short numbers come up as often as long ones. A count of 0 leaves only v = 0.
  auto draw = [&](int digits, bool allowNegative) -> Int128 {
    const int d = static_cast<int>(rng() % static_cast<uint64_t>(digits + 1));
    Int128 v = static_cast<Int128>(rng() % static_cast<uint64_t>(tenTo(d)));
    return allowNegative && (rng() & 1) ? -v : v;
  };
  std::vector<HostCase> cases;
  for (int i = 0; i < 300; ++i) {
    HostCase c;
    const int firstKind = static_cast<int>(rng() % 3);
    const Int128 a = draw(18, firstKind != 1);
    if (firstKind == 0)
      c.a = {"S9(18)", "COMP-5", integerText(a), COBT_BINARY_SIGNED, 8, false};
    else if (firstKind == 1)
      c.a = {"9(18)", "COMP-5", integerText(a), COBT_BINARY_UNSIGNED, 8, false};
    else
      c.a = {"S9(18)", "", integerText(a), COBT_ZONED, 18, false};
    const int scale = static_cast<int>(rng() % 19);
    const int usage = static_cast<int>(rng() % 3); // display, signed binary, unsigned binary
    const bool secondSigned = usage != 2;
    Int128 n = draw(18, secondSigned);
    const int pick = static_cast<int>(rng() % 4);
    // Two picks out of four aim at the boundary: equal values, and values one unit apart in the
    // last decimal place. With a = 42 and scale 2, n becomes 4200, or 4201 or 4199, that is 42.00,
    // 42.01 or 41.99. The bound on a keeps the scaled product within 18 digits; at scale 18 only a
    // = 0 passes.
    if (pick == 0 && a > -tenTo(18 - scale) && a < tenTo(18 - scale))
      n = a * tenTo(scale);
    else if (pick == 1 && a > -tenTo(18 - scale) && a < tenTo(18 - scale))
      n = a * tenTo(scale) + ((rng() & 1) ? 1 : -1);
    // GnuCOBOL orders unsigned binaries below negative values; such pairs are
    // left to the exact-arithmetic tests.
    if ((!secondSigned || firstKind == 1) && n < 0)
      n = -n;
    const std::string picture = scaledPicture(secondSigned, scale);
    const std::string value = decimalLiteral(n, scale);
    const auto host = static_cast<uint16_t>(COBT_HOST);
    // The scale is added to the type code because take() copies nothing else about it into the
    // descriptor. BINARY items come from the native run, since iconv would remap their bytes as if
    // they were characters.
    if (usage == 0)
      c.b = {picture, "", value, static_cast<uint16_t>(host + COBT_ZONED + scale), 18, true};
    else if (usage == 1)
      c.b = {picture, "BINARY", value, static_cast<uint16_t>(host + COBT_BINARY_SIGNED + scale),
             8,       false};
    else
      c.b = {picture, "BINARY", value, static_cast<uint16_t>(host + COBT_BINARY_UNSIGNED + scale),
             8,       false};
    cases.push_back(c);
  }
  // The wanted answers follow ASCII order, in which digits sort below capitals and capitals below
  // small letters. EBCDIC has it the other way round, so "0" against "A" and "abc" against "ABC"
  // would fail if host bytes were compared unmapped.
  const char *texts[][2] = {{"ABC", "ABC  "}, {"ABC", "ABCD"}, {"abc", "ABC"}, {"A B", "A"},
                            {"ZZ", "ZZ"},     {" ", "  "},     {"0", "A"},     {"AB1", "AB "},
                            {"a1", "A1"},     {"9", "Z"}};
  for (const auto &t : texts) {
    const std::string a = t[0];
    const std::string b = t[1];
    HostCase c;
    c.a = {"X(" + std::to_string(a.size()) + ")",
           "",
           "\"" + a + "\"",
           COBT_ALPHANUMERIC,
           a.size(),
           false};
    c.b = {"X(" + std::to_string(b.size()) + ")",
           "",
           "\"" + b + "\"",
           static_cast<uint16_t>(COBT_HOST + COBT_ALPHANUMERIC),
           b.size(),
           true};
    cases.push_back(c);
  }
  return cases;
}

std::string program(const std::vector<HostCase> &cases) {
  std::ostringstream s;
  s << "       >>SOURCE FORMAT IS FREE\n"
    << "IDENTIFICATION DIVISION.\nPROGRAM-ID. HCMP.\nDATA DIVISION.\nWORKING-STORAGE "
       "SECTION.\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    for (int side = 0; side < 2; ++side) {
      const HostItem &item = side == 0 ? cases[i].a : cases[i].b;
      const std::string name = (side == 0 ? "A" : "B") + std::to_string(i);
      s << "01 " << name << " PIC " << item.picture << (item.usage.empty() ? "" : " ") << item.usage
        << " VALUE " << item.value << ".\n";
      // Displaying the item itself would print an edited number; the PIC X view over the same
      // storage prints its bytes unchanged.
      s << "01 " << name << "X REDEFINES " << name << " PIC X(" << item.bytes << ").\n";
    }
  }
  s << "PROCEDURE DIVISION.\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string a = "A" + std::to_string(i);
    const std::string b = "B" + std::to_string(i);
    s << "DISPLAY " << a << "X WITH NO ADVANCING\nDISPLAY " << b << "X WITH NO ADVANCING\n";
    for (const char *op : {"=", "<", ">"})
      s << "IF " << a << " " << op << " " << b
        << " DISPLAY \"1\" WITH NO ADVANCING ELSE DISPLAY \"0\" WITH NO ADVANCING END-IF\n";
  }
  s << "STOP RUN.\n";
  return s.str();
}

TEST(HostGnuCobolOracle, HostComparisonsAgreeWithCompiledCobol) {
  const std::vector<HostCase> cases = makeHostCases();
  const char *tmp = std::getenv("ORX_TEST_TMPDIR");
  const std::string dir = tmp ? tmp : "/tmp";
  {
    // The inner scope closes the stream, so the source is complete on disk before cobc reads it.
    std::ofstream out(dir + "/hcmp.cob");
    out << program(cases);
  }
  // With EBCDIC signs the last digit of +123 is written as the letter C and that of -123 as L;
  // iconv turns these into 0xC3 and 0xD3, the host zoned endings.
  const std::string command = "cd " + dir +
                              " && cobc -x -o hcmp hcmp.cob 2>hcmp.err && ./hcmp > native.bin"
                              " && cobc -x -fsign=EBCDIC -o hcmpe hcmp.cob 2>>hcmp.err"
                              " && ./hcmpe | iconv -f ISO-8859-1 -t CP1047 > host.bin";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see " << dir << "/hcmp.err";
  const std::string native = readFile(dir + "/native.bin");
  const std::string host = readFile(dir + "/host.bin");
  // Both character sets have one byte per character, so the mapping keeps every offset and one
  // position serves both files.
  ASSERT_EQ(native.size(), host.size());
  qtrTestReset();
  qtrTestCaptureMessages(1); // message 36 for the cases that lose digits
  size_t pos = 0;
  auto take = [&](const HostItem &item) {
    Operand o;
    const bool text = item.picture[0] == 'X';
    o.desc = {item.code, 1, text ? static_cast<int32_t>(item.bytes) : 0};
    const std::string &from = item.host ? host : native;
    o.bytes.assign(from.begin() + static_cast<long>(pos),
                   from.begin() + static_cast<long>(pos + item.bytes));
    pos += item.bytes;
    return o;
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const HostCase &c = cases[i];
    // Checked before take() runs, because its iterators would otherwise pass the end of the
    // output.
    ASSERT_LE(pos + c.a.bytes + c.b.bytes + 3, native.size()) << "case " << i;
    // Two separate statements, since each take() moves pos and the first operand's bytes come
    // first.
    const Operand a = take(c.a);
    const Operand b = take(c.b);
    const std::string want = native.substr(pos, 3);
    pos += 3;
    const std::string what = c.a.picture + " " + c.a.usage + " " + c.a.value + " against " +
                             c.b.picture + " " + c.b.usage + " " + c.b.value;
    // The same pair goes through the host exports and the native ones, which must give the same
    // answers for a host second operand.
    for (const Answers &r : {compareHost(a, b), compare(a, b)}) {
      const std::string got = std::to_string(r.eq) + std::to_string(r.lt) + std::to_string(r.gt);
      EXPECT_EQ(got, want) << "case " << i << ": " << what;
      EXPECT_EQ(r.rcEq + r.rcLt + r.rcGt, 0) << "case " << i;
    }
  }
  EXPECT_EQ(pos, native.size());
  qtrTestReset();
}

} // namespace
