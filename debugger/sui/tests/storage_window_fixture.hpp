// A connected control object with the real dialog manager, a process whose
// storage manager makes storage windows, and one scripted storage view 9.
#pragma once

#include "dialog_fixture.hpp"
#include "model/application.hpp"
#include "model/debuggee_process.hpp"
#include "model_fixture.hpp"
#include "settings/window_settings.hpp"
#include "storage/storage_manager.hpp"
#include "storage/storage_view_script.hpp"
#include "storage/storage_window.hpp"

#include <map>
#include <memory>
#include <string>

class StorageWindowTest : public DialogTest {
protected:
  static constexpr uint32_t everyStyle = 0xFFFFFE00u;

  void SetUp() override {
    DialogTest::SetUp();
    StorageWindow::install();
    // The windows open their dialogs through the control object's manager.
    control_->dialogManager_ = std::make_unique<DialogManager>(control_->services());
    application_ = std::make_unique<DebuggeeApplication>(control_->services());
    application_->keepProgram = 1;
  }
  void TearDown() override {
    for (const std::string &call : tkfake::calls())
      if (call.rfind("UNSCRIPTED", 0) == 0)
        ADD_FAILURE() << call;
    delete process_;
    application_.reset();
    setStorageWindowManagerFactory({});
    control_->dialogManager_.reset();
    DialogTest::TearDown();
  }
  // An engine with the storage capability word STORAGE (and WORDS) and a
  // process of it.
  void startEngine(uint32_t storage = everyStyle, std::map<std::string, uint32_t> words = {}) {
    words["cms_fct_storage_options"] = storage;
    // An engine with storage windows.
    words["cms_fct_windows_options"] |= 1u << 28;
    engine(capabilityWords(words) + "answer dbs_get_default_settings 0 0\n");
    stored().setWindowRect(IRectangle(IPoint(10, 20), IPoint(410, 320)));
    // A window's profile record names the place its expression is
    // evaluated in.
    ASSERT_TRUE(tkfake::loadScript(std::string(kProcessScript) +
                                   "answer dbs_get_profileFile_name 0 \"\"\n"
                                   "answer dbs_mod_get_part_module 0 9\n"
                                   "answer dbs_mod_get_module_designation 0 \"LIB.DLL\"\n"
                                   "answer dbs_part_name_from_id 0 \"P\"\n"
                                   "answer dbs_view_get_filename 0 \"a.c\" \"/p/a.c\"\n"));
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
  }
  StorageWindowSettings &stored() { return control_->settingsManager->storageSettings(true); }
  // The change list reports view 9 new with SCRIPT's layout.
  StorageWindow &openView(const std::string &script) {
    EXPECT_TRUE(tkfake::loadScript(script + "once dbs_storage_get_next_changed 0 9 16384\n"
                                            "once dbs_storage_get_next_changed 0 0 0\n"));
    process_->storageChanged();
    auto *manager = dynamic_cast<StorageManager *>(process_->storageManager());
    EXPECT_NE(manager, nullptr);
    auto *window =
        manager != nullptr ? dynamic_cast<StorageWindow *>(manager->findWindow(9)) : nullptr;
    EXPECT_NE(window, nullptr);
    return *window;
  }
  std::unique_ptr<DebuggeeApplication> application_;
  DebuggeeProcess *process_ = nullptr;
};
