// The value-stack steps the front end's nodes generate, carried out by the evaluator's load and
// operator steps over the debuggee.
#pragma once

#include "eval/eval_scope.h"
#include "fe/fe_eval_steps.h"

namespace orx::cx {

// The symbol the symbol search made for a front-end declaration; null when it made none.
CxSymbol *symbolForDecl(const fe::FeDecl &decl);

class EvalSteps : public fe::FeEvalSteps {
public:
  void genObjectAddress(const fe::FeDecl &decl) override;
  void genConvert(fe::FeType *type) override;
  void genLoadIndirect(uint32_t flags, fe::FeType *type) override;
  void genLoadIntegralConstant(uint32_t low, uint32_t high, fe::FeType *type,
                               uint32_t size) override;
  void genLoadFloatingConstant(long double value, fe::FeType *type) override;
  // FIELD_LAYOUT: the width in the low byte, the bit offset in the next; bit 24 marks an
  // unsigned field.
  void genLoadMember(uint32_t offset, uint32_t fieldLayout) override;
  void genPointerAdd() override;
  void GenIndex(uint32_t amount) override;
  void genComplement() override;
  void genNegate() override;
  void genNot() override;
  void genIncrement() override;
  void genDecrement() override;
  void genDupValue() override;
  void genLoadNull() override;
  void genEqual() override;
  void genBinaryOperator(uint8_t kind, fe::FeType *type) override;
  // An operator record tells a compiler a volatile read must stay; evaluation has no output
  // to keep it in, and the read itself was already a load.
  void genOperatorRecord(uint8_t) override {}
  bool valueOnStackIsZero() override;
  void genStringLiteral(std::string_view data, bool wide) override;
  // Neither a segmented address nor a member-pointer record is evaluated: not supported.
  void genColon() override;
  void genUnsupported() override;
  // A register variable has no address: the declaration's value is loaded where it lives.
  void genLoadDecl(const fe::FeDecl &decl, fe::FeType *type) override;
};

// Makes the evaluator's steps the ones the front end's nodes use.
void installEvalSteps();
// Makes the symbol search the one the front end's name lookup asks.
void installSymbolServices();

} // namespace orx::cx
