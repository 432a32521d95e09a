// The name, string and table-given pools, and temporary blocks.
#include "nmac_run.h"

#include <cstring>

namespace nmac {
namespace {

// The bytes 1 and 2 give 2 + 65599 * 1 = 65601. The arithmetic is unsigned, so long texts wrap
// instead of overflowing, and the cast keeps bytes above 127 from counting as negative.
uint32_t hash65599(const char *text, int32_t length) {
  uint32_t h = 0;
  for (int32_t i = 0; i < length; ++i)
    h = static_cast<uint8_t>(text[i]) + 65599u * h;
  return h;
}

// The smallest 2^k - 1 at or above n, for n below 256.
uint8_t mersenneByte(int32_t n) {
  // For n = 5 the loop runs through 1, 3 and 7; for n = 0 it does not run and the result is 0.
  uint32_t m = 0;
  while (m < static_cast<uint32_t>(n))
    m = m * 2 + 1;
  return static_cast<uint8_t>(m);
}

struct TableEntry {
  TableEntry *next;
  int16_t length;
  char text[1];
};

} // namespace

// Equal names give the same address, so callers can compare names by pointer, as the scanner's
// keywordParameter does. The address returned is that of the length word, with the text in the
// same entry.
const int16_t *INTERN_NAME(const char *text, int32_t length) {
  RunState &state = run();
  NAME_ENTRY *&bucket = state.name_pool[hash65599(text, length) % kNamePoolBuckets];
  for (NAME_ENTRY *entry = bucket; entry; entry = entry->next)
    if (entry->length == length && std::memcmp(entry->text, text, static_cast<size_t>(length)) == 0)
      return &entry->length;
  const auto size = static_cast<int32_t>(offsetof(NAME_ENTRY, text)) + length;
  auto *entry = static_cast<NAME_ENTRY *>(GET_STORAGE(size));
  entry->next = bucket;
  entry->symbols = nullptr;
  entry->length = static_cast<int16_t>(length);
  std::memcpy(entry->text, text, static_cast<size_t>(length));
  bucket = entry;
  return &entry->length;
}

// The table starts with its bucket count, which must be above zero, and the chain heads begin 8
// bytes in. Just the first 31 characters are hashed, but the comparison covers the whole text, so
// long names with a common start share a chain and stay distinct.
const int16_t *INTERN_IN_TABLE(void *table, const char *text, int32_t length) {
  auto *header = static_cast<int16_t *>(table);
  const int16_t count = header[0];
  auto **heads = reinterpret_cast<TableEntry **>(static_cast<char *>(table) + 8);
  int32_t slot = static_cast<int32_t>(hash65599(text, length < 31 ? length : 31)) % count;
  // The hash is taken as signed, so the remainder can be negative: -3 with 7 buckets leaves -3,
  // which becomes slot 4.
  if (slot < 0)
    slot += count;
  for (TableEntry *entry = heads[slot]; entry; entry = entry->next)
    if (entry->length == length && std::memcmp(entry->text, text, static_cast<size_t>(length)) == 0)
      return &entry->length;
  const auto size = static_cast<int32_t>(offsetof(TableEntry, text)) + length;
  auto *entry = static_cast<TableEntry *>(GET_STORAGE(size));
  entry->next = heads[slot];
  entry->length = static_cast<int16_t>(length);
  std::memcpy(entry->text, text, static_cast<size_t>(length));
  heads[slot] = entry;
  return &entry->length;
}

// Equal strings share one block, so a caller must not change the text of the result. The hash is
// the length plus the first 31 bytes: bytes 1, 2, 3 give 3 + 6 = 9. With length 0 the text is not
// read.
POOL_STRING *KEEP_STRING(int32_t length, const char *text) {
  RunState &state = run();
  uint32_t h = static_cast<uint32_t>(length);
  for (int32_t i = 0; i < length && i < 31; ++i)
    h += static_cast<uint8_t>(text[i]);
  POOL_STRING *&bucket = state.string_pool[h % kPoolBuckets];
  for (POOL_STRING *entry = bucket; entry; entry = entry->next)
    if (entry->length == length &&
        (length == 0 || std::memcmp(entry->data(), text, static_cast<size_t>(length)) == 0))
      return entry;
  auto *entry =
      static_cast<POOL_STRING *>(GET_STORAGE(static_cast<int32_t>(sizeof(POOL_STRING)) + length));
  entry->next = bucket;
  entry->length = length;
  if (length > 0)
    std::memcpy(entry->data(), text, static_cast<size_t>(length));
  bucket = entry;
  return entry;
}

// Rounds up to 2^k - 1 by working on the top byte in use: 300 >> 8 is 1, which gives (1 + 1) * 256
// - 1 = 511, and 70000 gives 131071. Values outside 0 to 2^24 - 1 end the run.
int32_t TMP_MERSENNE(int32_t n) {
  if (n < 0 || n > 16777215)
    LOGIC_ERROR("TMP_MERSENNE");
  if (n < 256)
    return mersenneByte(n);
  if (n < 65536)
    return (mersenneByte(n >> 8) + 1) * 256 - 1;
  return (mersenneByte(n >> 16) + 1) * 65536 - 1;
}

// For n = 100 the size is 127 + 4 = 131, and that full size is what the block records. Bytes past
// n are left unset, as is the whole text when source is null.
TMP_BLOCK *NEW_TMP_BLOCK(int32_t n, const char *source) {
  COUNT_STEP(n / kBytesPerStep);
  const int32_t size = TMP_MERSENNE(n) + 4;
  auto *block = static_cast<TMP_BLOCK *>(GET_STORAGE(size));
  block->size = size;
  if (n > 0 && source)
    std::memcpy(block->data(), source, static_cast<size_t>(n));
  return block;
}

} // namespace nmac
