// Keyed records whose data are a text line that their key already holds (a sort on the whole
// line, say) are kept without their data from the sort area on: in work files and through
// the merge. Their line is made again from the key when it is written out.
#pragma once

#include "engine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vlqn {

// The flags under which a record of header and key (KEYED) and DATA (LENGTH bytes) may be
// kept without its data, 0 when it may not.
uint32_t lineInKey(const uint8_t *keyed, const uint8_t *data, uint32_t length);
// The same for a whole keyed record; 0 for one already kept without its data.
uint32_t lineInKey(const uint8_t *record);

// The room CreateKey is given for the key of a line of TOTAL bytes under KEYS keys: enough for
// the largest key such a line may have.
inline size_t keyRoom(size_t total, size_t keys) { return 8 + 40 * (total + 8) * (keys + 1) + 64; }

// Makes at AT, where CAPACITY bytes are free, the keyed record of RECORD whose data are DATA
// (LENGTH bytes): the key in place when the room holds the largest key it may have, else in
// SCRATCH and copied. A line its key holds is kept without its data. Answers the record's
// size; 0 when it does not fit, with *NEEDED set to its size and its key left in SCRATCH.
size_t makeKeyedRecord(uint8_t *at, size_t capacity, const RecordView &record, const char *data,
                       uint32_t length, uint32_t sequence, SortContext &context,
                       std::vector<uint8_t> &scratch, size_t *needed);
// The keyed record of a line under a sort whose only key is the whole line as text
// (wholeLineTextKey): TEXT (TEXT_LENGTH bytes, without the line end) keyed, DATA (LENGTH bytes)
// its data. Answers its size; 0 when CAPACITY does not hold it.
size_t makeWholeLineRecord(uint8_t *at, size_t capacity, const char *text, uint32_t text_length,
                           const char *data, uint32_t length, uint32_t sequence);
// The same for a line whose data are its text and its end, with READABLE bytes from TEXT on
// that may be read (past the line too): a short line is keyed sixteen bytes at a time.
size_t makeWholeLineRecord(uint8_t *at, size_t capacity, const char *text, uint32_t text_length,
                           uint32_t length, uint32_t sequence, size_t readable);
// The same from a header and key made already (KEY_ENTRY).
size_t copyKeyedRecord(uint8_t *at, size_t capacity, const uint8_t *key_entry, const char *data,
                       uint32_t length, size_t *needed);

// Appends RECORD's work-file form to OUT; answers its size.
size_t packRecord(const uint8_t *record, std::vector<uint8_t> &out);

// The bytes of the whole work-file records at the start of PACKED (LENGTH bytes); when
// that is 0 and the first record's size is known, *NEEDED is set to it.
size_t wholeRecords(const uint8_t *packed, size_t length, size_t *needed);

// The work-file form of a keyed record, smaller than the sort area's: lengths as 7-bit
// groups, no padding, and no sequence word (records that tie on the rest of the key come from
// one run in the order written, or from runs that follow the input's order, so the reader
// gives each record its run's place in the merge as that word). A record whose line its key
// holds is written as the key; one whose key of more than 16 bytes the reader can make again
// (the sort's rebuild_keys) as its data alone; any other as key and data.
struct WorkRecord {
  enum Form : uint32_t { kKey = 0, kData = 1, kKeyAndData = 2 };
  Form form = kKey;
  uint32_t key_bytes = 0; // without the sequence word
  uint32_t length_word = 0;
  const uint8_t *key = nullptr;
  const uint8_t *data = nullptr;
};

// The most bytes encodeWorkRecord writes for RECORD.
inline size_t workRecordBound(const uint8_t *record) {
  return 20 + keyLength(record) + dataLength(record);
}
// Writes RECORD in work-file form at OUT, which has room for workRecordBound(RECORD) bytes;
// answers its size. DATA_ONLY: its key may be made again from its data.
size_t encodeWorkRecord(const uint8_t *record, bool data_only, uint8_t *out);
// The same, inline for a short line kept as its key (both numbers of one byte).
inline size_t encodeShortWorkRecord(const uint8_t *record, bool data_only, uint8_t *out) {
  uint32_t word = lengthWord(record);
  uint32_t key_bytes = keyLength(record) - 4;
  uint32_t length = word & ~(kLineInKey | kLineInKeyCrLf);
  if ((word & kLineInKey) == 0 || key_bytes >= 32 || length >= 64)
    return encodeWorkRecord(record, data_only, out);
  out[0] = static_cast<uint8_t>(key_bytes << 2 | WorkRecord::kKey);
  out[1] = static_cast<uint8_t>(length << 1 | ((word & kLineInKeyCrLf) != 0 ? 1 : 0));
  copyShort(out + 2, record + 8, key_bytes);
  return 2 + key_bytes;
}

// Reads the work-file record at IN (AVAILABLE bytes) into *RECORD; answers its size, or 0
// when it does not lie whole in them.
size_t decodeWorkRecord(const uint8_t *in, size_t available, WorkRecord *record);

// Writes the dataLength(RECORD) bytes of a record kept without its data to OUT, which has
// room for 3 bytes more (the line is made a word at a time).
#if defined(__SSE2__)
// The bytes of each 32-bit word of V in reverse order (a key's words from its text's).
inline __m128i mirrorWords(__m128i v) {
  v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  v = _mm_shufflelo_epi16(v, 0xB1);
  return _mm_shufflehi_epi16(v, 0xB1);
}
#endif

inline void lineFromKey(const uint8_t *record, uint8_t *out) {
  uint32_t word = lengthWord(record);
  uint32_t length = dataLength(record);
  const uint8_t *key = record + 8;
  uint32_t text = length - ((word & kLineInKeyCrLf) != 0 ? 2 : 1);
  // The key holds the text and at least its end byte and a sequence word: whole words of
  // it may be read, two at a time while they lie inside the text's last word.
  uint32_t words = (text + 3) & ~3u;
  uint32_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= words; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(key + i));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), mirrorWords(v));
  }
#endif
  for (; i + 8 <= words; i += 8) {
    uint64_t v;
    std::memcpy(&v, key + i, 8);
    v = __builtin_bswap64(v);
    v = (v >> 32) | (v << 32);
    std::memcpy(out + i, &v, 8);
  }
  for (; i < words; i += 4) {
    uint32_t v;
    std::memcpy(&v, key + i, 4);
    v = __builtin_bswap32(v);
    std::memcpy(out + i, &v, 4);
  }
  if ((word & kLineInKeyCrLf) != 0)
    out[text++] = '\r';
  out[text] = '\n';
}

inline int OutputSink::putRecord(const uint8_t *record) {
  size_t length = dataLength(record);
  if (window_ != nullptr && window_size_ - used_ >= length + 3) {
    if (lineInKeyOnly(record))
      lineFromKey(record, window_ + used_);
    else
      std::memcpy(window_ + used_, recordData(record), length);
    used_ += length;
    return 0;
  }
  return lineInKeyOnly(record) ? putLine(record) : put(recordData(record), length);
}

// RECORD's data: in place, or made from its key in SCRATCH.
inline const uint8_t *recordBytes(const uint8_t *record, std::vector<uint8_t> &scratch) {
  if (!lineInKeyOnly(record))
    return recordData(record);
  if (scratch.size() < dataLength(record) + 3)
    scratch.resize(dataLength(record) + 3);
  lineFromKey(record, scratch.data());
  return scratch.data();
}

} // namespace vlqn
