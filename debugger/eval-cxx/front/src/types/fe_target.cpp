// The generic target description and the lookups by type letter.
#include "fe/fe_target.h"

#include "driver/fe_driver.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <cstring>

namespace orx::fe {
namespace {

// long double (12) as an i386 debuggee keeps it: ten bytes in twelve.
const uint8_t kGenericSizes[16] = {0, 1, 1, 2, 2, 4, 4, 4, 4, 8, 4, 8, 12, 16, 4, 4};
// Runs parallel to the sizes table and is read with the same index. Index 0 has size 0 but
// alignment 1, so an alignment taken from here is never zero.
const uint8_t kGenericAligns[16] = {1, 1, 1, 2, 2, 4, 4, 4, 4, 8, 4, 8, 8, 16, 4, 4};

// The table index of a type letter, or -1.
int typeIndex(char letter) {
  switch (letter) {
  case 'v':
    return 0;
  case 'b': // bool, one byte
    return 1;
  case 'c':
    return 2;
  case 's':
    return 3;
  case 'w':
    return 4;
  // No letter maps to index 5, so the numbering jumps from 4 to 6 here; the returned numbers must
  // stay in step with both tables.
  case 'i':
    return 6;
  case 't':
    return 7;
  case 'l':
    return 8;
  case 'L':
    return 9;
  case 'f':
    return 10;
  case 'd':
    return 11;
  case 'r':
    return 12;
  default:
    return -1;
  }
}

// Every value of the generic description but the entry-point identifiers.
void setGenericValues(FeTarget &t) {
  static const uint8_t kGroup5[8] = {4, 1, 0, 4, 1, 8, 1, 0};
  static const uint8_t kSwitches[31] = {0, 0, 0, 0, 0, 0, 0, 'G', 'K', 0, 8, 0, 0, 0, 0, 1,
                                        0, 0, 0, 0, 0, 2, 2, 2,   2,   2, 0, 0, 1, 1, 0};
  static const int16_t kValues16[5] = {40, 8, 16, 32, 64};
  static const uint8_t kLast9[9] = {1, 2, 0, 4, 2, 0, 0, 0, 0};
  // Each copy takes its length from the destination member, so the source table must hold at least
  // that many bytes. If a member grows, its table has to grow with it.
  std::memcpy(t.sizes, kGenericSizes, sizeof t.sizes);
  t.longLong = 0;
  std::memcpy(t.aligns, kGenericAligns, sizeof t.aligns);
  t.value34 = 0;
  std::memcpy(t.group5, kGroup5, sizeof t.group5);
  t.word9 = 0;
  std::memcpy(t.switches, kSwitches, sizeof t.switches);
  std::memcpy(t.values16, kValues16, sizeof t.values16);
  t.pattern = 0xBEEFDEAD;
  t.byte13 = 0;
  t.word255 = 255;
  t.word6 = 6;
  std::memset(t.zeros14, 0, sizeof t.zeros14);
  t.word2 = 2;
  t.word1 = 1;
  std::memcpy(t.last9, kLast9, sizeof t.last9);
  t.charSetIndicator = 0;
  t.sizeFlag = 0;
  t.alignDefault = 8;
  t.alignSecond = 4;
  t.alignThird = 16;
  t.alignDefaultKind = 2;
}

} // namespace

// Fills the values first and then the entry names, which setGenericValues leaves alone. The names
// are identifiers, which is why the static fallback in feCurrentTarget calls setGenericValues and
// not this.
void FeTarget::init() {
  setGenericValues(*this);
  setFirstEntryName("main");
  setSecondEntryName("");
  setThirdEntryName("main");
}

FeIdent *FeTarget::setFirstEntryName(const char *text) {
  return entryNames[0] = identLookup(text, -1, true);
}
FeIdent *FeTarget::setSecondEntryName(const char *text) {
  return entryNames[1] = identLookup(text, -1, true);
}
FeIdent *FeTarget::setThirdEntryName(const char *text) {
  return entryNames[2] = identLookup(text, -1, true);
}

const FeTarget &feCurrentTarget() {
  // The selection is asked for on every call, so a change of target takes effect at once. The
  // fallback is built once, on the first call that finds nothing selected.
  if (const FeTarget *selected = feTargetDescription())
    return *selected;
  // The generic description without its entry names (identifier tables come and go).
  static const FeTarget generic = [] {
    FeTarget t{};
    setGenericValues(t);
    return t;
  }();
  return generic;
}

// FALLBACK is used only for a letter without an index. 'v' has one, so it gives the table's 0 and
// not FALLBACK; in the generic description 'd' is index 11 and gives 8.
uint32_t feTargetSize(char letter, uint32_t fallback) {
  const int i = typeIndex(letter);
  return i < 0 ? fallback : feCurrentTarget().sizes[i];
}

// FeEnumType::alignment passes its own size as FALLBACK, so an enumeration whose letter has no
// index is aligned to its size.
uint32_t feTargetAlignment(char letter, uint32_t fallback) {
  const int i = typeIndex(letter);
  return i < 0 ? fallback : feCurrentTarget().aligns[i];
}

FeBuiltinType *feUnsignedIntType() { return feBuiltinType('i', kFeUnsignedMod); }
FeBuiltinType *feIntType() { return feBuiltinType('i'); }

} // namespace orx::fe
