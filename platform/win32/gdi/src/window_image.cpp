// Window images: scrolling and saving as PNG.
#include "gdi_state.h"

#include <QPainter>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace win32::gdi;

namespace {

// Draws WINDOW's visible children over IMAGE at ORIGIN, recursively, each
// clipped to CLIP (the parents' client areas in IMAGE), as a child window
// shows only within its parent.
void compose_children_locked(HWND window, QImage &image, QPoint origin, const QRect &clip);

void compose_locked(HWND window, QImage &target, QPoint at, const QRect &clip) {
  QImage &own = image_locked(window);
  const QRect shown = QRect(at, own.size()).intersected(clip);
  if (shown.isEmpty())
    return;
  {
    QPainter painter(&target);
    painter.setClipRect(shown);
    painter.drawImage(at, own);
  }
  compose_children_locked(window, target, at, shown);
}

void compose_children_locked(HWND window, QImage &image, QPoint origin, const QRect &clip) {
  // The visible children that have been drawn into.
  std::vector<HWND> children;
  for (const auto &[handle, picture] : state().images) {
    HWND child = reinterpret_cast<HWND>(handle);
    if (child != window && IsWindow(child) && GetParent(child) == window &&
        (GetWindowLongA(child, GWL_STYLE) & WS_CHILD) && IsWindowVisible(child))
      children.push_back(child);
  }
  // Transparent children (group boxes) lie beneath the others, an enclosing
  // one beneath what it encloses; the rest newest on top.
  auto transparent = [](HWND w) {
    return (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
  };
  auto area = [](HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  };
  std::stable_sort(children.begin(), children.end(), [&](HWND a, HWND b) {
    const bool ta = transparent(a), tb = transparent(b);
    if (ta != tb)
      return ta;
    return ta && area(a) > area(b);
  });
  for (HWND child : children) {
    RECT r{};
    GetWindowRect(child, &r);
    POINT p{r.left, r.top};
    ScreenToClient(window, &p);
    compose_locked(child, image, origin + QPoint(p.x, p.y), clip);
  }
}

} // namespace

namespace win32::gdi {

QImage composed_image_locked(HWND window) {
  QImage picture = image_locked(window).copy();
  compose_children_locked(window, picture, QPoint(0, 0), picture.rect());
  auto frame = state().frames.find(key(window));
  if (frame == state().frames.end() || !OrxWindowFrameLook(window, nullptr))
    return picture;
  // The non-client area round the client.
  RECT whole{};
  POINT client{0, 0};
  GetWindowRect(window, &whole);
  ClientToScreen(window, &client);
  QImage framed(std::max<LONG>(1, whole.right - whole.left),
                std::max<LONG>(1, whole.bottom - whole.top), QImage::Format_RGB32);
  framed.fill(colour_of(GetSysColor(COLOR_BTNFACE)));
  QPainter painter(&framed);
  painter.drawImage(0, 0, frame->second);
  painter.drawImage(client.x - whole.left, client.y - whole.top, picture);
  painter.end();
  return framed;
}

} // namespace win32::gdi

extern "C" BOOL WINAPI ScrollWindow(HWND window, int dx, int dy, const RECT *rect,
                                    const RECT *clip) {
  RECT client{};
  if (!GetClientRect(window, &client))
    return FALSE;
  RECT area = rect ? *rect : client;
  if (clip)
    area = RECT{std::max(area.left, clip->left), std::max(area.top, clip->top),
                std::min(area.right, clip->right), std::min(area.bottom, clip->bottom)};
  {
    ensure_qt();
    std::lock_guard lock(state().mutex);
    QImage &image = image_locked(window);
    const QRect box = QRect(area.left, area.top, area.right - area.left, area.bottom - area.top)
                          .intersected(image.rect());
    if (box.isEmpty())
      return TRUE;
    // Moves each row that stays inside the box, in an order that reads every
    // row before it is written over.
    const int width = box.width() - std::abs(dx);
    const int height = box.height() - std::abs(dy);
    if (width > 0 && height > 0) {
      const int from_x = box.left() + std::max(0, -dx);
      const int to_x = box.left() + std::max(0, dx);
      const int first = box.top() + std::max(0, -dy);
      for (int i = 0; i < height; ++i) {
        const int from_y = dy > 0 ? first + height - 1 - i : first + i;
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(from_y + dy)) + to_x;
        const auto *from = reinterpret_cast<const QRgb *>(image.constScanLine(from_y)) + from_x;
        std::memmove(to, from, static_cast<size_t>(width) * sizeof(QRgb));
      }
    }
  }
  // The uncovered strips are invalid.
  if (dy > 0) {
    RECT strip{area.left, area.top, area.right, std::min(area.bottom, area.top + dy)};
    InvalidateRect(window, &strip, TRUE);
  } else if (dy < 0) {
    RECT strip{area.left, std::max(area.top, area.bottom + dy), area.right, area.bottom};
    InvalidateRect(window, &strip, TRUE);
  }
  if (dx > 0) {
    RECT strip{area.left, area.top, std::min(area.right, area.left + dx), area.bottom};
    InvalidateRect(window, &strip, TRUE);
  } else if (dx < 0) {
    RECT strip{std::max(area.left, area.right + dx), area.top, area.right, area.bottom};
    InvalidateRect(window, &strip, TRUE);
  }
  presenter_repaint(window);
  return TRUE;
}

extern "C" BOOL WINAPI saveWindowImage(HWND window, LPCSTR path) {
  if (!path || !IsWindow(window)) {
    SetLastError(path ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ensure_qt();
  paint_window_frame(window);
  std::lock_guard lock(state().mutex);
  const QImage picture = composed_image_locked(window);
  if (!picture.save(QString::fromLocal8Bit(path), "PNG")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

namespace {

// The input script's image steps draw with this library.
const bool scriptImages = [] {
  OrxSetInputScriptWriter(ORX_SCRIPT_IMAGE, saveWindowImage);
  return true;
}();

} // namespace
