// The dialogs of the monitor, opened from the queue window's menu and driven
// while it runs modally: OK, Cancel, Default and Reset, and the limits that
// follow the spin fields 150 ms after the last change (drivable clock).
#include "define_dialog.hpp"
#include "display_dialog.hpp"
#include "iapp.hpp"
#include "main_frame.hpp"
#include "message_id_object.hpp"
#include "messages_dialog.hpp"
#include "monitor_startup.hpp"
#include "msg_shared.hpp"
#include "msgsource_process.hpp"
#include "pixel_support.hpp"
#include "queue_window.hpp"
#include "test_namespace.h"
#include "window_select.hpp"

#include <win32/gdi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class DialogsNamespace : public ::testing::Environment {
public:
  void SetUp() override {
    setenv("ORX_OBJECT_NAMESPACE", ownNamespace("msgmon-dialogs").c_str(), 1);
  }
};
::testing::Environment *const dialogsSpace =
    ::testing::AddGlobalTestEnvironment(new DialogsNamespace);

template <typename T> T *control(HWND dialog, unsigned long id) {
  auto *frame = dynamic_cast<IFrameWindow *>(IWindow::windowWithHandle(dialog));
  for (IWindow *child : frame->client()->children())
    if (child->id() == id)
      return dynamic_cast<T *>(child);
  return nullptr;
}

void pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
}

class Dialogs : public ::testing::Test {
protected:
  void SetUp() override {
    IApplication::current().setUserResourceLibrary("ORXDRQ1.DLL");
    setResourceLibrary(LoadLibraryA("ORXDRQ1"));
    loadMonitorSettings("/nonexistent/MQWA.DAT");
    // The column table loads once per process, at the first queue window: an
    // earlier test's window may have left its columns shown.
    for (unsigned i = 0; i < MsgFieldCount(); ++i) {
      MsgFieldEntry(i)->shown = static_cast<int32_t>(liveSettings().word(556 + 4 * i));
      MsgFieldEntry(i)->changed = 0;
    }
    frame_ = std::make_unique<MonitorMainFrame>(MonitorMainFrame::initialRectangle());
    frame_->processList()->setText("nobody (1)");
    SendMessageA(frame_->handle(), WM_COMMAND, 1112, 0);
    ASSERT_NE(queueWindow(), nullptr);
  }
  void TearDown() override {
    OrxSetModalScript(nullptr, nullptr);
    OrxClockDrive(FALSE);
    frame_.reset();
    resetHelpBinding();
  }
  // Opens the dialog and runs DRIVE on it while it is modal.
  void run(std::function<void(HWND)> drive, unsigned long command = 14512) {
    drive_ = std::move(drive);
    OrxSetModalScript(
        [](const ORX_MODAL_INFO *info, void *context) -> int {
          auto &self = *static_cast<Dialogs *>(context);
          EXPECT_EQ(currentModalDialog(), IWindow::windowWithHandle(info->window));
          self.drive_(info->window);
          return ORX_MODAL_PENDING;
        },
        this);
    SendMessageA(queueWindow()->handle(), WM_COMMAND, command, 0);
    OrxSetModalScript(nullptr, nullptr);
    EXPECT_EQ(currentModalDialog(), nullptr);
  }
  std::unique_ptr<MonitorMainFrame> frame_;
  std::function<void(HWND)> drive_;
};

void press(HWND dialog, unsigned long id) { SendMessageA(dialog, WM_COMMAND, id, 0); }

std::string dialogsFormatted(unsigned format, uint32_t value) {
  char *text = nullptr;
  MsgFmtQueryEntry(format)->formatter(value, &text);
  std::string out = text;
  MsgFree(text);
  return out;
}

TEST_F(Dialogs, OkStoresCancelStoresNothing) {
  run([](HWND d) {
    EXPECT_EQ(control<INumericSpinButton>(d, 17460)->value(), 50);
    EXPECT_EQ(control<INumericSpinButton>(d, 17462)->value(), 20);
    control<INumericSpinButton>(d, 17460)->spinTo(40);
    control<ICheckBox>(d, 17463)->select(true);
    control<IListBox>(d, 17459)->selectItem(3, true);
    press(d, 2);
  });
  EXPECT_EQ(liveSettings().word(960), 50u);
  EXPECT_EQ(liveSettings().word(968), 0u);
  EXPECT_EQ(MsgFieldEntry(3)->shown, 0);

  // While a dialog runs the main frame refuses to close, with a beep.
  run([this](HWND d) {
    const DWORD beeps = OrxMessageBeepCount();
    SendMessageA(frame_->handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
    EXPECT_TRUE(IsWindow(frame_->handle()));
    EXPECT_NE(queueWindow(), nullptr);
    press(d, 2);
  });

  // Lines beyond the new maximum go at OK; a column shown gets its texts.
  MsgQueRecord record{};
  msgque_set_word(record, MSGQUE_KIND, 1);
  msgque_set_word(record, 8, 0x0F);
  for (int i = 0; i < 45; ++i)
    queueWindow()->MsgQueAddLine(std::make_unique<MsgQueLine>(record, nullptr));
  run([](HWND d) {
    control<INumericSpinButton>(d, 17460)->spinTo(40);
    control<ICheckBox>(d, 17463)->select(true);
    control<IListBox>(d, 17459)->selectItem(3, true);
    press(d, 1);
  });
  EXPECT_EQ(liveSettings().word(960), 40u);
  EXPECT_EQ(liveSettings().word(968), 1u);
  EXPECT_EQ(liveSettings().word(972), 1u);
  EXPECT_EQ(MsgFieldEntry(3)->shown, 1);
  EXPECT_EQ(MsgFieldEntry(3)->changed, 1);
  ListContainerBase *list = queueWindow()->list();
  EXPECT_EQ(list->objectCount(), 40u);
  EXPECT_EQ(static_cast<const MsgQueLine &>(*list->rows().front()).text(3), "15");
  EXPECT_TRUE(list->columns()[3]->isVisible());
}

TEST_F(Dialogs, DefaultLoadsTheDefaultsResetTheLiveCopy) {
  liveSettings().setWord(956, 1);
  liveSettings().setWord(960, 300);
  MsgFieldEntry(0)->shown = 0;
  run([](HWND d) {
    auto *maximum = control<INumericSpinButton>(d, 17460);
    EXPECT_EQ(maximum->value(), 300);
    EXPECT_FALSE(maximum->isEnabled());
    EXPECT_TRUE(control<ICheckBox>(d, 17461)->isSelected());
    EXPECT_FALSE(control<IListBox>(d, 17459)->isSelected(0));
    press(d, 17468);
    EXPECT_EQ(maximum->value(), 50);
    EXPECT_TRUE(maximum->isEnabled());
    EXPECT_FALSE(control<ICheckBox>(d, 17461)->isSelected());
    EXPECT_TRUE(control<IListBox>(d, 17459)->isSelected(0));
    EXPECT_FALSE(control<IListBox>(d, 17459)->isSelected(3));
    press(d, 17467);
    EXPECT_EQ(maximum->value(), 300);
    EXPECT_FALSE(control<IListBox>(d, 17459)->isSelected(0));
    // Default, then OK: the defaults become the live options.
    press(d, 17468);
    press(d, 1);
  });
  EXPECT_EQ(liveSettings().word(956), 0u);
  EXPECT_EQ(liveSettings().word(960), 50u);
  EXPECT_EQ(MsgFieldEntry(0)->shown, 1);
}

TEST_F(Dialogs, LimitsFollow150MillisecondsAfterTheLastSpin) {
  OrxClockDrive(TRUE);
  run([](HWND d) {
    auto *maximum = control<INumericSpinButton>(d, 17460);
    auto *remove = control<INumericSpinButton>(d, 17462);
    EXPECT_EQ(remove->upper(), 49);
    SendMessageA(maximum->handle(), WM_KEYDOWN, VK_DOWN, 0);
    OrxClockAdvance(100);
    pump();
    SendMessageA(maximum->handle(), WM_KEYDOWN, VK_DOWN, 0);
    OrxClockAdvance(149);
    pump();
    EXPECT_EQ(remove->upper(), 49) << "not before 150 ms after the last key";
    OrxClockAdvance(1);
    pump();
    EXPECT_EQ(maximum->value(), 48);
    EXPECT_EQ(remove->upper(), 47);
    // The timer stopped: no further adjustment.
    remove->setRange(1, 5);
    OrxClockAdvance(1000);
    pump();
    EXPECT_EQ(remove->upper(), 5);
    // The remove count moves the maximum's lower limit.
    remove->setRange(1, 47);
    remove->spinTo(20);
    SendMessageA(remove->handle(), WM_KEYDOWN, VK_UP, 0);
    OrxClockAdvance(150);
    pump();
    EXPECT_EQ(maximum->lower(), 22);
    // Unlimited turns both fields off.
    SendMessageA(control<ICheckBox>(d, 17461)->handle(), WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(maximum->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    press(d, 2);
  });
  EXPECT_EQ(liveSettings().word(956), 0u);
  EXPECT_EQ(liveSettings().word(964), 20u);
}

void type(IEntryField *field, const std::string &text) {
  field->selectAll();
  for (char c : text)
    SendMessageA(field->handle(), WM_CHAR, static_cast<unsigned char>(c), 0);
}

std::vector<std::string> items(ITextSpinButton *field) {
  std::vector<std::string> out;
  for (unsigned long i = 0; i < field->count(); ++i)
    out.push_back(field->itemText(i));
  return out;
}

TEST_F(Dialogs, DefinitionDialogAddsAMessageShownInNewLines) {
  OrxClockDrive(TRUE);
  run(
      [](HWND d) {
        auto *number = control<ITextSpinButton>(d, 17429);
        EXPECT_EQ(number->text(), "00000400");
        EXPECT_EQ(number->index(), 8u);
        EXPECT_EQ(number->itemText(0), "000003F8");
        EXPECT_EQ(number->itemText(15), "00000407");
        EXPECT_TRUE(control<ICheckBox>(d, 17433)->isSelected());
        OrxClockAdvance(150);
        pump();
        // WM_USER is built in: it can only be looked at.
        EXPECT_EQ(control<IStaticText>(d, 17430)->text(), "1024");
        EXPECT_EQ(control<IEntryField>(d, 17428)->text(), "WM_USER");
        EXPECT_FALSE(control<IPushButton>(d, 17435)->isEnabled());
        EXPECT_FALSE(control<IPushButton>(d, 17436)->isEnabled());
        EXPECT_FALSE(control<IEntryField>(d, 17428)->isEnabled());

        // Three keys under 150 ms apart give one look-up, after the last.
        type(number, "0000C0F");
        OrxClockAdvance(100);
        pump();
        type(number, "0000C0F0");
        OrxClockAdvance(149);
        pump();
        EXPECT_EQ(control<IStaticText>(d, 17430)->text(), "1024");
        OrxClockAdvance(1);
        pump();
        EXPECT_EQ(control<IStaticText>(d, 17430)->text(), "49392");
        EXPECT_EQ(number->itemText(0), "0000C0E8");
        EXPECT_EQ(number->itemText(15), "0000C0F7");
        EXPECT_EQ(number->index(), 8u);
        EXPECT_TRUE(control<IPushButton>(d, 17435)->isEnabled());
        EXPECT_FALSE(control<IPushButton>(d, 17437)->isEnabled());

        // A number inside the list only moves the field.
        type(number, "0000C0F1");
        OrxClockAdvance(150);
        pump();
        EXPECT_EQ(number->index(), 9u);
        EXPECT_EQ(number->itemText(0), "0000C0E8");
        // A bad number beeps and shows the item again.
        const DWORD beeps = OrxMessageBeepCount();
        type(number, "0000C0G1");
        OrxClockAdvance(150);
        pump();
        EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
        EXPECT_EQ(number->text(), "0000C0F1");

        type(number, "0000C0F0");
        OrxClockAdvance(150);
        pump();
        type(control<IEntryField>(d, 17428), "MY_MESSAGE");
        control<IComboBox>(d, 17431)->select(2);
        control<IComboBox>(d, 17432)->select(8);
        press(d, 17435);
        EXPECT_FALSE(control<IPushButton>(d, 17435)->isEnabled());
        EXPECT_TRUE(control<IPushButton>(d, 17436)->isEnabled());
        // Adding it again changes nothing.
        const uint32_t count = MsgQueCountMsgObjects();
        press(d, 17435);
        EXPECT_EQ(MsgQueCountMsgObjects(), count);
        press(d, 2);
      },
      14511);
  MsgObject *o = MsgQueQueryMsgObjFromMsgID(0xC0F0);
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(o->name, "MY_MESSAGE");
  EXPECT_EQ(o->mp1_index, 2u);
  EXPECT_EQ(o->mp2_index, 8u);
  EXPECT_EQ(o->user_defined, 1);
  EXPECT_EQ(o->monitored, 1);
  EXPECT_EQ(liveSettings().word(520), 0xC0F0u);

  MsgQueRecord record{};
  msgque_set_word(record, MSGQUE_KIND, 1);
  msgque_set_word(record, 8, 0xC0F0);
  msgque_set_word(record, 12, 0xFFFFFFFF);
  MsgObject *object = nullptr;
  ASSERT_TRUE(MsgQueFilterMsg(record, &object));
  queueWindow()->MsgQueAddLine(std::make_unique<MsgQueLine>(record, object));
  const auto &line = static_cast<const MsgQueLine &>(*queueWindow()->list()->rows().back());
  EXPECT_EQ(line.text(2), "MY_MESSAGE");
  char *text = nullptr;
  MsgFmtQueryEntry(2)->formatter(0xFFFFFFFF, &text);
  EXPECT_EQ(line.text(5), text);
  MsgFree(text);

  // Opened again: the list is centred on the last number; Delete removes it.
  run(
      [](HWND d) {
        auto *number = control<ITextSpinButton>(d, 17429);
        EXPECT_EQ(number->text(), "0000C0F0");
        OrxClockAdvance(150);
        pump();
        EXPECT_EQ(control<IEntryField>(d, 17428)->text(), "MY_MESSAGE");
        EXPECT_TRUE(control<IPushButton>(d, 17437)->isEnabled());
        press(d, 17437);
        EXPECT_TRUE(control<IPushButton>(d, 17435)->isEnabled());
        press(d, 2);
      },
      14511);
  EXPECT_EQ(MsgQueQueryMsgObjFromMsgID(0xC0F0), nullptr);
}

TEST_F(Dialogs, DefinitionListWrapsAroundZero) {
  liveSettings().setWord(520, 3);
  run(
      [](HWND d) {
        auto *number = control<ITextSpinButton>(d, 17429);
        const std::vector<std::string> got = items(number);
        EXPECT_EQ(got.front(), "FFFFFFFB");
        EXPECT_EQ(got[4], "FFFFFFFF");
        EXPECT_EQ(got[5], "00000000");
        EXPECT_EQ(got.back(), "0000000A");
        press(d, 2);
      },
      14511);
}

TEST_F(Dialogs, WindowSelectionPicksWindowsOfTheProcess) {
  Source source;
  setMonitoredProcessId(source.pid());
  const uint32_t main = source.window("main"), child = source.window("child"),
                 other = source.window("other");
  auto selected = [](IListBox *list) {
    std::set<uint32_t> out;
    for (unsigned long i = 0; i < list->count(); ++i)
      if (list->isSelected(i))
        out.insert(static_cast<uint32_t>(list->itemHandle(i)));
    return out;
  };
  run(
      [&](HWND d) {
        auto *list = control<IListBox>(d, 17440);
        ASSERT_EQ(list->count(), 3u);
        EXPECT_EQ(list->itemHandle(0), other);
        EXPECT_EQ(list->itemHandle(1), main);
        EXPECT_EQ(list->itemHandle(2), child);
        EXPECT_TRUE(control<ICheckBox>(d, 17444)->isSelected());
        EXPECT_FALSE(list->isEnabled());
        EXPECT_FALSE(control<IPushButton>(d, 17442)->isEnabled());
        SendMessageA(control<ICheckBox>(d, 17444)->handle(), WM_LBUTTONUP, 0, 0);
        EXPECT_TRUE(list->isEnabled());
        EXPECT_TRUE(control<IPushButton>(d, 17443)->isEnabled());
        list->selectItem(0, true);
        list->selectItem(2, true);
        press(d, 17443); // by handle
        EXPECT_EQ(list->itemHandle(0), main);
        EXPECT_EQ(selected(list), (std::set<uint32_t>{other, child}));
        press(d, 17442); // by class name
        EXPECT_EQ(list->itemText(0).rfind("MsgSourceChild", 0), 0u);
        EXPECT_EQ(selected(list), (std::set<uint32_t>{other, child}));
        press(d, 1);
      },
      14508);
  EXPECT_EQ(liveSettings().word(536), 0u);
  EXPECT_EQ(liveSettings().word(532) & 0xFF, 1u);
  EXPECT_EQ(liveSettings().word(540), 1u);
  EXPECT_TRUE(MsgQueMonitorHwnd(reinterpret_cast<HWND>(static_cast<uintptr_t>(child))));
  EXPECT_FALSE(MsgQueMonitorHwnd(reinterpret_cast<HWND>(static_cast<uintptr_t>(main))));

  // Cancel keeps the set; Default empties the list's selection only.
  run(
      [&](HWND d) {
        auto *list = control<IListBox>(d, 17440);
        EXPECT_EQ(selected(list), (std::set<uint32_t>{other, child}));
        EXPECT_TRUE(list->isEnabled());
        press(d, 17447);
        EXPECT_TRUE(selected(list).empty());
        EXPECT_TRUE(control<ICheckBox>(d, 17444)->isSelected());
        EXPECT_FALSE(list->isEnabled());
        press(d, 17446);
        EXPECT_EQ(selected(list), (std::set<uint32_t>{other, child}));
        press(d, 17447);
        press(d, 2);
      },
      14508);
  EXPECT_EQ(liveSettings().word(536), 0u);
  EXPECT_TRUE(MsgQueMonitorHwnd(reinterpret_cast<HWND>(static_cast<uintptr_t>(other))));
  EXPECT_FALSE(MsgQueMonitorHwnd(reinterpret_cast<HWND>(static_cast<uintptr_t>(main))));
  int none = 0;
  MsgQueHwndSet(3, 0, &none);
}

std::vector<uint32_t> listed(ListContainerBase *list, bool selectedOnly = false) {
  std::vector<uint32_t> out;
  for (IContainerObject *row : list->rows())
    if (!selectedOnly || list->isSelected(row))
      out.push_back(static_cast<MessageIdObject *>(row)->number());
  return out;
}

TEST_F(Dialogs, MonitoredMessagesChooseWhatIsShown) {
  const uint32_t count = MsgQueCountMsgObjects();
  ASSERT_GT(count, 10u);
  MsgQueQueryMsgObjFromMsgID(0x0020)->monitored = 0; // WM_SETCURSOR is not by default
  run(
      [&](HWND d) {
        auto *list = control<ListContainerBase>(d, 17401);
        ASSERT_EQ(list->objectCount(), count);
        const auto first = static_cast<MessageIdObject *>(list->rows().front());
        EXPECT_EQ(std::string(first->text()).rfind("WM_ACTIVATE, 0x00000006", 0), 0u);
        EXPECT_TRUE(control<IPushButton>(d, 17402)->isEnabled());
        // By number, then back by text.
        press(d, 17403);
        EXPECT_EQ(listed(list).front(), 0x0000u);
        EXPECT_EQ(listed(list).back(), 0x0400u);
        // WM_PAINT off, WM_SETCURSOR on; unlisted system messages on; no posted capture.
        for (IContainerObject *row : list->rows()) {
          const uint32_t n = static_cast<MessageIdObject *>(row)->number();
          if (n == 0x000F)
            list->setSelected(row, false);
          if (n == 0x0020)
            list->setSelected(row, true);
        }
        control<ICheckBox>(d, 17406)->select(true);
        control<ICheckBox>(d, 17408)->select(false);
        press(d, 1);
      },
      14507);
  EXPECT_EQ(MsgQueQueryMsgObjFromMsgID(0x000F)->monitored, 0);
  EXPECT_EQ(MsgQueQueryMsgObjFromMsgID(0x0020)->monitored, 1);
  EXPECT_EQ(liveSettings().word(484), 1u);
  EXPECT_EQ(liveSettings().word(492), 0u);
  EXPECT_EQ(liveSettings().word(476), 1u) << "the sort order is kept";

  // Cancel stores nothing; Default selects the defaults; all messages locks the list.
  run(
      [&](HWND d) {
        auto *list = control<ListContainerBase>(d, 17401);
        EXPECT_EQ(listed(list).front(), 0x0000u) << "opens in the stored order";
        press(d, 17414);
        const std::vector<uint32_t> selected = listed(list, true);
        EXPECT_EQ(std::count(selected.begin(), selected.end(), 0x000Fu), 1);
        EXPECT_EQ(std::count(selected.begin(), selected.end(), 0x0020u), 0);
        EXPECT_FALSE(control<ICheckBox>(d, 17406)->isSelected());
        EXPECT_TRUE(control<ICheckBox>(d, 17408)->isSelected());
        EXPECT_EQ(listed(list).front(), 0x0006u) << "the default order is by text";
        press(d, 17413);
        EXPECT_EQ(listed(list).front(), 0x0000u);
        EXPECT_TRUE(control<ICheckBox>(d, 17406)->isSelected());
        SendMessageA(control<ICheckBox>(d, 17407)->handle(), WM_LBUTTONUP, 0, 0);
        EXPECT_FALSE(list->isEnabled());
        EXPECT_FALSE(control<IPushButton>(d, 17403)->isEnabled());
        EXPECT_FALSE(control<ICheckBox>(d, 17405)->isEnabled());
        press(d, 2);
      },
      14507);
  EXPECT_EQ(liveSettings().word(488), 0u);
  EXPECT_EQ(liveSettings().word(492), 0u);
  EXPECT_EQ(MsgQueQueryMsgObjFromMsgID(0x000F)->monitored, 0);
}

TEST_F(Dialogs, DefineFromTheMessagesDialogRefreshesItsList) {
  OrxClockDrive(TRUE);
  run(
      [&](HWND d) {
        auto *frame = dynamic_cast<IFrameWindow *>(IWindow::windowWithHandle(d));
        if (frame->id() == 17427) {
          // The definition dialog: add 0x0000BEEF, not monitored by default.
          OrxClockAdvance(150);
          pump();
          type(control<ITextSpinButton>(d, 17429), "0000BEEF");
          OrxClockAdvance(150);
          pump();
          type(control<IEntryField>(d, 17428), "BEEF_MESSAGE");
          press(d, 17435);
          control<ICheckBox>(d, 17433)->select(false);
          press(d, 17436);
          press(d, 2);
          return;
        }
        auto *list = control<ListContainerBase>(d, 17401);
        const unsigned long before = list->objectCount();
        press(d, 17404);
        EXPECT_EQ(list->objectCount(), before + 1);
        const std::vector<uint32_t> all = listed(list);
        EXPECT_EQ(std::count(all.begin(), all.end(), 0xBEEFu), 1);
        const std::vector<uint32_t> selected = listed(list, true);
        EXPECT_EQ(std::count(selected.begin(), selected.end(), 0xBEEFu), 0);
        press(d, 2);
      },
      14507);
  EXPECT_EQ(MsgQueQueryMsgObjFromMsgID(0xBEEF)->monitored, 0);
  EXPECT_EQ(MsgQueQueryMsgObjFromMsgID(0xBEEF)->newly_defined, 0);
}

TEST_F(Dialogs, FormatDialogAppliesPicksOnOk) {
  MsgQueRecord record{};
  msgque_set_word(record, MSGQUE_KIND, 1);
  msgque_set_word(record, 8, 0x0113); // WM_TIMER: formats 2 and 3
  msgque_set_word(record, 12, 0xFFFFFFFF);
  msgque_set_word(record, 16, 0x10);
  MsgObject *timer = MsgQueQueryMsgObjFromMsgID(0x0113);
  queueWindow()->MsgQueAddLine(std::make_unique<MsgQueLine>(record, timer));
  const auto &line = static_cast<const MsgQueLine &>(*queueWindow()->list()->rows().back());
  const std::string before = line.text(5);
  EXPECT_EQ(before, dialogsFormatted(2, 0xFFFFFFFF));
  auto pick = [](HWND d, uint32_t number, unsigned mp1, unsigned mp2) {
    auto *list = control<ListContainerBase>(d, 17417);
    for (IContainerObject *row : list->rows())
      if (static_cast<MessageIdObject *>(row)->number() == number)
        list->setCursor(row);
    control<IComboBox>(d, 17420)->select(mp1);
    control<IComboBox>(d, 17421)->select(mp2);
  };
  // Cancel discards the picks.
  run(
      [&](HWND d) {
        auto *list = control<ListContainerBase>(d, 17417);
        EXPECT_EQ(list->objectCount(), MsgQueCountMsgObjects());
        // The first item is selected and the combo boxes show its formats.
        MsgObject *first = static_cast<MessageIdObject *>(list->rows().front())->message();
        EXPECT_EQ(control<IComboBox>(d, 17420)->selection(), static_cast<long>(first->mp1_index));
        pick(d, 0x0113, 1, 0);
        press(d, 17419);
        press(d, 2);
      },
      14510);
  EXPECT_EQ(timer->mp1_index, 2u);
  EXPECT_EQ(liveSettings().word(512), 0u);
  EXPECT_EQ(line.text(5), before);
  // OK applies them and redraws the parameter column; the order is stored.
  run(
      [&](HWND d) {
        pick(d, 0x0113, 1, 3);
        // Moving to another message and back keeps the work formats.
        pick(d, 0x000F, 0, 0);
        auto *list = control<ListContainerBase>(d, 17417);
        for (IContainerObject *row : list->rows())
          if (static_cast<MessageIdObject *>(row)->number() == 0x0113)
            list->setCursor(row);
        EXPECT_EQ(control<IComboBox>(d, 17420)->selection(), 1);
        press(d, 17419);
        EXPECT_EQ(static_cast<MessageIdObject *>(list->rows().front())->number(), 0u);
        press(d, 1);
      },
      14510);
  EXPECT_EQ(timer->mp1_index, 1u);
  EXPECT_EQ(timer->mp1_formatter, MsgFmtQueryEntry(1));
  EXPECT_EQ(timer->mp2_index, 3u);
  EXPECT_EQ(line.text(5), dialogsFormatted(1, 0xFFFFFFFF));
  EXPECT_EQ(liveSettings().word(512), 1u);
  // Default, then OK: the built-in formats come back.
  run(
      [&](HWND d) {
        press(d, 17425);
        press(d, 1);
      },
      14510);
  EXPECT_EQ(timer->mp1_index, 2u);
  EXPECT_EQ(timer->mp2_index, 3u);
  EXPECT_EQ(liveSettings().word(512), 0u);
  EXPECT_EQ(line.text(5), before);
}

// Each dialog's canvas is pale grey (its lists keep the white of every list).
TEST_F(Dialogs, CanvasesArePaleGrey) {
  Source source;
  setMonitoredProcessId(source.pid());
  for (const unsigned long command : {14507ul, 14508ul, 14510ul, 14511ul, 14512ul}) {
    bool opened = false;
    run(
        [&](HWND d) {
          opened = true;
          auto *frame = dynamic_cast<IFrameWindow *>(IWindow::windowWithHandle(d));
          auto *canvas = frame ? dynamic_cast<ICanvas *>(frame->client()) : nullptr;
          EXPECT_NE(canvas, nullptr) << command;
          if (canvas) {
            EXPECT_EQ(canvas->backgroundColor(), IColor(IColor::paleGray)) << command;
          }
          press(d, 2);
        },
        command);
    EXPECT_TRUE(opened) << command;
  }
}

} // namespace

// The message lists of the dialogs show on the dialog's image: the list's
// place holds its rows (white, or the selection's colour), not the canvas of
// the group box framing it, which shows just left of the list.
TEST_F(Dialogs, MessageListsShowInTheirDialogs) {
  for (const auto &entry : {std::pair{14507ul, 17401ul}, std::pair{14510ul, 17417ul}}) {
    const unsigned long command = entry.first, listId = entry.second;
    std::string png;
    IPoint inside, beside;
    run(
        [&](HWND d) {
          auto *list = control<ListContainerBase>(d, listId);
          ASSERT_NE(list, nullptr) << command;
          ASSERT_GT(list->objectCount(), 0u) << command;
          pump();
          png = ::testing::TempDir() + "msgmon-list-" + std::to_string(getpid()) + "-" +
                std::to_string(command) + ".png";
          ASSERT_TRUE(saveWindowImage(list->parent()->handle(), png.c_str()));
          const IRectangle r = list->rect();
          inside = IPoint(r.maxPoint().x() - 40, r.maxPoint().y() - 30);
          beside = IPoint(r.minPoint().x() - 2, r.maxPoint().y() - 30);
          press(d, 2);
        },
        command);
    const std::vector<std::string> seen =
        pillow(png, {pixel(beside.x(), beside.y()), pixel(inside.x(), inside.y())});
    ASSERT_EQ(seen.size(), 2u) << command;
    const std::string &canvas = seen[0];
    EXPECT_EQ(canvas, rgb(204, 204, 204)) << command;
    EXPECT_NE(seen[1], canvas)
        << "the list of dialog " << command << " does not show";
  }
}
