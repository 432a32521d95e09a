// Texts into trees: one table of text → tree dump, written by hand.
#include "expression_tree.hpp"
#include "pli_eval.hpp"
#include "runtime_snapshot.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace plieval;

std::string text(const uint8_t *t) { return std::string(textChars(t), textLength(t)); }

std::string dump(const TXT_NODE *n);

// An operator's text: its token holds only the first two characters, and
// every three-character operator ends in "=".
std::string opText(const TXT_NODE *n) {
  const size_t length = textLength(n->token.text);
  return length <= 2 ? text(n->token.text) : std::string(textChars(n->token.text), 2) + "=";
}

std::string dumpChain(const TXT_NODE *first) {
  std::string out;
  for (const TXT_NODE *n = first; n != nullptr; n = n->next)
    out += (out.empty() ? "" : " ") + dump(n);
  return out;
}

// References: R(names; arguments ...) with "<-" and the qualifier for a locator;
// expressions E[children]; constants by their text; operators pre, op and asg;
// lexemes in angle brackets; type functions T(function:type; arguments).
std::string dump(const TXT_NODE *n) {
  switch (n->kind) {
  case TXT_CONSTANT:
    return text(n->token.text);
  case TXT_LEXEME:
    return "<" + text(n->token.text) + ">";
  case TXT_PREFIX_OP:
    return "pre" + opText(n);
  case TXT_INFIX_OP:
    return "op" + opText(n);
  case TXT_ASSIGN_OP:
    return "asg" + opText(n);
  case TXT_EXPRESSION:
    return "E[" + dumpChain(n->expr.first) + "]";
  case TXT_RFRNC: {
    std::string out = "R(";
    for (uint32_t i = 0; i < n->ref.names->count; ++i)
      out += (i ? "." : "") + text(static_cast<const uint8_t *>(n->ref.names->entries[i]));
    std::string arguments;
    int lists = 0;
    for (const TXT_NODE *s = n->ref.sublist; s != nullptr; s = s->next) {
      if (s->kind == TXT_LEXEME && s->token.kind == LEX_LPAREN) {
        arguments += lists++ ? ";" : "";
        arguments += "(";
      } else if (s->kind == TXT_LEXEME && s->token.kind == LEX_RPAREN) {
        arguments += ")";
      } else if (s->kind == TXT_LEXEME && s->token.kind == LEX_STAR) {
        arguments += "*";
      } else if (s->kind == TXT_LEXEME && s->token.kind == LEX_COMMA) {
        arguments += ",";
      } else if (s->kind != TXT_LEXEME) {
        arguments += dump(s);
      }
    }
    out += arguments;
    if (n->ref.qualifier != nullptr)
      out += std::string(n->locator == LEX_LCTR ? " <-" : " <=") + dump(n->ref.qualifier);
    return out + ")";
  }
  case TXT_TYPE_FUN: {
    std::string out = "T(" + text(n->type_fun.function) + ":" + text(n->type_fun.type_name);
    if (n->type_fun.arguments != nullptr)
      for (uint32_t i = 0; i < n->type_fun.arguments->count; ++i)
        out += (i ? "," : ";") +
               dump(static_cast<const TXT_NODE *>(n->type_fun.arguments->entries[i]));
    return out + ")";
  }
  default:
    return "?";
  }
}

class Parser : public ::testing::Test {
protected:
  void SetUp() override {
    FREE_ALL_STG();
    ASSERT_TRUE(INIT_STG());
  }
  void TearDown() override { FREE_ALL_STG(); }
  // Parsed with a program's class table that makes | the or-symbol and ^ the not-symbol.
  std::string parse(const std::string &input, int mode = 0) {
    std::string out;
    uint8_t classes[256] = {};
    classes['|'] = 1;
    classes['^'] = 2;
    SFI_BLOCK_2 block2{};
    block2.class_table = classes;
    CURRENT_BLK block{};
    block.block2 = &block2;
    EXPECT_TRUE(guarded("TEST", false, [&] {
      const TXT_NODE *root =
          TXT_PARSE(input.data(), static_cast<uint32_t>(input.size()), &block, mode);
      out = root == nullptr ? "refused" : dump(root);
      return true;
    }));
    RESET_SCRATCH();
    return out;
  }
};

TEST_F(Parser, Expressions) {
  const struct {
    const char *input;
    const char *tree;
  } cases[] = {
      {"42", "42"},
      {"'ab'", "'ab'"},
      {"a", "E[R(A)]"},
      {"a + b", "E[E[R(A)] E[R(B)] op+]"},
      {"1+2", "E[1 2 op+]"},
      {"-x", "E[E[R(X)] pre-]"},
      {"--x", "E[E[E[R(X)] pre-] pre-]"},
      {"-a*b", "E[E[E[R(A)] pre-] E[R(B)] op*]"},
      {"a+b*c", "E[E[R(A)] E[E[R(B)] E[R(C)] op*] op+]"},
      {"a-b-c", "E[E[E[R(A)] E[R(B)] op-] E[R(C)] op-]"},
      {"(a-b)*c", "E[E[<(> E[E[R(A)] E[R(B)] op-] <)>] E[R(C)] op*]"},
      {"a|b&c", "E[E[R(A)] E[E[R(B)] E[R(C)] op&] op|]"},
      {"a^b", "E[E[R(A)] E[R(B)] op^]"},
      {"^a&b", "E[E[E[R(A)] pre^] E[R(B)] op&]"},
      {"a=b|c>d", "E[E[E[R(A)] E[R(B)] op=] E[E[R(C)] E[R(D)] op>] op|]"},
      {"a||b=c", "E[E[E[R(A)] E[R(B)] op||] E[R(C)] op=]"},
      {"a||b+c", "E[E[R(A)] E[E[R(B)] E[R(C)] op+] op||]"},
      {"a/b*c", "E[E[E[R(A)] E[R(B)] op/] E[R(C)] op*]"},
      {"A.B(2) > 100", "E[E[R(A.B(2))] 100 op>]"},
      {"A(*,2)", "E[R(A(*,2))]"},
      {"f()", "E[R(F())]"},
      {"a(i+1).b.c(j)", "E[R(A.B.C(E[E[R(I)] 1 op+]);(E[R(J)]))]"},
      {"p -> x", "E[R(X <-R(P))]"},
      {"p->x.y(1)->z", "E[R(Z <-R(X.Y(1) <-R(P)))]"},
      {"h => m", "E[R(M <=R(H))]"},
      {"NEW(:T:)", "E[T(NEW:T)]"},
      {"BIND(: node, PTRVALUE('00002000'xn) :)", "E[T(BIND:NODE;E[R(PTRVALUE('00002000'XN))])]"},
      {"SIZE(:t, 1, b:) + 1", "E[E[T(SIZE:T;1,E[R(B)])] 1 op+]"},
      {"'0101'B & '11'B", "E['0101'B '11'B op&]"},
      {"x = 5;", "refused"},
      {"a ** b", "refused"},
      {")", "refused"},
      {"", "refused"},
      {"a +", "refused"},
      {"(a", "refused"},
      {"(a, b)", "refused"},
      {"a(1)(2)", "refused"},
      {"a.", "refused"},
      {"a.5", "refused"},
      {"f(*+1)", "refused"},
      {"NEW(:1:)", "refused"},
      {"a b", "refused"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parse(c.input), c.tree) << c.input;
}

TEST_F(Parser, Assignments) {
  const struct {
    const char *input;
    const char *tree;
  } cases[] = {
      {"x = 5", "E[E[R(X)] 5 asg=]"},
      {"x = 5;", "E[E[R(X)] 5 asg=]"},
      {"a.b(2) += c * 2", "E[E[R(A.B(2))] E[E[R(C)] 2 op*] asg+=]"},
      {"p->v ||= 'x'", "E[E[R(V <-R(P))] 'x' asg||=]"},
      {"x ^= 1", "E[E[R(X)] 1 asg^=]"},
      {"x = 5; y", "refused"},
      {"x = 5;;", "refused"},
      {"5 = x", "refused"},
      {"x", "refused"},
      {"x **= 2", "refused"},
      {"x + 1 = 2", "refused"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parse(c.input, 1), c.tree) << c.input;
}

TEST_F(Parser, Limits) {
  std::string names = "a1";
  for (int i = 2; i <= 15; ++i)
    names += ".a" + std::to_string(i);
  EXPECT_NE(parse(names), "refused");
  EXPECT_EQ(parse(names + ".a16"), "refused");
  std::string arguments = "f(1";
  for (int i = 2; i <= 15; ++i)
    arguments += "," + std::to_string(i);
  EXPECT_NE(parse(arguments + ")"), "refused");
  EXPECT_EQ(parse(arguments + ",16)"), "refused");
  std::string type_arguments = "SIZE(:t";
  for (int i = 1; i <= 15; ++i)
    type_arguments += "," + std::to_string(i);
  EXPECT_NE(parse(type_arguments + ":)"), "refused");
  EXPECT_EQ(parse(type_arguments + ",16:)"), "refused");
  // Nesting within the parse stack, and past it.
  EXPECT_EQ(parse(std::string(200, '(') + "1" + std::string(200, ')')).substr(0, 6), "E[<(> ");
  EXPECT_EQ(parse(std::string(600, '(') + "1" + std::string(600, ')')), "refused");
  EXPECT_EQ(parse(std::string(600, '-') + "1"), "refused");
  EXPECT_EQ(parse(std::string(20000, '(')), "refused");
}

TEST_F(Parser, ProgramTables) {
  // The program's class table makes ! an or-symbol; its translation table is used for names.
  ASSERT_TRUE(guarded("TEST", false, [] {
    uint8_t classes[256] = {};
    classes['!'] = 1;
    uint8_t translation[256];
    for (int i = 0; i < 256; ++i)
      translation[i] = static_cast<uint8_t>(i);
    translation['a'] = 'Q';
    SFI_BLOCK_1 block1{};
    block1.translation_table = translation;
    SFI_BLOCK_2 block2{};
    block2.class_table = classes;
    CURRENT_BLK block{};
    block.block1 = &block1;
    block.block2 = &block2;
    const std::string input = "a!b";
    const TXT_NODE *root = TXT_PARSE(input.data(), 3, &block, 0);
    EXPECT_NE(root, nullptr);
    if (root != nullptr) {
      EXPECT_EQ(dump(root), "E[E[R(Q)] E[R(b)] op!]");
    }
    return true;
  }));
  RESET_SCRATCH();
}

} // namespace
