// Joining adjacent string literals.
#include "fe/fe_token.h"

namespace orx::fe {
namespace {

void resolveFunctionName(FeToken *t, const FeJoinContext &context) {
  if (t && t->kind == 129) {
    t->setString(context.function);
    t->setKind(kFeString);
  }
}

bool isStringKind(const FeToken *t) {
  return t && (t->kind == kFeString || t->kind == kFeWideString);
}

} // namespace

const std::string *feJoinStringLiterals(FeTokenList &list, const FeJoinContext &context) {
  FeToken *first = list.cursor;
  resolveFunctionName(first, context);
  FeToken *last = first;
  for (;;) {
    if (!last->next && last->kind != kFeEndOfInput) {
      list.cursor = last;
      feFetchTokens(list);
    }
    FeToken *n = last->next;
    resolveFunctionName(n, context);
    if (!isStringKind(n))
      break;
    last = n;
  }
  FeToken *stop = last->next;
  list.cursor = first;
  if (last == first)
    return first->stringData();

  const bool pascalFirst = first->flags & FeToken::kPascal;
  bool report3359 = false;
  bool report3360 = false;
  std::string data;
  for (FeToken *t = first; t != stop;) {
    FeToken *following = t->next;
    const std::string empty;
    const std::string &d = t->stringData() ? *t->stringData() : empty;
    const bool pascal = t->flags & FeToken::kPascal;
    if (t->kind != first->kind) {
      if (context.report)
        context.report(3314, *t);
    } else if (pascal && t != first && pascalFirst) {
      data.append(d, d.empty() ? 0 : 1, std::string::npos);
    } else if (pascal && !pascalFirst) {
      std::string p = d;
      if (!p.empty())
        p[0] = 'p';
      data += p;
      if (context.report)
        context.report(3268, *t);
      report3359 = true;
    } else {
      data += d;
      if (pascalFirst && !pascal)
        report3360 = true;
    }
    if (t != first)
      feDestroyToken(t);
    t = following;
  }
  if (report3359 && context.report)
    context.report(3359, *first);
  if (report3360 && context.report)
    context.report(3360, *first);
  if (pascalFirst && !data.empty()) {
    if (data.size() > 256) {
      if (context.report)
        context.report(3361, *first);
      data.resize(256);
      data[0] = static_cast<char>(255);
    } else {
      data[0] = static_cast<char>(data.size() - 1);
    }
  }
  first->next = stop;
  if (stop)
    stop->prev = first;
  if (list.tail && !stop)
    list.tail = first;
  list.cursor = first;
  first->setString(std::move(data));
  return first->stringData();
}

} // namespace orx::fe
