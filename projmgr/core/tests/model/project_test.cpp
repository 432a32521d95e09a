// Projects: settings and window settings read from the file, setters, the
// environment, handles and the table of open projects, new project files,
// closing all projects and moving to a new solution.
#include "project_files.h"
#include "test_support.h"
#include "trace_capture.h"

#include <iph_file.hpp>
#include <iph_project.hpp>
#include <iph_project_window.hpp>
#include <iph_solution.hpp>
#include <iph_walker.hpp>

#include <iphexcpt.hpp>
#include <iphmsg.hpp>

#include <imenu.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace {

// Set before the first project of the process takes the environment.
const bool kPathsSet = ::setenv("IPH_TEST_PATHS", "c:\\bin;%PATH%;d:\\x;%pATH%;e:\\y", 1) == 0;

// Works on a copy, so the fixture's own sections stay unchanged.
std::vector<Section> with(std::vector<Section> sections, const Section &extra) {
  sections.push_back(extra);
  return sections;
}

// The file name after the last separator of either kind.
std::string baseName(const IString &name) {
  const std::string text = name.str();
  // Without a separator the search answers npos, and adding 1 wraps it to 0, so the whole name is
  // returned. "c:\\d/a.cbl" gives "a.cbl".
  return text.substr(text.find_last_of("/\\") + 1);
}

// The file names of a whole walk, in order.
std::vector<std::string> walkedNames(IPHProjectWalker &walker) {
  std::vector<std::string> names;
  // An empty name marks the end of the walk. findFirst starts over, so the walker may have been
  // used before.
  for (IString name = walker.findFirst(); !name.isEmpty(); name = walker.findNext())
    names.push_back(baseName(name));
  return names;
}

TEST(Project, MissingRunOptionsLoadAndAnEmptyTargetFails) {
  ProjectFixture fixture;
  std::vector<Section> sections = fixture.common();
  // Key 1 of BuildInfo is runOptions. It is taken out completely, not left empty.
  sections[1].keys.erase(sections[1].keys.begin() + 1);
  writeBytes(fixture.project, sectionKeyText(sections));
  {
    // The handle ends with this block, which closes the project. Otherwise the find below would
    // return the loaded one and never read the changed file.
    IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
    EXPECT_EQ(project->runOptions().str(), "");
    EXPECT_EQ(project->target().str(), "pay.exe");
  }
  sections[1].keys[0].second = "";
  writeBytes(fixture.project, sectionKeyText(sections));
  const auto before = IPHProject::openProjects();
  TraceCapture capture(3);
  EXPECT_EQ(exceptionText([&] { IPHProject::find(fixture.project.c_str()); }),
            "IPHError: " + IPHMessageText(16414, fixture.project.c_str()).str());
  EXPECT_EQ(IPHProject::openProjects(), before);
  std::vector<std::string> problems;
  // Keeps the lines about empty strings and failed reads but drops those about the configuration,
  // so that exactly one complaint, the one about the target, may remain.
  for (const std::string &line : capture.lines())
    if ((line.find("empty string") != std::string::npos || line.find("Error reading") == 0) &&
        line.find("configuration") == std::string::npos)
      problems.push_back(line);
  EXPECT_EQ(problems, std::vector<std::string>{"Project build target is empty string."});
}

TEST(Project, WindowSettingsFallBackWithoutConfigInfo) {
  ProjectFixture fixture;
  // The common sections have no ConfigInfo, so every window setting below comes from its default.
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  EXPECT_EQ(project->view(), 1);
  EXPECT_EQ(project->iconViewSize(), 2);
  EXPECT_EQ(project->treeViewSize(), 2);
  EXPECT_EQ(project->iconViewType(), 1);
  EXPECT_EQ(project->treeViewType(), 1);
  EXPECT_EQ(project->iconViewFont().str(), "");
  EXPECT_EQ(project->treeViewFont().str(), "");
  EXPECT_EQ(project->showInfoLine(), 1);
  EXPECT_EQ(project->showToolbar(), 1);
  EXPECT_EQ(project->showHoverHelp(), 1);
  EXPECT_EQ(project->toolbarStyle(), 0);
  EXPECT_EQ(project->ColumnOrder().str(), "");
  EXPECT_EQ(project->ColumnSortKey(), 2);
  EXPECT_EQ(project->RefreshOn(), 1);
  EXPECT_EQ(project->SortAscending(), 1);
  EXPECT_EQ(project->SortEnabled(), 0);
  EXPECT_EQ(project->filter().str(), "");
  // The options file lies beside the project and keeps the spelling of its name; only the ending
  // changes, from PXP to PXO.
  EXPECT_EQ(project->optionFileName().str(), fixture.dir + "/Mixed/Pay.PXO");
}

TEST(Project, WindowSettingValues) {
  // The words are compared with their case: "Icon" is invalid and gives view 1 with a trace line,
  // while "NO" and "YES" leave the defaults without a word. Numbers are read up to the first other
  // character, so "5x" gives 5 and "x" gives 0. An empty sort column falls back to 2. Rows without
  // a trace text do not check the trace.
  const struct {
    std::vector<std::pair<std::string, std::string>> keys;
    int view, infoLine, sortColumn, sortEnabled, toolbarStyle;
    const char *trace;
  } rows[] = {
      {{{"view", "Icon"}}, 1, 1, 2, 0, 0, "Project configuration view is invalid. Defaulting."},
      {{{"view", "details"}, {"infoline", "NO"}}, 3, 1, 2, 0, 0, nullptr},
      {{{"infoline", "no"}, {"sortcolumn", "5x"}}, 1, 0, 5, 0, 0, nullptr},
      {{{"sortcolumn", "x"}, {"sortenabled", "YES"}}, 1, 1, 0, 0, 0, nullptr},
      {{{"sortenabled", "yes"}, {"toolbar style", "both"}}, 1, 1, 2, 1, 2, nullptr},
      {{{"sortcolumn", ""}}, 1, 1, 2, 0, 0, "No Sort Column info. Default to name column"},
  };
  const std::string root = folder();
  int n = 0;
  for (const auto &row : rows) {
    // A folder per row gives each project its own path, so no row can be answered with a project
    // loaded for another.
    ProjectFixture fixture({}, root + "/" + std::to_string(++n));
    writeBytes(fixture.project,
               sectionKeyText(with(fixture.common(), Section{"ConfigInfo", row.keys})));
    // Must start before the find, since the lines are written while the settings load.
    TraceCapture capture(3);
    IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
    EXPECT_EQ(project->view(), row.view) << n;
    EXPECT_EQ(project->showInfoLine(), row.infoLine) << n;
    EXPECT_EQ(project->ColumnSortKey(), row.sortColumn) << n;
    EXPECT_EQ(project->SortEnabled(), row.sortEnabled) << n;
    EXPECT_EQ(project->toolbarStyle(), row.toolbarStyle) << n;
    if (row.trace != nullptr) {
      EXPECT_TRUE(contains(capture.lines(), row.trace)) << n;
    }
  }
}

TEST(Project, SettersWriteTheFileAndReloadAsTheTableSays) {
  ProjectFixture fixture;
  {
    IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
    // Sizes and types that have no word of their own in the file are set on purpose, to see what a
    // reload makes of them.
    project->iconViewSize(7);
    project->iconViewType(3);
    project->showToolbar(false);
    project->ColumnSortKey(4);
    project->target("new.exe");
    project->toolbarStyle(1);
    // In memory the object keeps the 7, although the file cannot give it back.
    EXPECT_EQ(project->iconViewSize(), 7);
  }
  IPHProject::Ptr again = IPHProject::find(fixture.project.c_str());
  // The 7 was stored as "none", which reads back as 3. In the same way type 3 became "nongrid" and
  // reads back as 1, while the sort column 4 survives as a number.
  EXPECT_EQ(again->iconViewSize(), 3);
  EXPECT_EQ(again->iconViewType(), 1);
  EXPECT_EQ(again->showToolbar(), 0);
  EXPECT_EQ(again->ColumnSortKey(), 4);
  EXPECT_EQ(again->target().str(), "new.exe");
  EXPECT_EQ(again->toolbarStyle(), 1);
  IPHProjectIO io(fixture.project.c_str(), 100, 100);
  ASSERT_EQ(io.open(), 1);
  EXPECT_EQ(io.read("ConfigInfo", "icon view size").str(), "none");
  EXPECT_EQ(io.read("ConfigInfo", "icon view type").str(), "nongrid");
  EXPECT_EQ(io.read("ConfigInfo", "toolbar style").str(), "text");
  io.close();
}

TEST(Project, ASetterGivenTheCurrentValueLeavesTheFileAlone) {
  ProjectFixture fixture;
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  const std::string before = readBytes(fixture.project);
  // An old time stamp gives away any write, even one that puts back the same bytes, which
  // comparing the contents would miss.
  struct timespec old[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, fixture.project.c_str(), old, 0), 0);
  // Every value from here on equals the current one: the target from the file, the others from
  // their defaults, and an empty list where the file has no environment.
  project->target("pay.exe");
  project->toolbarStyle(0);
  project->view(1);
  project->RefreshOn(1);
  project->environment(std::vector<IString>{});
  struct stat after {};
  ASSERT_EQ(::stat(fixture.project.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, 1000000);
  EXPECT_EQ(readBytes(fixture.project), before);
}

TEST(Project, EnvironmentKeys) {
  ProjectFixture fixture;
  writeBytes(fixture.project,
             sectionKeyText(with(
                 fixture.common(),
                 Section{"Environment", {{"var1", "A=1"}, {"var2", "B=2"}, {"var4", "D=4"}}})));
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  // The numbered keys are read up to the first gap. There is no var3, so D=4 under var4 is not
  // seen.
  EXPECT_EQ(project->environment(), (std::vector<IString>{"A=1", "B=2"}));
  project->environment(std::vector<IString>{"A=1", "B=2", "C=3", "D=4", "E=5"});
  // Going from five entries to three must also remove var4 and var5 from the file, or a later read
  // would find them again.
  project->environment(std::vector<IString>{"X=1", "Y=2", "Z=3"});
  IPHProjectIO io(fixture.project.c_str(), 100, 100);
  ASSERT_EQ(io.open(), 1);
  // The query answers the key names, each closed by a null. The length is given because of those
  // nulls: three names of four characters and one null make 15.
  EXPECT_EQ(io.query("Environment"), IString(std::string("var1\0var2\0var3\0", 15)));
  EXPECT_EQ(io.read("Environment", "var3").str(), "Z=3");
  io.close();
  // Another writer's list is seen by the next read.
  {
    IPHProjectIO other(fixture.project.c_str(), 100, 100);
    // Follows var3 without a gap, so it joins the list, and the next read gives four entries.
    other.write("Environment", "var4", "W=4");
    ASSERT_EQ(other.writeAll(), 1);
  }
  EXPECT_EQ(project->environment().size(), 4u);
}

TEST(Project, OriginalEnvironmentLosesTheSelfReferences) {
  ProjectFixture fixture;
  // The table is looked at while a project is open, as it is taken when the first project of the
  // process loads.
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  const std::string table = IPHProject::origEnvTable().str();
  // "%PATH%" is gone together with one semicolon, so no empty element stays behind. "%pATH%" is
  // spelled differently and is kept.
  EXPECT_NE(table.find("IPH_TEST_PATHS=c:\\bin;d:\\x;%pATH%;e:\\y"), std::string::npos)
      << kPathsSet;
}

TEST(Project, OneProjectPerFileAndTheLastHandleDeletesIt) {
  ProjectFixture fixture;
  // The same path in lower case must lead to the same project, even though it is not how the file
  // is spelled on disk.
  const std::string lower = IString::lowerCase(IString(fixture.project)).str();
  IPHProject::Ptr first = IPHProject::find(fixture.project.c_str());
  std::vector<Section> renamed = fixture.common();
  renamed[0].keys[0].second = "Renamed";
  // Changed while the project is open. The second find hands out the loaded object, so the old
  // name is still expected.
  writeBytes(fixture.project, sectionKeyText(renamed));
  IPHProject::Ptr second = IPHProject::find(lower.c_str());
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(second->name().str(), "Payroll") << "read once";
  EXPECT_EQ(first->useCount(), 2);
  // Assigning a handle to itself, or to another handle of the same project, must neither lose nor
  // add a count.
  first = first;
  first = second;
  EXPECT_EQ(second->useCount(), 2);
  IPHProject::Ptr empty;
  EXPECT_FALSE(empty);
  // Compared as a difference, because other projects may be open in this process.
  const size_t open = IPHProject::openProjects().size();
  first = empty;
  second = empty;
  EXPECT_EQ(IPHProject::openProjects().size(), open - 1);
  // The last handle is gone, so this find loads the file again and sees the new name.
  IPHProject::Ptr reloaded = IPHProject::find(fixture.project.c_str());
  EXPECT_EQ(reloaded->name().str(), "Renamed");
}

TEST(Project, NewProjectFiles) {
  const std::string dir = folder();
  const std::string file = dir + "/New.pxp";
  char var1[] = "A=1", var2[] = "B=%A%";
  // The 2 tells how many environment strings follow. It must match the arguments, as a variadic
  // function cannot count them.
  IPHProject::create(file.c_str(), "New", "ZOQPLIL.SLX", "t.exe", "", "t.mak", "c:\\d",
                     "c:\\d;e:", 2, var1, var2);
  // Only the text before the end mark 0x1A is compared. Without a mark the search answers npos and
  // the whole file is taken.
  EXPECT_EQ(readBytes(file).substr(0, readBytes(file).find('\x1A')),
            sectionKeyText(
                {{"ProjectInfo", {{"name", "New"}, {"type", "ZOQPLIL.SLX"}}},
                 {"BuildInfo", {{"target", "t.exe"}, {"runOptions", ""}, {"makefile", "t.mak"}}},
                 {"LocationInfo", {{"defaultDir", "c:\\d"}, {"dirs", "c:\\d;e:"}}},
                 {"ConfigInfo",
                  {{"filter", "*"},
                   {"view", "icon"},
                   {"refresh", "yes"},
                   {"column", "1 1 2 1 3 0 4 0 6 1 7 0 8 0 9 0 10 0 11 1 12 1 13 1 14 1"}}},
                 {"Environment", {{"var1", "A=1"}, {"var2", "B=%A%"}}}}));
  EXPECT_TRUE(std::filesystem::exists(dir + "/New.PXO"));
  // An empty options file is created along with the project.
  EXPECT_EQ(std::filesystem::file_size(dir + "/New.PXO"), 0u);
  const std::string lower = dir + "/lower.pxp";
  // Takes view and refresh from the caller and no environment strings. Unlike the file above, this
  // one gets no column key.
  IPHProject::vaCreate(lower.c_str(), "n", "zoqplil.slx", "t", "", "m", "d", "d", "tree", "no", 0,
                       nullptr);
  EXPECT_EQ(readBytes(lower).find("column"), std::string::npos);
  // An options file that already exists must not be overwritten by a new project.
  writeBytes(dir + "/held.PXO", "");
  const std::string held = dir + "/held.pxp";
  EXPECT_EQ(exceptionText([&] {
              IPHProject::vaCreate(held.c_str(), "n", "s", "t", "", "m", "d", "d", "icon", "yes", 0,
                                   nullptr);
            }),
            "IPHAlreadyExistsError: " + IPHMessageText(16401, (dir + "/held.PXO").c_str()).str());
  // The check comes before anything is written, so the refused call leaves no project file.
  EXPECT_FALSE(std::filesystem::exists(held));
}

TEST(Project, DeleteAllProjectsClosesWhatItMay) {
  const std::string root = folder();
  std::vector<std::unique_ptr<ProjectFixture>> fixtures;
  for (const char *name : {"one", "two", "three", "four"})
    fixtures.push_back(std::make_unique<ProjectFixture>(std::vector<Section>{}, root + "/" + name));
  // Plain pointers, which keep nothing open. Some of the projects are deleted below, so these may
  // then only be compared and not followed.
  std::vector<IPHProject *> projects;
  IPHProject::Ptr keepFourth; // the fourth has no window: only this handle keeps it
  for (const auto &fixture : fixtures) {
    IPHProject::Ptr project = IPHProject::find(fixture->project.c_str());
    projects.push_back(project.get());
    // The local handle ends with each turn. In the first three the open window is what keeps the
    // project in the table.
    if (fixture != fixtures.back())
      project->openWindow();
    else
      keepFourth = project;
  }
  // An active options dialog must keep the second project from being closed.
  projects[1]->window()->setActiveOptionsDialogs(1);
  // Drops earlier records, so that the count below covers only the boxes of this call.
  OrxResetMessageBoxes();
  const auto others = IPHProject::openProjects().size();
  IPHProject::deleteAllProjects();
  const auto open = IPHProject::openProjects();
  // The first and the third are closed. The second stays because of its dialog and the fourth
  // because of the handle.
  EXPECT_EQ(open.size(), others - 2);
  EXPECT_EQ(std::count(open.begin(), open.end(), projects[1]), 1);
  EXPECT_EQ(std::count(open.begin(), open.end(), projects[3]), 1);
  EXPECT_EQ(std::count(open.begin(), open.end(), projects[0]), 0);
  // One box is shown for the project that could not be closed. The fourth is left open without
  // one.
  ASSERT_EQ(OrxMessageBoxCount(), 1u);
  ORX_MESSAGE_BOX_RECORD record{};
  ASSERT_TRUE(OrxGetMessageBoxRecord(0, &record));
  EXPECT_EQ(std::string(record.caption), IPHMessageText(66).str());
  EXPECT_EQ(std::string(record.text), IPHMessageText(16422).str());
  projects[1]->window()->setActiveOptionsDialogs(0);
  IPHProject::deleteAllProjects();
  // With the dialog gone the second closes too. Only the fourth remains, still kept by its handle.
  EXPECT_EQ(IPHProject::openProjects().size(), others - 3);
}

TEST(Project, NewSolutionRefreshesEveryWindowOnce) {
  ProjectFixture fixture;
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  project->openWindow();
  IPHSolutionConfig *old = project->solution();
  // Loads the same solution again as a new object, so the project still points at the old one
  // until the update below.
  IPHSolutionConfig *fresh = IPHSolutionConfig::refresh("proj.slx");
  // Noted before the update, to show that the menu neither grows nor loses items.
  const std::vector<unsigned long> projectItems = project->window()->menuBar().itemIds(20001);
  IPHProject::updateSolnCfgs(old, fresh);
  EXPECT_EQ(project->solution(), fresh);
  EXPECT_EQ(project->window()->solution(), fresh);
  // The project actions are put in afresh, not added to the old ones.
  EXPECT_EQ(project->window()->menuBar().itemIds(20001), projectItems);
  TraceCapture capture(3);
  IString name = fixture.project.c_str();
  // A request number that is not supported is only traced. The call returns without an exception.
  IPHProject::requestPHAction(static_cast<IPHProject::RequestType>(1), name);
  EXPECT_TRUE(contains(capture.lines(), "Unsupported request."));
  project->window()->close();
  // The project itself lives on through the handle, now without a window.
  EXPECT_EQ(project->window(), nullptr);
}

TEST(Walker, DirectoriesInOrderWithoutTheProjectFile) {
  ProjectFixture fixture;
  const std::string d1 = fixture.dir + "/Mixed/D1", d2 = fixture.dir + "/Mixed/D2";
  // Neither the subfolder nor the file that starts with a dot may turn up in the walk.
  std::filesystem::create_directories(d1 + "/sub");
  std::filesystem::create_directories(d2);
  writeBytes(d1 + "/a.cbl", "a");
  writeBytes(d1 + "/.hidden", "h");
  writeBytes(d2 + "/b.txt", "b");
  // Has the project's name in other letters but lies in another folder. Only the project file
  // itself is left out, so this one is listed.
  writeBytes(d2 + "/PAY.pxp", "not the project");
  std::vector<Section> sections = fixture.common();
  sections[2].keys[1].second = d1 + ";" + d2 + ";";
  writeBytes(fixture.project, sectionKeyText(sections));
  // Copied after the sections are written, so that the project lies inside one of its own
  // directories and has to be skipped there.
  std::filesystem::copy_file(fixture.project, d1 + "/pay.PXP");
  IPHProject::Ptr project = IPHProject::find((d1 + "/pay.PXP").c_str());
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  IPHProjectWalker walker(project);
  EXPECT_EQ(walkedNames(walker), (std::vector<std::string>{"a.cbl", "b.txt", "PAY.pxp"}));
  // Asking on after the end keeps answering an empty name, and findFirst then starts again from
  // the beginning.
  EXPECT_EQ(walker.findNext().str(), "");
  EXPECT_EQ(walker.findNext().str(), "");
  EXPECT_EQ(baseName(walker.findFirst()), "a.cbl");
  char after[4096];
  ASSERT_NE(::getcwd(after, sizeof after), nullptr);
  // The walk must leave the process in the folder it started from.
  EXPECT_EQ(std::string(before), std::string(after));
  std::vector<IPHFile *> files;
  // The project's own file list has the same three files as the walk, beginning with the same one.
  project->files(files);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0]->name().str(), "a.cbl");
}

TEST(Walker, EmptyElementsEndTheListAndMissingFoldersAreTraced) {
  ProjectFixture fixture;
  const std::string a = fixture.dir + "/a", b = fixture.dir + "/b";
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b);
  writeBytes(a + "/x", "x");
  writeBytes(b + "/y", "y");
  std::vector<Section> sections = fixture.common();
  // The missing folder is traced and passed over, and the walk goes on with a. The empty element
  // between the two semicolons then ends the list, so b is never reached and y does not appear.
  sections[2].keys[1].second = fixture.dir + "/missing;" + a + ";;" + b;
  writeBytes(fixture.project, sectionKeyText(sections));
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  TraceCapture capture(3);
  IPHProjectWalker walker(project);
  EXPECT_EQ(walkedNames(walker), std::vector<std::string>{"x"});
  EXPECT_TRUE(contains(capture.lines(), "Invalid dir=" + fixture.dir + "/missing"));
}

TEST(Walker, DriveEntriesGoThroughTheDriveMap) {
  ProjectFixture fixture;
  std::filesystem::create_directories(fixture.dir + "/Drive/D1");
  std::filesystem::create_directories(fixture.dir + "/Drive/D2");
  writeBytes(fixture.dir + "/Drive/D1/one.cbl", "1");
  writeBytes(fixture.dir + "/Drive/D2/two.cbl", "2");
  // Q leads to the fixture's folder, while the next line makes sure that R leads nowhere.
  ASSERT_TRUE(OrxMapDrive('Q', (fixture.dir + "/Drive").c_str()));
  OrxMapDrive('R', nullptr);
  std::vector<Section> sections = fixture.common();
  // Mixes the spellings that must all work: a small drive letter, a forward slash and a semicolon
  // at the end.
  sections[2].keys[1].second = "q:\\D1;R:\\D1;Q:\\Missing;Q:/D2;";
  writeBytes(fixture.project, sectionKeyText(sections));
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  TraceCapture capture(3);
  IPHProjectWalker walker(project);
  // Collected in full while Q is still mapped. The mapping is then removed at once, before any
  // check, so that it does not reach other tests.
  const std::vector<std::string> names = walkedNames(walker);
  OrxMapDrive('Q', nullptr);
  EXPECT_EQ(names, (std::vector<std::string>{"one.cbl", "two.cbl"}));
  const std::vector<std::string> lines = capture.lines();
  // The unmapped drive is skipped without a word, the missing folder with one.
  EXPECT_TRUE(contains(lines, "Invalid dir=Q:\\Missing")) << joined(lines);
  for (const std::string &line : lines)
    EXPECT_EQ(line.find("Invalid dir=R:"), std::string::npos) << line;
}

TEST(Walker, AnotherThreadSeesTheCurrentDirectoryUnchanged) {
  ProjectFixture fixture;
  const std::string d1 = fixture.dir + "/Cwd/D1", d2 = fixture.dir + "/Cwd/D2";
  std::filesystem::create_directories(d1);
  std::filesystem::create_directories(d2);
  // Odd numbers go to the first folder and even ones to the second, 100 files each.
  for (int i = 0; i < 200; ++i)
    writeBytes((i % 2 ? d1 : d2) + "/f" + std::to_string(i) + ".cbl", "x");
  std::vector<Section> sections = fixture.common();
  sections[2].keys[1].second = d1 + ";" + d2 + ";";
  writeBytes(fixture.project, sectionKeyText(sections));
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  const std::string before = std::filesystem::current_path().string();
  std::atomic<bool> walking{true};
  std::atomic<int> changed{0}, looks{0};
  // The current directory belongs to the whole process, so a walk that changed it even briefly
  // could be seen from this thread.
  std::thread watcher([&] {
    // Looks at least once, even if the walks are over before the thread gets to run.
    while (walking.load() || looks.load() == 0) {
      char now[4096];
      // A directory that cannot be read counts as a change too.
      if (::getcwd(now, sizeof now) == nullptr || before != now)
        ++changed;
      ++looks;
    }
  });
  int count = 0;
  for (int round = 0; round < 20; ++round) {
    IPHProjectWalker walker(project);
    for (IString name = walker.findFirst(); !name.isEmpty(); name = walker.findNext())
      ++count;
    // Reading the project's files again is watched in the same way as the walks.
    project->refreshAllFiles();
  }
  // Must come before the join, or the watcher would never leave its loop.
  walking = false;
  watcher.join();
  // All 4000 names must have been seen. A walk that stopped early would make the check of the
  // directory worth little.
  EXPECT_EQ(count, 20 * 200);
  EXPECT_GT(looks.load(), 0);
  EXPECT_EQ(changed.load(), 0);
}

} // namespace
