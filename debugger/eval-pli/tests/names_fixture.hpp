// A PL/I procedure written by tools/plisym from declarations, installed in
// the fake engine, and the expression entries over it.
#pragma once

#include "eval_fixture.hpp"
#include "expression_entries.hpp"
#include "plisym_program.hpp"

#include <algorithm>
#include <memory>
#include <string>

using namespace plieval;

class Names : public EvalFixture {
protected:
  // option8: the compilation unit's options (0x20 binary rules, 0x80 EBCDIC).
  void load(const std::string &declarations, uint8_t option8 = 0x20) {
    program_ = std::make_unique<plisym::Program>(declarations);
    engine_.stack = {{kInner, 0x00120000, 0x0011F000}};
    plisym::RuntimeImage image;
    image.option8 = option8;
    image.option10 = 31;
    plisym::Table classes{};
    classes['|'] = 1;
    classes['^'] = 2;
    image.classes = classes;
    for (auto &segment : program_->layout(image))
      engine_.map(segment.address, segment.bytes);
    engine_.symbol("_SFI", image.sfi_offset, {kInner});
  }
  void poke(const std::string &name, const plisym::Bytes &bytes, uint32_t offset = 0) {
    ASSERT_TRUE(engine_.poke(program_->symbol(name).data + offset, bytes)) << name;
  }
  void TearDown() override {
    releaseResult();
    EvalFixture::TearDown();
  }
  // The code of DBGEVALUATEEXPR, and the operand of the result. The operand
  // points into the result, which is kept until the next evaluation.
  uint16_t evaluate(const std::string &text, EXP_OPERAND *copy = nullptr) {
    releaseResult();
    ExprIntRep rep = nullptr;
    if (DBGBUILDEXPRINTREP(text.c_str(), kInner, 0, 0, &rep) != 0)
      return 1;
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    const uint16_t code = DBGEVALUATEEXPR(rep, kInner, &result, &message);
    if (code == 32) {
      if (copy != nullptr)
        *copy = *resultOf(result)->operand;
      kept_ = result;
    }
    DBGFREEEXPRINTREP(rep);
    return code;
  }
  void releaseResult() {
    if (kept_ != nullptr)
      DBGFREEEVALRESULTINFO(kept_);
    kept_ = nullptr;
  }
  // The code of DBGTESTEXPR, and the failure number when there is one (0: none expected).
  struct TestCase {
    const char *text;
    uint16_t code;
    int failure;
  };
  template <size_t N> void expectTests(const TestCase (&cases)[N]) {
    for (const auto &c : cases) {
      clearMessageLog();
      EXPECT_EQ(test(c.text), c.code) << c.text;
      if (c.failure != 0) {
        EXPECT_FAILURE(c.failure) << c.text;
      }
    }
  }
  uint16_t test(const std::string &text) {
    ExprIntRep rep = nullptr;
    if (DBGBUILDEXPRINTREP(text.c_str(), kInner, 0, 0, &rep) != 0)
      return 1;
    const uint16_t code = DBGTESTEXPR(rep, kInner);
    DBGFREEEXPRINTREP(rep);
    return code;
  }
  std::unique_ptr<plisym::Program> program_;
  EvalResultInfo kept_ = nullptr;
};

class Formatting : public Names {
protected:
  // The text DBGFORMATTREEVALUE gives the value of text, or "code N".
  std::string format(const std::string &text, uint16_t representation = 0) {
    ExprIntRep rep = nullptr;
    if (DBGBUILDEXPRINTREP(text.c_str(), kInner, 0, 0, &rep) != 0)
      return "not built";
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    std::string out = "not evaluated";
    if (DBGEVALUATEEXPR(rep, kInner, &result, &message) == 32) {
      const char *value = nullptr;
      const uint16_t code = DBGFORMATTREEVALUE(nullptr, representation, result, &value);
      out = code == 38 ? std::string(value) : "code " + std::to_string(code);
      DBGFREEEVALRESULTINFO(result);
    }
    DBGFREEEXPRINTREP(rep);
    return out;
  }
  // The value's text without the list form's leading blanks.
  std::string number(const std::string &text) {
    const std::string s = format(text);
    return s.substr(std::min(s.find_first_not_of(' '), s.size()));
  }
};
