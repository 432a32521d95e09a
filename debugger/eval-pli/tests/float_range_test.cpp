// FLOAT constants and arithmetic at and past the range of each precision,
// decimal and binary, judged by an exact model on Python's fractions: a value
// is the format's nearest one, a constant past the range its largest value, a
// result past it refused naming OVERFLOW (below the smallest normal value
// UNDERFLOW, a zero divisor ZERODIVIDE); no value past the range is shown.
#include "names_fixture.hpp"

#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A FLOAT format as the evaluator holds it: the model's letter, its storage
// size, and the type flags of a value in it (decimal or binary).
struct Format {
  char letter;
  size_t size;
};
constexpr Format kShort{'S', 4}, kLong{'L', 8}, kExtended{'E', 10};

// X in format F, in storage order.
plisym::Bytes bytesOf(const Format &f, long double x) {
  uint8_t b[16] = {};
  if (f.size == 4) {
    const float v = static_cast<float>(x);
    std::memcpy(b, &v, 4);
  } else if (f.size == 8) {
    const double v = static_cast<double>(x);
    std::memcpy(b, &v, 8);
  } else {
    std::memcpy(b, &x, 10);
  }
  return plisym::Bytes(b, b + f.size);
}

template <class T> long double largestOf() { return std::numeric_limits<T>::max(); }
template <class T> long double smallestOf() { return std::numeric_limits<T>::min(); }

// One declared pair of variables A and B of a precision, the digits its values show.
struct Precision {
  const char *a, *b;
  Format format;
  int digits;
  long double largest, smallest;
};
const Precision kPrecisions[] = {
    {"DA", "DB", kShort, 6, largestOf<float>(), smallestOf<float>()},
    {"LA", "LB", kLong, 16, largestOf<double>(), smallestOf<double>()},
    {"XA", "XB", kExtended, 18, largestOf<long double>(), smallestOf<long double>()},
    {"BA", "BB", kShort, 7, largestOf<float>(), smallestOf<float>()},
    {"MA", "MB", kLong, 16, largestOf<double>(), smallestOf<double>()},
    {"QA", "QB", kExtended, 20, largestOf<long double>(), smallestOf<long double>()},
};
constexpr const char *kDeclarations =
    "DCL DA FLOAT DEC(6); DCL DB FLOAT DEC(6); DCL LA FLOAT DEC(16); DCL LB FLOAT DEC(16);"
    " DCL XA FLOAT DEC(18); DCL XB FLOAT DEC(18); DCL BA FLOAT BIN(21); DCL BB FLOAT BIN(21);"
    " DCL MA FLOAT BIN(53); DCL MB FLOAT BIN(53); DCL QA FLOAT BIN(64); DCL QB FLOAT BIN(64);";

std::string hexOf(const plisym::Bytes &b) { return ::hexOf(b.data(), b.size()); }

class FloatRange : public Formatting {
protected:
  void SetUp() override {
    Formatting::SetUp();
    load(kDeclarations);
  }

  // What the evaluator makes of TEXT: the value's bytes and shown text, or
  // the condition its refusal names (the refusal's text must name it).
  std::string outcome(const std::string &text, const Format &f) {
    clearMessageLog();
    EXP_OPERAND result{};
    if (evaluate(text, &result) != 32) {
      const char *why = DBGREFUSALTEXT();
      const std::string said = why != nullptr ? why : "";
      for (const char *condition : {"OVERFLOW", "UNDERFLOW", "ZERODIVIDE"})
        if (said.find(std::string("(") + condition + ")") != std::string::npos)
          return condition;
      return "refused: " + said;
    }
    if (result.type->arith.type != t_float)
      return "not FLOAT";
    if (OPERAND_BYTE_SIZE(&result) < f.size)
      return "a narrower format";
    const std::string value = ::hexOf(result.data, f.size);
    return value + " " + number(text);
  }

  std::vector<std::string> model(const std::string &input) {
    const std::string in = ::testing::TempDir() + "float_range_in.txt";
    const std::string out = ::testing::TempDir() + "float_range_out.txt";
    {
      FILE *file = std::fopen(in.c_str(), "w");
      EXPECT_NE(file, nullptr);
      std::fputs(input.c_str(), file);
      std::fclose(file);
    }
    const std::string command =
        std::string("/usr/bin/python3 -B ") + FLOAT_RANGE_ORACLE + " <" + in + " >" + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> lines;
    FILE *file = std::fopen(out.c_str(), "r");
    char line[256];
    while (file != nullptr && std::fgets(line, sizeof line, file) != nullptr) {
      std::string l(line);
      l.erase(l.find_last_not_of("\r\n") + 1);
      lines.push_back(l);
    }
    if (file != nullptr)
      std::fclose(file);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return lines;
  }

  void judge(const std::vector<std::string> &texts, const std::vector<std::string> &ours,
             const std::string &input) {
    const std::vector<std::string> expected = model(input);
    ASSERT_EQ(expected.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i)
      EXPECT_EQ(ours[i], expected[i]) << texts[i];
  }
};

// The constants of each format at and past its edges: by their digits and
// exponent letter (S short, D long, Q extended), decimal and binary (B).
TEST_F(FloatRange, ConstantsAtAndPastEachRange) {
  const struct {
    const char *text;
    Format format;
    int digits;
  } cases[] = {
      // FLOAT DECIMAL(1) to (6): short.
      {"3.40282E38", kShort, 6},
      {"3.40283E38", kShort, 6},
      {"1E38", kShort, 1},
      {"1E39", kShort, 1},
      {"1E100", kShort, 1},
      {"1E300", kShort, 1},
      {"1S39", kShort, 6},
      {"1.17550E-38", kShort, 6},
      {"1.17549E-38", kShort, 6},
      {"1E-45", kShort, 1},
      {"1E-46", kShort, 1},
      // (7) to (16): long.
      {"1.797693134862315E308", kLong, 16},
      {"1.797693134862316E308", kLong, 16},
      {"1.0000000E309", kLong, 8},
      {"1D308", kLong, 16},
      {"1D309", kLong, 16},
      {"2.225073858507202E-308", kLong, 16},
      {"2.225073858507201E-308", kLong, 16},
      {"1D-320", kLong, 16},
      {"1D-330", kLong, 16},
      // (17) and (18): extended.
      {"1.18973149535723176Q4932", kExtended, 18},
      {"1.189731495357232Q4932", kExtended, 18},
      {"1Q4932", kExtended, 18},
      {"1Q4933", kExtended, 18},
      {"1Q9999", kExtended, 18},
      {"3.4Q-4932", kExtended, 18},
      {"1Q-4940", kExtended, 18},
      {"1Q-4960", kExtended, 18},
      // FLOAT BINARY: short to (21), long to (53), extended to (64).
      {"1E127B", kShort, 1},
      {"1.1E127B", kShort, 1},
      {"1E128B", kShort, 1},
      {"1E-126B", kShort, 1},
      {"1E-149B", kShort, 1},
      {"1E-150B", kShort, 1},
      {"1D1023B", kLong, 16},
      {"1D1024B", kLong, 16},
      {"1D-1074B", kLong, 16},
      {"1D-1076B", kLong, 16},
      {"1Q16383B", kExtended, 20},
      {"1Q16384B", kExtended, 20},
      {"1Q-16382B", kExtended, 20},
      {"1Q-16445B", kExtended, 20},
      {"1Q-16447B", kExtended, 20},
  };
  std::ostringstream input;
  std::vector<std::string> ours, texts;
  for (const auto &c : cases) {
    input << "C " << c.format.letter << " " << c.digits << " " << c.text << "\n";
    ours.push_back(outcome(c.text, c.format));
    texts.push_back(c.text);
  }
  judge(texts, ours, input.str());
}

// The four operations of two variables of each precision (a result in the
// same format) at and past its edges.
TEST_F(FloatRange, ArithmeticAtAndPastEachRange) {
  std::ostringstream input;
  std::vector<std::string> ours, texts;
  for (const Precision &p : kPrecisions) {
    const long double big = p.largest, tiny = p.smallest;
    const struct {
      long double a;
      char op;
      long double b;
    } cases[] = {
        {big, '*', 1},     {big, '*', 2},      {big, '+', big},    {big, '/', 0.5L},
        {-big, '-', big},  {big / 2, '*', 2},  {big, '-', big},    {tiny, '*', 0.5L},
        {tiny, '*', tiny}, {tiny, '/', 2},     {tiny, '*', 1},     {tiny, '*', 2},
        {big, '*', tiny},  {3, '/', big},      {1, '/', 0},        {-tiny, '*', 0.25L},
    };
    for (const auto &c : cases) {
      const plisym::Bytes a = bytesOf(p.format, c.a), b = bytesOf(p.format, c.b);
      poke(p.a, a);
      poke(p.b, b);
      const std::string text = std::string(p.a) + " " + c.op + " " + p.b;
      ours.push_back(outcome(text, p.format));
      texts.push_back(text + " (" + hexOf(a) + " " + c.op + " " + hexOf(b) + ")");
      input << "A " << p.format.letter << " " << p.digits << " " << hexOf(a) << " " << c.op << " "
            << hexOf(b) << "\n";
    }
  }
  judge(texts, ours, input.str());
}

} // namespace
