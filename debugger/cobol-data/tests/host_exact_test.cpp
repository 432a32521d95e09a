// Host comparisons against exact arithmetic in python3: floating first
// operands against decimal and hexadecimal second operands, and 19- and
// 20-digit binaries against decimal second operands.
#include "cobol_source.hpp"
#include "host_operands.hpp"
#include "python_oracle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace cobtest;

namespace {

// Each line: first kind and value, second kind and value, scale. Kinds: i
// (integer), f and d (IEEE bytes, most significant first), z (decimal digits,
// rounded once to double against a float), h4 and h8 (hexadecimal float bytes).
const char *kExactScript = R"PY(
import sys, struct
from fractions import Fraction
def hexvalue(text):
    b = bytes.fromhex(text)
    sign = -1 if b[0] & 0x80 else 1
    exponent = (b[0] & 0x7F) - 64
    fraction = int.from_bytes(b[1:], 'big')
    return sign * Fraction(fraction, 2 ** (8 * (len(b) - 1))) * Fraction(16) ** exponent
out = []
for line in sys.stdin:
    k1, t1, k2, t2, s = line.split()
    s = int(s)
    if k1 in 'fd':
        a = struct.unpack('>f' if k1 == 'f' else '>d', bytes.fromhex(t1))[0]
        if k2 == 'h4' and k1 == 'f':
            b = struct.unpack('>f', struct.pack('>f', float(hexvalue(t2))))[0]
        elif k2 in ('h4', 'h8'):
            b = float(hexvalue(t2))
        else:
            b = float(Fraction(int(t2), 10 ** s))
        if a != a:
            out.append('011')
            continue
        fa, fb = Fraction(a), Fraction(b)
    else:
        fa, fb = Fraction(int(t1)), Fraction(int(t2), 10 ** s)
    out.append('%d%d%d' % (fa == fb, fa < fb, fa > fb))
print('\n'.join(out))
)PY";

// Draws random operand pairs from a fixed seed, describes each one as a line of text, and compares
// the exports' answers with those that a Python script works out from the same lines using
// fractions. Floating first operands come first, then long binaries; both go into one list, and
// the script runs once over all of it. Answers are matched to cases by position, so the script
// must return one line per case in the same order. Float bytes are reversed on their way into the
// text, since the script reads them most significant first.
std::string hexOf(const std::vector<unsigned char> &bytes, bool reverse) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, "%02x", bytes[reverse ? bytes.size() - 1 - i : i]);
    s += b;
  }
  return s;
}

// Gives one string per input line, such as "010" for less, in the digit order the test builds from
// its own answers. A NaN comes back as "011".
std::vector<std::string> exactOracle(const std::string &input) {
  std::istringstream lines(runPython(kExactScript, input, "host_exact"));
  std::vector<std::string> answers;
  for (std::string line; std::getline(lines, line);)
    answers.push_back(line);
  return answers;
}

// The line must describe the same two values as the operands, because it is all that the script
// sees of them.
struct ExactCase {
  Operand first, second;
  std::string line;
};

TEST(HostExact, FloatsAndLongBinariesAgreeWithExactArithmetic) {
  std::mt19937_64 rng(3063);
  std::vector<ExactCase> cases;
  // The 53 random bits scaled by 2^-53 give a fraction from 0 up to but not including 1, which is
  // then moved by a power of ten from -22 to 21.
  auto randomDouble = [&] {
    const int exponent = static_cast<int>(rng() % 44) - 22;
    double d = std::ldexp(static_cast<double>(rng() >> 11), -53) * std::pow(10.0, exponent);
    return (rng() & 1) ? -d : d;
  };
  for (int i = 0; i < 1500; ++i) {
    // The first operand: a single or a double, sometimes a NaN.
    const bool single = rng() & 1;
    double value = randomDouble();
    const int s = static_cast<int>(rng() % 19);
    const int kind = static_cast<int>(rng() % 5);
    // Below 10^18, so the value fits an 18-digit zoned number and both binaries. Kind 2 is
    // unsigned and stays positive.
    __int128 n = static_cast<__int128>(rng() % 1000000000000000000ull);
    if (kind != 2 && (rng() & 1))
      n = -n;
    // Independent draws would hardly ever meet. With n = 12345 and s = 2 the first operand becomes
    // 123.45, and as a single it rounds to just below that, so the last bits decide the answer.
    if (rng() % 3 == 0) // near the first operand
      value = static_cast<double>(n) / std::pow(10.0, s);
    // Comes after the other choices so that it overrides them; the cases 0, 97, 194 and so on are
    // NaN whatever was drawn.
    if (i % 97 == 0)
      value = std::numeric_limits<double>::quiet_NaN();
    ExactCase c;
    c.first = single ? shortFloat(static_cast<float>(value)) : longFloat(value);
    std::ostringstream line;
    line << (single ? "f " : "d ") << hexOf(c.first.bytes, true) << " ";
    if (kind == 0 || kind == 1 || kind == 2) {
      c.second = kind == 0   ? hostZoned(n, s)
                 : kind == 1 ? hostSigned(static_cast<int64_t>(n), s)
                             : hostUnsigned(static_cast<uint64_t>(n), s);
      line << "z " << integerText(n) << " " << s;
    } else {
      const size_t bytes = kind == 3 ? 4 : 8;
      std::vector<unsigned char> h(bytes);
      for (unsigned char &b : h)
        b = static_cast<unsigned char>(rng());
      // Keeps the random sign bit and limits the exponent byte to 0x38 through 0x47, which is
      // 16^-8 to 16^7. The next step rules out a zero fraction, but a first byte such as 0x05
      // stays, so fractions with a leading zero digit are tried too.
      h[0] = static_cast<unsigned char>((h[0] & 0x80) | (0x38 + rng() % 16)); // modest exponents
      if (h[1] == 0)
        h[1] = 0x10;
      c.second = hostBytes(h, static_cast<uint16_t>(kind == 3 ? 1020 : 1030));
      line << (kind == 3 ? "h4 " : "h8 ") << hexOf(h, false) << " 0";
    }
    c.line = line.str();
    cases.push_back(c);
  }
  // Binaries of 19 and 20 digits against decimal second operands.
  for (int i = 0; i < 600; ++i) {
    const int s = static_cast<int>(rng() % 19);
    const bool firstUnsigned = rng() & 1;
    // The top bit is set and then moved down by at most three places, so the value is at least
    // 2^60 and has 19 or 20 digits.
    const uint64_t raw = (rng() | 0x8000000000000000ull) >> (rng() % 4);
    const __int128 a = firstUnsigned ? static_cast<__int128>(raw)
                                     : static_cast<__int128>(static_cast<int64_t>(rng()));
    const int kind = static_cast<int>(rng() % 3);
    __int128 n = static_cast<__int128>(rng() % 1000000000000000000ull);
    if (rng() % 4 == 0)
      n = static_cast<__int128>(rng()); // 20 digits for an unsigned second operand
    // Brings n into the range of its type before the sign changes: above -2^63 for a signed binary
    // and within 18 digits for zoned. The two steps below do the same for values left positive, so
    // 2^63 + 7 becomes 7 for a signed binary.
    if (kind != 2 && (rng() & 1))
      n = kind == 1 ? -(n % (__int128{1} << 63)) : -(n % 1000000000000000000ll);
    if (kind == 0)
      n %= 1000000000000000000ll;
    if (kind == 1 && (n >= (__int128{1} << 63)))
      n -= __int128{1} << 63;
    ExactCase c;
    c.first = firstUnsigned ? unsignedBinary(static_cast<uint64_t>(a))
                            : signedBinary(static_cast<int64_t>(a));
    c.second = kind == 0   ? hostZoned(n, s)
               : kind == 1 ? hostSigned(static_cast<int64_t>(n), s)
                           : hostUnsigned(static_cast<uint64_t>(n), s);
    // At scale 0 signed -1 equals unsigned 2^64 - 1 by its bits, while the script would call it
    // less.
    if (s == 0 && kind != 0)
      continue; // the scale-0 integer comparison keeps its bit-pattern rules
    c.line = "i " + integerText(a) + " z " + integerText(n) + " " + std::to_string(s);
    cases.push_back(c);
  }
  std::string input;
  for (const ExactCase &c : cases)
    input += c.line + "\n";
  const std::vector<std::string> want = exactOracle(input);
  // Stops here on a short reply, since the loop indexes want by case number.
  ASSERT_EQ(want.size(), cases.size());
  qtrTestReset();
  // Long binaries at scales from 13 up can lose digits and write message 36; the loop checks only
  // answers and return codes.
  qtrTestCaptureMessages(1);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Answers r = compareHost(cases[i].first, cases[i].second);
    const std::string got = std::to_string(r.eq) + std::to_string(r.lt) + std::to_string(r.gt);
    EXPECT_EQ(got, want[i]) << cases[i].line;
    EXPECT_EQ(r.rcEq + r.rcLt + r.rcGt, 0) << cases[i].line;
  }
  qtrTestReset();
}

} // namespace
