// The container control's events and their handler: enter (Enter key or
// double click), single clicks, emphasis changes, the end of in-place
// editing, help and pop-up menu requests, and the delta notification that
// the view reached its first or last rows.
#pragma once

#include "ihandler.hpp"

#include <string>

class IContainerControl;
class IContainerObject;
class IContainerColumn;

class ICnrEvent : public IEvent {
public:
  explicit ICnrEvent(const IEvent &event) : IEvent(event) {}
  IContainerControl *container() const;
  // The object the event is about; null for none.
  IContainerObject *object() const;
  unsigned long controlId() const;
  HWND__ *controlWindow() const { return handle(); }
};

class ICnrEmphasisEvent : public ICnrEvent {
public:
  enum Emphasis { cursored = 1, selected = 2 };
  explicit ICnrEmphasisEvent(const IEvent &event) : ICnrEvent(event) {}
  Emphasis emphasis() const { return static_cast<Emphasis>(parameter2()); }
};

class ICnrEndEditEvent : public ICnrEvent {
public:
  explicit ICnrEndEditEvent(const IEvent &event) : ICnrEvent(event) {}
  IContainerColumn *column() const;
  // The text the edit field holds.
  std::string newText() const;
};

class ICnrMenuEvent : public ICnrEvent {
public:
  explicit ICnrMenuEvent(const IEvent &event) : ICnrEvent(event) {}
  // In the container, y from the bottom edge.
  IPoint mousePosition() const;
};

class ICnrDeltaEvent : public ICnrEvent {
public:
  explicit ICnrDeltaEvent(const IEvent &event) : ICnrEvent(event) {}
  bool isAtTop() const { return parameter2() == 0; }
  bool isAtBottom() const { return parameter2() == 1; }
};

class ICnrHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  virtual bool enter(ICnrEvent &event);
  // A single click; object() is null over no row.
  virtual bool clicked(ICnrEvent &event);
  virtual bool emphasisChanged(ICnrEmphasisEvent &event);
  // Handled with result 0: the cell keeps its text.
  virtual bool endEdit(ICnrEndEditEvent &event);
  virtual bool help(ICnrEvent &event);
  virtual bool popupMenuRequest(ICnrMenuEvent &event);
  virtual bool deltaReached(ICnrDeltaEvent &event);
  // The object is being expanded; its children may be added now, or the
  // object collapsed again to refuse.
  virtual bool treeExpanded(IContainerObject *object, IContainerControl *container);
  // The object has been collapsed.
  virtual bool treeCollapsed(IContainerObject *object, IContainerControl *container);
};
