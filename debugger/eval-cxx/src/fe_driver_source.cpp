// The source-begin step: settings into the option block, the preprocessor
// started on the source.
#include "driver/fe_driver.h"

#include "driver/fe_paths.h"
#include "fe/fe_depend.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_keywords.h"
#include "fe/fe_token.h"
#include "pp/pp_input.h"

#include <string>

namespace {

// Starts a source: copies the driver's settings into the option block, restarts the preprocessor
// with options derived from that block, applies the D and U texts, and binds the token list to the
// preprocessor. feBeginSource runs these steps in a fixed order because later ones read what
// earlier ones set. Separate static state remembers which include files and which one-time message
// were already shown, until feResetSourceState clears it.
constexpr uint32_t kNestingLimit = 256;
constexpr uint32_t kLineLimit = 32767;

// Not cleared by feBeginSource, so it carries over from one source to the next unless
// feResetSourceState runs between them.
struct SourceState {
  bool anyShown = false;
  uint32_t highestShown = 0;
  bool reportedOnce = false;
};

SourceState &sourceState() {
  static SourceState s;
  return s;
}

// Clears as well as sets, so a bit left from an earlier source does not survive a setting that is
// now off. The cast takes the int result of the bit operation back to one byte.
void setBit(orx::fe::FePpOptions &pp, uint8_t mask, bool on) {
  pp.listing = static_cast<uint8_t>(on ? pp.listing | mask : pp.listing & ~mask);
}

// Step 1: the settings the preprocessor reads, copied into the option block.
void copySettings(FeDriver &d) {
  using namespace orx::fe;
  const FeSettings &s = d.settings;
  FePpOptions &pp = d.ppOptions;
  pp.signedChars = s.signedChars;
  pp.multibyte = s.dbcs;
  pp.altSpellings = s.digraph;
  pp.percentDigraph = s.digraph;
  if (pp.tabWidth == 0)
    pp.tabWidth = 8;
  const orx::fe::FeTarget *target = feTargetDescription();
  pp.codeSet = target != nullptr && target->charSetIndicator == 1 ? "" : "ORX-037";
  pp.guardChecking = s.includeGuards;
  // A limit set before the source begins (a program's own switch) stays.
  if (pp.includeNesting == 0)
    pp.includeNesting = kNestingLimit;
  pp.lineLimit = kLineLimit;
  pp.redefinitionReplaces =
      s.languageLevel == kFeLevelCompat || s.languageLevel == kFeLevelExtended;
  setBit(pp, kPpListSource, s.source);
  // Preprocess-only mode forces the position bit and both output bits on, whatever their own
  // settings say.
  setBit(pp, kPpListPosition, s.pponly || s.listingPosition);
  setBit(pp, kPpOutput1, s.pponly || s.output1);
  setBit(pp, kPpOutput2, s.pponly || s.output2);
  setBit(pp, kPpPponly, s.pponly);
  setBit(pp, kPpP1, s.p);
  setBit(pp, kPpP2, s.p);
  pp.c = s.c;
}

// "NAME" or "NAME=value" as the D option gives it.
void defineText(const std::string &text) {
  // A=1=2 splits at the first sign into A and 1=2; a bare A has no sign, keeps its whole text as
  // the name and gets the value 1.
  size_t eq = text.find('=');
  std::string name = text.substr(0, eq);
  std::string value = eq == std::string::npos ? "1" : text.substr(eq + 1);
  orx::pp::ppDefinePredefined(name.c_str(), value.c_str(), 0);
}

} // namespace

// The token list's way into the preprocessor, for lists that bring none of their own.
static orx::fe::FeTokenSource &preprocessorTokens() {
  static orx::fe::FeTokenSource source;
  return source;
}

static void bindTokenSource(const FeDriver &d, orx::fe::FeTokenList &list, bool started) {
  using orx::pp::PpTok;
  orx::fe::FeTokenSource &src = preprocessorTokens();
  // A list that brought its own source keeps it; one already bound to the shared source is bound
  // again, so the settings below are refreshed.
  if (list.source != nullptr && list.source != &src)
    return;
  src.next = [] { return orx::pp::ppGetToken(); };
  src.settings.cplusplus = d.settings.cplusplus;
  src.settings.longLong = d.settings.longlong;
  src.settings.longDouble80 = d.settings.longdouble;
  src.settings.keywords = &orx::fe::feKeywordTable();
  src.settings.literals.multibyte = d.ppOptions.multibyte;
  src.message = [](int n, const std::string &insert, const PpTok &at) {
    orx::pp::ppReport(n, &at, {orx::pp::PpArg(insert)});
  };
  src.pushTokens = [](const std::vector<PpTok> &tokens) {
    orx::pp::ppUngetTokens(tokens.data(), tokens.size());
  };
  src.stampPosition = [](PpTok &t) {
    orx::pp::PpSourcePosition p;
    orx::pp::ppCurrentPosition(p);
    t.file = p.file;
    t.line = p.line;
    t.column = p.column;
  };
  src.definePredefined = [](const char *name, const char *value, int kind) {
    orx::pp::ppDefinePredefined(name, value, kind);
  };
  src.undefine = [](const char *name) { orx::pp::ppUndefine(name); };
  src.terminate = [] { orx::pp::ppTerminate(); };
  src.started = started;
  list.source = &src;
}

void feSyncPpOptions(FeDriver &d) {
  using namespace orx::fe;
  const FePpOptions &b = d.ppOptions;
  orx::pp::PpOptions o;
  o.useIncludeEnv = false; // the driver's include array holds INCLUDE
  o.includeCandidates = [](const std::string &name, bool quoted) {
    std::vector<std::string> paths;
    // Looked up at each search rather than captured, so a hook swapped later, as TovHeaderSearch
    // does, takes effect without another sync.
    const FeDriverHooks &h = feDriverHooks();
    if (h.includeCandidates)
      for (const FeIncludeCandidate &c : h.includeCandidates(name, quoted))
        paths.push_back(c.path);
    return paths;
  };
  o.lineDirectives = (b.listing & (kPpP1 | kPpP2)) != 0;
  o.assertions = b.assertions;
  o.includeOnce = b.includeOnce || d.settings.once;
  o.trigraphProtection = b.trigraphProtection;
  o.keepStreamTexts = b.keepStreamTexts;
  o.margins.marginsOn = b.margins;
  o.margins.leftMargin = b.leftMargin;
  o.margins.rightMargin = b.rightMargin;
  o.margins.seqOn = b.sequence;
  o.margins.seqFirst = b.sequenceFirst;
  o.margins.seqLast = b.sequenceLast;
  o.lineSync = (b.listing & kPpListPosition) != 0;
  o.digraphs = b.altSpellings;
  o.longLong = d.settings.longlong;
  o.redefineReplaces = b.redefinitionReplaces;
  o.languageLevel = d.settings.languageLevel;
  o.nestingLimit = static_cast<int>(b.includeNesting);
  o.tabWidth = static_cast<int>(b.tabWidth);
  // Captures a copy of the block, so a changed message switch needs another feSyncPpOptions call.
  o.messageAllowed = [switches = b](int n) { return ppMessageAllowed(switches, n); };
  o.includeOpened = [](const std::string &path) {
    orx::fe::feDependWriteLine(orx::fe::feDependFile(), path.c_str());
  };
  orx::pp::ppSetOptions(o);
}

bool feBeginSource(orx::fe::FeTokenList &list, const char *source) {
  FeDriver *d = feCurrentDriver();
  // feAssertFailed throws, so d is not null below.
  if (d == nullptr)
    feAssertFailed("feCurrentDriver() != nullptr", __FILE__, __LINE__);
  copySettings(*d);
  feSetMultibyteMode(d->ppOptions.multibyte);
  d->sourcePath = source ? source : "";
  // The first entry of the include array comes from sourcePath, so an array built for the previous
  // source is stale.
  feInvalidateIncludeArray();
  if (d->settings.makedep && source != nullptr)
    orx::fe::feDependOpen(orx::fe::feDependFile(), nullptr, source);

  // A fresh preprocessor reading the block's switches.
  orx::pp::ppTerminate();
  feSyncPpOptions(*d);
  const FeDriverHooks &h = feDriverHooks();
  // Set before the file is opened, so that messages from opening it can reach the hook.
  orx::pp::ppSetDiagnosticSink(h.diagnostics);
  bool opened = orx::pp::ppStartInputFile(source);
  // Once, into the fresh preprocessor: nothing to take away first. Before the D and U texts,
  // so that those act on them.
  if (d->settings.levelMacros && h.setLanguageLevelMacros)
    h.setLanguageLevelMacros(0);
  // Replayed in option order: a define of A followed by an undefine of A leaves A undefined, the
  // reverse order leaves it defined.
  for (const FeDefineText &t : feDefineTexts())
    if (t.undefine)
      orx::pp::ppUndefine(t.text.c_str());
    else
      defineText(t.text);

  const bool pponly = (d->ppOptions.listing & orx::fe::kPpPponly) != 0;
  if (source != nullptr) {
    if (!pponly) {
      const std::vector<std::string> texts =
          h.pendingTexts ? h.pendingTexts() : std::vector<std::string>();
      // Inserted from the last text to the first, so the first text is the most recent insertion.
      for (auto it = texts.rbegin(); it != texts.rend(); ++it)
        orx::pp::ppInsertText(it->c_str());
    }
    feShowInclude(source, 0);
    if (!d->settings.syntaxonly && h.sourceBegun)
      h.sourceBegun(source);
  }
  if (h.syncKeywords)
    h.syncKeywords(orx::fe::feKeywordSettings(d->settings));

  // Done even when the file did not open; the source's started flag carries the outcome.
  bindTokenSource(*d, list, opened);
  list.cursor = nullptr;
  list.refChain = nullptr;
  orx::fe::feResetTokenSerial();
  list.pponly = pponly ? 1 : 0;
  return opened;
}

void feShowInclude(const char *name, uint32_t fileIndex) {
  FeDriver *d = feCurrentDriver();
  SourceState &s = sourceState();
  if (d == nullptr || !d->switches.showIncludes || name == nullptr)
    return;
  // anyShown is needed because index 0 is valid and highestShown also starts at 0. Indexes 0, 1,
  // 2, 1, 3 show 0, 1, 2 and 3; the second 1 is suppressed.
  if (s.anyShown && fileIndex <= s.highestShown)
    return;
  s.anyShown = true;
  s.highestShown = fileIndex;
  const FeDriverHooks &h = feDriverHooks();
  if (h.listingSink)
    h.listingSink(name);
}

void feReportOnce(uint32_t file, uint32_t line, uint32_t column) {
  FeDriver *d = feCurrentDriver();
  SourceState &s = sourceState();
  if (d == nullptr || !d->settings.a || s.reportedOnce)
    return;
  // Set before reporting, so a report that throws does not lead to a second one.
  s.reportedOnce = true;
  orx::fe::feReport(3340, file, line, column);
}

void feResetSourceState() { sourceState() = SourceState(); }
