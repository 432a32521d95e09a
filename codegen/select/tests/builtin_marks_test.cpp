// System built-ins whose expansion depends on how the call's value is used,
// and "__parmdwords": the count of argument doublewords that the caller
// passes in al, kept at entry and read from the frame.
#include "listing_lines.h"

namespace {

using namespace listing_lines;

const std::string kMarkUnit =
    unit_text(5, R"(declare sym=$bts class=11 dtype=14 attr=64 name="__bts"
declare sym=$sbts class=11 dtype=14 attr=64 name="__smp_bts"
declare sym=$inc class=11 dtype=14 attr=64 name="__inc4"
declare sym=$sdec class=11 dtype=14 attr=64 name="__smp_dec4"
declare sym=$tib class=11 dtype=14 attr=64 name="__getTIBvalue"
declare sym=$p class=4 dtype=4 size=4 align=4 name="p"
type type=&t4 size=4 dtype=5
entry sym=$bts linkage=31 type=&t4
entry sym=$sbts linkage=31 type=&t4
entry sym=$inc linkage=31 type=&t4
entry sym=$sdec linkage=31 type=&t4
entry sym=$tib linkage=31 type=&t4
)");

// A call whose value the statement discards computes no value.
TEST(BuiltinMarks, DiscardedValues) {
  check_cases(
      "builtin_marks",
      {
          {"__inc4(p) as a statement is one inc",
           "load/sym sym=$p\ncall/call callee=$inc args=1\neval/plain\n",
           {"\tmov\teax,dword ptr p", "\tinc\tdword ptr [eax]"}},
          {"__smp_dec4(p) as a statement is one locked dec",
           "load/sym sym=$p\ncall/call callee=$sdec args=1\neval/plain\n",
           {"\tmov\teax,dword ptr p", "\tlock\tdec\tdword ptr [eax]"}},
          {"__smp_bts(p, 35) as a statement has no adc",
           "const/value v1=35 dtype=5 size=4\nload/sym sym=$p\ncall/call callee=$sbts args=2\n"
           "eval/plain\n",
           {"\tmov\teax,dword ptr p", "\tlock\tbts\tdword ptr [eax],03h"}},
          {"__bts(p, x) as a statement has no adc (x first: the trees are equally tall)",
           "load/sym sym=$x\nload/sym sym=$p\ncall/call callee=$bts args=2\neval/plain\n",
           {"\tmov\teax,dword ptr x", "\tmov\tedx,dword ptr p", "\tbts\t[edx],eax"}},
          {"__getTIBvalue(8) as a statement reads nothing",
           "const/value v1=8 dtype=5 size=4\ncall/call callee=$tib args=1\neval/plain\n",
           {}},
          {"__getTIBvalue(8) as a value reads fs:[8]",
           "const/value v1=8 dtype=5 size=4\ncall/call callee=$tib args=1\nstore/sym sym=$y\n",
           {"\tmov\teax,FS:dword ptr [08h]", "\tmov\tdword ptr y,eax"}},
          {"__inc4(p) as a value keeps the whole sequence",
           "load/sym sym=$p\ncall/call callee=$inc args=1\nstore/sym sym=$y\n",
           {"\tmov\teax,dword ptr p", "\txor\tedx,edx", "\tadd\tdword ptr [eax],01h",
            "\tje\t@BLBL0", "\tsbb\tedx,edx", "\tsbb\tedx,0ffffffffh",
            "@BLBL0:", "\tmov\tdword ptr y,edx"}},
      },
      kMarkUnit);
}

// `call` followed by the test `test` ("" the value itself) and a branch to
// label 1 over y = 1.
std::string branch_on(const char *call, const char *test) {
  return std::string(call) + test +
         "jt/jump v1=1\nconst/value v1=1 dtype=5 size=4\nstore/sym sym=$y\n"
         "label/labelref label=1\n";
}

// A built-in whose value a branch only tests against 0 leaves the test in the
// flags (flag 0x08 of its entry): the branch reads them; others are tested.
TEST(BuiltinMarks, ValuesTestedThroughTheFlags) {
  const std::string inc_is_zero = branch_on("load/sym sym=$p\ncall/call callee=$inc args=1\n",
                                            "const/value v1=0 dtype=5 size=4\nop18/plain\n");
  const std::string dec_is_not_zero = branch_on("const/value v1=0 dtype=5 size=4\nload/sym sym=$p\n"
                                                "call/call callee=$sdec args=1\n",
                                                "ne/plain\n");
  const std::string inc_itself = branch_on("load/sym sym=$p\ncall/call callee=$inc args=1\n", "");
  const std::string bts_is_not_zero =
      branch_on("const/value v1=3 dtype=5 size=4\nload/sym sym=$p\ncall/call callee=$bts args=2\n",
                "const/value v1=0 dtype=5 size=4\nne/plain\n");
  check_cases("builtin_marks_flags",
              {
                  {"__inc4(p) == 0 as a condition: the one inc feeds je",
                   inc_is_zero.c_str(),
                   {"\tmov\teax,dword ptr p", "\tinc\tdword ptr [eax]", "\tje\t@BLBL0",
                    "\tmov\tdword ptr y,01h", "@BLBL0:"}},
                  {"0 != __smp_dec4(p) as a condition: lock dec and jne",
                   dec_is_not_zero.c_str(),
                   {"\tmov\teax,dword ptr p", "\tlock\tdec\tdword ptr [eax]", "\tjne\t@BLBL0",
                    "\tmov\tdword ptr y,01h", "@BLBL0:"}},
                  {"__inc4(p) itself as a condition: jne",
                   inc_itself.c_str(),
                   {"\tmov\teax,dword ptr p", "\tinc\tdword ptr [eax]", "\tjne\t@BLBL0",
                    "\tmov\tdword ptr y,01h", "@BLBL0:"}},
                  {"__bts(p, 3) as a condition is tested: its carry is not the zero flag",
                   bts_is_not_zero.c_str(),
                   {"\tmov\teax,dword ptr p", "\txor\tedx,edx", "\tbts\tdword ptr [eax],03h",
                    "\tadc\tedx,0h", "\ttest\tedx,edx", "\tjne\t@BLBL0", "\tmov\tdword ptr y,01h",
                    "@BLBL0:"}},
              },
              kMarkUnit);
}

// f of `linkage` stores __parmdwords() into y.
std::string parmdwords_unit(int linkage, int level) {
  return "options lang=5 level=" + std::to_string(level) + R"(
declare sym=$f class=10 dtype=14 name="f"
declare sym=$y class=4 dtype=5 size=4 align=4 name="y"
declare sym=$pd class=11 dtype=14 attr=64 name="__parmdwords"
type type=&t4 size=4 dtype=5
entry sym=$pd linkage=31 type=&t4
entry sym=$f linkage=)" +
         std::to_string(linkage) + "\nfile w\nentry/sym sym=$f\n";
}

const char *kReadCount = "call/call callee=$pd args=0\nstore/sym sym=$y\n";

// _System passes the count in al: the entry keeps al in a frame byte, the
// built-in reads it back, widened to the 4-byte value asked for.
TEST(Parmdwords, KeptAtEntryAndReadFromTheFrame) {
  std::string dir = cgtest::temp_dir() + "/parmdwords";
  std::filesystem::create_directories(dir);
  for (int level : {1, 3})
    EXPECT_EQ(body(kReadCount, dir, parmdwords_unit(2, level), "O"),
              (std::vector<std::string>{"\tsub\tesp,04h", "\tmov\t[ebp-01h],al;\t@CBE0",
                                        "\tmovzx\teax,byte ptr [ebp-01h];\t@CBE0",
                                        "\tmov\tdword ptr y,eax"}))
        << "level " << level;
}

// Under a linkage that passes no count the unit is refused with message 28.
TEST(Parmdwords, NoCountUnderOtherLinkages) {
  std::string dir = cgtest::temp_dir() + "/parmdwords_refused";
  std::filesystem::create_directories(dir);
  wcb::UnitFiles files;
  std::string error;
  ASSERT_TRUE(
      wcb::assemble(parmdwords_unit(1, 1) + kReadCount + "ret/plain\nexit/plain\n", files, error))
      << error;
  ASSERT_TRUE(wcb::write_files(dir + "/u", files));
  auto r = cgtest::run_program(
      {cgtest::bin_dir() + "/backend", "-F", "u", "-S", "u.pli", "-T", "O", "-I", "0"}, dir);
  EXPECT_EQ(r.exit_code, 16);
  EXPECT_NE(r.out.find("VUX4028: \"__parmdwords\""), std::string::npos) << r.out;
}

} // namespace
