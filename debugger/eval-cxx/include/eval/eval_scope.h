// The evaluator's scope records, which mirror the engine's contexts for the front end, and the
// symbols the symbol search caches in them.
#pragma once

#include "eval/eval_state.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orx::cx {

// What the search knows of a class: flag 4 a class with class information, 16 an object-model
// class; its identity.
struct CxClassInfo {
  uint32_t flags = 0;
  DbgTypeId classType;
};

// A symbol found in the debuggee.
struct CxSymbol {
  std::string name;
  std::string typeText;
  DbgTypeId typeId;
  DbgTypeId memberId;   // the member's entry for a class member
  DbgTypeId declTypeId; // the type a type-name symbol declares
  EvalScope *scope = nullptr;
  uint32_t locKind = 0; // 1 storage, 2 register, 3 constant
  const void *registerDesc = nullptr;
  uint32_t address = 0;
  std::vector<unsigned char> constant; // the bytes of a constant
  uint32_t isStaticMember = 0;
  uint32_t lastLocationWord = 0;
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
  CxClassInfo *classInfo = nullptr; // attached by the symbol search
  std::vector<std::unique_ptr<CxClassInfo>> auxList;
};

// The per-request scope state: the chain of records made (most recent first) and the starting
// record, which is not in the chain.
struct ScopeState {
  std::unique_ptr<EvalScope> start;
  std::unique_ptr<EvalScope> chain;
};
ScopeState &scopeState();

// Resets the request's state and makes the starting scope of CONTEXT: 0, or 99.
uint16_t makeStartScope(DbgContext context, EvalScope **out);
EvalScope *scopeFilescope();
EvalScope *scopeContainer(EvalScope *scope);
EvalScope *findScopeForClass(DbgTypeId type);
int scopeIsMemberFunc(EvalScope *scope);
int scopeIsClass(EvalScope *scope);
int scopeIsBlock(EvalScope *scope);
int scopeIsFile(EvalScope *scope);
const char *scopeClassName(EvalScope *scope);
void addScopeToChain(std::unique_ptr<EvalScope> scope);
// Frees every record of the chain with what the records own.
void freeScopeChain();

} // namespace orx::cx
