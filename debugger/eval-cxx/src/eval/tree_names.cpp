// The display names of a tree's child expressions, and the representations each type class
// offers with their defaults.
#include "eval/debug_types.h"
#include "eval/entry_points.h"
#include "eval/tree_nodes.h"

#include <string>

namespace orx::cx {

namespace {

// Each entry's text stays valid until that entry is called again.
enum Buffer { memberFull, qualified, baseFull, elementFull, pointeeFull, parenthesized, typeName };
// The new text is complete before the slot is replaced, so an argument may point into the same
// slot: passing the earlier result "a.b" as the parent still yields "a.b.c".
const char *keep(Buffer which, std::string text) {
  static std::string buffers[7];
  buffers[which] = std::move(text);
  return buffers[which].c_str();
}

constexpr uint16_t kCharacters[] = {5, 2, 1};
constexpr uint16_t kFloating[] = {8, 1};
constexpr uint16_t kIntegers[] = {2, 1};
constexpr uint16_t kPointers[] = {9, 10};
constexpr uint16_t kCharPointers[] = {6, 9, 10};
constexpr uint16_t kArrays[] = {11, 9, 10};
constexpr uint16_t kCharArrays[] = {6, 11, 9, 10};
constexpr uint16_t kClassDisplay[] = {12, 13, 14, 15};

} // namespace

const uint16_t *representationList(uint32_t typeClass, uint32_t *count) {
  // Taking the array by reference keeps its length for std::size. The count is written
  // unconditionally, so callers must pass a valid pointer.
  const auto answer = [count](const auto &list) {
    *count = static_cast<uint32_t>(std::size(list));
    return static_cast<const uint16_t *>(list);
  };
  switch (typeClass) {
  case 1:
    return answer(kCharacters);
  case 2:
    return answer(kFloating);
  case 3:
    return answer(kIntegers);
  case 4:
    return answer(kPointers);
  case 5:
    return answer(kCharPointers);
  case 6:
    return answer(kArrays);
  case 7:
    return answer(kCharArrays);
  case 15:
    return answer(kClassDisplay);
  default:
    *count = 0;
    // Null goes with a count of 0, so loops over the list never touch it for an unknown class.
    return nullptr;
  }
}

uint16_t DbgQueryTypes(uint32_t *count, const uint32_t **typeCodes, uint32_t languageIndex) {
  // Class 15 has to stay last: languages other than index 2 get the same array with a count of 7,
  // which hides the final entry.
  static constexpr uint32_t kClasses[] = {1, 2, 3, 4, 5, 6, 7, 15};
  if (count != nullptr)
    *count = languageIndex == 2 ? 8 : 7;
  if (typeCodes != nullptr)
    *typeCodes = kClasses;
  return 50;
}

uint16_t DbgQueryTypeRepresentations(uint32_t typeCode, uint32_t *count,
                                     const uint32_t **representations) {
  // Four slots fit the longest lists above; a longer list needs a larger array here. The next call
  // overwrites the contents.
  static uint32_t wide[4];
  uint32_t n = 0;
  const uint16_t *list = representationList(typeCode, &n);
  for (uint32_t i = 0; i < n; ++i)
    wide[i] = list[i];
  if (count != nullptr)
    *count = n;
  if (representations != nullptr)
    *representations = n != 0 ? wide : nullptr;
  return n != 0 ? 52 : 53;
}

// The representation must be in the list of its class: class 4 with 10 is stored and returns 54,
// class 3 with 9 returns 55. An unknown class has an empty list, so it is refused before it can
// index defaultRep.
uint16_t setDefaultRepresentation(uint16_t typeClass, uint16_t representation) {
  uint32_t n = 0;
  const uint16_t *list = representationList(typeClass, &n);
  bool allowed = false;
  for (uint32_t i = 0; i < n; ++i)
    allowed = allowed || list[i] == representation;
  if (!allowed)
    return 55;
  EvalState &s = evalState();
  s.defaultRep[typeClass] = representation;
  // For classes the choice also sets two filters that DbgQueryClassInfo reads: 12 clears both, 13
  // drops bases, 14 drops class members and 15 drops both. A node already listed keeps its
  // records.
  if (typeClass == 15) {
    s.noBase = representation == 13 || representation == 15;
    s.noClass = representation == 14 || representation == 15;
  }
  return 54;
}

// The result is dropped, so a refused pair silently leaves the earlier default in force.
void DbgSetDefaultRep(uint16_t typeCode, uint16_t representation) {
  setDefaultRepresentation(typeCode, representation);
}

const char *DbgClassMemberFullName(TypeResultInfo, TreeNodeInfo, const char *parent,
                                   const char *element) {
  if (parent == nullptr || element == nullptr)
    return nullptr;
  return keep(memberFull, std::string(parent) + "." + element);
}

const char *DbgQualifiedMemberName(TypeResultInfo, TreeNodeInfo node, const char *parent,
                                   const char *member) {
  if (parent == nullptr || member == nullptr)
    return nullptr;
  // A static member's name is shown marked: the expression names the member alone.
  constexpr std::string_view mark = "static ";
  // With parent "C", the static member "static count" becomes "C.count". Testing the node first
  // keeps the names of other members uncut.
  if (node != nullptr && isSet(node->staticMember) && std::string_view(member).starts_with(mark))
    member += mark.size();
  return keep(qualified, std::string(parent) + "." + member);
}

const char *DbgBaseClassFullName(TypeResultInfo, TreeNodeInfo, const char *parent,
                                 const char *base) {
  if (parent == nullptr || base == nullptr)
    return nullptr;
  // Base "B" of "d" gives "((B &)d)". The outer parentheses let a member be appended, as in "((B
  // &)d).x", and apply to the cast object.
  return keep(baseFull, std::string("((") + base + " &)" + parent + ")");
}

const char *DbgArrayElementFullName(TypeResultInfo, TreeNodeInfo, const char *parent,
                                    uint32_t index) {
  if (parent == nullptr)
    return nullptr;
  // Element indexes count from 1, as in DbgQueryArrayElementInfo, while the expression counts from
  // 0: parent "a" with index 3 gives "a[2]".
  const long shown = static_cast<long>(index) - 1;
  return keep(elementFull, std::string(parent) + "[" + std::to_string(shown) + "]");
}

const char *DbgPointeeFullName(TypeResultInfo, TreeNodeInfo, const char *pointer) {
  if (pointer == nullptr)
    return nullptr;
  // No parentheses are added here. Since "." and "[]" bind tighter than "*", a name to be extended
  // goes through DbgParenthesize first, giving "(*p).x" instead of "*p.x".
  return keep(pointeeFull, std::string("*") + pointer);
}

const char *DbgParenthesize(const char *text) {
  if (text == nullptr)
    return nullptr;
  return keep(parenthesized, std::string("(") + text + ")");
}

// The engine passes a name (or none) beside the type; the type is named in the current context.
const char *DbgTypeName(const char *, DbgTypeId type) {
  std::string text;
  // On failure the slot is left alone, so the name from the last successful call survives.
  if (typeKindName(&text, evalState().currentContext, type) != 0)
    return nullptr;
  return keep(typeName, std::move(text));
}

} // namespace orx::cx
