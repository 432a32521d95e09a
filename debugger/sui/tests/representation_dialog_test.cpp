// The representation dialog: columns of four type groups, the saved choice or
// the engine's default selected, OK saving and sending, 16005, 16013, Cancel.
#include "capability_script.hpp"
#include "control/session_parts.hpp"
#include "dialog_fixture.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/representation_dialog.hpp"
#include "modal_driver.hpp"
#include "model/data_representations.hpp"
#include "settings/settings_manager.hpp"

#include <tkfake.hpp>

namespace {

RepresentationDialog &representationDialogOf(HWND window) {
  return modal::dialogOf<RepresentationDialog>(window);
}

// Each test gives the model a language, puts the user's actions into modal::driver() and then
// calls open(). The driver runs while the dialog is up and fills local variables, which are
// checked after open() returns.
class Representation : public DialogTest {
protected:
  // A language "C" (id ID) with TYPES type ids, each allowing
  // representations 1, 2 and 3, the engine's default at position 1.
  void language(const std::string &types, uint32_t id = 5) {
    // The type ids are appended directly to the answer, so a non-empty list needs its leading
    // space: " 7 8" gives "... 0 7 8". Names are indexed by representation number, with "-" for 0,
    // so 1, 2 and 3 are Dec, Hex and Oct. Default position 1 counts from zero and therefore means
    // representation 2, Hex.
    engine(capabilityWords({}) + "answer dbs_mon_get_types_and_reps_info 0" + types +
           "\n"
           "answer dbs_mon_get_name_for_type 0 \"t\"\n"
           "answer dbs_mon_get_reps_for_type 0 1 2 3\n"
           "answer dbs_get_dflt_rep_for_type 0 1\n"
           "answer dbs_mon_get_rep_name 0 \"-\" \"Dec\" \"Hex\" \"Oct\"\n"
           // The engine lists no languages; the test gives the model one.
           "answer dbs_mon_get_languages 0\n");
    languages().emplace_back(DataRepTK(control_->services()), "C", 0, id);
  }
  // Returns the model's own list, so the entry added by language() is the one open() hands to the
  // dialog.
  std::vector<LanguageEntry> &languages() {
    return control_->engineFeatures()->dataRepresentations(control_->services())->languageList;
  }
  RepresentationSettings &saved() {
    return control_->settingsManager->representationSettings(true);
  }
  int open() { return manager_->openDataRepresentationDialog(control_.get(), languages()[0]); }
  // The representation number selected in each group.
  static std::vector<int32_t> selected(RepresentationDialog &d) {
    std::vector<int32_t> numbers;
    for (uint32_t t = 0; t < d.typeCount(); ++t) {
      // 0 stays in the result for a group without a selected button; the scripted representations
      // start at 1.
      int32_t number = 0;
      RepresentationTypeGroup &group = d.group(t);
      for (int i = 0; i < group.buttonCount(); ++i)
        if (group.button(i).isSelected())
          number = group.button(i).entry().representation;
      numbers.push_back(number);
    }
    return numbers;
  }
  // The set-default requests since the mark.
  std::vector<std::string> setRequests() const {
    std::vector<std::string> sent;
    const std::vector<std::string> lines = tkfake::calls();
    // mark_ is an index into the call log, taken just before the command under test, so requests
    // made while the dialog was opening are not counted.
    for (std::size_t i = mark_; i < lines.size(); ++i)
      if (lines[i].rfind("dbd_mon_set_rep_for_type", 0) == 0)
        sent.push_back(lines[i]);
    return sent;
  }
  std::size_t mark_ = 0;
  // Counts upward from 20, which keeps clear of the default id 5.
  uint32_t language_ = 20;
};

TEST_F(Representation, TypesAreLaidOutInColumnsOfFour) {
  struct Case {
    const char *types;
    std::vector<std::size_t> perColumn;
    std::size_t gridColumns; // of the dialog's client grid
  };
  // Nine types fill columns of 4, 4 and 1. An empty list still gives one column, with no groups in
  // it.
  const Case cases[] = {{" 1 2 3 4 5 6 7 8 9", {4, 4, 1}, 4}, {" 1 2 3 4", {4}, 30}, {"", {0}, 30}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.types);
    // The toolkit keeps a language's table once fetched: one language each.
    language(c.types, language_++);
    std::vector<std::size_t> perColumn;
    std::vector<unsigned long> ids;
    std::size_t gridColumns = 0;
    long lastWidth = 0;
    // The driver captures locals by reference, which works because open() does not return before
    // the dialog has ended.
    modal::driver() = [&](HWND window) {
      RepresentationDialog &d = representationDialogOf(window);
      for (uint32_t i = 0; i < d.columnCount(); ++i) {
        perColumn.push_back(d.column(i).children().size());
        ids.push_back(d.column(i).id());
      }
      const std::vector<long> widths = d.client().columnWidths();
      gridColumns = widths.size();
      lastWidth = widths.empty() ? 0 : widths.back();
      // Command 2 ends the dialog the way its Cancel button does, so the driver itself leaves the
      // result pending.
      modal::command(window, 2);
      return ORX_MODAL_PENDING;
    };
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(perColumn, c.perColumn);
    EXPECT_EQ(ids.front(), 16121u);
    EXPECT_EQ(gridColumns, c.gridColumns);
    EXPECT_EQ(lastWidth, IMultiCellCanvas::defaultCell().width());
  }
}

TEST_F(Representation, GroupsAndButtonsCarryTheirTypeAndPosition) {
  language(" 7 8");
  std::vector<unsigned long> groupIds, buttonIds;
  std::vector<std::string> texts;
  std::string title;
  modal::driver() = [&](HWND window) {
    RepresentationDialog &d = representationDialogOf(window);
    title = d.title();
    for (uint32_t t = 0; t < d.typeCount(); ++t)
      groupIds.push_back(d.group(t).id());
    for (int i = 0; i < d.group(1).buttonCount(); ++i) {
      buttonIds.push_back(d.group(1).button(i).id());
      texts.push_back(d.group(1).button(i).text());
    }
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(title, "C");
  // Group ids count from 16122 by the type's position. The buttons of the second group start at
  // 16123, the same number as the group itself, so an id alone does not tell a group from a
  // button.
  EXPECT_EQ(groupIds, (std::vector<unsigned long>{16122, 16123}));
  EXPECT_EQ(buttonIds, (std::vector<unsigned long>{16123, 16124, 16125}));
  EXPECT_EQ(texts, (std::vector<std::string>{"Dec", "Hex", "Oct"}));
}

TEST_F(Representation, OkSavesEveryTypeAndSendsTheLanguagesChoices) {
  language(" 7 8");
  // The entry holds language 5, type 7, representation 3 and its zero-based position 2 among the
  // allowed 1, 2, 3.
  saved().storeEntry(0, 0, {5, 7, 3, 2});
  std::vector<int32_t> shown;
  modal::driver() = [&](HWND window) {
    RepresentationDialog &d = representationDialogOf(window);
    shown = selected(d);
    mark_ = tkfake::calls().size();
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  // Type 8 has no saved entry: the engine's default (position 1) is shown.
  EXPECT_EQ(shown, (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(saved().row(0)[0], (RepresentationSettings::Entry{5, 7, 3, 2}));
  // Type 8 was never touched, yet OK stores its displayed default: representation 2 at position 1.
  EXPECT_EQ(saved().row(0)[1], (RepresentationSettings::Entry{5, 8, 2, 1}));
  // The value sent as "representation" is the position, not the number: type 7 shows
  // representation 3 and sends 2, type 8 shows 2 and sends 1.
  EXPECT_EQ(
      setRequests(),
      (std::vector<std::string>{
          "dbd_mon_set_rep_for_type(handle=0, token=55, language=5, type=7, representation=2)",
          "dbd_mon_set_rep_for_type(handle=0, token=55, language=5, type=8, representation=1)"}));
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

TEST_F(Representation, DefaultsResetAndCancelStoreNothing) {
  language(" 7 8");
  saved().storeEntry(0, 0, {5, 7, 3, 2});
  std::vector<int32_t> changed, defaults, reset;
  modal::driver() = [&](HWND window) {
    RepresentationDialog &d = representationDialogOf(window);
    // Buttons are addressed by position: button 0 is representation 1 and button 2 is
    // representation 3, which gives {1, 3}.
    d.group(0).button(0).select();
    d.group(1).button(2).select();
    changed = selected(d);
    // 16005 selects the engine's defaults, also for type 7, whose saved choice is 3.
    modal::command(window, 16005);
    defaults = selected(d);
    d.group(1).button(2).select();
    // 16013 goes back to the state at opening: the saved 3 for type 7 and the default 2 for type
    // 8.
    modal::command(window, 16013);
    reset = selected(d);
    // One more change is made so that Cancel has something to discard.
    d.group(0).button(0).select();
    mark_ = tkfake::calls().size();
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(changed, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(defaults, (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(reset, (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(saved().row(0)[0], (RepresentationSettings::Entry{5, 7, 3, 2}));
  // The second slot stays empty, as a default that was merely displayed is not stored on Cancel.
  EXPECT_EQ(saved().row(0)[1], (RepresentationSettings::Entry{}));
  EXPECT_TRUE(setRequests().empty());
}

TEST_F(Representation, TheDefaultsAreThoseFirstLoadedEvenAfterASavedChoice) {
  language(" 7");
  // Loaded before the dialog: default position 1 (representation 2).
  languages()[0].types()[0].representations();
  // From now on the engine would answer position 2, representation 3. The model already holds its
  // first answer and must not ask again.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_get_dflt_rep_for_type 0 2\n"));
  // The saved choice is representation 1, so the expected 2 can be neither the saved value nor the
  // engine's new default.
  saved().storeEntry(0, 0, {5, 7, 1, 0});
  std::vector<int32_t> defaults;
  modal::driver() = [&](HWND window) {
    RepresentationDialog &d = representationDialogOf(window);
    modal::command(window, 16005);
    defaults = selected(d);
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(defaults, std::vector<int32_t>{2});
}

TEST_F(Representation, ALanguageWithoutTypesSendsOnlyItsSavedEntries) {
  // No types and no saved entries: OK then has nothing to send, and the settings row stays empty.
  language("");
  modal::driver() = [&](HWND window) {
    mark_ = tkfake::calls().size();
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_TRUE(setRequests().empty());
  EXPECT_EQ(saved().row(0)[0], (RepresentationSettings::Entry{}));
}

TEST_F(Representation, ASecondModalDialogIsNotOpened) {
  language(" 7");
  // Starts at -1 so that the expected 0 proves the inner call was made and refused.
  int inner = -1;
  modal::driver() = [&](HWND window) {
    // Called while the outer dialog is still up; the refusal must not disturb it, and it still
    // returns 1.
    inner = open();
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(inner, 0);
}

} // namespace
