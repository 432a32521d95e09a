// String copies and concatenations into one destination, evaluated for
// nothing or stored, through the whole back end at levels 2 and 3, against
// what C's own string functions give.
#include "corpus_road.h"

#include "opt/driver.h"
#include "opt/global_walk.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

using StmtRulesE2e = opttest::PhasesE2e;
using opttest::default_phases;

// chain: d = p_dst; strcpy(d, p_a); strcat(d, p_b); r_ptr = strcat(d, p_c),
// d a local; len: r_int = strlen("hello") + strlen(p_dst).
std::string unit(int level) {
  std::string out = "options lang=6 level=" + std::to_string(level) + "\n" +
                    "type type=&p4 size=4 dtype=4\n"
                    "type type=&t4 size=4 dtype=5\n"
                    "declare sym=$chain class=10 dtype=14 name=\"chain\"\n"
                    "declare sym=$len class=10 dtype=14 name=\"len\"\n"
                    "declare sym=$strcat class=11 dtype=14 attr=64 name=\"__strcat\"\n"
                    "declare sym=$strcpy class=11 dtype=14 attr=64 name=\"__strcpy\"\n"
                    "declare sym=$strlen class=11 dtype=14 attr=64 name=\"__strlen\"\n";
  for (const char *name : {"p_dst", "p_a", "p_b", "p_c", "r_ptr"})
    out += "declare sym=$" + std::string(name) + " class=6 dtype=4 size=4 align=4 name=\"" + name +
           "\"\n";
  out += "declare sym=$d class=1 dtype=4 size=4 align=4 owner=$chain name=\"d\"\n"
         "declare sym=$r_int class=6 dtype=5 size=4 align=4 name=\"r_int\"\n"
         "entry sym=$chain linkage=31\n"
         "entry sym=$len linkage=31\n"
         "entry sym=$strcat linkage=31 type=&p4\n"
         "entry sym=$strcpy linkage=31 type=&p4\n"
         "entry sym=$strlen linkage=31 type=&t4\n"
         "constant sym=1 length=6 count=1 dtype=13 flag=1 tail=x\"68656c6c6f00\"\n"
         "file w\n"
         "entry/sym sym=$chain\n"
         "load/sym sym=$p_dst\nstore/sym sym=$d\n"
         "load/sym sym=$p_a\nload/sym sym=$d\ncall/call callee=$strcpy args=2\neval/plain\n"
         "load/sym sym=$p_b\nload/sym sym=$d\ncall/call callee=$strcat args=2\neval/plain\n"
         "load/sym sym=$p_c\nload/sym sym=$d\ncall/call callee=$strcat args=2\n"
         "store/sym sym=$r_ptr\n"
         "ret/plain\nexit/plain\n"
         "entry/sym sym=$len\n"
         "caddr/sym sym=1\ncall/call callee=$strlen args=1\n"
         "load/sym sym=$p_dst\ncall/call callee=$strlen args=1\nadd/plain\n"
         "store/sym sym=$r_int\n"
         "ret/plain\nexit/plain\n";
  return out;
}

const char *const kDriver = R"(#include <stdio.h>
#include <string.h>
char *p_dst, *p_a, *p_b, *p_c, *r_ptr;
int r_int;
void chain(void);
void len(void);
int main(void) {
  static const char *const parts[][3] = {
      {"ab", "cde", "f"}, {"", "xyz", ""}, {"one", "", "two"}, {"", "", ""}};
  for (unsigned i = 0; i < sizeof parts / sizeof parts[0]; ++i) {
    char got[32], want[32];
    memset(got, '#', sizeof got);
    p_dst = got;
    p_a = (char *)parts[i][0];
    p_b = (char *)parts[i][1];
    p_c = (char *)parts[i][2];
    r_ptr = 0;
    chain();
    strcat(strcat(strcpy(want, parts[i][0]), parts[i][1]), parts[i][2]);
    if (strcmp(got, want) != 0 || r_ptr != got)
      printf("MISMATCH chain %u: '%s' '%s'\n", i, got, want);
    len();
    if (r_int != (int)(5 + strlen(want)))
      printf("MISMATCH len %u: %d\n", i, r_int);
  }
  printf("done\n");
  return 0;
}
)";

std::string run(int level) {
  namespace fs = std::filesystem;
  std::string dir = cgtest::temp_dir() + "/opt_e2e/string_chain_" + std::to_string(level);
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir + "/main.c") << kDriver;
  wcb::UnitFiles files = cgtest::assemble_or_fail(unit(level));
  if (!wcb::write_files(dir + "/u", files))
    return "write";
  default_phases();
  std::string opt = std::to_string(level > 1 ? level - 1 : 0);
  cgtest::RunResult be = cgtest::run_backend_forked(
      {"-F", "u", "-S", "u.pli", "-T", "S", "-I", opt, "-O", "u.o"}, dir, 60);
  if (be.exit_code != 0)
    return "backend exit " + std::to_string(be.exit_code) + ": " + be.out;
  cgtest::RunResult cc = cgtest::run_program({"gcc", "-m32", "-no-pie", "-mstackrealign",
                                              "-Wl,-z,noexecstack", "-o", "t", "main.c", "u.o"},
                                             dir, {}, true, 60);
  if (cc.exit_code != 0)
    return "link: " + cc.out;
  cgtest::RunResult r = cgtest::run_program({"qemu-i386", "./t"}, dir, {}, true, 60);
  if (r.exit_code != 0 || r.out != "done\n")
    return "program exit " + std::to_string(r.exit_code) + ": " + r.out;
  return "";
}

TEST_F(StmtRulesE2e, ChainedStringCallsGiveWhatCGives) {
  for (int level : {2, 3})
    EXPECT_EQ(run(level), "") << level;
}

// Read-modify-writes of 1- and 2-byte variables print what C prints at every
// level. At level 2 each of nr_char's three steps runs in c's own width (the
// narrowing of its conversion): c is widened once, for the result; at level 3
// the steps also fold into one addition, and the frame holds nothing: the
// temporaries the folding left unused take no room.
TEST_F(StmtRulesE2e, NarrowReadModifyWritesGiveWhatCGives) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("narrow_rmw", level, default_phases), "") << level;
  EXPECT_LE(opttest::count_in_procedure("narrow_rmw", 2, "nr_char", "movsx"), 2);
  EXPECT_EQ(opttest::count_in_procedure("narrow_rmw", 2, "nr_char", "\tadd "), 2);
  EXPECT_LE(opttest::count_in_procedure("narrow_rmw", 3, "nr_char", "movsx"), 2);
  EXPECT_EQ(opttest::count_in_procedure("narrow_rmw", 3, "nr_char", "\tadd "), 1);
  EXPECT_EQ(opttest::count_in_procedure("narrow_rmw", 3, "nr_char", "\tsub "), 0);
}

// Compares in PROC of corpus NAME built at LEVEL whose first operand is a
// byte register.
int byte_compares(const std::string &name, int level, const std::string &proc) {
  std::string object =
      cgtest::temp_dir() + "/opt_e2e/" + name + "_" + std::to_string(level) + "/u.o";
  int n = 0;
  for (const auto &[address, line] : opttest::procedure_code(object, proc)) {
    std::size_t at = line.find("cmp ");
    if (at == std::string::npos)
      continue;
    std::size_t reg = line.find_first_not_of(' ', at + 3);
    if (reg != std::string::npos && line.size() > reg + 2 && line[reg + 2] == ',' &&
        std::string("abcd").find(line[reg]) != std::string::npos &&
        (line[reg + 1] == 'l' || line[reg + 1] == 'h'))
      ++n;
  }
  return n;
}

// Comparisons, arithmetic and logic on widened chars and shorts print what C
// prints at every level; the compares of two chars and of a char with a
// constant that fits run on bytes.
TEST_F(StmtRulesE2e, NarrowOperationsGiveWhatCGives) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("narrow_ops", level, default_phases), "") << level;
  for (int level : {2, 3})
    EXPECT_GE(byte_compares("narrow_ops", level, "no_schar"), 5) << level;
}

// y = x++ shapes (the step waits for the next read of x, a call, a store
// through a pointer to x, or the block's end) print what C prints at every
// level.
TEST_F(StmtRulesE2e, StepsAfterACopyOfTheOldValueGiveWhatCGives) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("sinking", level, default_phases), "") << level;
}

// Quotients, remainders and right shifts of widened unsigned chars and shorts
// by constants print what C prints at every level; from level 2 on the
// division by 8 and the shift are logical shifts (no sign fix-up, no idiv
// for them).
TEST_F(StmtRulesE2e, UnsignedQuotientsOfNarrowValuesGiveWhatCGives) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("unsigned_quotients", level, default_phases), "") << level;
  for (int level : {2, 3}) {
    EXPECT_EQ(
        opttest::count_in_procedure("unsigned_quotients", level, "unsigned_quotients", "idiv"), 0)
        << level;
    EXPECT_EQ(
        opttest::count_in_procedure("unsigned_quotients", level, "unsigned_quotients", "\tsar "), 0)
        << level;
  }
}

} // namespace

namespace {

// Jumps of PROC in value_tables at LEVEL: through a table, and all.
std::pair<int, int> jumps(int level, const std::string &proc) {
  std::string object =
      cgtest::temp_dir() + "/opt_e2e/value_tables_" + std::to_string(level) + "/u.o";
  int through_table = 0;
  int all = 0;
  for (const auto &[address, line] : opttest::procedure_code(object, proc)) {
    through_table += line.find("jmp    DWORD PTR") != std::string::npos;
    all += std::regex_search(line, std::regex("\\tj[a-z]+ "));
  }
  return {through_table, all};
}

// Selects whose alternatives store constants and leave one way print what
// C's switch statements give at every level. From level 2 on such a select
// loads the constants from tables: no jump through a table and no jumps to
// the alternatives are left, only the range check. A select with holes and
// no otherwise alternative keeps its jump table.
TEST_F(StmtRulesE2e, SelectsOfConstantsGiveWhatCGives) {
  EXPECT_EQ(opttest::run_corpus("value_tables", 1, default_phases), "");
  for (int level : {2, 3}) {
    ASSERT_EQ(opttest::run_corpus("value_tables", level, default_phases), "") << level;
    for (const char *proc : {"vt_dense", "vt_gaps", "vt_two", "vt_short", "vt_char", "vt_signed",
                             "vt_selfsel", "vt_ranges", "vt_ret"})
      EXPECT_EQ(jumps(level, proc), std::make_pair(0, 1)) << proc << " " << level;
    EXPECT_EQ(jumps(level, "vt_nodefault").first, 1) << level;
  }
}

} // namespace

namespace {

// Locals marked address-taken print what C gives at every level whether
// their address stays in loads and stores or goes to a routine or a
// pointer; at level 3 the local that only loads and stores reach is no
// longer kept in the frame across the call: its value is known.
TEST_F(StmtRulesE2e, LocalsWhoseAddressStaysInLoadsAndStores) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("escaping_locals", level, default_phases), "") << level;
  EXPECT_EQ(opttest::count_in_procedure("escaping_locals", 3, "el_direct", "[ebp-"), 0);
  EXPECT_GE(opttest::count_in_procedure("escaping_locals", 2, "el_direct", "[ebp-"), 1);
  EXPECT_GE(opttest::count_in_procedure("escaping_locals", 3, "el_passed", "[ebp-"), 1);
}

} // namespace

namespace {

// Stores into globals in PROC of join_stores at LEVEL.
int global_stores(int level, const std::string &proc) {
  return opttest::count_matching("join_stores", level, proc,
                                 std::regex("\\tmov +[A-Z]+ PTR ds:0x0,"));
}

// Ways that meet after storing into one variable print what C gives at
// every level; at level 3 each of the if-else, the three ways and the byte
// variable stores once after the ways meet, plus the store after it.
TEST_F(StmtRulesE2e, WaysThatStoreIntoOneVariableStoreOnceWhereTheyMeet) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("join_stores", level, default_phases), "") << level;
  for (const char *proc : {"js_ifelse", "js_three", "js_byte"}) {
    EXPECT_EQ(global_stores(3, proc), 2) << proc;
    EXPECT_GT(global_stores(2, proc), 2) << proc;
  }
}

} // namespace

namespace {

// Ways into a join that end with the same statements print what C gives at
// every level; at level 3 the multiplication that ends every way of the
// if-else and of the three ways is done once after the ways meet.
TEST_F(StmtRulesE2e, StatementsThatEndEveryWayIntoAJoinRunOnceAfterIt) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("join_tails", level, default_phases), "") << level;
  EXPECT_EQ(opttest::count_in_procedure("join_tails", 3, "jt_ifelse", "imul"), 1);
  EXPECT_EQ(opttest::count_in_procedure("join_tails", 2, "jt_ifelse", "imul"), 2);
  EXPECT_EQ(opttest::count_in_procedure("join_tails", 3, "jt_three", "imul"), 2);
  EXPECT_EQ(opttest::count_in_procedure("join_tails", 2, "jt_three", "imul"), 6);
}

} // namespace

namespace {

// Conditional jumps in PROC of flag_threads at LEVEL.
int conditional_jumps(int level, const std::string &proc) {
  return opttest::count_matching("flag_threads", level, proc, std::regex("\\tj(?!mp)[a-z]+ "));
}

// Conditions computed into a flag temporary print what C gives at every
// level; at level 3 the paths that set a temporary flag go where its test
// would send them, so the test is gone, while a named flag keeps its test.
TEST_F(StmtRulesE2e, PathsThatSetAFlagTemporaryGoWhereItsTestLeads) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("flag_threads", level, default_phases), "") << level;
  for (const char *proc : {"ft_and", "ft_or"}) {
    EXPECT_EQ(conditional_jumps(3, proc), 2) << proc;
    EXPECT_EQ(conditional_jumps(2, proc), 3) << proc;
  }
  EXPECT_EQ(conditional_jumps(3, "ft_named"), 3);
}

} // namespace

namespace {

// A char operation shared by a later statement and a store that goes away
// prints what C gives at every level.
TEST_F(StmtRulesE2e, ACharOperationSharedWithAVanishingStorePrintsWhatCGives) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("discard_narrow", level, default_phases), "") << level;
}

} // namespace
