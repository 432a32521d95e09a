/*
 * Implements a frame window that draws and hit-tests its title bar, border and menu bar inside its
 * own client area, and divides the rest among extensions and one client window. The style bits in
 * style_ decide which decorations exist; clientRectFor turns them into geometry and arrange places
 * the windows. Messages reach handleDefault, where title bar buttons, the system menu and close()
 * all end in the same system command. Modal running, the system menu's disabled items, the frame
 * handler's dispatch and pointer watching are here too.
 */
#include "iframe.hpp"

#include "frame_paint.hpp"
#include "icontrol.hpp"
#include "idll.hpp"
#include "ierrinfo.hpp"
#include "iframe_handler.hpp"
#include "isysmenu.hpp"
#include "iwindow_procedure.hpp"

#include <windows.h>

#include <algorithm>
#include <mutex>

namespace {

// Window style bits of the frame's window, for the core's dump and clients.
constexpr DWORD wsBorder = 0x00800000;
constexpr DWORD wsDialogFrame = 0x00400000;
constexpr DWORD wsSystemMenu = 0x00080000;
constexpr DWORD wsThickFrame = 0x00040000;
constexpr DWORD wsMinimizeBox = 0x00020000;
constexpr DWORD wsMaximizeBox = 0x00010000;
constexpr LONG wsExTopmost = 0x00000008;
constexpr UINT wmSysCommand = 0x0112;

// The width of a minimised frame.
constexpr long iconicWidth = 160;

const char *frameClass() {
  // Registers the class a single time, even when several threads create their first frame at once.
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASSA frame{};
    frame.lpfnWndProc = classlib::window_procedure;
    frame.lpszClassName = "OrxFrameWindow";
    // The frame draws its title bar, border and menu bar in its client; a
    // double click on its title bar maximises or restores it.
    frame.style = ORX_CS_OWNFRAME | CS_DBLCLKS;
    RegisterClassA(&frame);
  });
  return "OrxFrameWindow";
}

// Translates the frame's own style flags into window style bits. WS_CAPTION includes the border
// bits, so a frame with just a title bar has them as well; look() and clientRectFor therefore go
// by style_ and not by the window's bits.
DWORD window_style(unsigned long style) {
  DWORD ws = 0;
  if (style & IFrameWindow::titleBar)
    ws |= WS_CAPTION;
  if (style & IFrameWindow::systemMenu)
    ws |= wsSystemMenu;
  if (style & IFrameWindow::minimizeButton)
    ws |= wsMinimizeBox;
  if (style & IFrameWindow::maximizeButton)
    ws |= wsMaximizeBox;
  if (style & IFrameWindow::sizingBorder)
    ws |= wsThickFrame;
  if (style & IFrameWindow::dialogBorder)
    ws |= wsDialogFrame;
  if (style & IFrameWindow::border)
    ws |= wsBorder;
  return ws;
}

IRectangle rect_of(const RECT &r) {
  return IRectangle(IPoint(r.left, r.top), IPoint(r.right, r.bottom));
}

} // namespace

IFrameWindow::IFrameWindow(const ISize &size) : pointer_(ISystemPointerHandle::arrow) {
  create(0, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(size.width(), size.height())),
         defaultStyle, "");
}

IFrameWindow::IFrameWindow(unsigned long id, IWindow *parent, IWindow *owner,
                           const IRectangle &rectangle, unsigned long style, const char *title)
    : pointer_(ISystemPointerHandle::arrow) {
  create(id, parent, owner, rectangle, style, title);
}

IFrameWindow::IFrameWindow(unsigned long id, const IDynamicLinkLibrary &resources, IWindow *parent,
                           IWindow *owner, const IRectangle &rectangle, unsigned long style,
                           const char *title)
    : IFrameWindow(id, parent, owner, rectangle, style, title) {
  // The icon is looked up under the frame's own id.
  icon_ = resources.loadIcon(id);
}

void IFrameWindow::create(unsigned long id, IWindow *parent, IWindow *owner,
                          const IRectangle &rectangle, unsigned long style, const char *title) {
  id_ = id;
  style_ = style;
  // The desktop as parent counts as none, which makes the frame a top-level window.
  HWND parentHandle = parent && parent != desktopWindow() ? parent->handle() : nullptr;
  DWORD ws = window_style(style);
  if (parentHandle)
    ws |= WS_CHILD;
  const ISize extent = rectangle.size();
  // For a child window the menu argument carries its id. A top-level frame passes its owner in the
  // parent's place and no menu.
  HWND handle = CreateWindowExA(
      (style & alwaysOnTop) ? wsExTopmost : 0, frameClass(), title ? title : "", ws,
      static_cast<int>(rectangle.minPoint().x()), static_cast<int>(rectangle.minPoint().y()),
      static_cast<int>(extent.width()), static_cast<int>(extent.height()),
      parentHandle ? parentHandle : (owner ? owner->handle() : nullptr),
      parentHandle ? reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)) : nullptr, nullptr,
      nullptr);
  if (!handle)
    ITHROW(IInvalidRequest("The frame window cannot be created."));
  attach(handle);
  size_ = extent;
  origin_ = rectangle.minPoint();
  // Shown last, because showing sends messages whose handling relies on the attached handle and
  // the size.
  if (style & visible)
    show();
}

IFrameWindow::~IFrameWindow() {
  // Closing the frame may already have destroyed the window.
  if (handle_ != nullptr && IsWindow(handle_))
    DestroyWindow(handle_);
}

IFrameWindow &IFrameWindow::setTitle(const char *title) {
  SetWindowTextA(handle_, title ? title : "");
  // The frame paints its title itself, so a new one needs a repaint.
  InvalidateRect(handle_, nullptr, TRUE);
  return *this;
}

std::string IFrameWindow::title() const { return classlib::window_text(handle_); }

IFrameWindow &IFrameWindow::setIcon(const IPointerHandle &icon) {
  icon_ = icon;
  return *this;
}

IFrameWindow &IFrameWindow::setIcon(unsigned long id, const IDynamicLinkLibrary &resources) {
  // Clears an older error, so that a code found after the load belongs to the load. If loading
  // fails without setting one, the not-found error is thrown instead.
  SetLastError(0);
  const IPointerHandle icon = resources.loadIcon(id);
  if (icon == IPointerHandle())
    ITHROWSYSTEMERROR(GetLastError() != 0 ? GetLastError() : ERROR_RESOURCE_NAME_NOT_FOUND,
                      "LoadIcon");
  return setIcon(icon);
}

IFrameWindow &IFrameWindow::setMousePointer(const IPointerHandle &pointer) {
  pointer_ = pointer;
  return *this;
}

// Falls back to the remembered origin and size when the window's rectangle can't be read.
IRectangle IFrameWindow::currentRect() const {
  RECT r{};
  if (!classlib::rect_in_parent(handle_, r))
    return IRectangle(origin_, IPoint(origin_.x() + size_.width(), origin_.y() + size_.height()));
  return rect_of(r);
}

// The move comes first because layout reads the frame's current size.
void IFrameWindow::setRect(const IRectangle &rectangle) {
  IWindow::moveSizeTo(rectangle);
  layout();
}

ISize IFrameWindow::size() const { return currentRect().size(); }

IRectangle IFrameWindow::rect() const { return currentRect(); }

IWindow &IFrameWindow::moveSizeTo(const IRectangle &rectangle) {
  setRect(rectangle);
  return *this;
}

IFrameWindow &IFrameWindow::setClient(IWindow *client) {
  client_ = client;
  // Kept beside the pointer so that live() can notice a destroyed client without touching the
  // object.
  clientHandle_ = client ? client->handle() : nullptr;
  layout();
  return *this;
}

IFrameWindow &IFrameWindow::addExtension(IWindow *extension, Location location, long thickness) {
  IASSERTPARM(extension != nullptr);
  // An extension added again moves to the end of the list, and so takes its strip after the
  // others. A negative thickness counts as 0.
  removeExtension(extension);
  extensions_.push_back(
      Extension{extension, extension->handle(), location, std::max(0L, thickness)});
  layout();
  return *this;
}

IFrameWindow &IFrameWindow::removeExtension(IWindow *extension) {
  // Compares pointers without using the object, so an extension that is already destroyed can
  // still be removed.
  std::erase_if(extensions_, [extension](const Extension &e) { return e.window == extension; });
  layout();
  return *this;
}

IFrameWindow &IFrameWindow::setExtensionSize(IWindow *extension, long thickness) {
  for (Extension &each : extensions_)
    if (each.window == extension)
      each.thickness = std::max(0L, thickness);
  layout();
  return *this;
}

IFrameWindow &IFrameWindow::layOutExtensions() {
  layout();
  return *this;
}

classlib::frame::Look IFrameWindow::look() const {
  classlib::frame::Look look;
  look.caption = (style_ & titleBar) != 0;
  look.framed = (style_ & (sizingBorder | dialogBorder | border)) != 0;
  look.sizing = (style_ & sizingBorder) != 0;
  look.systemMenu = (style_ & systemMenu) != 0;
  look.minimize = (style_ & minimizeButton) != 0;
  look.maximize = (style_ & maximizeButton) != 0;
  return look;
}

// Takes the decorations off a frame rectangle. With a border of 3, a caption of 20 and no menu
// bar, a frame from (0,0) to (200,100) leaves (3,23) to (197,97). A frame smaller than its
// decorations gives crossed edges, which arrange corrects.
IRectangle IFrameWindow::clientRectFor(const IRectangle &frame) const {
  const long caption = (style_ & titleBar) ? GetSystemMetrics(SM_CYCAPTION) : 0;
  // A menu bar lies below the title bar.
  const long menu = handle_ && GetMenu(handle_) ? GetSystemMetrics(SM_CYMENU) : 0;
  const bool framed = (style_ & (sizingBorder | dialogBorder | border)) != 0;
  const long bx = framed ? GetSystemMetrics(SM_CXDLGFRAME) : 0;
  const long by = framed ? GetSystemMetrics(SM_CYDLGFRAME) : 0;
  return IRectangle(IPoint(frame.minPoint().x() + bx, frame.minPoint().y() + by + caption + menu),
                    IPoint(frame.maxPoint().x() - bx, frame.maxPoint().y() - by));
}

// The inverse of clientRectFor. An empty rectangle sent through it yields the bare offsets, in the
// example there (3,23) and (-3,-3); subtracting them turns (3,23)-(197,97) back into
// (0,0)-(200,100).
IRectangle IFrameWindow::frameRectFor(const IRectangle &client) const {
  // The decorations are the difference between a frame and its client area.
  const IRectangle none = clientRectFor(IRectangle());
  return IRectangle(IPoint(client.minPoint().x() - none.minPoint().x(),
                           client.minPoint().y() - none.minPoint().y()),
                    IPoint(client.maxPoint().x() - none.maxPoint().x(),
                           client.maxPoint().y() - none.maxPoint().y()));
}

IRectangle IFrameWindow::clientRect() const { return arrange(false); }

// Works out the strips of the extensions and returns what is left for the client; windows are
// moved only when PLACE is set. The order of the list matters: with a height of 100, an extension
// of 20 above and then one on the left, the left strip starts at 20 and is 80 high.
IRectangle IFrameWindow::arrange(bool place) const {
  const ISize extent = size();
  const IRectangle area =
      clientRectFor(IRectangle(IPoint(0, 0), IPoint(extent.width(), extent.height())));
  long left = area.minPoint().x(), top = area.minPoint().y();
  // A frame smaller than its decorations gets an empty area here instead of a negative one.
  long right = std::max(left, area.maxPoint().x()), bottom = std::max(top, area.maxPoint().y());
  // Each extension takes its strip from what the earlier ones left.
  for (const Extension &e : extensions_) {
    // A destroyed extension takes up no room.
    if (!live(e.window, e.handle))
      continue;
    IRectangle strip;
    switch (e.location) {
    case aboveClient: {
      // Each case limits the strip to the space that remains, so a thickness that is too large
      // uses it up and later strips become empty.
      const long edge = std::min(bottom, top + e.thickness);
      strip = IRectangle(IPoint(left, top), IPoint(right, edge));
      top = edge;
      break;
    }
    case belowClient: {
      const long edge = std::max(top, bottom - e.thickness);
      strip = IRectangle(IPoint(left, edge), IPoint(right, bottom));
      bottom = edge;
      break;
    }
    case leftOfClient: {
      const long edge = std::min(right, left + e.thickness);
      strip = IRectangle(IPoint(left, top), IPoint(edge, bottom));
      left = edge;
      break;
    }
    case rightOfClient: {
      const long edge = std::max(left, right - e.thickness);
      strip = IRectangle(IPoint(edge, top), IPoint(right, bottom));
      right = edge;
      break;
    }
    }
    if (place)
      e.window->moveSizeTo(strip);
  }
  return IRectangle(IPoint(left, top), IPoint(right, bottom));
}

// A client or extension destroyed before the frame (a member destroyed
// before the menu bar that lays the frame out again) is left alone.
bool IFrameWindow::live(const IWindow *window, HWND__ *handle) {
  // The pointer is compared and never dereferenced, so it may refer to an object that is gone.
  return window && IWindow::windowWithHandle(handle) == window;
}

void IFrameWindow::layout() {
  const IRectangle area = arrange(true);
  if (live(client_, clientHandle_))
    client_->moveSizeTo(area);
}

// Reads the placement before changing it, so that the normal rectangle held by the system
// survives; restoreRect reads it later. RESTORETOMAXIMIZED makes the system remember that a
// minimised frame was maximised.
void IFrameWindow::place(unsigned show, bool restoreToMaximized) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(handle_, &placement);
  placement.showCmd = show;
  placement.flags = restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
  SetWindowPlacement(handle_, &placement);
  if (show == SW_SHOWMINIMIZED) {
    // The caption bar alone stays.
    const IRectangle bar = frameRectFor(IRectangle());
    const IRectangle now = currentRect();
    setRect(IRectangle(now.minPoint(), IPoint(now.minPoint().x() + iconicWidth,
                                              now.minPoint().y() + bar.size().height())));
    return;
  }
  layout();
}

IFrameWindow &IFrameWindow::minimize() {
  // isMaximized is read before the change, so that restore can return to the maximised state.
  if (!isMinimized())
    place(SW_SHOWMINIMIZED, isMaximized());
  return *this;
}

IFrameWindow &IFrameWindow::maximize() {
  if (!isMaximized())
    place(SW_SHOWMAXIMIZED, false);
  return *this;
}

IFrameWindow &IFrameWindow::restore() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(handle_, &placement);
  // A frame minimised while maximised goes back to maximised first; a second restore then makes it
  // normal. A normal frame is left as it is.
  if (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED))
    place(SW_SHOWMAXIMIZED, false);
  else if (placement.showCmd != SW_SHOWNORMAL)
    place(SW_SHOWNORMAL, false);
  return *this;
}

bool IFrameWindow::isMinimized() const { return IsIconic(handle_); }

bool IFrameWindow::isMaximized() const { return IsZoomed(handle_); }

IRectangle IFrameWindow::restoreRect() const {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(handle_, &placement))
    return currentRect();
  return rect_of(placement.rcNormalPosition);
}

IFrameWindow &IFrameWindow::setAlwaysOnTop(bool onTop) {
  LONG ex = GetWindowLongA(handle_, GWL_EXSTYLE);
  SetWindowLongA(handle_, GWL_EXSTYLE, onTop ? (ex | wsExTopmost) : (ex & ~wsExTopmost));
  // The state is held twice: isAlwaysOnTop reads the window's bit, while showModally passes style_
  // on. Both have to change together.
  style_ = onTop ? (style_ | alwaysOnTop) : (style_ & ~static_cast<unsigned long>(alwaysOnTop));
  return *this;
}

bool IFrameWindow::isAlwaysOnTop() const {
  return (GetWindowLongA(handle_, GWL_EXSTYLE) & wsExTopmost) != 0;
}

// Goes through the system command, so a disabled Close item stops it and handlers can refuse. A
// hidden window counts as closed too, since a modal frame is dismissed and not destroyed.
bool IFrameWindow::close() {
  SendMessageA(handle_, wmSysCommand, ISystemMenu::idClose, 0);
  return !IsWindow(handle_) || !IsWindowVisible(handle_);
}

void IFrameWindow::focusFirstControl() {
  // A control the program gave the focus keeps it.
  if (HWND focus = GetFocus(); focus != nullptr && focus != handle_ && IsChild(handle_, focus))
    return;
  if (IControl *first = IControl::firstTabStop(*this)) {
    first->setFocus();
    // A field that opens with the focus has its text selected, as when Tab
    // reaches it: typing replaces it. A caret the program placed stays.
    if (auto *field = dynamic_cast<IEntryField *>(first);
        field && !field->isReadOnly() && !field->hasSelectedText() &&
        field->cursorPosition() == 0)
      field->selectAll();
  } else
    setFocus();
}

int IFrameWindow::showModally() {
  // Set before the frame is shown: from here on a dismissal ends the modal loop, and a close
  // doesn't destroy the window.
  modal_ = true;
  show();
  focusFirstControl();
  // A local copy, because info holds pointers into it for as long as the loop runs.
  const std::string caption = title();
  ORX_MODAL_INFO info{};
  info.kind = ORX_MODAL_DIALOG;
  info.window = handle_;
  info.owner = GetWindow(handle_, GW_OWNER);
  info.style = static_cast<UINT>(style_);
  info.text = caption.c_str();
  info.caption = caption.c_str();
  const int result = OrxRunModalLoop(&info, closedResult);
  modal_ = false;
  // The window may have been destroyed while the loop ran.
  if (IsWindow(handle_))
    hide();
  return result;
}

// Ends the modal loop with RESULT; outside a loop the frame is merely hidden and the result is
// dropped. The window survives in both cases and can be shown again.
IFrameWindow &IFrameWindow::dismiss(int result) {
  if (modal_)
    OrxEndModal(handle_, result);
  else
    hide();
  return *this;
}

// Returns false without opening anything for a missing menu bar, a position out of range or a
// disabled item.
bool IFrameWindow::openMenuBarItem(int position, bool fromKeyboard) {
  HMENU bar = GetMenu(handle_);
  if (!bar || position < 0 || position >= GetMenuItemCount(bar))
    return false;
  const UINT state = GetMenuState(bar, static_cast<UINT>(position), MF_BYPOSITION);
  if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED)))
    return false;
  // The pull-downs open below their items.
  const auto d = classlib::frame::decorations(look(), size().width(), true);
  const auto items = classlib::frame::menu_bar_items(bar, d.menuBar);
  // The frame draws the menu bar itself, so the item rectangles have to be handed over before the
  // pull-down opens.
  OrxSetMenuBarPlaces(handle_, items.data(), static_cast<int>(items.size()));
  return OrxOpenMenuBarItemFrom(handle_, position, fromKeyboard ? TRUE : FALSE) != FALSE;
}

bool IFrameWindow::menuKey(HWND window, unsigned message, unsigned long key, long flags) {
  if (message != WM_SYSKEYDOWN)
    return false;
  // F10 opens the first pull-down; Alt with a mnemonic opens its own.
  const bool alt = (flags & (1L << 29)) != 0;
  const bool letter = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
  if (key != VK_F10 && !(alt && letter))
    return false;
  HWND top = window;
  // Climbs from the window that got the key to the first one that isn't a child; the menu bar is
  // looked for there.
  while (top && (GetWindowLongA(top, GWL_STYLE) & WS_CHILD) && GetParent(top))
    top = GetParent(top);
  auto *frame = dynamic_cast<IFrameWindow *>(IWindow::windowWithHandle(top));
  HMENU bar = top ? GetMenu(top) : nullptr;
  if (!frame || !bar)
    return false;
  // A negative position means that no item has this mnemonic, and the key is then left to others.
  // F10 takes item 0.
  const int position =
      key == VK_F10 ? 0 : classlib::frame::mnemonic_item(bar, static_cast<char>(key));
  return position >= 0 && frame->openMenuBarItem(position, true);
}

void IFrameWindow::openSystemMenu() {
  const classlib::frame::Look shown = look();
  const long width = size().width();
  const bool menu = GetMenu(handle_) != nullptr;
  const auto command = [this](unsigned long id) { SendMessageA(handle_, wmSysCommand, id, 0); };
  // The system menu's items, each disabled when the frame refuses it or has
  // no use for it now.
  HMENU menuOfItems = CreatePopupMenu();
  if (!menuOfItems)
    return;
  const bool changed = isMaximized() || isMinimized();
  const struct {
    unsigned long id;
    const char *text;
    bool usable;
  } items[] = {
      {ISystemMenu::idRestore, "&Restore", changed},
      // Minimise as the minimise button: nothing brings a minimised frame
      // back on a display without a window manager.
      {ISystemMenu::idMinimize, "Mi&nimize", false},
      {ISystemMenu::idMaximize, "Ma&ximize", shown.maximize && !isMaximized()},
      {ISystemMenu::idClose, "&Close", true},
  };
  for (const auto &item : items) {
    if (item.id == ISystemMenu::idClose)
      AppendMenuA(menuOfItems, MF_SEPARATOR, 0, nullptr);
    const bool usable = item.usable && !disabledSystemItems_.count(item.id);
    AppendMenuA(menuOfItems, MF_STRING | (usable ? 0 : MF_GRAYED), item.id, item.text);
  }
  const auto d = classlib::frame::decorations(shown, width, menu);
  // The menu opens at the lower left corner of the title bar; TrackPopupMenu wants screen
  // coordinates.
  POINT below{d.caption.left, d.caption.bottom};
  ClientToScreen(handle_, &below);
  // With TPM_RETURNCMD the choice is returned and not sent as a message; 0 means that nothing was
  // chosen.
  const auto chosen = static_cast<unsigned long>(
      TrackPopupMenu(menuOfItems, TPM_RETURNCMD, below.x, below.y, 0, handle_, nullptr));
  DestroyMenu(menuOfItems);
  // Comes last, because the Close command may destroy the window. The choice takes the same path
  // as a title bar button.
  if (chosen != 0)
    command(chosen);
}

// Returns true when the message is dealt with. Several cases do their work and still return false,
// so that further processing goes on.
bool IFrameWindow::handleDefault(IEvent &event) {
  switch (event.eventId()) {
  case wmSysCommand: {
    // The system uses the low four bits of a system command for itself, so they are masked off
    // before comparing.
    const unsigned long command = event.parameter1() & 0xFFF0;
    event.setResult(0);
    // Swallows a disabled command whatever its source: the menu, a title bar button or close().
    if (disabledSystemItems_.count(command))
      return true;
    if (command == ISystemMenu::idClose)
      SendMessageA(handle_, WM_CLOSE, 0, 0);
    else if (command == ISystemMenu::idMinimize)
      minimize();
    else if (command == ISystemMenu::idMaximize)
      maximize();
    else if (command == ISystemMenu::idRestore)
      restore();
    else
      return false;
    return true;
  }
  case WM_CLOSE:
    // No handler kept the frame open.
    if (modal_)
      dismiss(closedResult);
    else
      DestroyWindow(handle_);
    event.setResult(0);
    return true;
  case WM_SIZE:
    layout();
    return false;
  case WM_ACTIVATE: {
    // The title bar shows whether the frame is active.
    const auto d = classlib::frame::decorations(look(), size().width(), false);
    // Repaints the title bar strip alone; without a title bar the strip is empty and nothing is
    // done.
    if (d.caption.bottom > d.caption.top)
      InvalidateRect(handle_, &d.caption, FALSE);
    return false;
  }
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_LBUTTONUP: {
    // The cast keeps the sign: 0xFFFF becomes -1 and not 65535, as happens when the pointer is
    // left of or above the window.
    const long x = static_cast<short>(event.parameter2() & 0xFFFF);
    const long y = static_cast<short>((event.parameter2() >> 16) & 0xFFFF);
    HMENU bar = GetMenu(handle_);
    const ISize extent = size();
    const unsigned part =
        classlib::frame::hit_test(look(), extent.width(), extent.height(), bar != nullptr, x, y);
    if (part == HTMENU && event.eventId() != WM_LBUTTONUP) {
      // A click on a menu bar item opens its pull-down.
      const auto d = classlib::frame::decorations(look(), extent.width(), true);
      const auto items = classlib::frame::menu_bar_items(bar, d.menuBar);
      for (size_t i = 0; i < items.size(); ++i)
        if (x >= items[i].left && x < items[i].right && y >= items[i].top && y < items[i].bottom) {
          openMenuBarItem(static_cast<int>(i));
          event.setResult(0);
          return true;
        }
      return false;
    }
    // The system-menu box opens the frame's system menu.
    if (part == HTSYSMENU) {
      // Acts on the press; release and double click are consumed without effect.
      if (event.eventId() == WM_LBUTTONDOWN)
        openSystemMenu();
      event.setResult(0);
      return true;
    }
    // The minimise button asks the display's window manager to minimise the
    // screen window; the frame itself stays where it is (a minimised frame
    // lies off the screen, where nothing brings it back without a window
    // manager).
    if (part == HTMINBUTTON) {
      // Acts on the release; the press is consumed so that it doesn't reach the default handling
      // below.
      if (event.eventId() == WM_LBUTTONUP)
        OrxScreenMinimize(handle_);
      event.setResult(0);
      return true;
    }
    // A release over the menu bar ends here, as its item already opened on the press.
    if (part == HTNOWHERE || part == HTCLIENT || part == HTMENU)
      return false;
    // The title bar, its buttons and the border act as the window core's
    // non-client area: a drag moves or sizes the frame, the buttons send
    // their system commands.
    POINT screen{x, y};
    // Non-client messages carry screen coordinates, while the event gave the window's own.
    ClientToScreen(handle_, &screen);
    const UINT message = event.eventId() == WM_LBUTTONUP     ? WM_NCLBUTTONUP
                         : event.eventId() == WM_LBUTTONDOWN ? WM_NCLBUTTONDOWN
                                                             : WM_NCLBUTTONDBLCLK;
    DefWindowProcA(handle_, message, part, MAKELPARAM(screen.x, screen.y));
    event.setResult(0);
    return true;
  }
  case WM_PAINT:
    return classlib::frame::paint_event(handle_, event, [this](HDC dc) {
      const ISize extent = size();
      classlib::frame::paint_frame(dc, handle_, look(), extent.width(), extent.height());
    });
  case WM_SETFOCUS:
  case WM_SHOWWINDOW:
    // Shown or focused itself, a dialog hands the focus to its first control.
    if (isDialog() && GetFocus() == handle_ && IsWindowVisible(handle_) &&
        (event.eventId() == WM_SETFOCUS || event.parameter1() != 0))
      focusFirstControl();
    return false;
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    // Handles keys only while the dialog's frame itself has the focus.
    return isDialog() && GetFocus() == handle_ && IControl::handleFrameKey(*this, event);
  default:
    return false;
  }
}

ISystemMenu &ISystemMenu::disableItem(unsigned long id) { return enableItem(id, false); }

// The set of disabled ids lives in the frame. openSystemMenu greys these items and handleDefault
// ignores their commands, so both follow a change at once.
ISystemMenu &ISystemMenu::enableItem(unsigned long id, bool enable) {
  if (enable)
    frame_->disabledSystemItems_.erase(id);
  else
    frame_->disabledSystemItems_.insert(id);
  return *this;
}

bool ISystemMenu::isItemEnabled(unsigned long id) const {
  return frame_->disabledSystemItems_.count(id) == 0;
}

// Passes WM_COMMAND to frameCommand and WM_CLOSE to closed, and ignores the rest. The result is
// copied back from the typed event whether or not it was handled. When closed returns true the
// message counts as handled, which is how a handler keeps a frame open.
bool IFrameHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == WM_COMMAND) {
    ICommandEvent commandEvent(event);
    const bool handled = frameCommand(commandEvent);
    event.setResult(commandEvent.result());
    return handled;
  }
  if (event.eventId() != WM_CLOSE)
    return false;
  IFrameEvent frameEvent(event);
  const bool handled = closed(frameEvent);
  event.setResult(frameEvent.result());
  return handled;
}

bool IFrameHandler::closed(IFrameEvent &) { return false; }
bool IFrameHandler::frameCommand(ICommandEvent &) { return false; }

IFrameWindow::PointerWatcher::~PointerWatcher() = default;

IFrameWindow &IFrameWindow::addPointerWatcher(PointerWatcher *watcher) {
  // A watcher added twice is kept once, so it hears each change a single time and one removal is
  // enough.
  if (std::find(watchers_.begin(), watchers_.end(), watcher) == watchers_.end())
    watchers_.push_back(watcher);
  return *this;
}

IFrameWindow &IFrameWindow::removePointerWatcher(PointerWatcher *watcher) {
  std::erase(watchers_, watcher);
  return *this;
}

void IFrameWindow::notePointer(IWindow *window) {
  // The frame itself and its client are "nothing pointed at".
  if (window == this || window == client_)
    window = nullptr;
  // Watchers hear about changes only; repeated moves over the same window stop here.
  if (window == pointed_)
    return;
  // Stored before the calls, so a nested report of the same window returns at once.
  pointed_ = window;
  // Iterates over a copy, because a watcher may add or remove watchers during its call, which
  // would invalidate the iterators.
  const std::vector<PointerWatcher *> watchers = watchers_;
  for (PointerWatcher *watcher : watchers)
    watcher->pointerOver(window);
}

namespace {

// Lists a menu depth first: each pull-down comes before its items, and an item's path is built
// from its parents, as in "File > Open". Texts longer than the buffer are cut.
void dumpMenu(HMENU menu, const std::string &path, std::vector<std::string> &out) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    char text[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    HMENU sub = GetSubMenu(menu, position);
    const UINT id = sub ? OrxGetMenuId(sub) : GetMenuItemID(menu, position);
    // The id 0 marks a separator only for an item without a submenu; a pull-down with id 0 is
    // still listed.
    if (!sub && id == 0)
      continue; // a separator
    const std::string shown = path.empty() ? std::string(text) : path + " > " + text;
    out.push_back("menu " + shown + " (" + std::to_string(id) + ")");
    if (sub)
      dumpMenu(sub, shown, out);
  }
}

} // namespace

// Gives an empty list when the frame has no menu bar.
std::vector<std::string> IFrameWindow::dumpItems() const {
  std::vector<std::string> out;
  if (HMENU bar = GetMenu(handle_))
    dumpMenu(bar, "", out);
  return out;
}
