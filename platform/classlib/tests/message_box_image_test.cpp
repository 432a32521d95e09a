// A message box's window drawn headless, through the drawing a display
// shows: the box of a real MessageBoxA call, made while its script answers
// it, against the reference taken on a display (exact but over its texts).
// The script's answer is the box's answer, as without the image.
#include "pixel_support.hpp"
#include "window_test_support.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace message_box_image_test {

struct Drawn {
  std::string png;
  bool saved = false;
  RECT size{};
  DWORD kind = 0;
};

// Draws the box the loop is over, saves its image, and answers Cancel.
int CALLBACK draw_and_cancel(const ORX_MODAL_INFO *info, void *context) {
  auto &drawn = *static_cast<Drawn *>(context);
  drawn.kind = info->kind;
  HWND box = OrxCreateMessageBoxWindow(info->owner, info->text, info->caption, info->style);
  dispatch_all();
  GetClientRect(box, &drawn.size);
  drawn.saved = box != nullptr && saveWindowImage(box, drawn.png.c_str());
  DestroyWindow(box);
  return IDCANCEL;
}

std::string output_of(const std::string &command) {
  std::string out;
  if (FILE *pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
      out += buffer;
    if (::pclose(pipe) != 0 && out.empty())
      out = "failed: " + command;
  }
  return out;
}

TEST(MessageBoxImage, DrawnHeadlessAsOnTheDisplay) {
  Drawn drawn;
  drawn.png = temp_png("message_box_headless");
  OrxSetModalScript(draw_and_cancel, &drawn);
  const int answer =
      MessageBoxA(nullptr, "Save the changes to the project PAYROLL?", "Save", MB_YESNOCANCEL);
  OrxSetModalScript(nullptr, nullptr);
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(drawn.kind, static_cast<DWORD>(ORX_MODAL_MESSAGE_BOX));
  ASSERT_TRUE(drawn.saved);
  const std::string reference = std::string(ORX_CLASSLIB_TEST_DIR) + "/images/message_box.png";
  // The title, the text's line and the row of buttons' labels.
  const long w = drawn.size.right, h = drawn.size.bottom;
  const std::string boxes = " 4,4," + std::to_string(w - 24) + ",22 10,10," +
                            std::to_string(w - 10) + ",30 10," + std::to_string(h - 31) + "," +
                            std::to_string(w - 10) + "," + std::to_string(h - 16);
  EXPECT_EQ(output_of("/usr/bin/python3 '" + std::string(ORX_SOURCE_DIR) +
                      "/platform/win32/tests/gdi/compare_png.py' compare '" + drawn.png + "' '" +
                      reference + "'" + boxes + " 2>&1"),
            "");
  // Without the script's drawing the same box answers the same.
  OrxScriptMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(
      MessageBoxA(nullptr, "Save the changes to the project PAYROLL?", "Save", MB_YESNOCANCEL),
      IDCANCEL);
}

} // namespace message_box_image_test
