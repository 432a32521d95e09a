// Language kind, locale name and the resource library of the control object.
#include "control/language.hpp"

#include "control/control_object.hpp"

#include <iapp.hpp>
#include <iexcept.hpp>
#include <orxdunf1.h>
#include <windows.h>

#include <clocale>
#include <cstdlib>

namespace {

// Turns the debugged language, the locale and the engine library into the name of a resource
// library, and loads it. The language comes in as text and becomes a kind number; the Windows
// language identifier becomes a name such as DE_DE. Both are reduced to single letters that are
// joined into the library name. chooseLocaleName and the setting of languageKind have to come
// before loadResourceLibrary, which reads both members. Case is folded for ASCII letters only, so
// the result does not depend on the C locale.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return out;
}

char languageLetter(int languageKind) {
  switch (languageKind) {
  case 4:
    return 'p';
  case 6:
    return 'b';
  case 10:
    return 'j';
  default:
    return 'x';
  }
}

// The national-language letter of a locale name, or 0.
char nationalLetter(std::string_view localeName) {
  std::string name = upper(localeName);
  // Padding to five characters keeps both substr calls in range: "C" becomes C and four blanks,
  // which matches no language and gives 0.
  name.resize(std::max<size_t>(name.size(), 5), ' ');
  const std::string language = name.substr(0, 2);
  const std::string country = name.substr(3, 2);
  if (language == "JA")
    return 'j';
  // Chinese gets a letter only together with a known country; a bare ZH falls back to the library
  // without a national letter.
  if (language == "ZH")
    return country == "TW" ? 't' : country == "CN" ? 'c' : 0;
  static const std::pair<const char *, char> letters[] = {{"DE", 'g'}, {"FR", 'f'}, {"IT", 'i'},
                                                          {"ES", 'e'}, {"PT", 'p'}, {"KO", 'k'}};
  for (const auto &[code, letter] : letters)
    if (language == code)
      return letter;
  return 0;
}

} // namespace

// Ignores case. A null or unknown name gives kind 2, for which languageLetter answers 'x'.
int languageKindOf(const char *prefixedLang) {
  if (prefixedLang == nullptr)
    return 2;
  const std::string value = upper(prefixedLang);
  if (value == "COBOL")
    return 6;
  if (value == "PL1" || value == "PLI")
    return 4;
  if (value == "JAVA")
    return 10;
  return 2;
}

std::string localeNameOfLangId(unsigned langId) {
  // The low ten bits hold the primary language and the bits above them the variant: 0x0807 gives 7
  // and 2, so DE_CH, while 0x0407 gives 7 and 1, so DE_DE.
  const unsigned primary = langId & 0x3FF;
  const unsigned sub = langId >> 10;
  switch (primary) {
  case 4:
    return sub == 2 ? "ZH_CN" : "ZH_TW";
  case 7:
    return sub == 2 ? "DE_CH" : "DE_DE";
  case 9:
    return sub == 2 ? "EN_GB" : "EN_US";
  case 10:
    return "ES_ES";
  case 12:
    return sub == 2 ? "FR_BE" : sub == 3 ? "FR_CA" : "FR_FR";
  case 16:
    return "IT_IT";
  case 17:
    return "JA_JP";
  case 18:
    return "KO_KR";
  case 22:
    return sub == 1 ? "PT_BR" : "PT_PT";
  default:
    return "C";
  }
}

unsigned effectiveLangId(unsigned user, unsigned system) { return user != 0 ? user : system; }

// With prefix P, kind 6 and DE_DE the national candidate is Pdrbg1, and Pdrb1 is the fallback. The
// engine library "vmq" puts 'w' in place of the language letter. Only the national name is tested
// with exists; the fallback is returned unchecked, so its absence shows when it is loaded.
std::string resourceLibraryName(std::string_view prefix, int languageKind,
                                std::string_view engineLibrary, std::string_view localeName,
                                const std::function<bool(const std::string &)> &exists) {
  std::string name(prefix);
  name += "dr";
  name += engineLibrary == "vmq" ? 'w' : languageLetter(languageKind);
  if (const char letter = nationalLetter(localeName); letter != 0) {
    const std::string national = name + letter + "1";
    if (exists(national))
      return national;
  }
  return name + "1";
}

std::string programBaseNameOf(std::string_view argument0) {
  std::string_view name = argument0;
  if (const size_t colon = name.find(':'); colon != std::string_view::npos)
    name.remove_prefix(colon + 1);
  // The folders go before the extension, so a dot in a folder name cannot cut the result:
  // C:\my.dir\dbg.exe gives dbg.
  if (const size_t slash = name.find_last_of("\\/"); slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos)
    name = name.substr(0, dot);
  return std::string(name);
}

void ControlObjectWindow::chooseLocaleName() {
  localeName =
      localeNameOfLangId(effectiveLangId(GetUserDefaultLangID(), GetSystemDefaultLangID()));
}

void ControlObjectWindow::loadResourceLibrary() {
  const std::string name =
      resourceLibraryName(getFilenamePrefix(0), languageKind, connection.engine, localeName,
                          [](const std::string &candidate) {
                            // Beside the program, where the build puts the resource libraries.
                            HMODULE module = LoadLibraryA(candidate.c_str());
                            if (module == nullptr)
                              return false;
                            // The load was only a probe; the library that is used gets loaded by
                            // setUserResourceLibrary below.
                            FreeLibrary(module);
                            return true;
                          });
  try {
    IApplication::current().setUserResourceLibrary(name.c_str());
    resourceLibrary_ = &IApplication::current().userResourceLibrary();
  } catch (IAccessError &) {
    // No resource text can be shown: nothing is loaded.
    const std::string text = name + ".dll not found. Check your environment variables.";
    MessageBoxA(nullptr, text.c_str(), "Debugger Resource Error", MB_OK | MB_ICONERROR);
    std::exit(kFailureExitCode);
  }
}
