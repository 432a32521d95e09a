// The driver: its slots, parser, captions and keyword table.
#include "driver/fe_driver.h"
#include "driver/fe_file_services.h"
#include "driver/fe_gen_settings.h"
#include "driver/fe_paths.h"

#include "../front/tests/fakes/fe_test_tables.h"
#include "crtsys.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_keywords.h"
#include "fe/fe_message_text.h"
#include "fe/fe_option_parser.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_option_table.h"
#include "fe/fe_token.h"
#include "pp/pp_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {

// Drives the front end's driver against real files in a temporary directory. Options go into the
// driver's settings and the global lists, feBeginSource carries them into the preprocessor's
// options and starts the source, and the result is read back as text through ppDrainInput or as
// tokens through feTokenFromPp. The fixture makes a new driver on drive x for each test and puts
// the process-wide state back, since the current driver, lists, hooks and drive are shared. Tests
// put lambdas into the hooks to watch messages, include searches and listing lines.
std::string tmp(const std::string &name) {
  // ORX_TEST_TMPDIR has to be set before the tests run, since a std::string cannot be built from
  // the null that getenv returns for a missing variable.
  return std::string(std::getenv("ORX_TEST_TMPDIR")) + "/" + name;
}

std::string writeFile(const std::string &name, const std::string &text) {
  std::string path = tmp(name);
  // The stream is a temporary, so the text is flushed and the file closed before the path is
  // returned. ofstream makes no directories, which is why tests with a subdirectory call mkdir
  // first.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A fresh driver on drive x with defaults everywhere; everything put back
// afterwards.
class FeDriverTest : public ::testing::Test {
protected:
  void SetUp() override {
    disk_ = _SysGetCurrentDisk();
    // Drives count from 1 for a, so 24 is x. Rooted paths without a drive then resolve to x:
    // whatever the current drive was before.
    ASSERT_EQ(_SysSetCurrentDisk(24), 0);
    // INCLUDE adds directories to the search, so a value inherited from the environment would put
    // extra entries into the exact lists compared below.
    unsetenv("INCLUDE");
    feResetDriverHooks();
    driver_ = feCreateDriver();
  }
  void TearDown() override {
    driver_.reset();
    orx::pp::ppTerminate();
    orx::fe::feClearPendingTexts();
    // The hooks may hold lambdas that capture locals of the finished test body by reference, so
    // they must go before anything can call them again.
    feResetDriverHooks();
    feDropTarget();
    _SysSetCurrentDisk(disk_);
    unsetenv("INCLUDE");
  }
  // Copies the paths out, so a test can hold the result of one search while it makes another.
  std::vector<std::string> paths(const char *name, bool quoted) {
    std::vector<std::string> out;
    for (const FeIncludeCandidate &c : feIncludeCandidates(name, std::strlen(name), quoted))
      out.push_back(c.path);
    return out;
  }
  std::string drain() {
    std::string out;
    // The text arrives in pieces as string views, so each is copied into the string at once.
    orx::pp::ppDrainInput([&out](std::string_view t) { out.append(t); });
    return out;
  }
  void setSource(const char *path) {
    driver_->sourcePath = path;
    // The first entry of the include array comes from the source's directory. Writing sourcePath
    // directly does not go through feBeginSource, so the array has to be marked stale by hand.
    feInvalidateIncludeArray();
  }

  unsigned disk_ = 3;
  std::unique_ptr<FeDriver> driver_;
};

TEST_F(FeDriverTest, CreationSlotsAndCurrentDriver) {
  EXPECT_EQ(feCurrentDriver(), driver_.get());
  EXPECT_STREQ(feSlot(*driver_, kFeSlotPrecompiled), "rudurev.uro");
  for (int i = 0; i < kFeSlotPrecompiled; ++i)
    EXPECT_EQ(feSlot(*driver_, i), nullptr) << i;
  EXPECT_EQ(driver_->flags, 0);
  EXPECT_TRUE(driver_->sourcePath.empty());
  EXPECT_EQ(driver_->outputItems, nullptr);
  feSetSlot(*driver_, "further", kFeSlotFurtherName);
  EXPECT_STREQ(feSlot14(*driver_), "further");
  // Setting a slot again replaces its text, and a null empties it.
  feSetSlot(*driver_, "again", kFeSlotFurtherName);
  EXPECT_STREQ(feSlot14(*driver_), "again");
  feSetSlot(*driver_, nullptr, kFeSlotFurtherName);
  EXPECT_EQ(feSlot14(*driver_), nullptr);
  feSetSlot(*driver_, "x", 16); // out of range: nothing
  EXPECT_EQ(feSlot(*driver_, 16), nullptr);

  // Both values differ from the defaults first, so the reset is visible: haltLevel goes from 4
  // back to 12.
  driver_->settings.browseFull = true;
  driver_->settings.haltLevel = 4;
  feDriverResetOptions(*driver_);
  EXPECT_FALSE(driver_->settings.browseFull);
  EXPECT_EQ(driver_->settings.haltLevel, 12);

  // The receiver the driver holds writes the driver's settings and lists.
  ASSERT_NE(driver_->receiverHolder.receiver, nullptr);
  orx::fe::FeOptionArg arg;
  arg.text = "ansi";
  driver_->receiverHolder.receiver->optLanglvl(arg);
  EXPECT_EQ(driver_->settings.languageLevel, orx::fe::kFeLevelAnsi);
  arg.text = "inc1";
  driver_->receiverHolder.receiver->optInclude(arg);
  EXPECT_EQ(feIncludeDirTexts(), std::vector<std::string>{"inc1"});

  // Destroying the driver also unsets the current driver and empties the global lists, so the
  // "inc1" added above is gone.
  driver_.reset();
  EXPECT_EQ(feCurrentDriver(), nullptr);
  EXPECT_TRUE(feIncludeDirTexts().empty());
  driver_ = feCreateDriver();
}

// Checks the chain link by link: the parser points at the driver's own receiver and at the shared
// sub-option table, one table entry invoked by hand changes the settings, and whole words through
// feParseOption do the same.
TEST_F(FeDriverTest, TheDriverInstallsItsParserOverItsReceiverAndTable) {
  EXPECT_EQ(driver_->optionParser.handler, driver_->receiver.get());
  EXPECT_EQ(driver_->optionParser.subOptions, orx::fe::feSubOptionTable());
  // The driver's option table names the options its receiver takes.
  const orx::fe::FeOptionEntry *entry = feDriverOptionTable();
  ASSERT_NE(entry, nullptr);
  // The table ends with an entry whose name is null. The loop stops on the match or on that end
  // mark, and the assert after it tells the two apart.
  while (entry->name && std::string_view(entry->name) != "langlvl")
    ++entry;
  ASSERT_NE(entry->name, nullptr);
  orx::fe::FeOptionArg langlvl;
  langlvl.text = "ansi";
  // Cleared first, so the level seen afterwards can only come from the invoked entry.
  driver_->settings.languageLevel = 0;
  orx::fe::feInvokeOption(*driver_->receiverHolder.receiver, *entry, langlvl);
  EXPECT_EQ(driver_->settings.languageLevel, orx::fe::kFeLevelAnsi);
  // A word through the driver's parser reaches the driver's settings.
  int words = 0;
  orx::fe::feParseOption(driver_->optionParser, "qlonglong", false, false, "", words);
  EXPECT_TRUE(driver_->settings.longlong);
  // A "no" after the q turns the switch off: "qlonglong" set longlong to true and "qnolonglong"
  // sets it back to false.
  orx::fe::feParseOption(driver_->optionParser, "qnolonglong", false, false, "", words);
  EXPECT_FALSE(driver_->settings.longlong);
  orx::fe::feParseOption(driver_->optionParser, "qlibansi", false, false, "", words);
  EXPECT_TRUE(driver_->settings.libansi);
  EXPECT_EQ(words, 0);
}

TEST_F(FeDriverTest, CaptionsComeFromTheSecondMessageSet) {
  // The driver installs the caption source (captions are then kept for the process, so the
  // source itself is asked here).
  orx::fe::FeMessageTextSource source = orx::fe::feSetMessageTextSource(nullptr);
  // The setter returns the source it replaces. Null was installed only to get hold of that source,
  // so it goes back in before anyone needs a caption.
  orx::fe::feSetMessageTextSource(source);
  ASSERT_TRUE(source);
  // 3005 and 3152 exist only in set 2 (number + 797).
  EXPECT_EQ(source(3017), "end of input");
  EXPECT_EQ(source(3016), "end of line");
  EXPECT_EQ(source(3152), "pragma stack");
  EXPECT_EQ(source(3005), "macro name");
}

// The keyword table is shared and follows settings.cplusplus at the start of a source. The list
// and file stay the same, so the setting alone changes the kind of "new" from 0 to 87.
TEST_F(FeDriverTest, BeginSourceSyncsTheKeywordTable) {
  const std::string path = writeFile("kw.c", "new\n");
  orx::fe::FeTokenList list;
  driver_->settings.cplusplus = false;
  feBeginSource(list, path.c_str());
  EXPECT_EQ(orx::fe::feKeywordTable().kindOf("new"), 0);
  driver_->settings.cplusplus = true;
  feBeginSource(list, path.c_str());
  EXPECT_EQ(orx::fe::feKeywordTable().kindOf("new"), 87);
}

TEST_F(FeDriverTest, TokenListReadsThePreprocessorAfterSourceBegin) {
  orx::fe::testing::ScopedIdentTables tables;
  const std::string path = writeFile("list.c", "#define N new\na = N b;\n@ c\n");
  std::vector<int> messages;
  feDriverHooks().diagnostics = [&](const orx::pp::PpDiagnostic &d) {
    messages.push_back(d.ppNumber);
  };
  // Without this the "new" that N expands to would not be a keyword, and the third kind below
  // would not be 87.
  driver_->settings.cplusplus = true;
  orx::fe::FeTokenList list;
  ASSERT_TRUE(feBeginSource(list, path.c_str()));
  ASSERT_NE(list.source, nullptr);
  std::vector<int> kinds;
  std::vector<uint32_t> lines;
  // The end token is recorded before the loop stops, so kinds closes with kFeEndOfInput. Each
  // token is destroyed only after its kind and line have been read.
  for (bool end = false; !end;) {
    orx::fe::FeToken *t = orx::fe::feTokenFromPp(list); // the caller's to link or free
    kinds.push_back(t->kind);
    lines.push_back(t->line);
    end = t->kind == orx::fe::kFeEndOfInput;
    orx::fe::feDestroyToken(t);
  }
  // The stray "@" is dropped with message 37; the macro's "new" is the C++ keyword.
  EXPECT_EQ(kinds, (std::vector<int>{7, 173, 87, 7, 207, 7, orx::fe::kFeEndOfInput}));
  EXPECT_EQ(lines[0], 2u);
  EXPECT_EQ(lines[5], 3u);
  EXPECT_EQ(messages, std::vector<int>{37});
  orx::fe::feFreeTokenList(list);
}

// A null or empty option leaves the output name as the base. An option ending in a backslash,
// slash or colon is a prefix put before the name. Any other option is a file name that replaces
// it, with its extension cut and slashes turned: "d/e/f.obj" gives "d\e\f". The dot in "d.x/noext"
// belongs to the directory, so nothing is cut there. With neither text the base is an empty
// string, not null.
TEST_F(FeDriverTest, OutputBase) {
  struct Case {
    const char *option;
    const char *name;
    const char *base;
  } cases[] = {{nullptr, "a.o", "a.o"},
               {"", "a.o", "a.o"},
               {"out\\", "a.o", "out\\a.o"},
               {"out/", "a.o", "out/a.o"},
               {"x:", "a.o", "x:a.o"},
               {"d/e/f.obj", "a.o", "d\\e\\f"},
               {"d.x/noext", "a.o", "d.x\\noext"},
               {"plain", nullptr, "plain"},
               {nullptr, nullptr, ""}};
  for (const Case &c : cases) {
    feSetSlot(*driver_, c.option, kFeSlotOutputOption);
    feSetSlot(*driver_, c.name, kFeSlotOutputName);
    feMakeOutputBase(*driver_);
    ASSERT_NE(feSlot(*driver_, kFeSlotOutputBase), nullptr);
    EXPECT_STREQ(feSlot(*driver_, kFeSlotOutputBase), c.base) << (c.option ? c.option : "(null)");
  }
}

TEST_F(FeDriverTest, CreateTargetMakesSettingsAndTheSecondVariant) {
  orx::fe::testing::ScopedIdentTables tables;
  // Destroying the settings also removes the target description, so the non-null values below can
  // only come from feCreateTarget.
  feGenSettingsDestroy();
  EXPECT_EQ(feTargetDescription(), nullptr);
  feCreateTarget(*driver_);
  EXPECT_NE(feGenSettings(), nullptr);
  orx::fe::FeTarget *target = feTargetDescription();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->entryNames[1]->spelling(), "WinMain");
  // Before sizeFlag is set to 1, both sizes come back half as large again: 8 gives 12 and 4 gives
  // 6. With the flag set, 4 stays 4 for either value of the second argument.
  EXPECT_EQ(feAdjustSize(8, false), 12u);
  EXPECT_EQ(feAdjustSize(4, true), 6u);
  target->sizeFlag = 1;
  EXPECT_EQ(feAdjustSize(4, true), 4u);
  EXPECT_EQ(feAdjustSize(4, false), 4u);
}

TEST_F(FeDriverTest, PathTableOfTheIncludeSearch) {
  setSource("d:\\src\\a.cpp");
  EXPECT_EQ(paths("foo.h", true).at(0), "d:\\src\\foo.h");
  EXPECT_EQ(feSourceDirectory(), "d:\\src");
  EXPECT_EQ(feSourceBaseName(), "a.cpp");

  feAddIncludeDir("\\inc");
  // Entry 0 is the source's directory and the option directories follow. The rooted "\inc" has no
  // drive, so it takes the current one, x.
  ASSERT_EQ(feIncludeArray().size(), 2u);
  EXPECT_EQ(feIncludeArray()[1], "x:\\inc");

  setSource("a.cpp");
  EXPECT_EQ(feIncludeArray().at(0), ".\\");
  EXPECT_EQ(paths("foo.h", true).at(0), "foo.h"); // ".\" normalised away
  setSource("c:a.cpp");
  // A drive alone gets no separator. "c:" joined with "foo.h" is "c:foo.h", which is relative to
  // the current directory of drive c and differs from "c:\foo.h".
  EXPECT_EQ(feIncludeArray().at(0), "c:");
  EXPECT_EQ(paths("foo.h", true).at(0), "c:foo.h");
  setSource("/src/a.c");
  // The array keeps the slashes as written. They become backslashes only when a candidate is made.
  EXPECT_EQ(feIncludeArray().at(0), "x:/src");
  EXPECT_EQ(paths("foo.h", true).at(0), "x:\\src\\foo.h");
  setSource("c:\\a.cpp");
  EXPECT_EQ(paths("foo.h", true).at(0), "c:\\foo.h");
  EXPECT_EQ(feSourceBaseName(), "a.cpp");
  setSource("noslash");
  EXPECT_EQ(feSourceBaseName(), "noslash");

  // Normalised candidates; a pragma path replaces entry 0.
  feBuildIncludeArray("c:\\a\\b\\..");
  // Entry 0 is now "c:\a\b\..", so the joined path is "c:\a\b\..\c\.\d.h". The ".." cancels b and
  // the "." drops out, which leaves "c:\a\c\d.h".
  EXPECT_EQ(paths("c\\.\\d.h", true).at(0), "c:\\a\\c\\d.h");
}

TEST_F(FeDriverTest, IncludeSearchOrder) {
  setSource("d:\\src\\a.cpp");
  // One text can hold several directories. It is split at semicolons for the search and the empty
  // part in the middle is skipped, so only i1 and i2\sub come out of it.
  feAddIncludeDir("i1;;i2/sub");
  feAddIncludeDir("d:\\i3\\");
  setenv("INCLUDE", "e1;/e2", 1);
  // The environment can change without the driver noticing, so the array must be invalidated for
  // the new INCLUDE to be read. The same holds for the switch set further down.
  feInvalidateIncludeArray();
  EXPECT_EQ(paths("f.h", true),
            (std::vector<std::string>{"d:\\src\\f.h", "i1\\f.h", "i2\\sub\\f.h", "d:\\i3\\f.h",
                                      "e1\\f.h", "x:\\e2\\f.h"}));
  // The angle form leaves out the source's directory and keeps the rest in the same order: option
  // directories as added, then those from INCLUDE.
  EXPECT_EQ(paths("f.h", false), (std::vector<std::string>{"i1\\f.h", "i2\\sub\\f.h", "d:\\i3\\f.h",
                                                           "e1\\f.h", "x:\\e2\\f.h"}));
  for (const FeIncludeCandidate &c : feIncludeCandidates("f.h", 3, true))
    EXPECT_EQ(c.driveKind, 1) << c.path;
  driver_->switches.noIncludeEnv = true;
  feInvalidateIncludeArray();
  EXPECT_EQ(paths("f.h", false),
            (std::vector<std::string>{"i1\\f.h", "i2\\sub\\f.h", "d:\\i3\\f.h"}));
  // A name with a root or a drive is its own single candidate.
  EXPECT_EQ(paths("/abs/f.h", true), (std::vector<std::string>{"\\abs\\f.h"}));
  EXPECT_EQ(paths("e:f.h", false), (std::vector<std::string>{"e:f.h"}));
}

TEST_F(FeDriverTest, CandidatesTrimmed) {
  setSource("d:\\src\\a.cpp");
  EXPECT_EQ(paths(" \t foo.h\t ", true), paths("foo.h", true));
  // A name of blanks and tabs trims to nothing, yet the result is one candidate with an empty path
  // and drive kind 0, not an empty list.
  const std::vector<FeIncludeCandidate> &blank = feIncludeCandidates(" \t ", 3, true);
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_EQ(blank[0].path, "");
  EXPECT_EQ(blank[0].driveKind, 0);
  // The length counts, not a terminator.
  EXPECT_EQ(paths("foo.hxx", true).size(), 1u);
  // Five characters of "foo.hxx" make "foo.h", so a name can be passed from the middle of a longer
  // text.
  EXPECT_EQ(feIncludeCandidates("foo.hxx", 5, true).at(0).path, "d:\\src\\foo.h");
}

TEST_F(FeDriverTest, OneDirectorysCandidateIsJoinedAndNormalised) {
  struct Row {
    const char *dir, *name, *path;
  };
  // The rows cover the joints: a directory that already ends in a separator gets no second one, a
  // bare drive gets none at all, and an empty directory leaves the name as it is.
  const Row rows[] = {
      {"d:\\inc", "a/b.h", "d:\\inc\\a\\b.h"},
      {"d:/inc/", "b.h", "d:\\inc\\b.h"},
      {"c:", "x.h", "c:x.h"},
      {"c:\\a\\b", "..\\c\\.\\d.h", "c:\\a\\c\\d.h"},
      {"", "x.h", "x.h"},
  };
  for (const Row &r : rows) {
    const FeIncludeCandidate c = feIncludeCandidateIn(r.dir, r.name);
    EXPECT_EQ(c.path, r.path) << r.dir << " " << r.name;
    // The expected kind is worked out from the finished path, so both kinds are covered without a
    // column for them in the table.
    EXPECT_EQ(c.driveKind, pathDriveIsKind2(c.path) ? 1 : 0) << r.dir;
  }
}

// Where several listed directories contain the path, the longer one decides. "c:\inc\cpp\y.h" lies
// under both "c:\inc" and "c:\inc\cpp" and follows the second, so it is not C. "c:\other\sub\z.h"
// is the reverse case. A path under no listed directory is not C, and letter case counts, so
// "C:\INC" does not match "c:\inc".
TEST_F(FeDriverTest, CIncludePrefixRule) {
  FeCIncludeLists l;
  l.add("c:\\inc", true);
  l.add("c:\\inc\\cpp", false);
  l.add("c:\\other\\sub", true);
  l.add("c:\\other", false);
  struct Case {
    const char *path;
    bool c;
  } cases[] = {{"c:\\inc\\x.h", true},        {"c:\\inc\\cpp\\y.h", false},
               {"c:\\other\\sub\\z.h", true}, {"c:\\other\\z.h", false},
               {"c:\\elsewhere\\z.h", false}, {"C:\\INC\\x.h", false}};
  for (const Case &c : cases)
    EXPECT_EQ(feIsCInclude(l, c.path), c.c) << c.path;
  // The reference is taken before the directory is added, so this also shows that feAddCIncludeDir
  // writes into the same object that feCIncludeLists returns.
  FeCIncludeLists &lists = feCIncludeLists();
  feAddCIncludeDir("x:\\c", true);
  EXPECT_TRUE(feIsCInclude(lists, "x:\\c\\a.h"));
}

TEST_F(FeDriverTest, BeginSourceCopiesSettings) {
  orx::fe::testing::ScopedIdentTables tables; // the target description interns its names
  std::string src = writeFile("begin.c", "a\n");
  orx::fe::FeSettings &s = driver_->settings;
  orx::fe::FePpOptions &pp = driver_->ppOptions;
  // This one setting drives two preprocessor options, altSpellings and percentDigraph.
  s.digraph = true;
  s.signedChars = true;
  s.languageLevel = orx::fe::kFeLevelAnsi;
  s.p = false;
  s.c = true;
  s.pponly = true;
  s.includeGuards = false;
  orx::fe::FeTokenList list;
  // Starts at the opposite value, so the 1 checked later must have been written by feBeginSource.
  list.pponly = 0;
  ASSERT_TRUE(feBeginSource(list, src.c_str()));
  EXPECT_TRUE(pp.altSpellings);
  EXPECT_TRUE(pp.percentDigraph);
  EXPECT_TRUE(pp.signedChars);
  EXPECT_EQ(pp.tabWidth, 8u);
  EXPECT_EQ(pp.codeSet, "ORX-037");
  EXPECT_FALSE(pp.guardChecking);
  EXPECT_EQ(pp.includeNesting, 256u);
  EXPECT_EQ(pp.lineLimit, 32767u);
  // This option follows the language level: off for ansi here, on for compat in the second source.
  EXPECT_FALSE(pp.redefinitionReplaces);
  // The mask is compared whole, so an extra bit fails as well as a missing one. The second source
  // swaps p and pponly, and the Output and Pponly bits give way to P1 and P2.
  EXPECT_EQ(pp.listing, orx::fe::kPpListPosition | orx::fe::kPpOutput1 | orx::fe::kPpOutput2 |
                            orx::fe::kPpPponly);
  EXPECT_TRUE(pp.c);
  EXPECT_EQ(list.pponly, 1);
  EXPECT_EQ(list.cursor, nullptr);
  EXPECT_EQ(orx::fe::feTokenSerial(), 1u);
  EXPECT_EQ(driver_->sourcePath, src);
  // The preprocessor reads the block: no line directives without the P bits.
  EXPECT_FALSE(orx::pp::ppGetOptions().lineDirectives);
  EXPECT_EQ(drain(), "a\n");

  // Second source: other settings, a tab width already set, a target without
  // code-set name.
  feCreateTarget(*driver_);
  feTargetDescription()->charSetIndicator = 1;
  s.digraph = false;
  s.languageLevel = orx::fe::kFeLevelCompat;
  s.p = true;
  s.pponly = false;
  s.source = true;
  // A width that is already set is kept. The first source had none and got 8.
  pp.tabWidth = 4;
  ASSERT_TRUE(feBeginSource(list, src.c_str()));
  EXPECT_FALSE(pp.altSpellings);
  EXPECT_EQ(pp.tabWidth, 4u);
  EXPECT_EQ(pp.codeSet, "");
  EXPECT_TRUE(pp.redefinitionReplaces);
  EXPECT_EQ(pp.listing, orx::fe::kPpListSource | orx::fe::kPpP1 | orx::fe::kPpP2);
  EXPECT_EQ(list.pponly, 0);
  EXPECT_TRUE(orx::pp::ppGetOptions().lineDirectives);
}

TEST_F(FeDriverTest, BeginSourceDefinesAndPendingTexts) {
  std::string src = writeFile("defs.c", "X Y Z\n");
  feAddDefineText("X=5", false);
  feAddDefineText("Y", false);
  feAddDefineText("Z", false);
  feAddDefineText("Z", true);
  orx::fe::feAddPendingText("first\n");
  orx::fe::feAddPendingText("second\n");
  driver_->settings.p = false;
  orx::fe::FeTokenList list;
  ASSERT_TRUE(feBeginSource(list, src.c_str()));
  // The begin only queues the defines and texts in front of the source. Nothing is expanded until
  // the input is drained.
  std::string out = drain();
  EXPECT_EQ(out.find("first"), 0u) << out;
  EXPECT_LT(out.find("first"), out.find("second")) << out;
  // X has the value 5, Y has no value and becomes 1, and Z is defined and then undefined, so it
  // stays a plain name. That last result needs the texts to be applied in list order.
  EXPECT_NE(out.find("5 1 Z"), std::string::npos) << out;

  // With pponly the pending texts stay out.
  driver_->settings.pponly = true;
  ASSERT_TRUE(feBeginSource(list, src.c_str()));
  out = drain();
  EXPECT_EQ(out.find("first"), std::string::npos) << out;
}

TEST_F(FeDriverTest, BeginSourceOfAMissingFile) {
  std::vector<int> messages;
  feDriverHooks().diagnostics = [&](const orx::pp::PpDiagnostic &d) {
    messages.push_back(d.ppNumber);
  };
  orx::fe::FeTokenList list;
  // A source that cannot be opened gives a false return and one message through the hook, not an
  // exception.
  EXPECT_FALSE(feBeginSource(list, tmp("no_such_file.c").c_str()));
  EXPECT_EQ(messages, std::vector<int>{27});
}

TEST_F(FeDriverTest, IncludesGoThroughTheHook) {
  std::string dir = tmp("hooked");
  mkdir(dir.c_str(), 0755);
  writeFile("hooked/real.h", "from_real\n");
  std::string src = writeFile("hooked/main.c", "#include \"wanted.h\"\n");
  std::vector<std::string> asked;
  feDriverHooks().includeCandidates = [&](const std::string &name, bool quoted) {
    asked.push_back(name + (quoted ? " q" : " a"));
    // Candidates are tried in order. The first names no existing file, so the second is opened,
    // and its drive prefix and backslash still lead to the file on the host.
    return std::vector<FeIncludeCandidate>{{"c:" + dir + "/nothing.h", 1},
                                           {"c:" + dir + "\\real.h", 1}};
  };
  driver_->settings.p = false;
  orx::fe::FeTokenList list;
  ASSERT_TRUE(feBeginSource(list, src.c_str()));
  EXPECT_EQ(drain(), "from_real\n");
  // The hook is asked once per include, not once per candidate, and is told whether the name was
  // quoted.
  EXPECT_EQ(asked, std::vector<std::string>{"wanted.h q"});
}

TEST_F(FeDriverTest, DefaultIncludeSearchThroughTheDriver) {
  std::string dir = tmp("dflt");
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/inc").c_str(), 0755);
  writeFile("dflt/inc/h.h", "in_inc __FILE__\n");
  writeFile("dflt/q.h", "in_src\n");
  std::string src = writeFile("dflt/main.c", "#include <h.h>\n#include \"q.h\"\n");
  feAddIncludeDir((dir + "/inc").c_str());
  driver_->settings.p = false;
  orx::fe::FeTokenList list;
  ASSERT_TRUE(feBeginSource(list, src.c_str()));
  // The added directory starts with a slash, so its candidate takes drive x and backslashes, and
  // __FILE__ gives that candidate path.
  std::string file = "\"x:" + dir + "\\inc\\h.h\"";
  for (char &c : file)
    if (c == '/')
      c = '\\';
  // Inside a string literal each backslash is doubled, so "x:\inc\h.h" is expected as
  // "x:\\inc\\h.h". The outer quotes are already in the text and stay single.
  std::string escaped;
  for (char c : file) {
    escaped += c;
    if (c == '\\')
      escaped += c;
  }
  EXPECT_EQ(drain(), "in_inc " + escaped + "\nin_src\n");
}

TEST_F(FeDriverTest, PredefinedMacroSets) {
  std::string src = writeFile("pre.c", "__ORXCPP__ __HHW_INTEL__ __HHW_PPC__ __HHW_LITTLE_ENDIAN__ "
                                       "__HOS_WIN__ __HOS_KAVOS__\n");
  // An undefined name comes out as itself and a defined one as its value, so each row pins both
  // the macros its function defines and those it leaves alone.
  struct Case {
    void (*define)();
    const char *out;
  } cases[] = {
      {feDefineCompilerMacro, "360 __HHW_INTEL__ __HHW_PPC__ __HHW_LITTLE_ENDIAN__ __HOS_WIN__ "
                              "__HOS_KAVOS__\n"},
      {feDefineWindowsIntelMacros, "360 1 __HHW_PPC__ 1 1 __HOS_KAVOS__\n"},
      {feDefineKavosIntelMacros, "360 1 __HHW_PPC__ 1 __HOS_WIN__ 1\n"},
      {feDefineKavosPpcMacros, "360 __HHW_INTEL__ 1 1 __HOS_WIN__ 1\n"},
  };
  driver_->settings.p = false;
  for (const Case &c : cases) {
    orx::fe::FeTokenList list;
    ASSERT_TRUE(feBeginSource(list, src.c_str()));
    // The macros are defined after the source has begun and before its text is read. Each begin
    // drops the earlier set: the Kavos row still sees __HOS_WIN__ as a plain name, though the row
    // before it defined it.
    c.define();
    EXPECT_EQ(drain(), c.out);
  }
  // Predefined: undefining one reports 102.
  std::vector<int> messages;
  feDriverHooks().diagnostics = [&](const orx::pp::PpDiagnostic &d) {
    messages.push_back(d.ppNumber);
  };
  orx::fe::FeTokenList list;
  ASSERT_TRUE(feBeginSource(list, src.c_str()));
  feDefineCompilerMacro();
  orx::pp::ppUndefine("__ORXCPP__");
  EXPECT_EQ(messages, std::vector<int>{102});
  // Message 102 does not stop the undefine; the macro is gone all the same.
  EXPECT_FALSE(orx::pp::ppIsDefined("__ORXCPP__"));

  // "noinfo" applies a state with every group off, which turns on the switches that stop
  // 101 and 102; the preprocessor obeys them.
  orx::fe::FeOptionArg info;
  info.on = false;
  driver_->receiverHolder.receiver->optInfo(info);
  messages.clear();
  orx::fe::FeTokenList again;
  // The source is begun again after optInfo, so the new switches are in force before the macro is
  // undefined.
  ASSERT_TRUE(feBeginSource(again, src.c_str()));
  feDefineCompilerMacro();
  orx::pp::ppUndefine("__ORXCPP__");
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(orx::pp::ppIsDefined("__ORXCPP__"));
}

TEST_F(FeDriverTest, LanguageLevelAndPragmaGate) {
  driver_->settings.languageLevel = orx::fe::kFeLevelAnsi;
  feSetLanguageLevelFlag(*driver_);
  EXPECT_FALSE(driver_->ppOptions.languageLevel);
  driver_->settings.languageLevel = orx::fe::kFeLevelCompat;
  feSetLanguageLevelFlag(*driver_);
  EXPECT_TRUE(driver_->ppOptions.languageLevel);

  std::vector<int> macroCalls;
  feDriverHooks().setLanguageLevelMacros = [&](int now) { macroCalls.push_back(now); };
  std::vector<int> reports;
  // The old sink is kept and restored at the end, because the lambda refers to a local vector.
  auto old = orx::fe::feSetDiagnosticSink(
      [&](const orx::fe::FeDiagnostic &d) { reports.push_back(d.number); });
  // The gate is closed in this program: nothing happens.
  EXPECT_FALSE(fePragmaGate());
  fePragmaLanglvl(*driver_, "ansi");
  fePragmaPage(*driver_, 0);
  EXPECT_EQ(driver_->settings.languageLevel, orx::fe::kFeLevelCompat);
  EXPECT_TRUE(macroCalls.empty());
  EXPECT_TRUE(reports.empty());
  // A host that opens the gate gets the handlers' work.
  feDriverHooks().pragmaGate = [] { return true; };
  fePragmaLanglvl(*driver_, "ansi");
  EXPECT_EQ(driver_->settings.languageLevel, orx::fe::kFeLevelAnsi);
  // An unknown level name leaves the current level as it was.
  fePragmaLanglvl(*driver_, "bogus");
  EXPECT_EQ(driver_->settings.languageLevel, orx::fe::kFeLevelAnsi);
  fePragmaPage(*driver_, 0);
  fePragmaSkip(*driver_, 255);
  fePragmaListingSize(*driver_, 14);
  // Both lists were still empty when the gate opened, so these counts cover just the five handler
  // calls made since then.
  EXPECT_EQ(macroCalls, (std::vector<int>{1, 1}));
  EXPECT_EQ(reports, (std::vector<int>{3238, 3238, 3238, 3238}));
  feLanguageMacrosNow();
  EXPECT_EQ(macroCalls.size(), 3u);
  orx::fe::feSetDiagnosticSink(old);
}

TEST_F(FeDriverTest, ShowIncludeAndReportOnce) {
  std::vector<std::string> lines;
  feDriverHooks().listingSink = [&](const char *l) {
    lines.emplace_back(l);
    return l;
  };
  feShowInclude("off.h", 0);
  EXPECT_TRUE(lines.empty());
  driver_->switches.showIncludes = true;
  feShowInclude("a.c", 0);
  feShowInclude("b.h", 2);
  feShowInclude("c.h", 1);
  feShowInclude("b.h", 2);
  feShowInclude("d.h", 3);
  // Of the five calls made with the switch on, two leave no line: "c.h" at depth 1, which follows
  // a file at depth 2, and the second "b.h".
  EXPECT_EQ(lines, (std::vector<std::string>{"a.c", "b.h", "d.h"}));

  std::vector<orx::fe::FeDiagnostic> reports;
  auto old =
      orx::fe::feSetDiagnosticSink([&](const orx::fe::FeDiagnostic &d) { reports.push_back(d); });
  feReportOnce(1, 2, 3);
  EXPECT_TRUE(reports.empty());
  driver_->settings.a = true;
  feReportOnce(1, 2, 3);
  feReportOnce(4, 5, 6);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].number, 3340);
  EXPECT_EQ(reports[0].position.line, 2u);
  EXPECT_EQ(reports[0].position.column, 3u);
  orx::fe::feSetDiagnosticSink(old);
}

TEST_F(FeDriverTest, StopsThrowInsteadOfExiting) {
  // The exception carries 12 for all three stop codes, not the code passed in. A code such as 5 is
  // not fatal, and the call simply returns.
  for (int code : {83, 79, 60}) {
    try {
      ppFatalStop(code);
      ADD_FAILURE() << code;
    } catch (const FeFatalStop &stop) {
      EXPECT_EQ(stop.code(), 12);
    }
  }
  EXPECT_NO_THROW(ppFatalStop(5));
  EXPECT_THROW(feExit(0), FeFatalStop);
  try {
    // A failed assertion throws a plain int, not FeFatalStop, so it needs a handler of its own
    // type. ADD_FAILURE catches the case where the call returns.
    feAssertFailed("x", "f.cpp", 1);
    ADD_FAILURE();
  } catch (int v) {
    EXPECT_EQ(v, 0);
  }
}

TEST_F(FeDriverTest, Alloc1M) {
  // Sizes round up to a multiple of 8 and a request for 0 still takes 8. Counted from the block
  // start, a is at 8, b at 16, c at 24 and d at 40, which gives the distances checked below.
  auto *a = static_cast<unsigned char *>(feAlloc1M(1));
  auto *b = static_cast<unsigned char *>(feAlloc1M(0));
  auto *c = static_cast<unsigned char *>(feAlloc1M(9));
  auto *d = static_cast<unsigned char *>(feAlloc1M(3));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 4096,
            8u); // 8 bytes reserved at the block start
  EXPECT_EQ(b - a, 8);
  EXPECT_EQ(c - b, 8);
  EXPECT_EQ(d - c, 16);
  std::memset(a, 1, 8);
  std::memset(c, 3, 16);
  // The pieces on both sides of b have just been filled, so a zero here shows that they do not
  // overlap it and that new memory reads as zero.
  EXPECT_EQ(b[0], 0);
  // The rest of a block too small for a piece is abandoned; the piece starts a
  // new block.
  size_t used = 8 + 8 + 8 + 16 + 8;
  // used is 48, the reserved 8 bytes plus the four pieces. The request is 1048520 bytes and starts
  // at offset 48, so 8 bytes are left, too few for the 16 asked for next.
  auto *big = static_cast<unsigned char *>(feAlloc1M(1048576 - used - 8));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big - a, static_cast<ptrdiff_t>(used - 8));
  auto *next = static_cast<unsigned char *>(feAlloc1M(16));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(next) % 4096, 8u);
  EXPECT_TRUE(next < a || next >= a + 1048576);
  big[1048576 - used - 9] = 7; // the last byte of the first block is ours
  // A block holds 1048576 bytes with 8 reserved, so 1048568 is the largest piece. One byte more
  // gives null, as no block could hold it.
  EXPECT_EQ(feAlloc1M(1048576 - 7), nullptr);
  EXPECT_NE(feAlloc1M(1048576 - 8), nullptr);
  // The blocks do not belong to the driver object passed around here, so they are freed
  // explicitly; every pointer above is dead after this.
  feFreeAll1M();
}

// pop removes the top and returns the value below it, not the one removed: with 5, 7, 9 pushed it
// gives 7 and then 5. When a single value is left, pop returns 0 and keeps that value, so only
// clear empties the stack. An empty stack also pops 0.
TEST_F(FeDriverTest, ByteStack) {
  FeByteStack s;
  EXPECT_EQ(s.pop(), 0);
  s.push(5);
  s.push(7);
  s.push(9);
  EXPECT_EQ(s.top(), 9);
  EXPECT_EQ(s.pop(), 7);
  EXPECT_EQ(s.pop(), 5);
  EXPECT_EQ(s.pop(), 0); // the last value stays
  EXPECT_EQ(s.top(), 5);
  s.clear();
  EXPECT_EQ(s.depth(), 0u);
}

TEST_F(FeDriverTest, FileServices) {
  std::string path = "c:" + tmp("svc.txt");
  FILE *f = feOpen(*driver_, path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The count limits the write: 3 of the 6 characters go out, so with the next call the file holds
  // "abc", a line end and "line2".
  EXPECT_EQ(feWrite(*driver_, "abcdef", 3, f), 3);
  EXPECT_GE(fePuts(*driver_, "\nline2\n", f), 0);
  EXPECT_EQ(feError(*driver_, f), 0);
  EXPECT_EQ(feClose(*driver_, f), 0);
  FeInputRecord r;
  feInputOpen(*driver_, r, path.c_str());
  ASSERT_TRUE(r.opened);
  char buf[16] = {};
  // The read does not stop at a line end or add a terminator. The string compare works because buf
  // was filled with zeros.
  EXPECT_EQ(feInputRead(*driver_, r, 4, buf), 4u);
  EXPECT_STREQ(buf, "abc\n");
  char line[16];
  ASSERT_NE(feReadLine(*driver_, line, sizeof line, r.stream), nullptr);
  EXPECT_STREQ(line, "line2\n");
  // Offset 1 is the "b" of "abc", so the two bytes read next are "bc".
  EXPECT_EQ(feSeek(*driver_, r.stream, 1, SEEK_SET), 0);
  EXPECT_EQ(feRead(*driver_, buf, 1, 2, r.stream), 2u);
  EXPECT_EQ(std::string(buf, 2), "bc");
  feInputDestroy(*driver_, r);
  EXPECT_EQ(feRemove(*driver_, path.c_str()), 0);
  FeInputRecord missing;
  feInputOpen(*driver_, missing, path.c_str());
  EXPECT_TRUE(missing.failed);
  // Reading from a record that failed to open gives 0 bytes, so a caller that skips the failed
  // flag sees an empty file.
  EXPECT_EQ(feInputRead(*driver_, missing, 4, buf), 0u);
  std::optional<std::string> dup;
  feDupText(*driver_, dup, "t");
  EXPECT_EQ(dup, "t");
  feDupText(*driver_, dup, nullptr);
  EXPECT_FALSE(dup.has_value());
  FeTimeOfDay t;
  feTimeOfDay(*driver_, t);
  // The value is counted within one day, 24 * 3600 = 86400 seconds, with the milliseconds kept
  // apart.
  EXPECT_LT(t.seconds, 86400u);
  EXPECT_LT(t.milliseconds, 1000u);
}

// Driver and preprocessor made and dropped again and again: the same output each time, and
// file B after file A as a fresh run gives it.
TEST_F(FeDriverTest, RepeatedRunsAreIndependent) {
  std::string dirA = tmp("runA");
  std::string dirB = tmp("runB");
  mkdir(dirA.c_str(), 0755);
  mkdir(dirB.c_str(), 0755);
  writeFile("runA/h.h", "from_a\n");
  writeFile("runB/h.h", "from_b\n");
  std::string a = writeFile("runA/a.c", "#define M 1\n#include \"h.h\"\nM N\n");
  std::string b = writeFile("runB/b.c", "#include \"h.h\"\nM N\n");
  auto run = [&](const std::string &src, bool defineN) {
    // The old driver must be gone before the new one is made. A plain assignment would create the
    // new one first and then destroy the old, whose end unsets the current driver and clears the
    // shared lists.
    driver_.reset();
    driver_ = feCreateDriver();
    driver_->settings.p = false;
    if (defineN)
      feAddDefineText("N=2", false);
    orx::fe::FeTokenList list;
    EXPECT_TRUE(feBeginSource(list, src.c_str()));
    std::string out = drain();
    // Leaves an allocation behind in each run, so memory from earlier runs is part of what must
    // not affect the output.
    feAlloc1M(100);
    return out;
  };
  // Taken before any run of file A. A macro, define text or include directory left over from A
  // would show in B's output as "from_a" or as "1 2" in place of "M N".
  const std::string freshB = run(b, false);
  EXPECT_EQ(freshB, "from_b\nM N\n");
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(run(a, true), "from_a\n1 2\n") << i;
    ASSERT_EQ(run(b, false), freshB) << i;
  }
}

} // namespace
