// The default operations of a PL/I object class (release the object's
// storage, and two operations that do nothing) and the class objects.
#include "control.h"

#include <cstring>

namespace {

constexpr intptr_t kWord = sizeof(intptr_t);
enum : int {
  kParent,
  kUnset,
  kLevels,
  kSize,
  kParentSize,
  kInstance,
  kParentInstance,
  kMethods,
  kOffsets
};

} // namespace

extern "C" {

void pliObjectDefaultRelease(void **object) { ORXPPGDB(-1, object); }

void pliObjectDefaultFirst() {}

void pliObjectDefaultSecond() {}

intptr_t *_pliObjectNewClass(void *, void *) {
  constexpr int kWords = kOffsets + 1 + 3;
  auto *c = static_cast<intptr_t *>(ORXPPGDC(kWords * kWord));
  if (c == nullptr)
    return nullptr;
  std::memset(c, 0, kWords * kWord);
  c[kSize] = kWords * kWord;
  c[kInstance] = 4;
  c[kMethods] = 3;
  c[kOffsets] = (kOffsets + 1) * kWord;
  c[kOffsets + 1] = reinterpret_cast<intptr_t>(&pliObjectDefaultRelease);
  c[kOffsets + 2] = reinterpret_cast<intptr_t>(&pliObjectDefaultFirst);
  c[kOffsets + 3] = reinterpret_cast<intptr_t>(&pliObjectDefaultSecond);
  return c;
}

intptr_t *_pliBuildClass(const intptr_t *parent, const PLI_CLASS_DEFINITION *d, void *, void *) {
  const intptr_t added = d->method_count > 0 ? d->method_count : 0;
  const intptr_t size = parent[kSize] + kWord * added + kWord;
  auto *c = static_cast<intptr_t *>(ORXPPGDC(static_cast<uint32_t>(size)));
  if (c == nullptr)
    return nullptr;
  std::memset(c, 0, static_cast<size_t>(size));
  std::memcpy(c, parent, kOffsets * kWord);
  const intptr_t levels = parent[kLevels] + 1; // offset-table entries of the parent
  for (intptr_t i = 0; i < levels; ++i)
    c[kOffsets + i] = parent[kOffsets + i] + kWord;
  c[kOffsets + levels] = parent[kSize] + kWord;
  // The parent's method tables one word further on, then the new methods.
  const intptr_t tables = parent[kOffsets];
  std::memcpy(reinterpret_cast<char *>(c) + tables + kWord,
              reinterpret_cast<const char *>(parent) + tables,
              static_cast<size_t>(parent[kSize] - tables));
  for (intptr_t i = 0; i < added; ++i)
    c[(parent[kSize] + kWord) / kWord + i] = reinterpret_cast<intptr_t>(d->methods[i]);
  c[kParent] = reinterpret_cast<intptr_t>(parent);
  c[kLevels] = levels;
  c[kSize] = size;
  c[kParentSize] = parent[kSize];
  c[kInstance] = parent[kInstance] + d->data_size;
  c[kParentInstance] = parent[kInstance];
  c[kMethods] = parent[kMethods] + added;
  for (int32_t i = 0; i < d->override_count; ++i) {
    const PLI_CLASS_OVERRIDE &o = d->overrides[i];
    if (o.level < 0 || o.level > levels || o.slot < 0)
      continue; // not a level of this class
    const intptr_t at = c[kOffsets + o.level] + o.slot * kWord;
    const intptr_t end = o.level < levels ? c[kOffsets + o.level + 1] : size;
    if (at < end) // a slot of that level's table
      c[at / kWord] = reinterpret_cast<intptr_t>(o.method);
  }
  return c;
}

} // extern "C"
