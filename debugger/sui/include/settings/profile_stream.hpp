// The binary streams of the profile and the settings file, and the byte form
// of every value they hold: little-endian integers, counted texts, points,
// rectangles, colours and fonts, with no padding between values.
//
// No operation reports an error itself: the stream's state tells. Once a
// write or a read fails, every later one on that stream does nothing.
#pragma once

#include "icolor.hpp"
#include "ifont.hpp"
#include "istring.hpp"
#include "iwindow.hpp"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

class ProfileInputStream : public std::ifstream {
public:
  // Opens FILE_NAME for binary reading; fail state when it cannot.
  explicit ProfileInputStream(const std::string &fileName);
  // The bytes between the read position and the end of the file (0 once the
  // stream failed).
  std::uint64_t bytesLeft();

private:
  std::uint64_t size_ = 0;
};

class ProfileOutputStream : public std::ofstream {
public:
  // Opens FILE_NAME for binary writing, emptied or created; fail state when
  // it cannot.
  explicit ProfileOutputStream(const std::string &fileName);
};

ProfileInputStream &readProfileLong(ProfileInputStream &stream, std::int32_t &value);
// Pointer-sized identifiers: four bytes, sign-extended.
ProfileInputStream &readProfileLong(ProfileInputStream &stream, long &value);
ProfileInputStream &readProfileULong(ProfileInputStream &stream, std::uint32_t &value);
ProfileInputStream &readProfileULong(ProfileInputStream &stream, unsigned long &value);
// A one-byte flag widened to four bytes: the low byte is stored.
ProfileInputStream &readProfileULong(ProfileInputStream &stream, unsigned char &value);
ProfileInputStream &readProfileULong(ProfileInputStream &stream, bool &value);
ProfileInputStream &readProfileFloat(ProfileInputStream &stream, float &value);
ProfileInputStream &readProfileShort(ProfileInputStream &stream, std::int16_t &value);
ProfileInputStream &readProfileShort(ProfileInputStream &stream, std::uint16_t &value);
ProfileInputStream &readProfileByte(ProfileInputStream &stream, unsigned char &value);
// A length of 0 leaves VALUE as it was; a length beyond the end of the file
// reads nothing and fails the stream.
ProfileInputStream &readProfileString(ProfileInputStream &stream, IString &value);
ProfileInputStream &readProfileString(ProfileInputStream &stream, std::string &value);
// Into BUFFER of CAPACITY bytes, zero-ended. A stored length that does not
// fit (a damaged file) leaves an empty text and fails the stream.
ProfileInputStream &readProfileShortText(ProfileInputStream &stream, char *buffer,
                                         std::size_t capacity);
template <std::size_t N>
ProfileInputStream &readProfileShortText(ProfileInputStream &stream, char (&buffer)[N]) {
  return readProfileShortText(stream, buffer, N);
}
ProfileInputStream &readProfilePoint(ProfileInputStream &stream, IPoint &value);
ProfileInputStream &readProfileRect(ProfileInputStream &stream, IRectangle &value);
ProfileInputStream &readProfileColor(ProfileInputStream &stream, IColor &value);
ProfileInputStream &readProfileFont(ProfileInputStream &stream, IFont &value);

ProfileOutputStream &writeProfileLong(ProfileOutputStream &stream, std::int32_t value);
ProfileOutputStream &writeProfileLong(ProfileOutputStream &stream, long value);
ProfileOutputStream &writeProfileULong(ProfileOutputStream &stream, std::uint32_t value);
ProfileOutputStream &writeProfileULong(ProfileOutputStream &stream, unsigned long value);
ProfileOutputStream &writeProfileULong(ProfileOutputStream &stream, unsigned char value);
ProfileOutputStream &writeProfileULong(ProfileOutputStream &stream, bool value);
ProfileOutputStream &writeProfileFloat(ProfileOutputStream &stream, float value);
ProfileOutputStream &writeProfileShort(ProfileOutputStream &stream, std::int16_t value);
ProfileOutputStream &writeProfileShort(ProfileOutputStream &stream, std::uint16_t value);
ProfileOutputStream &writeProfileByte(ProfileOutputStream &stream, unsigned char value);
ProfileOutputStream &writeProfileString(ProfileOutputStream &stream, const IString &value);
// A zero-ended TEXT; texts of 65536 bytes and more are cut to 65535.
ProfileOutputStream &writeProfileShortText(ProfileOutputStream &stream, const char *text);
ProfileOutputStream &writeProfilePoint(ProfileOutputStream &stream, const IPoint &value);
ProfileOutputStream &writeProfileRect(ProfileOutputStream &stream, const IRectangle &value);
ProfileOutputStream &writeProfileColor(ProfileOutputStream &stream, const IColor &value);
ProfileOutputStream &writeProfileFont(ProfileOutputStream &stream, const IFont &value);
