// Drawing a bitmap into a device context's window image.
#include "gdi_state.h"

#include <QPainter>

using namespace win32::gdi;

extern "C" BOOL WINAPI OrxDrawBitmap(HDC handle, int x, int y, HBITMAP bitmap) {
  ensure_qt();
  std::lock_guard lock(state().mutex);
  DeviceContext *dc = context_locked(handle);
  auto object = object_locked(reinterpret_cast<HGDIOBJ>(bitmap));
  if (!dc || !IsWindow(dc->window) || !object || object->kind != Kind::Bitmap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Fetching the image also fits it to the current client size. The reference is used under the
  // lock throughout, and the context's clip rectangle cuts off whatever part of the unscaled
  // bitmap falls outside it.
  QImage &image = image_locked(dc->window);
  QPainter painter(&image);
  painter.setClipRect(QRect(dc->clip.left, dc->clip.top, dc->clip.right - dc->clip.left,
                            dc->clip.bottom - dc->clip.top));
  painter.drawImage(QPoint(x, y), object->bitmap);
  return TRUE;
}
