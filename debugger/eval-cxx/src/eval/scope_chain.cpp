// The chain of scope records that mirrors the engine's contexts for one request.
#include "eval/debug_types.h"
#include "eval/eval_scope.h"
#include "eval/eval_services.h"
#include "eval/value_stack.h"
#include "readers/type_records.hpp"

#include <cstring>
#include <new>

namespace orx::cx {

// Keeps the scope records of one request and links each to the scope around it. makeStartScope
// drops the last request's records and makes the innermost one; scopeContainer then walks outward
// on demand, typically from a block to its function, the function's class and the file scope.
// Records made after the start go through addScopeToChain, which owns them, while container,
// currentScope and fileScope are plain pointers into that storage. A pending evalError makes the
// scope questions refuse to answer, so the first error of a request stands.
ScopeState &scopeState() {
  static ScopeState state;
  return state;
}

namespace {

std::unique_ptr<EvalScope> newScope(DbgContext context) {
  std::unique_ptr<EvalScope> scope(new (std::nothrow) EvalScope);
  if (scope)
    scope->context = context;
  return scope;
}

// The common entry of the scope questions: false (with the E1 or E2 trace) when an error is set
// or there is no record.
bool usable(const char *name, EvalScope *scope) {
  if (evalError() != 0) {
    trace("%s E1\n", name);
    return false;
  }
  if (scope == nullptr) {
    evalError() = errInternal;
    trace("%s E2\n", name);
    return false;
  }
  return true;
}

int answer(const char *name, EvalScope *scope, bool yes, const char *pad = "  ") {
  trace("%s", name);
  traceVerbose("scope %8.8lx ", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(scope)));
  traceVerbose("%s%s\n", pad, yes ? "Y" : "N");
  return yes ? 1 : 0;
}

unsigned long address(const void *p) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
}

// Marks a member function's scope from the context's symbol: 0, or 99.
uint16_t noteMemberFunction(EvalScope &scope) {
  const void *symbol = nullptr;
  if (DbgExprGetContextSymbol(scope.context, &symbol) != 0 || symbol == nullptr) {
    trace("err 4---------\n");
    return errInternal;
  }
  // A context that is no method is a normal outcome: 0 is returned and the scope's flags stay as
  // they were.
  if (entryKind(symbol) != symbol_method)
    return 0;
  scope.isMemberFunction = 1;
  const void *entry = nullptr;
  const DbgTypeId type = static_cast<const Method_Record *>(symbol)->function_type;
  if (DbgExprGetTypeEntry(scope.context, type, &entry) != 0 || entry == nullptr) {
    trace("err 5.5-------\n");
    return errInternal;
  }
  if (entryKind(entry) == type_member_function) {
    // The low flag bit marks a static member function. It has no "this", so scopeContainer does
    // not look for one and scopeIsMemberFunc answers no.
    scope.isStatic = static_cast<const Member_Function_Type *>(entry)->flags & 1;
    return 0;
  }
  trace("err 5.25------\n");
  return errInternal;
}

// The member function's "this", found from SCOPE, kept with the function's scope record.
void adoptThis(EvalScope &scope, EvalScope &function) {
  // With caching off, symFindVar puts a newly found symbol at the head of the uncached list
  // instead of in SCOPE's own list, from where it can be handed on.
  cacheFoundSymbols() = false;
  const CxSymbol *self = symFindVar("this", &scope);
  cacheFoundSymbols() = true;
  std::unique_ptr<CxSymbol> &loose = scopeState().uncached;
  // A symbol already cached in SCOPE is returned from there and is not the head of the uncached
  // list. It stays with its present owner.
  if (self == nullptr || loose.get() != self)
    return;
  // Moves ownership only: the symbol leaves the uncached list and heads the function's list. Its
  // scope field still names the scope it was found from.
  std::unique_ptr<CxSymbol> taken = std::move(loose);
  loose = std::move(taken->next);
  taken->next = std::move(function.symbols);
  function.symbols = std::move(taken);
}

EvalScope *failWith(const char *line) {
  evalError() = errInternal;
  trace("%s", line);
  return nullptr;
}

// The scope of the class a member function belongs to, in the context that declares the class.
EvalScope *memberFunctionClass(EvalScope &scope) {
  const void *symbol = nullptr;
  if (DbgExprGetContextSymbol(scope.context, &symbol) != 0 || symbol == nullptr ||
      entryKind(symbol) != symbol_method)
    return failWith("err 1---------\n");
  std::unique_ptr<EvalScope> made = newScope(nullptr);
  if (!made)
    return failWith("err 1.6-------\n");
  // The method's class id may name a typedef or a nested type. RESOLVED receives the id of the
  // class itself, which is what later lookups by class compare.
  DbgTypeId resolved;
  const void *entry = resolveTypeIdOut(&resolved, evalState().currentContext,
                                       static_cast<const Method_Record *>(symbol)->class_type);
  if (entry == nullptr)
    return failWith("err 1.8-------\n");
  if (entryKind(entry) != type_class_type)
    return failWith("err 1.75------\n");
  DbgContext declaring = nullptr;
  if (DbgExprSearchForTypeEntry(evalState().currentContext, resolved, &declaring) != 0) {
    trace("err 1.4------\n");
    return nullptr;
  }
  uint16_t type = 0;
  if (DbgExprGetContextType(declaring, &type) != 0) {
    trace("err 1.5------\n");
    return nullptr;
  }
  EvalScope *container = nullptr;
  // Context type 1 is the file scope's. Its one shared record serves as the container, because
  // scopeIsFile compares pointers and a second record for the same context would not be
  // recognised.
  if (type == 1) {
    container = scopeFilescope();
    if (container != nullptr)
      declaring = container->context;
  } else {
    // A class declared in another context gets a plain record for that context, so the walk
    // outward passes through it before going on.
    std::unique_ptr<EvalScope> holder = newScope(declaring);
    if (!holder)
      return failWith("err 1.7-------\n");
    traceVerbose("   containing scope that holds class that mf is in\n");
    container = holder.get();
    addScopeToChain(std::move(holder));
  }
  made->context = declaring;
  made->classTypeId = resolved;
  made->container = container;
  traceVerbose("   containing scope of class that mf is in\n");
  EvalScope *result = made.get();
  // Linked before the class chain is built: a walk outward from this function then takes the
  // container at once instead of coming back here to make another.
  scope.container = result;
  addScopeToChain(std::move(made));
  const DbgTypeId given = static_cast<const Method_Record *>(symbol)->class_type;
  if (!sameType(given, resolved))
    if (EvalScope *built = BuildUpClassScopeChain(given))
      return built;
  return result;
}

} // namespace

uint16_t makeStartScope(DbgContext context, EvalScope **out) {
  EvalState &s = evalState();
  // The old chain goes before anything new is made, and the state's plain pointers into it are
  // cleared along with it.
  stackClear();
  freeScopeChain();
  scopeState().chain.reset();
  s.scopeChain = nullptr;
  s.fileScope = nullptr;
  s.fileScopeKnown = 0;
  s.divideByZero = 0;
  s.valueMissing = 0;
  s.currentContext = context;
  std::unique_ptr<EvalScope> start = newScope(context);
  // Cleared before the first failure return, so a caller that ignores the code does not keep a
  // stale pointer.
  if (out != nullptr)
    *out = nullptr;
  if (!start)
    return errInternal;
  uint16_t type = 0;
  if (DbgExprGetContextType(context, &type) != 0)
    return errInternal;
  // The start record has its own owner and is not in the chain, so freeScopeChain does not release
  // it; the next successful start replaces it.
  scopeState().start = std::move(start);
  s.currentScope = scopeState().start.get();
  // A request that begins at file scope uses its start record as the file scope. Without this,
  // scopeFilescope would make a second record and the pointer comparisons against it would fail.
  if (type == 1) {
    s.fileScope = s.currentScope;
    s.fileScopeKnown = 1;
  }
  if (out != nullptr)
    *out = s.currentScope;
  return 0;
}

EvalScope *scopeFilescope() {
  EvalState &s = evalState();
  // Found once a request. A failure below leaves fileScopeKnown unset, so the next call searches
  // again.
  if (s.fileScopeKnown != 0)
    return s.fileScope;
  trace("scopeFilescope  1st call\n");
  DbgContext context = s.currentContext;
  uint16_t type = 0;
  if (DbgExprGetContextType(context, &type) != 0)
    return nullptr;
  // TYPE belongs to the starting context and is not read again in the loop. From another context
  // the walk ends at the first containing context that comes with a nonzero FUNCTION, or with null
  // when the engine fails or names no outer context.
  while (type != 1) {
    DbgContext outer = nullptr;
    uint32_t function = 0;
    if (DbgExprGetContainingContextInfo(context, &outer, &function) != 0 || outer == nullptr)
      return nullptr;
    context = outer;
    if (function != 0)
      break;
  }
  std::unique_ptr<EvalScope> file = newScope(context);
  if (!file) {
    trace("failed\n");
    return nullptr;
  }
  s.fileScope = file.get();
  s.fileScopeKnown = 1;
  addScopeToChain(std::move(file));
  return s.fileScope;
}

EvalScope *scopeContainer(EvalScope *scope) {
  if (!usable("scopeContainer", scope))
    return nullptr;
  trace("scopeContainer");
  traceVerbose("   %8.8lx", address(scope));
  // The link is made once, so repeated walks give the same records, and the symbols cached in them
  // are found again.
  if (scope->container != nullptr) {
    traceVerbose("   %8.8lx\n", address(scope->container));
    trace("\n");
    return scope->container;
  }
  trace("\n--------------\n");
  // A member function's next scope is its class rather than its containing context, so that
  // members are seen before file-scope names.
  if (scope->isMemberFunction != 0 && !isSet(scope->classTypeId))
    return memberFunctionClass(*scope);
  DbgContext context = scope->context;
  // A class record without a container skips this question: the scope around it is a new record
  // for the context it already carries.
  if (!isSet(scope->classTypeId)) {
    DbgContext outer = nullptr;
    uint32_t function = 0;
    if (DbgExprGetContainingContextInfo(scope->context, &outer, &function) != 0) {
      evalError() = errInternal;
      trace("err 2---------\n");
      return nullptr;
    }
    // A nonzero FUNCTION says that the containing context is the outermost one, for which the
    // shared file-scope record is used.
    if (function != 0) {
      scope->container = scopeFilescope();
      return scope->container;
    }
    context = outer;
  }
  std::unique_ptr<EvalScope> made = newScope(context);
  if (!made) {
    evalError() = errInternal;
    return nullptr;
  }
  // Done before the record is linked: on failure it is simply released and SCOPE still has no
  // container.
  if (noteMemberFunction(*made) != 0) {
    evalError() = errInternal;
    return nullptr;
  }
  EvalScope *container = made.get();
  scope->container = container;
  addScopeToChain(std::move(made));
  // Looked up from the inner scope but kept with the function, so "this" is found again when a
  // search reaches the function's record.
  if (container->isMemberFunction != 0 && container->isStatic == 0)
    adoptThis(*scope, *container);
  traceVerbose("container for scope %8.8lx is %8.8lx\n", address(scope), address(container));
  traceVerbose("--------------\n");
  return container;
}

// Searches the chain from the newest record. Null means that no record has been made for the class
// yet, which is not an error.
EvalScope *findScopeForClass(DbgTypeId type) {
  for (EvalScope *s = scopeState().chain.get(); s != nullptr; s = s->nextInChain.get())
    if (isSet(s->classTypeId) && sameType(s->classTypeId, type))
      return s;
  return nullptr;
}

namespace {

// The scope chain of TYPE, LINKS into a chain of typedefs and enclosing classes.
EvalScope *classScopeChain(DbgTypeId type, int links) {
  trace("BuildUpClassScopeChain*******\n");
  if (links > kTypeChainLinks) {
    evalError() = errInternal; // a class that encloses itself
    return nullptr;
  }
  const void *entry = nullptr;
  const uint16_t code = DbgExprGetTypeEntry(evalState().currentContext, type, &entry);
  if (code != 0 || entry == nullptr) {
    // The engine's own code is passed on as the error; errInternal stands in when it reported
    // success but gave no entry.
    evalError() = code != 0 ? static_cast<uint32_t>(code) : static_cast<uint32_t>(errInternal);
    return nullptr;
  }
  EvalScope *found = nullptr;
  switch (entryKind(entry)) {
  case type_class_type: {
    const char *name = static_cast<const Class_Type *>(entry)->name;
    // An existing record is reused, which keeps one scope a class. Otherwise the name is searched
    // outward from the current scope and accepted only with this very type. An unnamed class
    // without a record gives null with no error set.
    found = findScopeForClass(type);
    if (found == nullptr && name != nullptr) {
      CxSymbol *symbol = symFindTypeInScopes(name, evalState().currentScope, type);
      if (symbol != nullptr && evalError() == 0)
        found = symbol->scope;
    }
    break;
  }
  case type_nested_type: {
    const auto *def = static_cast<const Nested_Type *>(entry);
    found = findScopeForClass(def->member_type);
    if (found != nullptr)
      break;
    // The enclosing class comes first because the nested one is then looked up by name among its
    // types. For A::B the scope of A is found or made, then "B" is searched in it.
    EvalScope *outer = classScopeChain(def->enclosing_type, links + 1);
    if (outer == nullptr) {
      if (evalError() == 0)
        evalError() = errInternal;
      trace("err2\n");
      return nullptr;
    }
    const void *cls = nullptr;
    if (DbgExprGetTypeEntry(evalState().currentContext, def->member_type, &cls) != 0 ||
        cls == nullptr || entryKind(cls) != type_class_type) {
      if (evalError() == 0)
        evalError() = errInternal;
      trace("err3\n");
      return nullptr;
    }
    if (const char *name = static_cast<const Class_Type *>(cls)->name)
      if (CxSymbol *symbol = symFindType(name, outer))
        found = symbol->scope;
    break;
  }
  case type_user_type:
    // A typedef has no scope of its own: the scope of its target answers, and the step counts
    // toward the link limit.
    return classScopeChain(static_cast<const User_Type *>(entry)->target_type, links + 1);
  default:
    evalError() = errInternal;
    trace("err6\n");
    return nullptr;
  }
  trace("completed*************\n");
  return found;
}

} // namespace

EvalScope *BuildUpClassScopeChain(DbgTypeId type) { return classScopeChain(type, 0); }

int scopeIsMemberFunc(EvalScope *scope) {
  if (!usable("scopeIsMemberFunc", scope))
    return 0;
  // A static member function answers no, as it has no object to reach members through.
  return answer("scopeIsMemberFunc", scope, scope->isMemberFunction != 0 && scope->isStatic == 0,
                "   ");
}

int scopeIsClass(EvalScope *scope) {
  if (!usable("scopeIsClass", scope))
    return 0;
  return answer("scopeIsClass", scope, isSet(scope->classTypeId));
}

int scopeIsBlock(EvalScope *scope) {
  if (!usable("scopeIsBlock", scope))
    return 0;
  // Compares with the stored file scope and so makes no record. Until that scope is known, a
  // record without a class answers yes.
  return answer("scopeIsBlock", scope,
                !isSet(scope->classTypeId) && scope != evalState().fileScope);
}

int scopeIsFile(EvalScope *scope) {
  // Both error paths answer 1: the walk outward stops there.
  if (!usable("scopeIsFile", scope))
    return 1;
  // May make the file-scope record. The answer rests on pointer identity, not on equal contexts.
  return answer("scopeIsFile", scope, scope == scopeFilescope());
}

const char *scopeClassName(EvalScope *scope) {
  if (!usable("scopeClassName", scope))
    return nullptr;
  trace("scopeClassName");
  traceVerbose("   scope %8.8lx ", address(scope));
  // The text belongs to the scope record and is made once; a returned pointer lasts as long as
  // that record.
  if (scope->className) {
    traceVerbose(" %s ", scope->className.get());
    trace("\n");
    return scope->className.get();
  }
  if (!isSet(scope->classTypeId)) {
    trace("\n");
    return nullptr;
  }
  DbgTypeId resolved;
  const void *entry = resolveTypeIdOut(&resolved, scope->context, scope->classTypeId);
  std::string name;
  if (entry != nullptr && entryKind(entry) == type_class_type &&
      static_cast<const Class_Type *>(entry)->name != nullptr)
    name = static_cast<const Class_Type *>(entry)->name;
  else if (entry != nullptr && entryKind(entry) == type_structure &&
           static_cast<const Structure_Type *>(entry)->name != nullptr)
    name = static_cast<const Structure_Type *>(entry)->name;
  // An unnamed class is given a name made from its resolved type id, so it can still be told
  // apart.
  if (name.empty())
    name = indexTypeName(resolved);
  if (name.empty()) {
    trace("\n");
    return nullptr;
  }
  scope->className.reset(new (std::nothrow) char[name.size() + 1]);
  if (!scope->className) {
    evalError() = errInternal;
    return nullptr;
  }
  std::memcpy(scope->className.get(), name.c_str(), name.size() + 1);
  traceVerbose(" %s ", scope->className.get());
  trace("\n");
  return scope->className.get();
}

// Takes ownership and puts the record at the head. The object itself does not move, so a plain
// pointer taken before the call stays valid until the chain is freed. The trace comes first
// because SCOPE is empty after the move.
void addScopeToChain(std::unique_ptr<EvalScope> scope) {
  if (!scope)
    return;
  traceVerbose("scope %8.8lx ", address(scope.get()));
  traceVerbose("contain %8.8lx ", address(scope->container));
  traceVerbose("CTI.T %5.5u ",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(scope->classTypeId.table)));
  traceVerbose("CTI.I %5.5u ", scope->classTypeId.index);
  traceVerbose("Static %1.1u ", scope->isStatic);
  traceVerbose("context %8.8lx", address(scope->context));
  traceVerbose("\n");
  ScopeState &state = scopeState();
  scope->nextInChain = std::move(state.chain);
  state.chain = std::move(scope);
  evalState().scopeChain = state.chain.get();
}

void freeScopeChain() {
  trace("Freeing SCOPE Chain\n");
  ScopeState &state = scopeState();
  state.madeTexts.clear();
  // Unlinked one by one: a long chain is not freed by recursion, nor a long symbol chain.
  while (state.chain) {
    // The head is detached from its successor before it is destroyed at the end of the pass, so
    // its destructor has no further records to follow.
    std::unique_ptr<EvalScope> head = std::move(state.chain);
    state.chain = std::move(head->nextInChain);
    for (auto *list : {&head->symbols, &head->types})
      while (*list) {
        std::unique_ptr<CxSymbol> s = std::move(*list);
        *list = std::move(s->next);
      }
  }
  // Symbols found while caching was off belong to no scope record and have to be released
  // separately.
  while (state.uncached) {
    std::unique_ptr<CxSymbol> s = std::move(state.uncached);
    state.uncached = std::move(s->next);
  }
  trace("Done Freeing SCOPE Chain\n");
}

} // namespace orx::cx
