// Hands the command line to the sort library and exits with its result.
#include "vlqnsort_program.h"

#include <cstdio>
#include <cstring>

namespace {

// The first two lines are the sort's own usage message (what -h prints); the rest lists what
// each option does, for a user at a shell.
const char kHelp[] =
    "Usage: vlqnsort [-s MainFunction]...[Option][-x ExtendedOption]\n"
    "\t\t\t\t [-bdefinr][-k FieldRange]...[--]...[Infile]...\n"
    "Sorts, merges, copies or checks the lines of the input files (standard input when\n"
    "none is named, or for -) and writes them to standard output.\n"
    "\n"
    "Main function:\n"
    "  -s sort|merge|copy|check  what to do with the input (sort by default)\n"
    "  -m                        merge files that are already sorted\n"
    "  -c                        check that the input is sorted\n"
    "Keys and their modifiers (before any -k they apply to every key):\n"
    "  -k POS1[,POS2]            a key from POS1 to POS2, each FIELD[.CHAR] and modifiers\n"
    "  +POS1 [-POS2]             a key in the older form, fields counted from 0\n"
    "  -t CHAR                   fields are separated by CHAR (\\t for a tab)\n"
    "  -b  ignore leading blanks          -d  only blanks, letters and digits count\n"
    "  -f  fold lower case to upper case  -i  only printable characters and tabs count\n"
    "  -n  numeric value                  -r  reverse order\n"
    "  -e  ignore trailing blanks         -q  a date key        -w  as -q\n"
    "  -A                        compare bytes, in the C locale\n"
    "Other options:\n"
    "  -u                        keep one line of each set of equal keys\n"
    "  -o FILE                   write to FILE\n"
    "  -T DIR                    put work files in DIR\n"
    "  -y KILOBYTES              work memory, 1 to 2000000\n"
    "  -z SIZE                   longest record, 2 to 65535\n"
    "  -p FILE                   read further options from FILE\n"
    "  -x \"NAME [VALUE]\"        an extended option: nomsg, msg, skiprec, stopaft, ustop,\n"
    "                            nullhighest, format, reformat, select, filter, sum,\n"
    "                            source, stdout, memlim, locale, notrap, null, outorg,\n"
    "                            inorg, trace, y2past\n"
    "  -v                        taken, and changes nothing\n"
    "  -h                        the first two lines of this usage, ending with status 1\n"
    "  --                        the words that follow are file names\n"
    "  --help                    this usage\n";

} // namespace

// Just one spelling of the command line is answered here; all others, including an empty one,
// reach the sort with argc and argv unchanged, the program name still in argv[0]. A word added to
// this program alone has to be caught before that call.
int main(int argc, char **argv) {
  // The count is tested first, so argv[1] is read only when it is there. The word must stand alone
  // and match exactly: "vlqnsort --help" gives argc 2 and prints the help, while "vlqnsort --help
  // in.txt" gives argc 3 and goes to the sort as it stands. So does -h, which has the right count
  // but fails the comparison.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    // Help that was asked for goes to standard output with status 0, so it can be piped; fputs
    // adds no newline, and the text brings its own.
    std::fputs(kHelp, stdout);
    return 0;
  }
  // The value returned here becomes the exit status, so a script sees the sort's own result.
  return vlqn::runProgramCommand(argc, argv);
}
