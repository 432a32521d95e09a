// Settings defaults, the evaluator's settings and their copy into the
// preprocessor's block.
#include "fe/fe_options.h"

#include "fe/fe_check.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_file_table.h"
#include "fe/fe_scope.h"
#include "fe_option_lookup.h"

#include <cfenv>
#include <limits>

namespace orx::fe {

void feOptionDefaults(FeSettings &s) { s = FeSettings(); }

void feEvaluatorOptions(FeSettings &s, FePpOptions &pp) {
  // Expressions yield NaNs and infinities instead of trapping (this thread's
  // mask only); masked first, before anything else runs.
  fedisableexcept(FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW);
  feOptionDefaults(s);
  pp.dollar = true;
  pp.evaluator = true;
  s.longlong = true;
  s.listing = false;
  s.maxerrCount = 999;
}

void feApplyOptions(FeSettings &s, FePpOptions &pp) {
  s.crossReference = s.xref || s.attr || s.browseFull;
  feExceptionsOff() = !s.eh;
  if (s.xref < s.attr)
    s.xref = s.attr;
  // The declarations' cross-reference entries follow the listing requests.
  FeScopeSettings &scope = feScopeSettings();
  scope.crossReference = s.crossReference;
  scope.xrefRequest = s.xref != 0;
  scope.attrRequest = s.attr != 0;
  scope.thirdRequest = s.browseFull;
  // The preprocessor is started afresh at source begin; macros defined now would be lost.
  s.levelMacros = true;
  pp.dollar = s.languageLevel != kFeLevelAnsi;
  pp.altSpellings = s.digraph;
  pp.percentDigraph = s.digraph;
  pp.signedChars = s.signedChars;
  pp.multibyte = s.dbcs;
  auto bit = [&pp](uint8_t mask, bool on) {
    pp.listing =
        static_cast<uint8_t>(on ? pp.listing | mask : pp.listing & ~mask);
  };
  bit(kPpListSource, s.source);
  bit(kPpListPosition, s.pponly || s.listingPosition);
  bit(kPpP1, s.p);
  bit(kPpP2, s.p);
  pp.c = s.c;
  if (s.tempmax)
    feFileBucketSetting() = s.tempmax;
}

void feOptionsDone(FeSettings &s) {
  if (s.debug && !s.linedebug && feOptionKnown("linedebug")) {
    feReportNoPosition(3791, "-g", "-qnolinedebug");
    s.linedebug = true;
  }
  static const uint32_t kLimits[] = {0, 4, 8, 12,
                                     std::numeric_limits<uint32_t>::max()};
  s.severityLimit = kLimits[s.maxerrSeverity < 5 ? s.maxerrSeverity : 4];
}

FeKeywordSettings feKeywordSettings(const FeSettings &s) {
  return {s.cplusplus, s.overload, s.languageLevel};
}

} // namespace orx::fe
