// How well a value converts to a built-in (also void) or enumeration type, by the types alone.
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"

namespace orx::fe {
namespace {

constexpr uint32_t kSizeFloat = 0x1000;
constexpr uint32_t kSizeDouble = 0x2000;

// Qualifiers and references of a source only change what binds, not the value's rank.
FeType *valueType(FeType *type) {
  while (type && (type->isQualified() || type->isReference()))
    type = static_cast<FeDerivedType *>(type)->base;
  return type;
}

uint32_t sizeBits(const FeType *type) { return type->kindWord & kFeKindSizeClassMask; }

int builtinRank(FeBuiltinType *target, FeType *source, bool explicitCast, int *message);

// A pointer (or a function, through its address) under a cast to an integral or enumeration
// type: only a type that can hold an address will do.
int addressRank(FeType *target, FeType *source, bool explicitCast, int *message) {
  if (!explicitCast)
    return 0;
  if (source->isFunction())
    source = source->pointerTo();
  if (!source->isPointer())
    return 0;
  if (target->size() >= 4)
    return 8;
  if (message)
    *message = 3225;
  return 0;
}

int builtinRank(FeBuiltinType *target, FeType *source, bool explicitCast, int *message) {
  if (source == target)
    return 18;
  if (target->isVoid())
    return 8;
  if (!(source->kindWord & kFeKindArithmeticOrEnumMask) || source->isPointer() ||
      source->isFunction())
    return (target->kindWord & kFeKindIntegralMask)
               ? addressRank(target, source, explicitCast, message)
               : 0;
  if (const int r = feConversionRank(source, target))
    return r;
  if (source->isEnum()) {
    FeType *under = source->underlyingType();
    return under == target || feConversionRank(under, target) == 18 ? 14 : 8;
  }
  if (source->letter() == 'w' && target == feUnsignedShortType())
    return 14;
  if ((source->kindWord & kFeKindIntegralMask) && (target->kindWord & kFeKindIntegralMask))
    return feUsualArithmeticType(source, feBuiltinType('i'), FeSrcPos{}) == target ? 14 : 8;
  if (sizeBits(target) == kSizeDouble && sizeBits(source) == kSizeFloat)
    return 14;
  return 8;
}

int enumRank(FeEnumType *target, FeType *source, bool explicitCast, int *message) {
  if (source == target)
    return 18;
  // Pointers and functions carry none of the arithmetic bits but may share size-class bits.
  if (!source->isPointer() && !source->isFunction() &&
      (source->kindWord & kFeKindArithmeticOrEnumMask))
    return explicitCast ? 16 : 0;
  return addressRank(target, source, explicitCast, message);
}

} // namespace

int feArithmeticRank(FeType *target, FeType *source, bool explicitCast, int *message) {
  if (!target || !source)
    return 0;
  target = target->unqualified();
  source = valueType(source);
  if (target->form() == FeTypeForm::Builtin)
    return builtinRank(static_cast<FeBuiltinType *>(target), source, explicitCast, message);
  if (target->form() == FeTypeForm::Enum)
    return enumRank(static_cast<FeEnumType *>(target), source, explicitCast, message);
  return -1;
}

} // namespace orx::fe
