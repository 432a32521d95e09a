// The drawing calls the class library and the project manager make, taken to
// the drawing library, which is loaded on the first of them. A program that
// draws nothing (a build run from the command line) then does not load the
// drawing library and Qt with it; a program linked with the drawing library
// has it loaded from the start, as before, and its calls arrive there.
#include "windows/window_state.h"

#include "win32/gdi.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace {

// The drawing library beside this one; loading it installs its hooks.
void *drawingLibrary() {
  // The initializer runs once, even when several threads make their first drawing call together;
  // the others wait for it. The handle is never closed, so the function pointers kept by the
  // forwarders stay valid.
  static void *library = [] {
    Dl_info info{};
    std::string path = "libwin32gdi.so";
    // Asks the loader which file holds this very function and puts the drawing library's name in
    // place of the file's own: from /opt/app/lib/own.so comes /opt/app/lib/libwin32gdi.so. Without
    // a folder in the answer the bare name is left, and dlopen looks along its usual search path.
    if (::dladdr(reinterpret_cast<void *>(&drawingLibrary), &info) != 0 &&
        info.dli_fname != nullptr) {
      const std::string own = info.dli_fname;
      const size_t slash = own.rfind('/');
      if (slash != std::string::npos)
        path = own.substr(0, slash + 1) + path;
    }
    // RTLD_NOW makes an unresolved function fail here, with a message, and not in the middle of
    // some later drawing call. RTLD_GLOBAL offers the library's symbols to libraries loaded after
    // it. If the library is already in the process, dlopen returns that one and loads no second
    // copy.
    void *loaded = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (loaded == nullptr) {
      // Read once into a variable, because dlerror clears its message when it is called.
      const char *why = ::dlerror();
      std::fprintf(stderr, "The drawing library %s could not be loaded: %s\n", path.c_str(),
                   why != nullptr ? why : "");
      // The forwarders have no common way to report a failure to their callers, so the program
      // stops here with the reason on stderr.
      std::abort();
    }
    return loaded;
  }();
  return library;
}

// The drawing library's own NAME (its definition, not this forwarder).
template <class Function> Function drawing(const char *name) {
  // Looked up through the library's handle, because the forwarders have the same names: a search
  // of the whole process could find the forwarder itself, which would then call itself without
  // end.
  void *found = ::dlsym(drawingLibrary(), name);
  if (found == nullptr) {
    std::fprintf(stderr, "The drawing library has no %s.\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(found);
}

} // namespace

// Loads the library without drawing anything, for a caller that needs its hooks in place before
// the first drawing call. Further calls do nothing more.
void win32::window::load_drawing_library() { drawingLibrary(); }

// Declares REAL in the function that uses it. The pointer's type comes from the function's own
// declaration, so the two cannot drift apart, and the same word gives the symbol to look up. As a
// static it is looked up on the first call of each function only; later calls go straight through
// the pointer. A name the library lacks therefore stops the program when that function is first
// called, not when the library is loaded.
#define ORX_DRAWING(name) static const auto real = drawing<decltype(&::name)>(#name)

extern "C" {

// This and the functions below share one form: find the real function, then pass the arguments on
// unchanged and return its result. A new one needs a declaration that decltype can see, C linkage
// so that its plain name is the symbol, and a function of that name in the drawing library.
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  ORX_DRAWING(BeginPaint);
  return real(window, paint);
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT *paint) {
  ORX_DRAWING(EndPaint);
  return real(window, paint);
}

HDC WINAPI GetDC(HWND window) {
  ORX_DRAWING(GetDC);
  return real(window);
}

// The device context came from the drawing library through GetDC, and goes back to the same
// library here. The same holds for the fonts, brushes and bitmaps made and deleted through these
// functions.
int WINAPI ReleaseDC(HWND window, HDC dc) {
  ORX_DRAWING(ReleaseDC);
  return real(window, dc);
}

HDC WINAPI CreateCompatibleDC(HDC dc) {
  ORX_DRAWING(CreateCompatibleDC);
  return real(dc);
}

BOOL WINAPI DeleteDC(HDC dc) {
  ORX_DRAWING(DeleteDC);
  return real(dc);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
  ORX_DRAWING(CreateSolidBrush);
  return real(colour);
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strike_out, DWORD char_set,
                         DWORD out_precision, DWORD clip_precision, DWORD quality,
                         DWORD pitch_and_family, LPCSTR face) {
  ORX_DRAWING(CreateFontA);
  return real(height, width, escapement, orientation, weight, italic, underline, strike_out,
              char_set, out_precision, clip_precision, quality, pitch_and_family, face);
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA *font) {
  ORX_DRAWING(CreateFontIndirectA);
  return real(font);
}

HGDIOBJ WINAPI GetStockObject(int index) {
  ORX_DRAWING(GetStockObject);
  return real(index);
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  ORX_DRAWING(SelectObject);
  return real(dc, object);
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  ORX_DRAWING(DeleteObject);
  return real(object);
}

int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  ORX_DRAWING(GetObjectA);
  return real(object, size, buffer);
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE module, LPCSTR name) {
  ORX_DRAWING(LoadBitmapA);
  return real(module, name);
}

BOOL WINAPI OrxDrawBitmap(HDC dc, int x, int y, HBITMAP bitmap) {
  ORX_DRAWING(OrxDrawBitmap);
  return real(dc, x, y, bitmap);
}

BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step,
                       HBRUSH brush, UINT flags) {
  ORX_DRAWING(DrawIconEx);
  return real(dc, x, y, icon, width, height, step, brush, flags);
}

BOOL WINAPI OrxDrawControlPart(HDC dc, const RECT *rect, UINT part, UINT flags) {
  ORX_DRAWING(OrxDrawControlPart);
  return real(dc, rect, part, flags);
}

BOOL WINAPI OrxControlPartContent(const RECT *rect, UINT part, RECT *content) {
  ORX_DRAWING(OrxControlPartContent);
  return real(rect, part, content);
}

BOOL WINAPI OrxControlPartArea(const RECT *rect, UINT part, UINT area, RECT *result) {
  ORX_DRAWING(OrxControlPartArea);
  return real(rect, part, area, result);
}

// Paints nothing, but still loads the drawing library when it is the first of these calls. Code
// that must run without that library has to avoid questions like this one too, and not just the
// painting.
DWORD WINAPI GetSysColor(int index) {
  ORX_DRAWING(GetSysColor);
  return real(index);
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
  ORX_DRAWING(SetTextColor);
  return real(dc, colour);
}

int WINAPI SetBkMode(HDC dc, int mode) {
  ORX_DRAWING(SetBkMode);
  return real(dc, mode);
}

int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush) {
  ORX_DRAWING(FillRect);
  return real(dc, rect, brush);
}

int WINAPI DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
  ORX_DRAWING(DrawTextA);
  return real(dc, text, length, rect, format);
}

int WINAPI OrxStripMnemonic(LPCSTR text, LPSTR plain, int size) {
  ORX_DRAWING(OrxStripMnemonic);
  return real(text, plain, size);
}

// Returns nothing itself; the results come back through the border, caption and menuBar pointers,
// which are handed on as they are.
void WINAPI OrxFrameParts(const struct ORX_FRAME_LOOK *look, int width, BOOL menu, int *border,
                          LPRECT caption, LPRECT menuBar) {
  ORX_DRAWING(OrxFrameParts);
  real(look, width, menu, border, caption, menuBar);
}

void WINAPI OrxPaintFrame(HDC dc, HWND window, const struct ORX_FRAME_LOOK *look, int width,
                          int height) {
  ORX_DRAWING(OrxPaintFrame);
  real(dc, window, look, width, height);
}

int WINAPI OrxMenuBarItems(HMENU bar, const RECT *strip, LPRECT items, int count) {
  ORX_DRAWING(OrxMenuBarItems);
  return real(bar, strip, items, count);
}

int WINAPI OrxMenuBarMnemonicItem(HMENU bar, char key) {
  ORX_DRAWING(OrxMenuBarMnemonicItem);
  return real(bar, key);
}

void WINAPI OrxDrawMnemonicText(HDC dc, const RECT *r, LPCSTR text, COLORREF colour) {
  ORX_DRAWING(OrxDrawMnemonicText);
  real(dc, r, text, colour);
}

void WINAPI OrxDrawMnemonicTextEx(HDC dc, const RECT *r, LPCSTR text, COLORREF colour,
                                  UINT format) {
  ORX_DRAWING(OrxDrawMnemonicTextEx);
  real(dc, r, text, colour, format);
}

BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) {
  ORX_DRAWING(GetTextMetricsA);
  return real(dc, metrics);
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
  ORX_DRAWING(GetTextExtentPoint32A);
  return real(dc, text, length, size);
}

BOOL WINAPI ScrollWindow(HWND window, int dx, int dy, const RECT *rect, const RECT *clip) {
  ORX_DRAWING(ScrollWindow);
  return real(window, dx, dy, rect, clip);
}

} // extern "C"
