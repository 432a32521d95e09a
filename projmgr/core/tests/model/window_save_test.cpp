// Frame placements in WIN.INI and in project files: stored when the frame
// closes (python3's configparser reads the ten numbers), restored into
// another frame, and left alone when the stored text is not exactly ten
// words.
#include "project_files.h"
#include "test_support.h"

#include <iexcept.hpp>
#include <iph_window_save.hpp>
#include <oprofile.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests that store in WIN.INI share this one section and tell their entries apart by key, so
// removing the section removes whatever they left.
constexpr const char *application = "IPHWindowSaveTest";

// The values of KEYS of APPLICATION in WIN.INI as python3's configparser
// reads them, one line each.
std::string storedWithPython(const std::string &keys) {
  char buffer[1024];
  const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
  // The shell gets the script in single quotes, so the script itself can only use double ones. It
  // looks for win.ini whatever the case of its file name, keeps the case of the keys (optionxform)
  // and leaves percent signs alone (no interpolation). KEYS goes in unquoted so that the shell
  // splits it: "Main PBResults" becomes two arguments and prints two lines, in the order asked.
  const std::string command = "python3 -c 'import configparser,glob,os,sys\n"
                              "names=[n for n in glob.glob(sys.argv[1]+\"/*\") if "
                              "os.path.basename(n).lower()==\"win.ini\"]\n"
                              "c=configparser.ConfigParser(interpolation=None)\n"
                              "c.optionxform=str\n"
                              "c.read(names)\n"
                              "[print(c[sys.argv[2]][k]) for k in sys.argv[3:]]' '" +
                              std::string(buffer, length) + "' " + application + " " + keys;
  return commandOutput(command);
}

// Takes the two corners, not a size: area(10, 20, 410, 320) is 400 wide and 300 high.
IRectangle area(long left, long top, long right, long bottom) {
  return IRectangle(IPoint(left, top), IPoint(right, bottom));
}

struct WindowSave : ::testing::Test {
  // Runs after each test, also after a failed one, so no placement reaches the next test. The
  // check comes first because some tests store nothing in the section.
  ~WindowSave() override {
    OProfile profile;
    if (profile.containsApplication(application))
      profile.deleteElementWithApplication(application);
  }
};

TEST_F(WindowSave, ClosingStoresAndAnotherFrameRestores) {
  {
    // The inner block ends the first frame and its save object before the second pair is made, so
    // the placement can only travel through the stored text.
    IFrameWindow frame(4050, nullptr, nullptr, area(10, 20, 410, 320));
    IPHWindowSave save(application, "Main", &frame);
    EXPECT_TRUE(frame.close());
  }
  // The ten words follow WINDOWPLACEMENT: flags, show command (1 is shown normally), the minimised
  // point, the maximised point, then left, top, right and bottom of the normal rectangle. The
  // points are -1 -1 while none is set.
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
    // Show command 3 is maximised. The last four numbers stay those of the normal rectangle, not
    // the screen-filling one, which is what lets the frame shrink back later.
    EXPECT_EQ(save.placement(), IString("0 3 -1 -1 -1 -1 30 40 230 240"));
    frame.close();
  }
  IFrameWindow other(4050, nullptr, nullptr, area(0, 0, 100, 100));
  IPHWindowSave save(application, "Big", &other);
  EXPECT_TRUE(save.restore());
  EXPECT_TRUE(other.isMaximized());
  // This is the frame's own restore, which leaves the maximised state; the save object's restore
  // above is the one that read the text.
  other.restore();
  EXPECT_EQ(other.rect().minPoint().x(), 30);
  EXPECT_EQ(other.rect().maxPoint().y(), 240);
}

TEST_F(WindowSave, AnythingButTenNumbersLeavesTheFrame) {
  // No words, three, eleven and nine: the count has to be exact, so neither a surplus nor a
  // missing word is made up for.
  const char *const stored[] = {"", "1 2 3", "0 1 -1 -1 -1 -1 10 20 410 320 5",
                                "0 1 -1 -1 -1 10 20 410 320"};
  for (const char *text : stored) {
    OProfile().addOrReplaceElementWithKey("Odd", IString(text), application);
    IFrameWindow frame(4050, nullptr, nullptr, area(5, 6, 105, 106));
    IPHWindowSave save(application, "Odd", &frame);
    // A text of the wrong length is not a failure: restore() still returns true, and only
    // isRestored() tells that nothing was applied.
    EXPECT_TRUE(save.restore()) << text;
    EXPECT_FALSE(save.isRestored()) << text;
    EXPECT_EQ(frame.rect().minPoint().x(), 5) << text;
    EXPECT_EQ(frame.rect().maxPoint().y(), 106) << text;
  }
  IFrameWindow frame(4050, nullptr, nullptr, area(5, 6, 105, 106));
  // A key that was never written is treated like a malformed one: true from restore(), false from
  // isRestored().
  IPHWindowSave save(application, "NotThere", &frame);
  EXPECT_TRUE(save.restore());
  EXPECT_FALSE(save.isRestored());
}

TEST_F(WindowSave, AnInvertedRectangleIsRefused) {
  OProfile().addOrReplaceElementWithKey("Bad", IString("0 1 -1 -1 -1 -1 50 50 10 10"), application);
  IFrameWindow frame(4050, nullptr, nullptr, area(5, 6, 105, 106));
  IPHWindowSave save(application, "Bad", &frame);
  // Here the text does have ten words, but right 10 lies left of 50. Unlike a wrong word count, a
  // rectangle that is refused makes restore() itself return false, and the frame stays where it
  // was.
  EXPECT_FALSE(save.restore());
  EXPECT_FALSE(save.isRestored());
  EXPECT_EQ(frame.rect().minPoint().x(), 5);
}

TEST_F(WindowSave, WordsAreReadAsDecimalNumbersWithTheirLeadingDigits) {
  struct Case {
    const char *stored;
    IRectangle normal;
  };
  // A word without leading digits counts as 0 (x1), digits end at the first other character (12ab
  // is 12), a sign is accepted, and a leading zero does not mean octal (08 is 8). In the last case
  // only the minimised point is out of range, so the normal rectangle still applies.
  const Case cases[] = {
      {"0 1 -1 -1 -1 -1 x1 20 410 320", area(0, 20, 410, 320)},
      {"0 1 -1 -1 -1 -1 12ab 20 410 320", area(12, 20, 410, 320)},
      {"0 1 -1 -1 -1 -1 +7 -3x 08 09", area(7, -3, 8, 9)},
      {"0 1 99999999999 -99999999999 -1 -1 10 20 410 320", area(10, 20, 410, 320)}};
  for (const Case &c : cases) {
    OProfile().addOrReplaceElementWithKey("Words", IString(c.stored), application);
    IFrameWindow frame(4050, nullptr, nullptr, area(5, 6, 105, 106));
    IPHWindowSave save(application, "Words", &frame);
    EXPECT_TRUE(save.restore()) << c.stored;
    EXPECT_TRUE(save.isRestored()) << c.stored;
    EXPECT_EQ(frame.rect(), c.normal) << c.stored;
  }
  // The record's fields are 32 bits wide: larger numbers are cut to fit.
  IFrameWindow frame(4050, nullptr, nullptr, area(5, 6, 105, 106));
  // The key still holds the last case of the table. Its numbers stop at the limits of a signed
  // 32-bit field rather than wrap: 99999999999 becomes 2147483647, where wrapping would give
  // 1215752191.
  IPHWindowSave save(application, "Words", &frame);
  EXPECT_TRUE(save.restore()) << OProfile().elementWithKey("Words", application);
  EXPECT_TRUE(save.isRestored());
  EXPECT_EQ(save.placement(), IString("0 1 2147483647 -2147483648 -1 -1 10 20 410 320"));
  // A rectangle too wide for them is refused.
  OProfile().addOrReplaceElementWithKey("Words", IString("0 1 -1 -1 -1 -1 -99999999999 0 10 20"),
                                        application);
  // The left edge is cut to -2147483648, so the width up to 10 would be 2147483658, more than a
  // signed 32-bit number holds. The same save object was restored a moment ago; the refusal also
  // clears that flag.
  EXPECT_FALSE(save.restore());
  EXPECT_FALSE(save.isRestored());
}

TEST_F(WindowSave, NegativeCoordinatesRoundTrip) {
  {
    IFrameWindow frame(4050, nullptr, nullptr, area(-150, -40, 250, 160));
    IPHWindowSave save(application, "Left", &frame);
    EXPECT_TRUE(frame.close());
  }
  // A frame partly off the screen keeps its minus signs in the text; nothing moves it back to 0 on
  // the way out or in.
  EXPECT_EQ(storedWithPython("Left"), "0 1 -1 -1 -1 -1 -150 -40 250 160\n");
  IFrameWindow other(4050, nullptr, nullptr, area(0, 0, 100, 100));
  IPHWindowSave save(application, "Left", &other);
  EXPECT_TRUE(save.restore());
  EXPECT_EQ(other.rect(), area(-150, -40, 250, 160));
  EXPECT_EQ(save.placement(), IString("0 1 -1 -1 -1 -1 -150 -40 250 160"));
}

TEST_F(WindowSave, AMinimisedMaximisedFrameKeepsItsWayBack) {
  {
    IFrameWindow frame(4050, nullptr, nullptr, area(30, 40, 230, 240));
    IPHWindowSave save(application, "Small", &frame);
    frame.maximize();
    frame.minimize();
    // Flag 2 records that the frame was maximised before it was minimised (show command 2).
    // Without it the first restore would lead straight to the normal rectangle.
    EXPECT_EQ(save.placement(), IString("2 2 -1 -1 -1 -1 30 40 230 240"));
    frame.close();
  }
  IFrameWindow other(4050, nullptr, nullptr, area(0, 0, 100, 100));
  IPHWindowSave save(application, "Small", &other);
  EXPECT_TRUE(save.restore());
  EXPECT_TRUE(other.isMinimized());
  // The way back takes two steps: first to maximised, then to the normal rectangle.
  other.restore();
  EXPECT_TRUE(other.isMaximized());
  other.restore();
  EXPECT_EQ(other.rect(), area(30, 40, 230, 240));
}

TEST_F(WindowSave, TwoKeysOfOneApplicationKeepTheirOwnTexts) {
  {
    IFrameWindow main(4050, nullptr, nullptr, area(1, 2, 301, 202));
    IFrameWindow results(4070, nullptr, nullptr, area(-5, 10, 95, 110));
    IPHWindowSave mainSave(application, "Main", &main);
    IPHWindowSave resultsSave(application, "PBResults", &results);
    results.maximize();
    main.close();
    results.close();
  }
  EXPECT_EQ(storedWithPython("Main PBResults"),
            "0 1 -1 -1 -1 -1 1 2 301 202\n0 3 -1 -1 -1 -1 -5 10 95 110\n");
  IFrameWindow frame(4050, nullptr, nullptr, area(0, 0, 10, 10));
  // The key alone picks the text: this frame has the id 4050, yet it takes over what the frame
  // 4070 stored.
  IPHWindowSave save(application, "PBResults", &frame);
  EXPECT_TRUE(save.restore());
  EXPECT_TRUE(frame.isMaximized());
}

TEST_F(WindowSave, TheProjectVariantKeepsThePlacementInTheProjectFile) {
  ProjectFixture fixture;
  {
    // This pointer ends with the block. The second part asks find() again instead of reusing it.
    IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
    IFrameWindow frame(2000, nullptr, nullptr, area(-20, 30, 620, 430));
    IPHWindowSave save(project, &frame);
    EXPECT_TRUE(save.restore()); // nothing stored yet
    EXPECT_FALSE(save.isRestored());
    frame.maximize();
    EXPECT_TRUE(frame.close());
    // The project keeps the same ten words as WIN.INI would, read here through position() once the
    // frame has closed.
    EXPECT_EQ(project->position(), IString("0 3 -1 -1 -1 -1 -20 30 620 430"));
  }
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  IFrameWindow frame(2000, nullptr, nullptr, area(0, 0, 100, 100));
  IPHWindowSave save(project, &frame);
  EXPECT_TRUE(save.restore());
  EXPECT_TRUE(save.isRestored());
  EXPECT_TRUE(frame.isMaximized());
  frame.restore();
  EXPECT_EQ(frame.rect(), area(-20, 30, 620, 430));
}

TEST_F(WindowSave, AFrameWithoutAWindowCannotBeSaved) {
  IFrameWindow frame(4050, nullptr, nullptr, area(0, 0, 10, 10));
  IPHWindowSave save(application, "Gone", &frame);
  // The window goes but the IFrameWindow object stays, so save() works with a handle that no
  // longer names a window.
  DestroyWindow(frame.handle());
  EXPECT_EQ(exceptionText([&] { save.save(); }).substr(0, 12), "IAccessError");
  // The error comes before anything is written, so no empty or partial entry is left under the
  // key.
  EXPECT_FALSE(OProfile().containsKey("Gone", application));
}

} // namespace
