// libnuv32, the help library of the window programs: help instances made
// from a set-up block, associated with a program's main window, that show
// panels of a help file. Its help files are text: one panel a line, the
// panel number, a blank and the panel's text.
#pragma once

#include <windows.h>

#include <cstdint>

extern "C" {

typedef struct NuvHelpInstance__ *HNUVHELP;

// What a program hands over to make a help instance.
struct NuvHelpSetup {
  uint32_t reserved0;
  const void *helpTable; // the program's help table (not interpreted)
  HINSTANCE module;      // the module beside which the help file lies
  uint32_t reserved3;
  uint32_t reserved4;
  uint32_t reserved5;
  const char *windowTitle; // title of the help window
  uint32_t reserved7;
  const char *helpFileName;
};

// Help messages.
#define NUV_HM_DISPLAY_HELP 0x622 // first parameter: the panel number
#define NUV_HM_HELP_INDEX 0x62A
#define NUV_HM_KEYS_HELP 0x62C
// Sent to the associated window by NUV_HM_KEYS_HELP: answers the panel.
#define NUV_HM_QUERY_KEYS_HELP 0x630

// Creates a help instance into *INSTANCE: 0 when the help file named in the
// set-up block lies beside the module, else non-zero (*INSTANCE NULL).
int nuvCreateHelpInstance(HWND window, const NuvHelpSetup *setup, HNUVHELP *instance);
// Associates INSTANCE with WINDOW; a NULL instance releases WINDOW's.
int nuvAssociateHelpInstance(HNUVHELP instance, HWND window);
// Shows what MESSAGE asks for in the help window (a top-level window whose
// text is the panel's); NULL instance: nothing. Answers 0 when shown.
int nuvSendHelpMessage(HNUVHELP instance, UINT message, WPARAM first, LPARAM second);
int nuvDestroyHelpInstance(HNUVHELP instance);

// Test support: every call in order.
struct NuvCall {
  int operation; // 3 create, 4 associate, 6 message, 2 destroy
  HNUVHELP instance;
  HWND window;
  UINT message;
  WPARAM first;
  LPARAM second;
  int result;
};
DWORD nuvCallCount(void);
BOOL nuvGetCall(DWORD index, NuvCall *call);
void nuvResetCalls(void);
// The help window of INSTANCE, NULL when none is shown.
HWND nuvHelpWindow(HNUVHELP instance);
// Looks for help files in FOLDER instead of beside the module (NULL: back).
void nuvSetHelpFolder(const char *folder);
}
