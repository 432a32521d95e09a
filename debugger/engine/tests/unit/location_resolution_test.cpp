// Places of requests turned into expression contexts over a scripted
// evaluator: the thread's position, ambiguous lines narrowed to the thread's
// function, and the addresses expressions and plain numbers denote.
#include "eval/evaluated_expression.hpp"
#include "monitor_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks how the monitor table turns a request's location into an expression context, and how
// expression texts become contexts and addresses. A test scripts lines, functions and evaluator
// answers first, then calls the table and compares the returned codes, the rewritten location and
// the log of evaluator calls. Locations are written as view kind, part, file and line. The
// location, code and entry are passed by reference and may be changed by a call, so tests that
// call twice set them again.
class Location_Test : public Monitor_Fixture {
protected:
  // The expression is fixed as x, which is the 'x' at the end of the logged contexts, and the
  // error text is dropped. The entry works both ways: a nonzero value going in scopes the place,
  // and a narrowed or supplied entry comes back in it.
  std::unique_ptr<Evaluated_Expression> resolve(EPDC_Location &location, uint32_t &code,
                                                uint32_t &entry, uint32_t thread = 1,
                                                Expression_Place *place = nullptr) {
    IString error;
    return table->resolve_location(code, location, thread, "x", entry, error, place);
  }
  bool logged(const std::string &entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
};

TEST_F(Location_Test, ViewKindZeroBecomesTheThreadsSourcePosition) {
  script_line(1, 2, 40, 41);
  EPDC_Location location{0, 9, 9, 9};
  uint32_t code = EPDC_RC_REFUSED, entry = 0;
  ASSERT_NE(resolve(location, code, entry), nullptr);
  EXPECT_TRUE(logged("source place part 3 file 2 line 40 scope 0"));
  EXPECT_TRUE(logged("context part 3 line 41 thread 1 'x'"));
  EXPECT_EQ(location.view_kind, 1u);
  EXPECT_EQ(location.part, 3u);
  EXPECT_EQ(location.file, 2u);
  EXPECT_EQ(location.line, 41u);
  // Success leaves the code at its preset value, so the returned pointer is what tells success
  // from failure.
  EXPECT_EQ(code, EPDC_RC_REFUSED);
}

TEST_F(Location_Test, MixedViewAtTheThreadKeepsItsKindAndTakesTheMixedLine) {
  // A COBOL part whose file cannot stand for a place: the thread's position.
  evaluation->languages[part] = 6;
  evaluation->files_without_place.insert({part, 7});
  script_line(3, 2, 60, 12);
  EPDC_Location location{3, 3, 7, 5};
  uint32_t code = EPDC_RC_REFUSED, entry = 0;
  // The 44 is an entry already stored in the place. It reaches the caller's entry word, which
  // started at 0.
  Expression_Place place{{}, 44};
  ASSERT_NE(resolve(location, code, entry, 1, &place), nullptr);
  EXPECT_TRUE(logged("view place part 3 view 2 line 60"));
  EXPECT_EQ(place.location.view_kind, 3u);
  EXPECT_EQ(place.location.line, 60u);
  EXPECT_EQ(entry, 44u);
  // After the resolution the record is a source place at the place's line.
  EXPECT_EQ(location.view_kind, 1u);
  EXPECT_EQ(location.line, 12u);
}

TEST_F(Location_Test, OtherLanguagesKeepTheirPlace) {
  evaluation->files_without_place.insert({part, 7});
  script_line(3, 7, 5, 5);
  EPDC_Location location{3, 3, 7, 5};
  uint32_t code = EPDC_RC_REFUSED, entry = 0;
  ASSERT_NE(resolve(location, code, entry), nullptr);
  EXPECT_TRUE(logged("view place part 3 view 7 line 5"));
}

TEST_F(Location_Test, DisassemblyLinesGoThroughTheListing) {
  script_line(2, 0, 17, 30);
  EPDC_Location location{2, 3, 0, 17};
  uint32_t code = EPDC_RC_REFUSED, entry = 0;
  ASSERT_NE(resolve(location, code, entry), nullptr);
  EXPECT_TRUE(logged("listing place part 3 line 17"));
  EXPECT_EQ(location.view_kind, 1u);
  EXPECT_EQ(location.line, 30u);
}

TEST_F(Location_Test, RefusalsAndCodes) {
  struct Case {
    const char *name;
    EPDC_Location location;
    uint32_t thread;
    EPDC_Return_Code code;
  };
  // A missing thread gives different codes by view kind: kind 0 needs the thread to find any place
  // and reports a bad view, while kind 1 reports a refusal.
  const Case cases[] = {
      {"view kind 4", {4, 3, 1, 1}, 1, EPDC_RC_BAD_VIEW},
      {"view kind 0 without thread", {0, 3, 1, 1}, 9, EPDC_RC_BAD_VIEW},
      {"no thread for a source place", {1, 3, 1, 1}, 9, EPDC_RC_REFUSED},
      {"no such part", {1, 77, 1, 1}, 1, EPDC_RC_REFUSED},
      {"no such line", {1, 3, 1, 999}, 1, EPDC_RC_REFUSED},
  };
  for (const Case &c : cases) {
    // Resolution may rewrite the location it is given, and the table of cases is const, so each
    // case works on a copy.
    EPDC_Location location = c.location;
    uint32_t code = EPDC_RC_REFUSED, entry = 0;
    EXPECT_EQ(resolve(location, code, entry, c.thread), nullptr) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
}

TEST_F(Location_Test, APartWithoutDebugInformationGivesAModuleContext) {
  EPDC_Location location{1, 5, 1, 8};
  uint32_t code = EPDC_RC_REFUSED, entry = 0;
  ASSERT_NE(resolve(location, code, entry), nullptr);
  EXPECT_TRUE(logged("module context part 5 'x'"));
  EXPECT_EQ(location.view_kind, 1u);
  EXPECT_EQ(location.line, 8u);
}

TEST_F(Location_Test, AnAmbiguousLineIsNarrowedToTheThreadsFunction) {
  Fake_Entry *a = part->add_entry(21, "a");
  Fake_Entry *b = part->add_entry(22, "b");
  // The two ranges meet at 0x1008 and the thread's address falls in the second, so entry 22 is
  // chosen over 21.
  part->functions = {{{0x1000, 0x1008}, a}, {{0x1008, 0x1100}, b}};
  script_line(1, 2, 10, 10, {a, b});
  EPDC_Location location{1, 3, 2, 10};
  uint32_t code = EPDC_RC_REFUSED, entry = 0;
  Expression_Place place;
  ASSERT_NE(resolve(location, code, entry, 1, &place), nullptr);
  EXPECT_EQ(entry, 22u);
  EXPECT_EQ(place.entry, 22u);

  // The thread stands in another part: nothing to narrow with.
  first->location().part = 4;
  location = {1, 3, 2, 10};
  // The entry holds 22 from the first call and would scope the place again, hiding the ambiguity.
  entry = 0;
  EXPECT_EQ(resolve(location, code, entry), nullptr);
  EXPECT_EQ(code, EPDC_RC_AMBIGUOUS);
  EXPECT_EQ(location.view_kind, 1u);
  EXPECT_EQ(location.line, 10u);
}

TEST_F(Location_Test, AnEntryWordScopesTheSourcePlace) {
  Fake_Entry *a = part->add_entry(21, "a");
  Fake_Entry *b = part->add_entry(22, "b");
  script_line(1, 2, 10, 10, {a, b});
  EPDC_Location location{1, 3, 2, 10};
  // Entry 21 settles the ambiguous line by itself, so no function ranges are scripted for
  // narrowing.
  uint32_t code = EPDC_RC_REFUSED, entry = 21;
  ASSERT_NE(resolve(location, code, entry, 2), nullptr);
  EXPECT_TRUE(logged("source place part 3 file 2 line 10 scope 21"));
}

TEST_F(Location_Test, MakeContextRetriesInTheFunctionOfTheCurrentInstruction) {
  // The line was inlined into two functions of part 3; the thread stands in
  // part 4 in one of them.
  Fake_Entry *a = part->add_entry(21, "a");
  Fake_Entry *b = part->add_entry(22, "b");
  // Entry b belongs to part 3 but its code range is listed in part 4. The first resolution is
  // ambiguous because the thread is in another part; the retry takes entry 22 from this range and
  // uses it as scope.
  other_part->functions = {{{0x1000, 0x1100}, b}};
  first->location().part = 4;
  script_line(1, 2, 10, 10, {a, b});
  EPDC_Location location{1, 3, 2, 10};
  std::unique_ptr<Evaluated_Expression> context;
  IString result, error;
  EXPECT_EQ(table->make_context(result, " x ", location, context, first, error, nullptr), 0u);
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(logged("source place part 3 file 2 line 10 scope 22"));
  // The blanks around the text are gone before the evaluator sees it. The result stays empty
  // because it is filled for plain numbers, not for expressions.
  EXPECT_TRUE(logged("evaluate x"));
  EXPECT_TRUE(result.isEmpty());

  // Without such a function the first code stays.
  other_part->functions.clear();
  location = {1, 3, 2, 10};
  EXPECT_EQ(table->make_context(result, "x", location, context, first, error, nullptr),
            EPDC_RC_AMBIGUOUS);
  // The context still held the first call's object, so this also shows that a failed call clears
  // it.
  EXPECT_EQ(context, nullptr);
}

TEST_F(Location_Test, MakeContextTakesDecimalNumbersAsTheyAre) {
  EPDC_Location location{1, 3, 2, 10};
  std::unique_ptr<Evaluated_Expression> context;
  IString result, error;
  // The number is answered before any place is resolved: no line is scripted, no context is made
  // and the log stays empty.
  EXPECT_EQ(table->make_context(result, "  1234 ", location, context, first, error, nullptr), 0u);
  EXPECT_EQ(result, IString("1234"));
  EXPECT_EQ(context, nullptr);
  EXPECT_TRUE(log.empty());
  // An expression the evaluator refuses fails, with its message.
  evaluation->refused["y"] = "no y here";
  script_line(1, 2, 10, 10);
  EXPECT_EQ(table->make_context(result, "y", location, context, first, error, nullptr),
            EPDC_RC_FAILED);
  EXPECT_EQ(error, IString("no y here"));
}

TEST_F(Location_Test, AddressTexts) {
  script_line(1, 2, 10, 10);
  evaluation->addresses["ABC"] = 0x1234;
  evaluation->addresses["p"] = 0xCAFE0;
  evaluation->refused["abc"] = "";
  evaluation->refused["q"] = "";
  struct Case {
    const char *text;
    EPDC_Return_Code code;
    const char *address;
    bool evaluated;
  };
  // Texts starting with a digit are read as hexadecimal without evaluation: 1000 becomes 0x1000,
  // and 0X00ab keeps its digits but gets a small x. Texts starting with a letter are evaluated
  // first, so ABC yields its scripted address padded to eight digits. When the evaluator refuses
  // abc, its letters are taken as hexadecimal digits, unpadded. Neither way works for q.
  const Case cases[] = {
      {"1000", EPDC_RC_OK, "0x1000", false},   {" 0x1F ", EPDC_RC_OK, "0x1F", false},
      {"0X00ab", EPDC_RC_OK, "0x00ab", false}, {"ABC", EPDC_RC_OK, "0x00001234", true},
      {"abc", EPDC_RC_OK, "0xabc", true},      {"p", EPDC_RC_OK, "0x000CAFE0", true},
      {"q", EPDC_RC_NOT_EVALUATED, "", true},  {"0xq", EPDC_RC_NOT_EVALUATED, "", true},
      {"", EPDC_RC_NOT_EVALUATED, "", true},
  };
  for (const Case &c : cases) {
    // Each case must see its own log entries, or an earlier evaluation would count as this one's.
    log.clear();
    EPDC_Location location{1, 3, 2, 10};
    std::unique_ptr<Evaluated_Expression> context;
    // The stale text shows that a failing call empties the address.
    IString address("stale"), error;
    EXPECT_EQ(table->evaluate_address(address, c.text, location, context, first, error, nullptr),
              c.code)
        << c.text;
    EXPECT_EQ(address, IString(c.address)) << c.text;
    bool asked = std::any_of(log.begin(), log.end(),
                             [](const std::string &e) { return e.rfind("context", 0) == 0; });
    EXPECT_EQ(asked, c.evaluated) << c.text;
    // The abc case succeeds without a context, since its answer comes from the digits after the
    // evaluator's refusal.
    EXPECT_EQ(context != nullptr,
              c.code == EPDC_RC_OK && c.evaluated && c.text != std::string("abc"))
        << c.text;
  }
}

TEST_F(Location_Test, AnAddressTheContextCannotGive) {
  script_line(1, 2, 10, 10);
  evaluation->addresses["p"] = 0x10;
  // The expression itself evaluates, but asking its context for an address is answered with this
  // code.
  evaluation->address_answer = EPDC_RC_NOT_FOUND;
  std::unique_ptr<Evaluated_Expression> context;
  IString address("stale"), error;
  // For a storage monitor the context is kept and the text stays empty.
  Expression_Place place{{1, 3, 2, 10}, 0};
  // The place's own location is also passed as the request's location, so both arguments refer to
  // one object.
  EXPECT_EQ(table->evaluate_address(address, "p", place.location, context, first, error, &place),
            0u);
  EXPECT_NE(context, nullptr);
  EXPECT_TRUE(address.isEmpty());
  // Otherwise the refusal is the answer.
  EPDC_Location location{1, 3, 2, 10};
  EXPECT_EQ(table->evaluate_address(address, "p", location, context, first, error, nullptr),
            EPDC_RC_NOT_FOUND);
  EXPECT_TRUE(address.isEmpty());
}

TEST_F(Location_Test, ColonTextsWithoutADebuggeeAreEvaluated) {
  script_line(1, 2, 10, 10);
  IString out("kept");
  // Without a debuggee the colon form is not parsed: the call returns 1 and leaves the output
  // untouched.
  EXPECT_EQ(table->parse_address(out, "0010:2000"), 1u);
  EXPECT_EQ(out, IString("kept"));
  evaluation->addresses["s:t"] = 0x44;
  EPDC_Location location{1, 3, 2, 10};
  std::unique_ptr<Evaluated_Expression> context;
  IString address, error;
  // The text therefore goes to the evaluator whole, colon included, and its address 0x44 is padded
  // to eight digits.
  EXPECT_EQ(table->evaluate_address(address, "s:t", location, context, first, error, nullptr), 0u);
  EXPECT_EQ(address, IString("0x00000044"));
}

} // namespace
