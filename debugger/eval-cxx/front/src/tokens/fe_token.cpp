// The front end's token objects, their conversion from preprocessor tokens and
// the token list.
#include "fe/fe_token.h"

#include "fe/fe_diagnostics.h"

#include "pp/pp_literal.h"

#include <cstdio>

namespace orx::fe {
namespace {

// Turns preprocessor tokens into heap-allocated front-end tokens and keeps them in a doubly linked
// list with a cursor. feFetchTokens fills the list in batches through feTokenFromPp, which reads
// the source's held tokens first, joins C++ punctuators, converts literals and reports their
// messages. Tokens before the cursor count as consumed and stay linked until feDropConsumedTokens
// frees them. The links are raw pointers, so a token leaves its unique_ptr when it is made and
// goes back into one in feDestroyToken. Serial numbers come from this one counter, without a lock.
uint32_t gSerial = 1;

// The copy constructor takes the links over too, so they are cleared: a clone belongs to no list
// until its caller links it.
template <class T> std::unique_ptr<FeToken> copyOf(const T &t) {
  auto c = std::make_unique<T>(t);
  c->next = c->prev = nullptr;
  return c;
}

void reportAll(FeTokenSource &src, const orx::pp::PpLiteralMessages &msgs,
               const orx::pp::PpTok &t) {
  if (src.message)
    for (const auto &m : msgs)
      src.message(m.first, m.second, t);
}

} // namespace

// Every construction by kind draws a serial, temporaries included. The kind is kept in eight bits,
// so kinds must stay below 256.
FeToken::FeToken(int k) : serial(feNextTokenSerial()), kind(static_cast<uint8_t>(k)) {}

FeToken::FeToken(int k, const orx::pp::PpTok &from) : FeToken(k) {
  file = static_cast<uint16_t>(from.file);
  line = from.line;
  offset = from.line; // a preprocessor token ends on its own line
  posExtra = file;
  column = static_cast<uint16_t>(from.column - 1);
  // One past the last character, on the same scale as column: text "abc" at preprocessor column 5
  // gives column 4 and lastColumn 7.
  lastColumn = static_cast<uint16_t>(from.column + from.text.size() - 1);
  if (from.ws)
    flags |= kSpaceBefore;
}

std::unique_ptr<FeToken> FeToken::clone() const { return copyOf(*this); }
std::unique_ptr<FeToken> FeTextToken::clone() const { return copyOf(*this); }
std::unique_ptr<FeToken> FeIdentToken::clone() const { return copyOf(*this); }
std::unique_ptr<FeToken> FeStringToken::clone() const { return copyOf(*this); }
std::unique_ptr<FeToken> FeIntToken::clone() const { return copyOf(*this); }
std::unique_ptr<FeToken> FeFloatToken::clone() const { return copyOf(*this); }

// The current kind decides how far V is narrowed, so the kind must be right before the call.
// 0xffffffff becomes -1 as kFeInt but stays 4294967295 as kFeUnsignedInt; kinds not listed keep
// all 64 bits.
void FeIntToken::setExtra(int64_t v) {
  switch (kind) {
  case kFeChar:
    value_ = static_cast<uint32_t>(v);
    break;
  case kFeWideChar:
    value_ = static_cast<uint16_t>(v);
    break;
  case kFeInt:
  case kFeLong:
    value_ = static_cast<int32_t>(v);
    break;
  case kFeUnsignedInt:
  case kFeUnsignedLong:
    value_ = static_cast<uint32_t>(v);
    break;
  default:
    value_ = v;
  }
}

// The value is rounded to the precision of its kind here, so later readers see what a float or
// double would hold, not the wider converted number.
FeFloatToken::FeFloatToken(int k, const orx::pp::PpTok &from, long double v) : FeToken(k, from) {
  if (k == kFeFloat)
    value_ = static_cast<float>(v);
  else if (k == kFeDouble)
    value_ = static_cast<double>(v);
  else
    value_ = v;
}

// Appends C as it would be written in a literal. The table is indexed by the character code and
// covers 0 and 7 to 12; its zero entries, and codes outside it such as 13, fall through to three
// octal digits, so 13 becomes \015. A single quote is escaped only inside a character constant.
void feEscapeChar(std::string &out, unsigned char c, bool inCharConst) {
  static const char kEsc[] = {'0', 0, 0, 0, 0, 0, 0, 'a', 'b', 't', 'n', 'v', 'f'};
  if (c == '"') {
    out += "\\\"";
  } else if (c == '\\') {
    out += "\\\\";
  } else if (c == '\'' && inCharConst) {
    out += "\\'";
  } else if (c >= 0x20 && c < 0x7f) {
    out += static_cast<char>(c);
  } else if (c < sizeof kEsc && kEsc[c]) {
    out += '\\';
    out += kEsc[c];
  } else {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%03o", c);
    out += buf;
  }
}

std::string FeToken::literalText() const {
  std::string out;
  switch (kind) {
  case 3:
    return "<comment>";
  case 7:
    return identText() ? identText() : std::string();
  case 8:
  case 9:
    out = (flags & kPascal) ? "\"\\p" : "\"";
    if (const FeTextEntry *d = stringData()) {
      std::string_view data = d->view();
      // Pascal data starts with its count, which the \p already stands for, so it is not printed.
      // The test for empty data keeps remove_prefix within bounds.
      if ((flags & kPascal) && !data.empty())
        data.remove_prefix(1); // the length byte
      for (char c : data)
        feEscapeChar(out, static_cast<unsigned char>(c), false);
    }
    return out + "\"";
  case 10:
  case 11:
    return "<wide string>";
  case 12:
    return "<invalid>";
  case 15:
  case 16: {
    auto v = static_cast<uint32_t>(intValue());
    out = "'";
    // The loop below skips zero bytes, so without this the value 0 would print as an empty pair of
    // quotes.
    if (v == 0)
      out += "\\0";
    for (int i = 0; i < 4; ++i, v >>= 8)
      if (v & 0xff)
        feEscapeChar(out, static_cast<unsigned char>(v & 0xff), true);
    return out + "'";
  }
  case 17:
  case 18:
    return "<wide char>";
  case 21:
  case 24:
    return "<long long>";
  default:
    break;
  }
  // Kinds 21 and 24 lie in this range but have already returned above.
  if ((kind >= 19 && kind <= 27)) {
    return std::to_string(static_cast<int32_t>(intValue()));
  }
  if (kind >= 29 && kind <= 33) {
    char buf[64];
    // The width pads on the left: 1.5 comes out as 22 blanks followed by the three characters.
    std::snprintf(buf, sizeof buf, "%25.19Lg", floatValue());
    return buf;
  }
  return {};
}

// The token's own text wins. Next come the kinds whose text is rebuilt from their value, and what
// remains has a fixed spelling in the table, where kAltSpelling selects the alternative form.
std::string FeToken::text() const {
  if (const char *own = ownText())
    return own;
  if (kind == 3 || (kind >= 7 && kind <= 12) || (kind >= 15 && kind <= 27) ||
      (kind >= 29 && kind <= 33))
    return literalText();
  return std::string(tokenSpelling(kind, flags & kAltSpelling));
}

void feResetTokenSerial() { gSerial = 1; }
uint32_t feTokenSerial() { return gSerial; }
// Returns the number before the increment, so the first token after a reset gets 1, and
// feTokenSerial shows the number the next token will get.
uint32_t feNextTokenSerial() { return gSerial++; }

FeTokenList::~FeTokenList() { feFreeTokenList(*this); }

// Returns an unlinked token that the caller must link or destroy. It takes its span from the token
// at the cursor, except from the end of input, and is marked as generated unless FROMSOURCE is
// set.
FeToken *feCreateToken(FeTokenList &list, int kind, const void *value, bool fromSource) {
  std::unique_ptr<FeToken> t = feMakeToken(kind, value, nullptr);
  if (const FeToken *c = list.cursor; c && c->kind != kFeEndOfInput)
    t->takeSpan(*c);
  if (!fromSource)
    t->mark |= FeToken::kGenerated;
  return t.release();
}

void feDestroyToken(FeToken *t) { std::unique_ptr<FeToken> owned(t); }

// Inserts before the cursor and moves the cursor onto the new token, so it is read next. With the
// cursor on A in A B, pushing X gives X A B with the cursor on X; consumed tokens stay linked in
// front of X.
void FeTokenList::pushFront(int kind, const void *value, bool fromSource) {
  feTraceSideEffect();
  FeToken *t = feCreateToken(*this, kind, value, fromSource);
  if (cursor) {
    t->prev = cursor->prev;
    t->next = cursor;
    if (cursor->prev)
      cursor->prev->next = t;
    cursor->prev = t;
  } else {
    tail = t;
  }
  cursor = t;
}

// Inserts directly after the cursor, not at the end of the list, and leaves the cursor where it
// is: with the cursor on A in A B, pushing X gives A X B. The tail moves only when the cursor was
// the last token. In an empty list the new token becomes the cursor as well.
void FeTokenList::pushBack(int kind, const void *value, bool fromSource) {
  feTraceSideEffect();
  FeToken *t = feCreateToken(*this, kind, value, fromSource);
  if (!cursor) {
    cursor = tail = t;
    return;
  }
  t->prev = cursor;
  t->next = cursor->next;
  if (cursor->next)
    cursor->next->prev = t;
  else
    tail = t;
  cursor->next = t;
}

// The former cursor token is not unlinked; it follows the new one. References that pointed at it
// are moved to the new token, while references holding null are left alone even if the list was
// empty.
void feReplaceCursor(FeTokenList &list, int kind, const void *value, bool fromSource) {
  FeToken *old = list.cursor;
  list.pushFront(kind, value, fromSource);
  for (FeTokenRef *r = list.refChain; r; r = r->link)
    if (old && r->token == old)
      r->token = list.cursor;
}

// The kind is set first because FeIntToken::setExtra narrows the value according to it.
void feRetag(FeToken &t, int kind, int64_t extra) {
  feTraceSideEffect();
  t.setKind(kind);
  t.setExtra(extra);
}

// Copies from FIRST to the end of the chain and ignores anything before it, so the copy's head has
// a null prev. The caller owns the result and can free it with feFreeTokenChain; a null FIRST
// gives null.
FeToken *feCloneTokenChain(const FeToken *first) {
  FeToken *head = nullptr;
  FeToken *last = nullptr;
  for (const FeToken *t = first; t; t = t->next) {
    FeToken *c = t->clone().release();
    c->prev = last;
    if (last)
      last->next = c;
    else
      head = c;
    last = c;
  }
  return head;
}

void feFreeTokenChain(FeToken *first) {
  while (first) {
    // Read before the token is destroyed, since the link dies with it.
    FeToken *n = first->next;
    feDestroyToken(first);
    first = n;
  }
}

void feFreeTokenList(FeTokenList &list) {
  FeToken *first = list.cursor;
  // Consumed tokens still hang in front of the cursor, so freeing starts from the true head.
  while (first && first->prev)
    first = first->prev;
  feFreeTokenChain(first);
  list.cursor = list.tail = nullptr;
}

// Frees what lies before the cursor, after stepping over the cursor itself if ALSOCURSOR is set.
// For A B C with the cursor on B, that leaves C alone with ALSOCURSOR and B C without it. An
// end-of-input token is never stepped over, so it stays as the cursor and stops a refill from
// reading on.
void feDropConsumedTokens(FeTokenList &list, bool alsoCursor, bool refill) {
  if (list.cursor) {
    if (alsoCursor && list.cursor->kind != kFeEndOfInput) {
      list.cursor = list.cursor->next;
      if (!list.cursor) {
        // the old cursor was the last token: the whole list goes
        FeToken *first = list.tail;
        while (first && first->prev)
          first = first->prev;
        feFreeTokenChain(first);
        list.tail = nullptr;
      }
    }
    if (list.cursor) {
      FeToken *p = list.cursor->prev;
      // Cut before the older tokens are freed, so the cursor keeps no link to freed memory.
      list.cursor->prev = nullptr;
      while (p) {
        FeToken *q = p->prev;
        feDestroyToken(p);
        p = q;
      }
    }
  }
  if (refill && !list.cursor)
    feFetchTokens(list);
}

namespace {

// Held tokens form a stack: the one pushed back last is read first, and the source is asked only
// when none are left.
orx::pp::PpTok nextPp(FeTokenSource &src) {
  if (src.held.empty())
    return src.next();
  orx::pp::PpTok t = std::move(src.held.back());
  src.held.pop_back();
  return t;
}

// C++'s `::`, `.*` and `->*` from two punctuators written together.
void joinCxxPunctuators(FeTokenSource &src, orx::pp::PpTok &t) {
  if (!src.settings.cplusplus || t.kind != orx::pp::PpTokKind::Punct ||
      (t.text != ":" && t.text != "." && t.text != "->"))
    return;
  orx::pp::PpTok n = nextPp(src);
  // A blank between the two keeps them apart, so `: :` stays two colons. The joined token keeps
  // the position of its first part, and a token that does not join goes back to be read next.
  const bool joins = n.kind == orx::pp::PpTokKind::Punct && !n.ws &&
                     ((t.text == ":" && n.text == ":") || (t.text != ":" && n.text == "*"));
  if (joins)
    t.text += n.text;
  else
    src.held.push_back(std::move(n));
}

} // namespace

// Loops until a token comes out, so the result is never null: input that yields nothing is passed
// over and the end of input has a token of its own. The caller owns the result.
FeToken *feTokenFromPp(FeTokenList &list) {
  using orx::pp::PpTokKind;
  FeTokenSource &src = *list.source;
  for (;;) {
    orx::pp::PpTok t = nextPp(src);
    joinCxxPunctuators(src, t);
    if (src.trackPositions && src.snapshotPosition)
      src.snapshotPosition();
    if (t.kind == PpTokKind::End)
      return std::make_unique<FeToken>(kFeEndOfInput, t).release();
    orx::pp::PpLiteralMessages msgs;
    std::unique_ptr<FeToken> out;
    if (t.kind == PpTokKind::Number) {
      orx::pp::PpNumber n = orx::pp::ppConvertNumber(t.text, src.settings.longLong, msgs);
      int k = feTokenKind(t, src.settings); // same conversion, messages already taken
      // Tested before the general floating case: where long double has no 80-bit form, the value
      // is cut to double precision but the kind stays kFeLongDouble.
      if (k == kFeLongDouble && !src.settings.longDouble80)
        out = std::make_unique<FeFloatToken>(k, t, static_cast<double>(n.real));
      else if (k >= kFeFloat && k <= kFeLongDouble)
        out = std::make_unique<FeFloatToken>(k, t, n.real);
      else if (k == kFeInvalid)
        out = std::make_unique<FeToken>(k, t);
      else
        out = std::make_unique<FeIntToken>(k, t, static_cast<int64_t>(n.value));
    } else if (t.kind == PpTokKind::Char) {
      const bool wide = t.text[0] == 'L';
      // Only wide constants in multibyte mode need the code page to find their characters; the
      // others take the preprocessor's value.
      const int64_t value = wide && src.settings.literals.multibyte
                                ? feWideCharValue(t.text, src.settings.literals, msgs)
                                : static_cast<int64_t>(orx::pp::ppConvertChar(t.text, msgs).value);
      out = std::make_unique<FeIntToken>(wide ? kFeWideChar : kFeChar, t, value);
    } else if (t.kind == PpTokKind::String) {
      const bool wide = t.text[0] == 'L';
      bool pascal = false;
      const std::string data = feStringLiteralData(t.text, src.settings.literals, &pascal, msgs);
      // The size is passed along because the data may contain zero bytes, as in "a\0b" or wide
      // text.
      out = std::make_unique<FeStringToken>(
          wide ? kFeWideString : kFeString, t,
          feTextLookup(data.data(), static_cast<int32_t>(data.size()), true));
      if (pascal)
        out->flags |= FeToken::kPascal;
    } else {
      int k = feTokenKind(t, src.settings, &msgs);
      if (k == 147) {
        if (src.enableObjectModel)
          src.enableObjectModel();
        continue;
      }
      if (k == kFeIdentifier) {
        out = std::make_unique<FeIdentToken>(
            t, identLookup(t.text.data(), static_cast<int32_t>(t.text.size()), true));
      } else if (k == 129) { // `__FUNCTION__`: named when literals are joined
        out = std::make_unique<FeStringToken>(kFeString, t, feTextLookup("", 0, true));
        out->setKind(129);
      } else if (k != 0) {
        out = std::make_unique<FeToken>(k, t);
        // `<%` gets kind 202, whose table spelling is `{`. The difference sets the flag that lets
        // text() give back the form that was written.
        if (t.kind == PpTokKind::Punct && tokenSpellingOf(k) != t.text)
          out->flags |= FeToken::kAltSpelling;
      }
    }
    // Runs even when no token was made, so a stray `#` is still reported before the loop goes on.
    reportAll(src, msgs, t);
    // Literals also keep their source spelling, since 0x10 and 16 have the same converted value.
    if (out &&
        (t.kind == PpTokKind::Number || t.kind == PpTokKind::Char || t.kind == PpTokKind::String))
      out->spelling = feTextLookup(t.text.data(), static_cast<int32_t>(t.text.size()), true)->text;
    if (out)
      return out.release();
  }
}

void feFetchTokens(FeTokenList &list) {
  // Stands in as the token before the batch when the list is empty, so linking needs no special
  // case. It is built on every call and draws a serial even when it is not used, which shifts the
  // numbers of the tokens that follow.
  FeToken temp(0);
  bool usedTemp = !list.cursor;
  if (usedTemp)
    list.cursor = &temp;
  feFreeTokenChain(list.cursor->next); // tokens after the cursor are dropped, not leaked
  list.cursor->next = nullptr;
  list.tail = list.cursor;
  bool first = true;
  for (;;) {
    FeToken *t = feTokenFromPp(list);
    FeToken *prev = list.tail;
    if (prev == &temp || t->file != prev->file || t->line != prev->line)
      t->flags |= FeToken::kStartsLine;
    prev->next = t;
    t->prev = prev;
    list.tail = t;
    int k = t->kind;
    // Besides kinds 1 and 2, a brace, semicolon or colon ends the batch; `::` has kind 214 and
    // does not.
    if (k == 1 || k == 2 || k == 202 || k == 203 || k == 207 || k == 209)
      break;
    // The first token may start a line without ending the batch. For the lines `a b` and `c d`, an
    // empty list receives a, b and c: c is already linked when its new line is noticed.
    if (!first && (t->flags & FeToken::kStartsLine))
      break;
    first = false;
  }
  list.cursor = list.cursor->next;
  if (usedTemp)
    list.cursor->prev = nullptr;
}

} // namespace orx::fe
