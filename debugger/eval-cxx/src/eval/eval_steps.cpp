// The front end's generate steps carried out on the evaluator's value stack.
#include "eval/eval_steps.h"

#include "eval/debug_types.h"
#include "eval/eval_services.h"
#include "eval/load_steps.h"
#include "eval/operators.h"
#include "eval/value_stack.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_type.h"
#include "item_numbers.h"

#include <cstring>
#include <string>
#include <vector>

namespace orx::cx {

namespace {

const char *textOf(fe::FeType *type) { return type != nullptr ? type->encodedName(1) : nullptr; }

} // namespace

void EvalSteps::genObjectAddress(const fe::FeDecl &decl) {
  if (evalError() != 0)
    return;
  CxSymbol *symbol = symbolForDecl(decl);
  if (symbol == nullptr) {
    evalError() = errInternal;
    trace("genObjectAddress E2\n");
    return;
  }
  genLoadAddress(symbol);
}

bool EvalSteps::valueOnStackIsZero() { return ValueOnStackIsZero(); }

void EvalSteps::genLoadDecl(const fe::FeDecl &decl, fe::FeType *type) {
  CxSymbol *symbol = symbolForDecl(decl);
  // A register or a constant (an enumerator) has no address: its value is loaded as it is; so
  // is a variable whose place the stop says, unless that place is storage.
  const bool by_value = symbol != nullptr && (symbol->locKind == 2 || symbol->locKind == 3 ||
                                              (symbol->locKind == 4 && !placedInStorage(*symbol)));
  if (!by_value) {
    genObjectAddress(decl);
    // An array used as a pointer is its address: nothing is loaded from it.
    if (decl.type != nullptr && decl.type->isArray() && type != nullptr && type->isPointer()) {
      genConvert(type);
      return;
    }
    genLoadIndirect(0, type);
    return;
  }
  if (evalError() == 0)
    genLoad(symbol);
}

void EvalSteps::genStringLiteral(std::string_view data, bool wide) {
  if (!wide) {
    const std::string text(data);
    genString(text.c_str());
    return;
  }
  std::vector<uint16_t> units(data.size() / 2 + 1, 0);
  std::memcpy(units.data(), data.data(), data.size() / 2 * 2);
  genWideString(units.data());
}

void EvalSteps::genColon() {
  if (evalError() == 0)
    orx::cx::genColon();
}

void EvalSteps::genUnsupported() {
  if (evalError() == 0)
    evalError() = errNotSupported;
}

void EvalSteps::genConvert(fe::FeType *type) { orx::cx::genConvert(textOf(type)); }

void EvalSteps::genLoadIndirect(uint32_t, fe::FeType *type) {
  orx::cx::genLoadIndirect(0, textOf(type));
}

void EvalSteps::genLoadIntegralConstant(uint32_t low, uint32_t high, fe::FeType *type,
                                        uint32_t size) {
  const bool isSigned = type == nullptr || !type->isUnsignedType();
  orx::cx::genLoadIntegralConstant(low, high, nullptr, isSigned ? 1 : 0,
                                   static_cast<uint16_t>(size));
}

void EvalSteps::genLoadFloatingConstant(long double value, fe::FeType *type) {
  uint32_t size = type != nullptr ? type->size() : 8;
  if (size > 8)
    size = 16; // the extended format in its 16-byte item
  genLoadRealConstant(value, static_cast<uint16_t>(size));
}

void EvalSteps::genLoadMember(uint32_t offset, uint32_t fieldLayout) {
  const char *name = "genLoadMember";
  if (evalError() != 0) {
    trace("%s E1\n", name);
    return;
  }
  ItemPtr object = stackPop();
  if (!object)
    return;
  const uint32_t width = fieldLayout & 0xff;
  const uint32_t bitOffset = fieldLayout >> 8 & 0xff;
  // The sign is the field's type's: a one-bit int holds 0 and -1.
  const bool isUnsigned = (fieldLayout & 0x1000000) != 0;
  if (width == 0 || width > 64) {
    evalError() = errNotSupported;
    trace("%s E2\n", name);
    return;
  }
  // The field's value is an integer as C promotes it, not a character, however narrow; one
  // wider than an int is a long long; a bool's is a bool.
  const bool isBool = (fieldLayout & 0x2000000) != 0;
  const uint32_t code = isBool       ? codeBool
                        : width > 32 ? (isUnsigned ? codeULongLong : codeLongLong)
                                     : (isUnsigned ? codeULong : codeLong);
  const uint32_t size = typeSize(0, currentScopeContext(), primitiveType(code));
  ItemPtr item = stackItemNew(object->value != nullptr ? size : 0);
  if (!item)
    return;
  if (object->value != nullptr) {
    const uint32_t address = firstWord(*object) + offset;
    // Bit by bit: 64 bits that start past a byte's first bit reach into a ninth byte.
    const uint32_t unit = (bitOffset + width + 7) / 8;
    unsigned char bytes[(255 + 64 + 7) / 8] = {};
    uint32_t count = 0;
    if (DbgExprReadMemory(currentScopeContext(), address, unit, bytes, &count) != 0 ||
        count != unit) {
      evalError() = errNotAvailable;
      trace("%s E3\n", name);
      return;
    }
    uint64_t bits = 0;
    for (uint32_t i = 0; i < width; ++i) {
      const uint32_t at = bitOffset + i;
      bits |= static_cast<uint64_t>(bytes[at / 8] >> (at % 8) & 1) << i;
    }
    if (!isUnsigned && width < 64 && (bits >> (width - 1) & 1) != 0)
      bits |= ~uint64_t{0} << width;
    writeInteger(*item, size, bits);
    item->address = address;
  }
  item->typeId = primitiveType(code);
  item->valueClass = 3;
  item->size = size;
  item->scope = object->scope;
  stackPush(std::move(item));
}

void EvalSteps::genPointerAdd() { orx::cx::genPointerAdd(); }
void EvalSteps::GenIndex(uint32_t amount) { orx::cx::GenIndex(amount); }
void EvalSteps::genComplement() { orx::cx::genComplement(); }
void EvalSteps::genNegate() { orx::cx::genNegate(); }
void EvalSteps::genNot() { orx::cx::genNot(); }
void EvalSteps::genIncrement() { genIncStack(1); }
void EvalSteps::genDecrement() { genDecStack(1); }
void EvalSteps::genDupValue() { orx::cx::genDupValue(); }
void EvalSteps::genLoadNull() { genLoadNULL(); }
void EvalSteps::genEqual() { genEQ(); }

void EvalSteps::genBinaryOperator(uint8_t kind, fe::FeType *type) {
  switch (kind) {
  case fe::FeBitAndExpr::kKind:
    return genBitAnd();
  case fe::FeBitOrExpr::kKind:
    return genBitOr();
  case fe::FeBitXorExpr::kKind:
    return genBitXor();
  case fe::FeNotEqualExpr::kKind:
    return genNE();
  case fe::FeEqualExpr::kKind:
    return genEQ();
  case fe::FeLessExpr::kKind:
    return genLT();
  case fe::FeLessEqualExpr::kKind:
    return genLE();
  case fe::FeGreaterExpr::kKind:
    return genGT();
  case fe::FeGreaterEqualExpr::kKind:
    return genGE();
  case fe::FeShiftLeftExpr::kKind:
    return genLogicalShiftLeft();
  case fe::FeShiftRightExpr::kKind:
    // Unsigned values shift in zeros, signed ones their sign.
    return type != nullptr && type->isUnsignedType() ? genLogicalShiftRight()
                                                     : genArithmeticShiftRight();
  case fe::FeAddExpr::kKind:
    return genAdd();
  case fe::FeSubtractExpr::kKind:
    return genSubtract();
  case fe::FeMultiplyExpr::kKind:
    return genMult();
  case fe::FeDivideExpr::kKind:
    return genDivide();
  case fe::FeRemainderExpr::kKind:
    return genRemainder();
  default:
    if (evalError() == 0)
      evalError() = errNotSupported;
  }
}

void installEvalSteps() {
  static EvalSteps steps;
  fe::feEvalSteps() = &steps;
}

} // namespace orx::cx
