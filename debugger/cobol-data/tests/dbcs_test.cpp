// The DBCS routines against iconv: assignment, display and comparison of host
// DBCS items.
#include "host_operands.hpp"
#include "tool_runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace cobtest;

namespace {

using Bytes = std::vector<unsigned char>;

// Checks the DBCS routines against host bytes that the iconv tool produces while the tests run, so
// the machine needs iconv with CP932, CP939 and CP930. hostOf turns native text into host pairs,
// and assignDbcs, display and compareDbcs wrap the calls under test and hand back return codes
// with what was written. The fixture resets the shared library state around each test and turns
// message capture on, so messages() holds just what the current test caused.
class DbcsTest : public ::testing::Test {
protected:
  void SetUp() override {
    qtrTestReset();
    qtrTestCaptureMessages(1);
  }
  void TearDown() override { qtrTestReset(); }
};

// Native double-byte characters: full-width letters and digits, hiragana, the
// blank and level-1 kanji.
const std::vector<std::string> kCharacters = {
    "\x82\x60", "\x82\x61", "\x82\x62", "\x82\x79", "\x82\x4F", "\x82\x58", "\x82\xA0",
    "\x82\xA2", "\x82\xF1", "\x81\x40", "\x88\x9F", "\x88\xA0", "\x93\xFA", "\x96\x7B",
};

// Host pairs of native DBCS text, from iconv (the bytes between 0E and 0F).
std::string hostOf(const std::string &native, const char *codePage = "CP939") {
  // A pure double-byte string comes back as one run between a shift-out and a shift-in byte. Three
  // characters give 8 bytes from iconv, of which the middle 6 are the pairs.
  const std::string out =
      qtrtest::runTool(std::string("iconv -f CP932 -t ") + codePage, native, "dbcs_host");
  EXPECT_GE(out.size(), 2u);
  EXPECT_EQ(out.front(), '\x0E');
  EXPECT_EQ(out.back(), '\x0F');
  return out.size() >= 2 ? out.substr(1, out.size() - 2) : std::string();
}

// Replaces the type code alone; start and length stay as text() set them. Native sources and host
// operands are both built this way, so the caller must match the code to the bytes.
Operand dbcsText(const std::string &bytes, uint16_t code = COBT_ALPHANUMERIC) {
  Operand o = text(bytes);
  o.desc.type = code;
  return o;
}

Bytes bytesOf(const std::string &s) { return Bytes(s.begin(), s.end()); }

TEST_F(DbcsTest, HostPairsOfTheTestCharactersAreTheSameInBothHostCodePages) {
  std::string all;
  for (const std::string &c : kCharacters)
    all += c;
  // Equal sizes show that each native character became exactly one host pair: 14 characters, 28
  // bytes on both sides. The agreement with CP930 lets the other tests rely on the CP939 default.
  const std::string host = hostOf(all);
  EXPECT_EQ(host.size(), all.size());
  EXPECT_EQ(host, hostOf(all, "CP930"));
  EXPECT_EQ(hostOf("\x82\x60\x82\x61\x82\x62"), "\x42\xC1\x42\xC2\x42\xC3");
}

struct Assigned {
  uint16_t rc;
  Bytes target;
};

Assigned assignDbcs(const std::string &native, uint16_t code, size_t targetBytes,
                    int32_t start = 1) {
  const Operand source = dbcsText(native);
  // The start position counts double-byte characters, so each one skipped adds two bytes to the
  // buffer. The 0xEE filler makes bytes that the routine left alone visible to the caller.
  Assigned a{0, Bytes(targetBytes + 2 * static_cast<size_t>(start - 1), 0xEE)};
  CobItemDesc desc{code, start, static_cast<int32_t>(targetBytes)};
  a.rc = QTRGHDBC(&source.desc, source.bytes.data(), &desc, a.target.data());
  return a;
}

TEST_F(DbcsTest, AssignmentJustifiesPadsAndCuts) {
  const std::string abc = "\x82\x60\x82\x61\x82\x62";
  const std::string host = hostOf(abc);
  // Two host blanks. Three characters in a 10-byte field leave 4 bytes over, which 1035 fills on
  // the right and 1040 on the left.
  const Bytes blank2 = {0x40, 0x40, 0x40, 0x40};
  Bytes left = bytesOf(host);
  left.insert(left.end(), blank2.begin(), blank2.end());
  Bytes right = blank2;
  right.insert(right.end(), host.begin(), host.end());
  EXPECT_EQ(assignDbcs(abc, 1035, 10).target, left);
  EXPECT_EQ(assignDbcs(abc, 1040, 10).target, right);
  // Five characters into three.
  const std::string five = abc + "\x82\x63\x82\x64";
  const std::string host5 = hostOf(five);
  // Cutting follows the justification: 1035 keeps the first three characters, while 1040 drops the
  // first two (4 bytes) and keeps the last three.
  EXPECT_EQ(assignDbcs(five, 1035, 6).target, bytesOf(host5.substr(0, 6)));
  EXPECT_EQ(assignDbcs(five, 1040, 6).target, bytesOf(host5.substr(4)));
  EXPECT_EQ(assignDbcs(abc, 1035, 6).target, bytesOf(host));
  EXPECT_EQ(assignDbcs("", 1035, 8).target, Bytes(8, 0x40));
  // Odd lengths count down; a start position moves the field.
  const Assigned moved = assignDbcs(abc, 1035, 5, 2);
  EXPECT_EQ(moved.rc, 0);
  // Length 5 counts as 4, so only the first two characters fit. The leading 0xEE pair is the
  // position skipped by start 2, and the last 0xEE is the odd byte, which stays untouched.
  EXPECT_EQ(moved.target, Bytes({0xEE, 0xEE, 0x42, 0xC1, 0x42, 0xC2, 0xEE}));
  // 965 and 11035 count as 35; 35 itself is refused and writes nothing.
  EXPECT_EQ(assignDbcs(abc, 965, 10).target, left);
  EXPECT_EQ(assignDbcs(abc, 11035, 10).target, left);
  const Assigned refused = assignDbcs(abc, 35, 10);
  EXPECT_EQ(refused.rc, 2);
  EXPECT_EQ(refused.target, Bytes(10, 0xEE));
  EXPECT_TRUE(messages().empty());
}

TEST_F(DbcsTest, HostAssignmentHandsDbcsTargetsOverWhateverTheSource) {
  const std::string abc = "\x82\x60\x82\x61\x82\x62";
  for (uint16_t code : {1035, 1040, 965, 11035}) {
    // The source bytes are taken as DBCS text even under codes 150 and 999, so the target's code
    // alone decides the route.
    for (uint16_t sourceCode : {10, 150, 999}) {
      SCOPED_TRACE(std::to_string(code) + " " + std::to_string(sourceCode));
      const Operand source = dbcsText(abc, sourceCode);
      Bytes viaHost(6, 0xEE);
      Bytes viaNative(6, 0xEE);
      CobItemDesc desc{code, 1, 6};
      EXPECT_EQ(QTRGCHDA(&source.desc, source.bytes.data(), &desc, viaHost.data()), 0);
      EXPECT_EQ(viaHost, bytesOf(hostOf(abc)));
      // Just the codes above COBT_HOST are also sent through QTRGCOBA, which must write the same
      // bytes as QTRGCHDA.
      if (code > COBT_HOST) {
        EXPECT_EQ(QTRGCOBA(&source.desc, source.bytes.data(), &desc, viaNative.data()), 0);
        EXPECT_EQ(viaNative, viaHost);
      }
    }
  }
}

std::string display(uint16_t format, uint32_t length, const void *item, uint16_t *rc) {
  // The filler holds no terminator, so the one found below was written by the routine. If it wrote
  // none, the whole filled buffer is returned and the caller's comparison fails.
  std::vector<char> buffer(length * 2 + 64, '#');
  // The routine writes through this global pointer. It must be set before the call and cleared
  // before the local buffer goes away, or a later display would write to freed memory.
  _qtrDebugBuf = buffer.data();
  *rc = QTRGCOBF(&format, &length, item);
  _qtrDebugBuf = nullptr;
  const auto end = std::find(buffer.begin(), buffer.end(), '\0');
  return std::string(buffer.begin(), end);
}

TEST_F(DbcsTest, DisplayShowsTheWholeCharactersOfTheItem) {
  // Three pairs and half of a fourth, 7 bytes in all. The display must stop after 6, so the
  // expected text is converted from those 6 with the shift bytes put back for iconv.
  const std::string host = hostOf("\x82\x60\x82\xA0\x88\x9F") + "\x42";
  const std::string expected =
      qtrtest::runTool("iconv -f CP939 -t CP932", "\x0E" + host.substr(0, 6) + "\x0F", "dbcsf");
  uint16_t rc = 9;
  EXPECT_EQ(display(COBFMT_HOST_DBCS, 7, host.data(), &rc), expected);
  EXPECT_EQ(rc, 0);
  std::vector<char> buffer(64, '#');
  _qtrDebugBuf = buffer.data();
  const uint16_t format = 11;
  const uint32_t length = 7;
  EXPECT_EQ(QTRGDBCF(&format, &length, host.data()), 0);
  _qtrDebugBuf = nullptr;
  EXPECT_EQ(std::string(buffer.data()), expected);
}

// Both arrays run in the order equal, less, greater.
struct Outcome {
  uint16_t rc[3];
  int32_t result[3];
};

Outcome compareDbcs(const Operand &a, const Operand &b) {
  Outcome o{};
  CobCompareFn *const routines[3] = {QTRGHDEQ, QTRGHDLT, QTRGHDGT};
  for (int i = 0; i < 3; ++i) {
    // A value that no comparison answers with, so a routine that fails to store its result is
    // noticed.
    o.result[i] = 0x55;
    o.rc[i] = routines[i](&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &o.result[i]);
  }
  return o;
}

TEST_F(DbcsTest, ComparisonsOrderAsTheNativeBytesOrder) {
  // The fixed seed makes a failing case number repeatable.
  std::mt19937 rng(63);
  for (int i = 0; i < 60; ++i) {
    std::string a;
    std::string b;
    const int n = 1 + static_cast<int>(rng() % 5);
    for (int k = 0; k < n; ++k) {
      a += kCharacters[rng() % kCharacters.size()];
      // Two times in three b repeats the character just added to a, which gives equal strings and
      // long common prefixes often enough to matter.
      b += (rng() % 3 == 0) ? kCharacters[rng() % kCharacters.size()] : a.substr(a.size() - 2);
    }
    SCOPED_TRACE(i);
    const Operand first = dbcsText(a);
    const Operand second = dbcsText(hostOf(b), static_cast<uint16_t>(i % 2 ? 1040 : 1035));
    const Outcome o = compareDbcs(first, second);
    // CP932 bytes ordered as unsigned numbers.
    const Bytes ua = bytesOf(a);
    const Bytes ub = bytesOf(b);
    // The expected order comes from the native bytes of both strings, although the second operand
    // is passed in host bytes.
    const int uorder = ua < ub ? -1 : (ua == ub ? 0 : 1);
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(o.rc[r], 0);
    EXPECT_EQ(o.result[0], uorder == 0 ? 1 : 0);
    EXPECT_EQ(o.result[1], uorder < 0 ? 1 : 0);
    EXPECT_EQ(o.result[2], uorder > 0 ? 1 : 0);
  }
  // The same characters through QTRGCHxx.
  const Operand first = dbcsText("\x82\x60\x82\x61");
  const Operand second = dbcsText(hostOf("\x82\x60\x82\x61"), 1035);
  const Answers via = compareHost(first, second);
  EXPECT_EQ(via.eq, 1);
  EXPECT_EQ(via.lt + via.gt, 0);
}

TEST_F(DbcsTest, ShorterOperandCountsAsPaddedWithBlanks) {
  const Operand first = dbcsText("\x82\x60\x82\x61");
  const Operand second = dbcsText(hostOf("\x82\x60\x82\x61\x81\x40"), 1035);
  Outcome o = compareDbcs(first, second);
  EXPECT_EQ(o.result[0], 1);
  EXPECT_EQ(o.result[1] + o.result[2], 0);
  // The second operand is padded to the length of the first, so the second characters decide: a
  // letter against a blank.
  o = compareDbcs(dbcsText("\x82\x60\x82\x61\x81\x40\x81\x40"), dbcsText(hostOf("\x82\x60"), 1040));
  EXPECT_EQ(o.result[0], 0);
  EXPECT_EQ(o.result[2], 1); // 82 61 above the blank 81 40
}

TEST_F(DbcsTest, ComparisonRefusals) {
  const Operand host = dbcsText(hostOf("\x82\x60"), 1035);
  Outcome o = compareDbcs(dbcsText("\x82\x60", COBT_ALPHANUMERIC_JUST), host);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(o.rc[r], 1);
    EXPECT_EQ(o.result[r], 0);
  }
  // Both operands are unacceptable here, and the answer is 2: the second operand's code takes
  // precedence over the first's, which alone gives 1.
  o = compareDbcs(dbcsText("\x82\x60", 999), withCode(host, 1010));
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(o.rc[r], 2);
    EXPECT_EQ(o.result[r], 0);
  }
  // QTRGCHxx hand 1035 and 1040 over even with operand-1 code 999.
  const Answers a = compareHost(dbcsText("\x82\x60", 999), host);
  EXPECT_EQ(a.rcEq, 1);
  EXPECT_EQ(a.rcLt, 1);
  EXPECT_EQ(a.rcGt, 1);
}

TEST_F(DbcsTest, FailedConversionsWriteMessage232AtTheirSites) {
  struct Site {
    uint16_t code;
    const char *source;
    size_t targetBytes;
    int32_t statement;
  };
  // For each code the three rows are a source longer than, shorter than and as long as the target.
  // The long source has its bad pair where the cut keeps it: first for 1035, last for 1040.
  const Site sites[] = {
      {1035, "\xFF\xFF\x82\x60", 2, 286}, {1035, "\xFF\xFF", 4, 289}, {1035, "\xFF\xFF", 2, 291},
      {1040, "\x82\x60\xFF\xFF", 2, 307}, {1040, "\xFF\xFF", 4, 310}, {1040, "\xFF\xFF", 2, 312},
  };
  for (const Site &s : sites) {
    SCOPED_TRACE(s.statement);
    qtrTestReset();
    qtrTestCaptureMessages(1);
    const Assigned a = assignDbcs(s.source, s.code, s.targetBytes);
    // A failed conversion is reported by message only; the return code stays 0.
    EXPECT_EQ(a.rc, 0);
    const auto all = messages();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].number, 232);
    EXPECT_EQ(all[0].word, 0);
    EXPECT_STREQ(all[0].inserts[0].text, "SSTR");
    EXPECT_STREQ(all[0].inserts[1].text, "QTRGHDBC");
    EXPECT_EQ(all[0].inserts[2].number, s.statement);
  }
  const std::string bad = "\xFF\xFF";
  qtrTestReset();
  qtrTestCaptureMessages(1);
  uint16_t rc = 9;
  display(COBFMT_HOST_DBCS, 2, bad.data(), &rc);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].word, 1);
  EXPECT_STREQ(messages()[0].inserts[0].text, "TSTR");
  EXPECT_EQ(messages()[0].inserts[2].number, 323);
  for (uint16_t code : {1035, 1040}) {
    qtrTestReset();
    qtrTestCaptureMessages(1);
    compareDbcs(dbcsText("\x82\x60"), dbcsText(bad, code));
    const auto all = messages();
    ASSERT_EQ(all.size(), 3u);
    // Rows are 1035 and 1040, columns the equal, less and greater routines in the order
    // compareDbcs calls them, each writing one message.
    const int32_t expected[2][3] = {{362, 419, 476}, {371, 428, 485}};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(all[i].number, 232);
      EXPECT_EQ(all[i].word, 1);
      EXPECT_STREQ(all[i].inserts[0].text, "TSTR");
      EXPECT_STREQ(all[i].inserts[1].text, "QTRGHDBC");
      EXPECT_EQ(all[i].inserts[2].number, expected[code == 1040 ? 1 : 0][i]);
    }
  }
}

TEST_F(DbcsTest, LongOperandsAreCarriedOutWhole) {
  std::string native;
  for (int i = 0; i < 2500; ++i)
    native += kCharacters[static_cast<size_t>(i) % kCharacters.size()];
  const std::string host = hostOf(native);
  // Stops the test here on a wrong size, because the display below is told to read 5000 bytes from
  // host.
  ASSERT_EQ(host.size(), 5000u);
  EXPECT_EQ(assignDbcs(native, 1035, 5000).target, bytesOf(host));
  const Outcome o = compareDbcs(dbcsText(native), dbcsText(host, 1035));
  EXPECT_EQ(o.result[0], 1);
  uint16_t rc = 9;
  EXPECT_EQ(display(COBFMT_HOST_DBCS, 5000, host.data(), &rc), native);
  EXPECT_TRUE(messages().empty());
}

} // namespace
