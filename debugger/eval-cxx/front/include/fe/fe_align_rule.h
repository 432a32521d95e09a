// Alignment-rule records: the stack that the alignment option and pragma build and that class
// layout consults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orx::fe {

struct FeAlignRule {
  FeAlignRule *next = nullptr;     // the record below
  uint8_t kind = 0;                // 1-22
  std::optional<std::string> name; // the name the rule was pushed under
  uint16_t firstSize = 0;
  uint16_t secondSize = 0;
  uint16_t thirdSize = 0;
  uint16_t fourthSize = 0;
  uint32_t enabled = 1;
  uint8_t flags = 0;
  uint32_t word = 0;
};

// Operations of feAlignRuleOp beyond the kinds 1-22, which push a record of that kind.
enum : int {
  kFeAlignPushDefault = 23, // a default-kind record over the driver's stack top
  kFeAlignSave = 24,        // a named copy of the top record directly below it
  kFeAlignPop = 25,
  kFeAlignPopTo = 26,  // down to the record of the name, whose name is cleared
  kFeAlignPopAll = 27, // all but the bottom record
};

// The driver's current stack top.
FeAlignRule *&feAlignRuleTop();
// Applies OPERATION to the stack at TOP (NAME: the rule's name, or null); answers the new top,
// null for an unknown operation.
FeAlignRule *feAlignRuleOp(int operation, FeAlignRule *top, const char *name);
// Frees every record of the stack at TOP.
void feAlignRuleFree(FeAlignRule *top);

} // namespace orx::fe
