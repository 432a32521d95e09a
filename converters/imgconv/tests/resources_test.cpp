// imgconv.res as windres decompiles it, and the icons as icotool lists them.
#include "run_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// A failing command is reported with its text but doesn't stop the test; the caller still gets
// whatever was printed. Starting `status` at -1 also catches a command that could not be started,
// as `runCommand` then leaves it alone.
std::string output(const std::string &command) {
  int status = -1;
  const std::string out = imgconv::test::runCommand(command, &status);
  EXPECT_EQ(status, 0) << command;
  return out;
}

class ResourcesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    script_ = output("i686-w64-mingw32-windres -i '" IMGCONV_RES "' -O rc");
  }
  static std::string script_;
};
std::string ResourcesTest::script_;

TEST_F(ResourcesTest, MenuHoldsEveryItemWithItsShortcutAndId) {
  // The doubled backslashes match the escapes as windres prints them. The entries for 20 and 41
  // end with a newline to prove that nothing follows the id, such as the CHECKED that 21 and 40
  // carry: Windows and Group are the initial choices.
  const char *items[] = {
      "MENUITEM \"&Open...\\tCtrl+O\", 10",
      "MENUITEM \"&Save\\tCtrl+S\", 11",
      "MENUITEM \"S&elect filename...\\tCtrl+B\", 12",
      "MENUITEM \"E&xit\", 13",
      "MENUITEM \"&Image preselection...\\tCtrl+P\", 50",
      "MENUITEM \"&Kavos\\tCtrl+2\", 20\n",
      "MENUITEM \"&Windows\\tCtrl+W\", 21, CHECKED",
      "MENUITEM \"&Group\\tCtrl+G\", 40, CHECKED",
      "MENUITEM \"&Items\\tCtrl+I\", 41\n",
      "MENUITEM \"Help &index\", 30",
      "MENUITEM \"&General help\", 31",
      "MENUITEM \"&Using help\", 32",
      "MENUITEM \"&Keys help\", 33",
      "MENUITEM \"&Product information\", 34",
      "POPUP \"&File\"",
      "POPUP \"Option&s\"",
      "POPUP \"F&ormat\"",
      "POPUP \"&Mode\"",
      "POPUP \"&Help\"",
  };
  EXPECT_NE(script_.find("1 MENU"), std::string::npos);
  for (const char *item : items)
    EXPECT_NE(script_.find(item), std::string::npos) << item;
}

TEST_F(ResourcesTest, AcceleratorsAreTheEightControlKeys) {
  // Virtual key codes of letters and digits equal their ASCII codes, so 79 is O and 50 is the
  // digit 2. Each pair must agree with the shortcut in the menu text: 79 with command 10 is the
  // Ctrl+O of Open.
  const char *entries[] = {"79, 10, VIRTKEY, CONTROL", "83, 11, VIRTKEY, CONTROL",
                           "66, 12, VIRTKEY, CONTROL", "80, 50, VIRTKEY, CONTROL",
                           "50, 20, VIRTKEY, CONTROL", "87, 21, VIRTKEY, CONTROL",
                           "71, 40, VIRTKEY, CONTROL", "73, 41, VIRTKEY, CONTROL"};
  const size_t table = script_.find("1 ACCELERATORS");
  // An assertion and not an expectation, because `substr` throws when the start is `npos`.
  ASSERT_NE(table, std::string::npos);
  // Cuts the text at the first END after the heading, so that numbers elsewhere in the script
  // can't satisfy the searches.
  const std::string body = script_.substr(table, script_.find("END", table) - table);
  for (const char *entry : entries)
    EXPECT_NE(body.find(entry), std::string::npos) << entry;
  // Two lines precede the eight entries. Counting line ends makes an additional accelerator fail
  // as well, which the searches alone would not notice.
  EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 2 + 8);
}

TEST_F(ResourcesTest, StringTableTextsAreExact) {
  const char *texts[] = {
      "512, \"Requested bitmap not loaded.\"",
      "513, \"Requested icon not loaded.\"",
      "514, \"Requested pointer not loaded.\"",
      "515, \"Requested cursor not loaded.\"",
      "516, \"Requested bitmap not saved.\"",
      "517, \"Requested icon not saved.\"",
      "518, \"Requested pointer not saved.\"",
      "519, \"Requested cursor not saved.\"",
      "520, \"Resource Image Conversion Utility Help not found!\"",
      "522, \"Invalid file type.\\n\\nMust be .bmp or .cur or .ico or .ptr extension.\"",
      "1200, \"%d x %d - %d colors\"",
      "1201, \"Resource Image Conversion Utility\"",
      "1202, \"Resource Image Conversion Utility - %s [Kavos 1.x]\"",
      "1203, \"Resource Image Conversion Utility - %s [Kavos 2.x]\"",
      "1204, \"Resource Image Conversion Utility - %s [Windows]\"",
      "1205, \"Save to\"",
      "1206, \"Resource Image Conversion Utility Help\"",
      "1207, \"Image\"",
      "1208, \"Size/Color\"",
      "1209, \"Bitmaps\"",
      "1210, \"Cursors\"",
      "1211, \"Icons\"",
      "1212, \"Pointers\"",
      "1213, \"Open File\"",
      "1214, \"Select Filename\"",
      "1215, \"All files\"",
      "1216, \"OK\"",
  };
  // The two spaces of indentation and the line end pin the entry on both sides: the id can't be
  // the tail of a longer number, and no text can follow the closing quote.
  for (const char *text : texts)
    EXPECT_NE(script_.find(std::string("  ") + text + "\n"), std::string::npos) << text;
}

TEST_F(ResourcesTest, DialogsHoldEveryControl) {
  // One of these begins at the comma after a control's text, so only its id and place are compared
  // there. The check box ids are the numbers that `preselectionControls` returns: 1225, for
  // instance, is the 32 x 32 box in 2 colours under Kavos.
  const char *lines[] = {
      "1165 DIALOG MOVEABLE PURE DISCARDABLE 0, 0, 225, 100",
      "ICON 1, 65535, 105, 15, 18, 15",
      "CTEXT \"Resource Image Conversion Utility\", 65535, 5, 32, 215, 8",
      "CTEXT \"Version 1.0\", 65535, 5, 42, 215, 8",
      ", 65535, 5, 52, 215, 28",
      "DEFPUSHBUTTON \"OK\", 1, 85, 83, 60, 12, 0x50010001",
      "1217 DIALOG MOVEABLE PURE DISCARDABLE 0, 0, 233, 148",
      "STYLE 0x90c80000",
      "CAPTION \"Icon/Cursor/Pointer Preselection Options\"",
      "\"Select the predefined icon/cursor/pointer sizes and colors that should be automatically "
      "selected.\", 65535, 130, 0x50020080, 5, 4, 220, 18",
      "GROUPBOX \"Windows\", 65535, 5, 20, 220, 33",
      "AUTOCHECKBOX \"32 x 16 - 2 colors\", 1232, 8, 30, 100, 10, 0x50030003",
      "AUTOCHECKBOX \"32 x 32 - 2 colors\", 1231, 8, 40, 100, 10, 0x50010003",
      "AUTOCHECKBOX \"16 x 16 - 16 colors\", 1233, 115, 30, 100, 10, 0x50010003",
      "AUTOCHECKBOX \"32 x 32 - 16 colors\", 1230, 115, 40, 100, 10, 0x50010003",
      "GROUPBOX \"Kavos\", 65535, 5, 56, 220, 72",
      "AUTOCHECKBOX \"16 x 16 - 16 colors\", 1222, 8, 65, 100, 10, 0x50030003",
      "AUTOCHECKBOX \"20 x 20 - 16 colors\", 1223, 8, 75, 100, 10, 0x50010003",
      "AUTOCHECKBOX \"32 x 32 - 16 colors\", 1219, 8, 85, 100, 10, 0x50010003",
      "AUTOCHECKBOX \"40 x 40 - 16 colors\", 1221, 8, 95, 100, 10, 0x50010003",
      "AUTOCHECKBOX \"64 x 64 - 16 colors\", 1224, 8, 105, 100, 10, 0x50010003",
      "AUTOCHECKBOX \"16 x 16 - 2 colors\", 1229, 115, 65, 100, 10, 0x50010003",
      "AUTOCHECKBOX \"20 x 20 - 2 colors\", 1228, 115, 75, 100, 10, 0x50010003",
      "AUTOCHECKBOX \"32 x 16 - 2 colors\", 1234, 115, 85, 100, 10, 0x50010003",
      "AUTOCHECKBOX \"32 x 32 - 2 colors\", 1225, 115, 95, 100, 10, 0x50010003",
      "AUTOCHECKBOX \"40 x 40 - 256 colors\", 1227, 115, 105, 104, 10, 0x50010003",
      "AUTOCHECKBOX \"64 x 64 - 256 colors\", 1226, 115, 115, 105, 10, 0x50010003",
      "DEFPUSHBUTTON \"OK\", 1, 103, 130, 60, 12, 0x50030001",
      "PUSHBUTTON \"Cancel\", 2, 165, 130, 60, 12, 0x50010000",
  };
  // A plain search without a line end: a line may go on after the part listed here.
  for (const char *line : lines)
    EXPECT_NE(script_.find(line), std::string::npos) << line;
}

TEST_F(ResourcesTest, IconsAreSixteenColourFramesOfTheirSizes) {
  EXPECT_NE(script_.find("1 14 /* RT_GROUP_ICON */"), std::string::npos);
  EXPECT_NE(script_.find("2 14 /* RT_GROUP_ICON */"), std::string::npos);
  // The whole listing is compared, so a frame added, dropped or moved fails too. Four bits per
  // pixel give the 16 palette entries.
  EXPECT_EQ(output("icotool -l '" IMGCONV_ICONS "/program.ico'"),
            "--icon --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16\n"
            "--icon --index=2 --width=16 --height=16 --bit-depth=4 --palette-size=16\n");
  EXPECT_EQ(output("icotool -l '" IMGCONV_ICONS "/small.ico'"),
            "--icon --index=1 --width=16 --height=16 --bit-depth=4 --palette-size=16\n");
}

} // namespace
