// The results notebook: pages shown with carriage return and line feed and
// stored back with line feeds only, and page windows deleted with their
// pages (a leak or a double delete fails under the sanitizers).
#include <iframe.hpp>
#include <iph_notebook_window.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

IRectangle notebookArea(long left, long top, long right, long bottom) {
  return IRectangle(IPoint(left, top), IPoint(right, bottom));
}

struct NotebookWindow : ::testing::Test {
  IFrameWindow frame{4070, nullptr, nullptr, notebookArea(0, 0, 500, 400),
                     IFrameWindow::noStyle | IFrameWindow::visible};
};

TEST_F(NotebookWindow, PageTextsGoInWithCarriageReturnsAndBackWithLineFeeds) {
  struct Row {
    const char *given, *shown, *stored;
  };
  const Row rows[] = {
      {"all: a.o\n\tcc a.o\n", "all: a.o\r\n\tcc a.o\r\n", "all: a.o\n\tcc a.o\n"},
      {"", "", ""},
      {"\n\n", "\r\n\r\n", "\n\n"},
      {"a\r\nb", "a\r\nb", "a\nb"}, // a pair stays one pair
      {"x\ry", "x\ry", "x\ry"},
  };
  IPHNotebookWindow notebook(4073, &frame, &frame, notebookArea(0, 0, 500, 400));
  for (const Row &row : rows) {
    auto page = std::make_unique<IPHNotebookPage>(&notebook, 4079, row.given);
    EXPECT_EQ(page->id(), IPHNotebookPage::pageId);
    EXPECT_EQ(page->text(), row.shown) << row.given;
    EXPECT_EQ(std::string(page->textWithLineFeeds().data()), row.stored) << row.given;
    EXPECT_EQ(page->cursorLinePosition(), 0u);
    EXPECT_EQ(page->top(), 0u);
  }
  IPHNotebookPage lines(&notebook, 4080, "a\nb\nc");
  EXPECT_EQ(lines.numberOfLines(), 3u);
  EXPECT_EQ(lines.line(2), "c");
}

TEST_F(NotebookWindow, RemovingAPageDeletesItsWindow) {
  auto notebook =
      std::make_unique<IPHNotebookWindow>(4073, &frame, &frame, notebookArea(0, 0, 500, 400));
  EXPECT_TRUE(notebook->isVisible());
  const unsigned long makefile =
      notebook->addLastPage(INotebook::PageSettings("makefile"),
                            std::make_unique<IPHNotebookPage>(notebook.get(), 4079, "all:\n"));
  const unsigned long dependencies =
      notebook->addLastPage(INotebook::PageSettings("makefile.dep"),
                            std::make_unique<IPHNotebookPage>(notebook.get(), 4080, "a.o: a.h\n"));
  ASSERT_NE(notebook->window(dependencies), nullptr);
  notebook->removePage(makefile);
  EXPECT_EQ(notebook->totalPages(), 1u);
  EXPECT_EQ(notebook->children().size(), 1u); // the page window is gone
  notebook.reset();                           // deletes the other page
}

} // namespace
