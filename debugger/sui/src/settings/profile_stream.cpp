// The byte form of the profile's values (see profile_stream.hpp).
#include "settings/profile_stream.hpp"

#include <bit>
#include <cstring>
#include <vector>

// Values are copied byte for byte between memory and file with no swapping, so a big-endian host
// would read each multi-byte number reversed.
static_assert(std::endian::native == std::endian::little,
              "profile values are stored in the host's little-endian order");

namespace {

// Every failure leaves end-of-file and fail set, so later calls skip.
void failStream(std::ios &stream) { stream.setstate(std::ios::eofbit | std::ios::failbit); }

// Does nothing on a stream that is no longer good, so callers can write a whole record and look at
// the state once at the end.
ProfileOutputStream &putBytes(ProfileOutputStream &stream, const void *bytes, std::size_t count) {
  if (!stream.good())
    return stream;
  stream.write(static_cast<const char *>(bytes), static_cast<std::streamsize>(count));
  if (!stream.good())
    failStream(stream);
  return stream;
}

// Reads COUNT bytes into BYTES; on a short read the bytes that came are kept.
ProfileInputStream &getBytes(ProfileInputStream &stream, void *bytes, std::size_t count) {
  // Reading up to exactly the last byte leaves the stream good; end-of-file is set only when a
  // read asks for more than is there.
  if (!stream.good())
    return stream;
  stream.read(static_cast<char *>(bytes), static_cast<std::streamsize>(count));
  if (!stream.good())
    failStream(stream);
  return stream;
}

// The size of T is the size in the file, so T must have a fixed width and be plain data. After a
// short read the value may be half replaced: 5 becomes 0x0201 if only the bytes 01 02 arrive.
template <typename T> ProfileInputStream &getValue(ProfileInputStream &stream, T &value) {
  return getBytes(stream, &value, sizeof value);
}
template <typename T> ProfileOutputStream &putValue(ProfileOutputStream &stream, T value) {
  return putBytes(stream, &value, sizeof value);
}

} // namespace

// Measures the file once by seeking to its end and back. That size is what bytesLeft() later
// checks stored lengths against, so it must be known before the first value is read.
ProfileInputStream::ProfileInputStream(const std::string &fileName)
    : std::ifstream(fileName, std::ios::in | std::ios::binary) {
  if (!is_open()) {
    setstate(std::ios::failbit);
    return;
  }
  seekg(0, std::ios::end);
  const auto end = tellg();
  seekg(0, std::ios::beg);
  // tellg() gives -1 on failure. It is tested before the cast, which would turn it into an
  // enormous size.
  if (end < 0 || !good()) {
    failStream(*this);
    return;
  }
  size_ = static_cast<std::uint64_t>(end);
}

// Gives 0 for a stream that has failed, so a length check made against it rejects any length above
// zero. The read position is not moved.
std::uint64_t ProfileInputStream::bytesLeft() {
  if (!good())
    return 0;
  const auto position = tellg();
  if (position < 0)
    return 0;
  const auto at = static_cast<std::uint64_t>(position);
  return at < size_ ? size_ - at : 0;
}

// Truncates an existing file at once, so the old profile's content is gone before the first value
// is written.
ProfileOutputStream::ProfileOutputStream(const std::string &fileName)
    : std::ofstream(fileName, std::ios::out | std::ios::binary | std::ios::trunc) {
  if (!is_open())
    setstate(std::ios::failbit);
}

ProfileInputStream &readProfileLong(ProfileInputStream &stream, std::int32_t &value) {
  return getValue(stream, value);
}

ProfileInputStream &readProfileLong(ProfileInputStream &stream, long &value) {
  // Goes through a 32-bit word so that the file form does not depend on the width of long. The
  // word starts as the present value, which is put back when the read is skipped.
  std::int32_t word = static_cast<std::int32_t>(value);
  getValue(stream, word);
  value = word;
  return stream;
}

ProfileInputStream &readProfileULong(ProfileInputStream &stream, std::uint32_t &value) {
  return getValue(stream, value);
}

ProfileInputStream &readProfileULong(ProfileInputStream &stream, unsigned long &value) {
  std::uint32_t word = static_cast<std::uint32_t>(value);
  getValue(stream, word);
  value = word;
  return stream;
}

ProfileInputStream &readProfileULong(ProfileInputStream &stream, unsigned char &value) {
  // A byte takes a full 4-byte word in the file. Only the low 8 bits are kept, so 0x1FF reads as
  // 0xFF, and value changes only if the whole word arrived.
  std::uint32_t word = value;
  if (getValue(stream, word))
    value = static_cast<unsigned char>(word & 0xFF);
  return stream;
}

ProfileInputStream &readProfileULong(ProfileInputStream &stream, bool &value) {
  // Uses the unsigned char overload, so a failed read gives the old flag back. The matching writer
  // stores 1 or 0.
  unsigned char flag = value ? 1 : 0;
  readProfileULong(stream, flag);
  value = flag != 0;
  return stream;
}

ProfileInputStream &readProfileFloat(ProfileInputStream &stream, float &value) {
  return getValue(stream, value);
}

ProfileInputStream &readProfileShort(ProfileInputStream &stream, std::int16_t &value) {
  return getValue(stream, value);
}

ProfileInputStream &readProfileShort(ProfileInputStream &stream, std::uint16_t &value) {
  return getValue(stream, value);
}

// One byte in the file, unlike the unsigned char overload of readProfileULong(), which takes four.
// The two are not interchangeable.
ProfileInputStream &readProfileByte(ProfileInputStream &stream, unsigned char &value) {
  return getValue(stream, value);
}

// The form is a 4-byte length and then the characters, with no terminator. A length of zero, or
// any failure, leaves value as it was, so a caller can put a fallback in it beforehand.
ProfileInputStream &readProfileString(ProfileInputStream &stream, IString &value) {
  std::uint32_t length = 0;
  if (!getValue(stream, length) || length == 0)
    return stream;
  // A damaged length never sizes a buffer beyond what the file still holds.
  if (length > stream.bytesLeft()) {
    failStream(stream);
    return stream;
  }
  // Reads into a separate buffer so that a short read cannot leave half a text in value.
  std::string text(length, '\0');
  if (getBytes(stream, text.data(), length))
    value = IString(std::move(text));
  return stream;
}

ProfileInputStream &readProfileString(ProfileInputStream &stream, std::string &value) {
  // Starts from the present text, so the rule that an empty or failed read keeps the old value
  // holds here too.
  IString text(value);
  readProfileString(stream, text);
  value = text.str();
  return stream;
}

// Reads a text with a 2-byte length into a fixed buffer. Whenever capacity is not zero the buffer
// ends up terminated, and it holds an empty text after any failure.
ProfileInputStream &readProfileShortText(ProfileInputStream &stream, char *buffer,
                                         std::size_t capacity) {
  if (capacity == 0)
    return stream;
  std::uint16_t length = 0;
  if (!getValue(stream, length)) {
    buffer[0] = '\0';
    return stream;
  }
  // Equal to capacity is already too long, because the terminator needs a place: a buffer of 32
  // takes at most 31 characters. Such a text is not cut short; the stream is failed.
  if (length >= capacity || length > stream.bytesLeft()) {
    buffer[0] = '\0';
    failStream(stream);
    return stream;
  }
  getBytes(stream, buffer, length);
  // After a short read the terminator goes to the front and hides the characters that did arrive.
  buffer[stream ? length : 0] = '\0';
  return stream;
}

ProfileInputStream &readProfilePoint(ProfileInputStream &stream, IPoint &value) {
  // The coordinates start from the present point, so those that a failed stream does not deliver
  // keep their old values.
  long x = value.x(), y = value.y();
  readProfileLong(stream, x);
  readProfileLong(stream, y);
  value = IPoint(x, y);
  return stream;
}

// Minimum corner first, then maximum, as writeProfileRect() stores them: four 4-byte words, 16
// bytes.
ProfileInputStream &readProfileRect(ProfileInputStream &stream, IRectangle &value) {
  IPoint first = value.minPoint(), second = value.maxPoint();
  readProfilePoint(stream, first);
  readProfilePoint(stream, second);
  value = IRectangle(first, second);
  return stream;
}

// Three single bytes in the order red, green, blue, without padding, so the values that follow are
// not aligned to 4 bytes.
ProfileInputStream &readProfileColor(ProfileInputStream &stream, IColor &value) {
  unsigned char red = value.redMix(), green = value.greenMix(), blue = value.blueMix();
  readProfileByte(stream, red);
  readProfileByte(stream, green);
  readProfileByte(stream, blue);
  value = IColor(red, green, blue);
  return stream;
}

// Collects everything in locals and assigns value only when the last flag has been read, so a
// damaged record never leaves a mixed font. An empty stored face keeps the name that value came
// with.
ProfileInputStream &readProfileFont(ProfileInputStream &stream, IFont &value) {
  IString face(value.name());
  long points = value.pointSize();
  readProfileString(stream, face);
  readProfileLong(stream, points);
  IFont font(std::string(face.data(), face.length()), points);
  // The five style words are read in the order writeProfileFont() writes them; any nonzero word
  // counts as set.
  std::uint32_t bold = 0, italic = 0, underscore = 0, strikeout = 0, outline = 0;
  readProfileULong(stream, bold);
  readProfileULong(stream, italic);
  readProfileULong(stream, underscore);
  readProfileULong(stream, strikeout);
  readProfileULong(stream, outline);
  if (!stream)
    return stream;
  font.setBold(bold != 0)
      .setItalic(italic != 0)
      .setUnderscore(underscore != 0)
      .setStrikeout(strikeout != 0)
      .setOutline(outline != 0);
  value = font;
  return stream;
}

ProfileOutputStream &writeProfileLong(ProfileOutputStream &stream, std::int32_t value) {
  return putValue(stream, value);
}

ProfileOutputStream &writeProfileLong(ProfileOutputStream &stream, long value) {
  // Keeps the low 32 bits, so a wider long must fit in that range to come back unchanged.
  return putValue(stream, static_cast<std::int32_t>(value));
}

ProfileOutputStream &writeProfileULong(ProfileOutputStream &stream, std::uint32_t value) {
  return putValue(stream, value);
}

ProfileOutputStream &writeProfileULong(ProfileOutputStream &stream, unsigned long value) {
  return putValue(stream, static_cast<std::uint32_t>(value));
}

ProfileOutputStream &writeProfileULong(ProfileOutputStream &stream, unsigned char value) {
  // The cast picks the 4-byte form. Without it putValue() would write a single byte and the reader
  // would run into the next value.
  return putValue(stream, static_cast<std::uint32_t>(value));
}

ProfileOutputStream &writeProfileULong(ProfileOutputStream &stream, bool value) {
  return putValue(stream, static_cast<std::uint32_t>(value ? 1 : 0));
}

ProfileOutputStream &writeProfileFloat(ProfileOutputStream &stream, float value) {
  return putValue(stream, value);
}

ProfileOutputStream &writeProfileShort(ProfileOutputStream &stream, std::int16_t value) {
  return putValue(stream, value);
}

ProfileOutputStream &writeProfileShort(ProfileOutputStream &stream, std::uint16_t value) {
  return putValue(stream, value);
}

ProfileOutputStream &writeProfileByte(ProfileOutputStream &stream, unsigned char value) {
  return putValue(stream, value);
}

// An empty text is just the zero length, 4 bytes in all.
ProfileOutputStream &writeProfileString(ProfileOutputStream &stream, const IString &value) {
  const std::uint32_t length = value.length();
  putValue(stream, length);
  if (length != 0)
    putBytes(stream, value.data(), length);
  return stream;
}

// A null text is written as an empty one. Anything longer than 65535 characters is cut there,
// since the length must fit in 16 bits.
ProfileOutputStream &writeProfileShortText(ProfileOutputStream &stream, const char *text) {
  std::size_t length = text ? std::strlen(text) : 0;
  if (length > 0xFFFF)
    length = 0xFFFF;
  putValue(stream, static_cast<std::uint16_t>(length));
  if (length != 0)
    putBytes(stream, text, length);
  return stream;
}

ProfileOutputStream &writeProfilePoint(ProfileOutputStream &stream, const IPoint &value) {
  writeProfileLong(stream, value.x());
  return writeProfileLong(stream, value.y());
}

ProfileOutputStream &writeProfileRect(ProfileOutputStream &stream, const IRectangle &value) {
  writeProfilePoint(stream, value.minPoint());
  return writeProfilePoint(stream, value.maxPoint());
}

ProfileOutputStream &writeProfileColor(ProfileOutputStream &stream, const IColor &value) {
  writeProfileByte(stream, value.redMix());
  writeProfileByte(stream, value.greenMix());
  return writeProfileByte(stream, value.blueMix());
}

// For "Courier" at 10 points this gives 4 + 7 bytes of name, 4 of size and 5 times 4 of styles, 35
// bytes in all.
ProfileOutputStream &writeProfileFont(ProfileOutputStream &stream, const IFont &value) {
  writeProfileString(stream, IString(value.name()));
  writeProfileLong(stream, value.pointSize());
  writeProfileULong(stream, static_cast<std::uint32_t>(value.isBold()));
  writeProfileULong(stream, static_cast<std::uint32_t>(value.isItalic()));
  writeProfileULong(stream, static_cast<std::uint32_t>(value.isUnderscore()));
  writeProfileULong(stream, static_cast<std::uint32_t>(value.isStrikeout()));
  return writeProfileULong(stream, static_cast<std::uint32_t>(value.isOutline()));
}
