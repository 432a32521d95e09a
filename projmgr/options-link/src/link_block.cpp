// The link block's defaults, the old form's conversion and which block a
// call works on.
#include "ph_act_options_util.hpp"

#include <cstring>

namespace orxvlopt {

// Written into new and converted blocks and compared in acceptance. Changing it makes blocks
// stored with the old text foreign.
const char kSignature[] = "Dravenic PL/I Linker Options Version 2.1";

void PhActOptionsUtil::SetDefaultOptions(COBOL_OPTIONS *block, IWindow *) {
  orxvopt::putText(block->szSignature, kSignature);
  orxvopt::putText(block->szPosMarker, "XY");
  block->lWidth = 620;
  block->lHeight = 460;
  block->lX = 10;
  block->lY = 10;
  SetDefaultsFromHeader(block);
}

// Empties each text by its first character only; the bytes behind it keep their former contents.
void PhActOptionsUtil::SetDefaultsFromHeader(COBOL_OPTIONS *block) {
  block->szOutFile[0] = '\0';
  block->szMapFile[0] = '\0';
  block->szLibraries[0] = '\0';
  block->szDefFile[0] = '\0';
  block->szLinkOptions[0] = '\0';
  block->ulLength = kLinkSize;
}

// Carries the texts and window values over from the old form, but writes the current signature,
// marker and length, so that acceptance later recognises the result as current.
int PhActOptionsUtil::MapOptions(COBOL_OPTIONS *block, const OLD_COBOL_OPTIONS *old) {
  orxvopt::putText(block->szOutFile, fieldText(old->szOutFile));
  orxvopt::putText(block->szMapFile, fieldText(old->szMapFile));
  orxvopt::putText(block->szLibraries, fieldText(old->szLibraries));
  orxvopt::putText(block->szDefFile, fieldText(old->szDefFile));
  orxvopt::putText(block->szLinkOptions, fieldText(old->szLinkOptions));
  block->ulLength = kLinkSize;
  orxvopt::putText(block->szSignature, kSignature);
  orxvopt::putText(block->szPosMarker, "XY");
  block->lWidth = old->lWidth;
  block->lHeight = old->lHeight;
  block->lX = old->lX;
  block->lY = old->lY;
  return 0;
}

// Without an owner window no message appears; the result is 0 either way.
int PhActOptionsUtil::ShowMemErrMsg(IWindow *owner) {
  if (owner != nullptr)
    showMessage(owner, 407, resourceText(408));
  return 0;
}

PhActOptionsUtil::Accept PhActOptionsUtil::acceptance(const void *block, IPH_ULONG length) {
  // Requires at least one signature byte after the first four. It also protects the subtraction
  // below, which would wrap for an unsigned length under 4.
  if (block == nullptr || length < 4 + 1)
    return Accept::foreign;
  // The signature is read only within the bytes the caller reports.
  const auto *bytes = static_cast<const char *>(block) + 4;
  // A length of 10 leaves 6 bytes to examine. strnlen stops there even if no null is found.
  const size_t room = std::min<size_t>(length - 4, sizeof(COBOL_OPTIONS::szSignature));
  const std::string_view signature(bytes, strnlen(bytes, room));
  if (signature == kSignature)
    return length >= kLinkSize ? Accept::current : Accept::shortCurrent;
  // The old form counts only at exactly kOldSize + 1 bytes; any other length with this signature
  // is foreign.
  if (signature == "ORX" && length == kOldSize + 1)
    return Accept::old;
  return Accept::foreign;
}

} // namespace orxvlopt
