// The driver's hook table and its defaults.
#include "driver/fe_driver.h"

#include "fe/fe_diagnostics.h"
#include "fe/fe_keywords.h"
#include "fe/fe_language_level.h"
#include "fe/fe_token.h"

namespace {

// Keeps one process-wide table of callbacks through which the driver's steps reach diagnostics,
// listing, keywords and include search. The table fills itself with defaults on first use, and
// callers can replace single entries through the returned reference.
FeDriverHooks defaults() {
  FeDriverHooks h;
  h.expansionSink = [](std::string_view) {};
  h.includeCandidates = [](const std::string &name, bool quoted) {
    return feIncludeCandidates(name.data(), name.size(), quoted);
  };
  h.diagnostics = orx::fe::feReportPpDiagnostic;
  h.listingSink = [](const char *line) { return line; };
  h.pragmaGate = [] { return false; };
  h.setLanguageLevelMacros = [](int now) { orx::fe::feSetLanguageLevelMacros(now != 0); };
  h.syncKeywords = [](const orx::fe::FeKeywordSettings &s) { orx::fe::feSyncKeywords(s); };
  h.sourceBegun = [](const char *) {};
  h.pendingTexts = [] { return orx::fe::fePendingTexts(); };
  return h;
}

} // namespace

FeDriverHooks &feDriverHooks() {
  static FeDriverHooks hooks = defaults();
  return hooks;
}

// Assigns into the existing table, so references already taken from it stay valid and see the
// defaults.
void feResetDriverHooks() { feDriverHooks() = defaults(); }

bool fePragmaGate() {
  const FeDriverHooks &h = feDriverHooks();
  // An entry left unset counts as a closed gate.
  return h.pragmaGate && h.pragmaGate();
}
