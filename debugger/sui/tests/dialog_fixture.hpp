// The dialog tests' fixture: a connected control object, the modal-loop
// driver, an engine from a script with its settings manager, and the real
// dialog manager.
#pragma once

#include "capability_script.hpp"
#include "dialogs/dialog_manager.hpp"
#include "modal_driver.hpp"
#include "settings/settings_manager.hpp"
#include "sui_fixture.hpp"

class DialogTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    manager_ = std::make_unique<DialogManager>(control_->services());
    modal::start();
  }
  void TearDown() override {
    manager_.reset();
    modal::driver() = nullptr;
    control_->settingsManager.reset();
    control_->engineFeatures_.reset();
    ControlTest::TearDown();
  }
  // An engine answering SCRIPT (with no help file), and its settings.
  void engine(const std::string &script) {
    ASSERT_TRUE(tkfake::loadScript(script + helpFileAnswer()));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures_);
  }
  std::unique_ptr<DialogManager> manager_;
};
