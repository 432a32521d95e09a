/*
 * Converts text between UTF-8 and Latin-1, one character at a time or over whole strings. The
 * decoding functions rest on decode_full, which keeps the full value of sequences up to six bytes
 * long, so width can be judged before anything is cut down. convert_counted then narrows in place
 * and serves the terminated, counted and IString variants, which differ in what they leave behind
 * on failure. The way back, latin1_to_utf8, builds its result with utf8_encode_char.
 */
#include "cul/cul_utf8.hpp"

#include <istring.hpp>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Decodes one sequence into its full value; answers the length or -1.
int decode_full(uint32_t &value, const uint8_t *in, uint32_t available) {
  if (available == 0)
    return -1;
  uint8_t lead = in[0];
  int length;
  // The least value that needs this many bytes. C0 80 decodes to 0, below 0x80, so the check after
  // the loop rejects it as overlong.
  uint32_t smallest;
  if (lead < 0x80) {
    value = lead;
    return 1;
  } else if (lead < 0xC0) {
    return -1;
  } else if (lead < 0xE0) {
    // The lead byte gives the top bits and the loop adds six per continuation byte: C3 A9 gives 3,
    // then 3 << 6 | 0x29 = 0xE9.
    length = 2, smallest = 0x80, value = lead & 0x1F;
  } else if (lead < 0xF0) {
    length = 3, smallest = 0x800, value = lead & 0x0F;
  } else if (lead < 0xF8) {
    length = 4, smallest = 0x10000, value = lead & 0x07;
  } else if (lead < 0xFC) {
    length = 5, smallest = 0x200000, value = lead & 0x03;
  } else if (lead < 0xFE) {
    length = 6, smallest = 0x4000000, value = lead & 0x01;
  } else {
    return -1;
  }
  // Must come before the loop, which reads in[1] to in[length - 1] without further bounds checks.
  if (available < uint32_t(length))
    return -1;
  for (int i = 1; i < length; ++i) {
    if ((in[i] & 0xC0) != 0x80)
      return -1;
    value = value << 6 | (in[i] & 0x3F);
  }
  if (value < smallest)
    return -1;
  return length;
}

// Converts LENGTH bytes in place; the converted length goes to OUT_LENGTH.
// A character is judged by its full value, so one above 0xFFFF is never
// mistaken for its low 16 bits.
int convert_counted(char *text, size_t length, size_t &out_length) {
  auto *bytes = reinterpret_cast<uint8_t *>(text);
  size_t read = 0;
  // ASCII bytes are the same in both encodings, so the leading run stays where it is and pure
  // ASCII text returns without a write.
  while (read < length && bytes[read] < 0x80)
    ++read;
  size_t write = read;
  out_length = length;
  if (read == length)
    return UTF8_OK;
  while (read < length) {
    uint32_t value;
    int used = decode_full(value, bytes + read, uint32_t(length - read));
    if (used < 0) {
      // On failure OUT_LENGTH counts the bytes converted so far; those have already been
      // overwritten in TEXT.
      out_length = write;
      return UTF8_INVALID;
    }
    if (value > 0xFF) {
      out_length = write;
      return UTF8_TOO_WIDE;
    }
    // Each sequence uses at least one byte and yields exactly one, so write never overtakes read
    // and no unread byte is lost.
    bytes[write++] = uint8_t(value);
    read += size_t(used);
  }
  out_length = write;
  return UTF8_OK;
}

} // namespace

// Answers the number of bytes written, so OUT needs room for three. 0x20AC becomes E2 82 AC.
// Surrogates are encoded like other 16-bit values.
int utf8_encode_char(uint8_t *out, uint16_t character) {
  if (out == nullptr)
    return 0;
  if (character < 0x80) {
    out[0] = uint8_t(character);
    return 1;
  }
  if (character < 0x800) {
    out[0] = uint8_t(0xC0 | character >> 6);
    out[1] = uint8_t(0x80 | (character & 0x3F));
    return 2;
  }
  out[0] = uint8_t(0xE0 | character >> 12);
  out[1] = uint8_t(0x80 | (character >> 6 & 0x3F));
  out[2] = uint8_t(0x80 | (character & 0x3F));
  return 3;
}

// Null input answers 0, while empty or malformed input answers -1. OUT may be null when just the
// length is wanted; otherwise it gets the low 16 bits, so U+10000 is stored as 0.
int utf8_decode_char(uint16_t *out, const uint8_t *in, uint32_t available) {
  if (in == nullptr)
    return 0;
  uint32_t value;
  int used = decode_full(value, in, available);
  if (used < 0)
    return -1;
  if (out != nullptr)
    *out = uint16_t(value);
  return used;
}

int utf8_to_latin1_in_place(char *text) {
  if (text == nullptr)
    return UTF8_OK;
  size_t length = std::strlen(text);
  size_t converted;
  int result = convert_counted(text, length, converted);
  // The terminator moves only when the text became shorter; at equal length the old one is still
  // in place.
  if (result == UTF8_OK && converted < length)
    text[converted] = '\0';
  return result;
}

int utf8_narrow_counted(char *text, uint32_t &length) {
  if (text == nullptr)
    return UTF8_OK;
  // Judge the whole text first, so a failure changes nothing.
  const auto *bytes = reinterpret_cast<const uint8_t *>(text);
  for (uint32_t read = 0; read < length;) {
    uint32_t value;
    int used = decode_full(value, bytes + read, length - read);
    if (used < 0)
      return UTF8_INVALID;
    if (value > 0xFF)
      return UTF8_TOO_WIDE;
    read += uint32_t(used);
  }
  size_t converted;
  // The result can be ignored because the loop above has already accepted every sequence.
  convert_counted(text, length, converted);
  length = uint32_t(converted);
  return UTF8_OK;
}

int utf8_to_latin1(IString &text, bool escape) {
  std::string work = text.str();
  size_t converted;
  int result = convert_counted(work.data(), work.size(), converted);
  if (result != UTF8_TOO_WIDE || !escape) {
    if (result == UTF8_OK)
      work.resize(converted);
    text = IString(std::move(work));
    return result;
  }
  // Rebuild from the unconverted text, escaping the wide characters.
  const std::string &source = text.str();
  // The first attempt worked on a copy, so text still holds the original bytes here.
  const auto *bytes = reinterpret_cast<const uint8_t *>(source.data());
  std::string rebuilt;
  size_t read = 0;
  result = UTF8_OK;
  while (read < source.size()) {
    uint32_t value;
    int used = decode_full(value, bytes + read, uint32_t(source.size() - read));
    if (used < 0) {
      result = UTF8_INVALID;
      // The undecodable rest is kept byte for byte behind the part already rebuilt.
      rebuilt.append(source, read, std::string::npos);
      break;
    }
    if (value <= 0xFF) {
      rebuilt += char(value);
    } else {
      // The largest decodable value, 0x7FFFFFFF, prints as eight digits, so the escape takes at
      // most ten characters and a terminator.
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(value));
      rebuilt += escaped;
    }
    read += size_t(used);
  }
  text = IString(std::move(rebuilt));
  return result;
}

int latin1_to_utf8(IString &text) {
  const std::string &source = text.str();
  bool plain = true;
  for (unsigned char c : source)
    plain = plain && c < 0x80;
  if (plain)
    return UTF8_OK;
  std::string rebuilt;
  // A Latin-1 character needs at most two UTF-8 bytes, so the appends below do not reallocate.
  rebuilt.reserve(source.size() * 2);
  for (unsigned char c : source) {
    uint8_t encoded[3];
    int n = utf8_encode_char(encoded, c);
    rebuilt.append(reinterpret_cast<const char *>(encoded), size_t(n));
  }
  text = IString(std::move(rebuilt));
  return UTF8_OK;
}
