// The sample dialog on a display (a virtual X server): it appears through
// the presenter with its rows painted, and a click at a push button's
// rectangle on the screen window arrives as that button's command.
#include "gdi/presenter.h"
#include "imenu_handler.hpp"
#include "sample_dialog.hpp"
#include "window_test_support.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using win32::gdi::presenter_call;
using win32::gdi::presenter_window;

// Returning true marks the command as handled; the ids keep their order of arrival.
struct Commands : ICommandHandler {
  bool command(ICommandEvent &event) override {
    ids.push_back(event.commandId());
    return true;
  }
  std::vector<unsigned long> ids;
};

// The centre of BUTTON in the frame's client coordinates.
QPoint centre(const SampleDialog &dialog, const IPushButton &button) {
  // The button's rectangle is relative to the canvas that holds it, so the canvas origin is added
  // to the midpoint. With a canvas at x 10 and a button from 20 to 80, the centre is 10 + 50 = 60.
  const IRectangle r = placed(button);
  const IPoint canvas = dialog.buttons.rect().minPoint();
  return QPoint(static_cast<int>(canvas.x() + (r.minPoint().x() + r.maxPoint().x()) / 2),
                static_cast<int>(canvas.y() + (r.minPoint().y() + r.maxPoint().y()) / 2));
}

TEST(DialogPresenter, AppearsAndClicksArriveAsCommands) {
  const char *display = std::getenv("DISPLAY");
  const char *platform = std::getenv("QT_QPA_PLATFORM");
  // A missing display fails the test instead of skipping it.
  ASSERT_TRUE(display && *display && !(platform && std::string(platform) == "offscreen"))
      << "no display: the program runs itself on a virtual X display (run_under_xvfb.sh); "
         "DISPLAY and QT_QPA_PLATFORM say otherwise";
  SampleDialog dialog(20, 30);
  Commands commands;
  commands.handleEventsFor(&dialog.frame);
  dispatch_all();
  ASSERT_TRUE(win32::gdi::presenter_active());
  const IRectangle cell = dialog.container.cellRect(dialog.rows[1], &dialog.column);
  const IPoint box = dialog.container.rect().minPoint();
  // The point lies 20 pixels right of the column's cell, halfway down the row, so it samples the
  // row's background and not the cell's text.
  const QPoint rowPoint(
      static_cast<int>(box.x() + cell.maxPoint().x() + 20),
      static_cast<int>(box.y() + (cell.minPoint().y() + cell.maxPoint().y()) / 2));
  bool shown = false;
  QSize size;
  QRgb row = 0;
  // Qt's windows are used inside presenter_call. The results go out through locals, since an
  // ASSERT in the lambda would leave only the lambda; shown stays false if the window never
  // appears.
  presenter_call([&] {
    QWindow *screen = presenter_window(dialog.frame.handle());
    if (!screen || !QTest::qWaitForWindowExposed(screen))
      return;
    shown = true;
    size = screen->size();
    // The mask drops the alpha byte, leaving 0xRRGGBB.
    row = screen->screen()->grabWindow(screen->winId()).toImage().pixel(rowPoint) & 0xFFFFFF;
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(size, QSize(400, 300));
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  // COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are reordered:
  // RGB(0, 0, 128) is 0x800000 as a COLORREF and 0x000080 here.
  EXPECT_EQ(row, static_cast<QRgb>(GetRValue(highlight) << 16 | GetGValue(highlight) << 8 |
                                   GetBValue(highlight)));
  // Cancel is clicked before OK, so the expected ids 2, 1 also prove the order. They are checked
  // after dispatch_all has run the pending messages.
  presenter_call([&] {
    QWindow *screen = presenter_window(dialog.frame.handle());
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, centre(dialog, dialog.cancel));
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, centre(dialog, dialog.ok));
  });
  dispatch_all();
  EXPECT_EQ(commands.ids, (std::vector<unsigned long>{2, 1}));
}

} // namespace
