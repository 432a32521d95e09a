// The environment dialog: rows from the engine's entry names, the stored,
// default and current texts, a text the engine refuses, and the names asked
// of the engine only while the toolkit does not hold them.
#include "capability_script.hpp"
#include "dialog_fixture.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/environment_dialog.hpp"
#include "modal_driver.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/settings_manager.hpp"
#include "sui_fixture.hpp"

#include <icontrol.hpp>

#include <functional>

namespace {

EnvironmentDialog &environmentDialogOf(HWND window) {
  return modal::dialogOf<EnvironmentDialog>(window);
}

// Reads the fields in entry order while the dialog is up; call it from a modal driver, as the
// dialog is gone once open() has returned.
std::vector<std::string> texts(EnvironmentDialog &dialog) {
  std::vector<std::string> all;
  for (uint32_t i = 0; i < dialog.entryCount; ++i)
    all.push_back(dialog.valueField(static_cast<int>(i))->text());
  return all;
}

class Environment : public DialogTest {
protected:
  // Three entries whose defaults are D1..D3 and current texts CURRENT; the
  // toolkit holds the names when HELD.
  void engine(const std::string &current, int held = 0, const std::string &more = "") {
    // Bit 25 of this word is the one canSetEnvironment() reads. MORE comes last and lets a test
    // add lines, such as a refusal, to the common script.
    DialogTest::engine(capabilityWords({{"cms_fct_general_functions", 1u << 25}}) +
                       "answer dbs_environment_details_intk 0 " + std::to_string(held) +
                       "\n"
                       "answer dbs_environment_details_sync 0 \"PATH\" \"LIB\" \"TMP\"\n"
                       "answer dbs_environment_get_defaults 0 \"D1\" \"D2\" \"D3\"\n"
                       "answer dbs_environment_get_currents 0 " +
                       current + "\n" + more);
    // The stored texts become S1 to S3, so the three sources differ by first letter: S is stored,
    // D a default and C a current text. A check that sees "D2" knows where the text came from.
    EnvironmentSettings &stored = stored_();
    for (int i = 0; i < 3; ++i)
      stored.setEntry(i, ("S" + std::to_string(i + 1)).c_str());
  }
  EnvironmentSettings &stored_() { return control_->settingsManager->environmentSettings(true); }
  std::vector<std::string> storedTexts() {
    std::vector<std::string> all;
    for (int i = 0; i < stored_().count(); ++i)
      all.emplace_back(static_cast<const char *>(*stored_().entry(i)));
    return all;
  }
  // Blocks in the dialog's modal loop. The driver set beforehand runs inside that time, so checks
  // on the open dialog belong in the driver and checks on what was kept come after the return.
  int open() { return manager_->openEnvironmentDialog(IWindow::desktopWindow(), nullptr); }
};

TEST_F(Environment, EachEntryTakesThreeRowsAndOpensWithTheStoredTexts) {
  engine("\"C1\" \"C2\" \"C3\"");
  std::vector<unsigned long> labelRows, fieldRows;
  std::vector<std::string> names, shown;
  unsigned long limit = 0;
  modal::driver() = [&](HWND window) {
    EnvironmentDialog &dialog = environmentDialogOf(window);
    for (int i = 0; i < static_cast<int>(dialog.entryCount); ++i) {
      labelRows.push_back(modal::rowOf(dialog.client(), *dialog.label(i)));
      fieldRows.push_back(modal::rowOf(dialog.client(), *dialog.valueField(i)));
      names.push_back(dialog.label(i)->text());
    }
    shown = texts(dialog);
    limit = dialog.valueField(0)->limit();
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  // With three rows for an entry, label i stands in row 2 + 3i and its field in the row below: for
  // i = 2 these are rows 8 and 9.
  EXPECT_EQ(labelRows, (std::vector<unsigned long>{2, 5, 8}));
  EXPECT_EQ(fieldRows, (std::vector<unsigned long>{3, 6, 9}));
  EXPECT_EQ(names, (std::vector<std::string>{"PATH", "LIB", "TMP"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"S1", "S2", "S3"}));
  EXPECT_EQ(limit, 256u);
  // Cancel sends and keeps nothing.
  EXPECT_EQ(callCount("dbd_environment_set"), 0u);
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"S1", "S2", "S3"}));
}

// OK sends the fields, then stores what the engine reports as current, not what was typed. The
// script makes the two differ: "typed" goes out for the second entry and "c2-normalised" is
// stored. The untouched entries change too, from S1 to C1 and from S3 to C3.
TEST_F(Environment, AcceptedTextsStoreWhatTheEngineNowHolds) {
  engine("\"C1\" \"c2-normalised\" \"C3\"");
  modal::driver() = [&](HWND window) {
    EnvironmentDialog &dialog = environmentDialogOf(window);
    dialog.valueField(1)->setText("typed");
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  ASSERT_EQ(callCount("dbd_environment_set"), 1u);
  // The whole set goes out in one call, unchanged fields included. The flag keeps the result of
  // the last matching line, which is enough because exactly one call was asserted above.
  bool sentTyped = false;
  for (const std::string &line : tkfake::calls())
    if (line.rfind("dbd_environment_set", 0) == 0)
      sentTyped = line.find("\"S1\", \"typed\", \"S3\"") != std::string::npos;
  EXPECT_TRUE(sentTyped);
  EXPECT_EQ(callCount("dbs_environment_set_error"), 0u);
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"C1", "c2-normalised", "C3"}));
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

TEST_F(Environment, ARefusedTextKeepsTheDialogWithTheFocusOnIt) {
  // done=5 makes the set call fail, and the error query then answers 2. That entry number counts
  // from 1, so the focus must land on valueField(1), the second field.
  engine("\"C1\" \"C2\" \"C3\"", 0,
         "call dbd_environment_set done=5\nanswer dbs_environment_set_error 0 2\n");
  bool focused = false, open_ = false;
  modal::driver() = [&](HWND window) {
    EnvironmentDialog &dialog = environmentDialogOf(window);
    dialog.valueField(1)->setText("bad");
    modal::command(window, 16010);
    // Focus and visibility are read before command 2 ends the dialog, as there is no window left
    // to ask afterwards.
    focused = dialog.valueField(1)->hasFocus();
    open_ = IsWindowVisible(window) != FALSE;
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(open_);
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"S1", "S2", "S3"}));
}

// Commands 16005 and 16013 fill the fields with the defaults and with the stored texts. Neither
// sends anything to the engine, so Cancel can still drop the result.
TEST_F(Environment, DefaultsAndStoredTextsAreOnlyShown) {
  engine("\"C1\" \"C2\" \"C3\"");
  std::vector<std::string> defaults, restored;
  modal::driver() = [&](HWND window) {
    EnvironmentDialog &dialog = environmentDialogOf(window);
    modal::command(window, 16005);
    defaults = texts(dialog);
    // An edit made before going back to the stored texts must be lost: field 0 reads S1 again, not
    // "edited".
    dialog.valueField(0)->setText("edited");
    modal::command(window, 16013);
    restored = texts(dialog);
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(defaults, (std::vector<std::string>{"D1", "D2", "D3"}));
  EXPECT_EQ(restored, (std::vector<std::string>{"S1", "S2", "S3"}));
  EXPECT_EQ(callCount("dbd_environment_set"), 0u);
}

TEST_F(Environment, NamesTheToolkitHoldsAreNotAskedForAgain) {
  engine("\"C1\" \"C2\" \"C3\"", 0);
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(callCount("dbd_environment_details_get"), 1u);
  // Same texts, but the toolkit now says it holds the names. The call count runs on from the first
  // opening, so it must stay at 1; asking again would make it 2.
  engine("\"C1\" \"C2\" \"C3\"", 1);
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(callCount("dbd_environment_details_get"), 1u);
}

} // namespace
