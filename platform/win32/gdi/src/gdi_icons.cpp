// Drawing icons: those of resource files (a device-independent bitmap of
// colour over mask, or PNG) and the system icons, which are drawn here.
#include "gdi_state.h"
#include "resources/resource_file.h"

#include "windows.h"

#include <QByteArray>
#include <QPainter>
#include <QPainterPath>

using namespace win32::gdi;

namespace {

// The colour rows of a bitmap icon as a BMP file Qt reads, with the mask
// (or the 32-bit pixels' own alpha) made transparent.
QImage bitmap_icon(const std::string &dib, int width, int height) {
  // These offsets are fields of the bitmap header that opens the data: its own size at 0, bits per
  // pixel at 14, palette entries used at 32. A palette count of 0 means the full table for depths
  // up to 8, so 4 bits give 16 entries.
  const uint32_t header = win32::res::le32(dib, 0);
  const uint16_t bits = win32::res::le16(dib, 14);
  uint32_t colours = win32::res::le32(dib, 32);
  if (colours == 0 && bits <= 8)
    colours = 1u << bits;
  // The data holds header, palette, colour rows and mask rows in that order. With a 40-byte header
  // and 16 colours the pixels start at 40 + 64 = 104.
  const size_t pixels = header + 4 * colours;
  // Rows are padded to whole 32-bit words. At width 32 and 4 bits a colour row takes 16 bytes and
  // a mask row 4, so for 32 rows the mask starts at 104 + 16 * 32 = 616.
  const size_t colourRow = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  const size_t maskRow = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t mask = pixels + colourRow * static_cast<size_t>(height);
  std::string info = dib;
  for (int i = 0; i < 4; ++i) { // the height of the colour rows alone
    info[8 + i] = static_cast<char>((static_cast<uint32_t>(height) >> (8 * i)) & 0xFF);
    // Bytes 20 to 23 give the image size, which would still count the mask rows; 0 is allowed for
    // uncompressed bitmaps.
    info[20 + i] = 0;
  }
  // A BMP file puts 14 bytes before the header: the signature, the file size, a reserved word and
  // the offset of the pixels, 14 + 104 = 118 in the example above.
  QByteArray file("BM", 2);
  auto put32 = [&file](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put32(static_cast<uint32_t>(14 + info.size()));
  put32(0);
  put32(static_cast<uint32_t>(14 + pixels));
  file.append(info.data(), static_cast<qsizetype>(info.size()));
  QImage image;
  if (!image.loadFromData(file, "BMP"))
    return QImage();
  // The loop below writes QRgb values with alpha straight into the scan lines, so the image must
  // be in this format first.
  image = image.convertToFormat(QImage::Format_ARGB32);
  // A 32-bit icon may leave every alpha byte 0 and rely on its mask. Taking those bytes as alpha
  // would make it wholly invisible, so one non-zero byte is needed before alpha is used.
  bool alpha = false;
  if (bits == 32)
    for (size_t at = pixels + 3; at < mask && !alpha; at += 4)
      alpha = dib[at] != 0;
  for (int y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(height - 1 - y); // rows are stored bottom up
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      int a = 255;
      if (alpha) {
        a = static_cast<unsigned char>(dib[pixels + row * colourRow + 4 * x + 3]);
      } else {
        // The leftmost pixel is the top bit: x = 10 tests 0x20 in the row's second byte. A set bit
        // means transparent, and pixels whose mask byte lies past the end of the data stay opaque.
        const size_t at = mask + row * maskRow + static_cast<size_t>(x) / 8;
        if (at < dib.size() && (static_cast<unsigned char>(dib[at]) & (0x80 >> (x % 8))))
          a = 0;
      }
      line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), a);
    }
  }
  return image;
}

// The system icon of IDI_ number SYSTEM, 32 by 32.
QImage system_icon(int system) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QColor white(255, 255, 255);
  auto disc = [&](const QColor &colour) {
    painter.setPen(QPen(colour.darker(140), 1));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1.5, 1.5, 29, 29));
  };
  // Clearing the brush matters after disc, which leaves its own set: the question mark's open path
  // would otherwise be filled.
  auto stroke = [&](const QColor &colour, qreal width) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  };
  switch (system) {
  case 32513: // error: a cross on red
    disc(QColor(200, 40, 40));
    stroke(white, 4);
    painter.drawLine(QPointF(10, 10), QPointF(22, 22));
    painter.drawLine(QPointF(22, 10), QPointF(10, 22));
    break;
  case 32514: { // question: a question mark on blue
    disc(QColor(40, 100, 200));
    stroke(white, 3.5);
    QPainterPath mark;
    // Moving to the start of the arc first avoids a line from the origin. The sweep of -250
    // degrees runs clockwise from 160 to -90, the bottom of the circle at (16, 16), and the stem
    // continues from there to (16, 19).
    mark.arcMoveTo(QRectF(11, 6, 10, 10), 160);
    mark.arcTo(QRectF(11, 6, 10, 10), 160, -250);
    mark.lineTo(16, 19);
    painter.drawPath(mark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white);
    painter.drawEllipse(QPointF(16, 24.5), 2.2, 2.2);
    break;
  }
  case 32515: { // warning: an exclamation mark on a yellow triangle
    QPainterPath triangle;
    triangle.moveTo(16, 2);
    triangle.lineTo(30.5, 29);
    triangle.lineTo(1.5, 29);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(150, 110, 0), 1));
    painter.setBrush(QColor(250, 200, 30));
    painter.drawPath(triangle);
    stroke(QColor(0, 0, 0), 3.5);
    painter.drawLine(QPointF(16, 11), QPointF(16, 19));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0));
    painter.drawEllipse(QPointF(16, 24), 2, 2);
    break;
  }
  case 32516: // information: an i on blue
    disc(QColor(40, 100, 200));
    stroke(white, 4);
    painter.drawLine(QPointF(16, 14), QPointF(16, 24));
    painter.setPen(Qt::NoPen);
    painter.setBrush(white);
    painter.drawEllipse(QPointF(16, 8.5), 2.2, 2.2);
    break;
  default: // the application: a window
    // Without smoothing the whole-pixel rectangles keep sharp edges. The grey one shows through as
    // a one-pixel frame and as the line at row 11 between title bar and content.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(3, 5, 26, 22), QColor(90, 90, 90));
    painter.fillRect(QRect(4, 6, 24, 5), QColor(40, 100, 200));
    painter.fillRect(QRect(4, 12, 24, 14), white);
    break;
  }
  return image;
}

} // namespace

// The image is decoded and scaled before the state mutex is taken, so the lock covers only the
// lookup of the context and the final drawing. The three unnamed parameters have no effect.
extern "C" BOOL WINAPI DrawIconEx(HDC handle, int x, int y, HICON icon, int width, int height, UINT,
                                  HBRUSH, UINT) {
  std::string stored;
  int w = 0, h = 0, system = 0;
  if (!win32::res::icon_image(icon, stored, w, h, system)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ensure_qt();
  QImage image;
  if (system != 0)
    image = system_icon(system);
  else if (stored.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
    image.loadFromData(QByteArray(stored.data(), static_cast<qsizetype>(stored.size())), "PNG");
  else
    image = bitmap_icon(stored, w, h);
  if (image.isNull()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  if (width <= 0)
    width = image.width();
  if (height <= 0)
    height = image.height();
  if (width != image.width() || height != image.height())
    image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::lock_guard lock(state().mutex);
  DeviceContext *dc = context_locked(handle);
  // A context without a live window is an error here, whereas BitBlt and PatBlt report success
  // when they have no surface.
  if (!dc || !IsWindow(dc->window)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  QImage &target = image_locked(dc->window);
  // Declared after the lock, the painter finishes before the mutex is released.
  QPainter painter(&target);
  painter.setClipRect(QRect(dc->clip.left, dc->clip.top, dc->clip.right - dc->clip.left,
                            dc->clip.bottom - dc->clip.top));
  painter.drawImage(QPoint(x, y), image);
  return TRUE;
}
