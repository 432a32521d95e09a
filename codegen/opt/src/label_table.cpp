// The Walk's label table: hash chains keyed by the label symbol's address, 257 of
// them to start, more as the labels grow past twice the chains (a long procedure has
// tens of thousands of labels).
#include "opt/label_table.h"

#include "driver/options.h"
#include "symbols/symbol.h"

#include <deque>
#include <vector>

namespace {

// Keeps a block, a reference count and a jump count for each added label in one static table that
// all the functions here share. label_table_add creates or updates an entry; the other lookups go
// through the same find and give false, zero or null for an absent label. Chains link entries by
// raw pointer, so growing relinks them in place, and clearing puts them on a free list that later
// adds use first.
struct LabelEntry {
  LabelEntry *next;
  IlSymbol *label;
  IlBlock *block;
  int32_t jumps;
  int32_t references;
  bool visited;
};

constexpr uintptr_t BUCKETS = 257;
constexpr uint32_t SYM_ADDRESS_TAKEN = 0x10000000;

struct LabelTable {
  std::vector<LabelEntry *> buckets = std::vector<LabelEntry *>(BUCKETS);
  size_t entries = 0;
  // A deque, because emplace_back leaves the addresses of existing entries unchanged.
  std::deque<LabelEntry> storage;
  std::vector<LabelEntry *> free_entries;
};

LabelTable &table() {
  static LabelTable t;
  return t;
}

uintptr_t bucket_of(const IlSymbol *label) {
  return reinterpret_cast<uintptr_t>(label) % table().buckets.size();
}

// Four times the chains, the entries moved over.
void grow() {
  LabelTable &t = table();
  std::vector<LabelEntry *> old(t.buckets.size() * 4 + 1);
  // Swap before rehashing: bucket_of takes its modulus from t.buckets, now 1029 chains after the
  // first growth (257 * 4 + 1).
  old.swap(t.buckets);
  for (LabelEntry *head : old)
    for (LabelEntry *e = head; e != nullptr;) {
      LabelEntry *next = e->next;
      uintptr_t b = bucket_of(e->label);
      e->next = t.buckets[b];
      t.buckets[b] = e;
      e = next;
    }
}

LabelEntry *find(const IlSymbol *label) {
  for (LabelEntry *e = table().buckets[bucket_of(label)]; e != nullptr; e = e->next)
    if (e->label == label)
      return e;
  return nullptr;
}

} // namespace

void label_table_add(IlSymbol *label, IlBlock *block, int32_t references, int32_t jumps) {
  LabelEntry *e = find(label);
  if (e == nullptr) {
    LabelTable &t = table();
    // With 257 chains the 515th entry triggers growth; the bucket is computed only afterwards,
    // since the modulus may have changed.
    if (++t.entries > 2 * t.buckets.size())
      grow();
    if (t.free_entries.empty()) {
      t.storage.emplace_back();
      e = &t.storage.back();
    } else {
      e = t.free_entries.back();
      t.free_entries.pop_back();
    }
    *e = LabelEntry{t.buckets[bucket_of(label)], label, nullptr, 0, 0, false};
    t.buckets[bucket_of(label)] = e;
  }
  // Applies on every add for such a label, not just when its entry is created.
  if (backend_options.source_language == 3 && (label->flags & SYM_ADDRESS_TAKEN))
    ++references;
  e->references += references;
  e->jumps += jumps;
  // A null block keeps the one recorded earlier.
  if (block != nullptr)
    e->block = block;
}

bool label_table_mark_visited(IlSymbol *label) {
  LabelEntry *e = find(label);
  if (e == nullptr)
    return false;
  // False means either a first visit or an absent label.
  bool before = e->visited;
  e->visited = true;
  return before;
}

bool label_table_contains(IlSymbol *label) { return find(label) != nullptr; }

bool label_table_counts(IlSymbol *label, int32_t *references, int32_t *jumps) {
  LabelEntry *e = find(label);
  if (e == nullptr)
    return false;
  *references = e->references;
  *jumps = e->jumps;
  return true;
}

int32_t label_table_ref_count(IlSymbol *label) {
  LabelEntry *e = find(label);
  return e != nullptr ? e->references : 0;
}

void label_table_drop_ref(IlSymbol *label, int32_t jumps) {
  if (LabelEntry *e = find(label)) {
    --e->references;
    e->jumps -= jumps;
  }
}

IlBlock *label_table_block(IlSymbol *label) {
  LabelEntry *e = find(label);
  return e != nullptr ? e->block : nullptr;
}

void label_table_each(void (*visit)(IlSymbol *label, int32_t references)) {
  // The callback must not add labels, since growth would relink the chains being walked.
  for (LabelEntry *head : table().buckets)
    for (LabelEntry *e = head; e != nullptr; e = e->next)
      visit(e->label, e->references);
}

void label_table_clear() {
  LabelTable &t = table();
  for (LabelEntry *&head : t.buckets) {
    // Entries keep their next links here, so the walk can continue; the grown chain count stays.
    for (LabelEntry *e = head; e != nullptr; e = e->next)
      t.free_entries.push_back(e);
    head = nullptr;
  }
  t.entries = 0;
}
