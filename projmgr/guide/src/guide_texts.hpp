// The guide's texts: strings of its language library, by number.
#pragma once

#include <istring.hpp>

class IDynamicLinkLibrary;

// LIBRARY answers guideText from now on (null: none). Not owned.
void setGuideLanguage(const IDynamicLinkLibrary *library);
// The library set last (null: none).
const IDynamicLinkLibrary *guideLanguage();
// String ID of the language library; "<ID>" when there is none, so a missing
// text never hides a message.
IString guideText(unsigned long id);
// TEXT with every "%s" replaced by VALUE.
IString replacePlaceholders(const IString &text, const IString &value);
