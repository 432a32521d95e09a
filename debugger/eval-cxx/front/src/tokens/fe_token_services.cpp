// The token layer's services for the driver: kept token texts, macro wrappers, draining and
// resetting the preprocessor, pending texts and the literal code set.
#include "fe/fe_arena.h"
#include "fe/fe_token.h"

#include <cstring>

namespace orx::fe {
namespace {

// Serves the driver with token texts kept in a pool, calls to the token source's optional
// callbacks, and a list of pending texts. The state that lasts between calls is gFirstKept, set by
// the first text kept, and the one vector behind pendingTexts. Callbacks that are not set are
// skipped.
const char *gFirstKept = nullptr;

std::vector<std::string> &pendingTexts() {
  static std::vector<std::string> texts = [] {
    std::vector<std::string> v;
    v.reserve(8);
    return v;
  }();
  return texts;
}

} // namespace

const char *feKeepTokenText(const orx::pp::PpTok &token) {
  // An empty text takes no pool room and gives null, so callers must be ready for null.
  if (token.text.empty())
    return nullptr;
  auto *copy = static_cast<char *>(feTokenTextPool().alloc(token.text.size() + 1));
  std::memcpy(copy, token.text.data(), token.text.size());
  copy[token.text.size()] = '\0';
  if (!gFirstKept)
    gFirstKept = copy;
  return copy;
}

const char *feFirstKeptTokenText() { return gFirstKept; }

void feDefineMacro(FeTokenSource &source, const char *name, int onOff) {
  if (source.definePredefined)
    source.definePredefined(name, "1", onOff);
}

void feUndefineMacro(FeTokenSource &source, const char *name) {
  if (source.undefine)
    source.undefine(name);
}

void ppDrainInput(FeTokenList &list) {
  FeTokenSource &src = *list.source;
  for (;;) {
    const orx::pp::PpTok t = src.next();
    // This runs before the End test, so the End token is snapshotted too; with both conditions
    // true, one token takes two snapshots.
    if (src.snapshotPosition) {
      if (src.trackPositions)
        src.snapshotPosition();
      if (list.pponly || src.driverFlag)
        src.snapshotPosition();
    }
    if (t.kind == orx::pp::PpTokKind::End)
      return;
  }
}

void feResetTokenList(FeTokenList &list) {
  feFreeTokenList(list); // the tokens go with the cursor
  if (list.source && list.source->started) {
    if (list.source->terminate)
      list.source->terminate();
    // Cleared so that a second reset does not call terminate again.
    list.source->started = false;
  }
}

void feAddPendingText(const char *text) {
  std::vector<std::string> &texts = pendingTexts();
  // Growing moves the strings, so pointers into earlier texts must not be kept across an addition.
  if (texts.size() == texts.capacity())
    texts.reserve(texts.size() + 8);
  texts.emplace_back(text ? text : "");
}

const std::vector<std::string> &fePendingTexts() { return pendingTexts(); }
void feClearPendingTexts() { pendingTexts().clear(); }

const char *feLiteralCodeSetName(int targetCharSet) { return targetCharSet == 1 ? "" : "ORX-037"; }

} // namespace orx::fe
