// Joining adjacent string literals.
#include "fe/fe_arena.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_token.h"

#include <cstring>

namespace orx::fe {
namespace {

// 129 is the kind the keyword table gives "__FUNCTION__"; such a token becomes an ordinary string
// holding the function's name. Null is accepted because the caller may have run out of tokens.
void resolveFunctionName(FeToken *t, const FeJoinContext &context) {
  if (t && t->kind == 129) {
    t->setString(
        feTextLookup(context.function.data(), static_cast<int32_t>(context.function.size()), true));
    t->setKind(kFeString);
  }
}

bool isStringKind(const FeToken *t) {
  return t && (t->kind == kFeString || t->kind == kFeWideString);
}

std::string_view dataOf(const FeToken *t) {
  const FeTextEntry *d = t->stringData();
  return d ? d->view() : std::string_view();
}

void reportAt(int number, const FeToken &t) { feReport(number, t.file, t.line, t.lastColumn); }

} // namespace

const FeTextEntry *feJoinStringLiterals(FeTokenList &list, const FeJoinContext &context) {
  FeToken *first = list.cursor;
  resolveFunctionName(first, context);
  FeToken *last = first;
  size_t total = dataOf(first).size();
  for (;;) {
    // Asks for more tokens when the list runs out before the end of input. The cursor is moved for
    // the fetch and restored to the first literal after the loop.
    if (!last->next && last->kind != kFeEndOfInput) {
      list.cursor = last;
      feFetchTokens(list);
    }
    FeToken *n = last->next;
    resolveFunctionName(n, context);
    if (!isStringKind(n))
      break;
    total += dataOf(n).size();
    last = n;
  }
  FeToken *stop = last->next;
  list.cursor = first;
  if (last == first)
    return first->stringData();

  const bool pascalFirst = first->flags & FeToken::kPascal;
  const size_t terminator = first->kind == kFeWideString ? context.wideSize : 1;
  // The sum of all pieces is an upper bound; total shrinks below when a piece or a length byte is
  // left out.
  char *data = static_cast<char *>(feEncodeStringPool().alloc(total + terminator));
  char *out = data;
  bool report3359 = false;
  bool report3360 = false;
  for (FeToken *t = first; t != stop;) {
    FeToken *following = t->next;
    const std::string_view d = dataOf(t);
    const bool pascal = t->flags & FeToken::kPascal;
    // A literal of the other width is reported and its text omitted.
    if (t->kind != first->kind) {
      reportAt(3314, *t);
      total -= d.size();
    } else if (pascal && t != first && pascalFirst) {
      // A further Pascal literal loses its own length byte: pieces of 4 and 3 bytes give a total
      // of 6, and the final length byte becomes 5.
      if (!d.empty()) {
        std::memcpy(out, d.data() + 1, d.size() - 1);
        out += d.size() - 1;
        --total;
      }
    } else if (pascal && !pascalFirst) {
      // After a plain first literal there is no length byte to keep, so that byte is overwritten
      // with the letter p.
      std::memcpy(out, d.data(), d.size());
      if (!d.empty())
        *out = 'p';
      out += d.size();
      feReportAtLine(3268, t->file, t->line);
      report3359 = true;
    } else {
      std::memcpy(out, d.data(), d.size());
      out += d.size();
      if (pascalFirst && !pascal)
        report3360 = true;
    }
    // The first token survives to carry the result; following was read earlier because t is gone
    // after this.
    if (t != first)
      feDestroyToken(t);
    t = following;
  }
  std::memset(data + total, 0, terminator);
  if (report3359)
    reportAt(3359, *first);
  if (report3360)
    reportAt(3360, *first);
  if (pascalFirst && total > 0) {
    // The total includes the length byte, which can count at most 255 characters, so 256 is the
    // largest size. A total of 300 is cut to 256 with data[0] set to 255.
    if (total > 256) {
      reportAt(3361, *first);
      data[0] = static_cast<char>(255);
      total = 256;
      data[256] = 0;
    } else {
      data[0] = static_cast<char>(total - 1);
    }
  }
  // Closes the gap left by the destroyed tokens; with nothing after them, the first literal
  // becomes the tail.
  first->next = stop;
  if (stop)
    stop->prev = first;
  else
    list.tail = first;
  list.cursor = first;
  // The length is explicit because wide or Pascal data may contain zero bytes.
  first->setString(feTextLookup(data, static_cast<int32_t>(total), true));
  return first->stringData();
}

} // namespace orx::fe
