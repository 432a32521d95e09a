// The engine library end to end with the test evaluator "xrp" on the search:
// initialising the engine binds it, disconnecting ends it.
#include "engine_library.hpp"
#include "epdc_client.hpp"
#include "evaltest_control.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> entries(const Evaltest_Control &control) {
  std::vector<std::string> names;
  for (const Evaltest_Call &call : control.log)
    names.push_back(call.entry);
  return names;
}

TEST(Evaluator_Engine, InitializeBindsAndDisconnectEnds) {
  fs::path folder = fs::temp_directory_path() / ("evaltest-engine-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(fs::path(EVALTEST_DIR) / "ORXdxrp1.so", folder / "ORXdxrp1.so");
  const char *path = std::getenv("PATH");
  std::string old_path = path == nullptr ? "" : path;
  ::setenv("PATH", folder.c_str(), 1);

  // The same file the engine finds, so the same loaded library.
  HMODULE module = LoadLibraryA((folder / "ORXdxrp1.so").c_str());
  ASSERT_NE(module, nullptr);
  auto control_entry =
      reinterpret_cast<Evaltest_Control_Entry>(GetProcAddress(module, "evaltest_control"));
  ASSERT_NE(control_entry, nullptr);
  Evaltest_Control &control = *control_entry();
  control.reset();

  Engine_Library &engine = Engine_Library::instance();
  ASSERT_EQ(engine.connect(1), 0);
  ASSERT_EQ(engine.send(epdc_client::initialize_request({})), 0);
  auto reply = engine.receive();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(epdc_client::check_reply(*reply), "");
  EXPECT_EQ(entries(control), (std::vector<std::string>{"main", "DbgInitialize"}));
  // Every call ran on one engine thread.
  if (control.log.size() == 2)
    EXPECT_EQ(control.log[0].thread, control.log[1].thread);

  control.log.clear();
  engine.disconnect();
  EXPECT_EQ(entries(control), std::vector<std::string>{"DbgTerminate"});

  ::setenv("PATH", old_path.c_str(), 1);
  fs::remove_all(folder);
}

} // namespace
