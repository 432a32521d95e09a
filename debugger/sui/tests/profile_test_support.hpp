// Profile helpers of the window tests: the process keeps records of the
// kinds a mask names; a record's body written and read back; a profile file
// walked by profile_check.py.
#pragma once

#include "control/control_object.hpp"
#include "model/debuggee_process.hpp"
#include "profile/profile_manager.hpp"
#include "profile/profile_record.hpp"
#include "reference_image.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/settings_manager.hpp"
#include "sui_fixture.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

// PROCESS keeps the records of the window kinds MASK names.
inline void keepProfileRecords(ControlObjectWindow &control, DebuggeeProcess &process,
                               uint32_t mask) {
  ProcessSettings &kept = control.settingsManager->processSettings(true);
  kept.componentsFlag = 1;
  kept.contentMask = mask;
  process.refreshComponentSettings();
}

// FROM's body written to a file and read into INTO, which must take all of
// it.
inline void readBackBody(const ProfileRecord &from, ProfileRecord &into) {
  const std::filesystem::path file = testPath("record-body");
  {
    ProfileOutputStream out(file.string());
    from.writeBody(out);
  }
  {
    ProfileInputStream in(file.string());
    into.readBody(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(in.bytesLeft(), 0u);
  }
  std::filesystem::remove(file);
}

// A profile file holding only RECORD, written by the profile manager into a
// test folder and walked by profile_check.py: the checker's output (empty
// when the file is sound).
inline std::string checkedProfile(ControlObjectWindow &control,
                                  std::unique_ptr<ProfileRecord> record) {
  const std::filesystem::path directory = testPath("checked-profile");
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  const std::string keptDirectory = control.profileDirectory_;
  const std::string keptSuffix = control.profileFileSuffix;
  control.profileDirectory_ = directory.string() + "/";
  control.profileFileSuffix = ".@wb";
  std::string out = "no profile name";
  if (tkfake::loadScript("once dbs_get_profileFile_name 0 \"PROG\"\n")) {
    {
      ProfileManager manager(control.services());
      manager.addProfileRecord(std::move(record));
      manager.writeProfile();
    }
    out = run("/usr/bin/python3 '" + std::string(std::getenv("ORX_SOURCE_DIR")) +
              "/tools/dbgui/profile_check.py' '" + (directory / "PROG.@wb").string() + "' 2>&1");
  }
  control.profileDirectory_ = keptDirectory;
  control.profileFileSuffix = keptSuffix;
  std::filesystem::remove_all(directory);
  return out;
}
