// Calls into the evaluator's symbol search.
#include "fe/fe_symbol_source.h"

namespace orx::fe {

// Holds the hooks that the functions below call. It is built on the first call, and callers
// install hooks through the reference.
FeSymbolServices &feSymbolServices() {
  static FeSymbolServices s;
  return s;
}

// Null until a caller stores a node through the reference.
FeSymbolNode *&feGlobalSymbolSource() {
  static FeSymbolNode *node = nullptr;
  return node;
}

// Without a hook the answer is null, the same as for a name not found. The node is passed on
// unchecked, null included.
FeSymbol *symFindVar(const char *spelling, FeSymbolNode *node) {
  const auto &f = feSymbolServices().findVar;
  return f ? f(spelling, node) : nullptr;
}

FeSymbol *symFindType(const char *spelling, FeSymbolNode *node) {
  const auto &f = feSymbolServices().findType;
  return f ? f(spelling, node) : nullptr;
}

// A missing hook gives an empty text, not null; the symbol goes to the hook unchecked.
const char *symName(FeSymbol *symbol) {
  const auto &f = feSymbolServices().name;
  return f ? f(symbol) : "";
}

const char *symType(FeSymbol *symbol) {
  const auto &f = feSymbolServices().type;
  return f ? f(symbol) : "";
}

FeMemberLocation symMemberLocation(FeSymbol *symbol, FeSymbolNode *node) {
  const auto &f = feSymbolServices().memberLocation;
  return f ? f(symbol, node) : FeMemberLocation{};
}

// From here on a null symbol or node never reaches the hook: the caller gets the neutral answer,
// as if no hook were installed.
int symTypeKind(FeSymbol *symbol) {
  const auto &f = feSymbolServices().typeKind;
  return f && symbol ? f(symbol) : kFeSymOther;
}

FeClassSummary typeClassInfo(FeSymbol *symbol) {
  const auto &f = feSymbolServices().classInfo;
  return f && symbol ? f(symbol) : FeClassSummary{};
}

FeEnumSummary typeEnumInfo(FeSymbol *symbol) {
  const auto &f = feSymbolServices().enumInfo;
  return f && symbol ? f(symbol) : FeEnumSummary{};
}

FeSymbolNode *scopeClass(FeSymbol *symbol) {
  const auto &f = feSymbolServices().classScope;
  return f && symbol ? f(symbol) : nullptr;
}

// An empty list can mean no members, no node or no hook.
std::vector<FeSymbol *> symMemberList(FeSymbolNode *node) {
  const auto &f = feSymbolServices().memberList;
  return f && node ? f(node) : std::vector<FeSymbol *>{};
}

} // namespace orx::fe
