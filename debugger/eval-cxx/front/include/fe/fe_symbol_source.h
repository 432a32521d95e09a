// The debuggee's symbols as the evaluator answers for them: names without a binding are looked
// up here and declared on demand.
#pragma once

#include <cstdint>
#include <functional>

namespace orx::fe {

// Opaque records of the evaluator's symbol search.
struct FeSymbol;
struct FeSymbolNode;

// Where a member lies: the second word is its offset, the third has bit 0 set for a static one.
struct FeMemberLocation {
  uint32_t word0 = 0;
  uint32_t offset = 0;
  uint32_t flags = 0;
};

struct FeSymbolServices {
  std::function<FeSymbol *(const char *spelling, FeSymbolNode *node)> findVar;
  std::function<FeSymbol *(const char *spelling, FeSymbolNode *node)> findType;
  std::function<const char *(FeSymbol *symbol)> name;
  // The symbol's encoded type text.
  std::function<const char *(FeSymbol *symbol)> type;
  std::function<FeMemberLocation(FeSymbol *symbol, FeSymbolNode *node)> memberLocation;
};
FeSymbolServices &feSymbolServices();

// The symbol source of the file level (the program's outermost scope); null when no program is
// being debugged.
FeSymbolNode *&feGlobalSymbolSource();

FeSymbol *symFindVar(const char *spelling, FeSymbolNode *node);
FeSymbol *symFindType(const char *spelling, FeSymbolNode *node);
const char *symName(FeSymbol *symbol);
const char *symType(FeSymbol *symbol);
FeMemberLocation symMemberLocation(FeSymbol *symbol, FeSymbolNode *node);

} // namespace orx::fe
