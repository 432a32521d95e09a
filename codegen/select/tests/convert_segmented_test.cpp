// Conversions to and from 16:16 addresses: the address of a variable needs
// no null test; the routines' names follow the source language.
#include "listing_lines.h"

#include <string>
#include <vector>

namespace {

using namespace listing_lines;

// Only q, of data type 22, is declared here; x, which the tests also use, has to come from what
// unit_text adds. Calls share one directory, so a test needing other declarations builds its own
// unit.
std::vector<std::string> lines(const char *code, int lang) {
  std::string dir = cgtest::temp_dir() + "/convert_segmented";
  std::filesystem::create_directories(dir);
  return body(code, dir,
              unit_text(lang, "declare sym=$q class=4 dtype=22 size=4 align=4 name=\"q\"\n"));
}

// A variable's address is never zero, so the call follows the mov directly, with no test or je
// around it.
TEST(ConvertSegmented, AddressOfAVariableIsConvertedWithoutANullTest) {
  EXPECT_EQ(lines("addr/sym sym=$x\ncvt/convert word=4 byte=22\nstore/sym sym=$q\n", 4),
            (std::vector<std::string>{"\tmov\teax,offset FLAT:x", "\tcall\tDosFlatToSel ; SelFlat",
                                      "\tmov\tdword ptr q,eax"}));
}

// Here the operand is a loaded value that may be zero: je skips the call and the zero still in eax
// is stored, so null converts to null.
TEST(ConvertSegmented, LanguagesOneAndTwoCallTheUnderscoredNames) {
  EXPECT_EQ(lines("load/sym sym=$q\ncvt/convert word=4 byte=4\nstore/sym sym=$x\n", 1),
            (std::vector<std::string>{"\tmov\teax,dword ptr q", "\ttest\teax,eax", "\tje\t@BLBL0",
                                      "\tcall\t_DosSelToFlat ; SelFlat",
                                      "@BLBL0:", "\tmov\tdword ptr x,eax"}));
}

// The address of a 16-bit routine is its 16:16 entry as it stands.
TEST(ConvertSegmented, AddressOfASixteenBitRoutineIsTakenAsItIs) {
  std::string dir = cgtest::temp_dir() + "/convert_segmented_far16";
  std::filesystem::create_directories(dir);
  // The conversion to type 22 emits nothing for g, declared with linkage 8: its offset, listed as
  // upper-case G, goes straight into q without a DosFlatToSel call.
  EXPECT_EQ(body("addr/sym sym=$g\ncvt/convert word=4 byte=22\nstore/sym sym=$q\n", dir,
                 unit_text(4, "declare sym=$q class=4 dtype=22 size=4 align=4 name=\"q\"\n"
                              "declare sym=$g class=11 dtype=14 name=\"g\"\n"
                              "entry sym=$g linkage=8\n"),
                 "O"),
            (std::vector<std::string>{"\tmov\teax,offset FLAT: G", "\tmov\tdword ptr q,eax"}));
}

} // namespace
