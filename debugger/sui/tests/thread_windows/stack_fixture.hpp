// A process of thread 4 with the real stack manager and window, the real
// dialog manager, and an engine describing stack columns 1 ("Entry") and 3
// ("Line"). The stack objects are handed recording services that answer
// with the control object's parts.
#pragma once

#include "capability_script.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model_fixture.hpp"
#include "neighbour_fakes.hpp"
#include "recording_session_services.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"
#include "stack/stack_manager.hpp"
#include "sui_fixture.hpp"

#include <string>
#include <vector>

class Stacks : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The engine's stack columns 1 and 3; the details are fetched first.
    ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_windows_options", 1u << 29}}) +
                                   helpFileAnswer() +
                                   "answer dbs_stack_details_intk 0 0\n"
                                   "call dbd_stack_details_get\n"
                                   "answer dbs_stack_details_sync 0 2 1 \"Entry\" 0 0 "
                                   "3 \"Line\" 0 0 0\n" +
                                   "answer dbs_get_default_settings 0 0\n"
                                   "answer dbs_get_profileFile_name 0 \"\"\n"));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures_);
    control_->dialogManager_ = std::make_unique<DialogManager>(control_->services());
    services_.handle = control_->toolkitHandle();
    services_.settings = control_->settingsManager.get();
    services_.dialogs = control_->dialogManager();
    services_.resources = control_->resourceLibrary();
    // The stack requests' replies are taken by the control object's wait.
    services_.replyWaiter = &control_->services();
    installStackManagers(services_);
    ASSERT_TRUE(tkfake::loadScript(std::string(kProcessScript) +
                                   "answer dbs_why 0 0 0\n"
                                   "once dbs_thrd_get_next_changed 0 4 2\n"
                                   "once dbs_thrd_get_next_changed 0 0 0\n"
                                   "answer dbs_stack_entry_get 0 0 2 0\n"));
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    process_->threadsChanged();
    thread_ = process_->findThread(4);
    ASSERT_NE(thread_, nullptr);
  }
  void TearDown() override {
    fakes::settings().onProcessReply = nullptr;
    setThreadStackManagerFactory(nullptr);
    OrxSetModalScript(nullptr, nullptr);
    // As the control object's: the managers that go are no longer handed out.
    services_.settings = nullptr;
    services_.dialogs = nullptr;
    control_->dialogManager_.reset();
    control_->settingsManager.reset();
    control_->engineFeatures_.reset();
    ModelTest::TearDown();
  }
  // A reply whose stack change list holds thread 4's stack.
  void stackChange(uint32_t count, uint32_t first, uint32_t flags) {
    ASSERT_TRUE(tkfake::loadScript("once dbs_stack_entry_change 0 4 " + std::to_string(count) +
                                   " " + std::to_string(first) + " " + std::to_string(flags) +
                                   "\nonce dbs_stack_entry_change 0 0 0 0 0\n"));
    process_->stacksChanged();
  }
  StackWindow *window() {
    auto *manager = dynamic_cast<StackManager *>(thread_->stackManager());
    return manager != nullptr ? manager->window() : nullptr;
  }
  static std::vector<uint32_t> entries(StackWindow &window) {
    std::vector<uint32_t> list;
    for (IContainerObject *row : window.container().rows())
      list.push_back(static_cast<StackEntryRow *>(row)->entry());
    return list;
  }
  RecordingSessionServices services_;
  DebuggeeProcess *process_ = nullptr;
  DebuggeeThread *thread_ = nullptr;
};
