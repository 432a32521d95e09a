// The bitmaps drawn for the images, composed once when a file is read.
#include "convert_window_state.h"
#include "imgconv_ids.h"

#include <cstring>
#include <vector>

namespace {

// A bitmap header followed by COLOURS entries of TABLE.
std::vector<unsigned char> dibHeader(int32_t width, int32_t height, uint16_t planes,
                                     uint16_t bitCount, uint32_t imageSize, int32_t colours,
                                     const unsigned char (*table)[4]) {
  // Limits the count to 0..256, which bounds both the buffer and the copy from the table: 300
  // colours give 256 entries and 40 + 1024 = 1064 bytes. With a count of 0 or below the result is
  // a bare header and the table is not read.
  const int32_t entries = std::max<int32_t>(0, std::min<int32_t>(colours, 256));
  std::vector<unsigned char> bytes(sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(entries));
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = planes;
  header.biBitCount = bitCount;
  header.biCompression = BI_RGB;
  header.biSizeImage = imageSize;
  header.biClrUsed = static_cast<DWORD>(entries);
  header.biClrImportant = static_cast<DWORD>(entries);
  std::memcpy(bytes.data(), &header, sizeof header);
  if (entries > 0)
    std::memcpy(bytes.data() + sizeof header, table, 4 * static_cast<size_t>(entries));
  return bytes;
}

// Header and colour table sit in one local buffer, because BITMAPINFO has the colours straight
// after the header; the buffer must live until CreateDIBitmap returns. The caller owns the bitmap,
// which is null on failure.
HBITMAP colourBitmap(HDC screen, const ImageRecord &r) {
  const auto info = dibHeader(
      r.width, r.height, static_cast<uint16_t>(r.planes), static_cast<uint16_t>(r.bitCount),
      static_cast<uint32_t>(r.colourBitsSize), r.colourCount, r.colourTable);
  const auto *header = reinterpret_cast<const BITMAPINFOHEADER *>(info.data());
  return CreateDIBitmap(screen, header, CBM_INIT, r.colourBits,
                        reinterpret_cast<const BITMAPINFO *>(info.data()), DIB_RGB_COLORS);
}

} // namespace

void buildBitmapDisplayBitmaps() {
  ConvertWindowState &s = convertWindowState();
  HDC screen = GetDC(nullptr);
  if (!screen) {
    MessageBoxA(s.mainWindow, "DC creation failed", programText(IDS_TITLE).c_str(),
                MB_ICONSTOP | MB_OK);
    return;
  }
  // An image whose bitmap cannot be made keeps a null handle, and paintMainWindow then draws just
  // its frames.
  for (int i = 0; i < s.imageCount; ++i)
    s.extras[static_cast<size_t>(i)].displayBitmap = colourBitmap(screen, s.images[i]);
  ReleaseDC(nullptr, screen);
}

void buildIconDisplayBitmaps() {
  ConvertWindowState &s = convertWindowState();
  HDC screen = GetDC(nullptr);
  if (!screen)
    return;
  for (int i = 0; i < s.imageCount; ++i) {
    const ImageRecord &r = s.images[i];
    const auto maskInfo = dibHeader(r.maskWidth, r.maskHeight, 1, 1,
                                    static_cast<uint32_t>(r.maskBitsSize), 2, r.maskColourTable);
    HBITMAP mask = CreateDIBitmap(
        screen, reinterpret_cast<const BITMAPINFOHEADER *>(maskInfo.data()), CBM_INIT, r.maskBits,
        reinterpret_cast<const BITMAPINFO *>(maskInfo.data()), DIB_RGB_COLORS);
    // A two-colour image gets no colour bitmap; the lower half of its mask alone supplies the
    // picture.
    HBITMAP colour = r.colourCount != 2 ? colourBitmap(screen, r) : nullptr;
    HDC maskDc = CreateCompatibleDC(screen);
    HDC targetDc = CreateCompatibleDC(screen);
    HBITMAP display = CreateCompatibleBitmap(screen, r.width, r.height);
    if (mask && maskDc && targetDc && display) {
      SelectObject(targetDc, display);
      // The target starts white so that the AND step leaves the mask itself in it. With black for
      // mask bit 0 and white for 1, a 0 pixel turns black and takes its colour from the OR step,
      // while a 1 pixel stays white whatever the OR adds.
      PatBlt(targetDc, 0, 0, r.width, r.height, WHITENESS);
      SelectObject(maskDc, mask);
      // The AND mask is the upper half as displayed, the XOR mask the lower.
      BitBlt(targetDc, 0, 0, r.width, r.height, maskDc, 0, 0, SRCAND);
      if (colour) {
        SelectObject(maskDc, colour);
        BitBlt(targetDc, 0, 0, r.width, r.height, maskDc, 0, 0, SRCPAINT);
        // The XOR step below reads the mask again. Selecting it also takes the colour bitmap out
        // of the DC, so that it can be deleted.
        SelectObject(maskDc, mask);
      }
      // Source row r.height is where the lower half starts: row 32 of a 64-row mask for an image
      // 32 pixels high.
      BitBlt(targetDc, 0, 0, r.width, r.height, maskDc, 0, r.height, SRCINVERT);
      // Ownership passes to the extras, where releaseImageList deletes the bitmap; the local
      // handle is cleared so that the cleanup below leaves it alone.
      s.extras[static_cast<size_t>(i)].displayBitmap = display;
      display = nullptr;
    }
    if (display)
      DeleteObject(display);
    if (colour)
      DeleteObject(colour);
    if (mask)
      DeleteObject(mask);
    if (maskDc)
      DeleteDC(maskDc);
    if (targetDc)
      DeleteDC(targetDc);
  }
  ReleaseDC(nullptr, screen);
}
