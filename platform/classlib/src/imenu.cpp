#include "imenu.hpp"

#include "iapp.hpp"
#include "iframe.hpp"
#include "imenu_handler.hpp"
#include "resource_module.hpp"

#include <windows.h>

IMenu::IMenu(HMENU__ *handle, bool owned, const IDynamicLinkLibrary *resources)
    : handle_(handle), owned_(owned), resources_(resources) {}

IMenu::~IMenu() {
  if (owned_ && handle_)
    DestroyMenu(handle_);
}

HMENU__ *IMenu::load(unsigned long id, const IDynamicLinkLibrary *resources) {
  HINSTANCE module = resourceModule(resources);
  HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(id));
  if (!menu)
    ITHROW(IInvalidRequest("The menu resource cannot be loaded."));
  return menu;
}

unsigned long IMenu::numberOfItems() const {
  return static_cast<unsigned long>(std::max(0, GetMenuItemCount(handle_)));
}

std::vector<unsigned long> IMenu::itemIds() const {
  std::vector<unsigned long> ids;
  const int count = GetMenuItemCount(handle_);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(handle_, i);
    ids.push_back(sub ? OrxGetMenuId(sub) : GetMenuItemID(handle_, i));
  }
  return ids;
}

bool IMenu::hasItem(unsigned long id) const {
  return GetMenuState(handle_, static_cast<UINT>(id), MF_BYCOMMAND) != static_cast<UINT>(-1);
}

IMenu &IMenu::addText(unsigned long id, const char *text) {
  AppendMenuA(handle_, MF_STRING, id, text);
  return *this;
}

IMenu &IMenu::addSeparator() {
  AppendMenuA(handle_, MF_SEPARATOR, 0, nullptr);
  return *this;
}

namespace {

HMENU find_submenu(HMENU menu, unsigned long id, int depth) {
  const int count = depth > 32 ? 0 : GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub)
      continue;
    if (OrxGetMenuId(sub) == id)
      return sub;
    if (HMENU inner = find_submenu(sub, id, depth + 1))
      return inner;
  }
  return nullptr;
}

} // namespace

HMENU__ *IMenu::submenu(unsigned long id) const {
  HMENU found = find_submenu(handle_, id, 0);
  if (!found)
    ITHROW(IInvalidRequest("The menu has no such submenu."));
  return found;
}

IMenu &IMenu::addSubmenu(unsigned long id, const char *text) {
  HMENU sub = CreatePopupMenu();
  AppendMenuA(handle_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text);
  OrxSetMenuId(sub, static_cast<UINT>(id));
  return *this;
}

IMenu &IMenu::addText(unsigned long id, const char *text, unsigned long intoSubmenu) {
  AppendMenuA(submenu(intoSubmenu), MF_STRING, id, text);
  return *this;
}

IMenu &IMenu::addSeparator(unsigned long intoSubmenu) {
  AppendMenuA(submenu(intoSubmenu), MF_SEPARATOR, 0, nullptr);
  return *this;
}

std::vector<unsigned long> IMenu::itemIds(unsigned long submenuId) const {
  return ISubmenu(submenu(submenuId)).itemIds();
}

IMenu &IMenu::deleteItem(unsigned long id) {
  DeleteMenu(handle_, static_cast<UINT>(id), MF_BYCOMMAND);
  return *this;
}

IMenu &IMenu::enableItem(unsigned long id, bool enable) {
  EnableMenuItem(handle_, static_cast<UINT>(id), MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
  return *this;
}

bool IMenu::isItemEnabled(unsigned long id) const {
  const UINT state = GetMenuState(handle_, static_cast<UINT>(id), MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

IMenu &IMenu::checkItem(unsigned long id, bool check) {
  CheckMenuItem(handle_, static_cast<UINT>(id), MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
  return *this;
}

bool IMenu::isItemChecked(unsigned long id) const {
  const UINT state = GetMenuState(handle_, static_cast<UINT>(id), MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && (state & MF_CHECKED);
}

std::string IMenu::itemText(unsigned long id) const {
  char text[256];
  const int n = GetMenuStringA(handle_, static_cast<UINT>(id), text, sizeof text, MF_BYCOMMAND);
  return std::string(text, static_cast<size_t>(std::max(0, n)));
}

IMenu &IMenu::setConditionalCascade(unsigned long id, unsigned long defaultId) {
  if (!SetMenuDefaultItem(submenu(id), static_cast<UINT>(defaultId), FALSE))
    ITHROW(IInvalidRequest("The submenu has no such item."));
  return *this;
}

unsigned long IMenu::conditionalCascadeDefault(unsigned long id) const {
  const UINT item = GetMenuDefaultItem(submenu(id), FALSE, 0);
  return item == static_cast<UINT>(-1) ? 0 : item;
}

IMenu &IMenu::replaceSubmenu(unsigned long id, unsigned long resourceId) {
  if (!hasItem(id) || !(GetMenuState(handle_, static_cast<UINT>(id), MF_BYCOMMAND) & MF_POPUP))
    ITHROW(IInvalidRequest("The menu has no such submenu."));
  const std::string text = itemText(id);
  HMENU replacement = load(resourceId, resources_);
  // In front of the old submenu, which is then the only one with the id.
  InsertMenuA(handle_, static_cast<UINT>(id), MF_BYCOMMAND | MF_POPUP,
              reinterpret_cast<UINT_PTR>(replacement), text.c_str());
  DeleteMenu(handle_, static_cast<UINT>(id), MF_BYCOMMAND);
  OrxSetMenuId(replacement, static_cast<UINT>(id));
  return *this;
}

unsigned long ISubmenu::id() const { return OrxGetMenuId(handle_); }

IMenuBar::IMenuBar(unsigned long resourceId, IFrameWindow *frame,
                   const IDynamicLinkLibrary *resources)
    : IMenu(load(resourceId, resources), true, resources), frame_(frame) {
  SetMenu(frame_->handle(), handle_);
  // The bar takes its strip from the client area.
  frame_->layOutExtensions();
  InvalidateRect(frame_->handle(), nullptr, TRUE);
}

IMenuBar::~IMenuBar() {
  if (IsWindow(frame_->handle()) && GetMenu(frame_->handle()) == handle_) {
    SetMenu(frame_->handle(), nullptr);
    frame_->layOutExtensions();
    InvalidateRect(frame_->handle(), nullptr, TRUE);
  }
}

IPopUpMenu::IPopUpMenu(unsigned long resourceId, IWindow *owner,
                       const IDynamicLinkLibrary *resources)
    : IMenu(load(resourceId, resources), true, resources), owner_(owner) {}

IPopUpMenu::IPopUpMenu(IWindow *owner) : IMenu(CreatePopupMenu(), true, nullptr), owner_(owner) {}

bool IPopUpMenu::show(const IPoint &at) {
  if (numberOfItems() == 0)
    return false;
  POINT p{static_cast<LONG>(at.x()), static_cast<LONG>(at.y())};
  ClientToScreen(owner_->handle(), &p);
  TrackPopupMenu(handle_, 0, p.x, p.y, 0, owner_->handle(), nullptr);
  return true;
}

bool IMenuHandler::dispatchHandlerEvent(IEvent &event) {
  switch (event.eventId()) {
  case WM_INITMENUPOPUP: {
    ISubmenu submenu(reinterpret_cast<HMENU>(event.parameter1()));
    IMenuEvent menuEvent(event, submenu.id());
    return menuShowing(menuEvent, submenu);
  }
  case WM_UNINITMENUPOPUP: {
    IMenuEvent menuEvent(event, OrxGetMenuId(reinterpret_cast<HMENU>(event.parameter1())));
    return menuEnded(menuEvent);
  }
  case WM_MENUSELECT: {
    IMenuEvent menuEvent(event, event.parameter1() & 0xFFFF);
    return menuSelected(menuEvent);
  }
  default:
    return false;
  }
}

bool IMenuHandler::menuShowing(IMenuEvent &, ISubmenu &) { return false; }
bool IMenuHandler::menuEnded(IMenuEvent &) { return false; }
bool IMenuHandler::menuSelected(IMenuEvent &) { return false; }

bool ICommandHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() != WM_COMMAND)
    return false;
  ICommandEvent commandEvent(event);
  const bool handled = command(commandEvent);
  event.setResult(commandEvent.result());
  return handled;
}
