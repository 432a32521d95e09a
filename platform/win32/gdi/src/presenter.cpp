// The Qt application and the screen presenter. Without a display Qt runs
// offscreen on the first drawing thread and nothing is shown. With one, Qt
// runs on a thread of its own: each visible top-level window becomes a
// screen window of its size and title, showing its image, and the mouse and
// keys given to it, and the focus the window manager gives it, reach the
// window core through OrxSendInput. Menus and lists are pop-ups the window
// manager leaves alone; owned windows (dialogs, message boxes) are transient
// for their owner; the manager's close, move and size reach the window.
// Where a window manager decorates a window, the screen window leaves out
// the window's own title bar and border (its menu bar stays).
#include "gdi/presenter.h"
#include "gdi_state.h"
#include "win32/window_controls.h"
#include "windows/window_state.h"

#include <QAccessible>
#include <QBackingStore>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

using namespace win32::gdi;

namespace {

std::atomic<bool> presenting{false};
QGuiApplication *application = nullptr;

// The core's view of a window, for the presenter.
struct Shown {
  bool topLevel = false;
  bool visible = false;
  // An open menu or list: it takes every press on the screen while shown,
  // and the window manager neither decorates nor places it.
  bool grabsMouse = false;
  // The top-level window that owns it, if any.
  HWND owner = nullptr;
  // Its minimise and maximise boxes (WS_MINIMIZEBOX, WS_MAXIMIZEBOX).
  DWORD boxes = 0;
  // The active window of its thread.
  bool active = false;
  // Being shown with the keys, which it has not yet.
  bool activating = false;
  RECT rect{};
  std::string title;
  // What of the window's own frame a window manager's decorations stand
  // for: its border all round and its title bar above.
  RECT frame{};
};

RECT own_frame(const win32::window::Window &window) {
  const DWORD style = window.style;
  const bool bordered = (style & (WS_DLGFRAME | WS_THICKFRAME)) != 0;
  // A frame the window draws itself has the full border for any of them.
  const bool ownFrame = window.windowClass && (window.windowClass->style & ORX_CS_OWNFRAME);
  const bool thin = !bordered && (style & WS_BORDER) && !ownFrame;
  const int edge = !bordered && !(style & WS_BORDER) ? 0
                   : thin                            ? GetSystemMetrics(SM_CXBORDER)
                          : GetSystemMetrics((style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
  const int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  return RECT{edge, edge + caption, edge, edge};
}

std::optional<Shown> shown(HWND handle) {
  using namespace win32::window;
  std::lock_guard lock(win32::window::state().mutex);
  auto it = win32::window::state().windows.find(key(handle));
  if (it == win32::window::state().windows.end() || it->second->destroying)
    return std::nullopt;
  const Window &window = *it->second;
  Shown s;
  s.topLevel = !window.parent && !window.messageOnly && !(window.style & WS_CHILD);
  s.visible = window.visible;
  s.grabsMouse = (window.style & WS_POPUP) && (window.exStyle & WS_EX_NOACTIVATE);
  s.owner = window.owner;
  s.boxes = window.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  auto queue = queue_of_locked(window.thread);
  s.active = queue && queue->active == handle;
  s.activating = window.showingActive && !s.active;
  s.rect = window.rect;
  s.title = window.text;
  if (s.topLevel)
    s.frame = own_frame(window);
  return s;
}

// The active window of WINDOW's thread, as the core has it now.
HWND active_of_thread(HWND handle) {
  using namespace win32::window;
  std::lock_guard lock(win32::window::state().mutex);
  auto it = win32::window::state().windows.find(key(handle));
  if (it == win32::window::state().windows.end())
    return nullptr;
  auto queue = queue_of_locked(it->second->thread);
  return queue ? queue->active : nullptr;
}

HWND top_level_of(HWND window) {
  while (window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) && GetParent(window))
    window = GetParent(window);
  return window;
}

UINT virtual_key(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<UINT>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
    return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  static const std::map<int, UINT> table = {{Qt::Key_Backspace, VK_BACK},
                                            {Qt::Key_Tab, VK_TAB},
                                            // Shift+Tab, as X names it.
                                            {Qt::Key_Backtab, VK_TAB},
                                            {Qt::Key_Return, VK_RETURN},
                                            {Qt::Key_Enter, VK_RETURN},
                                            {Qt::Key_Shift, VK_SHIFT},
                                            {Qt::Key_Control, VK_CONTROL},
                                            {Qt::Key_Alt, VK_MENU},
                                            {Qt::Key_Escape, VK_ESCAPE},
                                            {Qt::Key_Space, VK_SPACE},
                                            {Qt::Key_PageUp, VK_PRIOR},
                                            {Qt::Key_PageDown, VK_NEXT},
                                            {Qt::Key_End, VK_END},
                                            {Qt::Key_Home, VK_HOME},
                                            {Qt::Key_Left, VK_LEFT},
                                            {Qt::Key_Up, VK_UP},
                                            {Qt::Key_Right, VK_RIGHT},
                                            {Qt::Key_Down, VK_DOWN},
                                            {Qt::Key_Insert, VK_INSERT},
                                            {Qt::Key_Delete, VK_DELETE},
                                            // The signs of a US layout, plain and shifted (the
                                            // shift key comes on its own).
                                            {Qt::Key_Semicolon, 0xBA},
                                            {Qt::Key_Colon, 0xBA},
                                            {Qt::Key_Equal, 0xBB},
                                            {Qt::Key_Plus, 0xBB},
                                            {Qt::Key_Comma, 0xBC},
                                            {Qt::Key_Less, 0xBC},
                                            {Qt::Key_Minus, 0xBD},
                                            {Qt::Key_Underscore, 0xBD},
                                            {Qt::Key_Period, 0xBE},
                                            {Qt::Key_Greater, 0xBE},
                                            {Qt::Key_Slash, 0xBF},
                                            {Qt::Key_Question, 0xBF},
                                            {Qt::Key_QuoteLeft, 0xC0},
                                            {Qt::Key_AsciiTilde, 0xC0},
                                            {Qt::Key_BracketLeft, 0xDB},
                                            {Qt::Key_BraceLeft, 0xDB},
                                            {Qt::Key_Backslash, 0xDC},
                                            {Qt::Key_Bar, 0xDC},
                                            {Qt::Key_BracketRight, 0xDD},
                                            {Qt::Key_BraceRight, 0xDD},
                                            {Qt::Key_Apostrophe, 0xDE},
                                            {Qt::Key_QuoteDbl, 0xDE},
                                            {Qt::Key_ParenRight, '0'},
                                            {Qt::Key_Exclam, '1'},
                                            {Qt::Key_At, '2'},
                                            {Qt::Key_NumberSign, '3'},
                                            {Qt::Key_Dollar, '4'},
                                            {Qt::Key_Percent, '5'},
                                            {Qt::Key_AsciiCircum, '6'},
                                            {Qt::Key_Ampersand, '7'},
                                            {Qt::Key_Asterisk, '8'},
                                            {Qt::Key_ParenLeft, '9'}};
  auto it = table.find(key);
  return it == table.end() ? 0 : it->second;
}

// The virtual key of a key another layout gives a character of its own (a
// not sign, an umlaut): the key of a US layout at the same place (X's
// keycode, as the evdev driver numbers the keys).
UINT virtual_key_at(quint32 keycode) {
  static const char *const rows[] = {"1234567890\xBD\xBB", "QWERTYUIOP\xDB\xDD",
                                     "ASDFGHJKL\xBA\xDE\xC0", "\xDCZXCVBNM\xBC\xBE\xBF"};
  static const quint32 first[] = {10, 24, 38, 51};
  for (size_t row = 0; row < std::size(rows); ++row) {
    const std::string_view keys(rows[row]);
    if (keycode >= first[row] && keycode < first[row] + keys.size())
      return static_cast<unsigned char>(keys[keycode - first[row]]);
  }
  return keycode == 94 ? 0xE2 : 0; // the key beside the left Shift
}

// What a key press types, for the core: the layout's character in the code
// page of window texts (ISO 8859-1), ORX_KEY_NO_BYTE where that has none, or
// 0 for the keys the core knows the characters of (controls, Ctrl with a key).
UINT character_of(const QKeyEvent &event) {
  const QString text = event.text();
  if (text.isEmpty() || (event.modifiers() & Qt::ControlModifier))
    return 0;
  const char16_t c = text.front().unicode();
  if (c < 0x20 || c == 0x7F)
    return 0;
  return text.size() == 1 && c <= 0xFF ? ORX_KEY_BYTE(c) : ORX_KEY_NO_BYTE;
}

UINT button_of(Qt::MouseButton button) {
  switch (button) {
  case Qt::LeftButton:
    return ORX_BUTTON_LEFT;
  case Qt::RightButton:
    return ORX_BUTTON_RIGHT;
  default:
    return 0;
  }
}

void stop_before_qt_ends();

// On the presenter's thread: whether a window manager runs on the display
// (on X, one that follows the desktop conventions: the root window names a
// check window that names itself). A Wayland compositor always places and
// decorates windows.
xcb_connection_t *x_connection() {
  auto *x11 =
      application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The atom NAME; with EXISTING, none unless some client made it.
xcb_atom_t x_atom(xcb_connection_t *connection, const char *name, bool existing) {
  xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, existing, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  const xcb_atom_t answer = atom ? atom->atom : XCB_ATOM_NONE;
  std::free(atom);
  return answer;
}

bool window_manager_present() {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith("wayland"))
    return true;
  xcb_connection_t *connection = x_connection();
  if (!connection)
    return false;
  const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen)
    return false;
  const xcb_atom_t check = x_atom(connection, "_NET_SUPPORTING_WM_CHECK", true);
  if (check == XCB_ATOM_NONE)
    return false;
  const auto named = [&](xcb_window_t window) -> xcb_window_t {
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t answer = XCB_WINDOW_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
      answer = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return answer;
  };
  const xcb_window_t manager = named(screen->root);
  return manager != XCB_WINDOW_NONE && named(manager) == manager;
}

// The window's own frame left out of screen window ID, as _ORX_OWN_FRAME
// (left, top, right, bottom): what tools on the display add to the screen
// window's place to find the window's own.
void publish_own_frame(WId id, const RECT &frame) {
  xcb_connection_t *connection = x_connection();
  if (!connection)
    return;
  const uint32_t values[4] = {static_cast<uint32_t>(frame.left), static_cast<uint32_t>(frame.top),
                              static_cast<uint32_t>(frame.right),
                              static_cast<uint32_t>(frame.bottom)};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id),
                      x_atom(connection, "_ORX_OWN_FRAME", false), XCB_ATOM_CARDINAL, 32, 4,
                      values);
  xcb_flush(connection);
}

// Screen window ID's WM_TRANSIENT_FOR, OWNER's screen window, or none for
// 0: Qt writes it only as a window is shown.
void publish_transient_for(WId id, WId owner) {
  xcb_connection_t *connection = x_connection();
  if (!connection)
    return;
  const auto window = static_cast<xcb_window_t>(id);
  if (owner) {
    const auto value = static_cast<xcb_window_t>(owner);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &value);
  } else {
    xcb_delete_property(connection, window, XCB_ATOM_WM_TRANSIENT_FOR);
  }
  xcb_flush(connection);
}

QRect as_qrect(const RECT &r) {
  return QRect(r.left, r.top, std::max<LONG>(1, r.right - r.left),
               std::max<LONG>(1, r.bottom - r.top));
}

bool awaits_focus(HWND window);
bool to_be_shown(HWND window);

// An owned window is a dialog to the window manager, with a title, a window
// menu and a close button, and the minimise and maximise buttons only where
// the window has those boxes (BOXES): without button hints the manager is
// given no functions and offers them all.
Qt::WindowFlags dialog_flags(DWORD boxes) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (boxes & WS_MINIMIZEBOX)
    flags |= Qt::WindowMinimizeButtonHint;
  if (boxes & WS_MAXIMIZEBOX)
    flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

// A top-level window on the screen. Lives on the presenter's thread.
class ScreenWindow : public QWindow {
public:
  // OWNER: the window's top-level owner, or null, and OWNER_SCREEN its
  // screen window, if it has one; BOXES: the window's minimise and maximise
  // boxes.
  ScreenWindow(HWND window, bool popup, HWND owner, QWindow *ownerScreen, DWORD boxes)
      : window_(window), store_(this) {
    setSurfaceType(QSurface::RasterSurface);
    if (popup) {
      popup_ = true;
      owner_ = owner;
      setFlags(Qt::Popup);
      return;
    }
    managed_ = window_manager_present();
    own(owner, ownerScreen, boxes);
  }

  // The window's owner, as the screen window last heard of it.
  HWND owner() const { return owner_; }

  // The window has owner OWNER (or none), with screen window OWNER_SCREEN:
  // the screen window becomes what it would be made as for that owner, on
  // the screen at once when shown.
  void own(HWND owner, QWindow *ownerScreen, DWORD boxes) {
    owner_ = owner;
    if (popup_)
      return;
    setFlags(ownerScreen ? dialog_flags(boxes) : Qt::WindowFlags(Qt::Window));
    setTransientParent(ownerScreen);
    if (isVisible())
      publish_transient_for(winId(), ownerScreen ? ownerScreen->winId() : 0);
  }

  // The window's own frame, left out where a window manager decorates the
  // screen window; nothing is left out without one.
  void setFrame(const RECT &frame) {
    const RECT left = managed_ ? frame : RECT{};
    if (std::memcmp(&left, &frame_, sizeof left) != 0)
      published_ = false;
    frame_ = left;
  }
  // Once the screen window is on the screen: made before it is placed, the
  // screen window would hear of its first place late, as a move.
  void publishFrame() {
    if (managed_ && !published_ && isVisible()) {
      publish_own_frame(winId(), frame_);
      published_ = true;
    }
  }
  // The screen window for the window's rectangle WHOLE on the screen.
  QRect shownPart(const RECT &whole) const {
    return as_qrect(RECT{whole.left + frame_.left, whole.top + frame_.top,
                         whole.right - frame_.right, whole.bottom - frame_.bottom});
  }

  // The place follow() gives the screen window: the window manager's answer
  // to it is not a move of the manager's own.
  void place(const QRect &geometry) {
    asked_.push_back(geometry);
    if (asked_.size() > 16)
      asked_.pop_front();
    setGeometry(geometry);
  }

  // A press outside the program's windows reaches the window too (its
  // mouse capture holds them all), so that it can close.
  void grabMouse(bool grab) {
    wantsGrab_ = grab;
    takeGrab();
  }

  void render() {
    if (!isExposed())
      return;
    QImage picture;
    {
      std::lock_guard lock(state().mutex);
      picture = composed_image_locked(window_);
    }
    const QRect area(QPoint(0, 0), size());
    store_.resize(size());
    store_.beginPaint(area);
    {
      QPainter painter(store_.paintDevice());
      painter.fillRect(area, Qt::white);
      painter.drawImage(-frame_.left, -frame_.top, picture);
    }
    store_.endPaint();
    store_.flush(area);
    if (!shown_) {
      shown_ = true;
      stop_before_qt_ends();
    }
  }

protected:
  void exposeEvent(QExposeEvent *) override {
    takeGrab();
    render();
  }
  void resizeEvent(QResizeEvent *) override {
    placed();
    render();
  }
  void moveEvent(QMoveEvent *) override { placed(); }
  // The window manager's close button: the window is asked, as by the
  // system menu's Close; it stays on the screen until the window goes.
  void closeEvent(QCloseEvent *event) override {
    if (!event->spontaneous())
      return;
    event->ignore();
    ORX_INPUT input{};
    input.type = ORX_INPUT_CLOSE;
    input.window = window_;
    OrxSendInput(1, &input);
  }

  void mousePressEvent(QMouseEvent *event) override { mouse(ORX_INPUT_BUTTON_DOWN, event); }
  void mouseReleaseEvent(QMouseEvent *event) override { mouse(ORX_INPUT_BUTTON_UP, event); }
  void mouseMoveEvent(QMouseEvent *event) override { mouse(ORX_INPUT_MOUSE_MOVE, event); }
  // Qt's eighths of a degree: 120 a notch, up and left positive; a
  // sideways turn is positive to the right for the window.
  void wheelEvent(QWheelEvent *event) override {
    const QPoint turn = event->angleDelta();
    const QPoint at = event->globalPosition().toPoint();
    POINT client{0, 0};
    ClientToScreen(window_, &client);
    const auto send = [&](DWORD type, int by) {
      ORX_INPUT input{};
      input.type = type;
      input.window = window_;
      input.x = at.x() - client.x;
      input.y = at.y() - client.y;
      input.key = static_cast<UINT>(by);
      OrxSendInput(1, &input);
    };
    if (turn.y() != 0)
      send(ORX_INPUT_WHEEL, turn.y());
    if (turn.x() != 0)
      send(ORX_INPUT_HWHEEL, -turn.x());
  }
  // The pointer left the window: a move outside every child tells the
  // window core (fly-over help and info areas follow the pointer).
  bool event(QEvent *event) override {
    if (event->type() == QEvent::Leave) {
      ORX_INPUT input{};
      input.type = ORX_INPUT_MOUSE_MOVE;
      input.window = window_;
      input.x = -1;
      input.y = -1;
      OrxSendInput(1, &input);
    }
    return QWindow::event(event);
  }
  // The core makes double clicks from the presses and its own clock.
  void mouseDoubleClickEvent(QMouseEvent *) override {}
  // The window manager gave the window the focus: the core activates it.
  // The focus it gives in answer to the screen window shown as active is
  // the program's own, not the user's: follow() runs after the core, which
  // may have made another window active since (a window the program shows
  // is active for a moment before a dialog takes the activation back).
  // Then the focus goes back to that window's screen window. The core
  // is not told either way: it made the window active itself.
  void focusInEvent(QFocusEvent *) override {
    if (shownActive_) {
      shownActive_ = false;
      const HWND active = active_of_thread(window_);
      QWindow *keys = active && active != window_ ? presenter_window(active) : nullptr;
      if (keys && keys->isVisible())
        keys->requestActivate();
      return;
    }
    // The focus handed on by the window manager as the window that had it
    // went (a box answered, a view closed), while the window the program made
    // active since waits for the focus it was shown with: the program's
    // newest window keeps the keys, and asks for the focus again. When that
    // window is not on the screen yet, the focus it is shown with comes.
    const HWND active = active_of_thread(window_);
    if (active && active != window_ && awaits_focus(active)) {
      presenter_window(active)->requestActivate();
      return;
    }
    if (active && active != window_ && to_be_shown(active))
      return;
    ORX_INPUT input{};
    input.type = ORX_INPUT_ACTIVATE;
    input.window = window_;
    OrxSendInput(1, &input);
  }
  void keyPressEvent(QKeyEvent *event) override { key(ORX_INPUT_KEY_DOWN, event); }
  void keyReleaseEvent(QKeyEvent *event) override { key(ORX_INPUT_KEY_UP, event); }

private:
  // The screen window is at a place: when the window manager (or anyone
  // else) put it there, the window follows.
  void placed() {
    const QRect now = geometry();
    for (auto it = asked_.begin(); it != asked_.end(); ++it)
      if (*it == now) {
        asked_.erase(asked_.begin(), it + 1);
        return;
      }
    RECT rect{};
    if (!GetWindowRect(window_, &rect) || now.isEmpty())
      return;
    if (shownPart(rect) == now)
      return;
    // The window keeps its own frame round what is shown.
    const RECT placed{now.x() - frame_.left, now.y() - frame_.top,
                      now.x() + now.width() + frame_.right, now.y() + now.height() + frame_.bottom};
    OrxScreenPlaced(window_, &placed);
  }

  // A grab needs the window on the screen: tried again as it is exposed.
  void takeGrab() {
    if (wantsGrab_ && !grabbed_ && isExposed())
      grabbed_ = setMouseGrabEnabled(true);
  }

  void mouse(DWORD type, QMouseEvent *event) {
    // A press is the user's: the focus that follows it is too.
    if (type == ORX_INPUT_BUTTON_DOWN)
      shownActive_ = false;
    ORX_INPUT input{};
    input.type = type;
    input.window = window_;
    // The screen window lies where the core's window does; input is in
    // client coordinates (outside the client: its non-client area). The
    // pointer's place on the screen is taken, not the one in the screen
    // window: while the window is dragged the screen window follows the core's
    // a little later.
    const QPoint at = event->globalPosition().toPoint();
    POINT client{0, 0};
    ClientToScreen(window_, &client);
    input.x = at.x() - client.x;
    input.y = at.y() - client.y;
    input.button = button_of(event->button());
    if (type != ORX_INPUT_MOUSE_MOVE && input.button == 0)
      return;
    if (type == ORX_INPUT_MOUSE_MOVE && event->buttons() == Qt::NoButton)
      shape_pointer(win32::window::frame_hit(window_, POINT{at.x(), at.y()}));
    OrxSendInput(1, &input);
  }

  // Over a sizing border the pointer shows the directions it sizes in.
  void shape_pointer(UINT part) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (part) {
    case HTLEFT:
    case HTRIGHT:
      shape = Qt::SizeHorCursor;
      break;
    case HTTOP:
    case HTBOTTOM:
      shape = Qt::SizeVerCursor;
      break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      shape = Qt::SizeFDiagCursor;
      break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      shape = Qt::SizeBDiagCursor;
      break;
    default:
      break;
    }
    if (cursor().shape() == shape)
      return;
    if (shape == Qt::ArrowCursor)
      unsetCursor();
    else
      setCursor(shape);
  }

  void key(DWORD type, QKeyEvent *event) {
    ORX_INPUT input{};
    input.type = type;
    input.window = window_;
    input.key = virtual_key(event->key());
    const UINT character = type == ORX_INPUT_KEY_DOWN ? character_of(*event) : 0;
    if (!input.key && !event->text().isEmpty())
      input.key = virtual_key_at(event->nativeScanCode());
    if (!input.key)
      return;
    // A held key's repeats come as releases and presses: the key is still
    // down, and each press is a repeat of the first. The screen gives a
    // repeat's release and press one time, which a person's hands never do
    // (Qt does not always see the pair, the press coming to another window
    // or a little later).
    static std::pair<UINT, quint64> lastRelease{0, 0};
    const bool repeat =
        event->isAutoRepeat() || (type == ORX_INPUT_KEY_DOWN && lastRelease.first == input.key &&
                                  lastRelease.second == event->timestamp());
    if (type == ORX_INPUT_KEY_UP)
      lastRelease = {input.key, event->timestamp()};
    if (type == ORX_INPUT_KEY_UP && event->isAutoRepeat())
      return;
    input.button = (repeat ? ORX_KEY_REPEAT : 0) | character;
    // The modifiers the screen has down as this key comes: a release the
    // core never heard (the window it came over went) does not hold Alt down
    // for the next key. A modifier's own event tells nothing of itself.
    if (input.key != VK_SHIFT && input.key != VK_CONTROL && input.key != VK_MENU) {
      const Qt::KeyboardModifiers held = event->modifiers();
      ORX_INPUT modifiers{};
      modifiers.type = ORX_INPUT_MODIFIERS;
      modifiers.window = window_;
      modifiers.key = (held & Qt::ShiftModifier ? 1u : 0u) |
                      (held & Qt::ControlModifier ? 2u : 0u) | (held & Qt::AltModifier ? 4u : 0u);
      const ORX_INPUT both[] = {modifiers, input};
      OrxSendInput(2, both);
      return;
    }
    OrxSendInput(1, &input);
  }

public:
  // Shows the screen window, taking the focus from the window manager when
  // ACTIVE (without one, nothing answers the showing with the focus).
  void showAs(bool active) {
    setProperty("_q_showWithoutActivating", !active);
    shownActive_ = active && managed_;
    show();
  }

  // Whether the window was shown as active and the focus it asked for has
  // not come yet.
  bool awaitingFocus() const { return shownActive_ && isVisible(); }

  // The window the core made active: it comes to the front, as a window
  // manager would bring it. Without one nothing gives it the keys, and the
  // screen's focus may lie nowhere (the window that had it went): it asks
  // for them, and the focus that comes is the program's own.
  void madeActive() {
    raise();
    if (managed_ || !isVisible())
      return;
    shownActive_ = true;
    requestActivate();
  }

  // What follow() last saw of its window's activation.
  bool wasActive = false;

private:
  HWND window_;
  QBackingStore store_;
  bool popup_ = false;
  HWND owner_ = nullptr;
  // A window manager decorates the screen window.
  bool managed_ = false;
  RECT frame_{};
  bool published_ = false;
  bool shown_ = false;
  bool wantsGrab_ = false;
  bool grabbed_ = false;
  // Shown as active and the window manager's focus not yet come.
  bool shownActive_ = false;
  std::deque<QRect> asked_;
};

// Screen windows by window handle; touched on the presenter's thread only.
// Emptied by the presenter's thread before it ends, never destroyed.
std::map<uintptr_t, std::unique_ptr<ScreenWindow>> &screens() {
  static auto *windows = new std::map<uintptr_t, std::unique_ptr<ScreenWindow>>;
  return *windows;
}

void stop_presenter();

// Whether the screen window of WINDOW was shown as active and waits for the
// focus it asked for.
bool awaits_focus(HWND window) {
  auto it = screens().find(key(window));
  return it != screens().end() && it->second->awaitingFocus();
}

// Whether WINDOW is a top-level window whose screen window is not shown yet:
// one the program shows (follow() has not seen it), or one it made active
// before showing it (a dialog is active as it is made, before it shows).
bool to_be_shown(HWND window) {
  const auto s = shown(window);
  if (!s || !s->topLevel)
    return false;
  auto it = screens().find(key(window));
  return it == screens().end() || !it->second->isVisible();
}

// On the presenter's thread: makes the screen window follow the core's.
void follow(HWND handle) {
  const auto s = shown(handle);
  // A window the program shows with the keys is visible a moment before it
  // is active: shown then, it would not have the focus, and a window manager
  // gives it none later. It comes with its activation.
  if (s && s->visible && s->activating)
    return;
  auto it = screens().find(key(handle));
  if (!s || !s->topLevel || !s->visible) {
    if (it == screens().end())
      return;
    screens().erase(it);
    // The first screen window gone makes Qt's per-thread window state, which
    // ends at exit before handlers registered earlier: the presenter stops
    // before it.
    static std::once_flag again;
    std::call_once(again, [] { std::atexit(stop_presenter); });
    return;
  }
  const HWND owner = s->owner ? top_level_of(s->owner) : nullptr;
  const auto ownerScreen = [owner]() -> QWindow * {
    auto found = owner ? screens().find(key(owner)) : screens().end();
    return found == screens().end() ? nullptr : found->second.get();
  };
  if (it == screens().end()) {
    it = screens()
             .emplace(key(handle), std::make_unique<ScreenWindow>(handle, s->grabsMouse, owner,
                                                                  ownerScreen(), s->boxes))
             .first;
  } else if (it->second->owner() != owner) {
    // Given another owner (kept shown, or hidden and shown again before
    // this was told of the hiding), it goes with the new one.
    it->second->own(owner, ownerScreen(), s->boxes);
  }
  ScreenWindow &screen = *it->second;
  screen.setFrame(s->frame);
  const QRect geometry = screen.shownPart(s->rect);
  if (screen.geometry() != geometry)
    screen.place(geometry);
  const QString title = QString::fromLocal8Bit(s->title.c_str());
  if (screen.title() != title)
    screen.setTitle(title);
  if (!screen.isVisible()) {
    // A window the program did not make active (shown while another keeps
    // the keys, as a monitor beside an open dialog) does not take the focus
    // from the window manager either.
    screen.showAs(s->active);
  }
  screen.publishFrame();
  if (s->active && !screen.wasActive)
    screen.madeActive();
  screen.wasActive = s->active;
  screen.grabMouse(s->grabsMouse);
  screen.render();
}

void post(std::function<void()> work) {
  QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

// The window manager minimises the screen window; without one the request
// is not heard and nothing changes.
void minimize_window(HWND window) {
  if (!presenting)
    return;
  post([window] {
    auto it = screens().find(key(window));
    if (it != screens().end())
      it->second->showMinimized();
  });
}

bool wants_screen();

void window_changed(HWND window) {
  if (!presenting) {
    // The first window change under a display starts the presenter.
    if (!wants_screen())
      return;
    ensure_qt();
    if (!presenting)
      return;
  }
  post([window] { follow(window); });
}

bool wants_screen() {
  const char *platform = std::getenv("QT_QPA_PLATFORM");
  if (platform &&
      (std::strcmp(platform, "offscreen") == 0 || std::strcmp(platform, "minimal") == 0))
    return false;
  const char *display = std::getenv("DISPLAY");
  const char *wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

int argc = 1;
char name[] = "orx";
char *argv[] = {name, nullptr};

std::thread presenterThread;

void stop_presenter() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Qt ends the process from the presenter's own thread when the display
    // goes: that thread cannot wait for itself, and its loop runs no more.
    if (std::this_thread::get_id() == presenterThread.get_id()) {
      presenterThread.detach();
      return;
    }
    QMetaObject::invokeMethod(
        application,
        [] {
          screens().clear();
          QGuiApplication::quit();
        },
        Qt::QueuedConnection);
    presenterThread.join();
  });
}

// Qt registers the ends of what it makes on first use (a painter's defaults,
// the platform's timers) when it first shows and paints a window, after the
// presenter started. The presenter must stop before they end, or a window
// drawn while the process exits paints with what is gone: stop_presenter is
// registered again once each of the first screen windows has been painted.
void stop_before_qt_ends() {
  static std::atomic<int> registered{0};
  if (registered.fetch_add(1) < 8)
    std::atexit(stop_presenter);
}

// Allocations the leak checker of a sanitizer build does not count while one lives.
struct UncountedAllocations {
#if defined(__SANITIZE_ADDRESS__)
  UncountedAllocations() { __lsan_disable(); }
  ~UncountedAllocations() { __lsan_enable(); }
#else
  UncountedAllocations() = default;
#endif
  UncountedAllocations(const UncountedAllocations &) = delete;
  UncountedAllocations &operator=(const UncountedAllocations &) = delete;
};

void start_presenter() {
  std::mutex mutex;
  std::condition_variable ready;
  bool started = false;
  presenterThread = std::thread([&] {
    QGuiApplication app(argc, argv);
    // A window that goes makes Qt's per-thread surface state on first use;
    // made here, before stop_presenter is registered, it ends at exit after
    // the presenter has stopped, even when the first screen window goes
    // while the process is already exiting. Its platform window and a
    // painting of its store make what drawing a screen window makes on first
    // use (the painter's default pens and brushes, the display's store): any
    // thread may first paint after this, and a program that ends as its
    // first window shows has that window drawn while it exits.
    {
      QWindow first;
      first.create();
      QBackingStore store(&first);
      const QRect area(0, 0, 2, 2);
      store.resize(area.size());
      store.beginPaint(area);
      {
        QPainter painter(store.paintDevice());
        painter.fillRect(area, Qt::white);
        painter.drawImage(0, 0, QImage(1, 1, QImage::Format_RGB32));
      }
      store.endPaint();
      store.flush(area);
      // A window's activation asks for its accessible interface; the
      // interfaces' cache is made on first use.
      QAccessible::queryAccessibleInterface(&first);
      // The display's connection, asked for by the window manager's check.
      app.nativeInterface<QNativeInterface::QX11Application>();
    }
    // The style's pixmap cache is made on first use, a QObject of this thread with a
    // flush timer; made later, it would end at exit before the presenter stops, from
    // the exiting thread and while this one may still draw with it.
    {
      QPixmap unused;
      QPixmapCache::find(QStringLiteral("orx-presenter"), &unused);
    }
    // Qt's font cache is made on first use too, in storage that ends at exit,
    // and the application clears it as it ends: made later (a window's first
    // text drawn after the presenter started), it would be gone by then.
    QFontMetrics(QGuiApplication::font()).height();
    // The accessibility bridge, which the loop would make as it starts: it starts Qt's
    // session-bus thread, whose thread data Qt leaves behind at exit when that thread's
    // last posted events race its end. Qt's own, made here where the leak checker does
    // not count it.
    {
      [[maybe_unused]] const UncountedAllocations qt_own;
      QAccessible::setRootObject(&app);
    }
    // The screen's size is the one windows are maximised to.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
      OrxSetSystemMetric(SM_CXSCREEN, screen->geometry().width());
      OrxSetSystemMetric(SM_CYSCREEN, screen->geometry().height());
    }
    {
      std::lock_guard lock(mutex);
      application = &app;
      started = true;
    }
    ready.notify_all();
    app.exec();
    screens().clear();
    // Its timer is stopped here, on its own thread.
    QPixmapCache::clear();
  });
  std::unique_lock lock(mutex);
  ready.wait(lock, [&] { return started; });
  // The loop makes what it needs as it starts (the accessibility bridge, with
  // the session bus library, whose ends are registered at exit then): waited
  // for, so that stop_presenter, registered after, runs before they end. A
  // program that ends at once would end them under the starting loop.
  bool running = false;
  QMetaObject::invokeMethod(
      application,
      [&] {
        std::lock_guard guard(mutex);
        running = true;
        ready.notify_all();
      },
      Qt::QueuedConnection);
  ready.wait(lock, [&] { return running; });
  presenting = true;
  std::atexit(stop_presenter);
}

// Qt's fonts bring up the font configuration library, whose default
// configuration (rules and patterns it holds through offsets, not pointers)
// lives until it is finalized; that is done when the process ends.
void release_font_configuration() {
  using Fini = void (*)();
  if (auto fini = reinterpret_cast<Fini>(dlsym(RTLD_DEFAULT, "FcFini")))
    fini();
}

// Without XDG_RUNTIME_DIR Qt takes a folder of its own in the temporary folder and says so on
// standard error ("QStandardPaths: XDG_RUNTIME_DIR not set, ..."), which a program's console
// shows among its own output: the same folder is named first, made as Qt makes it.
void name_runtime_folder() {
  const char *given = std::getenv("XDG_RUNTIME_DIR");
  if (given != nullptr && *given != '\0')
    return;
  const char *temporary = std::getenv("TMPDIR");
  const passwd *user = ::getpwuid(::getuid());
  const std::string folder =
      std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/runtime-" +
      (user != nullptr ? std::string(user->pw_name) : std::to_string(::getuid()));
  ::mkdir(folder.c_str(), 0700);
  struct stat status {};
  // Only a folder of this user's that no one else may enter, as Qt wants it.
  if (::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
      status.st_uid == ::getuid() && (status.st_mode & 0777) == 0700)
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

} // namespace

namespace win32::gdi {

void ensure_qt() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QGuiApplication::instance())
      return;
    name_runtime_folder();
    // Registered first, so it runs after the presenter has stopped.
    std::atexit(release_font_configuration);
    if (wants_screen()) {
      start_presenter();
      return;
    }
    // Headless: Qt lives on the first drawing thread, as long as the process.
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::strcmp(platform, "minimal") != 0)
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static auto *app = new QGuiApplication(argc, argv);
    application = app;
  });
}

bool presenter_active() { return presenting; }

BOOL WINAPI presenting_now() {
  if (!presenting && wants_screen())
    ensure_qt();
  return presenting ? TRUE : FALSE;
}

void presenter_repaint(HWND window) {
  if (!presenting)
    return;
  HWND top = top_level_of(window);
  post([top] {
    auto it = screens().find(key(top));
    if (it != screens().end())
      it->second->render();
  });
}

bool presenter_call(const std::function<void()> &work) {
  if (!presenting)
    return false;
  QMetaObject::invokeMethod(application, work, Qt::BlockingQueuedConnection);
  return true;
}

QWindow *presenter_window(HWND window) {
  auto it = screens().find(key(window));
  return it == screens().end() ? nullptr : it->second.get();
}

// The display's clipboard, on the presenter's thread; the core's texts are
// of the ANSI code page, taken here as Latin-1.
BOOL WINAPI put_clipboard_text(LPCSTR text) {
  const QString shown = QString::fromLatin1(text);
  return presenter_call([&] { QGuiApplication::clipboard()->setText(shown); }) ? TRUE : FALSE;
}

int WINAPI get_clipboard_text(LPSTR buffer, int size) {
  QByteArray text;
  if (!presenter_call([&] { text = QGuiApplication::clipboard()->text().toLatin1(); }))
    return -1;
  if (size > 0) {
    const int kept = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.constData(), static_cast<size_t>(kept));
    buffer[kept] = '\0';
  }
  return static_cast<int>(text.size());
}

// The display's bell, at its base volume (xcb is safe from any thread).
void WINAPI ring_display_bell() {
  if (!presenting)
    return;
  if (xcb_connection_t *connection = x_connection()) {
    xcb_bell(connection, 0);
    xcb_flush(connection);
  }
}

void hook_presenter(ORX_DRAWING_HOOKS &hooks) {
  hooks.put_text = put_clipboard_text;
  hooks.get_text = get_clipboard_text;
  hooks.changed = window_changed;
  hooks.presenting = presenting_now;
  hooks.message_box = presenter_message_box;
  hooks.minimize = minimize_window;
  hooks.bell = ring_display_bell;
}

} // namespace win32::gdi

namespace {

// Hooks the library into the window core when it is loaded.
struct InstallHooks {
  InstallHooks() {
    ORX_DRAWING_HOOKS hooks{};
    hook_background_erase(hooks);
    hook_presenter(hooks);
    hook_menus(hooks);
    hook_frames(hooks);
    OrxSetDrawingHooks(&hooks);
  }
} installHooks;

} // namespace
