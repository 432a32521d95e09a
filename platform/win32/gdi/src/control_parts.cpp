// The standard controls' parts drawn by Qt Widgets' style engine (Fusion)
// in the system colours. The part is drawn into an image of its own on Qt's
// thread (the presenter's when it runs), then laid over the window's image.
#include "gdi_state.h"

#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace win32::gdi {

namespace {

QStyle &fusion() {
  static QStyle *style = QStyleFactory::create("Fusion");
  return *style;
}

QPalette system_palette() {
  QPalette p;
  const auto set = [&p](QPalette::ColorRole role, int index) {
    p.setColor(QPalette::All, role, colour_of(GetSysColor(index)));
  };
  set(QPalette::Window, COLOR_BTNFACE);
  set(QPalette::Button, COLOR_BTNFACE);
  set(QPalette::Base, COLOR_WINDOW);
  set(QPalette::WindowText, COLOR_WINDOWTEXT);
  set(QPalette::Text, COLOR_WINDOWTEXT);
  set(QPalette::ButtonText, COLOR_BTNTEXT);
  set(QPalette::Highlight, COLOR_HIGHLIGHT);
  set(QPalette::HighlightedText, COLOR_HIGHLIGHTTEXT);
  set(QPalette::Light, COLOR_BTNHIGHLIGHT);
  set(QPalette::Dark, COLOR_BTNSHADOW);
  set(QPalette::Shadow, COLOR_WINDOWFRAME);
  p.setColor(QPalette::Disabled, QPalette::Text, colour_of(GetSysColor(COLOR_GRAYTEXT)));
  p.setColor(QPalette::Disabled, QPalette::WindowText, colour_of(GetSysColor(COLOR_GRAYTEXT)));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, colour_of(GetSysColor(COLOR_GRAYTEXT)));
  return p;
}

QStyle::State state_of(UINT flags) {
  QStyle::State state = QStyle::State_None;
  if (!(flags & ORX_PART_DISABLED))
    state |= QStyle::State_Enabled | QStyle::State_Active;
  if (flags & ORX_PART_FOCUSED)
    state |= QStyle::State_HasFocus;
  state |= (flags & ORX_PART_PRESSED) ? QStyle::State_Sunken : QStyle::State_Raised;
  state |= (flags & ORX_PART_CHECKED) ? QStyle::State_On : QStyle::State_Off;
  return state;
}

// The part on a transparent image of SIZE; a null image for an unknown part.
QImage draw_part(QSize size, UINT part, UINT flags) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  QStyleOptionButton button;
  button.rect = QRect(QPoint(0, 0), size);
  button.palette = system_palette();
  button.state = state_of(flags);
  switch (part) {
  case ORX_PART_PUSH_BUTTON:
    if (flags & ORX_PART_DEFAULT)
      button.features |= QStyleOptionButton::DefaultButton;
    fusion().drawControl(QStyle::CE_PushButtonBevel, &button, &painter, nullptr);
    return image;
  case ORX_PART_CHECK_BOX:
  case ORX_PART_RADIO_BUTTON:
    fusion().drawPrimitive(part == ORX_PART_CHECK_BOX ? QStyle::PE_IndicatorCheckBox
                                                      : QStyle::PE_IndicatorRadioButton,
                           &button, &painter, nullptr);
    return image;
  case ORX_PART_ENTRY_FIELD: {
    QStyleOptionFrame frame;
    frame.rect = button.rect;
    frame.palette = button.palette;
    frame.state = button.state & ~QStyle::State_Raised;
    frame.lineWidth = 1;
    fusion().drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &painter, nullptr);
    return image;
  }
  case ORX_PART_SCROLL_BOX:
  case ORX_PART_ARROW_UP:
  case ORX_PART_ARROW_DOWN:
  case ORX_PART_ARROW_LEFT:
  case ORX_PART_ARROW_RIGHT: {
    fusion().drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, nullptr);
    static const QStyle::PrimitiveElement arrows[] = {
        QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown, QStyle::PE_IndicatorArrowLeft,
        QStyle::PE_IndicatorArrowRight};
    if (part != ORX_PART_SCROLL_BOX)
      fusion().drawPrimitive(arrows[part - ORX_PART_ARROW_UP], &button, &painter, nullptr);
    return image;
  }
  default:
    return QImage();
  }
}

} // namespace

} // namespace win32::gdi

using namespace win32::gdi;

extern "C" BOOL WINAPI OrxDrawControlPart(HDC handle, const RECT *rect, UINT part, UINT flags) {
  ensure_qt();
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    std::lock_guard lock(state().mutex);
    DeviceContext *dc = context_locked(handle);
    if (!dc || !IsWindow(dc->window)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  const QSize size(rect->right - rect->left, rect->bottom - rect->top);
  QImage picture;
  // Qt's style caches belong to its own thread.
  const auto draw = [&] { picture = draw_part(size, part, flags); };
  if (!presenter_call(draw))
    draw();
  if (picture.isNull()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(state().mutex);
  DeviceContext *dc = context_locked(handle);
  if (!dc || !IsWindow(dc->window))
    return FALSE;
  QImage &image = image_locked(dc->window);
  QPainter painter(&image);
  painter.setClipRect(
      QRect(QPoint(dc->clip.left, dc->clip.top), QPoint(dc->clip.right - 1, dc->clip.bottom - 1))
          .intersected(image.rect()));
  painter.drawImage(QPoint(rect->left, rect->top), picture);
  return TRUE;
}
