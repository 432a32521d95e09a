// The registration point of the project tools library's entries.
#include "iphtrwreg.hpp"

#include <win32/library.h>

#include <atomic>
#include <mutex>

namespace {
// Forwards calls to a separately loaded library through a registered table of function pointers. A
// wrapper fetches the table from entries(), which tries to load the library when none is
// registered, and then calls the matching entry. Where the table or the entry is missing, the
// wrapper returns 0 or null, or does nothing.
std::atomic<const IPHTrwEntries *> registered{nullptr};
std::once_flag loadOnce;

// The table, after loading the tools library the first time none is there.
const IPHTrwEntries *entries() {
  if (const IPHTrwEntries *table = registered.load(std::memory_order_acquire))
    return table;
  // Loading gives the library the chance to register its table, hence the second read. A load that
  // fails is not repeated, but a table registered later is still found.
  std::call_once(loadOnce, [] { LoadLibraryA("ORXWTRW1"); });
  return registered.load(std::memory_order_acquire);
}
} // namespace

void iphRegisterTrwEntries(const IPHTrwEntries *table) {
  // Keeps the address, not a copy, so the table must stay alive while it is in use. The release
  // pairs with the acquire in entries(), so a thread that gets the pointer also sees the table's
  // contents.
  registered.store(table, std::memory_order_release);
}

namespace iphtrw {
IPH_BOOLEAN isBuildKenningEnabled() {
  // The table and its entry are tested separately, so a table may leave entries null.
  const IPHTrwEntries *table = entries();
  return table != nullptr && table->isBuildKenningEnabled != nullptr
             ? table->isBuildKenningEnabled()
             : 0;
}

char *getBuildKenningBuildOptions(char *projectName) {
  // Null can mean that no library or entry was found, so callers must accept it.
  const IPHTrwEntries *table = entries();
  return table != nullptr && table->getBuildKenningBuildOptions != nullptr
             ? table->getBuildKenningBuildOptions(projectName)
             : nullptr;
}

void showBuildKenning(const char *projectFile, IPH_HANDLE owner) {
  const IPHTrwEntries *table = entries();
  if (table != nullptr && table->showBuildKenning != nullptr)
    table->showBuildKenning(projectFile, owner);
}

void ProductInformation(const char *a, const char *b, const char *c, int startUp,
                        IPH_HANDLE owner) {
  const IPHTrwEntries *table = entries();
  if (table != nullptr && table->ProductInformation != nullptr)
    table->ProductInformation(a, b, c, startUp, owner);
}

IPH_HANDLE HelpCreateMenu(IPH_HANDLE frame, IPH_ULONG menuId, int ownSubmenu, char *title) {
  const IPHTrwEntries *table = entries();
  return table != nullptr && table->HelpCreateMenu != nullptr
             ? table->HelpCreateMenu(frame, menuId, ownSubmenu, title)
             : nullptr;
}

void HelpShowMenu(IPH_HANDLE menu, IPH_ULONG firstId, IPH_ULONG secondId) {
  const IPHTrwEntries *table = entries();
  if (table != nullptr && table->HelpShowMenu != nullptr)
    table->HelpShowMenu(menu, firstId, secondId);
}

void HelpDestroyMenu(IPH_HANDLE menu) {
  const IPHTrwEntries *table = entries();
  if (table != nullptr && table->HelpDestroyMenu != nullptr)
    table->HelpDestroyMenu(menu);
}

IPH_BOOLEAN LaunchHelp(IPH_HANDLE menu, IPH_ULONG command) {
  const IPHTrwEntries *table = entries();
  return table != nullptr && table->LaunchHelp != nullptr ? table->LaunchHelp(menu, command) : 0;
}
} // namespace iphtrw
