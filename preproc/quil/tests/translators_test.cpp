// The translators on built streams: the text each instruction gives, its indentation, and what
// a malformed stream leaves.
#include "quil_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace quil::test {
namespace {

using Lines = std::vector<std::string>;

TEST(LineBuilder, IndentationFollowsTheLevel) {
  // The width is one column plus two per level, with the level held between 0 and 10: 9 gives 19,
  // and 10 and 40 both give 21.
  for (const auto &[level, width] :
       std::vector<std::pair<int, size_t>>{{-3, 1}, {0, 1}, {1, 3}, {9, 19}, {10, 21}, {40, 21}})
    EXPECT_EQ(indentationFor(level), std::string(width, ' ')) << level;
}

TEST(LineBuilder, LongLinesAreWrittenAtOnceAndNothingIsLost) {
  QuilFixture f;
  quil::Run &run = f.run();
  beginLine(run);
  EXPECT_TRUE(f.lines().empty());
  beginLine(run); // the indentation counts as text
  EXPECT_EQ(f.lines(), Lines{" "});
  // The blank and 499 letters make 500 characters, under the limit of 512, so they stay pending;
  // 20 more make 520 and the whole line goes out.
  appendPiece(run, std::string(499, 'a'));
  EXPECT_TRUE(f.lines().empty());
  appendPiece(run, std::string(20, 'b'));
  // 520 characters are written at once (the emitter cuts them into records).
  std::string written;
  for (const auto &l : f.lines())
    written += l;
  EXPECT_EQ(std::count(written.begin(), written.end(), 'a'), 499);
  EXPECT_EQ(std::count(written.begin(), written.end(), 'b'), 20);
  EXPECT_EQ(run.builder.line, " ");
  // 1000 + 100: 1024 characters are written, the other 76 continue at the indentation.
  run.builder.line = std::string(1000, 'd');
  appendPiece(run, std::string(100, 'e'));
  written.clear();
  for (const auto &l : f.lines())
    written += l;
  EXPECT_EQ(std::count(written.begin(), written.end(), 'd'), 1000);
  EXPECT_EQ(std::count(written.begin(), written.end(), 'e'), 24);
  EXPECT_EQ(run.builder.line, " " + std::string(76, 'e'));
}

struct Case {
  const char *name;
  EpitBuilder stream;
  Lines expected;
};

// Builds an operand with subscripts. The zero defaults leave out SUBSTR, and the caller may give
// no more subscripts than the operand has room for.
EPIT_OPERAND subscripted(EpitBuilder &b, const char *name, std::vector<const char *> subscripts,
                         int32_t start = 0, int32_t length = 0, uint8_t reference = 0) {
  EPIT_OPERAND o = b.operand(name);
  for (size_t i = 0; i < subscripts.size(); ++i)
    o.subscript[i] = b.text(subscripts[i]);
  o.substring_start = start;
  o.substring_length = length;
  o.reference_flags = reference;
  return o;
}

TEST(Translators, StatementsAndStructures) {
  std::vector<Case> cases;
  {
    EpitBuilder b;
    b.plain(EPIT_INSTR_RETURN);
    cases.push_back({"return", b, {" return;"}});
  }
  {
    EpitBuilder b;
    // Trailing blanks do not count when the end name is compared with P, but they are written as
    // they came.
    b.named(EPIT_INSTR_PROC, "P").plain(EPIT_INSTR_RETURN).named(EPIT_INSTR_END_PROC, "P  ");
    cases.push_back({"procedure", b, {" P: proc;", "   return;", " end P  ;"}});
  }
  {
    EpitBuilder b;
    // Q does not match, so the end is written without a name. Under NONPROD the same stream is
    // given up with a diagnostic instead.
    b.named(EPIT_INSTR_PROC, "P").named(EPIT_INSTR_END_PROC, "Q");
    cases.push_back({"wrong end name", b, {" P: proc;", " end;"}});
  }
  {
    EpitBuilder b;
    b.plain(EPIT_INSTR_DO).plain(EPIT_INSTR_NULL).plain(EPIT_INSTR_DO_END);
    cases.push_back({"do", b, {" do;", "   ;", " end /* do */;"}});
  }
  {
    EpitBuilder b;
    b.plain(EPIT_INSTR_WHILE)
        .relational(b.operand("A"), 1, b.operand("B"))
        .plain(EPIT_INSTR_RETURN)
        .plain(EPIT_INSTR_WHILE_END);
    cases.push_back({"while", b, {" do while(A=B);", "   return;", " end /* do while */;"}});
  }
  {
    EpitBuilder b;
    // Codes 1 and 5 are = and <, while 9 has no operator and leaves a marker in the text. Flag
    // 0x80 joins a relation to the one before with &, and 0x40 with |.
    b.plain(EPIT_INSTR_IF)
        .relational(b.operand("A"), 1, b.operand("B"))
        .relational(b.operand("C"), 5, b.operand("D"), 0x80)
        .relational(b.operand("E"), 9, b.operand("F"), 0x40)
        .plain(EPIT_INSTR_THEN)
        .plain(EPIT_INSTR_NULL)
        .plain(EPIT_INSTR_ELSE)
        .plain(EPIT_INSTR_RETURN)
        .plain(EPIT_INSTR_ENDIF);
    cases.push_back({"if else",
                     b,
                     {" if A=B & C<D|E?unknown_operator?F then", "   do;", "     ;", "   end;",
                      " else ", "   do;", "     return;", "   end;"}});
  }
  {
    EpitBuilder b;
    // The translator adds the empty else itself; without it, a later else of an outer if would
    // attach to this one.
    b.plain(EPIT_INSTR_IF)
        .relational(b.operand("A"), 2, b.operand("B"))
        .plain(EPIT_INSTR_THEN)
        .plain(EPIT_INSTR_ENDIF);
    cases.push_back({"if without else", b, {" if A^=B then", "   do;", "   end;", " else;"}});
  }
  {
    EpitBuilder b;
    // Name parts are joined with dots and the subscripts follow. A start of 2 without a length
    // gives SUBSTR with two arguments.
    EPIT_OPERAND x = b.operand("X", "Y", "Z");
    x.subscript[0] = b.text("I");
    x.subscript[1] = b.text("J");
    x.substring_start = 2;
    EPIT_OPERAND a = b.operand("A", "", "C"); // a second part of length 0 ends the name
    // A start of 0 means no substring, so the length of 7 is ignored.
    a.substring_start = 0;
    a.substring_length = 7;
    EPIT_OPERAND s = b.operand("S");
    s.substring_start = 1;
    // A length of -1 is written out, unlike 0, which leaves the length off. The 0x40 below wraps
    // the whole SUBSTR in STG.
    s.substring_length = -1;
    s.reference_flags = 0x40;
    b.plain(EPIT_INSTR_UNTIL)
        .relational(x, 4, a)
        .relational(s, 6, subscripted(b, "K", {"1", "2", "3"}), 0x80)
        .plain(EPIT_INSTR_UNTIL_END);
    cases.push_back({"operands",
                     b,
                     {" do until(SUBSTR(X.Y.Z(I,J),2)>=A & STG(SUBSTR(S,1,-1))<=K(1,2,3));",
                      " end /* do until */;"}});
  }
  {
    EpitBuilder b;
    b.go("L").go("L", "I1");
    cases.push_back({"goto", b, {" goto L;", " goto L(I1);"}});
  }
  {
    EpitBuilder b;
    // In this table level 77 gives a full declaration, while 3 and 78 give a bare dcl. The flag
    // that means nonnative depends on the type: 0x40 for the pointer, where 0x80 changes nothing,
    // and 0x80 for fixed bin(15).
    b.dcl(77, "V", 4)
        .dcl(77, "P", 1, 0x80)
        .dcl(77, "Q", 1, 0x40)
        .dcl(77, "H", 3, 0x80)
        .dcl(3, "X", 4)
        .dcl(78, "Y", 4);
    cases.push_back(
        {"declarations",
         b,
         {" dcl V fixed bin(31) native ;", " dcl P pointer native ;", " dcl Q pointer nonnative ;",
          " dcl H fixed bin(15) nonnative ;", " dcl ;", " dcl ;"}});
  }
  {
    EpitBuilder b;
    // Index 0 writes the plain label, while 12 is written in brackets behind the name.
    b.plain(EPIT_INSTR_RETURN).label("L1", 0).label("L2", 12).plain(EPIT_INSTR_NULL);
    // A label resets the pending line to the indentation, which the next line writes.
    cases.push_back({"labels", b, {" return;", " L1: ;", " ", " L2(12): ;", " ", " ;"}});
  }
  {
    EpitBuilder b;
    b.labelArray("LA", 5, {}, true).labelArray("LB", 2, {"A", "B"});
    cases.push_back({"label arrays", b, {" dcl LA(5) label;", " dcl LB(2) label init(A,B);"}});
  }
  {
    EpitBuilder b;
    b.named(EPIT_INSTR_INCLUDE, "MEM")
        .comment("a */ b")
        .plain(EPIT_INSTR_SIGNAL_ABEND)
        .plain(EPIT_INSTR_TERMINATE_PROGRAM)
        .plain(EPIT_INSTR_ALLOC_VAR_HEAP)
        .plain(EPIT_INSTR_DEBUG_MARKER);
    cases.push_back({"include, comment, calls of the run time, accepted instructions",
                     b,
                     {" %include MEM;", " /* a */ b */", " call orxpese();", " call jok2gfin();"}});
  }
  {
    EpitBuilder b;
    b.call({"foo"}, 0, {});
    b.call({"foo"}, EPIT_CALL_DECLARE, {});
    // The empty second part ends the name, so the third part, c, does not show.
    b.call({"foo", "", "c"}, 0, {});
    cases.push_back({"calls without arguments",
                     b,
                     {" call foo();", " dcl foo entry;", " call foo();", " call foo();"}});
  }
  {
    EpitBuilder b;
    // Passed by address: the entry shows pointer and the call ADDR(X), while the type and the
    // length of 10 do not show.
    EPIT_ARGUMENT byaddress{};
    byaddress.type = 6;
    byaddress.string_length = 10;
    byaddress.passing = 0x80;
    byaddress.text = b.text("X");
    EPIT_ARGUMENT varying{};
    varying.type = 7;
    varying.string_length = 80;
    varying.attributes = 0x20;
    varying.representation = 0x80;
    varying.text = b.text("Y");
    // Type 5 has no text of its own and leaves a comment in the entry, but its attributes are
    // still added and Z is still passed.
    EPIT_ARGUMENT odd{};
    odd.type = 5;
    odd.attributes = 0x40;
    odd.code = 1;
    odd.text = b.text("Z");
    // The declaration comes first; the outside-RTE flag then sets the JOK2EXSB switch before the
    // call and clears it after.
    b.call({"f", "g"}, EPIT_CALL_DECLARE | EPIT_CALL_OUTSIDE_RTE, {byaddress, varying, odd});
    cases.push_back({"call with declaration and bracketing",
                     b,
                     {" dcl f.g entry(pointer,char(80) varying nonassignable nonnative,/* "
                      "unimplemented */ byvalue /* EBCDIC */);",
                      " JOK2EXSB.executing_outside_of_rte = '1'B;", " call f.g(ADDR(X),Y,Z);",
                      " JOK2EXSB.executing_outside_of_rte = '0'B;"}});
  }
  {
    EpitBuilder b;
    EPIT_OPERAND t = b.operand("T", "U");
    t.subscript[0] = b.text("I");
    t.subscript[1] = b.text("J");
    t.substring_start = 5;
    t.substring_length = 3;
    EPIT_OPERAND t0 = b.operand("T");
    t0.substring_start = 0;
    t0.substring_length = 9;
    EPIT_OPERAND t5 = b.operand("T");
    t5.substring_start = 5;
    EPIT_OPERAND src = b.operand("S");
    // Both reference bits are set: 0x80 gives the ADDR inside the STG of 0x40.
    src.reference_flags = 0xC0;
    EPIT_OPERAND hex = b.operand("3C");
    // 0x01 writes the text as a hex literal, and 0x10 below as a character literal.
    hex.literal_flags = 0x01;
    EPIT_OPERAND chr = b.operand("abc");
    chr.literal_flags = 0x10;
    b.assign(t, src).assign(t0, hex).assign(t5, chr);
    cases.push_back(
        {"assignments",
         b,
         {" SUBSTR(T.U(I,J),5,3) = STG(ADDR(S));", " T = '3C'X;", " SUBSTR(T,5) = 'abc';"}});
  }
  for (const auto &c : cases) {
    QuilFixture f;
    EXPECT_EQ(f.translate(c.stream), c.expected) << c.name;
    // A well-formed stream is used up and leaves the level where it began, so the openings all had
    // their close.
    EXPECT_EQ(f.run().builder.level, 0) << c.name;
    EXPECT_EQ(f.run().epit_left, 0) << c.name;
  }
}

TEST(Translators, MalformedStreamsGiveUpUnderNonprod) {
  // Adds to the lines the first queued diagnostic and the level left behind, which stays at 1 when
  // a procedure is cut off within its body.
  struct Broken {
    const char *name;
    EpitBuilder stream;
    Lines expected;
    const char *diagnostic;
    int level;
  };
  std::vector<Broken> cases;
  {
    EpitBuilder b;
    b.named(EPIT_INSTR_PROC, "P").plain(EPIT_INSTR_RETURN);
    cases.push_back({"procedure cut off",
                     b,
                     {" P: proc;", "   return;", "   ", "   /* EPBE did not end procedure */"},
                     "EPBE did not end procedure",
                     1});
  }
  {
    EpitBuilder b;
    // The opening of the loop is already pending when the relation is found missing, so it is
    // written out before the diagnostic.
    b.plain(EPIT_INSTR_WHILE);
    cases.push_back({"while without relation",
                     b,
                     {" do while(", " ", " /* EPBE did not provide relation */"},
                     "EPBE did not provide relation",
                     0});
  }
  {
    EpitBuilder b;
    // DO_END does not close what the if opened. The then group and an empty else are still
    // finished, so the text stays balanced before the diagnostic.
    b.plain(EPIT_INSTR_IF)
        .relational(b.operand("A"), 1, b.operand("B"))
        .plain(EPIT_INSTR_THEN)
        .plain(EPIT_INSTR_DO_END);
    cases.push_back(
        {"then-part ended by DO_END",
         b,
         {" if A=B then", "   do;", "   end;", " else;", " ", " /* EPBE did not provide endif */"},
         "EPBE did not provide endif",
         0});
  }
  {
    EpitBuilder b;
    b.named(EPIT_INSTR_PROC, "P").named(EPIT_INSTR_END_PROC, "Q");
    cases.push_back({"wrong end name",
                     b,
                     {" P: proc;", " ", " ", " /* EPBE end_proc with incorrect name */"},
                     "EPBE end_proc with incorrect name",
                     0});
  }
  {
    EpitBuilder b;
    // The four extra bytes back up the stored 84, so the walk could go on, but the demanded size
    // is 80. The stream is given up there, and the instruction after it gives no line.
    b.dcl(77, "V", 4).storedSize(84).raw(std::vector<uint8_t>(4, 0)).plain(EPIT_INSTR_NULL);
    cases.push_back(
        {"size that differs from the demanded one",
         b,
         {" dcl V fixed bin(31) native ;", " ",
          " /* EPBE-produced size for EPIT_INSTR_DCL is        84 but should be        80. */"},
         "EPBE-produced size for EPIT_INSTR_DCL is        84 but should be        80.",
         0});
  }
  for (auto &c : cases) {
    QuilFixture f;
    // For these streams, NONPROD brings the diagnostics into the text as comments and into the
    // queue.
    f.run().opt_nonprod = true;
    f.run().builder.begun = true;
    const Lines lines = f.translate(c.stream);
    EXPECT_EQ(lines, c.expected) << c.name;
    const auto queued = f.queued();
    ASSERT_FALSE(queued.empty()) << c.name;
    EXPECT_EQ(queued[0], (Queued{6999, 1, {c.diagnostic}})) << c.name;
    EXPECT_EQ(f.run().builder.level, c.level) << c.name;
  }
}

TEST(Translators, LongArgumentListsBreakBetweenPieces) {
  EpitBuilder b;
  std::vector<EPIT_ARGUMENT> arguments(30);
  // Each argument is 29 characters, 30 with its comma. The head of the call takes 10 at level 1,
  // so the line passes 512 at the 17th argument: 10 + 17 * 29 + 16 = 519.
  for (int i = 0; i < 30; ++i)
    arguments[i].text = b.text("argument_" + std::string(20, static_cast<char>('a' + i % 26)));
  b.call({"f"}, 0, arguments);
  QuilFixture f;
  f.run().builder.level = 1;
  // The generated lines: a record as wide as the margins continues on the next one.
  Lines lines;
  bool continued = false;
  // Joins the records again: one of 255 characters has filled the margins, and its continuation
  // starts with a column that substr(1) takes off.
  for (const auto &record : f.translate(b)) {
    if (continued)
      lines.back() += record.substr(1);
    else
      lines.push_back(record);
    continued = record.size() == 255;
  }
  ASSERT_EQ(lines.size(), 2u);
  // The line is written once it is past 512 characters, at the end of an argument; the comma
  // after it begins the next line at the indentation.
  EXPECT_GT(lines[0].size(), 512u);
  EXPECT_LT(lines[0].size(), 512u + 30u);
  EXPECT_NE(lines[0].back(), ',');
  EXPECT_EQ(lines[1].substr(0, 4), "   ,");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 2), ");");
}

TEST(Translators, WithoutNonprodNothingIsReported) {
  EpitBuilder b;
  // The 84-byte declaration that is reported under NONPROD passes here without a message.
  b.dcl(77, "V", 4).storedSize(84).raw(std::vector<uint8_t>(4, 0)).plain(EPIT_INSTR_QLH_KEYWORD);
  b.raw(std::vector<uint8_t>(12, 0)).plain(EPIT_INSTR_ALLOC_BYTES_STACK);
  b.raw(std::vector<uint8_t>(48, 0));
  QuilFixture f;
  EXPECT_EQ(f.translate(b), Lines{" dcl V fixed bin(31) native ;"});
  EXPECT_TRUE(f.queued().empty());
}

TEST(Translators, AStreamThatCannotBeWalkedEndsTheRun) {
  // A stored size past the answer, and a header cut off.
  EpitBuilder b;
  // 400 bytes are claimed in an answer of 4, so there is no next instruction to step to. This ends
  // the run at 16 even though NONPROD is not set.
  b.plain(EPIT_INSTR_NULL).storedSize(400);
  QuilFixture f;
  f.translate(b);
  EXPECT_EQ(f.run().return_code, 16);
  ASSERT_EQ(f.queued().size(), 1u);
  EXPECT_EQ(f.queued()[0].severity, 4);
}

TEST(Translators, AScalarOfAnUnknownTypeRaisesError) {
  EpitBuilder b;
  b.dcl(77, "V", 2);
  QuilFixture f;
  // Caught by hand, as both the code and the ONCODE are checked; getting past translate is itself
  // a failure.
  try {
    f.translate(b);
    ADD_FAILURE() << "no condition";
  } catch (const pp::PliCondition &condition) {
    EXPECT_EQ(condition.code(), pp::PLI_ERROR);
    EXPECT_EQ(condition.oncode(), 235);
  }
  // What was pending when the condition came is written now, so that a half-built declaration
  // would show in the lines.
  writePendingLine(f.run());
  for (const auto &line : f.lines())
    EXPECT_EQ(line.find("dcl V"), std::string::npos) << line;
}

TEST(Translators, ALabelArrayReadsNoEntryPastItsSize) {
  EpitBuilder b;
  b.labelArray("LA", 3, {"A"}); // claims three, holds one
  // These bytes follow directly and would be taken for entries 2 and 3 if the stored size were not
  // respected.
  for (int i = 0; i < 5; ++i)
    b.plain(EPIT_INSTR_NULL);
  QuilFixture f;
  const Lines lines = f.translate(b);
  EXPECT_EQ(lines[0], " dcl LA(3) label init(A);");
  // A size that is too small is reported without NONPROD: 24 is 16 plus one entry of 8, and three
  // entries need 40.
  ASSERT_FALSE(f.queued().empty());
  EXPECT_EQ(f.queued()[0].inserts[0],
            "EPBE-produced size for EPIT_INSTR_LABEL_ARRAY is        24 but should be        40.");
}

TEST(EpitSizes, DemandedSizes) {
  EpitBuilder b;
  b.plain(EPIT_INSTR_RETURN);
  EXPECT_EQ(b.size(), 4);
  const auto size = [](auto build) {
    EpitBuilder x;
    build(x);
    return x.size();
  };
  // A message id takes 20 bytes and 8 per insert, so three give 44; a call takes 32 and 20 per
  // argument, so three give 92.
  EXPECT_EQ(size([](EpitBuilder &x) { x.msgid(30, 8, {"a", "b", "c"}); }), 44);
  EXPECT_EQ(size([](EpitBuilder &x) { x.msgid(30, 8, {}); }), 20);
  EXPECT_EQ(size([](EpitBuilder &x) { x.msgid(30, 8, {"a"}); }), 28);
  EXPECT_EQ(size([](EpitBuilder &x) { x.msgtxt(0, "t"); }), 24);
  EXPECT_EQ(size([](EpitBuilder &x) { x.call({"f"}, 0, std::vector<EPIT_ARGUMENT>(2)); }), 72);
  EXPECT_EQ(size([](EpitBuilder &x) { x.call({"f"}, 0, std::vector<EPIT_ARGUMENT>(3)); }), 92);
  EXPECT_EQ(size([](EpitBuilder &x) { x.labelArray("L", 5, {"a", "b", "c", "d", "e"}); }), 56);
  // The opcode is in byte 2, after the size word. An answer of -1 means that there is no demanded
  // size, even where there is a name, as for 36.
  for (const uint8_t opcode : {0, 36, 37, 38, 200}) {
    const uint8_t bytes[32] = {4, 0, opcode, 0};
    EXPECT_EQ(epitDemandedSize(bytes), -1) << int(opcode);
  }
  EXPECT_STREQ(epitName(36), "EPIT_INSTR_STOP");
  EXPECT_STREQ(epitName(39), "");
}

TEST(EpitSizes, TheSizeCheckRejectsOpcodesWithoutASize) {
  QuilFixture f;
  const uint8_t stop[4] = {4, 0, EPIT_INSTR_STOP, 0};
  // An opcode without a size gives no way to step on, so the check displays it and raises a
  // condition.
  EXPECT_THROW(epitSizeCheck(f.run(), stop), pp::PliCondition);
  EXPECT_EQ(f.pli().displayed(),
            (std::vector<std::string>{"INVALID EPIT_instr encountered:", "instr =        36"}));
  // The stored size is 0 here: the demanded one is worked out from the count in byte 30, 32 + 3 *
  // 20 = 92.
  uint8_t call[32] = {0, 0, EPIT_INSTR_CALL, 0};
  call[30] = 3; // three arguments
  EXPECT_EQ(epitSizeCheck(f.run(), call), 92);
}

TEST(Pools, DumpOfAChunk) {
  QuilFixture f;
  spcDumpChunk(f.run(), f.run().static_chunk);
  const auto &lines = f.pli().displayed();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "QUADS:");
  EXPECT_EQ(lines[2], ">>Extent = 512");
  EXPECT_EQ(lines[3], ">>IsStatic = TRUE");
}

TEST(Translators, ClosingInstructionsEndTheSequence) {
  // These three belong to an enclosing construct. At the top they end the sequence without a line
  // instead of being skipped, so the RETURN after them stays untranslated and epit_left stays
  // above 0.
  for (const uint8_t opcode : {EPIT_INSTR_END_PROC, EPIT_INSTR_RELATIONAL, EPIT_INSTR_THEN}) {
    EpitBuilder b;
    if (opcode == EPIT_INSTR_END_PROC)
      b.named(opcode, "P");
    else if (opcode == EPIT_INSTR_RELATIONAL)
      b.relational(b.operand("A"), 1, b.operand("B"));
    else
      b.plain(opcode);
    b.plain(EPIT_INSTR_RETURN);
    QuilFixture f;
    EXPECT_TRUE(f.translate(b).empty()) << int(opcode);
    EXPECT_GT(f.run().epit_left, 0) << int(opcode);
  }
}

} // namespace
} // namespace quil::test
