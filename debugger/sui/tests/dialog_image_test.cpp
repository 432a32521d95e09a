// One dialog's pixels against its reference image: the exception-occurred
// dialog of an engine that offers every answer, exact outside the texts
// (whose glyphs are the system fonts').
#include "capability_script.hpp"
#include "dialogs/exception_dialogs.hpp"
#include "modal_driver.hpp"
#include "reference_image.hpp"
#include "sui_fixture.hpp"

#include <icontrol.hpp>
#include <win32/gdi.h>

namespace {

// WINDOW's rectangle in FRAME's image, less INSET on every side.
RECT inImage(HWND frame, HWND window, LONG inset) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(frame, &a);
  ScreenToClient(frame, &b);
  return RECT{a.x + inset, a.y + inset, b.x - inset, b.y - inset};
}

// The boxes of every text the dialog draws: its title bar and the inside
// of each control with a text.
std::vector<RECT> textBoxes(IFrameWindow &frame) {
  std::vector<RECT> boxes;
  const IRectangle client = frame.clientRect();
  boxes.push_back(RECT{0, 0, static_cast<LONG>(frame.size().width()),
                       static_cast<LONG>(client.minPoint().y())});
  std::vector<IWindow *> pending = frame.children();
  while (!pending.empty()) {
    IWindow *window = pending.back();
    pending.pop_back();
    for (IWindow *child : window->children())
      pending.push_back(child);
    auto *control = dynamic_cast<IControl *>(window);
    if (control != nullptr && !control->text().empty())
      boxes.push_back(inImage(frame.handle(), control->handle(), 2));
  }
  return boxes;
}

class DialogImage : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_exception_options", 0x70000000u}}) +
                                   helpFileAnswer()));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    modal::start();
  }
  void TearDown() override {
    modal::driver() = nullptr;
    control_->engineFeatures_.reset();
    ControlTest::TearDown();
  }
};

TEST_F(DialogImage, TheExceptionDialogLooksAsItsReference) {
  const std::string png = ::testing::TempDir() + "sui_exception_dialog.png";
  std::string compared = "not shown", size;
  modal::driver() = [&](HWND window) {
    auto &dialog = modal::dialogOf<ExceptionOccurredDialog>(window);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
    if (saveWindowImage(window, png.c_str())) {
      const auto lines = pillow(png, {"im.size"});
      size = lines.empty() ? "" : lines[0];
      compared = compareWithReference(png, "exception_dialog.png", textBoxes(dialog));
    }
    modal::command(window, ExceptionOccurredDialog::answerAId);
    return ORX_MODAL_PENDING;
  };
  ExceptionOccurredDialog dialog(nullptr, 5, 0, "Divide by zero", control_->services());
  EXPECT_EQ(compared, "");
  // The image is the frame, whose buttons have the size of their texts.
  EXPECT_EQ(size, "(" + std::to_string(dialog.size().width()) + ", " +
                      std::to_string(dialog.size().height()) + ")");
  EXPECT_GT(dialog.answerButton(0)->size().width(), 2 * IPushButton::textMarginX);
}

} // namespace
