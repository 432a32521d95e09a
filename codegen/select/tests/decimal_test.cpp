// Decimal statements as programs of data words after the interpreter call.
#include "listing_lines.h"

#include "select/decimal.h"

#include <cstdio>

namespace {

using namespace listing_lines;

// Two packed items of 5 digits, a 4-byte integer x, in language `lang` at
// unit level `level` (3: optimized at -I 2).
std::string decimal_unit(int lang, int level = 1) {
  return "options lang=" + std::to_string(lang) + " level=" + std::to_string(level) + "\n" +
         R"(declare sym=$f class=10 dtype=14 name="f"
declare sym=$a class=4 dtype=9 size=5 align=1 name="a"
declare sym=$b class=4 dtype=9 size=5 align=1 name="b"
declare sym=$x class=4 dtype=5 size=4 align=4 name="x"
entry sym=$f linkage=31
file w
entry/sym sym=$f
)";
}

std::string dd(uint32_t w) {
  char text[32];
  std::snprintf(text, sizeof text, "\tdd \t0%08xh", w);
  return text;
}

std::string item(const char *name) { return std::string("\tdd \toffset FLAT:") + name; }

// The descriptor word of a packed operand of `digits` and `scale`.
uint32_t packed(int32_t digits, int32_t scale = 0, bool frame = false) {
  return (1u << 14) | (uint32_t(digits) << 18) | ((uint32_t(scale) & 0x7F) << 24) |
         (frame ? 0x80000000u : 0u);
}

uint32_t code_of(const std::string &name) {
  for (int c = 0; c < 256; ++c)
    if (const char *n = dec_op_name(static_cast<uint8_t>(c));
        n != nullptr && std::string(n) == name)
      return static_cast<uint32_t>(c);
  ADD_FAILURE() << name;
  return 0;
}

uint32_t code_of_close() { return code_of("eRetStateIndicators"); }

// The call sequence that opens a program at label `program`, jumping to `after`.
std::vector<std::string> opening(const char *program, const char *after) {
  return {std::string("\tmov\teax,offset FLAT: ") + program,
          "\tmov\tedx,ebp",
          "\tsub\tesp,08h",
          "\tcall\t__decimal_program ; SaveAll",
          "\tadd\tesp,08h",
          std::string("\tjmp\t") + after,
          "\talign 04h",
          std::string(program) + ":"};
}

// One instruction: its first word, the descriptors, then the items.
std::vector<std::string> insn(const char *name, std::vector<const char *> items,
                              uint32_t flags = 0) {
  std::vector<std::string> w{dd(code_of(name) | flags << 8)};
  for (size_t i = 0; i < items.size(); ++i)
    w.push_back(dd(packed(5)));
  for (const char *it : items)
    w.push_back(item(it));
  return w;
}

std::vector<std::string> program(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all = opening("@BLBL0", "@BLBL1");
  for (auto &p : parts)
    all.insert(all.end(), p.begin(), p.end());
  all.push_back(dd(0));
  all.push_back("@BLBL1:");
  return all;
}

std::string dir_of(const char *name) {
  std::string d = cgtest::temp_dir() + "/" + name;
  std::filesystem::create_directories(d);
  return d;
}

TEST(Decimal, OperationsAndTheirShortForms) {
  struct Case {
    const char *name;
    const char *code;
    std::vector<std::string> insn;
  } cases[] = {
      {"a = a + b", "load/sym sym=$a\nload/sym sym=$b\nadd/plain\nstore/sym sym=$a\n",
       insn("eAdd121", {"a", "b"})},
      {"a = b + a", "load/sym sym=$b\nload/sym sym=$a\nadd/plain\nstore/sym sym=$a\n",
       insn("eAdd121", {"a", "b"})},
      {"a = a - b", "load/sym sym=$a\nload/sym sym=$b\nsub/plain\nstore/sym sym=$a\n",
       insn("eSubtract121", {"a", "b"})},
      {"a = b - a keeps three operands",
       "load/sym sym=$b\nload/sym sym=$a\nsub/plain\nstore/sym sym=$a\n",
       insn("eSubtract321", {"a", "a", "b"})},
      {"a = b * a", "load/sym sym=$b\nload/sym sym=$a\nmul/plain\nstore/sym sym=$a\n",
       insn("eMultiply121", {"a", "b"})},
      {"a = a / b", "load/sym sym=$a\nload/sym sym=$b\ndiv/plain\nstore/sym sym=$a\n",
       insn("eDivide121", {"a", "b"})},
      {"a = b / a", "load/sym sym=$b\nload/sym sym=$a\ndiv/plain\nstore/sym sym=$a\n",
       insn("eDivide321", {"a", "a", "b"})},
      {"a = -b", "load/sym sym=$b\nneg/plain\nstore/sym sym=$a\n", insn("eNegate21", {"a", "b"})},
      {"a = -a", "load/sym sym=$a\nneg/plain\nstore/sym sym=$a\n", insn("eNegate11", {"a"})},
      {"a = abs b", "load/sym sym=$b\nabs/plain\nstore/sym sym=$a\n",
       insn("eAbsoluteValue21", {"a", "b"})},
      {"a = abs a", "load/sym sym=$a\nabs/plain\nstore/sym sym=$a\n",
       insn("eAbsoluteValue11", {"a"})},
      {"a = b", "load/sym sym=$b\nstore/sym sym=$a\n", insn("eMove21", {"a", "b"})},
  };
  std::string dir = dir_of("decimal_operations");
  for (int level : {1, 3})
    for (const auto &c : cases)
      EXPECT_EQ(body(c.code, dir, decimal_unit(5, level)), program({c.insn}))
          << c.name << " at level " << level;
}

TEST(Decimal, ScaleAndRoundingOfTheResult) {
  // Word 1 of the value word is the result's scale, word 2 the rounding flag:
  // a result of scale 1 is not the item a, so the three-operand form stays.
  auto lines = body("load/sym sym=$a\nload/sym sym=$b\nmul/imm2 v1=131073 v2=0\n"
                    "store/sym sym=$a\n",
                    dir_of("decimal_scale"), decimal_unit(5));
  std::vector<std::string> want{dd(code_of("eMultiply321") | 0x08 << 8),
                                dd(packed(5, 1)),
                                dd(packed(5)),
                                dd(packed(5)),
                                item("a"),
                                item("a"),
                                item("b")};
  EXPECT_EQ(lines, program({want}));
}

TEST(Decimal, ConsecutiveStatementsShareOneProgram) {
  const std::string add = "load/sym sym=$a\nload/sym sym=$b\nadd/plain\nstore/sym sym=$a\n";
  const std::string sub = "load/sym sym=$a\nload/sym sym=$b\nsub/plain\nstore/sym sym=$a\n";
  std::string dir = dir_of("decimal_sharing");
  EXPECT_EQ(body(add + sub, dir, decimal_unit(5)),
            program({insn("eAdd121", {"a", "b"}), insn("eSubtract121", {"a", "b"})}));

  // An integer statement between them closes the first program.
  auto lines =
      body(add + "load/sym sym=$x\naddi/imm v1=1\nstore/sym sym=$x\n" + sub, dir, decimal_unit(5));
  std::vector<size_t> calls, closes, increments;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("\tcall\t__decimal_program", 0) == 0)
      calls.push_back(i);
    if (lines[i] == dd(0))
      closes.push_back(i);
    if (lines[i].find("dword ptr x") != std::string::npos)
      increments.push_back(i);
  }
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_EQ(closes.size(), 2u);
  ASSERT_FALSE(increments.empty());
  EXPECT_LT(closes[0], increments.front());
  EXPECT_LT(increments.back(), calls[1]);
}

TEST(Decimal, ValueUsedTwiceIsReadFromOneFrameItem) {
  auto lines = body("load/sym sym=$a\nload/sym sym=$b\nadd/plain\ndup/plain\n"
                    "store/sym sym=$b\nstore/sym sym=$a\n",
                    dir_of("decimal_twice"), decimal_unit(5));
  // eAdd321 into a frame item, then two moves out of it.
  auto at = std::find(lines.begin(), lines.end(), dd(code_of("eAdd321")));
  ASSERT_NE(at, lines.end());
  ASSERT_GE(lines.end() - at, 7 + 2 * 5);
  uint32_t target_desc = 0;
  ASSERT_EQ(std::sscanf(at[1].c_str(), "\tdd \t0%8xh", &target_desc), 1);
  EXPECT_EQ(target_desc & 0x80000000u, 0x80000000u); // not a static item
  std::string frame_word = at[4];
  int32_t offset = 0;
  ASSERT_EQ(std::sscanf(frame_word.c_str(), "\tdd \t0%8xh", reinterpret_cast<uint32_t *>(&offset)),
            1);
  EXPECT_LT(offset, 0); // below the frame base
  for (const char *to : {"b", "a"}) {
    at += 7;
    at = std::find(at, lines.end(), dd(code_of("eMove21")));
    ASSERT_NE(at, lines.end()) << to;
    EXPECT_EQ(at[1], dd(packed(5)));
    EXPECT_EQ(at[2], dd(target_desc));
    EXPECT_EQ(at[3], item(to));
    EXPECT_EQ(at[4], frame_word);
    at -= 2;
  }
}

TEST(Decimal, LanguageTypeFiveEndsWithFillWords) {
  // Language code 6 is language type 5.
  auto lines = body("load/sym sym=$b\nstore/sym sym=$a\n", dir_of("decimal_fill"), decimal_unit(6));
  std::vector<std::string> want = opening("@BLBL0", "@BLBL1");
  for (auto &l : insn("eMove21", {"a", "b"}))
    want.push_back(l);
  for (const char *l :
       {"\tdd \t000000000h", "\tdd \t0d6d6d6d6h", "\tdd \t0d6d6d6d6h", "\tdw \t0d6d6h", "@BLBL1:"})
    want.push_back(l);
  auto from = std::find(lines.begin(), lines.end(), want.front());
  ASSERT_NE(from, lines.end());
  EXPECT_EQ(
      std::vector<std::string>(from, from + std::min<ptrdiff_t>(lines.end() - from, want.size())),
      want);
}

// The call sequence of a program at `program` jumping to `after`, with
// `inserted` right after its add esp, 8.
std::vector<std::string> call_sequence(const char *program, const char *after,
                                       std::vector<std::string> inserted = {}) {
  std::vector<std::string> o = opening(program, after);
  o.insert(o.begin() + 5, inserted.begin(), inserted.end());
  return o;
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto &p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

uint32_t binary4(bool frame = true) { return (4u << 18) | (frame ? 0x80000000u : 0u); }

std::string frame_word(int32_t offset) { return dd(static_cast<uint32_t>(offset)); }

// A relation of decimal values: eSubtract21 of the left operand (a) with the
// right one (b) closes its program; its result register (eax) is tested
// right after the call, before the jump over the program.
TEST(Decimal, ComparisonIsTestedAfterTheCall) {
  struct Case {
    const char *relation;
    const char *branch;
    const char *jump;
  } cases[] = {
      {"op22", "jt", "\tjl\t@BLBL0"},  {"op22", "jf", "\tjge\t@BLBL0"},
      {"op18", "jt", "\tje\t@BLBL0"},  {"op20", "jf", "\tjle\t@BLBL0"},
      {"op23", "jt", "\tjne\t@BLBL0"}, {"op19", "jt", "\tjge\t@BLBL0"},
  };
  std::string dir = dir_of("decimal_compare");
  std::vector<std::string> words{dd(code_of("eSubtract21")),
                                 dd(packed(5)),
                                 dd(packed(5)),
                                 item("b"),
                                 item("a"),
                                 dd(0),
                                 "@BLBL2:",
                                 "@BLBL0:"};
  for (const auto &c : cases) {
    std::string code = std::string("load/sym sym=$a\nload/sym sym=$b\n") + c.relation +
                       "/typed dtype=5\n" + c.branch + "/jump v1=1\nlabel/labelref label=1\n";
    EXPECT_EQ(body(code, dir, decimal_unit(5)),
              joined({call_sequence("@BLBL1", "@BLBL2", {"\tcmp\teax,0h", c.jump}), words}))
        << c.relation << " " << c.branch;
  }
  // As a value: 0 or 1 set from the same test.
  EXPECT_EQ(
      body("load/sym sym=$a\nload/sym sym=$b\nop22/typed dtype=5\nstore/sym sym=$x\n", dir,
           decimal_unit(5)),
      joined({call_sequence("@BLBL0", "@BLBL1", {"\txor\tedx,edx", "\tcmp\teax,0h", "\tsetl\tdl"}),
              {dd(code_of("eSubtract21")), dd(packed(5)), dd(packed(5)), item("b"), item("a"),
               dd(0), "@BLBL1:", "\tmov\tdword ptr x,edx"}}));
}

// A binary value is stored into a temporary of its own and moved into a
// packed one; a packed value is moved into a binary temporary and loaded.
TEST(Decimal, ConversionsGoThroughTemporaries) {
  std::string dir = dir_of("decimal_convert");
  EXPECT_EQ(
      body("load/sym sym=$x\ncvt/convert word=5 byte=9\nstore/sym sym=$a\n", dir, decimal_unit(5)),
      joined({{"\tsub\tesp,0ch", "\tmov\teax,dword ptr x", "\tmov\t[ebp-04h],eax;\t@CBE0"},
              call_sequence("@BLBL0", "@BLBL1"),
              {dd(code_of("eMove21")), dd(packed(5, 0, true)), dd(binary4()), frame_word(-12),
               frame_word(-4)},
              {dd(code_of("eMove21")), dd(packed(5)), dd(packed(5, 0, true)), item("a"),
               frame_word(-12), dd(0), "@BLBL1:"}}));
  // The pending sum (operand 1, b, evaluated first on equal heights, into
  // src2) is the move's source: its scale (1) goes to the binary temporary.
  EXPECT_EQ(body("load/sym sym=$a\nload/sym sym=$b\nadd/imm v1=1\ncvt/convert word=4 "
                 "byte=5\nstore/sym sym=$x\n",
                 dir, decimal_unit(5)),
            joined({{"\tsub\tesp,04h"},
                    call_sequence("@BLBL0", "@BLBL1"),
                    {dd(code_of("eAdd321")), dd(binary4() | 1u << 24), dd(packed(5)), dd(packed(5)),
                     frame_word(-4), item("a"), item("b"), dd(0),
                     "@BLBL1:", "\tmov\teax,[ebp-04h];\t@CBE0", "\tmov\tdword ptr x,eax"}}));
}

// x = y mod z without the quotient: the division into a temporary of
// scale + d1 + d2 digits, then eMODA1 into the store's item; a remainder
// whose division was emitted is fetched into a temporary when an ordinary
// instruction closes the program, and read from there afterwards.
TEST(Decimal, RemainderAndModulo) {
  std::string dir = dir_of("decimal_remainder");
  for (const char *op : {"mod", "rem"}) {
    std::vector<std::string> want = call_sequence("@BLBL0", "@BLBL1");
    for (auto &w :
         std::vector<std::string>{dd(code_of("eDivide321")), dd(packed(10, 0, true)), dd(packed(5)),
                                  dd(packed(5)), frame_word(-12), item("b"), item("a"),
                                  dd(code_of(std::string(op) == "mod" ? "eMODA1" : "eRemainder1")),
                                  dd(packed(5)), item("a"), dd(0), "@BLBL1:"})
      want.push_back(w);
    want.insert(want.begin(), "\tsub\tesp,0ch");
    EXPECT_EQ(
        body(std::string("load/sym sym=$a\nload/sym sym=$b\n") + op + "/plain\nstore/sym sym=$a\n",
             dir, decimal_unit(5)),
        want)
        << op;
  }
  auto lines = body("load/sym sym=$a\nload/sym sym=$b\ndivrem/plain\nswap/plain\n"
                    "store/sym sym=$a\nload/sym sym=$x\nconst/value v1=1 dtype=5 size=4\n"
                    "add/plain\nstore/sym sym=$x\nstore/sym sym=$b\n",
                    dir, decimal_unit(5));
  std::vector<std::string> first = joined(
      {{"\tsub\tesp,08h"},
       call_sequence("@BLBL0", "@BLBL1"),
       {dd(code_of("eDivide121")), dd(packed(5)), dd(packed(5)), item("a"), item("b"),
        dd(code_of("eRemainder1")), dd(packed(5, 0, true)), frame_word(-8), dd(0), "@BLBL1:"}});
  ASSERT_GE(lines.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + first.size()), first);
  std::vector<std::string> last{dd(code_of("eMove21")),
                                dd(packed(5)),
                                dd(packed(5, 0, true)),
                                item("b"),
                                frame_word(-8),
                                dd(0),
                                "@BLBL3:"};
  ASSERT_GE(lines.size(), last.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - last.size(), lines.end()), last);
}

// A rescale under overflow checking closes its program with the state
// indicators; 2 raises the overflow interrupt.
TEST(Decimal, RescaleWithOverflowTarget) {
  // Language code 4 checks overflow; -2 is the change of scale, 1 rounds.
  auto lines = body("load/sym sym=$a\nop82/hbb h4=0 b6=-2 b7=1\nstore/sym sym=$b\n",
                    dir_of("decimal_rescale"), decimal_unit(4));
  std::vector<std::string> first =
      joined({{"\tsub\tesp,04h"},
              call_sequence("@BLBL0", "@BLBL1", {"\tcmp\teax,02h", "\tjne\t@BLBL1", "\tint\t04h"}),
              {dd(code_of("eMove21") | 0x08 << 8), dd(packed(4, -2, true)), dd(packed(5)),
               frame_word(-4), item("a"), dd(code_of_close()), "@BLBL1:"}});
  ASSERT_GE(lines.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + first.size()), first);
  // The rescaled temporary (read at scale 0) goes to b in the next program.
  std::vector<std::string> last{dd(code_of("eMove21")),
                                dd(packed(5)),
                                dd(packed(4, 0, true)),
                                item("b"),
                                frame_word(-4),
                                dd(0),
                                "@BLBL3:"};
  ASSERT_GE(lines.size(), last.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - last.size(), lines.end()), last);
}

// IL opcode 83: the value moved onto itself, then eSetIndicators with the
// value word's and offset word's low bytes into the item at the address.
TEST(Decimal, MoveAndSetIndicators) {
  auto lines = body("load/sym sym=$b\naddr/sym sym=$a\nop83/imm2 v1=261 v2=7\n",
                    dir_of("decimal_indicators"), decimal_unit(5));
  EXPECT_EQ(lines,
            program({{dd(code_of("eMove21")), dd(packed(5)), dd(packed(5)), item("b"), item("b")},
                     {dd(code_of("eSetIndicators")), dd(0x0705), dd(binary4(false)), item("a")}}));
}

// An item of the enclosing procedure: its address (lea through the static
// link) goes into a frame word first, and the program reaches it through
// that word (flags 0x10 and 0x20 for operands 1 and 2).
TEST(Decimal, EnclosingProcedureItemThroughAnAddressWord) {
  const std::string unit = R"(options lang=5 level=1
declare sym=$b class=4 dtype=9 size=5 align=1 name="b"
declare sym=$outer class=10 dtype=14 name="outer"
declare sym=$t class=1 dtype=9 size=5 owner=$outer name="t"
declare sym=$inner class=14 dtype=14 owner=$outer name="inner"
entry sym=$outer linkage=31
entry sym=$inner linkage=31 level=2
file w
entry/sym sym=$inner
)";
  std::string dir = dir_of("decimal_enclosing");
  body("load/sym sym=$t\nload/sym sym=$b\nadd/plain\nstore/sym sym=$t\n"
       "ret/plain\nexit/plain\nentry/sym sym=$outer\n"
       "call/call callee=$inner args=0\neval/plain\n",
       dir, unit);
  // The inner procedure's lines after its mov ebp, esp and before leave.
  std::ifstream in(dir + "/u.asm", std::ios::binary);
  std::vector<std::string> lines;
  int state = 0; // 0 before inner, 1 in its prologue, 2 in its body
  for (std::string line; state < 3 && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (state == 0 && line.rfind("inner\tproc", 0) == 0)
      state = 1;
    else if (state == 1 && line == "\tmov\tebp,esp")
      state = 2;
    else if (state == 2 && (line == "\tleave\t" || line == "\tpop\tebp"))
      state = 3;
    else if (state == 2)
      lines.push_back(line);
  }
  // t, of 5 digits, takes 3 bytes of the outer frame, at -4.
  EXPECT_EQ(lines, joined({{"\tsub\tesp,08h", "\tmov\teax,[ebp+08h]", "\tlea\tedx,[eax-04h];\tt",
                            "\tmov\t[ebp-04h],edx;\t@CBE0", "\tlea\teax,[eax-04h];\tt",
                            "\tmov\t[ebp-08h],eax;\t@CBE1"},
                           call_sequence("@BLBL0", "@BLBL1"),
                           {dd(code_of("eAdd321") | 0x30 << 8), dd(packed(5, 0, true)),
                            dd(packed(5, 0, true)), dd(packed(5)), frame_word(-8), frame_word(-4),
                            item("b"), dd(0), "@BLBL1:"}}));
}

// Floating values go through a floating temporary (format 7, its size as the
// count): fst into it before the program, fld from it after.
TEST(Decimal, FloatingConversionsGoThroughTemporaries) {
  const std::string with_double = std::string(R"(options lang=5 level=1
declare sym=$f class=10 dtype=14 name="f"
declare sym=$a class=4 dtype=9 size=5 align=1 name="a"
declare sym=$g class=4 dtype=11 size=8 align=4 name="g"
entry sym=$f linkage=31
file w
entry/sym sym=$f
)");
  const uint32_t double8 = (7u << 14) | (8u << 18) | 0x80000000u;
  std::string dir = dir_of("decimal_floating");
  EXPECT_EQ(
      body("load/sym sym=$a\ncvt/convert word=8 byte=11\nstore/sym sym=$g\n", dir, with_double),
      joined({{"\tsub\tesp,08h"},
              call_sequence("@BLBL0", "@BLBL1"),
              {dd(code_of("eMove21")), dd(double8), dd(packed(5)), frame_word(-8), item("a"), dd(0),
               "@BLBL1:", "\tfld\tqword ptr [ebp-08h];\t@CBE0", "\tfstp\tqword ptr g"}}));
  EXPECT_EQ(
      body("load/sym sym=$g\ncvt/convert word=5 byte=9\nstore/sym sym=$a\n", dir, with_double),
      joined({{"\tsub\tesp,010h", "\tfld\tqword ptr g", "\tfstp\tqword ptr [ebp-08h];\t@CBE0"},
              call_sequence("@BLBL0", "@BLBL1"),
              {dd(code_of("eMove21")), dd(packed(5, 0, true)), dd(double8), frame_word(-16),
               frame_word(-8)},
              {dd(code_of("eMove21")), dd(packed(5)), dd(packed(5, 0, true)), item("a"),
               frame_word(-16), dd(0), "@BLBL1:"}}));
}

// A load's scale record gives its operand's scale: b at scale 2 and -3 is
// moved as it is; a at scale 1 is no longer the item a at scale 0, so the
// sum keeps its three operands.
TEST(Decimal, LoadsCarryTheirScale) {
  std::string dir = dir_of("decimal_load_scale");
  for (int scale : {2, -3})
    EXPECT_EQ(body("load/symb sym=$b byte=" + std::to_string(scale) + "\nstore/sym sym=$a\n", dir,
                   decimal_unit(5)),
              program({{dd(code_of("eMove21")), dd(packed(5)), dd(packed(5, scale)), item("a"),
                        item("b")}}))
        << scale;
  EXPECT_EQ(body("load/symb sym=$a byte=1\nload/sym sym=$b\nadd/plain\nstore/sym sym=$a\n", dir,
                 decimal_unit(5)),
            program({{dd(code_of("eAdd321")), dd(packed(5)), dd(packed(5, 1)), dd(packed(5)),
                      item("a"), item("a"), item("b")}}));
}

// The words that close the programs of a unit, in order.
std::vector<std::string> closing_words(const std::vector<std::string> &lines) {
  std::vector<std::string> words;
  for (size_t i = 1; i < lines.size(); ++i)
    if (lines[i].rfind("@BLBL", 0) == 0 && lines[i - 1].rfind("\tdd ", 0) == 0)
      words.push_back(lines[i - 1]);
  return words;
}

// Under overflow checking (language code 4) a directive closes the open
// program, and every later program of the unit ends with eCauseException;
// without overflow checking (language code 5) they end with eReturnControl.
TEST(Decimal, DirectiveMakesProgramsEndWithTheException) {
  const std::string move = "load/sym sym=$b\nstore/sym sym=$a\n";
  const std::string code = move + "region/imm2 v1=21 v2=-1\n" + move + "region/imm2 v1=22 v2=-1\n" +
                           "load/sym sym=$x\naddi/imm v1=1\nstore/sym sym=$x\n" + move;
  std::string dir = dir_of("decimal_directive");
  const std::string raise = dd(code_of("eCauseException"));
  EXPECT_EQ(closing_words(body(code, dir, decimal_unit(4))), (std::vector{dd(0), raise, raise}));
  EXPECT_EQ(closing_words(body(code, dir, decimal_unit(5))), (std::vector{dd(0), dd(0), dd(0)}));
  // Without a directive the unit's program ends with eReturnControl.
  EXPECT_EQ(closing_words(body(move, dir, decimal_unit(4))), (std::vector{dd(0)}));
}

// A unit with a 64-bit integer w and a packed item d of 15 digits.
std::string wide_unit(int lang) {
  return "options lang=" + std::to_string(lang) + " level=1\n" +
         R"(declare sym=$f class=10 dtype=14 name="f"
declare sym=$d class=4 dtype=9 size=15 align=1 name="d"
declare sym=$w class=4 dtype=5 size=8 align=4 name="w"
entry sym=$f linkage=31
file w
entry/sym sym=$f
)";
}

// The descriptor of an 8-byte binary frame temporary.
uint32_t binary8() { return (8u << 18) | 0x80000000u; }

// 64-bit integers and packed values: the words of w go into an 8-byte
// temporary, low word first, which is moved into a packed temporary of d's
// digits; the other way the packed value is moved into an 8-byte temporary
// and both words are loaded from it. Every language, language code 7 (the
// decimal-conversion language) among them, takes this road.
TEST(Decimal, SixtyFourBitConversionsThroughAnEightByteTemporary) {
  std::string dir = dir_of("decimal_wide");
  for (int lang : {5, 7}) {
    EXPECT_EQ(body("load/sym sym=$w\ncvt/convert word=15 byte=9\nstore/sym sym=$d\n", dir,
                   wide_unit(lang)),
              joined({{"\tsub\tesp,018h", "\tmov\teax,dword ptr w", "\tmov\tedx,dword ptr w+04h",
                       "\tmov\t[ebp-08h],eax;\t@CBE0", "\tmov\t[ebp-04h],edx;\t@CBE0"},
                      call_sequence("@BLBL0", "@BLBL1"),
                      {dd(code_of("eMove21")), dd(packed(15, 0, true)), dd(binary8()),
                       frame_word(-24), frame_word(-8)},
                      {dd(code_of("eMove21")), dd(packed(15)), dd(packed(15, 0, true)), item("d"),
                       frame_word(-24), dd(0), "@BLBL1:"}}))
        << lang;
    EXPECT_EQ(
        body("load/sym sym=$d\ncvt/convert word=8 byte=5\nstore/sym sym=$w\n", dir,
             wide_unit(lang)),
        joined({{"\tsub\tesp,08h"},
                call_sequence("@BLBL0", "@BLBL1"),
                {dd(code_of("eMove21")), dd(binary8()), dd(packed(15)), frame_word(-8), item("d"),
                 dd(0), "@BLBL1:", "\tmov\teax,[ebp-08h];\t@CBE0", "\tmov\tedx,[ebp-04h];\t@CBE0",
                 "\tmov\tdword ptr w,eax", "\tmov\tdword ptr w+04h,edx"}}))
        << lang;
  }
}

// A decimal argument is pushed as the doublewords of its item: a variable
// as it is, a computed value (a + b, 8 digits in 5 bytes) from the frame
// temporary its program wrote, the highest doubleword first.
TEST(Decimal, ComputedArgumentGoesThroughATemporary) {
  const std::string unit = R"(options lang=5 level=1
declare sym=$f class=10 dtype=14 name="f"
declare sym=$a class=4 dtype=9 size=7 align=1 name="a"
declare sym=$b class=4 dtype=9 size=5 align=1 name="b"
declare sym=$g class=11 dtype=14 name="g"
entry sym=$f linkage=31
entry sym=$g linkage=31
file w
entry/sym sym=$f
)";
  EXPECT_EQ(body("load/sym sym=$a\nload/sym sym=$b\nadd/plain\nload/sym sym=$b\n"
                 "call/call callee=$g args=2\neval/plain\n",
                 dir_of("decimal_argument"), unit),
            joined({{"\tsub\tesp,08h"},
                    call_sequence("@BLBL0", "@BLBL1"),
                    {dd(code_of("eAdd321")), dd(packed(8, 0, true)), dd(packed(7)), dd(packed(5)),
                     frame_word(-8), item("a"), item("b"), dd(0), "@BLBL1:",
                     "\tpush\tdword ptr [ebp-04h];\t@CBE0", "\tpush\tdword ptr [ebp-08h];\t@CBE0",
                     "\tpush\tdword ptr b", "\tcall\tg ; SCO", "\tadd\tesp,0ch"}}));
}

// Elements of an array by a packed index k (long forms): the item's address
// (p's value, kept in a frame word: flag 0x20 for operand 2, 0x10 for operand
// 1) with k's descriptor, a flags word, k and the frame word. Without a bound
// and with lower-bound kind 0 that is 4 words; a checked index (offset word 1)
// with its bound 9 and kind 2 adds the bound and a zero word. The index times
// the item's length (3 bytes here), as an indexed address or as an address
// plus the index times 3, is left to the interpreter.
TEST(Decimal, IndexedItemsAreLongForms) {
  const std::string unit = R"(options lang=5 level=1
declare sym=$f class=10 dtype=14 name="f"
declare sym=$a class=4 dtype=9 size=5 align=1 name="a"
declare sym=$k class=4 dtype=9 size=3 align=1 name="k"
declare sym=$p class=4 dtype=4 size=4 align=4 name="p"
entry sym=$f linkage=31
file w
entry/sym sym=$f
)";
  const uint32_t k_desc = packed(3);
  auto read = [&](const char *address) {
    return std::string("load/sym sym=$p\nload/sym sym=$k\n") + address +
           "iload/value dtype=9 size=5\nstore/sym sym=$a\n";
  };
  std::vector<std::string> want =
      joined({{"\tsub\tesp,04h", "\tmov\teax,dword ptr p", "\tmov\t[ebp-04h],eax;\t@CBE0"},
              call_sequence("@BLBL0", "@BLBL1"),
              {dd(code_of("eMove21") | 0x22 << 8), dd(packed(5)), dd(packed(5, 0, true)), item("a"),
               dd(k_desc), dd(0xA000), item("k"), frame_word(-4), dd(0), "@BLBL1:"}});
  std::string dir = dir_of("decimal_long");
  EXPECT_EQ(body(read("index/imm5 v1=3 v2=0 v3=0 attach=0 size=0\n"), dir, unit), want);
  EXPECT_EQ(body(read("const/value v1=3 dtype=5 size=4\nmul/plain\naadd/plain\n"), dir, unit),
            want);
  EXPECT_EQ(body("load/sym sym=$p\nload/sym sym=$k\nindex/imm5 v1=3 v2=1 v3=2 attach=9 size=0\n"
                 "load/sym sym=$a\nistore/value dtype=9 size=5\n",
                 dir, unit),
            joined({{"\tsub\tesp,04h", "\tmov\teax,dword ptr p", "\tmov\t[ebp-04h],eax;\t@CBE0"},
                    call_sequence("@BLBL0", "@BLBL1"),
                    {dd(code_of("eMove21") | 0x11 << 8), dd(packed(5, 0, true)), dd(packed(5)),
                     dd(k_desc), dd(0x1000), item("k"), frame_word(-4), dd(9), dd(0), item("a"),
                     dd(0), "@BLBL1:"}}));
}

// Shapes the decimal code cannot describe end the compilation with message
// 17 (4017): an index scaled by other than the item's length (4 for items
// of 3 bytes) would address the wrong element through a long form, and a
// call's translation is a register, not a decimal item (its decimal result
// is read through the address it returns).
TEST(Decimal, UndescribableShapesAreRejected) {
  std::string dir = dir_of("decimal_rejected");
  const std::string head = R"(options lang=5 level=1
type type=&t9 size=5 dtype=9
declare sym=$f class=10 dtype=14 name="f"
declare sym=$a class=4 dtype=9 size=5 align=1 name="a"
declare sym=$k class=4 dtype=9 size=3 align=1 name="k"
declare sym=$p class=4 dtype=4 size=4 align=4 name="p"
declare sym=$g class=11 dtype=14 name="g"
entry sym=$f linkage=31
entry sym=$g linkage=31 type=&t9
file w
entry/sym sym=$f
)";
  const std::string element = "load/sym sym=$p\nload/sym sym=$k\n";
  const std::string read = "iload/value dtype=9 size=5\nstore/sym sym=$a\n";
  for (const std::string &code :
       {element + "index/imm5 v1=4 v2=0 v3=0 attach=0 size=0\n" + read,
        element + "const/value v1=4 dtype=5 size=4\nmul/plain\naadd/plain\n" + read,
        std::string(
            "call/call callee=$g args=0\nload/sym sym=$a\nadd/plain\nstore/sym sym=$a\n")}) {
    wcb::UnitFiles files;
    std::string error;
    ASSERT_TRUE(wcb::assemble(head + code + "ret/plain\nexit/plain\n", files, error)) << error;
    ASSERT_TRUE(wcb::write_files(dir + "/u", files));
    auto r = cgtest::run_program(
        {cgtest::bin_dir() + "/backend", "-F", "u", "-S", "u.pli", "-T", "S", "-A", "u.asm"}, dir);
    EXPECT_EQ(r.exit_code, 16) << code;
    EXPECT_NE(r.out.find("4017"), std::string::npos) << r.out;
  }
}

// A decimal result is stored through the caller's result address: the
// address (the hidden parameter) goes into a frame word, the sum is written
// through it (flag 0x10 for operand 1) and eax hands the address back.
TEST(Decimal, ResultIsWrittenThroughTheCallersAddress) {
  const std::string unit = R"(options lang=5 level=1
type type=&t9 size=9 dtype=9
declare sym=$g class=10 dtype=14 name="g"
declare sym=$a class=4 dtype=9 size=7 align=1 name="a"
declare sym=$b class=4 dtype=9 size=7 align=1 name="b"
entry sym=$g linkage=31 type=&t9
file w
entry/sym sym=$g
)";
  auto lines = body("load/sym sym=$a\nload/sym sym=$b\nadd/plain\ncallval/value dtype=9 size=9\n",
                    dir_of("decimal_result"), unit);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "\tsub\tesp,04h");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
            joined({call_sequence("@BLBL0", "@BLBL1"),
                    {dd(code_of("eAdd321") | 0x10 << 8), dd(packed(9, 0, true)), dd(packed(7)),
                     dd(packed(7)), frame_word(-4), item("a"), item("b"), dd(0),
                     "@BLBL1:", "\tmov\teax,ebx", "\tpop\tebx"}}));
  // The hidden parameter (above the return address) is what the frame word holds.
  EXPECT_EQ(lines[2].substr(0, lines[2].find(';')), "\tmov\tebx,[ebp+08h]");
  EXPECT_EQ(lines[3].substr(0, lines[3].find(';')), "\tmov\t[ebp-04h],ebx");
}

} // namespace
