// System built-ins expanded in line: the sequences line by line.
#include "listing_lines.h"

namespace {

using namespace listing_lines;

// Checks the instructions that system built-ins turn into, from bit test and set to port output,
// interrupts and cpuid. Each case loads constants or symbols, calls one built-in and either stores
// its value in $y or drops it. The constants are picked around the points where the encoding
// changes, so neighbouring cases differ mainly in one operand.
const std::string kSystemUnit =
    unit_text(5, R"(declare sym=$bts class=11 dtype=14 attr=64 name="__bts"
declare sym=$sbts class=11 dtype=14 attr=64 name="__smp_bts"
declare sym=$outpb class=11 dtype=14 attr=64 name="__outpb"
declare sym=$intr class=11 dtype=14 attr=64 name="__interrupt"
declare sym=$cpuid class=11 dtype=14 attr=64 name="__cpuid"
declare sym=$inc class=11 dtype=14 attr=64 name="__inc4"
declare sym=$p class=4 dtype=4 size=4 align=4 name="p"
type type=&t4 size=4 dtype=5
entry sym=$bts linkage=31 type=&t4
entry sym=$sbts linkage=31 type=&t4
entry sym=$outpb linkage=31 type=&t4
entry sym=$intr linkage=31 type=&t4
entry sym=$cpuid linkage=31 type=&t4
entry sym=$inc linkage=31 type=&t4
)");

// Arguments are pushed last first.
TEST(BuiltinSystem, Sequences) {
  // edx is cleared before bts because xor also clears the carry, which is where bts puts the old
  // bit; adc then adds that carry to 0. Bit 35 is written as 35 - 32 = 3, while -1 goes out
  // unreduced as 0ffffffffh. An immediate port has one byte, so 080h fits and 0100h must go
  // through dx. Breakpoint 3 has an encoding of its own, listed apart from the general form used
  // for 4. cpuid overwrites ebx, which the function must preserve, hence the push and pop around
  // it.
  check_cases(
      "builtin_system",
      {
          {"__smp_bts(p, 35) locks bts of bit 3 and returns the old bit",
           "const/value v1=35 dtype=5 size=4\nload/sym sym=$p\ncall/call callee=$sbts args=2\n"
           "store/sym sym=$y\n",
           {"\tmov\teax,dword ptr p", "\txor\tedx,edx", "\tlock\tbts\tdword ptr [eax],03h",
            "\tadc\tedx,0h", "\tmov\tdword ptr y,edx"}},
          {"__bts(p, -1) keeps the immediate -1",
           "const/value v1=-1 dtype=5 size=4\nload/sym sym=$p\ncall/call callee=$bts args=2\n"
           "store/sym sym=$y\n",
           {"\tmov\teax,dword ptr p", "\txor\tedx,edx", "\tbts\tdword ptr [eax],0ffffffffh",
            "\tadc\tedx,0h", "\tmov\tdword ptr y,edx"}},
          {"__outpb(0x80, x) takes the immediate port",
           "load/sym sym=$x\nconst/value v1=128 dtype=5 size=4\ncall/call callee=$outpb args=2\n"
           "eval/plain\n",
           {"\tmov\teax,dword ptr x", "\tout\t080h,al"}},
          {"__outpb(0x100, x) puts the port in dx",
           "load/sym sym=$x\nconst/value v1=256 dtype=5 size=4\ncall/call callee=$outpb args=2\n"
           "eval/plain\n",
           {"\tmov\teax,dword ptr x", "\tmov\tedx,0100h", "\tout\tdx,al"}},
          {"__interrupt(3) is the breakpoint byte",
           "const/value v1=3 dtype=5 size=4\ncall/call callee=$intr args=1\neval/plain\n",
           {"\tint\t3\t"}},
          {"__interrupt(4) is int 4",
           "const/value v1=4 dtype=5 size=4\ncall/call callee=$intr args=1\neval/plain\n",
           {"\tint\t04h"}},
          {"__cpuid(0, 0) emits only cpuid",
           "const/value v1=0 dtype=5 size=4\nconst/value v1=0 dtype=5 size=4\n"
           "call/call callee=$cpuid args=2\neval/plain\n",
           {"\tpush\tebx", "\tmov\teax,0h", "\tcpuid\t", "\tpop\tebx"}},
          {"__inc4(p) as a value: add, then 0, -1 or 1 from the flags",
           "load/sym sym=$p\ncall/call callee=$inc args=1\nstore/sym sym=$y\n",
           {"\tmov\teax,dword ptr p", "\txor\tedx,edx", "\tadd\tdword ptr [eax],01h",
            "\tje\t@BLBL0", "\tsbb\tedx,edx", "\tsbb\tedx,0ffffffffh",
            "@BLBL0:", "\tmov\tdword ptr y,edx"}},
      },
      kSystemUnit);
}

} // namespace
