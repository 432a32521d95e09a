// Template instantiation files: names, recording and the writer over temporary
// folders.
#include "../src/listing/fe_template_files.h"
#include "crtsys.h"
#include "driver/fe_driver.h"
#include "driver/fe_paths.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_file_table.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace orx::fe {
namespace {

// Runs the writer of template instantiation files in a temporary folder and checks the companion
// file tempinc/list.cpp that it leaves. The fixture makes the folder the current directory,
// catches diagnostics and fills a file table; run() then records lines against the header and
// calls the writer, as one compilation would. What passes from one run to the next is the
// companion file, so tests run twice and compare it. They often set its time to 1000 in between:
// if that time survives, the file was not rewritten. Several front-end settings changed here are
// process-wide, so TearDown puts them back.
std::unique_ptr<char[]> text(const std::string &s) {
  auto out = std::make_unique<char[]>(s.size() + 1);
  std::memcpy(out.get(), s.c_str(), s.size() + 1);
  return out;
}

std::string readAll(const std::string &path) {
  // Opened as binary so that the comparison sees the bytes exactly as the writer left them.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> linesOf(const std::string &path) {
  std::vector<std::string> out;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

void setTime(const std::string &path, time_t when) {
  // The first value is the access time and the second the modification time; both get whole
  // seconds, since the stamps in the companion file count seconds.
  const timeval times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

time_t timeOf(const std::string &path) {
  struct stat st {};
  // A file that is missing counts as time 0.
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// A folder of its own with inc/list.h (and inc/list.c unless told otherwise) as
// the current directory, and a file table of main.cpp and inc\list.h.
class TemplateFiles : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // ORX_TEST_TMPDIR must be set and name an existing folder, because mkdir() below makes only
    // the last level. The test's name keeps the folders of different tests apart.
    dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/tmplfiles_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Leftovers of an earlier run are removed first; an old companion file would be read and
    // merged into the new one.
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    // From here on relative paths mean the test's own folder, so this has to come before inc and
    // its files are made.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_EQ(mkdir("inc", 0755), 0);
    std::ofstream("inc/list.h") << "template <class T> struct List;\n";
    std::ofstream("inc/list.c") << "// definitions\n";
    // A fixed time makes the header's stamp predictable. It has nine digits, so it also exercises
    // the padding to ten.
    setTime("inc/list.h", 900000000);
    feResetPathState();
    // The sink captures this, so TearDown must put the previous one back before the fixture is
    // destroyed.
    previousSink = feSetDiagnosticSink([this](const FeDiagnostic &d) { reports.push_back(d); });
    feFileBucketSetting() = 1;
    startTable();
  }
  void TearDown() override {
    feSetDiagnosticSink(previousSink);
    feFileTableReset();
    feFileBucketSetting() = 1;
    feResetPathState();
    EXPECT_EQ(chdir(saved), 0);
  }
  void startTable() {
    feFileTableReset();
    feFileTableStart("main.cpp");
    // The first file added gets entry 0, the main file, which tests address as feFileEntry(0). The
    // number after the name is its length: 8 here, 10 for inc\list.h.
    feAddFile("main.cpp", 8, nullptr, 0, false);
    header = static_cast<uint32_t>(feAddFile("inc\\list.h", 10, nullptr, 0, false));
  }
  // One run of a compilation that needs LINES (with the undeclared flag when
  // marked "u:").
  void run(const std::vector<std::string> &lines) {
    // A new table for each run drops records left by the previous one, as a new compilation would.
    startTable();
    for (const std::string &l : lines) {
      const bool undeclared = l.rfind("u:", 0) == 0;
      // substr(2) cuts off the "u:" mark. The record gets bucket 0, so a test that needs another
      // bucket has to add its records itself.
      feAddInstantiationRecord(header, text(undeclared ? l.substr(2) : l), 0, undeclared);
    }
    feWriteInstantiationFiles(driver);
  }
  std::string cwd() { return feCurrentDirectory(); }
  std::string include(const std::string &stamp, const std::string &file) {
    return "/*" + stamp + "*/#include \"" + cwd() + "\\inc\\" + file + "\"";
  }
  std::vector<int> numbers() const {
    std::vector<int> out;
    for (const FeDiagnostic &d : reports)
      out.push_back(d.number);
    return out;
  }

  char saved[4096];
  std::string dir;
  std::unique_ptr<FeDriver> owned = feCreateDriver();
  // Bound to *owned, so it must be declared after owned: members are initialized in the order of
  // their declarations.
  FeDriver &driver = *owned;
  uint32_t header = 0;
  std::vector<FeDiagnostic> reports;
  FeDiagnosticSink previousSink;
  // The host's spelling of the path, for the test's own file access; the front end builds it with
  // a backslash, as tempinc\list.cpp.
  const std::string companion = "tempinc/list.cpp";
};

TEST_F(TemplateFiles, CompanionFileNames) {
  // The header's folder is dropped and its extension replaced by cpp, so the result depends on the
  // base name alone.
  EXPECT_EQ(feTempincFileName(driver, "inc\\list.h"), "tempinc\\list.cpp");
  EXPECT_EQ(driver.settings.tempincDir,
            "tempinc"); // the first use stores the directory
  // A directory that already ends in a slash or backslash is used as it is; "out" further down
  // gets a backslash added.
  driver.settings.tempincDir = "out/";
  EXPECT_EQ(feTempincFileName(driver, "inc\\list.h"), "out/list.cpp");
  driver.settings.tempincDir = "out\\";
  // The dot in the folder name a.b must not be taken for the start of the extension.
  EXPECT_EQ(feTempincFileName(driver, "a.b\\list.hpp"), "out\\list.cpp");
  driver.settings.tempincDir = "out";
  EXPECT_EQ(feTempincFileName(driver, "noext"), "out\\noext.cpp");
  // With the setting off there is neither a companion nor an implementation file name, although
  // inc\list.c exists.
  driver.settings.tempinc = false;
  EXPECT_EQ(feTempincFileName(driver, "inc\\list.h"), std::nullopt);
  EXPECT_EQ(feImplementationFileName(driver, "inc\\list.h", nullptr), std::nullopt);
}

TEST_F(TemplateFiles, ImplementationFileNames) {
  // The default: the header with the extension "c", when readable.
  EXPECT_EQ(feImplementationFileName(driver, "inc\\list.h", nullptr), "inc\\list.c");
  EXPECT_EQ(feImplementationFileName(driver, "inc\\other.h", nullptr), std::nullopt);
  // An empty extension gives no answer, even though putting "c" after the dot would name the
  // existing inc\list.c.
  EXPECT_EQ(feImplementationFileName(driver, "inc\\list.", nullptr), std::nullopt);
  EXPECT_EQ(feImplementationFileName(driver, "list", nullptr), std::nullopt);
  // A given name is taken relative to the header's directory unless it is
  // absolute.
  EXPECT_EQ(feImplementationFileName(driver, "inc\\list.h", "impl.cpp"), "inc\\impl.cpp");
  // The detour through sub is folded away in the text; no such folder exists. Nor does impl.cpp,
  // so a given name is returned without the readability test that the default name has to pass.
  EXPECT_EQ(feImplementationFileName(driver, "inc\\list.h", ".\\sub\\..\\impl.cpp"),
            "inc\\impl.cpp");
  EXPECT_EQ(feImplementationFileName(driver, "inc\\list.h", "\\abs\\impl.cpp"), "\\abs\\impl.cpp");
  EXPECT_EQ(feImplementationFileName(driver, "inc\\list.h", "D:\\impl.cpp"), "D:\\impl.cpp");
  // The header has no folder part, so there is nothing to put in front of the given name.
  EXPECT_EQ(feImplementationFileName(driver, "list.h", "impl.cpp"), "impl.cpp");
  // A drive's substitute text stands for the drive.
  feDriveRecord("Q:").substitute = "\\\\server\\share";
  EXPECT_EQ(feCanonicalPath(driver, "Q:\\a\\.\\b.h"), "\\\\server\\share\\a\\b.h");
}

TEST_F(TemplateFiles, FirstRunWritesTheIncludesAndTheInstantiations) {
  run({"int f(int);", "u:void g();", "#pragma define(List<int>)"});
  const std::vector<std::string> lines = linesOf(companion);
  // Seven lines: the source directory, two includes, two declared records, the marker and one
  // undeclared record.
  ASSERT_EQ(lines.size(), 7u) << readAll(companion);
  EXPECT_EQ(lines[0].rfind("/*0000000000*/#pragma sourcedir(\"", 0), 0u) << lines[0];
  // The header's time 900000000 is padded on the left to ten digits.
  EXPECT_EQ(lines[1], include("0900000000", "list.h"));
  // The implementation file gets a stamp of zeros, although the file itself has a time.
  EXPECT_EQ(lines[2], include("0000000000", "list.c"));
  // Newest first, as recorded; the undeclared one after the marker.
  EXPECT_EQ(lines[3], "#pragma define(List<int>)");
  EXPECT_EQ(lines[4], "int f(int);");
  EXPECT_EQ(lines[5], "#pragma undeclared");
  EXPECT_EQ(lines[6], "void g();");
  EXPECT_TRUE(numbers().empty());
  // The lists are emptied.
  EXPECT_EQ(feFileEntry(header)->instantiations, nullptr);
  EXPECT_EQ(feFileEntry(header)->dependencies, nullptr);
}

TEST_F(TemplateFiles, ASecondRunOnUnchangedInputLeavesTheFile) {
  run({"int f(int);", "u:void g();"});
  const std::string first = readAll(companion);
  // A time far in the past: a rewrite would replace it with the present one, so equality below
  // proves that the file was left alone.
  setTime(companion, 1000);
  run({"int f(int);", "u:void g();"});
  EXPECT_EQ(timeOf(companion), 1000);
  EXPECT_EQ(readAll(companion), first);
  // Fewer records than the file lists change nothing either.
  run({"u:void g();"});
  EXPECT_EQ(timeOf(companion), 1000);
  // A new one is added to what the file had.
  run({"long h();"});
  EXPECT_NE(timeOf(companion), 1000);
  const std::vector<std::string> lines = linesOf(companion);
  // Three leading lines, f, h, the marker and g. f and g were not recorded in this run, so they
  // can only have come from the old file.
  ASSERT_EQ(lines.size(), 7u) << readAll(companion);
  EXPECT_EQ(lines[3], "int f(int);");
  EXPECT_EQ(lines[4], "long h();");
  EXPECT_EQ(lines[6], "void g();");
}

TEST_F(TemplateFiles, AGrownStampReplacesTheIncludeLinesPrefix) {
  // Stamps below 1000000000 and the ten-digit ones of today alike.
  for (const auto &[before, after] :
       {std::pair<time_t, time_t>{900000000, 950000000}, {1700000000, 1800000000}}) {
    SCOPED_TRACE(before);
    // Each round needs a companion made with its own first stamp, so the one from the round before
    // is removed.
    std::remove(companion.c_str());
    setTime("inc/list.h", before);
    run({"int f(int);"});
    setTime(companion, 1000);
    setTime("inc/list.h", after);
    run({"int f(int);"});
    EXPECT_NE(timeOf(companion), 1000); // rewritten
    const std::vector<std::string> lines = linesOf(companion);
    // Three leading lines, f and the undeclared marker, which is written even when nothing follows
    // it. A sixth line would mean that the old include line was kept beside the new one.
    ASSERT_EQ(lines.size(), 5u) << readAll(companion);
    // 950000000 has nine digits and gets a leading zero; 1800000000 already has ten.
    EXPECT_EQ(lines[1], include((after < 1000000000 ? "0" : "") + std::to_string(after), "list.h"));
    EXPECT_EQ(lines[2], include("0000000000", "list.c"));
    EXPECT_EQ(lines[3], "int f(int);");
  }
}

TEST_F(TemplateFiles, IncludePathsCompareWithoutCaseOnlyOnDrivesThatSaySo) {
  run({"int f(int);"});
  // The old file names the header in upper case.
  std::vector<std::string> lines = linesOf(companion);
  ASSERT_GE(lines.size(), 2u);
  const std::string exact = lines[1];
  std::string upper = exact;
  // The first 14 characters are the stamp comment, 2 + 10 + 2. The rest is changed to upper case,
  // the word include as well as the path.
  for (size_t i = 14; i < upper.size(); ++i)
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  ASSERT_NE(upper, exact);
  // Writes the first run's lines back with only the header's include line exchanged, so a
  // difference in the outcome comes from that line.
  auto writeOld = [&] {
    std::ofstream out(companion, std::ios::binary);
    for (size_t i = 0; i < lines.size(); ++i)
      out << (i == 1 ? upper : lines[i]) << "\n";
  };
  writeOld();
  setTime(companion, 1000);
  // Set before the run, since the comparison of old and new include lines depends on the drive's
  // kind.
  feDriveRecord(cwd()).kind = kFeDriveUsed; // names on this drive compare without case
  run({"int f(int);"});
  EXPECT_EQ(timeOf(companion), 1000);
  EXPECT_EQ(linesOf(companion)[1], upper);
  // Where names compare exactly the upper-case line is another file: the header's line is added.
  feDriveRecord(cwd()).kind = kFeDriveExact;
  run({"int f(int);"});
  EXPECT_NE(timeOf(companion), 1000);
  lines = linesOf(companion);
  EXPECT_NE(std::find(lines.begin(), lines.end(), exact), lines.end());
}

TEST_F(TemplateFiles, UndeclaredLinesMoveUpWhenRecordedDeclared) {
  run({"u:int f(int);", "void g();"});
  setTime(companion, 1000);
  // f is now recorded without the flag: it moves above the marker. g with the
  // flag stays.
  run({"int f(int);", "u:void g();"});
  EXPECT_NE(timeOf(companion), 1000);
  const std::vector<std::string> lines = linesOf(companion);
  // Three leading lines, g, f and the marker. With f moved up, the undeclared part is empty but
  // its marker stays.
  ASSERT_EQ(lines.size(), 6u) << readAll(companion);
  // g was declared in the old file, and recording it with the flag does not take it down again.
  EXPECT_EQ(lines[3], "void g();");
  EXPECT_EQ(lines[4], "int f(int);");
  EXPECT_EQ(lines[5], "#pragma undeclared");
}

TEST_F(TemplateFiles, DefineOnlyWithMoreThanOneBucket) {
  run({"int f(int);"});
  EXPECT_NE(linesOf(companion).front(), "#pragma defineonly");
  // An old file with several markers keeps none; a count of 2 writes one,
  // first.
  {
    // Appended, so the extra markers stand at the end of the file, where the writer would not put
    // them itself.
    std::ofstream out(companion, std::ios::app);
    out << "#pragma defineonly\n#pragma defineonly\n";
  }
  feFileBucketSetting() = 2;
  startTable();
  // Recorded by hand because run() puts its records in bucket 0, and this case needs buckets 0 and
  // 1.
  feAddInstantiationRecord(header, text("int f(int);"), 0, false);
  feAddInstantiationRecord(header, text("int k(int);"), 1, false);
  feWriteInstantiationFiles(driver);
  const std::vector<std::string> lines = linesOf(companion);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "#pragma defineonly");
  // Counting shows that the two old markers were removed and not merely joined by a third at the
  // front.
  int markers = 0;
  for (const std::string &l : lines)
    markers += l == "#pragma defineonly";
  EXPECT_EQ(markers, 1);
  // Both buckets went to the same file.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "int k(int);"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "int f(int);"), lines.end());
}

TEST_F(TemplateFiles, NoImplementationFileNoCompanionButTheRecordsAreFreed) {
  std::remove("inc/list.c");
  run({"int f(int);"});
  struct _stat st {};
  EXPECT_NE(_stat("tempinc", &st), 0); // not even the directory
  // The records are freed even though nothing was written, so they cannot pile up on a header
  // without an implementation file.
  EXPECT_EQ(feFileEntry(header)->instantiations, nullptr);
  EXPECT_EQ(feFileEntry(header)->dependencies, nullptr);
}

TEST_F(TemplateFiles, ClassRecordsAndNoneForTheMainFile) {
  testing::ScopedIdentTables tables;
  FeClassType cls(identLookup("Box", -1, true));
  cls.classFlags |= 1;
  cls.word = static_cast<uint16_t>(header); // defined in the header: a file dependency
  // A class recorded against entry 0, the main file, leaves no record; the same call with the
  // header's index does.
  feRecordClassInstantiation(0, &cls);
  EXPECT_EQ(feFileEntry(0)->instantiations, nullptr);
  feRecordClassInstantiation(header, &cls);
  const FeInstRecord *r = feFileEntry(header)->instantiations.get();
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->text.get(), "#pragma define(Box)");
  // The stored length leaves out the terminating NUL.
  EXPECT_EQ(r->length, std::strlen("#pragma define(Box)"));
  EXPECT_EQ(r->bucket, 0);
  EXPECT_FALSE(r->undeclared);
  feWriteInstantiationFiles(driver);
  const std::vector<std::string> lines = linesOf(companion);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "#pragma define(Box)"), lines.end());
  // Entry 0 is never given a companion file, even with records.
  std::remove(companion.c_str());
  // Added directly, because feRecordClassInstantiation() makes no record for entry 0; this way the
  // writer itself has to pass over it.
  feAddInstantiationRecord(0, text("int f(int);"), 0, false);
  feWriteInstantiationFiles(driver);
  struct _stat st {};
  EXPECT_NE(_stat(companion.c_str(), &st), 0);
  EXPECT_TRUE(numbers().empty());
}

TEST_F(TemplateFiles, FunctionRecordsNameTheInstantiationAndItsBucket) {
  testing::ScopedIdentTables tables;
  FeType *i = feBuiltinType('i');
  FeFunctionType *type = feNewFunctionType(i);
  // Together with the int result this makes the function int twice(char).
  type->params.push_back(FeParamEntry{feBuiltinType('c')});
  FeFunctionDecl f(identLookup("twice", -1, true), nullptr);
  f.type = type;
  f.flags |= 0x80000000u; // undeclared
  // With more than one bucket the bucket number depends on the name; with the default of 1 it
  // could only be 0.
  feFileBucketSetting() = 7;
  startTable();
  feRecordFunctionInstantiation(0, &f);
  EXPECT_EQ(feFileEntry(0)->instantiations, nullptr);
  feRecordFunctionInstantiation(header, &f);
  const FeInstRecord *r = feFileEntry(header)->instantiations.get();
  ASSERT_NE(r, nullptr);
  const std::string name = f.printName(true);
  EXPECT_EQ(std::string(r->text.get()), "int " + name + ";");
  // The hash is taken over the printed name alone, without the result type and semicolon that the
  // record's text adds.
  EXPECT_EQ(r->bucket, static_cast<int32_t>(feHash(name) % 7));
  EXPECT_TRUE(r->undeclared);
  EXPECT_EQ(r->written, 0);
}

TEST_F(TemplateFiles, LongOldLinesComeBackWhole) {
  // 6 + 5000 + 2 = 5008 characters, so reading the line back in pieces of a smaller fixed size
  // would split it.
  const std::string longLine = "int f(" + std::string(5000, 'x') + ");";
  run({longLine});
  setTime(companion, 1000);
  run({longLine});
  EXPECT_EQ(timeOf(companion), 1000); // the line was found again, not split
  // A new record forces a rewrite, so the long line has to be read from the old file and written
  // out again in one piece.
  run({"int g();"});
  const std::vector<std::string> lines = linesOf(companion);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), longLine), 1);
  for (const std::string &l : lines)
    EXPECT_TRUE(l == longLine || l.size() < 1000) << l.size();
}

TEST_F(TemplateFiles, AFailedWriteLeavesTheOldFile) {
  run({"int f(int);"});
  const std::string first = readAll(companion);
  // The new file cannot be made: a folder stands in its place.
  ASSERT_EQ(mkdir((companion + ".new").c_str(), 0755), 0);
  // The record must be new: with nothing to add the writer would leave the file alone and not try
  // to make the .new file.
  run({"int g();"});
  EXPECT_EQ(readAll(companion), first);
  EXPECT_EQ(numbers(), std::vector<int>{3015});
  // A failed write frees the records too; what is kept is the old file, not the list.
  EXPECT_EQ(feFileEntry(header)->instantiations, nullptr);
}

TEST_F(TemplateFiles, MakeTempincDirAndTimes) {
  // The closing backslash separates names and is not part of the folder's name, which is made.
  driver.settings.tempincDir = "made\\";
  feMakeTempincDir(driver);
  feMakeTempincDir(driver); // an existing one is no error
  struct stat st {};
  ASSERT_EQ(stat("made", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(feFileTime(driver, "inc\\list.h"), 900000000u);
  // A file that cannot be found has time 0, the value that prints as a stamp of zeros.
  EXPECT_EQ(feFileTime(driver, "inc\\absent.h"), 0u);
  // The directory goes in front of relative paths only.
  for (const auto &[path, expected] : std::vector<std::pair<const char *, const char *>>{
           {"a.h", "base:D\\"}, {"\\a.h", "base:"}, {"/a.h", "base:"}, {"C:a.h", "base:"}}) {
    FeStrBuf buffer;
    buffer.assign("base:");
    // Only the directory and a separator are appended, not the path. C:a.h gets nothing although
    // it has no leading slash: a drive letter is enough for the path not to count as relative.
    feAppendDirIfRelative(driver, path, buffer, "D");
    EXPECT_STREQ(buffer.text(), expected) << path;
  }
}

TEST_F(TemplateFiles, HostileOldFilesEndCleanly) {
  run({"int f(int);"});
  // A fixed seed makes the damaged files repeat from run to run with the same C library, so a
  // failing round can be reproduced.
  std::srand(60);
  const std::string good = readAll(companion);
  for (int round = 0; round < 40; ++round) {
    // Starts from the good copy each round, since the run before has rewritten the companion file.
    std::string bytes = good;
    switch (round % 4) {
    case 0: // binary bytes
      for (int i = 0; i < 30; ++i)
        bytes[std::rand() % bytes.size()] = static_cast<char>(std::rand() % 256);
      break;
    case 1: // no final newline, cut anywhere
      // The new size lies between 0 and one less than the old, so at least one byte is lost and
      // the file may become empty.
      bytes.resize(std::rand() % bytes.size());
      break;
    case 2: // over-long lines
      bytes.insert(std::rand() % bytes.size(), std::string(5000 + std::rand() % 3000, '/'));
      break;
    default: // stamp-like prefixes and markers in odd places
      // This covers a stamp of one digit that is not closed, one of eleven digits, a marker among
      // other lines, and a comment opened without an end.
      bytes.insert(std::rand() % bytes.size(), "/*0\n/*99999999999*/\n#pragma undeclared\n/*");
      break;
    }
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // run() reads it.
    std::ofstream(companion, std::ios::binary) << bytes;
    run({"int f(int);", "u:char g();"});
    // The content is left open, since it depends on the damage. The test asks that the run comes
    // back and has emptied the header's record list.
    EXPECT_EQ(feFileEntry(header)->instantiations, nullptr);
  }
}

} // namespace
} // namespace orx::fe
