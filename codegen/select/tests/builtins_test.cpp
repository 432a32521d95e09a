// The built-in table: lookup by exact name, and what a call becomes.
#include "listing_lines.h"

#include "driver/options.h"
#include "select/builtins.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

using namespace listing_lines;

// Checks the built-in table directly, then the code that calls to its entries become. Names go
// through lookup to an index, where 0 means not found, and builtin_entry turns an index into the
// descriptor with name, flags and written arguments. The later tests give W-code to check_cases,
// or to body when the target must be W, and compare listing lines. What a call becomes depends on
// the unit's options and on operand types and constants, so the units differ in these. One test
// changes the global backend_options and has to put it back.
uint32_t lookup(std::string_view name) {
  // A string_view need not end in a zero byte, so the length goes along with the pointer.
  return builtin_lookup(name.data(), static_cast<int16_t>(name.size()));
}

// The first and last names pin both ends of the table: _I2REV is at 1 because 'I' sorts before
// '_'. An entry added before the one or after the other needs these two lines changed.
TEST(Builtins, LookupFindsExactNamesOnly) {
  EXPECT_EQ(lookup("_I2REV"), 1u);
  EXPECT_EQ(lookup("__xilconc"), BUILTIN_COUNT - 1);
  uint32_t memcpy_index = lookup("__memcpy");
  // An ASSERT, because the checks below read the entry and index 0 stands for a miss.
  ASSERT_NE(memcpy_index, 0u);
  const BuiltinDesc &e = builtin_entry(memcpy_index);
  EXPECT_EQ(std::string_view(e.name, static_cast<size_t>(e.name_length)), "__memcpy");
  // Bit n-1 stands for operand n, so operand 3 is 1 << 2 = 0x4. Operands are counted in loading
  // order, last argument first, which makes the destination the third.
  EXPECT_EQ(e.written_args, 0x4u); // the destination, operand 3
  // The misses are one character too many, one too few, a bare prefix and the empty name, and then
  // names that sort outside the table: _I2RE before the first entry, __xilconcc and __zzz after
  // the last.
  for (std::string_view miss : {"__memcpyx", "__memcp", "__", "", "__xilconcc", "_I2RE", "__zzz"})
    EXPECT_EQ(lookup(miss), 0u) << miss;
}

// Every entry is found at its own index: the table is sorted by its bytes.
TEST(Builtins, EveryEntryFindsItself) {
  // Starts at 1 because 0 is the result for a miss.
  for (uint32_t i = 1; i < BUILTIN_COUNT; ++i) {
    const BuiltinDesc &e = builtin_entry(i);
    // This also fails if two entries have the same name, since a lookup can return only one of the
    // two indexes.
    EXPECT_EQ(builtin_lookup(e.name, e.name_length), i)
        << std::string_view(e.name, static_cast<size_t>(e.name_length));
  }
}

TEST(Builtins, AlwaysInLineNamesDependOnTheLanguage) {
  // The language is global state read by the table, so it is saved before the changes below.
  uint8_t saved = backend_options.source_language;
  backend_options.source_language = 5;
  // The entry is fetched again after each change of language, since bit 0x02 follows the language
  // in force: __strcpy has it for 5 but not for 4, and __wcscpy for 6 but not for 5.
  EXPECT_TRUE(builtin_entry(lookup("__strcpy")).flags & 0x02);
  EXPECT_FALSE(builtin_entry(lookup("__wcscpy")).flags & 0x02);
  backend_options.source_language = 6;
  EXPECT_TRUE(builtin_entry(lookup("__wcscpy")).flags & 0x02);
  backend_options.source_language = 4;
  EXPECT_FALSE(builtin_entry(lookup("__strcpy")).flags & 0x02);
  // __memcpy keeps the bit under language 4, where __strcpy loses it.
  EXPECT_TRUE(builtin_entry(lookup("__memcpy")).flags & 0x02);
  // The checks above are EXPECTs, which go on after a failure, so this line is still reached; an
  // ASSERT would return early and leave the language changed for later tests.
  backend_options.source_language = saved;
}

// No level is passed, unlike the units that give 2 or 3. The cases also use $x and $y, which
// unit_text supplies.
const std::string kBuiltinUnit =
    unit_text(5, R"(declare sym=$memcpy class=11 dtype=14 attr=64 name="__memcpy"
declare sym=$strcat class=11 dtype=14 attr=64 name="__strcat"
declare sym=$p class=4 dtype=4 size=4 align=4 name="p"
type type=&p4 size=4 dtype=4
entry sym=$memcpy linkage=31 type=&p4
entry sym=$strcat linkage=31 type=&p4
)");

// Without optimisation "__strcat" is the library's strcat and "__memcpy"
// stays in line.
TEST(Builtins, CallsWithoutOptimisation) {
  // Both cases end in a call, but to different names: the first drops the underscores for the
  // ordinary library function. The caller removes the arguments, 4 bytes each: 8 for two, 0ch for
  // three. The value comes back in eax.
  check_cases("builtins",
              {
                  {"__strcat(x, p) calls strcat",
                   "load/sym sym=$p\nload/sym sym=$x\ncall/call callee=$strcat args=2\n"
                   "store/sym sym=$y\n",
                   {"\tpush\tdword ptr p", "\tpush\tdword ptr x", "\tcall\tstrcat ; SCO",
                    "\tadd\tesp,08h", "\tmov\tdword ptr y,eax"}},
                  {"__memcpy(p, x, 8) expanded: on target S its routine memcpy",
                   "const/value v1=8 dtype=5 size=4\nload/sym sym=$x\nload/sym sym=$p\n"
                   "call/call callee=$memcpy args=3\nstore/sym sym=$y\n",
                   {"\tpush\t08h", "\tpush\tdword ptr x", "\tpush\tdword ptr p",
                    "\tcall\tmemcpy ; SCO", "\tadd\tesp,0ch", "\tmov\tdword ptr y,eax"}},
              },
              kBuiltinUnit);
}

// "__memcpy" of a known count at level 3 moves through registers: 7 bytes as
// doublewords at 0 and 3, 15 at 0, 4, 8 and 11, 33 in a loop of 8 bytes a
// round (k from -4 to 0) and one byte; between symbols whose addresses are
// multiples of 4, and with the value not used.
TEST(Builtins, MemcpyMovesThroughRegisters) {
  // Both symbols are 64 bytes, enough for the longest copy of 33, and align=4 is what makes their
  // addresses multiples of 4.
  const std::string unit =
      unit_text(6, R"(declare sym=$memcpy class=11 dtype=14 attr=64 name="__memcpy"
declare sym=$a class=4 dtype=13 size=64 align=4 name="a"
declare sym=$b class=4 dtype=13 size=64 align=4 name="b"
type type=&p4 size=4 dtype=4
entry sym=$memcpy linkage=31 type=&p4
)",
                3);
  // Loads the count, then the source b, then the destination a, as arguments go last first;
  // eval/plain drops the value.
  auto copy = [](int n) {
    return "const/value v1=" + std::to_string(n) +
           " dtype=5 size=4\naddr/sym sym=$b\naddr/sym sym=$a\n"
           "call/call callee=$memcpy args=3\neval/plain\n";
  };
  // The cases hold only pointers from c_str(), so these strings are named to stay alive through
  // the call below.
  const std::string c7 = copy(7), c15 = copy(15), c33 = copy(33), c3 = copy(3);
  // An odd tail is covered by an overlapping doubleword ending at the last byte: 7 - 4 = 3 and 15
  // - 4 = 11, so byte 3 or byte 11 is moved twice. In the 7-byte case the last load may overwrite
  // edx, since the source is not read again. In the loop ecx runs from -4 and the displacement
  // 020h cancels the start: -4*8+32 = 0, and the last round at -1 reads 24 and 28. inc sets the
  // zero flag when ecx reaches 0, so no compare is needed. Byte 32 is left for dl.
  check_cases(
      "builtins_memcpy_moves",
      {
          {"7 bytes",
           c7.c_str(),
           {"\tmov\teax,offset FLAT:a", "\tmov\tedx,offset FLAT:b", "\tmov\tecx,[edx]",
            "\tmov\tedx,[edx+03h]", "\tmov\t[eax],ecx", "\tmov\t[eax+03h],edx"}},
          {"15 bytes",
           c15.c_str(),
           {"\tpush\tebx", "\tmov\teax,offset FLAT:a", "\tmov\tedx,offset FLAT:b",
            "\tmov\tecx,[edx]", "\tmov\tebx,[edx+04h]", "\tmov\t[eax],ecx", "\tmov\t[eax+04h],ebx",
            "\tmov\tebx,[edx+08h]", "\tmov\tecx,[edx+0bh]", "\tmov\t[eax+08h],ebx",
            "\tmov\t[eax+0bh],ecx", "\tpop\tebx"}},
          {"33 bytes",
           c33.c_str(),
           {"\tpush\tebx", "\tpush\tesi", "\tmov\teax,offset FLAT:a", "\tmov\tedx,offset FLAT:b",
            "\tmov\tecx,0fffffffch", "\talign 010h",
            "@BLBL0:", "\tmov\tebx,dword ptr [edx+ecx*08h+020h]",
            "\tmov\tesi,dword ptr [edx+ecx*08h+024h]", "\tmov\tdword ptr [eax+ecx*08h+020h],ebx",
            "\tmov\tdword ptr [eax+ecx*08h+024h],esi", "\tinc\tecx", "\tjne\t@BLBL0",
            "\tmov\tdl,[edx+020h]", "\tmov\t[eax+020h],dl", "\tpop\tesi", "\tpop\tebx"}},
          {"3 bytes: a word and a byte",
           c3.c_str(),
           {"\tmov\teax,offset FLAT:a", "\tmov\tedx,offset FLAT:b", "\tmov\tcx,[edx]",
            "\tmov\t[eax],cx", "\tmov\tcl,[edx+02h]", "\tmov\t[eax+02h],cl"}},
      },
      unit);
}

// A 64-bit value is passed as two 4-byte arguments, a high and a low word, so two values make four
// arguments. The result type &u4 has room for the low word only.
const std::string kLongUnit =
    unit_text(5, R"(declare sym=$lladd class=11 dtype=14 attr=64 name="__LLADD"
declare sym=$llsub class=11 dtype=14 attr=64 name="__LLSUB"
declare sym=$llneg class=11 dtype=14 attr=64 name="__LLNEG"
declare sym=$llcom class=11 dtype=14 attr=64 name="__LLCOM"
declare sym=$llinc class=11 dtype=14 attr=64 name="__LLINC"
declare sym=$p class=4 dtype=6 size=4 align=4 name="p"
declare sym=$z class=4 dtype=6 size=4 align=4 name="z"
type type=&u4 size=4 dtype=6
entry sym=$lladd linkage=31 type=&u4
entry sym=$llsub linkage=31 type=&u4
entry sym=$llneg linkage=31 type=&u4
entry sym=$llcom linkage=31 type=&u4
entry sym=$llinc linkage=31 type=&u4
)");

// Only the low word of the result is used: one 32-bit instruction on the
// low words, the high words never read.
TEST(Builtins, LongWordsWithoutTheHighWord) {
  // Carries and borrows move only upward, so the low word never depends on the high ones:
  // 0ffffffffh + 1 gives 0 whatever the high words hold. That is why $p and $z are loaded as
  // operands but appear in no expected line. A negative constant becomes a subtraction: adding a
  // low word of -3 is sub 3.
  check_cases("builtins_long",
              {
                  {"__LLADD(z:y, p:x) low word is one add",
                   "load/sym sym=$x\nload/sym sym=$p\nload/sym sym=$y\nload/sym sym=$z\n"
                   "call/call callee=$lladd args=4\nstore/sym sym=$y\n",
                   {"\tmov\teax,dword ptr y", "\tadd\teax,dword ptr x", "\tmov\tdword ptr y,eax"}},
                  {"__LLSUB(z:y, p:x) low word is one sub",
                   "load/sym sym=$x\nload/sym sym=$p\nload/sym sym=$y\nload/sym sym=$z\n"
                   "call/call callee=$llsub args=4\nstore/sym sym=$y\n",
                   {"\tmov\teax,dword ptr y", "\tsub\teax,dword ptr x", "\tmov\tdword ptr y,eax"}},
                  {"__LLNEG(p:x) low word is one neg",
                   "load/sym sym=$x\nload/sym sym=$p\ncall/call callee=$llneg args=2\n"
                   "store/sym sym=$y\n",
                   {"\tmov\teax,dword ptr x", "\tneg\teax", "\tmov\tdword ptr y,eax"}},
                  {"__LLCOM(p:x) low word is one not",
                   "load/sym sym=$x\nload/sym sym=$p\ncall/call callee=$llcom args=2\n"
                   "store/sym sym=$y\n",
                   {"\tmov\teax,dword ptr x", "\tnot\teax", "\tmov\tdword ptr y,eax"}},
                  {"__LLINC(p:x, 0:5) low word adds 5",
                   "load/sym sym=$x\nload/sym sym=$p\nconst/value v1=5 dtype=6 size=4\n"
                   "const/value v1=0 dtype=6 size=4\ncall/call callee=$llinc args=4\n"
                   "store/sym sym=$y\n",
                   {"\tmov\teax,dword ptr x", "\tadd\teax,05h", "\tmov\tdword ptr y,eax"}},
                  {"__LLINC(p:x, -1:-3) low word subtracts 3",
                   "load/sym sym=$x\nload/sym sym=$p\nconst/value v1=-3 dtype=5 size=4\n"
                   "const/value v1=-1 dtype=5 size=4\ncall/call callee=$llinc args=4\n"
                   "store/sym sym=$y\n",
                   {"\tmov\teax,dword ptr x", "\tsub\teax,03h", "\tmov\tdword ptr y,eax"}},
              },
              kLongUnit);
}

// The operands a and c have dtype 5 and b and d dtype 6, which is what separates the signed case
// from the unsigned one. The result type is &t8 for both built-ins, so it does not decide the
// comparison.
const std::string kArith8Unit =
    unit_text(5, R"(declare sym=$min8 class=11 dtype=14 attr=64 name="__min8"
declare sym=$max8 class=11 dtype=14 attr=64 name="__max8"
declare sym=$div8 class=11 dtype=14 attr=64 name="__div8"
declare sym=$mod8 class=11 dtype=14 attr=64 name="__mod8"
declare sym=$min4 class=11 dtype=14 attr=64 name="__min4"
declare sym=$a class=4 dtype=5 size=8 align=8 name="a"
declare sym=$c class=4 dtype=5 size=8 align=8 name="c"
declare sym=$b class=4 dtype=6 size=8 align=8 name="b"
declare sym=$d class=4 dtype=6 size=8 align=8 name="d"
declare sym=$r class=4 dtype=5 size=8 align=8 name="r"
type type=&t8 size=8 dtype=5
type type=&t4 size=4 dtype=5
entry sym=$min8 linkage=31 type=&t8
entry sym=$max8 linkage=31 type=&t8
entry sym=$div8 linkage=31 type=&t8
entry sym=$mod8 linkage=31 type=&t8
entry sym=$min4 linkage=31 type=&t4
)",
              2);

// 64-bit minimum and maximum compare the high words, then the low words
// unsigned; "__div8" calls its routine; a constant first argument of
// "__min4" is compared as the immediate.
TEST(Builtins, SixtyFourBitMinimumMaximumAndDivision) {
  // If the high words differ they settle the order; the low words count only when they are equal,
  // and are unsigned even for signed operands. With a = 080000000h and c = 1 the high words are
  // both 0, jb is not taken and c is chosen; a signed low compare would pick a. Equal values fall
  // through to c, which is the same number. __div8 pushes each high word before its low word, so
  // the low one lies at the lower address, and the quotient returns in edx:eax. __min4 may swap
  // its arguments since the minimum is the same.
  check_cases(
      "builtins_arith8",
      {
          {"__min8(a, c) signed",
           "load/sym sym=$c\nload/sym sym=$a\ncall/call callee=$min8 args=2\n"
           "store/sym sym=$r\n",
           {"\tmov\teax,dword ptr a+04h", "\tmov\tedx,dword ptr a", "\tcmp\teax,dword ptr c+04h",
            "\tjl\t@BLBL0", "\tjg\t@BLBL1", "\tcmp\tedx,dword ptr c", "\tjb\t@BLBL0",
            "@BLBL1:", "\tmov\teax,dword ptr c+04h", "\tmov\tedx,dword ptr c",
            "@BLBL0:", "\tmov\tdword ptr r,edx", "\tmov\tdword ptr r+04h,eax"}},
          {"__max8(b, d) unsigned",
           "load/sym sym=$d\nload/sym sym=$b\ncall/call callee=$max8 args=2\n"
           "store/sym sym=$r\n",
           {"\tmov\teax,dword ptr b+04h", "\tmov\tedx,dword ptr b", "\tcmp\teax,dword ptr d+04h",
            "\tja\t@BLBL0", "\tjb\t@BLBL1", "\tcmp\tedx,dword ptr d", "\tja\t@BLBL0",
            "@BLBL1:", "\tmov\teax,dword ptr d+04h", "\tmov\tedx,dword ptr d",
            "@BLBL0:", "\tmov\tdword ptr r,edx", "\tmov\tdword ptr r+04h,eax"}},
          {"__div8(a, c) calls _DIV8",
           "load/sym sym=$c\nload/sym sym=$a\ncall/call callee=$div8 args=2\n"
           "store/sym sym=$r\n",
           {"\tpush\tdword ptr c+04h", "\tpush\tdword ptr c", "\tpush\tdword ptr a+04h",
            "\tpush\tdword ptr a", "\tcall\t_DIV8 ; SCO", "\tadd\tesp,010h",
            "\tmov\tdword ptr r,eax", "\tmov\tdword ptr r+04h,edx"}},
          {"__min4(5, x) compares x with 5",
           "load/sym sym=$x\nconst/value v1=5 dtype=5 size=4\n"
           "call/call callee=$min4 args=2\nstore/sym sym=$y\n",
           {"\tmov\teax,dword ptr x", "\tcmp\teax,05h", "\tjl\t@BLBL0", "\tmov\teax,05h",
            "@BLBL0:", "\tmov\tdword ptr y,eax"}},
      },
      kArith8Unit);
  // Target W names the routines with a question mark.
  std::string dir = cgtest::temp_dir() + "/builtins_arith8_w";
  // Succeeds when the directory is already there from an earlier run.
  std::filesystem::create_directories(dir);
  for (const char *name : {"div8", "mod8"}) {
    // The name is spliced into the callee, so it must match a symbol declared in kArith8Unit
    // without its $.
    std::string code = std::string("load/sym sym=$c\nload/sym sym=$a\ncall/call callee=$") + name +
                       " args=2\nstore/sym sym=$r\n";
    std::vector<std::string> lines = body(code, dir, kArith8Unit, "W");
    std::string want = std::string("\tcall\t?_") + (name[0] == 'd' ? "DIV8" : "MOD8");
    // rfind with position 0 tests whether the line starts with the wanted text; what follows the
    // routine's name is ignored.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string &l) {
      return l.rfind(want, 0) == 0;
    })) << name;
  }
}

// The level 2 passed at the end matters beyond code generation: the byte reverse test looks for "
// level=2" in this text to add an option after it.
const std::string kBits8Unit =
    unit_text(5, R"(declare sym=$rev8 class=11 dtype=14 attr=64 name="__reverse8"
declare sym=$clz8 class=11 dtype=14 attr=64 name="__cntlz8"
declare sym=$rotl class=11 dtype=14 attr=64 name="__llrotl"
declare sym=$rev2 class=11 dtype=14 attr=64 name="_I2REV"
declare sym=$b class=4 dtype=6 size=8 align=8 name="b"
declare sym=$r class=4 dtype=6 size=8 align=8 name="r"
declare sym=$h class=4 dtype=5 size=2 align=2 name="h"
type type=&u8 size=8 dtype=6
type type=&t4 size=4 dtype=5
type type=&s2 size=2 dtype=5
entry sym=$rev2 linkage=31 type=&s2
entry sym=$rev8 linkage=31 type=&u8
entry sym=$clz8 linkage=31 type=&t4
entry sym=$rotl linkage=31 type=&u8
)",
              2);

// The 64-bit leading zero count calls its routine on target S; a rotation
// left by 40 is two shrd by 24.
TEST(Builtins, SixtyFourBitReverseCountAndRotate) {
  // Rotating left by 40 is exchanging the words and rotating left by 8, the same as shifting right
  // by 24 with bits coming in from the other word. For 11223344h:55667788h the first shrd makes
  // eax 66778811h and the second makes edx 22334455h. The first one destroys the old high word, so
  // ecx keeps a copy for the second.
  check_cases("builtins_bits8",
              {
                  {"__cntlz8(b) calls _p5cntlz8",
                   "load/sym sym=$b\ncall/call callee=$clz8 args=1\nstore/sym sym=$y\n",
                   {"\tpush\tdword ptr b+04h", "\tpush\tdword ptr b", "\tcall\t_p5cntlz8 ; SCO",
                    "\tadd\tesp,08h", "\tmov\tdword ptr y,eax"}},
                  {"__llrotl(b, 40)",
                   "const/value v1=40 dtype=5 size=4\nload/sym sym=$b\n"
                   "call/call callee=$rotl args=2\nstore/sym sym=$r\n",
                   {"\tmov\teax,dword ptr b+04h", "\tmov\tedx,dword ptr b", "\tmov\tecx,eax",
                    "\tshrd\teax,edx,018h", "\tshrd\tedx,ecx,018h", "\tmov\tdword ptr r,edx",
                    "\tmov\tdword ptr r+04h,eax"}},
              },
              kBits8Unit);
}

// Without bswap (the 386 instruction set, the unit's default) each word's
// two low bytes are exchanged in eax (xchg al, ah) around a rotation of its
// halves; with it, one bswap per word.
TEST(Builtins, ByteReverseWithAndWithoutBswap) {
  // The same code runs under two units, so the difference in the listings comes from the unit's
  // options alone.
  const char *code = "load/sym sym=$b\ncall/call callee=$rev8 args=1\nstore/sym sym=$r\n";
  // Traced for 11223344h: xchg gives 11224433h, ror by 16 gives 44331122h, xchg gives 44332211h.
  // The reversed high word becomes the low word of the result, and it moves to edx because the
  // second word needs eax for al and ah. For _I2REV the sign must be extended again after the
  // exchange: 0080h is loaded as 00000080h, becomes 00008000h and must end as 0ffff8000h.
  check_cases("builtins_reverse_386",
              {{"__reverse8(b) on the 386 set",
                code,
                {"\tmov\teax,dword ptr b+04h", "\txchg\tal,ah", "\tror\teax,010h", "\txchg\tal,ah",
                 "\tmov\tedx,eax", "\tmov\teax,dword ptr b", "\txchg\tal,ah", "\tror\teax,010h",
                 "\txchg\tal,ah", "\tmov\tdword ptr r,edx", "\tmov\tdword ptr r+04h,eax"}},
               {"_I2REV(h) widened to 4 bytes",
                "load/sym sym=$h\ncall/call callee=$rev2 args=1\n"
                "cvt/convert word=4 byte=5\nstore/sym sym=$y\n",
                {"\tmovsx\teax,word ptr h", "\txchg\tal,ah", "\tmovsx\teax,ax", "\tmovsx\teax,ax",
                 "\tmov\tdword ptr y,eax"}}},
              kBits8Unit);
  // A copy, so that the shared unit stays on the 386 set.
  std::string with_bswap = kBits8Unit;
  // The 8 is the length of " level=2" with its leading space. If the text were absent, find would
  // return npos and replace would throw, so the test cannot quietly run without the added option.
  with_bswap.replace(with_bswap.find(" level=2"), 8, " level=2 fp=3");
  // bswap works on any general register, so the words stay in eax and edx with no move between
  // them. They still change places: the reversed high word in eax is stored at r, the low half.
  check_cases("builtins_reverse_486",
              {{"__reverse8(b) with bswap",
                code,
                {"\tmov\teax,dword ptr b+04h", "\tbswap\teax", "\tmov\tedx,dword ptr b",
                 "\tbswap\tedx", "\tmov\tdword ptr r,eax", "\tmov\tdword ptr r+04h,edx"}}},
              with_bswap);
}

// The symbols p and q are 8 bytes long, so a compare of length 8 covers them whole. The
// concatenations are entered without a type, and their cases drop the result with eval/plain.
const std::string kCharsUnit =
    unit_text(5, R"(declare sym=$clc class=11 dtype=14 attr=64 name="__clc"
declare sym=$cat class=11 dtype=14 attr=64 name="__xilconc"
declare sym=$acat class=11 dtype=14 attr=64 name="__xilaconc"
declare sym=$p class=4 dtype=13 size=8 align=4 name="p"
declare sym=$q class=4 dtype=13 size=8 align=4 name="q"
type type=&t4 size=4 dtype=5
entry sym=$clc linkage=31 type=&t4
entry sym=$cat linkage=31
entry sym=$acat linkage=31
)");

// Builds the call with arguments p, nx, q, ny, loaded last first, so that tests can vary the two
// lengths.
std::string clc_call(int nx, int ny) {
  return "const/value v1=" + std::to_string(ny) + " dtype=5 size=4\naddr/sym sym=$q\n" +
         "const/value v1=" + std::to_string(nx) + " dtype=5 size=4\naddr/sym sym=$p\n" +
         "call/call callee=$clc args=4\nstore/sym sym=$y\n";
}

// The match starts at the line's beginning and includes the space after the name. So "_CLC"
// matches neither a longer name that begins with it nor "?_CLC", and a test for target W has to
// ask for the name with its question mark.
bool calls(const std::vector<std::string> &lines, const std::string &routine) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string &l) {
    return l.rfind("\tcall\t" + routine + " ", 0) == 0;
  });
}

// "__clc" of equal non-zero constant lengths is a memory compare; other
// lengths call "_CLC". The concatenations get the number of argument pairs
// after the first three arguments as their fourth argument. Target W puts a
// question mark before the routines' names.
TEST(Builtins, CharacterCompareAndConcatenation) {
  // The fourth argument is (args - 3) / 2: three arguments give 0 and five give 1. It is inserted
  // between the third and the rest, so it is pushed just before the third, and it counts in the
  // cleanup: 4 * 4 = 010h and 6 * 4 = 018h. The string from clc_call is a temporary, but it lives
  // until the whole check_cases statement ends, so its c_str() stays valid.
  check_cases("builtins_chars",
              {
                  {"__clc(p, 8, q, 7) calls _CLC",
                   clc_call(8, 7).c_str(),
                   {"\tpush\t07h", "\tpush\toffset FLAT:q", "\tpush\t08h", "\tpush\toffset FLAT:p",
                    "\tcall\t_CLC ; SCO", "\tadd\tesp,010h", "\tmov\tdword ptr y,eax"}},
                  {"__xilconc(11, 12, 13) gets 0 as its fourth argument",
                   "const/value v1=13 dtype=5 size=4\nconst/value v1=12 dtype=5 size=4\n"
                   "const/value v1=11 dtype=5 size=4\ncall/call callee=$cat args=3\neval/plain\n",
                   {"\tpush\t0h", "\tpush\t0dh", "\tpush\t0ch", "\tpush\t0bh",
                    "\tcall\t_xilconc ; SCO", "\tadd\tesp,010h"}},
                  {"__xilaconc(1, 2, 3, x, 5) gets 1 as its fourth argument",
                   "const/value v1=5 dtype=5 size=4\nload/sym sym=$x\n"
                   "const/value v1=3 dtype=5 size=4\nconst/value v1=2 dtype=5 size=4\n"
                   "const/value v1=1 dtype=5 size=4\ncall/call callee=$acat args=5\neval/plain\n",
                   {"\tpush\t05h", "\tpush\tdword ptr x", "\tpush\t01h", "\tpush\t03h",
                    "\tpush\t02h", "\tpush\t01h", "\tcall\t_xilaconc ; SCO", "\tadd\tesp,018h"}},
              },
              kCharsUnit);
  std::string dir = cgtest::temp_dir() + "/builtins_chars_lengths";
  std::filesystem::create_directories(dir);
  // Equal lengths of 8 must not reach the routine, while equal lengths of 0 must: equality alone
  // is not enough for the memory compare.
  EXPECT_FALSE(calls(body(clc_call(8, 8), dir, kCharsUnit), "_CLC"));
  EXPECT_TRUE(calls(body(clc_call(0, 0), dir, kCharsUnit), "_CLC"));
  // Asks for "?_CLC" because on target W a search for "_CLC" would find nothing even if the call
  // were there. The next line, with lengths 8 and 7, shows that the marked name does turn up when
  // the routine is called.
  EXPECT_FALSE(calls(body(clc_call(8, 8), dir, kCharsUnit, "W"), "?_CLC"));
  EXPECT_TRUE(calls(body(clc_call(8, 7), dir, kCharsUnit, "W"), "?_CLC"));
  // The concatenation takes the question mark too; only the routine's name is checked here, as its
  // arguments were compared above.
  EXPECT_TRUE(calls(body("const/value v1=3 dtype=5 size=4\nconst/value v1=2 dtype=5 size=4\n"
                         "const/value v1=1 dtype=5 size=4\ncall/call callee=$cat args=3\n"
                         "eval/plain\n",
                         dir, kCharsUnit, "W"),
                    "?_xilconc"));
}

} // namespace
