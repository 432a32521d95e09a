// The shared built-in types, their constant conversions and the usual arithmetic conversions.
#include "fe/fe_conversion.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_src_pos.h"
#include "fe/fe_target.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <cfenv>
#include <cmath>
#include <memory>

namespace orx::fe {
namespace {

// Holds one shared object for each built-in type asked for, converts constants to those types and
// finds the common type of two operands. feBuiltinType creates an entry on first use and returns
// the same pointer afterwards, so built-in types can be compared by address until
// feBuiltinTypeCacheClear. The specifier and token lookups end in that call. feUsualArithmeticType
// settles arithmetic pairs by letter and modifier, and leaves other pairs to feChooseCommonType,
// which ranks the conversion in both directions.
constexpr int kCells = 29;
// Filled from the front without gaps, so the first null cell ends the search. The extra last cell
// stays null.
FeBuiltinType *gTable[kCells + 1] = {};

// The codes are tested by bits elsewhere: low three bits of 1 mean 'c' and of 5 mean 'w', while
// the floating letters have none of the low four bits set.
uint32_t sizeClassOf(char letter) {
  switch (letter) {
  case 'c':
    return 0x01;
  case 's':
    return 0x04;
  case 'i':
    return 0x02;
  case 'l':
  case 'L':
    return 0x08;
  case 't':
    return 0x06;
  case 'w':
    return 0x05;
  case 'f':
    return 0x10;
  case 'd':
    return 0x20;
  case 'r':
    return 0x40;
  case 'b':
    return 0x03;
  default:
    return 0;
  }
}

} // namespace

// Decides how a char without a modifier behaves. It is read at each conversion, so changing it
// affects types that already exist.
bool &feCharIsSigned() {
  static bool on = false;
  return on;
}

FeBuiltinType::FeBuiltinType(char l, uint8_t m) : letter_(l), modifier_(m) {
  if (l == 'v') {
    kindWord = kFeKindVoid;
    return;
  }
  kindWord = kFeKindArithmetic | (sizeClassOf(l) << 8);
  if (l == 'A')
    kindWord |= kFeKindGeneric;
  // 'l' and 'L' share size class 0x08, so this bit marks the difference.
  if (l == 'L')
    flagByte_ |= 1;
  if (m == kFeSignedMod)
    kindWord |= kFeKindSigned;
  else if (m == kFeUnsignedMod || l == 'b') // bool holds 0 and 1 only
    kindWord |= kFeKindUnsigned;
}

FeBuiltinType::~FeBuiltinType() {
  if (letter_ == 'c' && modifier_ != 0)
    entries = nullptr; // plain char's
}

void FeBuiltinType::printParts(FeStrBuf &prefix, FeStrBuf &, FeScope *) {
  fePrintBuiltin(letter_, modifier_, prefix);
}

uint32_t FeBuiltinType::size() const { return feTargetSize(letter_, 0); }

// void has no objects, so no alignment.
uint32_t FeBuiltinType::alignment() const {
  return letter_ == 'v' ? 0 : feTargetAlignment(letter_, size());
}

bool FeType::isUnsignedType() const {
  const uint32_t k = kindWord;
  // An enumeration counts as unsigned unless it is marked signed.
  if (k & kFeKindEnum)
    return !(k & kFeKindSigned);
  const uint32_t sc = sizeClass();
  // A plain char has neither sign bit set and follows feCharIsSigned; explicit signed and unsigned
  // chars ignore that setting.
  if ((sc & 7) == 1)
    return (k & kFeKindUnsigned) || (!(k & (kFeKindSigned | kFeKindUnsigned)) && !feCharIsSigned());
  return (sc & 0x0e) && (k & kFeKindUnsigned);
}

FeBuiltinType *feTruthType() { return feBuiltinType(feParserContext().standardBool ? 'b' : 'i'); }

FeBuiltinType *feBuiltinType(char letter, uint8_t modifier) {
  if (letter == 'b')
    modifier = 0;
  // "signed int" and "int" must share one entry. 'c' is left out because signed char is a type
  // distinct from plain char.
  if (modifier == kFeSignedMod &&
      (letter == 'i' || letter == 's' || letter == 't' || letter == 'l' || letter == 'L'))
    modifier = 0;
  for (int i = 0; i < kCells; ++i) {
    FeBuiltinType *&cell = gTable[i];
    if (!cell) {
      cell = std::make_unique<FeBuiltinType>(letter, modifier).release();
      gTable[i + 1] = nullptr;
      return cell;
    }
    if (cell->letter() == letter && cell->modifier() == modifier)
      return cell;
  }
  // With all 29 cells taken by other types this is the null end cell, so a new type gives null.
  return gTable[kCells];
}

void feBuiltinTypeCacheClear() {
  for (FeBuiltinType *&cell : gTable) {
    // Pointers handed out earlier dangle after this, including the one an enumeration caches in
    // its underlying field.
    std::unique_ptr<FeBuiltinType> gone(cell);
    cell = nullptr;
  }
}

FeBuiltinType *feUnsignedShortType() { return feBuiltinType('s', kFeUnsignedMod); }

FeBuiltinType *feBuiltinTypeForSpecifiers(int typeKind, int sizeKind, int signKind,
                                          char defaultLetter) {
  // Stays in force for a type kind the switch does not list.
  char letter = defaultLetter;
  switch (typeKind) {
  case 0:
  case 57:
    letter = sizeKind == 58   ? 'l'
             : sizeKind == 59 ? 'L'
             : sizeKind == 60 ? 's'
             : sizeKind == 62 ? 't'
                              : 'i';
    break;
  case 54:
    letter = 'c';
    break;
  case 55:
    // Size kind 58 matters here as well: it turns 'd' into 'r'.
    letter = sizeKind == 58 ? 'r' : 'd';
    break;
  case 56:
    letter = 'f';
    break;
  case 61:
    letter = 'w';
    break;
  case 65:
    letter = 'v';
    break;
  default:
    break;
  }
  // The sign kind is used as the modifier unchanged, so it must be 0 or one of the modifier
  // values.
  return feBuiltinType(letter, static_cast<uint8_t>(signKind));
}

FeBuiltinType *feBuiltinTypeForToken(int kind) {
  switch (kind) {
  case 58:
  case 59:
  case 60:
    return feBuiltinTypeForSpecifiers(0, kind, 0);
  case 63:
  case 64:
    return feBuiltinTypeForSpecifiers(0, 0, kind);
  default:
    // A kind the switch does not list serves as the letter itself: 118, the code of 'v', gives
    // void.
    return feBuiltinTypeForSpecifiers(kind, 0, 0, static_cast<char>(kind));
  }
}

int64_t FeBuiltinType::convertInteger(int64_t value) const {
  const auto u = static_cast<uint64_t>(value);
  const bool uns = isUnsignedType();
  switch (letter_) {
  case 'c':
    // For 300 the low byte is 44 either way; for 200 an unsigned char keeps 200 and a signed one
    // gives -56.
    return uns ? static_cast<int64_t>(static_cast<uint8_t>(u)) : static_cast<int8_t>(u);
  case 's':
    return uns ? static_cast<int64_t>(static_cast<uint16_t>(u)) : static_cast<int16_t>(u);
  case 'i':
  case 'l':
    return uns ? static_cast<int64_t>(static_cast<uint32_t>(u)) : static_cast<int32_t>(u);
  case 't':
    return uns ? static_cast<int64_t>(static_cast<uint32_t>(u)) : value;
  case 'w':
    // 'w' takes the values of unsigned short, so -1 becomes 65535.
    return feUnsignedShortType()->convertInteger(value);
  case 'b':
    return value != 0;
  default:
    return value;
  }
}

long double FeBuiltinType::convertFloating(long double value) const {
  if (letter_ == 'f')
    return static_cast<float>(value);
  if (letter_ == 'd')
    return static_cast<double>(value);
  if (letter_ == 'r' || letter_ == 'A' || letter_ == 'v')
    return value;
  if (letter_ == 'w')
    return feUnsignedShortType()->convertFloating(value);
  if (letter_ == 'b')
    return value != 0 ? 1 : 0;
  // The floating-point environment is saved here and put back before the return, so that the
  // truncation and casts leave no trace in it.
  std::fenv_t env;
  std::feholdexcept(&env);
  const long double t = std::trunc(value);
  long double out = value;
  // Values beyond 64 bits cannot be truncated meaningfully; the range test of the callers
  // keeps them away, and here they wrap through the 64-bit pattern of their low part.
  auto low64 = [](long double v) -> uint64_t {
    // Written as a negated test so that NaN, which fails every comparison, also gives 0, as does a
    // magnitude of 2^64 or more.
    if (!(std::fabs(v) < 18446744073709551616.0L))
      return 0;
    // A negative value is converted by magnitude and then negated, which gives its two's
    // complement pattern: -1.5 truncates to -1, the pattern is all ones, and an unsigned char gets
    // 255.
    return v < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(static_cast<uint64_t>(-v)))
                 : static_cast<uint64_t>(v);
  };
  if (isUnsignedType()) {
    const uint64_t bits = low64(t);
    switch (letter_) {
    case 'c':
      out = static_cast<long double>(bits & 0xff);
      break;
    case 's':
      out = static_cast<long double>(bits & 0xffff);
      break;
    case 'i':
    case 'l':
    case 't':
      out = static_cast<long double>(bits & 0xffffffffu);
      break;
    default: // 'L'
      out = static_cast<long double>(bits);
      break;
    }
  } else {
    const auto bits = static_cast<int64_t>(low64(t));
    switch (letter_) {
    case 'c':
      out = static_cast<int8_t>(bits);
      break;
    case 's':
      out = static_cast<int16_t>(bits);
      break;
    case 'i':
    case 'l':
      out = static_cast<int32_t>(bits);
      break;
    case 'L':
      out = static_cast<long double>(bits);
      break;
    default: // signed 't' keeps the value
      break;
    }
  }
  std::feupdateenv(&env);
  // feupdateenv raises again what the conversion raised, so the flags are cleared after it. Flags
  // that were set before the call are lost too.
  std::feclearexcept(FE_ALL_EXCEPT);
  return out;
}

uint16_t FeEnumType::valueBits() {
  if (bitCount)
    return bitCount;
  int64_t max = largest;
  // ~x is -x - 1, the magnitude a negative value needs besides the sign bit. For -8 to 5, ~-8 = 7
  // beats 5 and takes 3 bits; the sign makes it 4.
  if (smallest < 0 && ~smallest > max)
    max = ~smallest;
  uint16_t n = 0;
  for (auto v = static_cast<uint64_t>(max > 0 ? max : 0); v; v >>= 1)
    ++n;
  // Cached, so smallest and largest must be final before the first call.
  bitCount = n;
  if (isSigned())
    ++bitCount;
  return bitCount;
}

FeType *FeEnumType::underlyingType() {
  if (underlying)
    return underlying;
  const unsigned bits = valueBits();
  constexpr unsigned I = 32, Lg = 32, LL = 64;
  const char l = I >= bits ? 'i' : 'l';
  uint8_t m = 0;
  // Up to 31 bits fit a plain int, so a largest value of 5 gives int even when no enumerator is
  // negative. Exactly 32 bits, as for 4294967295, needs unsigned int.
  if (!isSigned()) {
    if (bits < I)
      m = 0;
    else if (bits == I)
      m = kFeUnsignedMod;
    else if (bits < Lg)
      m = 0;
    else
      m = bits >= LL || bits == Lg ? kFeUnsignedMod : 0;
  }
  underlying = feBuiltinType(l, m);
  return underlying;
}

FeType *feUsualArithmeticType(FeType *a, FeType *b, const FeSrcPos &position) {
  if (!a || !b)
    return nullptr;
  auto wide = [](FeType *t) -> FeType * {
    return (t->kindWord & kFeKindArithmetic) && (t->sizeClass() & 7) == 5 ? feUnsignedShortType()
                                                                          : t;
  };
  a = wide(a);
  b = wide(b);
  uint8_t quals = 0;
  for (FeType **t : {&a, &b})
    if (auto *q = dynamic_cast<FeQualifiedType *>(*t)) {
      // Qualifiers of both operands are collected and stripped here, then put back on the result
      // at the end.
      quals |= q->qualifiers();
      *t = q->base;
    }
  for (FeType **t : {&a, &b})
    if ((*t)->isArray())
      *t = FeType::pointerTo((*t)->arrayElement(), nullptr);
  FeType *result = nullptr;
  // One type on both sides is the result, except that built-in arithmetic types still promote
  // (unsigned char and unsigned char give int).
  if ((a == b || feConversionRank(a, b) == 18) && !(a->kindWord & kFeKindArithmetic))
    result = a;
  // Two different classes have no common type here. A class paired with something else can still
  // be settled by feChooseCommonType.
  if (!result && a->isClass() && b->isClass())
    return nullptr;
  if (!result) {
    a = a->underlyingType();
    b = b->underlyingType();
    constexpr uint32_t kArith = 0x60027F00;
    if ((a->kindWord & kArith) && (b->kindWord & kArith)) {
      auto parts = [](FeType *t, char &l, uint8_t &m) {
        if (auto *bt = dynamic_cast<FeBuiltinType *>(t)) {
          l = bt->letter();
          m = bt->modifier();
        } else {
          l = 'i';
          m = 0;
        }
      };
      char la, lb;
      uint8_t ma, mb;
      parts(a, la, ma);
      parts(b, lb, mb);
      if (la == 'r' || lb == 'r')
        result = feBuiltinType('r');
      else if (la == 'd' || lb == 'd')
        result = feBuiltinType('d');
      else if (la == 'f' || lb == 'f')
        result = feBuiltinType('f');
      else {
        // Small types become plain int before the letters are compared, dropping their
        // unsignedness, since int holds all values of the narrower ones.
        for (auto [l, m] : {std::pair<char *, uint8_t *>{&la, &ma}, {&lb, &mb}})
          if (*l == 's' || *l == 't' || *l == 'c' || *l == 'b') {
            *l = 'i';
            *m = 0;
          }
        if (la == 'L' || lb == 'L') {
          // The narrower operand's modifier is dropped because 'L' can hold all its values:
          // unsigned int with signed 'L' gives signed 'L'.
          if (la != 'L') {
            la = 'L';
            ma = 0;
          } else if (lb != 'L') {
            mb = 0;
          }
        } else if (la == 'l' || lb == 'l') {
          // Modifiers are kept here, unlike for 'L': 'l' is converted with 32 bits just like 'i',
          // so unsigned int with 'l' gives unsigned 'l'.
          la = 'l';
        }
        // One unsigned operand makes the result unsigned. Otherwise ma is passed on, and
        // feBuiltinType folds an explicit signed into the plain type.
        const uint8_t m = ma == kFeUnsignedMod || mb == kFeUnsignedMod ? kFeUnsignedMod : ma;
        result = feBuiltinType(la, m);
      }
    }
  }
  if (!result && !a->isVoid() && !b->isVoid())
    result = feChooseCommonType(a, b, position);
  if (result && quals)
    result = FeType::qualifiedVariant(quals & kFeKindConst, quals & kFeKindVolatile, result,
                                      nullptr, quals & kFeKindUnaligned);
  return result;
}

FeType *feChooseCommonType(FeType *a, FeType *b, const FeSrcPos &position) {
  // A stand-alone lvalue of each type in turn is ranked against the other type.
  FeExprRef probe(makeTypedLeafExpr(nullptr, position, b, 0x18C0));
  // The probe has type b, so rankA tells how well b converts to a. Retyping the same node to a
  // then gives the opposite direction.
  const int rankA = a->implicitRank(kFeConvNoOverloadPick, probe.node, nullptr, false);
  probe.node->type = a;
  const int rankB = b->implicitRank(kFeConvNoOverloadPick, probe.node, nullptr, false);
  if (rankB > rankA)
    return b;
  if (rankA > rankB)
    return a;
  // Neither type converts to the other, so there is no common type.
  if (rankA <= 0)
    return nullptr;
  // A tie between two possible conversions is reported and a is used. A position with no positive
  // line keeps the tie silent.
  if (position.line > 0)
    feReportAt(3003, position, FeType::fullName(a->declText()), FeType::fullName(b->declText()));
  return a;
}

FeType *feBitFieldPromotion(int width, FeType *type, const FeSrcPos &position) {
  // Up to 31 bits fit int even when the field is unsigned, the largest value being 2147483647. A
  // negative width or one of 32 and more follows the declared type's usual conversion with int.
  if (width >= 0 && width < 32)
    return feBuiltinType('i');
  return feUsualArithmeticType(type, feBuiltinType('i'), position);
}

} // namespace orx::fe
