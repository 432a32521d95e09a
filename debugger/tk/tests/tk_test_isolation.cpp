// Each test of the program starts as in a fresh process, as ctest runs them
// one a process: a session left open is closed through the toolkit, the
// scripted transports forget their scripts, the environment, working folder
// and dump naming come back, and the test gets a temporary folder of its own.
#include "tk_private.hpp"
#include "tk_test_support.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

extern char **environ;

namespace {

using namespace tk_test;

constexpr const char *fake_libraries[] = {"TKFAKE", "TKNORECV", "vmq", "TKNOHALT", "ORXDFER1"};

template <typename T> T fake_entry(const char *library, const char *name) {
  HMODULE module = LoadLibraryA(library);
  if (module == nullptr)
    return nullptr;
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

std::map<std::string, std::string> environment() {
  std::map<std::string, std::string> out;
  for (char **entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t eq = text.find('=');
    if (eq != std::string::npos)
      out[text.substr(0, eq)] = text.substr(eq + 1);
  }
  return out;
}

void restore_environment(const std::map<std::string, std::string> &saved) {
  for (const auto &[name, value] : environment())
    if (saved.find(name) == saved.end())
      ::unsetenv(name.c_str());
  for (const auto &[name, value] : saved)
    ::setenv(name.c_str(), value.c_str(), 1);
}

// Closes a session the test left open and waits until it is over, taking
// its completion off the thread's queue with everything else posted to it.
void close_open_session() {
  tk_connection *context = nullptr;
  if (getvbep(0, &context) != 0)
    return;
  const bool posts = context->notification_mode == 1;
  for (const char *library : fake_libraries) {
    if (auto gate = fake_entry<void (*)(int)>(library, "fake_gate"))
      gate(0);
    if (auto clear = fake_entry<void (*)()>(library, "fake_clear_queue"))
      clear();
  }
  constexpr uint16_t token = 0xFFFF;
  if (cma_close(0, token) != 0) {
    ADD_FAILURE() << "the open session could not be closed";
    return;
  }
  WPARAM w = 0;
  if (posts)
    while (wait_message(connect_message, &w, nullptr, 10000) && (w & 0xFFFF) != token) {
    }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (getvbep(0, &context) == 0 && std::chrono::steady_clock::now() < deadline)
    Sleep(1);
  EXPECT_NE(getvbep(0, &context), 0) << "the session did not end";
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

class Isolation : public testing::EmptyTestEventListener {
public:
  void OnTestStart(const testing::TestInfo &) override {
    saved_environment_ = environment();
    saved_folder_ = std::filesystem::current_path();
    const char *base = std::getenv("ORX_TEST_TMPDIR");
    if (base == nullptr)
      return;
    const std::string folder = std::string(base) + "/t" + std::to_string(++count_);
    std::filesystem::create_directories(folder);
    ::setenv("ORX_TEST_TMPDIR", folder.c_str(), 1);
    tk_trace_reset(true);
  }

  void OnTestEnd(const testing::TestInfo &) override {
    close_open_session();
    for (const char *library : fake_libraries)
      if (auto reset = fake_entry<void (*)()>(library, "fake_reset"))
        reset();
    tk_dump_close();
    suiCommandLine(nullptr);
    std::error_code ignored;
    std::filesystem::current_path(saved_folder_, ignored);
    restore_environment(saved_environment_);
  }

private:
  std::map<std::string, std::string> saved_environment_;
  std::filesystem::path saved_folder_;
  int count_ = 0;
};

const bool installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new Isolation);
  return true;
}();

} // namespace
