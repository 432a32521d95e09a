// The data of character and string literal tokens: escapes, wide units, counted strings.
#include "fe/fe_token.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orx::fe;

namespace {

struct Decoded {
  std::string data;
  bool pascal = false;
  orx::pp::PpLiteralMessages messages;
};

Decoded decode(std::string_view spelling, FeLiteralOptions options = {}) {
  Decoded d;
  d.data = feStringLiteralData(spelling, options, &d.pascal, d.messages);
  return d;
}

std::string units(std::initializer_list<unsigned> us, bool bigEndian = false) {
  std::string out;
  for (unsigned u : us) {
    const char lo = static_cast<char>(u & 0xff), hi = static_cast<char>(u >> 8);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// Sets the environment's locale for one test (the code pages follow it).
class LocaleScope {
public:
  explicit LocaleScope(const char *name) {
    if (const char *old = std::getenv("LC_ALL"))
      old_ = old;
    setenv("LC_ALL", name, 1);
  }
  ~LocaleScope() { setenv("LC_ALL", old_.c_str(), 1); }

private:
  std::string old_ = "C";
};

} // namespace

TEST(FeLiteralDataTest, NarrowEscapesAndBytes) {
  struct Case {
    const char *spelling;
    std::string data;
    std::vector<int> messages;
  } cases[] = {
      {"\"a\\tb\\n\"", "a\tb\n", {}},
      {"\"\\101\\x42\\0z\"", std::string("AB\0z", 4), {}},
      {"\"\\x1FF\"", "\xff", {20}},
      {"\"\\q\"", "q", {}},
      {"\"\xc3\xa9\"", "\xc3\xa9", {}}, // bytes copied as written
      {"\"\"", "", {}},
  };
  for (const Case &c : cases) {
    Decoded d = decode(c.spelling);
    EXPECT_EQ(d.data, c.data) << c.spelling;
    std::vector<int> numbers;
    for (auto &m : d.messages)
      numbers.push_back(m.first);
    EXPECT_EQ(numbers, c.messages) << c.spelling;
    EXPECT_FALSE(d.pascal);
  }
}

TEST(FeLiteralDataTest, WideUnitsWithoutMultibyteTakeOneBytePerCharacter) {
  EXPECT_EQ(decode("L\"ab\"").data, units({'a', 'b'}));
  EXPECT_EQ(decode("L\"\\x1234\\377\"").data, units({0x1234, 0xff}));
  EXPECT_EQ(decode("L\"\xc3\xa9\"").data, units({0xc3, 0xa9}));
  Decoded big = decode("L\"\\x12345\"");
  EXPECT_EQ(big.data, units({0x2345}));
  ASSERT_EQ(big.messages.size(), 1u);
  EXPECT_EQ(big.messages[0].first, 20);
  FeLiteralOptions be;
  be.bigEndian = true;
  EXPECT_EQ(decode("L\"a\\x1234\"", be).data, units({'a', 0x1234}, true));
  // wide literals are never counted
  FeLiteralOptions counted;
  counted.countedStrings = true;
  Decoded w = decode("L\"\\pab\"", counted);
  EXPECT_FALSE(w.pascal);
  EXPECT_EQ(w.data, units({'p', 'a', 'b'}));
}

TEST(FeLiteralDataTest, WideUnitsFromTheAnsiCodePage) {
  FeLiteralOptions mb;
  mb.multibyte = true;
  {
    LocaleScope utf8("en_US.UTF-8");
    // e acute, the euro sign and a CJK character: one unit each
    Decoded d = decode("L\"\xc3\xa9\xe2\x82\xac\xe4\xb8\xad!\"", mb);
    EXPECT_EQ(d.data, units({0xe9, 0x20ac, 0x4e2d, '!'}));
    EXPECT_TRUE(d.messages.empty());
    // narrow literals keep the bytes
    EXPECT_EQ(decode("\"\xe2\x82\xac\"", mb).data, "\xe2\x82\xac");
    // a byte that starts no character stands for itself and cannot be converted back
    Decoded bad = decode("L\"\xff"
                         "a\"",
                         mb);
    EXPECT_EQ(bad.data, units({0xff, 'a'}));
    ASSERT_EQ(bad.messages.size(), 1u);
    EXPECT_EQ(bad.messages[0], (std::pair<int, std::string>{46, "255"}));
  }
  {
    LocaleScope latin("de_DE.ISO-8859-1");
    Decoded d = decode("L\"\xe9\"", mb);
    EXPECT_EQ(d.data, units({0xe9}));
    EXPECT_TRUE(d.messages.empty());
  }
  {
    LocaleScope cp1252("C"); // code page 1252: 0x80 is the euro sign
    EXPECT_EQ(decode("L\"\x80\"", mb).data, units({0x20ac}));
  }
}

TEST(FeLiteralDataTest, CountedStrings) {
  FeLiteralOptions counted;
  counted.countedStrings = true;
  Decoded d = decode("\"\\pab\\n\"", counted);
  EXPECT_TRUE(d.pascal);
  EXPECT_EQ(d.data, "\003ab\n");
  Decoded empty = decode("\"\\p\"", counted);
  EXPECT_TRUE(empty.pascal);
  EXPECT_EQ(empty.data, std::string(1, '\0'));
  Decoded exact = decode("\"\\p" + std::string(255, 'x') + "\"", counted);
  EXPECT_TRUE(exact.messages.empty());
  EXPECT_EQ(static_cast<unsigned char>(exact.data[0]), 255);
  EXPECT_EQ(exact.data.size(), 256u);
  Decoded over = decode("\"\\p" + std::string(256, 'x') + "\"", counted);
  ASSERT_EQ(over.messages.size(), 1u);
  EXPECT_EQ(over.messages[0].first, 81);
  EXPECT_EQ(over.data, std::string(1, '\xff') + std::string(255, 'x'));
  // \p later in the literal is no count
  Decoded later = decode("\"a\\pb\"", counted);
  EXPECT_FALSE(later.pascal);
  EXPECT_EQ(later.data, "apb");
}

namespace {

// What iconv makes of BYTES in CODESET as UTF-16LE.
std::string iconvUtf16(const std::string &bytes, const char *codeset) {
  const char *dir = std::getenv("ORX_TEST_TMPDIR");
  std::string templ = std::string(dir ? dir : "/tmp") + "/fe_literal_XXXXXX";
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0)
    return "<no temporary file>";
  FILE *f = fdopen(fd, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  const std::string cmd = std::string("iconv -f ") + codeset + " -t UTF-16LE " + name.data();
  FILE *p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  const int rc = pclose(p);
  std::remove(name.data());
  return rc == 0 ? out : "<iconv failed>";
}

} // namespace

TEST(FeLiteralDataTest, DoubleByteCodePageAgreesWithIconv) {
  // hiragana a, then a character whose trail byte is a backslash, then ASCII
  const std::string text = "\x82\xa0\x95\x5c"
                           "ab\x83\x5c";
  FeLiteralOptions mb;
  mb.multibyte = true;
  LocaleScope sjis("ja_JP.SJIS");
  Decoded d = decode("L\"" + text + "\"", mb);
  EXPECT_EQ(d.data, iconvUtf16(text, "CP932"));
  EXPECT_EQ(d.data.size(), 10u);
  EXPECT_TRUE(d.messages.empty());
  // the narrow form keeps the bytes whole: the trail backslash is no escape
  EXPECT_EQ(decode("\"" + text + "\"", mb).data, text);
}

TEST(FeLiteralDataTest, WideCharacterConstantsFromTheAnsiCodePage) {
  FeLiteralOptions mb;
  mb.multibyte = true;
  LocaleScope utf8("en_US.UTF-8");
  struct Case {
    const char *spelling;
    int64_t value;
    std::vector<int> messages;
  } cases[] = {
      {"L'\xe2\x82\xac'", 0x20ac, {}}, // one character of three bytes
      {"L'\\x41'", 0x41, {}},          // an escape
      {"L'\"'", '"', {}},              // a double quote is a plain character here
      {"L'a\xc3\xa9'", 0xe9, {61}},    // two characters: the last one
      {"L''", 0, {1}},                 // none
      {"L'\\x12345'", 0x2345, {20}},   // beyond 16 bits
  };
  for (const Case &c : cases) {
    orx::pp::PpLiteralMessages messages;
    EXPECT_EQ(feWideCharValue(c.spelling, mb, messages), c.value) << c.spelling;
    std::vector<int> numbers;
    for (auto &m : messages)
      numbers.push_back(m.first);
    EXPECT_EQ(numbers, c.messages) << c.spelling;
  }
}
