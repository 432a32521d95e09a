// Program locations on the fake toolkit: names looked up from the numbers,
// numbers looked up again from the names, the toolkit's 12-byte form and
// the saved form.
#include "bindings/program_location.hpp"
#include "profile/profile_record.hpp"
#include "sui_fixture.hpp"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// AT's saved form, written through FILE.
std::vector<unsigned char> savedForm(const ProgramLocation &at, const std::filesystem::path &file) {
  {
    // The inner block destroys the stream before the file is read, so that buffered output has
    // reached it.
    ProfileOutputStream out(file.string());
    writeProfileLocation(out, at);
  }
  return fileBytes(file);
}

// Each test gets a connected control on the fake toolkit. Answers are scripted as text, and the
// calls the code makes are logged and can be counted by their beginning.
class Locations : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
  }
  void TearDown() override {
    // This holds for each test of the fixture: a location that cannot be resolved is reported
    // through its valid field alone, never by a message box.
    EXPECT_TRUE(boxes().empty()) << "no message, no fatal report";
    ControlTest::TearDown();
  }
  // A new session on a toolkit with nothing scripted: the old one is closed
  // while the toolkit still knows its messages.
  void newSession() {
    // The order matters. The control goes first and its messages are drained while the toolkit
    // still has its state; only then are scripts and the call log wiped and a fresh session
    // connected.
    control_.reset();
    drain();
    tkfake::reset();
    make({});
    connect();
  }
  // Gives the logged calls themselves, in the order made, where a test needs their arguments as
  // well as their number.
  static std::vector<std::string> callsStartingWith(const std::string &prefix) {
    std::vector<std::string> out;
    for (const auto &line : tkfake::calls())
      if (line.rfind(prefix, 0) == 0)
        out.push_back(line);
    return out;
  }
};

TEST_F(Locations, BuiltFromNumbersTakesTheNamesFromTheBindings) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mod_get_part_module 0 7\n"
                                 "answer dbs_mod_get_module_designation 0 \"PROG.EXE\"\n"
                                 "answer dbs_part_name_from_id 0 \"main.c\"\n"
                                 "answer dbs_view_get_filename 0 \"main.c\" \"/src/main.c\"\n"
                                 "answer dbs_entry_get_name 0 \"add(int, int)\"\n"
                                 "answer dbs_entry_get_base_name 0 \"add\"\n"));
  const ProgramLocation at(control_->services(), 1, 5, 2, 3, 40, 66);
  EXPECT_EQ(at.valid, 1);
  EXPECT_EQ(at.moduleId, 7);
  EXPECT_EQ(at.moduleName, "PROG.EXE");
  EXPECT_EQ(at.partName, "main.c");
  EXPECT_EQ(at.fileName, "main.c") << "the path is not kept";
  EXPECT_EQ(at.entryName, "add(int, int)");
  EXPECT_EQ(at.entryBaseName, "add");
  EXPECT_EQ(at.contextWord, 1);
  EXPECT_EQ(at.partId, 5);
  EXPECT_EQ(at.viewNumber, 2);
  EXPECT_EQ(at.sourceFileIndex, 3);
  EXPECT_EQ(at.lineNumber, 40);
  EXPECT_EQ(at.entryId, 66);
  EXPECT_EQ(callCount("dbs_mod_get_part_module(handle=0, part=5"), 1u);
  EXPECT_EQ(callCount("dbs_mod_get_module_designation(handle=0, module=7"), 1u);
  // The toolkit answers with a short name and a path; the location keeps the short one.
  EXPECT_EQ(callCount("dbs_view_get_filename(handle=0, part=5, file=3, view=2"), 1u);
  EXPECT_EQ(callCount("dba_entry_get_part_entrys(handle=0, token=46, part=5"), 1u)
      << "the part's entries are fetched before their names are asked";
  EXPECT_EQ(callCount("dbs_entry_get_name(handle=0, entry=66"), 1u);
  EXPECT_EQ(callCount("dbs_entry_get_base_name(handle=0, entry=66"), 1u);
}

TEST_F(Locations, BuiltFromNumbersWithoutAnEntryAsksNoEntry) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mod_get_part_module 0 7\n"
                                 "answer dbs_mod_get_module_designation 0 \"PROG.EXE\"\n"
                                 "answer dbs_part_name_from_id 0 \"main.c\"\n"
                                 "answer dbs_view_get_filename 0 \"main.c\" \"/src/main.c\"\n"));
  // Entry 0 stands for no entry. Both entry names stay empty, and the part's entries are not even
  // fetched.
  const ProgramLocation at(control_->services(), 0, 5, 1, 0, 12, 0);
  EXPECT_EQ(at.entryName, "");
  EXPECT_EQ(at.entryBaseName, "");
  EXPECT_EQ(callCount("dba_entry_get_part_entrys"), 0u);
  EXPECT_EQ(callCount("dbs_entry_"), 0u);
}

TEST_F(Locations, BuiltFromNamesHoldsNoNumbersUntilResolved) {
  const size_t before = tkfake::calls().size();
  // The last argument is the pointer to the services. With null the constructor only stores the
  // names, the view and the line; with a pointer, as in later tests, it resolves at once.
  const ProgramLocation at(1, "PROG.EXE", "main.c", 2, "main.c", 40, "add", "add(int, int)", 0);
  EXPECT_EQ(at.valid, 0);
  EXPECT_EQ(at.moduleId, 0);
  EXPECT_EQ(at.partId, 0);
  EXPECT_EQ(at.sourceFileIndex, 0);
  EXPECT_EQ(at.entryId, 0);
  EXPECT_EQ(at.viewNumber, 2);
  EXPECT_EQ(at.lineNumber, 40);
  EXPECT_EQ(tkfake::calls().size(), before) << "nothing is asked";
}

// One resolve: the script of the session it runs in and what it gives.
struct ResolveCase {
  // Shown by SCOPED_TRACE when a row fails.
  const char *name;
  std::string script;
  std::string entryBase, entry;
  // The numbers are compared only in rows where valid is 1. For a failed resolve, the test checks
  // valid and the kept names, not what the numbers hold.
  int valid, partId, fileIndex, entryId;
};

std::string moduleAndPart(int moduleRc, int partRc) {
  // The arguments are the return codes of the two lookups. With 0 they succeed and give module 9
  // and part 4; any other code makes that lookup fail.
  return "answer dbs_mod_get_module_from_designation " + std::to_string(moduleRc) + " 9\n" +
         "answer dbs_mod_part_id_from_name " + std::to_string(partRc) + " 4\n";
}
std::string files(const std::vector<std::string> &names) {
  // The number of files is a standing answer, while the names are used up one per call. So a
  // name's position in the list is its file index: {"a.c", "main.c"} answers index 0 with a.c and
  // index 1 with main.c.
  std::string script = "answer dbs_view_is_verified 0 1\n"
                       "answer dbs_view_query_src_file_indices 0 " +
                       std::to_string(names.size()) + "\n";
  for (const std::string &n : names)
    script += "once dbs_view_get_filename 0 \"" + n + "\" \"/p/" + n + "\"\n";
  return script;
}
std::string entries(const std::vector<std::vector<std::string>> &list, int held = 1) {
  // Each inner list is an id, an entry name and a base name, all as text. With held 0 the toolkit
  // says that it does not have the part's entries yet.
  std::string script = "answer dbs_entry_verify_part_get_entrys 0 " + std::to_string(held) + "\n";
  for (const auto &e : list)
    script += "once dbs_entry_get_next_part_entry 0 " + e[0] + "\nonce dbs_entry_get_name 0 \"" +
              e[1] + "\"\nonce dbs_entry_get_base_name 0 \"" + e[2] + "\"\n";
  // An entry id of 0 ends the walk, so a search without a match stops here.
  return script + "once dbs_entry_get_next_part_entry 0 0\n";
}

TEST_F(Locations, ResolveFindsTheNumbersOfTheCurrentSession) {
  // Rows without an entry name script no entry answers, and rows that fail at the module or part
  // script no files. Going on too far would therefore ask something unscripted, which the last
  // check of the loop catches.
  const ResolveCase cases[] = {
      {"no entry: valid once the file is found", moduleAndPart(0, 0) + files({"a.c", "main.c"}), "",
       "", 1, 4, 1, 0},
      {"an entry base name alone counts as no entry", moduleAndPart(0, 0) + files({"main.c"}),
       "add", "", 1, 4, 0, 0},
      {"the file is no longer among the view's files", moduleAndPart(0, 0) + files({"a.c", "b.c"}),
       "", "", 0, 4, 0, 0},
      {"a view without files", moduleAndPart(0, 0) + files({}), "", "", 0, 4, 0, 0},
      {"two files of one name: the lower index",
       moduleAndPart(0, 0) + files({"x.c", "main.c", "main.c"}), "", "", 1, 4, 1, 0},
      {"the module is gone", moduleAndPart(5, 0), "", "", 0, 0, 0, 0},
      {"the part is gone", moduleAndPart(0, 3), "", "", 0, 0, 0, 0},
      {"the entry of that name and base name",
       moduleAndPart(0, 0) + files({"main.c"}) +
           entries({{"21", "add(long)", "add"}, {"22", "add(int)", "add"}}),
       "add", "add(int)", 1, 4, 0, 22},
      {"names compare case and all",
       moduleAndPart(0, 0) + files({"main.c"}) +
           entries({{"21", "ADD(int)", "add"}, {"22", "add(int)", "ad"}}),
       "add", "add(int)", 0, 4, 0, 0},
  };
  for (const ResolveCase &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh session drops the one-time answers a row left unused. Without it the next row could
    // read file names or entries of the one before.
    newSession();
    ASSERT_TRUE(tkfake::loadScript(c.script));
    ProgramLocation at(1, "PROG.EXE", "main.c", 2, "main.c", 40, c.entryBase, c.entry,
                       &control_->services());
    EXPECT_EQ(at.valid, c.valid);
    if (c.valid == 1) {
      EXPECT_EQ(at.moduleId, 9);
      EXPECT_EQ(at.partId, c.partId);
      EXPECT_EQ(at.sourceFileIndex, c.fileIndex);
      EXPECT_EQ(at.entryId, c.entryId);
    }
    EXPECT_EQ(at.moduleName, "PROG.EXE") << "the names stay";
    EXPECT_EQ(at.fileName, "main.c");
    EXPECT_EQ(at.entryName, c.entry);
    EXPECT_EQ(at.viewNumber, 2);
    EXPECT_EQ(at.lineNumber, 40);
    // Resolving must ask nothing beyond what the row's script answers.
    EXPECT_EQ(tkfake::unscriptedCount(), 0u);
  }
}

TEST_F(Locations, ResolveAsksByTheNamesAndStopsAtTheFirstFailure) {
  ASSERT_TRUE(tkfake::loadScript(moduleAndPart(0, 3)));
  ProgramLocation at(1, "PROG.EXE", "main.c", 2, "main.c", 40, "", "", 0);
  // Resolving by hand after building without services takes the same steps as the constructor does
  // with them.
  at.resolve(control_->services());
  EXPECT_EQ(callCount("dbs_mod_get_module_from_designation(handle=0, name=\"PROG.EXE\""), 1u);
  // Module 9, the answer to the first question, is passed on in the second. Its return code 3 then
  // ends the resolve.
  EXPECT_EQ(callCount("dbs_mod_part_id_from_name(handle=0, module=9, name=\"main.c\""), 1u);
  EXPECT_EQ(callCount("dbs_view_"), 0u) << "no view is asked once the part is not found";
}

TEST_F(Locations, ResolveFetchesEntriesTheToolkitDoesNotHold) {
  // The held flag is 0 here, so the entries of part 4 have to be fetched before the walk can find
  // entry 30.
  ASSERT_TRUE(tkfake::loadScript(moduleAndPart(0, 0) + files({"main.c"}) +
                                 entries({{"30", "f()", "f"}}, 0)));
  ProgramLocation at(1, "PROG.EXE", "main.c", 2, "main.c", 40, "f", "f()", &control_->services());
  EXPECT_EQ(at.valid, 1);
  EXPECT_EQ(at.entryId, 30);
  EXPECT_EQ(callCount("dba_entry_get_part_entrys(handle=0, token=46, part=4"), 1u);
  // The script also holds a closing 0, but the match comes on the first step and the walk does not
  // ask again. It starts from entry 0.
  const auto walk = callsStartingWith("dbs_entry_get_next_part_entry");
  ASSERT_EQ(walk.size(), 1u) << "the walk stops at the match";
  EXPECT_NE(walk[0].find("entry=0"), std::string::npos) << walk[0];
}

TEST_F(Locations, ResolvingAgainInANewSessionReplacesTheNumbers) {
  ASSERT_TRUE(tkfake::loadScript(moduleAndPart(0, 0) + files({"main.c"})));
  ProgramLocation at(1, "PROG.EXE", "main.c", 2, "main.c", 40, "", "", &control_->services());
  ASSERT_EQ(at.valid, 1);
  newSession();
  // The new session knows only other.c. The location was valid before, so resolve() has to lower
  // the flag itself and must not leave the old result standing.
  ASSERT_TRUE(tkfake::loadScript(moduleAndPart(0, 0) + files({"other.c"})));
  at.resolve(control_->services());
  EXPECT_EQ(at.valid, 0) << "a failed resolve leaves the location invalid";
}

TEST_F(Locations, TheToolkitRecordIsPackedInTwelveBytes) {
  // The values are built from differing bytes, so a swapped field or a wrong byte order shows up
  // in the comparison.
  ProgramLocation at(77, "M", "P", 0x0203, "F", 0, "", "", 0);
  at.partId = 0x0102;
  at.sourceFileIndex = 0x0a0b0c0d;
  at.lineNumber = 0x11223344;
  at.entryId = 555;
  ToolkitLocationRecord record;
  int32_t word = 0, entry = 0;
  // The context word and the entry id have no place in the twelve bytes and come back through the
  // two references instead.
  at.toolkitLocation(record, word, entry);
  unsigned char bytes[12];
  std::memcpy(bytes, &record, sizeof bytes);
  const unsigned char expected[12] = {0x02, 0x01, 0x0d, 0x0c, 0x0b, 0x0a,
                                      0x03, 0x02, 0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
  EXPECT_EQ(word, 77);
  EXPECT_EQ(entry, 555);
  // The same bytes seen through the toolkit's own type, whose field names differ from what the
  // location puts there: line takes the file index and word takes the line number.
  const tk_location tk = at.toToolkit();
  EXPECT_EQ(tk.part, 0x0102);
  EXPECT_EQ(tk.line, 0x0a0b0c0du) << "the toolkit's line word holds the file index";
  EXPECT_EQ(tk.view, 0x0203);
  EXPECT_EQ(tk.word, 0x11223344u);
}

TEST_F(Locations, TheSavedFormHoldsTheNamesInItsOrder) {
  const ProgramLocation at(1, "MOD", "pa", 3, "f.c", 258, "g", "g(x)", 0);
  const auto file = testPath("location");
  const auto bytes = savedForm(at, file);
  const std::vector<unsigned char> expected = {1, 0, 0, 0,                      // context word
                                               3, 0, 0, 0, 'M', 'O', 'D',       // module
                                               2, 0, 0, 0, 'p', 'a',            // part
                                               3, 0,                            // view
                                               3, 0, 0, 0, 'f', '.', 'c',       // file
                                               2, 1, 0, 0,                      // line
                                               1, 0, 0, 0, 'g',                 // entry base name
                                               4, 0, 0, 0, 'g', '(', 'x', ')'}; // entry name
  EXPECT_EQ(bytes, expected);

  ProgramLocation back;
  {
    ProfileInputStream in(file.string());
    readProfileLocation(in, back);
    EXPECT_TRUE(in.good());
    // Nothing may be left over: in a larger profile, a reader that stopped early or late would
    // misread whatever follows the location.
    EXPECT_EQ(in.bytesLeft(), 0u);
  }
  EXPECT_EQ(back, at) << "the numbers are not saved and stay 0";
  // Writing the location that was read must give the same bytes, so repeated saving changes
  // nothing.
  EXPECT_EQ(savedForm(back, testPath("again")), bytes) << "read and written again";
  std::filesystem::remove(file);
  std::filesystem::remove(testPath("again"));
}

TEST_F(Locations, ACopyHoldsEveryFieldAndOutlivesItsSource) {
  auto source = std::make_unique<ProgramLocation>(1, "M", "P", 2, "F", 3, "b", "e", nullptr);
  // The numbers 4 to 7 differ from each other and from the 1, 2 and 3 given above, so a copy that
  // mixes up two of these fields would not compare equal.
  source->valid = 1;
  source->moduleId = 4;
  source->partId = 5;
  source->sourceFileIndex = 6;
  source->entryId = 7;
  const ProgramLocation copy(*source);
  EXPECT_EQ(copy, *source);
  ProgramLocation assigned;
  assigned = *source;
  // The source is freed before the last comparison, so both copies must own their texts and not
  // refer to those of the source.
  source.reset();
  EXPECT_EQ(assigned, copy);
  EXPECT_EQ(copy.entryId, 7);
}

} // namespace
