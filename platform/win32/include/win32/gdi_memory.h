// Device-independent bitmaps, memory device contexts and raster operations
// (part of libwin32gdi). Bitmaps are colour images of the screen's kind:
// a 1-bit source becomes the colours of its table.
#pragma once

#include "win32/gdi.h"

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight; // > 0: the bottom row first
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

#define BI_RGB 0
#define CBM_INIT 0x04
#define DIB_RGB_COLORS 0

#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define PATCOPY 0x00F00021
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

#define MM_TEXT 1

extern "C" {

// The screen's context: GetDC(NULL) (released with ReleaseDC(NULL, dc)).
// A bitmap from an uncompressed 1-, 4-, 8- or 24-bit DIB (with CBM_INIT
// its pixels from BITS, else black); NULL for another format.
WINBASEAPI HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER *header, DWORD init,
                                         const void *bits, const BITMAPINFO *info, UINT usage);
// Black, WIDTH x HEIGHT.
WINBASEAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
// A memory context: draws into the bitmap selected into it (SelectObject
// answers the one selected before, NULL at first).
WINBASEAPI HDC WINAPI CreateCompatibleDC(HDC dc);
WINBASEAPI BOOL WINAPI DeleteDC(HDC dc);
// SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, bit for bit on the red, green and
// blue bytes, between window and memory contexts; clipped to both.
WINBASEAPI BOOL WINAPI BitBlt(HDC target, int x, int y, int width, int height, HDC source,
                              int source_x, int source_y, DWORD operation);
// WHITENESS, BLACKNESS or PATCOPY (the selected brush).
WINBASEAPI BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD operation);
// Only MM_TEXT, in which device and logical units are the same.
WINBASEAPI int WINAPI GetMapMode(HDC dc);
WINBASEAPI int WINAPI SetMapMode(HDC dc, int mode);
WINBASEAPI BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count);
}
