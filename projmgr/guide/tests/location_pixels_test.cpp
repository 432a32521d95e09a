// The location page of the whole book saved as PNG and read back by Pillow.
#include "kenguide_book.hpp"

#include "guide_fixture.h"
#include "locn_page.hpp"
#include "pixel_support.hpp"

#include <orxwpsm.h>
#include <windows.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

using LocationPixelsTest = GuideFixture;

TEST_F(LocationPixelsTest, SelectedDirectoryShowsTheSelectionColour) {
  fs::create_directories(onDisk("C:\\PLI\\Kenning"));
  fs::create_directories(onDisk("D:\\WORK\\PLI"));
  ::setenv("IPLIDIR", "C:\\PLI", 1);
  OrxSetWinMajor(3);
  auto book = std::make_unique<KenGuideBook>(1502, IWindow::desktopWindow());
  book->show();
  book->turnToPage(book->locnHandle());
  LocnPage &locn = book->locnPage();
  for (unsigned long i = 0; i < locn.driveBox().count(); ++i)
    if (locn.driveBox().itemText(i).rfind("D:", 0) == 0)
      locn.driveBox().select(i);
  locn.showDirectory("D:\\WORK\\PLI");
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);

  const std::string png = ::testing::TempDir() + "guide_location.png";
  ASSERT_TRUE(saveWindowImage(book->handle(), png.c_str()));
  IContainerControl &tree = locn.tree();
  POINT origin{0, 0};
  ClientToScreen(tree.handle(), &origin);
  const IPoint frame = book->rect().minPoint();
  const IRectangle row = tree.objectRect(locn.nodes().at("D:\\WORK\\PLI").item);
  const long x = origin.x - frame.x() + tree.size().width() - 4;
  const long y = origin.y - frame.y() + tree.viewportRect().minPoint().y() +
                 (row.minPoint().y() + row.maxPoint().y()) / 2 - tree.scrollOffset();
  const long above = y - tree.rowHeight();
  const auto lines = pillow(png, {"im.size", pixel(x, y), pixel(x, above)});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "(" + std::to_string(book->size().width()) + ", " +
                          std::to_string(book->size().height()) + ")");
  EXPECT_EQ(lines[1], rgb_of(GetSysColor(COLOR_HIGHLIGHT)));
  EXPECT_NE(lines[2], rgb_of(GetSysColor(COLOR_HIGHLIGHT)));
  book.reset();
  OrxSetWinMajor(4);
}

// The page and its client are pale grey: the heading's label, beside it and
// below the description (in the client) are one colour.
TEST_F(LocationPixelsTest, ThePageIsPaleGreyAroundItsLabels) {
  auto book = std::make_unique<KenGuideBook>(1502, IWindow::desktopWindow());
  book->show();
  book->turnToPage(book->locnHandle());
  LocnPage &locn = book->locnPage();
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
  const std::string png = ::testing::TempDir() + "guide_page_grey.png";
  ASSERT_TRUE(saveWindowImage(book->handle(), png.c_str()));
  const IPoint frame = book->rect().minPoint();
  // A point of WINDOW's client in the book's image.
  const auto at = [&](const IWindow &window, long x, long y) {
    POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
    ClientToScreen(window.handle(), &p);
    return pixel(p.x - frame.x(), p.y - frame.y());
  };
  const IStaticText &heading = locn.headingText(), &description = locn.descriptionText();
  // Past the heading's text, inside the part of it the page shows.
  const long right = 300;
  const long below = description.size().height() + 3;
  const auto lines = pillow(png, {at(heading, right, 2), at(heading, -2, 2), at(heading, right, -2),
                                  at(description, 2, below)});
  const IColor grey(IColor::paleGray);
  const std::string pale = rgb(grey.redMix(), grey.greenMix(), grey.blueMix());
  EXPECT_EQ(lines, std::vector<std::string>(4, pale));
}
