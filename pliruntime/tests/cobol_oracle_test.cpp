// Packed decimal moves and arithmetic against GnuCOBOL: one generated COBOL
// program per batch DISPLAYs the raw bytes of its COMP-3 results.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace plitest;

namespace {

enum class Op { Move, Add, Subtract, Multiply, Divide };

struct Operand {
  int precision;
  int scale;
  std::string text; // "-123.45"
};

struct Case {
  Op op;
  Operand a, b;
  int result_precision;
  int result_scale;
};

std::string random_value(std::mt19937 &rng, int precision, int scale) {
  std::uniform_int_distribution<int> digit(0, 9), count(0, precision), coin(0, 1);
  int n = count(rng);
  std::string digits;
  for (int i = 0; i < n; ++i)
    digits += static_cast<char>('0' + digit(rng));
  digits.insert(0, static_cast<size_t>(precision - n), '0');
  std::string text = coin(rng) ? "-" : "";
  text += digits.substr(0, static_cast<size_t>(precision - scale));
  if (text.empty() || text == "-")
    text += "0";
  if (scale > 0)
    text += "." + digits.substr(static_cast<size_t>(precision - scale));
  return text;
}

std::string picture(int precision, int scale) {
  std::string pic = "S";
  if (precision - scale > 0)
    pic += "9(" + std::to_string(precision - scale) + ")";
  if (scale > 0)
    pic += "V9(" + std::to_string(scale) + ")";
  return pic;
}

bool is_zero(const std::string &text) {
  for (char c : text)
    if (c >= '1' && c <= '9')
      return false;
  return true;
}

std::vector<Case> make_cases(unsigned seed, int per_kind) {
  std::mt19937 rng(seed);
  std::vector<Case> cases;
  auto odd = [&](int lo, int hi) {
    int p = std::uniform_int_distribution<int>(lo, hi)(rng);
    return p | 1;
  };
  for (int i = 0; i < per_kind; ++i) {
    int p1 = std::uniform_int_distribution<int>(1, 31)(rng);
    int q1 = std::uniform_int_distribution<int>(0, p1)(rng);
    int p2 = std::uniform_int_distribution<int>(1, 31)(rng);
    int q2 = std::uniform_int_distribution<int>(0, p2)(rng);
    cases.push_back({Op::Move, {p1, q1, random_value(rng, p1, q1)}, {}, p2, q2});
  }
  for (int i = 0; i < per_kind; ++i) {
    int pa = odd(1, 29), pb = odd(1, 29);
    int q = std::uniform_int_distribution<int>(0, std::min(pa, pb))(rng);
    int pmax = std::max(pa, pb);
    int pr = std::uniform_int_distribution<int>(0, 1)(rng) ? pmax : pmax + 2;
    Op op = i % 2 ? Op::Add : Op::Subtract;
    cases.push_back(
        {op, {pa, q, random_value(rng, pa, q)}, {pb, q, random_value(rng, pb, q)}, pr, q});
  }
  for (int i = 0; i < per_kind; ++i) {
    int pa = odd(1, 15), pb = odd(1, 15);
    int qa = std::uniform_int_distribution<int>(0, pa)(rng);
    int qb = std::uniform_int_distribution<int>(0, pb)(rng);
    cases.push_back({Op::Multiply,
                     {pa, qa, random_value(rng, pa, qa)},
                     {pb, qb, random_value(rng, pb, qb)},
                     pa + pb,
                     qa + qb});
  }
  for (int i = 0; i < per_kind; ++i) {
    int pa = odd(1, 31), pb = odd(1, 31);
    Operand b{pb, 0, random_value(rng, pb, 0)};
    if (is_zero(b.text))
      b.text = "7";
    cases.push_back({Op::Divide, {pa, 0, random_value(rng, pa, 0)}, b, pa, 0});
  }
  return cases;
}

std::string cobol_literal(const std::string &text) { return text; }

std::string program(const std::vector<Case> &cases) {
  std::ostringstream s;
  s << "IDENTIFICATION DIVISION.\nPROGRAM-ID. BATCH.\nDATA DIVISION.\nWORKING-STORAGE SECTION.\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case &c = cases[i];
    s << "01 A" << i << " PIC " << picture(c.a.precision, c.a.scale) << " COMP-3 VALUE "
      << cobol_literal(c.a.text) << ".\n";
    if (c.op != Op::Move)
      s << "01 B" << i << " PIC " << picture(c.b.precision, c.b.scale) << " COMP-3 VALUE "
        << cobol_literal(c.b.text) << ".\n";
    s << "01 R" << i << " PIC " << picture(c.result_precision, c.result_scale) << " COMP-3.\n";
    s << "01 X" << i << " REDEFINES R" << i << " PIC X(" << c.result_precision / 2 + 1 << ").\n";
  }
  s << "PROCEDURE DIVISION.\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case &c = cases[i];
    switch (c.op) {
    case Op::Move:
      s << "    MOVE A" << i << " TO R" << i << ".\n";
      break;
    case Op::Add:
      s << "    COMPUTE R" << i << " = A" << i << " + B" << i << ".\n";
      break;
    case Op::Subtract:
      s << "    COMPUTE R" << i << " = A" << i << " - B" << i << ".\n";
      break;
    case Op::Multiply:
      s << "    COMPUTE R" << i << " = A" << i << " * B" << i << ".\n";
      break;
    case Op::Divide:
      s << "    COMPUTE R" << i << " = A" << i << " / B" << i << ".\n";
      break;
    }
    s << "    DISPLAY X" << i << ".\n";
  }
  s << "    STOP RUN.\n";
  return s.str();
}

Bytes ours(const Case &c, bool &negative_zero) {
  Bytes a = pack(c.a.text, c.a.precision, c.a.scale);
  Bytes r(static_cast<size_t>(c.result_precision / 2 + 1), 0xEE);
  switch (c.op) {
  case Op::Move: {
    PLI_DESCRIPTOR sd = fixedDec(c.a.precision, c.a.scale);
    PLI_DESCRIPTOR td = fixedDec(c.result_precision, c.result_scale, PLI_FLAG_NO_SIZE);
    ORXPCKDD(a.data(), &sd, r.data(), &td);
    break;
  }
  case Op::Add:
  case Op::Subtract:
  case Op::Multiply:
  case Op::Divide: {
    Bytes b = pack(c.b.text, c.b.precision, c.b.scale);
    auto entry = c.op == Op::Add        ? ORXPXDAD
                 : c.op == Op::Subtract ? ORXPXDSD
                 : c.op == Op::Multiply ? ORXPXDMD
                                        : ORXPXDDD;
    entry(a.data(), c.a.precision, b.data(), c.b.precision, r.data(), c.result_precision);
    break;
  }
  }
  bool zero = true;
  for (size_t i = 0; i < r.size(); ++i)
    if ((i + 1 < r.size() ? r[i] : (r[i] >> 4)) != 0)
      zero = false;
  negative_zero = zero && (r.back() & 0xF) == 0xD;
  return r;
}

const char *op_name(Op op) {
  switch (op) {
  case Op::Move:
    return "MOVE";
  case Op::Add:
    return "+";
  case Op::Subtract:
    return "-";
  case Op::Multiply:
    return "*";
  case Op::Divide:
    return "/";
  }
  return "?";
}

TEST(CobolOracle, CheckedExamples) {
  Bytes r(3);
  ORXPXDAD(pack("999", 3).data(), 3, pack("1", 1).data(), 1, r.data(), 5);
  EXPECT_EQ(hex(r), "01 00 0C");
  std::vector<Case> fixed = {
      {Op::Add, {3, 0, "999"}, {1, 0, "1"}, 5, 0},
      {Op::Add, {3, 0, "999"}, {1, 0, "1"}, 3, 0},
      {Op::Move, {5, 2, "123.45"}, {}, 5, 1},
  };
  Bytes out = runCobol(program(fixed));
  EXPECT_EQ(hex(out.data(), out.size()), "01 00 0C 0A 00 0C 0A 01 23 4C 0A");
}

TEST(CobolOracle, RandomBatchesAgree) {
  for (unsigned seed : {11u}) {
    std::vector<Case> cases = make_cases(seed, 200);
    Bytes out = runCobol(program(cases));
    size_t pos = 0;
    int compared = 0, failures = 0;
    for (const Case &c : cases) {
      size_t n = static_cast<size_t>(c.result_precision / 2 + 1);
      ASSERT_LE(pos + n + 1, out.size()) << "COBOL output too short";
      Bytes theirs(out.begin() + static_cast<long>(pos), out.begin() + static_cast<long>(pos + n));
      ASSERT_EQ(out[pos + n], 0x0A);
      pos += n + 1;
      bool negative_zero = false;
      Bytes mine = ours(c, negative_zero);
      if (negative_zero)
        continue;
      ++compared;
      if (mine != theirs && ++failures <= 10)
        ADD_FAILURE() << c.a.text << " (" << c.a.precision << "," << c.a.scale << ") "
                      << op_name(c.op) << " " << c.b.text << " (" << c.b.precision << ","
                      << c.b.scale << ") -> (" << c.result_precision << "," << c.result_scale
                      << "): ours " << hex(mine) << ", COBOL " << hex(theirs);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(compared, 600);
  }
}

} // namespace
