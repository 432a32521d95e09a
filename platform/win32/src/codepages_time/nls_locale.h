// The environment's locale names, read without touching the process locale.
#pragma once

#include "win32/base.h"

#include <string>

namespace win32 {

// The first non-empty of the variables named (e.g. {"LC_ALL", "LANG"}).
std::string locale_name_from(std::initializer_list<const char *> variables);
// Language and country of a name such as "de_DE.UTF-8@euro": "de", "DE".
void split_locale(const std::string &name, std::string &language,
                  std::string &country, std::string &codeset);
LANGID langid_of(const std::string &name);
UINT ansi_code_page_of(const std::string &name);

} // namespace win32
