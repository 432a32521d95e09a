// DezoViru options: command line, parsing back, completion and stored form.
#include "mmake_options.hpp"

#include <iphfsys.hpp>

#include <iexcept.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
  IString project;
  IPHMMakeOptions options = IPHMMakeOptionsMgr::null();
  IPH_BOOLEAN help = 0;
  explicit Parsed(const IString &command) {
    IPHMMakeOptionsMgr::parseOptions(command, project, options, help);
  }
  ~Parsed() { IPHMMakeOptionsMgr::freeOptions(options); }
  std::vector<std::string> names() const {
    return {options.actionNames, options.actionNames + options.actionCount};
  }
};

TEST(MMakeOptions, NullAndDefaults) {
  const IPHMMakeOptions n = IPHMMakeOptionsMgr::null();
  for (IPHCommandOption value : {n.genMakeFile, n.genForce, n.genDepFile, n.prompt, n.display})
    EXPECT_EQ(value, IPHOptionNotGiven);
  EXPECT_EQ(n.depFileExt, nullptr);
  EXPECT_EQ(n.actionCount, 0);
  IPHMMakeOptionsMgr nullManager(n);
  EXPECT_FALSE(nullManager.optionsAllSet());
  IPHMMakeOptionsMgr defaultManager;
  EXPECT_TRUE(defaultManager.optionsAllSet());
  EXPECT_STREQ(defaultManager.current().depFileExt, ".DEP");
  EXPECT_STREQ(defaultManager.current().genScript, "IPHMMGEN.CMD");
}

TEST(MMakeOptions, CommandOfTheDefaultsParsesBack) {
  IPHMMakeOptionsMgr manager;
  const IString full = IPHFileSystem::fullName("p.pxp");
  EXPECT_EQ(manager.dezoviruCommand(full, 1).str(),
            "/project \"" + full.str() +
                "\" /genMakeFile /noGenForce /noGenDepFile /genScript \"IPHMMGEN.CMD\" /prompt "
                "/noDisplay");
  EXPECT_EQ(manager.dezoviruCommand(full, 0).str().rfind("orxwmak1 /project \"", 0), 0u);

  Parsed back(manager.dezoviruCommand("p.pxp", 1));
  EXPECT_EQ(back.project.str(), full.str());
  EXPECT_EQ(back.options.genMakeFile, IPHOptionOn);
  EXPECT_EQ(back.options.genForce, IPHOptionOff);
  EXPECT_EQ(back.options.genDepFile, IPHOptionOff);
  EXPECT_EQ(back.options.depFileExt, nullptr);
  EXPECT_STREQ(back.options.genScript, "IPHMMGEN.CMD");
  EXPECT_EQ(back.options.prompt, IPHOptionOn);
  EXPECT_EQ(back.options.display, IPHOptionOff);
  EXPECT_EQ(back.options.actionCount, 0);
}

TEST(MMakeOptions, NotGivenIsWrittenOffAndComesBackOff) {
  IPHMMakeOptions given = IPHMMakeOptionsMgr::null();
  char compile[] = "Compile", link[] = "Link Objects";
  char *names[] = {compile, link};
  given.actionCount = 2;
  given.actionNames = names;
  given.genDepFile = IPHOptionOn;
  char ext[] = ".D";
  given.depFileExt = ext;
  IPHMMakeOptionsMgr manager(given);
  const IString command = manager.dezoviruCommand("c.pxp", 1);
  EXPECT_NE(command.str().find(" /action \"Compile\" /action \"Link Objects\""), std::string::npos);
  EXPECT_NE(command.str().find(" /noGenMakeFile /noGenForce /genDepFile \".D\" /noPrompt "
                               "/noDisplay"),
            std::string::npos)
      << command.str();
  Parsed back(command);
  EXPECT_EQ(back.names(), (std::vector<std::string>{"Compile", "Link Objects"}));
  EXPECT_EQ(back.options.genMakeFile, IPHOptionOff);
  EXPECT_EQ(back.options.genDepFile, IPHOptionOn);
  EXPECT_STREQ(back.options.depFileExt, ".D");
  EXPECT_EQ(back.options.prompt, IPHOptionOff);
  EXPECT_EQ(back.options.genScript, nullptr);
}

TEST(MMakeOptions, DependencyExtensionOnlyWithTheFileSwitchOn) {
  IPHMMakeOptions given = IPHMMakeOptionsMgr::null();
  char ext[] = ".DEP";
  given.depFileExt = ext;
  given.genDepFile = IPHOptionOff;
  IPHMMakeOptionsMgr manager(given);
  EXPECT_EQ(manager.dezoviruCommand("x", 1).str().find(".DEP"), std::string::npos);
}

struct SwitchCase {
  const char *command;
  IPHCommandOption IPHMMakeOptions::*field;
  IPHCommandOption value;
};

TEST(MMakeOptions, ShortFormsTable) {
  const SwitchCase cases[] = {
      {"/genm", &IPHMMakeOptions::genMakeFile, IPHOptionOn},
      {"/NOGENM", &IPHMMakeOptions::genMakeFile, IPHOptionOff},
      {"/genF", &IPHMMakeOptions::genForce, IPHOptionOn},
      {"/d", &IPHMMakeOptions::display, IPHOptionOn},
      {"/nod", &IPHMMakeOptions::display, IPHOptionOff},
      {"/PROMP", &IPHMMakeOptions::prompt, IPHOptionOn},
      {"/genDep", &IPHMMakeOptions::genDepFile, IPHOptionOn},
  };
  for (const SwitchCase &c : cases) {
    Parsed parsed(c.command);
    EXPECT_EQ(parsed.options.*c.field, c.value) << c.command;
  }
}

struct ErrorCase {
  const char *command;
  const char *why;
};

TEST(MMakeOptions, RefusedTable) {
  const ErrorCase cases[] = {
      {"/gen", "too short"},
      {"/nogen", "too short"},
      {"/genm /nogenm", "same switch twice"},
      {"/project a /project b", "project twice"},
      {"/genScript", "parameter missing"},
      {"/action /prompt", "parameter is an option"},
      {"junk", "no option"},
  };
  for (const ErrorCase &c : cases) {
    IString project("kept");
    IPHMMakeOptions options = IPHMMakeOptionsMgr::null();
    IPH_BOOLEAN help = 1;
    EXPECT_THROW(IPHMMakeOptionsMgr::parseOptions(c.command, project, options, help),
                 IInvalidParameter)
        << c.command << ": " << c.why;
    EXPECT_EQ(project.str(), "");
    EXPECT_EQ(help, 0);
    EXPECT_EQ(options.genMakeFile, IPHOptionNotGiven);
  }
}

TEST(MMakeOptions, RepeatedActionsKeepTheirOrder) {
  Parsed parsed("/a x /a y");
  EXPECT_EQ(parsed.names(), (std::vector<std::string>{"x", "y"}));
}

TEST(MMakeOptions, HelpSetsNothingElse) {
  Parsed parsed("/?");
  EXPECT_EQ(parsed.help, 1);
  EXPECT_EQ(parsed.project.str(), "");
  EXPECT_EQ(parsed.options.genMakeFile, IPHOptionNotGiven);
}

TEST(MMakeOptions, ProjectCompletionLooksAtTheLastComponentOnly) {
  const IString withDotInFolder = IPHFileSystem::fullName("dir.x/proj");
  EXPECT_EQ(Parsed("/project dir.x/proj").project.str(), withDotInFolder.str() + ".pxp");
  EXPECT_EQ(Parsed("/project proj.prj").project.str(), IPHFileSystem::fullName("proj.prj").str());
  EXPECT_EQ(Parsed("/proj \"my proj\"").project.str(),
            IPHFileSystem::fullName("my proj").str() + ".pxp");
}

TEST(MMakeOptions, ArgumentVectorSkipsTheProgram) {
  char program[] = "orxwmak1", option[] = "/genForce", name[] = "/action", value[] = "C";
  char *argv[] = {program, option, name, value};
  IString project;
  IPHMMakeOptions options = IPHMMakeOptionsMgr::null();
  IPH_BOOLEAN help = 0;
  IPHMMakeOptionsMgr::parseOptions(4, argv, project, options, help);
  EXPECT_EQ(options.genForce, IPHOptionOn);
  ASSERT_EQ(options.actionCount, 1);
  EXPECT_STREQ(options.actionNames[0], "C");
  EXPECT_NE(options.actionNames[0], value); // owned copy
  IPHMMakeOptionsMgr::freeOptions(options);
}

TEST(MMakeOptions, PlusFillsOnlyWhatIsOpen) {
  IPHMMakeOptions a = IPHMMakeOptionsMgr::null();
  a.genMakeFile = IPHOptionOff;
  a.prompt = IPHOptionOn;
  IPHMMakeOptionsMgr defaults;
  IPHMMakeOptions b = IPHMMakeOptionsMgr::copyOptions(defaults.current());
  b.genMakeFile = IPHOptionOn;
  b.prompt = IPHOptionOff;
  b.display = IPHOptionOn;
  IPHMMakeOptionsMgr::plus(a, b);
  EXPECT_EQ(a.genMakeFile, IPHOptionOff);
  EXPECT_EQ(a.prompt, IPHOptionOn);
  EXPECT_EQ(a.display, IPHOptionOn);
  EXPECT_EQ(a.genForce, IPHOptionOff);
  EXPECT_STREQ(a.genScript, "IPHMMGEN.CMD");
  EXPECT_NE(a.genScript, b.genScript);
  IPHMMakeOptionsMgr::freeOptions(a);
  IPHMMakeOptionsMgr::freeOptions(b);
}

TEST(MMakeOptions, UncompressAndSaveWithoutProject) {
  IPHMMakeOptionsMgr manager;
  IPHMMakeOptions record = manager.uncompress("/project z /genForce /d");
  EXPECT_EQ(record.genForce, IPHOptionOn);
  EXPECT_EQ(record.display, IPHOptionOn);
  IPHMMakeOptionsMgr::freeOptions(record);
  IString stored("old");
  manager.save(stored);
  EXPECT_EQ(stored.str(), "");
}

} // namespace
