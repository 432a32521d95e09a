/*
 * Checks how the command parser cuts a line into words and matches them against options.
 * Options::parse walks the parser from the first word to the last and offers each word to a chain
 * of matchers, which store what they find in the fields the tests then compare. Failures arrive as
 * exceptions: raised() turns one into its text, and message() builds the expected text from the
 * same message numbers, so most error tests compare two strings.
 */
#include <gtest/gtest.h>

#include "iphcmdp.hpp"
#include "iphmsg.hpp"

#include <cstdlib>
#include <functional>

namespace {

// The message text the parser raises for NUMBER with INSERT.
std::string message(unsigned long number, const char *insert) {
  return IPHMessageText(number, insert).str();
}

// Gives the text of the exception, or a fixed marker when the action completes, so success and
// failure can both be checked by comparing strings. An exception of another type passes through
// and fails the test.
std::string raised(const std::function<void()> &action) {
  try {
    action();
  } catch (const IInvalidParameter &e) {
    EXPECT_EQ(e.severity(), IException::unrecoverable);
    return e.text();
  }
  return "(nothing raised)";
}

std::vector<std::string> arguments(const IPHCommandParser &parser) {
  std::vector<std::string> out;
  // Counted words start at 1, because word 0 is the program's place.
  for (int i = 1; i <= parser.count(); ++i)
    out.emplace_back(parser.word(static_cast<unsigned long>(i)));
  return out;
}

TEST(CommandParser, SplittingOneString) {
  EXPECT_EQ(IPHCommandParser(IString("")).count(), 0);
  EXPECT_EQ(arguments(IPHCommandParser(IString("a \"b   c\" d"))),
            (std::vector<std::string>{"a", "b   c", "d"}));
  // A quote groups text only where it opens a word; inside a word, as in x"y, it stays an ordinary
  // character.
  EXPECT_EQ(arguments(IPHCommandParser(IString("\"abc\" x\"y"))),
            (std::vector<std::string>{"abc", "x\"y"}));
  EXPECT_EQ(arguments(IPHCommandParser(IString("\" x\""))), (std::vector<std::string>{" x"}));
  EXPECT_EQ(IPHCommandParser(IString("a")).word(0), std::string("dummy"));
  // The unclosed quote is reported in two layers: text 10015 becomes the insert of text 10012.
  EXPECT_EQ(raised([] { IPHCommandParser(IString("\"abc def")); }),
            message(10012, message(10015, nullptr).c_str()));
}

// The option managers' loop over a parser, as the build programs drive it.
struct Options {
  IPHCommandOption force = IPHOptionNotGiven, depFile = IPHOptionNotGiven;
  char *project = nullptr, *dep = nullptr;
  unsigned short actions = 0;
  char **actionList = nullptr;
  // Only the array is released here, with free() rather than delete, so it must come from the
  // malloc family.
  ~Options() { std::free(actionList); }
  void parse(IPHCommandParser &parser) {
    // first() raises on a parser without words, so an empty line has to leave before it.
    if (parser.count() == 0)
      return;
    parser.first();
    for (;;) {
      // The chain stops at the first matcher that accepts the word, so optionInvalid() is reached
      // only when none did. The number is the shortest accepted abbreviation with its slash
      // counted: 5 admits /proj, and 4 admits /act. A matcher that takes a parameter also moves
      // onto it; otherwise the next round would offer the parameter as an option.
      if (!parser.optionAndParameter("/project", 5, project) &&
          !parser.option("/genForce", 5, force) &&
          !parser.optionOrParameter("/genDepFile", 5, depFile, dep) &&
          !parser.optionAndParameterSet("/action", 4, actions, actionList) && !parser.optionHelp())
        parser.optionInvalid();
      // Asked before next(), which raises when the current word is already the last.
      if (parser.last())
        return;
      parser.next();
    }
  }
};

// Full names on this host begin with "/": a word with a further separator is
// a parameter, a word without one an option.
TEST(CommandParser, PathsAreParameters) {
  IPHCommandParser parser{IString("/project \"/home/a b/p.pxp\" /action /x/y /action c:\\z "
                                  "/genDepFile /d/e /genForce")};
  Options options;
  options.parse(parser);
  EXPECT_STREQ(options.project, "/home/a b/p.pxp");
  ASSERT_EQ(options.actions, 2);
  EXPECT_STREQ(options.actionList[0], "/x/y");
  EXPECT_STREQ(options.actionList[1], "c:\\z");
  EXPECT_STREQ(options.dep, "/d/e");
  EXPECT_EQ(options.force, IPHOptionOn);

  // /genForce has no second separator, so it is not taken as the file name of /genDepFile: dep
  // stays null and the word is still handled as an option of its own.
  IPHCommandParser alone{IString("/genDepFile /genForce")};
  Options second;
  second.parse(alone);
  EXPECT_EQ(second.dep, nullptr);
  EXPECT_EQ(second.force, IPHOptionOn);
}

TEST(CommandParser, MatchLengths) {
  IPHCommandParser parser(IString("/proj /PROJE /project /pro /projects /nogenF /nogen"));
  parser.first();
  // One entry for each of the first five words. Case is ignored and 5 characters are enough; /pro
  // has only 4, and /projects runs past the full name.
  const bool expected[] = {true, true, true, false, false};
  for (bool want : expected) {
    EXPECT_EQ(parser.isMatchOn("/project", 5), want) << parser.word(parser.current());
    parser.next();
  }
  // The negated form has "no" after the slash, which the minimum does not count: /nogenF leaves
  // /genF with 5 characters, while /nogen leaves /gen with 4 and fails below.
  EXPECT_TRUE(parser.isMatchOff("/genForce", 5));
  parser.next();
  EXPECT_FALSE(parser.isMatchOff("/genForce", 5));
}

TEST(CommandParser, ErrorsWithTheirInserts) {
  struct Row {
    const char *line;
    unsigned long number;
    std::string insert;
  };
  // The second row shows that an option and its negation count as the same option given twice,
  // reported under the positive name. In /project /make the second word is an option, so the
  // parameter of the first is missing.
  const Row rows[] = {
      {"/genForce /genForce", 10011, "/genForce"},
      {"/genForce /nogenForce", 10011, "/genForce"},
      {"/proj", 10012, "/proj"},
      {"/project /make", 10012, "/project"},
      {"/project a /project b", 10013, "/project"},
      {"/HELP", 10010, "/HELP"},
      {"/action", 10012, "/action"},
  };
  for (const Row &row : rows) {
    IPHCommandParser parser{IString(row.line)};
    Options options;
    EXPECT_EQ(raised([&] { options.parse(parser); }), message(row.number, row.insert.c_str()))
        << row.line;
  }
  IPHCommandParser back{IString("/project /make")};
  Options options;
  raised([&] { options.parse(back); });
  // After the failure the current word is still the option that lacked its parameter, not the word
  // that was looked at behind it.
  EXPECT_EQ(std::string(back.word(back.current())), "/project");
}

// The parameter count is 16 bits: the last that fits is kept, the next refused.
TEST(CommandParser, ParameterSetsAtTheEdgeOfTheirCount) {
  for (unsigned words : {65535u, 65536u}) {
    std::string line;
    for (unsigned i = 0; i < words; ++i)
      line += "/action a" + std::to_string(i % 10) + " ";
    IPHCommandParser parser{IString(line.c_str())};
    Options options;
    if (words == 65535u) {
      EXPECT_EQ(raised([&] { options.parse(parser); }), "(nothing raised)");
      ASSERT_EQ(options.actions, 65535u);
      // The last index is 65534, and 65534 % 10 is 4.
      EXPECT_STREQ(options.actionList[65534], "a4");
    } else {
      EXPECT_EQ(raised([&] { options.parse(parser); }), message(10017, "/action"));
      EXPECT_EQ(message(10017, "/action"),
                "The option /action can be given at most 65535 times.");
      // The refused word neither wraps the count to 0 nor drops the parameters collected before
      // it.
      EXPECT_EQ(options.actions, 65535u);
    }
  }
}

TEST(CommandParser, MovingPastTheEnds) {
  IPHCommandParser empty{IString("")};
  EXPECT_EQ(raised([&] { empty.first(); }), message(10012, message(10015, nullptr).c_str()));
  IPHCommandParser one{IString("a")};
  one.first();
  // With a single word, first and last are the same position, so a step in either direction
  // raises, each with its own inner text.
  EXPECT_TRUE(one.last());
  EXPECT_EQ(raised([&] { one.previous(); }), message(10012, message(10016, nullptr).c_str()));
  EXPECT_EQ(raised([&] { one.next(); }), message(10012, message(10015, nullptr).c_str()));
}

TEST(CommandParser, SwitchesParametersAndSets) {
  {
    // The matcher for /? accepts its word without touching any field, so parsing simply goes on to
    // /nogenForce.
    IPHCommandParser parser{IString("/action compile /genDepFile /action link /? /nogenForce")};
    Options o;
    o.parse(parser);
    ASSERT_EQ(o.actions, 2);
    EXPECT_STREQ(o.actionList[0], "compile");
    EXPECT_STREQ(o.actionList[1], "link");
    EXPECT_EQ(o.depFile, IPHOptionOn);
    EXPECT_EQ(o.dep, nullptr);
    EXPECT_EQ(o.force, IPHOptionOff);
  }
  {
    IPHCommandParser parser{IString("/genDepFile deps.dep /project p.pxp")};
    Options o;
    o.parse(parser);
    EXPECT_STREQ(o.dep, "deps.dep");
    EXPECT_STREQ(o.project, "p.pxp");
  }
  {
    IPHCommandParser parser{IString("/project p /genDepFile")};
    Options o;
    o.parse(parser);
    EXPECT_EQ(o.depFile, IPHOptionOn);
    EXPECT_EQ(o.dep, nullptr);
  }
  {
    IPHCommandParser parser{IString("/nogenDepFile")};
    Options o;
    o.parse(parser);
    EXPECT_EQ(o.depFile, IPHOptionOff);
  }
  {
    // Words from an argument array are taken as they are: the blank in "x y.pxp" needs no quotes,
    // and argv[0] is left out of the count, giving 3 for 4 entries.
    char prog[] = "build", a1[] = "/genForce", a2[] = "/project", a3[] = "x y.pxp";
    char *argv[] = {prog, a1, a2, a3};
    IPHCommandParser parser(4, argv);
    Options o;
    EXPECT_EQ(parser.count(), 3);
    o.parse(parser);
    EXPECT_EQ(o.force, IPHOptionOn);
    EXPECT_STREQ(o.project, "x y.pxp");
  }
}

} // namespace
