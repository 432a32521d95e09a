// Frame windows: id, parent, owner, style and title; the client window and
// frame extensions; sizing from the caption and border metrics; minimised,
// maximised and restored with the restore rectangle; always-on-top; close
// requests refused by the system menu or a frame handler; the modal run.
#include "idll.hpp"
#include "iframe_handler.hpp"
#include "imenu_handler.hpp"
#include "isysmenu.hpp"
#include "iwindow.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int caption = 20;
constexpr int frameX = 4;
constexpr int frameY = 3;

class Metrics : public ::testing::Test {
protected:
  void SetUp() override {
    OrxSetSystemMetric(SM_CYCAPTION, caption);
    OrxSetSystemMetric(SM_CXDLGFRAME, frameX);
    OrxSetSystemMetric(SM_CYDLGFRAME, frameY);
  }
  void TearDown() override { OrxResetSystemMetrics(); }
};

LRESULT CALLBACK plain_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

// A plain child window of FRAME, taken over by the class library.
std::unique_ptr<IWindow> make_child(IFrameWindow &frame, int id) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain_procedure;
    wc.lpszClassName = "OrxFrameTestChild";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  HWND child =
      CreateWindowExA(0, "OrxFrameTestChild", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame.handle(),
                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  EXPECT_NE(child, nullptr);
  return std::make_unique<IWindow>(child);
}

TEST_F(Metrics, FrameIdParentOwnerStyleAndTitle) {
  IFrameWindow owner(7, nullptr, nullptr, rect(0, 0, 100, 100));
  IFrameWindow frame(1000, IWindow::desktopWindow(), &owner, rect(10, 20, 310, 220),
                     IFrameWindow::titleBar | IFrameWindow::dialogBorder, "Session");
  EXPECT_EQ(frame.id(), 1000u);
  EXPECT_EQ(frame.parent(), IWindow::desktopWindow());
  EXPECT_EQ(frame.owner(), &owner);
  EXPECT_EQ(GetWindow(frame.handle(), GW_OWNER), owner.handle());
  EXPECT_EQ(GetParent(frame.handle()), nullptr);
  EXPECT_EQ(frame.style(),
            static_cast<unsigned long>(IFrameWindow::titleBar | IFrameWindow::dialogBorder));
  EXPECT_EQ(GetWindowLongA(frame.handle(), GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  EXPECT_EQ(frame.title(), "Session");
  frame.setTitle("Session - prog");
  EXPECT_EQ(frame.title(), "Session - prog");
  EXPECT_EQ(frame.rect(), rect(10, 20, 310, 220));
  EXPECT_EQ(frame.size(), ISize(300, 200));
  EXPECT_FALSE(frame.isVisible());
  frame.show();
  EXPECT_TRUE(frame.isVisible());
  frame.disable();
  EXPECT_FALSE(frame.isEnabled());
  frame.enable();
  EXPECT_TRUE(frame.isEnabled());
  IFrameWindow shown(8, nullptr, nullptr, rect(0, 0, 10, 10), IFrameWindow::visible);
  EXPECT_TRUE(shown.isVisible());
}

TEST_F(Metrics, FrameIconFromAResourceLibrary) {
  const IDynamicLinkLibrary resources(
      (std::string(std::getenv("ORX_BIN_DIR")) + "/ClassLibRes").c_str());
  const IPointerHandle icon = resources.loadIcon(4050);
  ASSERT_NE(icon, IPointerHandle());
  // A frame made from a resource takes the icon of its id, when there is one.
  IFrameWindow made(4050, resources, nullptr, nullptr, rect(0, 0, 100, 100));
  EXPECT_EQ(made.id(), 4050u);
  EXPECT_EQ(made.icon(), icon);
  IFrameWindow without(4051, resources, nullptr, nullptr, rect(0, 0, 100, 100));
  EXPECT_EQ(without.icon(), IPointerHandle());
  IFrameWindow plain(7, nullptr, nullptr, rect(0, 0, 100, 100));
  EXPECT_EQ(plain.icon(), IPointerHandle());
  plain.setIcon(4050, resources);
  EXPECT_EQ(plain.icon(), icon);
  // An icon the library does not hold is refused and the icon kept.
  EXPECT_THROW(plain.setIcon(4051, resources), IException);
  EXPECT_EQ(plain.icon(), icon);
  plain.setIcon(IPointerHandle());
  EXPECT_EQ(plain.icon(), IPointerHandle());
}

TEST_F(Metrics, SizingForAClientArea) {
  struct Case {
    unsigned long style;
    IRectangle frame; // for the client (50, 60)-(250, 160)
  };
  const Case cases[] = {
      {IFrameWindow::defaultStyle,
       rect(50 - frameX, 60 - frameY - caption, 250 + frameX, 160 + frameY)},
      {IFrameWindow::titleBar | IFrameWindow::dialogBorder,
       rect(50 - frameX, 60 - frameY - caption, 250 + frameX, 160 + frameY)},
      {IFrameWindow::titleBar, rect(50, 60 - caption, 250, 160)},
      {IFrameWindow::border, rect(50 - frameX, 60 - frameY, 250 + frameX, 160 + frameY)},
      {IFrameWindow::noStyle, rect(50, 60, 250, 160)},
  };
  const IRectangle client = rect(50, 60, 250, 160);
  for (const Case &c : cases) {
    IFrameWindow frame(1, nullptr, nullptr, rect(0, 0, 10, 10), c.style);
    const IRectangle framed = frame.frameRectFor(client);
    EXPECT_EQ(framed, c.frame) << c.style;
    EXPECT_EQ(frame.clientRectFor(framed), client) << c.style;
    frame.moveSizeTo(framed);
    EXPECT_EQ(frame.clientRect().size(), ISize(200, 100)) << c.style;
  }
}

TEST_F(Metrics, ClientAndExtensionsShareTheClientArea) {
  IFrameWindow frame(1, nullptr, nullptr, rect(0, 0, 300, 200));
  auto client = make_child(frame, 11);
  auto status = make_child(frame, 1002);
  auto side = make_child(frame, 13);
  frame.setClient(client.get());
  // Client area: (4, 23)-(296, 197).
  const long left = frameX, top = frameY + caption, right = 300 - frameX, bottom = 200 - frameY;
  EXPECT_EQ(frame.clientRect(), rect(left, top, right, bottom));
  EXPECT_EQ(placed(client->handle()), rect(left, top, right, bottom));

  frame.addExtension(status.get(), IFrameWindow::belowClient, 16);
  EXPECT_EQ(placed(status->handle()), rect(left, bottom - 16, right, bottom));
  EXPECT_EQ(placed(client->handle()), rect(left, top, right, bottom - 16));
  frame.addExtension(side.get(), IFrameWindow::leftOfClient, 30);
  EXPECT_EQ(placed(side->handle()), rect(left, top, left + 30, bottom - 16));
  EXPECT_EQ(frame.clientRect(), rect(left + 30, top, right, bottom - 16));

  // Sizing the frame's window lays the children out again.
  ASSERT_TRUE(MoveWindow(frame.handle(), 0, 0, 400, 300, TRUE));
  const long right2 = 400 - frameX, bottom2 = 300 - frameY;
  EXPECT_EQ(placed(status->handle()), rect(left, bottom2 - 16, right2, bottom2));
  EXPECT_EQ(placed(client->handle()), rect(left + 30, top, right2, bottom2 - 16));

  // Extensions take their strips in the order added; a strip wider than
  // what is left takes only that.
  frame.addExtension(status.get(), IFrameWindow::aboveClient, 500);
  EXPECT_EQ(placed(status->handle()), rect(left + 30, top, right2, bottom2));
  EXPECT_EQ(frame.clientRect().size(), ISize(right2 - left - 30, 0));
  frame.removeExtension(status.get()).removeExtension(side.get());
  EXPECT_EQ(placed(client->handle()), rect(left, top, right2, bottom2));
}

TEST_F(Metrics, MinimiseMaximiseRestoreKeepTheRestoreRectangle) {
  IFrameWindow frame(1, nullptr, nullptr, rect(10, 20, 310, 220));
  const IRectangle normal = rect(10, 20, 310, 220);
  EXPECT_EQ(frame.restoreRect(), normal);

  frame.maximize();
  EXPECT_TRUE(frame.isMaximized());
  EXPECT_EQ(frame.rect(), rect(0, 0, 1024, 768));
  EXPECT_EQ(frame.restoreRect(), normal);
  frame.minimize();
  EXPECT_TRUE(frame.isMinimized());
  EXPECT_FALSE(frame.isMaximized());
  EXPECT_EQ(frame.restoreRect(), normal);
  EXPECT_LT(frame.rect().maxPoint().x(), 0); // off the desktop
  frame.restore();                           // back to maximised, as it was before
  EXPECT_TRUE(frame.isMaximized());
  EXPECT_EQ(frame.rect(), rect(0, 0, 1024, 768));
  frame.restore();
  EXPECT_FALSE(frame.isMaximized());
  EXPECT_EQ(frame.rect(), normal);

  frame.minimize();
  EXPECT_EQ(frame.restoreRect(), normal);
  frame.restore();
  EXPECT_FALSE(frame.isMinimized());
  EXPECT_EQ(frame.rect(), normal);
  EXPECT_EQ(frame.restoreRect(), normal);

  // The system menu's commands do the same.
  SendMessageA(frame.handle(), 0x0112, ISystemMenu::idMaximize, 0);
  EXPECT_TRUE(frame.isMaximized());
  SendMessageA(frame.handle(), 0x0112, ISystemMenu::idRestore, 0);
  EXPECT_EQ(frame.rect(), normal);
}

// The input of a drag of WINDOW from X, Y by DX, DY (Esc before the release
// with ESCAPE), all queued before any of it is taken.
void queue_drag(HWND window, LONG x, LONG y, LONG dx, LONG dy, bool escape = false) {
  std::vector<ORX_INPUT> in = {{ORX_INPUT_BUTTON_DOWN, window, x, y, ORX_BUTTON_LEFT, 0},
                               {ORX_INPUT_MOUSE_MOVE, window, x + dx / 2, y + dy / 2, 0, 0},
                               {ORX_INPUT_MOUSE_MOVE, window, x + dx, y + dy, 0, 0}};
  if (escape)
    in.push_back({ORX_INPUT_KEY_DOWN, window, 0, 0, 0, VK_ESCAPE});
  in.push_back({ORX_INPUT_BUTTON_UP, window, x + dx, y + dy, ORX_BUTTON_LEFT, 0});
  ASSERT_EQ(OrxSendInput(static_cast<UINT>(in.size()), in.data()), in.size());
}

// A frame drawing its own title bar and border moves and sizes as the
// core's frames do: by its title bar, from each side and corner, back on
// Esc; its client is laid out again; a double click on the title bar and the
// maximise button maximise and restore it.
TEST_F(Metrics, TheTitleBarAndBordersMoveAndSizeTheFrame) {
  IFrameWindow frame(1, nullptr, nullptr, rect(100, 100, 400, 300));
  auto client = make_child(frame, 11);
  frame.setClient(client.get());
  frame.show();
  dispatch_all();
  const HWND window = frame.handle();
  // The title bar lies below the 3 pixel sizing border (SM_CXFRAME).
  queue_drag(window, 150, 13, 40, 30);
  dispatch_all();
  EXPECT_EQ(frame.rect(), rect(140, 130, 440, 330));
  struct Case {
    const char *name;
    long x, y;
    IRectangle after;
  };
  const Case cases[] = {
      {"left", 1, 100, rect(160, 130, 440, 330)},
      {"right", 298, 100, rect(140, 130, 460, 330)},
      {"top", 150, 1, rect(140, 140, 440, 330)},
      {"bottom", 150, 198, rect(140, 130, 440, 340)},
      {"top left", 1, 1, rect(160, 140, 440, 330)},
      {"top right", 298, 1, rect(140, 140, 460, 330)},
      {"bottom left", 1, 198, rect(160, 130, 440, 340)},
      {"bottom right", 298, 198, rect(140, 130, 460, 340)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(MoveWindow(window, 140, 130, 300, 200, TRUE));
    dispatch_all();
    queue_drag(window, c.x, c.y, 20, 10);
    dispatch_all();
    EXPECT_EQ(frame.rect(), c.after);
    const ISize size = c.after.size();
    EXPECT_EQ(placed(client->handle()),
              rect(frameX, frameY + caption, size.width() - frameX, size.height() - frameY));
  }
  ASSERT_TRUE(MoveWindow(window, 140, 130, 300, 200, TRUE));
  dispatch_all();
  for (const POINT from : {POINT{150, 13}, POINT{298, 198}}) {
    queue_drag(window, from.x, from.y, 50, 50, true);
    dispatch_all();
    EXPECT_EQ(frame.rect(), rect(140, 130, 440, 330));
  }

  const ORX_INPUT twice[] = {{ORX_INPUT_BUTTON_DOWN, window, 150, 13, ORX_BUTTON_LEFT, 0},
                             {ORX_INPUT_BUTTON_UP, window, 150, 13, ORX_BUTTON_LEFT, 0},
                             {ORX_INPUT_BUTTON_DOWN, window, 150, 13, ORX_BUTTON_LEFT, 0},
                             {ORX_INPUT_BUTTON_UP, window, 150, 13, ORX_BUTTON_LEFT, 0}};
  ASSERT_EQ(OrxSendInput(4, twice), 4u);
  dispatch_all();
  EXPECT_TRUE(frame.isMaximized());
  EXPECT_EQ(frame.rect(), rect(0, 0, 1024, 768));
  EXPECT_EQ(placed(client->handle()), rect(frameX, frameY + caption, 1024 - frameX, 768 - frameY));
  ASSERT_EQ(OrxSendInput(4, twice), 4u);
  dispatch_all();
  EXPECT_FALSE(frame.isMaximized());
  EXPECT_EQ(frame.rect(), rect(140, 130, 440, 330));

  // The maximise button (16 square, 5 from the top, between the minimise
  // button and the close button at the end) maximises and restores; the
  // minimise button leaves the frame where it is (on a display the window
  // manager minimises its screen window).
  const auto click = [&](LONG x, LONG y) {
    const ORX_INPUT in[] = {{ORX_INPUT_BUTTON_DOWN, window, x, y, ORX_BUTTON_LEFT, 0},
                            {ORX_INPUT_BUTTON_UP, window, x, y, ORX_BUTTON_LEFT, 0}};
    ASSERT_EQ(OrxSendInput(2, in), 2u);
    dispatch_all();
  };
  click(269, 13);
  EXPECT_TRUE(frame.isMaximized());
  click(1024 - 31, 13);
  EXPECT_FALSE(frame.isMaximized());
  EXPECT_EQ(frame.rect(), rect(140, 130, 440, 330));
  click(253, 13);
  EXPECT_FALSE(frame.isMinimized());
  EXPECT_EQ(frame.rect(), rect(140, 130, 440, 330));
}

TEST_F(Metrics, AlwaysOnTop) {
  IFrameWindow onTop(1, nullptr, nullptr, rect(0, 0, 10, 10),
                     IFrameWindow::defaultStyle | IFrameWindow::alwaysOnTop);
  EXPECT_TRUE(onTop.isAlwaysOnTop());
  onTop.setAlwaysOnTop(false);
  EXPECT_FALSE(onTop.isAlwaysOnTop());
  EXPECT_EQ(onTop.style() & IFrameWindow::alwaysOnTop, 0u);
  IFrameWindow plain(2, nullptr, nullptr, rect(0, 0, 10, 10));
  EXPECT_FALSE(plain.isAlwaysOnTop());
  plain.setAlwaysOnTop();
  EXPECT_TRUE(plain.isAlwaysOnTop());
}

struct KeepOpen : IFrameHandler {
  bool closed(IFrameEvent &event) override {
    ++calls;
    window = event.window();
    return keep;
  }
  bool keep = true;
  int calls = 0;
  IWindow *window = nullptr;
};

// Records the commands each hook saw, in order.
struct CommandOrder : IFrameHandler, ICommandHandler {
  bool frameCommand(ICommandEvent &event) override {
    seen.push_back("frame " + std::to_string(event.commandId()));
    event.setResult(7);
    return event.commandId() == takenByFrame;
  }
  bool command(ICommandEvent &event) override {
    seen.push_back("command " + std::to_string(event.commandId()));
    return true;
  }
  unsigned long takenByFrame = 0;
  std::vector<std::string> seen;
};

TEST_F(Metrics, TheFrameHandlersCommandHookComesFirst) {
  IFrameWindow frame(1, nullptr, nullptr, rect(0, 0, 100, 100), IFrameWindow::defaultStyle);
  CommandOrder hooks;
  hooks.takenByFrame = 41;
  hooks.ICommandHandler::handleEventsFor(&frame);
  hooks.IFrameHandler::handleEventsFor(&frame);
  EXPECT_EQ(SendMessageA(frame.handle(), WM_COMMAND, 41, 0), 7);
  SendMessageA(frame.handle(), WM_COMMAND, 42, 0);
  EXPECT_EQ(hooks.seen, (std::vector<std::string>{"frame 41", "frame 42", "command 42"}));
  // A frame handler of its own answers no command.
  hooks.IFrameHandler::stopHandlingEventsFor(&frame);
  hooks.ICommandHandler::stopHandlingEventsFor(&frame);
  KeepOpen closeOnly;
  closeOnly.handleEventsFor(&frame);
  hooks.seen.clear();
  hooks.ICommandHandler::handleEventsFor(&frame);
  SendMessageA(frame.handle(), WM_COMMAND, 43, 0);
  EXPECT_EQ(hooks.seen, std::vector<std::string>{"command 43"});
  hooks.ICommandHandler::stopHandlingEventsFor(&frame);
  closeOnly.stopHandlingEventsFor(&frame);
}

TEST_F(Metrics, CloseRequestsRefused) {
  IFrameWindow frame(1, nullptr, nullptr, rect(0, 0, 100, 100), IFrameWindow::defaultStyle);
  frame.show();
  ISystemMenu menu(&frame);
  menu.disableItem(ISystemMenu::idClose);
  EXPECT_FALSE(menu.isItemEnabled(ISystemMenu::idClose));
  KeepOpen handler;
  handler.handleEventsFor(&frame);
  EXPECT_FALSE(frame.close());
  EXPECT_EQ(handler.calls, 0); // refused before any close event
  EXPECT_TRUE(IsWindowVisible(frame.handle()));

  menu.enableItem(ISystemMenu::idClose);
  EXPECT_FALSE(frame.close());
  EXPECT_EQ(handler.calls, 1);
  EXPECT_EQ(handler.window, &frame);
  EXPECT_TRUE(IsWindow(frame.handle()));

  handler.keep = false;
  EXPECT_TRUE(frame.close());
  EXPECT_EQ(handler.calls, 2);
  EXPECT_FALSE(IsWindow(frame.handle()));
}

// Posts the modal script's action to the dialog when its loop starts.
struct ModalScript {
  UINT message = 0;
  WPARAM wparam = 0;
  int answer = ORX_MODAL_PENDING;
  int loops = 0;
  static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<ModalScript *>(context);
    ++self->loops;
    EXPECT_EQ(info->kind, static_cast<DWORD>(ORX_MODAL_DIALOG));
    if (self->message)
      PostMessageA(info->window, self->message, self->wparam, 0);
    return self->answer;
  }
};

// Dismisses its frame with the id of a WM_USER + 1 event.
struct Dismisser : IHandler {
  explicit Dismisser(IFrameWindow &frame) : frame(frame) {}
  bool dispatchHandlerEvent(IEvent &event) override {
    if (event.eventId() != WM_USER + 1)
      return false;
    ownerEnabled = IsWindowEnabled(GetWindow(frame.handle(), GW_OWNER));
    shown = frame.isVisible();
    frame.dismiss(static_cast<int>(event.parameter1()));
    return true;
  }
  IFrameWindow &frame;
  bool ownerEnabled = true;
  bool shown = false;
};

TEST_F(Metrics, ModalRunAndDismissResult) {
  IFrameWindow owner(1, nullptr, nullptr, rect(0, 0, 100, 100));
  IFrameWindow dialog(16150, nullptr, &owner, rect(0, 0, 50, 50), IFrameWindow::titleBar,
                      "Exception");
  Dismisser dismisser(dialog);
  dismisser.handleEventsFor(&dialog);
  ModalScript script;
  OrxSetModalScript(ModalScript::run, &script);
  const DWORD logged = OrxModalLogCount();

  script.message = WM_USER + 1;
  script.wparam = 16154;
  EXPECT_EQ(dialog.showModally(), 16154);
  EXPECT_FALSE(dismisser.ownerEnabled);
  EXPECT_TRUE(dismisser.shown);
  EXPECT_TRUE(IsWindowEnabled(owner.handle()));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(dialog.isModal());
  ASSERT_EQ(OrxModalLogCount(), logged + 1);
  char line[256];
  ASSERT_TRUE(OrxGetModalLogLine(logged, line, sizeof line));
  EXPECT_NE(std::string(line).find("16154\tException"), std::string::npos) << line;

  // A close request dismisses a modal frame with the close result, unless
  // its Close item is disabled.
  script.message = 0x0112;
  script.wparam = ISystemMenu::idClose;
  EXPECT_EQ(dialog.showModally(), IFrameWindow::closedResult);
  EXPECT_TRUE(IsWindow(dialog.handle()));

  // The script may answer the loop itself.
  script.message = 0;
  script.answer = 16010;
  EXPECT_EQ(dialog.showModally(), 16010);
  EXPECT_EQ(script.loops, 3);
  OrxSetModalScript(nullptr, nullptr);
}

} // namespace
