// The front end's token objects and its token list.
#pragma once

#include "fe/fe_token_kinds.h"
#include "pp/pp_token.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orx::fe {

struct FeTokenList;

class FeToken {
public:
  enum : uint8_t { kGenerated = 0x80 };
  enum : uint8_t { kStartsLine = 0x01, kPascal = 0x02, kAltSpelling = 0x10 };

  explicit FeToken(int kind);
  FeToken(int kind, const orx::pp::PpTok &from);
  virtual ~FeToken() = default;

  virtual std::unique_ptr<FeToken> clone() const;
  virtual const std::string *identText() const { return nullptr; }
  virtual const std::string *stringData() const { return nullptr; }
  virtual void setString(std::string) {}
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
  uint32_t offset = 0;
  uint16_t file = 0;
  uint16_t column = 0;
  uint16_t posExtra = 0;
  uint16_t lastColumn = 0;
  uint32_t serial = 0;
  uint8_t kind = 0;
};

class FeTextToken : public FeToken {
public:
  FeTextToken(int kind, std::string text) : FeToken(kind), text_(std::move(text)) {}
  std::unique_ptr<FeToken> clone() const override;
  const char *ownText() const override { return text_.c_str(); }

private:
  std::string text_;
};

class FeIdentToken : public FeToken {
public:
  FeIdentToken(std::string name) : FeToken(kFeIdentifier), name_(std::move(name)) {}
  FeIdentToken(const orx::pp::PpTok &from) : FeToken(kFeIdentifier, from), name_(from.text) {}
  std::unique_ptr<FeToken> clone() const override;
  const std::string *identText() const override { return &name_; }

private:
  std::string name_;
};

// Narrow (8) and wide (10) string literals: the data without a terminator.
class FeStringToken : public FeToken {
public:
  FeStringToken(int kind, std::string data) : FeToken(kind), data_(std::move(data)) {}
  FeStringToken(int kind, const orx::pp::PpTok &from, std::string data)
      : FeToken(kind, from), data_(std::move(data)) {}
  std::unique_ptr<FeToken> clone() const override;
  const std::string *stringData() const override { return &data_; }
  void setString(std::string data) override { data_ = std::move(data); }

private:
  std::string data_;
};

// Character and integer constants: 15, 17 (32-bit value), 19-24 (64-bit value).
class FeIntToken : public FeToken {
public:
  FeIntToken(int kind, int64_t value) : FeToken(kind) { setExtra(value); }
  FeIntToken(int kind, const orx::pp::PpTok &from, int64_t value) : FeToken(kind, from) {
    setExtra(value);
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

// Where the list's tokens come from; NEXT answers one preprocessor token (End
// at the end).
struct FeTokenSource {
  std::function<orx::pp::PpTok()> next;
  FeLexSettings settings;
  // Conversion messages: number, first insert, token.
  std::function<void(int, const std::string &, const orx::pp::PpTok &)> message;
  // Called for `#pragma TOVAsDefault(on)` (kind 147).
  std::function<void()> enableObjectModel;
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

// Makes a token: VALUE is an identifier or string text (const std::string *)
// for kinds 7 and 8, a 64-bit value (const int64_t *) for 19, 20 and 23, else
// an own text (const char *).
FeToken *feCreateToken(FeTokenList &list, int kind, const void *value, bool fromSource);
void feDestroyToken(FeToken *t);
void feReplaceCursor(FeTokenList &list, int kind, const void *value, bool fromSource);
void feRetag(FeToken &t, int kind, int64_t extra);
FeToken *feCloneTokenChain(const FeToken *first);
void feFreeTokenChain(FeToken *first);
void feFreeTokenList(FeTokenList &list);
void feDropConsumedTokens(FeTokenList &list, bool alsoCursor, bool refill);

// Converts one preprocessor token from the list's source (null at the end of
// input only when the source has no tokens left and made none).
FeToken *feTokenFromPp(FeTokenList &list);
void feFetchTokens(FeTokenList &list);

// Joins the adjacent string literals that start at the cursor into its first
// one and answers the joined data. FUNCTION names `__FUNCTION__`; REPORT gets
// 3268, 3314, 3359, 3360, 3361.
struct FeJoinContext {
  std::string function;
  unsigned wideSize = 2;
  std::function<void(int, const FeToken &)> report;
};
const std::string *feJoinStringLiterals(FeTokenList &list, const FeJoinContext &context);

// Decodes the data of a string literal spelling ("..." or L"..."); wide data
// holds WIDE bytes per character, least significant first.
std::string feStringLiteralData(std::string_view spelling, unsigned wide);

// Appends the escaped form of C to OUT.
void feEscapeChar(std::string &out, unsigned char c, bool inCharConst);

} // namespace orx::fe
