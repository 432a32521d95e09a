// Template files, includes and output files, in a temporary folder.
#include "tpl_file_open.hpp"
#include "tpl_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;
using tpltest::readFile;
using tpltest::writeFile;

namespace {

// Each test gets a folder of its own with two search folders under it. TPL_DIRS and TPL_DIRS_BLANK
// name both, first before second, joined by a semicolon and by a blank. A file in first therefore
// hides one of the same name in second, and a test that puts its file in second alone also proves
// that the search goes on past the first folder.
class Files : public ::testing::Test {
protected:
  void SetUp() override {
    // The name of the running test keeps the folders of two tests in this fixture apart, and
    // tempDir empties what an earlier run left there.
    root = tpltest::tempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    first = root / "first";
    second = root / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    ::setenv("TPL_DIRS", (first.string() + ";" + second.string()).c_str(), 1);
    ::setenv("TPL_DIRS_BLANK", (first.string() + " " + second.string()).c_str(), 1);
  }
  // The file reader and the include stack belong to the process, not to a template object. A test
  // that replaced the reader or stopped within an include would otherwise change the results of
  // the next one.
  void TearDown() override {
    tpl_detail::setTemplateFileReader(nullptr);
    TTplParser::fIncludeStack.removeAll();
  }

  // D has to be defined for templates that hold $D:call$: the transformation turns its value into
  // nothing, while an undefined D would leave the reference in the output.
  std::string emitFile(const std::string &name, const char *variable = "TPL_DIRS") {
    TTemplate tpl;
    tpl.addMacro("D", root.string().c_str());
    tpl.parse(IString(name), variable);
    tpl.emit();
    return tpl.getOutput().str();
  }

  // Runs cmp on the file against EXPECTED; true when the bytes are equal.
  bool sameBytes(const fs::path &file, const std::string &expected) {
    const fs::path want = root / "expected.bin";
    writeFile(want, expected);
    // The single quotes keep a path with blanks together as one argument of the shell command.
    std::string command = "cmp -s '" + want.string() + "' '" + file.string() + "'";
    // A missing output file also gives a status other than 0, so a true result proves that the
    // file was written at all.
    return std::system(command.c_str()) == 0;
  }

  fs::path root, first, second;
};

// The literal x counts as true and lines that hold only a tag leave no line behind, so just the
// middle line comes out.
TEST_F(Files, FoundInSecondFolderWithEitherSeparator) {
  writeFile(second / "main.tpl", "<if (x)>\nfrom second\n</if>\n");
  EXPECT_EQ(emitFile("main.tpl"), "from second\n");
  EXPECT_EQ(emitFile("main.tpl", "TPL_DIRS_BLANK"), "from second\n");
}

// The full path leads into second although first also has a main.tpl and stands earlier in
// TPL_DIRS. The bare name then shows the usual order of the folders.
TEST_F(Files, NameAsGivenComesFirst) {
  writeFile(first / "main.tpl", "first\n");
  writeFile(second / "main.tpl", "second\n");
  EXPECT_EQ(emitFile((second / "main.tpl").string()), "second\n");
  EXPECT_EQ(emitFile("main.tpl"), "first\n");
}

TEST_F(Files, CrLfGivesTheSameOutput) {
  // The text mixes the places where a line end matters: plain text, tag lines, a tag followed by
  // blanks, and a backslash. $D:call$ vanishes, the else branch is skipped, and a, b\c and d
  // remain.
  const std::string lf = "a\n<if (x)>\n$D:call$b\\c\n<else>\nno\n</if>\n<scope>  \nd\n</scope>\n";
  std::string crlf;
  for (char c : lf) {
    if (c == '\n')
      crlf += '\r';
    crlf += c;
  }
  writeFile(first / "lf.tpl", lf);
  writeFile(first / "crlf.tpl", crlf);
  // The result for plain line feeds is checked against a literal first, so two equally wrong
  // outputs cannot pass as equal.
  const std::string expected = emitFile("lf.tpl");
  EXPECT_EQ(expected, "a\nb\\c\nd\n");
  EXPECT_EQ(emitFile("crlf.tpl"), expected);
}

TEST_F(Files, LoneCarriageReturnsStay) {
  // Only the one carriage return right before a line feed goes. Of the pair before the line feed
  // one stays, and the last one stays too because the file ends there; the final line feed is then
  // added after it.
  writeFile(first / "cr.tpl", "a\rb\r\r\nc\r");
  EXPECT_EQ(emitFile("cr.tpl"), "a\rb\r\nc\r\n");
}

// A text without a final line feed gets one, as c does in the test above, but an empty text stays
// empty.
TEST_F(Files, EmptyFileGivesNothing) {
  writeFile(first / "empty.tpl", "");
  EXPECT_EQ(emitFile("empty.tpl"), "");
}

TEST_F(Files, MissingFileReportsNameAsGiven) {
  TTemplate tpl;
  try {
    tpl.parse("nothere.tpl", "TPL_DIRS");
    // FAIL ends the test at once, so a parse that raises nothing is reported instead of passing
    // unnoticed.
    FAIL() << "no exception";
  } catch (const IException &error) {
    EXPECT_STREQ(error.text(), "File nothere.tpl cannot be found.");
    ASSERT_EQ(error.locationCount(), 1u);
    EXPECT_STREQ(error.locationAtIndex(0)->fileName(), "nothere.tpl");
    EXPECT_EQ(error.locationAtIndex(0)->lineNumber(), 1u);
  }
}

TEST_F(Files, FileVanishingBeforeTheOpen) {
  writeFile(second / "main.tpl", "x\n");
  // The search still finds main.tpl on disk, but this reader answers false, as if the file had
  // gone between the search and the read. The error then names the full path and says opened
  // instead of found.
  tpl_detail::setTemplateFileReader([](const std::string &, std::string &) { return false; });
  TTemplate tpl;
  const std::string path = (second / "main.tpl").string();
  try {
    tpl.parse("main.tpl", "TPL_DIRS");
    FAIL() << "no exception";
  } catch (const IException &error) {
    EXPECT_EQ(std::string(error.text()), "File " + path + " cannot be opened");
    ASSERT_EQ(error.locationCount(), 1u);
    EXPECT_EQ(error.locationAtIndex(0)->fileName(), path);
  }
}

TEST_F(Files, ErrorLocationHoldsFullPathAndLine) {
  writeFile(second / "bad.tpl", "one\ntwo\n</scope>\n");
  TTemplate tpl;
  try {
    tpl.parse("bad.tpl", "TPL_DIRS");
    FAIL() << "no exception";
  } catch (const IException &error) {
    EXPECT_STREQ(error.text(), "Unexpected section ending: </scope>");
    ASSERT_EQ(error.locationCount(), 1u);
    // The location holds the path that the search arrived at, not the name passed to parse.
    EXPECT_EQ(error.locationAtIndex(0)->fileName(), (second / "bad.tpl").string());
    EXPECT_STREQ(error.locationAtIndex(0)->functionName(), "");
    EXPECT_EQ(error.locationAtIndex(0)->lineNumber(), 3u);
  }
}

TEST_F(Files, IncludePlacesTextAndAddsSections) {
  // inc.tpl is included twice, once in the default section and once inside S, and its text appears
  // in both places. Its section T prints in neither, but can be emitted by name afterwards.
  writeFile(first / "main.tpl",
            "top\n<include inc.tpl>\n<code S>\n[\n<include inc.tpl>\n]\n</code>\nend\n");
  writeFile(second / "inc.tpl", "inc $D:call$\n<code T>\ntee\n</code>\n");
  TTemplate tpl;
  tpl.addMacro("D", "d");
  tpl.parse("main.tpl", "TPL_DIRS");
  tpl.emit();
  // The call transformation empties $D:call$, so the blank before it is all that is left after
  // inc.
  EXPECT_EQ(tpl.getOutput().str(), "top\ninc \nend\n");
  tpl.emit("S");
  EXPECT_EQ(tpl.getOutput().str(), "[\ninc \n]\n");
  tpl.emit("T");
  EXPECT_EQ(tpl.getOutput().str(), "tee\n");
  // An include does not make a section called include. Emitting that name raises a C string, so a
  // handler for IException would not catch it.
  EXPECT_THROW(tpl.emit("include"), const char *);
}

TEST_F(Files, IncludeFromTextUsesLastDirectoryVariable) {
  writeFile(second / "inc.tpl", "included\n");
  writeFile(second / "main.tpl", "main\n");
  TTemplate tpl;
  // This parse is here to name TPL_DIRS. The next one takes plain text and no variable, yet finds
  // inc.tpl in second; it also replaces the default section, so main does not appear.
  tpl.parse("main.tpl", "TPL_DIRS");
  tpl.parse("a\n<include inc.tpl>\nb");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "a\nincluded\nb\n");
}

TEST_F(Files, MissingIncludeKeepsTrailingBlanks) {
  writeFile(first / "main.tpl", "a\n<include nothere.tpl  >\n");
  TTemplate tpl;
  try {
    tpl.parse("main.tpl", "TPL_DIRS");
    FAIL() << "no exception";
  } catch (const IException &error) {
    // The two blanks before the closing bracket stay part of the name, and with the blank of the
    // message itself three stand before cannot. The location is the including file at the line of
    // the include.
    EXPECT_STREQ(error.text(), "File nothere.tpl   cannot be found.");
    ASSERT_EQ(error.locationCount(), 1u);
    EXPECT_EQ(error.locationAtIndex(0)->fileName(), (first / "main.tpl").string());
    EXPECT_EQ(error.locationAtIndex(0)->lineNumber(), 2u);
  }
}

// Counts the calls of countingReader over a whole parse; a test sets it to 0 before it installs
// the reader.
int gReads = 0;
bool countingReader(const std::string &path, std::string &content) {
  ++gReads;
  // With itself still installed, the call of readTemplateFile would come back here without end.
  // Once the read is done it installs itself again, or the read of an include would go uncounted.
  tpl_detail::setTemplateFileReader(nullptr);
  bool ok = tpl_detail::readTemplateFile(path, content);
  tpl_detail::setTemplateFileReader(countingReader);
  return ok;
}

TEST_F(Files, SelfIncludeIsReadTwiceThenRaises) {
  const fs::path self = first / "self.tpl";
  writeFile(self, "x\n<include self.tpl>\n");
  gReads = 0;
  tpl_detail::setTemplateFileReader(countingReader);
  TTemplate tpl;
  try {
    // The file is read once as the main file and once for its own include line. The include line
    // in that second reading raises before a third read, which gives two reads and two locations.
    tpl.parse(self.string().c_str(), "TPL_DIRS");
    FAIL() << "no exception";
  } catch (const IException &error) {
    EXPECT_EQ(std::string(error.text()),
              "Cyclic inclusion of template files starting at: " + self.string());
    EXPECT_EQ(error.locationCount(), 2u);
  }
  EXPECT_EQ(gReads, 2);
  // The exception left the parser in the middle of an include, so the stack must have been cleared
  // on the way out.
  EXPECT_TRUE(TTplParser::fIncludeStack.isEmpty());
  // The include stack is empty, so the next parse works.
  writeFile(second / "ok.tpl", "fine\n");
  TTemplate next;
  next.parse("a\n<include ok.tpl>\n");
  next.emit();
  EXPECT_EQ(next.getOutput().str(), "a\nfine\n");
}

TEST_F(Files, SectionOpenInIncludedFileReportsBothFiles) {
  writeFile(first / "main.tpl", "a\n<include open.tpl>\nb\n");
  writeFile(second / "open.tpl", "<repeat A>\nx\n");
  TTemplate tpl;
  try {
    tpl.parse("main.tpl", "TPL_DIRS");
    FAIL() << "no exception";
  } catch (const IException &error) {
    EXPECT_STREQ(error.text(), "Section ending expected: </repeat>");
    ASSERT_EQ(error.locationCount(), 2u);
    EXPECT_EQ(error.locationAtIndex(0)->fileName(), (second / "open.tpl").string());
    EXPECT_EQ(error.locationAtIndex(0)->lineNumber(), 3u);
    EXPECT_EQ(error.locationAtIndex(1)->fileName(), (first / "main.tpl").string());
    EXPECT_EQ(error.locationAtIndex(1)->lineNumber(), 2u);
  }
}

// --- Output files ------------------------------------------------------------

TEST_F(Files, OutfileReplaceAndAppend) {
  // The old content is longer than the new, so overwriting just its first bytes would leave a tail
  // that the comparison finds.
  writeFile(root / "r.txt", "old content that is longer\n");
  TTemplate tpl;
  tpl.addMacro("D", root.string().c_str());
  tpl.parse("<outfile $D$/r.txt>\nline\n</outfile>\n"
            "<outfile $D$/a.txt,append>\nline\n</outfile>\nrest\n");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "rest\n");
  // Only a second emit tells the two modes apart: r.txt is written anew and keeps one line, while
  // a.txt, which append created the first time, now has two.
  tpl.emit();
  EXPECT_TRUE(sameBytes(root / "r.txt", "line\n"));
  EXPECT_TRUE(sameBytes(root / "a.txt", "line\nline\n"));
}

TEST_F(Files, OutfilePerRepeatValue) {
  TTemplate tpl;
  tpl.addMacro("D", root.string().c_str());
  for (const char *n : {"1", "2", "3"})
    tpl.addMacro("N", n);
  // The file name is expanded anew in each pass, so N gives f_1.txt, f_2.txt and f_3.txt. same.txt
  // is opened three times and keeps all values because of append, given here after a blank instead
  // of a comma.
  tpl.parse("<repeat N>\n<outfile $D$/f_$N$.txt>\nv$N$\n</outfile>\n"
            "<outfile $D$/same.txt append>\nv$N$\n</outfile>\n</repeat>\nend\n");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "end\n");
  EXPECT_TRUE(sameBytes(root / "f_1.txt", "v1\n"));
  EXPECT_TRUE(sameBytes(root / "f_2.txt", "v2\n"));
  EXPECT_TRUE(sameBytes(root / "f_3.txt", "v3\n"));
  EXPECT_TRUE(sameBytes(root / "same.txt", "v1\nv2\nv3\n"));
}

TEST_F(Files, OutfileNameLosesBlanksAndLineFeeds) {
  TTemplate tpl;
  tpl.addMacro("D", root.string().c_str());
  // The value brings a leading blank, an inner blank and a line feed into the name, and all three
  // are dropped: the file is name.txt.
  tpl.addMacro("N", " na me\n");
  tpl.parse("<outfile $D$/$N$.txt>\n<if (x)>\nin\n</if>\n</outfile>\n");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "");
  EXPECT_TRUE(sameBytes(root / "name.txt", "in\n"));
}

TEST_F(Files, OutfileThatCannotBeOpened) {
  TTemplate tpl;
  tpl.addMacro("D", root.string().c_str());
  // The parse succeeds, because the name is known only once D is expanded; the error comes from
  // emit. Missing folders are not created.
  tpl.parse("<outfile $D$/no/such/dir/x.txt>\nx\n</outfile>\n");
  try {
    tpl.emit();
    FAIL() << "no exception";
  } catch (const TTplParser::TMissingFileException &error) {
    EXPECT_EQ(std::string(error.text()),
              "File " + root.string() + "/no/such/dir/x.txt cannot be found.");
    // The error arises while emitting, and it carries no place in a template.
    EXPECT_EQ(error.locationCount(), 0u);
  }
}

} // namespace
