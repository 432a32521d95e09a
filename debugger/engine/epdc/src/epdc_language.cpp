#include "codec/epdc_text_encoding.hpp"

#include <windows.h>

const char *locale_name_for_language() {
  LANGID user = GetUserDefaultLangID();
  return locale_name_for_langids(user, user != 0 ? 0 : GetSystemDefaultLangID());
}
