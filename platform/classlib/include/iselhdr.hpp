// ISelectHandler: the selection-changed events of the list boxes it is
// attached to, and Enter in the entry fields it is attached to.
#pragma once

#include "ihandler.hpp"
#include "ilistctl.hpp"

class ISelectEvent : public IEvent {
public:
  explicit ISelectEvent(const IEvent &event) : IEvent(event) {}
  IListBox *listBox() const { return dynamic_cast<IListBox *>(window()); }
};

class ISelectHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  // The selection of event.listBox(), or of the check box event.window(),
  // changed; true when the handler took it.
  virtual bool selected(ISelectEvent &event) = 0;
  // Enter in the entry field event.window(); true when the handler took it.
  virtual bool enter(IEvent &event);
};
