// Calls of 16-bit procedures: the reserved area, the arguments in the
// 16-bit layout and the thunk's three words, all removed by the caller;
// calls through a pointer, and the register arguments of _Far16_Fastcall.
#include "listing_lines.h"
#include "procedure_lines.h"

#include "objout/encode.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace listing_lines;

// Puts the linkage under test into the entry record of g, so one piece of W-code can be run under
// several conventions. The code passed in may name only the symbols declared here and those
// unit_text supplies, such as x and y.
std::vector<std::string> lines(const std::string &code, int linkage) {
  // The directory is named after the linkage alone, so calls with the same linkage share it and
  // calls with different ones stay apart.
  std::string dir = cgtest::temp_dir() + "/far16_calls_" + std::to_string(linkage);
  std::filesystem::create_directories(dir);
  // The sizes matter to the expected lines: h is a 2-byte argument and is pushed as ax, c is a
  // single byte that still takes 2 bytes in the 16-bit layout, and q and fp are the two kinds of
  // pointer for the indirect calls.
  std::string more = "declare sym=$h class=4 dtype=5 size=2 align=2 name=\"h\"\n"
                     "declare sym=$c class=4 dtype=5 size=1 align=1 name=\"c\"\n"
                     "declare sym=$q class=4 dtype=22 size=4 align=4 name=\"q\"\n"
                     "declare sym=$fp class=4 dtype=2 size=4 align=4 name=\"fp\"\n"
                     "declare sym=$g class=11 dtype=14 name=\"g\"\n"
                     "type type=&t4 size=4 dtype=5\n"
                     "entry sym=$g linkage=" +
                     std::to_string(linkage) + " type=&t4\n";
  return body(code, dir, unit_text(4, more.c_str()), "O"); // S and L make every linkage 31
}

// g(h, x): 6 bytes of arguments, not a multiple of 4.
const char *kCall = "load/sym sym=$x\nload/sym sym=$h\ncall/call callee=$g args=2\n"
                    "store/sym sym=$y\n";

// The caller removes everything in one add: 58 reserved, 2 + 4 of arguments and three doublewords
// for the thunk make 58 + 6 + 12 = 76 = 04ch. The W-code loads the arguments last to first, so h,
// loaded last, is the first argument and is pushed first here. The last push is 0 for this
// linkage, and the name is in upper case.
TEST(Far16Calls, PascalPushesTheFirstArgumentFirst) {
  EXPECT_EQ(lines(kCall, 8),
            (std::vector<std::string>{
                "\tsub\tesp,03ah", "\tmovsx\teax,word ptr h", "\tpush\tax", "\tpush\tdword ptr x",
                "\tpush\t06h", "\tpush\toffset FLAT: G", "\tpush\t0h",
                "\tcall\t__ORX3216 ; _System", "\tadd\tesp,04ch", "\tmov\tdword ptr y,eax"}));
}

// The sizes are those of the Pascal case, so reserve and cleanup are too; what changes is the push
// order, the leading underscore of the name and the final word, 1 instead of 0.
TEST(Far16Calls, CdeclPushesTheLastArgumentFirst) {
  EXPECT_EQ(lines(kCall, 7),
            (std::vector<std::string>{
                "\tsub\tesp,03ah", "\tpush\tdword ptr x", "\tmovsx\teax,word ptr h", "\tpush\tax",
                "\tpush\t06h", "\tpush\toffset FLAT: _g", "\tpush\t01h",
                "\tcall\t__ORX3216 ; _System", "\tadd\tesp,04ch", "\tmov\tdword ptr y,eax"}));
}

// (*p)(h, x) with p a flat address or a 16:16 pointer converted to flat.
TEST(Far16Calls, ThroughAPointerTheTargetIsPushedAsSixteenSixteen) {
  // The pointer is loaded before the arguments, yet the expected code fetches it only after they
  // and the byte count are pushed, since the target's place is between the count and the last
  // word.
  const char *kFlat = "load/sym sym=$fp\nload/sym sym=$x\nload/sym sym=$h\n"
                      "icall/call callee=$g args=2\nstore/sym sym=$y\n";
  // The conversion to flat must leave no code behind: the thunk takes a 16:16 target, so q is
  // pushed unconverted and DosFlatToSel is not called.
  const char *kSegmented = "load/sym sym=$q\ncvt/convert word=4 byte=2\nload/sym sym=$x\n"
                           "load/sym sym=$h\nicall/call callee=$g args=2\nstore/sym sym=$y\n";
  const struct {
    const char *name;
    const char *code;
    int linkage;
    std::vector<std::string> lines;
  } cases[] = {
      {"a flat pointer goes through the flat-to-selector routine",
       kFlat,
       7,
       {"\tsub\tesp,03ah", "\tpush\tdword ptr x", "\tmovsx\teax,word ptr h", "\tpush\tax",
        "\tpush\t06h", "\tmov\teax,dword ptr fp", "\tcall\tDosFlatToSel ; SelFlat", "\tpush\teax",
        "\tpush\t01h", "\tcall\t__ORX3216 ; _System", "\tadd\tesp,04ch", "\tmov\tdword ptr y,eax"}},
      {"a 16:16 pointer is pushed as it stands",
       kSegmented,
       8,
       {"\tsub\tesp,03ah", "\tmovsx\teax,word ptr h", "\tpush\tax", "\tpush\tdword ptr x",
        "\tpush\t06h", "\tmov\teax,dword ptr q", "\tpush\teax", "\tpush\t0h",
        "\tcall\t__ORX3216 ; _System", "\tadd\tesp,04ch", "\tmov\tdword ptr y,eax"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(lines(c.code, c.linkage), c.lines) << c.name;
}

// _Far16_Fastcall: up to three 16-bit values in ax, dx and bx, a 4-byte one
// only as the first (high word in dx); each register takes 2 bytes off the
// cleanup, not off the reserve or the byte count.
TEST(Far16Calls, FastcallArgumentsInRegisters) {
  // Cleanup is the reserve, plus the bytes really pushed, plus 12 for the thunk. For g(x, c, h, x)
  // the count is 4 + 2 + 2 + 4 = 12, but only h and the last x are pushed: 62 + 6 + 12 = 80 =
  // 050h. There c waits in edx and moves to ecx before edx receives the high word of x, and ebx is
  // saved around the call because bx carries an argument.
  const struct {
    const char *name;
    const char *code;
    std::vector<std::string> lines;
  } cases[] = {
      {"g(x): 4 bytes reserve 60, the value in ax and dx",
       "load/sym sym=$x\ncall/call callee=$g args=1\nstore/sym sym=$y\n",
       {"\tsub\tesp,03ch", "\tmov\teax,dword ptr x", "\tpush\t04h", "\tpush\toffset FLAT: @g",
        "\tpush\t02h", "\tmov\tedx,eax", "\tshr\tedx,010h", "\tcall\t__ORX3216 ; _System",
        "\tadd\tesp,048h", "\tmov\tdword ptr y,eax"}},
      {"g(x, y): 8 bytes reserve 62, the second pushed and removed",
       "load/sym sym=$y\nload/sym sym=$x\ncall/call callee=$g args=2\nstore/sym sym=$y\n",
       {"\tsub\tesp,03eh", "\tmov\teax,dword ptr x", "\tpush\tdword ptr y", "\tpush\t08h",
        "\tpush\toffset FLAT: @g", "\tpush\t02h", "\tmov\tedx,eax", "\tshr\tedx,010h",
        "\tcall\t__ORX3216 ; _System", "\tadd\tesp,04eh", "\tmov\tdword ptr y,eax"}},
      {"g(x, c, h, x): bx takes c, then the registers are used up",
       "load/sym sym=$x\nload/sym sym=$h\nload/sym sym=$c\nload/sym sym=$x\n"
       "call/call callee=$g args=4\nstore/sym sym=$y\n",
       {"\tpush\tebx", "\tsub\tesp,03eh", "\tmov\teax,dword ptr x", "\tmovsx\tedx,byte ptr c",
        "\tmovsx\tedx,dl", "\tmovsx\tecx,word ptr h", "\tpush\tcx", "\tpush\tdword ptr x",
        "\tpush\t0ch", "\tpush\toffset FLAT: @g", "\tpush\t02h", "\tmov\tecx,edx", "\tmov\tedx,eax",
        "\tshr\tedx,010h", "\tmov\tebx,ecx", "\tcall\t__ORX3216 ; _System", "\tadd\tesp,050h",
        "\tmov\tdword ptr y,eax", "\tpop\tebx"}},
      {"g(h, x): a 4-byte value after a register argument is pushed; 6 bytes reserve 64",
       "load/sym sym=$x\nload/sym sym=$h\ncall/call callee=$g args=2\nstore/sym sym=$y\n",
       {"\tsub\tesp,040h", "\tmovsx\teax,word ptr h", "\tpush\tdword ptr x", "\tpush\t06h",
        "\tpush\toffset FLAT: @g", "\tpush\t02h", "\tcall\t__ORX3216 ; _System", "\tadd\tesp,050h",
        "\tmov\tdword ptr y,eax"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(lines(c.code, 9), c.lines) << c.name;
}

// A call of a _Far16_Fastcall routine through a flat pointer, selected,
// assigned and encoded in process: objdump reads every instruction back at
// the same offsets with the listed mnemonic, and register and immediate
// operands as listed.
TEST(Far16Calls, FastcallThroughAPointerEncodesAsListed) {
  // The instruction list is global and is walked from its head below, so anything left by an
  // earlier test would be encoded too.
  cgtest::reset_all();
  mi_list_free();
  ra_reset_procedure();
  IlSymbol *proc = cgtest::declare_procedure("p", 16);
  IlSymbol *fp = declare_symbol("fp", 4, 2);
  IlSymbol *x = declare_symbol("x", 4, 5);
  IlSymbol *y = declare_symbol("y", 4, 5);
  IlSymbol *type = declare_routine("g", 9);
  IlNode *target = cgtest::il_node(30, 2, 4, {}, fp);
  IlNode *seven = cgtest::il_node(27, 5, 2);
  seven->value1 = 7;
  IlNode *first = cgtest::il_node(30, 5, 4, {}, x);
  // The target comes first, then the arguments last to first: this is (*fp)(x, 7), with x in ax
  // and dx and the 2-byte 7 in bx.
  IlNode *call = cgtest::il_node(41, 5, 4, {target, seven, first}, type);
  IlNode entry{};
  entry.symbol = proc;
  IlNode ret{};
  il_translate_table[40](&entry);
  translate_store(y, call, 5);
  il_translate_table[31](&ret);
  il_translate_table[35](&entry);
  // Encoding has to wait for these two steps, which assign the registers and add the frame code to
  // the list.
  ra_assign_block();
  cg_build_prologue_epilogue(proc);
  std::vector<std::string> listed;
  std::vector<uint32_t> offsets;
  std::string bytes;
  for (MachInsn *m = list_head; m != nullptr; m = m->next) {
    // These two pseudo instructions stand for real changes of esp and take up bytes, unless their
    // amount is zero; the other pseudo instructions are left out of the comparison.
    bool stack_pseudo = (m->op == I_PARMALIGN || m->op == I_PARMCLEANUP) && m->imm != 0;
    if (insn_is_pseudo(m->op) && !stack_pseudo)
      continue;
    EncodedInsn e;
    // The resolver answers -1 for every symbol, which is why operands that name symbols are not
    // compared later.
    encode_insn(
        m, static_cast<uint32_t>(bytes.size()), [](const IlSymbol *) -> int64_t { return -1; }, e);
    // Recorded before the bytes are appended, so it is the offset where this instruction starts.
    offsets.push_back(static_cast<uint32_t>(bytes.size()));
    std::string text = lst_instruction_text(m);
    if (stack_pseudo) // as the listing writes them
      text =
          (m->op == I_PARMCLEANUP ? "add\tesp," : "sub\tesp,") + text.substr(text.find('\t') + 1);
    listed.push_back(text);
    bytes.append(reinterpret_cast<const char *>(e.bytes), e.length);
  }
  mi_list_free();
  il_release_node(call, false); // the test's tree, translated: given back
  ASSERT_FALSE(listed.empty());
  // Both arguments travel in registers, so nothing but the thunk's words is pushed: the count is
  // still 4 + 2 = 6, while the cleanup is 64 + 12 = 76 = 04ch.
  for (const char *expected :
       {"mov\tebx,07h", "shr\tedx,010h", "push\t02h", "push\t06h", "add\tesp,04ch"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), expected), listed.end()) << expected;
  std::string dir = cgtest::temp_dir() + "/far16_bytes";
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the file is complete before
  // objdump reads it.
  std::ofstream(dir + "/code.bin", std::ios::binary) << bytes;
  auto decoded = cgtest::objdump_raw_i386(dir + "/code.bin");
  // Must stop the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(decoded.size(), listed.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    // An instruction encoded with the wrong length shows up here as a shift of those after it.
    EXPECT_EQ(decoded[i].first, offsets[i]) << listed[i];
    std::string text = listed[i];
    auto tab = text.find('\t');
    std::string mnemonic = text.substr(0, tab);
    EXPECT_EQ(decoded[i].second.substr(0, decoded[i].second.find(' ')), mnemonic) << text;
    std::string operands = tab == std::string::npos ? "" : text.substr(tab + 1);
    // A space also catches the linkage note after a call's name, as in the call of DosFlatToSel.
    if (operands.find_first_of("[_ ") != std::string::npos || operands.find("ptr") != operands.npos)
      continue; // memory and symbol operands are relocated: compared by mnemonic only
    // An instruction without operands must match its bare mnemonic, with no trailing space.
    EXPECT_EQ(decoded[i].second,
              mnemonic + (operands.empty() ? "" : " " + cgtest::objdump_numbers(operands)))
        << text;
  }
}

} // namespace
