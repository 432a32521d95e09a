// IHelpWindow: the help of a frame. It holds a help table id and a title,
// is associated with frame windows, and shows one help panel or page at a
// time in a top-level window of its own, hidden until the first show. IHelpHandler, attached to a
// frame, answers the help request (F1, help buttons) with the general help of the frame's help
// window.
#pragma once

#include "iframe.hpp"
#include "ihandler.hpp"

#include <memory>
#include <string>

class IHelpWindow {
public:
  // Pages of a help window that need no panel number.
  enum HelpType : unsigned long { general = 0, keys = 1, usingHelp = 2, contents = 3, index = 4 };
  static constexpr unsigned long noPanel = 0;

  IHelpWindow(unsigned long helpTableId, IWindow *owner, const char *title = "");
  IHelpWindow(const IHelpWindow &) = delete;
  IHelpWindow &operator=(const IHelpWindow &) = delete;
  ~IHelpWindow();

  unsigned long helpTableId() const { return helpTableId_; }
  std::string title() const;
  IHelpWindow &setTitle(const char *title);
  // The help files the pages are read from, blank-separated (none at the start).
  IHelpWindow &setHelpLibraries(const char *names);
  const std::string &helpLibraries() const { return libraries_; }

  // The help window of FRAME until another is associated or this one ends.
  IHelpWindow &setAssociatedWindow(IWindow *frame);
  IWindow *associatedWindow() const { return associated_; }
  // The help window associated with WINDOW or with a window it lies in.
  static IHelpWindow *helpWindow(const IWindow *window);

  IHelpWindow &show(HelpType type);
  // A panel of the help table; noPanel is refused.
  IHelpWindow &showPanel(unsigned long panelId);
  bool isShowing() const;
  // The panel shown last (noPanel for a page of a HelpType) and that type.
  unsigned long shownPanel() const { return panel_; }
  HelpType shownType() const { return type_; }
  IHelpWindow &hide();
  IFrameWindow &window() { return *frame_; }

private:
  unsigned long helpTableId_;
  std::string libraries_;
  std::unique_ptr<IFrameWindow> frame_;
  IWindow *associated_ = nullptr;
  unsigned long panel_ = noPanel;
  HelpType type_ = general;
};

// The help system's reports to the frame whose help it shows: a request for
// an item with no help of its own, an error, and a request it has no help
// for at all.
enum : unsigned int {
  IHELP_SUBITEM_NOT_FOUND = 0x0E81,
  IHELP_ERROR = 0x0E82,
  IHELP_UNDEFINED = 0x0E83,
  // The help window asks for the panel of its keys help: the event's
  // result.
  IHELP_KEYS_HELP_ID = 0x0E84
};

// Parameter 1: where help was asked; parameter 2: the window or menu id in
// the low word, the control or item id in the high word.
class IHelpSubitemNotFoundEvent : public IEvent {
public:
  enum Context : unsigned long { menu = 1, window = 2, frame = 3 };
  explicit IHelpSubitemNotFoundEvent(const IEvent &event) : IEvent(event) {}
  bool isMenu() const { return parameter1() == menu; }
  bool isWindow() const { return parameter1() == window; }
  bool isFrame() const { return parameter1() == frame; }
  unsigned long windowId() const { return parameter2() & 0xFFFF; }
  unsigned long controlId() const { return (parameter2() >> 16) & 0xFFFF; }
};

// Parameter 1: the help system's error code.
class IHelpErrorEvent : public IEvent {
public:
  explicit IHelpErrorEvent(const IEvent &event) : IEvent(event) {}
  unsigned long error() const { return parameter1(); }
};

class IHelpHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  // Shows the general help of the event window's help window; false when
  // the window has none.
  virtual bool showHelp(IEvent &event);
  // The help system's reports; false leaves them unhandled.
  virtual bool subitemNotFound(IHelpSubitemNotFoundEvent &event);
  virtual bool handleError(IHelpErrorEvent &event);
  virtual bool helpUndefined(IEvent &event);
  // Sets the event's result to the keys-help panel; false without one.
  virtual bool keysHelpId(IEvent &event);
};
