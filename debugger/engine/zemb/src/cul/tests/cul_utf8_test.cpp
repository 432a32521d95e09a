/*
 * Checks the UTF-8 routines against Python's codec and against hand-made cases. Python_Oracle runs
 * a script once and keeps its answers in tables, which the character tests walk in the same order
 * as the script produced them. The text tests cover in-place, counted and IString conversion,
 * including what a failure leaves behind. Results 0, 1 and 2 in the tables stand for success,
 * invalid input and a character too wide for Latin-1.
 */
#include "cul/cul_utf8.hpp"

#include <istring.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs python3 once; its answers are the oracle for the character routines.
struct Python_Oracle {
  std::vector<std::string> encoded; // hex of chr(c).encode('utf-8','surrogatepass')
  // Row a, column b: the answer for a pair is at a * 256 + b.
  std::string two_byte;             // '1' where bytes (a, b) decode to one character
  std::string three_byte;           // the same for (0xE0 + i, b, c)
  // Stays false unless the script ran and gave complete output, so tests fail with a clear message
  // before they index into empty tables.
  bool ok = false;

  Python_Oracle() {
    const char *script =
        "import sys\n"
        "out = sys.stdout\n"
        "for c in range(65536):\n"
        "    out.write(chr(c).encode('utf-8', 'surrogatepass').hex() + '\\n')\n"
        "def one(b):\n"
        "    try:\n"
        "        return '1' if len(b.decode('utf-8')) == 1 else '0'\n"
        "    except UnicodeDecodeError:\n"
        "        return '0'\n"
        "out.write(''.join(one(bytes([a, b])) for a in range(256) for b in range(256)) + '\\n')\n"
        "out.write(''.join(one(bytes([a, b, c])) for a in range(0xE0, 0xF0)\n"
        "                  for b in range(256) for c in range(256)) + '\\n')\n";
    // The script travels in an environment variable, so the shell does not interpret its quotes
    // and backslashes. It must be set before popen, as the child inherits the environment at its
    // start.
    std::string command = "python3 -c \"$ORX_UTF8_ORACLE\"";
    ::setenv("ORX_UTF8_ORACLE", script, 1);
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
      return;
    std::vector<std::string> lines;
    std::string line;
    int ch;
    // Read by character because the lines differ vastly in length: a few hex digits for an
    // encoding, but 65536 and 1048576 characters for the two tables.
    while ((ch = std::fgetc(pipe)) != EOF) {
      if (ch == '\n') {
        lines.push_back(std::move(line));
        // A moved-from string has unspecified contents, so it is emptied before it is used again.
        line.clear();
      } else {
        line += char(ch);
      }
    }
    // Expects a clean exit and one line per 16-bit character plus the two tables.
    ok = ::pclose(pipe) == 0 && lines.size() == 65536 + 2;
    if (!ok)
      return;
    // Taken from the end backwards, so the three-byte table, written last, comes off first.
    three_byte = std::move(lines.back());
    lines.pop_back();
    two_byte = std::move(lines.back());
    lines.pop_back();
    encoded = std::move(lines);
  }
};

const Python_Oracle &oracle() {
  // Built on first use and then shared, so Python starts once for all tests.
  static Python_Oracle o;
  return o;
}

std::string to_hex(const uint8_t *b, int n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += d[b[i] >> 4];
    s += d[b[i] & 15];
  }
  return s;
}

TEST(Utf8_Char, EncodeEveryCharacterLikePython) {
  const Python_Oracle &o = oracle();
  ASSERT_TRUE(o.ok) << "python3 oracle failed";
  // Surrogates are included: the encoder treats them as ordinary values, and the script uses
  // surrogatepass to match.
  for (uint32_t c = 0; c < 65536; ++c) {
    uint8_t out[4];
    int n = utf8_encode_char(out, uint16_t(c));
    ASSERT_EQ(to_hex(out, n), o.encoded[c]) << "character " << c;
  }
  EXPECT_EQ(utf8_encode_char(nullptr, 0x41), 0);
}

TEST(Utf8_Char, DecodeAcceptsWhatPythonAccepts) {
  const Python_Oracle &o = oracle();
  ASSERT_TRUE(o.ok) << "python3 oracle failed";
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t b = 0; b < 256; ++b) {
      uint8_t in[2] = {uint8_t(a), uint8_t(b)};
      uint16_t ch = 0xDEAD;
      int used = utf8_decode_char(&ch, in, 2);
      bool python_one = o.two_byte[a * 256 + b] == '1';
      bool ours_two = used == 2;
      // A lead below 0x80 is a one-byte character; python then sees two characters.
      ASSERT_EQ(ours_two, python_one) << std::hex << a << " " << b;
      if (ours_two) {
        ASSERT_EQ(ch, ((a & 0x1F) << 6) | (b & 0x3F));
      }
    }
  }
  // Advances in step with the three loops, which nest as in the script, so no index has to be
  // calculated.
  size_t k = 0;
  for (uint32_t a = 0xE0; a < 0xF0; ++a) {
    for (uint32_t b = 0; b < 256; ++b) {
      for (uint32_t c = 0; c < 256; ++c, ++k) {
        uint8_t in[3] = {uint8_t(a), uint8_t(b), uint8_t(c)};
        uint16_t ch = 0;
        int used = utf8_decode_char(&ch, in, 3);
        // Python's strict decoder refuses U+D800 to U+DFFF, the sequences ED A0 80 to ED BF BF,
        // while utf8_decode_char accepts them.
        bool surrogate = a == 0xED && b >= 0xA0 && b <= 0xBF && c >= 0x80 && c <= 0xBF;
        bool expected = o.three_byte[k] == '1' || surrogate;
        ASSERT_EQ(used == 3, expected) << std::hex << a << " " << b << " " << c;
        if (used == 3) {
          ASSERT_EQ(ch, ((a & 0x0F) << 12) | ((b & 0x3F) << 6) | (c & 0x3F));
        } else {
          // A lead from E0 to EF announces three bytes, so the answer is 3 or -1 and never a
          // shorter length.
          ASSERT_EQ(used, -1);
        }
      }
    }
  }
}

TEST(Utf8_Char, DecodeEdgeCases) {
  // The available count is separate from the byte vector, so a case can hold back bytes that
  // exist. Overlong cases sit just below the limit of their length: F0 8F BF BF would be U+FFFF,
  // which fits in three bytes.
  struct Case {
    std::vector<uint8_t> in;
    uint32_t available;
    int result;
    uint16_t ch;
  } cases[] = {
      {{0x41}, 1, 1, 0x41},
      {{0x41}, 0, -1, 0},
      {{0xC3, 0xA9}, 2, 2, 0xE9},
      {{0xC3, 0xA9}, 1, -1, 0},                             // continuation not available
      {{0xC0, 0x80}, 2, -1, 0},                             // overlong NUL
      {{0xE0, 0x80, 0x80}, 3, -1, 0},                       // overlong
      {{0xF0, 0x90, 0x80, 0x80}, 4, 4, 0x0000},             // U+10000, low 16 bits
      {{0xF0, 0x8F, 0xBF, 0xBF}, 4, -1, 0},                 // overlong 4-byte
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, 5, 5, 0x0000},       // 0x200000
      {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, 6, 6, 0x0000}, // 0x4000000
      {{0xFC, 0x83, 0xBF, 0xBF, 0xBF, 0xBF}, 6, -1, 0},     // overlong 6-byte
      {{0x80}, 1, -1, 0},
      {{0xFE}, 1, -1, 0},
      {{0xFF}, 1, -1, 0},
  };
  for (const Case &c : cases) {
    uint16_t ch = 0;
    EXPECT_EQ(utf8_decode_char(&ch, c.in.data(), c.available), c.result) << to_hex(c.in.data(), 1);
    // The character is compared only after success, as a failed decode does not store one.
    if (c.result > 0) {
      EXPECT_EQ(ch, c.ch);
    }
  }
  uint16_t ch;
  // Null input answers 0, which differs from the -1 for zero available bytes.
  EXPECT_EQ(utf8_decode_char(&ch, nullptr, 3), 0);
}

TEST(Utf8_Text, InPlaceConversion) {
  // F0 90 81 81 is U+10041, whose low 16 bits are 0x41. It must count as too wide, which shows
  // that the width is judged on the full value.
  struct Case {
    std::string in;
    int result;
    std::string out; // checked when the result is 0
  } cases[] = {
      {"plain ascii", 0, "plain ascii"},
      {"caf\xC3\xA9!", 0, "caf\xE9!"},
      {"\xC3\xA9", 0, "\xE9"},
      {"a\xC0\x80", 1, ""},
      {"x\xE2\x82\xAC", 2, ""},
      {"end\xC3", 1, ""},
      {"\xF0\x90\x81\x81", 2, ""}, // U+10041 is not 'A'
      {"", 0, ""},
  };
  for (const Case &c : cases) {
    // The routine writes into its argument and looks for a terminator, so each case gets its own
    // mutable, terminated copy.
    std::vector<char> buffer(c.in.begin(), c.in.end());
    buffer.push_back('\0');
    EXPECT_EQ(utf8_to_latin1_in_place(buffer.data()), c.result) << c.in;
    if (c.result == 0) {
      EXPECT_EQ(std::string(buffer.data()), c.out);
    }
  }
}

// Counted narrowing: a failure anywhere leaves every byte and the length as they were.
TEST(Utf8_Text, CountedNarrowing) {
  // Some failing cases start with convertible characters, such as C3 A9 before C4 80; a conversion
  // that stopped midway would have changed those bytes already. The embedded zero shows that the
  // count, not a terminator, ends the text.
  struct Case {
    std::string in;
    int result;
    std::string out;
  } cases[] = {
      {"plain", UTF8_OK, "plain"},
      {"", UTF8_OK, ""},
      {"\xC3\xA9", UTF8_OK, "\xE9"},
      {std::string("a\0\xC3\xBF", 4), UTF8_OK, std::string("a\0\xFF", 3)},
      {"\xC3\x28", UTF8_INVALID, "\xC3\x28"},
      {"\xC4\x80", UTF8_TOO_WIDE, "\xC4\x80"},
      {"A\xC3\xA9\xC4\x80", UTF8_TOO_WIDE, "A\xC3\xA9\xC4\x80"},
      {"x\xC3\xA9\xC3", UTF8_INVALID, "x\xC3\xA9\xC3"},
      {"\xC0\x80", UTF8_INVALID, "\xC0\x80"},
  };
  for (const Case &c : cases) {
    // The extra characters lie directly behind the counted part and would reveal a write past it.
    std::string buffer = c.in + "tail";
    uint32_t length = uint32_t(c.in.size());
    EXPECT_EQ(utf8_narrow_counted(buffer.data(), length), c.result) << c.in;
    // Length is updated by the call: C3 A9 shrinks from 2 to 1, while a failure keeps the original
    // count and bytes.
    EXPECT_EQ(buffer.substr(0, length), c.out) << c.in;
    EXPECT_EQ(buffer.substr(c.in.size()), "tail") << "nothing past the count is touched";
  }
  uint32_t length = 3;
  EXPECT_EQ(utf8_narrow_counted(nullptr, length), UTF8_OK);
}

TEST(Utf8_Text, StringConversionsAndEscapes) {
  struct Case {
    std::string in;
    bool escape;
    int result;
    std::string out; // checked when the result is 0
  } cases[] = {
      {"plain", false, 0, "plain"},
      {"plain", true, 0, "plain"},
      {"\xC3\xA9t\xC3\xA9", false, 0, "\xE9t\xE9"},
      {"\xE2\x82\xAC", false, 2, ""},
      {"\xE2\x82\xAC", true, 0, "\\u20AC"},
      {"a\xC3\xA9\xE2\x82\xAC"
       "b\xEF\xBF\xBF",
       true, 0, "a\xE9\\u20ACb\\uFFFF"},
      {"\xE2\x82\xAC\xC3", true, 1, ""},
      {"\xC0\x80", true, 1, ""},
      {std::string("n\0\xC3\xA9", 4), false, 0, std::string("n\0\xE9", 3)},
  };
  for (const Case &c : cases) {
    IString text(c.in);
    EXPECT_EQ(utf8_to_latin1(text, c.escape), c.result) << c.in;
    if (c.result == 0) {
      EXPECT_EQ(text.str(), c.out) << c.in;
    }
  }
}

TEST(Utf8_Text, Latin1ToUtf8) {
  IString ascii("nothing to do");
  EXPECT_EQ(latin1_to_utf8(ascii), 0);
  EXPECT_EQ(ascii.str(), "nothing to do");
  IString e9("\xE9");
  EXPECT_EQ(latin1_to_utf8(e9), 0);
  EXPECT_EQ(e9.str(), "\xC3\xA9");
  // FF becomes C3 BF and 80 becomes C2 80, so four bytes grow to six; converting back must restore
  // the original four.
  IString mixed(std::string("a\xFF\x80z", 4));
  latin1_to_utf8(mixed);
  EXPECT_EQ(mixed.str(), "a\xC3\xBF\xC2\x80z");
  EXPECT_EQ(utf8_to_latin1(mixed, false), 0);
  EXPECT_EQ(mixed.str(), "a\xFF\x80z");
}

} // namespace
