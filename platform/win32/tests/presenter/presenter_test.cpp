// The screen presenter: a top-level window shown on a display (the virtual X
// server the program runs itself on, see orx_gtest DISPLAY), repainted from
// its image, and the mouse and keys given to the screen window arriving in the
// window's queue. Without a display nothing is shown (headless_presenter_test).
#include "gdi/presenter.h"
#include "win32/gdi.h"
#include "windows.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <future>
#include <string>
#include <vector>

namespace {

using win32::gdi::presenter_call;
using win32::gdi::presenter_window;

// The display the program runs on: the test main keeps any other offscreen.
bool has_display() {
  const char *platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && std::string(platform) == "offscreen")
    return false;
  const char *display = std::getenv("DISPLAY");
  return display && *display;
}

#define REQUIRE_DISPLAY()                                                                          \
  ASSERT_TRUE(has_display()) << "no display: the program runs itself on a virtual X display "      \
                                "(run_under_xvfb.sh); DISPLAY and QT_QPA_PLATFORM say otherwise"

thread_local COLORREF leftColour = RGB(255, 0, 0);

// Paints the left half in leftColour and the right half blue.
LRESULT CALLBACK halves_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT)
    return DefWindowProcA(window, message, wparam, lparam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH left = CreateSolidBrush(leftColour);
  HBRUSH right = CreateSolidBrush(RGB(0, 0, 255));
  RECT l{0, 0, client.right / 2, client.bottom};
  RECT r{client.right / 2, 0, client.right, client.bottom};
  FillRect(dc, &l, left);
  FillRect(dc, &r, right);
  DeleteObject(left);
  DeleteObject(right);
  EndPaint(window, &ps);
  return 0;
}

HWND make_window(const char *title) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = halves_procedure;
    wc.lpszClassName = "OrxPresenterTest";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, "OrxPresenterTest", title, WS_OVERLAPPED | WS_VISIBLE, 20, 30, 160, 90,
                         nullptr, nullptr, nullptr, nullptr);
}

void paint_all() {
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
    DispatchMessageA(&m);
}

// What the X server shows of the screen window.
struct Seen {
  bool exists = false;
  bool exposed = false;
  std::string title;
  QSize size;
  QRgb left = 0;
  QRgb right = 0;
};

Seen look(HWND window) {
  Seen seen;
  presenter_call([&] {
    QWindow *screen = presenter_window(window);
    if (!screen)
      return;
    seen.exists = true;
    seen.title = screen->title().toStdString();
    seen.size = screen->size();
    // A loaded machine may take long to map and expose it: bounded, not timed.
    if (!QTest::qWaitForWindowExposed(screen, 120000))
      return;
    seen.exposed = true;
    const QImage shot = screen->screen()->grabWindow(screen->winId()).toImage();
    seen.left = shot.pixel(10, 10) & 0xFFFFFF;
    seen.right = shot.pixel(150, 80) & 0xFFFFFF;
  });
  return seen;
}

struct Taken {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const Taken &) const = default;
};

void PrintTo(const Taken &t, std::ostream *os) {
  *os << std::hex << "{0x" << t.message << ", 0x" << t.wparam << ", 0x" << t.lparam << "}";
}

// The button and key messages queued for WINDOW, translated as a loop would.
std::vector<Taken> take_input(HWND window) {
  std::vector<Taken> taken;
  MSG m;
  while (PeekMessageA(&m, window, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    // The pointer of the X server may move over the window on its own.
    if (m.message == WM_MOUSEMOVE || m.message == WM_PAINT)
      continue;
    taken.push_back(Taken{m.message, m.wParam, m.lParam});
  }
  return taken;
}

} // namespace

TEST(Presenter, ShowsRepaintsAndFeedsBackInput) {
  REQUIRE_DISPLAY();
  leftColour = RGB(255, 0, 0);
  HWND window = make_window("Presenter test");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(win32::gdi::presenter_active());
  paint_all();
  Seen seen = look(window);
  ASSERT_TRUE(seen.exists);
  ASSERT_TRUE(seen.exposed);
  EXPECT_EQ(seen.title, "Presenter test");
  EXPECT_EQ(seen.size, QSize(160, 90));
  EXPECT_EQ(seen.left, 0xFF0000u);
  EXPECT_EQ(seen.right, 0x0000FFu);

  // A new title and a repaint reach the screen.
  ASSERT_TRUE(SetWindowTextA(window, "Renamed"));
  leftColour = RGB(0, 255, 0);
  InvalidateRect(window, nullptr, FALSE);
  paint_all();
  seen = look(window);
  EXPECT_EQ(seen.title, "Renamed");
  EXPECT_EQ(seen.left, 0x00FF00u);

  // A click and a key on the screen window arrive at the client point.
  take_input(window);
  presenter_call([&] {
    QWindow *screen = presenter_window(window);
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    QTest::keyClick(screen, Qt::Key_A);
  });
  const std::vector<Taken> expected = {
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40)},
      {WM_LBUTTONUP, 0, MAKELPARAM(30, 40)},
  };
  std::vector<Taken> taken = take_input(window);
  ASSERT_GE(taken.size(), 5u);
  EXPECT_EQ(taken[0], expected[0]);
  EXPECT_EQ(taken[1], expected[1]);
  EXPECT_EQ(taken[2].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(taken[2].wparam, static_cast<WPARAM>('A'));
  EXPECT_EQ(taken[3].message, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(taken[3].wparam, static_cast<WPARAM>('a'));
  EXPECT_EQ(taken[4].message, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ(taken[4].wparam, static_cast<WPARAM>('A'));

  // Hidden and destroyed windows leave the screen.
  ShowWindow(window, SW_HIDE);
  EXPECT_FALSE(look(window).exists);
  ShowWindow(window, SW_SHOW);
  EXPECT_TRUE(look(window).exists);
  DestroyWindow(window);
  EXPECT_FALSE(look(window).exists);
}

// Whether the screen's focus is on WINDOW's screen window, waited for as long as a loaded
// machine takes.
bool screen_focus_on(HWND window) {
  for (int look = 0; look < 12000; ++look) {
    bool on = false;
    presenter_call([&] {
      QWindow *screen = presenter_window(window);
      on = screen && QGuiApplication::focusWindow() == screen;
    });
    if (on)
      return true;
    QTest::qSleep(10);
  }
  return false;
}

// Takes every message queued for the thread, as a loop would.
void take_all() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&m);
}

// WINDOW on the screen, drawn, and made active: it has the screen's focus.
void give_the_focus(HWND window) {
  ASSERT_NE(window, nullptr);
  paint_all();
  ASSERT_TRUE(look(window).exposed);
  SetActiveWindow(window);
  ASSERT_TRUE(screen_focus_on(window));
}

// A window the program makes active before it shows it (as a dialog is made) keeps the
// keys when the screen hands its focus to another window meanwhile (a window manager, as
// the window that had it goes): the screen cannot have chosen against a window it has not
// shown. Shown, it takes the screen's focus.
TEST(Presenter, AWindowMadeActiveBeforeItShowsKeepsTheKeys) {
  REQUIRE_DISPLAY();
  HWND handed = make_window("Handed the focus");
  ASSERT_NE(handed, nullptr);
  HWND had = make_window("Had the focus");
  ASSERT_NO_FATAL_FAILURE(give_the_focus(had));
  ASSERT_TRUE(look(handed).exposed);
  HWND later = CreateWindowExA(0, "OrxPresenterTest", "Shown later", WS_OVERLAPPED, 40, 50, 160, 90,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(later, nullptr);
  SetActiveWindow(later);
  ASSERT_EQ(GetActiveWindow(), later);
  presenter_call([&] { presenter_window(handed)->requestActivate(); });
  ASSERT_TRUE(screen_focus_on(handed));
  take_all();
  EXPECT_EQ(GetActiveWindow(), later);
  ShowWindow(later, SW_SHOW);
  paint_all();
  EXPECT_TRUE(screen_focus_on(later));
  take_all();
  EXPECT_EQ(GetActiveWindow(), later);
  DestroyWindow(later);
  DestroyWindow(had);
  DestroyWindow(handed);
}

// Whether a screen window showed WINDOW as its WM_SHOWWINDOW came: the screen
// is made to look then (a new title, the presenter's queue run through), as a
// busy presenter may, while the window is visible but not active yet.
bool onScreenAsItShows = false;
LRESULT CALLBACK looked_at_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SHOWWINDOW && wparam) {
    SetWindowTextA(window, "Shown with the keys");
    presenter_call([&] {
      QWindow *screen = presenter_window(window);
      onScreenAsItShows = screen && screen->isVisible();
    });
  }
  return halves_procedure(window, message, wparam, lparam);
}

// A window shown with the keys reaches the screen with them, whenever the
// screen looks at it: seen before it is active, it would be shown without the
// focus, which a window manager then never gives it.
TEST(Presenter, AWindowShownWithTheKeysReachesTheScreenWithThem) {
  REQUIRE_DISPLAY();
  WNDCLASSA wc{};
  wc.lpfnWndProc = looked_at_procedure;
  wc.lpszClassName = "OrxLookedAtTest";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND had = make_window("Had the focus");
  ASSERT_NO_FATAL_FAILURE(give_the_focus(had));
  HWND shown = CreateWindowExA(0, "OrxLookedAtTest", "Shown", WS_OVERLAPPED, 40, 50, 160, 90,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shown, nullptr);
  ShowWindow(shown, SW_SHOW);
  EXPECT_FALSE(onScreenAsItShows);
  EXPECT_EQ(GetActiveWindow(), shown);
  paint_all();
  EXPECT_TRUE(screen_focus_on(shown));
  take_all();
  EXPECT_EQ(GetActiveWindow(), shown);
  DestroyWindow(shown);
  DestroyWindow(had);
}

// Whether the display has a window manager: the runs named _openbox start
// one (run_under_xvfb.sh, ORX_WINDOW_MANAGER).
bool managed() {
  const char *manager = std::getenv("ORX_WINDOW_MANAGER");
  return manager && *manager;
}

struct PointerCase {
  QPoint at; // in the screen window
  Qt::CursorShape shape;
};

// Over the sizing border of a window the core frames the pointer shows the
// directions it sizes in; over the title bar and the client it is the arrow.
// Under a window manager its own border sizes the window: the window's frame
// is left out of the screen window, all client, the arrow all over.
TEST(Presenter, SizingBordersShapeThePointer) {
  REQUIRE_DISPLAY();
  DestroyWindow(make_window("Shape test")); // registers the class
  HWND window = CreateWindowExA(0, "OrxPresenterTest", "Sized", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                40, 50, 200, 120, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  paint_all();
  const Seen seen = look(window);
  ASSERT_TRUE(seen.exists);
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  std::vector<PointerCase> cases;
  if (managed()) {
    EXPECT_EQ(seen.size, QSize(client.right, client.bottom));
    const int right = client.right - 2, bottom = client.bottom - 2;
    cases = {{{1, 1}, Qt::ArrowCursor},         {{right, bottom}, Qt::ArrowCursor},
             {{1, bottom}, Qt::ArrowCursor},    {{right, 1}, Qt::ArrowCursor},
             {{right / 2, 1}, Qt::ArrowCursor}, {{right / 2, bottom / 2}, Qt::ArrowCursor}};
  } else {
    EXPECT_EQ(seen.size, QSize(200, 120));
    cases = {
        {{1, 60}, Qt::SizeHorCursor},    {{198, 60}, Qt::SizeHorCursor},
        {{100, 1}, Qt::SizeVerCursor},   {{100, 118}, Qt::SizeVerCursor},
        {{1, 1}, Qt::SizeFDiagCursor},   {{198, 118}, Qt::SizeFDiagCursor},
        {{198, 1}, Qt::SizeBDiagCursor}, {{1, 118}, Qt::SizeBDiagCursor},
        {{100, 10}, Qt::ArrowCursor},    {{100, 60}, Qt::ArrowCursor},
    };
  }
  for (const PointerCase &c : cases) {
    Qt::CursorShape shape = Qt::BlankCursor;
    presenter_call([&] {
      QWindow *screen = presenter_window(window);
      QTest::mouseMove(screen, c.at);
      shape = screen->cursor().shape();
    });
    EXPECT_EQ(shape, c.shape) << c.at.x() << "," << c.at.y();
  }
  DestroyWindow(window);
}

namespace {

// On the presenter's thread: the window screen window WINDOW is transient for
// to the X server (its WM_TRANSIENT_FOR), 0 for none.
WId transient_for_on_x(const QWindow &window) {
  auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11)
    return 0;
  xcb_connection_t *connection = x11->connection();
  xcb_get_property_reply_t *reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()),
                       XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  WId found = 0;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
    found = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
  std::free(reply);
  return found;
}

// What the screen shows of owned window WINDOW's owner, against what it
// should: the screen window of OWNER, or none for null.
struct Ownership {
  bool shown = false;
  bool transientParent = false;
  bool onX = false;
  bool dialog = false;
};

Ownership ownership(HWND window, HWND owner) {
  Ownership seen;
  presenter_call([&] {
    QWindow *screen = presenter_window(window);
    if (!screen)
      return;
    seen.shown = true;
    QWindow *expected = owner ? presenter_window(owner) : nullptr;
    seen.transientParent = screen->transientParent() == expected;
    const WId onX = transient_for_on_x(*screen);
    seen.onX = expected ? onX == expected->winId() : onX == 0;
    seen.dialog = screen->type() == (expected ? Qt::Dialog : Qt::Window);
  });
  return seen;
}

// Holds the presenter's thread from its making until release(): what the
// window core tells it meanwhile waits in its queue, as on a busy machine.
class PresenterHeld {
public:
  PresenterHeld() {
    std::promise<void> holding;
    auto held = holding.get_future();
    QMetaObject::invokeMethod(
        qGuiApp,
        [&holding, go = go_.get_future().share()] {
          holding.set_value();
          go.wait();
        },
        Qt::QueuedConnection);
    held.wait();
  }
  ~PresenterHeld() { release(); }
  void release() {
    if (!released_)
      go_.set_value();
    released_ = true;
  }

private:
  std::promise<void> go_;
  bool released_ = false;
};

enum class Change {
  // The owner changes while the owned window is shown.
  WhileShown,
  // The window is hidden, its owner changed and shown again before the
  // presenter hears of the hiding.
  HiddenAndShownAtOnce,
  // The window is hidden, its screen window gone, then its owner changed
  // and the window shown again.
  WhileHidden,
};

struct OwnerCase {
  const char *name;
  Change change;
  // To the second window, or to none.
  bool toNone;
};

} // namespace

// An owned window's screen window is transient for its owner's; when the
// owner changes (GWLP_HWNDPARENT), it follows: transient for the new owner's
// screen window, on the X server too, a dialog as one made for that owner
// would be, or a plain window again for none.
TEST(Presenter, OwnedWindowFollowsANewOwner) {
  REQUIRE_DISPLAY();
  DestroyWindow(make_window("Owner test")); // registers the class
  const OwnerCase cases[] = {
      {"while shown", Change::WhileShown, false},
      {"while shown, to none", Change::WhileShown, true},
      {"hidden and shown at once", Change::HiddenAndShownAtOnce, false},
      {"hidden and shown at once, to none", Change::HiddenAndShownAtOnce, true},
      {"while hidden", Change::WhileHidden, false},
  };
  for (const OwnerCase &c : cases) {
    SCOPED_TRACE(c.name);
    HWND first = make_window("First owner");
    HWND second = make_window("Second owner");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    HWND owned = CreateWindowExA(0, "OrxPresenterTest", "Owned", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                 60, 70, 120, 60, first, nullptr, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    paint_all();
    Ownership seen = ownership(owned, first);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.transientParent);
    EXPECT_TRUE(seen.onX);
    EXPECT_TRUE(seen.dialog);

    HWND next = c.toNone ? nullptr : second;
    const auto change = [&] {
      EXPECT_EQ(SetWindowLongPtrA(owned, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(next)),
                reinterpret_cast<LONG_PTR>(first));
    };
    switch (c.change) {
    case Change::WhileShown:
      change();
      break;
    case Change::HiddenAndShownAtOnce: {
      PresenterHeld held;
      ShowWindow(owned, SW_HIDE);
      change();
      ShowWindow(owned, SW_SHOW);
      break;
    }
    case Change::WhileHidden:
      ShowWindow(owned, SW_HIDE);
      ASSERT_FALSE(ownership(owned, first).shown);
      change();
      ShowWindow(owned, SW_SHOW);
      break;
    }
    paint_all();
    seen = ownership(owned, next);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.transientParent);
    EXPECT_TRUE(seen.onX);
    EXPECT_TRUE(seen.dialog);
    DestroyWindow(owned);
    DestroyWindow(second);
    DestroyWindow(first);
  }
}
