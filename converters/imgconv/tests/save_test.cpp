// Saving: the outputs of every mode and format, judged by Pillow, icotool,
// ImageMagick and the image library's own reader.
#include "imgconv_session.h"

#include <cstring>

namespace imgconv::test {
namespace {

// Runs the script on the source and the saved file and returns "" when it exits with 0. The
// "judge: " prefix keeps a failure from looking like success when the script prints nothing.
std::string judge(const std::string &kind, const fs::path &source, const fs::path &output) {
  int status = -1;
  const std::string out =
      runCommand("/usr/bin/python3 -W error " + quoted(sourceDir() / "tests" / "judge_output.py") +
                     " " + kind + " " + quoted(source) + " " + quoted(output) + " 2>&1",
                 &status);
  return status == 0 ? "" : "judge: " + out;
}

// Owns the buffer that the reader returns and frees it on leaving scope, also when a failed
// assertion ends the test early. It is handed on by reference, since a copy would free the same
// buffer a second time.
struct ReadBack {
  std::vector<ImageRecord> records;
  void *buffer = nullptr;
  int32_t fromWindows = 0;
  ~ReadBack() {
    if (buffer)
      FreeImage(buffer);
  }
};

void readIcons(const fs::path &file, int32_t wantIcon, ReadBack &back) {
  // The reader fills an array provided by the caller, so there must be room for the largest number
  // of images before the call.
  back.records.assign(ORXPCNV_MAX_IMAGES, ImageRecord{});
  int32_t count = 0, isArray = 0, header64 = 0;
  back.buffer = pbGetIconPointer(file.c_str(), wantIcon, back.records.data(), &count, &isArray,
                                 &back.fromWindows, &header64);
  // Cuts the list down to the images found. Without a buffer it becomes empty, so the tests'
  // assertion on the size catches an unreadable file before any record is used.
  back.records.resize(back.buffer ? static_cast<size_t>(count) : 0);
}

// The image data of two records are the same.
void expectSameImage(const ImageRecord &a, const ImageRecord &b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.colourCount, b.colourCount);
  EXPECT_EQ(a.bitCount, b.bitCount);
  // The sizes have to agree before the bytes are compared, since `memcmp` uses the first record's
  // size for both. The assertion leaves only this function; the calling test goes on.
  ASSERT_EQ(a.colourBitsSize, b.colourBitsSize);
  if (a.colourBitsSize > 0) {
    EXPECT_EQ(std::memcmp(a.colourBits, b.colourBits, static_cast<size_t>(a.colourBitsSize)), 0);
  }
  // Each colour takes four bytes, so a table of 16 colours compares 64.
  EXPECT_EQ(std::memcmp(a.colourTable, b.colourTable, 4 * static_cast<size_t>(a.colourCount)), 0);
  ASSERT_EQ(a.maskBitsSize, b.maskBitsSize);
  if (a.maskBitsSize > 0) {
    EXPECT_EQ(std::memcmp(a.maskBits, b.maskBits, static_cast<size_t>(a.maskBitsSize)), 0);
  }
}

// Types NAMES into the Items layout's edit fields (empty: left empty).
void typeNames(ImgconvSession &session, const std::vector<std::string> &names) {
  ConvertWindowState &s = session.state();
  // Name i goes to image i, so there may be no more names than open images.
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty())
      continue;
    // The text goes to the field that has the focus, so setting the focus and typing happen in the
    // same step.
    session.run([&] {
      SetFocus(s.extras[i].control);
      ImgconvSession::typeText(names[i]);
    });
  }
}

TEST(SaveTest, ItemsModeWritesTheNamedImagesToWindowsIcons) {
  const fs::path in = makeInputs();
  const fs::path out = tempDir() / "items";
  fs::create_directories(out);
  ImgconvSession session;
  session.open(in / "three.ico");
  session.run([] { ImgconvSession::menuCommand(41); });
  // The second name is left empty on purpose: an image without a name must produce no file, hence
  // two files for three images.
  typeNames(session, {(out / "first.ico").string(), "", (out / "third.ico").string()});
  session.run([] { ImgconvSession::key('S', true); });
  EXPECT_TRUE(session.boxTexts().empty());
  std::vector<fs::path> written;
  for (const auto &entry : fs::directory_iterator(out))
    written.push_back(entry.path());
  EXPECT_EQ(written.size(), 2u);
  EXPECT_EQ(judge("ico", in / "three.ico", out / "first.ico"), "");
  EXPECT_EQ(judge("ico", in / "three.ico", out / "third.ico"), "");
  // The sizes show which images were written: 16 x 16 is the first and 48 x 48 the third.
  EXPECT_EQ(runCommand("icotool -l " + quoted(out / "first.ico")),
            "--icon --index=1 --width=16 --height=16 --bit-depth=4 --palette-size=16\n");
  EXPECT_EQ(runCommand("icotool -l " + quoted(out / "third.ico")),
            "--icon --index=1 --width=48 --height=48 --bit-depth=4 --palette-size=16\n");
}

TEST(SaveTest, ItemsModeKavosIconsReadBackToTheSameRecords) {
  const fs::path in = makeInputs();
  const fs::path out = tempDir() / "kavos";
  fs::create_directories(out);
  ImgconvSession session;
  session.open(in / "three.ico");
  session.run([] {
    ImgconvSession::menuCommand(20);
    ImgconvSession::menuCommand(41);
  });
  typeNames(session,
            {(out / "a.ico").string(), (out / "b.ico").string(), (out / "c.ico").string()});
  session.run([] { ImgconvSession::key('S', true); });
  EXPECT_TRUE(session.boxTexts().empty());
  const char *names[] = {"a.ico", "b.ico", "c.ico"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    // Made anew for every file, so each buffer is freed at the end of its round and no record of
    // the previous file remains.
    ReadBack back;
    readIcons(out / names[i], 1, back);
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.fromWindows, 0);
    expectSameImage(back.records[0], session.state().images[i]);
  }
}

TEST(SaveTest, GroupModeKavosHoldsExactlyTheCheckedImagesInOrder) {
  const fs::path in = makeInputs();
  const fs::path out = tempDir() / "group.ico";
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  session.open(in / "kavos2.ico");
  ASSERT_EQ(s.imageCount, 4);
  session.run([] { ImgconvSession::menuCommand(20); });
  // Every image is of a preselected class and starts checked.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(SendMessageA(s.extras[static_cast<size_t>(i)].control, BM_GETCHECK, 0, 0),
              BST_CHECKED)
        << i;
  session.run([&] {
    RECT r{};
    GetWindowRect(s.extras[1].control, &r);
    POINT p{r.left + 5, r.top + 5};
    // `GetWindowRect` gives screen coordinates but the click is given in the main window's client
    // coordinates. The point is 5 pixels inside the second check box.
    ScreenToClient(session.main(), &p);
    ImgconvSession::click(session.main(), p.x, p.y);
    SetFocus(s.saveToEdit);
    ImgconvSession::typeText(out.string());
  });
  EXPECT_EQ(SendMessageA(s.extras[1].control, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  session.run([] { ImgconvSession::menuCommand(11); });
  EXPECT_TRUE(session.boxTexts().empty());
  ReadBack back;
  readIcons(out, 1, back);
  ASSERT_EQ(back.records.size(), 3u);
  // With image 1 unchecked, images 0, 2 and 3 move together to places 0, 1 and 2 of the file.
  expectSameImage(back.records[0], s.images[0]);
  expectSameImage(back.records[1], s.images[2]);
  expectSameImage(back.records[2], s.images[3]);
}

// A Windows bitmap has only the Items layout and a Kavos one the Group
// layout: a format change makes the fields again, or moves the output
// name's field, and the name typed there and the focus stay, or go with
// it, both ways; Save then writes it. A 24-bit
// picture, without a colour table, is described by the colours its pixels
// hold.
TEST(SaveTest, AFormatChangeKeepsTheTypedNameAndTheFocus) {
  const fs::path out = tempDir() / "format-change";
  fs::create_directories(out);
  const fs::path picture = out / "pic24.bmp";
  // Checks the picture before using it: 8 bits for each of the three channels make 24 bits, the
  // case without a colour table. It also stops the test here if the tools can't make the file.
  ASSERT_EQ(runCommand("convert -size 64x48 gradient:red-blue BMP3:" + quoted(picture) +
                       " && identify -format %z " + quoted(picture)),
            "8");
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  session.open(picture);
  const std::string name = (out / "kept.bmp").string();
  typeNames(session, {name});
  std::string group, groupFocus, items, itemsFocus, described;
  // Windows chosen again: the same layout, made again, keeps the name.
  session.run([&] { ImgconvSession::menuCommand(21); });
  session.run([&] { items = ImgconvSession::text(s.extras[0].control); });
  EXPECT_EQ(items, name);
  session.run([&] { ImgconvSession::menuCommand(20); }); // Kavos: the Group layout
  session.run([&] {
    // Inside the lambda a failed assertion leaves only the lambda. The texts are copied out to
    // variables and compared after the step.
    ASSERT_TRUE(ImgconvSession::checked(20));
    group = ImgconvSession::text(s.saveToEdit);
    groupFocus = GetFocus() == s.saveToEdit ? "Save to" : "elsewhere";
    described = ImgconvSession::text(s.extras[0].control);
  });
  EXPECT_EQ(group, name);
  EXPECT_EQ(groupFocus, "Save to");
  // 24 bits allow 2^24 = 16777216 colours, the number expected in the description.
  EXPECT_EQ(described, "64 x 48 - 16777216 colors");
  // No focus is set before typing, so the x reaches the name only if the focus really moved to
  // Save to, and stands last only if the caret is behind the old text.
  session.run([] { ImgconvSession::typeText("x"); });
  session.run([&] { ImgconvSession::menuCommand(21); }); // Windows: the Items layout
  session.run([&] {
    items = ImgconvSession::text(s.extras[0].control);
    itemsFocus = GetFocus() == s.extras[0].control ? "first image" : "elsewhere";
  });
  EXPECT_EQ(items, name + "x");
  EXPECT_EQ(itemsFocus, "first image");
  session.run([] { ImgconvSession::key('S', true); });
  // The name now ends in .bmpx, yet a BMP is expected: the format must follow the open picture and
  // not the typed extension.
  EXPECT_EQ(runCommand("identify -format %m:%wx%h " + quoted(fs::path(name + "x"))), "BMP3:64x48");
  EXPECT_TRUE(session.boxTexts().empty());
}

TEST(SaveTest, CursorKeepsItsHotSpotAndBitmapIsBmp3) {
  const fs::path in = makeInputs();
  const fs::path out = tempDir() / "singles";
  fs::create_directories(out);
  ImgconvSession session;
  session.open(in / "pointer.cur");
  session.run([] { ImgconvSession::menuCommand(41); });
  typeNames(session, {(out / "p.cur").string()});
  session.run([] { ImgconvSession::key('S', true); });
  EXPECT_EQ(runCommand("icotool -l " + quoted(out / "p.cur")),
            "--cursor --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16 "
            "--hotspot-x=5 --hotspot-y=7\n");
  // No switch to Items is needed this time, as a Windows bitmap has no other layout.
  session.open(in / "win.bmp");
  typeNames(session, {(out / "w.bmp").string()});
  session.run([] { ImgconvSession::key('S', true); });
  EXPECT_EQ(runCommand("identify -format %m " + quoted(out / "w.bmp")), "BMP3");
  EXPECT_EQ(judge("bmp", in / "win.bmp", out / "w.bmp"), "");
  EXPECT_TRUE(session.boxTexts().empty());
}

TEST(SaveTest, FailedWriteShowsOneBoxAndTheNextIsStillWritten) {
  const fs::path in = makeInputs();
  const fs::path out = tempDir() / "partly";
  fs::create_directories(out);
  ImgconvSession session;
  session.open(in / "three.ico");
  session.run([] { ImgconvSession::menuCommand(41); });
  // Only "partly" was created, so the folder "missing" does not exist and the second write must
  // fail. It stands between two good names to show that saving goes on after the failure.
  typeNames(session, {(out / "one.ico").string(), (out / "missing" / "two.ico").string(),
                      (out / "three.ico").string()});
  session.run([] { ImgconvSession::key('S', true); });
  const auto boxes = session.boxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Requested icon not saved.");
  EXPECT_TRUE(fs::exists(out / "one.ico"));
  EXPECT_TRUE(fs::exists(out / "three.ico"));
}

TEST(SaveTest, EmptySaveToWritesNothingAndShowsNothing) {
  const fs::path in = makeInputs();
  const fs::path out = tempDir() / "empty";
  fs::create_directories(out);
  ImgconvSession session;
  session.open(in / "three.ico");
  // Makes the empty folder the current one, so that a file written under a relative name would
  // land there and be seen by the last check.
  SetCurrentDirectoryA(out.c_str());
  // Past the grayed menu item: the command itself writes nothing.
  session.run([&] { PostMessageA(session.main(), WM_COMMAND, 11, 0); });
  EXPECT_TRUE(session.boxTexts().empty());
  EXPECT_TRUE(fs::is_empty(out));
}

} // namespace
} // namespace imgconv::test
