// Steps that record one word per step: "addr i", "const 8", "load i4", "neg", "add" ...
#pragma once

#include "fe/fe_decl.h"
#include "fe/fe_eval_steps.h"
#include "fe/fe_ident.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_type.h"

#include <cstdio>
#include <string>
#include <vector>

namespace orx::fe::testing {

// Replaces the current feEvalSteps() for as long as an instance lives and turns each step it
// overrides into one entry of words, in call order. Steps that record a type spell it through
// typeWord, and text() joins the entries so that a test can compare a whole sequence with one
// string. The destructor puts the earlier steps back, so nested recorders must be destroyed in the
// reverse order of their creation.
class RecordingSteps : public FeEvalSteps {
public:
  RecordingSteps() : previous_(feEvalSteps()) { feEvalSteps() = this; }
  ~RecordingSteps() override { feEvalSteps() = previous_; }
  RecordingSteps(const RecordingSteps &) = delete;
  RecordingSteps &operator=(const RecordingSteps &) = delete;

  // A value type as a letter (i signed, u unsigned, f floating, p pointer, o other) and its size.
  static std::string typeWord(FeType *t) {
    if (!t)
      return "?";
    // Qualifiers are dropped first, so a const int and a plain int give the same word.
    FeType *u = t->isQualified() ? t->unqualified() : t;
    char letter = 'o';
    if (u->kindWord & 0x7000)
      letter = 'f';
    else if (u->isPointer())
      letter = 'p';
    else if (u->kindWord & kFeKindIntegralMask)
      letter = u->isUnsignedType() ? 'u' : 'i';
    return letter + std::to_string(u->size());
  }
  // The words joined by blanks.
  std::string text() const {
    std::string out;
    for (const std::string &w : words)
      out += (out.empty() ? "" : " ") + w;
    return out;
  }

  void genObjectAddress(const FeDecl &decl) override {
    words.push_back(std::string("addr ") + (decl.ident ? decl.ident->text : "?"));
  }
  void genConvert(FeType *type) override { words.push_back("conv " + typeWord(type)); }
  // The unnamed first argument is not recorded, so loads that differ only in it read the same.
  void genLoadIndirect(uint32_t, FeType *type) override {
    words.push_back("load " + typeWord(type));
  }
  void genLoadIntegralConstant(uint32_t low, uint32_t high, FeType *, uint32_t) override {
    // The halves are joined as unsigned and then read as signed: low and high both 0xffffffff give
    // "const -1". Widening high first is needed, since shifting a 32-bit value by 32 is undefined.
    const auto v = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
    words.push_back("const " + std::to_string(v));
  }
  void genLoadFloatingConstant(long double value, FeType *) override {
    char buf[48];
    std::snprintf(buf, sizeof buf, "fconst %Lg", value);
    words.push_back(buf);
  }
  void genLoadMember(uint32_t offset, uint32_t layout) override {
    words.push_back("field " + std::to_string(offset) + " " + std::to_string(layout));
  }
  void genPointerAdd() override { words.push_back("padd"); }
  void GenIndex(uint32_t amount) override { words.push_back("index " + std::to_string(amount)); }
  void genComplement() override { words.push_back("compl"); }
  void genNegate() override { words.push_back("neg"); }
  void genNot() override { words.push_back("not"); }
  void genIncrement() override { words.push_back("inc"); }
  void genDecrement() override { words.push_back("dec"); }
  void genDupValue() override { words.push_back("dup"); }
  void genLoadNull() override { words.push_back("null"); }
  void genEqual() override { words.push_back("eq"); }
  void genBinaryOperator(uint8_t kind, FeType *) override {
    // Indexed by kind: 16 gives "add" and 20 gives "rem". Kinds 0 to 4 give an empty word, and 21
    // falls past the end and gives "op21".
    static const char *const names[] = {"",    "",    "",    "",    "",    "and", "or",
                                        "xor", "ne",  "eq",  "lt",  "le",  "gt",  "ge",
                                        "shl", "shr", "add", "sub", "mul", "div", "rem"};
    words.push_back(kind < std::size(names) ? names[kind] : "op" + std::to_string(kind));
  }

  FeIlObject *feIlObjectOf(const FeOperandDesc &desc) override {
    // The base class finds the object and its answer is returned unchanged; a null anywhere on the
    // way to the name gives "?".
    FeIlObject *o = FeEvalSteps::feIlObjectOf(desc);
    words.push_back(std::string("object ") +
                    (o && o->decl && o->decl->ident ? o->decl->ident->text : "?"));
    return o;
  }
  void genOperatorRecord(uint8_t op) override { words.push_back("op " + std::to_string(op)); }
  void genColon() override { words.push_back("colon"); }
  void genUnsupported() override { words.push_back("unsupported"); }

  std::vector<std::string> words;

private:
  FeEvalSteps *previous_;
};

} // namespace orx::fe::testing
