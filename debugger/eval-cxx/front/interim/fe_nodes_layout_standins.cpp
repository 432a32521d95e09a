// Least stand-ins until "C++ front end: expression nodes, type nodes, layout and operand
// descriptors" builds the target description: its generic values, and a shared generation-support
// object of no content.
#include "fe/fe_ident.h"
#include "fe/fe_target.h"

#include <cstring>

namespace orx::fe {

void FeTarget::init() {
  static const uint8_t kSizes[16] = {0, 1, 1, 2, 2, 4, 4, 4, 4, 8, 4, 8, 16, 16, 4, 4};
  static const uint8_t kAligns[16] = {1, 1, 1, 2, 2, 4, 4, 4, 4, 8, 4, 8, 8, 16, 4, 4};
  static const uint8_t kGroup5[8] = {4, 1, 0, 4, 1, 8, 1, 0};
  static const uint8_t kSwitches[31] = {0, 0, 0, 0, 0, 0, 0, 'G', 'K', 0, 8, 0, 0, 0, 0, 1,
                                        0, 0, 0, 0, 0, 2, 2, 2,   2,   2, 0, 0, 1, 1, 0};
  static const int16_t kValues16[5] = {40, 8, 16, 32, 64};
  static const uint8_t kLast9[9] = {1, 2, 0, 4, 2, 0, 0, 0, 0};
  std::memcpy(sizes, kSizes, sizeof sizes);
  longLong = 0;
  std::memcpy(aligns, kAligns, sizeof aligns);
  value34 = 0;
  std::memcpy(group5, kGroup5, sizeof group5);
  setFirstEntryName("main");
  setSecondEntryName("");
  setThirdEntryName("main");
  word9 = 0;
  std::memcpy(switches, kSwitches, sizeof switches);
  std::memcpy(values16, kValues16, sizeof values16);
  pattern = 0xBEEFDEAD;
  byte13 = 0;
  word255 = 255;
  word6 = 6;
  std::memset(zeros14, 0, sizeof zeros14);
  word2 = 2;
  word1 = 1;
  std::memcpy(last9, kLast9, sizeof last9);
  charSetIndicator = 0;
  sizeFlag = 0;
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

void *sharedGenerationSupport() {
  static char support;
  return &support;
}

} // namespace orx::fe
