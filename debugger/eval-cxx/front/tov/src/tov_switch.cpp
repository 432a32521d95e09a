// The object-model switch: on at file scope, once; the saved pragma switches of a class.
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_tov.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"

namespace orx::fe {

namespace {

// The stacks a saved set restores, in the order they are pushed and popped, with the byte and
// bit each is kept in.
struct SavedSwitch {
  const char *ident;
  int byte;
  uint8_t bit;
};
constexpr SavedSwitch kSavedSwitches[] = {
    {"TOVNoMangling", 0, TovSwitchSet::kNoMangling},
    {"TOVDefine", 0, TovSwitchSet::kDefine},
    {"TOVAsDefault", 0, TovSwitchSet::kAsDefault},
    {"TOVNoDataDirect", 0, TovSwitchSet::kNoDataDirect},
    {"TOVNonWKR", 0, TovSwitchSet::kNonWkr},
    {"TOVAbiStyle2", 0, TovSwitchSet::kAbiStyle2},
    {"TOVAbiStyle3", 0, TovSwitchSet::kAbiStyle3},
    {"TOVUnsharedMetadata", 0, TovSwitchSet::kUnsharedMetadata},
    {"TOVNeutral", 1, TovSwitchSet::kNeutral},
};

bool insideScope(const TovState &state) {
  return state.host.insideScope && state.host.insideScope();
}

void setMarker(TovState &state, FeIdent *marker) {
  state.marker = marker;
  if (state.host.switches)
    state.host.switches->objectModelActive = marker != nullptr;
}

} // namespace

TovState &tovState() {
  static TovState state;
  return state;
}

void tovClearState() {
  for (FeExpr *e : tovState().startupExpressions)
    feRelease(e);
  for (const TovState::FunctionEntry &f : tovState().functionEntries)
    feRelease(f.entryExpression);
  TovHost host = std::move(tovState().host);
  tovState() = TovState{};
  tovState().host = std::move(host);
}

void tovConnectHost(TovState &state) {
  if (state.host.switches)
    state.host.switches->enableObjectModel = [&state](bool fromPragma) {
      tovEnableObjectModel(state, fromPragma);
    };
}

void tovEnableObjectModel(TovState &state, bool fromDirective) {
  TovHost &host = state.host;
  if (insideScope(state)) {
    uint32_t file = 0, line = 0;
    if (host.currentPosition)
      host.currentPosition(file, line);
    feReportAtLine(3548, file, line);
    // The stack keeps its value; only the mirrored byte says off, and a later switch at file
    // scope may try again.
    if (host.switches) {
      host.switches->asDefaultOn = 0;
      host.switches->objectModelActive = state.marker != nullptr;
    }
    return;
  }
  tovEnsureInitialised(state);
  if (fromDirective) {
    // The rest of the directive's line goes; the token given back brings the header in where
    // the parser reaches it.
    if (host.dropToken)
      while (true) {
        const int kind = host.dropToken();
        if (host.lineSync && host.snapshotPosition)
          host.snapshotPosition();
        if (kind == 1 || kind < 0)
          break;
      }
    if (host.reinsertEnableToken)
      host.reinsertEnableToken();
    return;
  }
  if (host.includeFile && host.includeFile("tov.hh", 1))
    return;
  // The preprocessor has said why: the support is off again.
  setMarker(state, nullptr);
  if (host.stacks)
    host.stacks->push("TOVAsDefault", 0, true);
}

TovState &tovEnsureInitialised(TovState &state) {
  if (state.marker)
    return state;
  if (insideScope(state)) {
    feReportAtToken(3565);
    if (state.host.switches)
      state.host.switches->objectModelActive = false;
    return state;
  }
  setMarker(state, identLookup("TOVObject", -1, true));
  tovInitialiseDeclarations(state);
  tovInstallStoreServices(state);
  return state;
}

std::unique_ptr<TovSwitchSet> tovSavePragmaSwitches(TovState &state) {
  auto set = std::make_unique<TovSwitchSet>();
  const FePragmaStacks *stacks = state.host.stacks;
  const FeTovState *bytes = state.host.switches;
  auto top = [&](const char *ident) { return stacks && stacks->top(ident) != 0; };
  auto put = [&](int byte, uint8_t bit, bool on) {
    if (on)
      set->bytes[byte] |= bit;
  };
  put(0, TovSwitchSet::kNoMangling, top("TOVNoMangling"));
  put(0, TovSwitchSet::kNoDataDirect, bytes && bytes->switches[0] != 0);
  put(0, TovSwitchSet::kNonWkr, bytes && bytes->switches[1] != 0);
  put(0, TovSwitchSet::kAsDefault, bytes && bytes->asDefaultOn != 0);
  put(0, TovSwitchSet::kDefine, top("TOVDefine"));
  put(0, TovSwitchSet::kAbiStyle2, top("TOVAbiStyle2"));
  put(0, TovSwitchSet::kAbiStyle3, top("TOVAbiStyle3"));
  put(0, TovSwitchSet::kUnsharedMetadata, top("TOVUnsharedMetadata"));
  put(1, TovSwitchSet::kNeutral, top("TOVNeutral"));
  return set;
}

void tovPushPragmaSwitches(TovState &state, const TovSwitchSet &set) {
  if (!state.host.stacks)
    return;
  for (const SavedSwitch &s : kSavedSwitches)
    state.host.stacks->push(s.ident, (set.bytes[s.byte] & s.bit) ? 1 : 0, true);
}

void tovPopPragmaSwitches(TovState &state) {
  if (!state.host.stacks)
    return;
  for (const SavedSwitch &s : kSavedSwitches)
    state.host.stacks->pop(s.ident);
}

void TovSettingsDeleter::operator()(TovSwitchSet *settings) const {
  std::unique_ptr<TovSwitchSet> gone(settings);
}

TovSettingsPtr tovCaptureSettings(int) {
  return TovSettingsPtr(tovSavePragmaSwitches(tovState()).release());
}

} // namespace orx::fe
