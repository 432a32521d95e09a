// The debugger windows' list control, whose help requests go to its owner.
#include "windows/list_container_base.hpp"

#include <windows.h>

// Builds a list control that handles its own help events and passes them on to the owner window as
// WM_HELP. The nested handler is attached in the constructor and detached in the destructor, so it
// listens exactly as long as the list exists.
ListContainerBase::ListContainerBase(unsigned long id, IWindow *parent, IWindow *owner,
                                     const IRectangle &rectangle, unsigned long style,
                                     unsigned long attributes)
    : IContainerControl(id, parent, owner, rectangle, style), handler_(*this),
      attributes_(attributes) {
  handler_.handleEventsFor(this);
}

ListContainerBase::~ListContainerBase() { handler_.stopHandlingEventsFor(this); }

bool ListContainerBase::HelpHandler::help(ICnrEvent &) {
  IWindow *owner = list_.owner();
  // Without an owner window the event stays unhandled.
  if (!owner || !owner->handle())
    return false;
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = static_cast<int>(list_.id());
  info.hItemHandle = list_.handle();
  // The context id is the owner's, while the control id and handle name the list.
  info.dwContextId = GetWindowContextHelpId(owner->handle());
  SendMessageA(owner->handle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  return true;
}

IContainerColumn::Alignment columnAlignmentStyle(int code) {
  // Code 1 and any unknown code are centred.
  switch (code) {
  case 0:
    return IContainerColumn::alignLeft;
  case 2:
    return IContainerColumn::alignRight;
  default:
    return IContainerColumn::alignCentered;
  }
}
