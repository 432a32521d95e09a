// The help menu: shelves and books of the help profile in a pulldown of the
// caller's frame window, and the viewer started for a chosen book.
#include "menu_wrappers.hpp"
#include "orxwtrw.h"
#include "ph_dynamic_resource_libraries.hpp"
#include "prjmenu.hpp"
#include "trw_trace.hpp"

#include <iphfsys.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>
#include <oprofile.hpp>
#include <orxwenv.h>

#include <windows.h>

#include <memory>
#include <vector>

using prj::copyField;

namespace {
constexpr const char *kComponent = "IPHPRJMN";
constexpr size_t kLongestProfilePath = 99;

struct Book {
  char title[128];
  char command[128];
  uint32_t id;
};

struct Shelf {
  char name[128];
  std::vector<Book> books;
  uint32_t id = 0;
};

struct HelpMenu {
  HWND frameWindow = nullptr;
  HWND menuBar = nullptr;
  uint32_t menuBarItemId = 0;
  char profilePath[128] = {};
  int32_t shelfCount = 0;
  uint32_t baseId = 0;
  uint32_t lastId = 0;
  uint32_t anchorId = 0;
  int32_t ownSubmenu = 0;
  char title[128] = {};
  uint32_t helpItemId = 0;
  std::vector<Shelf> shelves;
};

// The first entry of a ";" list.
IString firstEntry(const IString &list) {
  const unsigned semicolon = list.indexOf(';');
  return semicolon == 0 ? list : list.subString(1, semicolon - 1);
}

IString helpIniValue() {
  const char *value = readenv("HELP_INI", "Plexhall");
  return value != nullptr ? IString(value) : IString();
}

bool profileInit(HelpMenu &menu, const IString &profileName) {
  IPHTrace trace("profileInit(HelpMenu*,char*)", 3, kComponent);
  const IString &solutionPath = phResourceLibraries().helpPath();
  const IString list = solutionPath.isEmpty() ? helpIniValue() : solutionPath;
  trace.write("Help initialization directory => " + list);
  if (list.isEmpty())
    return false;
  IString path = firstEntry(list);
  if (path.isEmpty() || path.view().back() != '\\')
    path += "\\";
  path += profileName;
  if (path.length() > kLongestProfilePath)
    return false;
  HANDLE file = CreateFileA(path.data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  CloseHandle(file);
  if (low == INVALID_FILE_SIZE || (low == 0 && high == 0))
    return false;
  copyField(menu.profilePath, path.data());
  return true;
}

void bookInit(const IString &key, const IString &application, Book &book, OProfile &profile) {
  IPHTrace trace("bookInit(IString,IString,Book*,IphProfile&)", 3, kComponent);
  copyField(book.title, key.data());
  copyField(book.command, profile.elementWithKey(key.data(), application.data()).data());
}

void shelfInit(const IString &name, const IString &application, Shelf &shelf, OProfile &profile) {
  IPHTrace trace("shelfInit(IString,IString,Shelf*,IphProfile&)", 3, kComponent);
  copyField(shelf.name, name.data());
  shelf.books.assign(profile.numberOfKeys(application.data()), Book{});
  OProfile::Cursor cursor(profile, application.data());
  size_t i = 0;
  for (cursor.setToFirst(); cursor.isValid() && i < shelf.books.size(); cursor.setToNext())
    bookInit(profile.applicationOrKeyAt(cursor), application, shelf.books[i++], profile);
  shelf.books.resize(i);
}

void loadHelpMenuData(HelpMenu &menu) {
  IPHTrace trace("loadHelpMenuData(HelpMenu*)", 3, kComponent);
  OProfile profile(menu.profilePath);
  menu.shelves.assign(profile.numberOfKeys("HELP"), Shelf{});
  OProfile::Cursor cursor(profile, "HELP");
  size_t i = 0;
  for (cursor.setToFirst(); cursor.isValid() && i < menu.shelves.size(); cursor.setToNext()) {
    const IString key = profile.applicationOrKeyAt(cursor);
    shelfInit(key, profile.elementWithKey(key.data(), "HELP"), menu.shelves[i++], profile);
  }
  menu.shelves.resize(i);
  menu.shelfCount = static_cast<int32_t>(i);
}

void assignHelpMenuIDs(HelpMenu &menu, uint32_t *counter) {
  IPHTrace trace("assignHelpMenuIDs(HelpMenu*,unsigned long*)", 3, kComponent);
  auto next = static_cast<uint16_t>(*counter);
  for (Shelf &shelf : menu.shelves) {
    shelf.id = ++next;
    for (Book &book : shelf.books)
      book.id = ++next;
  }
  *counter = next;
}

uint16_t separatorId(const HelpMenu &menu, int which) {
  return static_cast<uint16_t>(menu.lastId + which);
}

void populateHelpMenu(HelpMenu &menu, HMENU submenu, uint32_t anchor) {
  IPHTrace trace("populateHelpMenu(HelpMenu*,ISubmenu*,unsigned long)", 3, kComponent);
  int position = anchor != 0 ? positionOf(submenu, anchor) : -1;
  if (position <= 0)
    position = -1; // append
  auto add = [&](UINT flags, UINT_PTR item, const char *text) {
    if (position < 0) {
      AppendMenuA(submenu, flags, item, text);
      return;
    }
    InsertMenuA(submenu, static_cast<UINT>(position++), flags | MF_BYPOSITION, item, text);
  };
  add(MF_SEPARATOR, separatorId(menu, 1), nullptr);
  for (const Shelf &shelf : menu.shelves) {
    HMENU books = CreatePopupMenu();
    OrxSetMenuId(books, shelf.id);
    for (const Book &book : shelf.books)
      AppendMenuA(books, MF_STRING, book.id, book.title);
    add(MF_POPUP, reinterpret_cast<UINT_PTR>(books), shelf.name);
  }
  add(MF_SEPARATOR, separatorId(menu, 2), nullptr);
}

// The menu that holds the help items: the pulldown, or the own Help submenu.
HMENU targetOf(HelpMenu &menu) {
  HMENU pulldown = pulldownOf(frameMenu(menu.frameWindow, menu.menuBar), menu.menuBarItemId);
  if (pulldown == nullptr || menu.ownSubmenu != 1)
    return pulldown;
  return pulldownOf(pulldown, menu.helpItemId);
}

// WORK on the menu of HANDLE once its frame's menu bar is reached: 0 for a
// null handle or a frame without a menu; 1 after a caught exception.
template <typename Work> int onFrameMenu(LHANDLE handle, const char *scope, Work work) {
  IPHTrace trace(scope, 3, kComponent);
  auto *menu = static_cast<HelpMenu *>(handle);
  if (menu == nullptr)
    return 0;
  return guarded(
      trace, scope, kComponent,
      [&] { return frameMenu(menu->frameWindow, menu->menuBar) == nullptr ? 0 : work(*menu); },
      nullptr, 1);
}

int enableHelpMenu(LHANDLE handle, bool enable, const char *scope) {
  return onFrameMenu(handle, scope, [&](HelpMenu &menu) {
    IPHTrace inner("enableHelpMenu(HelpMenu*,ISubmenu*,Boolean)", 3, kComponent);
    if (HMENU target = targetOf(menu))
      for (const Shelf &shelf : menu.shelves)
        EnableMenuItem(target, shelf.id, enable ? MF_ENABLED : MF_GRAYED);
    return 1;
  });
}

// The viewer of a book's command; the command as the viewer gets it, or
// nothing when the help file cannot be found.
bool resolveHelpInfo(IString &command, IString &viewer) {
  IPHTrace trace("resolveHelpInfo(char*,char*)", 3, kComponent);
  const IString file = command.word(1);
  if (!IString::lowerCase(file).includes(".hlp")) {
    viewer = "NUVIEW";
    return true;
  }
  viewer = "WINHLP32";
  IString fullName;
  if (IphGetFullName(file, fullName, const_cast<char *>("BOOKSHELF")) != 0)
    return false;
  command = fullName;
  return true;
}

int launchHelpBook(Book book) {
  IPHTrace trace("launchHelpBook(Book)", 3, kComponent);
  IString command(book.command);
  IString viewer;
  if (!resolveHelpInfo(command, viewer))
    return 0;
  trace.write("Launching help command => " + viewer + " " + command);
  return IphStartProgram(IString(), viewer, command, 4, IString(), 0, 1, nullptr, 0, 0, 1) == 0 ? 1
                                                                                                : 0;
}

int shelfLaunchHelp(const Shelf &shelf, uint32_t command) {
  IPHTrace trace("shelfLaunchHelp(Shelf*,unsigned long)", 3, kComponent);
  for (const Book &book : shelf.books) {
    trace.write("Trying to compare shelf id => " + IString(book.id) + " with itemID => " +
                IString(command));
    if (book.id != command)
      continue;
    trace.write("Trying to launch help from => \"" + IString(book.title) + "\" with ID => " +
                IString(command));
    launchHelpBook(book);
    return 1;
  }
  return 0;
}

// Writes KEY = VALUE into APPLICATION of the help profile of the first help
// directory; without one nothing is written (0).
short addToHelpProfile(const char *application, const char *key, const char *value,
                       IPHTrace &trace) {
  const IString directory = firstEntry(helpIniValue());
  if (directory.isEmpty()) {
    trace.write("There is no help directory to write to.");
    return 0;
  }
  OProfile(IString(directory + "\\orxwhlp1.ini").data())
      .addOrReplaceElementWithKey(key, IString(value), application);
  return 1;
}
} // namespace

extern "C" LHANDLE HelpCreateMenu(HWND frame, unsigned long baseId, int ownSubmenu, char *title) {
  const char *scope = "HelpCreateMenu(HWND,unsigned long,int,char*)";
  IPHTrace trace(scope, 3, kComponent);
  try {
    auto menu = std::make_unique<HelpMenu>();
    const IString &helpName = phResourceLibraries().helpName();
    if (!profileInit(*menu, helpName.isEmpty() ? IString("\\orxwhlp1.ini") : helpName))
      return nullptr;
    menu->frameWindow = frame;
    menu->lastId = menu->baseId = menu->helpItemId = static_cast<uint32_t>(baseId);
    if (title != nullptr)
      copyField(menu->title, title);
    menu->ownSubmenu = ownSubmenu == 1 ? 1 : 0;
    loadHelpMenuData(*menu);
    assignHelpMenuIDs(*menu, &menu->lastId);
    return menu.release();
  } catch (const IException &exception) {
    traceCaught(trace, scope, kComponent, &exception);
  } catch (...) {
    traceCaught(trace, scope, kComponent, nullptr);
  }
  // An incomplete record is no working menu.
  return nullptr;
}

extern "C" int HelpShowMenu(LHANDLE handle, unsigned long menuBarItemId, unsigned long anchorId) {
  return onFrameMenu(
      handle, "HelpShowMenu(LHANDLE,unsigned long,unsigned long)", [&](HelpMenu &menu) {
        menu.menuBarItemId = static_cast<uint32_t>(menuBarItemId);
        menu.anchorId = static_cast<uint32_t>(anchorId);
        HMENU pulldown = pulldownOf(reinterpret_cast<HMENU>(menu.menuBar), menu.menuBarItemId);
        if (pulldown == nullptr)
          return 1;
        if (menu.ownSubmenu != 1) {
          populateHelpMenu(menu, pulldown, menu.anchorId);
          return 1;
        }
        HMENU help = CreatePopupMenu();
        OrxSetMenuId(help, menu.helpItemId);
        const int at = positionOf(pulldown, menu.anchorId);
        if (at < 0)
          AppendMenuA(pulldown, MF_POPUP, reinterpret_cast<UINT_PTR>(help), menu.title);
        else
          InsertMenuA(pulldown, static_cast<UINT>(at), MF_POPUP | MF_BYPOSITION,
                      reinterpret_cast<UINT_PTR>(help), menu.title);
        populateHelpMenu(menu, help, 0);
        return 1;
      });
}

extern "C" int HelpEnableMenu(LHANDLE handle) {
  return enableHelpMenu(handle, true, "HelpEnableMenu(LHANDLE)");
}

extern "C" int HelpDisableMenu(LHANDLE handle) {
  return enableHelpMenu(handle, false, "HelpDisableMenu(LHANDLE)");
}

extern "C" int HelpDestroyMenu(LHANDLE handle) {
  const char *scope = "HelpDestroyMenu(LHANDLE)";
  IPHTrace trace(scope, 3, kComponent);
  std::unique_ptr<HelpMenu> menu(static_cast<HelpMenu *>(handle));
  if (menu == nullptr)
    return 0;
  return guarded(
      trace, scope, kComponent,
      [&] {
        HMENU pulldown =
            frameMenu(menu->frameWindow, menu->menuBar) != nullptr
                ? pulldownOf(reinterpret_cast<HMENU>(menu->menuBar), menu->menuBarItemId)
                : nullptr;
        if (pulldown != nullptr && menu->ownSubmenu == 1) {
          DeleteMenu(pulldown, menu->helpItemId, MF_BYCOMMAND);
        } else if (pulldown != nullptr) {
          for (const Shelf &shelf : menu->shelves)
            DeleteMenu(pulldown, shelf.id, MF_BYCOMMAND);
          DeleteMenu(pulldown, separatorId(*menu, 1), MF_BYCOMMAND);
          DeleteMenu(pulldown, separatorId(*menu, 2), MF_BYCOMMAND);
        }
        return 1;
      },
      nullptr, 1);
}

extern "C" int LaunchHelp(LHANDLE handle, unsigned long command) {
  IPHTrace trace("LaunchHelp(LHANDLE,unsigned long)", 3, kComponent);
  auto *menu = static_cast<HelpMenu *>(handle);
  if (menu == nullptr)
    return 0;
  for (const Shelf &shelf : menu->shelves)
    if (shelfLaunchHelp(shelf, static_cast<uint32_t>(command)) == 1)
      return 1;
  return 0;
}

extern "C" short ADDCATALOG(char *key, char *value) {
  IPHTrace trace("ADDCATALOG(char*,char*)", 3, kComponent);
  return addToHelpProfile("HELP", key, value, trace);
}

extern "C" short ADDMANUAL(char *application, char *key, char *value) {
  IPHTrace trace("ADDMANUAL(char*,char*,char*)", 3, kComponent);
  return addToHelpProfile(application, key, value, trace);
}
