// The byte form of the profile's values: written bytes against literal
// dumps, round trips, and damaged or short files.
#include "settings/profile_stream.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Checks the profile's read and write functions in both directions: written values are compared
// with literal bytes, and files made with store() show how short or damaged input fails. file_
// lies in a directory named after the running test. Where a test looks at the file afterwards, the
// output stream sits in a block of its own, because the bytes are sure to be in the file only once
// the stream is destroyed.
class ProfileStreams : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("profile-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = (dir_ / "p.bin").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  Bytes contents() const {
    std::ifstream in(file_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void store(const Bytes &bytes) const {
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  fs::path dir_;
  std::string file_;
};

TEST_F(ProfileStreams, ValuesHaveTheirByteForm) {
  {
    ProfileOutputStream out(file_);
    ASSERT_TRUE(out.good());
    writeProfileString(out, IString(""));
    writeProfileString(out, IString("abc"));
    writeProfileColor(out, IColor(0xFF, 0, 0));
    writeProfileRect(out, IRectangle(IPoint(10, 20), IPoint(300, 500)));
    writeProfileLong(out, -2);
    writeProfileULong(out, static_cast<unsigned char>(0xAB));
    writeProfileShort(out, static_cast<std::uint16_t>(0x1234));
    writeProfileByte(out, 7);
    writeProfileShortText(out, "xy");
    writeProfileFloat(out, 1.0f);
  }
  // The 49 bytes hold no type marks and no padding. Numbers go low byte first: 300 is 0x012C, so
  // 2C 01 00 00, and 1.0f is 0x3F800000. Text has its length in front and no closing zero, with
  // four bytes of length for a string and two for a short text.
  const Bytes expected = {0,    0,    0,    0,                       // ""
                          3,    0,    0,    0,    'a',  'b', 'c',    // "abc"
                          0xFF, 0,    0,                             // red
                          10,   0,    0,    0,    20,   0,   0,   0, // first corner
                          0x2C, 1,    0,    0,    0xF4, 1,   0,   0, // 300, 500
                          0xFE, 0xFF, 0xFF, 0xFF,                    // -2
                          0xAB, 0,    0,    0,                       // flag widened
                          0x34, 0x12,                                // short
                          7,                                         // byte
                          2,    0,    'x',  'y',                     // short text
                          0,    0,    0x80, 0x3F};                   // 1.0f
  EXPECT_EQ(contents(), expected);
}

TEST_F(ProfileStreams, ValuesReadBackEqual) {
  IFont font("Helvetica", 12);
  font.setItalic().setStrikeout();
  {
    ProfileOutputStream out(file_);
    writeProfileLong(out, std::int32_t{-70000});
    writeProfileLong(out, 0x7FFFFFFFL);
    writeProfileULong(out, 0xA55A0193u);
    writeProfileULong(out, true);
    writeProfileFloat(out, 2.5f);
    writeProfileShort(out, std::int16_t{-3});
    // The length 3 is given because a plain literal would end at the zero byte. The check below
    // uses data() with length() for the same reason.
    writeProfileString(out, IString(std::string("a\0b", 3)));
    writeProfileShortText(out, "short text");
    writeProfilePoint(out, IPoint(-5, 6));
    writeProfileRect(out, IRectangle(IPoint(1, 2), IPoint(3, 4)));
    writeProfileColor(out, IColor(1, 2, 3));
    writeProfileFont(out, font);
  }
  // The file carries no types, so the reads must come in the order of the writes and with the
  // matching kinds.
  ProfileInputStream in(file_);
  ASSERT_TRUE(in.good());
  std::int32_t signedWord = 0;
  long identifier = 0;
  std::uint32_t unsignedWord = 0;
  bool flag = false;
  float real = 0;
  std::int16_t half = 0;
  IString text;
  // Room for the longest short text, 255 bytes, and its closing zero.
  char buffer[256] = "";
  IPoint point;
  IRectangle rect;
  IColor color;
  IFont readFont;
  readProfileLong(in, signedWord);
  readProfileLong(in, identifier);
  readProfileULong(in, unsignedWord);
  readProfileULong(in, flag);
  readProfileFloat(in, real);
  readProfileShort(in, half);
  readProfileString(in, text);
  readProfileShortText(in, buffer);
  readProfilePoint(in, point);
  readProfileRect(in, rect);
  readProfileColor(in, color);
  readProfileFont(in, readFont);
  EXPECT_TRUE(in.good());
  EXPECT_EQ(signedWord, -70000);
  EXPECT_EQ(identifier, 0x7FFFFFFFL);
  EXPECT_EQ(unsignedWord, 0xA55A0193u);
  EXPECT_TRUE(flag);
  EXPECT_EQ(real, 2.5f);
  EXPECT_EQ(half, -3);
  EXPECT_EQ(std::string(text.data(), text.length()), std::string("a\0b", 3));
  EXPECT_STREQ(buffer, "short text");
  EXPECT_EQ(point, IPoint(-5, 6));
  EXPECT_EQ(rect, IRectangle(IPoint(1, 2), IPoint(3, 4)));
  EXPECT_EQ(color, IColor(1, 2, 3));
  EXPECT_EQ(readFont, font);
  // Nothing left over: the readers together took as many bytes as the writers made.
  EXPECT_EQ(in.bytesLeft(), 0u);
}

TEST_F(ProfileStreams, EmptyStringKeepsTheTarget) {
  store({0, 0, 0, 0});
  ProfileInputStream in(file_);
  IString text("kept");
  // A length of zero leaves the target as it was, so a caller that wants an empty text must clear
  // its string before the read.
  readProfileString(in, text);
  EXPECT_TRUE(in.good());
  EXPECT_STREQ(text.data(), "kept");
}

TEST_F(ProfileStreams, DamagedLengthsReadNothing) {
  struct Case {
    const char *name;
    Bytes file;
    bool shortText;
  };
  // Lengths are checked against what the file still holds: 3 is refused with two bytes left. A
  // short text also has a limit of 255, and 00 01 is 256, which a 256-byte buffer could not hold
  // with its closing zero.
  const Case cases[] = {
      {"string beyond the file", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}, false},
      {"string one byte short", {3, 0, 0, 0, 'a', 'b'}, false},
      {"short text over 255", {0x00, 0x01, 'a'}, true},
      {"short text beyond the file", {5, 0, 'a'}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    store(c.file);
    ProfileInputStream in(file_);
    if (c.shortText) {
      char buffer[256];
      // Filled so that an empty result can only come from the reader, which closes the buffer at
      // its start even when it fails. A string target keeps its old text instead.
      std::memset(buffer, 'z', sizeof buffer);
      readProfileShortText(in, buffer);
      EXPECT_STREQ(buffer, "");
    } else {
      IString text("kept");
      readProfileString(in, text);
      EXPECT_STREQ(text.data(), "kept");
    }
    EXPECT_TRUE(in.fail());
    // Every later read does nothing.
    std::int32_t word = 42;
    readProfileLong(in, word);
    EXPECT_EQ(word, 42);
  }
}

TEST_F(ProfileStreams, ReadPastTheEndFailsAndStops) {
  store({1, 0, 0, 0, 9, 9});
  ProfileInputStream in(file_);
  std::int32_t first = 0, second = 0;
  readProfileLong(in, first);
  EXPECT_TRUE(in.good());
  // Only two bytes are left for a four-byte word.
  readProfileLong(in, second);
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(in.fail());
  EXPECT_TRUE(in.eof());
}

TEST_F(ProfileStreams, MissingFileFailsAtConstruction) {
  ProfileInputStream in((dir_ / "none").string());
  EXPECT_TRUE(in.fail());
  // The parent directories do not exist and the stream does not make them; nor does the write on
  // the failed stream.
  ProfileOutputStream out((dir_ / "no" / "such" / "dir").string());
  EXPECT_TRUE(out.fail());
  writeProfileLong(out, 1);
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(ProfileStreams, OutputEmptiesAnExistingFile) {
  // If the file were opened without being cut, 99 of these bytes would stay behind the one
  // written.
  store(Bytes(100, 0x55));
  {
    ProfileOutputStream out(file_);
    writeProfileByte(out, 1);
  }
  EXPECT_EQ(contents(), Bytes{1});
}

TEST_F(ProfileStreams, FullDeviceStopsEveryLaterWrite) {
  // This device opens like a file but refuses data for lack of space, so the failure shows only
  // when the stream passes its buffer on.
  ProfileOutputStream out("/dev/full");
  ASSERT_TRUE(out.good());
  // More than the stream's buffer, so the device is reached.
  const IString big(std::string(1 << 20, 'x'));
  writeProfileString(out, big);
  EXPECT_TRUE(out.fail());
  EXPECT_TRUE(out.eof());
  const auto state = out.rdstate();
  writeProfileLong(out, 1);
  writeProfileString(out, IString("more"));
  EXPECT_EQ(out.rdstate(), state);
}

} // namespace
