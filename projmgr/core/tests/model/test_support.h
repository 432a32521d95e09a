// Helpers of the model tests: the output of a shell command, the text of
// the exception a call raises.
#pragma once

#include <iexcept.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// What COMMAND writes to its standard output; the command must succeed.
inline std::string commandOutput(const std::string &command) {
  FILE *pipe = ::popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << command;
  if (pipe == nullptr)
    return std::string();
  std::string out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

// "Name: text" of the class-library exception CALL raises, or "no exception".
inline std::string exceptionText(const std::function<void()> &call) {
  try {
    call();
  } catch (const IException &error) {
    return std::string(error.name()) + ": " + error.text();
  }
  return "no exception";
}

// The texts of the message boxes shown since the last reset, in order.
inline std::vector<std::string> messageBoxTexts() {
  std::vector<std::string> texts;
  ORX_MESSAGE_BOX_RECORD record{};
  for (DWORD i = 0; OrxGetMessageBoxRecord(i, &record); ++i)
    texts.push_back(record.text);
  return texts;
}
