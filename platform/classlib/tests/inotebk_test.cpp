// Notebook: pages with tab texts and tab sizes; a click on a tab or a call
// turns the page with one page-select event; the top page's window fills
// the page area and the others are hidden; removing pages hands each one to
// the page handler first.
#include "iframe.hpp"
#include "inotebk.hpp"
#include "iwindow_dump.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Logs the handle from each select event in the order of arrival. With refused and back both set,
// it also plays a view that turns the notebook away from a page while that page's own event is
// still being handled.
struct Turns : IPageHandler {
  bool select(IPageSelectEvent &event) override {
    pages.push_back(event.pageHandle());
    // Refuses REFUSED once and turns back to the page shown before, as a
    // view does that cannot show that page yet.
    if (event.pageHandle() == refused && back != INotebook::noPage) {
      // The page is copied out and back is cleared before turnToPage, because that call comes into
      // select again before this one returns. The inner call finds back at noPage and cannot turn
      // once more, even if both fields name the same page.
      const unsigned long to = back;
      back = INotebook::noPage;
      event.notebook()->turnToPage(to);
      return true;
    }
    return false;
  }
  std::vector<unsigned long> pages;
  // With noPage in back nothing is refused, so a test that wants a refusal has to set both fields.
  unsigned long refused = INotebook::noPage, back = INotebook::noPage;
};

class Notebooks : public ::testing::Test {
protected:
  void SetUp() override {
    // Tabs 12 average characters + 8 wide, a character height + 8 high.
    notebook.setMajorTabSize(ISize(12 * 8 + 8, 16 + 8)).setMinorTabSize(ISize(0, 0));
    for (int i = 0; i < 3; ++i) {
      // The notebook is parent and owner of each window, which is why the expected rectangles
      // count from the notebook's top left corner.
      windows.push_back(std::make_unique<IStaticText>(26502, &notebook, &notebook));
      ids.push_back(notebook.addLastPage(INotebook::PageSettings(names[i]), windows.back().get()));
    }
    // Attached once the three pages exist, so pages holds just the turns that a test makes itself.
    turns.handleEventsFor(&notebook);
  }
  IFrameWindow frame{1, nullptr, nullptr, rect(0, 0, 400, 300),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  INotebook notebook{26500, &frame, &frame, rect(0, 0, 400, 300)};
  const char *names[3] = {"main.pli", "sub.pli", "util.pli"};
  // Declared after notebook, so the page windows are destroyed before the notebook that is their
  // parent.
  std::vector<std::unique_ptr<IStaticText>> windows;
  std::vector<unsigned long> ids;
  Turns turns;
};

TEST_F(Notebooks, TheTopPageWindowFillsThePageArea) {
  EXPECT_EQ(notebook.totalPages(), 3u);
  EXPECT_EQ(notebook.topPage(), ids[0]);
  EXPECT_EQ(notebook.tabText(ids[1]), "sub.pli");
  EXPECT_EQ(notebook.majorTabSize(), ISize(104, 24));
  EXPECT_EQ(notebook.minorTabSize(), ISize(0, 0));
  // The tab row takes 24 of the 300 pixels in height and leaves 276; the width stays whole.
  EXPECT_EQ(notebook.pageSize(), ISize(400, 276));
  // Tabs stand side by side with no gap: the third starts at 2 * 104 = 208 and ends at 312.
  EXPECT_EQ(notebook.tabRect(ids[2]), rect(208, 0, 312, 24));
  EXPECT_EQ(placed(*windows[0]), rect(0, 24, 400, 300));
  EXPECT_TRUE(windows[0]->isVisible());
  EXPECT_FALSE(windows[1]->isVisible());
  EXPECT_FALSE(windows[2]->isVisible());
  EXPECT_EQ(notebook.nextPage(ids[0]), ids[1]);
  EXPECT_EQ(notebook.nextPage(ids[2]), INotebook::noPage);
  EXPECT_TRUE(turns.pages.empty()); // adding pages turns none
  // A new size must reach the top page's window as well: 200 - 24 leaves a page 176 high.
  notebook.moveSizeTo(rect(0, 0, 300, 200));
  EXPECT_EQ(notebook.pageSize(), ISize(300, 176));
  EXPECT_EQ(placed(*windows[0]), rect(0, 24, 300, 200));
}

TEST_F(Notebooks, TheDumpListsTheTabsInPageOrder) {
  notebook.setTabText(ids[1], "renamed.pli");
  const std::string tree = OrxDumpWindowTree(frame.handle(), true);
  const size_t first = tree.find("item \"main.pli\"");
  const size_t second = tree.find("item \"renamed.pli\"");
  const size_t third = tree.find("item \"util.pli\"");
  ASSERT_NE(first, std::string::npos) << tree;
  // A missing tab gives npos, the largest size_t. If the renamed tab were missing, this line would
  // pass and the next would fail; a missing third tab would pass both, hence its own check at the
  // end.
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(third, std::string::npos) << tree;
}

TEST_F(Notebooks, ClickAndCallSendOneSelectEach) {
  // The point is in frame coordinates; x 220 lies in the third tab's span of 208 to 312, and y 10
  // is within the 24 high tab row.
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 220, 10); // the third tab
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 220, 10);
  EXPECT_EQ(notebook.topPage(), ids[2]);
  EXPECT_TRUE(windows[2]->isVisible());
  EXPECT_FALSE(windows[0]->isVisible());
  EXPECT_EQ(placed(*windows[2]), rect(0, 24, 400, 300));
  notebook.turnToPage(ids[1]);
  notebook.turnToPage(ids[1]);                                // already on top: no event
  // The tabs end at x 312, so 350 hits the empty rest of the row and must add nothing to pages.
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 350, 10); // past the last tab
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 350, 10);
  EXPECT_EQ(turns.pages, (std::vector<unsigned long>{ids[2], ids[1]}));
}

TEST_F(Notebooks, ARefusedTurnGoesBackThroughTheSameEvent) {
  turns.refused = ids[2];
  turns.back = ids[0];
  // The event for ids[2] makes select turn to ids[0], which sends an event of its own before the
  // outer call returns. The turn back therefore has to win: ids[0] is still on top when both calls
  // are done.
  notebook.turnToPage(ids[2]);
  EXPECT_EQ(turns.pages, (std::vector<unsigned long>{ids[2], ids[0]}));
  EXPECT_EQ(notebook.topPage(), ids[0]);
  EXPECT_TRUE(windows[0]->isVisible());
  EXPECT_FALSE(windows[2]->isVisible());
  // Removing the page on top brings up the one after it, here ids[1]; ids[2] also remains, which
  // makes two pages.
  notebook.removePage(ids[0]);
  EXPECT_EQ(notebook.topPage(), ids[1]);
  EXPECT_EQ(notebook.totalPages(), 2u);
}

} // namespace

namespace {

// Owns its pages' windows and deletes each as its page goes.
struct Owner : IPageHandler {
  bool select(IPageSelectEvent &) override { return false; }
  // The event carries a plain window pointer, so the owning entry is found by comparing addresses.
  bool remove(IPageRemoveEvent &event) override {
    removed.push_back(event.pageHandle());
    IWindow *window = event.pageWindow();
    // Resetting the entry deletes the window but keeps its slot, so windows[i] still belongs to
    // ids[i] after a removal.
    for (auto &owned : windows)
      if (owned.get() == window)
        owned.reset();
    return true;
  }
  std::vector<std::unique_ptr<IStaticText>> windows;
  std::vector<unsigned long> removed;
};

TEST(NotebookPages, RemovingHandsEachPageWindowToThePageHandler) {
  IFrameWindow frame{1, nullptr, nullptr, rect(0, 0, 400, 300),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  INotebook notebook{4073, &frame, &frame, rect(0, 0, 400, 300)};
  // Declared after the notebook, so windows still owned at the end go before their parent.
  Owner owner;
  std::vector<unsigned long> ids;
  for (int i = 0; i < 3; ++i) {
    owner.windows.push_back(std::make_unique<IStaticText>(4071, &notebook, &notebook));
    ids.push_back(
        notebook.addLastPage(INotebook::PageSettings("page"), owner.windows.back().get()));
  }
  owner.handleEventsFor(&notebook);
  notebook.removePage(ids[1]);
  EXPECT_EQ(owner.removed, (std::vector<unsigned long>{ids[1]}));
  EXPECT_EQ(owner.windows[1], nullptr);
  EXPECT_NE(owner.windows[0], nullptr);
  EXPECT_EQ(notebook.totalPages(), 2u);
  notebook.removePage(ids[1]); // gone: no event
  EXPECT_EQ(owner.removed.size(), 1u);
  notebook.removeAllPages();
  // removeAllPages sends one event for each page that is left, the later page first: ids[2], then
  // ids[0]. The leading ids[1] comes from the single removal above.
  EXPECT_EQ(owner.removed, (std::vector<unsigned long>{ids[1], ids[2], ids[0]}));
  EXPECT_EQ(owner.windows[0], nullptr);
  EXPECT_EQ(owner.windows[2], nullptr);
  EXPECT_EQ(notebook.totalPages(), 0u);
  EXPECT_EQ(notebook.topPage(), INotebook::noPage);
}

} // namespace
