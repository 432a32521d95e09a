// The entries of the project tools library that this library calls. The tools
// library links against this one, never the reverse: it fills the table when
// it is loaded. Until a table is registered, the first call loads the tools
// library by name (once); while nothing is registered every entry gives its
// neutral answer (0, null, nothing shown).
#pragma once

#include <iphtypes.hpp>

struct IPHTrwEntries {
  IPH_BOOLEAN (*isBuildKenningEnabled)();
  char *(*getBuildKenningBuildOptions)(char *projectName);
  void (*showBuildKenning)(const char *projectFile, IPH_HANDLE owner);
  void (*ProductInformation)(const char *, const char *, const char *, int startUp,
                             IPH_HANDLE owner);
  // The title is a pointer, never a 32-bit number.
  IPH_HANDLE (*HelpCreateMenu)(IPH_HANDLE frame, IPH_ULONG menuId, int ownSubmenu, char *title);
  void (*HelpShowMenu)(IPH_HANDLE menu, IPH_ULONG firstId, IPH_ULONG secondId);
  void (*HelpDestroyMenu)(IPH_HANDLE menu);
  IPH_BOOLEAN (*LaunchHelp)(IPH_HANDLE menu, IPH_ULONG command);
};

// Installs ENTRIES (kept by pointer; null entries answer neutrally). A null
// table removes the registration.
void iphRegisterTrwEntries(const IPHTrwEntries *entries);

// The calls through the table.
namespace iphtrw {
IPH_BOOLEAN isBuildKenningEnabled();
char *getBuildKenningBuildOptions(char *projectName);
void showBuildKenning(const char *projectFile, IPH_HANDLE owner);
void ProductInformation(const char *a, const char *b, const char *c, int startUp, IPH_HANDLE owner);
IPH_HANDLE HelpCreateMenu(IPH_HANDLE frame, IPH_ULONG menuId, int ownSubmenu, char *title);
void HelpShowMenu(IPH_HANDLE menu, IPH_ULONG firstId, IPH_ULONG secondId);
void HelpDestroyMenu(IPH_HANDLE menu);
IPH_BOOLEAN LaunchHelp(IPH_HANDLE menu, IPH_ULONG command);
} // namespace iphtrw
