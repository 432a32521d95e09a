// The predefined macro sets and the language-level switch.
#include "driver/fe_driver.h"

#include "pp/pp_input.h"

namespace {

constexpr int kPredefined = 2;

void define(const char *name, const char *value = "1") {
  orx::pp::ppDefinePredefined(name, value, kPredefined);
}

} // namespace

void feDefineCompilerMacro() { define("__ORXCPP__", "360"); }

void feDefineWindowsIntelMacros() {
  feDefineCompilerMacro();
  define("__HHW_INTEL__");
  define("__HHW_LITTLE_ENDIAN__");
  define("__HOS_WIN__");
}

void feDefineKavosIntelMacros() {
  feDefineCompilerMacro();
  define("__HHW_INTEL__");
  define("__HHW_LITTLE_ENDIAN__");
  define("__HOS_KAVOS__");
}

void feDefineKavosPpcMacros() {
  feDefineCompilerMacro();
  define("__HHW_PPC__");
  define("__HHW_LITTLE_ENDIAN__");
  define("__HOS_KAVOS__");
}

void feSetLanguageLevelFlag(FeDriver &driver) {
  driver.ppOptions.languageLevel = driver.settings.languageLevel != orx::fe::kFeLevelAnsi;
}

void feLanguageMacrosNow() {
  const FeDriverHooks &h = feDriverHooks();
  if (h.setLanguageLevelMacros)
    h.setLanguageLevelMacros(1);
}
