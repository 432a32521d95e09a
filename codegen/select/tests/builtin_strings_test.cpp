// String built-ins expanded in line: the sequences line by line.
#include "listing_lines.h"

namespace {

using namespace listing_lines;

const std::string kStringUnit =
    unit_text(6, R"(declare sym=$strlen class=11 dtype=14 attr=64 name="__strlen"
declare sym=$strncmp class=11 dtype=14 attr=64 name="__strncmp"
declare sym=$strchr class=11 dtype=14 attr=64 name="__strchr"
declare sym=$p class=4 dtype=4 size=4 align=4 name="p"
declare sym=$q class=4 dtype=4 size=4 align=4 name="q"
type type=&t4 size=4 dtype=5
type type=&p4 size=4 dtype=4
entry sym=$strlen linkage=31 type=&t4
entry sym=$strncmp linkage=31 type=&t4
entry sym=$strchr linkage=31 type=&p4
)",
              2);

// The terminator scan counts the terminator: the byte loop's count less one
// is the length.
TEST(BuiltinStrings, Sequences) {
  check_cases(
      "builtin_strings",
      {
          {"__strlen(p) is a byte loop",
           "load/sym sym=$p\ncall/call callee=$strlen args=1\nstore/sym sym=$y\n",
           {"\tmov\teax,dword ptr p", "\txor\tedx,edx", "\tmov\tecx,eax", "\talign 010h",
            "@BLBL0:", "\tmov\tdl,[ecx]", "\tinc\tecx", "\ttest\tdl,dl", "\tjne\t@BLBL0",
            "\tsub\tecx,eax", "\tdec\tecx", "\tmov\tdword ptr y,ecx"}},
          {"__strncmp(p, q, x) counts p's bytes, then repe cmpsb",
           "load/sym sym=$x\nload/sym sym=$q\nload/sym sym=$p\n"
           "call/call callee=$strncmp args=3\nstore/sym sym=$y\n",
           {"\tpush\tesi", "\tpush\tedi", "\tmov\tedi,dword ptr p", "\tmov\tecx,dword ptr x",
            "\tmov\tesi,edi", "\txor\teax,eax", "\trepne\tscasb\t", "\tsub\tedi,esi",
            "\tmov\tecx,edi", "\tmov\tedi,dword ptr q", "\txor\teax,eax", "\trepe\tcmpsb\t",
            "\tje\t@BLBL0", "\tsbb\teax,eax", "\tsbb\teax,0ffffffffh",
            "@BLBL0:", "\tmov\tdword ptr y,eax", "\tpop\tedi", "\tpop\tesi"}},
          {"__strchr(p, 'q') compares an immediate; no match ends at 0",
           "const/value v1=113 dtype=5 size=4\nload/sym sym=$p\n"
           "call/call callee=$strchr args=2\nstore/sym sym=$q\n",
           {"\tmov\teax,dword ptr p", "\txor\tedx,edx", "\talign 010h", "@BLBL0:",
            "\tmov\tdl,[eax]", "\tinc\teax", "\tcmp\tdl,071h", "\tje\t@BLBL1", "\ttest\tdl,dl",
            "\tjne\t@BLBL0", "\tmov\teax,01h", "@BLBL1:", "\tdec\teax", "\tmov\tdword ptr q,eax"}},
      },
      kStringUnit);
}

} // namespace
