// The evaluator's scope records, which mirror the engine's contexts for the front end, and the
// symbols the symbol search caches in them.
#pragma once

#include "eval/eval_state.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orx::cx {

struct EvalScope;

// One direct base of a class: its scope, its offset in the object (for a virtual base: the
// offset of the virtual-base pointer member, or for one found through the object's virtual
// table the distance before where the table pointer points) and whether it is virtual (bit 0;
// bit 2 through the table).
struct CxBaseClass {
  EvalScope *scope = nullptr;
  uint32_t offset = 0;
  uint32_t isVirtual = 0;
};

// What the search knows of a class: flags 1 a structure (2 added for a union), 4 a class, 16 added
// for an object-model class; its size and its direct bases, the last in the entry first.
struct CxClassInfo {
  uint32_t flags = 0;
  DbgTypeId classType;
  uint32_t size = 0;
  std::vector<CxBaseClass> bases;
  // Only declared: the entry has neither a member list nor a size (a forward reference).
  bool incomplete = false;
};

// The layout facts of a symbol: its type's size, its offset in its class, bit 0 a static member.
struct CxSymbolInfo {
  uint32_t size = 0;
  uint32_t offset = 0;
  uint32_t flags = 0;
};

// An enumeration's size and flags (bit 0 signed, bit 1 defined, bit 2 its underlying type is a
// built-in integer type, whose sign bit 0 gives).
struct CxEnumInfo {
  uint16_t size = 0;
  uint16_t flags = 0;
};

// A symbol found in the debuggee.
struct CxSymbol {
  std::string name;
  // The name the engine knows it by, where that is not NAME: a name found in a namespace
  // ("zoo::small" for small).
  std::string engineName;
  std::string typeText;
  DbgTypeId typeId;
  DbgTypeId memberId;   // the member's entry for a class member
  DbgTypeId declTypeId; // the type a type-name symbol declares
  EvalScope *scope = nullptr;
  // 1 storage, 2 register, 3 constant, 4 a place the stop says (storage, a
  // register, a value or none, as the frame that holds it stands)
  uint32_t locKind = 0;
  const void *registerDesc = nullptr;
  uint32_t address = 0;
  std::vector<unsigned char> constant; // the bytes of a constant
  uint32_t isStaticMember = 0;
  uint32_t lastLocationWord = 0;
  uint32_t isType = 0;
  std::unique_ptr<CxSymbolInfo> info;
  std::unique_ptr<CxSymbol> next;
};

struct EvalScope {
  DbgContext context = nullptr;
  DbgTypeId classTypeId;
  EvalScope *container = nullptr;
  std::unique_ptr<EvalScope> nextInChain;
  std::unique_ptr<CxSymbol> symbols;
  std::unique_ptr<CxSymbol> types;
  uint32_t isMemberFunction = 0;
  uint32_t isStatic = 0;
  std::unique_ptr<char[]> className;
  // A namespace's scope: its qualified name; its names are the engine's with that name and "::"
  // before them, searched in CONTEXT, the file scope's.
  std::string namespaceName;
  CxClassInfo *classInfo = nullptr; // attached by the symbol search
  std::vector<std::unique_ptr<CxClassInfo>> auxList;
};

// The per-request scope state: the chain of records made (most recent first) and the starting
// record, which is not in the chain.
struct ScopeState {
  std::unique_ptr<EvalScope> start;
  std::unique_ptr<EvalScope> chain;
  std::unique_ptr<CxSymbol> uncached; // symbols found while caching was off
  // The debug type each pointer or array type text handed to the front end was made from (also
  // under the text without its scope marks): the text alone keeps no pointer target, and no
  // element type the front end declared by its tag.
  std::map<std::string, DbgTypeId, std::less<>> madeTexts;
};
ScopeState &scopeState();

// Resets the request's state and makes the starting scope of CONTEXT: 0, or 99.
uint16_t makeStartScope(DbgContext context, EvalScope **out);
EvalScope *scopeFilescope();
EvalScope *scopeContainer(EvalScope *scope);
EvalScope *findScopeForClass(DbgTypeId type);
// The scope of the class TYPE names, made with the scopes of the classes around it.
EvalScope *BuildUpClassScopeChain(DbgTypeId type);
int scopeIsMemberFunc(EvalScope *scope);
int scopeIsClass(EvalScope *scope);
int scopeIsBlock(EvalScope *scope);
int scopeIsFile(EvalScope *scope);
const char *scopeClassName(EvalScope *scope);
void addScopeToChain(std::unique_ptr<EvalScope> scope);
// Frees every record of the chain with what the records own.
void freeScopeChain();

// Symbol search: names of the debuggee's variables and types in a scope, cached there.
CxSymbol *symFindVar(const char *name, EvalScope *scope);
CxSymbol *symFindType(const char *name, EvalScope *scope);
// The first type name NAME of type TYPE from SCOPE outwards to the file scope.
CxSymbol *symFindTypeInScopes(const char *name, EvalScope *scope, DbgTypeId type);
CxSymbolInfo *symInfo(CxSymbol *symbol);
// Whether a type-name symbol names a namespace, which the front end takes as a class whose
// names are all static.
bool symIsNamespace(const CxSymbol *symbol);
CxEnumInfo *typeEnumInfo(CxSymbol *symbol);
// The class information of the class scope SCOPE, made on first use; null when it has none.
CxClassInfo *typeClassInfo(EvalScope *scope);
// Makes a type name known at file scope: 0, or 1 when memory runs out.
uint16_t declareFileType(const char *name, const char *typeText, DbgTypeId type);
// The same for a class or structure, which gets its class scope for its members.
uint16_t declareFileClass(const char *name, const char *typeText, DbgTypeId type);
// While off, found symbols are not cached (and type names get no type text); the caller owns
// what it is given then.
bool &cacheFoundSymbols();

} // namespace orx::cx
