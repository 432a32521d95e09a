#include "work_records.h"

#include <algorithm>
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
  // A line longer than its key is told without reading it.
  if (length == 0 || length >= kLineInKeyCrLf || length > key_length + 2 ||
      data[length - 1] != '\n')
    return 0;
  bool crlf = length >= 2 && data[length - 2] == '\r';
  uint32_t text = length - (crlf ? 2 : 1);
  if (text > key_length)
    return 0;
  const uint8_t *key = keyed + 8;
  uint32_t i = 0;
  for (; i + 8 <= text; i += 8) {
    uint64_t k, d;
    std::memcpy(&k, key + i, 8);
    std::memcpy(&d, data + i, 8);
    k = __builtin_bswap64(k);
    if (((k >> 32) | (k << 32)) != d)
      return 0;
  }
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

namespace {

// The size of the record whose header and key are KEY_ENTRY, with its data unless FLAGS.
size_t keyedRecordSize(const uint8_t *key_entry, uint32_t length, uint32_t flags) {
  return 8 + keyLength(key_entry) + (flags != 0 ? 0 : ((length + 3u) & ~size_t{3}));
}

// Completes the record whose header and key lie at ENTRY: its length word and, unless FLAGS
// keep it without them, its data.
void placeRecordData(uint8_t *entry, const char *data, uint32_t length, uint32_t flags) {
  uint32_t key_length = keyLength(entry);
  uint32_t word = length | flags;
  std::memcpy(entry + 4, &word, 4);
  if (flags != 0)
    return;
  size_t padded = (length + 3u) & ~size_t{3};
  std::memcpy(entry + 8 + key_length, data, length);
  std::memset(entry + 8 + key_length + length, 0, padded - length);
}

} // namespace

size_t copyKeyedRecord(uint8_t *at, size_t capacity, const uint8_t *key_entry, const char *data,
                       uint32_t length, size_t *needed) {
  uint32_t flags = lineInKey(key_entry, reinterpret_cast<const uint8_t *>(data), length);
  size_t size = keyedRecordSize(key_entry, length, flags);
  if (size > capacity) {
    *needed = size;
    return 0;
  }
  std::memcpy(at, key_entry, 8 + keyLength(key_entry));
  placeRecordData(at, data, length, flags);
  return size;
}

size_t makeWholeLineRecord(uint8_t *at, size_t capacity, const char *text, uint32_t text_length,
                           const char *data, uint32_t length, uint32_t sequence) {
  // The text, its end byte (0) and the padding to a word, then the sequence word.
  uint32_t key_length = ((text_length + 4) & ~3u) + 4;
  size_t bound = 8 + key_length + ((length + 3u) & ~size_t{3});
  if (capacity < bound)
    return 0;
  uint8_t *key = at + 8;
  // Bytes below 10 are moved up by one (below every text byte stays the end byte only): a
  // line with none of them is its key's bytes, mirrored in each word. Eight at a time.
  constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  uint64_t low = 0;
  uint32_t i = 0;
#if defined(__SSE2__)
  // Sixteen at a time: a byte below 10 is one that 9 taken from (at least 0) leaves 0.
  const __m128i nine = _mm_set1_epi8(9), zero = _mm_setzero_si128();
  for (; i + 16 <= text_length; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
    low |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(v, nine), zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(key + i), mirrorWords(v));
  }
#endif
  for (; i + 8 <= text_length; i += 8) {
    uint64_t v;
    std::memcpy(&v, text + i, 8);
    low |= (v - ones * 0x0A) & ~v & highs;
    v = __builtin_bswap64(v);
    v = (v >> 32) | (v << 32);
    std::memcpy(key + i, &v, 8);
  }
  uint32_t words = key_length - 4;
  // The last bytes, fewer than eight, as one more word of eight with zeros after them, read
  // without passing the text's end: the key has room for it before its sequence word.
  uint32_t rest = text_length - i;
  uint64_t v = 0;
  if (rest != 0) {
    const char *p = text + i;
    if (text_length >= 8) {
      std::memcpy(&v, text + text_length - 8, 8);
      v >>= 8 * (8 - rest);
    } else if (rest >= 4) {
      uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + rest - 4, 4);
      v = a | (static_cast<uint64_t>(b) << (8 * (rest - 4)));
    } else {
      v = static_cast<uint64_t>(static_cast<uint8_t>(p[0])) |
          static_cast<uint64_t>(static_cast<uint8_t>(p[rest >> 1])) << (8 * (rest >> 1)) |
          static_cast<uint64_t>(static_cast<uint8_t>(p[rest - 1])) << (8 * (rest - 1));
    }
    // A borrow only goes up, into the zeros past the text, which are not looked at.
    uint64_t text_bytes = ~uint64_t{0} >> (8 * (8 - rest));
    low |= (v - ones * 0x0A) & ~v & highs & text_bytes;
  }
  v = __builtin_bswap64(v);
  v = (v >> 32) | (v << 32);
  std::memcpy(key + i, &v, 8);
  if (low != 0) {
    // Moved bytes: the general rule, which finds them again.
    for (i = 0; i < text_length; ++i) {
      auto c = static_cast<uint8_t>(text[i]);
      if (c < 0x0A)
        key[(i & ~3u) | (3 - (i & 3))] = static_cast<uint8_t>(c + 1);
    }
  }
  std::memcpy(key + words, &sequence, 4);
  std::memcpy(at, &key_length, 4);
  // The key holds the line when the line is the text and its end.
  uint32_t flags = 0;
  if (low == 0 && data == text && length < kLineInKeyCrLf) {
    if (length == text_length + 1 && data[text_length] == '\n')
      flags = kLineInKey;
    else if (length == text_length + 2 && data[text_length] == '\r' &&
             data[text_length + 1] == '\n')
      flags = kLineInKey | kLineInKeyCrLf;
  } else if (low == 0) {
    flags = lineInKey(at, reinterpret_cast<const uint8_t *>(data), length);
  }
  if (flags != 0) {
    // The usual case, without a call: the length word alone.
    uint32_t word = length | flags;
    std::memcpy(at + 4, &word, 4);
    return 8 + key_length;
  }
  placeRecordData(at, data, length, flags);
  return keyedRecordSize(at, length, flags);
}

size_t makeWholeLineRecord(uint8_t *at, size_t capacity, const char *text, uint32_t text_length,
                           uint32_t length, uint32_t sequence, size_t readable) {
#if defined(__SSE2__)
  // A line of fewer than 32 bytes: its key's one or two 16-byte pieces are written whole,
  // the sequence word after them within 44 bytes.
  if (text_length < 32 && readable >= 32 && capacity >= 44 && length == text_length + 1 &&
      text[text_length] == '\n') {
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i nine = _mm_set1_epi8(9), zero = _mm_setzero_si128();
    const __m128i inside0 = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(text_length)), index);
    const __m128i inside1 = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(text_length)),
                                           _mm_add_epi8(index, _mm_set1_epi8(16)));
    __m128i v0 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text)), inside0);
    __m128i v1 =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16)), inside1);
    // A byte below 10 (moved up in the key) is one that 9 taken from (at least 0) leaves 0.
    __m128i low =
        _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_subs_epu8(v0, nine), zero), inside0),
                     _mm_and_si128(_mm_cmpeq_epi8(_mm_subs_epu8(v1, nine), zero), inside1));
    if (_mm_movemask_epi8(low) == 0) {
      uint32_t key_length = ((text_length + 4) & ~3u) + 4;
      _mm_storeu_si128(reinterpret_cast<__m128i *>(at + 8), mirrorWords(v0));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(at + 24), mirrorWords(v1));
      std::memcpy(at + 8 + key_length - 4, &sequence, 4);
      std::memcpy(at, &key_length, 4);
      uint32_t word = length | kLineInKey;
      std::memcpy(at + 4, &word, 4);
      return 8 + key_length;
    }
  }
#else
  (void)readable;
#endif
  return makeWholeLineRecord(at, capacity, text, text_length, text, length, sequence);
}

size_t makeKeyedRecord(uint8_t *at, size_t capacity, const RecordView &record, const char *data,
                       uint32_t length, uint32_t sequence, SortContext &context,
                       std::vector<uint8_t> &scratch, size_t *needed) {
  if (context.whole_line_key) {
    size_t size =
        makeWholeLineRecord(at, capacity, record.start, static_cast<uint32_t>(record.data_length),
                            data, length, sequence);
    if (size != 0)
      return size;
  }
  size_t room = keyRoom(record.total, context.spec.keys.size());
  if (capacity >= 8 + static_cast<size_t>(length) && capacity - 8 - length >= room) {
    size_t key_needed = 0;
    if (CreateKey(record, at, room - 8, -1, sequence, context, &key_needed) != 0) {
      uint32_t flags = lineInKey(at, reinterpret_cast<const uint8_t *>(data), length);
      placeRecordData(at, data, length, flags);
      return keyedRecordSize(at, length, flags);
    }
  }
  buildRecordKey(record, scratch, -1, sequence, context);
  return copyKeyedRecord(at, capacity, scratch.data(), data, length, needed);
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

namespace {

// The number at IN (before END), advancing IN; false when it is cut.
bool getNumber(const uint8_t *&in, const uint8_t *end, uint64_t *value) {
  uint64_t v = 0;
  for (int shift = 0; in < end && shift < 64; shift += 7) {
    uint8_t byte = *in++;
    v |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      *value = v;
      return true;
    }
  }
  return false;
}

// NUMBER's bytes at OUT (ten at most); answers their count.
size_t numberBytes(uint64_t value, uint8_t *out) {
  size_t n = 0;
  while (value >= 0x80) {
    out[n++] = static_cast<uint8_t>(value | 0x80);
    value >>= 7;
  }
  out[n++] = static_cast<uint8_t>(value);
  return n;
}

} // namespace

size_t encodeWorkRecord(const uint8_t *record, bool data_only, uint8_t *out) {
  uint32_t word = lengthWord(record);
  uint32_t key_bytes = keyLength(record) - 4;
  uint32_t length = dataLength(record);
  const uint8_t *key = record + 8;
  uint32_t flags = (word & kLineInKey) != 0 ? word : lineInKey(record);
  size_t n = 0;
  if (flags != 0) {
    n = numberBytes(uint64_t{key_bytes} << 2 | WorkRecord::kKey, out);
    n += numberBytes(uint64_t{length} << 1 | ((flags & kLineInKeyCrLf) != 0 ? 1 : 0), out + n);
    copyShort(out + n, key, key_bytes);
    return n + key_bytes;
  }
  const uint8_t *data = recordData(record);
  // A short key goes beside its data even where the reader could make it again from them: its
  // few bytes cost less than the key made a second time (a number read again, say).
  constexpr uint32_t kKeptKey = 16;
  if (data_only && key_bytes > kKeptKey) {
    n = numberBytes(uint64_t{length} << 2 | WorkRecord::kData, out);
    key_bytes = 0;
  } else {
    n = numberBytes(uint64_t{key_bytes} << 2 | WorkRecord::kKeyAndData, out);
    n += numberBytes(length, out + n);
    copyShort(out + n, key, key_bytes);
  }
  copyShort(out + n + key_bytes, data, length);
  return n + key_bytes + length;
}

size_t decodeWorkRecord(const uint8_t *in, size_t available, WorkRecord *record) {
  const uint8_t *p = in, *end = in + available;
  uint64_t head = 0, second = 0;
  if (!getNumber(p, end, &head))
    return 0;
  record->form = static_cast<WorkRecord::Form>(head & 3);
  uint64_t key_bytes = 0, length = 0;
  switch (record->form) {
  case WorkRecord::kKey:
    if (!getNumber(p, end, &second))
      return 0;
    key_bytes = head >> 2;
    length = 0;
    record->length_word =
        static_cast<uint32_t>(second >> 1) | kLineInKey | ((second & 1) != 0 ? kLineInKeyCrLf : 0);
    break;
  case WorkRecord::kData:
    length = head >> 2;
    record->length_word = static_cast<uint32_t>(length);
    break;
  default:
    if (!getNumber(p, end, &second))
      return 0;
    key_bytes = head >> 2;
    length = second;
    record->length_word = static_cast<uint32_t>(length);
    break;
  }
  if (static_cast<uint64_t>(end - p) < key_bytes + length)
    return 0;
  record->key_bytes = static_cast<uint32_t>(key_bytes);
  record->key = p;
  record->data = p + key_bytes;
  return static_cast<size_t>(p - in) + key_bytes + length;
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

} // namespace vlqn
