// Language-level macros and switches, the long double form and the reset of the driver's option
// sub-record.
#include "fe/fe_language_level.h"

#include "driver/fe_driver.h"
#include "fe/fe_check.h"
#include "fe/fe_list.h"
#include "fe/fe_options.h"
#include "fe/fe_target.h"
#include "pp/pp_input.h"

namespace orx::fe {
namespace {

constexpr int kPredefined = 2;

const char *const kLevelMacros[] = {"__ANSI__",     "__COMPAT__",     "__EXTENDED__",
                                    "_CHAR_SIGNED", "_CHAR_UNSIGNED", "_LONG_LONG"};

void setBit(uint8_t &byte, uint8_t bit, bool on) {
  byte = static_cast<uint8_t>(on ? byte | bit : byte & ~bit);
}

void definePredefined(const char *name) { orx::pp::ppDefinePredefined(name, "1", kPredefined); }

// Takes the predefined mark off NAME (so that undefining it says nothing) and undefines it.
void takeAway(const char *name) {
  orx::pp::ppSetMacroKind(name, 0);
  orx::pp::ppUndefine(name);
}

} // namespace

FeLanguageState &feLanguageState() {
  static FeLanguageState s;
  return s;
}

void feSetLanguageLevelMacros(bool redefine) {
  FeDriver *driver = feCurrentDriver();
  if (!driver)
    return;
  const FeSettings &s = driver->settings;
  FeLanguageState &st = feLanguageState();
  if (redefine)
    for (const char *name : kLevelMacros)
      takeAway(name);
  switch (s.languageLevel) {
  case kFeLevelAnsi:
    setBit(st.features[0], kFeFeatureNonAnsi, false);
    feCompatLevel() = false;
    st.extended = false;
    st.extendedKeywords = false;
    definePredefined("__ANSI__");
    break;
  case kFeLevelCompat:
    setBit(st.features[0], kFeFeatureNonAnsi, true);
    feCompatLevel() = true;
    definePredefined("__COMPAT__");
    break;
  case kFeLevelExtended:
    setBit(st.features[0], kFeFeatureNonAnsi, true);
    st.extended = true;
    st.extendedKeywords = true;
    definePredefined("__EXTENDED__");
    break;
  default:
    break;
  }
  definePredefined(s.signedChars ? "_CHAR_SIGNED" : "_CHAR_UNSIGNED");
  if (s.longlong)
    orx::pp::ppDefinePredefined("_LONG_LONG", "1", 0);
  setBit(st.features[1], kFeFeatureLongLong, s.longlong);
  for (const char *name : kLevelMacros)
    orx::pp::ppSetMacroKind(name, kPredefined);
  feSetLanguageLevelFlag(*driver);
  const FeDriverHooks &h = feDriverHooks();
  if (h.syncKeywords)
    h.syncKeywords(feKeywordSettings(s));
}

void feSetLongDouble(bool redefine) {
  FeDriver *driver = feCurrentDriver();
  if (!driver)
    return;
  const bool wide80 = driver->settings.longdouble;
  FeLanguageState &st = feLanguageState();
  // Taken away whole: a switch turned off must not leave the old definition behind.
  if (redefine)
    takeAway("__LONGDOUBLE80");
  setBit(st.features[2], kFeFeatureLongDouble, !wide80);
  if (wide80)
    definePredefined("__LONGDOUBLE80");
  orx::pp::ppSetMacroKind("__LONGDOUBLE80", kPredefined);
  if (FeTarget *t = feTargetDescription()) {
    t->aligns[11] = 8;              // double
    t->sizes[12] = wide80 ? 12 : 8; // long double: ten bytes in twelve, as i386 debuggees keep it
    t->sizes[13] = wide80 ? 10 : 8; // its significant bytes
  }
}

void feResetOptionRecord(FeOptionRecord &record) {
  for (FeList &list : record.lists)
    feListClear(list);
  record.limit = FeOptionRecord::kNoLimit;
  for (uint8_t &sw : record.switches)
    sw = 1;
}

} // namespace orx::fe
