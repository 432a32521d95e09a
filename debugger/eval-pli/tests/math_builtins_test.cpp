// The mathematical built-ins: the routine chosen by precision and domain, the
// argument checks, and values against mpmath's correctly rounded results.
#include "kbrws20_math.h"
#include "names_fixture.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Evaluates PL/I expressions against variables laid out in a fake engine and checks which run-time
// routine ran, which failure number came back and how exact the result is. SetUp loads the
// declarations and stores the starting values, so each test begins with the same variables.
// entryOf reads the run time's global call counters around one evaluation, and failure reads the
// message log after one. The accuracy test overwrites the float variables with random values,
// collects the results, then has a Python script compute the expected ones. Its output is read
// back in the order in which the cases were written.
class MathBuiltins : public Formatting {
protected:
  void SetUp() override {
    Formatting::SetUp();
    load("DCL FD1 FIXED DEC(1); DCL F24 FLOAT BIN(21); DCL F53 FLOAT BIN(53);"
         " DCL F64 FLOAT BIN(64); DCL Y24 FLOAT BIN(21); DCL Y53 FLOAT BIN(53);"
         " DCL Y64 FLOAT BIN(64); DCL Z FLOAT DEC(16) COMPLEX; DCL P POINTER;");
    poke("FD1", {0x4C}); // 4
    // F21, F53 and F64 hold 1.
    poke("F24", {0x00, 0x00, 0x80, 0x3F});
    poke("F53", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    // An 80-bit extended 1 in a 16-byte field: 0x80 is the explicit integer bit, 0x3FFF the biased
    // exponent, and the last six bytes are padding.
    poke("F64", {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F, 0, 0, 0, 0, 0, 0});
  }
  void TearDown() override {
    // entryOf leaves counting switched on, so it is switched off here for whatever runs next.
    kbrSetMathCounting(0);
    Formatting::TearDown();
  }
  // The log is cleared first so that a number from an earlier evaluation cannot be returned. Any
  // code other than 33 gives -1.
  int failure(const std::string &text) {
    clearMessageLog();
    return evaluate(text) == 33 ? lastMessage() : -1;
  }
  // The one mathematical entry that ran for text.
  std::string entryOf(const std::string &text, EXP_OPERAND *result = nullptr) {
    static const char *const kNames[] = {"OKTSSQT", "OKTDSQT", "OKTQSQT", "OKTESQT", "OKTRSQT",
                                         "OKTDSIN", "OKTSSIN", "OKTDAT2", "OKTSA2D", "OKTQAT2"};
    // Counting must be on and the counts reset before evaluate, or calls made for earlier
    // expressions would be reported too. Only routines listed in kNames are seen; if several of
    // them ran, their names are joined by commas and the comparison with a single name fails.
    kbrSetMathCounting(1);
    kbrResetMathCalls();
    EXP_OPERAND copy{};
    if (evaluate(text, &copy) != 32)
      return "failed";
    if (result != nullptr)
      *result = copy;
    std::string ran;
    for (const char *name : kNames)
      if (kbrMathCalls(name) > 0)
        ran += (ran.empty() ? "" : ",") + std::string(name);
    return ran;
  }
};

TEST_F(MathBuiltins, RoutineByPrecisionAndDomain) {
  EXP_OPERAND r{};
  EXPECT_EQ(entryOf("SQRT(FD1)", &r), "OKTSSQT");
  EXPECT_EQ(r.inline_type.arith.type, t_float);
  EXPECT_EQ(r.inline_type.arith.precision, 1);
  EXPECT_NE(r.inline_type.arith.flags & f_decimal, 0);
  float f;
  std::memcpy(&f, r.value, 4);
  EXPECT_EQ(f, 2.0f);
  EXPECT_EQ(entryOf("SQRT(F53)"), "OKTDSQT");
  EXPECT_EQ(entryOf("SQRT(F64)"), "OKTQSQT");
  // Z takes two doubles, real part first. The root of -4 + 0i is 0 + 2i, whereas a real SQRT has
  // no value for -4.
  const double z[2] = {-4.0, 0.0};
  poke("Z", plisym::Bytes(reinterpret_cast<const uint8_t *>(z),
                          reinterpret_cast<const uint8_t *>(z) + 16));
  EXPECT_EQ(entryOf("SQRT(Z)", &r), "OKTESQT");
  double parts[2];
  std::memcpy(parts, r.value, 16);
  EXPECT_NEAR(parts[0], 0.0, 1e-15);
  EXPECT_NEAR(parts[1], 2.0, 1e-15);
  EXPECT_EQ(entryOf("SIN('1'B)"), "OKTDSIN");
  EXPECT_EQ(entryOf("ATAN(F53, F53)"), "OKTDAT2");
  EXPECT_EQ(entryOf("ATAND(F24, F24)"), "OKTSA2D");
  EXPECT_EQ(entryOf("ATAN(F24, F64)"), "OKTQAT2"); // the greater precision
  // F53 still holds 1, so both arguments are equal and positive and the angle is 45 degrees, or
  // pi/4 in radians.
  EXPECT_EQ(number("ATAND(F53, F53)"), "4.500000000000000E+0001");
  EXPECT_EQ(number("ATAN(F53, F53)"), "7.853981633974483E-0001");
}

TEST_F(MathBuiltins, ArgumentChecks) {
  // With two arguments the number also tells which one is wrong: a complex first argument gives
  // 1078, a complex second one 1079.
  const std::pair<const char *, int> failures[] = {
      {"ACOS(Z)", 1077},    {"LOGGAMMA(Z)", 1077}, {"ACOS(P)", 1076},
      {"ATAN(Z, 1)", 1078}, {"ATAN(1, Z)", 1079},  {"ATAND(P, 1)", 1081},
      {"ATAN(1, P)", 1082}, {"SQRT(1, 2)", 1087},  {"SQRT", 1086}};
  for (auto [text, number] : failures)
    EXPECT_EQ(failure(text), number) << text;
  // The loop ended with SQRT, so ACOS is evaluated again to make the insert belong to it.
  failure("ACOS(Z)");
  EXPECT_EQ(insertText(1), "ACOS");
  EXPECT_EQ(evaluate("ATAN(0E0, 0E0)"), 33); // ERROR in the run time
  EXPECT_EQ(evaluate("LOG(-1E0)"), 33);
}

// Values of SQRT, LOG, ATAN(y, x) and ATAND(y, x) within 2 ulp of mpmath.
TEST_F(MathBuiltins, ValuesWithinTwoUlpOfMpmath) {
  struct Case {
    std::string function;
    int bits;
    long double x, y;
    long double got;
  };
  std::vector<Case> cases;
  // The fixed seed repeats the same arguments on every run with the same standard library.
  std::mt19937_64 random(68);
  std::uniform_real_distribution<double> mantissa(0.5, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  const char *functions[] = {"SQRT", "LOG", "ATAN", "ATAND"};
  for (int bits : {24, 53, 64}) {
    const std::string suffix = std::to_string(bits);
    for (const char *function : functions) {
      for (int i = 0; i < 40; ++i) {
        // Magnitudes run from 2^-31 up to, but not including, 2^30.
        long double x = std::ldexp(static_cast<long double>(mantissa(random)), exponent(random));
        long double y = std::ldexp(static_cast<long double>(mantissa(random)), exponent(random));
        if (random() & 1)
          y = -y;
        // Only ATAN and ATAND begin with A. They take two arguments of either sign; for SQRT and
        // LOG x stays positive, inside their domain.
        const bool two = function[0] == 'A';
        if (two && (random() & 1))
          x = -x;
        // The arguments as the variables hold them.
        plisym::Bytes bx, by;
        // Returns the value after rounding to the variable's precision. The expected result must
        // be computed from that value, or the rounding of the argument would count as an error of
        // the function.
        auto store = [&](long double v, plisym::Bytes &bytes) -> long double {
          if (bits == 24) {
            const float f = static_cast<float>(v);
            bytes.assign(reinterpret_cast<const uint8_t *>(&f),
                         reinterpret_cast<const uint8_t *>(&f) + 4);
            return f;
          }
          if (bits == 53) {
            const double d = static_cast<double>(v);
            bytes.assign(reinterpret_cast<const uint8_t *>(&d),
                         reinterpret_cast<const uint8_t *>(&d) + 8);
            return d;
          }
          uint8_t raw[16] = {};
          // Only ten bytes of the long double carry the value; the rest of raw stays zero, so no
          // indeterminate padding is stored.
          std::memcpy(raw, &v, 10);
          bytes.assign(raw, raw + 16);
          return v;
        };
        x = store(x, bx);
        y = store(y, by);
        poke("F" + suffix, bx);
        poke("Y" + suffix, by);
        const std::string text = two ? std::string(function) + "(Y" + suffix + ", F" + suffix + ")"
                                     : std::string(function) + "(F" + suffix + ")";
        EXP_OPERAND r{};
        ASSERT_EQ(evaluate(text, &r), 32) << text;
        long double got = 0;
        if (bits == 24) {
          float f;
          std::memcpy(&f, r.value, 4);
          got = f;
        } else if (bits == 53) {
          double d;
          std::memcpy(&d, r.value, 8);
          got = d;
        } else {
          std::memcpy(&got, r.value, 10);
        }
        cases.push_back({function, bits, x, y, got});
      }
    }
  }
  // One run of the oracle for every case.
  std::string path = (std::filesystem::temp_directory_path() / "evalpli_math_XXXXXX").string();
  // mkstemp replaces the X's in path itself, so the command and the removal below use the real
  // file name.
  const int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  FILE *input = fdopen(fd, "w");
  auto write = [&](long double v) {
    int e = 0;
    // frexp gives a magnitude in [0.5, 1), so scaling by 2^64 yields an exact integer that fits 64
    // bits. For 1 it gives 0.5 and e = 1, written as 9223372036854775808 -63.
    const long double m = std::frexp(v, &e);
    // The 64-bit mantissa as an unsigned integer, the sign written apart.
    std::fprintf(input, " %s%llu %d", m < 0 ? "-" : "",
                 static_cast<unsigned long long>(std::ldexp(std::fabs(m), 64)), e - 64);
  };
  for (const Case &c : cases) {
    std::fprintf(input, "%s %d", c.function.c_str(), c.bits);
    // y goes before x, as in the evaluated text.
    if (c.function[0] == 'A')
      write(c.y);
    write(c.x);
    std::fputc('\n', input);
  }
  // Closing flushes the file, which must be complete before the script reads it.
  std::fclose(input);
  const std::string command = "/usr/bin/python3 " MATH_ORACLE " < " + std::string(path);
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  size_t checked = 0;
  for (const Case &c : cases) {
    char sign = 0;
    unsigned long long m = 0;
    int e = 0;
    // A sign character is expected before positive numbers too; without one, %c would take the
    // first digit.
    ASSERT_EQ(std::fscanf(pipe, " %c %llu %d", &sign, &m, &e), 3);
    const long double magnitude = std::ldexp(static_cast<long double>(m), e);
    const long double expected = sign == '-' ? -magnitude : magnitude;
    int ex = 0;
    std::frexp(expected, &ex);
    // The spacing of c.bits-bit numbers at the expected value. For 1 and 24 bits, ex is 1 and the
    // ulp is 2^-23.
    const long double ulp = std::ldexp(1.0L, ex - c.bits);
    EXPECT_LE(std::fabs(c.got - expected), 2 * ulp)
        << c.function << " " << c.bits << " y=" << static_cast<double>(c.y)
        << " x=" << static_cast<double>(c.x) << " got " << static_cast<double>(c.got)
        << " expected " << static_cast<double>(expected);
    ++checked;
  }
  pclose(pipe);
  std::remove(path.c_str());
  EXPECT_EQ(checked, cases.size());
}

} // namespace
