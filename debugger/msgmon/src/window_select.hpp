// The monitored windows: the set picked in the selection dialog, the window
// test and the filter every captured message passes.
#pragma once

#include "msg_table.hpp"
#include "orxdqmq1.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// MsgMhwndSettings: operation 0 reads the live words 532, 536, 540, 1
// writes them, 3 reads the defaults.
void MsgMhwndSettings(int operation, uint8_t *sortOrder, uint32_t *allWindows, uint32_t *unused);

// A set of window handles in ascending order: operation 0 query (into
// *FLAG), 1 add (FLAG nonzero) or remove, 2 and 3 clear.
void MsgQueHwndSet(int operation, uint32_t handle, int *flag);
void MsgQueSortHwndSet(int operation, uint32_t handle, int *flag);
// Operation 0 reads the current order, 1 sets it, 4 reads the previous one.
void MsgMhwndSortState(int operation, uint8_t *order);

int MsgQueMonitorHwnd(HWND window);
int MsgQueFilterMsg(const MsgQueRecord &record, MsgObject **object);

// The window and message number of a record (MSG or CWPSTRUCT by kind).
HWND recordWindow(const MsgQueRecord &record);
uint32_t recordMessage(const MsgQueRecord &record);

// One entry of the selection dialog's window list.
struct WindowEntry {
  std::string text;
  uint32_t handle;
  bool selected;
};

// The texts the entries are made of (texts 11313, 11314, 11315).
struct WindowEntryTexts {
  std::string prefix, separator, separator2;
};

// Fills LIST with the windows of process PID and their descendants, as the
// selection dialog shows them in ORDER (0 enumeration, 1 class name, 2
// handle); MODE 0/1 select the monitored set, 2 nothing, 3 keeps the
// selection LIST held before.
void MsgListBoxSort(std::vector<WindowEntry> &list, int mode, uint8_t order, uint32_t pid,
                    const WindowEntryTexts &texts);
