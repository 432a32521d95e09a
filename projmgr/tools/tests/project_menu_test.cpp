// Project menu handles: creation, the action list, ids and the data-only list.
#include "orxwtrw.h"
#include "ph_dynamic_resource_libraries.hpp"
#include "prjmenu.hpp"
#include "tools_fixture.h"
#include "trace_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace prj;

namespace {
const std::vector<Section> kMenu{
    {"ProjectTools::Build", {{"title", "Build all"}, {"program", "make"}, {"accelerator", "B"}}},
    {"ProjectTools::Lint", {{"title", "Lint project"}, {"program", "lint"}, {"accelerator", " "}}},
    {"ProjectTools::Starter", {{"title", "Started me"}, {"program", "ed"}}},
    {"ProjectTools::starter", {{"title", "Other case"}, {"program", "ed"}}},
    {"FileTools::Compile", {{"title", "Compile"}, {"program", "cc"}, {"input", "Cobol"}}},
    {"FileTools::Lint", {{"title", "Lint file"}, {"program", "lint"}, {"input", "Cobol"}}},
    {"ProjectMenu::Item1", {{"tool", "Build"}}},
    {"ProjectMenu::Item2", {{"tool", "Lint"}}},
    {"ProjectMenu::Item3", {{"tool", "Starter"}}},
    {"ProjectMenu::Item4", {{"tool", "starter"}}},
    {"CorvaneMenu::Item1", {{"tool", "Compile"}}},
    {"CorvaneMenu::Item2", {{"tool", "Lint"}}},
};

struct Row {
  unsigned id;
  int scope;
  unsigned accel;
  std::string name;
};

std::vector<Row> rows(PPRJMENU_ITEM item) {
  std::vector<Row> out;
  for (; item != nullptr; item = item->next)
    out.push_back({item->menuId, item->scope, item->accel, item->actionName});
  return out;
}

bool operator==(const Row &a, const Row &b) {
  return a.id == b.id && a.scope == b.scope && a.accel == b.accel && a.name == b.name;
}

void PrintTo(const Row &row, std::ostream *out) {
  *out << "{" << row.id << "," << row.scope << "," << row.accel << "," << row.name << "}";
}

class ProjectMenu : public ::testing::Test {
protected:
  void SetUp() override { setSolutionSupport(const_cast<char *>("NULL")); }
  void TearDown() override { setSolutionSupport(const_cast<char *>("NULL")); }
};
} // namespace

TEST_F(ProjectMenu, TheStartingActionIsNeverListedAndFileActionsReplaceProjectActions) {
  ToolsProject fixture(kMenu);
  ::setenv("IPH.ACTION", "Starter", 1);
  LHANDLE handle = PrjCreateMenuData(const_cast<char *>("pay.cbl"));
  ASSERT_NE(handle, nullptr);
  const std::vector<Row> expected{{11, 1, 'B', "Build"},
                                  {12, 1, 0, "starter"}, // only the exact name is excluded
                                  {13, 2, 0, "Compile"},
                                  {14, 2, 0, "Lint"}, // the file action, once, after the others
                                  {106, 0, 1, "Payroll"}};
  EXPECT_EQ(rows(PrjPopulateMenuData(handle)), expected);
  PrjDestroyMenuData(handle);
}

TEST_F(ProjectMenu, WithoutTheStartingActionTheHeadExcludesEverything) {
  ToolsProject fixture(kMenu);
  LHANDLE handle = PrjCreateMenuData(const_cast<char *>("pay.cbl"));
  ASSERT_NE(handle, nullptr);
  EXPECT_STREQ(static_cast<PPRJMENU>(handle)->excludedActions->actionName, " ");
  EXPECT_EQ(rows(PrjPopulateMenuData(handle)), (std::vector<Row>{{106, 0, 1, "Payroll"}}));
  PrjDestroyMenuData(handle);
}

TEST_F(ProjectMenu, FiltersAndAFileNoActionSupportsLeaveProjectActions) {
  ToolsProject fixture(kMenu);
  ::setenv("IPH.ACTION", "Starter", 1);
  LHANDLE handle = PrjCreateMenuData(const_cast<char *>("notes.txt"));
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(PrjFilterDataAction(handle, const_cast<char *>("starter")), 1);
  const std::vector<Row> expected{
      {11, 1, 'B', "Build"}, {12, 1, 0, "Lint"}, {106, 0, 1, "Payroll"}};
  EXPECT_EQ(rows(PrjPopulateMenuData(handle)), expected);
  // A refresh numbers the list again from the base.
  const std::vector<Row> refreshed{
      {11, 1, 'B', "Build"}, {12, 2, 0, "Compile"}, {13, 2, 0, "Lint"}, {106, 0, 1, "Payroll"}};
  EXPECT_EQ(rows(PrjRefreshData(handle, const_cast<char *>("x.cbl"))), refreshed);
  PrjDestroyMenuData(handle);
}

TEST_F(ProjectMenu, BuildKenningAddsItsEntryBeforeReturnToProject) {
  ToolsProject fixture(kMenu);
  setSolutionSupport(const_cast<char *>("orxwtsolk"));
  LHANDLE handle = PrjCreateMenuData(nullptr);
  ASSERT_NE(handle, nullptr);
  const std::vector<Row> rowsSeen = rows(PrjPopulateMenuData(handle));
  ASSERT_EQ(rowsSeen.size(), 2u);
  EXPECT_EQ(rowsSeen[0], (Row{105, 0, 1, phResourceLibraries().languageString(200).str()}));
  EXPECT_EQ(rowsSeen[1], (Row{106, 0, 1, "Payroll"}));
  // The id launches the solution library's dialog.
  EXPECT_EQ(PrjLaunchAction(handle, 105, nullptr), 1);
  PrjDestroyMenuData(handle);
}

TEST_F(ProjectMenu, InsertModeCountsFromThePosition) {
  ToolsProject fixture(kMenu);
  ::setenv("IPH.ACTION", "Starter", 1);
  LHANDLE handle = PrjCreateMenu(nullptr, 10, const_cast<char *>("a.cbl"), 0);
  ASSERT_NE(handle, nullptr);
  auto *menu = static_cast<PPRJMENU>(handle);
  // What PrjShowMenu sets in insert mode before loading.
  menu->frameWindow = reinterpret_cast<HWND__ *>(1);
  menu->lastId = menu->actionBaseId = 5000;
  ASSERT_EQ(loadPrjData(menu), 1);
  std::vector<unsigned> ids;
  for (PPRJMENU_ITEM item = menu->items; item != nullptr; item = item->next)
    ids.push_back(item->menuId);
  EXPECT_EQ(ids, (std::vector<unsigned>{5001, 5002, 5003, 5004}));
  EXPECT_EQ(baseId(*menu) + 96, 5096);
  menu->frameWindow = nullptr;
  PrjDestroyMenu(handle);
}

TEST(ReturnToProject, TheTitleElseTheFileNameAfterItsLastBackslash) {
  struct Case {
    const char *title, *file, *text;
  } cases[] = {{"Payroll", "C:\\prj\\Pay.PXP", "Payroll"},
               {"", "C:\\prj\\Pay.PXP", "Pay.PXP"},
               {"", "/prj/Pay.PXP", "/prj/Pay.PXP"}};
  for (const Case &c : cases) {
    PRJMENU menu;
    copyField(menu.projectTitle, c.title);
    copyField(menu.projectFile, c.file);
    IString text;
    getReturnToProjectString(&menu, text);
    EXPECT_EQ(text, c.text) << c.file;
  }
}

TEST_F(ProjectMenu, CreationFailsWithoutAProject) {
  ToolsProject fixture(kMenu);
  TraceCapture capture;
  ::unsetenv("IPH.PROJECT");
  EXPECT_EQ(PrjCreateMenuData(nullptr), nullptr);
  ::setenv("IPH.PROJECT", (fixture.dir + "/none.pxp").c_str(), 1);
  EXPECT_EQ(PrjCreateMenuData(nullptr), nullptr);
  const auto lines = capture.lines();
  EXPECT_TRUE(contains(lines, "Project file passed in => \"" + fixture.dir +
                                  "/none.pxp\" does not exist."));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Error occured during project menu creation."),
            2);
  EXPECT_EQ(PrjPopulateMenuData(nullptr), nullptr);
  EXPECT_EQ(PrjLaunchAction(nullptr, 11, nullptr), 0);
}

TEST_F(ProjectMenu, TheEditorVariantTakesProjectAndActionFromItsRecord) {
  ToolsProject fixture(kMenu);
  ::unsetenv("IPH.PROJECT");
  PRJENV_DATA data{};
  copyField(data.projectFile, fixture.project.c_str());
  copyField(data.actionName, "Build");
  LHANDLE handle = PrjCreateTesselMenu(nullptr, 10, nullptr, 1, &data);
  ASSERT_NE(handle, nullptr);
  const std::vector<Row> expected{
      {11, 1, 0, "Lint"}, {12, 1, 0, "Starter"}, {13, 1, 0, "starter"}, {106, 0, 1, "Payroll"}};
  EXPECT_EQ(rows(PrjPopulateMenuData(handle)), expected);
  PrjDestroyMenuData(handle);
  // The editor on the default project gets no menu.
  ::setenv("IPH.DEFAULT_PRJ", fixture.project.c_str(), 1);
  EXPECT_EQ(PrjCreateTesselMenu(nullptr, 10, nullptr, 1, &data), nullptr);
  ::unsetenv("IPH.DEFAULT_PRJ");
}
