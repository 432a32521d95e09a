// Build options: the build program's command line, the stored form, the
// defaults, BuildKenning, completion and deep copies.
#include "project_files.h"
#include "test_support.h"

#include <iph_build_options.hpp>
#include <iphtrwreg.hpp>

#include <iphmsg.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

// The ten switches as one text "useParent passOptions genMake genForce
// genDep buildSub lock check prompt display", 0/1/2 each.
std::string switchesOf(const IPHBuildOptions &o) {
  // The enumerators serve as digits: off is 0, on is 1, not given is 2. A test can so compare all
  // ten switches in one string, where a wrong digit's place names the switch.
  std::string text;
  for (IPHCommandOption value :
       {o.useParentOptions, o.passOptionsToSubprojects, o.genMakeFile, o.genForce, o.genDepFile,
        o.buildSubprojects, o.lockProjects, o.checkTargets, o.prompt, o.display})
    text += static_cast<char>('0' + value);
  return text;
}

// A null text gets a form of its own, so it cannot be taken for an empty one and is never handed
// to std::string.
std::string textOf(const char *text) { return text == nullptr ? "(null)" : text; }

std::vector<std::string> actionsOf(const IPHBuildOptions &o) {
  return std::vector<std::string>(o.actions, o.actions + o.actionCount);
}

// A parsed record that frees itself.
struct Parsed {
  IString project, tool;
  IPHBuildOptions options = IPHBuildOptionsMgr::null();
  IPH_BOOLEAN help = 0;
  explicit Parsed(const IString &command) {
    IPHBuildOptionsMgr::parseOptions(command, project, tool, options, help);
  }
  ~Parsed() { IPHBuildOptionsMgr::freeOptions(options); }
};

// The message text a parse of COMMAND raises, or "parsed".
std::string parseError(const char *command) {
  try {
    Parsed parsed(command);
  } catch (const IException &error) {
    return error.text();
  }
  return "parsed";
}

// Words may be shortened and written in any case, and a "no" after the slash switches off. "/pa
// /noUse" sets the second digit to 1 and the first to 0, giving "0122222222". The parameter of
// /genDepFile is optional: in the sixth row the next word begins with a slash, so it is read as a
// switch and the extension stays null.
TEST(BuildOptions, CommandLineWords) {
  const struct {
    const char *command;
    const char *switches; // after the parse
    const char *depFileExtension;
    const char *makeCommand;
  } rows[] = {
      {"/LOCKP", "2222221222", nullptr, nullptr},
      {"/nolockp", "2222220222", nullptr, nullptr},
      {"/l", "2222221222", nullptr, nullptr},
      {"/pa /noUse", "0122222222", nullptr, nullptr},
      {"/genDepFile .D", "2222122222", ".D", nullptr},
      {"/genDepFile /make \"make -f x\"", "2222122222", nullptr, "make -f x"},
      {"/genDepFile", "2222122222", nullptr, nullptr},
      {"/genM /genF /b /ch /di", "2211212121", nullptr, nullptr},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.command);
    Parsed parsed(row.command);
    EXPECT_EQ(switchesOf(parsed.options), row.switches);
    EXPECT_EQ(textOf(parsed.options.depFileExtension), textOf(row.depFileExtension));
    EXPECT_EQ(textOf(parsed.options.makeCommand), textOf(row.makeCommand));
    EXPECT_EQ(parsed.help, 0);
  }
}

// "/pro" is refused because it begins both /project and /prompt. Giving a switch twice is an error
// even when both agree, and the message then has the full word: "/l /l" reports "/lockProjects".
// /make requires a parameter, and a word that begins with a slash does not count as one.
TEST(BuildOptions, CommandLineErrors) {
  const struct {
    const char *command;
    unsigned long message;
    const char *insert;
  } rows[] = {
      {"/pro x.pxp", 10010, "/pro"},
      {"/lockProjects /noLockProjects", 10011, "/lockProjects"},
      {"/l /l", 10011, "/lockProjects"},
      {"/make", 10012, "/make"},
      {"/make /l", 10012, "/make"},
      {"/toolName a /toolName b", 10013, "/toolName"},
      {"build", 10010, "build"},
      // The off form takes no parameter: ".D" is an unknown word.
      {"/noGenDe .D /prompt", 10010, ".D"},
  };
  for (const auto &row : rows)
    EXPECT_EQ(parseError(row.command), IPHMessageText(row.message, row.insert).str())
        << row.command;
}

TEST(BuildOptions, ProjectToolActionsAndHelp) {
  const std::string dir = folder();
  {
    // The dot in "my.dir" belongs to the folder and not to the name, so "pay" still counts as
    // having no extension and gets ".pxp".
    Parsed parsed(IString(("/project " + dir + "/my.dir/pay /toolName \"Rebuild all\"").c_str()));
    EXPECT_EQ(parsed.project.str(), dir + "/my.dir/pay.pxp");
    EXPECT_EQ(parsed.tool.str(), "Rebuild all");
    EXPECT_EQ(switchesOf(parsed.options), "2222222222");
    EXPECT_EQ(parsed.options.actionCount, 0);
    EXPECT_EQ(parsed.options.makeCommand, nullptr);
  }
  {
    // An extension that is there stays as written, here in capitals. /a and /ac are both short for
    // /action, and each adds one name in the order given.
    Parsed parsed(IString(("/project " + dir + "/Pay.PXP /a A /ac \"B c\" /?").c_str()));
    EXPECT_EQ(parsed.project.str(), dir + "/Pay.PXP");
    EXPECT_EQ(parsed.tool.str(), "");
    EXPECT_EQ(actionsOf(parsed.options), (std::vector<std::string>{"A", "B c"}));
    EXPECT_EQ(parsed.help, 1);
  }
  // The argument-vector form skips the program's name.
  char program[] = "qtrwbld1", word[] = "/nob", name[] = "Build normal", tool[] = "/t";
  // The words are already split, so "Build normal" needs no quotes to stay one parameter of /t.
  char *vector[] = {program, word, tool, name};
  IString project, toolName;
  IPHBuildOptions options = IPHBuildOptionsMgr::null();
  // Starts at 1 to show that the parse sets it to 0 when no help is asked for.
  IPH_BOOLEAN help = 1;
  IPHBuildOptionsMgr::parseOptions(4, vector, project, toolName, options, help);
  EXPECT_EQ(switchesOf(options), "2222202222");
  EXPECT_EQ(toolName.str(), "Build normal");
  EXPECT_EQ(project.str(), "");
  EXPECT_EQ(help, 0);
  IPHBuildOptionsMgr::freeOptions(options);
}

// A record with every field set; its texts belong to the test.
IPHBuildOptions sample(std::vector<char *> &names) {
  static char ext[] = ".D", script[] = "GEN.CMD", make[] = "make -f \"%makefile%\"";
  IPHBuildOptions o = IPHBuildOptionsMgr::null();
  o.useParentOptions = IPHOptionOff;
  o.passOptionsToSubprojects = IPHOptionOn;
  o.actionCount = static_cast<uint16_t>(names.size());
  o.actions = names.data();
  o.genMakeFile = IPHOptionOn;
  // Left open together with checkTargets below, so that tests can see what becomes of a switch
  // that is neither on nor off.
  o.genForce = IPHOptionNotGiven;
  o.genDepFile = IPHOptionOn;
  o.depFileExtension = ext;
  o.genScript = script;
  o.makeCommand = make;
  o.buildSubprojects = IPHOptionOff;
  o.lockProjects = IPHOptionOn;
  o.checkTargets = IPHOptionNotGiven;
  o.prompt = IPHOptionOff;
  o.display = IPHOptionOn;
  return o;
}

TEST(BuildOptions, CommandWrittenAndReadBack) {
  char compile[] = "Compile", link[] = "Link it";
  std::vector<char *> names{compile, link};
  const IPHBuildOptionsMgr manager(sample(names));
  const IString command = manager.buildCommand("c:\\p\\pay.pxp", 0);
  // The second argument 0 puts the program's name in front, and 1 gives the parameters alone.
  // genForce and checkTargets are not given in the record and come out in their off forms.
  EXPECT_EQ(command.str(),
            "qtrwbld1 /project \"c:\\p\\pay.pxp\" /toolName \"Build normal\" /noUseParentOptions"
            " /passOptionsToSubprojects /action \"Compile\" /action \"Link it\" /genMakeFile"
            " /noGenForce /genDepFile \".D\" /genScript \"GEN.CMD\" /make \"make -f "
            "\"%makefile%\"\" /noBuildSubprojects /lockProjects /noCheckTargets /noPrompt "
            "/display");
  EXPECT_EQ(manager.buildCommand("x", 1).str().rfind("/project \"x\" /toolName", 0), 0u);
  // Not set (2) is written off and so reads back as 0; a quoted make command
  // reads back by the word-splitting rules.
  const IPHBuildOptions back = manager.uncompress(manager.buildCommand("x", 1));
  // Digits four and eight, genForce and checkTargets, were 2 in the record and are 0 here. The
  // other eight come back unchanged.
  EXPECT_EQ(switchesOf(back), "0110101001");
  EXPECT_EQ(actionsOf(back), (std::vector<std::string>{"Compile", "Link it"}));
  EXPECT_EQ(textOf(back.depFileExtension), ".D");
  EXPECT_EQ(textOf(back.genScript), "GEN.CMD");
  EXPECT_EQ(textOf(back.makeCommand), "make -f \"%makefile%\"");
  // freeOptions changes its argument and cannot take a const record. This copy shares the pointers
  // of back, so releasing it releases the texts of back, which must not be used afterwards.
  IPHBuildOptions copy = back;
  IPHBuildOptionsMgr::freeOptions(copy);

  // Without genDepFile the extension is left out.
  IPHBuildOptions noDep = sample(names);
  noDep.genDepFile = IPHOptionOff;
  const IString written = IPHBuildOptionsMgr(noDep).buildCommand("x", 1);
  // Positions in an IString count from 1, so 0 means that the text was not found.
  EXPECT_EQ(written.indexOf(".D"), 0u) << written.str();
  IPHBuildOptions read = manager.uncompress(written);
  EXPECT_EQ(read.depFileExtension, nullptr);
  IPHBuildOptionsMgr::freeOptions(read);
}

TEST(BuildOptions, DefaultsNullAndAllSet) {
  const IPHBuildOptions null = IPHBuildOptionsMgr::null();
  EXPECT_EQ(switchesOf(null), "2222222222");
  const IPHBuildOptionsMgr fromRecord(null);
  EXPECT_FALSE(fromRecord.optionsAllSet());
  const IPHBuildOptions d = fromRecord.defaults();
  // Off are genForce and genDepFile, digits four and five, and display, the last. The other seven
  // are on.
  EXPECT_EQ(switchesOf(d), "1110011110");
  EXPECT_EQ(textOf(d.depFileExtension), ".DEP");
  EXPECT_EQ(textOf(d.genScript), "IPHMMGEN.CMD");
  // GNU make is this system's make.
  EXPECT_EQ(textOf(d.makeCommand), "make -f %makefile%");
  EXPECT_EQ(d.actionCount, 0);
  EXPECT_EQ(fromRecord.toolName().str(), "Build normal");
  // The defaults leave nothing open, which is why completing a record from them always ends with
  // every switch set.
  EXPECT_TRUE(IPHBuildOptionsMgr(d).optionsAllSet());
  // A manager made from a record has no project behind it, so asking for one raises an error and
  // does not answer null.
  EXPECT_EQ(exceptionText([&] { fromRecord.project(); }),
            "IPHError: " + IPHMessageText(12055).str());
  // Given a text beforehand, to show that save replaces it with an empty one and does not leave it
  // as it was.
  IString stored = "unchanged";
  fromRecord.save(stored);
  EXPECT_EQ(stored.str(), "");
}

TEST(BuildOptions, PlusAndDeepCopy) {
  char a[] = "A", b[] = "B", c[] = "C";
  std::vector<char *> one{a}, two{b, c};
  IPHBuildOptions source = sample(two);
  // A copy owns its memory, so the fields below can be replaced and the whole released with
  // freeOptions.
  IPHBuildOptions target = IPHBuildOptionsMgr::copyOptions(IPHBuildOptionsMgr::null());
  target.actionCount = 1;
  // The old array is released before it is replaced. Array and texts come from the C heap, like
  // those that freeOptions releases.
  std::free(target.actions);
  target.actions = static_cast<char **>(std::calloc(1, sizeof(char *)));
  target.actions[0] = strdup(one[0]);
  target.genForce = IPHOptionOn;
  char *keptScript = target.genScript = strdup("MINE.CMD");
  IPHBuildOptionsMgr::plus(target, source);
  // Lists are not merged: a target that has an action keeps its own list and takes none of B and
  // C.
  EXPECT_EQ(actionsOf(target), std::vector<std::string>{"A"});
  // The same pointer as before, so a text that is already set is neither copied nor replaced.
  EXPECT_EQ(target.genScript, keptScript);
  // Only digits that were 2 are filled. The fourth keeps the target's own 1, and the eighth stays
  // 2 because the source does not give checkTargets either.
  EXPECT_EQ(switchesOf(target), "0111101201");
  EXPECT_EQ(textOf(target.makeCommand), textOf(source.makeCommand));
  // A text taken over is a copy of its own. Sharing the pointer would have freeOptions release the
  // source's static array.
  EXPECT_NE(target.makeCommand, source.makeCommand);
  IPHBuildOptionsMgr::freeOptions(target);

  IPHBuildOptions empty = IPHBuildOptionsMgr::null();
  IPHBuildOptionsMgr::plus(empty, source);
  EXPECT_EQ(actionsOf(empty), (std::vector<std::string>{"B", "C"}));
  // Both the array and each name in it must be new, since the source's array belongs to a vector.
  EXPECT_NE(empty.actions, source.actions);
  EXPECT_NE(empty.actions[0], source.actions[0]);
  IPHBuildOptionsMgr::freeOptions(empty);

  IPHBuildOptions copy = IPHBuildOptionsMgr::copyOptions(source);
  EXPECT_EQ(switchesOf(copy), switchesOf(source));
  EXPECT_EQ(actionsOf(copy), actionsOf(source));
  EXPECT_NE(copy.genScript, source.genScript);
  EXPECT_NE(copy.actions[1], source.actions[1]);
  IPHBuildOptionsMgr::freeOptions(copy);
  // Releasing clears the pointers and the count, so nothing is left pointing to freed memory. The
  // switches keep their values, as the last comparison shows.
  EXPECT_EQ(copy.actions, nullptr);
  EXPECT_EQ(copy.actionCount, 0);
  EXPECT_EQ(copy.makeCommand, nullptr);
  EXPECT_EQ(switchesOf(copy), switchesOf(source));

  // The operator completes the left manager's record.
  IPHBuildOptionsMgr left(IPHBuildOptionsMgr::null());
  const IPHBuildOptionsMgr right(source);
  // Fills in what the left record leaves open. It was wholly empty, so it ends up equal to the
  // source, with 2 still standing where the source has 2.
  left += right;
  EXPECT_EQ(switchesOf(left.options()), switchesOf(source));
  EXPECT_EQ(actionsOf(left.options()), (std::vector<std::string>{"B", "C"}));
}

// The flag byte that the BuildKenning entry answers for every project, or none.
std::optional<char> &kenningByte() {
  static std::optional<char> byte;
  return byte;
}

// Null stands for a project without a flag byte, which differs from a byte that is 0. The
// project's name is ignored.
char *kenningAnswer(char *) { return kenningByte() ? &*kenningByte() : nullptr; }

void installKenning(std::optional<char> byte) {
  // Static, because only its address goes to the registration, so the table has to outlive this
  // call. Just the second slot is filled.
  static const IPHTrwEntries entries{nullptr, &kenningAnswer, nullptr, nullptr,
                                     nullptr, nullptr,        nullptr, nullptr};
  kenningByte() = byte;
  iphRegisterTrwEntries(&entries);
}

struct BuildOptionsProject : ::testing::Test {
  ProjectFixture fixture;
  BuildOptionsProject() { writeBytes(fixture.dir + "/Mixed/Pay.PXO", ""); }
  // The entry stays registered after a test, but with no byte it answers null, so later tests are
  // not affected by the last value.
  void TearDown() override { installKenning(std::nullopt); }
};

TEST_F(BuildOptionsProject, StoredOptionsCompletedFromTheDefaults) {
  installKenning(std::nullopt);
  {
    IPHBuildOptionsMgr nothingStored(fixture.project.c_str(), "Build normal", 1);
    // The same digits as the defaults, which shows that every switch comes from there when nothing
    // is stored.
    EXPECT_EQ(switchesOf(nothingStored.options()), "1110011110");
    EXPECT_EQ(textOf(nothingStored.options().makeCommand), "make -f %makefile%");
    EXPECT_TRUE(nothingStored.optionsAllSet());
  }
  // The tool's name is compared without regard to case. Rebuilding gets its own default command,
  // with -B added so that make builds every target.
  for (const char *tool : {"REBUILD ALL", "rebuild ALL", "Rebuild all"}) {
    IPHBuildOptionsMgr rebuild(fixture.project.c_str(), tool, 0);
    EXPECT_EQ(textOf(rebuild.options().makeCommand), "make -B -f %makefile%") << tool;
  }
  // Stored under the tool name: what is stored wins, the rest is default;
  // an extension written without genDepFile is not stored.
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  // The stored text names another project and another tool on purpose. The manager must go by the
  // arguments it was given and take only the options from here.
  project->setOptions("Build normal", IPHProject::projectScope,
                      "/project \"elsewhere.pxp\" /toolName \"Other\" /make \"make -f %makefile%\""
                      " /noLockProjects /noGenDepFile /action \"Compile\"");
  {
    IPHBuildOptionsMgr stored(fixture.project.c_str(), "Build normal", 0);
    // Only the seventh digit, lockProjects, differs from the defaults. genDepFile is stored as off
    // and is off by default as well.
    EXPECT_EQ(switchesOf(stored.options()), "1110010110");
    EXPECT_EQ(textOf(stored.options().makeCommand), "make -f %makefile%");
    EXPECT_EQ(textOf(stored.options().depFileExtension), ".DEP");
    EXPECT_EQ(actionsOf(stored.options()), std::vector<std::string>{"Compile"});
    // The same object that find gave the test, so what set() stores below can be read through this
    // pointer.
    EXPECT_EQ(stored.project().get(), project.get());
    // set() stores the parameters of the own project's command line.
    stored.set();
    IString text;
    project->getOptions("Build normal", IPHProject::projectScope, text);
    IString saved;
    stored.save(saved);
    EXPECT_EQ(text.str(), saved.str());
    EXPECT_EQ(text.str(), stored.buildCommand(project->projectFile(), 1).str());
    // The stored names "elsewhere.pxp" and "Other" are replaced by those of the real project and
    // tool.
    EXPECT_EQ(text.str().rfind("/project \"" + project->projectFile().str() +
                                   "\" /toolName "
                                   "\"Build normal\" /useParentOptions",
                               0),
              0u);
  }
  // Reads the text that set() wrote, so a complete record survives being stored and read again.
  IPHBuildOptionsMgr again(fixture.project.c_str(), "Build normal", 0);
  EXPECT_EQ(switchesOf(again.options()), "1110010110");
  EXPECT_EQ(textOf(again.options().makeCommand), "make -f %makefile%");
  // Another tool's options are its own.
  IPHBuildOptionsMgr other(fixture.project.c_str(), "Build debug", 0);
  EXPECT_EQ(switchesOf(other.options()), "1110011110");
}

// The two make commands an older notebook stored, in any case, are read as GNU make's (shown and
// built so); any other command stays as it was stored.
TEST_F(BuildOptionsProject, AnOlderOptionsFilesNmakeIsReadAsGnuMake) {
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  const struct {
    const char *stored, *read;
  } cases[] = {{"NMAKE /f %makefile%", "make -f %makefile%"},
               {"nmake /A /F %MAKEFILE%", "make -B -f %makefile%"},
               {"NMAKE /f other.mak", "NMAKE /f other.mak"},
               {"gmake -j2 -f %makefile%", "gmake -j2 -f %makefile%"}};
  for (const auto &c : cases) {
    project->setOptions("Build normal", IPHProject::projectScope,
                        IString("/make \"") + c.stored + "\"");
    IPHBuildOptionsMgr read(fixture.project.c_str(), "Build normal", 0);
    EXPECT_EQ(textOf(read.options().makeCommand), c.read) << c.stored;
    IString saved;
    read.save(saved);
    // The saved text has the new command as well, so saving once replaces the old form in the
    // stored options.
    EXPECT_NE(saved.str().find(std::string("/make \"") + c.read + "\""), std::string::npos)
        << saved.str();
  }
}

TEST_F(BuildOptionsProject, BadStoredTextAndMissingProject) {
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  // The text is stored without being parsed. The contradiction is noticed only when a manager
  // reads it, and the constructor then raises the parser's own message.
  project->setOptions("Build normal", IPHProject::projectScope, "/lockP /noLockP");
  EXPECT_EQ(exceptionText([&] { IPHBuildOptionsMgr(fixture.project.c_str(), "Build normal", 0); }),
            "IInvalidParameter: " + IPHMessageText(10011, "/lockProjects").str());
  const std::string missing = fixture.dir + "/none.pxp";
  // A project that cannot be found raises IPHError with the file's name, unlike the
  // IInvalidParameter that bad stored text raises.
  EXPECT_EQ(exceptionText([&] { IPHBuildOptionsMgr(missing.c_str(), "Build normal", 0); }),
            "IPHError: " + IPHMessageText(16414, missing.c_str()).str());
}

TEST_F(BuildOptionsProject, KenningOverridesOnlyWhenItsFirstBitIsSet) {
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  // Both stored values are the opposite of what byte 5 asks for, so an override cannot be mistaken
  // for the stored state.
  project->setOptions("Build normal", IPHProject::projectScope, "/genMakeFile /noBuildSubprojects");
  // Bit value 1 turns the override on, 2 gives genMakeFile and 4 gives buildSubprojects. Byte 5 is
  // 1 + 4, so genMakeFile goes off and buildSubprojects on. Byte 6 is 2 + 4 without the 1 and
  // changes nothing. In the last row the manager's third argument is 0, so even byte 5 is ignored.
  const struct {
    std::optional<char> byte;
    IPH_BOOLEAN kenning;
    IPHCommandOption genMakeFile, buildSubprojects;
  } rows[] = {
      {std::nullopt, 1, IPHOptionOn, IPHOptionOff}, {char(0), 1, IPHOptionOn, IPHOptionOff},
      {char(6), 1, IPHOptionOn, IPHOptionOff},      {char(1), 1, IPHOptionOff, IPHOptionOff},
      {char(5), 1, IPHOptionOff, IPHOptionOn},      {char(3), 1, IPHOptionOn, IPHOptionOff},
      {char(7), 1, IPHOptionOn, IPHOptionOn},       {char(5), 0, IPHOptionOn, IPHOptionOff},
  };
  for (const auto &row : rows) {
    // Must come before the manager is made, because the options are read right after construction.
    installKenning(row.byte);
    IPHBuildOptionsMgr manager(fixture.project.c_str(), "Build normal", row.kenning);
    SCOPED_TRACE(testing::Message()
                 << "byte " << (row.byte ? int(*row.byte) : -1) << " kenning " << int(row.kenning));
    EXPECT_EQ(manager.options().genMakeFile, row.genMakeFile);
    EXPECT_EQ(manager.options().buildSubprojects, row.buildSubprojects);
    // The other switches are what was stored or default.
    EXPECT_EQ(manager.options().lockProjects, IPHOptionOn);
  }
}

} // namespace
