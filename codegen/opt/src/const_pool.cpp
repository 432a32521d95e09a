// Floating-constant pool: 67 buckets of entries sorted by a 16-byte key.
#include "opt/const_pool.h"

#include "symbols/pool.h"
#include "symbols/static_data.h"

#include <cstring>

namespace {

constexpr uint32_t BUCKETS = 67;

struct PoolEntry {
  PoolEntry *next;
  PoolEntry *prev; // the first entry's prev is the bucket's last entry
  IlSymbol *symbol;
  uint8_t key[16];
};
static_assert(sizeof(PoolEntry) <= 48);

PoolEntry *g_buckets[BUCKETS];
PoolClass *g_entry_class;
uint32_t g_items;

void make_key(const uint8_t *value, int32_t size, uint8_t key[16]) {
  std::memset(key, 0, 16);
  if (size == 4 || size == 8 || size == 16)
    std::memcpy(key, value, 4);
  if (size == 8 || size == 16)
    std::memcpy(key + 4, value + 4, 4);
  if (size == 16)
    std::memcpy(key + 8, value + 8, 2);
  key[10] = static_cast<uint8_t>(size);
  key[11] = static_cast<uint8_t>(size >> 8);
}

uint32_t key_word(const uint8_t key[16], int i) {
  const uint8_t *p = key + 4 * i;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

IlSymbol *const_pool_find(const uint8_t *value, int32_t size, bool create) {
  if (g_entry_class == nullptr)
    g_entry_class = pool_size_class(sizeof(PoolEntry));
  uint8_t key[16];
  make_key(value, size, key);
  uint32_t bucket = (key_word(key, 0) + key_word(key, 1) + key_word(key, 2)) % BUCKETS;
  PoolEntry *head = g_buckets[bucket];
  PoolEntry *e = head;
  while (e != nullptr && std::memcmp(e->key, key, 16) < 0)
    e = e->next;
  if (e != nullptr && std::memcmp(e->key, key, 16) == 0)
    return e->symbol;
  if (!create || (size != 4 && size != 8 && size != 16))
    return nullptr;
  uint8_t bytes[16] = {};
  std::memcpy(bytes, value, size == 16 ? 10 : size);
  IlSymbol *item = sym_define_static_item(0, 11, 0, static_cast<uint32_t>(size), 1, bytes);
  auto *n = static_cast<PoolEntry *>(pool_class_alloc(g_entry_class));
  n->symbol = item;
  std::memcpy(n->key, key, 16);
  ++g_items;
  if (head == nullptr) { // the only entry
    n->next = nullptr;
    n->prev = n;
    g_buckets[bucket] = n;
  } else if (e == nullptr) { // past the last entry
    PoolEntry *last = head->prev;
    last->next = n;
    n->prev = last;
    n->next = nullptr;
    head->prev = n;
  } else if (e == head) { // new first entry
    n->next = head;
    n->prev = head->prev;
    head->prev = n;
    g_buckets[bucket] = n;
  } else {
    n->next = e;
    n->prev = e->prev;
    e->prev->next = n;
    e->prev = n;
  }
  return item;
}

uint32_t const_pool_item_count() { return g_items; }

void const_pool_reset() {
  std::memset(g_buckets, 0, sizeof g_buckets);
  g_entry_class = nullptr;
  g_items = 0;
}
