// Tokens made by kind, their source spans and copies.
#include "fe/fe_token.h"

namespace orx::fe {

// Creates tokens of the class their kind calls for and moves source positions between spans and
// tokens. feMakeToken picks the class and hands an optional span to setSpan, which packs it into
// the token's own fields. copyToken clones a token and can give the clone another token's place
// and a fresh serial.
void FeToken::setSpan(const FeTokenSpan &span) {
  file = static_cast<uint16_t>(span.file);
  line = span.line;
  // Stored counting from 0, while lastColumn counts from 1: column 5 with length 3 gives column 4
  // and lastColumn 7.
  column = static_cast<uint16_t>(span.column - 1);
  offset = span.endLine;
  posExtra = static_cast<uint16_t>(span.endFile);
  lastColumn = static_cast<uint16_t>(span.column + span.length - 1);
}

void FeToken::takeSpan(const FeToken &from) {
  line = from.line;
  offset = from.offset;
  file = from.file;
  column = from.column;
  posExtra = from.posExtra;
  lastColumn = from.lastColumn;
}

std::unique_ptr<FeToken> FeToken::copyToken(const FeToken *positionFrom, bool renumber) const {
  std::unique_ptr<FeToken> copy = clone();
  if (positionFrom)
    copy->takeSpan(*positionFrom);
  if (renumber)
    copy->serial = feNextTokenSerial();
  return copy;
}

std::unique_ptr<FeToken> feMakeToken(int kind, const void *value, const FeTokenSpan *span) {
  std::unique_ptr<FeToken> t;
  // VALUE is read by kind: an FeIdent, an FeTextEntry, an int64_t for the three integer kinds, or
  // C text. When it is null, identifiers and strings still get their own class; other kinds become
  // a plain FeToken.
  if (kind == kFeIdentifier)
    t = std::make_unique<FeIdentToken>(static_cast<FeIdent *>(const_cast<void *>(value)));
  else if (kind == kFeString)
    t = std::make_unique<FeStringToken>(kind, static_cast<const FeTextEntry *>(value));
  else if ((kind == kFeInt || kind == kFeLong || kind == kFeUnsignedLong) && value)
    t = std::make_unique<FeIntToken>(kind, *static_cast<const int64_t *>(value));
  else if (value)
    t = std::make_unique<FeTextToken>(kind, static_cast<const char *>(value));
  else
    t = std::make_unique<FeToken>(kind);
  if (span)
    t->setSpan(*span);
  return t;
}

} // namespace orx::fe
