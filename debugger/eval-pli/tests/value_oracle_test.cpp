// Seeded pairs of FIXED DECIMAL(p,q) and FIXED BINARY(p,q) variables under
// both binary rules: each A op B evaluates to the exact value truncated to the
// result's scale (a Python model over fractions), a result too long for its
// precision or storage or a zero divisor answers 33, and each relation holds
// as the exact values compare.
#include "names_fixture.hpp"
#include "result_types.hpp"
#include "stored_values.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using storedvalues::binaryBytes;
using storedvalues::binaryValue;
using storedvalues::packed;
using storedvalues::unpacked;

// Runs a model over its input lines; "code 33" for the failures it names.
std::vector<std::string> model(const std::string &input, const char *script = VALUE_ORACLE) {
  std::vector<std::string> out;
  std::string path = (std::filesystem::temp_directory_path() / "value_oracle_XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd < 0)
    return out;
  close(fd);
  std::ofstream(path) << input;
  const std::string command = std::string("/usr/bin/python3 ") + script + " < " + path;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe != nullptr) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      std::string t(line);
      if (!t.empty() && t.back() == '\n')
        t.pop_back();
      out.push_back(t == "overflow" || t == "underflow" || t == "zerodivide" ? "code 33" : t);
    }
    EXPECT_EQ(pclose(pipe), 0);
  }
  std::remove(path.c_str());
  return out;
}

class ValueOracle : public Names {
protected:
  struct Operand {
    int base, p, q; // base 0 binary, 1 decimal
    long long v;
  };
  Operand seeded(int base) {
    Operand o{base, 0, 0, 0};
    o.p = base ? 1 + static_cast<int>(random_() % 15) : 1 + static_cast<int>(random_() % 31);
    o.q = static_cast<int>(random_() % (std::min(o.p, 15) + 1));
    const long long limit = base ? static_cast<long long>(std::pow(10.0, o.p)) : 1ll << o.p;
    o.v = static_cast<long long>(random_() % static_cast<unsigned long long>(limit));
    if (random_() % 2)
      o.v = -o.v;
    if (random_() % 10 == 0)
      o.v = 0;
    return o;
  }
  static std::string declaration(const char *name, const Operand &o) {
    return std::string("DCL ") + name + (o.base ? " FIXED DEC(" : " FIXED BIN(") +
           std::to_string(o.p) + "," + std::to_string(o.q) + ");";
  }
  // pairs seeded pairs of the given bases (-1: either), each with one
  // arithmetic operator and one relation, against the model.
  void run(int pairs, int base_a, int base_b) {
    const char *ops[] = {"+", "-", "*", "/", "=", "^=", "<", ">", "<=", ">="};
    std::ostringstream input;
    std::vector<std::string> ours, texts;
    int binary_results = 0;
    for (int i = 0; i < pairs; ++i) {
      const Operand a = seeded(base_a >= 0 ? base_a : static_cast<int>(random_() % 2));
      const Operand b = seeded(base_b >= 0 ? base_b : static_cast<int>(random_() % 2));
      const uint8_t options = random_() % 2 ? 0x20 : 0x00; // both binary rules
      load(declaration("A", a) + declaration("B", b), options);
      poke("A", a.base ? packed(a.v, a.p) : binaryBytes(a.v, a.p));
      poke("B", b.base ? packed(b.v, b.p) : binaryBytes(b.v, b.p));
      const std::string line = std::to_string(a.base) + " " + std::to_string(a.v) + " " +
                               std::to_string(a.q) + " " + std::to_string(b.base) + " " +
                               std::to_string(b.v) + " " + std::to_string(b.q) + " ";
      const std::string what = declaration("A", a) + declaration("B", b) +
                               " A=" + std::to_string(a.v) + " B=" + std::to_string(b.v) +
                               (options ? " binary rules: " : ": ");
      const int op = 1 + static_cast<int>(random_() % 4);
      // The types the operands are converted to and the result's, as derived
      // (the derivation has its own oracle).
      PLI_DESCRIPTOR ta, tb, ca, cb, tr;
      std::memcpy(ta.bytes, program_->symbol("A").type, 8);
      std::memcpy(tb.bytes, program_->symbol("B").type, 8);
      arithmeticRules().binary_rule = options != 0;
      ORXQDEDC(&ca, &cb, &ta, &tb);
      RESULT_TYPE(&tr, &ca, op, &cb);
      // The run time converts FIXED BINARY to FIXED DECIMAL through its extended
      // float: beyond 18 digits the decimal form is not exact.
      auto inexact = [](const PLI_DESCRIPTOR &from, const PLI_DESCRIPTOR &to) {
        return from.arith.type == t_fixed_bin && to.arith.type == t_fixed_dec &&
               to.arith.precision > 18;
      };
      if (inexact(ta, ca) || inexact(tb, cb)) {
        --i;
        continue;
      }
      const std::string converted = " " + std::to_string(ca.arith.type == t_fixed_dec) + " " +
                                    std::to_string(int(ca.arith.scale) - 128) + " " +
                                    std::to_string(ca.arith.precision) + " " +
                                    std::to_string(cb.arith.type == t_fixed_dec) + " " +
                                    std::to_string(int(cb.arith.scale) - 128) + " " +
                                    std::to_string(cb.arith.precision) + "\n";
      EXP_OPERAND result{};
      const uint16_t code = evaluate(std::string("A ") + ops[op - 1] + " B", &result);
      const int kr = tr.arith.type == t_fixed_dec, pr = tr.arith.precision,
                qr = int(tr.arith.scale) - 128;
      binary_results += kr == 0;
      if (code != 32) {
        ours.push_back("code " + std::to_string(code));
      } else if (std::memcmp(result.type->bytes, tr.bytes, 4) != 0) {
        ours.push_back("another result type");
      } else {
        const auto *data = static_cast<const uint8_t *>(result.data);
        ours.push_back(kr ? unpacked(data, pr) : binaryValue(data, pr));
      }
      texts.push_back(what + "A " + ops[op - 1] + " B");
      input << line << op << " " << kr << " " << pr << " " << qr << converted;
      // A relation, answered by the model as the exact difference's sign.
      const int rel = 5 + static_cast<int>(random_() % 6);
      const uint16_t holds = test(std::string("A ") + ops[rel - 1] + " B");
      ours.push_back(holds == 8 ? "1" : holds == 9 ? "0" : "code " + std::to_string(holds));
      texts.push_back(what + "A " + ops[rel - 1] + " B");
      input << line << "2 1 80 40" << converted;
      relations_.push_back(rel);
    }
    std::vector<std::string> expected = model(input.str());
    ASSERT_EQ(expected.size(), ours.size());
    for (size_t i = 1; i < expected.size(); i += 2) {
      if (expected[i] == "code 33") {
        expected[i] = "code 11"; // the test of a failed comparison
        continue;
      }
      const int difference = expected[i] == "0" ? 0 : expected[i][0] == '-' ? -1 : 1;
      const bool holds[] = {difference == 0, difference != 0, difference<0, difference> 0,
                            difference <= 0, difference >= 0};
      expected[i] = holds[relations_[i / 2] - 5] ? "1" : "0";
    }
    relations_.clear();
    // Both outcomes occur among the seeded pairs.
    EXPECT_NE(std::count(expected.begin(), expected.end(), "code 33"), 0);
    EXPECT_GT(std::count_if(expected.begin(), expected.end(),
                            [](const std::string &m) { return m.size() > 4; }),
              pairs / 4);
    if (base_a == 0 && base_b == 0) {
      EXPECT_GT(binary_results, pairs / 4);
    }
    int mismatches = 0;
    for (size_t i = 0; i < ours.size() && mismatches < 10; ++i)
      if (ours[i] != expected[i]) {
        ++mismatches;
        ADD_FAILURE() << texts[i] << ": ours " << ours[i] << ", model " << expected[i];
      }
  }
  std::mt19937 random_{36123u};
  std::vector<int> relations_;
};

TEST_F(ValueOracle, FixedDecimalPairs) { run(1500, 1, 1); }

TEST_F(ValueOracle, FixedBinaryPairs) { run(2000, 0, 0); }

TEST_F(ValueOracle, MixedPairs) { run(1500, -1, -1); }

// FLOAT BINARY(53) operands: the result is the IEEE double Python computes;
// one past the range is refused (OVERFLOW), one below the smallest normal
// value too (UNDERFLOW).
TEST_F(ValueOracle, FloatLongPairs) {
  load("DCL A FLOAT BIN(53); DCL B FLOAT BIN(53);");
  const char *ops[] = {"+", "-", "*", "/"};
  std::ostringstream input;
  std::vector<std::string> ours, texts;
  auto seeded = [&] {
    // Any sign and mantissa; exponents that reach overflow now and then.
    const uint64_t bits = (uint64_t{random_()} << 32 | random_()) & 0x800FFFFFFFFFFFFFull;
    const uint64_t exponent =
        random_() % 8 == 0 ? 1023 + 1000 + random_() % 23 : 1023 - 60 + random_() % 120;
    uint64_t v = bits | exponent << 52;
    if (random_() % 12 == 0)
      v = 0;
    plisym::Bytes b(8);
    for (int i = 0; i < 8; ++i)
      b[i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  for (int i = 0; i < 1000; ++i) {
    const plisym::Bytes a = seeded();
    const plisym::Bytes b = seeded();
    const int op = 1 + static_cast<int>(random_() % 4);
    poke("A", a);
    poke("B", b);
    EXP_OPERAND result{};
    const uint16_t code = evaluate(std::string("A ") + ops[op - 1] + " B", &result);
    if (code != 32)
      ours.push_back("code " + std::to_string(code));
    else if (result.type->arith.type != t_float || result.type->arith.flags != 0x02)
      ours.push_back("another result type");
    else
      ours.push_back(hexOf(result.data, 8));
    texts.push_back(hexOf(a.data(), 8) + " " + ops[op - 1] + " " + hexOf(b.data(), 8));
    input << hexOf(a.data(), 8) << " " << hexOf(b.data(), 8) << " " << op << "\n";
  }
  const std::vector<std::string> expected = model(input.str(), FLOAT_ORACLE);
  ASSERT_EQ(expected.size(), ours.size());
  // Results out of range occur among the seeded pairs.
  EXPECT_NE(std::count(expected.begin(), expected.end(), "code 33"), 0);
  int mismatches = 0;
  for (size_t i = 0; i < ours.size() && mismatches < 10; ++i)
    if (ours[i] != expected[i]) {
      ++mismatches;
      ADD_FAILURE() << texts[i] << ": ours " << ours[i] << ", model " << expected[i];
    }
}

} // namespace
