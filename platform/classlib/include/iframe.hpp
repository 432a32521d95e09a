// IFrameWindow: a top-level frame window with a title, a client window,
// frame extensions along the client's edges, minimised, maximised and
// restored states, always-on-top, a system menu whose items can be disabled,
// and a modal run. The frame's decorations (caption, border) take the sizes
// of the configured system metrics; its window holds them, the client window
// and the extensions are its children.
#pragma once

#include "iwindow.hpp"

#include <set>
#include <string>
#include <vector>

class IDynamicLinkLibrary;
namespace classlib::frame {
struct Look;
}

class IFrameWindow : public IWindow {
public:
  enum Style : unsigned long {
    noStyle = 0,
    titleBar = 0x0001,
    systemMenu = 0x0002,
    minimizeButton = 0x0004,
    maximizeButton = 0x0008,
    sizingBorder = 0x0010,
    dialogBorder = 0x0020,
    border = 0x0040,
    alwaysOnTop = 0x0080,
    visible = 0x0100
  };
  static constexpr unsigned long defaultStyle =
      titleBar | systemMenu | minimizeButton | maximizeButton | sizingBorder;
  // Where a frame extension takes its strip from the client area.
  enum Location { aboveClient, belowClient, leftOfClient, rightOfClient };
  // The dismiss result of a modal frame closed by a close request.
  static constexpr int closedResult = 2;

  explicit IFrameWindow(const ISize &size = ISize(400, 300));
  // PARENT null or the desktop makes a top-level frame; OWNER may be null.
  IFrameWindow(unsigned long id, IWindow *parent, IWindow *owner,
               const IRectangle &rectangle = IRectangle(), unsigned long style = defaultStyle,
               const char *title = "");
  // A frame made from resource ID of RESOURCES: it takes their icon ID when
  // they hold one.
  IFrameWindow(unsigned long id, const IDynamicLinkLibrary &resources, IWindow *parent,
               IWindow *owner, const IRectangle &rectangle = IRectangle(),
               unsigned long style = defaultStyle, const char *title = "");
  ~IFrameWindow() override;

  unsigned long id() const override { return id_; }
  unsigned long style() const { return style_; }
  IFrameWindow &setTitle(const char *title);
  std::string title() const;

  // The frame's icon; the empty handle (the start) shows none.
  IFrameWindow &setIcon(const IPointerHandle &icon);
  // Icon ID of RESOURCES; throws and keeps the icon when they hold none.
  IFrameWindow &setIcon(unsigned long id, const IDynamicLinkLibrary &resources);
  IPointerHandle icon() const { return icon_; }

  IFrameWindow &setMousePointer(const IPointerHandle &pointer);
  IPointerHandle mousePointer() const { return pointer_; }

  ISize size() const override;
  IRectangle rect() const override;
  IWindow &moveSizeTo(const IRectangle &rectangle) override;

  // The client window fills the client area less the extensions.
  IFrameWindow &setClient(IWindow *client);
  IWindow *client() const { return live(client_, clientHandle_) ? client_ : nullptr; }
  // EXTENSION (a child of the frame) takes a strip THICKNESS wide from the
  // client area at LOCATION; a second call for it replaces its strip.
  IFrameWindow &addExtension(IWindow *extension, Location location, long thickness);
  IFrameWindow &removeExtension(IWindow *extension);
  // One line per item of the menu bar, submenus depth first: "menu " and
  // the texts from the bar down joined by " > ", then " (id)"; separators
  // are left out.
  std::vector<std::string> dumpItems() const override;
  // A new thickness for EXTENSION, which keeps its place among the others.
  IFrameWindow &setExtensionSize(IWindow *extension, long thickness);
  // Gives the extensions their strips and the client the rest again.
  IFrameWindow &layOutExtensions();
  // The client window's rectangle in the frame's coordinates.
  IRectangle clientRect() const;
  // The frame rectangle whose client area is CLIENT (both in the parent's
  // coordinates), and back, from the caption and border metrics.
  IRectangle frameRectFor(const IRectangle &client) const;
  IRectangle clientRectFor(const IRectangle &frame) const;

  IFrameWindow &minimize();
  IFrameWindow &maximize();
  IFrameWindow &restore();
  bool isMinimized() const;
  bool isMaximized() const;
  // The rectangle the frame gets back on restore; its current rectangle when
  // it is neither minimised nor maximised.
  IRectangle restoreRect() const;

  IFrameWindow &setAlwaysOnTop(bool onTop = true);
  bool isAlwaysOnTop() const;

  // Asks the frame to close, as the system menu's Close item does: refused
  // while that item is disabled or when a frame handler answers the close
  // event as handled. Answers true when the frame closed.
  bool close();
  // Shows the frame and runs the modal loop until dismiss; answers the
  // dismiss result (the modal script may answer it).
  int showModally();
  IFrameWindow &dismiss(int result);
  bool isModal() const { return modal_; }
  // A frame that is a dialog, also while shown without a modal loop, answers
  // keys as one: Escape is its close request and the focus goes to its
  // controls.
  IFrameWindow &setDialog(bool dialog) {
    dialog_ = dialog;
    return *this;
  }
  bool isDialog() const { return modal_ || dialog_ || (style_ & dialogBorder) != 0; }

  bool handleDefault(IEvent &event) override;
  // Opens the pull-down of the menu bar's item at POSITION; false when the
  // frame has no such enabled item. Opened FROM_KEYBOARD, its first enabled
  // item is highlighted.
  bool openMenuBarItem(int position, bool fromKeyboard = false);
  // A key that opens a pull-down of the menu bar of WINDOW's frame (F10,
  // Alt with a mnemonic): opened, answers true.
  static bool menuKey(HWND__ *window, unsigned message, unsigned long key, long flags);

  // Told which of the frame's windows the mouse pointer is over (null: none
  // of them), for the info area and fly-over help.
  class PointerWatcher {
  public:
    virtual ~PointerWatcher();
    virtual void pointerOver(IWindow *window) = 0;
  };
  IFrameWindow &addPointerWatcher(PointerWatcher *watcher);
  IFrameWindow &removePointerWatcher(PointerWatcher *watcher);
  // The pointer moved over WINDOW (the frame or one of its descendants).
  void notePointer(IWindow *window);

private:
  friend class ISystemMenu;
  struct Extension {
    IWindow *window;
    HWND__ *handle;
    Location location;
    long thickness;
  };
  // WINDOW, once made with HANDLE, has not been destroyed since.
  static bool live(const IWindow *window, HWND__ *handle);
  // What the frame shows of its decorations.
  classlib::frame::Look look() const;
  // A click at X, Y on a system button of the title bar: the system menu
  // opens below its box, the others send their system command; false when
  // no button lies there.
  void openSystemMenu();
  void create(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
              unsigned long style, const char *title);
  IRectangle currentRect() const;
  // Puts the frame's window into show state SHOW (its placement is kept by
  // the window core) and lays the frame out.
  void place(unsigned show, bool restoreToMaximized);
  void setRect(const IRectangle &rectangle);
  void layout();
  // The client window's area after the extensions' strips; with PLACE the
  // extensions are moved to their strips.
  IRectangle arrange(bool place) const;

  unsigned long id_ = 0;
  unsigned long style_ = 0;
  IPointerHandle pointer_;
  IPointerHandle icon_;
  IWindow *client_ = nullptr;
  HWND__ *clientHandle_ = nullptr;
  std::vector<Extension> extensions_;
  bool modal_ = false;
  bool dialog_ = false;
  // A dialog's keys go to its controls: the focus on the frame itself, or
  // outside it, passes to its first tab stop.
  void focusFirstControl();
  std::set<unsigned long> disabledSystemItems_;
  std::vector<PointerWatcher *> watchers_;
  IWindow *pointed_ = nullptr;
};
