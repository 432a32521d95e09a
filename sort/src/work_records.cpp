#include "work_records.h"

#include "engine.h"

#include <cstring>

namespace vlqn {
namespace {

// Key bytes lie mirrored in each 32-bit word (see KeyWriter): byte I of the key text.
inline uint8_t keyByte(const uint8_t *key, size_t i) {
  return key[(i & ~size_t{3}) | (3 - (i & 3))];
}

inline uint32_t loadWord(const uint8_t *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

} // namespace

uint32_t lineInKey(const uint8_t *record) {
  uint32_t key_length = keyLength(record);
  uint32_t length = dataLength(record);
  if (length == 0 || length >= kLineInKeyCrLf)
    return 0;
  const uint8_t *data = recordData(record);
  if (data[length - 1] != '\n')
    return 0;
  bool crlf = length >= 2 && data[length - 2] == '\r';
  uint32_t text = length - (crlf ? 2 : 1);
  // Made whole, the record must not more than double (see unpackRecords).
  if (text > key_length || ((length + 3u) & ~3u) > key_length + 8)
    return 0;
  const uint8_t *key = record + 8;
  uint32_t i = 0;
  for (; i + 4 <= text; i += 4)
    if (__builtin_bswap32(loadWord(key + i)) != loadWord(data + i))
      return 0;
  for (; i < text; ++i)
    if (keyByte(key, i) != data[i])
      return 0;
  return crlf ? kLineInKey | kLineInKeyCrLf : kLineInKey;
}

size_t packRecord(const uint8_t *record, std::vector<uint8_t> &out) {
  uint32_t flags = lineInKey(record);
  size_t size = flags != 0 ? 8 + keyLength(record) : recordSize(record);
  size_t at = out.size();
  out.insert(out.end(), record, record + size);
  if (flags != 0) {
    uint32_t word = dataLength(record) | flags;
    std::memcpy(out.data() + at + 4, &word, 4);
  }
  return size;
}

size_t wholeRecords(const uint8_t *packed, size_t length, size_t *needed) {
  size_t at = 0;
  while (length - at >= 8) {
    const uint8_t *record = packed + at;
    size_t size =
        (dataLength(record) & kLineInKey) != 0 ? 8 + keyLength(record) : recordSize(record);
    if (size > length - at) {
      if (at == 0)
        *needed = size;
      break;
    }
    at += size;
  }
  if (at == 0 && length < 8)
    *needed = 8;
  return at;
}

size_t unpackRecords(const uint8_t *packed, size_t length, uint8_t *out) {
  size_t read = 0, made = 0;
  while (read < length) {
    const uint8_t *record = packed + read;
    uint32_t key_length = keyLength(record);
    uint32_t word = dataLength(record);
    if ((word & kLineInKey) == 0) {
      size_t size = recordSize(record);
      std::memmove(out + made, record, size);
      read += size;
      made += size;
      continue;
    }
    // The header and the key move first; the line is then read from the moved key, as
    // it may overwrite the bytes it came from.
    uint32_t data_length = word & ~(kLineInKey | kLineInKeyCrLf);
    uint8_t *whole = out + made;
    std::memmove(whole, record, 8 + key_length);
    std::memcpy(whole + 4, &data_length, 4);
    read += 8 + key_length;
    const uint8_t *key = whole + 8;
    uint8_t *data = whole + 8 + key_length;
    uint32_t text = data_length - ((word & kLineInKeyCrLf) != 0 ? 2 : 1);
    uint32_t i = 0;
    for (; i + 4 <= text; i += 4) {
      uint32_t v = __builtin_bswap32(loadWord(key + i));
      std::memcpy(data + i, &v, 4);
    }
    for (; i < text; ++i)
      data[i] = keyByte(key, i);
    if ((word & kLineInKeyCrLf) != 0)
      data[i++] = '\r';
    data[i++] = '\n';
    for (; (i & 3) != 0; ++i)
      data[i] = 0;
    made += 8 + key_length + i;
  }
  return made;
}

} // namespace vlqn
