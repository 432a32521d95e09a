// Project files: name parts, attributes, the marker, dates and the actions of
// files and file sets.
#include "solution_files.h"
#include "trace_capture.h"

#include <iph_file.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>

#include <idate.hpp>
#include <idll.hpp>
#include <itime.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The input types overlap on purpose of the counts below: Compile takes Cobol, Edit takes Cobol
// and Copy, and Print takes Any, whose mask * fits other names too. So a .cbl file has three
// actions, a .cpy file two and a .txt file one. A failed load is reported with EXPECT, which does
// not stop the test, so the caller still gets the object.
std::unique_ptr<IPHSolutionConfig> toolSolution() {
  BuildKenningAnswer::install(0);
  const std::string file = folder() + "/tools.slx";
  writeBytes(
      file,
      sectionKeyText(minimalSolution({
          {"Types::Cobol", {{"mask", "*.cbl"}}},
          {"Types::Copy", {{"mask", "*.cpy"}}},
          {"Types::Any", {{"mask", "*"}}},
          {"FileTools::Compile", {{"title", "Compile"}, {"program", "cc"}, {"input", "Cobol"}}},
          {"FileTools::Edit", {{"title", "Edit"}, {"program", "ed"}, {"input", "Cobol;Copy"}}},
          {"FileTools::Print", {{"title", "Print"}, {"program", "lp"}, {"input", "Any"}}},
      })));
  auto solution = std::make_unique<IPHSolutionConfig>(file.c_str(), 1);
  EXPECT_TRUE(solution->loaded());
  return solution;
}

// Sorting frees the comparison from the order in which getTools delivers the actions, so the
// expected lists must be written in alphabetical order.
std::vector<std::string> names(const std::vector<IPHFileTool *> &tools) {
  std::vector<std::string> result;
  for (const IPHFileTool *tool : tools)
    result.push_back(tool->name().str());
  std::sort(result.begin(), result.end());
  return result;
}

TEST(Files, NameParts) {
  const IPHSolutionConfig solution("c:\\none.slx", 0);
  // The extension is expected in lower case, while name and location keep their spelling. A dot in
  // a folder does not count: d:\dir.x\noext has no extension. Without a folder the location is
  // ".\", and in C:PROG.CBL the colon separates, which leaves "C" as the location.
  const struct {
    const char *full, *name, *extension, *location;
    bool makefile;
  } rows[] = {
      {"C:\\WORK\\PROG.CBL", "PROG.CBL", "cbl", "C:\\WORK", false},
      {"C:PROG.CBL", "PROG.CBL", "cbl", "C", false},
      {"PROG", "PROG", "", ".\\", false},
      {"D:\\A.B\\Makefile", "Makefile", "", "D:\\A.B", true},
      {"X.TAR.GZ", "X.TAR.GZ", "gz", ".\\", false},
      {"/w/a.b/prog.cbl", "prog.cbl", "cbl", "/w/a.b", false},
      {"d:\\dir.x\\noext", "noext", "", "d:\\dir.x", false},
  };
  for (const auto &row : rows) {
    const IPHFile file(row.full, solution);
    EXPECT_EQ(file.name().str(), row.name) << row.full;
    EXPECT_EQ(file.extension().str(), row.extension) << row.full;
    EXPECT_EQ(file.location().str(), row.location) << row.full;
    EXPECT_EQ(file.isMakeFile(), row.makefile) << row.full;
    EXPECT_EQ(file.fullName().str(), row.full);
  }
}

TEST(Files, AttributesAndDatesComeFromTheEntry) {
  const IPHSolutionConfig solution("c:\\none.slx", 0);
  IPHFileFound entry;
  entry.name = "c:\\work\\ro.cbl";
  // The attributes are bits, and the string has one fixed place for each letter, with a dash where
  // the bit is clear. Here 2 and 64 give "RA--"; adding 4 and 8 further down gives "RASH".
  entry.attributes = 2 | 64;
  entry.size = 1234;
  FILETIME stamp{};
  // The third member is the day of the week, which SystemTimeToFileTime ignores, so 0 will do. A
  // day in March keeps the year at 2026 in whatever time zone the date is read back.
  SYSTEMTIME when{2026, 3, 0, 5, 10, 20, 30, 0};
  ASSERT_TRUE(SystemTimeToFileTime(&when, &stamp));
  entry.lastWriteTime = IPH_FileTime(stamp);
  const IPHFile found(entry, solution, true);
  EXPECT_EQ(found.getAttributeString().str(), "RA--");
  EXPECT_EQ(found.size(), 1234u);
  EXPECT_TRUE(found.isHost());
  IDate date;
  ITime time;
  EXPECT_TRUE(found.writeDateTime(&date, &time));
  EXPECT_EQ(date.year(), 2026);
  // A file made from a name alone has no directory entry behind it, so there is no date to deliver
  // and no attribute letter is set.
  const IPHFile named("c:\\work\\x.cbl", solution);
  EXPECT_FALSE(named.writeDateTime(&date, &time));
  EXPECT_EQ(named.getAttributeString().str(), "----");
  IPHFileFound all = entry;
  all.attributes = 2 | 4 | 8 | 64;
  EXPECT_EQ(IPHFile(all, solution, false).getAttributeString().str(), "RASH");
}

TEST(Files, FullNameWithHostnessUsesTheMarkerTexts) {
  const IPHSolutionConfig solution("c:\\none.slx", 0);
  const IDynamicLinkLibrary library("ORXWRENG");
  IPHFileFound entry;
  entry.name = "h:\\lib\\a.cbl";
  EXPECT_EQ(IPHFile(entry, solution, true).fullNameWithHostness().str(),
            library.loadString(84).str() + ";h:\\lib\\a.cbl");
  EXPECT_EQ(IPHFile(entry, solution, false).fullNameWithHostness().str(),
            library.loadString(85).str() + ";h:\\lib\\a.cbl");
  // The capture has to exist before isHost is asked, because the question itself writes the trace
  // lines: first the name, then the result.
  TraceCapture capture(3);
  const IPHFile named("c:\\a.cbl", solution);
  EXPECT_FALSE(named.isHost());
  EXPECT_TRUE(inOrder(capture.lines(), {"c:\\a.cbl", "Determined hostness: 0"}));
}

TEST(Files, ActionsOfAFile) {
  auto solution = toolSolution();
  const IPHFile cobol("c:\\w\\a.cbl", *solution);
  ASSERT_NE(cobol.defaultTool(), nullptr);
  EXPECT_EQ(cobol.defaultTool()->name().str(), "Compile");
  EXPECT_EQ(cobol.getNumberOfTools(), 3u);
  const IPHFile text("c:\\w\\a.txt", *solution);
  EXPECT_EQ(text.getNumberOfTools(), 1u);
  // No actions are defined in this solution, so a .cbl file gets a null default action and a count
  // of zero.
  IPHSolutionConfig empty("c:\\none.slx", "n", "v");
  const IPHFile none("c:\\w\\a.cbl", empty);
  EXPECT_EQ(none.defaultTool(), nullptr);
  EXPECT_EQ(none.getNumberOfTools(), 0u);
}

TEST(Files, SetsGiveTheCommonActions) {
  auto solution = toolSolution();
  IPHFile cobol("c:\\w\\a.cbl", *solution);
  IPHFile copy("c:\\w\\a.cpy", *solution);
  IPHFile text("c:\\w\\a.txt", *solution);
  {
    TraceCapture capture(3);
    IPHFileSet empty;
    std::vector<IPHFileTool *> tools;
    empty.getTools(tools);
    EXPECT_TRUE(tools.empty());
    EXPECT_TRUE(contains(capture.lines(), "There are no common tools"));
  }
  // The result is the intersection: Compile, Edit and Print for the .cbl file, cut to Edit and
  // Print by the .cpy file and to Print by the .txt file.
  const struct {
    std::vector<IPHFile *> files;
    std::vector<std::string> tools;
  } rows[] = {
      {{&cobol}, {"Compile", "Edit", "Print"}},
      {{&cobol, &copy}, {"Edit", "Print"}},
      {{&cobol, &copy, &text}, {"Print"}},
  };
  for (const auto &row : rows) {
    IPHFileSet set;
    for (IPHFile *file : row.files)
      set.add(*file);
    std::vector<IPHFileTool *> tools;
    set.getTools(tools);
    EXPECT_EQ(names(tools), row.tools);
    std::vector<IPHFile *> files;
    set.getFiles(files);
    // This compares addresses, not names: the set hands back the very objects that were added, in
    // the order of adding, so they must outlive it.
    EXPECT_EQ(files, row.files);
  }
}

} // namespace
