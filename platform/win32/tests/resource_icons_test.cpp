// Icons loaded by id from a resource file that llvm-rc compiled over .ico
// files built here.
#include "file_test_support.h"
#include "icon_resources.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Compiles icon resources into a fresh directory, loads the library placed beside them and checks
// which image size each id yields. Icons are asked for by number and by "#number" text, and
// repeated loads must return the same handle. The last error tells an id the resource file lacks
// from a module that has no resource file. The system icons are loaded with a null module and go
// through the same size and handle checks.
TEST(ResourceIcons, LoadedByIdNearest32PixelsAndShared) {
  const std::string dir = file_test::fresh_dir();
  // The copy gets the base name IconLib, the same as the resource file compiled next, and is
  // loaded below without an extension.
  std::filesystem::copy_file(std::string(std::getenv("ORX_BIN_DIR")) + "/W32TestLib.so",
                             dir + "/IconLib.so");
  ASSERT_TRUE(orx_test::compileIconResources(
      dir, "IconLib",
      {{120, {{32, 32}}}, {121, {{16, 16}}}, {122, {{16, 16}, {48, 48}, {30, 30}, {64, 64}}}}));
  HINSTANCE library = LoadLibraryA((dir + "/IconLib").c_str());
  ASSERT_NE(library, nullptr);

  // Id 122 offers 16, 48, 30 and 64 pixels, which lie 16, 16, 2 and 32 away from 32, so 30 is
  // expected although it is neither the first nor the largest.
  struct Case {
    unsigned id;
    int width;
  } cases[] = {{120, 32}, {121, 16}, {122, 30}};
  for (const Case &c : cases) {
    HICON icon = LoadIconA(library, MAKEINTRESOURCEA(c.id));
    ASSERT_NE(icon, nullptr) << c.id;
    int width = 0, height = 0;
    ASSERT_TRUE(OrxGetIconSize(icon, &width, &height));
    EXPECT_EQ(width, c.width) << c.id;
    EXPECT_EQ(height, c.width) << c.id;
    EXPECT_EQ(LoadIconA(library, MAKEINTRESOURCEA(c.id)), icon) << c.id;
    EXPECT_EQ(LoadIconA(library, ("#" + std::to_string(c.id)).c_str()), icon) << c.id;
  }
  EXPECT_NE(LoadIconA(library, MAKEINTRESOURCEA(120)), LoadIconA(library, MAKEINTRESOURCEA(121)));

  // Cleared first, so that the code read after the load comes from that load and not from an
  // earlier call.
  SetLastError(0);
  EXPECT_EQ(LoadIconA(library, MAKEINTRESOURCEA(7)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // A module without a resource file.
  HINSTANCE plain = LoadLibraryA((std::string(std::getenv("ORX_BIN_DIR")) + "/W32TestLib").c_str());
  ASSERT_NE(plain, nullptr);
  SetLastError(0);
  EXPECT_EQ(LoadIconA(plain, MAKEINTRESOURCEA(120)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  EXPECT_FALSE(OrxGetIconSize(nullptr, nullptr, nullptr));
  FreeLibrary(plain);
  FreeLibrary(library);
}

// The system icons: one shared handle each, 32 by 32; other numbers
// without a module are no icons.
TEST(ResourceIcons, SystemIconsWithoutAModule) {
  HICON question = LoadIconA(nullptr, IDI_QUESTION);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(LoadIconA(nullptr, IDI_QUESTION), question);
  int width = 0, height = 0;
  ASSERT_TRUE(OrxGetIconSize(question, &width, &height));
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);
  for (LPCSTR other : {IDI_APPLICATION, IDI_ERROR, IDI_WARNING, IDI_INFORMATION}) {
    ASSERT_NE(LoadIconA(nullptr, other), nullptr);
    EXPECT_NE(LoadIconA(nullptr, other), question);
  }
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(32517)), nullptr);
}

} // namespace
