// The registers window on the fake toolkit: containers made from the
// changed-register walk, their rows, refresh pairing, the split table,
// closing, the value editor and the colours a container keeps.
#include "profile/window_profile_records.hpp"
#include "profile_test_support.hpp"
#include "registers_fixture.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/remembered_rects.hpp"
#include "sui_fixture.hpp"

#include <filesystem>

#include <icnrctl.hpp>

namespace {

using Registers = RegistersTest;

TEST_F(Registers, TwoGroupsOfOneReplyAreHiddenUntilTheLastReplyOfTheSeries) {
  // The 0 says that more replies of the series follow, so the window and its containers are made
  // but held back.
  RegistersWindow *window = reply({{7, 13, added}, {5, 11, added}}, 0);
  ASSERT_NE(window, nullptr);
  // Walk order, not details order.
  EXPECT_EQ(shownGroups(*window), (std::vector<uint32_t>{13, 11}));
  EXPECT_TRUE(containerOf(*window, 13)->isRefreshOff());
  EXPECT_TRUE(containerOf(*window, 11)->isRefreshOff());
  EXPECT_FALSE(window->isVisible());
  // The closing reply names only register 7 of group 13, yet group 11 has to be released too: the
  // end of a series concerns every container waiting for it. Answering the same window shows that
  // no second one was made.
  EXPECT_EQ(reply({{7, 13, valueChanged}}, 1), window);
  for (const uint32_t group : {13u, 11u}) {
    EXPECT_FALSE(containerOf(*window, group)->isRefreshOff()) << group;
    // Both were refreshed once and forget it.
    for (const auto &para : window->groups())
      EXPECT_EQ(para->refresh, 0) << para->groupId;
  }
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->NoOfActiveCnr(), 2u);
  // The active ids come in the order of the engine's details, 11 before 13, although the panes
  // stand in walk order.
  EXPECT_EQ(window->activeGroupIds()[0], 11u);
  EXPECT_EQ(window->activeGroupIds()[1], 13u);
}

TEST_F(Registers, AWindowOfTheEnginesOwnReportOpensWhereTheSettingsStandAndTheKindRemembersIt) {
  const IRectangle stood(IPoint(40, 30), IPoint(460, 330));
  settings().setWindowPlacement(stood, 0, 0);
  // Without this a rectangle remembered from an earlier window of the same kind could decide the
  // position, and the test would not show that the settings do.
  forgetWindowRects();
  RegistersWindow *window = reply({{5, 11, added}});
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->rect(), stood);
  // Opening also records the rectangle for the window kind, which was empty after the call above.
  EXPECT_EQ(rememberedWindowRect(WindowKind::registers), stood);
}

TEST_F(Registers, RowsStandInRegisterOrderWithTheEnginesTexts) {
  // The answers are listed in the order of the walk below, 12, 5, 9, because a row is read when
  // its register arrives. The container then has to sort the rows by register id, keeping each
  // text with its own row.
  ASSERT_TRUE(tkfake::loadScript("once dbs_registers_query_data 0 \"R12\" 0 \"0000000C\"\n"
                                 "once dbs_registers_query_data 0 \"R5\" 0 \"00000005\"\n"
                                 "once dbs_registers_query_data 0 \"R9\" 0 \"00000009\"\n"));
  RegistersWindow *window = reply({{12, 11, added}, {5, 11, added}, {9, 11, added}});
  ASSERT_NE(window, nullptr);
  RegCnr &container = *containerOf(*window, 11);
  EXPECT_EQ(registerIds(container), (std::vector<uint32_t>{5, 9, 12}));
  EXPECT_EQ(container.dumpItems(),
            (std::vector<std::string>{"R5\t00000005", "R9\t00000009", "R12\t0000000C"}));
  // The row reads its register, of its thread and group.
  EXPECT_EQ(callCount("dbs_registers_query_data(handle=0, thread=1, group=11, register=9)"), 1u);
}

TEST_F(Registers, AGroupWhoseRegistersAllGoLosesItsContainerAndNothingIsShownAgain) {
  RegistersWindow *window = reply({{1, 11, added}, {2, 12, added}});
  ASSERT_NE(window, nullptr);
  // Hidden by hand, so that the visibility checks below can tell whether a reply shows the window
  // again.
  window->hide();
  // Register 1 is the only one in group 11, so taking it away empties the group. Group 12 has to
  // stay as it was.
  reply({{1, 11, removed}});
  EXPECT_EQ(containerOf(*window, 11), nullptr);
  // The group's entry stays in the table with active at 0 and no container, so the entry can still
  // be found while containerOf answers null.
  EXPECT_EQ(window->groups()[0]->active, 0);
  EXPECT_EQ(shownGroups(*window), (std::vector<uint32_t>{12}));
  // Only removed: refreshed, not shown again. The group stays open.
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(callCount("dba_registers_close2"), 0u);
  // A changed value, unlike a removal, brings the hidden window back.
  reply({{2, 12, valueChanged}});
  EXPECT_TRUE(window->isVisible());
}

TEST_F(Registers, AChangeOfAGroupTheDetailsDoNotListIsReportedAndSkipped) {
  // Message boxes shown before this point are still in the list, so the new ones are counted from
  // here.
  const std::size_t shown = boxes().size();
  // Only the middle change is usable: group 99 is not in the details and register 6 carries no
  // flag. Neither may stop the walk, so register 4 still gets its row.
  RegistersWindow *window = reply({{3, 99, added}, {4, 12, added}, {6, 12, 0}});
  ASSERT_NE(window, nullptr);
  // One report for the unknown group, one for flags without a change bit.
  ASSERT_EQ(boxes().size(), shown + 2);
  EXPECT_STREQ(boxes()[shown].caption, "Assert - 0");
  EXPECT_EQ(shownGroups(*window), (std::vector<uint32_t>{12}));
  EXPECT_EQ(registerIds(*containerOf(*window, 12)), (std::vector<uint32_t>{4}));
}

TEST_F(Registers, GroupNumberingAndTheSplitTableAnswerZeroForWhatTheyDoNotHold) {
  // The table holds shares for groups 11 and 12 only, whereas the engine's details list 11, 12 and
  // 13. Group 13 thus has an ordinal but no share.
  settings().groupCount = 2;
  settings().groupId[0] = 11;
  settings().groupShare[0] = 70;
  settings().groupId[1] = 12;
  settings().groupShare[1] = 30;
  RegistersWindow *window = reply({{1, 11, added}});
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->displayPercentage(12), 30u);
  EXPECT_EQ(window->displayPercentage(13), 0u);
  // Ordinals count from 0 in the order of the details: 11 is 0, 12 is 1 and 13 is 2.
  EXPECT_EQ(window->getOrdinalFromGroupId(13), RegisterGroupOrdinal{2});
  // An unknown id answers 0, which is also the ordinal of the first group, so the answer alone
  // does not prove that a group is known.
  EXPECT_EQ(window->getOrdinalFromGroupId(40), RegisterGroupOrdinal{0});
  EXPECT_EQ(window->getGroupFromOrdinal({1}), 12u);
  // Ordinal 3 is one past the last of the three groups. The id is then 0 and the name empty.
  EXPECT_EQ(window->getGroupFromOrdinal({3}), 0u);
  EXPECT_EQ(window->getGroupName({2}), "Segment");
  EXPECT_EQ(window->getGroupName({3}), "");
}

TEST_F(Registers, ClosingWhileARequestIsPendingBeepsAndKeepsTheWindow) {
  RegistersWindow *window = reply({{1, 11, added}});
  ASSERT_NE(window, nullptr);
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  // The refusal is told to the caller as false, along with the beep.
  EXPECT_FALSE(window->close());
  control_->requestPending = 0;
  // If the close had posted the window's end, this would carry it out, so the check for the window
  // below is meaningful only after it.
  pump();
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(thread_->registersWindow(), window);
  EXPECT_EQ(callCount("dba_registers_close2"), 0u);
}

TEST_F(Registers, ClosingClosesEveryGroupAndTheReplyEmptiesTheWindowBeforeItGoes) {
  RegistersWindow *window = reply({{1, 11, added}, {2, 12, added}});
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(tkfake::loadScript("call dba_registers_close2\n"));
  // Plays the engine's answer to the close: a walk that removes both registers, which is what
  // empties the window.
  fakes::settings().onProcessReply = [&] {
    EXPECT_TRUE(tkfake::loadScript(walk({{1, 11, removed}, {2, 12, removed}})));
    process_->registersChanged();
  };
  window->close();
  // Group 0 in the request stands for all groups, so two open groups need only one call.
  EXPECT_EQ(callCount("dba_registers_close2(handle=0, token=79, thread=1, group=0)"), 1u);
  // The window is still there when close returns, though its containers are gone. It ends only
  // when the posted messages are dispatched, so nothing on the way out of close meets a deleted
  // window.
  ASSERT_EQ(thread_->registersWindow(), window);
  EXPECT_TRUE(shownGroups(*window).empty());
  pump();
  EXPECT_EQ(thread_->registersWindow(), nullptr);
}

TEST_F(Registers, DraggedPercentagesAreWrittenBackOnlyWithKeepSplit) {
  // Both settings run through the same steps, and each round has to finish its window before the
  // next reply makes one.
  for (const int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    settings().displayOption = keep;
    settings().groupCount = 2;
    settings().groupId = {11, 12};
    // Written again in each round, because the round with keep 1 changes the shares.
    settings().groupShare = {50, 50};
    RegistersWindow *window = reply({{1, 11, added}, {2, 12, added}});
    ASSERT_NE(window, nullptr);
    window->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(400, 400)));
    window->clientWindow().layout();
    window->clientWindow().moveSplitBar(0, 40);
    // Read before the close, since the container it asks about does not outlive the window.
    const unsigned long dragged =
        window->clientWindow().splitWindowPercentage(containerOf(*window, 11));
    // Had the drag changed nothing, the share would be 50 with either setting and the last check
    // would prove nothing.
    ASSERT_GT(dragged, 50u);
    ASSERT_TRUE(tkfake::loadScript("call dba_registers_close2\n"));
    window->close();
    pump();
    // With keep 0 the stored share stays at 50; with keep 1 it becomes the percentage read after
    // the drag.
    EXPECT_EQ(settings().groupShare[0], keep == 1 ? dragged : 50u);
  }
}

TEST_F(Registers, MovingPastEitherEndBeepsAndEditsTheSameRowAgain) {
  RegistersWindow *window = reply({{1, 11, added}, {2, 11, added}});
  ASSERT_NE(window, nullptr);
  RegCnr &container = *containerOf(*window, 11);
  IContainerObject *first = container.rows()[0];
  IContainerObject *last = container.rows()[1];
  const DWORD beeps = OrxMessageBeepCount();
  // The edit is started again through a posted message, so it can be checked only after the pump.
  container.editor().moveDown(last, &container.valueColumn());
  pump();
  // The beeps are counted from one starting value: 1 after the lower end, 2 after the upper end,
  // and still 2 after the move that succeeds.
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(container.editObject(), last);
  EXPECT_EQ(container.editColumn(), &container.valueColumn());
  // The upper end behaves like the lower: the first row has none before it, so it is edited again.
  container.editor().moveUp(first, &container.valueColumn());
  pump();
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2);
  EXPECT_EQ(container.editObject(), first);
  // Inside the rows the next row is edited, without a beep.
  container.editor().moveNext(first, &container.valueColumn());
  pump();
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2);
  EXPECT_EQ(container.editObject(), last);
}

TEST_F(Registers, AChangedValueEndsAnEditOfItsContainerBeforeTheRowIsReadAgain) {
  RegistersWindow *window = reply({{1, 11, added}, {2, 11, added}});
  ASSERT_NE(window, nullptr);
  RegCnr &container = *containerOf(*window, 11);
  // The edit is on the second row while the change below concerns the first. Any edit in the
  // container has to end, not just one on the changed row.
  container.editor().startEdit(container.rows()[1], &container.valueColumn());
  ASSERT_NE(container.editWindow(), nullptr);
  // The answer carries a new name as well, R1 instead of the fixture's R, so the last check can
  // tell whether the name was taken over.
  ASSERT_TRUE(tkfake::loadScript("once dbs_registers_query_data 0 \"R1\" 0 \"0000002A\"\n"));
  reply({{1, 11, valueChanged}});
  EXPECT_EQ(container.editWindow(), nullptr);
  EXPECT_EQ(static_cast<RegEntry *>(container.rows()[0])->value(), "0000002A");
  // The name stays unless the engine says it changed too.
  EXPECT_EQ(static_cast<RegEntry *>(container.rows()[0])->name(), "R");
}

TEST_F(Registers, ACommitWhileARequestIsPendingBeepsSendsNothingAndIsRefused) {
  RegistersWindow *window = reply({{1, 11, added}});
  ASSERT_NE(window, nullptr);
  RegCnr &container = *containerOf(*window, 11);
  IContainerObject *row = container.rows()[0];
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  // False tells the editor that the text was not accepted. The request count further down confirms
  // that nothing went out.
  EXPECT_FALSE(container.editor().commitValue(row, &container.valueColumn(), "42"));
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(callCount("dba_registers_set_value"), 0u);
  // Otherwise the text goes to the engine as the register's value.
  ASSERT_TRUE(tkfake::loadScript("call dba_registers_set_value\n"));
  // The same row and text as before are accepted now, so the pending request was the only reason
  // for the refusal.
  EXPECT_TRUE(container.editor().commitValue(row, &container.valueColumn(), "42"));
  // The request is checked in full: thread, group and register come from the row and its
  // container, and the text is passed on as typed.
  EXPECT_EQ(callCount("dba_registers_set_value(handle=0, token=80, thread=1, group=11, "
                      "register=1, value=\"42\")"),
            1u);
}

TEST_F(Registers, AColourDroppedOnOneContainerIsStoredButLeavesTheOthers) {
  RegistersWindow *window = reply({{1, 11, added}, {2, 12, added}});
  ASSERT_NE(window, nullptr);
  RegCnr &a = *containerOf(*window, 11);
  RegCnr &b = *containerOf(*window, 12);
  const IColor before = b.nameColor();
  const IColor dropped(200, 10, 10);
  // The dropped colour must differ from what the second container has, or finding that one
  // unchanged would mean nothing.
  ASSERT_FALSE(dropped == before);
  // Stands for a drop on one container: the settings take the colour, so they and the second
  // container differ from now on.
  a.setNameColor(dropped);
  IColor stored;
  settings().copyNameColor(stored);
  EXPECT_EQ(stored, dropped);
  EXPECT_EQ(b.nameColor(), before);
  // The window's own changes are not stored back by the containers.
  const IColor value(1, 2, 3), name(4, 5, 6);
  // The value colour comes first, then the name colour. Unlike the drop, this call reaches both
  // containers.
  window->setContainersColors(value, name);
  settings().copyNameColor(stored);
  EXPECT_EQ(stored, name);
  EXPECT_EQ(a.valueColor(), value);
  EXPECT_EQ(b.nameColor(), name);
}

TEST_F(Registers, ThreeGroupsShareTheSplitAsTheTableSays) {
  // Flag 1 stacks the containers, so the shares are measured as heights.
  settings().setContainerFlag(1);
  settings().groupCount = 3;
  settings().groupId = {11, 12, 13};
  settings().groupShare = {50, 30, 20};
  RegistersWindow *window = reply({{1, 11, added}, {2, 12, added}, {3, 13, added}}, 0);
  ASSERT_NE(window, nullptr);
  window->setDisplayPercentage();
  window->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(300, 480)));
  window->clientWindow().layout();
  // Three panes have two split bars between them, and the shares apply to what the bars leave.
  // With 400 left, for example, the heights would be 200, 120 and 80.
  const long available =
      window->clientWindow().size().height() - 2 * ISplitCanvas::splitBarThickness;
  const std::vector<long> expected = {available * 50 / 100, available * 30 / 100,
                                      available * 20 / 100};
  std::vector<long> heights;
  for (const uint32_t group : {11u, 12u, 13u})
    heights.push_back(containerOf(*window, group)->size().height());
  // Whole pixels and whole percentages do not divide evenly, hence the 2 pixels of tolerance.
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(heights[i], expected[i], 2) << i;
  // One above the other: every pane as wide as the client.
  EXPECT_EQ(containerOf(*window, 13)->size().width(), window->clientWindow().size().width());
}

TEST_F(Registers, TheEnginesGroupsBeyondTenAreNotTaken) {
  // Builds the details answer: the number of groups, an id, a name and two zeros for each, then
  // the number of default groups and their ids.
  std::string details = "answer dbs_registers_details_sync 0 12";
  for (int g = 1; g <= 12; ++g)
    details += " " + std::to_string(g) + " \"G" + std::to_string(g) + "\" 0 0";
  // Eleven defaults are listed, one more than is taken, so the limit is tested for both tables.
  details += " 11 1 2 3 4 5 6 7 8 9 10 11\n";
  ASSERT_TRUE(tkfake::loadScript(details));
  // Group 12 lies beyond the limit and group 3 within it, so one walk shows both the skipped and
  // the accepted case.
  RegistersWindow *window = reply({{1, 12, added}, {2, 3, added}});
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->groupCount(), 10u);
  EXPECT_EQ(window->defaultGroupCount(), 10u);
  // Group 12 is past the tables: reported, and nothing made for it.
  EXPECT_EQ(shownGroups(*window), (std::vector<uint32_t>{3}));
}

TEST_F(Registers, TheWindowsRecordIsReadBackAndOpensTheWindowWhereItStood) {
  keepProfileRecords(*control_, *process_, 0x010);
  // Both groups are in the settings before the window is made, so they are part of the record that
  // is saved later.
  settings().groupCount = 2;
  settings().groupId = {11, 12};
  RegistersWindow *window = reply({{1, 11, added}, {2, 12, added}});
  ASSERT_NE(window, nullptr);
  const IRectangle stood(IPoint(60, 70), IPoint(460, 370));
  // Moved away from where it opened, so the rectangle in the record can only come from the
  // window's current place.
  window->moveSizeTo(stood);

  thread_->saveWindowsToProfile();
  ASSERT_EQ(process_->records().count(PROFREC_REGISTERS_WINDOW), 1u);
  const auto &made = dynamic_cast<const RegistersProfileRecord &>(
      *process_->records().find(PROFREC_REGISTERS_WINDOW)->second);
  EXPECT_EQ(made.threadId, 1);
  EXPECT_EQ(made.windowSettings.windowRect(), stood);
  EXPECT_EQ(made.windowSettings.groupCount, 2u);

  // The body is read into a new record, so what is compared below has gone through the stored
  // form.
  RegistersProfileRecord saved;
  readBackBody(made, saved);
  EXPECT_EQ(saved.threadId, 1);
  EXPECT_EQ(saved.windowSettings.windowRect(), stood);
  EXPECT_EQ(checkedProfile(*control_, std::make_unique<RegistersProfileRecord>(saved.windowSettings,
                                                                               saved.threadId)),
            "");

  // Gone, then opened again from the record: both saved groups are asked
  // for and the window stands at its saved place.
  window->discard();
  ASSERT_EQ(thread_->registersWindow(), nullptr);
  // Cleared so that the open requests counted below are those of the restore alone.
  fakes::calls().clear();
  ASSERT_TRUE(tkfake::loadScript("call dba_registers_open2\n"));
  // Each saved group is asked for in turn. The walk is given only once the hook's flag says the
  // series is over, so both groups arrive in one reply.
  fakes::settings().onProcessReply = [&] {
    if (thread_->registerHook()->requestFinished != 0)
      reply({{1, 11, added}, {2, 12, added}});
  };
  saved.restore(*process_);
  // Taken out once the restore is done, so later replies no longer trigger the walk.
  fakes::settings().onProcessReply = nullptr;
  EXPECT_EQ(callCount("dba_registers_open2"), 2u);
  auto *again = dynamic_cast<RegistersWindow *>(thread_->registersWindow());
  ASSERT_NE(again, nullptr);
  // The rectangle survived the way from window to record, through the stored form and back to a
  // new window.
  EXPECT_EQ(again->rect(), stood);
}

} // namespace
