// Test entry point: every test process gets its own named-object namespace,
// configuration folder and temporary folder, so tests run in parallel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void set_if_unset(const char *name, const std::string &value) {
  if (std::getenv(name) == nullptr)
    ::setenv(name, value.c_str(), 1);
}

std::string make_temp_dir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/orx-test-XXXXXX";
  if (::mkdtemp(base.data()) == nullptr)
    return std::filesystem::temp_directory_path().string();
  return base;
}

} // namespace

// Each test program defines its environment (see orx_gtest).
extern "C" const char *const orx_test_environment[];

int main(int argc, char **argv) {
  for (const char *const *entry = orx_test_environment; *entry != nullptr; ++entry) {
    std::string text = *entry;
    auto eq = text.find('=');
    if (eq != std::string::npos)
      ::setenv(text.substr(0, eq).c_str(), text.substr(eq + 1).c_str(), 1);
  }
  std::string tmp = make_temp_dir();
  set_if_unset("ORX_OBJECT_NAMESPACE", "test-" + std::to_string(::getpid()));
  set_if_unset("ORX_CONFIG_DIR", tmp + "/config");
  set_if_unset("ORX_TEST_TMPDIR", tmp);
  // Headless, even from a desktop session: on a display, boxes and dialogs
  // would wait for a person. The display tests name their platform.
  set_if_unset("QT_QPA_PLATFORM", "offscreen");
  std::filesystem::create_directories(std::getenv("ORX_CONFIG_DIR"));
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  if (std::getenv("ORX_KEEP_TEST_TMPDIR") == nullptr) {
    std::error_code ec;
    std::filesystem::remove_all(tmp, ec);
  }
  return rc;
}
