// Writing solution files: the exact text, reading back into the same
// configuration, and the old file kept whole until the new one is complete.
#include "solution_files.h"
#include "test_support.h"

#include <iph_icons.hpp>
#include <iph_menu_cfg.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>
#include <iph_types.hpp>

#include <iphexcpt.hpp>
#include <iphmsg.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

// Gives one comment block exactly as the solution file is expected to hold it: a blank line, a
// lone star, the lines, a lone star, all ended by CR LF. The lines are copied unchanged, so
// callers put the leading star in themselves. For example comment({"* a"}) gives "\r\n*\r\n*
// a\r\n*\r\n".
std::string comment(std::initializer_list<const char *> lines) {
  std::string text = "\r\n*\r\n";
  for (const char *line : lines)
    text += std::string(line) + "\r\n";
  return text + "*\r\n";
}

// Gives one section with its keys in the order listed, after a blank line. An empty list leaves
// the header alone, as for StdFilters. Values go in as they are, without doubling backslashes, so
// a value with a backslash would not match what a written file holds.
std::string section(const std::string &name,
                    std::initializer_list<std::pair<const char *, const char *>> keys) {
  std::string text = "\r\n-" + name + "\r\n";
  for (const auto &[key, value] : keys)
    text += std::string("+") + key + "=" + value + "\r\n";
  return text;
}

// The file of a solution whose model holds only a name and a version.
std::string infoOnlyFile() {
  // The Info section is spelled out because section() would put a blank line before it, and the
  // file has to begin with the header itself. The order of all the blocks below counts too, since
  // the result is compared byte for byte.
  return "-Info\r\n+name=Only\r\n+version=2\r\n" +
         comment({"* -Types::",
                  "* Currently support only *.xxx. Do not enter and filter criteria to the",
                  "* left of the '.'."}) +
         comment({"* -ProjectTools::", "* List of project scoped actions."}) +
         comment({"* -FileTools::", "* List of file scoped actions.",
                  "* Ordering is important. The nearer the action to the top of the list, the "
                  "higher the",
                  "* priority. When double-clicking on a file, the highest priority action which "
                  "is valid",
                  "* for the selected file(s) will be invoked."}) +
         comment({"* The following section describes the icon categories."}) +
         section("IconsControl::Data", {{"resourceDLL", ""}, {"defaultIcon", "0"}}) +
         comment({"* The following section describes the options menu."}) +
         section("BuildKenning", {{"use", "no"}}) +
         comment({"* The following section describes the tool bar."}) +
         section("ToolBar::Data", {{"resourceDll", ""}}) +
         comment({"* The following section describes the project menu and popup."}) +
         comment({"* The following section describes the corvane project menu. The corvane",
                  "* project menu ALWAYS contains all the 'ProjectMenu' items followed by the",
                  "* items listed in this section, usually file items."}) +
         comment({"* Standard set of filters* Standard set of filters."}) +
         section("StdFilters", {}) +
         comment(
             {"* The following section lists the tools which can be used in a project build."}) +
         section("Data::CompileTools", {{"tools", ""}}) +
         comment({"* The following is used for How Do I help"}) +
         section("HowDoI", {{"file", ""}}) + section("Project", {{"file", ""}}) +
         comment({"* The following section describes various parameters used by the tool-tool",
                  "* integration module (corvane)."}) +
         section("CorvaneConfig::Logo", {{"resourcePrefix", ""}}) +
         section("CorvaneConfig::Help", {{"helpPath", ""}, {"helpName", ""}}) +
         section("CorvaneConfig::NDX", {{"ndxfiles", ""}}) +
         section("CorvaneConfig::BuildKenning", {{"optionsDll", ""}});
}

// Many values here differ on purpose from the form the writer gives them: masks with a trailing
// semicolon, "Monitored", "FOREGROUND", "n", the two-letter accelerator "Cx", menu items with gaps
// in their numbers and Item4 ahead of Item2. A change to a value must be carried over to the rows
// of the read-back test, and the optionsDll value "BK" is also what the concurrent reader looks
// for.
const std::vector<Section> kFixture = minimalSolution({
    {"Types::Cobol", {{"mask", "*.cbl;*.cob;"}}},
    {"Types::Copy", {{"mask", "*.cpy"}}},
    {"Types::Source", {{"mask", "Cobol;!Copy;<local>"}}},
    {"ProjectTools::Build",
     {{"title", "Build"},
      {"program", "C:\\bin\\make.exe"},
      {"parm", "-f %NAME%"},
      {"runmode", "Monitored"},
      {"fgbg", "FOREGROUND"},
      {"setenv", "n"}}},
    {"ProjectTools::Clean", {{"title", "Clean"}, {"program", "rm"}, {"accelerator", "Cx"}}},
    {"FileTools::Compile",
     {{"title", "Compile"},
      {"program", "cobc"},
      {"input", "Cobol"},
      {"output", "Copy"},
      {"optionsDll", "IPHTESTOPT"},
      {"entryPoint", "Cob"},
      {"helpCmd", "help"},
      {"topic", "7"},
      {"target", "obj"}}},
    {"FileTools::Edit", {{"title", "Edit"}, {"program", "ed"}, {"input", "Source;Copy"}}},
    {"IconsControl::Data", {{"resourceDLL", "ICONS"}, {"defaultIcon", "3"}}},
    {"Icons::Source", {{"mask", "*.cbl;"}, {"id", "120"}}},
    {"BuildKenning", {{"use", "no"}}},
    {"OptionMenu::Item4", {{"tool", "Compile"}, {"scope", "file"}}},
    {"OptionMenu::Item2", {{"tool", "Build"}, {"scope", "project"}}},
    {"ToolBar::Data", {{"resourceDll", "BARS"}}},
    {"ToolBar::Item7",
     {{"tool", "Build"},
      {"scope", "project"},
      {"id", "6"},
      {"iconTitle", "B"},
      {"hoverText", "b"}}},
    {"ProjectMenu::Item5", {{"tool", "Build"}}},
    {"ProjectMenu::Item9", {{"tool", "Clean"}}},
    {"CorvaneMenu::Item3", {{"tool", "Edit"}}},
    {"StdFilters", {{"filter1", "*.cbl"}, {"filter2", "c:\\dir\\*.*"}}},
    {"Data::CompileTools", {{"tools", "Compile;Edit"}}},
    {"HowDoI", {{"file", "howdoi.hlp"}}},
    {"Project", {{"file", "d:\\help\\proj.hlp"}}},
    {"CorvaneConfig::Logo", {{"resourcePrefix", "LG"}}},
    {"CorvaneConfig::Help", {{"helpPath", "%HELPDIR%\\books"}, {"helpName", "cv"}}},
    {"CorvaneConfig::NDX", {{"ndxfiles", "a.ndx;b.ndx"}}},
    {"CorvaneConfig::BuildKenning", {{"optionsDll", "BK"}}},
    {"Unknown", {{"dropped", "yes"}}},
});

// Compares what file and project tools have in common. Every check is an EXPECT, so one run
// reports all fields that differ. Source and target types are left to the caller, which compares
// them for file tools.
void expectSameTool(const IPHTool &a, const IPHTool &b) {
  EXPECT_EQ(a.name(), b.name());
  EXPECT_EQ(a.id(), b.id());
  EXPECT_EQ(a.title(), b.title());
  EXPECT_EQ(a.program(), b.program());
  EXPECT_EQ(a.parm(), b.parm());
  EXPECT_EQ(a.helpCmd(), b.helpCmd());
  EXPECT_EQ(a.topic(), b.topic());
  EXPECT_EQ(a.accelerator(), b.accelerator());
  // The three switches are compared as parsed values, not as text. "Monitored" in the fixture
  // comes back as "Mon" in the written file, and both have to read as the same setting.
  EXPECT_EQ(a.isMonitored(), b.isMonitored());
  EXPECT_EQ(a.foreground(), b.foreground());
  EXPECT_EQ(a.setEnvironment(), b.setEnvironment());
  EXPECT_EQ(a.optionsDll(), b.optionsDll());
  EXPECT_EQ(a.entryPoint(), b.entryPoint());
  EXPECT_EQ(a.target(), b.target());
}

// Compares two loaded solutions part by part. The size checks are ASSERTs, which leave only this
// function when they fail; the calling test goes on. That also means the function has to stay
// void.
void expectSameSolution(const IPHSolutionConfig &a, const IPHSolutionConfig &b) {
  EXPECT_EQ(a.name(), b.name());
  EXPECT_EQ(a.version(), b.version());
  EXPECT_EQ(a.compileTools(), b.compileTools());
  EXPECT_EQ(a.howDoIHelp(), b.howDoIHelp());
  EXPECT_EQ(a.helpFile(), b.helpFile());
  EXPECT_EQ(a.usesBuildKenning(), b.usesBuildKenning());
  EXPECT_EQ(a.getPredefinedFilters(), b.getPredefinedFilters());
  EXPECT_EQ(a.projectMenuTools(), b.projectMenuTools());
  EXPECT_EQ(a.optionMenuTools(), b.optionMenuTools());
  EXPECT_EQ(a.toolBarResourceDll(), b.toolBarResourceDll());
  // The loop indexes both lists with the size of the first, so a difference in size must end the
  // comparison here.
  ASSERT_EQ(a.getToolBarDesc().size(), b.getToolBarDesc().size());
  for (size_t i = 0; i < a.getToolBarDesc().size(); ++i) {
    const ToolBarDesc &x = a.getToolBarDesc()[i], &y = b.getToolBarDesc()[i];
    EXPECT_EQ(x.tool, y.tool);
    EXPECT_EQ(x.id, y.id);
    EXPECT_EQ(x.scope, y.scope);
    EXPECT_EQ(x.iconTitle, y.iconTitle);
    EXPECT_EQ(x.hoverText, y.hoverText);
  }
  // The pointers are followed without a check, so both solutions must have loaded; the caller
  // asserts loaded() on each before it comes here.
  const IPHToolSet &ta = *a.toolSet(), &tb = *b.toolSet();
  ASSERT_EQ(ta.numberOfFileTools(), tb.numberOfFileTools());
  ASSERT_EQ(ta.numberOfProjectTools(), tb.numberOfProjectTools());
  for (size_t i = 0; i < ta.fileTools().size(); ++i) {
    expectSameTool(*ta.fileTools()[i], *tb.fileTools()[i]);
    EXPECT_EQ(ta.fileTools()[i]->sourceTypes(), tb.fileTools()[i]->sourceTypes());
    EXPECT_EQ(ta.fileTools()[i]->targetTypes(), tb.fileTools()[i]->targetTypes());
  }
  for (size_t i = 0; i < ta.projectTools().size(); ++i)
    expectSameTool(*ta.projectTools()[i], *tb.projectTools()[i]);
  // The loop below tests only the first iterator against its end and moves the second along with
  // it. Equal sizes keep the second one in range.
  ASSERT_EQ(a.types()->types().size(), b.types()->types().size());
  for (auto x = a.types()->types().begin(), y = b.types()->types().begin();
       x != a.types()->types().end(); ++x, ++y) {
    EXPECT_EQ(x->name(), y->name());
    EXPECT_EQ(IPHType(*x).fileMasks(), IPHType(*y).fileMasks());
    // The upper bound is included: with an actionCount of 2, the ids 0, 1 and 2 are compared. This
    // shows that the links from types to their actions survive the round trip, not just the names
    // and masks.
    for (unsigned long id = 0; id <= x->actionCount(); ++id)
      EXPECT_EQ(x->hasTool(id), y->hasTool(id));
  }
  ASSERT_EQ(a.icons()->categories().size(), b.icons()->categories().size());
  for (size_t i = 0; i < a.icons()->categories().size(); ++i) {
    EXPECT_EQ(a.icons()->categories()[i].name(), b.icons()->categories()[i].name());
    EXPECT_EQ(a.icons()->categories()[i].iconId(), b.icons()->categories()[i].iconId());
  }
  EXPECT_EQ(a.icons()->resourceDll(), b.icons()->resourceDll());
  EXPECT_EQ(a.icons()->defaultIconId(), b.icons()->defaultIconId());
  const IPHCorvaneConfig &ca = *a.corvaneConfig(), &cb = *b.corvaneConfig();
  EXPECT_EQ(ca.resourcePrefix(), cb.resourcePrefix());
  // The path is compared as it was read, with its variable still in it. Comparing an expanded path
  // would hide a writer that stored the value of HELPDIR in place of the name.
  EXPECT_EQ(ca.helpPathAsRead(), cb.helpPathAsRead());
  EXPECT_EQ(ca.helpName(), cb.helpName());
  EXPECT_EQ(ca.ndxFiles(), cb.ndxFiles());
  EXPECT_EQ(ca.buildKenningOptionsDll(), cb.buildKenningOptionsDll());
  ASSERT_EQ(a.corvaneMenuCfg()->entries().size(), b.corvaneMenuCfg()->entries().size());
  for (size_t i = 0; i < a.corvaneMenuCfg()->entries().size(); ++i)
    EXPECT_EQ(a.corvaneMenuCfg()->entries()[i]->name(), b.corvaneMenuCfg()->entries()[i]->name());
}

// The input has a leading comment and a section the model does not know, and the expected text has
// neither. The writer thus builds the file from the model and does not edit the old text, while
// sections the input lacked appear with default or empty values.
TEST(SolutionWriter, AnInfoOnlySolutionWritesEveryBlock) {
  BuildKenningAnswer::install(0);
  const std::string file = folder() + "/Info.slx";
  writeBytes(file, "* a comment\r\n-Info\r\n+name=Only\r\n+version=2\r\n-Other\r\n+k=v\r\n");
  IPHSolutionConfig solution(file.c_str(), 1);
  ASSERT_TRUE(solution.loaded());
  // No path is passed: the solution writes over the file it was loaded from, so the same name is
  // read again below.
  solution.writeConfigFile();
  EXPECT_EQ(readBytes(file), infoOnlyFile());
  // Looks at the last two bytes on disk through the shell: xxd prints them as hex digits and ends
  // its own output with a newline, hence "0d0a\n".
  EXPECT_EQ(commandOutput("tail -c 2 '" + file + "' | xxd -p"), "0d0a\n");
  // Collects every name in the file's folder. The whole list is compared, so the test relies on
  // folder() giving a directory that holds nothing else, and any leftover of the write shows up as
  // a second entry.
  std::vector<std::string> left;
  for (const auto &entry :
       std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Info.slx"}) << "no temporary file is left";
}

// Goes from hand-made text to a model, to the written file, to a second model and to a second
// written file. The models must be equal and the two written files must have the same bytes, so
// the changes the writer makes to the text have to settle after one round.
TEST(SolutionWriter, WrittenAndReadBackGivesTheSameSolution) {
  BuildKenningAnswer::install(0);
  const std::string dir = folder();
  const std::string file = dir + "/Fixture.slx";
  writeBytes(file, sectionKeyText(kFixture));
  IPHSolutionConfig original(file.c_str(), 1);
  ASSERT_TRUE(original.loaded());
  original.writeConfigFile();
  // The first written text is kept in memory because the second write goes to the same file and
  // replaces it.
  const std::string first = readBytes(file);
  IPHSolutionConfig reread(file.c_str(), 1);
  ASSERT_TRUE(reread.loaded());
  expectSameSolution(original, reread);
  reread.writeConfigFile();
  // The kept text goes back to disk so that cmp can compare two files. The echo runs only when cmp
  // finds no difference; otherwise the output is not "same" and the failing command is reported by
  // commandOutput as well.
  writeBytes(dir + "/first.slx", first);
  EXPECT_EQ(commandOutput("cmp '" + file + "' '" + dir + "/first.slx' && echo same"), "same\n")
      << "a second write gives the same bytes";
  // What the section-key reader finds in the written file.
  IPHProjectIO io(file.c_str(), 100, 100);
  ASSERT_EQ(io.open(), 1);
  // Each row is one key as the reader returns it. Menu items are renumbered from 1 in the order
  // they were read, not by their old numbers: ProjectMenu Item5 and Item9 become Item1 and Item2,
  // and OptionMenu Item4, read first, becomes Item1. An empty value stands for a key that must not
  // be found, such as the old Item5 or the unknown section.
  const struct {
    const char *section, *key, *value;
  } rows[] = {
      {"ProjectMenu::Item1", "tool", "Build"},
      {"ProjectMenu::Item2", "tool", "Clean"},
      {"ProjectMenu::Item5", "tool", ""},
      {"OptionMenu::Item1", "tool", "Compile"},
      {"OptionMenu::Item2", "scope", "project"},
      {"ToolBar::Item1", "hoverText", "b"},
      {"Types::Cobol", "mask", "*.cbl;*.cob"},
      {"Icons::Source", "mask", "*.cbl"},
      {"Project", "file", "d:\\help\\proj.hlp"},
      {"CorvaneConfig::Help", "helpPath", "%HELPDIR%\\books"},
      {"ProjectTools::Build", "program", "C:\\bin\\make.exe"},
      {"ProjectTools::Build", "runmode", "Mon"},
      {"ProjectTools::Build", "setenv", "no"},
      {"ProjectTools::Build", "fgbg", "foreground"},
      {"ProjectTools::Clean", "accelerator", "C"},
      {"FileTools::Compile", "entryPoint", "Cob"},
      {"CorvaneMenu::Item1", "tool", "Edit"},
      {"Unknown", "dropped", ""},
  };
  // An EXPECT with the section and key in its message lets every row run and tells which one
  // failed.
  for (const auto &row : rows)
    EXPECT_EQ(io.read(row.section, row.key).str(), row.value) << row.section << " " << row.key;
  io.close();
  // This looks at the raw text, not at what the reader returns. The literal stands for two
  // backslashes in the file, while the fixture and the table have one: the writer doubles them and
  // the reader takes them back to one.
  EXPECT_NE(first.find("+helpPath=%HELPDIR%\\\\books\r\n"), std::string::npos);
}

// Makes the write fail before it can replace anything, then checks the three things a caller
// relies on: an error that names the solution file, the old bytes unchanged, and the obstacle left
// where it was.
TEST(SolutionWriter, AFailedWriteKeepsTheOldFileAndReports) {
  BuildKenningAnswer::install(0);
  const std::string file = folder() + "/w.slx";
  writeBytes(file, sectionKeyText(minimalSolution()));
  IPHSolutionConfig solution(file.c_str(), 1);
  ASSERT_TRUE(solution.loaded());
  const std::string before = readBytes(file);
  // A folder where the new file would be written makes the write fail.
  const std::string blocker = file + "." + std::to_string(::getpid()) + ".new";
  // The name has to match the one the writer uses for its new file: path, process id, ".new". If
  // the writer's naming changes, the directory no longer blocks it, the write succeeds and the
  // test ends in "no error".
  std::filesystem::create_directories(blocker);
  // A try block is used in place of EXPECT_THROW because the text of the error is checked too. The
  // message has to carry the solution's own path, not the name of the temporary file.
  try {
    solution.writeConfigFile();
    ADD_FAILURE() << "no error";
  } catch (const IPHWriteError &error) {
    EXPECT_EQ(std::string(error.text()), IPHMessageText(16403, file.c_str()).str());
  }
  EXPECT_EQ(readBytes(file), before);
  // The clean-up after a failed write must not remove something the write did not create.
  EXPECT_TRUE(std::filesystem::is_directory(blocker));
}

// One thread opens and reads the file over and over while this one keeps rewriting it. With the
// new file put in place only when complete, each successful open sees either the old or the new
// content, and both hold the same values.
TEST(SolutionWriter, ReadersNeverSeeAPartialFile) {
  BuildKenningAnswer::install(0);
  const std::string file = folder() + "/busy.slx";
  writeBytes(file, sectionKeyText(kFixture));
  IPHSolutionConfig solution(file.c_str(), 1);
  ASSERT_TRUE(solution.loaded());
  // One write is finished before the reader starts, so the reader meets the writer's own layout
  // from its first round.
  solution.writeConfigFile();
  // These three are shared between the two threads and must stay atomic; the write count further
  // down is used by this thread alone and can be a plain int.
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, partial{0};
  std::thread reader([&] {
    while (!done.load()) {
      IPHProjectIO io(file.c_str(), 2500, 2500);
      // A round whose open() does not return 1 is tried again and counts neither as a read nor as
      // a partial one.
      if (io.open() != 1)
        continue;
      // Info is the first section the writer puts out and CorvaneConfig::BuildKenning the last, so
      // finding a key of each shows that both ends of the file are there. A file cut off in the
      // middle would lack "BK".
      if (io.read("CorvaneConfig::BuildKenning", "optionsDll") != "BK" ||
          io.read("Info", "name") != "Test solution")
        ++partial;
      ++reads;
      io.close();
    }
  });
  // Writes go on until the reader has read many times between them.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int writes = 0;
  // The loop needs both 100 writes and 200 reads before it ends: after 100 writes with only 150
  // reads it goes on. The deadline of ten seconds keeps a stalled reader from holding the test
  // forever.
  while ((writes < 100 || reads.load() < 200) && std::chrono::steady_clock::now() < deadline) {
    solution.writeConfigFile();
    ++writes;
  }
  // The flag must be set before join(), because the reader leaves its loop only when it sees it.
  done = true;
  reader.join();
  // Zero partial reads would prove little if the reader had hardly run, so the number of reads is
  // checked as well.
  EXPECT_GE(reads.load(), 200) << "reads during " << writes << " writes";
  EXPECT_EQ(partial.load(), 0) << "of " << reads.load() << " reads";
}

} // namespace
