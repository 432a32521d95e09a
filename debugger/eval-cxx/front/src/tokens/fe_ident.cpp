// The identifier and text tables.
#include "fe/fe_ident.h"

#include "fe/fe_arena.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace orx::fe {
namespace {

// Past this the chains grow longer instead (2**26 buckets hold 2**27 names).
constexpr uint32_t kMaxBuckets = 1u << 26;

// Does not own what it points at: the target is either gProcessTables or a set handed to
// feSetIdentTables, and lookups go to whichever is installed.
FeIdentTables *gTables = nullptr;
std::unique_ptr<FeIdentTables> gProcessTables;

FeIdentTables &tables() {
  if (!gTables)
    throw std::logic_error("front end: no identifier table installed");
  return *gTables;
}

// A negative length means NUL-terminated text to be measured; null text counts as length 0
// whatever the length says.
uint32_t lengthOf(const char *text, int32_t length) {
  if (!text)
    return 0;
  return length < 0 ? static_cast<uint32_t>(std::strlen(text)) : static_cast<uint32_t>(length);
}

void freeChains(FeTable::State &s) {
  for (uint32_t i = 0; i < s.count; ++i) {
    for (FeTableEntry *e = s.buckets[i]; e;) {
      // Keeps the entry alive until the end of the loop body, so its link can still be read before
      // it is deleted.
      std::unique_ptr<FeTableEntry> gone(e);
      e = e->next;
    }
  }
  std::unique_ptr<FeTableEntry *[]> array(s.buckets);
  // The zeroed state makes a second call harmless and is how findOrAdd recognises a cleared table.
  s = {};
}

FeTableEntry *lookupIn(FeTable &t, const char *text, int32_t length, bool copy) {
  const uint32_t n = lengthOf(text, length);
  const char *p = text ? text : "";
  return t.findOrAdd(p, n, feHash({p, n}), copy);
}

char *joined(const char *a, const char *b, const char *c) {
  const size_t na = a ? std::strlen(a) : 0, nb = b ? std::strlen(b) : 0,
               nc = c ? std::strlen(c) : 0;
  // The text lives in the string arena, so the concat lookups can pass copy as false and a new
  // entry may go on pointing at it.
  auto *out = static_cast<char *>(feStringArena().alloc(na + nb + nc + 1));
  if (na)
    std::memcpy(out, a, na);
  if (nb)
    std::memcpy(out + na, b, nb);
  if (nc)
    std::memcpy(out + na + nb, c, nc);
  out[na + nb + nc] = 0;
  return out;
}

} // namespace

FeIdent::FeIdent(const char *t, uint32_t n) : FeTableEntry(t, n) {
  // "__x" is marked, while "__" alone is too short.
  if (n > 2 && t[0] == '_' && t[1] == '_')
    flags |= kReserved;
}

// Multiplies by 33 and adds each byte, wrapping at 32 bits: "ab" gives 97 * 33 + 98 = 3299. Bytes
// are taken as unsigned, so the result does not depend on the signedness of char.
uint32_t feHash(std::string_view text) {
  uint32_t h = 0;
  for (unsigned char c : text)
    h = h * 33 + c;
  return h;
}

FeTable::FeTable(uint32_t count) : state_(newState(count)) {}

FeTable::~FeTable() { freeChains(state_); }

// The bucket array comes back as a raw pointer with all its slots null. A State is copied freely,
// so exactly one holder must pass it to freeChains in the end.
FeTable::State FeTable::newState(uint32_t count) {
  State s;
  s.count = count;
  s.buckets = count ? std::make_unique<FeTableEntry *[]>(count).release() : nullptr;
  return s;
}

// Frees nothing: the caller becomes the owner of the returned state and can hand it to
// feFreeTableState or put it back later.
FeTable::State FeTable::exchangeState(State state) { return std::exchange(state_, state); }

void feFreeTableState(FeTable::State &state) { freeChains(state); }

// Returns the one entry for a spelling, adding it at the end of its chain when it is new. The hash
// must be feHash of the same text, because doubleBuckets computes it afresh when it moves entries.
// The bucket count must be a power of two for the mask to work.
FeTableEntry *FeTable::findOrAdd(const char *text, uint32_t length, uint32_t hash, bool copy) {
  if (state_.count == 0)
    throw std::logic_error("front end: the identifier table has been cleared");
  FeTableEntry **link = &state_.buckets[hash & (state_.count - 1)];
  for (; *link; link = &(*link)->next) {
    FeTableEntry *e = *link;
    if (e->length == length && std::memcmp(e->text, text, length) == 0)
      return e;
  }
  if (copy) {
    auto *c = static_cast<char *>(feStringArena().alloc(length + 1));
    std::memcpy(c, text, length);
    c[length] = 0;
    text = c;
  }
  FeTableEntry *made = createEntry(text, length);
  *link = made;
  // Grows when there are two entries per bucket: with 4 buckets, the 8th addition doubles them to
  // 8. Entries are relinked, not moved, so the returned pointer stays valid.
  if (++state_.added / 2 >= state_.count && state_.count <= kMaxBuckets / 2)
    doubleBuckets();
  return made;
}

// Every chain of the doubled table takes its entries from one chain of the old, in their order.
void FeTable::doubleBuckets() {
  State grown = newState(state_.count * 2);
  grown.added = state_.added;
  // Each slot holds the address of the link where the next entry of that bucket goes, which keeps
  // appending cheap and preserves order.
  std::unique_ptr<FeTableEntry **[]> tails = std::make_unique<FeTableEntry **[]>(grown.count);
  for (uint32_t i = 0; i < grown.count; ++i)
    tails[i] = &grown.buckets[i];
  for (uint32_t i = 0; i < state_.count; ++i)
    for (FeTableEntry *e = state_.buckets[i]; e;) {
      FeTableEntry *next = e->next;
      // One more hash bit now counts: going from 4 to 8 buckets, hash 13 moves from bucket 1 to
      // bucket 5, while hash 9 stays in 1.
      const uint32_t to = feHash(e->spelling()) & (grown.count - 1);
      e->next = nullptr;
      *tails[to] = e;
      tails[to] = &e->next;
      e = next;
    }
  std::unique_ptr<FeTableEntry *[]> old(state_.buckets);
  state_ = grown;
}

size_t FeTable::entryCount() const {
  size_t n = 0;
  for (uint32_t i = 0; i < state_.count; ++i)
    for (FeTableEntry *e = state_.buckets[i]; e; e = e->next)
      ++n;
  return n;
}

void FeTable::clear() { freeChains(state_); }

FeTableEntry *FeIdentTable::createEntry(const char *text, uint32_t length) {
  return std::make_unique<FeIdent>(text, length).release();
}

FeTableEntry *FeTextTable::createEntry(const char *text, uint32_t length) {
  return std::make_unique<FeTextEntry>(text, length).release();
}

FeIdentTables *feSetIdentTables(FeIdentTables *t) { return std::exchange(gTables, t); }
FeIdentTables *feIdentTables() { return gTables; }

void feInitTables() {
  // The assignment below destroys the former process set, so the global pointer lets go of it
  // first.
  if (gTables == gProcessTables.get())
    gTables = nullptr;
  gProcessTables = std::make_unique<FeIdentTables>();
  gTables = gProcessTables.get();
}

void feDestroyTables() {
  if (!gProcessTables)
    return;
  // A set installed through feSetIdentTables is left in place; just the process set is withdrawn
  // before it is destroyed.
  if (gTables == gProcessTables.get())
    gTables = nullptr;
  gProcessTables->texts.clear();
  gProcessTables->idents.clear();
  gProcessTables.reset();
}

FeIdent *identLookup(const char *text, int32_t length, bool copy) {
  return static_cast<FeIdent *>(lookupIn(tables().idents, text, length, copy));
}

const FeTextEntry *feTextLookup(const char *text, int32_t length, bool copy) {
  return static_cast<FeTextEntry *>(lookupIn(tables().texts, text, length, copy));
}

const FeTextEntry *feTextLookupCopy(const char *text, int32_t length) {
  return feTextLookup(text, length, true);
}

FeIdent *feIdentLookupConcat(const char *a, const char *b, const char *c) {
  return identLookup(joined(a, b, c), -1, false);
}

const FeTextEntry *feTextLookupConcat(const char *a, const char *b, const char *c) {
  return feTextLookup(joined(a, b, c), -1, false);
}

} // namespace orx::fe
