// Language identifiers and code pages from locale names.
#include "nls_locale.h"
#include "files/path_resolve.h"

#include "win32/nls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace win32 {
namespace {

// Turns locale names from the environment into Win32 language identifiers and ANSI code pages.
// locale_name_from picks a name, split_locale cuts it into normalised parts, and langid_of and
// ansi_code_page_of look those parts up in fixed tables with a default for names they do not
// match. The exported calls at the end chain the first three steps and keep nothing between calls,
// so a change to the environment shows in the next call.
struct LanguageEntry {
  const char *language;
  const char *country; // the language's default country comes first
  LANGID id;
};

// Order matters: a name whose country is absent or unlisted takes the first row of its language,
// so "de" and "de_LI" both give 0x0407.
const LanguageEntry kLanguages[] = {
    {"en", "US", 0x0409}, {"en", "GB", 0x0809}, {"en", "AU", 0x0C09},
    {"en", "CA", 0x1009}, {"en", "NZ", 0x1409}, {"en", "IE", 0x1809},
    {"de", "DE", 0x0407}, {"de", "CH", 0x0807}, {"de", "AT", 0x0C07},
    {"de", "LU", 0x1007}, {"fr", "FR", 0x040C}, {"fr", "BE", 0x080C},
    {"fr", "CA", 0x0C0C}, {"fr", "CH", 0x100C}, {"it", "IT", 0x0410},
    {"it", "CH", 0x0810}, {"es", "ES", 0x0C0A}, {"es", "MX", 0x080A},
    {"ja", "JP", 0x0411}, {"ko", "KR", 0x0412}, {"zh", "CN", 0x0804},
    {"zh", "TW", 0x0404}, {"zh", "HK", 0x0C04}, {"zh", "SG", 0x1004},
    {"pt", "BR", 0x0416}, {"pt", "PT", 0x0816}, {"nl", "NL", 0x0413},
    {"nl", "BE", 0x0813}, {"sv", "SE", 0x041D}, {"da", "DK", 0x0406},
    {"fi", "FI", 0x040B}, {"nb", "NO", 0x0414}, {"no", "NO", 0x0414},
    {"nn", "NO", 0x0814}, {"pl", "PL", 0x0415}, {"cs", "CZ", 0x0405},
    {"hu", "HU", 0x040E}, {"ru", "RU", 0x0419}, {"tr", "TR", 0x041F},
    {"el", "GR", 0x0408}, {"sk", "SK", 0x041B}, {"sl", "SI", 0x0424},
    {"hr", "HR", 0x041A}, {"he", "IL", 0x040D}, {"ar", "SA", 0x0401},
    {"th", "TH", 0x041E},
};

// Plain ASCII arithmetic instead of toupper, whose result depends on the process locale.
std::string upper(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string lower(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

} // namespace

std::string locale_name_from(std::initializer_list<const char *> variables) {
  for (const char *variable : variables) {
    const char *value = std::getenv(variable);
    // A variable that is set but empty counts as unset, so the search goes on to the next one.
    if (value != nullptr && *value != '\0')
      return value;
  }
  // "C" matches no table row, so it ends in the defaults: 0x0409 and code page 1252.
  return "C";
}

void split_locale(const std::string &name, std::string &language,
                  std::string &country, std::string &codeset) {
  // The modifier goes first, so that it cannot end up in the codeset: "de_DE.UTF-8@euro" becomes
  // "de_DE.UTF-8". Without an '@' the whole name is kept.
  std::string rest = name.substr(0, name.find('@'));
  const size_t dot = rest.find('.');
  codeset = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
  if (dot != std::string::npos)
    rest.resize(dot);
  // Searched only after the codeset is cut off; otherwise the hyphen of "ja.UTF-8" would be taken
  // for the country separator. Both "pt_BR" and "pt-BR" are accepted.
  const size_t underscore = rest.find_first_of("_-");
  language = lower(rest.substr(0, underscore));
  country = underscore == std::string::npos
                ? std::string()
                : upper(rest.substr(underscore + 1));
}

LANGID langid_of(const std::string &name) {
  std::string language, country, codeset;
  split_locale(name, language, country, codeset);
  const LanguageEntry *first = nullptr;
  for (const auto &entry : kLanguages) {
    if (language != entry.language)
      continue;
    if (country == entry.country)
      return entry.id;
    if (first == nullptr)
      first = &entry;
  }
  // An unknown language falls back to US English.
  return first != nullptr ? first->id : 0x0409;
}

UINT ansi_code_page_of(const std::string &name) {
  std::string language, country, codeset;
  split_locale(name, language, country, codeset);
  // Upper case without hyphens and underscores lets one row match every spelling: "utf-8", "UTF8"
  // and "Utf_8" all become "UTF8".
  std::string set = upper(codeset);
  set.erase(std::remove(set.begin(), set.end(), '-'), set.end());
  set.erase(std::remove(set.begin(), set.end(), '_'), set.end());
  struct SetEntry {
    const char *set;
    UINT page;
  };
  static const SetEntry sets[] = {
      {"UTF8", 65001},        {"ISO88591", 1252}, {"ISO885915", 1252},
      {"CP1252", 1252},       {"ISO88592", 1250}, {"CP1250", 1250},
      {"ISO88595", 1251},     {"KOI8R", 1251},    {"CP1251", 1251},
      {"ISO88597", 1253},     {"ISO88599", 1254}, {"SJIS", 932},
      {"SHIFTJIS", 932},      {"CP932", 932},     {"EUCJP", 932},
      {"GB2312", 936},        {"GBK", 936},       {"GB18030", 936},
      {"EUCCN", 936},         {"EUCKR", 949},     {"CP949", 949},
      {"BIG5", 950},          {"BIG5HKSCS", 950}, {"EUCTW", 950},
      {"ANSIX3.41968", 1252}, {"ASCII", 1252},
  };
  // A named codeset outranks the language: "ja_JP.UTF-8" gives 65001, not 932. A codeset missing
  // from the table falls through to the language rules below.
  if (!set.empty())
    for (const auto &entry : sets)
      if (set == entry.set)
        return entry.page;
  if (language == "ja")
    return 932;
  if (language == "ko")
    return 949;
  // Traditional Chinese for Taiwan and Hong Kong; a bare "zh" or any other country gets the
  // simplified page.
  if (language == "zh")
    return country == "TW" || country == "HK" ? 950 : 936;
  if (language == "ru" || language == "uk" || language == "bg")
    return 1251;
  if (language == "pl" || language == "cs" || language == "hu" ||
      language == "sk" || language == "sl" || language == "hr")
    return 1250;
  if (language == "el")
    return 1253;
  if (language == "tr")
    return 1254;
  return 1252;
}

} // namespace win32

using namespace win32;

extern "C" LANGID GetUserDefaultLangID(void) {
  // The order is the POSIX precedence: LC_ALL overrides the category, and LANG is the last resort.
  return langid_of(locale_name_from({"LC_ALL", "LC_MESSAGES", "LANG"}));
}

extern "C" LANGID GetSystemDefaultLangID(void) {
  return langid_of(locale_name_from({"LANG"}));
}

// A language identifier fills the low 16 bits of an LCID; widening leaves the sort bits zero,
// which is the default sort order.
extern "C" LCID GetUserDefaultLCID(void) { return GetUserDefaultLangID(); }

extern "C" LCID GetSystemDefaultLCID(void) { return GetSystemDefaultLangID(); }
