// The whole state of imgconv, held once, and the functions its parts share.
#pragma once

#include "file_kind.h"
#include "group_layout.h"
#include "image_layout.h"
#include "orxpcnv.h"
#include "preselection.h"

#include <libnuv32.h>
#include <win32/gdi.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

// The program's own values of each image, kept beside its record (the
// library's caller and reserved areas are too small for them).
struct ImageExtras {
  HBITMAP displayBitmap = nullptr;
  LayoutRect imageRect;
  LayoutPoint outerFrame[4];
  LayoutPoint innerFrame[4];
  HWND control = nullptr;
  LayoutRect sizeTextRect;
  std::string sizeText; // at most 63 characters
};

struct ConvertWindowState {
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  HMENU menu = nullptr;
  HNUVHELP helpInstance = nullptr;
  HACCEL accelerators = nullptr;

  ImageRecord images[ORXPCNV_MAX_IMAGES] = {};
  std::array<ImageExtras, ORXPCNV_MAX_IMAGES> extras;
  int32_t imageCount = 0;
  void *imageBuffer = nullptr;

  FileKind fileKind = FileKind::bitmap;
  std::string fileName;
  int32_t sourceFromWindows = 0;
  int32_t sourceNewHeaders = 0;
  bool writeWindows = true;
  bool groupMode = true;
  PreselectionFlags preselection = defaultPreselection();

  HWND saveToEdit = nullptr;
  HWND focusedControl = nullptr;
  bool openDialogShown = false;
  DWORD openFilterIndex = 1;
  UINT commdlgHelpMessage = 0;
  HCURSOR arrowCursor = nullptr;
  HCURSOR waitCursor = nullptr;
  int32_t textHeight = 0;

  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  int32_t rowHeight = 0;
  int32_t visibleRows = 0;
  int32_t totalRows = 0;
  int32_t scrollPos = 0;
  int32_t editHeight = 0;
  LayoutRect saveToRect;
  LayoutRect imageHeadingRect;
  LayoutRect sizeHeadingRect;
};

ConvertWindowState &convertWindowState();

inline bool groupLayout(const ConvertWindowState &s) {
  return groupLayout(s.groupMode, s.fileKind, s.writeWindows);
}

// A string-table text loaded at start (cut to its buffer's capacity).
const std::string &programText(int id);
// Loads text ID, at most CAPACITY - 1 characters.
std::string loadText(int id, int capacity);
// FORMAT with each "%d" replaced by the next number.
std::string fillNumbers(const std::string &format, std::initializer_list<int32_t> numbers);
// FORMAT with "%s" replaced by TEXT, however long.
std::string fillName(const std::string &format, const std::string &text);

// Message box of text ID owned by WINDOW, title text 1201, OK and the stop icon.
void showStringMessage(HWND window, int id);
HWND createWindowInDialogUnits(HWND parent, LPCSTR className, DWORD style, LPCSTR title,
                               HINSTANCE instance, int x, int y, int width, int height);

// The image list.
void createImageControls(HWND window);
void destroyImageControls();
void releaseImageList();
void layoutImages(HWND window, bool group);
void buildBitmapDisplayBitmaps();
void buildIconDisplayBitmaps();
void paintMainWindow(HWND window);
void eraseMainWindow(HWND window, HDC dc);
void sizeMainWindow(HWND window, int width, int height);
void keyDownMainWindow(HWND window, WPARAM key);
void scrollMainWindow(HWND window, int request, int thumb);

// Moves a dialog, size unchanged, to the centre of the screen.
void centreDialogOnScreen(HWND dialog);

// Commands and menu state.
void dispatchCommand(HWND window, int id);
// The Open command's reading of a file of KIND into the image list, with its display bitmaps;
// false when the image library cannot read it (the list is then empty).
bool loadImageFile(const std::string &name, FileKind kind);
// The Save command's writers: the selected images of the list to one file in the chosen format,
// or one image to a file of its own; 0 or the error number of the failing file operation.
int writeGroup(const std::string &name);
int writeSingle(const std::string &name, const ImageRecord &r);
void initMenuPopup(HMENU menu);

// Preselection.
void loadPreselection();
void applyPreselection();
void preselectionCommand(HWND window);
