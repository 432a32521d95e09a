// The rules of operator function declarations: operand counts, operators that only members may
// declare, the parameter and return types of `new`, `delete`, `++` and `--`, static members and
// default arguments. Every violation is reported; any report rejects the declaration.
#include "fe/fe_decl.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

#include <string>

namespace orx::fe {

namespace {

enum : uint8_t {
  kStar = 163,
  kPlus = 166,
  kMinus = 167,
  kAmpersand = 170,
  kAssign = 173,
  kTilde = 174,
  kArrow = 178,
  kIncrement = 179,
  kDecrement = 180,
  kNot = 188,
  kConstructor = 199,
  kDestructor = 200,
  kCall = 201,
  kSubscript = 202,
  kNew = 203,
  kDelete = 204,
  kLastInternal = 214,
  kNewArray = 215,
  kDeleteArray = 216,
  kConversion = 217,
};

bool isAllocation(uint8_t k) {
  return k == kNew || k == kDelete || k == kNewArray || k == kDeleteArray;
}

bool isVoidPointer(FeType *t) {
  FeType *p = t ? t->unqualified() : nullptr;
  return p && p->isPointer() && static_cast<FeDerivedType *>(p)->base->unqualified()->isVoid();
}

} // namespace

bool feCheckOperatorDecl(FeNamePart &part, FeFunctionType *fn, uint8_t &storage, FeClassType *cls) {
  bool ok = true;
  const auto report = [&](int number, const char *a = nullptr, const char *b = nullptr,
                          const char *c = nullptr) {
    ok = false;
    part.flags |= 0x40;
    feReportAt(number, part.position, a, b, c);
  };
  const uint8_t k = part.operatorCode;
  const char *op = part.ident ? part.ident->text : "";
  const bool alloc = isAllocation(k);
  if (cls) {
    if (!alloc && storage == kFeStatic) {
      // Repaired: the operator becomes a non-static member.
      part.flags |= 0x40;
      feReportAt(3091, part.position, "static", op);
      storage = 0;
    } else if (alloc && !storage) {
      storage = kFeStatic; // allocation functions are static members
    }
  }
  const bool onlyEllipsis = fn->params.empty() && fn->varargs;
  const int n = onlyEllipsis ? -1 : static_cast<int>(fn->params.size()) + (cls && !alloc ? 1 : 0);
  const auto memberOnly = [&] {
    if (!cls)
      report(3081, op);
  };
  FeType *result = fn->result;
  FeBuiltinType *sizeType = feBuiltinType('i', kFeUnsignedMod);
  bool ill = false;
  switch (k) {
  case kStar:
  case kPlus:
  case kMinus:
  case kAmpersand:
    ill = n != 1 && n != 2;
    break;
  case kTilde:
  case kNot:
    ill = n != 1;
    break;
  case kAssign:
  case kSubscript:
    memberOnly();
    ill = n != 2;
    break;
  case kCall:
    memberOnly();
    break;
  case kArrow:
    memberOnly();
    ill = n != 1;
    break;
  case kIncrement:
  case kDecrement:
    ill = n != 1 && n != 2;
    if (n == 2) {
      FeType *last = fn->params.back().type;
      if (!last || last->unqualified() != feBuiltinType('i'))
        report(3141, cls ? "1" : "2", op, feBuiltinType('i')->declText());
    }
    break;
  case kNew:
  case kNewArray:
    if (!isVoidPointer(result)) {
      const std::string text = result ? result->declText() : "";
      report(3083, text.c_str(), op);
    }
    ill = n < 1;
    if (!fn->params.empty() && fn->params[0].type && fn->params[0].type->unqualified() != sizeType)
      report(3141, "1", op, sizeType->declText());
    break;
  case kDelete:
  case kDeleteArray:
    if (!result || !result->unqualified()->isVoid()) {
      const std::string text = result ? result->declText() : "";
      report(3083, text.c_str(), op);
    }
    ill = n < 1;
    if (!fn->params.empty() && !isVoidPointer(fn->params[0].type))
      report(3141, "1", op, "void*");
    break;
  case kConversion:
    memberOnly();
    if (result && (result->unqualified()->isArray() || result->unqualified()->isFunction())) {
      const std::string text = result->declText();
      report(3204, text.c_str());
    }
    if (n != 1)
      report(3395, op);
    break;
  default:
    ill = k == kConstructor || k == kDestructor || (k > kSubscript && k <= kLastInternal) || n != 2;
    break;
  }
  if (ill)
    report(onlyEllipsis ? 3262 : 3080, op);
  if (k != kCall && k != kNew && k != kNewArray)
    for (const FeParamEntry &p : fn->params)
      if (p.hasDefault()) {
        report(3159, op);
        break;
      }
  if (!cls && !alloc) {
    bool classOperand = false;
    for (const FeParamEntry &p : fn->params)
      if (p.type) {
        FeType *t = feUnqualifiedReferent(p.type);
        classOperand = classOperand || t->isClass() || t->isEnum();
      }
    if (!classOperand)
      report(3155, op);
  }
  return ok;
}

} // namespace orx::fe
