// Data members of object-model classes: reached through the class's data tokens, inside the
// class's own methods through one per-function temporary.
#include "tov_data_access.h"

#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"
#include "tov_class_data.h"
#include "tov_class_record.h"
#include "tov_method_procs.h"
#include "tov_method_record.h"
#include "tov_special_names.h"

#include <algorithm>

namespace orx::fe {

namespace {

// Turns access to a data member into an access through instance data that is located at run time:
// a token is called with the object and yields a `char *`, from which the member is reached.
// tovDataMemberAccess gets that pointer from tovInstanceDataPointer. For `this` and the class's
// own data, the pointer is computed once per function and kept in a temporary recorded in
// state.functionEntries. The temporary's initialisation is queued in the function's entry
// expression, which must be evaluated before code that uses the temporary. The ABI style decides
// which class variable supplies the tables and tokens.
struct At {
  FeScope *scope;
  FeSrcPos position;
};

At at(FeExpr *anchor) { return anchor ? At{anchor->scope, anchor->position} : At{nullptr, {}}; }

FeIdent *id(const char *text) { return identLookup(text, -1, true); }
FeType *ptr(FeType *t) { return FeType::pointerTo(t, nullptr); }
FeType *voidPtr() { return ptr(feBuiltinType('v')); }
FeType *charPtr() { return ptr(feBuiltinType('c')); }

bool abi3(const FeTovClassData &record) { return record.flags & FeTovClassData::kAbiStyle3; }

FeExpr *name(const At &a, FeIdent *ident) {
  return makeDeclRefExpr(a.scope, a.position, nullptr, ident, nullptr);
}
FeExpr *ref(const At &a, FeDecl *decl) {
  return makeDeclRefExpr(a.scope, a.position, nullptr, decl->ident, decl);
}
FeExpr *dot(const At &a, FeExpr *object, FeIdent *m) {
  return makeDotExpr(a.scope, a.position, object, name(a, m));
}
FeExpr *arrow(const At &a, FeExpr *pointer, FeIdent *m) {
  return makeArrowExpr(a.scope, a.position, pointer, name(a, m));
}
FeExpr *cast(const At &a, FeType *t, FeExpr *e) { return makeCastExpr(a.scope, a.position, t, e); }

// `((char *(*)(void *)) TOKEN)((void *) OBJECT)`.
FeExpr *resolveCall(TovState &state, const At &a, FeExpr *token, FeExpr *object) {
  FeType *fn = ptr(feFunctionOf(charPtr(), {FeParamEntry{voidPtr()}}, state.host.defaultLinkage));
  FeExprList args;
  args.append(cast(a, voidPtr(), object));
  return makeCallExpr(a.scope, a.position, cast(a, fn, token), &args);
}

FeExpr *cClassDataToken(TovState &state, FeTovClassData &record, const At &a) {
  return dot(a, ref(a, tovCClassDataVariable(state, record, false)), id("instanceDataToken"));
}

// For an attribute with a data record, the access kept in that record counts instead of the
// member's own. Private and protected are not told apart: both take the protected path in
// tovInstanceDataPointer.
bool isPublic(const FeDecl *member) {
  if (const TovDataRecord *r = tovDataRecordOf(member))
    if (member->attributeFlags & kTovAttribute)
      return r->access == kFePublic;
  return member->access() == kFePublic;
}

// Looks through arrays and qualifiers but not pointers. With C an object-model class, `const C[3]`
// counts, while `C *` is ordinary data.
bool holdsTovObjects(const FeDecl *member) {
  FeType *t = member->type;
  while (t && (t->form() == FeTypeForm::Array || t->form() == FeTypeForm::Qualified))
    t = static_cast<FeDerivedType *>(t)->base;
  return t && t->form() == FeTypeForm::Class && static_cast<FeClassType *>(t)->tovClassInfo;
}

// The outermost scope of the function SCOPE is in: outward until a class scope or the file.
FeScope *functionScope(FeScope *scope) {
  // From a block inside a member function, this climbs until the next scope out is the class and
  // answers the function's scope. A null scope, or a climb that ends on a class scope, gives null.
  FeScope *s = scope;
  while (s && s->enclosing && !s->enclosing->isClassScope())
    s = s->enclosing;
  return s && !s->isClassScope() ? s : nullptr;
}

// Finds the function's entry or adds an empty one. The reference points into
// state.functionEntries; thisTemporary can keep using its own across tovAppendEntryExpression,
// because that call finds the same entry and adds none.
TovState::FunctionEntry &entryOf(TovState &state, FeScope *function) {
  auto it = std::find_if(state.functionEntries.begin(), state.functionEntries.end(),
                         [&](const TovState::FunctionEntry &e) { return e.scope == function; });
  if (it != state.functionEntries.end())
    return *it;
  state.functionEntries.push_back(TovState::FunctionEntry{function, nullptr, nullptr});
  return state.functionEntries.back();
}

FeDecl *thisTemporary(TovState &state, FeTovClassData &record, FeExpr *object) {
  const At a = at(object);
  FeScope *function = functionScope(a.scope);
  TovState::FunctionEntry &entry = entryOf(state, function);
  if (entry.thisTemporary)
    return entry.thisTemporary;
  FeBinding *b = feDeclareVariable(tovThisTmpName(state), voidPtr(), function, false,
                                   abi3(record) && state.host.abiStyle3Temporary);
  entry.thisTemporary = b ? b->decl : nullptr;
  // Under the third ABI style, with abiStyle3Temporary set in the host, the temporary is handed
  // back without queuing an initialiser here.
  if (!entry.thisTemporary || (abi3(record) && state.host.abiStyle3Temporary))
    return entry.thisTemporary;
  // Reached only when the temporary has just been made, so the token is resolved once per function
  // however many members are used through `this`.
  FeExpr *init = makeAssignExpr(a.scope, a.position, ref(a, entry.thisTemporary),
                                resolveCall(state, a, cClassDataToken(state, record, a), object));
  tovAppendEntryExpression(state, function, init);
  return entry.thisTemporary;
}

} // namespace

FeExpr *tovFunctionEntryExpression(TovState &state, FeScope *scope) {
  // Reduces the scope the same way as tovAppendEntryExpression does, so a nested block finds its
  // function's expression. Unlike entryOf, this lookup adds no entry.
  FeScope *function = functionScope(scope);
  for (const TovState::FunctionEntry &e : state.functionEntries)
    if (e.scope == function)
      return e.entryExpression;
  return nullptr;
}

void tovAppendEntryExpression(TovState &state, FeScope *scope, FeExpr *expression) {
  TovState::FunctionEntry &entry = entryOf(state, functionScope(scope));
  // The new expression goes behind those already queued, so they run in the order in which they
  // were added.
  FeExpr *joined = joinWithComma(entry.entryExpression, expression);
  feStoreCounted(entry.entryExpression, joined);
}

FeExpr *tovTableMember(TovState &state, FeTovClassData &record, FeExpr *anchor, FeIdent *m) {
  const At a = at(anchor);
  // Both tables are reached through a pointer member, hence the arrow below. M has to exist in the
  // structure that the record's ABI style selects.
  FeExpr *table =
      abi3(record) ? dot(a, ref(a, tovClassInfoVariable(state, record, false)), id("classDetails"))
                   : dot(a, ref(a, tovCClassDataVariable(state, record, false)), id("parentMtab"));
  return arrow(a, table, m);
}

FeExpr *tovMethodTableMember(TovState &state, FeTovClassData &record, FeExpr *anchor, FeIdent *m) {
  return arrow(at(anchor), tovTableMember(state, record, anchor, id("mtab")), m);
}

FeExpr *tovCibMember(TovState &state, FeTovClassData &record, FeExpr *anchor, FeIdent *m) {
  const At a = at(anchor);
  // Starts from the class info variable whatever the ABI style, unlike tovTableMember. The pointer
  // found there is cast to the cib type before M is read.
  FeExpr *details = dot(a, ref(a, tovClassInfoVariable(state, record, false)), id("classDetails"));
  return arrow(a, cast(a, tovCibPtrType(state), arrow(a, details, tovCibName(state))), m);
}

FeExpr *tovIndexedSlot(TovState &, FeTovClassData &record, TovMethodRecord &method) {
  // There is no slot to point at until tovEmitIdTable has made the table, and that call also
  // assigns idsIndex.
  if (!record.idTableVar)
    return nullptr;
  const At a{nullptr, {}};
  // Adds elements, not bytes: index 3 gives the address of the fourth name. The constant is passed
  // as two 32-bit halves, so a negative index needs its sign carried into the upper one; -1
  // becomes 0xffffffff in both.
  return makeAddExpr(nullptr, {}, ref(a, record.idTableVar),
                     makeIntConstExpr(nullptr, {}, static_cast<uint32_t>(method.idsIndex),
                                      method.idsIndex < 0 ? 0xffffffffu : 0u, feBuiltinType('i')));
}

FeExpr *tovInstanceDataPointer(TovState &state, FeTovClassData &record, FeDecl *member,
                               FeExpr *object, bool tokenOnly) {
  const At a = at(object);
  // A null member stands for the instance data as a whole and counts as the class's own.
  const bool own = !member || member->scope() == record.classType;
  // The short route: `this` with the class's own data uses the function's temporary instead of
  // resolving a token at each access. An inherited member or another object takes the route
  // further down.
  if (object && object->kindCode() == FeThisExpr::kKind && own) {
    FeDecl *tmp = thisTemporary(state, record, object);
    FeExpr *base = cast(a, charPtr(), ref(a, tmp));
    if (!member || isPublic(member))
      return base;
    FeIdent *offset = id("__protectedDataOffset");
    // The base is a `char *`, so the offset counts bytes. It is read from the class tables at run
    // time rather than built in as a constant.
    return makeAddExpr(a.scope, a.position, base,
                       abi3(record) ? tovCibMember(state, record, object, offset)
                                    : tovMethodTableMember(state, record, object, offset));
  }
  const bool open = !member || isPublic(member);
  FeExpr *token = nullptr;
  // Public and non-public data have separate tokens, so no protected offset is added on this
  // route. The third ABI style finds both in the class details; the others keep the public token
  // in the C class data and the protected one in the method table.
  if (abi3(record))
    token = tovTableMember(state, record, object,
                           id(open ? "instanceDataToken" : "__protectedDataToken"));
  else
    token = open ? cClassDataToken(state, record, a)
                 : tovMethodTableMember(state, record, object, id("__protectedDataToken"));
  return tokenOnly ? token : resolveCall(state, a, token, object);
}

FeExpr *tovMemberThroughToken(TovState &state, FeTovClassData &record, FeExpr *object, FeType *t,
                              FeExpr *token, FeExpr *offset, FeExpr *getter, bool tokenIsPointer) {
  if (!token)
    return nullptr;
  const At a = at(object);
  const bool env = !record.noEnvironment();
  uint8_t isObject = 0;
  FeType *getterType = tovGetterProcType(state, t, env, &isObject);
  // Direct access is ruled out either by the class's own flag or by the top of the host's
  // TOVNoDataDirect stack. Without a getter, the code still falls through to the direct form.
  const bool noDataDirect = (record.modelFlags & FeTovClassData::kModelNoDataDirect) ||
                            (state.host.stacks && state.host.stacks->top("TOVNoDataDirect"));
  if (getter && noDataDirect) {
    FeExprList args;
    args.append(cast(a, voidPtr(), object));
    if (env)
      args.append(name(a, tovEnvVariableName(state)));
    return makeCallExpr(a.scope, a.position,
                        cast(a, getterType, makeIndirectExpr(a.scope, a.position, getter)), &args);
  }
  // Here TOKEN is the address of a token, so it is read and then called with the object. A caller
  // that already holds the data pointer sets tokenIsPointer to avoid resolving it twice.
  if (!tokenIsPointer)
    token = resolveCall(state, a, makeIndirectExpr(a.scope, a.position, token), object);
  // A plain `long` at offset 8 is read as `*(long *)(pointer + 8)`. For an object type the slot
  // holds a pointer to the object's pointer level, so the cast gains a level and the result is
  // dereferenced twice: `**(T **)(pointer + 8)`.
  FeType *u = isObject ? ptr(ptr(t)) : ptr(t);
  FeExpr *e = makeIndirectExpr(a.scope, a.position,
                               cast(a, u, makeAddExpr(a.scope, a.position, token, offset)));
  return isObject ? makeIndirectExpr(a.scope, a.position, e) : e;
}

FeExpr *tovDataMemberAccess(TovState &state, FeTovClassData &record, FeDecl *member, FeType *t,
                            FeExpr *object) {
  const At a = at(object);
  // Members made of object-model objects go by byte offset, so that tovMemberThroughToken can add
  // the extra dereference. The pointer is already resolved, and the null getter keeps this on the
  // direct form.
  if (holdsTovObjects(member))
    return tovMemberThroughToken(
        state, record, object, t, tovInstanceDataPointer(state, record, member, object, false),
        makeIntConstExpr(a.scope, a.position, member->memberOffset(), 0, feBuiltinType('l')),
        nullptr, true);
  FeScope *s = member->scope();
  // The pointer is cast to the class that declares the member, so that the arrow can name it; a
  // member whose scope is not a class falls back to the record's class.
  FeClassType *k = s && s->isClassScope() ? s->classType() : record.classType;
  FeExpr *pointer = cast(a, ptr(k), tovInstanceDataPointer(state, record, member, object, false));
  return makeArrowExpr(a.scope, a.position, pointer, ref(a, member), (1u << 14) | (1u << 24));
}

} // namespace orx::fe
