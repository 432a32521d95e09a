// The front end's token objects and its token list.
#pragma once

#include "fe/fe_ident.h"
#include "fe/fe_token_kinds.h"
#include "pp/pp_token.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orx::fe {

struct FeTokenList;

// Where a token made by kind was written: first character's file, line and column (from 1), the
// end line and end file, and the length of the source text.
struct FeTokenSpan {
  uint32_t file = 0;
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t endLine = 0;
  uint32_t endFile = 0;
  uint32_t length = 0;
};

class FeToken {
public:
  enum : uint8_t { kGenerated = 0x80 };
  enum : uint8_t { kStartsLine = 0x01, kPascal = 0x02, kSpaceBefore = 0x04, kAltSpelling = 0x10 };

  explicit FeToken(int kind);
  FeToken(int kind, const orx::pp::PpTok &from);
  virtual ~FeToken() = default;

  // A copy with the same flags, kind and values that keeps the serial number.
  virtual std::unique_ptr<FeToken> clone() const;
  // A copy that takes its source span from POSITIONFROM when given, and with RENUMBER the next
  // serial number.
  std::unique_ptr<FeToken> copyToken(const FeToken *positionFrom, bool renumber) const;
  // Copies the source span of FROM.
  void takeSpan(const FeToken &from);
  void setSpan(const FeTokenSpan &span);
  // The identifier of an identifier token.
  virtual FeIdent *ident() const { return nullptr; }
  // The value word of a token made by kind with one (0 for others).
  virtual uintptr_t word() const { return 0; }
  // The identifier's text (identifier tokens only).
  virtual const char *identText() const { return nullptr; }
  // The literal's data: bytes and length, without a terminator (string tokens only).
  virtual const FeTextEntry *stringData() const { return nullptr; }
  virtual void setString(const FeTextEntry *) {}
  virtual void setKind(int k) { kind = static_cast<uint8_t>(k); }
  virtual const char *ownText() const { return nullptr; }
  virtual void setExtra(int64_t) {}
  virtual int64_t intValue() const { return 0; }
  virtual long double floatValue() const { return 0; }

  // The printable text of the token (own text, literal text or spelling).
  std::string text() const;
  std::string literalText() const;

  uint8_t mark = 0;
  uint8_t flags = 0;
  FeToken *next = nullptr;
  FeToken *prev = nullptr;
  uint32_t line = 0;
  uint32_t offset = 0; // the end line
  uint16_t file = 0;
  uint16_t column = 0;     // of the first character, from 0
  uint16_t posExtra = 0;   // the end file
  uint16_t lead = 0;       // 0 for tokens made by kind
  uint16_t lastColumn = 0; // of the last character, from 1
  uint32_t serial = 0;
  uint8_t kind = 0;
  // A literal as it was written (interned; null for other tokens).
  const char *spelling = nullptr;
};

// A token with a text of its own; the text is not copied and must outlive the token.
class FeTextToken : public FeToken {
public:
  FeTextToken(int kind, const char *text) : FeToken(kind), text_(text) {}
  std::unique_ptr<FeToken> clone() const override;
  const char *ownText() const override { return text_; }
  // The text is the token's value word.
  uintptr_t word() const override { return reinterpret_cast<uintptr_t>(text_); }

private:
  const char *text_;
};

class FeIdentToken : public FeToken {
public:
  explicit FeIdentToken(FeIdent *ident) : FeToken(kFeIdentifier), ident_(ident) {}
  FeIdentToken(const orx::pp::PpTok &from, FeIdent *ident)
      : FeToken(kFeIdentifier, from), ident_(ident) {}
  std::unique_ptr<FeToken> clone() const override;
  const char *identText() const override { return ident_ ? ident_->text : nullptr; }
  FeIdent *ident() const override { return ident_; }

private:
  FeIdent *ident_;
};

// Narrow (8, and 129 until it is named) and wide (10) string literals on an interned text.
class FeStringToken : public FeToken {
public:
  FeStringToken(int kind, const FeTextEntry *data) : FeToken(kind), data_(data) {}
  FeStringToken(int kind, const orx::pp::PpTok &from, const FeTextEntry *data)
      : FeToken(kind, from), data_(data) {}
  std::unique_ptr<FeToken> clone() const override;
  const FeTextEntry *stringData() const override { return data_; }
  void setString(const FeTextEntry *data) override { data_ = data; }

private:
  const FeTextEntry *data_;
};

// Character and integer constants: 15 (32-bit value), 17 (16-bit value), 19-24 (64-bit value; the
// 32-bit kinds sign- or zero-extended).
class FeIntToken : public FeToken {
public:
  FeIntToken(int kind, int64_t value) : FeToken(kind) { FeIntToken::setExtra(value); }
  FeIntToken(int kind, const orx::pp::PpTok &from, int64_t value) : FeToken(kind, from) {
    FeIntToken::setExtra(value);
  }
  std::unique_ptr<FeToken> clone() const override;
  void setExtra(int64_t v) override;
  int64_t intValue() const override { return value_; }

private:
  int64_t value_ = 0;
};

// Floating constants 29-31, kept at their own precision.
class FeFloatToken : public FeToken {
public:
  FeFloatToken(int kind, const orx::pp::PpTok &from, long double value);
  std::unique_ptr<FeToken> clone() const override;
  long double floatValue() const override { return value_; }

private:
  long double value_ = 0;
};

// A reference node that points at a token of the list.
struct FeTokenRef {
  FeToken *token = nullptr;
  FeTokenRef *link = nullptr;
};

// The preprocessor services the token layer uses (the driver connects them to the preprocessor).
struct FeTokenSource {
  // One fully replaced preprocessor token (kind End at the end of input).
  std::function<orx::pp::PpTok()> next;
  FeLexSettings settings;
  // Conversion messages: preprocessor message number, first insert, token.
  std::function<void(int, const std::string &, const orx::pp::PpTok &)> message;
  // Called for `#pragma TOVAsDefault(on)` (kind 147).
  std::function<void()> enableObjectModel;

  // Listing: the position is recorded before each conversion while tracking is on.
  bool trackPositions = false;
  // The driver's flag byte that asks for a position after every drained token.
  bool driverFlag = false;
  std::function<void()> snapshotPosition;

  // Tokens to be read next, in the order given.
  std::function<void(const std::vector<orx::pp::PpTok> &)> pushTokens;
  // The current input position (file, line, column), stamped on pushed tokens.
  std::function<void(orx::pp::PpTok &)> stampPosition;
  // Defines NAME as VALUE with a protection (1 or 2); undefines NAME.
  std::function<void(const char *name, const char *value, int protection)> definePredefined;
  std::function<void(const char *name)> undefine;
  // Closes all input and frees the preprocessor's storage.
  std::function<void()> terminate;
  bool started = false;
  // A token read ahead while C++'s `::`, `.*` and `->*` were formed from the preprocessor's
  // single punctuators.
  std::vector<orx::pp::PpTok> held;
};

struct FeTokenList {
  FeTokenList() = default;
  FeTokenList(const FeTokenList &) = delete;
  FeTokenList &operator=(const FeTokenList &) = delete;
  ~FeTokenList();

  FeToken *cursor = nullptr;
  FeToken *tail = nullptr;
  uint8_t pponly = 0;
  FeTokenRef *refChain = nullptr;
  FeTokenSource *source = nullptr;

  void pushFront(int kind, const void *value, bool fromSource);
  void pushBack(int kind, const void *value, bool fromSource);
};

// The running token number; set to 1 when a source begins.
void feResetTokenSerial();
uint32_t feTokenSerial();
// Takes the running token number for a new token.
uint32_t feNextTokenSerial();

// Makes a token: VALUE is an identifier entry (FeIdent *) for kind 7, an interned text
// (const FeTextEntry *) for kind 8, a 64-bit value (const int64_t *) for 19, 20 and 23, else an
// own text (const char *) that outlives the token.
FeToken *feCreateToken(FeTokenList &list, int kind, const void *value, bool fromSource);
// The same choice of class for a token made by kind at SPAN (null: all 0).
std::unique_ptr<FeToken> feMakeToken(int kind, const void *value, const FeTokenSpan *span);
void feDestroyToken(FeToken *t);
void feReplaceCursor(FeTokenList &list, int kind, const void *value, bool fromSource);
void feRetag(FeToken &t, int kind, int64_t extra);
FeToken *feCloneTokenChain(const FeToken *first);
void feFreeTokenChain(FeToken *first);
void feFreeTokenList(FeTokenList &list);
void feDropConsumedTokens(FeTokenList &list, bool alsoCursor, bool refill);

// Converts one preprocessor token from the list's source; an end-of-input token at the end.
FeToken *feTokenFromPp(FeTokenList &list);
void feFetchTokens(FeTokenList &list);

// Joins the adjacent string literals that start at the cursor into its first one and answers
// the joined data. FUNCTION names `__FUNCTION__`; messages 3268, 3314, 3359, 3360 and 3361 go
// through feReport; WIDESIZE is the target's wide-character size.
struct FeJoinContext {
  std::string function;
  unsigned wideSize = 2;
};
const FeTextEntry *feJoinStringLiterals(FeTokenList &list, const FeJoinContext &context);

// The data of a string literal spelling ("..." or L"...") without a terminator: narrow bytes, or
// 16-bit units. PASCAL is set for a counted string. Messages (preprocessor numbers 20, 46 and
// 81) go to MESSAGES.
std::string feStringLiteralData(std::string_view spelling, const FeLiteralOptions &options,
                                bool *pascal, orx::pp::PpLiteralMessages &messages);

// The value of a wide character constant (L'x') whose characters are taken from the ANSI code
// page: the last 16-bit unit; messages 1 (none) and 61 (more than one), and those of the data.
int64_t feWideCharValue(std::string_view spelling, const FeLiteralOptions &options,
                        orx::pp::PpLiteralMessages &messages);

// Appends the escaped form of C to OUT.
void feEscapeChar(std::string &out, unsigned char c, bool inCharConst);

// A copy of the token's own text in the "tokenText" pool (null when it has none).
const char *feKeepTokenText(const orx::pp::PpTok &token);
// The first text feKeepTokenText ever kept (null before).
const char *feFirstKeptTokenText();

// Wrappers of the preprocessor's define and undefine for the driver.
void feDefineMacro(FeTokenSource &source, const char *name, int onOff);
void feUndefineMacro(FeTokenSource &source, const char *name);
// Reads and discards the preprocessor's tokens up to the end of input.
void ppDrainInput(FeTokenList &list);
// Forgets the list and, when the preprocessor was started, terminates it.
void feResetTokenList(FeTokenList &list);

// Texts the source-begin step pushes into the preprocessor (last first).
void feAddPendingText(const char *text);
const std::vector<std::string> &fePendingTexts();
void feClearPendingTexts();

// The code-set name literals are marked with when a source begins: "ORX-037" unless the target's
// character-set indicator is 1 (then empty).
const char *feLiteralCodeSetName(int targetCharSet);

} // namespace orx::fe
