// Seeded pairs of FIXED DECIMAL(p,q) variables: each A op B evaluates to the
// exact value truncated to the result's scale (a Python model over fractions),
// and a result too long for its precision or a zero divisor answers 33.
#include "names_fixture.hpp"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

plisym::Bytes packed(long long v, int p) {
  const size_t n = static_cast<size_t>(p + 2) / 2;
  plisym::Bytes out(n, 0);
  unsigned long long m = v < 0 ? -static_cast<unsigned long long>(v) : v;
  out[n - 1] = v < 0 ? 0x0D : 0x0C;
  for (size_t nibble = 1; nibble < out.size() * 2; ++nibble, m /= 10) {
    const size_t byte = out.size() - 1 - nibble / 2;
    out[byte] |= static_cast<uint8_t>((m % 10) << (nibble % 2 == 0 ? 0 : 4));
  }
  return out;
}

std::string unpacked(const uint8_t *bytes, int p) {
  const size_t n = static_cast<size_t>(p + 2) / 2;
  std::string digits;
  for (size_t i = 0; i < n; ++i) {
    digits += static_cast<char>('0' + (bytes[i] >> 4));
    if (i + 1 < n)
      digits += static_cast<char>('0' + (bytes[i] & 15));
  }
  const bool negative = (bytes[n - 1] & 15) == 0x0D || (bytes[n - 1] & 15) == 0x0B;
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos)
    return "0";
  return (negative ? "-" : "") + digits.substr(first);
}

class ValueOracle : public Names {};

TEST_F(ValueOracle, FixedDecimalPairs) {
  std::mt19937 random(36123u);
  const char *ops[] = {"+", "-", "*", "/"};
  std::ostringstream input;
  std::vector<std::string> ours;
  std::vector<std::string> texts;
  for (int i = 0; i < 400; ++i) {
    int p[2], q[2];
    long long v[2];
    for (int k = 0; k < 2; ++k) {
      p[k] = 1 + static_cast<int>(random() % 15);
      q[k] = static_cast<int>(random() % (p[k] + 1));
      long long limit = 1;
      for (int d = 0; d < p[k]; ++d)
        limit *= 10;
      v[k] = static_cast<long long>(random() % limit) * (random() % 2 ? -1 : 1);
      if (random() % 10 == 0)
        v[k] = 0;
    }
    const int op = 1 + static_cast<int>(random() % 4);
    load("DCL A FIXED DEC(" + std::to_string(p[0]) + "," + std::to_string(q[0]) +
         "); DCL B FIXED DEC(" + std::to_string(p[1]) + "," + std::to_string(q[1]) + ");");
    poke("A", packed(v[0], p[0]));
    poke("B", packed(v[1], p[1]));
    const std::string text = std::string("A ") + ops[op - 1] + " B";
    EXP_OPERAND result{};
    const uint16_t code = evaluate(text, &result);
    int pr = 31, qr = 0;
    if (code == 32) {
      pr = result.type->arith.precision;
      qr = int(result.type->arith.scale) - 128;
      ours.push_back(unpacked(static_cast<const uint8_t *>(result.data), pr));
    } else {
      ours.push_back("code " + std::to_string(code));
    }
    texts.push_back(std::to_string(v[0]) + "/" + std::to_string(q[0]) + " " + ops[op - 1] + " " +
                    std::to_string(v[1]) + "/" + std::to_string(q[1]));
    input << v[0] << " " << q[0] << " " << v[1] << " " << q[1] << " " << op << " " << pr << " "
          << qr << "\n";
  }
  char path[] = "/tmp/value_oracle_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(path) << input.str();
  const std::string command = "/usr/bin/python3 " VALUE_ORACLE " < " + std::string(path);
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> model;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string t(line);
    if (!t.empty() && t.back() == '\n')
      t.pop_back();
    model.push_back(t == "overflow" || t == "zerodivide" ? "code 33" : t);
  }
  EXPECT_EQ(pclose(pipe), 0);
  std::remove(path);
  ASSERT_EQ(model.size(), ours.size());
  // Both outcomes occur among the seeded pairs.
  EXPECT_NE(std::count(model.begin(), model.end(), "code 33"), 0);
  EXPECT_GT(
      std::count_if(model.begin(), model.end(), [](const std::string &m) { return m.size() > 4; }),
      100);
  int mismatches = 0;
  for (size_t i = 0; i < ours.size() && mismatches < 10; ++i)
    if (ours[i] != model[i]) {
      ++mismatches;
      ADD_FAILURE() << texts[i] << ": ours " << ours[i] << ", model " << model[i];
    }
}

} // namespace
