// The source text of a run of tokens.
#include "fe/fe_diagnostics.h"
#include "fe/fe_token.h"
#include "fe/fe_token_kinds.h"

namespace orx::fe {

// Walks the token list from FIRST up to but not including LAST, fetching more from the source at
// the list's end, and joins the token texts. The walk moves the list's own cursor and leaves it
// where it stopped.
std::string feTokenRangeText(FeTokenList &list, FeToken *first, const FeToken *last, bool all,
                             int32_t mark, int32_t *markOffset) {
  std::string text;
  if (markOffset)
    *markOffset = -1;
  list.cursor = first;
  bool taken = false;
  while (list.cursor && list.cursor != last) {
    const FeToken &t = *list.cursor;
    if (all || t.line > 0) {
      if (taken && (t.flags & FeToken::kSpaceBefore))
        text += ' ';
      // Measured after the space and before the text, so the offset points at the token itself; a
      // later token in the same column overwrites it.
      if (markOffset && t.column == mark)
        *markOffset = static_cast<int32_t>(text.size());
      text += t.text();
      taken = true;
    }
    if (t.kind == kFeEndOfInput)
      break;
    if (list.cursor->next)
      list.cursor = list.cursor->next;
    else if (list.source)
      feFetchTokens(list);
    else
      break;
  }
  return text;
}

} // namespace orx::fe
