// Code page conversions against iconv, and locale identifiers.
#include "file_test_support.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Runs the iconv program over BYTES and answers its output.
std::string run_iconv(const std::string &arguments, const std::string &bytes) {
  // Input and output pass through files in a fresh folder, so runs do not see each other's data.
  // The result is bytes and not text: UTF-16LE output holds zero bytes, for instance 61 00 for
  // 'a'.
  const std::string dir = file_test::fresh_dir();
  file_test::write_text(dir + "/in", bytes);
  const std::string command =
      "iconv " + arguments + " " + dir + "/in > " + dir + "/out";
  // Only -1, when no child process could be started, counts as a failure here. The exit status of
  // iconv is not looked at, so a bad run shows up in the caller's comparison.
  EXPECT_NE(std::system(command.c_str()), -1);
  return file_test::read_text(dir + "/out");
}

// Writes the low byte first whatever the host's byte order, so 0x20AC becomes AC 20. That matches
// iconv's UTF-16LE, which carries no byte order mark.
std::string utf16_bytes(const std::vector<WCHAR> &units) {
  std::string out;
  for (WCHAR u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

std::vector<WCHAR> to_wide(UINT page, const std::string &bytes,
                           DWORD flags = 0) {
  // The first call has no buffer and only measures. The length is passed explicitly, so no
  // terminating NUL is converted or counted.
  const int n = MultiByteToWideChar(page, flags, bytes.data(),
                                    static_cast<int>(bytes.size()), nullptr, 0);
  std::vector<WCHAR> out(static_cast<size_t>(n));
  // Zero comes from empty input or from an error. Both give an empty vector, and the caller has to
  // tell them apart.
  if (n > 0) {
    // The converting call must produce exactly the count that the measuring call promised.
    EXPECT_EQ(MultiByteToWideChar(page, flags, bytes.data(),
                                  static_cast<int>(bytes.size()), out.data(),
                                  n),
              n);
  }
  return out;
}

// Measures and then converts, like to_wide, with the page's own default character for whatever it
// lacks. Leave USED null for CP_UTF8, for which the Windows API does not accept that argument.
std::string to_bytes(UINT page, const std::vector<WCHAR> &units,
                     BOOL *used = nullptr) {
  const int n =
      WideCharToMultiByte(page, 0, units.data(), static_cast<int>(units.size()),
                          nullptr, 0, nullptr, used);
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(WideCharToMultiByte(page, 0, units.data(),
                                  static_cast<int>(units.size()), out.data(), n,
                                  nullptr, used),
              n);
  }
  return out;
}

// Every byte of the single-byte pages, checked against the iconv program.
TEST(NlsCodePages, SingleBytePagesAgreeWithIconv) {
  std::string all;
  // Starts at 1, so the NUL byte is left out and the string holds 255 bytes.
  for (int b = 1; b < 256; ++b)
    all += static_cast<char>(b);
  for (UINT page : {1252u, 850u, 437u, 1250u, 1251u, 1047u}) {
    SCOPED_TRACE(page);
    // The iconv program knows page 1047 under an IBM name; the others follow the CP pattern, such
    // as CP1252.
    const std::string name =
        page == 1047 ? "IBM1047" : "CP" + std::to_string(page);
    std::vector<WCHAR> ours = to_wide(page, all);
    // iconv -c drops the bytes it cannot map; we give U+FFFD for them.
    std::vector<WCHAR> kept;
    for (WCHAR u : ours)
      if (u != 0xFFFD)
        kept.push_back(u);
    EXPECT_EQ(utf16_bytes(kept),
              run_iconv("-c -f " + name + " -t UTF-16LE", all));
    // And back: every mapped character returns to its byte.
    std::string mapped;
    for (int b = 1; b < 256; ++b) {
      // Bytes are tried one at a time, so only those with a mapping enter the round trip. An
      // unmapped byte would come back as the default character and spoil both checks below.
      const std::string one(1, static_cast<char>(b));
      if (to_wide(page, one)[0] != 0xFFFD)
        mapped += one;
    }
    // Starts as TRUE so that the conversion has to clear it.
    BOOL used = TRUE;
    EXPECT_EQ(to_bytes(page, to_wide(page, mapped), &used), mapped);
    EXPECT_FALSE(used);
  }
}

TEST(NlsCodePages, DoubleByteAndUtf8AgreeWithIconv) {
  // The last sequence, F0 9F 98 80, has four bytes and so lies beyond U+FFFF. It needs two UTF-16
  // units, which makes the round trip cover surrogate pairs.
  const std::string utf8 =
      "Nihongo \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E, "
      "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85 and "
      "\xE2\x82\xAC \xF0\x9F\x98\x80";
  const std::string expected_utf16 = run_iconv("-f UTF-8 -t UTF-16LE", utf8);
  EXPECT_EQ(utf16_bytes(to_wide(CP_UTF8, utf8)), expected_utf16);
  EXPECT_EQ(to_bytes(CP_UTF8, to_wide(CP_UTF8, utf8)), utf8);
  // Shift-JIS text without the euro sign and the emoji, which it lacks.
  const std::string jp_utf8 = utf8.substr(0, utf8.find(" and"));
  const std::string sjis = run_iconv("-f UTF-8 -t CP932", jp_utf8);
  // If iconv gave nothing at all, both sides of the comparisons below would be empty and would
  // agree without testing anything.
  ASSERT_FALSE(sjis.empty());
  EXPECT_EQ(utf16_bytes(to_wide(932, sjis)),
            run_iconv("-f UTF-8 -t UTF-16LE", jp_utf8));
  EXPECT_EQ(to_bytes(932, to_wide(932, sjis)), sjis);
  // What a page lacks becomes the default character.
  BOOL used = FALSE;
  // The euro sign is one UTF-16 unit and the emoji two, yet each becomes a single '?'. A surrogate
  // pair must therefore be replaced as one character.
  EXPECT_EQ(to_bytes(932,
                     to_wide(CP_UTF8, "a\xE2\x82\xAC"
                                      "b\xF0\x9F\x98\x80"
                                      "c"),
                     &used),
            "a?b?c");
  EXPECT_TRUE(used);
  char out[8];
  // Page 1252 has no character 0x4E2D, so the "#" passed by the caller takes its place. Length -1
  // includes the terminator, which makes three bytes: 'x', '#' and NUL.
  const WCHAR chinese[] = {u'x', 0x4E2D, 0};
  EXPECT_EQ(
      WideCharToMultiByte(1252, 0, chinese, -1, out, sizeof out, "#", &used),
      3);
  EXPECT_STREQ(out, "x#");
}

TEST(NlsCodePages, LengthsBuffersAndInvalidInput) {
  WCHAR wide[8];
  // Length -1 converts up to and including the NUL, so "abc" needs 4 units. With an explicit
  // length of 2, as further down, no terminator is added or counted.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, wide, 8), 4);
  EXPECT_EQ(wide[3], 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 2, wide, 8), 2);
  SetLastError(0);
  // Seven units are needed with the NUL and only three are offered. The answer is 0, not the size
  // needed.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abcdef", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Invalid UTF-8.
  const std::string bad = "a\xC3(b\xE2\x82";
  // C3 announces a two-byte sequence but '(' cannot continue it, and E2 82 breaks off before its
  // third byte. With MB_ERR_INVALID_CHARS either is enough to refuse the whole text.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad.data(),
                                static_cast<int>(bad.size()), wide, 8),
            0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  // Without the flag, bad sequences become U+FFFD. C3 must not swallow the '(' after it, which
  // therefore stands at index 2. How many units the cut-off tail yields is left open; only the
  // last one is checked.
  std::vector<WCHAR> replaced = to_wide(CP_UTF8, bad);
  EXPECT_EQ(replaced.front(), u'a');
  EXPECT_EQ(replaced[1], 0xFFFD);
  EXPECT_EQ(replaced[2], u'(');
  EXPECT_EQ(replaced.back(), 0xFFFD);
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  char narrow[2];
  const WCHAR text[] = {u'a', u'b', u'c', 0};
  // The text needs four bytes with its NUL and the buffer has two.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, text, -1, narrow, sizeof narrow,
                                nullptr, nullptr),
            0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// Gives each test an environment without the four locale variables and puts the old values back
// afterwards, so the developer's own locale cannot change a result and no setting leaks into later
// tests.
class NlsLocale : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *name : kNames) {
      const char *value = std::getenv(name);
      // The value "\x01" marks a variable that was not set, which keeps it apart from one that was
      // set but empty. TearDown relies on this mark to choose between unsetenv and setenv.
      saved_.emplace_back(value ? value : "\x01");
      unsetenv(name);
    }
  }
  void TearDown() override {
    // Values are matched to names by index, so saved_ must keep the order of kNames.
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i] == "\x01")
        unsetenv(kNames[i]);
      else
        setenv(kNames[i], saved_[i].c_str(), 1);
    }
  }
  // Null removes the variable, which lets a table row state that it is unset.
  static void set(const char *name, const char *value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  static constexpr const char *kNames[] = {"LC_ALL", "LC_CTYPE", "LC_MESSAGES",
                                           "LANG"};
  std::vector<std::string> saved_;
};

TEST_F(NlsLocale, LanguageIdentifiers) {
  struct Case {
    const char *lc_all, *lc_messages, *lang;
    LANGID user, system;
  };
  // The user language comes from LC_ALL, then LC_MESSAGES, then LANG, while the system language
  // looks at LANG alone. With LC_ALL=de_AT@euro and LANG=en_US this gives 0x0C07 and 0x0409.
  // Suffixes such as ".UTF-8" or "@euro" do not matter. "C" in LC_ALL settles the user language as
  // 0x0409 and does not fall through to de_DE. Unknown names, and no setting at all, give 0x0409
  // too.
  const Case cases[] = {
      {nullptr, nullptr, "de_DE", 0x0407, 0x0407},
      {nullptr, nullptr, "de_DE.ISO-8859-1", 0x0407, 0x0407},
      {nullptr, nullptr, "en_US.UTF-8", 0x0409, 0x0409},
      {"de_AT@euro", nullptr, "en_US", 0x0C07, 0x0409},
      {nullptr, "fr_CA.UTF-8", "de_DE", 0x0C0C, 0x0407},
      {"", "ja_JP.SJIS", "", 0x0411, 0x0409},
      {nullptr, nullptr, "es", 0x0C0A, 0x0C0A},
      {nullptr, nullptr, "zh_TW.BIG5", 0x0404, 0x0404},
      {"C", nullptr, "de_DE", 0x0409, 0x0407},
      {nullptr, nullptr, "POSIX", 0x0409, 0x0409},
      {nullptr, nullptr, "xx_YY", 0x0409, 0x0409},
      {nullptr, nullptr, nullptr, 0x0409, 0x0409},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.lc_all ? c.lc_all : "-") << " "
                                    << (c.lc_messages ? c.lc_messages : "-")
                                    << " " << (c.lang ? c.lang : "-"));
    set("LC_ALL", c.lc_all);
    set("LC_MESSAGES", c.lc_messages);
    set("LANG", c.lang);
    EXPECT_EQ(GetUserDefaultLangID(), c.user);
    EXPECT_EQ(GetSystemDefaultLangID(), c.system);
    // A locale identifier with the default sort order has zero in its upper word, so it equals the
    // language identifier.
    EXPECT_EQ(GetUserDefaultLCID(), c.user);
  }
}

TEST_F(NlsLocale, CodePagesFollowTheLocale) {
  struct Case {
    const char *lc_all, *lang;
    UINT acp, oemcp;
    bool dbcs;
  };
  // LC_ALL again goes before LANG. UTF-8 gives 65001 for both pages. With ISO 8859-1 the ANSI page
  // is 1252 either way, but the OEM page depends on the locale: 850 for de_DE and 437 for en_US. A
  // name without an encoding, like ja_JP, falls back to the page of its language.
  const Case cases[] = {
      {"C", nullptr, 1252, 437, false},
      {nullptr, "en_US.UTF-8", 65001, 65001, false},
      {"de_DE.ISO-8859-1", "en_US.UTF-8", 1252, 850, false},
      {nullptr, "en_US.iso88591", 1252, 437, false},
      {nullptr, "ja_JP.SJIS", 932, 932, true},
      {nullptr, "ja_JP", 932, 932, true},
      {nullptr, "ru_RU.KOI8-R", 1251, 866, false},
      {nullptr, "zh_CN.GB18030", 936, 936, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.lc_all ? c.lc_all : "-") << " " << c.lang);
    set("LC_ALL", c.lc_all);
    set("LANG", c.lang);
    EXPECT_EQ(GetACP(), c.acp);
    EXPECT_EQ(GetOEMCP(), c.oemcp);
    // Byte 0x81 starts a pair in pages 932 and 936 but not in the others of the table. The
    // comparison with FALSE turns the BOOL, which may be any nonzero value, into a bool.
    EXPECT_EQ(IsDBCSLeadByte(0x81) != FALSE, c.dbcs);
    EXPECT_FALSE(IsDBCSLeadByte('A'));
  }
  CPINFO info{};
  ASSERT_TRUE(GetCPInfo(932, &info));
  EXPECT_EQ(info.MaxCharSize, 2u);
  // LeadByte holds pairs of first and last byte, closed by two zeros: 0x81 to 0x9F and 0xE0 to
  // 0xFC.
  const BYTE ranges[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
  EXPECT_EQ(std::memcmp(info.LeadByte, ranges, sizeof ranges), 0);
  ASSERT_TRUE(GetCPInfo(1252, &info));
  EXPECT_EQ(info.MaxCharSize, 1u);
  EXPECT_EQ(info.LeadByte[0], 0);
  EXPECT_EQ(info.DefaultChar[0], '?');
  EXPECT_FALSE(GetCPInfo(12345, &info));
}

} // namespace
