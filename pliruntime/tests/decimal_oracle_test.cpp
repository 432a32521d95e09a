// Packed decimal results against Python's decimal module: random operands of
// 1 to 31 digits, generated with their expected bytes by oracle/packed_cases.py.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// Counts the calls of the overflow routine handed to ORXPXDZA. It is global because that routine
// takes no argument through which a counter could be passed.
int g_overflows = 0;
void note_overflow() { ++g_overflows; }

std::vector<std::string> generate(int seed, int count) {
  const char *root = std::getenv("ORX_SOURCE_DIR");
  // Without ORX_SOURCE_DIR the path is relative to the current directory, so the test must then be
  // started from the source root.
  std::string cmd = std::string("python3 ") + (root ? root : ".") +
                    "/pliruntime/tests/oracle/packed_cases.py --seed " + std::to_string(seed) +
                    " --count " + std::to_string(count);
  std::vector<std::string> lines;
  FILE *p = popen(cmd.c_str(), "r");
  // An empty list makes the caller's check on the number of lines fail, so a failed start does not
  // pass unnoticed.
  if (p == nullptr)
    return lines;
  // A line longer than 1023 characters would arrive in two pieces and be taken for two cases.
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p) != nullptr) {
    std::string line(buf);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    if (!line.empty())
      lines.push_back(line);
  }
  // Waits for the generator to end and reports a non-zero status; lines read before that are still
  // returned.
  EXPECT_EQ(pclose(p), 0) << cmd;
  return lines;
}

std::string compact(const uint8_t *p, size_t n) {
  std::string s = hex(p, n);
  std::string out;
  for (char c : s)
    if (c != ' ')
      out += c;
  return out;
}

// Runs one case; returns an empty string when it agrees, else a description.
std::string replay(const std::string &line) {
  std::istringstream in(line);
  std::string op;
  in >> op;
  // The result area is filled with 0xEE and the result starts 8 bytes in, so a write on either
  // side of it can be seen.
  uint8_t result[80];
  std::memset(result, 0xEE, sizeof result);
  uint8_t *r = result + 8;
  PLI_CONDITION_RECORD *rec = ORXPERNG();
  // The record outlives a case, so a SIZE left by an earlier line would otherwise be taken for
  // this one's.
  rec->code = 0;
  auto check = [&](int pr, const std::string &expected) -> std::string {
    // Two digits go in each byte and the sign takes a half byte: 5 digits need 3 bytes, and so do
    // 4.
    std::string got = compact(r, static_cast<size_t>(pr / 2 + 1));
    if (got != expected)
      return "got " + got;
    for (int i = 0; i < 8; ++i)
      if (result[i] != 0xEE)
        return "wrote before the result";
    // Only the first byte behind the result is looked at. At 31 digits the result fills bytes 8 to
    // 23 and this is byte 24.
    if (result[8 + pr / 2 + 1] != 0xEE)
      return "wrote after the result";
    return {};
  };
  if (op == "XDRT" || op == "XDRR" || op == "XDRF" || op == "XDRC") {
    int p, pt, n;
    std::string src, expected;
    in >> p >> src >> pt >> n >> expected;
    auto entry = op == "XDRT"   ? ORXPXDRT
                 : op == "XDRR" ? ORXPXDRR
                 : op == "XDRF" ? ORXPXDRF
                                : ORXPXDRC;
    // The temporary from fromHex lives until the end of the whole statement, so its data stays
    // valid during the call.
    entry(fromHex(src).data(), p, r, pt, n);
    return check(pt, expected);
  }
  if (op == "XDZA") {
    int p, pt, c, lost;
    std::string src, expected;
    in >> p >> src >> pt >> c >> expected >> lost;
    g_overflows = 0;
    ORXPXDZA(fromHex(src).data(), p, r, pt, c, note_overflow);
    std::string e = check(pt, expected);
    // The count is compared only when the bytes agree, so the message names the first difference
    // found.
    if (e.empty() && g_overflows != lost)
      e = "overflow calls " + std::to_string(g_overflows);
    return e;
  }
  if (op == "XDLT") {
    int p, pt, n;
    std::string src, expected;
    in >> p >> src >> pt >> n >> expected;
    ORXPXDLT(fromHex(src).data(), p, r, pt, n);
    return check(pt, expected);
  }
  if (op == "CKDD") {
    int p1, q1, p2, q2, size;
    std::string src, expected;
    in >> p1 >> q1 >> src >> p2 >> q2 >> expected >> size;
    PLI_DESCRIPTOR sd = fixedDec(p1, q1), td = fixedDec(p2, q2);
    ORXPCKDD(fromHex(src).data(), &sd, r, &td);
    std::string e = check(p2, expected);
    // Checked in both directions: a SIZE that was expected but missing fails, and so does one that
    // was raised without cause. The bytes are compared in either case.
    if (e.empty() && (rec->code == PLI_SIZE) != (size == 1))
      e = "SIZE " + std::to_string(rec->code == PLI_SIZE);
    return e;
  }
  if (op == "DTFD") {
    std::string text, expected;
    int e, p, q, size;
    in >> text >> e >> p >> q >> expected >> size;
    PLI_DESCRIPTOR td = fixedDec(p, q);
    pliDigitsToFixedDec(text.data(), static_cast<int32_t>(text.size()), e, &td, r);
    std::string err = check(p, expected);
    if (err.empty() && (rec->code == PLI_SIZE) != (size == 1))
      err = "SIZE " + std::to_string(rec->code == PLI_SIZE);
    return err;
  }
  if (op == "XDAD" || op == "XDSD" || op == "XDMD" || op == "XDDD" || op == "XDFD" ||
      op == "XDED") {
    int pa, pb, pr;
    std::string a, b, expected;
    in >> pa >> a >> pb >> b >> pr >> expected;
    auto entry = op == "XDAD"   ? ORXPXDAD
                 : op == "XDSD" ? ORXPXDSD
                 : op == "XDMD" ? ORXPXDMD
                 : op == "XDDD" ? ORXPXDDD
                 : op == "XDFD" ? ORXPXDFD
                                : ORXPXDED;
    entry(fromHex(a).data(), pa, fromHex(b).data(), pb, r, pr);
    return check(pr, expected);
  }
  if (op == "XDMN" || op == "XDDN" || op == "XDFN" || op == "XDEN") {
    int pa, pr;
    long m;
    std::string a, expected;
    in >> pa >> a >> m >> pr >> expected;
    auto entry = op == "XDMN"   ? ORXPXDMN
                 : op == "XDDN" ? ORXPXDDN
                 : op == "XDFN" ? ORXPXDFN
                                : ORXPXDEN;
    // The second operand is a binary integer here and not packed decimal, so the line gives it as
    // a plain number.
    entry(fromHex(a).data(), pa, static_cast<int32_t>(m), r, pr);
    return check(pr, expected);
  }
  // A name with no branch above counts as a failure, so a new operation in the generator cannot be
  // skipped silently.
  return "unknown operation";
}

class DecimalOracle : public ::testing::TestWithParam<int> {};

TEST_P(DecimalOracle, AllBytesMatch) {
  std::vector<std::string> lines = generate(GetParam(), 400);
  // Guards against an empty or cut-off list, which would let the loop below pass without testing
  // much.
  ASSERT_GT(lines.size(), 4000u);
  // Stays in force for all cases, since those that raise SIZE must return here to have their bytes
  // compared.
  ResumeAll resume;
  int failures = 0;
  for (const std::string &line : lines) {
    std::string err = replay(line);
    // All failures are counted, but only the first 15 are printed with their input line.
    if (!err.empty() && ++failures <= 15)
      ADD_FAILURE() << line << "\n  " << err;
  }
  EXPECT_EQ(failures, 0);
}

// The seeds are fixed, so each run asks the generator for the same three sets of cases.
INSTANTIATE_TEST_SUITE_P(Seeds, DecimalOracle, ::testing::Values(1, 2, 3));

} // namespace
