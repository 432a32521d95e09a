// String built-ins expanded in line: the sequences line by line.
#include "listing_lines.h"

#include <cstdio>

namespace {

using namespace listing_lines;

// Runs short W-code sequences that call string built-ins and compares the listing of each with the
// instruction lines expected. A case loads the arguments last first, makes the call, then either
// stores the value or drops it with eval/plain, and that choice changes the expected code. Unknown
// strings are scanned for their terminator, while constant ones, declared by constant_unit, have
// their lengths worked out beforehand. The cases of a test share one unit text, so a symbol or
// constant number in a case must match a declaration in that unit.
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
  // For "abc" the length loop leaves ecx at p+4, so sub gives 4 and dec gives 3. In the __strncmp
  // case the scan stops after the terminator or after x bytes, so the count compared is the
  // smaller of the two. The second xor eax,eax also sets the zero flag: with x = 0 repe cmpsb does
  // nothing, je is taken and the result is 0. Otherwise the two sbb turn the carry into a sign:
  // carry set gives -1, then -1+1-1 = -1; carry clear gives 0, then 0+1 = 1. In __strchr the final
  // dec undoes the inc after a match and turns 1 into 0.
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

// Read-only constant strings of 0, 1, 3, 5, 7, 10 and 15 characters
// (constants 1 to 7) and the string built-ins that read them, at -I 1 on
// processor `proc` (the W-code byte: 3 is the one with the string-instruction
// forms).
std::string constant_unit(int proc) {
  // The processor number is the one part of the text that varies, so constant numbers and symbols
  // mean the same in both tests that call this. The symbols $f, $x and $y are declared here
  // because this text is not built with unit_text.
  std::string text = "options lang=6 level=2 proc=" + std::to_string(proc) + "\n" +
                     R"(declare sym=$f class=10 dtype=14 name="f"
declare sym=$x class=4 dtype=5 size=4 align=4 name="x"
declare sym=$y class=4 dtype=5 size=4 align=4 name="y"
declare sym=$p class=4 dtype=4 size=4 align=4 name="p"
declare sym=$strlen class=11 dtype=14 attr=64 name="__strlen"
declare sym=$wcslen class=11 dtype=14 attr=64 name="__wcslen"
declare sym=$strcpy class=11 dtype=14 attr=64 name="__strcpy"
declare sym=$strncpy class=11 dtype=14 attr=64 name="__strncpy"
declare sym=$strncmp class=11 dtype=14 attr=64 name="__strncmp"
declare sym=$strrchr class=11 dtype=14 attr=64 name="__strrchr"
type type=&t4 size=4 dtype=5
type type=&p4 size=4 dtype=4
entry sym=$strlen linkage=31 type=&t4
entry sym=$wcslen linkage=31 type=&t4
entry sym=$strcpy linkage=31 type=&p4
entry sym=$strncpy linkage=31 type=&p4
entry sym=$strncmp linkage=31 type=&t4
entry sym=$strrchr linkage=31 type=&p4
)";
  // The order is fixed by the cases: a string's constant number is its position plus one, and its
  // listing label is @CBE with the number less one, so sym=5 is "abcdefg" at @CBE4. A string
  // inserted in the middle would shift the cases after it. With terminators the sizes are 1, 2, 4,
  // 6, 8, 11 and 16 bytes.
  const char *strings[] = {"", "x", "abc", "abcde", "abcdefg", "abcdefghij", "abcdefghijklmno"};
  int number = 0;
  for (const char *k : strings) {
    std::string hex;
    // The loop has no condition because the terminator must be written out too; the break comes
    // after the append. The empty string therefore gives "00", one byte, and not an empty tail.
    for (const char *c = k;; ++c) {
      // Two hex digits and the terminator snprintf adds.
      char two[3];
      // The cast keeps the value within 0 to 255, so it fits two digits; a negative char would be
      // widened to eight.
      std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(*c));
      hex += two;
      if (*c == 0)
        break;
    }
    // Two digits make a byte, so the length counts the terminator: "abc" is 61626300, eight
    // digits, length=4.
    text += "constant sym=" + std::to_string(++number) +
            " length=" + std::to_string(hex.size() / 2) + " count=1 dtype=13 flag=1 tail=x\"" +
            hex + "\"\n";
  }
  // Constant 8: the 16-bit units "ab" and their terminator.
  text += "constant sym=8 length=6 count=1 dtype=13 flag=1 tail=x\"610062000000\"\n";
  // Entering $f comes last, after the declarations and constants that a case's code refers to.
  return text + "entry sym=$f linkage=31\nfile w\nentry/sym sym=$f\n";
}

// A constant string needs no scan: its length is known, and a copy from it
// moves a known number of bytes.
TEST(BuiltinStrings, ConstantStrings) {
  // Sizes count the terminator. Eleven bytes split as 4+4+2+1, and sixteen become a rep movsd with
  // ecx = 4. Each move advances edi, so a stored value needs the size subtracted to get back to
  // the destination's start; the unused value needs no sub. For n = 9 the last 4 bytes are zeroed
  // by a plain store that does not advance edi, hence sub 5 and not 9. The six bytes of constant 8
  // are three 16-bit units, less one for the terminator: 2. __strncmp puts the unsigned minimum of
  // x and 4 in ecx, so x = 6 compares at most 4 bytes.
  check_cases(
      "builtin_strings_constant",
      {
          {"__strlen of three characters is 4 less the 1 the call's user takes",
           "caddr/sym sym=3\ncall/call callee=$strlen args=1\nstore/sym sym=$y\n",
           {"\tmov\teax,04h", "\tdec\teax", "\tmov\tdword ptr y,eax"}},
          {"__wcslen of two units is 2",
           "caddr/sym sym=8\ncall/call callee=$wcslen args=1\nstore/sym sym=$y\n",
           {"\tmov\teax,02h", "\tmov\tdword ptr y,eax"}},
          {"__strcpy from 7 characters copies 8 bytes as two movsd",
           "caddr/sym sym=5\nload/sym sym=$p\ncall/call callee=$strcpy args=2\n"
           "store/sym sym=$p\n",
           {"\tpush\tesi", "\tpush\tedi", "\tmov\tesi,offset FLAT:@CBE4", "\tmov\tedi,dword ptr p",
            "\tmovsd\t", "\tmovsd\t", "\tsub\tedi,08h", "\tmov\tdword ptr p,edi", "\tpop\tedi",
            "\tpop\tesi"}},
          {"__strcpy from 10 characters: movsd, movsd, movsw, movsb",
           "caddr/sym sym=6\nload/sym sym=$p\ncall/call callee=$strcpy args=2\n"
           "store/sym sym=$p\n",
           {"\tpush\tesi", "\tpush\tedi", "\tmov\tesi,offset FLAT:@CBE5", "\tmov\tedi,dword ptr p",
            "\tmovsd\t", "\tmovsd\t", "\tmovsw\t", "\tmovsb\t", "\tsub\tedi,0bh",
            "\tmov\tdword ptr p,edi", "\tpop\tedi", "\tpop\tesi"}},
          {"__strcpy from 15 characters: rep movsd of 4",
           "caddr/sym sym=7\nload/sym sym=$p\ncall/call callee=$strcpy args=2\n"
           "store/sym sym=$p\n",
           {"\tpush\tesi", "\tpush\tedi", "\tmov\tesi,offset FLAT:@CBE6", "\tmov\tedi,dword ptr p",
            "\tmov\tecx,04h", "\trep\tmovsd\t", "\tsub\tedi,010h", "\tmov\tdword ptr p,edi",
            "\tpop\tedi", "\tpop\tesi"}},
          {"__strcpy whose value is not used leaves edi past the copy",
           "caddr/sym sym=5\nload/sym sym=$p\ncall/call callee=$strcpy args=2\neval/plain\n",
           {"\tpush\tesi", "\tpush\tedi", "\tmov\tesi,offset FLAT:@CBE4", "\tmov\tedi,dword ptr p",
            "\tmovsd\t", "\tmovsd\t", "\tpop\tedi", "\tpop\tesi"}},
          {"__strncpy of 5 characters, n = 3: 3 bytes and no terminator",
           "const/value v1=3 dtype=5 size=4\ncaddr/sym sym=4\nload/sym sym=$p\n"
           "call/call callee=$strncpy args=3\nstore/sym sym=$p\n",
           {"\tpush\tesi", "\tpush\tedi", "\tmov\tesi,offset FLAT:@CBE3", "\tmov\tedi,dword ptr p",
            "\tmovsw\t", "\tmovsb\t", "\tsub\tedi,03h", "\tmov\tdword ptr p,edi", "\tpop\tedi",
            "\tpop\tesi"}},
          {"__strncpy of 5 characters, n = 5: 5 bytes",
           "const/value v1=5 dtype=5 size=4\ncaddr/sym sym=4\nload/sym sym=$p\n"
           "call/call callee=$strncpy args=3\nstore/sym sym=$p\n",
           {"\tpush\tesi", "\tpush\tedi", "\tmov\tesi,offset FLAT:@CBE3", "\tmov\tedi,dword ptr p",
            "\tmovsd\t", "\tmovsb\t", "\tsub\tedi,05h", "\tmov\tdword ptr p,edi", "\tpop\tedi",
            "\tpop\tesi"}},
          {"__strncpy of 5 characters, n = 9: 5 bytes, then 4 zero bytes stored",
           "const/value v1=9 dtype=5 size=4\ncaddr/sym sym=4\nload/sym sym=$p\n"
           "call/call callee=$strncpy args=3\nstore/sym sym=$p\n",
           {"\tpush\tesi", "\tpush\tedi", "\tmov\tesi,offset FLAT:@CBE3", "\tmov\tedi,dword ptr p",
            "\tmovsd\t", "\tmovsb\t", "\tmov\tdword ptr [edi],0h", "\tsub\tedi,05h",
            "\tmov\tdword ptr p,edi", "\tpop\tedi", "\tpop\tesi"}},
          {"__strncmp of a constant s1 compares at most its 4 bytes",
           "load/sym sym=$x\nload/sym sym=$p\ncaddr/sym sym=3\n"
           "call/call callee=$strncmp args=3\nstore/sym sym=$y\n",
           {"\tpush\tesi", "\tpush\tedi", "\tmov\tesi,offset FLAT:@CBE2", "\tmov\tecx,dword ptr x",
            "\tcmp\tecx,04h", "\tjbe\t@BLBL0", "\tmov\tecx,04h",
            "@BLBL0:", "\tmov\tedi,dword ptr p", "\txor\teax,eax", "\trepe\tcmpsb\t",
            "\tje\t@BLBL1", "\tsbb\teax,eax", "\tsbb\teax,0ffffffffh",
            "@BLBL1:", "\tmov\tdword ptr y,eax", "\tpop\tedi", "\tpop\tesi"}},
      },
      constant_unit(1));
}

// On the processor with the string-instruction forms __strrchr scans back
// from the terminator of a constant: inc for one character, nothing for none.
TEST(BuiltinStrings, ConstantStringsBackwardScan) {
  // The count in ecx includes the terminator, so it is at least 1 and the scan always sets the
  // flags that je reads. With std, scasb steps edi down after each byte and ends one below the
  // match, which lea corrects by adding 1. Both cld and lea leave the zero flag alone, so they can
  // stand between the scan and je; an add there would destroy the result. If no byte matches, xor
  // edi,edi gives a null pointer.
  check_cases(
      "builtin_strings_constant_p2",
      {
          {"__strrchr(\"x\", c) starts at the terminator with inc",
           "load/sym sym=$x\ncaddr/sym sym=2\ncall/call callee=$strrchr args=2\n"
           "store/sym sym=$p\n",
           {"\tpush\tedi", "\tmov\tedi,offset FLAT:@CBE1", "\tmov\tecx,02h", "\tinc\tedi",
            "\tstd\t", "\tmov\teax,dword ptr x", "\trepne\tscasb\t", "\tcld\t",
            "\tlea\tedi,[edi+01h]", "\tje\t@BLBL0", "\txor\tedi,edi",
            "@BLBL0:", "\tmov\tdword ptr p,edi", "\tpop\tedi"}},
          {"__strrchr(\"\", c) starts at the terminator as it is",
           "load/sym sym=$x\ncaddr/sym sym=1\ncall/call callee=$strrchr args=2\n"
           "store/sym sym=$p\n",
           {"\tpush\tedi", "\tmov\tedi,offset FLAT:@CBE0", "\tmov\tecx,01h", "\tstd\t",
            "\tmov\teax,dword ptr x", "\trepne\tscasb\t", "\tcld\t", "\tlea\tedi,[edi+01h]",
            "\tje\t@BLBL0", "\txor\tedi,edi", "@BLBL0:", "\tmov\tdword ptr p,edi", "\tpop\tedi"}},
      },
      constant_unit(3));
}

// Copies and concatenations whose values are not used as the destination's
// start leave edi where the copy ended; a concatenation standing as a
// statement appends at the end its inner copy leaves, without a scan.
TEST(BuiltinStrings, UnusedValuesAndChains) {
  const std::string unit =
      unit_text(6, R"(declare sym=$strcpy class=11 dtype=14 attr=64 name="__strcpy"
declare sym=$strcat class=11 dtype=14 attr=64 name="__strcat"
declare sym=$p class=4 dtype=4 size=4 align=4 name="p"
declare sym=$q class=4 dtype=4 size=4 align=4 name="q"
declare sym=$r class=4 dtype=4 size=4 align=4 name="r"
type type=&p4 size=4 dtype=4
entry sym=$strcpy linkage=31 type=&p4
entry sym=$strcat linkage=31 type=&p4
)",
                2);
  // Joins the pieces in the order given, so that sequences shared by several cases are written
  // once.
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto &p : parts)
      all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // The byte loop that counts the source's bytes from edi, the count left
  // in `count`.
  auto scan = [](const std::string &label, const std::string &count) {
    // The label is used twice, as the loop's head and as the jump's target, and a second scan in
    // one function needs the next number. The count keeps the terminator, with no dec as in
    // __strlen, because the copy must move it: "abc" counts 4.
    return std::vector<std::string>{"\txor\tedx,edx",  "\tmov\tecx,edi",
                                    "\talign 010h",    label + ":",
                                    "\tmov\tdl,[ecx]", "\tinc\tecx",
                                    "\ttest\tdl,dl",   "\tjne\t" + label,
                                    "\tsub\tecx,edi",  "\tmov\t" + count + ",ecx"};
  };
  // The scan of the source q, its count in edx.
  const std::vector<std::string> scan_q =
      join({{"\tmov\teax,dword ptr p", "\tmov\tesi,dword ptr q", "\tmov\tedi,esi"},
            scan("@BLBL0", "edx"),
            {"\tmov\tedi,eax"}});
  // Splits the count into doublewords and leftover bytes: 7 is one movsd and three movsb. The scan
  // leaves the count in ecx as well as in edx, so shr can start at once; rep runs ecx down to 0,
  // so the second half reloads it from edx.
  const std::vector<std::string> copy_rest = {"\tshr\tecx,02h", "\trep\tmovsd\t", "\tmov\tecx,edx",
                                              "\tand\tecx,03h", "\trep\tmovsb\t"};
  // The scan of the source r, its count in ebx, after the inner copy.
  const std::vector<std::string> scan_r =
      join({{"\tmov\teax,edi", "\tmov\tedi,dword ptr r", "\tmov\tesi,edi"}, scan("@BLBL1", "ebx")});
  // Same split with the count in ebx. It is loaded into ecx first, because the search for the
  // destination's end uses ecx as its own counter.
  const std::vector<std::string> append = {"\tmov\tecx,ebx", "\tshr\tecx,02h", "\trep\tmovsd\t",
                                           "\tmov\tecx,ebx", "\tand\tecx,03h", "\trep\tmovsb\t"};
  // ebx joins the saved registers because the append keeps its count there; the lone __strcpy
  // saves only esi and edi.
  const std::vector<std::string> saved3 = {"\tpush\tebx", "\tpush\tesi", "\tpush\tedi"};
  // Pops must run in the reverse order of saved3, or the registers would swap values.
  const std::vector<std::string> restored3 = {"\tpop\tedi", "\tpop\tesi", "\tpop\tebx"};
  // q scanned, then the scan of p's terminator.
  const std::vector<std::string> lone_cat =
      join({{"\tmov\teax,dword ptr p", "\tmov\tedi,dword ptr q", "\tmov\tesi,edi"},
            scan("@BLBL0", "ebx"),
            {"\tmov\tedi,eax", "\txor\teax,eax", "\tor\tecx,0ffffffffh", "\trepne\tscasb\t",
             "\tdec\tedi"}});
  // After the inner copy edi is one past the terminator. With q = "ab" three bytes are copied and
  // edi is p+3; scan_r keeps that in eax, and lea makes p+2, so r overwrites the terminator. When
  // the result is stored, sub edi,edx first brings back p, which edx then holds until the final
  // store. The end is now found by a scan: ecx = -1 sets no practical limit, repne scasb stops
  // past the terminator and dec steps back onto it.
  check_cases(
      "builtin_strings_unused",
      {
          {"__strcpy(p, q) as a statement: no sub of the count",
           "load/sym sym=$q\nload/sym sym=$p\ncall/call callee=$strcpy args=2\neval/plain\n",
           join({{"\tpush\tesi", "\tpush\tedi"}, scan_q, copy_rest, {"\tpop\tedi", "\tpop\tesi"}})},
          {"__strcat(p, q) as a statement: no copy of p's start in edx",
           "load/sym sym=$q\nload/sym sym=$p\ncall/call callee=$strcat args=2\neval/plain\n",
           join({saved3, lone_cat, append, restored3})},
          {"__strcat(__strcpy(p, q), r) as a statement appends at the copy's end",
           "load/sym sym=$r\nload/sym sym=$q\nload/sym sym=$p\ncall/call callee=$strcpy args=2\n"
           "call/call callee=$strcat args=2\neval/plain\n",
           join({saved3, scan_q, copy_rest, scan_r, {"\tlea\tedi,[eax-01h]"}, append, restored3})},
          {"__strcat(__strcpy(p, q), r) stored: the copy gives p, the append scans",
           "load/sym sym=$r\nload/sym sym=$q\nload/sym sym=$p\ncall/call callee=$strcpy args=2\n"
           "call/call callee=$strcat args=2\nstore/sym sym=$p\n",
           join({saved3,
                 scan_q,
                 copy_rest,
                 {"\tsub\tedi,edx"},
                 scan_r,
                 {"\tmov\tedx,eax", "\tmov\tedi,eax", "\txor\teax,eax", "\tor\tecx,0ffffffffh",
                  "\trepne\tscasb\t", "\tdec\tedi"},
                 append,
                 {"\tmov\tdword ptr p,edx"},
                 restored3})},
      },
      unit);
}

} // namespace
