// HEX built-ins: plain, grouped and typed output.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace plitest;

namespace {

// The buffer is filled with '#', which is neither a hexadecimal digit nor a separator used here,
// so the first one left marks the end of the output. Output has to stay below 80 characters.
std::string typed(const void *v, int32_t n, PLI_DESCRIPTOR d, const char *sep) {
  char out[80];
  std::memset(out, '#', sizeof out);
  ORXPBCHY(v, n, out, pliHexDigitPairs, &d, sep);
  std::string s(out, sizeof out);
  return s.substr(0, s.find('#'));
}

TEST(HexBuiltins, Table) {
  const uint8_t b[] = {0x0A, 0xFF};
  // Two digits per byte and no terminator, so four characters are exactly enough.
  char out[4];
  ORXPBCHX(b, 2, out, pliHexDigitPairs);
  EXPECT_EQ(std::string(out, 4), "0AFF");
  const uint8_t nine[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Nine bytes give 18 digits, and a separator after every four bytes adds two: 20 characters.
  char grouped[20];
  ORXPBCHZ(nine, 9, grouped, pliHexDigitPairs, "-");
  EXPECT_EQ(std::string(grouped, 20), "01020304-05060708-09");
  // Typed output shows the value with its most significant byte first, whatever the storage order.
  // The native integer and the REVERSED one below therefore give the same digits.
  int32_t one = 1;
  EXPECT_EQ(typed(&one, 4, fixedBin(31), nullptr), "00000001");
  const uint8_t big[] = {0, 0, 0, 1};
  EXPECT_EQ(typed(big, 4, fixedBin(31, 0, PLI_FLAG_REVERSED), nullptr), "00000001");
  double d = 1.0;
  EXPECT_EQ(typed(&d, 8, floatDesc(FloatFormat::Long), nullptr), "3FF0000000000000");
  EXPECT_EQ(typed(&d, 8, floatDesc(FloatFormat::Long), "-"), "3FF00000-00000000");
  // The 10 value bytes come first, highest byte leading, and the 6 bytes of padding follow as 12
  // zeros.
  uint8_t ext[16] = {};
  long double e = 1.0L;
  std::memcpy(ext, &e, 10);
  EXPECT_EQ(typed(ext, 16, floatDesc(FloatFormat::Extended), nullptr),
            "3FFF8000000000000000" + std::string(12, '0'));
  Bytes v = varying("abc");
  PLI_DESCRIPTOR cv{};
  cv.arith.type = 10;
  // The five bytes are a length of two bytes, shown as the number 0003, and the characters in
  // storage order.
  EXPECT_EQ(typed(v.data(), 5, cv, nullptr), "0003616263");
  int16_t c[2] = {1, 2};
  // Each part of a complex value is turned round on its own, and the separator stands between the
  // parts even though they have only two bytes each.
  EXPECT_EQ(typed(c, 4, fixedBin(15, 0, PLI_FLAG_COMPLEX), "-"), "00010002");
  Bytes packed = pack("-12", 3);
  // Packed digits are already stored in reading order: 012 and the sign D.
  EXPECT_EQ(typed(packed.data(), 2, fixedDec(3), nullptr), "012D");
}

TEST(HexBuiltins, ImagesAgreeWithPythonStruct) {
  const char *s = std::getenv("ORX_TEST_SEED");
  int seed = s ? std::atoi(s) : 6619;
  std::mt19937_64 rng(seed);
  // The script packs each number big-endian, which is the digit order of typed output.
  std::string script = "import struct,sys\nfor line in sys.stdin:\n    k, x = line.split()\n"
                       "    print(struct.pack('>d' if k == 'd' else '>f', float.fromhex(x)).hex()"
                       ".upper())\n";
  std::string path = (std::filesystem::temp_directory_path() / "pli_hex_XXXXXX").string();
  // mkstemp replaces the six X in place, so path holds the real name from here on.
  int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  std::string input;
  std::vector<std::string> mine;
  for (int k = 0; k < 500; ++k) {
    uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, 8);
    // Random bits can form an infinity or a NaN, whose text would not bring back the same bits.
    if (!std::isfinite(x))
      x = 1.5;
    // Dividing a 32-bit integer by 1024 keeps the value within 2^21, so it always fits a short;
    // struct.pack refuses one that is too large.
    float f = static_cast<float>(static_cast<double>(static_cast<int32_t>(bits)) / 1024);
    char text[64];
    // The long goes before the short, the same order in which the two images are stored for the
    // comparison by position.
    std::snprintf(text, sizeof text, "d %a\nf %a\n", x, static_cast<double>(f));
    input += text;
    mine.push_back(typed(&x, 8, floatDesc(FloatFormat::Long), nullptr));
    mine.push_back(typed(&f, 4, floatDesc(FloatFormat::Short), nullptr));
  }
  ASSERT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(fd);
  std::string script_path = std::string(path) + ".py";
  FILE *sp = std::fopen(script_path.c_str(), "w");
  ASSERT_NE(sp, nullptr);
  std::fputs(script.c_str(), sp);
  std::fclose(sp);
  std::string cmd = "python3 " + script_path + " < " + path;
  FILE *p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[64];
  size_t k = 0;
  while (std::fgets(line, sizeof line, p) != nullptr && k < mine.size()) {
    std::string want(line);
    // If only line ends were read, npos + 1 wraps to 0 and the whole string is erased.
    want.erase(want.find_last_not_of("\r\n") + 1);
    EXPECT_EQ(mine[k], want) << "seed " << seed << " case " << k;
    ++k;
  }
  EXPECT_EQ(pclose(p), 0);
  // Without this check a script that stopped early would pass with the lines it had printed.
  EXPECT_EQ(k, mine.size());
  std::remove(path.c_str());
  std::remove(script_path.c_str());
}

} // namespace
