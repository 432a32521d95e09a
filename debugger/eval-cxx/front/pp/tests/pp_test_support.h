// Runs the preprocessor on a text and collects its output, tokens and messages.
#pragma once

#include "pp/preprocessor.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace pptest {

// The diagnostics are collected in either mode, but a run fills only one of the other two: the
// tokens when it pulls them, or the text when it drains.
struct Run {
  std::string out;
  std::vector<orx::pp::PpDiagnostic> diags;
  std::vector<orx::pp::PpTok> toks;

  std::vector<int> numbers() const {
    std::vector<int> v;
    for (const auto &d : diags)
      v.push_back(d.ppNumber);
    return v;
  }
  // The output tokens' spellings joined by single blanks.
  std::string spelled() const {
    // The blank goes in only once the string holds something, so tokens a, + and b give "a + b"
    // with no blank at either end.
    std::string s;
    for (const auto &t : toks)
      s += (s.empty() ? "" : " ") + t.text;
    return s;
  }
};

inline Run runText(const std::string &text, orx::pp::PpOptions options = {}, bool tokens = true) {
  Run r;
  // This overrides whatever the caller asked for; the options came by value, so the caller's own
  // copy keeps its setting.
  options.lineDirectives = false;
  orx::pp::Preprocessor pp(options, [&](const orx::pp::PpDiagnostic &d) { r.diags.push_back(d); });
  pp.startText(text, "t.c");
  if (tokens) {
    for (;;) {
      orx::pp::PpTok t = pp.getToken();
      if (t.kind == orx::pp::PpTokKind::End)
        break;
      r.toks.push_back(t);
    }
  } else {
    pp.drain([&](std::string_view s) { r.out += s; });
  }
  return r;
}

inline Run runFile(const std::string &path, orx::pp::PpOptions options = {}) {
  Run r;
  options.lineDirectives = false;
  orx::pp::Preprocessor pp(options, [&](const orx::pp::PpDiagnostic &d) { r.diags.push_back(d); });
  // A file that does not start gives a run without tokens, holding just the messages reported up
  // to then.
  if (!pp.startFile(path))
    return r;
  for (;;) {
    orx::pp::PpTok t = pp.getToken();
    if (t.kind == orx::pp::PpTokKind::End)
      break;
    r.toks.push_back(t);
  }
  return r;
}

inline std::string tempDir() {
  const char *d = std::getenv("ORX_TEST_TMPDIR");
  return d ? d : "/tmp";
}

inline void writeFile(const std::string &path, const std::string &text) {
  // The stream is a temporary that closes at the end of this statement, so the text is flushed
  // before a test reads the file.
  std::ofstream(path, std::ios::binary) << text;
}

} // namespace pptest
