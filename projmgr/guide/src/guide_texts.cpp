// Texts of the language library the guide was started with.
#include "guide_texts.hpp"

#include <idll.hpp>
#include <iexcept.hpp>

namespace {
const IDynamicLinkLibrary *&language() {
  // One pointer shared by the setter and the readers, null until setGuideLanguage is called.
  static const IDynamicLinkLibrary *library = nullptr;
  return library;
}
} // namespace

void setGuideLanguage(const IDynamicLinkLibrary *library) { language() = library; }

const IDynamicLinkLibrary *guideLanguage() { return language(); }

IString guideText(unsigned long id) {
  if (language() != nullptr) {
    try {
      // A string that fails to load with an IException is treated like a missing library: text
      // 9014 becomes "<9014>".
      return language()->loadString(id);
    } catch (const IException &) {
    }
  }
  return IString("<") + IString(id) + ">";
}

IString replacePlaceholders(const IString &text, const IString &value) {
  std::string result;
  const std::string &source = text.str();
  for (size_t at = 0; at < source.size();) {
    if (source.compare(at, 2, "%s") == 0) {
      // Scanning goes on after the "%s" in the source, so a "%s" inside VALUE is copied as it is
      // and not replaced again.
      result += value.str();
      at += 2;
      continue;
    }
    result += source[at++];
  }
  return IString(std::move(result));
}
