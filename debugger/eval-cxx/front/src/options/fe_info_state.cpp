// The info state stack and its message switches.
#include "fe/fe_options.h"

#include "fe/fe_option_table.h"

#include <algorithm>
#include <iterator>

namespace orx::fe {

namespace {

// Messages the 36th group byte enables.
constexpr int kGroup36Messages[] = {5,  8,  17, 29, 30, 31,  32,
                                    52, 62, 63, 75, 77, 105, 110};
// Messages the 35th group byte enables.
constexpr int kGroup35Messages[] = {7, 50, 71, 72, 74, 80, 104, 108, 109, 112};

bool hasEnableSwitch(int n) {
  auto is = [n](int m) { return m == n; };
  return std::any_of(std::begin(kGroup36Messages), std::end(kGroup36Messages),
                     is) ||
         std::any_of(std::begin(kGroup35Messages), std::end(kGroup35Messages),
                     is);
}

} // namespace

bool ppMessageAllowed(const FePpOptions &pp, int n) {
  if (n == 101)
    return !pp.disable101;
  if (n == 102)
    return !pp.disable102;
  if (hasEnableSwitch(n))
    return pp.messageEnable.test(static_cast<size_t>(n));
  return true;
}

void feInfoPush(FeSettings &s) {
  FeInfoState copy = s.infoStates.back();
  s.infoStates.push_back(copy);
}

void feInfoPop(FeSettings &s) {
  if (s.infoStates.size() > 1)
    s.infoStates.pop_back();
}

bool feInfoSetGroup(FeSettings &s, std::string_view word, bool on) {
  FeInfoState &g = s.infoStates.back();
  if (word == "none") {
    g.fill(0);
    return true;
  }
  if (word == "all") {
    g.fill(on ? 1 : 0);
    return true;
  }
  // The info list's words name their group byte by value.
  const FeSubOption *w = nullptr;
  for (const FeOptionEntry *e = feOptionTable(); e->name && !w; ++e)
    if (e->subList >= 0 && std::string_view(e->name) == "info")
      w = feLookupSubOption(e->subList, word);
  if (!w || w->text != word || w->value < 2 || w->value >= kFeInfoGroups)
    return false;
  g[static_cast<size_t>(w->value)] = on ? 1 : 0;
  return true;
}

void feInfoApply(const FeSettings &s, FePpOptions &pp) {
  const FeInfoState &g = s.infoStates.back();
  bool on36 = g[35] != 0;
  for (int m : kGroup36Messages)
    pp.messageEnable.set(static_cast<size_t>(m), on36);
  if (on36) {
    pp.furtherEnable.set();
    pp.furtherDisable.reset();
  } else {
    pp.furtherEnable.reset();
    pp.furtherDisable.set();
  }
  bool on35 = g[34] != 0;
  for (int m : kGroup35Messages)
    pp.messageEnable.set(static_cast<size_t>(m), on35);
  pp.disable101 = !on35;
  pp.disable102 = !on35;
}

void feApplyInfoState(FeSettings &s, FePpOptions &pp,
                      const FeValueRecordSink &emit) {
  uint8_t ninth = s.infoStates.back()[8];
  if (ninth != s.infoAppliedNinth) {
    if (emit)
      emit(62, 1, 8, ninth);
    s.infoAppliedNinth = ninth;
  }
  feInfoApply(s, pp);
}

} // namespace orx::fe
