// The storage container on the fake toolkit's scripted storage cache:
// columns, headings and rows of a view, the range kept in step with the
// scrolling, the refresh of changed lines and the rebuild after a move.
#include "capability_script.hpp"
#include "model/model_fixture.hpp"
#include "monitor/monitor_test_support.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"
#include "storage/storage_container.hpp"
#include "storage_view_script.hpp"

#include <iframe.hpp>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TestStorageWindow : public IFrameWindow {
public:
  TestStorageWindow(uint16_t id, SessionServices &services) : IFrameWindow(ISize(600, 400)) {
    container = std::make_unique<StorageContainer>(this, services, id);
    setClient(container.get());
  }
  // The container is this frame's client and is owned by the pointer below, so it is detached
  // first and destroyed while the frame still exists.
  ~TestStorageWindow() override {
    setClient(nullptr);
    container.reset();
  }
  // Makes exactly ROWS rows fit the viewport.
  void fitRows(long rows) {
    // Half a row is added so that the division by the row height gives ROWS with room to spare: 20
    // rows of 16 pixels want 328, and 328 / 16 is 20.
    const long wanted = rows * container->rowHeight() + container->rowHeight() / 2;
    const IRectangle now = rect();
    // Only the difference is applied to the frame, so the heights of title bar, borders and
    // headings need not be known. It may be negative and shrink the window.
    const long grow = wanted - container->viewportHeight();
    moveSizeTo(IRectangle(now.minPoint(), IPoint(now.maxPoint().x(), now.maxPoint().y() + grow)));
  }
  std::unique_ptr<StorageContainer> container;
};

class StorageContainerTest : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_TRUE(tkfake::loadScript(capabilityWords() + "answer dbs_get_default_settings 0\n"));
    if (!control_->engineFeatures_)
      control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    // The settings manager takes a reference to the engine features, so these must exist first and
    // outlive it.
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures_);
    // Storage windows 300 pixels high.
    control_->settingsManager->storageSettings(true).setWindowRect(
        IRectangle(IPoint(10, 20), IPoint(410, 320)));
    // No completion of the session's start may end a wait of the test.
    drain();
  }
  // The window goes first because its container works with the services, and the settings manager
  // goes before the base class takes the session down.
  void TearDown() override {
    window_.reset();
    forgetProgramEnd();
    control_->settingsManager.reset();
    ModelTest::TearDown();
  }
  // The script must be loaded before fill, which builds columns and rows from it. The returned
  // reference lasts until the next open or the end of the test, since another call replaces the
  // window and destroys its container.
  StorageContainer &open(const std::string &script, const std::string &select = "") {
    EXPECT_TRUE(tkfake::loadScript(script));
    window_ = std::make_unique<TestStorageWindow>(9, control_->services());
    window_->container->fill(select);
    return *window_->container;
  }
  static std::vector<std::string> headings(const StorageContainer &container) {
    std::vector<std::string> out;
    for (IContainerColumn *column : container.columns())
      out.push_back(column->headingText());
    return out;
  }
  static std::vector<std::string> cells(const StorageContainer &container, size_t row) {
    std::vector<std::string> out;
    for (IContainerColumn *column : container.columns())
      out.push_back(container.rows()[row]->fieldText(column->field()));
    return out;
  }
  std::unique_ptr<TestStorageWindow> window_;
};

TEST_F(StorageContainerTest, StyleOneWithSixteenUnitsShowsFourGroupsAndTheCharacters) {
  // Lines -2 to 3 make six rows. The 32 characters of contents split into four groups of eight,
  // each standing for four units, hence the headings 0, 4, 8 and 12.
  StorageContainer &cnr = open(viewScript(1, 1, 16, -2, 3, 32));
  EXPECT_EQ(headings(cnr),
            (std::vector<std::string>{"Address", "0", "4", "8", "12", "Hex and character"}));
  ASSERT_EQ(cnr.rows().size(), 6u);
  EXPECT_EQ(cells(cnr, 2), (std::vector<std::string>{"A0", "L0:01234", "56789ABC", "DEF01234",
                                                     "56789ABC", "chars0"}));
  // Line 0 has the cursor; the last column has no separator.
  ASSERT_NE(cnr.cursoredObject(), nullptr);
  EXPECT_EQ(StorageLineRecord::ofRow(cnr.cursoredObject())->lineNumber(), 0);
  EXPECT_TRUE(cnr.columns().front()->hasVerticalSeparator());
  EXPECT_FALSE(cnr.columns().back()->hasVerticalSeparator());
  EXPECT_TRUE(cnr.columns().back()->isEditable());
}

TEST_F(StorageContainerTest, ShortTextsArePaddedAndUnitThreeShowsBothAddresses) {
  // Ten characters fill one group of eight and leave 56 for the second, which is padded with six
  // blanks to the full width.
  StorageContainer &cnr = open(viewScript(1, 3, 6, 0, 0, 10));
  EXPECT_EQ(headings(cnr),
            (std::vector<std::string>{"Address", "Offset", "0", "4", "Hex and character"}));
  EXPECT_EQ(cells(cnr, 0),
            (std::vector<std::string>{"A0", "B0", "L0:01234", "56      ", "chars0"}));
}

TEST_F(StorageContainerTest, TextOnlyAndOneUnitPerColumnStyles) {
  StorageContainer &text = open(viewScript(2, 2, 16, 0, 0, 16));
  EXPECT_EQ(headings(text), (std::vector<std::string>{"Offset", "Character"}));
  EXPECT_EQ(cells(text, 0), (std::vector<std::string>{"A0", "L0:0123456789ABC"}));
  // This second open destroys the first container, so the text reference must not be used from
  // here on. The 48 characters fall into two columns.
  StorageContainer &words = open(viewScript(10, 1, 2, 0, 0, 48));
  EXPECT_EQ(headings(words), (std::vector<std::string>{"Address", "0", "8"}));
  EXPECT_EQ(cells(words, 0).size(), 3u);
}

TEST_F(StorageContainerTest, TheRowOfTheSelectTextGetsTheCursor) {
  StorageContainer &cnr = open(viewScript(8, 1, 4, -3, 3, 32), "A2");
  ASSERT_NE(cnr.cursoredObject(), nullptr);
  EXPECT_EQ(StorageLineRecord::ofRow(cnr.cursoredObject())->lineNumber(), 2);
}

TEST_F(StorageContainerTest, ARebuildEndingNearLineZeroFillsTheViewFromEarlierLines) {
  StorageContainer &cnr = open(viewScript(8, 1, 4, -30, 10, 32));
  window_->fitRows(20);
  ASSERT_EQ(cnr.viewportHeight() / cnr.rowHeight(), 20);
  ASSERT_TRUE(tkfake::loadScript(viewScript(8, 1, 4, -30, 3, 32) +
                                 "answer dbs_storage_query_changed 0 0 0\n"));
  cnr.applyChange(STGCHG_REBUILD);
  ASSERT_NE(cnr.topRow(), nullptr);
  EXPECT_EQ(cnr.topRow()->lineNumber(), -16);
  EXPECT_EQ(StorageLineRecord::ofRow(cnr.cursoredObject())->lineNumber(), 0);
  EXPECT_EQ(callCount("dba_storage_set_range"), 0u);
}

TEST_F(StorageContainerTest, ScrollingInsideTheHeldRowsAsksForNothing) {
  StorageContainer &cnr = open(viewScript(8, 1, 4, -40, 60, 32));
  window_->fitRows(20);
  // Row 30 is line -40 + 30 = -10. Three rows down and two up move the top to -7 and then -9, so
  // the twenty visible rows stay well inside -40 to 60.
  cnr.scrollToObject(cnr.rows()[30]);
  cnr.scrollVertically(cnr.rowHeight() * 3);
  cnr.scrollVertically(-cnr.rowHeight() * 2);
  EXPECT_EQ(callCount("dba_storage_set_range"), 0u);
}

TEST_F(StorageContainerTest, ReachingTheEndsAsksForTheRangeAroundTheOuterRow) {
  StorageContainer &cnr = open(viewScript(8, 1, 4, -40, 60, 32));
  window_->fitRows(20);
  // The engine's range is the requested one: the bottom may ask again.
  const auto sent = [&](const std::string &text) {
    return callCount("dba_storage_set_range(handle=0, token=21, id=9, word1=" +
                     std::to_string(static_cast<uint32_t>(cnr.requestedRange().first)) +
                     ", word2=" + std::to_string(cnr.requestedRange().last) +
                     ", enable1=0, enable2=0, expression=\"" + text + "\", part=2");
  };
  // Two heights before line 0 and three after, in lines of the font.
  const long c = cnr.font().charHeight();
  ASSERT_GT(c, 0);
  EXPECT_EQ(cnr.requestedRange().first, -40);
  cnr.scrollToObject(cnr.rows().back());
  // The division drops the remainder before the sign is applied. With a character height of 16 the
  // range would run from -37 to 56.
  EXPECT_EQ(cnr.requestedRange().first, -static_cast<int32_t>(600 / c));
  EXPECT_EQ(cnr.requestedRange().last, static_cast<int32_t>(900 / c));
  EXPECT_EQ(sent("A60"), 1u) << ::testing::PrintToString(tkfake::calls());
  // The front row is now the other end of the held lines, and its address text, A-40, becomes the
  // centre of the next request.
  cnr.scrollToObject(cnr.rows().front());
  EXPECT_EQ(sent("A-40"), 1u) << ::testing::PrintToString(tkfake::calls());
}

TEST_F(StorageContainerTest, AtTheEndOfStorageTheBottomAsksForNothing) {
  // The engine holds fewer lines after line 0 than were requested.
  StorageContainer &cnr = open(viewScript(8, 1, 4, -40, 60, 32));
  window_->fitRows(20);
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_set_range done=0\n"));
  // Sends a request of its own, which makes requestedRange the size to measure against. The script
  // loaded next stops one line short of its end, and that shortfall marks the end of storage.
  ASSERT_TRUE(cnr.setExpression("far"));
  ASSERT_GT(cnr.requestedRange().last, 0);
  ASSERT_TRUE(tkfake::loadScript(viewScript(8, 1, 4, -40, cnr.requestedRange().last - 1, 32)));
  cnr.applyChange(STGCHG_REBUILD);
  // The count is taken here because setExpression has already sent one request; the scroll must
  // add none.
  const size_t before = callCount("dba_storage_set_range");
  cnr.scrollToObject(cnr.rows().back());
  EXPECT_EQ(callCount("dba_storage_set_range"), before);
}

TEST_F(StorageContainerTest, ChangedLinesAreFetchedAgainAndLinesWithoutRowsChangeNothing) {
  StorageContainer &cnr = open(viewScript(8, 1, 4, -2, 2, 32));
  ASSERT_TRUE(tkfake::loadScript("stgline 9 1 \"A1\" \"\" \"NEWTEXT1NEWTEXT2\" \"\"\n"
                                 "answer dbs_storage_query_changed 0 1 1\n"));
  cnr.applyChange(STGCHG_CONTENTS);
  EXPECT_EQ(cells(cnr, 3)[1], "NEWTEXT1");
  EXPECT_EQ(cells(cnr, 3)[2], "NEWTEXT2");
  // No rows hold lines 50-60: no line is fetched and no row changes.
  const auto before = cells(cnr, 4);
  // Both the fetch count and a row's text are kept, since a needless fetch could leave the texts
  // equal and go unnoticed.
  const size_t fetched = callCount("dbs_storage_get_line");
  ASSERT_TRUE(tkfake::loadScript("answer dbs_storage_query_changed 0 50 60\n"));
  cnr.applyChange(STGCHG_CONTENTS);
  EXPECT_EQ(callCount("dbs_storage_get_line"), fetched);
  EXPECT_EQ(cells(cnr, 4), before);
  EXPECT_EQ(cnr.rows().size(), 5u);
}

TEST_F(StorageContainerTest, TheTitleFollowsTheExpressionOrTheFixedAddress) {
  StorageContainer &cnr = open(viewScript(8, 1, 4, 0, 0, 32));
  EXPECT_EQ(cnr.titleText(false), "buffer 4-byte hex");
  EXPECT_EQ(cnr.titleText(true), "buffer * 4-byte hex");
  ASSERT_TRUE(cnr.context().has_value());
  std::string fixed = viewScript(8, 1, 4, 0, 0, 32, 1);
  ASSERT_TRUE(tkfake::loadScript(fixed));
  window_ = std::make_unique<TestStorageWindow>(9, control_->services());
  window_->container->fill("");
  EXPECT_FALSE(window_->container->context().has_value());
  window_->container->rememberView();
  EXPECT_EQ(window_->container->typedExpression(), "A0");
}

TEST_F(StorageContainerTest, TheTopRowIsFoundJustInsideTheViewport) {
  StorageContainer &cnr = open(viewScript(8, 1, 4, -40, 60, 32));
  window_->fitRows(20);
  cnr.scrollToObject(cnr.rows()[30]);
  ASSERT_NE(cnr.topRow(), nullptr);
  EXPECT_EQ(cnr.topRow()->lineNumber(), -10);
  ASSERT_NE(cnr.bottomRow(), nullptr);
  EXPECT_EQ(cnr.bottomRow()->lineNumber(), 9);
}

// ---- Editing and navigation ----

// The update sent for a cell: the base's text, the row's line, offset,
// the new text, then count and kind.
std::string updateSent(int line, int offset, const std::string &text, int count, int kind) {
  return "dba_storage_update(handle=0, token=28, id=9, b=\"\", word1=" + std::to_string(line) +
         ", word2=" + std::to_string(offset) + ", a=\"" + text +
         "\", word3=" + std::to_string(count) + ", word4=" + std::to_string(kind) + ")";
}

TEST_F(StorageContainerTest, EditedContentsCellsWriteTheUnitsTheyShow) {
  struct Case {
    int style, unit, perLine;
    size_t column;
    int offset, count, kind;
  };
  // Offset and count follow from the column. In style 1, column 0 is the address, so column 3 is
  // the third group of four units and starts at unit 8. With two address columns, column 4 is the
  // third single unit, offset 2. Kind is 2 for the character column beside hex and 1 otherwise.
  const std::vector<Case> cases = {
      {1, 1, 16, 5, 0, 16, 2},                          // the character column
      {1, 1, 16, 3, 8, 4, 1},                           // the third group
      {6, 3, 4, 2, 0, 1, 1},                            // the first unit after two address columns
      {6, 3, 4, 4, 2, 1, 1},   {2, 1, 16, 1, 0, 16, 1}, // the whole line of a text-only style
  };
  for (const Case &c : cases) {
    StorageContainer &cnr = open(viewScript(c.style, c.unit, c.perLine, -1, 1, 64));
    IContainerObject *row = cnr.rows()[2];
    ASSERT_TRUE(cnr.commitText(row, cnr.columns()[c.column], "FF"));
    // No two cases share offset, count and kind, so the count of one holds even if calls of
    // earlier cases are still in the log.
    EXPECT_EQ(callCount(updateSent(1, c.offset, "FF", c.count, c.kind)), 1u)
        << "style " << c.style << " column " << c.column << "\n"
        << ::testing::PrintToString(tkfake::calls());
  }
}

TEST_F(StorageContainerTest, AnEditedAddressCellMovesTheViewAroundTheTypedText) {
  StorageContainer &cnr = open(viewScript(1, 1, 16, -1, 1, 32));
  // The text typed in column 0 goes out as the expression of a range request. Nothing is written
  // to storage, as the last check confirms.
  ASSERT_TRUE(cnr.commitText(cnr.rows()[0], cnr.columns()[0], "0x2000"));
  EXPECT_EQ(callCount("dba_storage_set_range(handle=0, token=21, id=9, word1=" +
                      std::to_string(static_cast<uint32_t>(cnr.requestedRange().first)) +
                      ", word2=" + std::to_string(cnr.requestedRange().last) +
                      ", enable1=0, enable2=0, expression=\"0x2000\", part=2, line=30"),
            1u)
      << ::testing::PrintToString(tkfake::calls());
  EXPECT_EQ(callCount("dba_storage_update"), 0u);
}

TEST_F(StorageContainerTest, ARefusedWriteKeepsTheFieldOpen) {
  StorageContainer &cnr = open(viewScript(8, 1, 4, 0, 0, 32));
  // Here the engine turns the write down, so the call is made and commitText returns false. With a
  // request pending, the second commit returns false before any call, which is why the total stays
  // at one.
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_update done=267\n"));
  EXPECT_FALSE(cnr.commitText(cnr.rows()[0], cnr.columns()[1], "zz"));
  control_->requestPending = 1;
  EXPECT_FALSE(cnr.commitText(cnr.rows()[0], cnr.columns()[1], "zz"));
  control_->requestPending = 0;
  EXPECT_EQ(callCount("dba_storage_update"), 1u);
}

TEST_F(StorageContainerTest, FollowingACellReadsStyleOnesBytePairsBackwards) {
  // Pairs are reversed, not digits: 78 56 34 12 becomes 12 34 56 78. Blanks from padding are
  // dropped, so three pairs give 345678. Style 8 takes the text as it stands.
  EXPECT_EQ(StorageContainer::followedAddress(1, "78563412"), "12345678");
  EXPECT_EQ(StorageContainer::followedAddress(8, "78563412"), "78563412");
  EXPECT_EQ(StorageContainer::followedAddress(1, "785634  "), "345678");
  EXPECT_EQ(StorageContainer::followedAddress(1, ""), "");
  StorageContainer &cnr = open(viewScript(1, 1, 16, 0, 0, 32));
  cnr.rows()[0]->setFieldText(1, "78563412");
  cnr.setCursor(cnr.rows()[0]);
  // showCellAddress takes no arguments, so the cursor row and the column given to popupMenuFor
  // have to be set before it.
  ASSERT_EQ(cnr.popupMenuFor(cnr.columns()[1]), StorageContainer::followMenu);
  cnr.showCellAddress();
  EXPECT_EQ(callCount("dba_storage_set_range(handle=0, token=21, id=9"), 1u);
  bool sent = false;
  // The range words depend on the font, so the call's name and its expression are looked for
  // separately.
  for (const std::string &call : tkfake::calls())
    sent = sent || (call.rfind("dba_storage_set_range(", 0) == 0 &&
                    call.find("expression=\"12345678\"") != std::string::npos);
  EXPECT_TRUE(sent) << ::testing::PrintToString(tkfake::calls());
}

TEST_F(StorageContainerTest, ThePopupMenuFollowsOnlyFromContentsColumnsOfAddressStyles) {
  // The character and address columns edit (7600); unit columns also follow.
  EXPECT_EQ(StorageContainer::editMenu, 7600u);
  EXPECT_NE(StorageContainer::followMenu, StorageContainer::editMenu);
  struct Case {
    int style;
    size_t column;
    unsigned long menu;
  };
  const std::vector<Case> cases = {
      {1, 0, StorageContainer::editMenu},    {1, 1, StorageContainer::followMenu},
      {1, 4, StorageContainer::followMenu},  {1, 5, StorageContainer::editMenu},
      {8, 0, StorageContainer::editMenu},    {8, 2, StorageContainer::followMenu},
      {14, 1, StorageContainer::followMenu}, {6, 1, StorageContainer::editMenu},
      {2, 1, StorageContainer::editMenu},
  };
  for (const Case &c : cases) {
    // Styles 1 and 2 get sixteen units per line, which in style 1 gives the four groups and the
    // character column that the indexes 4 and 5 need.
    const int perLine = c.style == 1 || c.style == 2 ? 16 : 4;
    StorageContainer &cnr = open(viewScript(c.style, 1, perLine, 0, 0, 64));
    EXPECT_EQ(cnr.popupMenuFor(cnr.columns()[c.column]), c.menu)
        << "style " << c.style << " column " << c.column;
  }
  StorageContainer &cnr = open(viewScript(1, 1, 16, 0, 0, 64));
  // While a request is pending there is no menu at all, even over a column that otherwise offers
  // to follow.
  control_->requestPending = 1;
  EXPECT_EQ(cnr.popupMenuFor(cnr.columns()[1]), 0u);
  control_->requestPending = 0;
}

TEST_F(StorageContainerTest, EnterOnARowOpensItsAddressCell) {
  StorageContainer &cnr = open(viewScript(1, 1, 16, -1, 1, 32));
  cnr.enterRow(cnr.rows()[1], false, 0);
  // The edit field is looked for after the posted messages have been handled, not straight after
  // enterRow.
  drain();
  EXPECT_EQ(cnr.editObject(), cnr.rows()[1]);
  EXPECT_EQ(cnr.editColumn(), cnr.columns()[0]);
}

TEST_F(StorageContainerTest, HomeAndEndCursorTheViewsEdgesAndPageDownMovesOnAPage) {
  StorageContainer &cnr = open(viewScript(8, 1, 4, -40, 60, 32));
  window_->fitRows(20);
  cnr.scrollToObject(cnr.rows()[30]);
  // Home goes to the first visible line, -10, and not to the first held line, -40; End likewise
  // goes to 9 and not to 60.
  monitortest::press(cnr.handle(), VK_HOME);
  EXPECT_EQ(StorageLineRecord::ofRow(cnr.cursoredObject())->lineNumber(), -10);
  monitortest::press(cnr.handle(), VK_END);
  EXPECT_EQ(StorageLineRecord::ofRow(cnr.cursoredObject())->lineNumber(), 9);
  monitortest::press(cnr.handle(), VK_NEXT);
  ASSERT_NE(cnr.topRow(), nullptr);
  // Page down makes the former bottom line the new top, so the view moves by 19 lines, from -10 to
  // 9, and one line stays in sight. The cursor, already on 9, does not change.
  EXPECT_EQ(cnr.topRow()->lineNumber(), 9);
  EXPECT_EQ(StorageLineRecord::ofRow(cnr.cursoredObject())->lineNumber(), 9);
}

} // namespace
