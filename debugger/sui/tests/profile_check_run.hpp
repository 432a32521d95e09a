// A profile file holding only the given records, written by the profile
// manager into a test folder and walked by profile_check.py: the checker's
// output (empty when the file is sound).
#pragma once

#include "control_object.hpp"
#include "profile/profile_manager.hpp"
#include "profile/profile_record.hpp"
#include "reference_image.hpp"
#include "sui_fixture.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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
      ProfileManager manager;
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
