// What the parser knows of where it is: its current scope and whether its current class context
// is marked.
#pragma once

namespace orx::fe {

class FeScope;
class FeType;

struct FeParserContext {
  FeScope *currentScope = nullptr;
  bool classContextMarked = false;
};
FeParserContext &feParserContext();

// The rank of converting FROM to TO; 0 when there is no conversion, 18 for an exact match.
int feConversionRank(FeType *from, FeType *to);

} // namespace orx::fe
