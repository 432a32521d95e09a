// The request block, the exchange of a request and the binding of the back end, against a
// scripted back end registered under its own title.
#include "quil_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace quil::test {
namespace {

// Plays the back end and checks what the run sends to it and makes of its answers. startBackend
// fetches scriptedBackend by title and sends INIT, epsRequest sends one further request and
// translates the returned stream, and epsStop sends TERM. The back end is a plain function called
// through a pointer and can hold no captures, so the script, the log of requests and the answer
// bytes are shared through globals. A script that must not affect INIT is set after startBackend
// or passes INIT by.
std::function<void(EPS *)> g_answer;
std::vector<uint16_t> g_requests;
std::vector<uint8_t> g_buffer;

extern "C" void scriptedBackend(EPS *eps) {
  g_requests.push_back(eps->func);
  // The defaults come before the script, so a script sets only the fields it needs, and no script
  // means success with an empty answer.
  eps->rc = 0;
  eps->epit_size = 0;
  if (g_answer)
    g_answer(eps);
}

class Protocol : public ::testing::Test {
protected:
  // SPY becomes the library name QUILSPY, hence the title registered below. The globals outlive a
  // test, so the script and the log are cleared here.
  Protocol() : f("SUBSYS(SPY)") {
    g_answer = nullptr;
    g_requests.clear();
    f.pli().registerTitle("QUILSPY", reinterpret_cast<void *>(&scriptedBackend));
  }
  // Answers with the stream for the requests other than INIT.
  void answer(const EpitBuilder &stream, uint16_t rc = 0) {
    // The answer is handed over as a bare pointer, so its bytes are kept in a global that outlives
    // this call; the lambda takes rc and the size by value for the same reason.
    g_buffer = stream.bytes();
    g_answer = [rc, size = stream.size()](EPS *eps) {
      if (eps->func == EPS_FUNC_INIT)
        return;
      eps->rc = rc;
      eps->epit_list = g_buffer.data();
      eps->epit_size = size;
    };
  }
  QuilFixture f;
};

TEST_F(Protocol, TheBlockAtTheStart) {
  EPS seen{};
  // Copies the block as it stands during the INIT call. pair_list is copied as a pointer only, so
  // its entry is read before epsStop.
  g_answer = [&](EPS *eps) { seen = *eps; };
  ASSERT_TRUE(f.startBackend());
  EXPECT_EQ(seen.eps_length, 106);
  EXPECT_EQ(std::string(seen.monitor_name, 8), "QUIL    ");
  EXPECT_EQ(std::string(seen.host_language, 8), "PL/I    ");
  EXPECT_EQ(std::string(seen.backend_id, 8), "????????");
  EXPECT_EQ(seen.func, EPS_FUNC_INIT);
  EXPECT_EQ(seen.option_bits, EPS_OPT_EDF | EPS_OPT_DEBUG);
  EXPECT_EQ(seen.pair_count, 1);
  EXPECT_EQ(seen.pair_list[0].keyword, nullptr);
  EXPECT_EQ(seen.pair_list[0].value_length, 0);
  EXPECT_EQ(f.pli().useCount("QUILSPY"), 1);
  epsStop(f.run());
  EXPECT_EQ(g_requests, (std::vector<uint16_t>{EPS_FUNC_INIT, EPS_FUNC_TERM}));
  EXPECT_EQ(f.pli().useCount("QUILSPY"), 0);
}

TEST_F(Protocol, DataFlagsGoToTheCompileBits) {
  f.compiler().options().data_flags = PP_DATA_EBCDIC | PP_DATA_NONNATIVE_INT;
  ASSERT_TRUE(f.startBackend());
  EXPECT_EQ(f.run().eps->compile_bits, 0xE0);
}

TEST_F(Protocol, Position) {
  ASSERT_TRUE(f.startBackend());
  f.run().current_line = 42;
  f.run().current_file = 0;
  epsPosition(f.run());
  const std::string first(f.run().eps->position, 12);
  EXPECT_EQ(first.substr(0, 7), "     42");
  // The file index counts from 0 and is shown from 1, in four places after a line number in seven.
  // The character between them, at index 7, is not checked.
  EXPECT_EQ(first.substr(8), "   1");
  f.run().current_line = 0;
  f.run().current_file = 1;
  epsPosition(f.run());
  const std::string second(f.run().eps->position, 12);
  EXPECT_EQ(second.substr(0, 7), "      0");
  EXPECT_EQ(second.substr(8), "   2");
}

TEST_F(Protocol, ReturnCodesAreFoldedIntoTheRun) {
  ASSERT_TRUE(f.startBackend());
  EpitBuilder stream;
  stream.plain(EPIT_INSTR_RETURN);
  // Each row is the answer's rc, the run's code before and after, and whether the stream is
  // translated. An rc is brought down to a multiple of 4 and held at 16, so 5 gives 4, 9 gives 8
  // and 40 gives 16; at 16 the stream is left untranslated.
  const std::vector<std::tuple<uint16_t, uint16_t, uint16_t, bool>> cases = {
      {5, 0, 4, true}, {9, 4, 8, true}, {16, 0, 16, false}, {40, 0, 16, false}};
  for (const auto &[rc, before, after, translated] : cases) {
    answer(stream, rc);
    f.run().return_code = before;
    // lines() hands out what was written since its last call, so this drops the lines of the row
    // before.
    f.lines();
    epsRequest(f.run(), EPS_FUNC_START_CODE);
    EXPECT_EQ(f.run().return_code, after) << rc;
    const auto lines = f.lines();
    EXPECT_EQ(!lines.empty() && lines.back() == " return;", translated) << rc;
  }
}

TEST_F(Protocol, FlagBits) {
  ASSERT_TRUE(f.startBackend());
  EXPECT_FALSE(epsGetBit(f.run(), 2, 6));
  EXPECT_TRUE(f.pli().displayed().empty());
  EXPECT_TRUE(epsGetBit(f.run(), 1, 1));
  // Bit 9 is out of range: it is displayed and read as false rather than raising a condition.
  EXPECT_FALSE(epsGetBit(f.run(), 2, 9));
  EXPECT_EQ(f.pli().displayed(),
            (std::vector<std::string>{"QUIL PRE-COMPILER INTERNAL CONDITION DETECTED:",
                                      "   (STMT541): Bad bit number: 9"}));
  epsSetBit(f.run(), 3, 1, true);
  EXPECT_TRUE(epsGetBit(f.run(), 3, 1));
  // Bit 2 of field 3 is not a defined one, so setting it has no effect.
  epsSetBit(f.run(), 3, 2, true);
  EXPECT_FALSE(epsGetBit(f.run(), 3, 2));
  EXPECT_FALSE(epsGetBit(f.run(), 4, 1));
  EXPECT_EQ(f.pli().displayed().back(), "   (STMT562): Bad bit field number:         4");
}

TEST_F(Protocol, SetBitsWritesTheDefinedBitsOnly) {
  ASSERT_TRUE(f.startBackend());
  epsSetBits(f.run(), 2, 0xFF);
  EXPECT_EQ(f.run().eps->compile_bits, 0xF0);
  // The field is replaced, not added to: the default EDF and DEBUG bits do not both survive a
  // value of 0x40.
  epsSetBits(f.run(), 1, 0x40);
  EXPECT_EQ(f.run().eps->option_bits, 0x40);
  epsSetBits(f.run(), 0, 0xFF);
  EXPECT_EQ(f.pli().displayed().back(), "   (STMT432): Bad bit field number:         0");
}

TEST_F(Protocol, AFailedStartLeavesNothingBound) {
  g_answer = [](EPS *eps) { eps->rc = 16; };
  EXPECT_FALSE(f.startBackend());
  EXPECT_EQ(f.pli().useCount("QUILSPY"), 0);
  // With nothing bound, the stop sends no TERM, so INIT stays the one logged request.
  epsStop(f.run());
  EXPECT_EQ(g_requests, std::vector<uint16_t>{EPS_FUNC_INIT});
}

TEST_F(Protocol, ALargeAnswerIsTranslatedWhole) {
  ASSERT_TRUE(f.startBackend());
  EpitBuilder stream;
  // 70000 bytes need more than 16 bits: a size cut to 16 bits would be 4464 and give 1116
  // instructions instead of 17500.
  for (int i = 0; i < 70000 / 4; ++i)
    stream.plain(EPIT_INSTR_NULL);
  ASSERT_EQ(stream.size(), 70000);
  answer(stream);
  f.lines();
  epsRequest(f.run(), EPS_FUNC_START_CODE);
  // The line the reset leaves, then one per instruction.
  EXPECT_EQ(f.lines().size(), 17501u);
  EXPECT_EQ(f.run().return_code, 0);
}

TEST_F(Protocol, ANegativeSizeEndsTheRun) {
  ASSERT_TRUE(f.startBackend());
  // Set after the start, so that INIT is answered normally and the bad size comes with the next
  // request.
  g_answer = [](EPS *eps) {
    eps->epit_list = g_buffer.data();
    eps->epit_size = -4;
  };
  epsRequest(f.run(), EPS_FUNC_START_CODE);
  EXPECT_EQ(f.run().return_code, 16);
  EXPECT_EQ(f.queued().back().number, 6999);
}

TEST_F(Protocol, InitAcceptsMessagesOnly) {
  f.run().opt_nonprod = true;
  EpitBuilder stream;
  // The text message is let through, while the declaration after it is refused and named by number
  // in a second message.
  stream.msgtxt(4, "hello").dcl(77, "X", 4);
  g_buffer = stream.bytes();
  g_answer = [size = stream.size()](EPS *eps) {
    eps->epit_list = g_buffer.data();
    eps->epit_size = size;
  };
  // processOptions sets NONPROD from the option string: give it there.
  QuilFixture g("SUBSYS(SPY) NONPROD");
  g.pli().registerTitle("QUILSPY", reinterpret_cast<void *>(&scriptedBackend));
  ASSERT_TRUE(g.startBackend());
  EXPECT_EQ(g.run().return_code, 4);
  const auto queued = g.queued();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0], (Queued{6999, 1, {"hello"}}));
  EXPECT_EQ(queued[1], (Queued{6999,
                               1,
                               {"EPBE requested non-msg service #            22 in response "
                                "to a EPS_FUNC_INIT request."}}));
}

TEST_F(Protocol, XlateFramingAndAbandon) {
  ASSERT_TRUE(f.startBackend());
  EpitBuilder empty;
  answer(empty);
  f.lines();
  epsRequest(f.run(), EPS_FUNC_XLATE_EXEC);
  EXPECT_EQ(f.lines(),
            (std::vector<std::string>{" ", " %PUSH;", " %NOPRINT;", " %OPTION LANGLVL(KUB2);",
                                      " do;", " end /* do */;", " %POP;"}));
  // With rc 12 the do group is left out, yet %POP still follows, so the %PUSH stays balanced.
  answer(empty, 12);
  epsRequest(f.run(), EPS_FUNC_XLATE_EXEC);
  EXPECT_EQ(f.lines(), (std::vector<std::string>{" ", " %PUSH;", " %NOPRINT;",
                                                 " %OPTION LANGLVL(KUB2);%POP;"}));
}

// Every instruction of the test back end's answers carries its demanded size.
TEST(TestBackend, SizeWordsEqualTheDemandedSizes) {
  EPS eps{};
  EPS_PAIR pairs[5] = {};
  const char *words[5] = {"EXEC", "QUIL", "TESTEPBE", "SET", "USING"};
  for (int i = 0; i < 5; ++i) {
    pairs[i].keyword = words[i];
    pairs[i].keyword_length = static_cast<uint16_t>(std::strlen(words[i]));
    pairs[i].value = i >= 3 ? "X" : nullptr;
    // Length -1 marks a keyword without a value, which keeps it apart from an empty value of
    // length 0.
    pairs[i].value_length = i >= 3 ? 1 : -1;
  }
  eps.pair_list = pairs;
  int instructions = 0;
  for (uint16_t func = 1; func <= 11; ++func) {
    eps.func = func;
    eps.pair_count = func == EPS_FUNC_XLATE_EXEC ? 5 : 1;
    QUILTEST(&eps);
    EXPECT_EQ(eps.rc, 0) << func;
    for (int32_t at = 0; at < eps.epit_size;) {
      const uint8_t *instruction = eps.epit_list + at;
      int16_t size;
      std::memcpy(&size, instruction, 2);
      // Stops at the first wrong size, as the step below relies on it to find the next
      // instruction.
      ASSERT_EQ(size, epitDemandedSize(instruction)) << func << " at " << at;
      at += size;
      ++instructions;
    }
  }
  // Keeps the loop from passing on empty answers.
  EXPECT_GT(instructions, 50);
  // A message with one insert: 28 bytes.
  eps.func = EPS_FUNC_XLATE_EXEC;
  eps.pair_count = 3;
  words[2] = "FOO";
  pairs[2].keyword_length = 3;
  QUILTEST(&eps);
  EXPECT_EQ(eps.rc, 8);
  EXPECT_EQ(eps.epit_size, 28);
  EXPECT_EQ(eps.epit_list[2], EPIT_INSTR_MSGID);
}

} // namespace
} // namespace quil::test
