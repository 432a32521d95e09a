// Macro invocations in open text: the scanner collects each one and hands it to the interpreter
// (here the fake, which records the text and answers a result a test sets).
#include "interpreter_fake.hpp"
#include "macro_dictionary.h"
#include "macro_driver.h"
#include "macro_parse_tables.h"
#include "macro_procedures.h"
#include "macro_scanner.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"
#include "started_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using pp::macro::InvocationForm;
using pp::macro::load;
using pp::macro::test::interpreterFake;

// The first flag selects the statement form, whose invocation runs to a semicolon; the second says
// that the procedure takes no parameters. With both false the name may be followed by an argument
// list in parentheses.
constexpr InvocationForm kReference{false, false};
constexpr InvocationForm kStatement{true, false};
constexpr InvocationForm kNoParameters{false, true};

// Drives the scanner over whole records and compares three things: the invocation texts the fake
// recorded, the output records and the message numbers. The fake answers the character text R
// unless a test changes that, so an R in the output marks where an invocation stood.
class Invocation : public pp::macro::test::StartedRun {
protected:
  // Assigning a new fake drops the invocations and results that an earlier test left in the shared
  // one; otherwise texts() and leads() would include them.
  void SetUp() override {
    interpreterFake() = pp::macro::test::InterpreterFake{};
    interpreterFake().next_fixed = false;
    interpreterFake().next_text = "R";
  }
  // Runs RECORDS through the open-code parser to the end of the input.
  void scan(std::vector<std::string> records, const std::function<void()> &prepare = {},
            const std::string &options = "") {
    // Options and source are in place before start(), and prepare runs after it, because the
    // procedures and variables it defines go into the dictionaries of the started run. The parser
    // then finds them already entered.
    compiler_.setOptionString(options);
    compiler_.setSource(std::move(records));
    start();
    if (prepare)
      prepare();
    // A terminating message leaves the parser as an exception. The handler keeps its number, ends
    // the run abruptly and drops the binding; the messages are copied after both paths, so a test
    // sees them however the run ended.
    try {
      ZAMKEPAR(1);
      ZAMKERPT();
    } catch (const pp::macro::RunEnded &ended) {
      ended_ = ended.message();
      pp::macro::endAbruptly(true);
      binding_.reset();
    }
    for (const auto &m : compiler_.messages())
      messages_.push_back(m);
  }
  // A procedure defined in the directory under NAME, as its definition leaves it.
  void procedure(const std::string &name, InvocationForm form) {
    pp::macro::newProcedure();
    ASSERT_TRUE(pp::macro::defineEntryName(name.data(), static_cast<int32_t>(name.size()), form));
    // Pass 1 is open code and pass 2 the first procedure. Going back to 1 makes open code current
    // again, so the text scanned next is not treated as part of the new procedure.
    state_.current_pass = 1;
  }
  // Marks NAME in the global dictionary as ACTIVATE and DEACTIVATE do.
  void marks(const std::string &name, uint8_t marks) {
    DICT_REQUEST r{};
    r.table = state_.global_dictionary;
    r.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES;
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    ZAMKUDIC(&r);
    // The name must already be in the global dictionary, so a test calls procedure() before
    // marks().
    ASSERT_FALSE(r.function & DF_NOT_FOUND);
    // The update starts as a copy of the lookup's answer, so the table, the name and the entry
    // that was found carry over; just the function, the selector and one attribute byte differ.
    DICT_REQUEST u = r;
    u.function = DF_UPDATE | DF_NO_XREF;
    u.selector = 0x80;
    u.attributes[1] = marks;
    ZAMKUDIC(&u);
  }
  // Enters a character variable in open code's dictionary and gives it a value, as a declaration
  // followed by an assignment would. The first request has no lookup flag, so it creates the
  // entry; the move then stores the value.
  void character(const std::string &name, const std::string &value) {
    DICT_REQUEST r{};
    // Open code's entry is the first in the pass table, so PT_DICTIONARY can be used as the offset
    // without adding a multiple of the entry size.
    r.table = load<int16_t>(ZAMKUTR(state_.pass_table, PT_DICTIONARY));
    r.attributes[0] = DK_CHARACTER;
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    ZAMKUDIC(&r);
    MOVE_REQUEST move{};
    move.options = MO_ADDRESS;
    // The move holds the address of the caller's characters and not a copy, so the string has to
    // live until ZAMKUCTV returns.
    move.source_address = reinterpret_cast<const uint8_t *>(value.data());
    move.source_length = static_cast<int32_t>(value.size());
    // The location can be read only after ZAMKUDIC has filled in r.entry, so the order of the two
    // calls matters.
    move.target = load<int32_t>(ZAMKUTR(r.table, r.entry + DE_LOCATION)) + 2;
    ZAMKUCTV(&move);
  }
  std::vector<std::string> written() const {
    std::vector<std::string> out;
    for (const auto &o : compiler_.outputs()) {
      std::string text = o.text;
      // Cuts the blanks that pad a record. For a record of blanks the search gives npos, and npos
      // + 1 wraps to 0, so the whole text is erased and an empty string remains.
      text.erase(text.find_last_not_of(' ') + 1);
      out.push_back(text);
    }
    return out;
  }
  // Reads messages_, which scan() and compile() fill. Tests that call ZAMKDEF themselves leave it
  // empty and use issued() or the compiler's own list.
  std::vector<int32_t> numbers() const {
    std::vector<int32_t> out;
    for (const auto &m : messages_)
      out.push_back(m.number);
    return out;
  }
  const std::vector<std::string> &texts() const { return interpreterFake().invocations; }
  // For each invocation, the zero-based offset of the opening parenthesis in the recorded text, or
  // -1 if none follows the name. The offset counts the character in front of the name, a blank or
  // a question mark.
  const std::vector<int32_t> &leads() const { return interpreterFake().lead_lengths; }

  std::vector<pp::test::IssuedMessage> messages_;
  // The number of the message that ended the run, or 0 if the parser reached the end of the input.
  int32_t ended_ = 0;
};

using Texts = std::vector<std::string>;

// The semicolons in the parentheses, the string and the comment are passed over; the one after D
// ends the invocation. It is consumed too, so the output is R followed by the blank and Y. The
// lead is -1 because A, not a parenthesis, comes first after the name.
TEST_F(Invocation, StatementFormRunsToTheNextSemicolonOutsideParentheses) {
  scan({" P A, (B;C) 'X;' /* ; */ D; Y"}, [&] { procedure("P", kStatement); });
  EXPECT_EQ(texts(), (Texts{" P A, (B;C) 'X;' /* ; */ D;"}));
  EXPECT_EQ(leads(), std::vector<int32_t>{-1});
  EXPECT_EQ(written(), (Texts{" R Y"}));
  EXPECT_TRUE(numbers().empty());
}

// The offset is 3: blank at 0, P at 1, blank at 2. The parenthesis does not end the invocation,
// which goes on through B to the semicolon.
TEST_F(Invocation, StatementFormPassesTheOffsetOfAnOpeningParenthesis) {
  scan({" P (A) B;"}, [&] { procedure("P", kStatement); });
  EXPECT_EQ(texts(), (Texts{" P (A) B;"}));
  EXPECT_EQ(leads(), std::vector<int32_t>{3});
}

// The quoted parenthesis and the nested (B) do not close the list. The recorded text ends in a
// semicolon that the source does not have there, and the rest of the statement, + 1 and its own
// semicolon, stays in the output.
TEST_F(Invocation, ReferenceFormTakesBlanksACommentAndTheArgumentList) {
  scan({" Z = P /* c */ (A, ')', (B)) + 1;"}, [&] { procedure("P", kReference); });
  const std::string text = " P /* c */ (A, ')', (B));";
  EXPECT_EQ(texts(), Texts{text});
  EXPECT_EQ(leads(), std::vector<int32_t>{static_cast<int32_t>(text.find('('))});
  EXPECT_EQ(written(), (Texts{" Z = R + 1;"}));
}

// The scanner has to look past blanks and comments to find out whether a list follows. For P it
// meets a plus sign and both blanks reappear after R. For Q it crosses into the next record,
// passes a comment and meets a semicolon; the comment is still written after R.
TEST_F(Invocation, AnyOtherCharacterAfterTheNameIsGivenBack) {
  scan({" Z = P  + 1; Q  ", " /* c */ ;"}, [&] {
    procedure("P", kReference);
    procedure("Q", kReference);
  });
  EXPECT_EQ(texts(), (Texts{" P;", " Q;"}));
  EXPECT_EQ(leads(), (std::vector<int32_t>{-1, -1}));
  EXPECT_EQ(written(), (Texts{" Z = R  + 1; R/* c */ ;"}));
}

// The parenthesis after a procedure without parameters is not looked at: (1) stays behind as
// ordinary text next to the result.
TEST_F(Invocation, WithoutParametersTheNameAloneIsTheInvocation) {
  scan({" P(1) P;"}, [&] { procedure("P", kNoParameters); });
  EXPECT_EQ(texts(), (Texts{" P;", " P;"}));
  EXPECT_EQ(written(), (Texts{" R(1) R;"}));
}

// Q is invoked while P's arguments are being collected, so its result R and A's value B are
// already in P's text. For S just the A in parentheses is replaced. S also takes the final
// semicolon, which is why the output ends in its R.
TEST_F(Invocation, NamesInTheArgumentsAreReplacedAndInvokedFirst) {
  scan({" P(A, Q(1)) S A (A);"}, [&] {
    procedure("P", kReference);
    procedure("Q", kReference);
    procedure("S", kStatement);
    character("A", "B");
  });
  // Outside the statement form's parentheses names are its own words.
  EXPECT_EQ(texts(), (Texts{" Q(1);", " P(B, R);", " S A (B);"}));
  EXPECT_EQ(written(), (Texts{" R R"}));
}

// The answer R is itself the name of a variable here, so scanning the result again turns it into
// V. In the other tests R has no entry and stays as it is.
TEST_F(Invocation, CharacterResultIsRescanned) {
  scan({" X = P;"}, [&] {
    procedure("P", kNoParameters);
    character("R", "V");
  });
  EXPECT_EQ(written(), (Texts{" X = V;"}));
}

// The number is written right-aligned with its leading blanks, and these stay in the output after
// the blank that the source has behind the equals sign.
TEST_F(Invocation, FixedResultIsConvertedAsAFixedVariable) {
  interpreterFake().next_fixed = true;
  interpreterFake().next_value = 42;
  scan({" X = P;"}, [&] { procedure("P", kNoParameters); });
  EXPECT_EQ(written(), (Texts{" X =       42;"}));
}

// With the mark 0x10 a plain P(1) is copied as text. The question mark invokes P all the same, and
// in statement form although P was defined as a reference: X and the semicolon belong to the
// invocation and vanish from the output.
TEST_F(Invocation, InactiveProcedureIsTextUnlessInvokedWithQuestionMark) {
  scan({" P(1); ?P(2) X;"}, [&] {
    procedure("P", kReference);
    marks("P", 0x10);
  });
  EXPECT_EQ(texts(), (Texts{"?P(2) X;"}));
  EXPECT_EQ(written(), (Texts{" P(1); R"}));
}

TEST_F(Invocation, QuestionMarkBeforeAnyOtherNameStaysText) {
  // A name of more than 100 characters, running on into the next record, is never looked up.
  scan({" ?A ?P;", " ?" + std::string(70, 'L'), " " + std::string(31, 'L')},
       [&] { procedure("P", kNoParameters); });
  // A has no entry, so its question mark is copied; ?P is invoked and takes the semicolon with it.
  // The long name has 70 + 31 = 101 characters, one over the limit. Its first record is exactly 72
  // columns (blank, question mark, 70 letters), so the name runs on without a gap.
  EXPECT_EQ(texts(), (Texts{"?P;"}));
  std::string all;
  for (const std::string &record : written())
    all += record;
  // Blanks are removed because just the order of the characters matters here, not how they are
  // divided into records and padded.
  all.erase(std::remove(all.begin(), all.end(), ' '), all.end());
  EXPECT_EQ(all, "?A"
                 "R"
                 "?" +
                     std::string(101, 'L'));
}

// Under this option neither the plain name nor the one with a question mark reaches the
// interpreter, though P is defined, and the text comes out unchanged.
TEST_F(Invocation, NoProcedureIsInvokedUnderDefaultKtwreg) {
  scan(
      {" P(1) ?P;"}, [&] { procedure("P", kReference); }, "DEFAULT(KTWREG)");
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(written(), (Texts{" P(1) ?P;"}));
}

// The first record uses 9 of its 72 columns, so 72 - 9 = 63 blanks enter the argument text. The
// next record goes on with B from its second column; the blank in its first column is not part of
// the text.
TEST_F(Invocation, ArgumentsRunOnAcrossRecords) {
  scan({" Z = P(A,", " B); C"}, [&] { procedure("P", kReference); });
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], " P(A," + std::string(63, ' ') + "B);");
  EXPECT_EQ(written(), (Texts{" Z = R; C"}));
}

// The first insert of 9004 is 2, the record in which the invocation began, and the second is the
// procedure's name. The run then ends with 9301, and no block may still be held after the abrupt
// end in scan().
TEST_F(Invocation, InputEndingInTheArgumentsGives9004And9301) {
  scan({" X", " Z = P(A,"}, [&] { procedure("P", kReference); });
  EXPECT_TRUE(texts().empty());
  // Stops here if fewer than two messages came, since the lines below index the first two.
  ASSERT_GE(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].number, 9004);
  EXPECT_EQ(messages_[0].inserts,
            (std::vector<std::string>{"1=''2''", "2=''P''", "3='.'", "4=' '"}));
  EXPECT_EQ(messages_[1].number, 9301);
  EXPECT_EQ(compiler_.blocksHeld(), 0u);
}

// A reference needs no list, so meeting the end of the input while looking for one completes the
// invocation, unlike an end inside the list, which gives 9004.
TEST_F(Invocation, InputEndingAfterTheNameCompletesTheInvocation) {
  scan({" Z = P  "}, [&] { procedure("P", kReference); });
  EXPECT_EQ(texts(), (Texts{" P;"}));
  EXPECT_TRUE(numbers().empty());
  EXPECT_EQ(written(), (Texts{" Z = R"}));
}

// While the %GOTO searches for L, both P and ?P on the passed-over record stay uninvoked. The one
// recorded text comes from the P after the label; the string and the comment are copied whole.
TEST_F(Invocation, NothingIsInvokedInsideStringsCommentsOrSkippedText) {
  scan({" 'P(1)' /* P(1) */", " %GOTO L; P ?P;", " %L:; P"},
       [&] { procedure("P", kNoParameters); });
  EXPECT_EQ(texts(), (Texts{" P;"}));
  EXPECT_EQ(written(), (Texts{" 'P(1)' /* P(1) */", "      R"}));
}

// %DCL ENTRY names a macro procedure.
class EntryDeclaration : public Invocation {
protected:
  // Looks a name up without creating it or adding a cross-reference. The caller has to test
  // DF_NOT_FOUND in the answer's function before using its entry or attributes.
  DICT_REQUEST entry(int16_t dictionary, const std::string &name) {
    DICT_REQUEST r{};
    r.table = dictionary;
    r.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES | DF_NO_XREF;
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    ZAMKUDIC(&r);
    return r;
  }
  int16_t openCode() const { return load<int16_t>(ZAMKUTR(state_.pass_table, PT_DICTIONARY)); }
};

// The declaration writes to two places: open code's dictionary gets a procedure entry marked
// external, and the global entry, which the definition made, gets the declared mark.
TEST_F(EntryDeclaration, ProcedureIsMarkedInBothDictionaries) {
  uint8_t local_kind = 0, local_marks = 0, global_marks = 0;
  compiler_.setOptionString("");
  compiler_.setSource({" %DCL P ENTRY;"});
  start();
  procedure("P", kReference);
  ZAMKEPAR(1);
  // The values are copied out before ZAMKERPT runs, so the expectations do not depend on what the
  // report does to the tables.
  const DICT_REQUEST local = entry(openCode(), "P");
  ASSERT_FALSE(local.function & DF_NOT_FOUND);
  local_kind = local.attributes[0];
  local_marks = ZAMKUTR(openCode(), local.entry)[DE_ATTR1];
  global_marks = entry(state_.global_dictionary, "P").attributes[3];
  ZAMKERPT();
  EXPECT_TRUE(compiler_.messages().empty());
  EXPECT_EQ(local_kind, DK_PROCEDURE);
  EXPECT_TRUE(local_marks & DA1_EXTERNAL);
  EXPECT_TRUE(global_marks & DA3_DECLARED);
}

// The name becomes the suffix of the generated test's name, so it must be unique within its suite
// and hold just letters, digits or underscores.
struct EntryCase {
  const char *name;
  std::vector<std::string> source;
  std::vector<int32_t> messages;
};

class EntryMessages : public Invocation, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryMessages, AreIssued) {
  scan(GetParam().source, [&] { procedure("P", kReference); });
  EXPECT_EQ(numbers(), GetParam().messages);
}

// P is defined before each source is scanned. A second ENTRY declaration of it gives 8005; a name
// without a procedure, Q, and one already declared as a variable, V, both give 8347.
INSTANTIATE_TEST_SUITE_P(
    Open, EntryMessages,
    ::testing::Values(EntryCase{"Once", {" %DCL P ENTRY;"}, {}},
                      EntryCase{"Twice", {" %DCL P ENTRY;", " %DCL P ENTRY;"}, {8005}},
                      EntryCase{"UnknownName", {" %DCL Q ENTRY;"}, {8347}},
                      EntryCase{"Variable", {" %DCL V CHAR;", " %DCL V ENTRY;"}, {8347}}),
    [](const ::testing::TestParamInfo<EntryCase> &info) { return std::string(info.param.name); });

TEST_F(EntryDeclaration, NameWithTheThirdByteMarkGives8004) {
  scan({" %DCL P ENTRY;"}, [&] {
    procedure("P", kReference);
    // Sets the mark directly in the stored entry. This has to follow procedure(), which creates
    // that entry.
    ZAMKUTR(state_.global_dictionary, entry(state_.global_dictionary, "P").entry)[DE_ATTR2] |= 0x10;
  });
  EXPECT_EQ(numbers(), std::vector<int32_t>{8004});
}

TEST_F(EntryDeclaration, InsideAProcedureGives8327) {
  scan({" %DCL P ENTRY;"}, [&] {
    procedure("P", kReference);
    // Gives the first procedure a dictionary of its own and makes it current without compiling a
    // body. Pass n has its entry at (n - 1) * PT_ENTRY_SIZE, so pass 2 starts one entry size into
    // the table.
    DICT_CONTROL control{0x08 | 0x02, 0, 0, 0};
    ZAMKUDAL(&control);
    pp::macro::store<int16_t>(ZAMKUTR(state_.pass_table, PT_ENTRY_SIZE) + PT_DICTIONARY,
                              control.dictionary);
    state_.current_pass = 2;
  });
  ASSERT_EQ(numbers(), std::vector<int32_t>{8327});
  EXPECT_EQ(messages_[0].inserts.front(), "1=''P''");
}

// %DCL in a procedure's context (as its parser will compile it): the scan mode and the
// parameter types are set when the procedure runs, by the items the declaration emits.
class ProcedureDeclare : public Invocation {
protected:
  struct Item {
    int opcode;
    int32_t entry;     // the dictionary entry it names
    int extra;         // 250/242/251: count; 132: type byte
    int32_t temporary; // 132
  };
  // Compiles RECORDS with procedure P (parameter X) current; answers its code's items.
  std::vector<Item> compile(std::vector<std::string> records) {
    compiler_.setOptionString("");
    compiler_.setSource(std::move(records));
    start();
    procedure("P", kReference);
    DICT_CONTROL control{0x08 | 0x02, 0, 0, 0};
    ZAMKUDAL(&control);
    dictionary_ = control.dictionary;
    uint8_t *p = ZAMKUTR(state_.pass_table, PT_ENTRY_SIZE);
    pp::macro::store<int16_t>(p + PT_DICTIONARY, dictionary_);
    // X goes in as a character parameter before the parser runs, so that a %DCL of X meets an
    // existing parameter instead of creating a variable.
    DICT_REQUEST x{};
    x.table = dictionary_;
    x.attributes[0] = DK_PARAMETER | DK_CHARACTER;
    x.position = 1;
    x.name_length = 1;
    x.name[0] = 'X';
    ZAMKUDIC(&x);
    state_.current_pass = 2;
    ZAMKEPAR(1);
    std::vector<Item> items;
    // Code tables form a chain that ends at number 0. In each, items fill the space from TT_ITEMS
    // up to TT_USED, and each item holds its own length at byte 1, which leads to the next one.
    for (int16_t t = load<int16_t>(ZAMKUTR(state_.pass_table, PT_ENTRY_SIZE) + PT_FIRST_CODE_TABLE);
         t != 0; t = load<int16_t>(ZAMKUTR(t, TT_NEXT)))
      for (int32_t at = TT_ITEMS; at < load<int16_t>(ZAMKUTR(t, TT_USED));) {
        const uint8_t *i = ZAMKUTR(t, at);
        // Line markers are left out so that the expected lists hold just what the declarations
        // emitted. Item 132 has its entry at byte 7, the type at 11 and the temporary at 12; the
        // others have a count at byte 7 and the entry at 8.
        if (i[0] != OP_LINE_MARKER)
          items.push_back({i[0], load<int32_t>(i + (i[0] == 132 ? 7 : 8)),
                           i[0] == 132 ? i[11] : i[7], i[0] == 132 ? load<int32_t>(i + 12) : 0});
        at += load<int16_t>(i + 1);
      }
    // Open code is made current again before the report, as at the end of a real procedure.
    state_.current_pass = 1;
    ZAMKERPT();
    for (const auto &m : compiler_.messages())
      messages_.push_back(m);
    return items;
  }
  int32_t entryOf(const std::string &name) {
    DICT_REQUEST r{};
    r.table = dictionary_;
    r.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES | DF_NO_XREF;
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    ZAMKUDIC(&r);
    // Answers -1 for an unknown name, which cannot be confused with an entry's offset.
    return r.function & DF_NOT_FOUND ? -1 : r.entry;
  }
  // The name must be in the procedure's dictionary, because the offset is used without a test for
  // -1.
  uint8_t kindOf(const std::string &name) { return ZAMKUTR(dictionary_, entryOf(name))[DE_KIND]; }
  int16_t dictionary_ = 0;
};

// A and X name no scan mode and get 250, SCAN gives 242 and NOSCAN gives 251. X also gets a 132
// with type 0x80 and a temporary, and its kind changes from character to fixed. Y ENTRY is refused
// with 8327 and emits nothing.
TEST_F(ProcedureDeclare, EachNameGetsItsScanModeItemAndAParameterItsType) {
  const auto items = compile({" %DCL A CHAR, B FIXED SCAN, C NOSCAN, X FIXED, Y ENTRY;"});
  EXPECT_EQ(numbers(), std::vector<int32_t>{8327});
  ASSERT_EQ(items.size(), 5u);
  // In the order written; a parameter's type item comes before its scan-mode item.
  std::vector<int> opcodes;
  for (const Item &i : items)
    opcodes.push_back(i.opcode);
  const std::vector<int> in_order = {250, 242, 251, 132, 250};
  EXPECT_EQ(opcodes, in_order);
  EXPECT_EQ(items[0].entry, entryOf("A"));
  EXPECT_EQ(items[1].entry, entryOf("B"));
  EXPECT_EQ(items[2].entry, entryOf("C"));
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(items[k].extra, 1);
  EXPECT_EQ(items[3].entry, entryOf("X"));
  EXPECT_EQ(items[3].extra, 0x80);
  EXPECT_GT(items[3].temporary, 0);
  EXPECT_EQ(items[4].entry, entryOf("X"));
  EXPECT_EQ(kindOf("X") & (DK_FIXED | DK_CHARACTER), DK_FIXED);
  EXPECT_EQ(kindOf("B") & DK_FIXED, DK_FIXED);
}

struct ParameterCase {
  const char *name;
  std::vector<std::string> source;
  std::vector<int32_t> messages;
  std::vector<int> opcodes;
};

class ProcedureDeclareMessages : public ProcedureDeclare,
                                 public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(ProcedureDeclareMessages, LeaveNoScanModeItem) {
  std::vector<int> opcodes;
  for (const Item &i : compile(GetParam().source))
    opcodes.push_back(i.opcode);
  EXPECT_EQ(numbers(), GetParam().messages);
  EXPECT_EQ(opcodes, GetParam().opcodes);
}

// A refused declaration adds no scan-mode item: the 250 in the two "Twice" cases and in
// ExternalOtherType comes from the first, valid statement. A parameter given a scope or dimensions
// still gets its type item 132, while the star array, which is no parameter, leaves nothing.
INSTANTIATE_TEST_SUITE_P(
    Declarations, ProcedureDeclareMessages,
    ::testing::Values(
        ParameterCase{"ParameterTwice", {" %DCL X CHAR;", " %DCL X FIXED;"}, {8347}, {132, 250}},
        ParameterCase{"ParameterScope", {" %DCL X EXT;"}, {8373}, {132}},
        ParameterCase{"ParameterDimensions", {" %DCL X(3);"}, {8374}, {132}},
        ParameterCase{"InternalTwice", {" %DCL A;", " %DCL A;"}, {8347}, {250}},
        ParameterCase{"InternalStarArray", {" %DCL A(*);"}, {8346}, {}},
        ParameterCase{"ExternalOtherType", {" %DCL E EXT;", " %DCL E EXT FIXED;"}, {8644}, {250}}),
    [](const ::testing::TestParamInfo<ParameterCase> &info) {
      return std::string(info.param.name);
    });

// The %PROCEDURE statement's actions as its parser will pass them.
class ProcedureStatement : public Invocation {
protected:
  // Opens a definition but parses no statement; the tests then push stack entries and call ZAMKDEF
  // with action numbers in the order a parser would. Number and dictionary are kept because later
  // steps may make another pass current.
  void SetUp() override {
    Invocation::SetUp();
    compiler_.setOptionString("");
    compiler_.setSource({" X"});
    start();
    number_ = pp::macro::startProcedureDefinition();
    dictionary_ = load<int16_t>(entry() + PT_DICTIONARY);
  }
  // Many tests leave the definition open, so open code is made current before the base class takes
  // the run down.
  void TearDown() override {
    state_.current_pass = 1;
    state_.compiling_procedure = 0;
    Invocation::TearDown();
  }
  // Procedure numbers count from 1, table entries from 0. The address is worked out anew on each
  // call and not kept.
  uint8_t *entry() { return ZAMKUTR(state_.pass_table, (number_ - 1) * PT_ENTRY_SIZE); }
  void labels(const std::vector<std::string> &names) {
    for (const std::string &n : names)
      pp::macro::pushNameEntry(SE_LABEL, n);
    // Sets the base above the labels: the entries below it are the entry names, and whatever is
    // pushed later belongs to the statement itself.
    state_.statement.procedure_base = state_.statement.stack_top;
  }
  // Without an action the name stays on the stack for a later one, such as 438 or 72; with 486 it
  // becomes a positional parameter straight away.
  void name(const std::string &n, int16_t action = 0) {
    pp::macro::pushNameEntry(SE_NAME, n);
    if (action)
      ZAMKDEF(action);
  }
  // The items of the procedure's code: opcode, then the 240's flags and offsets or the 132's
  // parameter and type.
  std::vector<std::vector<int32_t>> items() {
    std::vector<std::vector<int32_t>> out;
    for (int16_t t = load<int16_t>(entry() + PT_FIRST_CODE_TABLE); t != 0;
         t = load<int16_t>(ZAMKUTR(t, TT_NEXT)))
      for (int32_t at = TT_ITEMS; at < load<int16_t>(ZAMKUTR(t, TT_USED));) {
        const uint8_t *i = ZAMKUTR(t, at);
        std::vector<int32_t> item{i[0]};
        // A 240 has its flags at byte 7, a two-byte count at 8 and then that many four-byte entry
        // offsets from byte 10. The result is flattened to opcode, flags and offsets, so its
        // length is the count plus 2.
        if (i[0] == 240) {
          item.push_back(i[7]);
          for (int16_t k = 0; k < load<int16_t>(i + 8); ++k)
            item.push_back(load<int32_t>(i + 10 + 4 * k));
        } else if (i[0] == 132) {
          item.push_back(load<int32_t>(i + 7));
          item.push_back(i[11]);
        }
        out.push_back(item);
        at += load<int16_t>(i + 1);
      }
    return out;
  }
  // Dictionary 0 stands for the procedure's own. The answer is -1 if the name is not there.
  int32_t entryOf(const std::string &n, int16_t dictionary = 0) {
    DICT_REQUEST r{};
    r.table = dictionary ? dictionary : dictionary_;
    r.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES | DF_NO_XREF;
    r.name_length = static_cast<int32_t>(n.size());
    std::memcpy(r.name, n.data(), n.size());
    ZAMKUDIC(&r);
    return r.function & DF_NOT_FOUND ? -1 : r.entry;
  }
  std::vector<int32_t> issued() {
    // The report comes first because the collected messages reach the compiler's list through it.
    ZAMKERPT();
    std::vector<int32_t> out;
    for (const auto &m : compiler_.messages())
      out.push_back(m.number);
    return out;
  }
  // The statement's labels, the one at FOUND having ended a forward %GOTO's search for SEARCHED;
  // then the statement's end and the report.
  void endSearchAt(const std::vector<std::string> &names, size_t found,
                   const std::string &searched) {
    for (size_t k = 0; k < names.size(); ++k) {
      const int32_t at = pp::macro::pushNameEntry(SE_LABEL, names[k]);
      // The label is kept as its stack offset plus 1, which leaves 0 free to mean that no label
      // was found.
      if (k == found)
        state_.parser.found_label = at + 1;
    }
    state_.statement.procedure_base = state_.statement.stack_top;
    std::memcpy(state_.parser.searched_label, searched.data(), searched.size());
    state_.parser.searched_length = static_cast<int32_t>(searched.size());
    ZAMKDEF(435);
    ZAMKERPT();
  }
  int32_t number_ = 0;
  int16_t dictionary_ = 0;
};

// Action 485 sets the fixed RETURNS and 435 ends the statement. The code is one 240 naming both
// parameters and then a 132 for each, with type 0x40 where a %DCL X FIXED gives 0x80. Both labels
// become entry names of the same procedure.
TEST_F(ProcedureStatement, TwoEntryNamesTwoParametersReturningFixed) {
  labels({"A", "B"});
  name("X", 486);
  name("Y", 486);
  ZAMKDEF(485);
  ZAMKDEF(435);
  const int32_t x = entryOf("X"), y = entryOf("Y");
  EXPECT_EQ(items(),
            (std::vector<std::vector<int32_t>>{{240, 0, x, y}, {132, x, 0x40}, {132, y, 0x40}}));
  EXPECT_EQ(load<int32_t>(entry() + PT_FIRST_KEYWORD), x);
  EXPECT_EQ(load<int16_t>(entry() + PT_KEYWORD_COUNT), 2);
  EXPECT_TRUE(entry()[PT_STATE1] & PS1_FIXED);
  EXPECT_TRUE(entry()[PT_STATE2] & PS2_RETURNS);
  // Positional parameters, chained in their order, in function form.
  EXPECT_EQ(load<int32_t>(ZAMKUTR(dictionary_, x + DE_LINK)), y);
  EXPECT_EQ(load<int16_t>(ZAMKUTR(dictionary_, y + DE_POSITION)), 2);
  for (const char *label : {"A", "B"}) {
    const int32_t at = entryOf(label, state_.global_dictionary);
    ASSERT_GE(at, 0) << label;
    const uint8_t *e = ZAMKUTR(state_.global_dictionary, at);
    EXPECT_EQ(e[DE_KIND], DK_PROCEDURE);
    EXPECT_EQ(e[DE_ATTR2], 0);
  }
  EXPECT_EQ(state_.statement.stack_top, 0); // cut back to below the labels
  EXPECT_TRUE(issued().empty());
}

// One 240 holds at most 127 entries. With 128 parameters the first takes P1 to P127 and a second,
// flagged 0x80, takes P128; the 128 type items follow, which makes 130 items in all.
TEST_F(ProcedureStatement, MoreThan127ParametersContinueInASecondList) {
  labels({"P"});
  for (int k = 1; k <= 128; ++k)
    name("P" + std::to_string(k), 486);
  ZAMKDEF(440); // TRACE
  ZAMKDEF(435);
  const auto code = items();
  ASSERT_EQ(code.size(), 2u + 128u);
  EXPECT_EQ(code[0][0], 240);
  EXPECT_EQ(code[0][1], 0x40);
  EXPECT_EQ(code[0].size(), 2u + 127u);
  EXPECT_EQ(code[1], (std::vector<int32_t>{240, 0x80, entryOf("P128")}));
  EXPECT_EQ(code[2], (std::vector<int32_t>{132, entryOf("P1"), 0x40}));
  EXPECT_TRUE(state_.statement.traced_items);
}

// Action 441 begins the keys, 281 gives the default and 438 ends the key. K has keys but no
// positional parameter, so its global entry carries both the statement-form and the no-parameters
// marks. Action 435 clears option_keys, so the next statement does not inherit it.
TEST_F(ProcedureStatement, KeysGiveTheStatementFormAndDefaults) {
  labels({"K"});
  ZAMKDEF(441);
  name("OPT");
  ZAMKDEF(281); // OPT(*)
  ZAMKDEF(438);
  ZAMKDEF(435);
  const int32_t opt = entryOf("OPT");
  ASSERT_GE(opt, 0);
  EXPECT_TRUE(ZAMKUTR(dictionary_, opt)[DE_KIND] & DK_PARAMETER);
  EXPECT_TRUE(ZAMKUTR(dictionary_, opt)[DE_ATTR1] & 0x08);
  EXPECT_TRUE(entry()[PT_STATE1] & PS1_DEFAULTS);
  const int32_t k = entryOf("K", state_.global_dictionary);
  ASSERT_GE(k, 0);
  EXPECT_EQ(ZAMKUTR(state_.global_dictionary, k)[DE_ATTR2], DA2_STATEMENT_FORM | DA2_NO_PARAMETERS);
  EXPECT_EQ(items(), (std::vector<std::vector<int32_t>>{{240, 0, opt}, {132, opt, 0x40}}));
  EXPECT_FALSE(state_.statement.option_keys);
}

// Sixteen entry names are accepted: of L0 to L16 the last is not entered and gives 8313. That
// check comes at the statement's end, so its message follows the 8347 for the second X.
TEST_F(ProcedureStatement, NamesTwiceAndEntryNamesChecked) {
  std::vector<std::string> many;
  for (int k = 0; k < 17; ++k)
    many.push_back("L" + std::to_string(k));
  labels(many);
  name("X", 486);
  name("X", 486);
  ZAMKDEF(435);
  EXPECT_EQ(issued(), (std::vector<int32_t>{8347, 8313}));
  EXPECT_GE(entryOf("L15", state_.global_dictionary), 0);
  EXPECT_LT(entryOf("L16", state_.global_dictionary), 0);
}

TEST_F(ProcedureStatement, NoEntryNameGives8618) {
  labels({});
  ZAMKDEF(435);
  EXPECT_EQ(issued(), std::vector<int32_t>{8618});
}

// B is both the label at the recorded offset and the name searched for, so it is refused with 8677
// while A is entered as usual. The recorded label is then reset to 0, so a later statement cannot
// match it again.
TEST_F(ProcedureStatement, TheLabelThatEndedAGotoSearchGives8677AndNamesNothing) {
  endSearchAt({"A", "B"}, 1, "B");
  ASSERT_EQ(compiler_.messages().size(), 1u);
  EXPECT_EQ(compiler_.messages()[0].number, 8677);
  EXPECT_EQ(compiler_.messages()[0].inserts[0], "1=''B''");
  EXPECT_GE(entryOf("A", state_.global_dictionary), 0);
  EXPECT_LT(entryOf("B", state_.global_dictionary), 0);
  EXPECT_EQ(state_.parser.found_label, 0);
}

// The offset matches but the searched name is Z, not A. Both have to agree, because stack offsets
// are used again by later statements; A is entered normally.
TEST_F(ProcedureStatement, AnOlderSearchsLabelAtTheSameOffsetIsNoMatch) {
  endSearchAt({"A"}, 0, "Z");
  EXPECT_TRUE(compiler_.messages().empty());
  EXPECT_GE(entryOf("A", state_.global_dictionary), 0);
}

TEST_F(ProcedureStatement, APassedOverDefinitionRecordsNothing) {
  // As in skipped open code: no definition is current.
  state_.current_pass = 1;
  state_.compiling_procedure = 0;
  uint8_t *open = ZAMKUTR(state_.pass_table, 0);
  const uint8_t state1 = open[PT_STATE1], state2 = open[PT_STATE2];
  const int32_t top = state_.statement.stack_top;
  state_.procedure_token.value = 2;
  for (const int16_t action : {485, 487, 437, 438, 281, 440, 70, 73, 435})
    ZAMKDEF(action);
  EXPECT_EQ(open[PT_STATE1], state1);
  EXPECT_EQ(open[PT_STATE2], state2);
  EXPECT_EQ(state_.statement.stack_top, top);
  EXPECT_FALSE(state_.statement.option_trace);
  ZAMKERPT();
  EXPECT_TRUE(compiler_.messages().empty());
}

// The mode has to be set before action 435, which enters the names. The label then goes into the
// procedure's own dictionary as well as the global one.
TEST_F(ProcedureStatement, UnderKtwregTheEntryNameIsAlsoInTheProceduresDictionary) {
  state_.language_mode = 2;
  labels({"P"});
  ZAMKDEF(435);
  const int32_t own = entryOf("P");
  ASSERT_GE(own, 0);
  EXPECT_TRUE(ZAMKUTR(dictionary_, own)[DE_KIND] & DK_PROCEDURE);
  EXPECT_GE(entryOf("P", state_.global_dictionary), 0);
}

TEST_F(ProcedureStatement, InTheNormalModeTheEntryNameIsNotInTheProceduresDictionary) {
  labels({"P"});
  ZAMKDEF(435);
  EXPECT_LT(entryOf("P"), 0);
}

struct KeyErrorCase {
  const char *name;
  int16_t action;
  const char *key; // on the stack before the error, "" none
  int32_t number;
  std::string insert;
};

class KeyErrors : public ProcedureStatement, public ::testing::WithParamInterface<KeyErrorCase> {};

TEST_P(KeyErrors, AreReported) {
  const KeyErrorCase &c = GetParam();
  labels({"K"});
  ZAMKDEF(441);
  // The key is pushed without an action, so it is on top of the stack when the error action looks
  // for a name to put in its message.
  if (*c.key)
    name(c.key);
  ZAMKDEF(c.action);
  ZAMKERPT();
  ASSERT_EQ(compiler_.messages().size(), 1u);
  EXPECT_EQ(compiler_.messages()[0].number, c.number);
  const auto &inserts = compiler_.messages()[0].inserts;
  EXPECT_EQ(inserts.empty() ? std::string() : inserts[0], c.insert);
}

// Actions 72 and 74 have two outcomes: with a key on the stack they give their own number and
// quote its name, without one both give 8696 and a period. Actions 70, 71 and 73 are tried without
// a key and show the period too.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyErrors,
    ::testing::Values(KeyErrorCase{"ListElement", 70, "", 8695, "1='.'"},
                      KeyErrorCase{"KeyOrGroup", 71, "", 8751, "1='.'"},
                      KeyErrorCase{"DefaultOfAKey", 72, "OPT", 8693, "1=''OPT''"},
                      KeyErrorCase{"DefaultWithoutKey", 72, "", 8696, "1='.'"},
                      KeyErrorCase{"AfterAKeyName", 74, "OPT", 8698, "1=''OPT''"},
                      KeyErrorCase{"AfterNoKeyName", 74, "", 8696, "1='.'"},
                      KeyErrorCase{"Statement", 73, "", 8694, "1='.'"}),
    [](const ::testing::TestParamInfo<KeyErrorCase> &info) {
      return std::string(info.param.name);
    });

// In a statement in error the names push no entries: a key default's name (279) then finds a
// key's end (438) on top, which it must not take for a name, nor the error after it read as one
// (it read past the 6-byte entry, past the end of the stack's table when it ended there).
TEST_F(ProcedureStatement, ADefaultNameInAStatementInErrorLeavesTheEntryBelowAlone) {
  labels({"K"});
  ZAMKDEF(441);
  // Pushes the 6-byte end of a key, which is what lies on top when the default's name was not
  // pushed.
  pp::macro::pushEntry(438, 6);
  const int32_t top = pp::macro::topEntry();
  ZAMKDEF(279);
  EXPECT_EQ(pp::macro::entryKind(top), 438);
  // Action 72 must now find no name and give 8696 with no key, not 8693 with text taken from the
  // entry below.
  ZAMKDEF(72);
  ZAMKERPT();
  ASSERT_EQ(compiler_.messages().size(), 1u);
  EXPECT_EQ(compiler_.messages()[0].number, 8696);
}

// A name is read no further than its entry goes: an entry shorter than a name's holds none.
TEST_F(ProcedureStatement, AnEntryTooShortForANameHoldsNone) {
  const int32_t at = pp::macro::pushEntry(SE_NAME, 6);
  EXPECT_EQ(pp::macro::entryName(at), "");
  // The entry claims 100 characters but has 12 bytes, of which the text takes the last 4. The name
  // is cut at the entry's end, so the answer is ABCD.
  const int32_t longer = pp::macro::pushEntry(SE_NAME, 12);
  pp::macro::store<int16_t>(pp::macro::entryAt(longer) + SN_LENGTH, 100);
  std::memcpy(pp::macro::entryAt(longer) + SN_TEXT, "ABCD", 4);
  EXPECT_EQ(pp::macro::entryName(longer), "ABCD");
}

struct FinishCase {
  const char *name;
  int16_t mode;
  uint8_t flags; // the second state byte the body left
  std::vector<int32_t> messages;
};

class DefinitionEnd : public ProcedureStatement,
                      public ::testing::WithParamInterface<FinishCase> {};

TEST_P(DefinitionEnd, ChecksReturnsAgainstTheBody) {
  const FinishCase &c = GetParam();
  state_.language_mode = c.mode;
  labels({"P"});
  ZAMKDEF(435);
  // No body is compiled here; the flags that its RETURN and ANSWER statements would have left are
  // set by hand before the definition is finished.
  entry()[PT_STATE2] |= c.flags;
  pp::macro::finishProcedureDefinition(number_);
  std::vector<int32_t> numbers;
  for (const auto &m : compiler_.messages())
    numbers.push_back(m.number);
  EXPECT_EQ(numbers, c.messages);
  // A warning (8324) keeps the procedure, an error (86xx) discards it; open code is current.
  const bool kept =
      std::all_of(c.messages.begin(), c.messages.end(), [](int32_t n) { return n < 8600; });
  EXPECT_EQ(state_.current_pass, 1);
  EXPECT_EQ(bool(state_.procedure_available), kept);
  EXPECT_EQ(load<int16_t>(entry() + PT_DICTIONARY), kept ? dictionary_ : 0);
  EXPECT_EQ(pp::macro::tableEntry(dictionary_).block != nullptr, kept);
}

// RETURNS without a RETURN is a warning. A returned value without RETURNS gives 8652, and an
// ANSWER next to RETURNS or to a returned value gives 8607; an ANSWER or a plain RETURN alone
// passes. In mode 1 the check that gives 8324 in mode 0 is not made.
INSTANTIATE_TEST_SUITE_P(
    Returns, DefinitionEnd,
    ::testing::Values(FinishCase{"ReturnsWithoutReturn", 0, PS2_RETURNS, {8324}},
                      FinishCase{"ReturnsWithReturn", 0, PS2_RETURNS | PS2_RETURN, {}},
                      FinishCase{
                          "ReturnsWithAnswer", 0, PS2_RETURNS | PS2_RETURN | PS2_ANSWER, {8607}},
                      FinishCase{"ValueWithoutReturns", 0, PS2_RETURN | PS2_RETURN_VALUE, {8652}},
                      FinishCase{"ValueAndAnswerWithoutReturns",
                                 0,
                                 PS2_RETURN | PS2_RETURN_VALUE | PS2_ANSWER,
                                 {8652, 8607}},
                      FinishCase{"AnswerAloneWithoutReturns", 0, PS2_ANSWER, {}},
                      FinishCase{"PlainReturnWithoutReturns", 0, PS2_RETURN, {}},
                      FinishCase{"KtwChecksNothing", 1, PS2_RETURNS, {}}),
    [](const ::testing::TestParamInfo<FinishCase> &info) { return std::string(info.param.name); });

TEST_F(ProcedureStatement, AnErrorDiscardsTheProcedureAndKeepsItsEntry) {
  labels({"P"});
  name("X", 486);
  ZAMKDEF(73); // 8694: an error
  ZAMKDEF(435);
  // The code table's number is read now because finishing clears it in the entry, and it is needed
  // below to see that the table's block was released.
  const int16_t code = load<int16_t>(entry() + PT_FIRST_CODE_TABLE);
  ASSERT_NE(code, 0);
  EXPECT_TRUE(entry()[PT_STATE1] & PS1_ERROR);
  EXPECT_EQ(load<int16_t>(entry() + PT_MESSAGE_COUNT), 1);
  pp::macro::finishProcedureDefinition(number_);
  ASSERT_EQ(compiler_.messages().size(), 1u); // reported at the procedure's end
  EXPECT_EQ(compiler_.messages()[0].number, 8694);
  EXPECT_EQ(state_.current_pass, 1);
  EXPECT_FALSE(state_.procedure_available);
  EXPECT_EQ(pp::macro::tableEntry(dictionary_).block, nullptr);
  EXPECT_EQ(pp::macro::tableEntry(code).block, nullptr);
  EXPECT_EQ(load<int16_t>(entry() + PT_DICTIONARY), 0);
  EXPECT_EQ(load<int16_t>(entry() + PT_FIRST_CODE_TABLE), 0);
  // The count is not lowered, so the discarded procedure's number stays taken.
  EXPECT_EQ(state_.pass_count, number_);
}

class DefaultStrings : public ProcedureStatement {
protected:
  // The tokenizer's last string constant.
  void string(const std::string &text) {
    PROCEDURE_TOKEN &t = state_.procedure_token;
    // At least one byte is requested even for an empty string, so that there is a table to refer
    // to; string_length still says 0.
    int32_t size = std::max<int32_t>(static_cast<int32_t>(text.size()), 1);
    t.string_table = ZAMKUALB(&size, 0, KIND_OTHER);
    std::memcpy(ZAMKUTR(t.string_table, 0), text.data(), text.size());
    t.string_length = static_cast<int32_t>(text.size());
  }
};

// In the first default each parenthesis is closed. The second opens two and closes one, so 8756
// names the missing parenthesis and the key, and BAD is left without the default mark 0x08 that
// GOOD gets.
TEST_F(DefaultStrings, BalancedTextIsKeptUnbalancedGives8756) {
  labels({"K"});
  ZAMKDEF(441);
  name("GOOD");
  string("F(1, (2))");
  ZAMKDEF(280);
  ZAMKDEF(438);
  name("BAD");
  string("F((1)");
  ZAMKDEF(280);
  ZAMKDEF(438);
  ZAMKDEF(435);
  ZAMKERPT();
  ASSERT_EQ(compiler_.messages().size(), 1u);
  EXPECT_EQ(compiler_.messages()[0].number, 8756);
  EXPECT_EQ(compiler_.messages()[0].inserts[0], "1='')''");
  EXPECT_EQ(compiler_.messages()[0].inserts[1], "2=''BAD''");
  EXPECT_TRUE(ZAMKUTR(dictionary_, entryOf("GOOD"))[DE_ATTR1] & 0x08);
  EXPECT_FALSE(ZAMKUTR(dictionary_, entryOf("BAD"))[DE_ATTR1] & 0x08);
}

struct GroupCase {
  const char *name;
  std::vector<int32_t> bounds; // n, or n and m
  int names;
  std::vector<std::string> inserts; // of each 8736, bound then names
};

class PositionGroups : public ProcedureStatement,
                       public ::testing::WithParamInterface<GroupCase> {};

// Action 437 takes one bound from the token's value, so it runs once for {2} and twice for {1, 3}.
// The names follow, each ended by 438, and 443 closes the group and leads to the check.
TEST_P(PositionGroups, BoundsAreCheckedAgainstTheNames) {
  const GroupCase &c = GetParam();
  labels({"G"});
  ZAMKDEF(441);
  for (const int32_t bound : c.bounds) {
    state_.procedure_token.value = bound;
    ZAMKDEF(437);
  }
  for (int k = 1; k <= c.names; ++k) {
    name("N" + std::to_string(k));
    ZAMKDEF(438);
  }
  ZAMKDEF(443);
  ZAMKDEF(435);
  ZAMKERPT();
  std::vector<std::string> inserts;
  for (const auto &m : compiler_.messages()) {
    EXPECT_EQ(m.number, 8736);
    inserts.push_back(m.inserts.at(0) + " " + m.inserts.at(1));
  }
  EXPECT_EQ(inserts, c.inserts);
  // This is set for refused groups too; whether a group was accepted shows in the mark 0x04 on its
  // first name.
  EXPECT_TRUE(entry()[PT_STATE1] & PS1_GROUPS);
  // An accepted group records its first and last parameter numbers with its first name.
  EXPECT_EQ(bool(ZAMKUTR(dictionary_, entryOf("N1"))[DE_ATTR1] & 0x04), c.inserts.empty());
  if (c.inserts.empty()) {
    // The link block also holds how many names an invocation may give (a single number: any).
    const int32_t link = pp::macro::parameterBlocks(dictionary_, entryOf("N1")).link_block;
    // Bytes 4 and 6 hold the lower and the upper number. Bounds {1, 2} with three names give 1 and
    // 2; the single {0} with one name gives 0 and 1, the number of names.
    const uint8_t *g = ZAMKUTR(dictionary_, link);
    EXPECT_EQ(load<int16_t>(g + 4), c.bounds.front());
    EXPECT_EQ(load<int16_t>(g + 6), c.bounds.size() > 1 ? c.bounds.back() : c.names);
  }
}

// Each refused bound gets its own 8736: {2, 3} over one name gives two, while {3, 1} and {1, 3}
// give one each, for the 3. The second insert lists at most two names and adds two periods if
// there are more, as in N1,N2,.. for three.
INSTANTIATE_TEST_SUITE_P(
    Keys, PositionGroups,
    ::testing::Values(GroupCase{"Fits", {1, 2}, 3, {}}, GroupCase{"SingleZero", {0}, 1, {}},
                      GroupCase{"SingleNumber", {2}, 3, {"1=''2'' 2=''N1,N2,..''"}},
                      GroupCase{"UpperBelowLower", {3, 1}, 3, {"1=''3'' 2=''N1,N2,..''"}},
                      GroupCase{"TooFewNames", {1, 3}, 2, {"1=''3'' 2=''N1,N2''"}},
                      GroupCase{"BothBounds", {2, 3}, 1, {"1=''2'' 2=''N1''", "1=''3'' 2=''N1''"}}),
    [](const ::testing::TestParamInfo<GroupCase> &info) { return std::string(info.param.name); });

} // namespace
