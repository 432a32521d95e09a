// Frame placements in WIN.INI: stored when the frame closes (python3's
// configparser reads the ten numbers), restored into another frame, and
// left alone when the stored text is not exactly ten numbers.
#include "test_support.h"

#include <iexcept.hpp>
#include <iphwsave.hpp>
#include <oprofile.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char *application = "IPHWindowSaveTest";

std::string storedWithPython(const char *key) {
  char buffer[1024];
  const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
  const std::string command = "python3 -c 'import configparser,glob,os,sys\n"
                              "names=[n for n in glob.glob(sys.argv[1]+\"/*\") if "
                              "os.path.basename(n).lower()==\"win.ini\"]\n"
                              "c=configparser.ConfigParser(interpolation=None)\n"
                              "c.optionxform=str\n"
                              "c.read(names)\n"
                              "print(c[sys.argv[2]][sys.argv[3]])' '" +
                              std::string(buffer, length) + "' " + application + " " + key;
  return commandOutput(command);
}

IRectangle area(long left, long top, long right, long bottom) {
  return IRectangle(IPoint(left, top), IPoint(right, bottom));
}

struct WindowSave : ::testing::Test {
  ~WindowSave() override {
    OProfile profile;
    if (profile.containsApplication(application))
      profile.deleteElementWithApplication(application);
  }
};

TEST_F(WindowSave, ClosingStoresAndAnotherFrameRestores) {
  {
    IFrameWindow frame(4050, nullptr, nullptr, area(10, 20, 410, 320));
    IPHWindowSave save(application, "Main", &frame);
    EXPECT_TRUE(frame.close());
  }
  EXPECT_EQ(storedWithPython("Main"), "0 1 -1 -1 -1 -1 10 20 410 320\n");
  IFrameWindow other(4050, nullptr, nullptr, area(0, 0, 100, 100));
  IPHWindowSave save(application, "Main", &other);
  EXPECT_TRUE(save.restore());
  EXPECT_TRUE(save.isRestored());
  EXPECT_EQ(other.rect().minPoint().x(), 10);
  EXPECT_EQ(other.rect().minPoint().y(), 20);
  EXPECT_EQ(other.rect().maxPoint().x(), 410);
  EXPECT_EQ(other.rect().maxPoint().y(), 320);
}

TEST_F(WindowSave, AMaximisedFrameComesBackMaximisedOverItsNormalRectangle) {
  {
    IFrameWindow frame(4050, nullptr, nullptr, area(30, 40, 230, 240));
    IPHWindowSave save(application, "Big", &frame);
    frame.maximize();
    EXPECT_EQ(save.placement(), IString("0 3 -1 -1 -1 -1 30 40 230 240"));
    frame.close();
  }
  IFrameWindow other(4050, nullptr, nullptr, area(0, 0, 100, 100));
  IPHWindowSave save(application, "Big", &other);
  EXPECT_TRUE(save.restore());
  EXPECT_TRUE(other.isMaximized());
  other.restore();
  EXPECT_EQ(other.rect().minPoint().x(), 30);
  EXPECT_EQ(other.rect().maxPoint().y(), 240);
}

TEST_F(WindowSave, AnythingButTenNumbersLeavesTheFrame) {
  const char *const stored[] = {"", "1 2 3", "0 1 -1 -1 -1 -1 10 20 410 320 5",
                                "0 1 -1 -1 -1 -1 a 20 410 320", "0 1 -1 -1 -1 -1 10 20 410 32x"};
  for (const char *text : stored) {
    OProfile().addOrReplaceElementWithKey("Odd", IString(text), application);
    IFrameWindow frame(4050, nullptr, nullptr, area(5, 6, 105, 106));
    IPHWindowSave save(application, "Odd", &frame);
    EXPECT_TRUE(save.restore()) << text;
    EXPECT_FALSE(save.isRestored()) << text;
    EXPECT_EQ(frame.rect().minPoint().x(), 5) << text;
    EXPECT_EQ(frame.rect().maxPoint().y(), 106) << text;
  }
  IFrameWindow frame(4050, nullptr, nullptr, area(5, 6, 105, 106));
  IPHWindowSave save(application, "NotThere", &frame);
  EXPECT_TRUE(save.restore());
  EXPECT_FALSE(save.isRestored());
}

TEST_F(WindowSave, AnInvertedRectangleIsRefused) {
  OProfile().addOrReplaceElementWithKey("Bad", IString("0 1 -1 -1 -1 -1 50 50 10 10"), application);
  IFrameWindow frame(4050, nullptr, nullptr, area(5, 6, 105, 106));
  IPHWindowSave save(application, "Bad", &frame);
  EXPECT_FALSE(save.restore());
  EXPECT_FALSE(save.isRestored());
  EXPECT_EQ(frame.rect().minPoint().x(), 5);
}

} // namespace
