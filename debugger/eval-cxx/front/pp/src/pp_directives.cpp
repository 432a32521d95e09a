// The directive dispatcher, file directives, conditional groups, definitions and assertions.
#include "pp_impl.h"

#include "pp_expr.h"

#include <cstdlib>
#include <unistd.h>
#include <unordered_map>

namespace orx::pp {
namespace {

// An End token has no spelling of its own to show, so a message about a missing name gets an empty
// string.
std::string spelling(const PpTok &t) {
  return t.kind == PpTokKind::End ? std::string() : t.text.str();
}

// Covers the tokens from FROM up to but not including TO. Any white space between two tokens
// becomes one space, and space before the first token is dropped.
std::string joinSpelling(const std::vector<PpTok> &toks, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to; ++i) {
    if (i > from && toks[i].ws)
      s.push_back(' ');
    s += toks[i].text;
  }
  return s;
}

// Parameter names count, so `F(a) a` and `F(b) b` differ. Between tokens only the presence of
// white space is compared, not its width, and the space before the first token is ignored.
bool sameBody(const PpMacro &a, const PpMacro &b) {
  if (a.funcLike != b.funcLike || a.params != b.params || a.body.size() != b.body.size())
    return false;
  for (size_t i = 0; i < a.body.size(); ++i) {
    const PpTok &x = a.body[i];
    const PpTok &y = b.body[i];
    if (x.text != y.text || (i > 0 && x.ws != y.ws) || x.pasteOp != y.pasteOp)
      return false;
  }
  return true;
}

} // namespace

// At the line end T is left as it was and nothing is read, so callers can go on to ask for more
// without running into the next line.
bool Preprocessor::Impl::lineToken(PpTok &t) {
  PpLexer &lx = lexer();
  if (lx.atLineEnd())
    return false;
  lx.next(t);
  return true;
}

std::vector<PpTok> Preprocessor::Impl::restOfLine() {
  std::vector<PpTok> toks = takeList(); // with the room a list given back had
  PpLexer &lx = lexer();
  while (!lx.atLineEnd())
    lx.next(toks.emplace_back()); // read in place
  return toks;
}

// Reports only the first token left over; the others stay unread until the rest of the line is
// skipped.
void Preprocessor::Impl::extraTokens(const char *name) {
  PpTok t;
  if (lineToken(t))
    error(23, &t, {PpArg(name), PpArg(t.text)});
}

void Preprocessor::Impl::directive(const PpTok &hash) {
  PpInputLevel &level = levels.back();
  PpTok name;
  if (!lineToken(name))
    return; // the null directive
  // condBase is the number of groups that were open when this file was entered, so equality means
  // that no conditional of this file is open.
  bool outside = groups.size() == level.condBase;
  if (outside) {
    // A file counts as guarded only when its first directive is `#ifndef` and no directive follows
    // the matching `#endif`. Any other directive outside the groups sets None, even after
    // AfterGuard was reached, and None is not left again here.
    if (level.guard == GuardState::Start && name.text == "ifndef")
      level.guard = GuardState::InGuard;
    else if (level.guard != GuardState::InGuard)
      level.guard = GuardState::None;
  }
  // A view, not a copy: the name is matched against each directive's in turn.
  const std::string_view d = name.text.view();
  if (name.kind != PpTokKind::Ident) {
    error(111, &name, {PpArg(name.text)});
  } else if (d == "define") {
    doDefine();
  } else if (d == "undef") {
    doUndef();
  } else if (d == "include") {
    doInclude(name);
    return; // the new level is current now
  } else if (d == "if" || d == "ifdef" || d == "ifndef") {
    // The conditionals finish their own line and may leave the lexer behind a whole skipped group,
    // so they return before the skip at the end, which is meant for the directive's own line.
    doIf(std::string(d), name);
    return;
  } else if (d == "elif") {
    doElif(name);
    return;
  } else if (d == "else") {
    doElse(name);
    return;
  } else if (d == "endif") {
    doEndif(name);
  } else if (d == "line") {
    doLine();
  } else if (d == "error") {
    std::string text = lexer().restOfLineText();
    error(103, &name, {PpArg(text)});
  } else if (d == "pragma") {
    std::string text = lexer().restOfLineText();
    passLines.emplace_back(hash, "#pragma " + text);
  } else if ((d == "assert" || d == "unassert") && options.assertions) {
    // With assertions switched off both names fall through to the message for an unknown
    // directive.
    doAssert(d == "assert");
  } else {
    error(111, &name, {PpArg(name.text)});
  }
  if (!levels.empty())
    lexer().skipRestOfLine();
}

// Builds the macro in a local M and moves it into the entry only at the end, so each rejected
// definition leaves the earlier one untouched. True means that the name now has the given body,
// false that the definition was refused.
bool Preprocessor::Impl::defineFromTokens(const PpTok &name, std::vector<PpTok> rest, bool byUser) {
  GiveBack giveRest{*this, rest};
  PpIdent *entry = macroEntry(name.text);
  // Undefining clears only the flag and leaves the macro object behind, so the flag decides
  // whether there is an old definition to compare with.
  PpMacro *old = (entry->flags & kPpIdentDefined) ? entry->macro : nullptr;
  if ((entry->flags & kPpIdentKeyword) && enabled(72))
    error(72, &name, {PpArg(name.text)});
  // Names with special 1 can be neither defined nor undefined; those with special 2 draw a message
  // and the change goes ahead.
  if (entry->special == 1) {
    error(34, &name, {PpArg(name.text)});
    return false;
  }
  PpMacro m;
  m.body.reserve(rest.size());
  m.name = name.text;
  m.file = name.file;
  m.line = name.line;
  size_t i = 0;
  bool reject = false;
  // A parameter's place by its name: the few of a macro, looked through in turn.
  auto paramOf = [&m](std::string_view text) -> int {
    for (size_t k = 0; k < m.params.size(); ++k)
      if (m.params[k] == text)
        return static_cast<int>(k);
    return -1;
  };
  // The parenthesis must touch the name: `#define F(x) x` takes a parameter, while `#define F (x)`
  // is an object-like macro with the body `(x)`.
  if (!rest.empty() && rest[0].is('(') && !rest[0].ws) {
    m.funcLike = true;
    i = 1;
    std::vector<PpTok> paramToks;
    bool closed = false;
    bool afterComma = false;
    // Each round takes one parameter and the comma after it. So `(a, b)` and `()` close normally,
    // `(a,)` meets the closing parenthesis with afterComma set, and in `(a b)` the `b` arrives
    // without a comma; the last two are refused.
    while (i < rest.size()) {
      const PpTok &t = rest[i++];
      if (t.is(')')) {
        if (afterComma) {
          error(70, &t, {PpArg(m.name), PpArg(")")});
          return false;
        }
        closed = true;
        break;
      }
      if (t.kind != PpTokKind::Ident || (!m.params.empty() && !afterComma)) {
        error(45, &t, {PpArg(m.name), PpArg(t.text)});
        return false;
      }
      // A duplicate is reported once, against the parameter's first place.
      if (const int first = paramOf(t.text); first >= 0) {
        const PpTok &earlier = paramToks[static_cast<size_t>(first)];
        error(12, &t, {PpArg(m.name), PpArg(t.text)});
        error(76, &t, {PpArg(t.text), PpArg::pair(earlier.file, earlier.line)});
        reject = true;
      }
      // A duplicate is entered too, because the index found in m.params is also used in paramToks
      // and the two must stay in step. The refusal waits until the list is closed, so further
      // duplicates are reported as well.
      m.params.push_back(t.text);
      paramToks.push_back(t);
      afterComma = false;
      if (i < rest.size() && rest[i].is(',')) {
        afterComma = true;
        ++i;
      }
    }
    if (!closed) {
      PpTok end;
      end.file = name.file;
      end.line = name.line;
      error(58, &name, {PpArg(m.name)});
      return false;
    }
    if (reject)
      return false;
  }
  for (; i < rest.size(); ++i) {
    PpTok &t = rest[i]; // the line's own tokens: each moved into the body
    t.fromMacro = true;
    if (t.kind == PpTokKind::Ident) {
      // With `F(a, b)` a `b` in the body gets 1, and a name that is no parameter gets -1.
      t.param = m.params.empty() ? -1 : paramOf(t.text);
    }
    // A comment written directly between two tokens pastes them.
    if (t.commentPaste && !m.body.empty()) {
      PpTok op;
      op.kind = PpTokKind::Punct;
      op.text = "##";
      op.pasteOp = true;
      op.fromMacro = true;
      m.body.push_back(op);
      t.ws = false;
    }
    if (t.is("##")) {
      t.pasteOp = true;
      // The operator needs something on its left: in `a ## ## b` the second one is reported and
      // dropped, which leaves `a ## b`.
      if (m.body.empty() || m.body.back().pasteOp) {
        error(38, &t, {PpArg(m.name)});
        continue;
      }
    } else if (m.funcLike && (t.is('#') || t.is("%:") || t.is("%%"))) {
      const PpTok *next = i + 1 < rest.size() ? &rest[i + 1] : nullptr;
      if (next && next->kind == PpTokKind::Ident && paramOf(next->text) >= 0)
        t.stringizeOp = true;
      if (!t.stringizeOp) {
        // Only a parameter can be made a string: the operator goes, the token after it stays.
        error(106, next ? next : &t,
              {PpArg(m.name), PpArg(next ? next->text.str() : std::string())});
        continue;
      }
    }
    // Moving the token out is possible because the loop looks ahead at rest[i + 1] but never back
    // at an earlier element.
    m.body.push_back(std::move(t));
  }
  // A paste operator at the end has no right operand. Together with the test for an empty body
  // above, this keeps a stored body from beginning or ending with one.
  while (!m.body.empty() && m.body.back().pasteOp) {
    error(38, &m.body.back(), {PpArg(m.name)});
    m.body.pop_back();
  }
  if (!m.body.empty())
    m.body[0].ws = false;
  if (entry->special == 2 && byUser)
    error(101, &name, {PpArg(m.name)});
  // Repeating a definition is accepted and keeps the old macro, with the file and line of its
  // first definition.
  if (old && sameBody(*old, m)) {
    if (enabled(75)) {
      error(75, &name, {PpArg(m.name)});
      error(76, &name, {PpArg(m.name), PpArg::pair(old->file, old->line)});
    }
    return true;
  }
  // A different body is reported together with the place of the old one, and replaces it only when
  // the language level is not 0 and redefineReplaces is set.
  if (old) {
    error(78, &name, {PpArg(m.name)});
    error(76, &name, {PpArg(m.name), PpArg::pair(old->file, old->line)});
    if (options.languageLevel == 0 || !options.redefineReplaces)
      return false;
  }
  // The assignment below overwrites the whole macro object, so its atom must be carried over first
  // or it would be lost.
  m.atom = entry->macro->atom;
  ppPrepareMacro(m);
  *entry->macro = std::move(m);
  entry->flags |= kPpIdentDefined;
  idents.markMacro(entry->name());
  entry->defPos = PpPosition{name.file, name.line, name.column, 0};
  return true;
}

void Preprocessor::Impl::doDefine() {
  PpTok name;
  if (!lineToken(name) || name.kind != PpTokKind::Ident) {
    error(22, name.kind == PpTokKind::End ? nullptr : &name,
          {PpArg("define"), PpArg(spelling(name))});
    return;
  }
  defineFromTokens(name, restOfLine(), true);
}

void Preprocessor::Impl::doUndef() {
  PpTok name;
  if (!lineToken(name) || name.kind != PpTokKind::Ident) {
    error(22, name.kind == PpTokKind::End ? nullptr : &name,
          {PpArg("undef"), PpArg(spelling(name))});
    return;
  }
  // Looks the name up without making an entry, so the result can be null; undefineEntry treats
  // that like a name that is not defined.
  undefineEntry(idents.find(name.text), name);
  extraTokens("undef");
}

void Preprocessor::Impl::undefineEntry(PpIdent *e, const PpTok &name) {
  if (e && e->special == 1) {
    error(35, &name, {PpArg(name.text)});
    return;
  }
  if (e && e->special == 2)
    error(102, &name, {PpArg(name.text)});
  if (!e || !(e->flags & kPpIdentDefined)) {
    if (enabled(112))
      error(112, &name, {PpArg(name.text)});
    return;
  }
  if (enabled(110))
    error(110, &name, {PpArg(name.text)});
  // The macro object stays with the entry and is overwritten by the next definition of the name.
  e->flags &= static_cast<uint8_t>(~kPpIdentDefined);
}

void Preprocessor::Impl::doInclude(const PpTok &at) {
  std::vector<PpTok> toks = restOfLine();
  GiveBack giveToks{*this, toks};
  // Only a line that starts with neither a string nor `<` is expanded, as in `#include HEADER`;
  // the result must then have one of those two forms.
  if (!toks.empty() && toks[0].kind != PpTokKind::String && !toks[0].is('<'))
    toks = expandList(std::move(toks));
  std::string name;
  bool quoted = false;
  size_t used = 0;
  if (!toks.empty() && toks[0].kind == PpTokKind::String && toks[0].text[0] == '"') {
    quoted = true;
    const std::string &s = toks[0].text;
    // Drops the opening quote, and the closing one only if it is there: `"a.h"` has 5 characters
    // and gives the 3 after the first, and `"a.h` without its end gives the same name.
    name = s.substr(1, s.size() >= 2 && s.back() == '"' ? s.size() - 2 : s.size() - 1);
    used = 1;
  } else if (!toks.empty() && toks[0].is('<')) {
    size_t k = 1;
    while (k < toks.size() && !toks[k].is('>'))
      ++k;
    // The name is put together again from its tokens. When `>` is missing, everything up to the
    // line end is used and the search still goes ahead after the message.
    name = joinSpelling(toks, 1, k);
    used = k < toks.size() ? k + 1 : k;
    if (k == toks.size())
      error(114, &at);
  } else if (!toks.empty()) {
    error(51, &toks[0], {PpArg(toks[0].text)});
    lexer().skipRestOfLine();
    return;
  }
  // A line without any tokens also ends here, since none of the branches above set a name.
  if (name.find_first_not_of(" \t") == std::string::npos) {
    error(36, &at);
    lexer().skipRestOfLine();
    return;
  }
  if (used < toks.size())
    error(23, &toks[used], {PpArg("include"), PpArg(toks[used].text)});
  // The line must be finished before the file is opened: afterwards lexer() answers for the new
  // level, and the skip would eat the first line of the included file.
  lexer().skipRestOfLine();
  if (openInclude(name, quoted, at, true) == 0)
    error(55, &at, {PpArg(quoted ? "\"" + name + "\"" : "<" + name + ">")});
}

// Answers 0 when no candidate could be opened, 1 when a file was entered, and 2 when the request
// is settled without entering one: the file need not be read again, or the nesting limit was
// reached and reported. Only 0 makes doInclude report a missing file.
int Preprocessor::Impl::openInclude(const std::string &name, bool quoted, const PpTok &at,
                                    bool directive) {
  if (static_cast<int>(levels.size()) >= options.nestingLimit && options.nestingLimit > 0) {
    error(53, &at, {PpArg(name), PpArg(static_cast<uint32_t>(options.nestingLimit))});
    return 2;
  }
  // A name searched for before: its answer, without the candidates or their folders again.
  IncludeFound *known = nullptr;
  if (directive) {
    // The leading quote or `<` keeps the two forms of one name apart, since they can be searched
    // for in different folders.
    known = &includeSearches[(quoted ? "\"" : "<") + name];
    if (known->found)
      return openFound(known->candidate, known->file, known->judged, at);
    // An entry with found unset but a candidate filled in marks a failed search; a new entry has
    // both empty and is searched for below.
    if (!known->candidate.empty())
      return 0; // searched for in vain
  }
  // The driver's include search when it installed one, else the built-in one.
  std::vector<std::string> candidates;
  if (options.includeCandidates) {
    candidates = options.includeCandidates(name, quoted);
  } else {
    std::vector<std::string> dirs;
    bool absolute = name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':');
    if (absolute) {
      // An empty folder makes the name itself the only candidate.
      dirs.push_back("");
    } else {
      // Only the quoted form looks in primaryDir, and does so first; the include folders and then
      // the INCLUDE variable follow for both forms.
      if (quoted)
        dirs.push_back(primaryDir);
      for (const std::string &d : options.includeDirs)
        dirs.push_back(d);
      const char *env = options.useIncludeEnv ? std::getenv("INCLUDE") : nullptr;
      if (env) {
        std::string list(env);
        size_t p = 0;
        // Empty pieces are passed over: `a;;b` gives `a` and `b`. After the last piece p becomes
        // the size plus 1, which ends the loop.
        while (p <= list.size()) {
          size_t q = list.find(';', p);
          if (q == std::string::npos)
            q = list.size();
          if (q > p)
            dirs.push_back(list.substr(p, q - p));
          p = q + 1;
        }
      }
    }
    // Folder and name are joined with backslashes, so `inc/sys` and `a/b.h` give `inc\sys\a\b.h`.
    // An empty folder gets no separator.
    for (std::string dir : dirs) {
      for (char &c : dir)
        if (c == '/')
          c = '\\';
      if (!dir.empty() && dir.back() != '\\')
        dir.push_back('\\');
      std::string candidate = dir + name;
      for (char &c : candidate)
        if (c == '/')
          c = '\\';
      candidates.push_back(candidate);
    }
  }
  for (const std::string &candidate : candidates) {
    win32::FolderCache::File found;
    bool judged = false;
    if (!locate(candidate, found, judged))
      continue;
    const int opened = openFound(candidate, found, judged, at);
    if (opened == 0)
      continue; // found but not opened: the next candidate
    // A skipped file is remembered too. The entry says only where the file is: openFound decides
    // afresh each time whether it has to be read.
    if (known) {
      known->found = true;
      known->judged = judged;
      known->candidate = candidate;
      known->file = std::move(found);
    }
    return opened;
  }
  if (known)
    known->candidate = "-"; // none of them
  return 0;
}

int Preprocessor::Impl::openFound(const std::string &candidate,
                                  const win32::FolderCache::File &found, bool judged,
                                  const PpTok &at) {
  // Skip a file already read when include-once is on or its guard macro is defined. A file is
  // known by its real path, and a name not known yet (a link, a second name of a file read
  // before) by the file the system opens for it.
  PpIdent *seen = fileAlreadyRead(found.real);
  // SAME is the index in FILES that stands for this file under all its names; UINT32_MAX means
  // that the path is not known yet.
  uint32_t same = seen ? files[seen->fileIndex].same : UINT32_MAX;
  if (!seen)
    if (auto alias = aliases.find(found.real); alias != aliases.end())
      same = alias->second;
  if (same != UINT32_MAX && skipRead(same))
    return 2;
  int fd = -1;
  struct stat st {};
  uint32_t readBefore = same;
  // An unknown path is opened now, because device and inode numbers are what show that it is a
  // second name of a file read before.
  if (same == UINT32_MAX && judged) {
    fd = win32::FolderCache::open_for_reading(found);
    if (fd < 0)
      return 0; // found but not opened: the next candidate
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      // With -1 pushFile is called without a descriptor and without file details.
      fd = -1;
    } else if (auto first = filesById.find({st.st_dev, st.st_ino});
               first != filesById.end() && S_ISREG(st.st_mode)) {
      // Remembering the path lets the next include of this name find the file without opening it.
      aliases.emplace(found.real, first->second);
      if (skipRead(first->second)) {
        ::close(fd);
        return 2;
      }
      readBefore = first->second;
    }
  }
  if (!pushFile(candidate, &at, false, judged ? &found : nullptr, fd, fd >= 0 ? &st : nullptr,
                judged ? readBefore : UINT32_MAX))
    return 0;
  if (options.includeOpened)
    options.includeOpened(candidate);
  // This must follow pushFile, since levels.back() is the new file only then.
  if (!seen) {
    PpIdent *k = idents.add(found.real);
    k->flags |= kPpIdentFileName;
    k->fileIndex = levels.back().file;
  }
  return 1;
}

void Preprocessor::Impl::doLine() {
  std::vector<PpTok> toks = expandList(restOfLine());
  if (toks.empty()) {
    error(66, nullptr, {PpArg("")});
    return;
  }
  const PpTok &num = toks[0];
  if (num.kind != PpTokKind::Number) {
    error(66, &num, {PpArg(num.text)});
    return;
  }
  uint64_t value = 0;
  bool overflow = false;
  for (char c : num.text) {
    if (c < '0' || c > '9') {
      error(64, &num, {PpArg(num.text)});
      return;
    }
    // A very long number can wrap round to a small value or to 0, so the overflow flag stays set
    // once raised and is tested before the value.
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > 0xffffffffu)
      overflow = true;
  }
  if (overflow) {
    error(69, &num, {PpArg(num.text)});
    return;
  }
  if (value == 0) {
    error(68, &num, {PpArg(num.text)});
    return;
  }
  // Numbers from 32768 to 4294967295 are reported but still used.
  if (value > 32767)
    error(69, &num, {PpArg(num.text)});
  std::string file;
  size_t i = 1;
  if (i < toks.size()) {
    // A string of another kind is reported and ignored, and the line number still applies; any
    // other token gives the directive up with nothing changed.
    if (toks[i].kind == PpTokKind::String && toks[i].text[0] == '"') {
      const std::string &s = toks[i].text;
      file = s.substr(1, s.size() >= 2 ? s.size() - 2 : 0);
      ++i;
    } else if (toks[i].kind == PpTokKind::String) {
      error(67, &toks[i], {PpArg(toks[i].text)});
      ++i;
    } else {
      error(65, &toks[i], {PpArg(toks[i].text)});
      return;
    }
  }
  if (i < toks.size())
    error(23, &toks[i], {PpArg("line"), PpArg(toks[i].text)});
  if (!file.empty()) {
    uint32_t found = static_cast<uint32_t>(files.size());
    for (uint32_t k = 0; k < files.size(); ++k)
      if (files[k].name == file)
        found = k;
    // A new name gets a copy of the current file's entry, without its include guard, so that the
    // guard is not credited to the new name.
    if (found == files.size()) {
      PpSourceFile f = files[levels.back().file];
      f.name = file;
      f.guard.clear();
      files.push_back(f);
    }
    levels.back().file = found;
  }
  lexer().setNextLine(static_cast<uint32_t>(value));
}

bool Preprocessor::Impl::readAnswer(std::vector<PpTok> &toks, size_t &i, std::string &answer) {
  if (i >= toks.size() || !toks[i].is('('))
    return false;
  size_t start = ++i;
  int depth = 0;
  while (i < toks.size() && !(depth == 0 && toks[i].is(')'))) {
    if (toks[i].is('('))
      ++depth;
    if (toks[i].is(')'))
      --depth;
    ++i;
  }
  if (i >= toks.size())
    return false;
  answer = joinSpelling(toks, start, i);
  ++i;
  return !answer.empty();
}

// Reads the whole line of the directive. A malformed `#ifdef` or `#ifndef` counts as true, so its
// group is read, while a malformed expression counts as false.
bool Preprocessor::Impl::evalCondition(const std::string &name, const PpTok &at) {
  if (name == "ifdef" || name == "ifndef") {
    PpTok id;
    if (!lineToken(id) || id.kind != PpTokKind::Ident) {
      error(22, id.kind == PpTokKind::End ? nullptr : &id, {PpArg(name), PpArg(spelling(id))});
      lexer().skipRestOfLine();
      return true;
    }
    extraTokens(name.c_str());
    lexer().skipRestOfLine();
    bool def = findMacro(id.text) != nullptr;
    // Only the outermost `#ifndef` gives the guard's name. The size test works because doIf opens
    // the new group after this call.
    if (name == "ifndef" && levels.back().guard == GuardState::InGuard &&
        groups.size() == levels.back().condBase)
      levels.back().guardName = id.text;
    return name == "ifdef" ? def : !def;
  }
  std::vector<PpTok> raw = restOfLine();
  GiveBack giveRaw{*this, raw};
  lexer().skipRestOfLine();
  std::vector<PpTok> toks = takeList();
  GiveBack giveToks{*this, toks};
  // `defined` and assertion tests are answered before macro expansion, which would otherwise
  // replace the very names they ask about.
  for (size_t i = 0; i < raw.size(); ++i) {
    PpTok &t = raw[i]; // the line's own tokens: the usual one moved on
    if (t.kind != PpTokKind::Ident && !t.is('#')) {
      toks.push_back(std::move(t));
      continue;
    }
    PpTok value = t;
    value.kind = PpTokKind::Number;
    if (t.kind == PpTokKind::Ident && t.text == "defined") {
      size_t k = i + 1;
      bool paren = k < raw.size() && raw[k].is('(');
      if (paren)
        ++k;
      if (k >= raw.size() || raw[k].kind != PpTokKind::Ident ||
          (paren && (k + 1 >= raw.size() || !raw[k + 1].is(')')))) {
        const PpTok *bad = k < raw.size() ? &raw[k] : nullptr;
        error(39, bad ? bad : &at, {PpArg(name), PpArg(bad ? bad->text.str() : std::string())});
        return false;
      }
      value.text = findMacro(raw[k].text) ? "1" : "0";
      value.noExpand = true;
      toks.push_back(value);
      // Set to the last token used, as the loop adds one: for `defined(X)` starting at 0, k is 2
      // and i becomes 3, the closing parenthesis.
      i = paren ? k + 1 : k;
      continue;
    }
    if (t.is('#') && options.assertions && i + 1 < raw.size() &&
        raw[i + 1].kind == PpTokKind::Ident) {
      size_t k = i + 2;
      std::string answer;
      auto it = assertions.find(raw[i + 1].text);
      if (k < raw.size() && raw[k].is('(')) {
        if (!readAnswer(raw, k, answer)) {
          error(57, &t, {PpArg(raw[i + 1].text)});
          return false;
        }
        value.text = it != assertions.end() && it->second.count(answer) ? "1" : "0";
      } else {
        // Without an answer in parentheses the test is true when the predicate has at least one
        // answer; a set emptied by `#unassert` counts as false.
        value.text = it != assertions.end() && !it->second.empty() ? "1" : "0";
      }
      toks.push_back(value);
      i = k - 1;
      continue;
    }
    toks.push_back(std::move(t));
  }
  // A line whose names are no macros' (`defined` answered already, the usual case) stays as it is.
  if (namesMacro(toks))
    toks = expandList(std::move(toks));
  PpExprResult r =
      ppEvalIfExpr(toks, options.longLong, [this](int n, const PpTok *t, const std::string &text) {
        error(n, t, {PpArg(text), PpArg(text)});
      });
  if (!r.ok) {
    const PpTok *bad = r.stop < toks.size() ? &toks[r.stop] : nullptr;
    if (r.tooDeep)
      error(119, bad ? bad : &at, {PpArg("#" + name), PpArg(kPpExprNestingLimit)});
    else
      error(39, bad ? bad : &at, {PpArg(name), PpArg(bad ? bad->text.str() : std::string())});
    return false;
  }
  return r.value.value != 0;
}

void Preprocessor::Impl::doIf(const std::string &name, const PpTok &at) {
  bool value = evalCondition(name, at);
  PpGroup g;
  g.taken = value;
  // The group must be open before skipGroup runs, which works on groups.back().
  groups.push_back(g);
  if (!value)
    skipGroup();
}

// Passes over lines until reading can go on: behind an `#elif` that holds, an `#else` when no
// branch was taken before, the group's `#endif`, or the end of the file. With taken already set,
// only the last two end it.
void Preprocessor::Impl::skipGroup() {
  int depth = 0;
  for (;;) {
    PpTok hash = lexer().nextDirectiveInSkip();
    if (hash.kind == PpTokKind::End) {
      error(21, &hash);
      // Drops just the groups opened in this file; those of the including files stay open.
      groups.resize(levels.back().condBase);
      return;
    }
    // A nested group's directives are passed over, its depth followed.
    const auto nested = [&depth](std::string_view d) {
      if (d == "if" || d == "ifdef" || d == "ifndef") {
        ++depth;
        return true;
      }
      if (depth == 0)
        return false;
      if (d == "endif")
        --depth;
      return true;
    };
    // The usual name is told without a token: only a group's own `#elif`, `#else` and `#endif`
    // are read as tokens, for their messages and conditions.
    if (const std::string_view peek = lexer().peekSkippedName(); !peek.empty()) {
      if (nested(peek))
        continue;
      if (peek != "elif" && peek != "else" && peek != "endif")
        continue;
    }
    PpTok name;
    if (!lineToken(name) || name.kind != PpTokKind::Ident)
      continue;
    const std::string_view d = name.text.view();
    // A name already seen by the peek is not counted twice: it gets here only at depth 0 as
    // `elif`, `else` or `endif`, for which the call changes nothing.
    if (nested(d))
      continue;
    PpGroup &g = groups.back();
    if (d == "elif") {
      if (g.elseSeen) {
        error(13, &name);
        continue;
      }
      // Once a branch was taken the condition is not evaluated, so mistakes in it go unreported.
      if (g.taken)
        continue;
      if (evalCondition("elif", name)) {
        g.taken = true;
        return;
      }
    } else if (d == "else") {
      if (g.elseSeen) {
        error(14, &name);
        continue;
      }
      g.elseSeen = true;
      extraTokens("else");
      if (!g.taken) {
        g.taken = true;
        lexer().skipRestOfLine();
        return;
      }
    } else if (d == "endif") {
      extraTokens("endif");
      lexer().skipRestOfLine();
      groups.pop_back();
      PpInputLevel &level = levels.back();
      if (level.guard == GuardState::InGuard && groups.size() == level.condBase)
        level.guard = GuardState::AfterGuard;
      return;
    }
  }
}

// Reached while a branch is being read, so a later `#elif` cannot be chosen and its condition is
// not looked at. An `#elif` that may still be chosen is handled in skipGroup.
void Preprocessor::Impl::doElif(const PpTok &at) {
  PpInputLevel &level = levels.back();
  if (groups.size() == level.condBase || groups.back().elseSeen) {
    error(13, &at);
    lexer().skipRestOfLine();
    return;
  }
  // A second branch can give text even when the guard name is defined, so the file no longer
  // counts as wholly guarded.
  if (groups.size() == level.condBase + 1 && level.guard == GuardState::InGuard)
    level.guard = GuardState::None;
  groups.back().taken = true;
  skipGroup();
}

void Preprocessor::Impl::doElse(const PpTok &at) {
  PpInputLevel &level = levels.back();
  if (groups.size() == level.condBase || groups.back().elseSeen) {
    error(14, &at);
    lexer().skipRestOfLine();
    return;
  }
  if (groups.size() == level.condBase + 1 && level.guard == GuardState::InGuard)
    level.guard = GuardState::None;
  extraTokens("else");
  groups.back().elseSeen = true;
  groups.back().taken = true;
  skipGroup();
}

void Preprocessor::Impl::doEndif(const PpTok &at) {
  PpInputLevel &level = levels.back();
  // Stops an included file from closing a group that the including file opened.
  if (groups.size() == level.condBase) {
    error(18, &at);
    return;
  }
  extraTokens("endif");
  // The group is removed first, so that the size equals condBase exactly when the outermost group
  // was closed.
  groups.pop_back();
  if (level.guard == GuardState::InGuard && groups.size() == level.condBase)
    level.guard = GuardState::AfterGuard;
}

void Preprocessor::Impl::doAssert(bool assert) {
  std::vector<PpTok> toks = restOfLine();
  const char *name = assert ? "assert" : "unassert";
  if (toks.empty() || toks[0].kind != PpTokKind::Ident) {
    error(22, toks.empty() ? nullptr : &toks[0],
          {PpArg(name), PpArg(toks.empty() ? "" : toks[0].text)});
    return;
  }
  std::string pred = toks[0].text;
  size_t i = 1;
  std::string answer;
  // Anything after the predicate must begin with an answer in parentheses, so ANSWER stays empty
  // below only when nothing followed the name.
  if (i < toks.size() && !readAnswer(toks, i, answer)) {
    error(57, &toks[0], {PpArg(pred)});
    return;
  }
  if (i < toks.size())
    error(23, &toks[i], {PpArg(name), PpArg(toks[i].text)});
  if (assert) {
    if (answer.empty()) {
      error(16, &toks[0], {PpArg(pred)});
      return;
    }
    assertions[pred].insert(answer);
  } else if (answer.empty()) {
    // Without an answer, `#unassert` forgets the predicate with all its answers.
    assertions.erase(pred);
  } else {
    auto it = assertions.find(pred);
    if (it != assertions.end())
      it->second.erase(answer);
  }
}

} // namespace orx::pp
