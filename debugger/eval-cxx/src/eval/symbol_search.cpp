// Names of the debuggee's variables and types found for the front end, cached in their scopes.
#include "eval/debug_types.h"
#include "eval/eval_scope.h"
#include "eval/eval_services.h"
#include "eval/load_steps.h"
#include "eval/operators.h"
#include "eval/qualified_names.h"
#include "eval/value_conversion.h"
#include "item_numbers.h"
#include "readers/type_records.hpp"

#include <cstring>
#include <new>
#include <optional>

namespace orx::cx {

// Looks up variables and types by name in one scope and turns the engine's records into symbols
// holding a type, a location and, for classes and namespaces, a scope to search next. symFindVar
// and symFindType try the scope's cached list, then search the class's members or the block's,
// namespace's or file's names, add the type text and store the symbol. The scope owns what is
// stored, or the request's uncached list does while this switch is off. A pending evalError stops
// a lookup at once, so null can mean either not found or failed. Class and enumeration details are
// derived here too.
bool &cacheFoundSymbols() {
  static bool on = true;
  return on;
}

namespace {

using SymbolPtr = std::unique_ptr<CxSymbol>;

// Compares the name exactly as it was stored, so symbols have to be kept under the spelling the
// caller asked for, not under the engine's qualified one.
CxSymbol *quickHit(CxSymbol *list, const char *name) {
  for (CxSymbol *s = list; s != nullptr; s = s->next.get())
    if (s->name == name)
      return s;
  return nullptr;
}

// Keeps a found symbol in the scope's list, or with the request's uncached ones.
CxSymbol *keep(SymbolPtr symbol, EvalScope &scope) {
  CxSymbol *raw = symbol.get();
  // The caching switch is tested first: while it is off, types and variables share the one
  // uncached list. Otherwise isType selects the list, so it has to be set before the symbol gets
  // here.
  std::unique_ptr<CxSymbol> *list = !cacheFoundSymbols()  ? &scopeState().uncached
                                    : symbol->isType != 0 ? &scope.types
                                                          : &scope.symbols;
  // The new symbol goes to the head. RAW stays valid because only the ownership moves, not the
  // object.
  symbol->next = std::move(*list);
  *list = std::move(symbol);
  return raw;
}

bool isNamespace(const CxSymbol &s) {
  // A namespace symbol is told from a type by its scope's namespace name and by having neither
  // type id set.
  return s.isType != 0 && s.scope != nullptr && !s.scope->namespaceName.empty() &&
         !isSet(s.typeId) && !isSet(s.declTypeId);
}

SymbolPtr newSymbol(const char *name, EvalScope *scope) {
  SymbolPtr s(new (std::nothrow) CxSymbol);
  if (s) {
    s->name = name;
    s->scope = scope;
  }
  return s;
}

// The address of SYMBOL as the locate step finds it; 0 when no frame holds it.
uint32_t frameAddress(CxSymbol &symbol) {
  uint32_t address = 0, valueClass = 1;
  const void *reg = nullptr;
  // A variable that cannot be located now is still a known name. The error is put back as it was,
  // since a pending one would make the rest of the lookup fail.
  const uint32_t saved = evalError();
  const uint16_t code = symLocate(symbol, &address, &valueClass, &reg);
  evalError() = saved;
  return code == 0 ? address : 0;
}

// The kinds a name of a block can be as a variable: automatic, static, public, register and
// offset variables, constants (an enumerator of an enumeration the block declares) and
// procedures (a function designator, used through its address).
constexpr uint32_t variableKinds = 0x60258 | 0x80 | 0x2;

// The qualified name of the function whose context CONTEXT is; empty when it has none.
std::string functionNameOf(DbgContext context) {
  const void *symbol = nullptr;
  if (context == nullptr || DbgExprGetContextSymbol(context, &symbol) != 0 || symbol == nullptr)
    return {};
  const char *name = nullptr;
  switch (entryKind(symbol)) {
  case symbol_procedure:
  case symbol_entry_point:
    name = static_cast<const Procedure_Record *>(symbol)->second_name;
    break;
  case symbol_method:
    name = static_cast<const Method_Record *>(symbol)->second_name;
    break;
  case symbol_procedure_2:
    name = static_cast<const Procedure_2_Record *>(symbol)->second_name;
    break;
  default:
    break;
  }
  return name != nullptr ? name : "";
}

// The namespaces and classes a name written in the file scope's function may be in, innermost
// first: "a::B::" and "a::" in a::B::f, as C++ looks names up outward from a function.
std::vector<std::string> functionScopes(const EvalScope &scope) {
  // The file scope's context is the unit's: the function is that of the innermost context
  // of the request (a block's is its function's).
  DbgContext context = evalState().currentContext;
  // Unnamed contexts, such as inner blocks, are passed over until one has a function name. The
  // depth limit ends the walk even if the contexts never reach the outermost type, 1.
  for (int depth = 0; context != nullptr && depth < 64; ++depth) {
    std::string name = functionNameOf(context);
    if (!name.empty())
      return enclosingScopes(name);
    uint16_t type = 0;
    DbgContext outer = nullptr;
    uint32_t isModule = 0;
    if (DbgExprGetContextType(context, &type) != 0 || type == 1 ||
        DbgExprGetContainingContextInfo(context, &outer, &isModule) != 0)
      break;
    context = outer;
  }
  // No context on the way had a name, so the function of SCOPE's own context is tried.
  return enclosingScopes(functionNameOf(scope.context));
}

SymbolPtr variableFrom(const void *record, const char *name, EvalScope &scope);

// C++'s true and false, which no program's name can be: constants of its bool.
SymbolPtr truthConstant(const char *name, EvalScope &scope) {
  const bool yes = std::strcmp(name, "true") == 0;
  if (evalState().cplusplus == 0 || (!yes && std::strcmp(name, "false") != 0))
    return nullptr;
  SymbolPtr s = newSymbol(name, &scope);
  if (!s)
    return nullptr;
  s->typeId = primitiveType(codeBool);
  // Location kind 3 means that the value is held in the symbol itself: one byte, 1 for true and 0
  // for false, with no address to read.
  s->locKind = 3;
  s->constant.assign(1, yes ? 1 : 0);
  // Filled in here, so symInfo returns it as it stands instead of working out a size from the
  // type.
  s->info.reset(new (std::nothrow) CxSymbolInfo{1, 0, 1});
  return s;
}

// The variable the engine knows as FULL, searched in SCOPE's context, named NAME.
SymbolPtr qualifiedVariable(const std::string &full, const char *name, EvalScope &scope) {
  const void *record = nullptr;
  if (DbgExprSearchForSymbolEntry(scope.context, full.c_str(), 1, variableKinds | basedVariableMask,
                                  &record) != 0 ||
      record == nullptr)
    return nullptr;
  SymbolPtr s = variableFrom(record, name, scope);
  // The symbol keeps the short NAME, which later cache lookups compare, while engineName remembers
  // the qualified name the engine knows it by.
  if (s)
    s->engineName = full;
  return s;
}

SymbolPtr blockVariable(const char *name, EvalScope &scope) {
  // In a namespace only the qualified name is asked for: "x" in the scope of "a" searches "a::x"
  // and has no other fallback here.
  if (!scope.namespaceName.empty())
    return qualifiedVariable(scope.namespaceName + "::" + name, name, scope);
  const void *record = nullptr;
  if (DbgExprSearchForSymbolEntry(scope.context, name, 1, variableKinds | basedVariableMask,
                                  &record) != 0 ||
      record == nullptr) {
    // The fallbacks below belong to the file scope alone. An inner block reports not found, so the
    // walk outward can go on to the scopes around it first.
    if (scope.context == nullptr || &scope != scopeFilescope())
      return nullptr;
    // A function in a namespace or class sees the names declared there (an enumerator named
    // with its enumeration too, "Mood::calm").
    for (const std::string &outer : functionScopes(scope))
      if (SymbolPtr s = qualifiedVariable(outer + name, name, scope))
        return s;
    if (SymbolPtr s = truthConstant(name, scope))
      return s;
    // At file scope a name may be a register of the debuggee's processor, unless it is a type.
    const void *type = nullptr;
    // A type of this name wins over a register: the variable search reports nothing, and the type
    // search can then find the name.
    if (DbgExprSearchForSymbolEntry(scope.context, name, 1, 0x9100, &type) == 0 && type != nullptr)
      return nullptr;
    const void *reg = nullptr;
    if (registerFind(scope.context, name, &reg) != 0)
      return nullptr;
    SymbolPtr s = newSymbol(name, &scope);
    if (!s)
      return nullptr;
    // Location kind 2 is a register: the descriptor takes the place of an address, and the type
    // comes from the register itself.
    s->locKind = 2;
    s->registerDesc = reg;
    if (const uint16_t code = registerTypeCode(scope.context, reg, &s->typeId); code != 0) {
      evalError() = code;
      return nullptr;
    }
    return s;
  }
  return variableFrom(record, name, scope);
}

SymbolPtr variableFrom(const void *record, const char *name, EvalScope &scope) {
  SymbolPtr s = newSymbol(name, &scope);
  if (!s)
    return nullptr;
  // Kind 1, a value at an address, is the starting point. The register, constant and placed cases
  // below change it to 2, 3 and 4.
  s->locKind = 1;
  switch (entryKind(record)) {
  case symbol_frame_variable:
    s->typeId = static_cast<const Frame_Variable_Record *>(record)->type;
    // During validation just the type is needed, so the frame is not asked and the address keeps
    // its initial value.
    if (evalState().validating == 0)
      s->address = frameAddress(*s);
    break;
  case symbol_linked_variable:
    s->typeId = static_cast<const Linked_Variable_Record *>(record)->type;
    if (evalState().validating == 0)
      s->address = frameAddress(*s);
    break;
  case symbol_static_variable:
  // Both kinds are read through the same record layout, and both are addressed by section.
  case symbol_public: {
    const auto *v = static_cast<const Static_Variable_Record *>(record);
    s->typeId = v->type;
    uint32_t section = 0;
    if (DbgExprGetSectionAddress(scope.context, v->segment, &section) != 0)
      return nullptr;
    // The record holds an offset within its section: a section at 0x401000 and an offset of 0x20
    // give 0x401020. If the section has no address the whole lookup fails, as no usable address is
    // left.
    s->address = section + v->offset;
    break;
  }
  case symbol_procedure:
  case symbol_procedure_2: {
    // The function at its code address, of its procedure type.
    const ProcedurePlace place = procedurePlace(record);
    s->typeId = place.type;
    uint32_t section = 0;
    if (DbgExprGetSectionAddress(scope.context, place.segment, &section) != 0)
      return nullptr;
    s->address = section + place.offset;
    break;
  }
  case symbol_offset_variable: {
    const auto *v = static_cast<const Offset_Variable_Record *>(record);
    s->typeId = v->type;
    // This kind is placed relative to the module's base, not to one of its sections.
    uint32_t base = 0;
    if (DbgExprGetModuleBase(scope.context, &base) != 0)
      return nullptr;
    s->address = base + v->offset;
    break;
  }
  case symbol_placed_variable:
    // Where it is is asked of the engine when it is loaded.
    s->typeId = static_cast<const Placed_Variable_Record *>(record)->type;
    s->locKind = 4;
    break;
  case symbol_register_variable: {
    const auto *r = static_cast<const Register_Variable_Record *>(record);
    s->typeId = r->type;
    s->locKind = 2;
    // A record that names no register is a variable kept nowhere: known,
    // without a register.
    if (r->register_name != nullptr &&
        registerFind(scope.context, r->register_name, &s->registerDesc) != 0)
      return nullptr;
    break;
  }
  case symbol_constant: {
    // A constant of its own type (an enumerator has its enumeration's), its value bytes kept.
    const auto *c = static_cast<const Constant_Record *>(record);
    // The type's size says how many value bytes to copy. A size of 0 or above 8 is turned down
    // before anything is read from the record.
    const uint32_t size = typeSize(0, scope.context, c->type);
    if (c->value == nullptr || size == 0 || size > 8)
      return nullptr;
    s->typeId = c->type;
    s->locKind = 3;
    s->constant.assign(c->value, c->value + size);
    // The info is given with the constant, so symInfo does not go on to derive one from the type
    // or the scope.
    s->info.reset(new (std::nothrow) CxSymbolInfo{size, 0, 1});
    break;
  }
  default:
    return nullptr;
  }
  return s;
}

// An enumerator named NAME of the enumeration ENTRY, as a constant symbol; false when there is
// none.
bool enumeratorConstant(const void *entry, const char *name, EvalScope &scope, SymbolPtr *out,
                        DbgContext context, DbgTypeId enumeration = {}) {
  // Form 2 is the list form whose elements pair a name with a value. Another form is refused
  // before its elements are read as such pairs.
  const auto *e = static_cast<const Enumeration_Type *>(entry);
  const void *list = nullptr;
  if (DbgExprGetTypeEntry(context, e->enumerator_list, &list) != 0 || list == nullptr ||
      entryKind(list) != type_list || static_cast<const List_Type *>(list)->form != 2)
    return false;
  for (auto *n =
           static_cast<const Value_List_Element *>(static_cast<const List_Type *>(list)->first);
       n != nullptr; n = n->next) {
    if (n->name == nullptr || !namesMember(n->name, name))
      continue;
    // An enumeration over the wide character code is sized as an unsigned short; other element
    // codes are used as they are.
    const uint32_t code =
        e->element_type.index == codeWideString ? codeUShort : e->element_type.index;
    const uint32_t size = typeSize(0, context, primitiveType(code));
    if (size == 0)
      return false;
    SymbolPtr s = newSymbol(name, &scope);
    if (!s)
      return false;
    // Of its enumeration, when the caller knows it: its value shows its name, and computes as
    // the enumeration's base type does.
    s->typeId = isSet(enumeration) ? enumeration : primitiveType(e->element_type.index);
    s->locKind = 3;
    s->constant.resize(size);
    // A value not marked non-negative is widened with its sign: 0xffffffff becomes -1 in 64 bits,
    // so a wider element is filled with ones and not with zeros.
    const uint64_t v =
        n->value.non_negative == 0
            ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(n->value.value)))
            : n->value.value;
    // The bytes are stored lowest first, as in the debuggee's memory: 0x0102 in four bytes becomes
    // 02 01 00 00.
    for (uint32_t i = 0; i < size; ++i)
      s->constant[i] = static_cast<unsigned char>(v >> (8 * i));
    s->info.reset(new (std::nothrow) CxSymbolInfo{size, 0, 1});
    *out = std::move(s);
    return true;
  }
  return false;
}

SymbolPtr structureVariable(const Structure_Type &structure, const char *name, EvalScope &scope) {
  const void *names = nullptr, *types = nullptr;
  // A structure has two parallel lists, form 1 for names with offsets and form 3 for types. Both
  // are checked before use, because the loop below casts their elements by form.
  if (DbgExprGetTypeEntry(scope.context, structure.member_name_list, &names) != 0 ||
      DbgExprGetTypeEntry(scope.context, structure.member_type_list, &types) != 0 ||
      names == nullptr || types == nullptr || entryKind(names) != type_list ||
      entryKind(types) != type_list || static_cast<const List_Type *>(names)->form != 1 ||
      static_cast<const List_Type *>(types)->form != 3) {
    evalError() = errInternal;
    return nullptr;
  }
  auto *n = static_cast<const Value_List_Element *>(static_cast<const List_Type *>(names)->first);
  auto *t = static_cast<const Type_List_Element *>(static_cast<const List_Type *>(types)->first);
  // The lists advance together, so the nth name goes with the nth type; the loop ends with the
  // shorter one.
  for (; n != nullptr && t != nullptr; n = n->next, t = t->next) {
    if (n->name == nullptr || std::strcmp(n->name, name) != 0)
      continue;
    SymbolPtr s = newSymbol(name, &scope);
    if (!s)
      return nullptr;
    s->typeId = t->type;
    // A structure's list has no member records, so the member's type id stands in as its id. The
    // name element's value is the offset in the object.
    s->memberId = t->type;
    s->address = n->value.value;
    s->locKind = 1;
    // Called while the address still holds the offset, which symInfo copies into the symbol's
    // info.
    symInfo(s.get());
    return s;
  }
  return nullptr;
}

SymbolPtr classVariable(const char *name, EvalScope &scope) {
  trace("SearchClassScopeForVariable\n");
  const void *entry = resolveTypeEntry(scope.context, scope.classTypeId);
  // Typedefs are resolved first. A scope that then is neither class nor structure is an error,
  // unlike a name that is merely missing.
  if (entry == nullptr ||
      (entryKind(entry) != type_class_type && entryKind(entry) != type_structure)) {
    evalError() = errNotApplicable;
    return nullptr;
  }
  if (entryKind(entry) == type_structure) {
    trace("SearchStructureScopeForVariable\n");
    return structureVariable(*static_cast<const Structure_Type *>(entry), name, scope);
  }
  const void *list = nullptr;
  if (DbgExprGetTypeEntry(scope.context, static_cast<const Class_Type *>(entry)->item_list,
                          &list) != 0 ||
      list == nullptr || entryKind(list) != type_list ||
      static_cast<const List_Type *>(list)->form != 3)
    return nullptr;
  for (auto *e =
           static_cast<const Type_List_Element *>(static_cast<const List_Type *>(list)->first);
       e != nullptr; e = e->next) {
    const void *member = nullptr;
    if (DbgExprGetTypeEntry(scope.context, e->type, &member) != 0 || member == nullptr ||
        entryKind(member) != type_data_member)
      continue;
    const auto *m = static_cast<const Data_Member_Type *>(member);
    // The second name is preferred where the record has one, and the comparison is exact.
    const char *memberName = m->second_name != nullptr ? m->second_name : m->name;
    if (memberName != nullptr && std::strcmp(memberName, name) == 0) {
      SymbolPtr s = newSymbol(name, &scope);
      if (!s)
        return nullptr;
      s->typeId = m->member_type;
      s->memberId = e->type;
      s->address = m->offset.value;
      s->locKind = 1;
      s->isStaticMember = m->flags & 1;
      // Has to come before the address is changed below: symInfo copies the member's offset from
      // it, and takes the static flag from the member record.
      symInfo(s.get());
      // Tested before the static case, so a static constant is taken from its record and no
      // storage is looked for.
      if ((m->flags & member_constant) != 0 && m->value != nullptr) {
        // A constant its class gives the value of: it has no storage to find.
        s->locKind = 3;
        s->address = 0;
        s->constant.assign(m->value, m->value + m->value_size);
        return s;
      }
      if (s->isStaticMember != 0) {
        uint32_t address = 0, valueClass = 1;
        const void *reg = nullptr;
        // The member's offset is cleared first, and the located storage address then replaces it.
        // Failure is reported as an error here, since the member exists but cannot be reached.
        s->address = 0;
        if (const uint16_t code = symLocate(*s, &address, &valueClass, &reg); code != 0) {
          evalError() = code;
          return nullptr;
        }
        s->address = address;
      }
      return s;
    }
    const void *memberType = nullptr;
    // A data member of enumeration type also brings that enumeration's enumerators into the class.
    // They are tried as the list is walked, so an enumerator can match before a later member of
    // the same name.
    if (DbgExprGetTypeEntry(scope.context, m->member_type, &memberType) == 0 &&
        memberType != nullptr && entryKind(memberType) == type_enumeration) {
      SymbolPtr constant;
      if (enumeratorConstant(memberType, name, scope, &constant, scope.context, m->member_type)) {
        trace("Variable is an enumerated type\n");
        return constant;
      }
    }
  }
  // An enumerator of an enumeration the class declares (Class::ENUMERATOR), unnamed ones too.
  for (auto *e =
           static_cast<const Type_List_Element *>(static_cast<const List_Type *>(list)->first);
       e != nullptr; e = e->next) {
    const void *member = nullptr;
    if (DbgExprGetTypeEntry(scope.context, e->type, &member) != 0 || member == nullptr ||
        entryKind(member) != type_nested_type)
      continue;
    // This second pass runs once no data member has matched, so the members and the enumerations
    // they use come first.
    const DbgTypeId nested = static_cast<const Nested_Type *>(member)->member_type;
    const void *enumeration = nullptr;
    SymbolPtr constant;

    if (DbgExprGetTypeEntry(scope.context, nested, &enumeration) == 0 && enumeration != nullptr &&
        entryKind(enumeration) == type_enumeration &&
        enumeratorConstant(enumeration, name, scope, &constant, scope.context, nested))
      return constant;
  }
  // The class's name before NAME: an enumerator or a static member of the class that another
  // unit's records of it declare, as the program's constants and statics give it.
  const char *className = static_cast<const Class_Type *>(entry)->name;
  if (className == nullptr)
    return nullptr;
  const void *record = nullptr;
  // For class "zoo::Animal" and name "count" the engine is asked for "zoo::Animal::count".
  const std::string full = std::string(className) + "::" + name;
  if (DbgExprSearchForSymbolEntry(scope.context, full.c_str(), 1, 0x80 | 0x10 | 0x200, &record) !=
          0 ||
      record == nullptr)
    return nullptr;
  SymbolPtr s = variableFrom(record, name, scope);
  if (s) {
    s->engineName = full;
    const uint32_t kind = entryKind(record);
    // Static and public variables are marked as static members, which lets symInfo flag them
    // although they have no member id. A constant is left unmarked.
    s->isStaticMember = kind == symbol_static_variable || kind == symbol_public ? 1 : 0;
  }
  return s;
}

// The scope of the class TYPE inside SCOPE: the one already made for it, or a new one.
EvalScope *classScopeFor(DbgTypeId type, EvalScope &scope) {
  // An existing record is reused, so the symbols cached in it are kept, but its container becomes
  // SCOPE: the last scope the class was reached from is the one searched after it.
  EvalScope *cls = findScopeForClass(type);
  if (cls != nullptr) {
    cls->container = &scope;
    return cls;
  }
  std::unique_ptr<EvalScope> made(new (std::nothrow) EvalScope);
  if (!made)
    return nullptr;
  made->context = scope.context;
  made->classTypeId = type;
  made->container = &scope;
  cls = made.get();
  addScopeToChain(std::move(made));
  return cls;
}

// Lets classType find an enumeration by the name of one of its enumerators as well as by its own
// name.
bool hasEnumerator(const void *enumeration, const char *name, DbgContext context) {
  const void *list = nullptr;
  if (DbgExprGetTypeEntry(context,
                          static_cast<const Enumeration_Type *>(enumeration)->enumerator_list,
                          &list) != 0 ||
      list == nullptr || entryKind(list) != type_list)
    return false;
  for (auto *n =
           static_cast<const Value_List_Element *>(static_cast<const List_Type *>(list)->first);
       n != nullptr; n = n->next)
    if (n->name != nullptr && namesMember(n->name, name))
      return true;
  return false;
}

// A type named NAME among the nested types of the class of SCOPE.
SymbolPtr classType(const char *name, EvalScope &scope) {
  trace("start SearchClassScopeForType(%s)\n", name);
  const void *entry = resolveTypeEntry(scope.context, scope.classTypeId);
  if (entry == nullptr ||
      (entryKind(entry) != type_class_type && entryKind(entry) != type_structure)) {
    evalError() = errNotApplicable;
    return nullptr;
  }
  // Nested types are listed among a class's items, and for a structure in its member type list.
  // The rest of the search treats both alike.
  const DbgTypeId members = entryKind(entry) == type_class_type
                                ? static_cast<const Class_Type *>(entry)->item_list
                                : static_cast<const Structure_Type *>(entry)->member_type_list;
  const void *list = nullptr;
  if (DbgExprGetTypeEntry(scope.context, members, &list) != 0 || list == nullptr ||
      entryKind(list) != type_list || static_cast<const List_Type *>(list)->form != 3)
    return nullptr;
  for (auto *e =
           static_cast<const Type_List_Element *>(static_cast<const List_Type *>(list)->first);
       e != nullptr; e = e->next) {
    const void *element = nullptr;
    const uint16_t code = DbgExprGetTypeEntry(scope.context, e->type, &element);
    // A failing engine call ends the search here with its code, while an element of another kind
    // is just passed over.
    if (code != 0) {
      evalError() = code;
      return nullptr;
    }
    if (element == nullptr || entryKind(element) != type_nested_type)
      continue;
    const DbgTypeId target = static_cast<const Nested_Type *>(element)->member_type;
    const void *t = nullptr;
    if (DbgExprGetTypeEntry(scope.context, target, &t) != 0 || t == nullptr)
      continue;
    bool isClass = false;
    bool match = false;
    DbgTypeId named = target;
    switch (entryKind(t)) {
    case type_class_type:
      match = static_cast<const Class_Type *>(t)->name != nullptr &&
              namesMember(static_cast<const Class_Type *>(t)->name, name);
      isClass = true;
      break;
    case type_enumeration:
      // Matches by the enumeration's own name or by an enumerator in it, so an unnamed enumeration
      // can be reached too.
      match = (static_cast<const Enumeration_Type *>(t)->name != nullptr &&
               namesMember(static_cast<const Enumeration_Type *>(t)->name, name)) ||
              hasEnumerator(t, name, scope.context);
      break;
    case type_user_type: {
      const auto *u = static_cast<const User_Type *>(t);
      match = u->name != nullptr && namesMember(u->name, name);
      const void *under = nullptr;
      // A typedef of a class acts as the class: NAMED becomes the target, so the symbol opens the
      // class's scope. For another target the typedef's own id stays.
      if (match && DbgExprGetTypeEntry(scope.context, u->target_type, &under) == 0 &&
          under != nullptr && entryKind(under) == type_class_type) {
        isClass = true;
        named = u->target_type;
      }
      break;
    }
    default:
      break;
    }
    if (!match)
      continue;
    SymbolPtr s = newSymbol(name, &scope);
    if (!s)
      return nullptr;
    // The two ids differ on purpose: typeId is the type to work with, declTypeId the nested-type
    // element that declared it, from which the type text is made.
    s->typeId = named;
    s->declTypeId = e->type;
    s->locKind = 1;
    // For a class, the symbol's scope becomes the class's own, where the names after "::" are
    // searched. Other types keep the scope they were found in.
    if (isClass && (s->scope = classScopeFor(named, scope)) == nullptr)
      return nullptr;
    return s;
  }
  // A base class by its own name, as the class sees it (Base::member).
  for (auto *e =
           static_cast<const Type_List_Element *>(static_cast<const List_Type *>(list)->first);
       e != nullptr; e = e->next) {
    const void *element = nullptr;
    if (DbgExprGetTypeEntry(scope.context, e->type, &element) != 0 || element == nullptr ||
        entryKind(element) != type_base_class)
      continue;
    const DbgTypeId base = static_cast<const Base_Class_Type *>(element)->base_type;
    DbgTypeId resolved;
    // The base may be named through a typedef. The resolved class gives the name to compare, while
    // the id as written is kept in declTypeId.
    const void *cls = resolveTypeIdOut(&resolved, scope.context, base);
    if (cls == nullptr || entryKind(cls) != type_class_type ||
        static_cast<const Class_Type *>(cls)->name == nullptr ||
        !namesMember(static_cast<const Class_Type *>(cls)->name, name))
      continue;
    SymbolPtr s = newSymbol(name, &scope);
    if (!s)
      return nullptr;
    s->typeId = resolved;
    s->declTypeId = base;
    s->locKind = 1;
    // An existing record is taken as it is. Going straight to classScopeFor would make SCOPE the
    // container of a class that already has its own place.
    s->scope = findScopeForClass(resolved);
    if (s->scope == nullptr)
      s->scope = classScopeFor(resolved, scope);
    return s->scope != nullptr ? std::move(s) : nullptr;
  }
  return nullptr;
}

SymbolPtr typeFrom(const void *record, const char *name, EvalScope &scope);

// A namespace's scope, made once a request.
EvalScope *namespaceScope(const std::string &qualified, EvalScope &scope) {
  // Records are matched by the full qualified name, so "a::b" and "c::b" get separate scopes. A
  // reused record keeps the container it was first given.
  for (EvalScope *s = scopeState().chain.get(); s != nullptr; s = s->nextInChain.get())
    if (s->namespaceName == qualified)
      return s;
  std::unique_ptr<EvalScope> made(new (std::nothrow) EvalScope);
  if (!made)
    return nullptr;
  made->context = scope.context;
  made->namespaceName = qualified;
  made->container = &scope;
  EvalScope *ns = made.get();
  addScopeToChain(std::move(made));
  return ns;
}

// The type or namespace the engine knows as FULL, searched in SCOPE's context, named NAME.
SymbolPtr qualifiedType(const std::string &full, const char *name, EvalScope &scope) {
  const void *record = nullptr;
  // Types are tried before namespaces. Once a type record exists its result is final, even if
  // typeFrom makes no symbol of it.
  if (DbgExprSearchForSymbolEntry(scope.context, full.c_str(), 1, 0x9100, &record) == 0 &&
      record != nullptr)
    return typeFrom(record, name, scope);
  if (DbgExprSearchForSymbolEntry(scope.context, full.c_str(), 1, namespace_mask, &record) != 0 ||
      record == nullptr)
    return nullptr;
  // A namespace is a scope of names, as a class is to the front end.
  SymbolPtr s = newSymbol(name, &scope);
  if (!s)
    return nullptr;
  s->locKind = 1;
  // The text is set here because a namespace has no type id to make one from; symFindType stores
  // such a symbol without that step.
  s->typeText = mangledName(full.c_str());
  s->scope = namespaceScope(full, scope);
  return s->scope != nullptr ? std::move(s) : nullptr;
}

// A qualified type name the engine has no record of: a type nested in the class its scopes
// name ("zoo::Animal::Diet" inside zoo::Animal).
SymbolPtr nestedType(const char *name, EvalScope &scope) {
  const std::string_view text(name);
  // "zoo::Animal::Diet" splits into "zoo::Animal" and "Diet"; the 2 added below skips the
  // separator.
  const size_t at = lastScopeSeparator(text);
  if (at == std::string_view::npos)
    return nullptr;
  const std::string outer(text.substr(0, at));
  // This may come back here with the shorter name, as when the outer class is itself nested. A
  // part is dropped at each step, so the recursion ends.
  CxSymbol *holder = symFindType(outer.c_str(), &scope);
  if (holder == nullptr || holder->scope == nullptr || !isSet(holder->scope->classTypeId))
    return nullptr;
  const std::string last(text.substr(at + 2));
  SymbolPtr s = classType(last.c_str(), *holder->scope);
  // The symbol is stored in SCOPE, not in the outer class, so it takes the full name that the next
  // lookup there will ask for.
  if (s)
    s->name = name;
  return s;
}

SymbolPtr blockType(const char *name, EvalScope &scope) {
  trace("SearchBlockScopeForType\n");
  if (!scope.namespaceName.empty())
    return qualifiedType(scope.namespaceName + "::" + name, name, scope);
  const void *record = nullptr;
  if (DbgExprSearchForSymbolEntry(scope.context, name, 1, 0x9100, &record) != 0 ||
      record == nullptr) {
    // As with variables, the wider searches wait until the walk has reached the file scope.
    if (&scope != scopeFilescope())
      return nullptr;
    // The same type search has just failed in this context, so what this adds is a namespace of
    // that name.
    if (SymbolPtr s = qualifiedType(name, name, scope))
      return s;
    // C++'s bool, the type of its truth values, whatever the program's types are.
    if (evalState().cplusplus != 0 && std::strcmp(name, "bool") == 0) {
      SymbolPtr s = newSymbol(name, &scope);
      if (s) {
        s->locKind = 1;
        s->declTypeId = s->typeId = primitiveType(codeBool);
      }
      return s;
    }
    // A name that is already qualified is resolved through its own outer part and is not tried
    // inside the function's namespaces and classes.
    if (std::strstr(name, "::") != nullptr)
      return nestedType(name, scope);
    // Innermost scope first: in a::B::f the name "T" is tried as "a::B::T", then as "a::T".
    for (const std::string &outer : functionScopes(scope))
      if (SymbolPtr s = qualifiedType(outer + name, name, scope))
        return s;
    return nullptr;
  }
  return typeFrom(record, name, scope);
}

SymbolPtr typeFrom(const void *record, const char *name, EvalScope &scope) {
  SymbolPtr s = newSymbol(name, &scope);
  if (!s)
    return nullptr;
  s->locKind = 1;
  const uint32_t kind = entryKind(record);
  if (kind == symbol_typedef || kind == symbol_udt)
    s->declTypeId = static_cast<const Named_Type_Record *>(record)->type;
  // Whether the type resolved is judged by the id below, not by the error, so an earlier error
  // state is put back unchanged.
  const uint32_t saved = evalError();
  resolveTypeId(&s->typeId, s->declTypeId, currentScopeContext());
  evalError() = saved;
  if (!isSet(s->typeId))
    return nullptr;
  // A built-in type has no entry to fetch. It has to return before the entry lookup, which would
  // otherwise turn it into not found.
  if (isPrimitive(s->typeId))
    return s;
  const void *entry = nullptr;
  if (DbgExprGetTypeEntry(scope.context, s->typeId, &entry) != 0 || entry == nullptr)
    return nullptr;
  const uint32_t k = entryKind(entry);
  // A class or structure needs a scope to be searched, and without one the lookup fails. An
  // enumeration needs none, and a type with another kind of entry counts as not found.
  if (k == type_class_type || k == type_structure) {
    s->scope = classScopeFor(s->typeId, scope);
    return s->scope != nullptr ? std::move(s) : nullptr;
  }
  if (k == type_enumeration)
    return s;
  return nullptr;
}

} // namespace

CxSymbol *symFindVar(const char *name, EvalScope *scope) {
  // With an error pending nothing is searched, not even the cache. A caller that gets null has to
  // look at evalError to tell a failure from an unknown name.
  if (evalError() != 0)
    return nullptr;
  if (name == nullptr || scope == nullptr) {
    evalError() = errInternal;
    return nullptr;
  }
  trace("start symFindVar()\n");
  if (CxSymbol *hit = quickHit(scope->symbols.get(), name)) {
    trace("end symFindVar() .... found quick-------\n");
    return hit;
  }
  // A set class id selects the search among members; otherwise the scope is a block, a namespace
  // or the file scope.
  SymbolPtr found =
      isSet(scope->classTypeId) ? classVariable(name, *scope) : blockVariable(name, *scope);
  if (!found) {
    trace("end symFindVar() ... not found---\n");
    return nullptr;
  }
  std::string text;
  // A symbol is stored only with its type text. If none can be made, the symbol is released here
  // and does not reach the cache.
  if (start_mangled_type(0, &text, scope->context, found->typeId) != 0)
    return nullptr;
  found->typeText = text;
  // A constant is tied to the scope it was asked in. Others keep the scope their search gave them,
  // if there is one.
  found->scope = found->locKind == 3 || found->scope == nullptr ? scope : found->scope;
  return keep(std::move(found), *scope);
}

CxSymbol *symFindType(const char *name, EvalScope *scope) {
  if (evalError() != 0)
    return nullptr;
  if (name == nullptr || scope == nullptr) {
    evalError() = errInternal;
    return nullptr;
  }
  std::string plain = name;
  // The stripped name serves the cache lookup, the search and the stored symbol alike, so both
  // spellings lead to one entry.
  stripTemplateEnumMarks(plain);
  if (CxSymbol *hit = quickHit(scope->types.get(), plain.c_str())) {
    trace("End of symFindType() ... found type quick(%s)\n", plain.c_str());
    return hit;
  }
  SymbolPtr found = isSet(scope->classTypeId) ? classType(plain.c_str(), *scope)
                                              : blockType(plain.c_str(), *scope);
  if (!found)
    return nullptr;
  // Set before the namespace test and before keep, since both depend on it.
  found->isType = 1;
  if (isNamespace(*found))
    return keep(std::move(found), *scope);
  // With caching off the text is not made, and a symbol from the uncached list may have none.
  if (cacheFoundSymbols()) {
    std::string text;
    // Made from the declared id, so a typedef keeps its own text; symFindVar uses the variable's
    // type id instead.
    if (start_mangled_type(0, &text, scope->context, found->declTypeId) != 0)
      return nullptr;
    found->typeText = text;
  }
  return keep(std::move(found), *scope);
}

CxSymbol *symFindTypeInScopes(const char *name, EvalScope *scope, DbgTypeId type) {
  for (EvalScope *s = scope; s != nullptr;) {
    CxSymbol *found = symFindType(name, s);
    // A name can mean different types in different scopes. A match with another type id does not
    // end the walk, which goes on outward to the one asked for.
    if (found != nullptr && sameType(found->typeId, type))
      return found;
    // Nothing lies outside the file scope, so the walk stops there before asking for a container.
    if (s == scopeFilescope())
      return nullptr;
    // Gives null when an error is pending, so a failure inside the type search ends the loop as
    // well.
    s = scopeContainer(s);
  }
  return nullptr;
}

bool symIsNamespace(const CxSymbol *symbol) { return symbol != nullptr && isNamespace(*symbol); }

CxSymbolInfo *symInfo(CxSymbol *symbol) {
  if (symbol == nullptr)
    return nullptr;
  // Worked out once. Later changes to the symbol's address do not reach the stored offset, which
  // classVariable relies on for static members.
  if (symbol->info)
    return symbol->info.get();
  symbol->info.reset(new (std::nothrow) CxSymbolInfo);
  if (!symbol->info) {
    evalError() = errInternal;
    return nullptr;
  }
  DbgTypeId resolved;
  const uint32_t saved = evalError();
  // Resolved first, so the size is that of the type behind a typedef. The error is restored, as a
  // type that does not resolve is no failure of this call.
  resolveTypeId(&resolved, symbol->typeId, currentScopeContext());
  evalError() = saved;
  symbol->info->size = typeSize(0, currentScopeContext(), resolved);
  // What a namespace holds is found without an object, as a class's static members are.
  if (symbol->scope != nullptr && !symbol->scope->namespaceName.empty() && symbol->isType == 0)
    symbol->info->flags = 1;
  if (symbol->scope != nullptr && isSet(symbol->scope->classTypeId)) {
    // For a symbol in a class scope the address is taken as the offset in the object, so the first
    // call has to come before an address in memory replaces it.
    symbol->info->offset = symbol->address;
    const void *member = nullptr;
    // The low bit of the member's flags marks it static. A structure's member has a type id here,
    // whose entry is normally no data member, so its flag stays clear.
    if (isSet(symbol->memberId) &&
        DbgExprGetTypeEntry(symbol->scope->context, symbol->memberId, &member) == 0 &&
        member != nullptr && entryKind(member) == type_data_member)
      symbol->info->flags = static_cast<const Data_Member_Type *>(member)->flags & 1;
    else if (!isSet(symbol->memberId) && symbol->isStaticMember != 0)
      symbol->info->flags = 1; // a static member known by its storage alone
  }
  traceVerbose("  %s  offset %u  static %u\n", symbol->name.c_str(), symbol->info->offset,
               symbol->info->flags);
  return symbol->info.get();
}

namespace {

// The member that holds the pointer to a virtual base: "__vbp" and the base's type text, a scope
// mark moved as the debug information writes it.
std::string virtualBasePointerName(std::string text) {
  // "{ab" becomes "__vbp__{_ab": the brace moves behind the inserted underscores.
  if (!text.empty() && text[0] == '{')
    return "__vbp__{_" + text.substr(1);
  if (!text.empty() && text[0] == 'Q') {
    // For a qualified text the brace after the first underscore is dropped: "Q2_{ab" becomes
    // "__vbpQ2_ab". Text of another form just gets the prefix.
    const size_t end = text.find('_');
    if (end != std::string::npos && end + 1 < text.size() && text[end + 1] == '{')
      text.erase(end + 1, 1);
  }
  return "__vbp" + text;
}

} // namespace

CxClassInfo *typeClassInfo(EvalScope *scope) {
  if (evalError() != 0)
    return nullptr;
  if (scope == nullptr) {
    evalError() = errInternal;
    return nullptr;
  }
  // Kept with the scope after the first success, so the pointer can be used for as long as the
  // scope record exists.
  if (scope->classInfo != nullptr)
    return scope->classInfo;
  const void *entry = resolveTypeEntry(currentScopeContext(), scope->classTypeId);
  if (entry == nullptr) {
    trace("typeClassInfo E3\n");
    return nullptr;
  }
  const uint32_t kind = entryKind(entry);
  if (kind != type_class_type && kind != type_structure) {
    trace("typeClassInfo E4\n");
    return nullptr;
  }
  std::unique_ptr<CxClassInfo> info(new (std::nothrow) CxClassInfo);
  if (!info)
    return nullptr;
  info->classType = scope->classTypeId;
  // The size is taken from the type, then corrected below for an empty class.
  info->size = typeSize(0, currentScopeContext(), scope->classTypeId);
  DbgTypeId members;
  if (kind == type_structure) {
    const auto *st = static_cast<const Structure_Type *>(entry);
    info->flags = 1 | ((st->flags & 2) != 0 ? 2 : 0);
    members = st->member_type_list;
    // No member list and no size means that the type is merely declared. For a class, a missing
    // list with a size of 1 counts as complete but empty.
    info->incomplete = !isSet(members) && st->byte_size == 0;
  } else {
    const auto *c = static_cast<const Class_Type *>(entry);
    info->flags = 4 | ((c->flags & 2) != 0 ? 16 : 0);
    members = c->item_list;
    if (!isSet(members) && c->byte_size == 1)
      info->size = 0; // an empty class
    info->incomplete = !isSet(members) && c->byte_size == 0;
  }
  const void *list = nullptr;
  if (isSet(members) && DbgExprGetTypeEntry(scope->context, members, &list) == 0 &&
      list != nullptr && entryKind(list) == type_list) {
    for (auto *e =
             static_cast<const Type_List_Element *>(static_cast<const List_Type *>(list)->first);
         e != nullptr; e = e->next) {
      // A structure's type list holds its members' types: a built-in one has
      // no entry and is no base class.
      if (isPrimitive(e->type))
        continue;
      const void *element = nullptr;
      const uint16_t code = DbgExprGetTypeEntry(scope->context, e->type, &element);
      // One base or member entry that cannot be read makes the whole description fail, so no
      // partial list of bases is handed out.
      if (code != 0 || element == nullptr) {
        traceVerbose("rc=%u  type=%u  E7----------\n", code, e->type.index);
        return nullptr;
      }
      if (entryKind(element) != type_base_class)
        continue;
      const auto *b = static_cast<const Base_Class_Type *>(element);
      CxBaseClass base;
      // Finds or makes the base's own scope, where inherited names can be searched.
      base.scope = BuildUpClassScopeChain(b->base_type);
      // Tested before the plain virtual bit, since a base with both is reached through the table
      // and has no pointer member to look for.
      if ((b->flags & base_through_table) != 0) {
        // Its offset in the object is read through the object's virtual table.
        base.isVirtual = 1 | base_through_table;
        base.offset = b->offset.value;
      } else if ((b->flags & 1) != 0) {
        base.isVirtual = 1;
        std::string text;
        if (start_mangled_type(0, &text, scope->context, b->base_type) != 0)
          return nullptr;
        const std::string member = virtualBasePointerName(text);
        // The object holds a pointer to such a base. Its offset is that of this hidden member,
        // looked up by name like an ordinary one, and without it the base could not be reached.
        CxSymbol *pointer = symFindVar(member.c_str(), scope);
        if (pointer == nullptr || symInfo(pointer) == nullptr) {
          trace("typeClassInfo E10\n");
          return nullptr;
        }
        base.offset = pointer->info->offset;
      } else {
        base.offset = b->offset.value;
      }
      // Inserted at the front, so the order is reversed: bases declared as A, B are stored as B,
      // A.
      info->bases.insert(info->bases.begin(), base);
    }
  }
  // Published only when complete, so a failed attempt leaves the scope without info. The plain
  // pointer is taken before the move, after which auxList owns the object.
  scope->classInfo = info.get();
  scope->auxList.push_back(std::move(info));
  return scope->classInfo;
}

namespace {

// The sign of a built-in integer type of 1, 2 or 4 bytes; none for any other type.
std::optional<bool> integerSign(DbgTypeId type) {
  if (!isPrimitive(type))
    return std::nullopt;
  switch (type.index) {
  // Plain codeChar counts as signed, next to the short and long codes.
  case codeChar:
  case codeShort:
  case codeLong:
    return true;
  case codeUChar:
  case codeUShort:
  case codeULong:
    return false;
  default:
    return std::nullopt;
  }
}

} // namespace

CxEnumInfo *typeEnumInfo(CxSymbol *symbol) {
  // A single shared result: the next successful call overwrites it, so a caller that needs two
  // enumerations has to copy the first.
  static CxEnumInfo info;
  if (evalError() != 0)
    return nullptr;
  if (symbol == nullptr) {
    evalError() = errInternal;
    return nullptr;
  }
  const void *entry = resolveTypeEntry(currentScopeContext(), symbol->typeId);
  if (entry == nullptr || entryKind(entry) != type_enumeration)
    return nullptr;
  const auto *e = static_cast<const Enumeration_Type *>(entry);
  info.size = static_cast<uint16_t>(typeSize(0, currentScopeContext(), e->element_type));
  // A built-in underlying type gives the sign the enumeration's values compute in; without one
  // the lowest and highest values give it.
  const std::optional<bool> underlyingSigned = integerSign(e->element_type);
  // Without a built-in element type, a low or high value not marked non-negative makes the
  // enumeration signed: a range of -1 to 3 is signed, 0 to 3 is not.
  const bool unsignedWords = e->low.non_negative != 0 && e->high.non_negative != 0;
  const bool isSigned = underlyingSigned.value_or(!unsignedWords);
  // Bit 1 is the sign, bit 2 is set in all cases, and bit 4 says the sign came from the element
  // type. An unsigned long element gives 6; the range -1 to 3 without a built-in element gives 3.
  info.flags = static_cast<uint16_t>((isSigned ? 1 : 0) | 2 | (underlyingSigned ? 4 : 0));
  traceVerbose("length %u  signed %u  defined %u    ", info.size, info.flags & 1u, 1u);
  return &info;
}

namespace {

uint16_t declareAtFileScope(const char *name, const char *typeText, DbgTypeId type,
                            bool withClassScope) {
  EvalScope *file = scopeFilescope();
  if (file == nullptr)
    return 1;
  // A name already known at file scope counts as success and keeps its first declaration, so the
  // call can be repeated.
  if (quickHit(file->types.get(), name) != nullptr)
    return 0;
  SymbolPtr s = newSymbol(name, file);
  if (!s)
    return 1;
  // A class gets its own scope inside the file scope, so its members can be searched. A plain type
  // keeps the file scope that newSymbol gave it.
  if (withClassScope) {
    std::unique_ptr<EvalScope> made(new (std::nothrow) EvalScope);
    if (!made)
      return 1;
    made->context = file->context;
    made->classTypeId = type;
    made->container = file;
    // Taken before the record is handed to the chain, after which MADE is empty.
    s->scope = made.get();
    addScopeToChain(std::move(made));
  }
  s->typeText = typeText != nullptr ? typeText : "";
  s->typeId = type;
  s->declTypeId = type;
  s->locKind = 1;
  s->isType = 1;
  // Linked straight into the file scope's list and not through keep, so the declaration is cached
  // even while the caching switch is off.
  s->next = std::move(file->types);
  file->types = std::move(s);
  return 0;
}

} // namespace

uint16_t declareFileType(const char *name, const char *typeText, DbgTypeId type) {
  return declareAtFileScope(name, typeText, type, false);
}

uint16_t declareFileClass(const char *name, const char *typeText, DbgTypeId type) {
  return declareAtFileScope(name, typeText, type, true);
}

} // namespace orx::cx
