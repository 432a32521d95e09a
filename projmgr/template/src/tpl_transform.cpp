// Macro transformations and the shortening behind "truncate".
#include "tpltransform.hpp"

#include <climits>

namespace {

// Turns a short transformation text into a kind and an argument once, in the constructor, and then
// applies that pair to macro values in transform. The constructor is the only place where the text
// is read, and an unknown word throws there, so transform can rely on a kind from the enumeration.
// Copies get their own implementation object, so they share no state. Shortening is passed on to
// munge, a free function that drops vowels before it cuts.
enum Kind {
  kToUpper = 0,
  kToLower = 1,
  kMonth = 2,
  kDay = 3,
  kYear = 4,
  kStrip = 5,
  kStripTrailing = 6,
  kStripLeading = 7,
  kSeparate = 8,
  kCall = 9,
  kTruncate = 10,
  kIfNotEmpty = 11,
  kIfEmpty = 12,
  kNone = 13,
};

bool isVowel(char c) {
  switch (c) {
  case 'A':
  case 'E':
  case 'I':
  case 'O':
  case 'U':
  case 'a':
  case 'e':
  case 'i':
  case 'o':
  case 'u':
    return true;
  default:
    return false;
  }
}

// The decimal number at the start of TEXT; 0 when there is none.
int leadingNumber(const IString &text) {
  // The sum is kept in a long long and checked after each digit, so it cannot overflow an int: a
  // longer number is clamped to INT_MAX. "12ab" gives 12, "ab" gives 0.
  long long value = 0;
  for (char c : text.view()) {
    if (c < '0' || c > '9')
      break;
    value = value * 10 + (c - '0');
    if (value > INT_MAX)
      return INT_MAX;
  }
  return static_cast<int>(value);
}

} // namespace

// What the constructor leaves for transform. fArgument stays empty except for separate, truncate
// and the two conditional kinds.
class PTplTransform {
public:
  IString fText;
  IString fArgument;
  int fKind = kNone;
};

TTplInternalException::TTplInternalException(const char *, const char *text) : IException(text) {}
TTplInternalException::~TTplInternalException() = default;
const char *TTplInternalException::name() const { return "TTplInternalException"; }

TTplTransform::TUnknownTransformationException::TUnknownTransformationException(const IString &)
    : IException("Unknown Transformation") {}
TTplTransform::TUnknownTransformationException::~TUnknownTransformationException() = default;
const char *TTplTransform::TUnknownTransformationException::name() const {
  return "TUnknownTransformationException";
}

// A null pointer counts as empty text, which selects kNone.
TTplTransform::TTplTransform(const char *text) : TTplTransform(IString(text ? text : "")) {}

TTplTransform::TTplTransform(const IString &text) : fImpl(std::make_unique<PTplTransform>()) {
  PTplTransform &r = *fImpl;
  r.fText = text;
  // A text without any word means no transformation. Leaving here also guarantees that text[1]
  // exists below.
  const IString first = text.word(1);
  if (first.isEmpty()) {
    r.fKind = kNone;
    return;
  }
  // The condition sign must be the very first character, and its text follows without a blank:
  // "?abc" keeps "abc". With a blank in front, " ?abc" reaches the table and is rejected.
  if (text[1] == '?' || text[1] == '^') {
    r.fKind = text[1] == '?' ? kIfNotEmpty : kIfEmpty;
    r.fArgument = text.subString(2);
    return;
  }
  static const struct {
    const char *word;
    int kind;
  } words[] = {{"toupper", kToUpper},
               {"tolower", kToLower},
               {"month", kMonth},
               {"day", kDay},
               {"year", kYear},
               {"strip", kStrip},
               {"stripLeading", kStripLeading},
               {"stripTrailing", kStripTrailing},
               {"separate", kSeparate},
               {"call", kCall},
               {"truncate", kTruncate}};
  for (const auto &entry : words) {
    if (first == entry.word) {
      r.fKind = entry.kind;
      // The line feed is part of the argument because transform puts the argument in place of a
      // line feed.
      if (r.fKind == kSeparate)
        r.fArgument = text.words(2) + "\n";
      else if (r.fKind == kTruncate)
        r.fArgument = text.words(2);
      return;
    }
  }
  throw TUnknownTransformationException(text);
}

TTplTransform::TTplTransform(const TTplTransform &other)
    : fImpl(std::make_unique<PTplTransform>(*other.fImpl)) {}

// Copies into the existing implementation object, so assigning an object to itself changes
// nothing.
TTplTransform &TTplTransform::operator=(const TTplTransform &other) {
  *fImpl = *other.fImpl;
  return *this;
}

TTplTransform::~TTplTransform() = default;

IString TTplTransform::transform(const IString &value, int position, int) const {
  const PTplTransform &r = *fImpl;
  IString result = value;
  switch (r.fKind) {
  case kToUpper:
    return result.toUpperCase();
  case kToLower:
    return result.toLowerCase();
  case kMonth:
  case kDay:
  case kYear:
  case kNone:
    return result;
  case kStrip:
    return result.strip();
  case kStripTrailing:
    return result.stripTrailing();
  case kStripLeading:
    return result.stripLeading();
  case kSeparate: {
    // Every line feed but the last gets the separator (which ends in one).
    unsigned count = value.occurrencesOf('\n');
    IString out;
    unsigned replaced = 0;
    for (char c : value.view()) {
      if (c == '\n' && replaced + 1 < count) {
        out += r.fArgument;
        ++replaced;
        continue;
      }
      out += c;
    }
    return out;
  }
  case kCall:
    return IString();
  case kTruncate: {
    // A missing number and an explicit 0 both read as 0 and select the length 8. Vowels are
    // removed from the second character on, so the first one stays.
    int length = leadingNumber(r.fArgument);
    return munge(value, length == 0 ? 8 : length, 2);
  }
  case kIfNotEmpty:
    // Both conditional kinds return their fixed text, not the value, and only at position 1. Later
    // positions give empty text.
    return position == 1 && !value.isEmpty() ? r.fArgument : IString();
  case kIfEmpty:
    return position == 1 && value.isEmpty() ? r.fArgument : IString();
  default:
    throw TTplInternalException("TTplTransform::transform", "impossible state");
  }
}

// Removes vowels from start on until the text fits, then cuts the rest. After a removal the
// position stays, since the next character has moved there. "Transformation" with 8 and 2 loses a,
// o and a, which leaves "Trnsfrmtion"; position 9 then passes the limit and the cut gives
// "Trnsfrmt".
IString munge(IString text, int maxLength, int start) {
  const unsigned limit = static_cast<unsigned>(maxLength);
  int position = start;
  while (text.length() > limit) {
    if (position >= 1 && static_cast<unsigned>(position) <= text.length() &&
        isVowel(text[position]))
      text.remove(static_cast<unsigned>(position), 1);
    else
      ++position;
    if (position > maxLength)
      text = text.subString(1, limit);
  }
  return text;
}
