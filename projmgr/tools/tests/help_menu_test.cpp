// The help menu in a headless frame window's menu bar.
#include "orxwtrw.h"
#include "tools_fixture.h"
#include "window_support.h"

#include <iframe.hpp>
#include <ihandle.hpp>
#include <iphtrwreg.hpp>
#include <iwindow_dump.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The tests also pass 20600 as the base id of the help menu itself; kAnchor is the last of the
// pulldown's own items, before which insert mode places its items.
constexpr UINT kHelpPulldown = 20600, kAnchor = 20025;

// A frame whose menu bar has the pulldown 20600 with items 20021..20025
// (20025 at position 4).
struct HelpWindow {
  IFrameWindow frame{1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(400, 300))};
  HMENU bar = CreateMenu();
  HMENU pulldown = CreatePopupMenu();
  HelpWindow() {
    // AppendMenuA takes the popup's handle where an id would go, so the id by which HelpShowMenu
    // finds this pulldown must be set on the menu itself.
    OrxSetMenuId(pulldown, kHelpPulldown);
    for (UINT id = 20021; id <= kAnchor; ++id)
      AppendMenuA(pulldown, MF_STRING, id, ("Item " + std::to_string(id)).c_str());
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(pulldown), "Help");
    SetMenu(frame.handle(), bar);
  }
};

class HelpMenus : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = shortFolder(); // the menus keep file names in fixed fields
    ::setenv("HELP_INI", (dir_ + ";/elsewhere").c_str(), 1);
    ::setenv("BOOKSHELF", dir_.c_str(), 1);
    ::setenv("PATH", dir_.c_str(), 1);
    ::setenv("ORX_ARGLOG", (dir_ + "/programs.log").c_str(), 1);
    ::unsetenv("IPH.PROJECT");
    // The argument is the four-letter text NULL, not a null pointer.
    setSolutionSupport(const_cast<char *>("NULL"));
  }
  // Two shelves: "Guides" with two books, "Reference" with one.
  void twoShelves() const {
    // The second argument names the shelf's group of books, and ADDMANUAL files a book under that
    // same name. A failed ASSERT leaves only this method; the calling test goes on.
    ASSERT_EQ(ADDCATALOG(const_cast<char *>("Guides"), const_cast<char *>("GuideBooks")), 1);
    ASSERT_EQ(ADDCATALOG(const_cast<char *>("Reference"), const_cast<char *>("RefBooks")), 1);
    ADDMANUAL(const_cast<char *>("GuideBooks"), const_cast<char *>("User guide"),
              const_cast<char *>("guide.inf topic"));
    // The capitals in the name and its ending are deliberate: the file on disk is written as
    // guide.hlp, so finding it must not depend on case.
    ADDMANUAL(const_cast<char *>("GuideBooks"), const_cast<char *>("Old guide"),
              const_cast<char *>("Guide.HLP topic"));
    ADDMANUAL(const_cast<char *>("RefBooks"), const_cast<char *>("Library"),
              const_cast<char *>("lib.inf"));
  }
  // Waits up to about 30 seconds for COUNT lines, because the viewers write the log from processes
  // of their own. When time runs out it returns what is there, so callers check the result.
  std::vector<std::string> logged(size_t count) const {
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
      // Each round reads the whole log again, so the lines of the round before must go or they
      // would count twice.
      lines.clear();
      const std::string all = readBytes(dir_ + "/programs.log");
      size_t at = 0;
      // Only text closed by a line break counts; a line still being written waits for a later
      // round.
      for (size_t end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(all.substr(at, end - at));
      if (lines.size() >= count)
        break;
      ::usleep(10000);
    }
    return lines;
  }
  std::string dir_;
};
} // namespace

TEST_F(HelpMenus, ShelvesAndBooksAreNumberedFromTheBase) {
  twoShelves();
  HelpWindow window;
  LHANDLE help = HelpCreateMenu(window.frame.handle(), 20600, 0, nullptr);
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(HelpShowMenu(help, kHelpPulldown, 0), 1);
  // Ids run depth first from the base plus one: Guides 20601, its books 20602 and 20603, Reference
  // 20604, its book 20605. With 0 as the anchor the items go to the end of the pulldown.
  EXPECT_EQ(menuIds(window.pulldown),
            (std::vector<UINT>{20021, 20022, 20023, 20024, 20025, 20606, 20601, 20604, 20607}));
  // Positions count from 0: five items of the window's own and the separator come before Guides.
  HMENU guides = GetSubMenu(window.pulldown, 6);
  EXPECT_EQ(menuIds(guides), (std::vector<UINT>{20602, 20603}));
  EXPECT_EQ(menuIds(GetSubMenu(window.pulldown, 7)), (std::vector<UINT>{20605}));
  // The separators carry the ids after the last book.
  EXPECT_TRUE(GetMenuState(window.pulldown, 20606, MF_BYCOMMAND) & MF_SEPARATOR);
  EXPECT_TRUE(GetMenuState(window.pulldown, 20607, MF_BYCOMMAND) & MF_SEPARATOR);
  ASSERT_EQ(HelpDisableMenu(help), 1);
  EXPECT_TRUE(GetMenuState(window.pulldown, 20601, MF_BYCOMMAND) & MF_GRAYED);
  // Disabling grays the shelves only; the books below keep their state, as a grayed shelf cannot
  // be opened.
  EXPECT_FALSE(GetMenuState(window.pulldown, 20602, MF_BYCOMMAND) & MF_GRAYED);
  ASSERT_EQ(HelpEnableMenu(help), 1);
  EXPECT_FALSE(GetMenuState(window.pulldown, 20601, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_EQ(HelpDestroyMenu(help), 1);
  // Destroying the help menu also takes its items out of the window's pulldown, which is left as
  // it was.
  EXPECT_EQ(menuIds(window.pulldown), (std::vector<UINT>{20021, 20022, 20023, 20024, 20025}));
}

TEST_F(HelpMenus, IdsWrapAtSixteenBits) {
  ADDCATALOG(const_cast<char *>("Only"), const_cast<char *>("OnlyBooks"));
  ADDMANUAL(const_cast<char *>("OnlyBooks"), const_cast<char *>("A"), const_cast<char *>("a.inf"));
  ADDMANUAL(const_cast<char *>("OnlyBooks"), const_cast<char *>("B"), const_cast<char *>("b.inf"));
  // With base 65534 the shelf gets 65535, and the books 65536 and 65537, cut to sixteen bits,
  // become 0 and 1. No frame is needed, because LaunchHelp works from the handle and the id.
  LHANDLE help = HelpCreateMenu(nullptr, 65534, 0, nullptr);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(LaunchHelp(help, 65535), 0); // the shelf
  // No viewer has been copied into the folder that PATH names, so 1 says that the id belongs to a
  // book, not that a program ran.
  EXPECT_EQ(LaunchHelp(help, 0), 1);
  EXPECT_EQ(LaunchHelp(help, 1), 1);
  EXPECT_EQ(LaunchHelp(help, 2), 0);
  HelpDestroyMenu(help);
}

TEST_F(HelpMenus, BooksStartTheirViewers) {
  twoShelves();
  writeBytes(dir_ + "/guide.hlp", "winhelp");
  // One logging program stands in under both viewers' names; the name it logs tells which viewer
  // was chosen. A .inf book goes to NUVIEW, a .hlp book to WINHLP32.
  for (const char *viewer : {"NUVIEW", "WINHLP32"})
    std::filesystem::copy_file(std::getenv("ORX_ARGLOG_PROGRAM"), dir_ + "/" + viewer);
  LHANDLE help = HelpCreateMenu(nullptr, 20600, 0, nullptr);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(LaunchHelp(help, 20601), 0);
  ASSERT_EQ(LaunchHelp(help, 20602), 1);
  // Waiting for this line before the next launch fixes the order of the log, so that lines[1]
  // below must be the second viewer's.
  ASSERT_EQ(logged(1), (std::vector<std::string>{"NUVIEW [guide.inf] [topic]"}));
  ASSERT_EQ(LaunchHelp(help, 20603), 1);
  const std::vector<std::string> lines = logged(2);
  ASSERT_EQ(lines.size(), 2u);
  // The full name alone, as found along BOOKSHELF; the topic is dropped.
  EXPECT_EQ(lines[1], "WINHLP32 [" + dir_ + "/Guide.HLP]");
  // Not found along BOOKSHELF: nothing starts, but the id was a book's.
  std::filesystem::remove(dir_ + "/guide.hlp");
  EXPECT_EQ(LaunchHelp(help, 20603), 1);
  HelpDestroyMenu(help);
}

TEST_F(HelpMenus, AnEmptyOrMissingProfileGivesNoMenu) {
  // Three cases give a null handle: no profile in the help directory, an empty one, and then no
  // HELP_INI at all.
  EXPECT_EQ(HelpCreateMenu(nullptr, 20600, 0, nullptr), nullptr);
  writeBytes(dir_ + "/orxwhlp1.ini", "");
  EXPECT_EQ(HelpCreateMenu(nullptr, 20600, 0, nullptr), nullptr);
  ::unsetenv("HELP_INI");
  EXPECT_EQ(HelpCreateMenu(nullptr, 20600, 0, nullptr), nullptr);
  // Without a help directory nothing is written anywhere.
  EXPECT_EQ(ADDCATALOG(const_cast<char *>("Shelf"), const_cast<char *>("Books")), 0);
  EXPECT_EQ(
      ADDMANUAL(const_cast<char *>("Books"), const_cast<char *>("B"), const_cast<char *>("b.inf")),
      0);
}

TEST_F(HelpMenus, InsertModePutsTheItemsBeforeTheAnchor) {
  twoShelves();
  HelpWindow window;
  LHANDLE help = HelpCreateMenu(window.frame.handle(), 20600, 0, nullptr);
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(HelpShowMenu(help, kHelpPulldown, kAnchor), 1);
  // The whole block, separators included, stands before the anchor, in the same order and with the
  // same ids as when it is appended.
  EXPECT_EQ(menuIds(window.pulldown),
            (std::vector<UINT>{20021, 20022, 20023, 20024, 20606, 20601, 20604, 20607, 20025}));
  HelpDestroyMenu(help);
  EXPECT_EQ(menuIds(window.pulldown), (std::vector<UINT>{20021, 20022, 20023, 20024, 20025}));
}

TEST_F(HelpMenus, AnOwnSubmenuHoldsTheItems) {
  twoShelves();
  HelpWindow window;
  // In this mode the base id, otherwise given to no item, becomes the id of the submenu, and the
  // shelves still start at 20601.
  LHANDLE help = HelpCreateMenu(window.frame.handle(), 20600, 1, const_cast<char *>("Books"));
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(HelpShowMenu(help, kHelpPulldown, kAnchor), 1);
  // One item, the submenu, takes the anchor's place at position 4 and moves the anchor to 5.
  EXPECT_EQ(menuIds(window.pulldown),
            (std::vector<UINT>{20021, 20022, 20023, 20024, 20600, 20025}));
  EXPECT_EQ(menuIds(GetSubMenu(window.pulldown, 4)),
            (std::vector<UINT>{20606, 20601, 20604, 20607}));
  ASSERT_EQ(HelpDisableMenu(help), 1);
  // Disabling has to reach the shelves where they now are, one level further down.
  EXPECT_TRUE(GetMenuState(GetSubMenu(window.pulldown, 4), 20604, MF_BYCOMMAND) & MF_GRAYED);
  HelpDestroyMenu(help);
  EXPECT_EQ(menuIds(window.pulldown), (std::vector<UINT>{20021, 20022, 20023, 20024, 20025}));
}

// The project manager's calls go through its registration table; the title
// passes as the pointer it is.
TEST_F(HelpMenus, TheRegistrationTableCarriesTheTitle) {
  twoShelves();
  HelpWindow window;
  char title[] = "Books";
  IPH_HANDLE help = iphtrw::HelpCreateMenu(window.frame.handle(), 20600, 1, title);
  ASSERT_NE(help, nullptr);
  iphtrw::HelpShowMenu(help, kHelpPulldown, kAnchor);
  char text[64] = {};
  // The lookup by command finds the submenu by its base id, 20600, inside the pulldown.
  GetMenuStringA(window.pulldown, 20600, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Books");
  // The frame's dump shows the titled submenu before the anchor, and its
  // shelves and books under it.
  const std::string dump = OrxDumpWindowTree(window.frame.handle(), true);
  const std::vector<std::string> lines = {
      "  item \"menu Help (20600)\"\n",
      "  item \"menu Help > Item 20024 (20024)\"\n",
      "  item \"menu Help > Books (20600)\"\n",
      "  item \"menu Help > Books > Guides (20601)\"\n",
      "  item \"menu Help > Books > Guides > User guide (20602)\"\n",
      "  item \"menu Help > Books > Guides > Old guide (20603)\"\n",
      "  item \"menu Help > Books > Reference (20604)\"\n",
      "  item \"menu Help > Books > Reference > Library (20605)\"\n",
      "  item \"menu Help > Item 20025 (20025)\"\n"};
  // Each line is searched for behind the one found before it, which checks the order but allows
  // other lines between, such as those of the items not listed. A miss leaves the position alone,
  // so the remaining lines are still checked.
  size_t at = 0;
  for (const std::string &line : lines) {
    const size_t found = dump.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << dump;
    if (found != std::string::npos)
      at = found + line.size();
  }
  iphtrw::HelpDestroyMenu(help);
}

// Uses no fixture: with a null handle the result does not depend on a profile or a window.
TEST(HelpMenuHandles, ANullHandleGivesZeroEverywhere) {
  EXPECT_EQ(HelpShowMenu(nullptr, 1, 2), 0);
  EXPECT_EQ(HelpEnableMenu(nullptr), 0);
  EXPECT_EQ(HelpDisableMenu(nullptr), 0);
  EXPECT_EQ(HelpDestroyMenu(nullptr), 0);
  EXPECT_EQ(LaunchHelp(nullptr, 20601), 0);
}

TEST_F(HelpMenus, LongProfileValuesAreCutToTheirFields) {
  const std::string title(200, 't');
  ADDCATALOG(const_cast<char *>("Shelf"), const_cast<char *>("ShelfBooks"));
  ADDMANUAL(const_cast<char *>("ShelfBooks"), const_cast<char *>(title.c_str()),
            const_cast<char *>("a.inf"));
  HelpWindow window;
  LHANDLE help = HelpCreateMenu(window.frame.handle(), 20600, 0, nullptr);
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(HelpShowMenu(help, kHelpPulldown, 0), 1);
  char text[512] = {};
  GetMenuStringA(window.pulldown, 20602, text, sizeof text, MF_BYCOMMAND);
  // A title of 200 letters comes back as its first 127. The buffer of 512 has room for all of it,
  // so the cut is made by the menu's field and not by reading the text back. 20602 is the first
  // book, after its shelf 20601.
  EXPECT_EQ(std::string(text), title.substr(0, 127));
  HelpDestroyMenu(help);
}
