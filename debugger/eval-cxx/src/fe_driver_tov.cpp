// The object-model support connected to the preprocessor, the token reader and the parser: the
// pragma value stacks switch it on, a kind-147 token brings in "tov.hh".
#include "driver/fe_driver.h"

#include "fe/fe_keywords.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_token.h"
#include "pp/pp_input.h"
#include "tov/tov_release_order.h"
#include "tov/tov_state.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Wires the object-model support to the preprocessor and parser through a table of host callbacks.
// feConnectObjectModel resets the switch bytes and stacks, fills the table and gives the token
// source a way to switch the support on; feEndSource has the release orders written once. While
// the support's header is included, a scoped object puts the TOV directories in front of the
// normal search.
struct ObjectModelSwitches {
  orx::fe::FeTovState bytes;
  // Initialized from bytes, so bytes has to stay declared before it.
  orx::fe::FePragmaStacks stacks{bytes};
};

ObjectModelSwitches &objectModelSwitches() {
  static ObjectModelSwitches s;
  return s;
}

orx::pp::PpPosition currentPpPosition() {
  orx::pp::PpSourcePosition p;
  orx::pp::ppCurrentPosition(p);
  orx::pp::PpPosition at;
  at.file = p.file;
  at.line = p.line;
  at.column = p.column;
  return at;
}

// Reads one token and drops it: 1 for the end of a directive's line, -1 at the end of input.
int dropPpToken() {
  const orx::pp::PpTok t = orx::pp::ppGetToken();
  if (t.kind == orx::pp::PpTokKind::End)
    return -1;
  return t.is("\n") ? 1 : 0;
}

void giveBackEnableToken() {
  orx::pp::PpTok t;
  t.kind = orx::pp::PpTokKind::Punct;
  t.text = "#pragma TOVAsDefault(on)";
  const orx::pp::PpPosition at = currentPpPosition();
  t.file = at.file;
  t.line = at.line;
  t.column = at.column;
  orx::pp::ppUngetTokens(&t, 1);
}

// The TOV-include directories come before the include path while the support's header is opened.
class TovHeaderSearch {
public:
  // saved_ is copied before the hook is replaced. The new hook captures this, so it is tied to
  // this one object, which must neither be copied nor moved while the hook is installed.
  TovHeaderSearch() : saved_(feDriverHooks().includeCandidates) {
    feDriverHooks().includeCandidates = [this](const std::string &name, bool quoted) {
      std::vector<FeIncludeCandidate> out;
      for (const std::string &dir : feTovIncludeLists().first)
        if (!dir.empty())
          out.push_back(feIncludeCandidateIn(dir, name));
      if (saved_)
        for (FeIncludeCandidate &c : saved_(name, quoted))
          out.push_back(std::move(c));
      return out;
    };
  }
  // Runs on exceptions too, so the hook cannot outlive the object it points to.
  ~TovHeaderSearch() { feDriverHooks().includeCandidates = std::move(saved_); }
  TovHeaderSearch(const TovHeaderSearch &) = delete;
  TovHeaderSearch &operator=(const TovHeaderSearch &) = delete;

private:
  std::function<std::vector<FeIncludeCandidate>(const std::string &, bool)> saved_;
};

bool includeTovHeader(const char *name, int search) {
  TovHeaderSearch tovFirst;
  return orx::pp::ppIncludeNamedFile(name, currentPpPosition(), search ? 1u : 0u) >= 0;
}

} // namespace

orx::fe::FePragmaStacks &fePragmaStacks() { return objectModelSwitches().stacks; }
orx::fe::FeTovState &feTovSwitchBytes() { return objectModelSwitches().bytes; }

void feConnectObjectModel(orx::fe::FeTokenList &list) {
  using namespace orx::fe;
  ObjectModelSwitches &s = objectModelSwitches();
  s.stacks.clear();
  s.bytes = FeTovState{};
  // The classes the options named before the source began stay asked for.
  std::vector<std::string> requests = std::move(tovState().releaseOrderRequests);
  // The requests were moved out above because this call clears the state that holds them.
  tovClearState();
  TovState &state = tovState();
  state.releaseOrderRequests = std::move(requests);
  TovHost &host = state.host;
  host = TovHost{};
  host.stacks = &s.stacks;
  host.switches = &s.bytes;
  host.insideScope = [] { return feParserContext().currentScope != nullptr; };
  host.currentPosition = [](uint32_t &file, uint32_t &line) {
    const orx::pp::PpPosition at = currentPpPosition();
    file = at.file;
    line = at.line;
  };
  host.dropToken = dropPpToken;
  // Copied once, so the preprocessor options must be set before this call, as feBeginSource does.
  host.lineSync = orx::pp::ppGetOptions().lineSync;
  host.snapshotPosition = [] { orx::pp::ppSnapshotPosition(); };
  host.reinsertEnableToken = giveBackEnableToken;
  host.includeFile = includeTovHeader;
  host.definePredefined = [](const char *name, const char *value) {
    orx::pp::ppDefinePredefined(name, value, 0);
  };
  tovConnectHost(state);
  // Without a bound token source nothing is installed here, so one has to be bound first, which
  // feBeginSource does.
  if (list.source)
    list.source->enableObjectModel = [&state] { tovEnableObjectModel(state, false); };
}

void feEndSource() {
  orx::fe::TovState &state = orx::fe::tovState();
  if (state.releaseOrdersWritten)
    return;
  // Set before writing, so a write that throws is not tried again by a second call.
  state.releaseOrdersWritten = true;
  orx::fe::tovWriteReleaseOrders(state);
}
