// The checks of `typeid`, of the object-model class test and of `throw`: typeid names a run-time
// type descriptor, the class test folds to a constant, and a throw fills an exception record
// whose thrown-type text lists the thrown class and its public bases.
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_eh_records.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "fe/fe_type_info.h"
#include "types/fe_type_helpers.h"

#include <string>

namespace orx::fe {

namespace {

constexpr uint32_t kTypeidOperandMode = 0x230020;
constexpr uint32_t kThrowOperandSet = 0xA00;
constexpr uint32_t kThrowOperandClear = 0x100000;
constexpr uint32_t kMemberSelection = 0x4000;

struct QualifierLetters {
  uint8_t bit;
  const char *text, *catchText;
};
constexpr QualifierLetters kConst{kFeKindConst, "C", "x"};
constexpr QualifierLetters kVolatile{kFeKindVolatile, "V", "zv"};
constexpr QualifierLetters kUnaligned{kFeKindUnaligned, "N", "zn"};

// The letters of QUALS in the order given: a qualified variant's are const, volatile,
// __unaligned; a pointee's const, __unaligned, volatile.
void qualifierLetters(uint8_t quals, FeThrowTypeText &t, const QualifierLetters (&order)[3]) {
  for (const QualifierLetters &q : order)
    if (quals & q.bit) {
      t.text += q.text;
      t.catchText += q.catchText;
    }
}
constexpr QualifierLetters kVariantOrder[3] = {kConst, kVolatile, kUnaligned};
constexpr QualifierLetters kPointeeOrder[3] = {kConst, kUnaligned, kVolatile};

void appendEntry(std::string &out, const std::string &prefix, FeType *type, uint32_t offset) {
  if (!out.empty())
    out += ',';
  out += prefix;
  out += type->encodedName();
  out += ':';
  out += std::to_string(offset);
}

// The class, then each public base with its offset added, one entry each.
void appendClassCodes(FeClassType &cls, uint32_t offset, const std::string &prefix,
                      const std::string &catchPrefix, FeThrowTypeText &t) {
  appendEntry(t.entries, prefix, &cls, offset);
  appendEntry(t.catchEntries, catchPrefix, &cls, offset);
  ++t.count;
  for (const FeBaseEntry &b : cls.bases)
    if (b.base && b.isPublic())
      appendClassCodes(*b.base, offset + (cls.tovClassInfo ? 0 : b.offset), prefix, catchPrefix, t);
}

bool failed(FeExpr &node) {
  node.type = nullptr;
  return false;
}

// `RECORD.FIELD` over a record the front end made.
FeExpr *field(FeExpr *record, const char *name) {
  FeClassType *cls = record->type ? record->type->unqualified()->asClass() : nullptr;
  int tag = 0;
  FeIdent *ident = identLookup(name, -1, true);
  FeBinding *b = cls ? ident->findInScope(cls, &tag) : nullptr;
  FeExpr *member =
      makeDeclRefExpr(record->scope, record->position, b, ident, b ? b->decl : nullptr);
  return makeDotExpr(record->scope, record->position, record, member, kMemberSelection);
}

FeExpr *nameOf(FeBinding *b, FeScope *s, const FeSrcPos &p) {
  return makeDeclRefExpr(s, p, b, b->decl->ident, b->decl);
}

// Marks NODE checked and gives TYPEOPERAND the type its operand (when it has one) checks to;
// false when there is none.
bool queriedType(FeExpr &node, FeExpr *&operand, FeType *&typeOperand, uint32_t mode) {
  node.flags |= kFeExprChecked;
  if (operand) {
    operand->check((mode & ~0x800u) | kTypeidOperandMode, operand);
    if (!operand || !operand->type)
      return false;
    typeOperand = operand->type;
  }
  return typeOperand != nullptr;
}

} // namespace

bool &feExceptionsOff() {
  static bool off = false;
  return off;
}

FeThrowTypeText feThrowTypeText(FeType *type) {
  FeThrowTypeText t;
  FeType *at = type;
  while (at && at->isQualified()) {
    qualifierLetters(static_cast<FeQualifiedType *>(at)->qualifiers(), t, kVariantOrder);
    at = feDerivedBase(at);
  }
  if (at && at->isPointer()) {
    t.text += 'P';
    t.catchText += 'p';
    at = feDerivedBase(at);
    uint8_t quals = 0;
    while (at && at->isQualified()) {
      quals |= static_cast<FeQualifiedType *>(at)->qualifiers();
      at = feDerivedBase(at);
    }
    qualifierLetters(quals, t, kPointeeOrder);
  }
  if (!at)
    return t;
  if (FeClassType *cls = at->asClass()) {
    appendClassCodes(*cls, 0, t.text, t.catchText, t);
  } else {
    appendEntry(t.entries, t.text, at, 0);
    appendEntry(t.catchEntries, t.catchText, at, 0);
    ++t.count;
  }
  return t;
}

bool FeTypeidExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return type != nullptr;
  if (!queriedType(*this, operand, typeOperand, mode))
    return failed(*this);
  type = FeType::referenceTo(FeType::qualifiedVariant(true, false, feTypeInfoClass()));
  flags |= kFeExprLvalue;
  FeExprRef keep(this);
  FeExpr *answer = typeOperand->typeidHook(*this);
  if (answer != this)
    feStoreExpr(holder, answer);
  return holder->check(mode, holder);
}

bool FeIsQvdClassExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return type != nullptr;
  if (!queriedType(*this, operand, typeOperand, mode))
    return failed(*this);
  FeType *t = typeOperand->unqualified();
  FeClassType *cls = t ? t->asClass() : nullptr;
  const uint32_t answer = cls && feTovClassData(*cls) ? 1 : 0;
  FeExprRef keep(this);
  feStoreExpr(holder, feIntConstant(scope, position, answer));
  return holder->check(0, holder);
}

bool FeThrowExpr::check(uint32_t mode, FeExpr *&) {
  if (flags & kFeExprChecked)
    return type != nullptr;
  flags |= kFeExprChecked;
  if (feExceptionsOff()) {
    feReportAtNode(*this, 3347, "throw");
    return failed(*this);
  }
  if (!operand) {
    // A rethrow carries no object.
    type = feBuiltinType('v');
    return true;
  }
  const uint32_t operandMode = (mode | kThrowOperandSet) & ~kThrowOperandClear;
  operand->check(operandMode, operand);
  if (!operand || !operand->type)
    return failed(*this);
  if (operand->type->unqualified()->isVoid()) {
    feReportAtNode(*this, 3197, operand->type->declText(nullptr, scope));
    return failed(*this);
  }
  if (operand->type->isFunction()) {
    feStoreExpr(operand, makeAddressOfExpr(scope, position, operand));
    operand->check(operandMode, operand);
    if (!operand || !operand->type)
      return failed(*this);
  }
  FeType *thrown = operand->type;
  if (thrown->isReference())
    thrown = feDerivedBase(thrown);
  if (!checkComplete(thrown))
    return failed(*this);
  const FeThrowTypeText text = feThrowTypeText(thrown);
  value = text.count;

  // The record and the thrown object's copy, filled in order; the comma is the new operand.
  FeBinding *record = feDeclareTemporary(feEhExceptionClass(), scope, position);
  FeBinding *object = feDeclareTemporary(thrown, scope, position);
  FeBinding *desc = feDeclareTemporary(feEhTypeDescClass(), scope, position);
  if (!record || !object || !desc)
    return failed(*this);
  if (auto *v = dynamic_cast<FeVarDecl *>(record->decl))
    v->storage = kFeStatic;
  recordTemporary = record->decl;
  auto name = [&](FeBinding *b) { return nameOf(b, scope, position); };
  auto constant = [&](uint32_t v, FeType *t) { return feIntConstant(scope, position, v, t); };
  FeType *charPointer = FeType::pointerTo(feBuiltinType('c'), nullptr);
  const FeTextEntry *entries =
      feTextLookup(text.entries.c_str(), static_cast<int32_t>(text.entries.size()), true);
  FeExprRef keepOperand(operand);
  const uint32_t storeMode = mode & ~0x810u;
  FeExpr *steps = nullptr;
  // Each store is checked as it is joined, so that the chain's check finds them typed.
  auto store = [&](FeExpr *target, FeExpr *value) {
    FeExprRef assignment(makeAssignExpr(scope, position, target, value));
    if (!feCheckBuiltAssignment(assignment.node, storeMode))
      return false;
    steps = steps ? makeCommaExpr(scope, position, steps, assignment.node) : assignment.node;
    feStoreExpr(operand, steps);
    return true;
  };
  const bool built =
      store(name(object), keepOperand.node) &&
      store(field(name(desc), "__c"),
            constant(static_cast<uint32_t>(text.count), feBuiltinType('l'))) &&
      // The thrown object has no destructor to register.
      store(field(name(desc), "__d"), constant(0, feBuiltinType('i'))) &&
      store(field(name(desc), "__o"), makeStringExpr(scope, position, entries)) &&
      store(field(name(record), "__ta"), makeAddressOfExpr(scope, position, name(desc))) &&
      store(field(name(record), "__o"),
            makeCastExpr(scope, position, charPointer,
                         makeAddressOfExpr(scope, position, name(object))));
  if (!built || !operand->check(storeMode, operand) || !operand->type)
    return failed(*this);
  // What the generation hands to the run time: the record, the descriptor and the object.
  handlerDecl = desc->decl;
  objectDecl = object->decl;
  feStoreExpr(this->built[0], name(record));
  feStoreExpr(this->built[1], makeAddressOfExpr(scope, position, name(object)));
  for (FeExpr *&n : this->built)
    if (!n->check(storeMode, n) || !n->type)
      return failed(*this);
  type = feBuiltinType('v');
  return true;
}

} // namespace orx::fe
