// The built-in functions: a table of cases, the option-block built-ins, a
// seeded oracle against a std::string model, and strings with the suffix E.
#include "fake_pli_services.hpp"
#include "nmac_entry.h"
#include "nmac_eval.h"
#include "nmac_fixture.hpp"
#include "orxws20.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace nmac::test {
namespace {

using Arg = std::variant<int32_t, std::string>;

// Runs built-ins directly on the value stack, without macro source. Each test has a started run of
// its own, and call() takes the path of one invocation: look up the number, push the arguments,
// invoke, read the result, pop it.
class BuiltinsTest : public RunFixture {
protected:
  void SetUp() override {
    RunFixture::SetUp();
    start();
  }
  void TearDown() override { finish(); }

  // Numbers become FIXED temporaries held in the entry and strings become pooled values, so
  // POP_VALUES has no block to free for either.
  void push(const Arg &arg) {
    EXP_ENTRY *entry = PUSH_VALUE();
    if (const auto *n = std::get_if<int32_t>(&arg)) {
      entry->storage_class = EXP_TEMPORARY;
      entry->type = EXP_FIXED;
      entry->integer = *n;
      return;
    }
    const std::string &text = std::get<std::string>(arg);
    entry->storage_class = EXP_POOLED;
    entry->type = EXP_CHAR;
    entry->length = static_cast<int32_t>(text.size());
    entry->value = KEEP_STRING(entry->length, text.data());
  }
  // The result as a string, or "<stop>" when the built-in ended the run.
  std::string call(const char *name, const std::vector<Arg> &args) {
    // Empties the message queue, so queued() afterwards shows the messages of this call alone. The
    // tails go with it, as they would otherwise still refer to the dropped messages.
    run().queue_first = run().queue_last = nullptr;
    std::fill(std::begin(run().queue_tails), std::end(run().queue_tails), nullptr);
    const int16_t number = BUILTIN_LOOKUP(name, static_cast<int32_t>(std::strlen(name)));
    EXPECT_NE(number, 0) << name;
    const int32_t before = stackTop();
    std::string result;
    // The result is read inside the lambda because it has to be taken before the pop, and because
    // a stopped run has none.
    const bool stopped = exits([&] {
      for (const Arg &a : args)
        push(a);
      ORXNBIFE(number, static_cast<int32_t>(args.size()));
      result.assign(EXP_GET_STR_ADDR(stackTop()), static_cast<size_t>(EXP_GET_STR_LEN(stackTop())));
      // The built-in must have replaced its arguments, however many, by one result.
      EXPECT_EQ(stackTop(), before + 1) << name;
      POP_VALUES(1);
    });
    // A stopped built-in may leave arguments behind. They are removed so that the next case in the
    // same run starts at the same depth.
    if (stackTop() > before)
      POP_VALUES(stackTop() - before);
    return stopped ? "<stop>" : result;
  }
};

TEST_F(BuiltinsTest, CasesOfTheTable) {
  struct Case {
    const char *name;
    std::vector<Arg> args;
    std::string result;
    std::vector<int32_t> messages;
  };
  // Some expectations differ by one step only: REPEAT with 2 gives three copies and COPY with 2
  // gives two. Numeric results are FIXED and so come out as eight characters. SUBSTR of "ABC" from
  // 2 with length -1 gives "B", as a negative length is reported and taken as 1.
  const std::vector<Case> cases = {
      {"REPEAT", {std::string("AB"), 2}, "ABABAB", {}},
      {"COPY", {std::string("AB"), 2}, "ABAB", {}},
      {"COPY", {std::string("AB"), -1}, "", {3514}},
      {"COPY", {std::string("ABC"), 100000}, "<stop>", {3813}},
      {"SUBSTR", {std::string("ABCDE"), 4}, "DE", {}},
      {"SUBSTR", {std::string("ABCDE"), 0, 2}, "AB", {3617}},
      {"SUBSTR", {std::string("ABC"), 2, -1}, "B", {3619}},
      {"SUBSTR", {std::string("ABC"), 9}, "", {3618}},
      {"SUBSTR", {std::string("ABC"), 2, 9}, "BC", {3620}},
      {"COMMENT", {std::string("A*/B")}, "/*A</B*/", {}},
      {"COMMENT", {std::string("/*x")}, "/*/>x*/", {}},
      {"QUOTE", {std::string("IT'S")}, "'IT'S'", {}},
      {"MAX", {3, 9, -2}, "       9", {}},
      {"MIN", {-4}, "      -4", {}},
      {"MIN", {3, 9, -2}, "      -2", {}},
      {"LENGTH", {std::string("ABCD")}, "       4", {}},
      {"INDEX", {std::string("ABCABC"), std::string("BC")}, "       2", {}},
      {"INDEX", {std::string("ABCABC"), std::string("BC"), 3}, "       5", {}},
      {"INDEX", {std::string("ABC"), std::string("Z")}, "       0", {}},
      {"INDEX", {std::string("ABC"), std::string("A"), 0}, "<stop>", {3772}},
      {"VERIFY", {std::string("ABC"), std::string("ABC")}, "       0", {}},
      {"VERIFY", {std::string("ABC"), std::string("A"), 4}, "       0", {}},
      {"VERIFY", {std::string("ABC"), std::string("A")}, "       2", {}},
      {"VERIFY", {std::string("ABC"), std::string("A"), 0}, "<stop>", {3772}},
      {"TRANSLATE", {std::string("ABCA"), std::string("xy"), std::string("AB")}, "xyCx", {}},
      {"TRANSLATE", {std::string("AB"), std::string("")}, "  ", {}},
      {"SYSTEM", {}, " WIN ", {}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(call(c.name, c.args), c.result) << c.name;
    EXPECT_EQ(queued(), c.messages) << c.name;
  }
}

TEST_F(BuiltinsTest, CounterCountsFromOneAndWraps) {
  EXPECT_EQ(call("COUNTER", {}), "00001");
  EXPECT_EQ(call("COUNTER", {}), "00002");
  // Set just below the wrap, so the next call passes the five digits and gives 00000 with message
  // 3511.
  run().counter = 99999;
  EXPECT_EQ(call("COUNTER", {}), "00000");
  EXPECT_EQ(queued(), std::vector<int32_t>{3511});
}

TEST_F(BuiltinsTest, OptionBlockBuiltinsAnswerWhatTheCompilerSet) {
  PP_OPTION_BLOCK &o = *run().options;
  // The option text has no terminator; sysparm_length alone tells where it ends.
  std::memcpy(o.sysparm, "DEBUG=1", 7);
  o.sysparm_length = 7;
  EXPECT_EQ(call("SYSPARM", {}), "DEBUG=1");
  // The 22 characters of the version are followed by nine blanks, 31 in all.
  EXPECT_EQ(call("SYSVERSION", {}), std::string(o.version, 22) + std::string(9, ' '));
  EXPECT_EQ(call("COMPILEDATE", {}), std::string(o.date_year, 17));
  EXPECT_EQ(call("COMPILETIME", {}), " 1.JAN.00 12.00.00");
  EXPECT_EQ(call("MACLMAR", {}), "       2");
  EXPECT_EQ(call("MACRMAR", {}), "      72");
  o.target_system = 3;
  EXPECT_EQ(call("SYSTEM", {}), " ZOQ ");
  const std::string collate = call("COLLATE", {});
  ASSERT_EQ(collate.size(), 256u);
  EXPECT_EQ(static_cast<uint8_t>(collate[65]), o.collating_sequence[65]);
}

TEST_F(BuiltinsTest, LimitsOfEachBuiltin) {
  // The limits are argument counts: SUBSTR takes a string and a start, and optionally a length.
  EXPECT_EQ(builtinMinimum(21), 2); // SUBSTR
  EXPECT_EQ(builtinMaximum(21), 3);
  EXPECT_EQ(builtinMaximum(16), 63); // MAX
  EXPECT_EQ(builtinMinimum(6), 0);   // COUNTER
  EXPECT_EQ(builtinMaximum(6), 0);
  EXPECT_EQ(builtinMinimum(18), 1); // PARMSET
  EXPECT_EQ(builtinMaximum(26), 3); // VERIFY
}

// The model: the same computations written from the table.
struct Model {
  std::string result;
  std::vector<int32_t> messages;
};

// The start is corrected before the length, because the longest length allowed depends on the
// corrected start. For "ABC", 0, 9 the start becomes 1 with 3617, then the length becomes 3 with
// 3620.
Model substrModel(const std::string &s, int32_t i, bool with_j, int32_t j) {
  Model m;
  const auto len = static_cast<int32_t>(s.size());
  if (i < 1) {
    m.messages.push_back(3617);
    i = 1;
  } else if (i > len + 1) {
    // A start of len + 1 is still accepted and gives the null string; only a start beyond it is
    // reported.
    m.messages.push_back(3618);
    i = len + 1;
  }
  if (!with_j)
    j = len - i + 1;
  // A negative length becomes 1, which can still be too long: "ABC", 4, -1 gives 3619, then 3620,
  // and an empty result.
  if (with_j && j < 0) {
    m.messages.push_back(3619);
    j = 1;
  }
  if (with_j && j > len - i + 1) {
    m.messages.push_back(3620);
    j = len - i + 1;
  }
  m.result = s.substr(static_cast<size_t>(i - 1), static_cast<size_t>(j));
  return m;
}

// Gives the eight-character form that numeric results have, without using the code under test.
std::string fixed8(int32_t v) {
  std::string digits = std::to_string(v);
  return std::string(digits.size() < 8 ? 8 - digits.size() : 0, ' ') + digits;
}

TEST_F(BuiltinsTest, SeededStringBuiltinsEqualAStringModel) {
  // The standard fixes the output of mt19937 for a seed, and the values are reduced with % rather
  // than by a library distribution, so the rounds are the same everywhere.
  std::mt19937 random(71);
  auto text = [&](int max) {
    std::string out(static_cast<size_t>(random() % (max + 1)), ' ');
    // Six characters, the blank among them, make it likely that a short t occurs in s.
    for (char &c : out)
      c = "ABCab "[random() % 6];
    return out;
  };
  for (int round = 0; round < 5000; ++round) {
    const std::string s = text(12);
    const std::string t = text(3);
    // Runs from -3 to 14 while s has at most 12 characters, so starts below 1 and beyond the end
    // both occur.
    const auto i = static_cast<int32_t>(random() % 18) - 3;
    const auto j = static_cast<int32_t>(random() % 18) - 3;
    switch (round % 5) {
    case 0: {
      const bool with_j = random() % 2;
      const Model m = substrModel(s, i, with_j, j);
      std::vector<Arg> args = {s, i};
      if (with_j)
        args.push_back(j);
      EXPECT_EQ(call("SUBSTR", args), m.result) << s << " " << i << " " << j;
      EXPECT_EQ(queued(), m.messages) << s << " " << i << " " << j;
      break;
    }
    case 1: {
      Model m;
      if (i < 1) {
        m = {"<stop>", {3772}};
      } else {
        size_t at = std::string::npos;
        // An empty t must give 0, but std::string::find would report a match at the start
        // position, so it is kept away from the search. A start beyond the string also gives 0.
        if (!t.empty() && static_cast<size_t>(i) <= s.size())
          at = s.find(t, static_cast<size_t>(i - 1));
        m.result = fixed8(at == std::string::npos ? 0 : static_cast<int32_t>(at + 1));
      }
      EXPECT_EQ(call("INDEX", {s, t, i}), m.result) << s << "|" << t << "|" << i;
      EXPECT_EQ(queued(), m.messages);
      break;
    }
    case 2: {
      // A start of size + 1 stays in the test: the search finds nothing there and the result is 0.
      if (i > static_cast<int32_t>(s.size()) + 1)
        break; // beyond the string: the run-time condition
      Model m;
      if (i < 1) {
        m = {"<stop>", {3772}};
      } else {
        const size_t at = s.find_first_not_of(t, static_cast<size_t>(i - 1));
        m.result = fixed8(at == std::string::npos ? 0 : static_cast<int32_t>(at + 1));
      }
      EXPECT_EQ(call("VERIFY", {s, t, i}), m.result) << s << "|" << t << "|" << i;
      EXPECT_EQ(queued(), m.messages);
      break;
    }
    case 3:
    case 4: {
      const bool repeat = round % 5 == 3;
      Model m;
      // A negative count is reported and taken as 0, so for "AB" and -2 REPEAT still gives "AB"
      // and COPY gives the null string.
      const int32_t k = i < 0 ? 0 : i;
      if (i < 0)
        m.messages.push_back(3514);
      for (int32_t n = 0; n < k + (repeat ? 1 : 0); ++n)
        m.result += s;
      EXPECT_EQ(call(repeat ? "REPEAT" : "COPY", {s, i}), m.result) << s << " " << i;
      EXPECT_EQ(queued(), m.messages);
      break;
    }
    }
  }
}

// The condition leaves call() as an exception and not as a stopped run, so the clean-up at the end
// of call() is skipped and the test has to catch it. The start 5 is past the last one allowed, 3.
TEST_F(BuiltinsTest, VerifyBeyondTheStringRaisesTheCondition) {
  bool raised = false;
  try {
    call("VERIFY", {std::string("AB"), std::string("A"), 5});
  } catch (const pp::PliCondition &condition) {
    raised = condition.code() == pp::PLI_STRINGRANGE;
  }
  EXPECT_TRUE(raised);
}

// ---- Strings with the suffix E, end to end in one process

pp::test::FakePliServices g_pli;
// The test compiler calls an entry with the control block only, so the services come from the
// global g_pli.
void entry(PP_CONTROL_BLOCK *control) { nmac::runMakro(control, g_pli); }

// Every byte of a constant with the suffix E, replaced into program text.
std::string ebcdicOf(const std::string &bytes) {
  pp::test::PpTestCompiler compiler;
  compiler.setProfile(pp::test::Profile::Nmacro);
  // NORESCAN keeps the replaced text from being scanned again, so bytes that look like names or
  // quotes come out unchanged.
  std::vector<std::string> source = {" %DCL X CHAR; %ACTIVATE X NORESCAN;"};
  std::string result;
  std::string literal;
  // An apostrophe is doubled to stay inside the literal; the constant still holds one byte for it.
  for (const char c : bytes)
    literal += c == '\'' ? std::string("''") : std::string(1, c);
  source.push_back(" %X = '" + literal + "'E;");
  source.push_back(" X");
  compiler.setSource(source);
  compiler.run(entry);
  EXPECT_TRUE(compiler.messages().empty());
  EXPECT_TRUE(compiler.findings().empty());
  if (compiler.outputs().empty())
    return {};
  // Skips the blank before X and takes as many characters as went in, leaving out whatever follows
  // in the record.
  return compiler.outputs().back().text.substr(1, bytes.size());
}

TEST(BuiltinsEbcdic, SuffixEGivesTheRunTimeTableForEveryByte) {
  // Sixteen runs of 16 bytes cover all 256 values, and a failure names the first byte of its
  // group.
  for (int first = 0; first < 256; first += 16) {
    std::string bytes;
    for (int c = first; c < first + 16; ++c)
      bytes += static_cast<char>(c);
    std::string expected(bytes.size(), '\0');
    pliAsciiToEbcdic(expected.data(), bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(ebcdicOf(bytes), expected) << "from " << first;
  }
}

TEST(BuiltinsEbcdic, PrintableCharactersAgreeWithIconvCp1047) {
  iconv_t cd = iconv_open("CP1047", "ISO-8859-1");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string bytes;
  // Covers 0x20 to 0x7E. The '|' is left out of the comparison, which leaves 94 characters.
  for (int c = 0x20; c < 0x7F; ++c)
    if (c != '|')
      bytes += static_cast<char>(c);
  std::string expected(bytes.size(), '\0');
  // iconv moves the pointers and reduces the counts it is given, so it gets variables of their own
  // and both strings remain usable below.
  char *in = bytes.data();
  size_t in_left = bytes.size();
  char *out = expected.data();
  size_t out_left = expected.size();
  ASSERT_NE(iconv(cd, &in, &in_left, &out, &out_left), static_cast<size_t>(-1));
  iconv_close(cd);
  // Both strings can be cut at the same offsets because each character converts to one byte. The
  // last piece has 14.
  for (size_t at = 0; at < bytes.size(); at += 16)
    EXPECT_EQ(ebcdicOf(bytes.substr(at, 16)), expected.substr(at, 16)) << "from " << at;
}

} // namespace
} // namespace nmac::test
