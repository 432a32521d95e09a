// Texts into tokens: one table of text → token dump, written by hand.
#include "expression_lexer.hpp"
#include "pli_eval.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

using namespace plieval;

// Indexed by token kind, so the order must follow the LEX_ constants. A kind added without a name
// leaves a null pointer at the end, which dump cannot turn into a string.
const char *const kKindNames[LEX_KIND_COUNT] = {
    "UNDEFINED", "EOF", "ID", "INT", "REAL", "IMAG", "STR", "BITS", "GRAPHIC", ".",   ":",    ";",
    "(",         ")",   ",",  "=",   ">",    ">=",   "<",   "<=",   "^=",      "->",  "*",    "::",
    "^",         "|",   "||", "&",   "**",   "+",    "-",   "/",    "=>",      "..",  "ISUB", "ERR",
    "NAT",       "(:",  ":)", "+=",  "-=",   "*=",   "/=",  "|=",   "&=",      "**=", "||="};

std::string hex(const uint8_t *bytes, size_t length) {
  std::string out;
  char buffer[3];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(buffer, sizeof buffer, "%02X", bytes[i]);
    out += buffer;
  }
  return out;
}

std::string text(const TXT_TOKEN &t) { return std::string(textChars(t.text), textLength(t.text)); }

// One token: the kind, and for names and literals the text and value.
std::string dump(const TXT_TOKEN &t) {
  std::string out = kKindNames[t.kind];
  switch (t.kind) {
  case LEX_IDENTIFIER:
    return out + "(" + text(t) + ")";
  case LEX_INTEGER:
  case LEX_REAL:
  case LEX_IMAG: {
    // The fourth attribute is the scale stored with 128 added: 12.50 holds 130 there and is shown
    // as 2. The bias lets a byte hold negative scales.
    const uint8_t *a = t.last.attributes;
    return out + "(" + text(t) + "){" + std::to_string(a[0]) + "," + std::to_string(a[1]) + "," +
           std::to_string(a[2]) + "," + std::to_string(int(a[3]) - 128) + "}";
  }
  case LEX_STRING:
  case LEX_BIT_STR:
  case LEX_GRAPHIC_STR: {
    // The content follows its own two-byte length, hence the step back by 2. That length counts
    // bytes while value_length counts units: '1010'B has 4 bits in 1 byte, and 'C1C2'GX has 1
    // graphic in 2 bytes.
    const size_t bytes = textLength(t.last.content - 2);
    return out + "(" + text(t) + ")#" + std::to_string(t.value_length) + ":" +
           hex(t.last.content, bytes);
  }
  case LEX_NATURAL: {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", t.last.natural);
    return out + "(" + text(t) + ")=" + buffer;
  }
  default:
    return out;
  }
}

std::array<uint8_t, 256>
withProgramClasses(std::initializer_list<std::pair<uint8_t, uint8_t>> extra) {
  std::array<uint8_t, 256> classes;
  std::copy(defaultClassTable(), defaultClassTable() + 256, classes.begin());
  // The extra classes are OR-ed onto the default ones, so a character that already has a class
  // keeps its bits.
  for (auto [ch, cls] : extra)
    classes[ch] |= cls;
  return classes;
}

// Returns the tokens separated by spaces, then each message number as " !n". The log is cleared
// first so that only this input's messages appear. They follow all tokens, whatever their place in
// the text, so "'open" gives just " !1010" with its leading space.
std::string lex(const std::string &input, const uint8_t *classes = nullptr) {
  clearMessageLog();
  TXT_LEX_TABLES(nullptr, classes);
  TXT_LEX_INIT(input.data(), input.size());
  std::string out;
  // The bound ends the loop if the lexer never yields LEX_EOF. It also cuts the dump after 64
  // tokens, so a longer input could not be checked in full.
  for (int i = 0; i < 64; ++i) {
    TXT_TOKEN token;
    TXT_NEXT_LEXEME(&token);
    if (token.kind == LEX_EOF)
      break;
    out += (out.empty() ? "" : " ") + dump(token);
  }
  for (int number : messageLog())
    out += " !" + std::to_string(number);
  return out;
}

class Lexer : public ::testing::Test {
protected:
  void SetUp() override {
    // Storage left by an earlier test is dropped before the pools are set up, so each test starts
    // with fresh ones.
    FREE_ALL_STG();
    ASSERT_TRUE(INIT_STG());
  }
  void TearDown() override { FREE_ALL_STG(); }
  // The lexer takes its texts from the keep pool: it runs inside an entry.
  std::string run(const std::string &input, const uint8_t *classes = nullptr) {
    std::string out;
    // The text is assigned to out inside the entry. If a condition ends the entry, guarded returns
    // false, the EXPECT fails and out stays empty.
    EXPECT_TRUE(guarded("TEST", false, [&] {
      out = lex(input, classes);
      return true;
    }));
    return out;
  }
};

// These cases use the default classes, under which '|' is no operator: "a|b" drops it with message
// 1008 and joins the letters into one name, while '%' in "a%b" separates two names.
TEST_F(Lexer, Table) {
  const struct {
    // The number cases sit on the edges. 2147483647 is the largest INT and one more becomes REAL;
    // 00000000001 is REAL too, so the count of digits decides as well as the value. With E the
    // precision is the number of digits written, while S, D and Q give 6, 16 and 18 in decimal.
    const char *input;
    // A faulty literal still yields a token, and the number after "!" tells what was repaired.
    // 'abc'x has an odd digit count, so it is filled on the right to ABC0; 'ag'x loses the g,
    // which leaves one digit and so gives two messages.
    const char *tokens;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"a.b", "ID(A) . ID(B)"},
      {"a.5", "ID(A) REAL(.5){1,4,1,1}"},
      {"a'x'", "ID(A) STR('x')#1:78 !1014"},
      {"Abc_1 x9", "ID(ABC_1) ID(X9)"},
      {"2147483647", "INT(2147483647){1,4,10,0}"},
      {"2147483648", "REAL(2147483648){1,4,10,0}"},
      {"00000000001", "REAL(00000000001){1,4,11,0}"},
      {"1_000", "INT(1000){1,4,4,0}"},
      {"12.50", "REAL(12.50){1,4,4,2}"},
      {"3I", "IMAG(3I){1,5,1,0}"},
      {"1.5I", "IMAG(1.5I){1,5,2,1}"},
      {"101B", "REAL(101B){0,0,3,0}"},
      {"10.1B", "REAL(10.1B){0,0,3,1}"},
      {"12B", "REAL(10B){0,0,2,0} !1021"},
      {"1E", "REAL(1E0){2,4,1,0} !1012"},
      {"1.5E+123456", "REAL(1.5E+0){2,4,2,0} !1032"},
      {"1.25E-3", "REAL(1.25E-3){2,4,3,0}"},
      {"1S2", "REAL(1S2){2,4,6,0}"},
      {"1D2", "REAL(1D2){2,6,16,0}"},
      {"1Q2", "REAL(1Q2){2,22,18,0}"},
      {"101E3B", "REAL(101E3B){2,0,3,0}"},
      {"1D2B", "REAL(1D2B){2,2,53,0}"},
      {"1E2I", "IMAG(1E2I){2,5,1,0}"},
      {"'it''s'", "STR('it''s')#4:69742773"},
      {"\"say \"\"hi\"\"\"", "STR(\"say \"\"hi\"\"\")#8:7361792022686922"},
      {"'ab'x", "STR('ab'X)#1:AB"},
      {"'abc'x", "STR('abc'X)#2:ABC0 !1016"},
      {"'ag'x", "STR('ag'X)#1:A0 !1016 !1015"},
      {"'ABC'XN", "NAT('ABC'XN)=ABC"},
      {"'00001000'xn", "NAT('00001000'XN)=1000"},
      {"'123456789'XN", "NAT('123456789'XN)=0 !1027"},
      {"'1010'B", "BITS('1010'B)#4:A0"},
      {"'F'B4", "BITS('F'B4)#4:F0"},
      {"'A0'BX", "BITS('A0'BX)#8:A0"},
      {"'1_0'B", "BITS('1_0'B)#2:80"},
      {"'12'B", "BITS('12'B)#1:80 !1018"},
      {"'abc'M", "STR('abc'M)#3:616263"},
      {"'C1C2'GX", "GRAPHIC('C1C2'GX)#1:C1C2"},
      {"'C1C'GX", "GRAPHIC('C1C'GX)#1:C1C0 !1017"},
      {"'ab'G", "GRAPHIC(''G)#0: !1028"},
      {"''", "STR('')#0:"},
      {"/* a /* b */ c", "ID(C)"},
      {"a */ b", "ID(A) ID(B) !1011"},
      {"a /* open", "ID(A) !1009"},
      {"'open", " !1010"},
      {"a|b", "ID(AB) !1008"},
      {"_a", "ID(A) !1007"},
      {"a%b", "ID(A) ID(B) !1008"},
      {"**=", "**="},
      {"a**b", "ID(A) ** ID(B)"},
      {"p->x", "ID(P) -> ID(X)"},
      {"(:a:)", "(: ID(A) :)"},
      {"a::b", "ID(A) :: ID(B)"},
      {"x=>y", "ID(X) => ID(Y)"},
      {"a>=b<=c<d>e", "ID(A) >= ID(B) <= ID(C) < ID(D) > ID(E)"},
      {"a+=1;b-=2,c*=3/d/=4&e&=f", "ID(A) += INT(1){1,4,1,0} ; ID(B) -= INT(2){1,4,1,0} , "
                                   "ID(C) *= INT(3){1,4,1,0} / ID(D) /= INT(4){1,4,1,0} & ID(E) "
                                   "&= ID(F)"},
      {"A(2,1)", "ID(A) ( INT(2){1,4,1,0} , INT(1){1,4,1,0} )"},
      {"a=b", "ID(A) = ID(B)"},
      {"1a", "INT(1){1,4,1,0} ID(A) !1014"},
      {"1 a", "INT(1){1,4,1,0} ID(A)"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(run(c.input), c.tokens) << c.input;
}

TEST_F(Lexer, ProgramClassTable) {
  // '|' gets class 1, '^' class 2 and '#' class 3, which makes '#' a name character. The array
  // must outlive the runs below, since they get only a pointer to it.
  const auto classes = withProgramClasses({{'|', 1}, {'^', 2}, {'#', 3}});
  const struct {
    const char *input;
    // "^<" and "^>" become the kinds of their opposites, >= and <=, so a parser needs no separate
    // kinds for them.
    const char *tokens;
  } cases[] = {
      {"a|b", "ID(A) | ID(B)"},     {"a||b|=c", "ID(A) || ID(B) |= ID(C)"},
      {"a||=b", "ID(A) ||= ID(B)"}, {"^a ^= b ^< c ^> d", "^ ID(A) ^= ID(B) >= ID(C) <= ID(D)"},
      {"#x#", "ID(#X#)"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(run(c.input, classes.data()), c.tokens) << c.input;
}

TEST_F(Lexer, LongNames) {
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD"; // 40 characters
  ASSERT_EQ(name.size(), 40u);
  // A name past 31 characters keeps its first 16 and last 15: here A to P, then Z to the final D,
  // with the nine between dropped. Exactly 31 characters pass unchanged and without a message.
  EXPECT_EQ(run(name), "ID(" + name.substr(0, 16) + name.substr(25) + ") !1013");
  EXPECT_EQ(run(name.substr(0, 31)), "ID(" + name.substr(0, 31) + ")");
  // A text longer than the token buffer.
  EXPECT_EQ(run(std::string(5000, 'A')), "ID(" + std::string(31, 'A') + ") !1013");
  // A literal too long for the token buffer loses its value: digits become 0 and a string becomes
  // empty, both with 1026. The 40 digits in the next check fit the buffer, so they are only cut to
  // 31, with 1029.
  EXPECT_EQ(run(std::string(5000, '7')), "INT(0){1,4,1,0} !1026");
  EXPECT_EQ(run(std::string(40, '7')), "REAL(" + std::string(31, '7') + "){1,4,31,0} !1029");
  EXPECT_EQ(run("'" + std::string(5000, 'x') + "'"), "STR('')#0: !1026");
}

TEST_F(Lexer, LongFixedNumbers) {
  const std::string digits(40, '1');
  // Point within the first 31 characters: 32 characters kept.
  EXPECT_EQ(run(digits.substr(0, 10) + "." + digits.substr(0, 30)),
            "REAL(" + digits.substr(0, 10) + "." + digits.substr(0, 21) + "){1,4,31,21} !1019");
  // Without a point the first 31 digits are kept, and the B still makes the number binary.
  EXPECT_EQ(run(digits + "B"), "REAL(" + digits.substr(0, 31) + "B){0,2,31,0} !1027");
}

TEST_F(Lexer, ShortTextOfOperators) {
  ASSERT_TRUE(guarded("TEST", false, [] {
    TXT_LEX_TABLES(nullptr, nullptr);
    const std::string input = "**=";
    TXT_LEX_INIT(input.data(), input.size());
    TXT_TOKEN token;
    TXT_NEXT_LEXEME(&token);
    EXPECT_EQ(token.kind, LEX_DBL_STAR_EQUALS);
    // An operator's text points into the token itself, so a copied token would still refer to the
    // storage of the first one.
    EXPECT_EQ(token.text, token.last.short_text);
    // The text begins with a two-byte length, low byte first: 3 and 0 for "**=", and the
    // characters start at index 2.
    EXPECT_EQ(token.last.short_text[0], 3);
    EXPECT_EQ(token.last.short_text[1], 0);
    EXPECT_EQ(token.last.short_text[2], '*');
    EXPECT_EQ(token.last.short_text[3], '*');
    // Past the end every call yields LEX_EOF.
    for (int i = 0; i < 3; ++i) {
      TXT_NEXT_LEXEME(&token);
      EXPECT_EQ(token.kind, LEX_EOF);
      // The end token has no text, so its kind must be checked before its text is read.
      EXPECT_EQ(token.text, nullptr);
    }
    return true;
  }));
}

TEST_F(Lexer, InternKeepsOneCopy) {
  ASSERT_TRUE(guarded("TEST", false, [] {
    const uint8_t *a = TXT_INTERN("NAME", 4);
    // Compares addresses, not characters: equal names share one copy, so they can be told apart by
    // pointer. NAMES starts with the same four letters but has its own copy, because the length
    // counts too.
    EXPECT_EQ(TXT_INTERN("NAME", 4), a);
    EXPECT_NE(TXT_INTERN("NAMES", 5), a);
    EXPECT_EQ(textLength(a), 4u);
    EXPECT_EQ(std::string(textChars(a), 4), "NAME");
    return true;
  }));
}

TEST(DigitPacking, BitsAndHex) {
  uint8_t out[4] = {};
  bool error = false;
  // The underscore is skipped, so six characters give five bits. They are packed from the high
  // end: 10110 is filled with zeros to 10110000, or B0.
  EXPECT_EQ(TXT_PACK_BITS(reinterpret_cast<const uint8_t *>("1_0110"), 6, out, &error), 5u);
  EXPECT_FALSE(error);
  EXPECT_EQ(out[0], 0xB0);
  // Both letter cases count as hex digits. Three digits fill one byte and the high half of the
  // next, giving AB and C0.
  EXPECT_EQ(TXT_PACK_HEX(reinterpret_cast<const uint8_t *>("aB_c"), 4, out, &error), 3u);
  EXPECT_FALSE(error);
  EXPECT_EQ(out[0], 0xAB);
  EXPECT_EQ(out[1], 0xC0);
  // A bad digit sets the flag but does not stop the packing: z is left out, and 1 and 2 join to
  // form 12 with a count of 2.
  EXPECT_EQ(TXT_PACK_HEX(reinterpret_cast<const uint8_t *>("1z2"), 3, out, &error), 2u);
  EXPECT_TRUE(error);
  EXPECT_EQ(out[0], 0x12);
}

} // namespace
