// The exception-handling dialog: the engine's exceptions listed and selected
// by the stored statuses, and what OK, the defaults, the stored statuses and
// Cancel send and keep.
#include "capability_script.hpp"
#include "dialog_fixture.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/exception_dialogs.hpp"
#include "modal_driver.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/settings_manager.hpp"
#include "sui_fixture.hpp"
#include "windows/list_container_base.hpp"

#include <icnrobj.hpp>

#include <functional>

namespace {

ExceptionHandlingDialog &dialogOf(HWND window) {
  return modal::dialogOf<ExceptionHandlingDialog>(window);
}

// One number per exception in list order, 1 for selected and 0 for not, so a whole selection can
// be compared in one check.
std::vector<int> selection(ExceptionHandlingDialog &dialog) {
  std::vector<int> on;
  for (uint32_t i = 0; i < dialog.exceptionCount; ++i)
    on.push_back(dialog.exceptionList().isSelected(dialog.listObject(i)) ? 1 : 0);
  return on;
}

class Exceptions : public DialogTest {
protected:
  // An engine with NAMES, whose default statuses are DEFAULTS; the stored
  // record holds STORED.
  void engine(const std::vector<std::string> &names, const std::vector<uint32_t> &defaults,
              const std::vector<uint32_t> &stored) {
    // Both answers start with a 0, and each name is preceded by another 0: two names give 0 0
    // "Zero divide" 0 "Overflow". With no names the line ends after the first 0, which stands for
    // an engine without exceptions.
    std::string list = "answer dbs_get_exceptions 0",
                initial = "answer dbs_exception_query_defaults 0";
    for (const std::string &name : names)
      list += " 0 \"" + name + "\"";
    for (uint32_t status : defaults)
      initial += " " + std::to_string(status);
    // Bit 31 of this word is the one hasExceptionFiltering() reads. The script goes in first and
    // the stored record is filled afterwards.
    DialogTest::engine(capabilityWords({{"cms_fct_exception_options", 1u << 31}}) + list + "\n" +
                       initial + "\n");
    stored_().fillFromDialog(static_cast<uint32_t>(stored.size()), stored.data());
  }
  ExceptionSettings &stored_() { return control_->settingsManager->exceptionSettings(true); }
  // Returns the first status change in the call log, or an empty text if none was sent; tests
  // print it on failure to show the real arguments.
  static std::string changeLine() {
    for (const std::string &line : tkfake::calls())
      if (line.rfind("dbd_change_exception_status", 0) == 0)
        return line;
    return "";
  }
  int open() { return manager_->openExceptionDialog(IWindow::desktopWindow(), nullptr); }
};

// A stored status counts as selected when it is not 0, so {5, 0, 0} shows only the first entry as
// on. The driver adds the third. OK then sends and stores plain ones and zeros, [1, 0, 1], so the
// 5 becomes a 1.
TEST_F(Exceptions, StoredStatusesAreShownAndOkSendsOneForEachSelected) {
  engine({"Zero divide", "Overflow", "Access"}, {0, 0, 1}, {5, 0, 0});
  std::vector<int> shown;
  std::vector<std::string> names;
  modal::driver() = [&](HWND window) {
    ExceptionHandlingDialog &dialog = dialogOf(window);
    shown = selection(dialog);
    for (uint32_t i = 0; i < dialog.exceptionCount; ++i)
      names.push_back(dialog.listObject(i)->iconText());
    dialog.exceptionList().setSelected(dialog.listObject(2));
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(shown, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(names, (std::vector<std::string>{"Zero divide", "Overflow", "Access"}));
  EXPECT_NE(changeLine().find("count=3, actions=[1, 0, 1]"), std::string::npos) << changeLine();
  EXPECT_EQ(stored_().count, 3u);
  // Only the first three statuses are compared, as many as count says are in use.
  EXPECT_EQ(std::vector<uint32_t>(stored_().statuses.begin(), stored_().statuses.begin() + 3),
            (std::vector<uint32_t>{1, 0, 1}));
  EXPECT_EQ(stored_().filled, 1);
  EXPECT_EQ(manager_->topDialog(), nullptr); // popped and deleted
}

// 16005 shows the engine's defaults and 16013 the stored statuses again. The defaults are shown
// once more just before Cancel so that list and record differ at that moment: a Cancel that stored
// the list would turn the record's third status into 1.
TEST_F(Exceptions, DefaultsAndStoredStatusesAreOnlyShownAndCancelKeepsEverything) {
  engine({"Zero divide", "Overflow", "Access"}, {0, 0, 1}, {5, 0, 0});
  std::vector<int> afterDefaults, afterStored;
  modal::driver() = [&](HWND window) {
    ExceptionHandlingDialog &dialog = dialogOf(window);
    modal::command(window, 16005);
    afterDefaults = selection(dialog);
    modal::command(window, 16013);
    afterStored = selection(dialog);
    modal::command(window, 16005);
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(afterDefaults, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(afterStored, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(changeLine(), "");
  // Still 5 and not 1, so showing a status does not rewrite it either.
  EXPECT_EQ(stored_().statuses[0], 5u);
  EXPECT_EQ(stored_().statuses[2], 0u);
}

// OK is not skipped for an empty list: the change call still goes out, with a count of 0.
TEST_F(Exceptions, WithoutExceptionsTheListIsEmptyAndOkSendsACountOfZero) {
  engine({}, {}, {});
  modal::driver() = [&](HWND window) {
    EXPECT_EQ(dialogOf(window).exceptionList().objectCount(), 0u);
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_NE(changeLine().find("count=0"), std::string::npos) << changeLine();
}

TEST_F(Exceptions, OpeningWhileAnotherDialogIsUpBeepsAndCreatesNothing) {
  engine({"Zero divide"}, {0}, {0});
  // Starts at -1, a value that open() is not expected to return, so a driver that never ran cannot
  // pass for a refusal.
  int inner = -1;
  modal::driver() = [&](HWND window) {
    // Runs while the first dialog is still in its modal loop. The refused call must return 0
    // before it reads the exception list, which is why the engine is asked for the list only once
    // in the whole test.
    inner = open();
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(callCount("dbs_get_exceptions"), 1u);
}

} // namespace
