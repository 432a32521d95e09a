// Shared state of the window core: classes, windows and the per-thread
// message queues. One process-wide mutex guards all of it; window
// procedures are always called with it released.
#pragma once

#include "win32/window.h"
#include "win32/window_hooks.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace win32::window {

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HBRUSH background = nullptr;
  // The class menu (lpszMenuName): a resource number, or a name.
  uintptr_t menuId = 0;
  std::string menuName;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC procedure = nullptr;
  HWND parent = nullptr;
  DWORD thread = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  std::vector<unsigned char> extra;
  bool destroying = false;
  bool messageOnly = false; // made with HWND_MESSAGE: no broadcasts
  HWND owner = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  RECT rect{}; // in the parent's client coordinates (the screen's at top level)
  bool visible = false;
  // Top level, shown with the keys and not active yet: the screen waits.
  bool showingActive = false;
  bool enabled = true;
  DWORD helpId = 0;
  HWND lastFocus = nullptr; // top level: the window within it that last had the focus
  uint64_t serial = 0;      // creation order
  RECT invalid{};           // bounding rectangle of the invalid area, client coordinates
  bool erase = false;
  // Placement: the show state and, while it is not SW_SHOWNORMAL, the
  // rectangle the window gets back.
  UINT showState = SW_SHOWNORMAL;
  bool restoreToMaximized = false;
  RECT normalRect{};
  POINT minPosition{-1, -1};
  POINT maxPosition{-1, -1};
  bool menuBar = false; // SetMenu gave it a menu
};

inline bool rect_empty(const RECT &r) { return r.left >= r.right || r.top >= r.bottom; }

struct MessageQueue;

// A message sent from another thread, waiting for the owner to take it.
struct SentMessage {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  LRESULT result = 0;
  bool done = false;
  std::weak_ptr<MessageQueue> sender;
};

struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  uint64_t due = 0;
  TIMERPROC procedure = nullptr;
};

struct MessageQueue {
  DWORD thread = 0;
  bool alive = true;
  std::deque<MSG> posted;
  std::deque<MSG> input; // mouse and keys: taken after posted messages
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  std::condition_variable changed;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  // The open menu window, which takes the keys.
  HWND menu = nullptr;
  // The last button press, for double clicks.
  UINT lastButton = 0;
  HWND lastClickWindow = nullptr;
  POINT lastClickPoint{};
  uint64_t lastClickTime = 0;
  bool lastWasDouble = false;
};

struct State {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
  std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> queues;
  std::vector<std::shared_ptr<WindowClass>> classes;
  uint64_t nextSerial = 1;
  std::shared_ptr<Window> desktop;
};

State &state();
DWORD current_thread_id();

// The caller's queue, made on first use. Takes the mutex itself.
std::shared_ptr<MessageQueue> current_queue();
// Under the mutex: the queue of THREAD, or null.
std::shared_ptr<MessageQueue> queue_of_locked(DWORD thread);
// Under the mutex: the window, or null (ERROR_INVALID_WINDOW_HANDLE set).
std::shared_ptr<Window> find_window_locked(HWND handle);
// Under the mutex: posts to WINDOW of this process; false with
// ERROR_INVALID_WINDOW_HANDLE when it or its thread's queue is gone. The
// window's thread cannot take the message before the mutex is released.
bool post_here_locked(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Under the mutex: ends the pending sends to WINDOW (all when null) of
// QUEUE with result 0 and wakes their senders.
void fail_sent_locked(MessageQueue &queue, HWND window);
void complete_sent_locked(SentMessage &message, LRESULT result);

std::shared_ptr<WindowClass> find_class(LPCSTR name);

// Atoms shared by class names and registered messages (0xC000 and up).
// Under the mutex.
ATOM add_atom_locked(const char *name);
ATOM find_atom_locked(const char *name);

// Timers, under the mutex.
uint64_t now_ms();
// The first due timer that passes the filter, as WM_TIMER; REMOVE restarts it.
bool take_timer_locked(MessageQueue &queue, HWND filter, UINT first, UINT last, bool remove,
                       MSG *message);
// The earliest due time of QUEUE's timers, or UINT64_MAX.
uint64_t next_due_locked(const MessageQueue &queue);
void drop_timers_locked(MessageQueue &queue, HWND window);
bool timer_exists_locked(const MessageQueue &queue, HWND window, UINT_PTR id, TIMERPROC proc);
// Makes waiting queues re-check their timers when the driven clock moves.
void watch_clock();

// The first window of QUEUE's thread that needs painting and passes the
// filter, as WM_PAINT (under the mutex).
bool take_paint_locked(MessageQueue &queue, HWND filter, UINT first, UINT last, MSG *message);

// Message filters of GetMessageA and PeekMessageA.
bool passes_filter(const MSG &message, HWND filter, UINT first, UINT last);

// A new window handle: small, even, and unique among the processes of the
// named-object namespace.
HWND new_window_handle();

// Under the mutex: the top-level ancestor (WINDOW itself at top level).
std::shared_ptr<Window> top_level_locked(std::shared_ptr<Window> window);
// Under the mutex: whether a key aimed at AIMED stays there while the keys
// are at KEYS: AIMED's top-level window still takes input and KEYS lies in
// a top-level window that owns it (the window a box stands over).
bool keys_elsewhere_locked(HWND aimed, HWND keys);
// Under the mutex: whether AIMED and KEYS lie in different top-level windows
// (or AIMED is gone).
bool crosses_top_level_locked(HWND aimed, HWND keys);
// Under the mutex: the window's client origin on the screen.
POINT client_origin_locked(const Window &window);
// Under the mutex: whether the core draws a non-client area round the
// window's client, and its look.
bool frame_look_locked(const Window &window, ORX_FRAME_LOOK &look);
// Under the mutex: the thickness of the non-client area on each side (all 0
// without one).
RECT frame_insets_locked(const Window &window);
// The non-client insets of a frame that looks so, with a menu bar or not.
RECT insets_of(const ORX_FRAME_LOOK &look, bool menu);
// The part of WINDOW's non-client area under the screen point P (HTCLIENT
// inside the client, HTNOWHERE outside the window).
UINT frame_hit(HWND window, POINT p);
UINT frame_hit_locked(const Window &window, POINT p);
// Whether the window has a non-client area.
bool has_frame(HWND window);
// DefWindowProcA's SC_MOVE and SC_SIZE (COMMAND, the screen point WHERE the
// press was): the window follows the pointer until the button comes up.
void track_move_size(HWND window, WPARAM command, LPARAM where);
// SC_MAXIMIZE and SC_RESTORE: the window fills the screen, or gets its
// rectangle from before back.
void maximize_window(HWND window);
void restore_window(HWND window);
// Under the mutex: visible with every ancestor.
bool visible_locked(const Window &window);
// Under the mutex: enabled with every ancestor.
bool enabled_chain_locked(std::shared_ptr<Window> window);
// Under the mutex: the window within the top-level window TOP that takes its
// keys: the one that last had the focus there, while it can; else TOP.
std::shared_ptr<Window> keys_within_locked(const std::shared_ptr<Window> &top);
// Under the mutex: the children of PARENT in creation order.
std::vector<std::shared_ptr<Window>> children_locked(HWND parent);
// Calls the window's procedure (the lock not held); 0 when it is gone.
LRESULT send_now(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Clears focus, activation and capture that name WINDOW (under the mutex).
void forget_window_locked(HWND window);
// Under the mutex, before WINDOW is hidden or destroyed: its owner when
// WINDOW is the calling thread's active window and the owner can be active
// (shown, enabled, not going), which Windows then activates; else null.
HWND owner_taking_activation_locked(HWND window);
// The queued input that asks the thread to activate the window's top-level
// window (ORX_INPUT_ACTIVATE), wParam the thread's active window when it
// came; never handed to the program.
constexpr UINT kActivateInput = 0x03FD;
// The queued input that places a window where the window manager put its
// screen window (OrxScreenPlaced): the top left in lParam, the size in
// wParam, each as two 32-bit halves. Never handed to the program.
constexpr UINT kPlaceInput = 0x03FC;
// Whether MESSAGE is one of the screen's inputs the queue carries out itself.
inline bool screen_input(UINT message) {
  return message == kActivateInput || message == kPlaceInput;
}
// On the window's thread, the lock not held: activates WINDOW's top-level
// window as the user does, by a press of BUTTON_MESSAGE (0: the screen's
// focus) on WINDOW. Answers whether the press is dropped.
bool activate_by_user(HWND window, UINT button_message);
// Default handling of WM_KEYDOWN F1: WM_HELP for the window.
void send_help(HWND window);
// Follows the key and button state of a message taken from the queue.
void note_input(const MSG &message);
// The key (and whether with shift) that types CHARACTER on a US layout.
bool key_of_character(char character, UINT &key, bool &shift);
// The current metric (under no lock).
int metric(int index);

// The drawing library's hooks (no lock held).
LRESULT erase_background(HWND window, WPARAM dc);
void notify_changed(HWND window);
// Asks the display's window manager to minimise WINDOW's screen window.
void minimize_on_screen(HWND window);
// Paints the window's non-client area again (none: nothing).
void paint_frame(HWND window);
// DefWindowProcA's WM_PAINT: the update area erased and validated.
void default_paint(HWND window);
// The position of the item of WINDOW's menu bar whose place holds P (client
// coordinates), or -1.
int menu_bar_item_at(HWND window, POINT p);
// The position of the item of BAR whose mnemonic is KEY, or -1.
int menu_mnemonic(HMENU bar, char key);
// The drawing library's menu windows: their size and painting (false
// without the library).
SIZE measure_menu(HMENU menu);
bool paint_menu(HWND window, HMENU menu, int highlighted);
// Whether a display shows the windows (the presenter runs).
bool screen_present();
// The display's clipboard text: handed over (false without a display), and
// read (none without a display; empty when the display holds no text).
bool put_screen_text(const char *text);
std::optional<std::string> screen_text();
// Loads the drawing library when a library that draws asked for it and it
// has not installed its hooks yet.
void ensure_drawing();
// Loads the drawing library beside this one (once); none in the i386 tree.
void load_drawing_library();
// The shown window of a message box on the display, or null.
HWND screen_message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The display's bell, where a display shows the windows.
void ring_bell();
// Takes the invalid area for BeginPaint: the rectangle and whether it asks
// for an erase; validates the window. FALSE when the window does not exist.
bool take_paint_area(HWND window, RECT *area, bool *erase);

// The namespace's table of windows of every process (window_published.cpp).
void publish_window(HWND window, HWND parent, DWORD thread, const std::string &cls);
void unpublish_window(HWND window);
DWORD published_thread_process(HWND window, LPDWORD process_id);

inline uintptr_t key(HWND handle) { return reinterpret_cast<uintptr_t>(handle); }

} // namespace win32::window
