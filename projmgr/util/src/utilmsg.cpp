// IPHMessageText and IPHUtilErrorInfo.
#include "iphmsg.hpp"
#include "iphplat.hpp"
#include "iphtrace.hpp"

#include <idll.hpp>

#include <algorithm>
#include <string>

namespace {

// The inserts are mostly paths, which the model joins with a backslash: a
// Linux user reads them with "/".
IString withInserts(IString text, const char *const inserts[9]) {
  for (int k = 0; k < 9; ++k) {
    if (inserts[k] == nullptr)
      continue;
    const IString marker = "%" + IString(k + 1);
    // Left to right over the current text; the insert is not scanned again.
    unsigned at = text.indexOf(marker);
    std::string shown = inserts[k];
    std::replace(shown.begin(), shown.end(), '\\', '/');
    const IString insert(shown);
    while (at != 0) {
      text.remove(at, marker.length());
      text.insert(insert, at - 1);
      at = text.indexOf(marker, at + insert.length());
    }
  }
  return text;
}

// The message library, loaded once: a file with thousands of faults asks for as many texts.
const IDynamicLinkLibrary &messageLibrary() {
  static const IDynamicLinkLibrary library(resourceFileName());
  return library;
}

} // namespace

IPHMessageText::IPHMessageText(unsigned long number, const char *i1, const char *i2, const char *i3,
                               const char *i4, const char *i5, const char *i6, const char *i7,
                               const char *i8, const char *i9) {
  IPHTrace trace("IPHMessageText::IPHMessageText(unsigned long,const char*,...)", 2, "");
  const char *const inserts[9] = {i1, i2, i3, i4, i5, i6, i7, i8, i9};
  static_cast<IString &>(*this) = withInserts(messageLibrary().loadMessage(number), inserts);
}

IPHMessageText::IPHMessageText(unsigned long number, const IDynamicLinkLibrary &library,
                               const char *i1, const char *i2, const char *i3, const char *i4,
                               const char *i5, const char *i6, const char *i7, const char *i8,
                               const char *i9) {
  IPHTrace trace("IPHMessageText::IPHMessageText(unsigned long,const IDynamicLinkLibrary&,...)", 2,
                 "");
  const char *const inserts[9] = {i1, i2, i3, i4, i5, i6, i7, i8, i9};
  static_cast<IString &>(*this) = withInserts(library.loadMessage(number), inserts);
}

IPHUtilErrorInfo::IPHUtilErrorInfo(unsigned long returnCode, char *const prefix)
    : errorId_(static_cast<uint32_t>(returnCode)) {
  if (prefix != nullptr)
    text_ = IString(prefix) + ": ";
  if (returnCode < 61440) {
    const ISystemErrorInfo system(returnCode);
    text_ += system.text();
    available_ = system.isAvailable() ? 1 : 0;
    return;
  }
  text_ += "IPH RC=" + IString(returnCode) + "  ";
  text_ += messageLibrary().loadString(returnCode - 61440);
  available_ = 1;
}
