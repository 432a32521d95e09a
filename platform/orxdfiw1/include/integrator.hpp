// ORXDFIW1: the project manager's integration library, reached by the
// debugger's window program for its project and help menus, the editor, the
// project window, index help, product information and the class browser.
// There is no project manager here: the library is off unless a test turns
// it on; every call is recorded and answered as the test set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class INTEGRATOR {
public:
  static bool isIntegrationDLLEnabled();
};

// The project menu MENUID of window OWNER offering the actions for FILTER;
// 0 when it cannot be made.
uint32_t DLL_PrjCreateMenu(uint32_t owner, uint32_t menuId, const char *filter, int flags);
void DLL_PrjFilterAction(uint32_t menu, const char *actionName);
// Shows MENU's items from command FIRSTID on; 0 when it cannot.
int DLL_PrjShowMenu(uint32_t menu, const char *text, uint32_t firstId);
void DLL_PrjDestroyMenu(uint32_t menu);
// TEXTS ends with a null entry.
void DLL_PrjLaunchAction(uint32_t menu, uint16_t commandId, const char *const *texts);
void DLL_PrjEditFile(const char *project, const char *fileName, int32_t line, int32_t flag,
                     const char *extra);
void DLL_PrjOpenProjectWindow(const char *project);

uint32_t DLL_HelpCreateMenu(uint32_t owner, uint32_t menuId, int flags, const char *text);
void DLL_HelpShowMenu(uint32_t menu, uint32_t firstId, uint32_t itemId);
void DLL_HelpDestroyMenu(uint32_t menu);
void DLL_LaunchHelp(uint32_t menu, uint32_t commandId);
// 0 when the index has nothing for TEXT.
int DLL_do_ndx_help(const char *text, const char *second);
void DLL_ProductInformation(const char *title, const char *text, const char *version, uint16_t mode,
                            uint32_t owner);

// 0 when the front end cannot start.
uint32_t DLL_BrowserFrontEnd_init(int argumentCount, char **arguments, const char *project,
                                  int first, int second);
void DLL_BrowserFrontEnd_ListMembersWithInheritance(uint32_t browser, const char *className);
void DLL_BrowserFrontEnd_GraphBaseAndDerivedClasses(uint32_t browser, const char *className);
void DLL_BrowserFrontEnd_ListAllClasses(uint32_t browser);
void DLL_BrowserFrontEnd_ListAllFunctions(uint32_t browser);
void DLL_BrowserFrontEnd_GraphInheritance(uint32_t browser);
void DLL_BrowserFrontEnd_GraphIncludeFiles(uint32_t browser);
void DLL_BrowserFrontEnd_destroy(uint32_t browser);

// Test support.
namespace integrator {

// What the calls answer. A handle of -1 is a fresh one per call (from 1001).
struct Answers {
  bool enabled = false;
  int64_t projectMenu = -1;
  int showMenu = 1;
  int64_t helpMenu = -1;
  int64_t browser = -1;
  int indexHelp = 1;
};

// Forgets the calls and sets the answers back to their defaults.
void reset();
void setAnswers(const Answers &answers);
Answers answers();
// Each call as NAME(ARG, ...), texts quoted, a null text as null.
std::vector<std::string> calls();

} // namespace integrator
