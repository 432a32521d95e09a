// Procedure references by text: the item, the invocation text and the result, with the name and
// arguments taken from the semantic stack.
#include "driver_run_fixture.hpp"
#include "interpreter_fake.hpp"
#include "macro_activation.h"
#include "macro_dictionary.h"
#include "macro_instruction.h"
#include "macro_procedures.h"
#include "macro_text.h"
#include "macro_values.h"
#include "semantic_stack.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using pp::macro::load;
using pp::macro::store;
using pp::macro::test::DriverRunFixture;
using pp::macro::test::interpreterFake;
using pp::macro::test::SemanticStack;

// Drives ZAMKUTRY in its three modes: 0 evaluates a reference at once, 1 compiles it into an item,
// and 2 runs the item at the cursor. A test pushes a reference and its argument values on the
// semantic stack. The interpreter is a fake that records each invocation text with the state it
// saw, and answers with the next_ fields set beforehand.
class ProcedureReference : public DriverRunFixture {
protected:
  void SetUp() override {
    // The fake is shared between tests, so recorded invocations and prepared answers of an earlier
    // test must be dropped here.
    interpreterFake() = pp::macro::test::InterpreterFake{};
    DriverRunFixture::SetUp();
    state_.item_buffer = item_;
    stack_ = std::make_unique<SemanticStack>();
  }
  STMT_COMPILER_STATE &compiler() { return state_.statement; }
  // Takes a temporary, moves the text into it by address, and describes it as a character
  // temporary ready to be pushed as an argument.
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
  // Has the value copied out into a table, which is freed here once the string is built. A count
  // of zero returns early, before any table is read or freed. The caller must not count on the
  // table afterwards.
  std::string textOf(VALUE_DESCRIPTOR value) {
    MOVE_REQUEST back{};
    back.options = MO_OWN_TABLE;
    back.source_kind = MS_VARIABLE;
    back.source = value.word;
    ZAMKUCTT(&back);
    if (back.count == 0)
      return {};
    const auto table = static_cast<int16_t>(back.target);
    std::string text(reinterpret_cast<char *>(ZAMKUTR(table, 0)), static_cast<size_t>(back.count));
    ZAMKUFLB(table);
    return text;
  }
  // The value entry the reference left at its own place; the stack must end right after it.
  VALUE_DESCRIPTOR valueLeftAt(int32_t reference, int16_t below) {
    const uint8_t *e = stack_->at(reference);
    EXPECT_EQ(load<int16_t>(e + SE_KIND), SE_VALUE);
    EXPECT_EQ(load<int16_t>(e + SE_LENGTH), 20);
    EXPECT_EQ(load<int16_t>(e + SE_BELOW), below);
    // stack_top is the offset just past the top entry, so a 20-byte value at the reference's place
    // puts it at reference + 20. Offset, length and address must agree.
    EXPECT_EQ(compiler().stack_top, reference + 20);
    EXPECT_EQ(compiler().stack_top_length, 20);
    EXPECT_EQ(compiler().stack_pointer, ZAMKUTR(stack_->table(), reference + 20));
    return {load<int32_t>(e + SV_VALUE), e[SV_KIND]};
  }
  // A table number counts as live while it has a block. Comparing two counts shows whether a call
  // left tables behind.
  int32_t liveTables() {
    int32_t live = 0;
    for (int32_t n = 1; n <= state_.table_count; ++n)
      live += pp::macro::tableEntry(static_cast<int16_t>(n)).block != nullptr;
    return live;
  }
  // Drops everything from the offset up. The three fields describe one position and have to change
  // together; below is the length of the entry that becomes the top.
  void popTo(int32_t offset, int16_t below) {
    compiler().stack_top = offset;
    compiler().stack_top_length = below;
    compiler().stack_pointer = ZAMKUTR(stack_->table(), offset);
  }
  // Compiles P(arguments) from the stack and runs the item; answers the invocation text.
  std::string run(const std::vector<VALUE_DESCRIPTOR> &arguments, int32_t *result_word = nullptr) {
    // Read before the reference is pushed, because it is the length of the entry the reference
    // will stand on.
    const int16_t below = compiler().stack_top_length;
    const int32_t reference = stack_->pushReference("P");
    for (const VALUE_DESCRIPTOR &argument : arguments)
      stack_->pushValue(argument);
    const auto count = static_cast<int32_t>(arguments.size());
    ZAMKUTRY(count, 1);
    const VALUE_DESCRIPTOR left = valueLeftAt(reference, below);
    EXPECT_EQ(left.flags, VD_CHARACTER | VD_TEMPORARY);
    popTo(reference, below);
    // The cursor writes and reads: keep the writing position across the run.
    const TABLE_ANCHOR writing = state_.cursor;
    const int16_t code = state_.cursor.table;
    // The item just compiled is the last one in the code table, so it begins its own length before
    // the used end.
    const int32_t used = load<int16_t>(ZAMKUTR(code, TT_USED));
    // Operands start at byte 23 and take five bytes each, so two arguments make an item of 33
    // bytes.
    const int32_t length = 22 + 1 + 5 * count;
    state_.cursor.table = code;
    state_.cursor.offset = used - length;
    state_.cursor.address = ZAMKUTR(code, used - length);
    const MACRO_INSTRUCTION item{state_.cursor.address};
    EXPECT_EQ(item.opcode(), OP_PROCREF);
    EXPECT_EQ(item.length(), length);
    EXPECT_EQ(item.operand(PR_RESULT).word, left.word);
    EXPECT_EQ(item.operand(PR_RESULT).flags, VD_CHARACTER | VD_TEMPORARY);
    EXPECT_EQ(item.get<int16_t>(PR_COUNT), count);
    EXPECT_EQ(item.at[PR_NAME_LENGTH], 1);
    EXPECT_EQ(item.at[PR_NAME], 'P');
    // The seven bytes in front of the first operand must be zero, not whatever the table held
    // before.
    for (int k = 16; k < 23; ++k)
      EXPECT_EQ(item.at[k], 0) << k;
    // Arguments keep the order they were pushed in: the first is at byte 23, the second at 28.
    for (int32_t i = 0; i < count; ++i) {
      EXPECT_EQ(item.operand(23 + 5 * i).word, arguments[i].word) << i;
      EXPECT_EQ(item.operand(23 + 5 * i).flags, arguments[i].flags) << i;
    }
    if (result_word)
      *result_word = left.word;
    ZAMKUTRY(0, 2);
    // The address is worked out again from table and offset, so it is right even if the block
    // moved during the run.
    state_.cursor.table = writing.table;
    state_.cursor.offset = writing.offset;
    state_.cursor.address = ZAMKUTR(writing.table, writing.offset);
    return interpreterFake().invocations.back();
  }
  uint8_t item_[512] = {};
  std::unique_ptr<SemanticStack> stack_;
};

TEST_F(ProcedureReference, InvocationTexts) {
  stack_->pushValue({7, VD_FIXED | VD_IMMEDIATE}); // an entry below the reference
  // A quote inside an argument is doubled, so Y'Z arrives as 'Y''Z'.
  EXPECT_EQ(run({characterTemporary("X"), characterTemporary("Y'Z")}), "?P('X','Y''Z'); ");
  // 2 is the length of "?P", the text ahead of the argument list. A reference without arguments
  // gives -1.
  EXPECT_EQ(interpreterFake().lead_lengths.back(), 2);
  EXPECT_EQ(run({}), "?P; ");
  EXPECT_EQ(interpreterFake().lead_lengths.back(), -1);
  // A fixed value becomes text of eight characters, right-aligned: seven blanks and the 5.
  EXPECT_EQ(run({{5, VD_FIXED | VD_IMMEDIATE}}), "?P('       5'); ");
  EXPECT_EQ(run({{0, VD_CHARACTER}}),
            "?P(); "); // no location: empty, no quotes
  // With these settings the arguments go in without quotes, and the number without its leading
  // blanks.
  state_.language_mode = 1;
  state_.fixed_decimal = 0;
  EXPECT_EQ(run({characterTemporary("X"), {5, VD_FIXED | VD_IMMEDIATE}}), "?P(X,5); ");
  state_.language_mode = 0;
  EXPECT_TRUE(messages().empty());
  // The fake noted running_reference during each run. It has to be 1 there and 0 again once the
  // run is over.
  for (uint8_t running : interpreterFake().running_reference)
    EXPECT_EQ(running, 1);
  EXPECT_EQ(state_.running_reference, 0);
  EXPECT_EQ(state_.result, nullptr);
}

TEST_F(ProcedureReference, ActivationSuspendedWhileTheItemRuns) {
  uint8_t *flags = ZAMKUTR(state_.activation, AR_FLAGS1);
  *flags = AR_TRACED;
  run({});
  // Bit 0x08 is added to the activation's flags only while the compiled item runs. The traced flag
  // beside it must survive both the setting and the clearing.
  EXPECT_EQ(interpreterFake().activation_flags.back(), AR_TRACED | 0x08);
  EXPECT_EQ(*ZAMKUTR(state_.activation, AR_FLAGS1), AR_TRACED);
  stack_->pushReference("P");
  ZAMKUTRY(0, 0); // evaluated now: nothing is suspended
  EXPECT_EQ(interpreterFake().activation_flags.back(), AR_TRACED);
}

TEST_F(ProcedureReference, UnsetArgumentBecomesEmpty) {
  int32_t t = 0;
  // The temporary's number is an offset into the activation storage, and the byte two before it
  // holds the mark for a value never set.
  ZAMKUTMP(1, &t);
  *ZAMKUTR(state_.activation_storage, t - 2) = UNSET_MARK;
  // The second operand is immediate but neither fixed nor character. Both arguments turn into
  // empty text with their comma kept, and each is reported once under the procedure's name.
  EXPECT_EQ(run({{t, VD_FIXED | VD_TEMPORARY}, {1, VD_IMMEDIATE}}), "?P(,); ");
  const auto reported = messages();
  ASSERT_EQ(reported.size(), 2u);
  for (const auto &message : reported) {
    EXPECT_EQ(message.number, 8654);
    EXPECT_EQ(message.inserts, std::vector<std::string>{"P"});
  }
}

TEST_F(ProcedureReference, ResultsReachTheResultOperand) {
  interpreterFake().next_fixed = true;
  interpreterFake().next_value = 42;
  int32_t result = 0;
  run({}, &result);
  // The result operand of a compiled item is a character temporary, so a fixed 42 is stored as six
  // blanks and the digits.
  EXPECT_EQ(textOf({result, VD_CHARACTER | VD_TEMPORARY}), "      42");

  interpreterFake().next_fixed = false;
  interpreterFake().next_text = "ANSWER TEXT";
  run({}, &result);
  const int16_t answered = interpreterFake().last_result_table;
  ASSERT_NE(answered, 0);
  EXPECT_EQ(pp::macro::tableEntry(answered).block,
            nullptr); // freed after the copy
  EXPECT_EQ(textOf({result, VD_CHARACTER | VD_TEMPORARY}), "ANSWER TEXT");
}

TEST_F(ProcedureReference, EvaluatedNowInOpenCode) {
  struct Case {
    bool fixed;
    int32_t value;
    std::string text;
  };
  // The cases cover a positive and a negative number, a text and an empty text. The empty one must
  // still come back as a character value.
  const Case cases[] = {{true, 42, ""}, {true, -7, ""}, {false, 0, "ANSWER TEXT"}, {false, 0, ""}};
  stack_->pushValue({3, VD_FIXED | VD_IMMEDIATE});
  for (const Case &c : cases) {
    interpreterFake().next_fixed = c.fixed;
    interpreterFake().next_value = c.value;
    interpreterFake().next_text = c.text;
    // Cleared for each case, so that one answering without a table does not check the table of the
    // case before.
    interpreterFake().last_result_table = 0;
    const int32_t reference = stack_->pushReference("P");
    stack_->pushValue(characterTemporary("X"));
    stack_->pushValue({5, VD_FIXED | VD_IMMEDIATE});
    // Counted after the arguments are built, so a difference can only come from the reference
    // itself.
    const int32_t tables_before = liveTables();
    ZAMKUTRY(2, 0);
    EXPECT_EQ(interpreterFake().invocations.back(), "?P('X','       5'); ");
    // 20 is the length of the value entry pushed before the loop, which lies under each reference.
    const VALUE_DESCRIPTOR value = valueLeftAt(reference, 20);
    if (c.fixed) {
      // Evaluated at once, a number stays a fixed immediate value, whereas a compiled reference
      // turns it into text.
      EXPECT_EQ(value.flags, VD_FIXED | VD_IMMEDIATE);
      EXPECT_EQ(value.word, c.value);
    } else {
      EXPECT_EQ(value.flags, VD_CHARACTER | VD_TEMPORARY);
      EXPECT_EQ(textOf(value), c.text);
    }
    if (interpreterFake().last_result_table != 0) {
      EXPECT_EQ(pp::macro::tableEntry(interpreterFake().last_result_table).block, nullptr);
    }
    EXPECT_EQ(liveTables(),
              tables_before); // invocation text and result text freed
    popTo(reference, 20);
  }
  // Open code compiles nothing.
  EXPECT_EQ(load<int16_t>(ZAMKUTR(state_.pass_table, PT_FIRST_CODE_TABLE)), 0);
}

TEST_F(ProcedureReference, CompilerStateKeptAcrossTheRun) {
  std::memset(state_.current_name, ' ', 100);
  std::memcpy(state_.current_name, "OUTER", 5);
  state_.current_name_length = 5;
  compiler().name_fields[0] = 3;
  compiler().name_fields[1] = 4;
  compiler().name_word = 9;
  // The interpreter must see 0x05, so the two high bits of 0xC5 are off during the run and come
  // back afterwards. The scan mode likewise changes from 7 to the language mode, 2, and back.
  compiler().scan_state = 0xC5;
  compiler().scan_mode = 7;
  state_.language_mode = 2;
  // The name differs from OUTER, so a current_name left overwritten by the reference would show.
  stack_->pushReference("INNER");
  ZAMKUTRY(0, 0);
  EXPECT_EQ(interpreterFake().scan_states.back(), 0x05);
  EXPECT_EQ(interpreterFake().scan_modes.back(), 2);
  EXPECT_EQ(std::string(state_.current_name, 5), "OUTER");
  EXPECT_EQ(state_.current_name_length, 5);
  EXPECT_EQ(compiler().scan_state, 0xC5);
  EXPECT_EQ(compiler().scan_mode, 7);
  EXPECT_EQ(compiler().name_fields[0], 3);
  EXPECT_EQ(compiler().name_fields[1], 4);
  EXPECT_EQ(compiler().name_word, 9);

  // Also when the run ends inside the interpreter.
  interpreterFake().end_run_with = 9315;
  // Empties the stack, as the first reference left its value there.
  popTo(0, 0);
  stack_->pushReference("INNER");
  // The saved state has to be put back on this way out too, although ZAMKUTRY does not return
  // normally.
  EXPECT_EQ(runEndsWith([] { ZAMKUTRY(0, 0); }), 9315);
  EXPECT_EQ(std::string(state_.current_name, 5), "OUTER");
  EXPECT_EQ(compiler().scan_state, 0xC5);
  EXPECT_EQ(state_.result, nullptr);
  EXPECT_EQ(state_.running_reference, 0);
}

TEST_F(ProcedureReference, CompiledArgumentsReleaseTheirTemporaries) {
  // A procedure pass: temporaries stay taken until released.
  makePassDictionary(2);
  // Making pass 2 the current one puts the test inside a procedure, not in open code.
  state_.pass_count = 2;
  state_.current_pass = 2;
  int32_t a = 0, b = 0;
  ZAMKUTMP(1, &a);
  ZAMKUTMP(1, &b);
  stack_->pushReference("Q");
  stack_->pushValue({a, VD_CHARACTER | VD_TEMPORARY});
  stack_->pushValue({b, VD_FIXED | VD_TEMPORARY});
  ZAMKUTRY(2, 1);
  // The reference was the first entry on the stack, so its result value stands at offset 0.
  const int32_t result = load<int32_t>(stack_->at(0) + SV_VALUE);
  int32_t none = 0;
  // After this call the next two requests must hand out a and b again, in that order.
  ZAMKUTMP(0, &none);
  int32_t again = 0, next = 0;
  ZAMKUTMP(1, &again);
  ZAMKUTMP(1, &next);
  EXPECT_EQ(again, a);
  EXPECT_EQ(next, b);
  int32_t fresh = 0;
  // With a and b taken again, a third request has to go beyond the result, which is still in use.
  ZAMKUTMP(1, &fresh);
  EXPECT_NE(fresh, result); // the result temporary stays taken
  EXPECT_GT(fresh, result);
}

TEST_F(ProcedureReference, ArgumentsMustBeValueEntriesAboveAReference) {
  stack_->pushReference("P");
  stack_->pushValue({1, VD_FIXED | VD_IMMEDIATE});
  // Only one value lies above the reference, so counting two arguments down from the top takes the
  // reference itself for an argument.
  EXPECT_THROW(ZAMKUTRY(2, 1),
               std::logic_error); // one argument too many: no reference there
  // The failed call is not cleaned up. The label simply goes on top, where a count of one finds
  // it.
  stack_->push(SE_LABEL, SL_SIZE);
  EXPECT_THROW(ZAMKUTRY(1, 0), std::logic_error); // a label is no argument
  // Both stacks must be refused before the interpreter is started.
  EXPECT_TRUE(interpreterFake().invocations.empty());
}

} // namespace
