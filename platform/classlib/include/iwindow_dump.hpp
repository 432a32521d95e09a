// The structure dump of a window tree, one line per window in child order,
// children indented by two spaces under their parent:
//   Class id=N rect=(x0,y0)-(x1,y1) text="..." visible=1 enabled=1 focus=0
//   checked=- selection=-
// The class is the class library's class of the window ("window" for
// another window); the rectangle is in the parent's coordinates (the
// screen's for a top-level window); checked and selection come from the
// window (dumpChecked, dumpSelection). WITH_ITEMS, for a process driving
// this one, adds " handle=0xHHHHHHHH" after the id and, under each window's
// line and indented one level deeper, one line per item (dumpItems):
//   item "..."
#pragma once

#include <string>

struct HWND__;

std::string OrxDumpWindowTree(HWND__ *window, bool withItems = false);

// The answer to WM_ORX_DUMP_WINDOW_TREE: the dump with items of WINDOW
// replaces the file ORX_WINDOW_DUMP names (written beside it, then renamed,
// so a reader never sees half of it). False when the variable is unset or
// the file cannot be written.
bool OrxWriteWindowDump(HWND__ *window);
