// Procedure references by text: the item, the invocation text and the result.
#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_run_fixture.hpp"
#include "macro_text.h"
#include "macro_values.h"

#include <gtest/gtest.h>

namespace {

using pp::macro::load;
using pp::macro::test::MacroRunFixture;
using pp::macro::test::statementCompilerFake;

class ProcedureReference : public MacroRunFixture {
protected:
  void SetUp() override {
    MacroRunFixture::SetUp();
    driverSetUp();
    state_.item_buffer = item_;
  }
  VALUE_DESCRIPTOR characterTemporary(const std::string &text) {
    int32_t t = 0;
    ZAMKUTMP(1, &t);
    MOVE_REQUEST move{};
    move.options = MO_ADDRESS;
    move.source_address = reinterpret_cast<const uint8_t *>(text.data());
    move.source_length = static_cast<int32_t>(text.size());
    move.target = t;
    ZAMKUCTV(&move);
    return {t, VD_CHARACTER | VD_TEMPORARY};
  }
  // Emits the item for P(arguments) and runs it; answers the invocation text.
  std::string run(const std::vector<VALUE_DESCRIPTOR> &arguments, int32_t *result_word = nullptr) {
    state_.reference_name = "P";
    state_.reference_name_length = 1;
    state_.reference_arguments = arguments.data();
    ZAMKUTRY(static_cast<int32_t>(arguments.size()), 1);
    // The cursor writes and reads: keep the writing position across the run.
    const TABLE_ANCHOR writing = state_.cursor;
    const int16_t code = state_.cursor.table;
    const int32_t used = load<int16_t>(ZAMKUTR(code, TT_USED));
    const int32_t length = 22 + 1 + 5 * static_cast<int32_t>(arguments.size());
    state_.cursor.table = code;
    state_.cursor.offset = used - length;
    state_.cursor.address = ZAMKUTR(code, used - length);
    EXPECT_EQ(state_.cursor.address[0], OP_PROCREF);
    EXPECT_EQ(load<int16_t>(state_.cursor.address + 1), length);
    for (int k = 16; k < 23; ++k)
      EXPECT_EQ(state_.cursor.address[k], 0) << k;
    if (result_word)
      *result_word = state_.reference_result_word;
    ZAMKUTRY(0, 2);
    state_.cursor.table = writing.table;
    state_.cursor.offset = writing.offset;
    state_.cursor.address = ZAMKUTR(writing.table, writing.offset);
    return statementCompilerFake().invocations.back();
  }
  uint8_t item_[512] = {};
};

TEST_F(ProcedureReference, InvocationTexts) {
  EXPECT_EQ(run({characterTemporary("X"), characterTemporary("Y'Z")}), "?P('X','Y''Z'); ");
  EXPECT_EQ(statementCompilerFake().lead_lengths.back(), 2);
  EXPECT_EQ(run({}), "?P; ");
  EXPECT_EQ(statementCompilerFake().lead_lengths.back(), -1);
  EXPECT_EQ(run({{5, VD_FIXED | VD_IMMEDIATE}}), "?P('       5'); ");
  state_.language_mode = 1;
  state_.fixed_decimal = 0;
  EXPECT_EQ(run({characterTemporary("X"), {5, VD_FIXED | VD_IMMEDIATE}}), "?P(X,5); ");
  state_.language_mode = 0;
  EXPECT_TRUE(statementCompilerFake().messages.empty());
}

TEST_F(ProcedureReference, UnsetArgumentBecomesEmpty) {
  int32_t t = 0;
  ZAMKUTMP(1, &t);
  *ZAMKUTR(state_.activation_storage, t - 2) = UNSET_MARK;
  EXPECT_EQ(run({{t, VD_FIXED | VD_TEMPORARY}}), "?P(); ");
  ASSERT_EQ(statementCompilerFake().messages.size(), 1u);
  EXPECT_EQ(statementCompilerFake().messages[0].number, 8654);
  EXPECT_EQ(statementCompilerFake().messages[0].inserts, std::vector<std::string>{"P"});
}

TEST_F(ProcedureReference, ResultsReachTheResultOperand) {
  statementCompilerFake().next_fixed = true;
  statementCompilerFake().next_value = 42;
  int32_t result = 0;
  run({}, &result);
  MOVE_REQUEST back{};
  back.options = MO_OWN_TABLE;
  back.source_kind = MS_VARIABLE;
  back.source = result;
  ZAMKUCTT(&back);
  ASSERT_EQ(back.count, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(ZAMKUTR(static_cast<int16_t>(back.target), 0)), 8),
            "      42");
  ZAMKUFLB(static_cast<int16_t>(back.target));

  statementCompilerFake().next_fixed = false;
  statementCompilerFake().next_text = "ANSWER TEXT";
  run({}, &result);
  const int16_t answered = statementCompilerFake().last_result_table;
  ASSERT_NE(answered, 0);
  EXPECT_EQ(pp::macro::tableEntry(answered).block, nullptr); // freed after the copy
  back.source = result;
  ZAMKUCTT(&back);
  ASSERT_EQ(back.count, 11);
  EXPECT_EQ(
      std::string(reinterpret_cast<char *>(ZAMKUTR(static_cast<int16_t>(back.target), 0)), 11),
      "ANSWER TEXT");
  ZAMKUFLB(static_cast<int16_t>(back.target));
}

} // namespace
