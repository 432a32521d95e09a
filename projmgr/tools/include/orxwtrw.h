// The project tools library's plain interface: project menus, actions,
// queries and creation, the solution and language libraries, product
// information, the start-up logo markers, the help menu and the help index.
// Every function reports success as 1 (or a non-null handle or list) and
// failure as 0; texts handed to callers are freed with PrjFreeMemory.
#pragma once

#include <cstddef>
#include <cstdint>

struct HWND__;

extern "C" {

// The handle of a project menu or of a help menu; null when creation failed.
typedef void *LHANDLE;

// One entry of a project menu's action list. Callers walk the list
// themselves, so the layout is fixed (pointers are native).
struct PRJMENU_ITEM {
  uint16_t menuId;
  uint8_t scope; // 1 project action, 2 file action, 0 built-in
  uint8_t reserved[3];
  uint16_t accel; // accelerator character; 0 none; 1 on built-in items
  char reservedText[128];
  char actionName[128];
  char actionTitle[128];
  char helpCommand[128];
  char helpTopic[128];
  PRJMENU_ITEM *next;
  void *action; // the action object; null on built-in items
};
typedef PRJMENU_ITEM *PPRJMENU_ITEM;
static_assert(offsetof(PRJMENU_ITEM, accel) == 6 && offsetof(PRJMENU_ITEM, actionName) == 136 &&
              offsetof(PRJMENU_ITEM, helpTopic) == 520 && offsetof(PRJMENU_ITEM, next) == 648);

// Input of PrjCreateTesselMenu.
struct PRJENV_DATA {
  char projectFile[128];
  char actionName[128];
};
typedef PRJENV_DATA *PPRJENV_DATA;

// Scope of an action's stored options.
enum PrjToolScope : uint8_t { PrjProjectScope = 0, PrjFileScope = 1 };

// Project menus.
LHANDLE PrjCreateMenu(HWND__ *frame, unsigned short menuId, char *fileFilter, int ownSubmenu);
LHANDLE PrjCreateTesselMenu(HWND__ *frame, unsigned short menuId, char *fileFilter, int ownSubmenu,
                            PPRJENV_DATA data);
LHANDLE PrjCreateMenuData(char *fileFilter);
int PrjFilterAction(LHANDLE handle, char *actionName);
int PrjFilterDataAction(LHANDLE handle, char *actionName);
int PrjShowMenu(LHANDLE handle, char *title, unsigned short position);
PPRJMENU_ITEM PrjPopulateMenuData(LHANDLE handle);
int PrjEnableMenu(LHANDLE handle);
int PrjDisableMenu(LHANDLE handle);
int PrjRefreshActions(LHANDLE handle, char *fileFilter);
PPRJMENU_ITEM PrjRefreshData(LHANDLE handle, char *fileFilter);
void PrjDestroyMenu(LHANDLE handle);
void PrjDestroyMenuData(LHANDLE handle);
// FILES: null-terminated array of file names, or null.
int PrjLaunchAction(LHANDLE handle, unsigned short menuId, char **files);
int PrjShowContextHelp(LHANDLE handle, unsigned short menuId);

// Project queries and commands.
int PrjQuerySubProjects(char *projectFile, char **answer);
int PrjQueryMakefile(char *projectFile, char **answer);
int PrjQueryTarget(char *projectFile, char **answer);
int PrjQueryDefaultDir(char *projectFile, char **answer);
int PrjQueryDirectories(char *projectFile, char **answer);
int PrjListCompileTools(char *projectFile, char **answer);
void PrjFreeMemory(char *memory);
int PrjEditFile(char *projectFile, char *fileName, uint32_t line, uint32_t column,
                char *editorCommand);
int PrjRunCommand(char *projectFile, char *program, char *parameters, int monitored);

// Project creation and options.
int PrjCreateProject(const char *projectFile, const char *name, const char *type,
                     const char *target, const char *runOptions, const char *makefile,
                     const char *defaultDir, const char *dirs, unsigned int count, ...);
int PrjCreateCobolProject(const char *projectFile, const char *name, const char *type,
                          const char *target, const char *runOptions, const char *makefile,
                          const char *defaultDir, const char *dirs, const char *view,
                          const char *refresh, unsigned int count, ...);
int PrjOpenProjectWindow(const char *projectFile);
int PrjSetOptions(const char *projectFile, const char *action, PrjToolScope scope,
                  const char *block, unsigned int length);
int PrjGetOptions(const char *projectFile, const char *action, PrjToolScope scope,
                  const char **block, unsigned long *length);

// Solution and language libraries.
void setSolutionSupport(char *solution);
int isBuildKenningEnabled();
void showBuildKenning(char *projectFile, HWND__ *owner);
void *getBuildKenningBuildOptions(char *projectFile);

// Start-up logo markers and the shared window handles.
int logoStartedBefore();
int logoUp();
void resetLogoUpSemaphore();
void storeHandle(HWND__ *window);
void storeOwnerHandle(HWND__ *window);
HWND__ *getHandle();
HWND__ *getOwnerHandle();

// Help index files.
int do_ndx_help(const char *topic, const char *extension);
int get_ndx_help(const char *topic, const char *extension, char *&fileName, char *&description,
                 char *&program, char *&parameters);
void dump_ndx_help();
}

// The help menu of a frame window, from the help profile.
extern "C" {
LHANDLE HelpCreateMenu(HWND__ *frame, unsigned long baseId, int ownSubmenu, char *title);
int HelpShowMenu(LHANDLE handle, unsigned long menuBarItemId, unsigned long anchorId);
int HelpEnableMenu(LHANDLE handle);
int HelpDisableMenu(LHANDLE handle);
int HelpDestroyMenu(LHANDLE handle);
int LaunchHelp(LHANDLE handle, unsigned long command);
short ADDCATALOG(char *key, char *value);
short ADDMANUAL(char *application, char *key, char *value);
}

// Product information: the start-up dialog (STARTUP not 0) once per session,
// or a request dialog owned by OWNER. The three texts are not used.
extern "C" {
void ProductInformation(char *, char *, char *, short startUp, HWND__ *owner);
int isProductInfoEnabled();
}
