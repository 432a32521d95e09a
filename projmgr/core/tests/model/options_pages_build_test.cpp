// Each page of Options > Build and of Edit > Settings over the project window of a project of
// the delivered C solution, worked as a person works it and confirmed with OK: the next build
// (the build program, run as the Build action runs it) does what the page shows.
#include "dialog_script.h"
#include "project_files.h"
#include "shell_command.h"

#include <iph_build_notebook.hpp>
#include <iph_project.hpp>
#include <iph_project_window.hpp>
#include <iph_settings_dialog.hpp>

#include <icnrcol.hpp>
#include <ilistctl.hpp>
#include <imle.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr unsigned long kBuildOptionsItem = 20300; // Options > Build
constexpr unsigned long kOk = 6002, kSettingsOk = 2026;

// FILE's time now: newer than what the last build made.
void touch(const std::string &file) { ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0); }

// FILE's time a minute ago: another time than the generator noted for it.
void backdate(const std::string &file) {
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 60;
  times[1] = times[0];
  ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

class OptionsPages : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orx.optionspages_XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    src = root + "/Calc";
    fs::create_directories(root + "/Config");
    fs::create_directories(src);
    const std::string delivered =
        std::string(std::getenv("ORX_BIN_DIR")) + "/../share/orx/solutions";
    fs::copy_file(delivered + "/drc.slx", root + "/Config/drc.slx");
    fs::copy_file(delivered + "/drc.pxo", root + "/calc.PXO");
    // The solution's own options file lies beside it, as the installation has it.
    fs::copy_file(delivered + "/drc.pxo", root + "/Config/drc.pxo");
    setConfigPath(root + "/Config");
    project = root + "/calc.PXP";
    writeBytes(project,
               sectionKeyText({{"ProjectInfo", {{"name", "Calc"}, {"type", "drc.slx"}}},
                               {"BuildInfo", {{"target", "calc"}, {"makefile", "calc.MAK"}}},
                               {"LocationInfo", {{"defaultDir", src}, {"dirs", src}}}}));
    writeBytes(src + "/main.c", "int helper(void);\nint main(void) { return helper(); }\n");
    writeBytes(src + "/helper.c", "int helper(void) { return 0; }\n");
    opened = IPHProject::find(project.c_str());
    opened->openWindow();
    window = opened->window();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (opened && opened->window() != nullptr)
      opened->window()->close();
    opened = IPHProject::Ptr();
    IPHProject::deleteAllProjects();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // The next Build, as the project's Build action runs it.
  ShellOutcome build() const {
    return shellIn(root, std::string(std::getenv("ORX_BIN_DIR")) +
                             "/qtrwbld1 /project calc.PXP /toolName \"Build normal\"");
  }
  // Options > Build, EDIT working its notebook, then OK.
  void buildOptions(const std::function<void(IWindow *)> &edit) {
    bool shown = false;
    script.then([&](const ORX_MODAL_INFO &, IWindow *notebook) {
      EXPECT_NE(dynamic_cast<IPHBuildNotebook *>(notebook), nullptr);
      shown = true;
      edit(notebook);
      control<IPushButton>(notebook, kOk).click();
      return ORX_MODAL_PENDING;
    });
    window->command(kBuildOptionsItem);
    ASSERT_TRUE(shown) << "Options > Build showed no notebook";
  }
  // Edit > Settings' page of command ID, EDIT working it, then OK.
  void settings(unsigned long id, const std::function<void(IPHSettingsDialog &)> &edit) {
    bool shown = false;
    script.then([&](const ORX_MODAL_INFO &, IWindow *frame) {
      auto *dialog = dynamic_cast<IPHSettingsDialog *>(frame);
      EXPECT_NE(dialog, nullptr);
      if (dialog == nullptr)
        return IDCANCEL;
      shown = true;
      edit(*dialog);
      IWindow *page = dialog->notebook().window(dialog->notebook().topPage());
      control<IPushButton>(page, kSettingsOk).click();
      return ORX_MODAL_PENDING;
    });
    window->command(id);
    ASSERT_TRUE(shown) << "command " << id << " showed no settings notebook";
  }
  // The project's action of accelerator LETTER (B Build, R Run) run from the window, as Ctrl and
  // the letter run it, waited for to its end.
  void runAction(char letter) {
    ASSERT_TRUE(window->command(20033 + static_cast<unsigned long>(letter - 'A')));
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      DispatchMessageA(&message);
      if (message.message == IPHProjectWindow::actionEndedEvent)
        break;
    }
  }
  // The program the project builds writes its arguments and ORX_SEEN's value to seen.txt.
  void reportingProgram() {
    writeBytes(src + "/main.c",
               "#include <stdio.h>\n#include <stdlib.h>\nint main(int argc, char **argv) {\n"
               "  FILE *out = fopen(\"seen.txt\", \"w\");\n"
               "  for (int i = 1; i < argc; ++i) fprintf(out, \"[%s]\", argv[i]);\n"
               "  const char *seen = getenv(\"ORX_SEEN\");\n"
               "  fprintf(out, \"\\n%s\\n\", seen ? seen : \"(unset)\");\n"
               "  return fclose(out);\n}\n");
    fs::remove(src + "/helper.c");
  }
  static bool has(const std::string &text, const std::string &line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
  }

  std::string root, src, project;
  IPHProject::Ptr opened;
  IPHProjectWindow *window = nullptr;
  DialogScript script;
};

// The pages show what the delivered options are: GNU make's command, the generator, the
// dependency file on, both actions chosen.
TEST_F(OptionsPages, TheNotebookShowsTheDeliveredOptions) {
  buildOptions([](IWindow *nb) {
    EXPECT_EQ(control<IEntryField>(nb, 6029).text(), "make -f %makefile%");
    EXPECT_EQ(control<IEntryField>(nb, 6027).text(), "IPHMMGEN.CMD");
    EXPECT_EQ(control<IEntryField>(nb, 6025).text(), ".DEP");
    EXPECT_TRUE(control<ICheckBox>(nb, 6021).isSelected());
    EXPECT_TRUE(control<ICheckBox>(nb, 6023).isSelected());
    IListBox &actions = control<IListBox>(nb, 6012);
    EXPECT_EQ(actions.numberOfSelections(), 2u);
  });
  const ShellOutcome run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(has(run.output, "make -f calc.MAK")) << run.output;
  EXPECT_TRUE(fs::exists(src + "/calc.DEP")) << run.output;
  EXPECT_TRUE(fs::exists(src + "/calc"));
}

// The Actions page: Link left out, the build compiles and makes no program.
TEST_F(OptionsPages, TheActionsPageChoosesWhatTheBuildMakes) {
  buildOptions([](IWindow *nb) {
    IListBox &actions = control<IListBox>(nb, 6012);
    for (unsigned long i = 0; i < actions.count(); ++i)
      if (actions.itemText(i) == "Link")
        actions.selectItem(i, false);
  });
  const ShellOutcome run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(src + "/main.o")) << run.output;
  EXPECT_FALSE(fs::exists(src + "/calc")) << run.output;
  EXPECT_FALSE(has(run.output, "Link")) << run.output;
}

// The Makefile page: a make command, a dependency file's extension and a makefile script of the
// person's own; the generator made to run although nothing changed; the dependency file off.
TEST_F(OptionsPages, TheMakefilePageIsTheGeneratorsAndMakes) {
  const std::string script = root + "/mine.cmd";
  fs::copy_file(std::string(std::getenv("ORX_BIN_DIR")) + "/IPHMMGEN.CMD", script);
  buildOptions([&](IWindow *nb) {
    control<IEntryField>(nb, 6029).setText("make -k -f %makefile%");
    control<IEntryField>(nb, 6025).setText(".deps");
    control<IEntryField>(nb, 6027).setText(script.c_str());
  });
  ShellOutcome run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(has(run.output, "make -k -f calc.MAK")) << run.output;
  EXPECT_TRUE(fs::exists(src + "/calc.deps")) << run.output;
  // The script is the one named: gone, the makefile cannot be made.
  fs::remove(script);
  touch(src + "/main.c");
  fs::remove(src + "/calc.MAK");
  run = build();
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(src + "/calc.MAK"));

  buildOptions([&](IWindow *nb) {
    control<IEntryField>(nb, 6027).setText("IPHMMGEN.CMD");
    control<ICheckBox>(nb, 6022).select(true);
    control<ICheckBox>(nb, 6023).select(false);
  });
  run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  // Made again with nothing changed, and with no dependency file now.
  EXPECT_TRUE(has(run.output, "The makefile was made.")) << run.output;
  EXPECT_EQ(readBytes(src + "/calc.MAK").find("calc.deps"), std::string::npos);
  EXPECT_EQ(readBytes(src + "/calc.MAK").find("-MMD"), std::string::npos);

  buildOptions([](IWindow *nb) {
    control<ICheckBox>(nb, 6021).select(false);
    control<ICheckBox>(nb, 6022).select(false);
  });
  run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(has(run.output, "Running the makefile generator.")) << run.output;
}

// The Project page: no lock, no target check, and a sub-project left alone.
TEST_F(OptionsPages, TheProjectPageIsTheBuildDriversWalk) {
  const std::string sub = src + "/sub";
  fs::create_directories(sub);
  writeBytes(src + "/sub.pxp",
             sectionKeyText({{"ProjectInfo", {{"name", "Sub"}, {"type", "drc.slx"}}},
                             {"BuildInfo", {{"target", "sub"}, {"makefile", "sub.MAK"}}},
                             {"LocationInfo", {{"defaultDir", sub}, {"dirs", sub}}}}));
  writeBytes(sub + "/s.c", "int main(void) { return 0; }\n");
  fs::copy_file(root + "/calc.PXO", src + "/sub.PXO");
  window->command(20019); // the sub-project among the project's files
  ShellOutcome run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(has(run.output, "Locking the project.")) << run.output;
  EXPECT_NE(run.output.find("Checking the target"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Building project sub.pxp."), std::string::npos) << run.output;
  buildOptions([](IWindow *nb) {
    control<ICheckBox>(nb, 6044).select(false);
    control<ICheckBox>(nb, 6045).select(false);
    control<ICheckBox>(nb, 6046).select(false);
  });
  run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(has(run.output, "Locking the project.")) << run.output;
  EXPECT_EQ(run.output.find("Checking the target"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Building project sub.pxp."), std::string::npos) << run.output;
}

// The Display page: asking off, a makefile changed by hand is not replaced, and the build
// tells so; on (without a display to ask on, the box answers itself), it is replaced.
TEST_F(OptionsPages, TheDisplayPageDecidesAboutAChangedMakefile) {
  ASSERT_EQ(build().status, 0);
  buildOptions([](IWindow *nb) { control<ICheckBox>(nb, 6052).select(false); });
  writeBytes(src + "/calc.MAK", readBytes(src + "/calc.MAK") + "# by hand\n");
  backdate(src + "/calc.MAK");
  touch(src + "/main.c");
  ShellOutcome run = build();
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("was changed since it was made. Write it again?"), std::string::npos)
      << run.output;
  EXPECT_NE(readBytes(src + "/calc.MAK").find("# by hand"), std::string::npos);
  buildOptions([](IWindow *nb) { control<ICheckBox>(nb, 6052).select(true); });
  EXPECT_NE(readBytes(root + "/calc.PXO").find("/prompt /noDisplay"), std::string::npos);
}

// Options > Build's Default: what the solution gives a new project (both actions, the
// dependency file, GNU make), not the build program's bare defaults.
TEST_F(OptionsPages, DefaultIsWhatTheSolutionGives) {
  buildOptions([](IWindow *nb) {
    IListBox &actions = control<IListBox>(nb, 6012);
    for (unsigned long i = 0; i < actions.count(); ++i)
      actions.selectItem(i, actions.itemText(i) == "Compile");
    control<ICheckBox>(nb, 6023).select(false);
    control<IEntryField>(nb, 6029).setText("make -k -f %makefile%");
  });
  ShellOutcome run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(src + "/calc")) << run.output;
  // Default, then OK: the notebook takes the click after the script's turn.
  buildOptions([](IWindow *nb) { control<IPushButton>(nb, 6004).click(); });
  const std::string stored = readBytes(root + "/calc.PXO");
  EXPECT_NE(stored.find("/action \"Compile\" /action \"Link\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("/genDepFile"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("make -k"), std::string::npos) << stored;
  run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(has(run.output, "make -f calc.MAK")) << run.output;
  EXPECT_NE(run.output.find(" -MMD -MP "), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(src + "/calc")) << "linked again: " << run.output;
}

// The target page's run options reach the program Run runs.
TEST_F(OptionsPages, TheTargetPagesRunOptionsReachTheProgram) {
  reportingProgram();
  ASSERT_EQ(build().status, 0);
  settings(20007,
           [](IPHSettingsDialog &d) { d.targetPage().runOptionsField().setText("one two"); });
  runAction('R');
  EXPECT_EQ(readBytes(src + "/seen.txt"), "[one][two]\n(unset)\n");
  settings(20007, [](IPHSettingsDialog &d) { d.targetPage().runOptionsField().setText(""); });
  runAction('R');
  EXPECT_EQ(readBytes(src + "/seen.txt"), "\n(unset)\n");
}

// The environment page adds, changes and removes a variable: the next Run has it as it is then.
TEST_F(OptionsPages, TheEnvironmentPageAddsChangesAndRemovesVariables) {
  reportingProgram();
  ASSERT_EQ(build().status, 0);
  const struct {
    const char *page;
    const char *seen;
  } steps[] = {{"ORX_SEEN=added", "added"},
               {"OTHER=1\r\nORX_SEEN=changed", "changed"},
               {"OTHER=1", "(unset)"}};
  for (const auto &step : steps) {
    settings(20010,
             [&](IPHSettingsDialog &d) { d.envPage().environmentList().setText(step.page); });
    runAction('R');
    EXPECT_EQ(readBytes(src + "/seen.txt"), std::string("\n") + step.seen + "\n") << step.page;
  }
  // The next Build has them too: TheEnvironmentPageIsTheBuildsEnvironment.
}

// The target page: another program and another makefile.
TEST_F(OptionsPages, TheTargetPageNamesTheProgramAndTheMakefile) {
  settings(20007, [](IPHSettingsDialog &d) {
    d.targetPage().targetField().setText("other");
    d.targetPage().makefileField().setText("other.mak");
  });
  const ShellOutcome run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(has(run.output, "make -f other.mak")) << run.output;
  EXPECT_TRUE(fs::exists(src + "/other"));
  EXPECT_TRUE(fs::exists(src + "/other.mak"));
  EXPECT_FALSE(fs::exists(src + "/calc"));
}

// The directories page: a second folder's source is compiled too, and the build runs in the
// default directory.
TEST_F(OptionsPages, TheDirectoriesPageIsWhereTheSourcesAreAndTheBuildRuns) {
  const std::string more = root + "/More";
  fs::create_directories(more);
  writeBytes(more + "/more.c", "int more(void) { return 1; }\n");
  settings(20008, [&](IPHSettingsDialog &d) {
    d.directoriesPage().directoryList().setText((src + "\r\n" + more).c_str());
  });
  const ShellOutcome run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("more.c"), std::string::npos) << run.output;
  EXPECT_TRUE(has(run.output, "Building in " + src + ".")) << run.output;
}

// The environment page: a variable the compiler reads (its include folder) reaches the build.
TEST_F(OptionsPages, TheEnvironmentPageIsTheBuildsEnvironment) {
  const std::string include = root + "/Include";
  fs::create_directories(include);
  writeBytes(include + "/answer.h", "#define ANSWER 0\n");
  writeBytes(src + "/helper.c", "#include \"answer.h\"\nint helper(void) { return ANSWER; }\n");
  ShellOutcome run = build();
  EXPECT_NE(run.status, 0) << "answer.h found without the environment: " << run.output;
  settings(20010, [&](IPHSettingsDialog &d) {
    d.envPage().environmentList().setText(("CPATH=" + include).c_str());
  });
  run = build();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(src + "/calc"));
}

// The name page: the window's title and the project's name (the columns and sort pages are the
// list's alone: Settings.ColumnsPage... and Settings.SortPage...).
TEST_F(OptionsPages, TheNamePageIsTheWindowsTitle) {
  settings(20009, [](IPHSettingsDialog &d) { d.namePage().nameField().setText("Adder"); });
  EXPECT_EQ(window->title(), "Project - Adder");
  EXPECT_EQ(opened->name().str(), "Adder");
  const ShellOutcome run = build();
  EXPECT_EQ(run.status, 0) << run.output;
}

} // namespace
