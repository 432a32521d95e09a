// Macro invocation, arguments, `#` and `##`, built-in macros and rescanning.
#include "pp_impl.h"

#include <algorithm>
#include <utility>

namespace orx::pp {

void ppPrepareMacro(PpMacro &m) {
  const std::vector<PpTok> &body = m.body;
  const size_t params = m.params.size();
  m.pastes = false;
  m.rawNeeded.assign(params, 0);
  // Only a call reads the counts (kParamValuesInline of them at least).
  m.expandedUses.assign(m.funcLike ? std::max(params, kParamValuesInline) : 0, 0);
  m.firstExpanded = params;
  m.paramUses.clear();
  m.plainMarked = true;
  uint32_t plain = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    const PpTok &b = body[i];
    const bool stringOp = b.stringizeOp && i + 1 < body.size() && body[i + 1].param >= 0;
    if (b.param < 0 && !stringOp &&
        !(b.fromMacro && !b.bol && !b.pasteOp && !b.stringizeOp && b.param == -1 && b.hide == 0 &&
          b.text.isShort()))
      m.plainMarked = false;
    // As the replacement places them: `#` and its operand one token, a parameter its argument.
    if (b.stringizeOp && i + 1 < body.size() && body[i + 1].param >= 0)
      ++plain;
    else if (b.param < 0)
      ++plain;
    else
      m.paramUses.push_back({static_cast<uint32_t>(b.param), std::exchange(plain, 0)});
    m.pastes = m.pastes || b.pasteOp;
    if (b.stringizeOp && i + 1 < body.size() && body[i + 1].param >= 0) {
      m.rawNeeded[static_cast<size_t>(body[++i].param)] = 1;
      continue;
    }
    if (b.param < 0 || static_cast<size_t>(b.param) >= params)
      continue;
    size_t p = static_cast<size_t>(b.param);
    bool nearPaste = (i > 0 && body[i - 1].pasteOp) || (i + 1 < body.size() && body[i + 1].pasteOp);
    if (nearPaste) {
      m.rawNeeded[p] = 1;
      continue;
    }
    if (m.firstExpanded == params)
      m.firstExpanded = p;
    ++m.expandedUses[p];
  }
  m.plainAfter = plain;
  m.bodyNames = false;
  for (size_t i = 0; i < body.size(); ++i)
    if (body[i].param < 0 && body[i].kind == PpTokKind::Ident &&
        !(i + 1 < body.size() && body[i].stringizeOp && body[i + 1].param >= 0))
      m.bodyNames = true;
  m.forwards = false;
  m.forwardCommas.clear();
  if (!m.funcLike || m.pastes || body.size() < 3 || body[0].kind != PpTokKind::Ident ||
      body[0].param >= 0 || body[0].noExpand || body[1].param >= 0 || !body[1].is('(') ||
      body.back().param >= 0 || !body.back().is(')'))
    return;
  int depth = 0;
  for (size_t i = 1; i < body.size(); ++i) {
    const PpTok &b = body[i];
    if (b.stringizeOp)
      return;
    if (b.param >= 0 || b.kind != PpTokKind::Punct || b.text.size() != 1)
      continue;
    if (b.text[0] == '(')
      ++depth;
    else if (b.text[0] == ')' && --depth == 0 && i + 1 < body.size())
      return; // the call ends before the body does
    else if (b.text[0] == ',' && depth == 1)
      m.forwardCommas.push_back(static_cast<uint32_t>(i));
  }
  m.forwards = depth == 0;
}

namespace {

PpTok stringize(const std::vector<PpTok> &arg, const PpTok &at) {
  std::string s;
  for (size_t i = 0; i < arg.size(); ++i) {
    const PpTok &t = arg[i];
    if (t.kind == PpTokKind::Placemarker)
      continue;
    if (i > 0 && t.ws && !s.empty())
      s.push_back(' ');
    if (t.kind == PpTokKind::String || t.kind == PpTokKind::Char) {
      for (char c : t.text) {
        if (c == '"' || c == '\\')
          s.push_back('\\');
        s.push_back(c);
      }
    } else {
      s += t.text;
    }
  }
  PpTok r = at;
  r.kind = PpTokKind::String;
  r.text = "\"" + s + "\"";
  r.stringizeOp = false;
  r.param = -1;
  return r;
}

} // namespace

PpTok Preprocessor::Impl::builtinToken(const PpMacro &m, const PpTok &at) {
  PpTok t = at;
  t.kind = PpTokKind::String;
  t.fromMacro = true;
  uint32_t file = levels.empty() ? 0 : levels.back().file;
  switch (m.builtin) {
  case 1:
    t.kind = PpTokKind::Number;
    t.text = std::to_string(levels.empty() ? at.line : lexer().line());
    break;
  case 2:
    t.text = ppStringLiteral(file < files.size() ? files[file].name : std::string());
    break;
  case 3:
    t.text = "\"" + date + "\"";
    break;
  case 4:
    t.text = "\"" + time + "\"";
    break;
  default:
    t.text = "\"" + (file < files.size() ? fileTimestamp(file) : std::string()) + "\"";
    break;
  }
  return t;
}

namespace {

// Thrown past the argument nesting limit; the outermost argument expansion catches it.
struct ArgumentsTooDeep {};

// Puts back the enclosing token list when a list expansion ends, also when it gives up.
class PendingScope {
public:
  PendingScope(std::vector<PpTok> &pending, bool &isolated, size_t &floor)
      : pending_(pending), isolated_(isolated), floor_(floor), savedIsolated_(isolated),
        savedFloor_(floor) {
    saved_.swap(pending_);
    // What is left of a used-up list is kept without the room its tokens took, so nested
    // arguments hold memory only for what they still have to read. Only a list down to a
    // quarter shrinks: the copies stay linear in what was read.
    if (saved_.capacity() > 4 * saved_.size() + 1024)
      saved_.shrink_to_fit();
    isolated_ = true;
    floor_ = 0;
  }
  ~PendingScope() {
    pending_.swap(saved_);
    isolated_ = savedIsolated_;
    floor_ = savedFloor_;
  }
  PendingScope(const PendingScope &) = delete;
  PendingScope &operator=(const PendingScope &) = delete;

private:
  std::vector<PpTok> &pending_;
  std::vector<PpTok> saved_;
  bool &isolated_;
  size_t &floor_;
  bool savedIsolated_;
  size_t savedFloor_;
};

// Reads the pending tokens above a floor as a list of their own.
class FloorScope {
public:
  FloorScope(size_t &floor, bool &isolated, size_t value)
      : floor_(floor), isolated_(isolated), savedFloor_(floor), savedIsolated_(isolated) {
    floor_ = value;
    isolated_ = true;
  }
  ~FloorScope() {
    floor_ = savedFloor_;
    isolated_ = savedIsolated_;
  }
  FloorScope(const FloorScope &) = delete;
  FloorScope &operator=(const FloorScope &) = delete;

private:
  size_t &floor_;
  bool &isolated_;
  size_t savedFloor_;
  bool savedIsolated_;
};

class DepthScope {
public:
  explicit DepthScope(unsigned &depth) : depth_(++depth) {}
  ~DepthScope() { --depth_; }
  DepthScope(const DepthScope &) = delete;
  DepthScope &operator=(const DepthScope &) = delete;

private:
  unsigned &depth_;
};

// The one-character punctuator T is, or 0.
char punctuator(const PpTok &t) {
  return t.kind == PpTokKind::Punct && t.text.size() == 1 ? t.text[0] : '\0';
}

} // namespace

std::vector<PpTok> Preprocessor::Impl::expandList(std::vector<PpTok> toks) {
  PendingScope scope(pending, isolated, pendingFloor);
  pending = takeList();
  pending.assign(std::make_move_iterator(toks.rbegin()), std::make_move_iterator(toks.rend()));
  giveList(toks);
  std::vector<PpTok> out = expandPending();
  giveList(pending);
  return out;
}

std::vector<PpTok> Preprocessor::Impl::expandCopy(const std::vector<PpTok> &toks) {
  PendingScope scope(pending, isolated, pendingFloor);
  pending = takeList();
  pending.assign(toks.rbegin(), toks.rend());
  std::vector<PpTok> out = expandPending();
  giveList(pending);
  return out;
}

namespace {

// Sets the expansion sink for a scope.
class SinkScope {
public:
  SinkScope(std::vector<PpTok> *&sink, std::vector<PpTok> *value) : sink_(sink), saved_(sink) {
    sink_ = value;
  }
  ~SinkScope() { sink_ = saved_; }
  SinkScope(const SinkScope &) = delete;
  SinkScope &operator=(const SinkScope &) = delete;

private:
  std::vector<PpTok> *&sink_;
  std::vector<PpTok> *saved_;
};

} // namespace

std::vector<PpTok> Preprocessor::Impl::expandPending() {
  std::vector<PpTok> out = takeList();
  out.reserve(pending.size() - pendingFloor); // at least as many, as a rule
  SinkScope sink(expansionSink, &out);
  for (;;) {
    // Read in place, and taken off again when it is not kept.
    PpTok &t = out.emplace_back();
    getRaw(t);
    if (t.kind == PpTokKind::End || t.kind == PpTokKind::Placemarker) {
      const bool end = t.kind == PpTokKind::End;
      out.pop_back();
      if (end)
        break;
      continue;
    }
    if (t.kind == PpTokKind::Ident && !t.noExpand) {
      if (const PpMacro *m = findMacro(t.text)) {
        // The name leaves the list first: its replacement may go into the list.
        PpTok name = std::move(t);
        out.pop_back();
        if (!expandMacro(name, *m))
          out.push_back(std::move(name));
      }
    }
    if (out.size() > kPpExpansionLimit)
      expansionTooLarge();
  }
  return out;
}

void Preprocessor::Impl::expansionTooLarge() {
  // As when storage runs out: the message, then the preprocessor stops.
  error(79, nullptr, {PpArg("..\\..\\daro\\..\\pp\\ppmacro"), PpArg(1)});
  throw PpFatalStop(79);
}

bool Preprocessor::Impl::scanPendingCall(const PpMacro &m, PendingCall &call) {
  // Inside a list every token of the call is already pending, above the list's floor.
  call.commas.clear();
  call.closed = false;
  int depth = 0;
  for (size_t i = pending.size(); i-- > pendingFloor;) {
    char c = punctuator(pending[i]);
    if (c == ')' && depth == 0) {
      call.end = i;
      call.closed = true;
      break;
    }
    if (c == '(')
      ++depth;
    else if (c == ')')
      --depth;
    else if (c == ',' && depth == 0)
      call.commas.push_back(i);
  }
  call.floor = call.closed ? call.end + 1 : pendingFloor;
  // More arguments than parameters: the token by token reading reports them.
  return call.commas.size() < std::max<size_t>(m.params.size(), 1);
}

void Preprocessor::Impl::takePendingArguments(const PendingCall &call, PpArgLists &args,
                                              bool leaveLast) {
  // Each argument moves out in one piece; the last one may stay to expand where it is.
  args.resize(0);
  args.resize(call.commas.size() + 1);
  size_t top = pending.size();
  for (size_t k = 0; k < args.size(); ++k) {
    size_t bottom = k < call.commas.size() ? call.commas[k] + 1 : call.floor;
    if (k + 1 == args.size() && leaveLast) {
      pending.resize(top);
      for (size_t j = bottom; j < top; ++j)
        pending[j].bol = false;
      return;
    }
    std::vector<PpTok> &arg = args[k];
    if (arg.capacity() == 0)
      arg = takeList();
    arg.reserve(top - bottom);
    for (size_t j = top; j-- > bottom;) {
      arg.push_back(std::move(pending[j]));
      arg.back().bol = false;
    }
    top = bottom - 1;
  }
  pending.resize(call.closed ? call.end : call.floor); // and the `)`
}

bool Preprocessor::Impl::namesMacro(const std::vector<PpTok> &toks) const {
  for (const PpTok &x : toks)
    if (x.kind == PpTokKind::Ident && !x.noExpand && findMacro(x.text))
      return true;
  return false;
}

Preprocessor::Impl::ArgumentMacros
Preprocessor::Impl::argumentMacros(const std::vector<PpTok> &toks, bool *placemarker) const {
  ArgumentMacros found = ArgumentMacros::None;
  for (const PpTok &x : toks) {
    if (x.kind == PpTokKind::Placemarker && placemarker)
      *placemarker = true;
    if (x.kind != PpTokKind::Ident || x.noExpand)
      continue;
    const PpMacro *m = findMacro(x.text);
    if (!m)
      continue;
    if (m->funcLike || m->builtin || m->pastes || hideSets.contains(x.hide, m->atom) ||
        namesMacro(m->body))
      return ArgumentMacros::Other;
    found = ArgumentMacros::Simple;
  }
  return found;
}

std::vector<PpTok> Preprocessor::Impl::expandArgument(const PpMacro &m, const PpTok &at,
                                                      std::vector<PpTok> &arg, bool keepWritten,
                                                      const ArgumentMacros *known) {
  if (argumentDepth >= kPpMacroNestingLimit) {
    error(119, &at, {PpArg(m.name), PpArg(kPpMacroNestingLimit)});
    throw ArgumentsTooDeep{};
  }
  const ArgumentMacros names = known ? *known : argumentMacros(arg);
  if (names == ArgumentMacros::None) {
    // Nothing in it can be replaced: its expansion is what was written.
    std::vector<PpTok> same;
    if (keepWritten) {
      same = takeList();
      same.assign(arg.begin(), arg.end());
    } else {
      same = std::move(arg);
    }
    same.erase(std::remove_if(same.begin(), same.end(),
                              [](const PpTok &x) { return x.kind == PpTokKind::Placemarker; }),
               same.end());
    return same;
  }
  if (names == ArgumentMacros::Simple)
    return expandSimpleArgument(arg);
  if (argumentDepth > 0) {
    DepthScope depth(argumentDepth);
    return keepWritten ? expandCopy(arg) : expandList(std::move(arg));
  }
  // The outermost argument expands from a copy: past the limit it is used as written, and its
  // names are never replaced, so the nesting is not walked again.
  try {
    DepthScope depth(argumentDepth);
    return expandCopy(arg);
  } catch (const ArgumentsTooDeep &) {
    std::vector<PpTok> written = keepWritten ? arg : std::move(arg);
    for (PpTok &x : written)
      x.noExpand = true;
    return written;
  }
}

std::vector<PpTok> Preprocessor::Impl::expandSimpleArgument(const std::vector<PpTok> &arg) {
  // Each macro named is its replacement, marked as a list expansion would mark it.
  std::vector<PpTok> out = takeList();
  out.reserve(arg.size() + 8);
  for (const PpTok &x : arg) {
    if (x.kind == PpTokKind::Placemarker)
      continue;
    const PpMacro *m = x.kind == PpTokKind::Ident && !x.noExpand ? findMacro(x.text) : nullptr;
    if (!m) {
      out.push_back(x);
      continue;
    }
    if (m->body.empty())
      continue;
    const PpHideSet hide = hideSets.add(x.hide, m->atom);
    const size_t first = out.size();
    for (const PpTok &b : m->body) {
      out.push_back(b);
      markExpanded(out.back(), x, hide);
    }
    out[first].ws = x.ws;
    out[first].bol = x.bol;
    if (out.size() > kPpExpansionLimit)
      expansionTooLarge();
  }
  return out;
}

std::vector<PpTok> Preprocessor::Impl::expandPendingArgument(const PpMacro &m, const PpTok &at,
                                                             size_t floor) {
  // Only inside an argument expansion, whose outermost one catches the limit.
  if (argumentDepth >= kPpMacroNestingLimit) {
    error(119, &at, {PpArg(m.name), PpArg(kPpMacroNestingLimit)});
    throw ArgumentsTooDeep{};
  }
  DepthScope depth(argumentDepth);
  FloorScope scope(pendingFloor, isolated, floor);
  return expandPending();
}

namespace {

// The kind of the one token LEFT and RIGHT paste into, when the lexer is not needed to tell:
// a name followed by name characters, or a number by name characters or dots.
bool pastesAsOne(const PpTok &left, const PpTok &right, PpTokKind &kind) {
  if (right.text.empty() || (left.kind != PpTokKind::Ident && left.kind != PpTokKind::Number))
    return false;
  const bool number = left.kind == PpTokKind::Number;
  for (char c : right.text) {
    bool word =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!word && !(number ? c == '.' : c == '$'))
      return false;
  }
  kind = left.kind;
  return true;
}

} // namespace

bool Preprocessor::Impl::replaceWithoutPaste(const PpMacro &m, const PpTok &t, PpHideSet hide,
                                             PpArgLists &args, PpArgLists &expanded,
                                             ParamValues<uint8_t> &done) {
  // The arguments expand in the order of their first uses, then the replacement goes straight
  // onto the pending tokens, last first.
  const std::vector<PpTok> &body = m.body;
  size_t total = 0;
  for (const PpMacro::ParamUse &use : m.paramUses) {
    total += use.plainBefore;
    const size_t p = use.param;
    if (!done[p]) {
      // An argument that nothing in changes (no name a macro could replace, no placemarker) is
      // read where it was written (2); what it names is looked for once.
      bool placemarker = false;
      const ArgumentMacros names = argumentDepth < kPpMacroNestingLimit
                                       ? argumentMacros(args[p], &placemarker)
                                       : ArgumentMacros::Other;
      if (argumentDepth < kPpMacroNestingLimit && names == ArgumentMacros::None && !placemarker) {
        done[p] = 2;
      } else {
        expanded[p] = expandArgument(m, t, args[p], m.rawNeeded[p],
                                     argumentDepth < kPpMacroNestingLimit ? &names : nullptr);
        done[p] = 1;
      }
    }
    const size_t size = done[p] == 2 ? args[p].size() : expanded[p].size();
    if (total + size > kPpExpansionLimit)
      expansionTooLarge();
    total += std::max<size_t>(size, 1); // an empty one counts its placemarker
  }
  total += m.plainAfter;
  if (m.forwards && forwardCall(m, t, hide, args, expanded, done))
    return true;
  if (expansionSink && replaceIntoSink(m, t, hide, args, expanded, done, total))
    return true;
  // The first use of an expansion in the body, the last one placed here, takes it.
  ParamValues<uint32_t> uses(m.params.size(), m.expandedUses.data());
  const size_t base = pending.size();
  if (pending.capacity() < base + total) // by doubling, as pushing one by one would
    pending.reserve(std::max(base + total, 2 * pending.capacity()));
  // The tokens are written into places made for all of them at once (TOTAL is at least their
  // count), without a check of the room per token; the places left over go at the end.
  pending.resize(base + total);
  PpTok *const first = pending.data() + base;
  PpTok *w = first;
  const bool marked = m.plainMarked;
  for (size_t i = body.size(); i-- > 0;) {
    const PpTok &b = body[i];
    if (b.param >= 0 && i > 0 && body[i - 1].stringizeOp) {
      const PpTok &op = body[--i];
      *w = stringize(args[static_cast<size_t>(b.param)], op);
      w->ws = op.ws;
      markExpanded(*w++, t, hide);
      continue;
    }
    if (b.param < 0) {
      if (marked) {
        placeMarked(*w++, b, t, hide);
        continue;
      }
      *w = b;
      markExpanded(*w++, t, hide);
      continue;
    }
    size_t p = static_cast<size_t>(b.param);
    const bool written = done[p] == 2;
    std::vector<PpTok> &src = written ? args[p] : expanded[p];
    if (src.empty())
      continue;
    // The written form a `#` still reads is copied.
    const bool take = --uses[p] == 0 && !(written && m.rawNeeded[p]);
    PpTok *const run = w;
    PpTok *const from = src.data();
    if (take)
      for (PpTok *x = from + src.size(); x-- != from;)
        *w++ = std::move(*x);
    else
      for (PpTok *x = from + src.size(); x-- != from;)
        *w++ = *x;
    markRun(run, w, t, hide);
    w[-1].ws = b.ws;
  }
  const size_t placed = static_cast<size_t>(w - first);
  pending.resize(base + placed);
  if (placed > 0) {
    pending.back().ws = t.ws;
    pending.back().bol = t.bol;
  } else if (t.bol || t.ws) {
    pending.push_back(emptyExpansion(t));
  }
  return true;
}

namespace {

// Whether TOKS, placed among a call's arguments, stay one argument: no comma outside
// parentheses, every parenthesis paired.
bool staysOneArgument(const std::vector<PpTok> &toks) {
  int depth = 0;
  for (const PpTok &x : toks) {
    const char c = punctuator(x);
    if (c == '(')
      ++depth;
    else if (c == ')' && --depth < 0)
      return false;
    else if (c == ',' && depth == 0)
      return false;
  }
  return depth == 0;
}

// SRC's tokens put at the end of TO: moved when TAKE (SRC's last use), else copied.
void appendTokens(std::vector<PpTok> &to, std::vector<PpTok> &src, bool take) {
  if (take)
    to.insert(to.end(), std::make_move_iterator(src.begin()), std::make_move_iterator(src.end()));
  else
    to.insert(to.end(), src.begin(), src.end());
}

} // namespace

bool Preprocessor::Impl::callCollected(const PpMacro &m, const PpTok &t, const PpTok &close,
                                       CallFrame &frame, bool tooMany, size_t inPlace,
                                       const PendingCall &call) {
  const std::vector<PpTok> &body = m.body;
  const size_t params = m.params.size();
  const std::vector<uint8_t> &rawNeeded = m.rawNeeded;
  ParamValues<uint32_t> expandedUses(params, m.expandedUses.data());
  PpArgLists &args = frame.args;
  if (m.params.empty()) {
    if (!args[0].empty() && !tooMany)
      error(24, &args[0][0], {PpArg(m.name)});
    args.resize(0);
  } else if (args.size() < params) {
    error(107, &close, {PpArg(m.name)});
    args.resize(params);
  }
  const PpHideSet hide = hideSets.add(hideSets.intersect(t.hide, close.hide), m.atom);
  PpArgLists &expanded = frame.expanded;
  expanded.resize(args.size());
  ParamValues<uint8_t> done(args.size());
  if (inPlace < params) {
    if (expandedUses[inPlace] > 0)
      expanded[inPlace] = expandPendingArgument(m, t, call.floor);
    done[inPlace] = 1;
    pending.resize(call.closed ? call.end : call.floor); // its rest, and the `)`
  }
  if (!m.pastes)
    return replaceWithoutPaste(m, t, hide, args, expanded, done);
  std::vector<PpTok> subst = takeList();
  subst.reserve(body.size() + 8);
  for (size_t i = 0; i < body.size(); ++i) {
    const PpTok &b = body[i];
    if (b.stringizeOp && i + 1 < body.size() && body[i + 1].param >= 0) {
      subst.push_back(stringize(args[static_cast<size_t>(body[i + 1].param)], b));
      subst.back().ws = b.ws;
      ++i;
      continue;
    }
    if (b.param >= 0) {
      size_t p = static_cast<size_t>(b.param);
      bool nearPaste =
          (i > 0 && body[i - 1].pasteOp) || (i + 1 < body.size() && body[i + 1].pasteOp);
      std::vector<PpTok> *src = &args[p];
      bool last = false;
      if (!nearPaste) {
        if (!done[p]) {
          expanded[p] = expandArgument(m, t, args[p], rawNeeded[p]);
          done[p] = 1;
        }
        src = &expanded[p];
        last = --expandedUses[p] == 0;
      }
      if (subst.size() + src->size() > kPpExpansionLimit)
        expansionTooLarge();
      if (src->empty()) {
        PpTok pm = b;
        pm.kind = PpTokKind::Placemarker;
        pm.text.clear();
        pm.param = -1;
        subst.push_back(pm);
        continue;
      }
      size_t first = subst.size();
      appendTokens(subst, *src, last);
      subst[first].ws = b.ws;
      continue;
    }
    subst.push_back(b);
  }
  std::vector<PpTok> out;
  {
    // `##` operators, left to right.
    out = takeList();
    out.reserve(subst.size());
    for (size_t i = 0; i < subst.size(); ++i) {
      if (subst[i].pasteOp && !out.empty() && i + 1 < subst.size()) {
        PpTok &right = subst[i + 1];
        ++i;
        if (right.kind == PpTokKind::Placemarker)
          continue;
        if (out.back().kind == PpTokKind::Placemarker) {
          bool ws = out.back().ws;
          out.back() = std::move(right);
          out.back().ws = ws;
          continue;
        }
        PpTokKind kind;
        if (pastesAsOne(out.back(), right, kind)) {
          out.back().kind = kind;
          out.back().text += right.text;
          out.back().noExpand = false;
          continue;
        }
        PpTok left = std::move(out.back());
        out.pop_back();
        PpLexOptions lo;
        lo.digraphs = options.digraphs;
        std::vector<PpTok> pasted = PpLexer::lexPasted(left.text + right.text, lo);
        for (size_t k = 0; k < pasted.size(); ++k) {
          PpTok p = left;
          p.kind = pasted[k].kind;
          p.text = pasted[k].text;
          p.ws = k == 0 ? left.ws : pasted[k].ws;
          p.noExpand = false;
          out.push_back(p);
        }
        continue;
      }
      out.push_back(std::move(subst[i]));
    }
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const PpTok &x) { return x.kind == PpTokKind::Placemarker; }),
              out.end());
    giveList(subst);
  }
  return placeExpansion(out, t, hide);
}

bool Preprocessor::Impl::forwardCall(const PpMacro &m, const PpTok &t, PpHideSet hide,
                                     PpArgLists &args, PpArgLists &expanded,
                                     ParamValues<uint8_t> &done) {
  const std::vector<PpTok> &body = m.body;
  const PpMacro *callee = findMacro(body[0].text);
  if (!callee || !callee->funcLike || callee->builtin ||
      callee->params.size() != m.forwardCommas.size() + 1)
    return false;
  // Each token as the replacement would place it.
  auto place = [&](PpTok &w) {
    if (m.plainMarked)
      placedMarked(w, t, hide);
    else
      markExpanded(w, t, hide);
  };
  PpTok name = body[0];
  place(name);
  name.ws = t.ws;
  name.bol = t.bol;
  if (hideSets.contains(name.hide, callee->atom))
    return false;
  for (size_t i = 2; i + 1 < body.size(); ++i) {
    const int p = body[i].param;
    if (p >= 0 &&
        !staysOneArgument(done[static_cast<size_t>(p)] == 2 ? args[static_cast<size_t>(p)]
                                                            : expanded[static_cast<size_t>(p)]))
      return false;
  }
  // The other call's arguments, as its reading would take them off the placed tokens.
  CallLists lists(*this);
  PpArgLists &into = lists.frame.args;
  pushArg(into);
  ParamValues<uint32_t> uses(m.params.size(), m.expandedUses.data());
  size_t comma = 0;
  for (size_t i = 2; i + 1 < body.size(); ++i) {
    const PpTok &b = body[i];
    if (comma < m.forwardCommas.size() && i == m.forwardCommas[comma]) {
      ++comma;
      pushArg(into);
      continue;
    }
    std::vector<PpTok> &arg = into.back();
    if (b.param < 0) {
      PpTok &w = arg.emplace_back(b);
      place(w);
      w.bol = false;
      continue;
    }
    const size_t p = static_cast<size_t>(b.param);
    std::vector<PpTok> &src = done[p] == 2 ? args[p] : expanded[p];
    if (src.empty())
      continue;
    // The last use takes the tokens (no `#` reads the written form here).
    const bool take = --uses[p] == 0;
    const size_t first = arg.size();
    if (take && first == 0)
      arg.swap(src); // the list itself, marked where it is (the other keeps the empty list)
    else
      appendTokens(arg, src, take);
    markRun(arg.data() + first, arg.data() + arg.size(), t, hide);
    arg[first].ws = b.ws;
  }
  PpTok close = body.back();
  place(close);
  return callCollected(*callee, name, close, lists.frame, false, callee->params.size(),
                       PendingCall{});
}

bool Preprocessor::Impl::replaceIntoSink(const PpMacro &m, const PpTok &t, PpHideSet hide,
                                         PpArgLists &args, PpArgLists &expanded,
                                         ParamValues<uint8_t> &done, size_t total) {
  if (m.bodyNames)
    return false;
  // A written argument used as written names no macro (that is why it was not expanded).
  for (const PpMacro::ParamUse &use : m.paramUses)
    if (done[use.param] != 2 && namesMacro(expanded[use.param]))
      return false;
  std::vector<PpTok> &out = *expansionSink;
  const size_t base = out.size();
  if (out.capacity() < base + total) // by doubling, as pushing one by one would
    out.reserve(std::max(base + total, 2 * out.capacity()));
  // In body order: the last use of an expansion takes it.
  ParamValues<uint32_t> uses(m.params.size(), m.expandedUses.data());
  const std::vector<PpTok> &body = m.body;
  for (size_t i = 0; i < body.size(); ++i) {
    const PpTok &b = body[i];
    if (b.stringizeOp && i + 1 < body.size() && body[i + 1].param >= 0) {
      PpTok &w = out.emplace_back(stringize(args[static_cast<size_t>(body[++i].param)], b));
      w.ws = b.ws;
      markExpanded(w, t, hide);
      continue;
    }
    if (b.param < 0) {
      PpTok &w = out.emplace_back(b);
      if (m.plainMarked)
        placedMarked(w, t, hide);
      else
        markExpanded(w, t, hide);
      continue;
    }
    const size_t p = static_cast<size_t>(b.param);
    const bool written = done[p] == 2;
    std::vector<PpTok> &src = written ? args[p] : expanded[p];
    if (src.empty())
      continue;
    // The written form a `#` still reads is copied.
    const bool take = --uses[p] == 0 && !(written && m.rawNeeded[p]);
    const size_t first = out.size();
    appendTokens(out, src, take);
    markRun(out.data() + first, out.data() + out.size(), t, hide);
    out[first].ws = b.ws;
  }
  // An empty one leaves nothing: the list drops the placemarker it would leave.
  if (out.size() > base) {
    out[base].ws = t.ws;
    out[base].bol = t.bol;
  }
  return true;
}

PpTok Preprocessor::Impl::emptyExpansion(const PpTok &t) {
  // Keeps the line structure of an empty expansion for the next token.
  PpTok pm;
  pm.kind = PpTokKind::Placemarker;
  pm.bol = t.bol;
  pm.ws = t.ws;
  pm.file = t.file;
  pm.line = t.line;
  pm.fromMacro = true;
  return pm;
}

bool Preprocessor::Impl::expandMacro(PpTok &t, const PpMacro &m) {
  if (hideSets.contains(t.hide, m.atom)) {
    t.noExpand = true;
    return false;
  }
  if (m.builtin) {
    pending.push_back(builtinToken(m, t));
    return true;
  }
  std::vector<PpTok> out;
  PpHideSet hide = 0;
  if (!m.funcLike && !m.pastes) {
    // The body goes straight onto the pending tokens, last first.
    hide = hideSets.add(t.hide, m.atom);
    const std::vector<PpTok> &body = m.body;
    if (!body.empty()) {
      const size_t base = pending.size();
      pending.resize(base + body.size());
      PpTok *w = pending.data() + base;
      for (size_t i = body.size(); i-- > 0; ++w) {
        if (m.plainMarked) {
          placeMarked(*w, body[i], t, hide);
        } else {
          *w = body[i];
          markExpanded(*w, t, hide);
        }
      }
      pending.back().ws = t.ws;
      pending.back().bol = t.bol;
      return true;
    }
  } else if (!m.funcLike) {
    hide = hideSets.add(t.hide, m.atom);
    const std::vector<PpTok> &body = m.body;
    out = takeList();
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i].pasteOp && !out.empty() && i + 1 < body.size()) {
        PpTokKind kind;
        if (pastesAsOne(out.back(), body[i + 1], kind)) {
          out.back().kind = kind;
          out.back().text += body[i + 1].text;
          ++i;
          continue;
        }
        std::string text = out.back().text + body[i + 1].text;
        PpTok left = std::move(out.back());
        out.pop_back();
        PpLexOptions lo;
        lo.digraphs = options.digraphs;
        std::vector<PpTok> pasted = PpLexer::lexPasted(text, lo);
        for (size_t k = 0; k < pasted.size(); ++k) {
          PpTok p = left;
          p.kind = pasted[k].kind;
          p.text = std::move(pasted[k].text);
          p.ws = k == 0 ? left.ws : pasted[k].ws;
          out.push_back(std::move(p));
        }
        ++i;
        continue;
      }
      out.push_back(body[i]);
    }
  } else {
    // A function-like macro needs `(` next; otherwise the name stays as it is.
    PpTok paren;
    getRaw(paren);
    if (!paren.is('(')) {
      pending.push_back(std::move(paren));
      return false;
    }
    const size_t params = m.params.size();
    // An argument whose written form is not needed moves into its expansion, and an expansion
    // moves into its last use: nested arguments then cost no copies.
    const std::vector<uint8_t> &rawNeeded = m.rawNeeded;
    ParamValues<uint32_t> expandedUses(params, m.expandedUses.data());
    const size_t firstExpanded = m.firstExpanded;
    CallLists lists(*this);
    PpArgLists &args = lists.frame.args;
    pushArg(args);
    int depth = 0;
    bool tooMany = false;
    PpTok close;
    PendingCall call;
    bool read = isolated && scanPendingCall(m, call);
    // Inside an argument, a last argument expanded first stays pending and expands there, so a
    // deep nesting moves no tokens on its way down.
    size_t inPlace = params;
    if (read) {
      size_t last = call.commas.size();
      if (argumentDepth > 0 && last < params && !rawNeeded[last] &&
          (expandedUses[last] == 0 || firstExpanded == last))
        inPlace = last;
      if (!call.closed)
        error(57, &t, {PpArg(m.name), PpArg(m.name)}); // the list ends inside the call
      close = call.closed ? pending[call.end] : t;
      takePendingArguments(call, args, inPlace < params);
    }
    while (!read) {
      // Each token is read into the place of the argument it most often joins.
      std::vector<PpTok> &into = args.back();
      PpTok &a = into.emplace_back();
      getRaw(a);
      if (a.kind == PpTokKind::End) {
        error(57, &t, {PpArg(m.name), PpArg(m.name)});
        close = t;
        if (!isolated && levels.size() > 0)
          pending.push_back(std::move(a));
        into.pop_back();
        break;
      }
      const char c = punctuator(a);
      if (c == ')' && depth == 0) {
        close = std::move(a);
        into.pop_back();
        break;
      }
      if (c == '(')
        ++depth;
      else if (c == ')')
        --depth;
      if (c == ',' && depth == 0) {
        if (args.size() >= params) {
          if (!tooMany)
            error(24, &a, {PpArg(m.name)});
          tooMany = true;
          into.pop_back();
          continue;
        }
        into.pop_back();
        pushArg(args);
        continue;
      }
      if (tooMany) {
        into.pop_back();
        continue;
      }
      a.bol = false;
    }
    return callCollected(m, t, close, lists.frame, tooMany, inPlace, call);
  }
  return placeExpansion(out, t, hide);
}

bool Preprocessor::Impl::placeExpansion(std::vector<PpTok> &out, const PpTok &t, PpHideSet hide) {
  if (out.empty()) {
    if (t.bol || t.ws)
      pending.push_back(emptyExpansion(t));
    giveList(out);
    return true;
  }
  markRun(out.data(), out.data() + out.size(), t, hide);
  out[0].ws = t.ws;
  out[0].bol = t.bol;
  pending.insert(pending.end(), std::make_move_iterator(out.rbegin()),
                 std::make_move_iterator(out.rend()));
  giveList(out);
  return true;
}

} // namespace orx::pp
