// A control object made from a command line, against the fake toolkit and
// the recording neighbours. The processes' breakpoint lists are made with its
// services, as the program makes them: their requests wait for real replies.
#pragma once

#include "control/control_object.hpp"
#include "control/session_parts.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "neighbour_fakes.hpp"
#include "services/error_reporting.hpp"
#include "settings/profile_stream.hpp"
#include "tkfake.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// A path of this test's own in the test program's temporary folder.
inline std::filesystem::path testPath(const std::string &prefix) {
  return std::filesystem::path(std::getenv("ORX_TEST_TMPDIR")) /
         (prefix + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// Drives the clock DELAY ms once the toolkit logged PREFIX; past the 2000 ms
// step timer it waits for TIMERSEEN, so the timer's effect comes before a
// reply due later.
inline std::thread driveClockOnce(std::string prefix, unsigned delay,
                                  std::function<bool()> timerSeen) {
  return std::thread([prefix = std::move(prefix), delay, timerSeen = std::move(timerSeen)] {
    tkfake::waitForLog(prefix);
    if (delay > 2000) {
      OrxClockAdvance(2000);
      while (!timerSeen())
        std::this_thread::yield();
      OrxClockAdvance(delay - 2000);
    } else {
      OrxClockAdvance(delay);
    }
  });
}

inline std::vector<unsigned char> fileBytes(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void storeBytes(const std::filesystem::path &file, const std::vector<unsigned char> &bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// RECORD's stored form, written through FILE.
template <typename Record>
std::vector<unsigned char> writtenBytes(const Record &record, const std::filesystem::path &file) {
  {
    ProfileOutputStream out(file.string());
    record.write(out);
  }
  return fileBytes(file);
}

class ControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    tkfake::reset();
    fakes::reset();
    OrxResetMessageBoxes();
    OrxSetModalScript(nullptr, nullptr);
    forgetProgramEnd();
    OrxClockDrive(TRUE);
  }

  void TearDown() override {
    setBreakpointListFactory({});
    control_.reset();
    drain();
    EXPECT_EQ(tkfake::unscriptedCount(), 0u) << "a toolkit query had no scripted answer";
    OrxSetModalScript(nullptr, nullptr);
    OrxClockDrive(FALSE);
  }

  ControlObjectWindow &make(std::vector<std::string> args) {
    // One control object at a time: the old one goes first.
    setBreakpointListFactory({});
    control_.reset();
    args_ = std::move(args);
    args_.insert(args_.begin(), "dbgui");
    argv_.clear();
    for (auto &a : args_)
      argv_.push_back(a.data());
    argv_.push_back(nullptr);
    control_ = std::make_unique<fakes::RecordingControl>(static_cast<int>(args_.size()),
                                                         argv_.data(), fakes::parts());
    installBreakpointLists(control_->services());
    return *control_;
  }

  // Opens the connection as the session start does, then ends the start.
  void connect() {
    ASSERT_EQ(
        openEngineConnection(*control_->engineBinding(), control_->handle(), control_->connection),
        0);
    control_->startingUp = 0;
  }

  static void drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  static std::vector<std::string> modalLog() {
    std::vector<std::string> lines;
    char buffer[8192];
    for (DWORD i = 0; i < OrxModalLogCount(); ++i)
      if (OrxGetModalLogLine(i, buffer, sizeof buffer))
        lines.emplace_back(buffer);
    return lines;
  }

  // The answer the last modal loop ended with (the first dismiss wins), or
  // -1 before any.
  static int lastModalAnswer() {
    const std::vector<std::string> log = modalLog();
    if (log.empty())
      return -1;
    std::istringstream line(log.back());
    std::string field;
    for (int i = 0; i < 4; ++i)
      std::getline(line, field, '\t');
    return std::stoi(field);
  }
  static std::vector<ORX_MESSAGE_BOX_RECORD> boxes() {
    std::vector<ORX_MESSAGE_BOX_RECORD> list;
    ORX_MESSAGE_BOX_RECORD r{};
    for (DWORD i = 0; OrxGetMessageBoxRecord(i, &r); ++i)
      list.push_back(r);
    return list;
  }

  static size_t callCount(const std::string &prefix) {
    size_t n = 0;
    for (const auto &line : tkfake::calls())
      if (line.rfind(prefix, 0) == 0)
        ++n;
    return n;
  }

  std::unique_ptr<ControlObjectWindow> control_;

private:
  std::vector<std::string> args_;
  std::vector<char *> argv_;
};
