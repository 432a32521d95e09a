#include "epdc_text_encoding.hpp"

#if ORX_WIN32_HAS_LANGID
#include <windows.h>

const char *locale_name_for_language() {
  LANGID id = GetUserDefaultLangID();
  if (id == 0)
    id = GetSystemDefaultLangID();
  return locale_name_for_langid(id);
}
#else
const char *locale_name_for_language() { return "C"; }
#endif
