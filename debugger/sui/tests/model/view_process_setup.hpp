// The process a program view test stands on: process 3 of "PROG" with thread 1 current, and
// the engine features and settings manager the views read (an engine without register
// groups or stack columns).
#pragma once

#include "capability_script.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model_fixture.hpp"
#include "settings/settings_manager.hpp"

#include <memory>
#include <string>

inline DebuggeeProcess *startViewProcess(DebuggeeApplication &application,
                                         ControlObjectWindow &control) {
  EXPECT_TRUE(
      tkfake::loadScript(std::string(kProcessScript) + "answer dbs_get_profileFile_name 0 \"\"\n"));
  DebuggeeProcess *process = std::make_unique<DebuggeeProcess>(application, 3).release();
  process->addThread(std::make_unique<DebuggeeThread>(*process, 1));
  process->setCurrentThread(1);
  EXPECT_TRUE(tkfake::loadScript(capabilityWords() + helpFileAnswer("dbg.hlp") +
                                 "answer dbs_get_default_settings 0 0\n"
                                 "answer dbs_get_debug_engine_platform 0 6\n"
                                 // No register groups, no stack columns.
                                 "answer dbs_registers_details_intk 0 1\n"
                                 "answer dbs_registers_details_sync 0 0 0\n"
                                 "answer dbs_stack_details_intk 0 1\n"
                                 "answer dbs_stack_details_sync 0 0 0\n"));
  control.engineFeatures_ = std::make_unique<EngineFeatures>();
  control.settingsManager = std::make_unique<SettingsManager>(*control.engineFeatures());
  return process;
}
