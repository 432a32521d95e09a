// Device-independent bitmaps, memory contexts and the raster operations,
// bit for bit, read back from the window's PNG through Pillow.
#include "win32/gdi.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs compare_png.py through the shell and trims trailing newlines and spaces from what it
// prints, so callers compare with a bare "255 0 0". If the pipe does not open, the result is empty
// and the caller's comparison fails. ORX_GDI_TEST_DIR has to be set, since its value goes straight
// into a std::string.
std::string pixel(const std::string &png, int x, int y) {
  const std::string command = "/usr/bin/python3 " + std::string(std::getenv("ORX_GDI_TEST_DIR")) +
                              "/compare_png.py pixel " + png + " " + std::to_string(x) + " " +
                              std::to_string(y);
  std::string out;
  FILE *pipe = ::popen(command.c_str(), "r");
  char buffer[64];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe))
    out += buffer;
  if (pipe)
    ::pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
    out.pop_back();
  return out;
}

// A DIB of the given bits with TABLE (blue, green, red, 0 entries).
HBITMAP dib(HDC dc, int width, int height, int bits, const std::vector<unsigned char> &data,
            const std::vector<unsigned char> &table) {
  // The colour table has to follow the header directly, as in a BITMAPINFO, so both are copied
  // into one buffer.
  std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + table.size());
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  // A table entry takes four bytes: 12 bytes give 3 entries, and the empty table of a 24-bit
  // bitmap gives 0.
  header.biClrUsed = static_cast<DWORD>(table.size() / 4);
  std::memcpy(info.data(), &header, sizeof header);
  if (!table.empty())
    std::memcpy(info.data() + sizeof header, table.data(), table.size());
  return CreateDIBitmap(dc, &header, CBM_INIT, data.data(),
                        reinterpret_cast<const BITMAPINFO *>(info.data()), DIB_RGB_COLORS);
}

HWND plain_window() {
  // The static initialiser registers the class on the first call; later calls skip it, as a second
  // registration under the same name would fail.
  static const bool registered = [] {
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "GdiMemoryTest";
    return RegisterClassA(&c) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, "GdiMemoryTest", "", WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr,
                         nullptr, nullptr);
}

TEST(GdiMemory, RasterOperationsBitForBit) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  // Entry 0 is black and entry 1 white, so a set mask bit means a white pixel. The highest bit of
  // a byte is the leftmost pixel.
  const std::vector<unsigned char> mono = {0, 0, 0, 0, 255, 255, 255, 0};
  // One row each (4 pixels, padded to 4 bytes): 1010 white-black-white-black.
  HBITMAP andMask = dib(screen, 4, 1, 1, {0xA0, 0, 0, 0}, mono);
  HBITMAP xorMask = dib(screen, 4, 1, 1, {0x90, 0, 0, 0}, mono); // 1001
  // 24 bits: red, red, black, black.
  HBITMAP colour = dib(screen, 4, 1, 24, {0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0}, {});
  ASSERT_TRUE(andMask && xorMask && colour);
  HDC target = CreateCompatibleDC(screen), source = CreateCompatibleDC(screen);
  HBITMAP result = CreateCompatibleBitmap(screen, 4, 1);
  EXPECT_EQ(SelectObject(target, result), nullptr);
  // Starting from white, the AND below leaves exactly the mask's own pixels, so the later steps
  // have a known start.
  EXPECT_TRUE(PatBlt(target, 0, 0, 4, 1, WHITENESS));
  SelectObject(source, andMask);
  EXPECT_TRUE(BitBlt(target, 0, 0, 4, 1, source, 0, 0, SRCAND));
  // SelectObject hands back the bitmap it replaces, which shows that the mask really was the
  // source of the AND.
  EXPECT_EQ(SelectObject(source, colour), andMask);
  EXPECT_TRUE(BitBlt(target, 0, 0, 4, 1, source, 0, 0, SRCPAINT));
  SelectObject(source, xorMask);
  EXPECT_TRUE(BitBlt(target, 0, 0, 4, 1, source, 0, 0, SRCINVERT));
  EXPECT_EQ(GetMapMode(target), MM_TEXT);
  // Mode 2 is refused: the answer is 0, not the previous mode.
  EXPECT_EQ(SetMapMode(target, 2), 0);

  HWND window = plain_window();
  HDC dc = GetDC(window);
  EXPECT_EQ(SelectObject(dc, result), nullptr); // a window's context takes no bitmap
  // A context from GetDC is given back with ReleaseDC, so DeleteDC has to refuse it.
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_TRUE(BitBlt(dc, 10, 10, 4, 1, target, 0, 0, SRCCOPY));
  // A 2 x 2 24-bit DIB, its bottom row first.
  HBITMAP square =
      dib(screen, 2, 2, 24, {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0}, {});
  // Two 24-bit pixels take 6 bytes, padded to 8 for each row. The data starts with blue and green,
  // which land at y = 21, and goes on with red and white at y = 20.
  SelectObject(source, square);
  BitBlt(dc, 20, 20, 2, 2, source, 0, 0, SRCCOPY);
  ReleaseDC(window, dc);
  const std::string png = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/memory.png";
  ASSERT_TRUE(saveWindowImage(window, png.c_str()));
  // white AND 1010 = W B W B; OR red red 0 0 = W R W B; XOR 1001 = B R W W.
  EXPECT_EQ(pixel(png, 10, 10), "0 0 0");
  EXPECT_EQ(pixel(png, 11, 10), "255 0 0");
  EXPECT_EQ(pixel(png, 12, 10), "255 255 255");
  EXPECT_EQ(pixel(png, 13, 10), "255 255 255");
  EXPECT_EQ(pixel(png, 20, 21), "0 0 255");
  EXPECT_EQ(pixel(png, 21, 21), "0 255 0");
  EXPECT_EQ(pixel(png, 20, 20), "255 0 0");
  EXPECT_EQ(pixel(png, 21, 20), "255 255 255");
  // The contexts go first because result and square are still selected into them, and a bitmap
  // should not be deleted while a context holds it.
  EXPECT_TRUE(DeleteDC(target));
  EXPECT_TRUE(DeleteDC(source));
  for (HBITMAP b : {andMask, xorMask, colour, result, square})
    EXPECT_TRUE(DeleteObject(b));
  ReleaseDC(nullptr, screen);
  DestroyWindow(window);
}

TEST(GdiMemory, FourBitsAndRefusedFormats) {
  HDC screen = GetDC(nullptr);
  // Two pixels: entries 1 and 2 of a 3-entry table.
  const std::vector<unsigned char> table = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};
  // Each half byte is one pixel, the high half on the left: 0x12 gives entry 1, then entry 2. The
  // table may be shorter than the 16 entries that four bits can address.
  HBITMAP four = dib(screen, 2, 1, 4, {0x12, 0, 0, 0}, table);
  ASSERT_NE(four, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectA(four, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 1);
  // A 16-bit header and a bitmap of zero width both have to give a null handle, so nothing needs
  // deleting here.
  EXPECT_EQ(dib(screen, 2, 1, 16, {0, 0, 0, 0}, {}), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(screen, 0, 5), nullptr);
  DeleteObject(four);
  ReleaseDC(nullptr, screen);
}

} // namespace
