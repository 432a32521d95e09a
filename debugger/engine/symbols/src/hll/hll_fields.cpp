/*
 * Decodes the fields of HLL records, whose encoding depends on the unit's level, and copies names
 * into a pool. The cursor readers rest on fixed() for little-endian values and read_length() for
 * length prefixes. A return of 1 alone does not tell an absent field from a broken one: callers
 * ask cursor.overrun(), which is true after fail().
 */
#include "hll_fields.hpp"

#include "cul/cul_utf8.hpp"

#include <cstring>

void *HLL_String_Pool::block(uint32_t size) {
  // An empty request still gets one byte, so it has an address of its own. Growth of blocks_ moves
  // the owning pointers and not the arrays, so addresses handed out earlier stay valid.
  blocks_.push_back(std::make_unique<uint8_t[]>(size == 0 ? 1 : size));
  return blocks_.back().get();
}

char *HLL_String_Pool::copy(const uint8_t *bytes, uint32_t length) {
  // The extra byte is already zero from block() and ends the text.
  auto *text = static_cast<char *>(block(length + 1));
  if (length != 0)
    std::memcpy(text, bytes, length);
  return text;
}

// Moves position only on success, so a caller can still report or mark the failure from the old
// place.
int HLL_Fields::read_length(const uint8_t *bytes, uint64_t end, uint32_t &position, Length kind,
                            uint32_t &value) {
  uint64_t at = position;
  auto need = [&](uint64_t count) { return at + count <= end; };
  if (!need(1))
    return 1;
  uint8_t first = bytes[at];
  switch (kind) {
  case Length::u8:
    value = first;
    position += 1;
    return 0;
  case Length::u16:
    if (!need(2))
      return 1;
    value = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8;
    position += 2;
    return 0;
  // One byte below 0x80 is the value itself; otherwise two bytes, high byte first, give 15 bits.
  // 0x05 reads as 5, and 0x81 0x02 reads as 0x102.
  case Length::var15:
    if ((first & 0x80) == 0) {
      value = first;
      position += 1;
      return 0;
    }
    if (!need(2))
      return 1;
    value = (uint32_t(first) << 8 | bytes[at + 1]) & 0x7FFF;
    position += 2;
    return 0;
  // Both kinds share the four-byte form, marked by the top bit: 0x80 0x01 0x00 0x00 reads as
  // 0x10000. They differ below 0x80, where var31 takes one byte and var_be takes two, so 0x12 0x34
  // is 0x12 for the first and 0x1234 for the second.
  case Length::var31:
  case Length::var_be:
    if ((first & 0x80) == 0) {
      if (kind == Length::var31) {
        value = first;
        position += 1;
        return 0;
      }
      if (!need(2))
        return 1;
      value = uint32_t(first) << 8 | bytes[at + 1];
      position += 2;
      return 0;
    }
    if (!need(4))
      return 1;
    value = (uint32_t(first) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
             bytes[at + 3]) &
            0x7FFFFFFF;
    position += 4;
    return 0;
  }
  return 1;
}

int HLL_Fields::fixed(HLL_Cursor &cursor, uint32_t size, uint32_t &value) {
  value = 0;
  // At the exact end the field is absent, and the cursor stays so that later optional fields read
  // as absent too. A field that is only partly there is an error and marks the overrun.
  if (cursor.position == cursor.end)
    return 1;
  if (cursor.overrun() || uint64_t{cursor.position} + size > cursor.end) {
    fail(cursor);
    return 1;
  }
  for (uint32_t i = 0; i < size; ++i)
    value |= uint32_t(cursor.bytes[cursor.position + i]) << (8 * i);
  cursor.position += size;
  return 0;
}

int HLL_Fields::u8(HLL_Cursor &cursor, uint8_t &value) {
  uint32_t wide;
  int result = fixed(cursor, 1, wide);
  value = uint8_t(wide);
  return result;
}

int HLL_Fields::u16(HLL_Cursor &cursor, uint16_t &value) {
  uint32_t wide;
  int result = fixed(cursor, 2, wide);
  value = uint16_t(wide);
  return result;
}

int HLL_Fields::u32(HLL_Cursor &cursor, uint32_t &value) { return fixed(cursor, 4, value); }

int HLL_Fields::skip(HLL_Cursor &cursor, uint32_t count) {
  // Skipping nothing succeeds even at the record's end, where any other count returns 1.
  if (count == 0)
    return 0;
  if (cursor.position == cursor.end)
    return 1;
  if (cursor.overrun() || uint64_t{cursor.position} + count > cursor.end) {
    fail(cursor);
    return 1;
  }
  cursor.position += count;
  return 0;
}

int HLL_Fields::number(HLL_Cursor &cursor, HLL_Number &value) {
  value = HLL_Number{};
  uint8_t id;
  if (u8(cursor, id) != 0)
    return 1;
  uint32_t size;
  bool is_signed = false;
  switch (id) {
  case 0x85:
    size = 2;
    break;
  case 0x86:
    size = 4;
    break;
  case 0x8B:
    size = 1;
    break;
  case 0x88:
  case 0x89:
  case 0x8A:
    size = id == 0x88 ? 1 : id == 0x89 ? 2 : 4;
    is_signed = true;
    break;
  default:
    fail(cursor);
    return 1;
  }
  uint32_t raw;
  if (fixed(cursor, size, raw) != 0) {
    fail(cursor); // the value must follow its identifier
    return 1;
  }
  value.value = raw;
  if (is_signed) {
    // Shifting up and back spreads the sign bit over 32 bits. Identifier 0x89 with raw 0xFFFE has
    // shift 16 and gives -2, stored as 0xFFFFFFFE with non_negative 0.
    uint32_t shift = 32 - 8 * size;
    auto signed_value = static_cast<int32_t>(raw << shift) >> shift;
    value.value = static_cast<uint32_t>(signed_value);
    value.non_negative = signed_value < 0 ? 0 : 1;
  }
  return 0;
}

int HLL_Fields::type_index(HLL_Cursor &cursor, HLL_Index_Form form, uint32_t &index) {
  index = 0;
  enum class Encoding { u16, u32, fid16, fid32, var_be } encoding;
  // From level 6 on, the level alone decides and form is ignored. Below that, symbol and fid forms
  // differ only in width at level 5, and the plain form changes at levels 3, 4 and 5.
  if (level_ >= 6)
    encoding = Encoding::var_be;
  else if (form == HLL_Index_Form::symbol)
    encoding = level_ == 5 ? Encoding::u32 : Encoding::u16;
  else if (form == HLL_Index_Form::fid)
    encoding = level_ == 5 ? Encoding::fid32 : Encoding::fid16;
  else if (level_ <= 2)
    encoding = Encoding::var_be;
  else if (level_ == 3)
    encoding = Encoding::fid16;
  else
    encoding = level_ == 4 ? Encoding::u16 : Encoding::u32;
  switch (encoding) {
  case Encoding::u16:
    return fixed(cursor, 2, index);
  case Encoding::u32:
    return fixed(cursor, 4, index);
  case Encoding::fid16:
  case Encoding::fid32: {
    uint8_t id;
    if (u8(cursor, id) != 0)
      return 1;
    if (id != 0x83) {
      fail(cursor);
      return 1;
    }
    // Once the identifier is read the index must follow. fixed() leaves the cursor in place at the
    // record's end, so the overrun is marked here.
    if (fixed(cursor, encoding == Encoding::fid16 ? 2 : 4, index) != 0) {
      fail(cursor);
      return 1;
    }
    return 0;
  }
  case Encoding::var_be:
    if (cursor.position == cursor.end)
      return 1;
    if (cursor.overrun() ||
        read_length(cursor.bytes, cursor.end, cursor.position, Length::var_be, index) != 0) {
      fail(cursor);
      return 1;
    }
    return 0;
  }
  return 1;
}

int HLL_Fields::name(HLL_Cursor &cursor, uint8_t form, const char *&text) {
  text = nullptr;
  // Forms 4 to 6 depend on the level and are reduced to 0, 1 or 2 first. Form 0 then means a 0x82
  // byte and a one-byte length, 1 a one-byte length, 2 a var15 length and 3 a var31 length.
  if (level_ >= 6)
    form = 3;
  else if (form == 4)
    form = level_ <= 2 ? 0 : 1;
  else if (form == 5)
    form = level_ <= 2 ? 0 : 2;
  else if (form == 6)
    form = 2;
  if (cursor.position == cursor.end)
    return 1;
  if (cursor.overrun()) {
    fail(cursor);
    return 1;
  }
  Length kind = form == 3 ? Length::var31 : form == 2 ? Length::var15 : Length::u8;
  if (form == 0) {
    if (cursor.bytes[cursor.position] != 0x82) {
      fail(cursor);
      return 1;
    }
    ++cursor.position;
  }
  uint32_t length;
  if (read_length(cursor.bytes, cursor.end, cursor.position, kind, length) != 0) {
    fail(cursor);
    return 1;
  }
  // An empty name returns 1 with text null, but its prefix is consumed and no overrun is marked,
  // so reading can go on with the next field.
  if (length == 0)
    return 1;
  if (uint64_t{cursor.position} + length > cursor.end) {
    fail(cursor);
    return 1;
  }
  char *copy = pool_.copy(cursor.bytes + cursor.position, length);
  cursor.position += length;
  text = copy;
  // text and the cursor are already set, so a failed conversion returns 1 with text not null and
  // the cursor past the name.
  if (level_ >= 6 && utf8_narrow_counted(copy, length) != UTF8_OK)
    return 1;
  copy[length] = '\0';
  return 0;
}

int HLL_Fields::symbol_length(const uint8_t *bytes, uint32_t size, uint32_t &position,
                              uint32_t &length) {
  // Level 3 has a one-byte prefix and levels 4 and 5 use var15; the rest, levels below 3 included,
  // use var31.
  Length kind = level_ == 3                  ? Length::u8
                : level_ == 4 || level_ == 5 ? Length::var15
                                             : Length::var31;
  return read_length(bytes, size, position, kind, length);
}

int HLL_Fields::type_header(const uint8_t *bytes, uint32_t size, uint32_t &position,
                            uint32_t &length) {
  if (level_ >= 6)
    return read_length(bytes, size, position, Length::var_be, length);
  // Works on a copy so that position stays put on failure. At level 2 and below one byte is
  // stepped over first: from position 10 the length comes from bytes 11 and 12, and position
  // becomes 13.
  uint32_t at = position;
  if (level_ <= 2) {
    if (uint64_t{at} + 1 > size)
      return 1;
    ++at;
  }
  if (read_length(bytes, size, at, Length::u16, length) != 0)
    return 1;
  position = at;
  return 0;
}
