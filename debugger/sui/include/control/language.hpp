// Language kind, locale name and the resource library's name.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// 2 C, 4 PL/I, 6 COBOL, 10 Java, from the prefixed "LANG" (none: 2).
int languageKindOf(const char *prefixedLang);
// The locale name of a Windows language identifier ("C" for the unknown).
std::string localeNameOfLangId(unsigned langId);
// The user's identifier, or the system's when the user's is 0.
unsigned effectiveLangId(unsigned user, unsigned system);
// The resource library's name: PREFIX "dr", the engine letter, the national
// letter when EXISTS says that library is there, and "1".
std::string resourceLibraryName(std::string_view prefix, int languageKind,
                                std::string_view engineLibrary, std::string_view localeName,
                                const std::function<bool(const std::string &)> &exists);
// The program's own name from argument 0: no drive, directory or extension.
std::string programBaseNameOf(std::string_view argument0);
