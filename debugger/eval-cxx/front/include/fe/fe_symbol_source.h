// The debuggee's symbols as the evaluator answers for them: names without a binding are looked
// up here and declared on demand.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace orx::fe {

// Opaque records of the evaluator's symbol search.
struct FeSymbol;
struct FeSymbolNode;

// Where a member lies: the second word is its offset, the third has bit 0 set for a static one.
struct FeMemberLocation {
  uint32_t word0 = 0;
  uint32_t offset = 0;
  uint32_t flags = 0;
  // A bit field: its width (-1 for other members), its first bit in the unit at OFFSET and
  // whether its value is unsigned.
  int32_t bitWidth = -1;
  uint32_t bitOffset = 0;
  bool bitUnsigned = false;
};

// What the debug information says of a class: its direct bases (flags bit 0 virtual, bit 2
// found through the object's virtual table, OFFSET bytes before where its pointer points), its size
// and its flags (bit 0 struct, bit 2 class, bit 3 a layout flag).
struct FeBaseSummary {
  FeSymbol *base = nullptr;
  uint32_t offset = 0;
  uint32_t flags = 0;
};
struct FeClassSummary {
  std::vector<FeBaseSummary> bases;
  uint32_t size = 0;
  uint32_t flags = 0;
  // The records declare the class but give no definition of it (neither members nor a size).
  bool incomplete = false;
};
// Of an enumeration: its size code (1, 2 or 4 bytes) and flags (bit 0 signed, bit 1 valid, bit 2
// the records name its underlying type, of that size and sign, in which its values compute).
struct FeEnumSummary {
  int16_t sizeCode = 0;
  uint32_t flags = 0;
};
// What a type symbol names.
enum : int { kFeSymOther = 0, kFeSymClass = 1, kFeSymEnum = 2 };

struct FeSymbolServices {
  std::function<FeSymbol *(const char *spelling, FeSymbolNode *node)> findVar;
  std::function<FeSymbol *(const char *spelling, FeSymbolNode *node)> findType;
  std::function<const char *(FeSymbol *symbol)> name;
  // The symbol's encoded type text.
  std::function<const char *(FeSymbol *symbol)> type;
  std::function<FeMemberLocation(FeSymbol *symbol, FeSymbolNode *node)> memberLocation;
  std::function<int(FeSymbol *symbol)> typeKind;
  std::function<FeClassSummary(FeSymbol *symbol)> classInfo;
  std::function<FeEnumSummary(FeSymbol *symbol)> enumInfo;
  // The symbol tree of a class's members.
  std::function<FeSymbolNode *(FeSymbol *symbol)> classScope;
  // The members of a class's symbol tree, in the records' order. Without it a class's members
  // are known only by the names looked up.
  std::function<std::vector<FeSymbol *>(FeSymbolNode *node)> memberList;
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
int symTypeKind(FeSymbol *symbol);
FeClassSummary typeClassInfo(FeSymbol *symbol);
FeEnumSummary typeEnumInfo(FeSymbol *symbol);
FeSymbolNode *scopeClass(FeSymbol *symbol);
std::vector<FeSymbol *> symMemberList(FeSymbolNode *node);

} // namespace orx::fe
