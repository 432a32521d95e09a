// Menus of the class library: menu bars and pop-up menus loaded by resource
// id, and the submenus of a menu event. Items are named by their ids; a
// submenu's id comes from its resource ("text<TAB>#id").
#pragma once

#include <string>
#include <vector>

struct HMENU__;
class IDynamicLinkLibrary;
class IFrameWindow;
class IPoint;
class IWindow;

class IMenu {
public:
  IMenu(const IMenu &) = delete;
  IMenu &operator=(const IMenu &) = delete;
  virtual ~IMenu();

  HMENU__ *handle() const { return handle_; }
  // The items of this level, separators included.
  unsigned long numberOfItems() const;
  // The ids of this level's items and submenus, in order (0 for separators).
  std::vector<unsigned long> itemIds() const;
  // Whether an item or submenu ID is anywhere in the menu.
  bool hasItem(unsigned long id) const;

  IMenu &addText(unsigned long id, const char *text);
  IMenu &addSeparator();
  // Appends an empty submenu ID with TEXT.
  IMenu &addSubmenu(unsigned long id, const char *text);
  // Append to the submenu INTOSUBMENU, found at any level; raise
  // IInvalidRequest when the menu has no such submenu.
  IMenu &addText(unsigned long id, const char *text, unsigned long intoSubmenu);
  IMenu &addSeparator(unsigned long intoSubmenu);
  // The ids of the items of submenu SUBMENUID (0 for separators); raises
  // IInvalidRequest when the menu has no such submenu.
  std::vector<unsigned long> itemIds(unsigned long submenuId) const;
  // Removes the item or submenu ID; nothing when there is none.
  IMenu &deleteItem(unsigned long id);
  IMenu &enableItem(unsigned long id, bool enable = true);
  IMenu &disableItem(unsigned long id) { return enableItem(id, false); }
  bool isItemEnabled(unsigned long id) const;
  IMenu &checkItem(unsigned long id, bool check = true);
  IMenu &uncheckItem(unsigned long id) { return checkItem(id, false); }
  bool isItemChecked(unsigned long id) const;
  std::string itemText(unsigned long id) const;
  // Puts the menu resource RESOURCEID in the place of submenu ID (its text
  // and id kept); raises IInvalidRequest when either is missing.
  IMenu &replaceSubmenu(unsigned long id, unsigned long resourceId);
  // Submenu ID chosen itself runs its item DEFAULTID; raises IInvalidRequest
  // when either is missing.
  IMenu &setConditionalCascade(unsigned long id, unsigned long defaultId);
  // The default item of submenu ID; 0 when it has none.
  unsigned long conditionalCascadeDefault(unsigned long id) const;

protected:
  IMenu(HMENU__ *handle, bool owned, const IDynamicLinkLibrary *resources);
  // The menu resource ID of RESOURCES, else of the application's user
  // resource library, else of the program; raises IInvalidRequest.
  static HMENU__ *load(unsigned long id, const IDynamicLinkLibrary *resources);
  // The submenu ID at any level; raises IInvalidRequest when there is none.
  HMENU__ *submenu(unsigned long id) const;

  HMENU__ *handle_;
  bool owned_;
  const IDynamicLinkLibrary *resources_;
};

// A submenu within another menu (not owned).
class ISubmenu : public IMenu {
public:
  explicit ISubmenu(HMENU__ *handle, const IDynamicLinkLibrary *resources = nullptr)
      : IMenu(handle, false, resources) {}
  unsigned long id() const;
};

// The menu bar of a frame, loaded by resource id; removed with the object.
class IMenuBar : public IMenu {
public:
  IMenuBar(unsigned long resourceId, IFrameWindow *frame,
           const IDynamicLinkLibrary *resources = nullptr);
  ~IMenuBar() override;

private:
  IFrameWindow *frame_;
};

// A pop-up menu for an owner window; a chosen item arrives at the owner as
// a command with its id.
class IPopUpMenu : public IMenu {
public:
  IPopUpMenu(unsigned long resourceId, IWindow *owner,
             const IDynamicLinkLibrary *resources = nullptr);
  explicit IPopUpMenu(IWindow *owner);
  // Shows the menu at the owner's point AT and runs it until an item is
  // chosen or the menu is left (answered by the modal script). A menu
  // without items is not shown: answers false.
  bool show(const IPoint &at);

private:
  IWindow *owner_;
};
