// A session with one process and thread 1 whose engine has three register
// groups (11 "General", 12 "Status", 13 "Segment"; 11 and 12 the default),
// and the scripts of the changed-register walks that build its window. The
// real hooks and windows are made with the control object's services: the
// registers binding waits on its requests.
#pragma once

#include "capability_script.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model_fixture.hpp"
#include "neighbour_fakes.hpp"
#include "registers/reg_cnr.hpp"
#include "registers/registers_window.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"

#include <memory>
#include <string>
#include <vector>

struct RegisterChange {
  uint32_t registerId, groupId, flags;
};

class RegistersTest : public ModelTest {
protected:
  static constexpr uint32_t added = RegTK::newRegister, removed = RegTK::registerRemoved,
                            valueChanged = RegTK::valueChanged;

  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_windows_options", 1u << 30}}) +
                                   helpFileAnswer() +
                                   "answer dbs_get_default_settings 0 0\n"
                                   "answer dbs_get_profileFile_name 0 \"\"\n"));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures_);
    ASSERT_TRUE(tkfake::loadScript(std::string(kProcessScript) +
                                   "answer dbs_why 0 0 0\n"
                                   "once dbs_thrd_get_next_changed 0 1 2\n"
                                   "once dbs_thrd_get_next_changed 0 0 0\n"
                                   "answer dbs_registers_details_intk 0 1\n"
                                   "answer dbs_registers_details_sync 0 3 11 \"General\" 0 0 "
                                   "12 \"Status\" 0 0 13 \"Segment\" 0 0 2 11 12\n"
                                   "answer dbs_registers_query_data 0 \"R\" 0 \"0\"\n"));
    installRegisterHooks(control_->services());
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    process_->threadsChanged();
    thread_ = process_->findThread(1);
    ASSERT_NE(thread_, nullptr);
    settings().setShowColumnTitles(1);
    fakes::calls().clear();
  }
  void TearDown() override {
    if (thread_ != nullptr)
      if (ThreadRegistersWindow *window = thread_->registersWindow())
        window->discard();
    fakes::settings().onProcessReply = nullptr;
    setThreadRegHookFactory(nullptr);
    control_->settingsManager.reset();
    control_->engineFeatures_.reset();
    ModelTest::TearDown();
  }
  RegistersWindowSettings &settings() { return control_->settingsManager->registersSettings(true); }
  // The next reply's walk: the hook walks once to see whether anything
  // changed, the window once to apply it.
  static std::string walk(const std::vector<RegisterChange> &changes) {
    std::string once;
    for (int pass = 0; pass < 2; ++pass) {
      for (const RegisterChange &c : changes)
        once += "once dbs_registers_get_next_changed 0 " + std::to_string(c.registerId) + " " +
                std::to_string(c.groupId) + " " + std::to_string(c.flags) + "\n";
      once += "once dbs_registers_get_next_changed 0 0 0 0\n";
    }
    return once;
  }
  // A reply with CHANGES of thread 1's registers, FINISHED as the hook's
  // flag; answers the thread's window.
  RegistersWindow *reply(const std::vector<RegisterChange> &changes, int finished = 1) {
    thread_->registerHook()->requestFinished = finished;
    EXPECT_TRUE(tkfake::loadScript(walk(changes)));
    process_->registersChanged();
    return dynamic_cast<RegistersWindow *>(thread_->registersWindow());
  }
  // Dispatches what was posted.
  static void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
  }
  static std::vector<uint32_t> registerIds(const RegCnr &container) {
    std::vector<uint32_t> ids;
    for (IContainerObject *row : container.rows())
      ids.push_back(static_cast<RegEntry *>(row)->registerId());
    return ids;
  }
  static std::vector<uint32_t> shownGroups(RegistersWindow &window) {
    std::vector<uint32_t> ids;
    for (IWindow *pane : window.clientWindow().children())
      if (auto *container = dynamic_cast<RegCnr *>(pane))
        ids.push_back(container->groupId());
    return ids;
  }
  static RegCnr *containerOf(RegistersWindow &window, uint32_t groupId) {
    for (const auto &group : window.groups())
      if (group->groupId == groupId)
        return group->container.get();
    return nullptr;
  }

  DebuggeeProcess *process_ = nullptr;
  DebuggeeThread *thread_ = nullptr;
};
