// Integer and text assignment end to end against GnuCOBOL MOVE: the native run
// gives the native forms, the EBCDIC run (through iconv to CP1047) the host
// zoned and host text forms; GnuCOBOL's BINARY is big-endian, the host form.
#include "cobol_source.hpp"
#include "host_operands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

using namespace cobtest;

namespace {

// One receiving item of a MOVE. A hostCode of 0 means there is no host form to check.
// hostFromEbcdicRun picks which run supplies the expected host bytes.
struct Target {
  std::string picture; // with usage
  size_t bytes;
  std::vector<uint16_t> nativeCodes; // bytes reversed for binaries
  uint16_t hostCode;
  bool hostFromEbcdicRun;
  bool reverse; // a binary
};

// One source item with the items it is moved to. The field order matters, because makeMoveCases
// fills the leading fields by position.
struct MoveCase {
  std::string sourcePicture;
  std::string value;
  uint16_t sourceCode;
  size_t sourceBytes;
  std::vector<Target> targets;
  // GnuCOBOL 3.1 scales a value into a BINARY item in 64 bits and wraps before
  // it keeps 18 digits; binary targets of such values are left to the
  // exact-bytes tables.
  bool binaryWraps = false;
};

// Scale s, 0 to 18, is added to each base type code, so the code carries the scale. The packed
// item takes 10 bytes for 18 digits and a sign, and has no host code.
std::vector<Target> decimalTargets(int s) {
  const std::string signedPic = scaledPicture(true, s);
  const std::string unsignedPic = scaledPicture(false, s);
  const auto u = static_cast<uint16_t>(s);
  return {
      {signedPic,
       18,
       {static_cast<uint16_t>(COBT_ZONED + u)},
       static_cast<uint16_t>(COBT_HOST + COBT_ZONED + u),
       true,
       false},
      {signedPic + " COMP-3", 10, {static_cast<uint16_t>(COBT_PACKED + u)}, 0, false, false},
      {signedPic + " BINARY",
       8,
       {static_cast<uint16_t>(COBT_BINARY_SIGNED + u)},
       static_cast<uint16_t>(COBT_HOST + COBT_BINARY_SIGNED + u),
       false,
       true},
      {unsignedPic + " BINARY",
       8,
       {static_cast<uint16_t>(COBT_BINARY_UNSIGNED + u)},
       static_cast<uint16_t>(COBT_HOST + COBT_BINARY_UNSIGNED + u),
       false,
       true},
  };
}

std::vector<MoveCase> makeMoveCases() {
  // The fixed seed gives the same cases on each run, so a failing case number can be looked up
  // again. Adding or removing a draw changes the cases after it.
  std::mt19937_64 rng(2063);
  std::vector<MoveCase> cases;
  for (int i = 0; i < 400; ++i) {
    const int kind = static_cast<int>(rng() % 3);
    const int digits = static_cast<int>(rng() % 19);
    // Zero to 18 digits are drawn, so small values turn up as often as large ones. Kind 1 is
    // unsigned and stays non-negative.
    Int128 v = static_cast<Int128>(rng() % static_cast<uint64_t>(tenTo(digits)));
    if (kind != 1 && (rng() & 1))
      v = -v;
    const int s = i % 19;
    // A negative value whose kept digits are all zero keeps a negative zero in
    // GnuCOBOL; those are the exact-bytes tables' cases.
    if (v < 0 && (s == 18 || (-v) % tenTo(18 - s) == 0))
      v = -v;
    MoveCase c;
    // Set first because the assignments below read it while they replace the whole case; targets
    // and binaryWraps must therefore be filled in after them.
    c.value = integerText(v);
    if (kind == 0)
      c = {"S9(18) COMP-5", c.value, COBT_BINARY_SIGNED, 8, {}};
    else if (kind == 1)
      c = {"9(18) COMP-5", c.value, COBT_BINARY_UNSIGNED, 8, {}};
    else
      c = {"S9(18)", c.value, COBT_ZONED, 18, {}};
    c.targets = decimalTargets(s);
    // Tests the scaled magnitude against 2^63, about 9.22 * 10^18. At scale 18 the value 9 still
    // fits and 10 wraps. The product needs 128 bits.
    c.binaryWraps = (v < 0 ? -v : v) * tenTo(s) >= (Int128{1} << 63);
    cases.push_back(c);
  }
  const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
  for (int i = 0; i < 60; ++i) {
    // Lengths 1 to 8 against five-character targets exercise both padding and truncation, on the
    // right and, for the justified item, on the left.
    std::string t(1 + rng() % 8, ' ');
    for (char &ch : t)
      ch = letters[rng() % (sizeof letters - 1)];
    MoveCase c{
        "X(" + std::to_string(t.size()) + ")", "\"" + t + "\"", COBT_ALPHANUMERIC, t.size(), {}};
    c.targets = {{"X(5)", 5, {COBT_ALPHANUMERIC}, COBT_HOST + COBT_ALPHANUMERIC, true, false},
                 {"X(5) JUSTIFIED RIGHT",
                  5,
                  {COBT_ALPHANUMERIC_JUST},
                  COBT_HOST + COBT_ALPHANUMERIC_JUST,
                  true,
                  false}};
    cases.push_back(c);
  }
  return cases;
}

// Each item is redefined as PIC X of its byte size, so DISPLAY writes its storage unedited. The
// output has no separators: for each case the source bytes, then each target's bytes in order. The
// test walks the output by these same sizes, so both must change together.
std::string program(const std::vector<MoveCase> &cases) {
  std::ostringstream s;
  s << "       >>SOURCE FORMAT IS FREE\nIDENTIFICATION DIVISION.\nPROGRAM-ID. HMOVE.\n"
    << "DATA DIVISION.\nWORKING-STORAGE SECTION.\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    const MoveCase &c = cases[i];
    s << "01 S" << i << " PIC " << c.sourcePicture << " VALUE " << c.value << ".\n";
    s << "01 S" << i << "X REDEFINES S" << i << " PIC X(" << c.sourceBytes << ").\n";
    for (size_t t = 0; t < c.targets.size(); ++t) {
      s << "01 T" << i << "-" << t << " PIC " << c.targets[t].picture << ".\n";
      s << "01 T" << i << "-" << t << "X REDEFINES T" << i << "-" << t << " PIC X("
        << c.targets[t].bytes << ").\n";
    }
  }
  s << "PROCEDURE DIVISION.\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    s << "DISPLAY S" << i << "X WITH NO ADVANCING\n";
    for (size_t t = 0; t < cases[i].targets.size(); ++t)
      s << "MOVE S" << i << " TO T" << i << "-" << t << "\nDISPLAY T" << i << "-" << t
        << "X WITH NO ADVANCING\n";
  }
  s << "STOP RUN.\n";
  return s.str();
}

using Bytes = std::vector<unsigned char>;

// The 0xEE fill makes a byte that QTRGCOBA leaves unwritten show up in the comparison.
Bytes assigned(const Operand &source, uint16_t code, size_t size) {
  Bytes target(size, 0xEE);
  CobItemDesc desc{code, 1, static_cast<int32_t>(size)};
  EXPECT_EQ(QTRGCOBA(&source.desc, source.bytes.data(), &desc, target.data()), 0) << code;
  return target;
}

TEST(MoveGnuCobolOracle, AssignmentsAgreeWithCobolMove) {
  const std::vector<MoveCase> cases = makeMoveCases();
  const char *tmp = std::getenv("ORX_TEST_TMPDIR");
  const std::string dir = tmp ? tmp : "/tmp";
  {
    // The block closes the stream, so the source is complete on disk before the compiler reads it.
    std::ofstream out(dir + "/hmove.cob");
    out << program(cases);
  }
  // The second build writes signs as EBCDIC letters in ASCII, and iconv then maps byte for byte: a
  // final digit 1 with a minus is J, which becomes D1. Binary bytes are mangled by that mapping,
  // so their host form is taken from the first run.
  const std::string command = "cd " + dir +
                              " && cobc -x -o hmove hmove.cob 2>hmove.err && ./hmove > move.bin"
                              " && cobc -x -fsign=EBCDIC -o hmovee hmove.cob 2>>hmove.err"
                              " && ./hmovee | iconv -f ISO-8859-1 -t CP1047 > movee.bin";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see " << dir << "/hmove.err";
  const std::string native = readFile(dir + "/move.bin");
  const std::string host = readFile(dir + "/movee.bin");
  // One position indexes both outputs, so they must match in length.
  ASSERT_EQ(native.size(), host.size());
  qtrTestReset();
  size_t pos = 0;
  int compared = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const MoveCase &c = cases[i];
    // The source is the native run's own storage, used for native and host targets alike.
    Operand source;
    source.desc = {c.sourceCode, 1, static_cast<int32_t>(c.sourceBytes)};
    source.bytes.assign(native.begin() + static_cast<long>(pos),
                        native.begin() + static_cast<long>(pos + c.sourceBytes));
    pos += c.sourceBytes;
    for (const Target &t : c.targets) {
      ASSERT_LE(pos + t.bytes, native.size());
      const Bytes fromNative(native.begin() + static_cast<long>(pos),
                             native.begin() + static_cast<long>(pos + t.bytes));
      const Bytes fromHost(host.begin() + static_cast<long>(pos),
                           host.begin() + static_cast<long>(pos + t.bytes));
      // Advanced before the skip below, so that a case left out does not shift the ones after it.
      pos += t.bytes;
      SCOPED_TRACE("case " + std::to_string(i) + ": " + c.sourcePicture + " " + c.value + " into " +
                   t.picture);
      if (t.reverse && c.binaryWraps)
        continue;
      // BINARY storage is big-endian; reversing it gives the little-endian native form, while the
      // host check uses it as it stands.
      Bytes nativeForm = fromNative;
      if (t.reverse)
        std::reverse(nativeForm.begin(), nativeForm.end());
      for (uint16_t code : t.nativeCodes) {
        EXPECT_EQ(assigned(source, code, t.bytes), nativeForm) << code;
        ++compared;
      }
      if (t.hostCode != 0) {
        EXPECT_EQ(assigned(source, t.hostCode, t.bytes),
                  t.hostFromEbcdicRun ? fromHost : fromNative)
            << t.hostCode;
        ++compared;
      }
    }
  }
  // Leftover bytes would mean that the program and this walk disagree on the layout.
  EXPECT_EQ(pos, native.size());
  // Guards against too many skips. A decimal case gives seven comparisons, or three when its
  // binaries are skipped, and a text case gives four.
  EXPECT_GT(compared, 2000);
}

} // namespace
