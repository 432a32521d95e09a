// The generated open-code parse tables: the parse step accepts exactly what a bison parser of the
// same grammar (less its error productions) accepts, over seeded sentences and their mutations.
#include "grammar.hpp"
#include "lalr.hpp"
#include "macro_parse_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using pp::macro::ParseEntry;
using pp::macro::ParseWalker;
using pp::macro::StepResult;

// A parse stack whose bottom entry holds state 1.
struct VectorStack {
  std::vector<ParseEntry> entries{{1, 0, 0}};
  // Positions count from 1: position 1 is entries[0], the bottom entry.
  ParseEntry &at(int32_t position) { return entries[static_cast<size_t>(position - 1)]; }
  // Grows and never shrinks. Growth may move the entries, so a reference taken from at() must not
  // be kept across a call.
  void reserve(int32_t position) {
    if (static_cast<size_t>(position) > entries.size())
      entries.resize(static_cast<size_t>(position));
  }
};

// The rules stand in the order they were reduced. A rejected parse keeps those reduced before the
// error.
struct Outcome {
  bool accepted;
  std::vector<int16_t> rules;
};

// The parse step with recovery off: an error rejects.
Outcome parse(const std::vector<int> &tokens, const PARSE_TABLES &tables = OPEN_CODE_TABLES) {
  const ParseWalker walker(tables);
  VectorStack stack;
  int16_t state = walker.startState();
  // Matches the single bottom entry that VectorStack starts with.
  int32_t position = 1;
  // No token is in hand yet, so the walker has to fetch the first one from the lexer; code and
  // variant are only placeholders until then.
  bool need = true;
  int16_t code = 0, variant = 0;
  size_t next = 0;
  struct {
    const std::vector<int> *tokens;
    size_t *cursor;
    void next(int16_t &c, int16_t &v) {
      // Past the end of the list the lexer keeps returning 1, the code the tests append as end of
      // input, so a list without it still ends.
      c = static_cast<int16_t>(*cursor < tokens->size() ? (*tokens)[(*cursor)++] : 1);
      v = 0;
    }
  } lexer{&tokens, &next};
  Outcome out{false, {}};
  const StepResult r = walker.step(state, position, stack, need, code, variant, lexer,
                                   [&](int16_t rule) { out.rules.push_back(rule); });
  // Any result other than complete counts as a rejection.
  out.accepted = r == StepResult::complete;
  return out;
}

std::string source(const char *relative) {
  // Without the variable, paths are taken from the current directory.
  const char *root = std::getenv("ORX_SOURCE_DIR");
  return std::string(root ? root : ".") + "/" + relative;
}

lrgen::Grammar grammarFile(const char *relative) {
  std::ifstream in(source(relative));
  return lrgen::readGrammar(in);
}

bool holdsError(const lrgen::Grammar &g, const lrgen::Production &p) {
  return std::find(p.rhs.begin(), p.rhs.end(), g.error) != p.rhs.end();
}

// Random sentences of the grammar without its error productions; past a depth the shortest
// productions are taken so that every derivation ends.
class SentenceMaker {
public:
  // Computes for each symbol the least height of a derivation tree: 0 for a terminal, otherwise
  // one more than the tallest symbol on the right side of its best production. A production of
  // terminals alone gives 1, one that also uses such a symbol gives 2. The value 1 << 20 means no
  // derivation found yet.
  explicit SentenceMaker(const lrgen::Grammar &g) : g_(g), height_(g.symbolCount(), 1 << 20) {
    for (int t = 0; t < g.terminals; ++t)
      height_[static_cast<size_t>(t)] = 0;
    // Heights only go down, so the passes stop once none changes. Several may be needed, because a
    // production can use symbols whose heights are settled later in the list.
    for (bool changed = true; changed;) {
      changed = false;
      for (const auto &p : g.productions) {
        if (holdsError(g, p))
          continue;
        int h = 0;
        for (int s : p.rhs)
          h = std::max(h, height_[static_cast<size_t>(s)]);
        if (h + 1 < height_[static_cast<size_t>(p.lhs)]) {
          height_[static_cast<size_t>(p.lhs)] = h + 1;
          changed = true;
        }
      }
    }
  }

  // Returns token codes, not symbol numbers, with the end code last; the mutations rely on that
  // last place.
  std::vector<int> make(std::mt19937 &random) {
    std::vector<int> out;
    expand(g_.start, 0, random, out);
    out.push_back(g_.codes[static_cast<size_t>(g_.end)]);
    return out;
  }

private:
  void expand(int symbol, int depth, std::mt19937 &random, std::vector<int> &out) {
    if (g_.terminal(symbol)) {
      out.push_back(g_.codes[static_cast<size_t>(symbol)]);
      return;
    }
    std::vector<const lrgen::Production *> choices;
    int best = 1 << 20;
    for (const auto &p : g_.productions) {
      if (p.lhs != symbol || holdsError(g_, p))
        continue;
      int h = 0;
      for (int s : p.rhs)
        h = std::max(h, height_[static_cast<size_t>(s)]);
      // Within both limits every usable production is a candidate; past either one only those of
      // least height are, and their symbols are all lower than the one expanded, so recursion
      // ends. Sixty tokens is no hard cap, since symbols still waiting in outer productions are
      // expanded afterwards.
      if (depth < 12 && out.size() < 60) {
        choices.push_back(&p);
      } else if (h < best) {
        // A lower height discards the candidates so far and an equal one joins them: heights 3, 2,
        // 2 leave the last two productions to choose from.
        best = h;
        choices.assign(1, &p);
      } else if (h == best) {
        choices.push_back(&p);
      }
    }
    // Needs at least one candidate: each nonterminal reached must have a production without the
    // error symbol, or size() - 1 wraps around.
    const auto *p = choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random)];
    for (int s : p->rhs)
      expand(s, depth + 1, random, out);
  }

  // Held by reference, so the grammar must outlive the maker.
  const lrgen::Grammar &g_;
  std::vector<int> height_;
};

// The bison parser's verdict on each line of token codes.
std::vector<bool> referenceVerdicts(const std::vector<std::vector<int>> &sentences,
                                    const char *parser_variable) {
  std::string input = (std::filesystem::temp_directory_path() / "open_code_ref_XXXXXX").string();
  // mkstemp replaces the XXXXXX in the string itself, so input holds the real file name from here
  // on, for the command and for unlink.
  const int fd = mkstemp(input.data());
  EXPECT_GE(fd, 0);
  {
    std::ostringstream text;
    // One sentence per line, so that the verdict with index i belongs to sentence i.
    for (const auto &s : sentences) {
      for (int t : s)
        text << t << ' ';
      text << '\n';
    }
    const std::string all = text.str();
    EXPECT_EQ(write(fd, all.data(), all.size()), static_cast<ssize_t>(all.size()));
    // The parser opens the file by name later, after all text has been written.
    close(fd);
  }
  const char *parser = std::getenv(parser_variable);
  EXPECT_NE(parser, nullptr);
  // With the variable unset the command is "false", which prints no verdicts and exits with a
  // failure, so the run ends in failed checks and not in a crash.
  const std::string command = std::string(parser ? parser : "false") + " < " + input;
  FILE *pipe = popen(command.c_str(), "r");
  std::vector<bool> verdicts;
  char line[16];
  while (pipe && std::fgets(line, sizeof line, pipe))
    verdicts.push_back(line[0] == '1');
  // A parser that printed verdicts but exited with an error still fails here; a pipe that never
  // opened counts as -1.
  EXPECT_EQ(pipe ? pclose(pipe) : -1, 0);
  unlink(input.c_str());
  return verdicts;
}

// Our tables and the bison parser of the same grammar agree on 10,000 seeded sentences and
// 10,000 single-token mutations of them.
void expectSameVerdictsAsReference(const char *grammar, const PARSE_TABLES &tables,
                                   const char *parser_variable) {
  const lrgen::Grammar g = grammarFile(grammar);
  SentenceMaker maker(g);
  // One generator feeds both the sentences and the mutations, so an extra draw anywhere changes
  // all cases after it.
  std::mt19937 random(20260105);
  std::vector<std::vector<int>> sentences;
  for (int i = 0; i < 10000; ++i)
    sentences.push_back(maker.make(random));
  // Single-token mutations over the terminals a sentence can hold (no error symbol, no end of
  // input inside the sentence).
  std::vector<int> alphabet;
  // The alphabet holds codes, as the sentences do, and not terminal numbers.
  for (int t = 1; t < g.terminals; ++t)
    if (t != g.error && t != g.end)
      alphabet.push_back(g.codes[static_cast<size_t>(t)]);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  for (int i = 0; i < 10000; ++i) {
    // A copy is changed, so the original stays in the list and its mutation lands 10,000 places
    // later.
    std::vector<int> s = sentences[static_cast<size_t>(i)];
    // The position may be that of the end token, which must stay last; each branch below allows
    // for it.
    const size_t at = std::uniform_int_distribution<size_t>(0, s.size() - 1)(random);
    switch (random() % 3) {
    case 0:
      // In a list of five codes, position 4 is the end token, so the new token goes in before it
      // and the list grows to six. A replacement may also draw the token already there, so a
      // mutation can still be a valid sentence.
      if (at + 1 < s.size())
        s[at] = alphabet[pick(random)];
      else
        s.insert(s.begin() + static_cast<long>(at), alphabet[pick(random)]);
      break;
    case 1:
      s.insert(s.begin() + static_cast<long>(at), alphabet[pick(random)]);
      break;
    default:
      // The end token is not erased; an insertion before it takes the place of the deletion.
      if (at + 1 < s.size())
        s.erase(s.begin() + static_cast<long>(at));
      else
        s.insert(s.begin() + static_cast<long>(at), alphabet[pick(random)]);
      break;
    }
    sentences.push_back(s);
  }
  const std::vector<bool> reference = referenceVerdicts(sentences, parser_variable);
  // Has to stop the test, because the loop below indexes reference by sentence number.
  ASSERT_EQ(reference.size(), sentences.size());
  int accepted = 0, rejected = 0, differing = 0;
  for (size_t i = 0; i < sentences.size(); ++i) {
    const bool ours = parse(sentences[i], tables).accepted;
    ours ? ++accepted : ++rejected;
    // The counter moves only on a disagreement, thanks to the order of the && operands. Five are
    // printed in full and the rest are just counted.
    if (ours != reference[i] && ++differing <= 5) {
      std::string text;
      for (int t : sentences[i])
        text += std::to_string(t) + " ";
      ADD_FAILURE() << "ours " << ours << ", bison " << reference[i] << ": " << text;
    }
  }
  EXPECT_EQ(differing, 0);
  // Every grammar sentence is accepted; the mutations reject often enough to mean something.
  EXPECT_GE(accepted, 10000);
  EXPECT_GE(rejected, 5000);
}

TEST(OpenCodeTables, AcceptExactlyWhatTheReferenceParserAccepts) {
  expectSameVerdictsAsReference("preproc/macro/grammar/open_code.grammar", OPEN_CODE_TABLES,
                                "OPEN_CODE_REF_PARSER");
}

// Appends the end code itself, so callers leave it out, while direct calls of parse() write the 1.
// A rejection is reported but does not stop the test, and the comparison that follows then shows
// how far the parse came.
std::vector<int16_t> rules(std::vector<int> tokens, const PARSE_TABLES &tables = OPEN_CODE_TABLES) {
  tokens.push_back(1);
  const Outcome o = parse(tokens, tables);
  EXPECT_TRUE(o.accepted);
  return o.rules;
}

// Token codes.
enum : int {
  // These numbers must agree with the codes in OPEN_CODE_TABLES. PCT is a token of its own before
  // IF or THEN, but %ELSE is the single code PELSE, and ELSE is the word without the percent sign.
  SIGN = 2,
  DCL = 5,
  FIXED = 40,
  ACT = 9,
  PROC = 12,
  RP = 13,
  LP = 14,
  SEMI = 15,
  COMMA = 16,
  COLON = 17,
  EQ = 18,
  PCT = 23,
  CONCAT = 24,
  DO = 26,
  ELSE = 27,
  IF = 28,
  THEN = 29,
  END = 35,
  TRACE = 36,
  REPLACE = 43,
  WITH = 44,
  NORESCAN = 47,
  ID = 50,
  NUM = 51,
  STR = 52,
  PELSE = 53
};

// Keeps the order and the repeats of the parse, whatever the order of keep. A listed rule missing
// from the expected result is thereby checked not to have been reduced.
std::vector<int16_t> only(const std::vector<int16_t> &all, std::initializer_list<int16_t> keep) {
  std::vector<int16_t> out;
  for (int16_t r : all)
    if (std::find(keep.begin(), keep.end(), r) != keep.end())
      out.push_back(r);
  return out;
}

TEST(OpenCodeTables, LabelledDoGroupReducesItsRulesInOrder) {
  // %L: DO; %X = 1; %END L;
  const auto r = rules({PCT, ID, COLON, DO, SEMI, PCT, ID, EQ, NUM, SEMI, PCT, END, ID, SEMI});
  // The expected order shows the nesting: 348 comes last, after the rules of the label, the inner
  // assignment and the END.
  EXPECT_EQ(only(r, {290, 291, 374, 351, 348, 392, 451}),
            (std::vector<int16_t>{290, 291, 374, 351, 451, 392, 348}));
}

TEST(OpenCodeTables, PlainElseGoesThroughItsErrorProduction) {
  // %IF A %THEN %X = 1; ELSE %Y = 2;
  const auto r =
      rules({PCT, IF, ID, PCT, THEN, PCT, ID, EQ, NUM, SEMI, ELSE, PCT, ID, EQ, NUM, SEMI});
  // The sentence is accepted even with recovery off, so the misplaced ELSE is matched by a rule
  // for that very token and not by the error symbol.
  EXPECT_EQ(only(r, {35, 352, 373, 353}), (std::vector<int16_t>{373, 353, 35, 352}));
}

TEST(OpenCodeTables, ElseBindsToTheInnerIf) {
  // %IF A %THEN %IF B %THEN ; %ELSE ;
  const auto r = rules({PCT, IF, ID, PCT, THEN, PCT, IF, ID, PCT, THEN, SEMI, PELSE, SEMI});
  // The inner IF, complete with its ELSE, is reduced first as 350, then the outer one without ELSE
  // as 320. Binding to the outer IF would turn the order round.
  EXPECT_EQ(only(r, {320, 350}), (std::vector<int16_t>{350, 320}));
}

TEST(OpenCodeTables, ActivateListItems) {
  // %ACT A, B NORESCAN;
  const auto r = rules({PCT, ACT, ID, COMMA, ID, NORESCAN, SEMI});
  // 504 and 505 are listed to show that this statement does not use them.
  EXPECT_EQ(only(r, {503, 504, 505, 506, 502}), (std::vector<int16_t>{503, 506, 502}));
}

TEST(OpenCodeTables, ReplaceValueIsNoConcatenationAtItsOuterLevel) {
  // %REPLACE A WITH 'X' || 'Y';   and   %REPLACE A WITH ('X' || 'Y');
  std::vector<int> outer{PCT, REPLACE, ID, WITH, STR, CONCAT, STR, SEMI, 1};
  EXPECT_FALSE(parse(outer).accepted);
  EXPECT_EQ(only(rules({PCT, REPLACE, ID, WITH, LP, STR, CONCAT, STR, RP, SEMI}), {454, 518}),
            (std::vector<int16_t>{454, 518}));
}

TEST(OpenCodeTables, SomeKeywordsAreNamesAndOthersOnlyLabels) {
  EXPECT_TRUE(parse({PCT, FIXED, EQ, NUM, SEMI, 1}).accepted);
  EXPECT_TRUE(parse({PCT, TRACE, EQ, NUM, SEMI, 1}).accepted);
  // DO cannot be assigned to but is accepted before a colon; PROC is refused even there.
  EXPECT_FALSE(parse({PCT, DO, EQ, NUM, SEMI, 1}).accepted);
  EXPECT_TRUE(parse({PCT, DO, COLON, SEMI, 1}).accepted);
  EXPECT_FALSE(parse({PCT, PROC, COLON, SEMI, 1}).accepted);
}

TEST(OpenCodeTables, DeepParenthesesGrowTheStack) {
  std::vector<int> tokens{PCT, ID, EQ};
  // The stack starts with one entry, so this depth passes only if the walker calls reserve()
  // before it stores. Rule 263 is then reduced once per pair of parentheses.
  for (int i = 0; i < 150; ++i)
    tokens.push_back(LP);
  tokens.push_back(NUM);
  for (int i = 0; i < 150; ++i)
    tokens.push_back(RP);
  tokens.push_back(SEMI);
  const std::vector<int16_t> reduced = rules(tokens);
  EXPECT_EQ(std::count(reduced.begin(), reduced.end(), 263), 150);
}

TEST(OpenCodeTables, TopLevelEndWithoutDoIsAStatement) {
  EXPECT_EQ(only(rules({PCT, END, SEMI}), {390, 498, 287}), (std::vector<int16_t>{390, 498, 287}));
}

TEST(OpenCodeTables, TrialStepRestoresStateAndPosition) {
  const ParseWalker walker(OPEN_CODE_TABLES);
  VectorStack stack;
  int16_t state = walker.startState();
  int32_t position = 1;
  // The token under trial is already in code, so nothing has to be read; the lexer below fails the
  // test if it is asked.
  bool need = false;
  int16_t code = PCT, variant = 0;
  struct {
    void next(int16_t &, int16_t &) { ADD_FAILURE() << "a trial reads no token"; }
  } lexer;
  const int16_t before = state;
  // The final argument, true, asks for a trial: the step tells whether the token could be shifted
  // and leaves state and position as they were.
  EXPECT_EQ(walker.step(
                state, position, stack, need, code, variant, lexer,
                [](int16_t) { ADD_FAILURE() << "a trial reduces nothing"; }, true),
            StepResult::shiftable);
  EXPECT_EQ(state, before);
  EXPECT_EQ(position, 1);
  // The refused token goes through the same untouched state, which shows that the first trial left
  // nothing behind.
  code = RP;
  EXPECT_EQ(walker.step(
                state, position, stack, need, code, variant, lexer, [](int16_t) {}, true),
            StepResult::error);
  EXPECT_EQ(state, before);
  EXPECT_EQ(stack.entries.size(), 1u);
}

// The procedure statements' tables.
namespace proc {

// A separate numbering from the open-code one: 15 is PROC here but SEMI there, so the two sets
// must not be mixed. ERR has to equal the error_symbol of PROCEDURE_TABLES, which a test below
// pins to 63.
enum : int {
  CHAR = 6,
  PROC = 15,
  RP = 18,
  LP = 19,
  SEMI = 20,
  COMMA = 21,
  COLON = 22,
  EQ = 23,
  PCT = 28,
  CONCAT = 29,
  DO = 31,
  RETURN = 34,
  ELSE = 36,
  IF = 37,
  THEN = 38,
  TO = 41,
  END = 43,
  WHILE = 44,
  SELECT = 51,
  WHEN = 52,
  KEYS = 54,
  RETURNS = 55,
  ID = 60,
  NUM = 61,
  STR = 62,
  ERR = 63
};

std::vector<int16_t> rules(std::vector<int> tokens) {
  // The leading :: reaches the helper of the same name outside proc, which this one hides.
  return ::rules(std::move(tokens), PROCEDURE_TABLES);
}

// Reports no failure on a rejection, unlike rules(), so it also serves sentences that must be
// refused.
bool accepts(std::vector<int> tokens) {
  tokens.push_back(1);
  return parse(tokens, PROCEDURE_TABLES).accepted;
}

TEST(ProcedureTables, AcceptExactlyWhatTheReferenceParserAccepts) {
  expectSameVerdictsAsReference("preproc/macro/grammar/procedure.grammar", PROCEDURE_TABLES,
                                "PROCEDURE_REF_PARSER");
}

TEST(ProcedureTables, ShapeAndConflictsOfTheGrammar) {
  const lrgen::Grammar g = grammarFile("preproc/macro/grammar/procedure.grammar");
  const lrgen::Automaton a = lrgen::buildLalr(g);
  // The list is compared whole, so a grammar change that adds a conflict fails here even where the
  // default shift would hide it. Both known conflicts are settled by shifting; the one on ELSE is
  // what ties it to the inner IF.
  EXPECT_EQ(a.conflicts,
            (std::vector<std::string>{
                "on ELSE: shift over reducing if-statement : if-keyword condition then-keyword "
                "unit @320",
                "on RPAREN: shift over reducing bare-expression : expression @328"}));
  // Has to be updated whenever a grammar change alters the number of states.
  EXPECT_EQ(PROCEDURE_TABLES.state_count, 876);
  EXPECT_EQ(PROCEDURE_TABLES.error_symbol, 63);
}

TEST(ProcedureTables, ReturnsCharacterProcedureReducesInOrder) {
  // PROC(X) RETURNS(CHAR); RETURN('A' || X); %END;
  const auto r = rules({PROC, LP, ID, RP, RETURNS, LP, CHAR, RP, SEMI, RETURN, LP, STR, CONCAT, ID,
                        RP, SEMI, PCT, END, SEMI});
  EXPECT_EQ(
      only(r, {486, 484, 435, 393, 262, 454, 402, 305, 289, 287, 480, 388, 285}),
      (std::vector<int16_t>{486, 484, 435, 393, 262, 454, 402, 305, 289, 287, 480, 388, 285}));
}

TEST(ProcedureTables, KeysListTakesPositionsAndDefaults) {
  // PROC KEYS(A, 2(B('X'))); %END;
  const auto r =
      rules({PROC, KEYS, LP, ID, COMMA, NUM, LP, ID, LP, STR, RP, RP, RP, SEMI, PCT, END, SEMI});
  // 278 and 442 are listed once but expected twice, because only() keeps each occurrence.
  EXPECT_EQ(
      only(r, {441, 278, 448, 438, 442, 437, 445, 280, 277, 459, 443, 435}),
      (std::vector<int16_t>{441, 278, 448, 438, 442, 437, 445, 278, 280, 277, 459, 443, 442, 435}));
}

TEST(ProcedureTables, DoHeadEndsItsExpressionsAtTo) {
  // PROC; DO I = 1 TO N; END; %END;
  const auto r = rules({PROC, SEMI, DO, ID, EQ, NUM, TO, ID, SEMI, END, SEMI, PCT, END, SEMI});
  EXPECT_EQ(only(r, {374, 450, 493, 491, 386, 362, 355, 350, 390, 482, 349}),
            (std::vector<int16_t>{374, 450, 493, 491, 386, 362, 355, 350, 390, 482, 349}));
  // TO is a name outside a DO head, but ends the expression inside one.
  EXPECT_TRUE(accepts({PROC, SEMI, TO, EQ, NUM, SEMI, PCT, END, SEMI}));
  EXPECT_FALSE(accepts({PROC, SEMI, DO, ID, EQ, TO, TO, NUM, SEMI, END, SEMI, PCT, END, SEMI}));
  EXPECT_TRUE(
      accepts({PROC, SEMI, DO, ID, EQ, NUM, WHILE, LP, ID, RP, SEMI, END, SEMI, PCT, END, SEMI}));
}

TEST(ProcedureTables, ElseBindsToTheInnerIf) {
  // PROC; IF A THEN IF B THEN ; ELSE ; %END;
  const auto r = rules({PROC, SEMI, IF, ID, THEN, IF, ID, THEN, SEMI, ELSE, SEMI, PCT, END, SEMI});
  // As in open code, the inner IF with its ELSE is reduced first, here as 432, and the outer one
  // follows as 320.
  EXPECT_EQ(only(r, {320, 432}), (std::vector<int16_t>{432, 320}));
}

TEST(ProcedureTables, SelectRangeIsTwoComparisonsJoined) {
  // PROC; SELECT(X); WHEN(1:3) ; END; %END;
  const auto r = rules({PROC, SEMI, SELECT, LP, ID, RP, SEMI, WHEN, LP, NUM, COLON, NUM, RP, SEMI,
                        END, SEMI, PCT, END, SEMI});
  // Rule 327 is expected twice, after 419 and after 420, once for each bound of 1:3.
  EXPECT_EQ(only(r, {424, 406, 425, 419, 327, 365, 420, 364, 418, 416, 415, 414, 481, 61, 304}),
            (std::vector<int16_t>{424, 406, 425, 419, 327, 365, 420, 327, 364, 418, 416, 415, 414,
                                  481, 61, 304}));
}

TEST(ProcedureTables, FinalEndTakesAnyWordButInnerEndOnlyNames) {
  EXPECT_TRUE(accepts({PROC, SEMI, PCT, END, SELECT, SEMI}));
  // The same word SELECT that may follow the final %END is refused after the END of a DO group,
  // where a name such as ID is accepted.
  EXPECT_FALSE(accepts({PROC, SEMI, DO, SEMI, END, SELECT, SEMI, PCT, END, SEMI}));
  EXPECT_TRUE(accepts({PROC, SEMI, DO, SEMI, END, ID, SEMI, PCT, END, SEMI}));
  // A statement keyword as a label is the error production of its message.
  EXPECT_EQ(only(rules({PROC, SEMI, DO, COLON, SEMI, PCT, END, SEMI}), {20, 290}),
            (std::vector<int16_t>{20}));
}

// A malformed token the tokenizer reported reaches the statement's error production.
TEST(ProcedureTables, ErrorTokenReducesTheStatementsErrorProduction) {
  // The statement is given without its procedure, and action is the rule that must turn up. The DO
  // and SELECT cases bring their own END so that the group is closed.
  const struct {
    std::vector<int> statement;
    int16_t action;
  } cases[] = {
      {{42, ID, ERR, SEMI}, 33},                          // GOTO L error;
      {{42, ERR, SEMI}, 34},                              // GOTO error;
      {{IF, ERR, SEMI}, 37},                              // IF error;
      {{IF, ID, ERR, SEMI}, 36},                          // IF A error;
      {{DO, ERR, SEMI, END, SEMI}, 43},                   // DO error; END;
      {{RETURN, ERR, SEMI}, 49},                          // RETURN error;
      {{ID, EQ, ERR, SEMI}, 24},                          // X = error;
      {{ID, ERR, SEMI}, 23},                              // X error;
      {{ERR, SEMI}, 21},                                  // error;
      {{SELECT, LP, ERR, SEMI, 12, SEMI, END, SEMI}, 58}, // SELECT ( error; OTHER; END;
      {{7, ID, COMMA, LP, ERR, SEMI}, 29},                // DCL A, ( error;
  };
  for (const auto &c : cases) {
    // Each statement is wrapped as PROC; ... %END; to make a whole procedure, since rules() also
    // expects the parse to be accepted.
    std::vector<int> tokens{PROC, SEMI};
    tokens.insert(tokens.end(), c.statement.begin(), c.statement.end());
    tokens.insert(tokens.end(), {PCT, END, SEMI});
    SCOPED_TRACE(c.action);
    const auto r = rules(tokens);
    // Only the presence of the rule is checked; its place among the other reductions is left open.
    EXPECT_NE(std::find(r.begin(), r.end(), c.action), r.end());
  }
}

} // namespace proc

} // namespace
