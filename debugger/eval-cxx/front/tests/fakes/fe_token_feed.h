// A token list fed from a queue of preprocessor tokens, with the source's calls recorded.
#pragma once

#include "fe_test_tables.h"
#include "fe/fe_token.h"

#include <deque>
#include <string>
#include <vector>

namespace orx::fe::testing {

inline orx::pp::PpTok tok(orx::pp::PpTokKind k, std::string text, uint32_t line = 1,
                          uint32_t column = 1) {
  orx::pp::PpTok t;
  t.kind = k;
  t.text = std::move(text);
  t.line = line;
  t.column = column;
  return t;
}

struct Feed {
  ScopedIdentTables tables;
  std::deque<orx::pp::PpTok> toks;
  std::vector<int> messages;       // conversion messages
  std::vector<std::string> events; // tokens handed out, the end, snapshots
  FeTokenSource source;
  FeTokenList list;
  Feed() {
    source.next = [this] {
      if (toks.empty()) {
        events.push_back("end");
        return orx::pp::PpTok{};
      }
      orx::pp::PpTok t = toks.front();
      toks.pop_front();
      events.push_back("token " + t.text);
      return t;
    };
    source.message = [this](int n, const std::string &, const orx::pp::PpTok &) {
      messages.push_back(n);
    };
    source.snapshotPosition = [this] { events.push_back("snapshot"); };
    list.source = &source;
  }
  void add(orx::pp::PpTokKind k, std::string text, uint32_t line = 1, uint32_t column = 1) {
    toks.push_back(tok(k, std::move(text), line, column));
  }
};

// The kinds of the tokens from T on.
inline std::vector<int> kinds(const FeToken *t) {
  std::vector<int> out;
  for (; t; t = t->next)
    out.push_back(t->kind);
  return out;
}

} // namespace orx::fe::testing
