// The values of member pointers: records built in a temporary by field stores, the constant of
// `&X::m`, the null value, and the readers of a record built in place.
#include "fe/fe_decl.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_member_pointer.h"
#include "fe/fe_scope.h"
#include "fe/fe_type_info.h"
#include "types/fe_type_helpers.h"

#include <cstring>

namespace orx::fe {
namespace {

// Builds the value of a member pointer as a comma sequence: stores into the fields of a typed
// temporary, then the temporary itself. makeConstant and makeNull choose the displacements from
// valueForm and hand them to the two record builders, which share store, tempOf and finishRecord.
// feTypeBuiltTree gives the new nodes their types, because the trees are put together by hand.
// feStoredField later reads a field back out of such a sequence without evaluating it.
// feSplitOperand and fePutInFront work as a pair, in that order, so that an operand used several
// times is evaluated once.
constexpr uint32_t kMemberSelection = 0x4000;
constexpr uint32_t kDisplacementStore = 0x80000;
// Set on results whose side-effect flag may be clear although the tree under them is made of
// stores. feSplitOperand tests it so that such a record is still moved into a temporary.
constexpr uint32_t kBuiltValue = 0x10000;
constexpr uint8_t kStaticStorage = 'K';

FeExpr *store(FeExpr *temp, const char *field, FeExpr *value, uint32_t flags = 0) {
  return makeAssignExpr(temp->scope, temp->position, feMemberPointerField(temp, field), value,
                        kFeAssignInit | flags);
}

// SEQUENCE ends in TEMP, which it builds.
FeExpr *finishRecord(FeExpr *sequence, FeExpr *temp) {
  // The join can give back temp itself, in which case there is no sequence node whose base operand
  // could be set.
  FeExpr *record = joinWithComma(sequence, temp);
  if (record != temp)
    feStoreExpr(record->operandBlock().baseOperand, temp);
  feTypeBuiltTree(record);
  return record;
}

FeExpr *tempOf(FeScope *scope, const FeSrcPos &pos, FeMemberPointerType *type, FeExpr *temp) {
  return temp ? temp : makeTypedLeafExpr(scope, pos, type);
}

// The record class member called NAME of RECORD's class.
FeBinding *fieldBinding(FeClassType *record, const char *name) {
  int tag = 0;
  FeIdent *ident = identLookup(name, -1, true);
  return record ? ident->findInScope(record, &tag) : nullptr;
}

// A name answers with the type of its declaration, not its own type, which may not be filled in
// yet. Without a declaration the result is null.
FeType *typeOfDesignated(FeExpr *n) {
  if (auto *name = dynamic_cast<FeNameExpr *>(n))
    return name->decl ? name->decl->type : nullptr;
  return n ? n->type : nullptr;
}

} // namespace

// The record may have a member pointer type, whose representation class is then searched, or be of
// a class type directly. If the field isn't found, the name is built without a declaration and the
// selection ends up with a null type.
FeExpr *feMemberPointerField(FeExpr *record, const char *field) {
  FeType *t = feUnqualified(record->type);
  FeClassType *cls = nullptr;
  if (t && t->isMemberPointer())
    cls = static_cast<FeMemberPointerType *>(t)->representation();
  else if (t)
    cls = t->asClass();
  FeBinding *b = fieldBinding(cls, field);
  FeExpr *name = makeDeclRefExpr(record->scope, record->position, b, identLookup(field, -1, true),
                                 b ? b->decl : nullptr);
  FeExpr *dot = makeDotExpr(record->scope, record->position, record, name, kMemberSelection);
  feTypeBuiltTree(dot);
  return dot;
}

// Types a tree bottom-up by node kind. A node that is already checked or already has a type ends
// the descent, so operands taken over from elsewhere keep what they have and repeated calls on a
// growing tree are cheap.
void feTypeBuiltTree(FeExpr *n) {
  if (!n || (n->flags & kFeExprChecked) || n->type)
    return;
  if (auto *b = dynamic_cast<FeBinaryExpr *>(n)) {
    // Operands come first, since the switch below copies the parent's type from them.
    feTypeBuiltTree(b->left);
    feTypeBuiltTree(b->right);
  } else if (auto *o = dynamic_cast<FeOperandExpr *>(n)) {
    feTypeBuiltTree(o->operand);
  } else if (auto *c = dynamic_cast<FeConditionalExpr *>(n)) {
    feTypeBuiltTree(c->condition);
    feTypeBuiltTree(c->middle);
    feTypeBuiltTree(c->last);
  }
  n->flags |= kFeExprChecked;
  switch (n->kindCode()) {
  case 0: // comma
    n->type = static_cast<FeCommaExpr *>(n)->right->type;
    break;
  case 1: // store
    n->type = static_cast<FeBinaryExpr *>(n)->left->type;
    break;
  case 2:
    n->type = static_cast<FeConditionalExpr *>(n)->middle->type;
    break;
  case 3:
  case 4:
  case 8:
  case 9:
  case 27:
    n->type = feBuiltinType('i');
    break;
  case 16:
  case 17: // byte displacements of an address keep the address's type
    n->type = static_cast<FeBinaryExpr *>(n)->left->type;
    break;
  case 30: {
    // The result is what the pointer points to. An operand that isn't a pointer leaves the type
    // null, though the node is still marked as an lvalue.
    FeType *t = feUnqualified(static_cast<FeOperandExpr *>(n)->operand->type);
    n->type = t && t->isPointer() ? static_cast<FeDerivedType *>(t)->base : nullptr;
    n->flags |= kFeExprLvalue | kFeExprLvalueCompanion;
    break;
  }
  case 31:
    n->type = FeType::pointerTo(static_cast<FeOperandExpr *>(n)->operand->type, nullptr);
    break;
  case 42:
    n->type = typeOfDesignated(n);
    n->flags |= kFeExprLvalue | kFeExprLvalueCompanion;
    break;
  case 44: {
    auto *dot = static_cast<FeDotExpr *>(n);
    n->type = typeOfDesignated(dot->right);
    n->flags |= kFeExprLvalue | kFeExprLvalueCompanion;
    break;
  }
  // Kinds not listed stay without a type unless they are casts, which carry their own target.
  default:
    if (auto *cast = dynamic_cast<FeCastBaseExpr *>(n))
      n->type = cast->target;
    break;
  }
}

// Returns the right side of the last store to the named field, or null. A node that is neither a
// store nor a comma, such as the closing temporary, yields null, so the search goes on to the left
// part. For (a, (b, c)) the order tried is c, b, a.
FeExpr *feStoredField(FeExpr *record, const char *field) {
  if (!record)
    return nullptr;
  if (record->kindCode() == 1) {
    auto *s = static_cast<FeBinaryExpr *>(record);
    auto *dot = dynamic_cast<FeDotExpr *>(s->left);
    auto *name = dot ? dynamic_cast<FeNameExpr *>(dot->right) : nullptr;
    if (name && name->ident && std::strcmp(name->ident->text, field) == 0)
      return s->right;
    return nullptr;
  }
  if (record->kindCode() != 0)
    return nullptr;
  auto *c = static_cast<FeCommaExpr *>(record);
  // The later store wins: the conversions that redirect a record assign after its construction.
  if (FeExpr *r = feStoredField(c->right, field))
    return r;
  return feStoredField(c->left, field);
}

// Succeeds when the stored value is directly an integer constant node; on failure value is left
// untouched.
bool feStoredConstant(FeExpr *record, const char *field, int64_t &value) {
  FeExpr *v = feStoredField(record, field);
  if (!v || v->kindCode() != 47)
    return false;
  value = v->integerValue();
  return true;
}

// Replaces holder by a fresh temporary and returns the store that fills it. For an operand f() the
// result is t = f() and holder becomes t. Null means nothing needed splitting and holder is
// unchanged.
FeExpr *feSplitOperand(FeExpr *&holder) {
  if (!holder || !(holder->flags & (kFeExprSideEffects | kBuiltValue)))
    return nullptr;
  FeExpr *temp = makeTypedLeafExpr(holder->scope, holder->position, holder->type);
  feTypeBuiltTree(temp);
  // The assignment must take the old expression before holder is overwritten below, or it would
  // store the temporary into itself.
  FeExpr *split = makeAssignExpr(holder->scope, holder->position, temp, holder, kFeAssignInit);
  feTypeBuiltTree(split);
  feStoreExpr(holder, temp);
  return split;
}

// Turns holder into (split, holder), so the temporary is filled before it is read. A null split,
// as returned for an operand that needed none, makes this a no-op.
void fePutInFront(FeExpr *split, FeExpr *&holder) {
  if (!split || !holder)
    return;
  FeExpr *joined = makeCommaExpr(holder->scope, holder->position, split, holder);
  feTypeBuiltTree(joined);
  feStoreExpr(holder, joined);
}

FeExpr *feBuildDataMemberPtrRecord(FeScope *scope, const FeSrcPos &pos, FeMemberPointerType *type,
                                   FeExpr *mdisp, FeExpr *pdisp, FeExpr *temp) {
  temp = tempOf(scope, pos, type, temp);
  FeExpr *stores = makeCommaExpr(scope, pos, store(temp, "__mdisp", mdisp),
                                 store(temp, "__pdisp", pdisp, kDisplacementStore));
  return finishRecord(stores, temp);
}

// The commas nest to the right, which gives the store order __fdisp, __faddr, __tdisp, __pdisp. A
// null temp asks for a new temporary of the given type.
FeExpr *feBuildMemberFnPtrRecord(FeScope *scope, const FeSrcPos &pos, FeMemberPointerType *type,
                                 FeExpr *fdisp, FeExpr *faddr, FeExpr *tdisp, FeExpr *pdisp,
                                 FeExpr *temp) {
  temp = tempOf(scope, pos, type, temp);
  FeExpr *address =
      makeAssignExpr(scope, pos, feMemberPointerField(temp, "__faddr"), faddr, kFeAssignInit);
  FeExpr *displacements = makeCommaExpr(scope, pos, store(temp, "__tdisp", tdisp),
                                        store(temp, "__pdisp", pdisp, kDisplacementStore));
  FeExpr *rest = makeCommaExpr(scope, pos, address, displacements);
  FeExpr *stores = makeCommaExpr(scope, pos, store(temp, "__fdisp", fdisp), rest);
  return finishRecord(stores, temp);
}

// Null is __mdisp -1 with __pdisp 0. Zero can't serve for __mdisp, because a member at the start
// of its class has displacement 0.
FeExpr *feNullDataMemberPtr(FeMemberPointerType *type, FeScope *scope, const FeSrcPos &pos) {
  return feBuildDataMemberPtrRecord(scope, pos, type, feIntConstant(scope, pos, -1),
                                    feIntConstant(scope, pos, 0));
}

// The -1 in __fdisp tells null apart from a virtual function in slot 0, whose __fdisp and __faddr
// are both 0.
FeExpr *feNullMemberFnPtr(FeMemberPointerType *type, FeScope *scope, const FeSrcPos &pos) {
  return feBuildMemberFnPtrRecord(
      scope, pos, type, feIntConstant(scope, pos, -1), feIntConstant(scope, pos, 0),
      feIntConstant(scope, pos, 0), feIntConstant(scope, pos, 0));
}

// Offset inside cls of the pointer for its first direct virtual base, else of one found through a
// base. If a base at offset 8 holds its pointer at 4, the result is 12. Without virtual bases the
// result is 0, which a caller can't tell from a pointer at offset 0.
uint32_t feOwnVirtualBasePointer(const FeClassType &cls) {
  for (const FeBaseEntry &b : cls.bases)
    if (b.isVirtual() && b.base)
      return feVirtualBasePointerOf(cls, *b.base);
  // The pointer of an indirect virtual base, reached through the first base that has one.
  for (const FeBaseEntry &b : cls.bases)
    if (b.base && !b.base->virtualBases().empty())
      return b.offset + feOwnVirtualBasePointer(*b.base);
  return 0;
}

// Looks for the member named __vbp followed by the virtual base's name. Failing that, it descends
// into the first base with a path to vbase and adds that base's offset at each level.
uint32_t feVirtualBasePointerOf(const FeClassType &derived, const FeClassType &vbase) {
  const char *name = vbase.name ? vbase.name->text : "";
  FeIdent *ident = feIdentLookupConcat("__vbp", "", name);
  int tag = 0;
  if (FeBinding *b = ident->findInScope(const_cast<FeClassType *>(&derived), &tag); b && b->decl)
    return b->decl->memberOffset();
  for (const FeBaseEntry &b : derived.bases)
    if (b.base && b.base != &vbase && b.base->findBasePath(&vbase))
      return b.offset + feVirtualBasePointerOf(*b.base, vbase);
  return 0;
}

// True for a qualified name such as X::m that designates a class member without static storage. A
// plain m fails the qualification test.
bool feNamesNonStaticMember(const FeExpr *operand) {
  auto *name = dynamic_cast<const FeNameExpr *>(operand);
  if (!name || !name->decl || !name->qualifyingScope || !name->qualifyingScope->isClassScope() ||
      !(name->flags & kFeNameQualified))
    return false;
  if (name->decl->storageClass() == kStaticStorage)
    return false;
  return name->decl->scope() && name->decl->scope()->isClassScope();
}

// Builds the record for a named member. An operand that isn't a name with a declaration, or a form
// not handled here, leaves result as it was.
void FeMemberPointerType::makeConstant(FeExpr *&operand, FeExpr *&result, FeScope *scope,
                                       const FeSrcPos &pos) {
  auto *name = dynamic_cast<FeNameExpr *>(operand);
  FeDecl *d = name ? name->decl : nullptr;
  if (!d)
    return;
  FeClassType *x = cls;
  FeExpr *built = nullptr;
  const uint32_t displacement = d->memberOffset(); // inside the class that declares it
  switch (valueForm) {
  case FeMemberPointerForm::Data:
    built =
        feBuildDataMemberPtrRecord(scope, pos, this, feIntConstant(scope, pos, displacement),
                                   feIntConstant(scope, pos, -1));
    break;
  case FeMemberPointerForm::DataVirtualBases:
    built =
        feBuildDataMemberPtrRecord(scope, pos, this, feIntConstant(scope, pos, displacement),
                                   feIntConstant(scope, pos, feOwnVirtualBasePointer(*x)));
    break;
  case FeMemberPointerForm::FunctionSingleBase:
  case FeMemberPointerForm::FunctionMultipleBases:
  case FeMemberPointerForm::FunctionVirtualBases: {
    auto *f = dynamic_cast<FeFunctionDecl *>(d);
    FeClassType *slotClass = x;
    int64_t fdisp = 0;
    FeExpr *address = nullptr;
    if (f && (f->flags & kFeDeclVirtual)) {
      // The slot belongs to the function that introduced it.
      FeFunctionDecl *introducing = f->overridden.empty() ? f : f->overridden.front();
      if (introducing->scope() && introducing->scope()->isClassScope())
        slotClass = introducing->scope()->classType();
      // The low 20 bits are the slot number. Slot 3 with entries of 8 bytes gives 24. The address
      // stays 0, because the function is reached through the table.
      fdisp = int64_t(introducing->tableIndex & 0xFFFFF) * feDeclareVtableEntryClass()->size();
      address = feIntConstant(scope, pos, 0);
    } else {
      address = makeAddressOfExpr(scope, pos, operand);
      feTypeBuiltTree(address);
    }
    // Functions of different signatures share one field, so the address is cast to one generic
    // function pointer type.
    FeType *generic = FeType::pointerTo(feNewFunctionType(feBuiltinType('v')), nullptr);
    FeExpr *faddr = makeTypeOperandExpr(scope, pos, generic, address);
    feTypeBuiltTree(faddr);
    // These -1 values remain for the single-base form; the multiple-base form replaces tdisp and
    // the virtual-base form replaces both.
    int64_t tdisp = -1, pdisp = -1;
    uint32_t offset = 0, virtualOffset = 0;
    bool throughVirtual = false;
    if (valueForm == FeMemberPointerForm::FunctionMultipleBases) {
      tdisp = 0;
      // A virtual function introduced in a base needs that base's subobject: if it lies at offset
      // 16 in x, tdisp becomes 16.
      if (slotClass != x && x->baseOffset(slotClass, offset, virtualOffset, throughVirtual))
        tdisp = offset;
    } else if (valueForm == FeMemberPointerForm::FunctionVirtualBases) {
      tdisp = 0;
      pdisp = feOwnVirtualBasePointer(*x);
      if (slotClass != x && x->baseOffset(slotClass, offset, virtualOffset, throughVirtual)) {
        tdisp = offset;
        if (throughVirtual) {
          const FeClassType *vbase = nullptr;
          // Asks which virtual base the path crosses, as the slot's class may be an ordinary base
          // of that one. The pointer recorded must be the one leading to the virtual base.
          x->findBasePath(slotClass, nullptr, nullptr, nullptr, true, &vbase);
          pdisp = feVirtualBasePointerOf(*x, vbase ? *vbase : *slotClass);
        }
      }
    }
    built = feBuildMemberFnPtrRecord(scope, pos, this, feIntConstant(scope, pos, fdisp), faddr,
                                     feIntConstant(scope, pos, tdisp),
                                     feIntConstant(scope, pos, pdisp));
    break;
  }
  default:
    // The object model's member pointers are built by its own support.
    return;
  }
  feStoreExpr(result, built);
  // Taking the address of a member has no effect of its own, so the stores that build the record
  // don't count as side effects.
  result->flags = (result->flags & ~kFeExprSideEffects) | kBuiltValue;
}

// Replaces expr by the null record of this type. If the old expression had side effects, the
// result is (old, null record).
void FeMemberPointerType::makeNull(FeExpr *&expr, FeScope *scope, const FeSrcPos &pos) {
  if (!expr)
    return;
  const bool hadSideEffects = expr->flags & kFeExprSideEffects;
  // What the constant's expression does still happens, before the null value.
  FeExpr *before = hadSideEffects ? expr : nullptr;
  // The store into expr replaces the old expression, which is needed again for the comma, so it is
  // held until then.
  FeExprRef keep(before);
  FeExpr *value = nullptr;
  switch (valueForm) {
  case FeMemberPointerForm::Data:
  case FeMemberPointerForm::DataVirtualBases:
    value = feNullDataMemberPtr(this, scope, pos);
    break;
  case FeMemberPointerForm::FunctionSingleBase:
  case FeMemberPointerForm::FunctionMultipleBases:
  case FeMemberPointerForm::FunctionVirtualBases:
    value = feNullMemberFnPtr(this, scope, pos);
    break;
  default:
    return;
  }
  feStoreExpr(expr, value);
  if (before) {
    FeExpr *joined = makeCommaExpr(scope, pos, before, expr);
    feTypeBuiltTree(joined);
    feStoreExpr(expr, joined);
  }
  expr->flags |= kFeExprZero | kBuiltValue;
  // The flag is set from the old expression alone, whatever the record's own stores caused.
  if (hadSideEffects)
    expr->flags |= kFeExprSideEffects;
  else
    expr->flags &= ~kFeExprSideEffects;
}

} // namespace orx::fe
