#include "work_records.h"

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

uint32_t lineInKey(const uint8_t *keyed, const uint8_t *data, uint32_t length) {
  uint32_t key_length = keyLength(keyed);
  if (length == 0 || length >= kLineInKeyCrLf || data[length - 1] != '\n')
    return 0;
  bool crlf = length >= 2 && data[length - 2] == '\r';
  uint32_t text = length - (crlf ? 2 : 1);
  if (text > key_length)
    return 0;
  const uint8_t *key = keyed + 8;
  uint32_t i = 0;
  for (; i + 4 <= text; i += 4)
    if (__builtin_bswap32(loadWord(key + i)) != loadWord(data + i))
      return 0;
  for (; i < text; ++i)
    if (keyByte(key, i) != data[i])
      return 0;
  return crlf ? kLineInKey | kLineInKeyCrLf : kLineInKey;
}

uint32_t lineInKey(const uint8_t *record) {
  if (lineInKeyOnly(record))
    return 0;
  return lineInKey(record, recordData(record), dataLength(record));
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
    size_t size = recordSize(packed + at);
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

void lineFromKey(const uint8_t *record, uint8_t *out) {
  uint32_t word = lengthWord(record);
  uint32_t length = dataLength(record);
  const uint8_t *key = record + 8;
  uint32_t text = length - ((word & kLineInKeyCrLf) != 0 ? 2 : 1);
  // The key holds the text and at least its end byte and a sequence word: whole words of
  // it may be read, two at a time while they lie inside the text's last word.
  uint32_t words = (text + 3) & ~3u;
  uint32_t i = 0;
  for (; i + 8 <= words; i += 8) {
    uint64_t v;
    std::memcpy(&v, key + i, 8);
    v = __builtin_bswap64(v);
    v = (v >> 32) | (v << 32);
    std::memcpy(out + i, &v, 8);
  }
  for (; i < words; i += 4) {
    uint32_t v = __builtin_bswap32(loadWord(key + i));
    std::memcpy(out + i, &v, 4);
  }
  if ((word & kLineInKeyCrLf) != 0)
    out[text++] = '\r';
  out[text] = '\n';
}

} // namespace vlqn
