// The identifier table: hashed chains, entries from a free list refilled from
// the text pool.
#include "pp_ident.h"

#include <cstring>

namespace orx::pp {

namespace {

// Names are short: compared in place, without a call.
bool sameName(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i])
      return false;
  return true;
}

} // namespace

// H must be hash(name), since add chains entries by that value; lengths are compared first, so
// sameName stays within both texts.
PpIdent *PpIdentTable::find(std::string_view name, uint32_t h) const {
  for (PpIdent *e = buckets_[h % kBuckets]; e; e = e->next)
    if (e->length == name.size() && sameName(e->text, name.data(), name.size()))
      return e;
  return nullptr;
}

int PpIdentTable::add(std::string_view name, uint32_t h, PpIdent **out) {
  if (PpIdent *e = find(name, h)) {
    *out = e;
    return 1;
  }
  // One carve gives kRefill entries chained through next, the last one ending the list.
  if (!freeList_) {
    auto *batch =
        static_cast<PpIdent *>(storage_.carve(pool_, kRefill * sizeof(PpIdent), alignof(PpIdent)));
    for (uint32_t i = 0; i < kRefill; ++i)
      batch[i].next = i + 1 < kRefill ? &batch[i + 1] : nullptr;
    freeList_ = batch;
    ++refills_;
  }
  PpIdent *e = freeList_;
  freeList_ = e->next;
  // The free list has moved on already, because this wipes e->next too; zeroed flags make a new
  // name neither macro nor directive.
  std::memset(static_cast<void *>(e), 0, sizeof *e);
  // The find that takes no hash asks this bit first and would miss an entry whose bit was clear.
  // Bit 130, say, is bit 2 of word 2.
  const uint32_t bit = sieveKey(name);
  sieve_[bit >> 6] |= uint64_t{1} << (bit & 63);
  uint32_t slot = h % kBuckets;
  e->next = buckets_[slot];
  buckets_[slot] = e;
  char *text = static_cast<char *>(storage_.carve(pool_, name.size()));
  if (!name.empty())
    std::memcpy(text, name.data(), name.size());
  e->text = text;
  e->length = static_cast<uint32_t>(name.size());
  *out = e;
  return 0;
}

PpIdent *PpIdentTable::defineBuiltinMacro(const char *name) {
  PpIdent *e = add(name);
  e->flags |= kPpIdentDefined | kPpIdentBuiltin;
  // findMacro gives up on a name whose bit here is clear, whatever its flags say.
  markMacro(e->name());
  e->special = 1;
  e->macro = nullptr;
  e->params = nullptr;
  return e;
}

int PpIdentTable::markDirective(const char *name, int code) {
  PpIdent *e = nullptr;
  int found = add(name, hash(name), &e);
  e->flags |= kPpIdentDirective;
  e->code = static_cast<uint8_t>(code);
  return found;
}

void PpIdentTable::unmarkDirective(const char *name) {
  // The entry stays in its chain and keeps its code; a name without an entry is left alone.
  if (PpIdent *e = find(name))
    e->flags &= static_cast<uint8_t>(~kPpIdentDirective);
}

void PpIdentTable::setAlternativeOperator(const char *name, int kind, bool optionOn,
                                          const std::function<void(std::string_view)> &report) {
  if (!optionOn) {
    if (PpIdent *e = find(name))
      e->flags2 &= static_cast<uint8_t>(~kPpIdentAlternativeOperator);
    return;
  }
  PpIdent *e = add(name);
  if (e->flags & kPpIdentDefined) {
    if (report)
      report(e->name());
    // findMacro tests this flag, so clearing it ends the macro although e->macro keeps its value.
    e->flags &= static_cast<uint8_t>(~kPpIdentDefined);
  }
  // The code field serves directives and operators alike, so the directive mark must not outlive
  // the change of code below.
  e->flags &= static_cast<uint8_t>(~(kPpIdentKeyword | kPpIdentDirective));
  e->flags2 |= kPpIdentAlternativeOperator;
  e->code = static_cast<uint8_t>(kind);
  e->special = 1;
}

void PpIdentTable::reset() {
  for (PpIdent *&b : buckets_)
    b = nullptr;
  for (uint64_t &w : sieve_)
    w = 0;
  for (uint64_t &w : macroSieve_)
    w = 0;
  // Unused entries of the last batch are dropped, so the next new name carves another; refills_
  // counts on across resets.
  freeList_ = nullptr;
}

} // namespace orx::pp
