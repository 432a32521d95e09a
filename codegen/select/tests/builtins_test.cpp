// The built-in table: lookup by exact name, and what a call becomes.
#include "listing_lines.h"

#include "driver/options.h"
#include "select/builtins.h"

#include <cstring>
#include <string_view>

namespace {

using namespace listing_lines;

uint32_t lookup(std::string_view name) {
  return builtin_lookup(name.data(), static_cast<int16_t>(name.size()));
}

TEST(Builtins, LookupFindsExactNamesOnly) {
  EXPECT_EQ(lookup("_I2REV"), 1u);
  EXPECT_EQ(lookup("__xilconc"), BUILTIN_COUNT - 1);
  uint32_t memcpy_index = lookup("__memcpy");
  ASSERT_NE(memcpy_index, 0u);
  const BuiltinDesc &e = builtin_entry(memcpy_index);
  EXPECT_EQ(std::string_view(e.name, static_cast<size_t>(e.name_length)), "__memcpy");
  EXPECT_EQ(e.written_args, 0x4u); // the destination, operand 3
  for (std::string_view miss : {"__memcpyx", "__memcp", "__", "", "__xilconcc", "_I2RE", "__zzz"})
    EXPECT_EQ(lookup(miss), 0u) << miss;
}

// Every entry is found at its own index: the table is sorted by its bytes.
TEST(Builtins, EveryEntryFindsItself) {
  for (uint32_t i = 1; i < BUILTIN_COUNT; ++i) {
    const BuiltinDesc &e = builtin_entry(i);
    EXPECT_EQ(builtin_lookup(e.name, e.name_length), i)
        << std::string_view(e.name, static_cast<size_t>(e.name_length));
  }
}

TEST(Builtins, AlwaysInLineNamesDependOnTheLanguage) {
  uint8_t saved = backend_options.source_language;
  backend_options.source_language = 5;
  EXPECT_TRUE(builtin_entry(lookup("__strcpy")).flags & 0x02);
  EXPECT_FALSE(builtin_entry(lookup("__wcscpy")).flags & 0x02);
  backend_options.source_language = 6;
  EXPECT_TRUE(builtin_entry(lookup("__wcscpy")).flags & 0x02);
  backend_options.source_language = 4;
  EXPECT_FALSE(builtin_entry(lookup("__strcpy")).flags & 0x02);
  EXPECT_TRUE(builtin_entry(lookup("__memcpy")).flags & 0x02);
  backend_options.source_language = saved;
}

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
  check_cases("builtins",
              {
                  {"__strcat(x, p) calls strcat",
                   "load/sym sym=$p\nload/sym sym=$x\ncall/call callee=$strcat args=2\n"
                   "store/sym sym=$y\n",
                   {"\tpush\tdword ptr p", "\tpush\tdword ptr x", "\tcall\tstrcat ; SCO",
                    "\tadd\tesp,08h", "\tmov\tdword ptr y,eax"}},
                  {"__memcpy(p, x, 8) is rep movsb",
                   "const/value v1=8 dtype=5 size=4\nload/sym sym=$x\nload/sym sym=$p\n"
                   "call/call callee=$memcpy args=3\nstore/sym sym=$y\n",
                   {"\tpush\tesi", "\tpush\tedi", "\tmov\tedi,dword ptr p", "\tmov\teax,edi",
                    "\tmov\tesi,dword ptr x", "\tmov\tecx,08h", "\trep\tmovsb\t",
                    "\tmov\tdword ptr y,eax", "\tpop\tedi", "\tpop\tesi"}},
              },
              kBuiltinUnit);
}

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

} // namespace
