// The monitor records a view's monitor windows hand in: made from the live
// window, written, read back and used to build the window again.
#include "monitor/view_monitor_fixture.hpp"
#include "monitors/popup_monitor_window.hpp"
#include "monitors/view_monitor_window.hpp"
#include "profile/monitor_profile_record.hpp"
#include "profile_test_support.hpp"
#include "reference_image.hpp"

#include <win32/gdi.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// RECORD's body read into a new record of its code.
std::unique_ptr<MonitorProfileRecord> readBack(const MonitorProfileRecord &record) {
  // The copy starts out empty, so whatever the tests find in it has gone through the written form.
  // The code is given to the constructor because just the body is read back.
  auto copy = std::make_unique<MonitorProfileRecord>(record.recordCode());
  readBackBody(record, *copy);
  return copy;
}

TEST_F(ViewOwnedMonitors, APopupsRecordKeepsItsPlaceCloseModeAndExpression) {
  PopupMonitorWindow *shown = popup(5, "total");
  ASSERT_NE(shown, nullptr);
  std::unique_ptr<ProfileRecord> made = shown->profileRecord();
  // The window returns the base type, and the cast gives null for any other kind of record. The
  // result only points into made, which keeps ownership.
  auto *record = dynamic_cast<MonitorProfileRecord *>(made.get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->recordCode(), PROFREC_POPUP_MONITOR);
  EXPECT_EQ(record->popupByte, PopupMonitorWindow::closePart);
  ASSERT_EQ(record->entries().size(), 1u);
  EXPECT_EQ(record->entries()[0].expressionText, "total");
  EXPECT_EQ(record->entries()[0].location.contextWord, 1);

  // The values are checked again after reading, under the reader's names: popupByte comes back as
  // placementMode, and entries as savedMonitors.
  std::unique_ptr<MonitorProfileRecord> copy = readBack(*record);
  EXPECT_EQ(copy->placementMode(), PopupMonitorWindow::closePart);
  EXPECT_FALSE(copy->wasMaximized());
  EXPECT_EQ(copy->settingsPart().windowRect, shown->rect());
  ASSERT_EQ(copy->savedMonitors().size(), 1u);
  EXPECT_EQ(copy->savedMonitors()[0].text, "total");

  // A pop-up built from the record stands where the saved one stood, with
  // its close mode.
  PopupMonitorWindow rebuilt(view_->popupMonitors(), *model_, copy.get());
  // The saved window is still open beside the rebuilt one, so the two can be compared directly.
  EXPECT_EQ(rebuilt.closeMode(), PopupMonitorWindow::closePart);
  EXPECT_EQ(rebuilt.rect(), shown->rect());
  EXPECT_TRUE(rebuilt.isRestored());
}

TEST_F(ViewOwnedMonitors, APopupRestoredFromItsRecordIsDrawnInItsStoredColours) {
  PopupMonitorWindow *shown = popup(5, "total");
  ASSERT_NE(shown, nullptr);
  std::unique_ptr<ProfileRecord> made = shown->profileRecord();
  auto *record = dynamic_cast<MonitorProfileRecord *>(made.get());
  ASSERT_NE(record, nullptr);
  // The colours are put into the record and not into the shown window, so the rebuilt pop-up can
  // have them only from the record.
  const IColor text(160, 20, 40), ground(250, 230, 90);
  record->windowSettings.colorA = text;
  record->windowSettings.colorB = ground;
  // Copied after the colours are set, so they too have to survive writing and reading.
  std::unique_ptr<MonitorProfileRecord> copy = readBack(*record);

  PopupMonitorWindow rebuilt(view_->popupMonitors(), *model_, copy.get());
  MonitorContainer &container = rebuilt.container();
  EXPECT_EQ(container.foregroundColor().asRGBLong(), text.asRGBLong());
  EXPECT_EQ(container.backgroundColor().asRGBLong(), ground.asRGBLong());
  rebuilt.show();
  // The window has to paint before its image is taken, so the pending messages are delivered
  // first.
  pumpMessages();
  // The process id in the name keeps test runs going on at the same time from overwriting each
  // other's image.
  const std::string png =
      ::testing::TempDir() + "sui_restored_popup_" + std::to_string(GetCurrentProcessId()) + ".png";
  ASSERT_TRUE(saveWindowImage(container.handle(), png.c_str()));
  // The bottom right corner lies below the rows.
  EXPECT_EQ(pillow(png, {"im.getpixel((im.width - 3, im.height - 3))"}),
            std::vector<std::string>{pillowRGB(ground)});
  // The pixel check above is an EXPECT, so the file is removed even when the colour is wrong.
  std::remove(png.c_str());
}

TEST_F(ViewOwnedMonitors, AMonitorOfAnotherThreadIsNotKeptInTheRecord) {
  // Loaded before the monitor is opened. The engine then reports 2 as the monitor's context, where
  // the pop-up's record in the first test held 1.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_context 0 2 0\n"));
  ViewMonitorWindow *own = viewMonitor(5, "total", node(5, "total", "41"));
  ASSERT_NE(own, nullptr);
  std::unique_ptr<ProfileRecord> made = own->profileRecord();
  auto *record = dynamic_cast<MonitorProfileRecord *>(made.get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->recordCode(), PROFREC_VIEW_MONITOR);
  // The monitor was opened in the window, yet the record has no entry for it.
  EXPECT_TRUE(record->entries().empty());
  // A record without monitors still carries the window's place through writing and reading.
  EXPECT_EQ(readBack(*record)->settingsPart().windowRect, record->windowSettings.windowRect);
}

} // namespace
