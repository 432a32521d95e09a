// The interpreter on hand-assembled code: invocation, the loop, jumps, RETURN, expressions and
// parameters.
#include "code_dump.hpp"
#include "driver_run_fixture.hpp"
#include "macro_activation.h"
#include "macro_code.h"
#include "macro_dictionary.h"
#include "macro_interpreter.h"
#include "macro_procedures.h"
#include "macro_scanner.h"
#include "macro_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

using pp::macro::load;
using pp::macro::store;
using pp::macro::test::DriverRunFixture;
using pp::macro::test::RecordedMessage;

// WORD is read according to KIND: the value itself for an immediate FIXED, the place of a stored
// constant for an immediate CHARACTER, an offset for an automatic or temporary operand. An operand
// with the wrong kind bits therefore reads its word as something else.
struct Op {
  int32_t word;
  uint8_t kind;
};
constexpr Op fixed(int32_t value) { return {value, VD_FIXED | VD_IMMEDIATE}; }

// Builds an item field by field.
class Item {
public:
  // Every item starts with a head of seven bytes, the opcode and six zeros, so the first field
  // added lands at offset 7. The head's length field stays zero until append() stores it.
  explicit Item(uint8_t opcode) { bytes_ = {opcode, 0, 0, 0, 0, 0, 0}; }
  Item &u8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  // Fields are packed without padding, so a number may start at an odd offset; store() is used
  // here instead of a cast to int16_t*.
  Item &i16(int16_t v) {
    bytes_.resize(bytes_.size() + 2);
    store<int16_t>(bytes_.data() + bytes_.size() - 2, v);
    return *this;
  }
  Item &i32(int32_t v) {
    bytes_.resize(bytes_.size() + 4);
    store<int32_t>(bytes_.data() + bytes_.size() - 4, v);
    return *this;
  }
  // An operand takes five bytes in an item: its word, then its kind. Items whose result type is
  // implied by the opcode take just the word, through i32().
  Item &op(Op o) { return i32(o.word).u8(o.kind); }
  const std::vector<uint8_t> &bytes() const { return bytes_; }

private:
  std::vector<uint8_t> bytes_;
};

// Assembles procedures item by item and runs them. The order is fixed: define(), header(), the
// body's items, returns() if wanted, end(), and then invoke(). One procedure is under construction
// at a time, because define() replaces parameters_ and moves the current pass.
class Interpreter : public DriverRunFixture {
protected:
  // The result pointer is set after the base set-up has prepared the run; ZAMKINT's outcome is
  // then read from result_.
  void SetUp() override {
    DriverRunFixture::SetUp();
    state_.result = &result_;
  }
  // The last result's table is still held here, since invoke() frees just the result of the call
  // before. It goes back before the base tears the run down, and not at all when the run has
  // already ended.
  void TearDown() override {
    if (result_.table && !runEnded())
      ZAMKUFLB(result_.table);
    DriverRunFixture::TearDown();
  }
  // The compiler's severity service makes these messages warnings, so that the procedure that
  // issues one goes on to its RETURN.
  void lowerToWarnings(std::initializer_list<int32_t> numbers) {
    for (const int32_t n : numbers)
      compiler_->overrideSeverity(n, 4);
  }
  // A fresh run after one that ended.
  void restart() {
    // result_ is cleared without ZAMKUFLB, because its table belonged to the run that ended. The
    // result pointer is then set again for the new run.
    endRun();
    result_ = INVOCATION_RESULT{};
    startRun();
    state_.result = &result_;
  }

  // A procedure NAME with positional parameters; its code is written next.
  int32_t define(const std::string &name, std::initializer_list<const char *> positional = {},
                 uint8_t state1 = 0) {
    // The name is entered while pass 1, open code, is current, and the pass then moves to the new
    // procedure so that variable(), at() and append() work on it. It stays there until invoke()
    // goes back to pass 1. STATE1 replaces the whole state byte; it is not added to it.
    state_.current_pass = 1;
    const int32_t n = pp::macro::newProcedure();
    makePassDictionary(n);
    EXPECT_TRUE(pp::macro::defineEntryName(name.data(), static_cast<int32_t>(name.size()), {}));
    pp::macro::procedureEntry(n)[PT_STATE1] = state1;
    state_.current_pass = n;
    parameters_.clear();
    for (const char *parameter : positional)
      parameters_.push_back(variable(parameter, DK_CHARACTER, DA2_STMT_PARAMETER));
    return n;
  }
  // An entry of the current procedure's dictionary.
  int32_t variable(const std::string &name, uint8_t kind, uint8_t attr2 = 0) {
    // The entry goes into the dictionary of the current pass, so a call after invoke() would
    // declare in open code instead. The value returned is the entry's offset, which items carry in
    // place of the name.
    DICT_REQUEST add{};
    add.table = pp::macro::currentDictionary();
    add.function = DF_ATTRIBUTES | DF_NO_XREF;
    add.attributes[0] = kind;
    add.attributes[2] = attr2;
    add.name_length = static_cast<int32_t>(name.size());
    std::memcpy(add.name, name.data(), name.size());
    ZAMKUDIC(&add);
    return add.entry;
  }
  // Where a variable's value is, as an automatic operand of that type.
  Op at(int32_t entry, uint8_t type) {
    // The location is read from the dictionary when the item is built, not when it runs, so the
    // variable must be declared before the first item that uses it.
    const int32_t location =
        load<int32_t>(ZAMKUTR(pp::macro::currentDictionary(), entry) + DE_LOCATION);
    return {location + 2, static_cast<uint8_t>(type | VD_AUTOMATIC)};
  }
  Op temporary(uint8_t type) {
    int32_t offset = 0;
    ZAMKUTMP(1, &offset);
    return {offset, static_cast<uint8_t>(type | VD_TEMPORARY)};
  }
  // The characters are handed over by address and length, so blanks and an empty string need no
  // special care. The operand keeps the target ZAMKUCTC answers and no pointer to VALUE, which is
  // often a temporary that is gone before the procedure runs.
  Op text(const std::string &value) {
    MOVE_REQUEST move{};
    move.options = MO_ADDRESS;
    move.source_address = reinterpret_cast<const uint8_t *>(value.data());
    move.source_length = static_cast<int32_t>(value.size());
    ZAMKUCTC(&move);
    return {move.target, VD_CHARACTER | VD_IMMEDIATE};
  }
  // The parameter list and the binding items of the parameters.
  void header(uint8_t flags = 0) {
    // The list holds the number of positional parameters and then their entries in order. It has
    // to be the procedure's first item; one binding item for each parameter follows, with a
    // temporary of its own. Parameters declared straight through variable() are not in the list.
    Item list(OP_PROCEDURE);
    list.u8(flags).i16(static_cast<int16_t>(parameters_.size()));
    for (int32_t p : parameters_)
      list.i32(p);
    append(list);
    for (int32_t p : parameters_)
      append(
          Item(OP_PARAMETER_INIT).i32(p).u8(VD_CHARACTER).i32(temporary(VD_CHARACTER).word).u8(0));
  }
  // Appends an item; answers its location.
  std::pair<int16_t, int32_t> append(const Item &item, uint8_t close = 0) {
    // The length is stored after the copy, which would otherwise overwrite it with the head's
    // zeros. ZAMKTXTI leaves the cursor behind the item, so the start is the offset less the size:
    // an item of 17 bytes that leaves the cursor at 117 starts at 100. Reading the table
    // afterwards too gives the right one when the item opened a new table.
    const auto &b = item.bytes();
    std::memcpy(state_.item_buffer, b.data(), b.size());
    store<int16_t>(state_.item_buffer + MI_LENGTH, static_cast<int16_t>(b.size()));
    ZAMKTXTI(static_cast<int32_t>(b.size()), close);
    return {state_.cursor.table, state_.cursor.offset - static_cast<int32_t>(b.size())};
  }
  // The close flag 0x80 goes with the last item, so nothing may be appended to the procedure after
  // this.
  void end() { append(Item(OP_END).i32(0).u8(0), 0x80); }
  // The second operand is the procedure's return code, 0 unless a test gives one.
  void returns(Op value, Op code = fixed(0)) { append(Item(OP_RETURN).op(value).op(code)); }

  // Runs an invocation text from open code; answers the CHARACTER result ("" for FIXED).
  std::string invoke(const std::string &invocation, int32_t lead = -1) {
    // LEAD is the length of the text up to and including the procedure's name, 2 for " P(B);" and
    // 10 for " L1: L2: N(V);". The keyword forms and a bare name pass -1.
    state_.current_pass = 1;
    if (result_.table)
      ZAMKUFLB(result_.table);
    // Cleared before each call, so that a value of the last invocation cannot pass for one of
    // this.
    result_ = INVOCATION_RESULT{};
    int32_t size = static_cast<int32_t>(invocation.size());
    // The text is given to the interpreter in a table of its own. The caller does not free it:
    // expectBackInOpenCode() checks that the state no longer names it after the run.
    state_.invocation_text_table = ZAMKUALB(&size, 0, KIND_STR);
    std::memcpy(ZAMKUTR(state_.invocation_text_table, 0), invocation.data(), invocation.size());
    state_.invocation_text_length = static_cast<int32_t>(invocation.size());
    state_.invocation_lead_length = lead;
    activation_ = state_.activation;
    ZAMKINT();
    // A FIXED result is read from result_.value by the test. A procedure that was stopped leaves
    // no table, which also reads as the empty string.
    if (result_.fixed || result_.table == 0)
      return {};
    return std::string(reinterpret_cast<const char *>(ZAMKUTR(result_.table, 0)),
                       static_cast<size_t>(result_.length));
  }
  // This hides the base's messages() and gives the bare numbers; recorded() has to name the base
  // to reach the messages with their inserts.
  std::vector<int32_t> messages() { return messageNumbers(); }
  std::vector<RecordedMessage> recorded() { return DriverRunFixture::messages(); }
  // After an invocation, good or failed, the activation must be the one that was current before
  // it, the pass open code, the nesting level 0 and the invocation text gone. It holds for the
  // last invoke(), which noted the activation.
  void expectBackInOpenCode() {
    EXPECT_EQ(state_.activation, activation_);
    EXPECT_EQ(state_.current_pass, 1);
    EXPECT_EQ(state_.nesting_level, 0);
    EXPECT_EQ(state_.invocation_text_table, 0);
  }

  // Owns its table from one invocation until the next invoke() or TearDown().
  INVOCATION_RESULT result_{};
  // The dictionary entries of the procedure defined last, in positional order; another define()
  // empties it.
  std::vector<int32_t> parameters_;
  // The activation noted just before the last invocation.
  int16_t activation_ = 0;
};

TEST_F(Interpreter, ProcedureReturnsItsArgumentJoinedToAConstant) {
  define("P", {"X"});
  header();
  const Op joined = temporary(VD_CHARACTER);
  // The two operands carry their kinds, while the target is given by its offset alone, as a
  // concatenation gives CHARACTER in any case.
  append(Item(OP_CONCATENATE).op(text("A")).op(at(parameters_[0], VD_CHARACTER)).i32(joined.word));
  returns(joined);
  end();
  EXPECT_EQ(invoke(" P(B);", 2), "AB");
  EXPECT_FALSE(result_.fixed);
  EXPECT_TRUE(messages().empty());
  expectBackInOpenCode();
  // Open code is pass 1, so the first procedure defined in a run has number 2.
  EXPECT_FALSE(pp::macro::procedureEntry(2)[PT_STATE1] & (PS1_INVOKED | PS1_RUNNING));
  // A second invocation starts from fresh storage.
  EXPECT_EQ(invoke(" P(CD);", 2), "ACD");
}

// A code is brought to a multiple of four no higher than 12: 1 becomes 4, and 13 becomes 12, not
// 16, both with 8329 and the code used as its second insert. A negative code counts as 0 and gives
// 8625.
TEST_F(Interpreter, ReturnCodesAreMergedToMultiplesOfFour) {
  struct Case {
    int32_t code;
    int32_t activation_code;
    std::vector<int32_t> messages;
    std::string insert;
  };
  for (const Case &c : std::vector<Case>{
           {1, 4, {8329}, "4"}, {13, 12, {8329}, "12"}, {-1, 0, {8625}, ""}, {0, 0, {}, ""}}) {
    SCOPED_TRACE(c.code);
    clearMessages();
    // This value keeps the highest code seen, so one case's result would otherwise cover the next
    // one's.
    state_.highest_return_code = 0;
    // One is added so that the code -1 gives the valid name R0; the others become R2, R14 and R1.
    const int32_t n = define("R" + std::to_string(c.code + 1), {}, PS1_FIXED);
    header();
    returns(fixed(7), fixed(c.code));
    end();
    const std::string name(
        reinterpret_cast<const char *>(pp::macro::procedureEntry(n) + PT_NAME),
        static_cast<size_t>(load<int16_t>(pp::macro::procedureEntry(n) + PT_NAME_LENGTH)));
    invoke(" " + name + ";");
    EXPECT_TRUE(result_.fixed);
    EXPECT_EQ(result_.value, 7);
    EXPECT_EQ(messages(), c.messages);
    if (!c.insert.empty()) {
      EXPECT_EQ(recorded()[0].inserts[1], c.insert);
    }
    // For -1 the two codes differ: the activation's return code stays 0, yet the highest return
    // code rises to 8.
    EXPECT_EQ(state_.highest_return_code, c.code == -1 ? 8 : c.activation_code);
    EXPECT_EQ(load<int16_t>(ZAMKUTR(state_.activation, AR_LAST_RETURN_CODE)), c.activation_code);
    expectBackInOpenCode();
  }
}

TEST_F(Interpreter, AJumpLoopStopsAtTheJumpLimit) {
  define("L");
  header();
  // The condition is 1, so this jump is not taken and its zero target is not used. The item serves
  // as the place the GOTO goes back to, which makes a loop without an end.
  const auto [table, offset] = append(Item(OP_JUMP_FALSE).op(fixed(1)).i16(0).i16(0));
  append(Item(OP_GOTO).u8(GO_RESOLVED).i16(table).i16(static_cast<int16_t>(offset)));
  returns(text("never"));
  end();
  EXPECT_EQ(invoke(" L;"), "");
  ASSERT_EQ(messages(), std::vector<int32_t>{9001});
  // The first insert of 9001 names the procedure that looped.
  EXPECT_EQ(recorded()[0].inserts[0], "L");
  expectBackInOpenCode();
}

// An unresolved GOTO carries the label's dictionary entry. The first run replaces those four bytes
// by the target's table and offset, two bytes each, and sets GO_RESOLVED, so the item keeps its
// length and can be changed in place.
TEST_F(Interpreter, AForwardGoToIsResolvedOnceAndKeepsItsTarget) {
  define("G", {}, PS1_FIXED);
  header();
  const int32_t label = variable("THERE", DK_LABEL);
  const auto [go_table, go_offset] = append(Item(OP_GOTO).u8(0).i32(label));
  // The jump passes over this RETURN; a result of 1 would show that it was not taken.
  returns(fixed(1));
  // Written out instead of through returns(), because the label needs the item's location.
  const auto [table, offset] = append(Item(OP_RETURN).op(fixed(2)).op(fixed(0)));
  end();
  // The target is known only now, after the GOTO was written. The current pass is still the
  // procedure's, so this finds the label; after invoke() the current dictionary would be open
  // code's.
  uint8_t *e = ZAMKUTR(pp::macro::currentDictionary(), label);
  store<int16_t>(e + DE_LOCATION, table);
  store<int16_t>(e + DE_LOCATION + 2, static_cast<int16_t>(offset));
  invoke(" G;");
  EXPECT_EQ(result_.value, 2);
  const uint8_t *go = ZAMKUTR(go_table, go_offset);
  EXPECT_EQ(go[GO_FLAGS], GO_RESOLVED);
  EXPECT_EQ(load<int16_t>(go + GO_TABLE), table);
  EXPECT_EQ(load<int16_t>(go + GO_OFFSET), offset);
  // The label's entry is not read again.
  store<int16_t>(e + DE_LOCATION, 0);
  invoke(" G;");
  EXPECT_EQ(result_.value, 2);
}

TEST_F(Interpreter, CodeContinuesInTheNextTableOfTheChain) {
  define("C", {}, PS1_FIXED);
  header();
  // An OP_SCAN that names no variables does nothing when it runs. With its head of 7 bytes, the
  // count and 492 zeros it is 500 bytes long, so a few of them fill a table.
  const auto filler = [&] {
    Item item(OP_SCAN);
    item.u8(0);
    for (int i = 0; i < 492; ++i)
      item.u8(0);
    return item;
  };
  // A jump over the rest of the first table lands on the first item of the second.
  const auto [jump_table, jump_offset] = append(Item(OP_JUMP_FALSE).op(fixed(0)).i16(0).i16(0));
  // Eight fillers take 4,000 bytes, after which the RETURN still fits but another filler does not.
  for (int i = 0; i < 8; ++i)
    append(filler());
  returns(fixed(1));
  const auto [table, offset] = append(filler());
  // These two checks prove the set-up: the last filler stands in another table, as its first item.
  // Should the table size change, the test stops here instead of passing without crossing a
  // boundary.
  ASSERT_NE(table, jump_table);
  ASSERT_EQ(offset, TT_ITEMS);
  returns(fixed(2));
  end();
  // The jump was written with a zero target, since the second table did not exist yet; table and
  // offset are patched in before the first run.
  uint8_t *jump = ZAMKUTR(jump_table, jump_offset);
  store<int16_t>(jump + JC_TABLE, table);
  store<int16_t>(jump + JC_OFFSET, static_cast<int16_t>(offset));
  invoke(" C;");
  EXPECT_EQ(result_.value, 2);
  // Without the jump, falling off the first table's end runs the second table too.
  store<int16_t>(jump + JC_CONDITION, 1);
  invoke(" C;");
  // With a true condition the jump falls through, the fillers run, and the RETURN of 1 behind them
  // gives the result.
  EXPECT_EQ(result_.value, 1);
}

// A FIXED procedure that reaches its END without a RETURN gives 0. In language mode 1 the same
// code gives no fixed result, so the mode is looked at when the procedure runs and not when it is
// assembled.
TEST_F(Interpreter, AnEndOnlyFixedProcedureYieldsZeroUnlessKtw) {
  define("E", {}, PS1_FIXED);
  header();
  end();
  invoke(" E;");
  EXPECT_TRUE(result_.fixed);
  EXPECT_EQ(result_.value, 0);
  state_.language_mode = 1;
  invoke(" E;");
  EXPECT_FALSE(result_.fixed);
}

TEST_F(Interpreter, ArithmeticFollowsTheFixedRules) {
  struct Case {
    uint8_t opcode;
    int32_t a, b, limit;
    int32_t value; // what the step computes (unset reads as 0)
    std::vector<int32_t> messages;
  };
  // Division truncates toward zero, so -7 / 2 is -3 with remainder -1. Past the limit 99999 the
  // low five digits stay: 50000 * 3 = 150000 gives 50000, and 99999 + 1 gives 0, with 8659. A
  // division by zero or a sum past 32 bits gives 8676 and the value 0.
  const std::vector<Case> cases = {
      {OP_REMAINDER, 7, 2, 99999, 1, {}},
      {OP_REMAINDER, -7, 2, 99999, -1, {}},
      {OP_DIVIDE, -7, 2, 99999, -3, {}},
      {OP_DIVIDE, 7, 0, 99999, 0, {8676}},
      {OP_ADD, 99999, 1, 99999, 0, {8659}},
      {OP_MULTIPLY, 50000, 3, 99999, 50000, {8659}},
      {OP_MULTIPLY, 60000, 2, 99999, 20000, {8659}},
      {OP_ADD, 2147483647, 1, 2147483647, 0, {8676}},
      {OP_SUBTRACT, -5, 7, 99999, -12, {}},
  };
  // Counts on through both loops, as each computation defines a new procedure and needs a name not
  // used before.
  int i = 0;
  const auto compute = [&](const Case &c) {
    clearMessages();
    state_.fixed_limit = c.limit;
    const int32_t n = define("A" + std::to_string(i++), {}, PS1_FIXED);
    header();
    const Op sum = temporary(VD_FIXED);
    const Op flag = temporary(VD_FIXED);
    append(Item(c.opcode).op(fixed(c.a)).op(fixed(c.b)).i32(sum.word));
    // The unset mark shows in a NOT of the result.
    append(Item(OP_NOT).i32(flag.word).op(sum));
    returns(sum);
    end();
    invoke(" A" + std::to_string(i - 1) + ";");
    EXPECT_TRUE(result_.fixed);
    EXPECT_EQ(messages(), c.messages);
    // The closed activation clears the do-not-run mark an error set.
    EXPECT_FALSE(pp::macro::procedureEntry(n)[PT_STATE1] & PS1_DO_NOT_RUN);
    // Expected values differ by loop: 0 while a message stops the procedure before its RETURN, the
    // computed value once the messages are warnings.
    return result_.value;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(i);
    // An error stops the procedure after the step that issued it: its RETURN does not run and
    // the fixed result is 0.
    EXPECT_EQ(compute(c), c.messages.empty() ? c.value : 0);
  }
  // As warnings they leave the procedure running: the RETURN gives what the step computed.
  lowerToWarnings({8659, 8676});
  // The severities are lowered between the two loops and not at the start, because the first loop
  // needs 8659 and 8676 to stop the procedure.
  for (const Case &c : cases) {
    SCOPED_TRACE(i);
    EXPECT_EQ(compute(c), c.value);
  }
}

// The division by zero on the right side is the witness. The result is 0 on both paths, so 8676
// alone tells whether the right side ran.
TEST_F(Interpreter, AnAndWithAFalseLeftSideSkipsItsRightSide) {
  lowerToWarnings({8676}); // the procedure runs on to its RETURN when the right side runs
  for (const bool left : {false, true}) {
    SCOPED_TRACE(left);
    clearMessages();
    define(left ? "T" : "F", {}, PS1_FIXED);
    header();
    const Op l = temporary(VD_FIXED), r = temporary(VD_FIXED), q = temporary(VD_FIXED);
    const Op both = temporary(VD_FIXED);
    // Compares 1 with 1 or with 2, which makes the left side true or false. OP_AND_SKIP carries no
    // operands of its own, so it has to follow the left side directly.
    append(Item(OP_EQ).op(fixed(1)).op(fixed(left ? 1 : 2)).i32(l.word));
    append(Item(OP_AND_SKIP));
    append(Item(OP_DIVIDE).op(fixed(1)).op(fixed(0)).i32(q.word)); // 8676 when it runs
    append(Item(OP_EQ).op(fixed(0)).op(q).i32(r.word));
    append(Item(OP_AND).i32(both.word).op(l).op(r));
    returns(both);
    end();
    invoke(left ? " T;" : " F;");
    EXPECT_EQ(result_.value, 0);
    EXPECT_EQ(messages(), left ? std::vector<int32_t>{8676} : std::vector<int32_t>{});
  }
}

// The outer parentheses are taken off and commas inside inner ones do not split: "(a, (b, c), d)"
// has three items, the second of them "(b, c)" without its leading blank. A number past the last
// item gives the empty string with no message. An empty list counts 0 items, but a list of blanks
// counts 1.
TEST_F(Interpreter, ItemAndItemCountSplitAtTopLevelCommas) {
  struct Case {
    uint8_t opcode;
    std::string list;
    int32_t number;
    std::string text;
    int32_t count;
  };
  int i = 0;
  for (const Case &c : std::vector<Case>{{OP_ITEM, "(a, (b, c), d)", 2, "(b, c)", 0},
                                         {OP_ITEM, "a,b,c", 5, "", 0},
                                         {OP_ITEMCOUNT, "", -1, "", 0},
                                         {OP_ITEMCOUNT, "   ", -1, "", 1},
                                         {OP_ITEMCOUNT, " x ", -1, "", 1},
                                         {OP_ITEMCOUNT, "(a, (b, c), d)", -1, "", 3}}) {
    SCOPED_TRACE(i);
    const bool count = c.opcode == OP_ITEMCOUNT;
    define("I" + std::to_string(i++), {}, count ? PS1_FIXED : 0);
    header();
    const Op out = temporary(count ? VD_FIXED : VD_CHARACTER);
    // Both opcodes take the same fields, so the count cases pass a number too, -1.
    append(Item(c.opcode).i32(out.word).op(text(c.list)).op(fixed(c.number)));
    returns(out);
    end();
    EXPECT_EQ(invoke(" I" + std::to_string(i - 1) + ";"), c.text);
    if (count) {
      EXPECT_EQ(result_.value, c.count);
    }
  }
}

TEST_F(Interpreter, KeywordArgumentsBindToParametersByName) {
  define("K", {"X", "Y"});
  header();
  const Op joined = temporary(VD_CHARACTER);
  append(Item(OP_CONCATENATE)
             .op(at(parameters_[0], VD_CHARACTER))
             .op(at(parameters_[1], VD_CHARACTER))
             .i32(joined.word));
  returns(joined);
  end();
  // X is given twice and the later value wins, so X is 4 and Y is 2; joined in the order X, Y they
  // give "42", whatever order the text had. The unknown keyword Z and the second X leave messages
  // but do not stop the procedure.
  EXPECT_EQ(invoke(" K Y(2) X(1) Z(3) X(4);"), "42");
  EXPECT_EQ(messages(), (std::vector<int32_t>{8614, 8322, 8340}));
  expectBackInOpenCode();
}

TEST_F(Interpreter, PositionalArgumentsAreRewrittenAsKeywords) {
  struct Case {
    std::string invocation;
    std::string result;
    std::vector<int32_t> messages;
  };
  int i = 0;
  // An asterisk leaves its parameter empty, and a surplus argument is dropped with 8326. Comments
  // and needless blanks go, but not those inside a string, and "a < = b" keeps the blank between <
  // and = because without it the two would become the one operator <=. The comma in f(1, 2) does
  // not split the argument.
  for (const Case &c : std::vector<Case>{
           {"(1, 2)", "12", {}},
           {"(*, 2)", "2", {}},
           {"(1, 2, 3)", "12", {8326}},
           {"('a b', x)", "'a b'x", {}},
           {"(a  +  b, a < = b)", "a+ba< =b", {}},
           {"(f(1, 2) /* c */, q)", "f(1,2)q", {}},
       }) {
    SCOPED_TRACE(c.invocation);
    clearMessages();
    const std::string name = "Q" + std::to_string(i++);
    define(name, {"X", "Y"});
    header();
    const Op joined = temporary(VD_CHARACTER);
    append(Item(OP_CONCATENATE)
               .op(at(parameters_[0], VD_CHARACTER))
               .op(at(parameters_[1], VD_CHARACTER))
               .i32(joined.word));
    returns(joined);
    end();
    // The blank before the name counts too: for " Q0(1, 2);" the lead length is 3.
    EXPECT_EQ(invoke(" " + name + c.invocation + ";", static_cast<int32_t>(1 + name.size())),
              c.result);
    EXPECT_EQ(messages(), c.messages);
  }
}

TEST_F(Interpreter, LabelsBeforeTheNameAreAccepted) {
  define("N", {"X"});
  header();
  returns(at(parameters_[0], VD_CHARACTER));
  end();
  EXPECT_EQ(invoke(" L1: L2: N(V);", 10), "V");
  EXPECT_TRUE(messages().empty());
  // The same procedure invoked by a text that ends without a semicolon: the invocation fails with
  // two messages and gives no value.
  EXPECT_EQ(invoke(" N", -1), "");
  EXPECT_EQ(messages(), (std::vector<int32_t>{9045, 9039}));
}

TEST_F(Interpreter, AnUnknownNameFailsTheInvocation) {
  EXPECT_EQ(invoke(" NOPE(1);", 5), "");
  EXPECT_EQ(messages(), (std::vector<int32_t>{9005, 9039}));
  expectBackInOpenCode();
}

TEST_F(Interpreter, ADeepReentryRunsNothing) {
  const int32_t n = define("D", {}, PS1_FIXED);
  header();
  returns(fixed(5));
  end();
  uint8_t *p = pp::macro::procedureEntry(n);
  // The entry is made to look as if 500 re-entries were already open, so a single invocation
  // reaches the limit without any recursion.
  p[PT_STATE1] |= PS1_INVOKED;
  store<int16_t>(p + PT_REENTRY_COUNT, 500);
  invoke(" D;");
  EXPECT_EQ(messages(), (std::vector<int32_t>{9009}));
  // The body would return 5; 0 shows that none of it ran.
  EXPECT_EQ(result_.value, 0);
  expectBackInOpenCode();
}

TEST_F(Interpreter, TooDeepANestingEndsTheRun) {
  define("M", {}, PS1_FIXED);
  header();
  end();
  // Starting just under the limit lets one invocation exceed it. The run itself ends here, so
  // expectBackInOpenCode() does not apply and TearDown() leaves the result's table alone.
  state_.nesting_level = 2998;
  EXPECT_EQ(runEndsWith([&] { invoke(" M;"); }), 9401);
  EXPECT_EQ(messages().front(), 9315);
}

// Q passes its parameter to P, which gives "Av", and then joins its own parameter to that: "Avv".
// Q's parameter is read again after P has returned, so a frame not restored properly would show in
// the last letter.
TEST_F(Interpreter, ANestedRunResumesTheOuterProcedure) {
  define("P", {"X"});
  header();
  const Op joined = temporary(VD_CHARACTER);
  append(Item(OP_CONCATENATE).op(text("A")).op(at(parameters_[0], VD_CHARACTER)).i32(joined.word));
  returns(joined);
  end();

  // From here parameters_[0] is Q's Y and no longer P's X. P is finished, so it does not need its
  // entries any more.
  define("Q", {"Y"});
  header();
  const Op called = temporary(VD_CHARACTER);
  Item reference(OP_PROCREF);
  reference.i32(called.word).u8(called.kind).i16(1).u8(1).u8('P');
  // Zeros fill the rest of the reference's fixed part after the one-letter name; the argument's
  // operand comes behind it.
  for (int i = 0; i < PR_FIXED_PART - PR_NAME; ++i)
    reference.u8(0);
  reference.op(at(parameters_[0], VD_CHARACTER));
  append(reference);
  const Op twice = temporary(VD_CHARACTER);
  append(Item(OP_CONCATENATE).op(called).op(at(parameters_[0], VD_CHARACTER)).i32(twice.word));
  returns(twice);
  end();
  EXPECT_EQ(invoke(" Q(v);", 2), "Avv");
  EXPECT_TRUE(messages().empty());
  expectBackInOpenCode();
}

TEST_F(Interpreter, NoteIssuesTheMessageItsCodeSelects) {
  struct Case {
    std::string text;
    int32_t code;
    std::vector<int32_t> messages;
    std::vector<std::string> inserts;
  };
  int i = 0;
  // The code picks the message: 5 is lowered to 4 and 20 to 16, each reported by 8006 first, while
  // 0 and -1 both give 8002. An empty text is shown as one blank, and a text of 300 characters is
  // cut to 255 with 8617, which has no insert of its own.
  for (const Case &c :
       std::vector<Case>{{"X", 5, {8006, 8304}, {"4", "X"}},
                         {"X", 0, {8002}, {"X"}},
                         // 9312 ends the run with 9401, which adds no message of its own.
                         {"X", 20, {8006, 9312}, {"16", "X"}},
                         {"X", -1, {8002}, {"X"}},
                         {"", 8, {8613}, {" "}},
                         {std::string(300, 'N'), 12, {8617, 9006}, {std::string(255, 'N')}}}) {
    SCOPED_TRACE(i);
    clearMessages();
    const std::string name = "T" + std::to_string(i++);
    define(name);
    header();
    append(Item(OP_NOTE).op(text(c.text)).op(fixed(c.code)));
    end();
    // Severity 16 ends the run, so invoke() does not return normally and has to be called through
    // runEndsWith().
    if (c.code >= 16) {
      EXPECT_EQ(runEndsWith([&] { invoke(" " + name + ";"); }), 9401);
    } else {
      invoke(" " + name + ";");
    }
    EXPECT_EQ(messages(), c.messages);
    std::vector<std::string> inserts;
    // Just the first insert of each message is compared, and messages without one are passed over;
    // the list can be shorter than the list of numbers.
    for (const auto &m : recorded())
      if (!m.inserts.empty())
        inserts.push_back(m.inserts[0]);
    EXPECT_EQ(inserts, c.inserts);
    // The cases left need a live run, so a new one is started after the return code of the ended
    // one has been checked.
    if (runEnded()) {
      EXPECT_EQ(state_.control->return_code, 16);
      restart();
    }
  }
}

// Hours, minutes, seconds and hundredths, from 23:59:59.50 to 00:00:00.25. The pair crosses
// midnight, so the elapsed time is 0.75 seconds only if the change of day is allowed for.
uint8_t clock_times[2][4] = {{23, 59, 59, 50}, {0, 0, 0, 25}};
int clock_calls = 0;
// Answers the start and the end time in turn. A test that checks the elapsed time must set
// clock_calls to 0 first, or it may get the two the wrong way round.
void testClock(uint8_t time[4]) {
  std::copy(clock_times[clock_calls % 2], clock_times[clock_calls % 2] + 4, time);
  ++clock_calls;
}

TEST_F(Interpreter, ATracedProcedureListsItsStatementsAndItsTime) {
  state_.interpreter.clock = testClock;
  clock_calls = 0;
  define("TR", {}, PS1_FIXED);
  append(Item(OP_PROCEDURE).u8(PL_TRACE).i16(0));
  // A line marker carries the statement number that the trace lists when the marker runs.
  const auto marker = [&](int32_t statement) { append(Item(OP_LINE_MARKER).i32(statement)); };
  marker(1);
  marker(1);
  // These are the numbers 1002 to 1040, 39 of them; with statement 1, which runs twice but is
  // listed once, the trace holds 40.
  for (int32_t n = 2; n <= 40; ++n)
    marker(1000 + n);
  returns(fixed(3));
  end();
  clearPrinted();
  invoke(" TR;");
  EXPECT_EQ(result_.value, 3);
  std::vector<std::string> lines;
  for (const auto &line : printed())
    lines.push_back(line.text);
  ASSERT_GE(lines.size(), 6u);
  // The trace pads a macro name to 100 characters, here 2 letters and 98 blanks.
  const std::string name = "TR" + std::string(98, ' ');
  EXPECT_EQ(lines[0], "Macro '" + name + "' has been invoked");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Execution order for macro '" + name + "' is:");
  // Statement 1 once; every line of numbers stays below 96 characters.
  EXPECT_EQ(lines[3].substr(0, 30), " Executed statement(s): 1 1002");
  size_t numbers = 0;
  // The last two lines are the end line and a blank one, so they are left out of the count.
  for (size_t i = 3; i + 2 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, 24), " Executed statement(s): ");
    EXPECT_LT(lines[i].size(), 24u + 96u);
    // The numbers of a line stand one blank apart, so it holds one more number than it has blanks
    // after the heading.
    numbers += std::count(lines[i].begin() + 24, lines[i].end(), ' ') + 1;
  }
  EXPECT_EQ(numbers, 40u);
  // The listing shows the first 140 characters of the built line.
  const std::string ended = pp::macro::timedEndLine("TR", clock_times[0], clock_times[1]);
  EXPECT_EQ(lines[lines.size() - 2], ended.substr(0, 140));
  // The parts add up: 7 characters of "Macro '" and 100 of name make 107, then 55 of text and 15
  // for the time make 177. The listing's 140 characters stop before the seconds, so they are
  // checked on the built line.
  ASSERT_EQ(ended.size(), 177u);
  EXPECT_EQ(ended.substr(0, 107), "Macro '" + name);
  EXPECT_EQ(ended.substr(107, 55), "' execution has ended.    Execution time for macro was ");
  EXPECT_EQ(ended.substr(162, 15), "   0.75 seconds");
  EXPECT_EQ(lines.back(), "");
}

// ANSWER items written into the output records.
class Answers : public Interpreter {
protected:
  // Puts the driver into the state open code would have left: source margins 2 and 72, a started
  // ring of blank records and the output position at column 1. The ANSWER items write through this
  // state, so each test starts from an empty record.
  void SetUp() override {
    Interpreter::SetUp();
    MACRO_DRIVER_STATE &d = state_.driver;
    d.left_margin = 2;
    d.right_margin = 72;
    d.out_cursor = 1;
    d.out_end = 72;
    d.ring_slot = 1;
    d.ring_started = 1;
    for (auto &slot : d.ring)
      std::memset(slot, ' ', RECORD_WIDTH);
    state_.interpreter.invocation_column = 2;
  }
  // Runs the ANSWER items of BODY in a procedure; answers the output records, blanks cut.
  template <class Body> std::vector<std::string> answer(Body body) {
    // BODY appends its items between the header and the END of a new procedure, and may declare
    // variables there, as that procedure's dictionary is current. Afterwards the unfinished record
    // is completed and the ring flushed; without those two calls the last text would not be among
    // the outputs. The list holds all the outputs of the test so far, not just this call's.
    clearMessages();
    const std::string name = "W" + std::to_string(++count_);
    define(name);
    header();
    body();
    end();
    invoke(" " + name + ";");
    pp::macro::finishStatementRecord();
    pp::macro::flushRing();
    std::vector<std::string> out;
    for (const auto &o : compiler_->outputs()) {
      std::string t = o.text;
      // For a record of blanks the search gives npos, and npos + 1 is 0, so the whole text is
      // erased and the record becomes "".
      t.erase(t.find_last_not_of(' ') + 1);
      out.push_back(t);
    }
    return out;
  }
  void item(uint8_t opcode) { append(Item(opcode)); }
  void value(uint8_t opcode, Op o) { append(Item(opcode).op(o)); }
  void options(uint8_t flags) { append(Item(OP_ANSWER_OPTIONS).u8(flags)); }

  int count_ = 0;
};

// Under KTWREG the invocation moves its column past the name, around the source margins (2 to
// 72: 71 columns); in the PL/I mode it stays where the invocation starts.
TEST_F(Answers, UnderKtwregTheInvocationColumnMovesPastTheName) {
  const struct {
    int16_t mode;
    const char *text;
    int32_t out_cursor, column;
  } cases[] = {{2, " WA;", 4, 7}, {2, " L: WA;", 4, 10}, {2, " WA;", 69, 1}, {0, " WA;", 4, 5}};
  define("WA");
  header();
  end();
  // " WA" is 3 columns, so 4 becomes 7, and with the label " L: WA" is 6, which gives 10. From 69
  // the column would be 72; less the 71 columns between the margins it is 1. In mode 0 the leading
  // blank alone counts, and 4 becomes 5.
  for (const auto &c : cases) {
    state_.language_mode = c.mode;
    state_.driver.out_cursor = c.out_cursor;
    invoke(c.text);
    EXPECT_EQ(state_.interpreter.invocation_column, c.column) << c.mode << c.text;
  }
}

// The record is filled up to column 9, and column 5 is to the left of that. The text cannot go
// back, so the old record is written as it stands and X goes to column 5 of the next, behind four
// blanks.
TEST_F(Answers, AColumnLeftOfThePositionStartsANewRecord) {
  std::memcpy(state_.driver.ring[0], "ABCDEFGHI", 9);
  state_.driver.out_cursor = 9;
  const auto out = answer([&] {
    item(OP_ANSWER);
    value(OP_ANSWER_TEXT, text("X"));
    value(OP_ANSWER_COLUMN, fixed(5));
    options(AF_NOSCAN);
    item(OP_ANSWER_END);
  });
  EXPECT_EQ(out, (std::vector<std::string>{"ABCDEFGHI", "    X"}));
  EXPECT_TRUE(messages().empty());
}

TEST_F(Answers, SkipOutsideItsRangeWritesOneRecord) {
  for (const int32_t n : {0, 300}) {
    SCOPED_TRACE(n);
    compiler_->outputs();
    const size_t before = compiler_->outputs().size();
    answer([&] {
      item(OP_ANSWER);
      value(OP_ANSWER_TEXT, text("S"));
      value(OP_ANSWER_SKIP, fixed(n));
      item(OP_ANSWER_END);
    });
    EXPECT_EQ(messages(), std::vector<int32_t>{8323});
    // The difference is taken because the outputs of the first round are still in the list during
    // the second.
    EXPECT_EQ(compiler_->outputs().size() - before, 2u); // the skipped record and the text's
  }
}

TEST_F(Answers, MsgLevelRaisesTheReturnCode) {
  answer([&] {
    item(OP_ANSWER);
    value(OP_ANSWER_TEXT, text("M"));
    value(OP_ANSWER_MSGLEVEL, fixed(13));
    item(OP_ANSWER_END);
  });
  // 13 is refused with 8342 and leaves the activation's return code at 4, not at 12.
  EXPECT_EQ(messages(), std::vector<int32_t>{8342});
  EXPECT_EQ(load<int16_t>(ZAMKUTR(state_.activation, AR_LAST_RETURN_CODE)), 4);
  answer([&] {
    // The higher level comes first, so a return code simply overwritten by the last ANSWER would
    // end as 8 and fail the check for 12.
    for (const int32_t level : {12, 8}) {
      item(OP_ANSWER);
      value(OP_ANSWER_TEXT, text("M"));
      value(OP_ANSWER_MSGLEVEL, fixed(level));
      item(OP_ANSWER_END);
    }
  });
  EXPECT_EQ(load<int16_t>(ZAMKUTR(state_.activation, AR_LAST_RETURN_CODE)), 12);
}

TEST_F(Answers, ReversedMarginsFallBackToTheSourceMargins) {
  answer([&] {
    item(OP_ANSWER);
    value(OP_ANSWER_TEXT, text("R"));
    append(Item(OP_ANSWER_MARGINS).op(fixed(10)).op(fixed(5)));
    item(OP_ANSWER_END);
  });
  EXPECT_EQ(messages(), std::vector<int32_t>{8343});
  // Margins 10 and 5 are rejected as a pair; neither of them reaches the driver's state.
  EXPECT_EQ(state_.driver.left_margin, 2);
  EXPECT_EQ(state_.driver.right_margin, 72);
}

TEST_F(Answers, ActiveVariablesAreReplacedOutsideStringsAndComments) {
  const auto out = answer([&] {
    const int32_t v = variable("V", DK_CHARACTER);
    const int32_t f = variable("F", DK_FIXED);
    append(Item(OP_ASSIGN).op(text("vv")).i32(v).u8(AS_CHARACTER));
    append(Item(OP_ASSIGN).op(fixed(-5)).i32(f).u8(AS_FIXED));
    item(OP_ANSWER);
    value(OP_ANSWER_TEXT, text("a V 'V' \"V\" /* V */ F %% % V2"));
    item(OP_ANSWER_END);
  });
  // Names are matched whole, so V2 stays although V is active. The FIXED value is put out
  // right-aligned in 8 characters, 6 blanks before "-5". The pair %% disappears, while a single %
  // is kept. The blank in front is column 1, left of the margin.
  EXPECT_EQ(out, (std::vector<std::string>{" a vv 'V' \"V\" /* V */       -5  % V2"}));
  EXPECT_EQ(messages(), std::vector<int32_t>{});
}

TEST_F(Answers, WithoutScanningTheTextIsCopied) {
  const auto out = answer([&] {
    const int32_t v = variable("V", DK_CHARACTER);
    append(Item(OP_ASSIGN).op(text("vv")).i32(v).u8(AS_CHARACTER));
    item(OP_ANSWER);
    value(OP_ANSWER_TEXT, text("V %% V"));
    options(AF_NOSCAN);
    item(OP_ANSWER_END);
  });
  // With AF_NOSCAN both the name V and the pair %% come through, although V is active and has a
  // value.
  EXPECT_EQ(out, (std::vector<std::string>{" V %% V"}));
}

// V's value is the name V, and a replaced value is scanned again, so the replacement would go on
// without end; the limit stops it with 9044.
TEST_F(Answers, AValueNamingItselfStopsAtTheReplacementLimit) {
  answer([&] {
    const int32_t v = variable("V", DK_CHARACTER);
    append(Item(OP_ASSIGN).op(text("V")).i32(v).u8(AS_CHARACTER));
    item(OP_ANSWER);
    value(OP_ANSWER_TEXT, text("V"));
    item(OP_ANSWER_END);
  });
  EXPECT_EQ(messages(), std::vector<int32_t>{9044});
}

TEST_F(Answers, AMessageTextGoesToListingLinesFromColumn18) {
  clearPrinted();
  answer([&] {
    item(OP_ANSWER);
    value(OP_ANSWER_TEXT, text(""));
    // 150 characters make two lines, as a line takes 100 of them. The switch from a to b falls
    // exactly on the break, so a break one character off would show. Nine blanks, MSG and five
    // blanks are 17 columns, which puts the text at column 18.
    value(OP_ANSWER_MESSAGE, text(std::string(100, 'a') + std::string(50, 'b')));
    item(OP_ANSWER_END);
  });
  std::vector<std::string> lines;
  for (const auto &line : printed())
    lines.push_back(line.text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(9, ' ') + "MSG" + std::string(5, ' ') + std::string(100, 'a'));
  EXPECT_EQ(lines[1], std::string(9, ' ') + "MSG" + std::string(5, ' ') + std::string(50, 'b'));
  EXPECT_EQ(load<int16_t>(ZAMKUTR(state_.activation, AR_LAST_RETURN_CODE)), 4);
}

TEST_F(Interpreter, IndexAndTranslateWorkOnTablesInPlace) {
  const auto table = [](const std::string &text) {
    // An empty text still asks for a table of one byte.
    int32_t size = std::max<int32_t>(static_cast<int32_t>(text.size()), 1);
    const int16_t t = ZAMKUALB(&size, 0, KIND_STR);
    std::memcpy(ZAMKUTR(t, 0), text.data(), text.size());
    return t;
  };
  const int16_t s = table("ABCABC"), t = table("CA"), none = table("X");
  // Positions count from 1, and the last argument is where the search starts. Nothing found and an
  // empty search text both give 0.
  EXPECT_EQ(ZAMKINDX(s, 6, t, 2, 1), 3);
  EXPECT_EQ(ZAMKINDX(s, 6, t, 2, 4), 0); // "CA" stands only at 3
  EXPECT_EQ(ZAMKINDX(s, 6, none, 1, 1), 0);
  EXPECT_EQ(ZAMKINDX(s, 6, t, 0, 1), 0);
  const int16_t text = table("abcab"), to = table("xy"), from = table("aac");
  // Each character found in "aac" is replaced by the one at the same place in "xy". The first
  // match counts, so a becomes x and not y; c stands third, past the end of "xy", and becomes a
  // blank; b is not listed and stays.
  ZAMKTRNS(3, text, 5, to, 2, from, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(ZAMKUTR(text, 0)), 5), "xb xb");
  // Function 1 needs no tables: it turns the text to upper case in place.
  ZAMKTRNS(1, text, 5, 0, 0, 0, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(ZAMKUTR(text, 0)), 5), "XB XB");
  for (const int16_t k : {s, t, none, text, to, from})
    ZAMKUFLB(k);
}

// Seeded invocation texts of every shape: each invocation either runs or fails with its
// messages, and the run is back in open code with nothing left over.
TEST_F(Interpreter, MutatedInvocationTextsNeverBreakTheRun) {
  define("P", {"X", "Y"});
  header();
  const Op joined = temporary(VD_CHARACTER);
  append(Item(OP_CONCATENATE)
             .op(at(parameters_[0], VD_CHARACTER))
             .op(at(parameters_[1], VD_CHARACTER))
             .i32(joined.word));
  // Takes an element of X by two subscripts. Nothing reads its temporary; the item is there so
  // that the damaged arguments are also split as nested lists.
  append(Item(OP_PARAMETER)
             .i32(parameters_[0])
             .u8(AS_SUBSCRIPTS)
             .i32(temporary(VD_CHARACTER).word)
             .u8(0)
             .i16(2)
             .op(fixed(2))
             .op(fixed(1)));
  returns(joined);
  end();
  // A fixed seed gives the same 2,000 texts in each run, so a failure can be repeated; the trace
  // shows the text that caused it.
  std::mt19937 random(7);
  const std::string alphabet = "P(),;:'\" */XYab1?";
  for (int n = 0; n < 2000; ++n) {
    std::string text = " P(";
    const size_t length = random() % 24;
    for (size_t i = 0; i < length; ++i)
      text += alphabet[random() % alphabet.size()];
    if (random() % 2)
      text += ");";
    // About one text in four is run with the form that has no lead length, though it has a
    // parenthesis after the name. Half of all texts also lack the closing ");".
    const int32_t lead = random() % 4 ? 2 : -1;
    SCOPED_TRACE(text);
    invoke(text, lead);
    // Neither the result nor the messages are compared, as they depend on the text; what must hold
    // after each one is the state of open code.
    expectBackInOpenCode();
  }
}

TEST_F(Interpreter, MacroTimeTracesThisActivationAndVbltrcTracesItsVariables) {
  state_.interpreter.clock = testClock;
  define("P", {"X"});
  header();
  returns(at(parameters_[0], VD_CHARACTER));
  end();
  clearPrinted();
  EXPECT_EQ(invoke(" P MACRO_TIME(1) X(A);"), "A");
  std::vector<std::string> lines;
  for (const auto &line : printed())
    lines.push_back(line.text);
  const std::string name = "P" + std::string(99, ' ');
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Macro '" + name + "' has been invoked");
  // 129 characters are the 7 of "Macro '", the padded name and "' execution has ended.". The time
  // behind them is not compared, because clock_calls is not reset here and the two clock times may
  // come in either order.
  EXPECT_EQ(lines[1].substr(0, 129), "Macro '" + name + "' execution has ended.");
  // The next activation is not traced.
  clearPrinted();
  EXPECT_EQ(invoke(" P X(B);"), "B");
  EXPECT_TRUE(printed().empty());
  // VBLTRC names the variables whose assignments are listed.
  EXPECT_EQ(invoke(" P X(C) VBLTRC(X);"), "C");
  lines.clear();
  for (const auto &line : printed())
    lines.push_back(line.text);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Variable trace for: X");
  EXPECT_TRUE(messages().empty());
}

TEST_F(Interpreter, AnInvalidSubstringTargetLeavesTheVariableAsItWas) {
  define("S");
  header();
  const int32_t v = variable("V", DK_CHARACTER);
  append(Item(OP_ASSIGN).op(text("ABCD")).i32(v).u8(AS_CHARACTER));
  // V(2::2) = 'XY' is valid; V(0::1) = 'Z' is not (8722).
  append(Item(OP_ASSIGN)
             .op(text("XY"))
             .i32(v)
             .u8(AS_CHARACTER | AS_SUBSTRING)
             .op(fixed(2))
             .u8(SB_LENGTH)
             .u8(0)
             .u8(0)
             .op(fixed(2)));
  // The operand after the flags is the length and the last one the start, here 1 and 0. This item
  // runs after the valid one, so the variable must still hold "AXYD" when it fails.
  append(Item(OP_ASSIGN)
             .op(text("Z"))
             .i32(v)
             .u8(AS_CHARACTER | AS_SUBSTRING)
             .op(fixed(1))
             .u8(SB_LENGTH)
             .u8(0)
             .u8(0)
             .op(fixed(0)));
  returns(at(v, VD_CHARACTER));
  end();
  // The error stops the procedure before its RETURN.
  EXPECT_EQ(invoke(" S;"), "");
  EXPECT_FALSE(result_.fixed);
  EXPECT_EQ(messages(), std::vector<int32_t>{8722});
  // As a warning the procedure goes on and returns the variable.
  clearMessages();
  lowerToWarnings({8722});
  EXPECT_EQ(invoke(" S;"), "AXYD");
  EXPECT_EQ(messages(), std::vector<int32_t>{8722});
}

TEST_F(Interpreter, ArrayElementsAreCheckedAgainstTheirBounds) {
  define("A", {}, PS1_FIXED);
  header();
  // The request is filled in here because variable() cannot declare dimensions. R has the bounds 2
  // to 4, so subscript 3 is inside them and 9 is not.
  DICT_REQUEST add{};
  add.table = pp::macro::currentDictionary();
  add.function = DF_ATTRIBUTES | DF_NO_XREF;
  add.attributes[0] = DK_FIXED | DK_DIMENSION;
  add.dimension_count = 1;
  add.bounds[0][0] = 2;
  add.bounds[0][1] = 4;
  add.name_length = 1;
  add.name[0] = 'R';
  ZAMKUDIC(&add);
  const int32_t r = add.entry;
  const auto assign = [&](int32_t subscript, int32_t value) {
    append(Item(OP_ASSIGN)
               .op(fixed(value))
               .i32(r)
               .u8(AS_FIXED | AS_SUBSCRIPTS)
               .i16(1)
               .op(fixed(subscript)));
  };
  const auto fetch = [&](int32_t subscript) {
    const Op out = temporary(VD_FIXED);
    append(Item(OP_FETCH)
               .i32(out.word)
               .u8(out.kind)
               .i32(r)
               .u8(AS_FIXED | AS_SUBSCRIPTS)
               .i16(1)
               .op(fixed(subscript)));
    return out;
  };
  assign(3, 30);
  assign(9, 20); // out of bounds: 8731, the lower bound's element
  // R(3) holds 30, and R(2) was never assigned directly: it gets its 20 from the assignment to
  // R(9). The product 600 proves both where that value went and that R(3) was left alone.
  const Op three = fetch(3), two = fetch(2);
  const Op sum = temporary(VD_FIXED);
  append(Item(OP_MULTIPLY).op(three).op(two).i32(sum.word));
  returns(sum);
  end();
  // The error stops the procedure before the fetches: the fixed result is 0.
  invoke(" A;");
  EXPECT_EQ(result_.value, 0);
  EXPECT_EQ(messages(), std::vector<int32_t>{8731});
  // As a warning the procedure runs on, with 20 stored in R(2).
  clearMessages();
  lowerToWarnings({8731});
  invoke(" A;");
  EXPECT_EQ(result_.value, 600);
  EXPECT_EQ(messages(), std::vector<int32_t>{8731});
}

TEST_F(Answers, ScanMarksDecideWhetherANameIsReplaced) {
  // One text is put out under each mark. Unscanned, V stays V. With rescanning V gives vv, and W,
  // which has no mark yet, gives V and from that vv. Under OP_SCAN W gives V and the replacing
  // stops there.
  const auto out = answer([&] {
    const int32_t v = variable("V", DK_CHARACTER);
    const int32_t w = variable("W", DK_CHARACTER);
    append(Item(OP_ASSIGN).op(text("vv")).i32(v).u8(AS_CHARACTER));
    append(Item(OP_ASSIGN).op(text("V")).i32(w).u8(AS_CHARACTER));
    const auto say = [&](const char *t) {
      item(OP_ANSWER);
      value(OP_ANSWER_TEXT, text(t));
      item(OP_ANSWER_END);
    };
    append(Item(OP_NOSCAN).u8(1).i32(v));
    say("V ");
    append(Item(OP_RESCAN).u8(1).i32(v));
    say("V W ");
    append(Item(OP_SCAN).u8(1).i32(w)); // W's value is put out without being scanned again
    say("W");
  });
  EXPECT_EQ(out, (std::vector<std::string>{" V vv vv V"}));
}

// A built-in item over constant arguments, run in a procedure of its own.
class Builtins : public Interpreter {
protected:
  struct Outcome {
    std::string text;
    int32_t value = 0;
    bool unset = false;
    std::vector<int32_t> messages;
  };
  // FIELDS writes the item's fields after the result; CHARACTER results come back as text.
  // FLAG >= 0: a flag byte before the result (the built-ins without a result first).
  template <class Fields> Outcome run(uint8_t code, bool fixed_result, int flag, Fields fields) {
    // Each call builds a procedure of its own that runs one built-in and returns its result. The
    // messages are cleared first and copied into the outcome, so outcomes gathered in a list stay
    // separate. If a message stops the procedure before its RETURN, the text is empty and the
    // value 0.
    clearMessages();
    const std::string name = "B" + std::to_string(++count_);
    define(name, {}, fixed_result ? PS1_FIXED : 0);
    header();
    const Op out = temporary(fixed_result ? VD_FIXED : VD_CHARACTER);
    Item item(code);
    if (flag >= 0)
      item.u8(static_cast<uint8_t>(flag));
    item.i32(out.word);
    fields(item);
    append(item);
    returns(out);
    end();
    Outcome o;
    o.text = invoke(" " + name + ";");
    o.value = result_.value;
    o.messages = messages();
    return o;
  }
  int count_ = 0;
};

TEST_F(Builtins, StringBuiltinsFollowTheirEdgeRules) {
  // Each procedure runs on to its RETURN, which shows what the built-in gave.
  lowerToWarnings({8634, 8635, 8636, 8638, 8667});
  struct Case {
    const char *what;
    Outcome outcome;
    std::string text;
    std::vector<int32_t> messages;
  };
  const auto substr = [&](const char *s, int32_t i, int32_t j, bool length) {
    // The length operand is always present in the item; the flag byte tells whether it counts.
    return run(0xA2, false, -1, [&](Item &it) {
      it.u8(length ? SU_LENGTH_GIVEN : 0).op(text(s)).op(fixed(i)).op(fixed(j));
    });
  };
  const auto index = [&](uint8_t code, const char *s, const char *t, int32_t start) {
    return run(code, true, -1, [&](Item &it) { it.op(text(s)).op(text(t)).op(fixed(start)); });
  };
  const auto repeat = [&](const char *s, int32_t n) {
    return run(0xBC, false, -1, [&](Item &it) { it.op(text(s)).op(fixed(n)); });
  };
  // The procedures run while this list is being built, before the loop below, so severities must
  // be lowered above it. A start one past the end is allowed, a length of 0 makes any start valid,
  // and a length that runs over the end gives nothing instead of the rest. REPEAT gives one copy
  // more than its number: 2 gives ABABAB.
  const std::vector<Case> cases = {
      {"SUBSTR('ABC', 4)", substr("ABC", 4, 0, false), "", {}},
      {"SUBSTR('ABC', 5)", substr("ABC", 5, 0, false), "", {8635}},
      {"SUBSTR('ABC', 0, 0)", substr("ABC", 0, 0, true), "", {}},
      {"SUBSTR('ABCDE', 2, 3)", substr("ABCDE", 2, 3, true), "BCD", {}},
      {"SUBSTR('ABC', 2, 5)", substr("ABC", 2, 5, true), "", {8638}},
      {"REPEAT('AB', 2)", repeat("AB", 2), "ABABAB", {}},
      {"REPEAT('AB', -1)", repeat("AB", -1), "AB", {8301}},
      {"QUOTE(IT'S)", run(0xBA, false, -1, [&](Item &it) { it.op(text("IT'S")); }), "'IT''S'", {}},
      {"COMMENT(A/*B)",
       run(0xBB, false, -1, [&](Item &it) { it.op(text("A/*B")); }),
       "/*A/>B*/",
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.outcome.text, c.text);
    EXPECT_EQ(c.outcome.messages, c.messages);
  }
  struct Number {
    const char *what;
    Outcome outcome;
    int32_t value;
    std::vector<int32_t> messages;
  };
  // A start may be one past the end: 4 in 'ABC' finds nothing, and 5 gives 8302. VERIFY answers
  // the first character not in the set, so an empty set fails at 1. In FIXED a final X marks
  // hexadecimal, 1F being 31, and a final K multiplies by 1024.
  const std::vector<Number> numbers = {
      {"INDEX('ABC', 'C', 4)", index(0xC3, "ABC", "C", 4), 0, {}},
      {"INDEX('ABC', 'C', 5)", index(0xC3, "ABC", "C", 5), 0, {8302}},
      {"INDEX('ABCABC', 'CA', 1)", index(0xC3, "ABCABC", "CA", 1), 3, {}},
      {"VERIFY('ABC', '')", index(0xD0, "ABC", "", 1), 1, {}},
      {"VERIFY('AAB', 'A')", index(0xD0, "AAB", "A", 1), 3, {}},
      {"VERIFY('AAA', 'A')", index(0xD0, "AAA", "A", 1), 0, {}},
      {"FIXED('1FX')", run(0xBE, true, -1, [&](Item &it) { it.op(text("1FX")); }), 31, {}},
      {"FIXED('2K')", run(0xBE, true, -1, [&](Item &it) { it.op(text("2K")); }), 2048, {}},
      {"FIXED('-12')", run(0xBE, true, -1, [&](Item &it) { it.op(text("-12")); }), -12, {}},
      // 1 with the unset mark, which RETURN gives back as 0.
      {"FIXED('+')", run(0xBE, true, -1, [&](Item &it) { it.op(text("+")); }), 0, {8667}},
      {"LENGTH('ABCD')", run(0xB5, true, -1, [&](Item &it) { it.op(text("ABCD")); }), 4, {}},
      {"MAX(3, 9, -2)",
       run(0xCF, true, -1, [&](Item &it) { it.i16(3).op(fixed(3)).op(fixed(9)).op(fixed(-2)); }),
       9,
       {}},
      {"MIN(3, 9, -2)",
       run(0xCE, true, -1, [&](Item &it) { it.i16(3).op(fixed(3)).op(fixed(9)).op(fixed(-2)); }),
       -2,
       {}},
  };
  for (const Number &n : numbers) {
    SCOPED_TRACE(n.what);
    EXPECT_EQ(n.outcome.value, n.value);
    EXPECT_EQ(n.outcome.messages, n.messages);
  }
}

TEST_F(Builtins, CharGivesDigitsWithoutTheSign) {
  struct Case {
    int32_t n;
    int32_t w; // -1: no width
    std::string text;
    std::vector<int32_t> messages;
  };
  // A width of 5 pads with zeros on the left, and a width of 3 keeps the last three digits of
  // 123456 without a message. Width 16 is refused with 8301, and the digits come out as if no
  // width had been given; width 0 is valid and gives nothing.
  for (const Case &c : std::vector<Case>{{-123, -1, "123", {}},
                                         {123, 5, "00123", {}},
                                         {123456, 3, "456", {}},
                                         {5, 16, "5", {8301}},
                                         {5, 0, "", {}}}) {
    SCOPED_TRACE(c.n);
    const Outcome o = run(0xBD, false, c.w >= 0 ? CH_WIDTH_GIVEN : 0,
                          [&](Item &it) { it.op(fixed(c.n)).op(fixed(std::max(c.w, 0))); });
    EXPECT_EQ(o.text, c.text);
    EXPECT_EQ(o.messages, c.messages);
  }
}

TEST_F(Builtins, CounterWrapsAfter99999) {
  // The counter is advanced before it is put out, so 99998 gives 99999 first and the next call
  // wraps.
  state_.driver.counter = 99998;
  const auto counter = [&] { return run(0xA3, false, 0, [](Item &) {}); };
  EXPECT_EQ(counter().text, "99999");
  // The wrap's error stops the procedure before its RETURN.
  Outcome wrapped = counter();
  EXPECT_EQ(wrapped.text, "");
  EXPECT_EQ(wrapped.messages, std::vector<int32_t>{8666});
  // As a warning the RETURN gives the wrapped value.
  state_.driver.counter = 99999;
  lowerToWarnings({8666});
  wrapped = counter();
  EXPECT_EQ(wrapped.text, "00000");
  EXPECT_EQ(wrapped.messages, std::vector<int32_t>{8666});
}

TEST_F(Builtins, SystemListsTheTargetSystem) {
  // The name stands between blanks; for system 0, one blank is left and no name.
  state_.driver.system = 3;
  EXPECT_EQ(run(0xC9, false, 0, [](Item &) {}).text, " ZOQ ");
  state_.driver.system = 0;
  EXPECT_EQ(run(0xC9, false, 0, [](Item &) {}).text, " ");
}

TEST_F(Builtins, MacKeysListsTheGivenKeywordsInTheirOrder) {
  define("K");
  // Declared directly as parameters, not through define(), so they are keywords only and the
  // procedure's positional list is empty.
  variable("A", DK_CHARACTER | DK_PARAMETER);
  variable("B", DK_CHARACTER | DK_PARAMETER);
  header();
  const Op out = temporary(VD_CHARACTER);
  append(Item(0xC6).u8(0).i32(out.word));
  returns(out);
  end();
  // A blank is put in just where two names would run together: "A(1)B" needs none, "B A(1)" does.
  EXPECT_EQ(invoke(" K A(1) B;"), "A(1)B");
  EXPECT_EQ(invoke(" K B A(1);"), "B A(1)");
  EXPECT_EQ(invoke(" K;"), "");
}

// SUBSTR, INDEX, VERIFY and REPEAT over seeded arguments against a std::string model.
TEST_F(Builtins, StringBuiltinsAgreeWithAModel) {
  lowerToWarnings({8634, 8635, 8636, 8638}); // the RETURN shows what the built-in gave
  std::mt19937 random(20261220);
  // Words of 0 to 6 letters out of A, B and C: so short and so alike that matches, repeats and
  // empty strings come up often.
  const auto word = [&] {
    std::string s(random() % 7, ' ');
    for (char &c : s)
      c = static_cast<char>('A' + random() % 3);
    return s;
  };
  for (int n = 0; n < 1250; ++n) {
    const std::string s = word(), t = word();
    // Both numbers run from -2 to 7, which reaches below 1 and past the end of the longest word,
    // so each message of the model can occur.
    const int32_t i = static_cast<int32_t>(random() % 10) - 2;
    const int32_t j = static_cast<int32_t>(random() % 10) - 2;
    SCOPED_TRACE(s + "," + t + "," + std::to_string(i) + "," + std::to_string(j));
    // SUBSTR(s, i, j)
    {
      const auto L = static_cast<int32_t>(s.size());
      std::string expected;
      std::vector<int32_t> message;
      // A length of 0 gives the empty string before anything else is checked, even with a bad
      // start. Otherwise the first failing check decides: with s = ABC, i = 2 and j = 3 the last
      // position is 2 + 3 - 1 = 4, past 3, which gives 8638 and no text.
      if (j != 0) {
        const int32_t m = i < 1 ? 8634 : i > L ? 8635 : j < 0 ? 8636 : i + j - 1 > L ? 8638 : 0;
        if (m)
          message.push_back(m);
        else
          expected = s.substr(static_cast<size_t>(i - 1), static_cast<size_t>(j));
      }
      const Outcome o = run(0xA2, false, -1, [&](Item &it) {
        it.u8(SU_LENGTH_GIVEN).op(text(s)).op(fixed(i)).op(fixed(j));
      });
      EXPECT_EQ(o.text, expected);
      EXPECT_EQ(o.messages, message);
    }
    // INDEX(s, t, i) and VERIFY(s, t, i)
    {
      const auto L = static_cast<int32_t>(s.size());
      // INDEX and VERIFY allow a start from 1 to one past the end and share the message for the
      // others.
      const bool bad = i < 1 || i > L + 1;
      int32_t position = 0;
      int32_t verified = 0;
      if (!bad) {
        // std::string::find would find an empty text at the start position, whereas INDEX answers
        // 0, so the model leaves that case out.
        if (!t.empty()) {
          const size_t at = s.find(t, static_cast<size_t>(i - 1));
          position = at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
        }
        // A start one past the end is valid but leaves nothing to verify, so the answer stays 0.
        if (i <= L) {
          const size_t at = s.find_first_not_of(t, static_cast<size_t>(i - 1));
          verified = at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
        }
      }
      const std::vector<int32_t> message =
          bad ? std::vector<int32_t>{8302} : std::vector<int32_t>{};
      const Outcome found =
          run(0xC3, true, -1, [&](Item &it) { it.op(text(s)).op(text(t)).op(fixed(i)); });
      EXPECT_EQ(found.value, position);
      EXPECT_EQ(found.messages, message);
      const Outcome verify =
          run(0xD0, true, -1, [&](Item &it) { it.op(text(s)).op(text(t)).op(fixed(i)); });
      EXPECT_EQ(verify.value, verified);
      EXPECT_EQ(verify.messages, message);
    }
    // REPEAT(s, j)
    {
      std::string expected = s;
      // For a j of 0 or less the loop does not run and the single copy stays; a negative j differs
      // from 0 by its message alone.
      for (int32_t k = 0; k < j; ++k)
        expected += s;
      const Outcome o = run(0xBC, false, -1, [&](Item &it) { it.op(text(s)).op(fixed(j)); });
      EXPECT_EQ(o.text, expected);
      EXPECT_EQ(o.messages, j < 0 ? std::vector<int32_t>{8301} : std::vector<int32_t>{});
    }
  }
}

} // namespace

TEST_F(Answers, AnInvocationEndingInsideAStringIsClosed) {
  define("P", {"X"});
  header();
  const Op joined = temporary(VD_CHARACTER);
  append(Item(OP_CONCATENATE).op(text("A")).op(at(parameters_[0], VD_CHARACTER)).i32(joined.word));
  returns(joined);
  end();
  // P is complete before answer() defines a procedure of its own, which replaces parameters_ and
  // the current pass.
  const auto out = answer([&] {
    item(OP_ANSWER);
    value(OP_ANSWER_TEXT, text("x P(y) P('b) c"));
    item(OP_ANSWER_END);
  });
  // The first invocation gives Ay. In the second the string opened before b runs to the end of the
  // text and takes the parenthesis with it; the missing apostrophe is added, so X is 'b) c' with
  // both quotes and one 8339 is issued.
  EXPECT_EQ(out, (std::vector<std::string>{" x Ay A'b) c'"}));
  EXPECT_EQ(messages(), std::vector<int32_t>{8339});
}

TEST_F(Answers, AStatementFormInvocationEndsWithTheText) {
  define("S", {});
  // T is a second name for the same procedure, this one in statement form: its invocation runs to
  // a semicolon and not to a closing parenthesis. It is entered while S is still the current
  // procedure.
  ASSERT_TRUE(pp::macro::defineEntryName("T", 1, {true, false}));
  header();
  returns(text("r"));
  end();
  const auto out = answer([&] {
    item(OP_ANSWER);
    value(OP_ANSWER_TEXT, text("a T; b T"));
    item(OP_ANSWER_END);
  });
  // The first invocation takes its semicolon with it. The second meets the end of the text
  // instead, which counts as the end of the statement, with 8360.
  EXPECT_EQ(out, (std::vector<std::string>{" a r b r"}));
  EXPECT_EQ(messages(), std::vector<int32_t>{8360});
}

TEST_F(Answers, AQuestionMarkInvokesAProcedureInStatementForm) {
  define("Q", {"X"});
  header();
  const Op joined = temporary(VD_CHARACTER);
  append(Item(OP_CONCATENATE).op(text("=")).op(at(parameters_[0], VD_CHARACTER)).i32(joined.word));
  returns(joined);
  end();
  const auto out = answer([&] {
    item(OP_ANSWER);
    value(OP_ANSWER_TEXT, text("a ?Q X(1); ?nope b ?Q ?Q"));
    item(OP_ANSWER_END);
  });
  // X(1) is passed as a keyword and the semicolon is used up. ?nope names no procedure and is
  // copied with its question mark. The two invocations at the end have no semicolon, so 8360 comes
  // twice.
  EXPECT_EQ(out, (std::vector<std::string>{" a =1 ?nope b =="}));
  EXPECT_EQ(messages(), (std::vector<int32_t>{8360, 8360}));
}
