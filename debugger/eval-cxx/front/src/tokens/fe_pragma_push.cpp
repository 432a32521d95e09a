// Synthetic pragma and linkage tokens fed back into the preprocessor.
#include "fe/fe_keywords.h"
#include "fe/fe_token.h"

namespace orx::fe {
namespace {

using orx::pp::PpTok;
using orx::pp::PpTokKind;

// Sets just the kind and text; push supplies the position later.
PpTok record(PpTokKind kind, const char *text) {
  PpTok t;
  t.kind = kind;
  t.text = text;
  return t;
}

// Stamps copies of the records with the current input position and pushes them.
void push(FeTokenSource &source, const std::vector<PpTok> &records) {
  // The records passed in are shared static templates, so the stamping is done on a copy and each
  // push gets its own position.
  std::vector<PpTok> out = records;
  for (PpTok &t : out)
    if (source.stampPosition)
      source.stampPosition(t);
  // Both callbacks are optional; without this one the tokens are simply dropped.
  if (source.pushTokens)
    source.pushTokens(out);
}

} // namespace

int fePushTovAsDefaultPragma(FeTokenSource &source, const FeScope *currentScope, bool off) {
  if (!currentScope)
    return 0;
  static const std::vector<PpTok> kOff = {
      record(PpTokKind::Punct, "#pragma TOVAsDefault"), record(PpTokKind::Punct, "("),
      record(PpTokKind::Ident, "off"), record(PpTokKind::Punct, ")"),
      record(PpTokKind::Punct, "\n")};
  static const std::vector<PpTok> kPop = {
      record(PpTokKind::Punct, "#pragma TOVAsDefault"), record(PpTokKind::Punct, "("),
      record(PpTokKind::Ident, "pop"), record(PpTokKind::Punct, ")"),
      record(PpTokKind::Punct, "\n")};
  push(source, off ? kOff : kPop);
  return 1;
}

// A call with open true pushes extern "C" { and needs a later call with false to push the closing
// brace. The string token keeps its quotes.
int fePushExternC(FeTokenSource &source, bool open) {
  static const std::vector<PpTok> kOpen = {record(PpTokKind::Ident, "extern"),
                                           record(PpTokKind::String, "\"C\""),
                                           record(PpTokKind::Punct, "{")};
  static const std::vector<PpTok> kClose = {record(PpTokKind::Punct, "}")};
  push(source, open ? kOpen : kClose);
  return 1;
}

} // namespace orx::fe
