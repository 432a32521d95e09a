/*
 * Drives a GuideBook through window messages and checks that its buttons, default button and step
 * headings follow the page on top. Each test starts with an empty book; addPages fills it and
 * keeps the handles, and press sends a button's command. Quit messages outlive a book in the
 * thread's queue, so they are drained before and after each test.
 */
#include "guide_book.hpp"

#include "guide_fixture.h"
#include "guide_page.hpp"

#include <windows.h>

#include <memory>
#include <vector>

namespace {
// Asking also removes the message, so a second call is true only if another quit was posted. The
// filter leaves other messages queued.
bool quitPosted() {
  MSG message;
  return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}
} // namespace

struct GuideBookTest : GuideFixture {
  std::unique_ptr<GuideBook> book;
  std::vector<std::unique_ptr<PlainPage>> pages;
  std::vector<unsigned long> handles;

  void SetUp() override {
    GuideFixture::SetUp();
    quitPosted();
    book = std::make_unique<GuideBook>(1502, nullptr);
  }
  void TearDown() override {
    // The book was given plain pointers to the pages, so it goes first. Left to the destructor,
    // the members would go in reverse order, pages before book.
    book.reset();
    pages.clear();
    quitPosted();
    GuideFixture::TearDown();
  }
  void addPages(int count) {
    for (int i = 0; i < count; ++i) {
      pages.push_back(std::make_unique<PlainPage>(1600 + i, nullptr, &book->book()));
      pages.back()->setTitle(5004);
      handles.push_back(book->addLastPage(pages.back().get(), 5296));
    }
  }
  // SendMessageA returns after the command is handled, so the result can be checked at once. It
  // does not look at whether the button is enabled.
  void press(GuideBook::ButtonId id) { SendMessageA(book->handle(), WM_COMMAND, id, 0); }
};

TEST_F(GuideBookTest, EmptyBookDisablesBackAndNext) {
  EXPECT_FALSE(book->updateButtons());
  EXPECT_FALSE(book->button(GuideBook::nextId).isEnabled());
  EXPECT_FALSE(book->button(GuideBook::backId).isEnabled());
  EXPECT_EQ(book->size().width(), 650);
  EXPECT_EQ(book->size().height(), 450);
}

// The first and last pages have texts of their own; those between get text 7003 and their number,
// counted from 1. The prefix reaches a heading when its page is turned to.
TEST_F(GuideBookTest, StepHeadingsOverThreePages) {
  addPages(3);
  EXPECT_EQ(pages[0]->headingText().text(), text(5004)) << "bare title before the first turn";
  EXPECT_EQ(book->stepPrefix(handles[0]).str(), text(7001));
  EXPECT_EQ(book->stepPrefix(handles[1]).str(), text(7003) + "2: ");
  EXPECT_EQ(book->stepPrefix(handles[2]).str(), text(7002));
  press(GuideBook::nextId);
  EXPECT_EQ(pages[1]->headingText().text(), text(7003) + "2: " + text(5004));
  press(GuideBook::nextId);
  EXPECT_EQ(pages[2]->headingText().text(), text(7002) + text(5004));
}

// Index 2 was the last page of three and had text 7002; with a fourth page behind it, it becomes
// "3: ".
TEST_F(GuideBookTest, FourPagesNumberTheMiddleOnes) {
  addPages(4);
  EXPECT_EQ(book->stepPrefix(handles[2]).str(), text(7003) + "3: ");
  EXPECT_EQ(book->pageCount(), 4u);
}

TEST_F(GuideBookTest, BackAndNextFollowThePosition) {
  addPages(3);
  book->disableFinish();
  EXPECT_FALSE(book->button(GuideBook::backId).isEnabled());
  EXPECT_TRUE(book->button(GuideBook::nextId).isEnabled());
  EXPECT_TRUE(book->button(GuideBook::nextId).isDefault());
  press(GuideBook::nextId);
  press(GuideBook::nextId);
  EXPECT_EQ(book->topPage(), handles[2]);
  EXPECT_TRUE(book->button(GuideBook::backId).isEnabled());
  EXPECT_FALSE(book->button(GuideBook::nextId).isEnabled());
  EXPECT_FALSE(book->button(GuideBook::finishId).isDefault());
  book->enableFinish();
  book->updateButtons();
  EXPECT_TRUE(book->button(GuideBook::finishId).isDefault());
  EXPECT_FALSE(book->button(GuideBook::nextId).isDefault());
  // Finish is still enabled here, yet the default returns to Next because the last page is no
  // longer on top.
  press(GuideBook::backId);
  EXPECT_EQ(book->topPage(), handles[1]);
  EXPECT_FALSE(book->button(GuideBook::finishId).isDefault());
  EXPECT_TRUE(book->button(GuideBook::nextId).isDefault());
}

// A single page is both first and last; the first page's text wins.
TEST_F(GuideBookTest, OnePageGivesTheFirstStep) {
  addPages(1);
  EXPECT_EQ(book->stepPrefix(handles[0]).str(), text(7001));
  EXPECT_FALSE(book->button(GuideBook::backId).isEnabled());
  EXPECT_FALSE(book->button(GuideBook::nextId).isEnabled());
}

TEST_F(GuideBookTest, EscClosesTheFrameAndIsNotHandled) {
  addPages(2);
  book->show();
  SendMessageA(book->handle(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(IsWindowVisible(book->handle()));
  SendMessageA(book->handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  // Closing may destroy the window or just hide it; either passes. No quit may be posted.
  EXPECT_TRUE(!IsWindow(book->handle()) || !IsWindowVisible(book->handle()));
  EXPECT_FALSE(quitPosted());
}

TEST_F(GuideBookTest, SystemMenuCloseEndsTheApplication) {
  addPages(2);
  book->show();
  SendMessageA(book->handle(), 0x0112, 0xF060, 0);
  EXPECT_TRUE(quitPosted());
  // The check above took the first quit message, so the next one must come from Cancel.
  press(GuideBook::cancelId);
  EXPECT_TRUE(quitPosted());
}
