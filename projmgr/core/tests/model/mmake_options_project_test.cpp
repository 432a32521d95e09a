// DezoViru options of a project: taken from its stored build options.
#include "project_files.h"
#include "test_support.h"

#include <iph_build_options.hpp>
#include <mmake_options.hpp>

#include <iphmsg.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// "genMakeFile genForce genDepFile prompt display", 0/1/2 each.
std::string switchesOf(const IPHMMakeOptions &o) {
  // The digits are the enum's own values: the expectations below show 0 for off, 1 for on and 2
  // for not given. So "10010" reads makefile on, force off, dependency file off, prompt on,
  // display off. Changing the order of the list changes the meaning of all expected strings.
  std::string text;
  for (IPHCommandOption value : {o.genMakeFile, o.genForce, o.genDepFile, o.prompt, o.display})
    text += static_cast<char>('0' + value);
  return text;
}

// std::string must not be built from a null pointer, so an unset text becomes "(null)" and shows
// up as an ordinary mismatch.
std::string optionsTextOf(const char *text) { return text == nullptr ? "(null)" : text; }

// Copies the C array into a vector so that EXPECT_EQ compares the names by content. With
// actionCount 0 the range is empty and actionNames is not dereferenced.
std::vector<std::string> namesOf(const IPHMMakeOptions &o) {
  return std::vector<std::string>(o.actionNames, o.actionNames + o.actionCount);
}

struct MMakeOptionsProject : ::testing::Test {
  ProjectFixture fixture;
  MMakeOptionsProject() { writeBytes(fixture.dir + "/Mixed/Pay.PXO", ""); }
  IPHProject::Ptr project() const { return IPHProject::find(fixture.project.c_str()); }
  // Writes under "Build normal" at project scope, the entry whose text the manager takes up.
  // Managers built earlier keep their values until get() is called.
  void store(const char *text) const {
    project()->setOptions("Build normal", IPHProject::projectScope, text);
  }
};

TEST_F(MMakeOptionsProject, NothingStoredGivesTheBuildDefaults) {
  IPHMMakeOptionsMgr manager(fixture.project.c_str());
  const IPHMMakeOptions &o = manager.current();
  EXPECT_EQ(switchesOf(o), "10010");
  EXPECT_EQ(optionsTextOf(o.depFileExt), ".DEP");
  EXPECT_EQ(optionsTextOf(o.genScript), "IPHMMGEN.CMD");
  EXPECT_EQ(o.actionCount, 0);
  IString stored;
  manager.save(stored);
  // The saved text spells out the off switches as "/no..." words, and leaves out the .DEP
  // extension while the dependency file is off.
  EXPECT_EQ(stored.str(), "/project \"" + project()->projectFile().str() +
                              "\" /genMakeFile /noGenForce /noGenDepFile /genScript "
                              "\"IPHMMGEN.CMD\" /prompt /noDisplay");
}

TEST_F(MMakeOptionsProject, StoredBuildOptionsTable) {
  const struct {
    const char *stored;
    const char *switches;
    const char *depFileExt, *genScript;
    std::vector<std::string> names;
  } rows[] = {
      // Neither file asked for: the makefile is made anyway.
      {"/noGenMakeFile /noGenDepFile", "10010", ".DEP", "IPHMMGEN.CMD", {}},
      {"/noGenMakeFile /genDepFile \".D\"", "00110", ".D", "IPHMMGEN.CMD", {}},
      {"/genForce /noPrompt /display /genScript \"x.cmd\" /action \"Compile\" /action \"Link\"",
       "11001",
       ".DEP",
       "x.cmd",
       {"Compile", "Link"}},
      // Another tool's options are not read.
      {"", "10010", ".DEP", "IPHMMGEN.CMD", {}},
  };
  // The rows share one project, so each store() has to replace the text of the row before; the
  // last row depends on this, as its empty text must bring the defaults back.
  for (const auto &row : rows) {
    store(row.stored);
    if (*row.stored == '\0')
      project()->setOptions("Rebuild all", IPHProject::projectScope, "/noGenMakeFile /genForce");
    IPHMMakeOptionsMgr manager(fixture.project.c_str());
    const IPHMMakeOptions &o = manager.current();
    EXPECT_EQ(switchesOf(o), row.switches) << row.stored;
    EXPECT_EQ(optionsTextOf(o.depFileExt), row.depFileExt) << row.stored;
    EXPECT_EQ(optionsTextOf(o.genScript), row.genScript) << row.stored;
    EXPECT_EQ(namesOf(o), row.names) << row.stored;
  }
}

// The manager is built before the options are stored, so current() still shows the defaults, and
// get() is what picks up the new text.
TEST_F(MMakeOptionsProject, GetRereadsAndSharesTheManagersTexts) {
  IPHMMakeOptionsMgr manager(fixture.project.c_str());
  EXPECT_EQ(switchesOf(manager.current()), "10010");
  store("/genForce /genDepFile \".X\" /action \"Compile\"");
  const IPHMMakeOptions got = manager.get();
  EXPECT_EQ(switchesOf(got), "11110");
  EXPECT_EQ(optionsTextOf(got.depFileExt), ".X");
  EXPECT_EQ(namesOf(got), std::vector<std::string>{"Compile"});
  // Both sides are pointers, so these two checks compare addresses: the returned record is a copy,
  // but its texts and name array are the manager's own.
  EXPECT_EQ(got.depFileExt, manager.current().depFileExt);
  EXPECT_EQ(got.actionNames, manager.current().actionNames);
}

// With both a project and a record, the record's values win and are not filled up from the
// project: "/genForce" is stored, yet genForce stays 2.
TEST_F(MMakeOptionsProject, ProjectWithAGivenRecordKeepsTheRecord) {
  store("/genForce /genScript \"stored.cmd\"");
  IPHMMakeOptions given = IPHMMakeOptionsMgr::null();
  given.genDepFile = IPHOptionOn;
  char script[] = "given.cmd";
  given.genScript = script;
  IPHMMakeOptionsMgr manager(fixture.project.c_str(), given);
  EXPECT_EQ(switchesOf(manager.current()), "22122");
  EXPECT_EQ(optionsTextOf(manager.current().genScript), "given.cmd");
  // A different address with the same text: the manager holds its own copy of the script name.
  EXPECT_NE(manager.current().genScript, script);
  IString stored;
  manager.save(stored);
  // A switch that is not given is saved like one that is off, so "22122" yields four "/no..."
  // words and only /genDepFile positive.
  EXPECT_EQ(stored.str(), "/project \"" + project()->projectFile().str() +
                              "\" /noGenMakeFile /noGenForce /genDepFile /genScript "
                              "\"given.cmd\" /noPrompt /noDisplay");
  // get() replaces the record by the project's options.
  manager.get();
  // genForce now comes from the stored text, genDepFile falls back to off although the record had
  // it on, and the rest are defaults.
  EXPECT_EQ(switchesOf(manager.current()), "11010");
  EXPECT_EQ(optionsTextOf(manager.current().genScript), "stored.cmd");
}

TEST_F(MMakeOptionsProject, WithoutProjectGetGivesTheDefaults) {
  store("/genForce");
  IPHMMakeOptions given = IPHMMakeOptionsMgr::null();
  given.genForce = IPHOptionOn;
  IPHMMakeOptionsMgr manager(given);
  EXPECT_EQ(switchesOf(manager.current()), "21222");
  const IPHMMakeOptions got = manager.get();
  EXPECT_EQ(switchesOf(got), "10010");
  EXPECT_EQ(optionsTextOf(got.genScript), "IPHMMGEN.CMD");
  // The script name equals the default by content but sits at another address, so the result does
  // not point into the defaults.
  EXPECT_NE(got.genScript, manager.defaults().genScript);
  // Filled beforehand to prove that save() empties the string when there is no project, rather
  // than leaving it untouched.
  IString stored = "left";
  manager.save(stored);
  EXPECT_EQ(stored.str(), "");
}

// The project is looked up in the constructor in both forms, so a given record does not spare a
// missing project the error.
TEST_F(MMakeOptionsProject, MissingProjectRaises) {
  const std::string missing = fixture.dir + "/none.pxp";
  for (bool withRecord : {false, true})
    EXPECT_EQ(exceptionText([&] {
                if (withRecord)
                  IPHMMakeOptionsMgr(missing.c_str(), IPHMMakeOptionsMgr::null());
                else
                  IPHMMakeOptionsMgr{IString(missing.c_str())};
              }),
              "IPHError: " + IPHMessageText(16414, missing.c_str()).str())
        << withRecord;
}

// A fake DezoViru program first on PATH: it logs its arguments and ends
// with CODE.
struct FakeDezoViru {
  // oldPath is initialised before the constructor body changes PATH, so it holds the original
  // value. PATH must be set, since getenv would otherwise return null.
  std::string bin, log, oldPath = std::getenv("PATH");
  explicit FakeDezoViru(const std::string &dir) : bin(dir + "/bin"), log(dir + "/dezoviru.log") {
    std::filesystem::create_directories(bin);
    ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  }
  // The environment belongs to the whole process, so PATH is put back for the tests that follow.
  ~FakeDezoViru() { ::setenv("PATH", oldPath.c_str(), 1); }
  // Call this before each run: the constructor creates only the directory, and removing the log
  // here makes ran() report just the runs since the last call.
  void ends(int code) const {
    const std::string program = bin + "/orxwmak1";
    writeBytes(program,
               "#!/bin/sh\necho \"$*\" >> " + log + "\nexit " + std::to_string(code) + "\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::remove(log);
  }
  bool ran() const { return std::filesystem::exists(log); }
};

// Only a definite off for both files suppresses the run. A switch that is not given counts as
// asked for, so 2 with 0 runs the program while 0 with 0 does not.
TEST_F(MMakeOptionsProject, DezoViruRunsWhenAFileIsAskedFor) {
  FakeDezoViru fake(fixture.dir);
  const struct {
    IPHCommandOption genMakeFile, genDepFile;
    bool runs;
  } rows[] = {
      {IPHOptionOff, IPHOptionOff, false},     {IPHOptionOn, IPHOptionOff, true},
      {IPHOptionOff, IPHOptionOn, true},       {IPHOptionNotGiven, IPHOptionOff, true},
      {IPHOptionOff, IPHOptionNotGiven, true},
  };
  for (const auto &row : rows) {
    fake.ends(0);
    IPHMMakeOptions given = IPHMMakeOptionsMgr::null();
    given.genMakeFile = row.genMakeFile;
    given.genDepFile = row.genDepFile;
    IPHMMakeOptionsMgr manager(given);
    // The second argument 0 waits for the program to end, so the log is complete when ran() looks
    // for it.
    manager.dezoviru(fixture.project.c_str(), 0);
    EXPECT_EQ(fake.ran(), row.runs) << row.genMakeFile << row.genDepFile;
  }
  // The program gets the command line for the project.
  fake.ends(0);
  IPHMMakeOptionsMgr manager(fixture.project.c_str());
  manager.dezoviru(fixture.project.c_str(), 0);
  // The script logs "$*", which joins the arguments with blanks after the shell has removed
  // quotes, so none appear here, unlike in the text from save().
  EXPECT_EQ(readBytes(fake.log), "/project " + std::string(fixture.project) +
                                     " /genMakeFile /noGenForce /noGenDepFile /genScript "
                                     "IPHMMGEN.CMD /prompt /noDisplay\n");
}

TEST_F(MMakeOptionsProject, DezoViruFailuresRaise17393) {
  FakeDezoViru fake(fixture.dir);
  IPHMMakeOptionsMgr manager(fixture.project.c_str());
  fake.ends(2);
  // The exit code 2 reaches the message as its text "2".
  EXPECT_EQ(exceptionText([&] { manager.dezoviru(fixture.project.c_str(), 0); }),
            "IAccessError: " + IPHMessageText(17393, "2").str());
  // Not waited for: the exit code is not seen.
  fake.ends(2);
  EXPECT_EQ(exceptionText([&] { manager.dezoviru(fixture.project.c_str(), 1); }), "no exception");
  // A failure to run it counts as the error's id.
  const std::string missing = fixture.dir + "/none.pxp";
  // The expected code is obtained by provoking the same lookup error directly, so the test does
  // not depend on a fixed number. If the id is 0, 31 is expected instead.
  unsigned long id = 0;
  try {
    IPHProject::find(missing.c_str());
  } catch (const IException &error) {
    id = error.errorId();
  }
  const std::string code = std::to_string(id != 0 ? id : 31);
  // The manager itself was built on an existing project; only the name passed to dezoviru() is
  // missing, and the error arrives as an IAccessError, not as the lookup's own exception.
  EXPECT_EQ(exceptionText([&] { manager.dezoviru(missing.c_str(), 0); }),
            "IAccessError: " + IPHMessageText(17393, code.c_str()).str());
}

} // namespace
