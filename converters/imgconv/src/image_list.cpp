// The image list: its controls, layout, scrolling and painting.
#include "convert_window_state.h"
#include "imgconv_ids.h"

#include <algorithm>
#include <cstdint>

namespace {

RECT toRect(const LayoutRect &r) { return RECT{r.left, r.top, r.right, r.bottom}; }

void invalidateAll(HWND window) { InvalidateRect(window, nullptr, TRUE); }

// The colours an image can show: its colour table's, or for an image
// without one (16, 24 and 32 bits a pixel) those its pixels can hold, at
// most 2^24 (the 32-bit pixel's fourth byte holds no colour).
int32_t shownColours(const ImageRecord &record) {
  if (record.colourCount > 0)
    return record.colourCount;
  // A plane count of 0 is taken as 1, so the bit count alone then decides.
  const int64_t bits = static_cast<int64_t>(record.bitCount) * std::max<uint32_t>(record.planes, 1);
  if (bits <= 0)
    return record.colourCount;
  // The cap also keeps the result within 32 bits: 16 bits give 65536, while 24 and 32 bits both
  // give 16777216.
  return static_cast<int32_t>(int64_t{1} << std::min<int64_t>(bits, 24));
}

std::string sizeTextOf(const ImageRecord &record) {
  std::string text =
      fillNumbers(programText(IDS_SIZE_TEXT), {record.width, record.height, shownColours(record)});
  if (text.size() > 63)
    text.resize(63);
  return text;
}

// The control starts hidden at (0, 0), since WS_VISIBLE is not set; layoutImages then moves it to
// its row and shows it. It gets no id, so its WM_COMMAND messages carry 0 in the low word.
HWND createControl(HWND window, const char *className, const char *text, DWORD style, int width,
                   int height) {
  return CreateWindowExA(0, className, text, WS_CHILD | style, 0, 0, width, height, window, nullptr,
                         convertWindowState().instance, nullptr);
}

// A check box 200 pixels wide, or as wide as a longer text needs beside
// its box (measured in the fixed-pitch font the boxes are drawn with), so
// that "16777216 colors" is read whole.
void fitCheckBox(HWND control, const std::string &text) {
  constexpr int least = 200, box = 24;
  HDC dc = GetDC(control);
  if (!dc)
    return;
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  SIZE extent{};
  const bool measured =
      GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent) != 0;
  if (old)
    SelectObject(dc, old);
  ReleaseDC(control, dc);
  RECT r{};
  GetWindowRect(control, &r);
  // A text 230 pixels wide gives a box of 254, one of 100 stays at 200. If measuring fails, the
  // least width is used.
  const int width = measured ? std::max(least, static_cast<int>(extent.cx) + box) : least;
  if (width != r.right - r.left)
    SetWindowPos(control, nullptr, 0, 0, width, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Showing is part of the move: image controls are created hidden, and the shared "save to" field
// may have been hidden by an earlier Items layout.
void moveKeepingSize(HWND control, int x, int y) {
  SetWindowPos(control, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(control, SW_SHOW);
}

// Leaves the pen position at TO, so callers can continue the outline with LineTo alone.
void line(HDC dc, const LayoutPoint &from, const LayoutPoint &to) {
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
}

void drawText(HDC dc, const std::string &text, const LayoutRect &where) {
  RECT r = toRect(where);
  DrawTextA(dc, text.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
}

} // namespace

// Covers the first imageCount entries, so it must run before the count is reset. Clearing each
// handle makes a repeated call harmless.
void destroyImageControls() {
  ConvertWindowState &s = convertWindowState();
  for (int i = 0; i < s.imageCount; ++i) {
    ImageExtras &e = s.extras[static_cast<size_t>(i)];
    if (e.control)
      DestroyWindow(e.control);
    e.control = nullptr;
  }
}

// The controls go first, while imageCount and their handles are still there; resetting the extras
// would otherwise lose the handles. The bitmap loop covers the whole array, not just the current
// count. A second call finds null handles and does nothing more.
void releaseImageList() {
  ConvertWindowState &s = convertWindowState();
  destroyImageControls();
  for (ImageExtras &e : s.extras) {
    if (e.displayBitmap)
      DeleteObject(e.displayBitmap);
    e = ImageExtras{};
  }
  if (s.imageBuffer)
    FreeImage(s.imageBuffer);
  s.imageBuffer = nullptr;
  s.imageCount = 0;
}

// Builds one control per image for the current mode, from the top of the list. It overwrites the
// stored handles without destroying what they name, so destroyImageControls has to come first when
// controls exist. With no images it just repaints.
void createImageControls(HWND window) {
  ConvertWindowState &s = convertWindowState();
  s.scrollPos = 0;
  if (s.imageCount == 0) {
    invalidateAll(window);
    return;
  }
  if (!groupLayout(s)) {
    // In the Items layout each image has a file name field of its own, so the shared one is
    // hidden.
    ShowWindow(s.saveToEdit, SW_HIDE);
    for (int i = 0; i < s.imageCount; ++i)
      s.extras[static_cast<size_t>(i)].control = createControl(
          window, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 100, s.editHeight);
    layoutImages(window, false);
  } else {
    for (int i = 0; i < s.imageCount; ++i) {
      ImageExtras &e = s.extras[static_cast<size_t>(i)];
      e.sizeText = sizeTextOf(s.images[i]);
      e.control = createControl(window, "BUTTON", e.sizeText.c_str(), WS_TABSTOP | BS_AUTOCHECKBOX,
                                200, 20);
      fitCheckBox(e.control, e.sizeText);
      // Bitmaps all start checked. For the other kinds applyPreselection runs after the loop, once
      // each image has its check box.
      if (s.fileKind == FileKind::bitmap)
        SendMessageA(e.control, BM_SETCHECK, BST_CHECKED, 0);
    }
    if (s.fileKind != FileKind::bitmap)
      applyPreselection();
    layoutImages(window, true);
  }
  invalidateAll(window);
}

// Passes the shared state through computeLayout, then stores the result and moves the controls. It
// does not repaint; its callers invalidate the window afterwards. GROUP must agree with
// groupLayout, which the painting consults for itself.
void layoutImages(HWND window, bool group) {
  ConvertWindowState &s = convertWindowState();
  LayoutInput in;
  in.clientWidth = s.clientWidth;
  in.clientHeight = s.clientHeight;
  in.textHeight = s.textHeight;
  in.editHeight = s.editHeight;
  in.scrollPos = s.scrollPos;
  in.group = group;
  in.saveToRect = s.saveToRect;
  for (int i = 0; i < s.imageCount; ++i)
    in.images.push_back({s.images[i].width, s.images[i].height});
  const LayoutResult out = computeLayout(in);
  // scrollMainWindow limits its next request with these counts. The scroll position is taken back
  // too, because the layout sets it to 0 when all rows fit.
  s.rowHeight = out.rowHeight;
  s.visibleRows = out.visibleRows;
  s.totalRows = out.totalRows;
  s.scrollPos = out.scrollPos;
  if (out.scrollBarShown) {
    ShowScrollBar(window, SB_VERT, TRUE);
    SetScrollRange(window, SB_VERT, 0, out.scrollRangeMax, TRUE);
    SetScrollPos(window, SB_VERT, s.scrollPos, TRUE);
  } else {
    ShowScrollBar(window, SB_VERT, FALSE);
  }
  s.saveToRect = out.saveToRect;
  if (group) {
    moveKeepingSize(s.saveToEdit, out.saveToEdit.x, out.saveToEdit.y);
  } else {
    s.imageHeadingRect = out.imageHeadingRect;
    s.sizeHeadingRect = out.sizeHeadingRect;
  }
  for (int i = 0; i < s.imageCount; ++i) {
    ImageExtras &e = s.extras[static_cast<size_t>(i)];
    const RowPlace &row = out.rows[static_cast<size_t>(i)];
    e.imageRect = row.imageRect;
    for (int p = 0; p < 4; ++p) {
      e.outerFrame[p] = row.outerFrame[p];
      e.innerFrame[p] = row.innerFrame[p];
    }
    if (!group) {
      // Items rows paint this text themselves. In the Group layout it is the check box caption,
      // set when the control was created.
      e.sizeText = sizeTextOf(s.images[i]);
      e.sizeTextRect = row.sizeTextRect;
    }
    if (e.control)
      moveKeepingSize(e.control, row.control.x, row.control.y);
  }
}

void drawBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height) {
  HDC memory = CreateCompatibleDC(dc);
  if (!memory)
    return;
  HGDIOBJ old = SelectObject(memory, bitmap);
  // Gives the memory DC the window's mapping mode, and the DPtoLP calls turn pixel sizes into its
  // logical units. In the default MM_TEXT mode the numbers stay as they are.
  SetMapMode(memory, GetMapMode(dc));
  POINT size{width, height};
  DPtoLP(dc, &size, 1);
  POINT origin{0, 0};
  DPtoLP(memory, &origin, 1);
  BitBlt(dc, x, y, size.x, size.y, memory, origin.x, origin.y, SRCCOPY);
  // The bitmap must leave the memory DC: it can be selected into one DC at a time, and
  // releaseImageList could not delete it while selected.
  SelectObject(memory, old);
  DeleteDC(memory);
}

// Paints from the rectangles and frames the last layout stored and computes no positions itself,
// so a layout must follow a change of mode, size or scroll position.
void paintMainWindow(HWND window) {
  ConvertWindowState &s = convertWindowState();
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (!dc)
    return;
  FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  // Text is drawn with an opaque background, so this sets the colour behind its letters.
  SetBkColor(dc, RGB(201, 201, 201));
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HPEN light = CreatePen(PS_SOLID, 1, RGB(201, 201, 201));
  HGDIOBJ oldPen = SelectObject(dc, grey);
  const bool group = groupLayout(s);
  if (group) {
    drawText(dc, programText(IDS_SAVE_TO), s.saveToRect);
  } else if (s.scrollPos == 0) {
    drawText(dc, programText(IDS_SAVE_TO), s.saveToRect);
    drawText(dc, programText(IDS_IMAGE_HEADING), s.imageHeadingRect);
    drawText(dc, programText(IDS_SIZE_HEADING), s.sizeHeadingRect);
  }
  for (int i = 0; i < s.imageCount; ++i) {
    const ImageExtras &e = s.extras[static_cast<size_t>(i)];
    if (e.displayBitmap)
      drawBitmap(dc, e.displayBitmap, e.imageRect.left, e.imageRect.top, s.images[i].width,
                 s.images[i].height);
    SelectObject(dc, grey);
    // The path runs from the top left corner down and along the bottom in grey, then up the right
    // side and back along the top in white. The outer frame repeats it in black and light grey.
    line(dc, e.innerFrame[3], e.innerFrame[0]);
    LineTo(dc, e.innerFrame[1].x, e.innerFrame[1].y);
    SelectObject(dc, white);
    LineTo(dc, e.innerFrame[2].x, e.innerFrame[2].y);
    LineTo(dc, e.innerFrame[3].x, e.innerFrame[3].y);
    SelectObject(dc, black);
    line(dc, e.outerFrame[3], e.outerFrame[0]);
    LineTo(dc, e.outerFrame[1].x, e.outerFrame[1].y);
    SelectObject(dc, light);
    LineTo(dc, e.outerFrame[2].x, e.outerFrame[2].y);
    LineTo(dc, e.outerFrame[3].x, e.outerFrame[3].y);
    if (!group)
      drawText(dc, e.sizeText, e.sizeTextRect);
  }
  // The window's own border: left and top edges grey, right and bottom white. The -1 keeps the far
  // lines inside the client area, whose last pixel is width - 1.
  SelectObject(dc, grey);
  line(dc, {0, s.clientHeight}, {0, 0});
  LineTo(dc, s.clientWidth - 1, 0);
  SelectObject(dc, white);
  LineTo(dc, s.clientWidth - 1, s.clientHeight - 1);
  LineTo(dc, 0, s.clientHeight - 1);
  // Puts the first pen back so that none of the four is still selected when it is deleted.
  SelectObject(dc, oldPen);
  DeleteObject(grey);
  DeleteObject(white);
  DeleteObject(black);
  DeleteObject(light);
  EndPaint(window, &paint);
}

void eraseMainWindow(HWND window, HDC dc) {
  RECT all{};
  GetClientRect(window, &all);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

// The size is stored even with no images, because the layout of the next file read starts from it.
void sizeMainWindow(HWND window, int width, int height) {
  ConvertWindowState &s = convertWindowState();
  s.clientWidth = width;
  s.clientHeight = height;
  if (s.imageCount != 0)
    layoutImages(window, groupLayout(s));
  invalidateAll(window);
}

// Keys are turned into WM_VSCROLL requests, so keyboard and scroll bar share one path through
// scrollMainWindow. Other keys are ignored.
void keyDownMainWindow(HWND window, WPARAM key) {
  int request;
  switch (key) {
  case VK_PRIOR:
    request = SB_PAGEUP;
    break;
  case VK_NEXT:
    request = SB_PAGEDOWN;
    break;
  case VK_HOME:
    request = SB_TOP;
    break;
  case VK_END:
    request = SB_BOTTOM;
    break;
  case VK_UP:
    request = SB_LINEUP;
    break;
  case VK_DOWN:
    request = SB_LINEDOWN;
    break;
  default:
    return;
  }
  SendMessageA(window, WM_VSCROLL, MAKEWPARAM(request, 0), 0);
}

// THUMB counts only for a thumb position request. Thumb tracking yields no target, so the list
// moves when the thumb is released, not during the drag.
void scrollMainWindow(HWND window, int request, int thumb) {
  ConvertWindowState &s = convertWindowState();
  const auto target = scrollTarget(request, thumb, s.scrollPos, s.visibleRows, s.totalRows);
  if (!target)
    return;
  s.scrollPos = *target;
  SetScrollPos(window, SB_VERT, s.scrollPos, TRUE);
  layoutImages(window, groupLayout(s));
  invalidateAll(window);
}
