// The standard controls' parts drawn by Qt Widgets' style engine (Fusion)
// in the system colours: buttons, boxes, fields, frames, list items, focus,
// tabs and headings. The part is drawn into an image of its own on Qt's
// thread (the presenter's when it runs), then laid over the window's image.
#include "gdi_state.h"

#include <QAbstractSpinBox>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

namespace win32::gdi {

namespace {

// The one style object, made on first use and held by a plain pointer, so no destructor runs for
// it at exit. The exported functions reach it through presenter_call, or on their own thread when
// no presenter runs.
QStyle &fusion() {
  static QStyle *style = QStyleFactory::create("Fusion");
  return *style;
}

// Translates the system colours to Qt's palette roles. It is built anew for each part drawn or
// measured, so a changed system colour shows at the next drawing.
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
  // The calls above set a role for all colour groups at once, the disabled one included, so these
  // exceptions must come after them or they would be overwritten.
  p.setColor(QPalette::Disabled, QPalette::Text, colour_of(GetSysColor(COLOR_GRAYTEXT)));
  p.setColor(QPalette::Disabled, QPalette::WindowText, colour_of(GetSysColor(COLOR_GRAYTEXT)));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, colour_of(GetSysColor(COLOR_GRAYTEXT)));
  p.setColor(QPalette::Disabled, QPalette::Highlight, colour_of(GetSysColor(COLOR_BTNSHADOW)));
  return p;
}

// Maps the part flags to style states. The result holds exactly one of sunken and raised, and one
// of on and off; focused and checked without pressed, for example, gives enabled, active, focus,
// raised and on. Some parts adjust this afterwards.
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

// The combo box option for drawing as well as for measuring: content_of and area_of use it too, so
// the rectangles they report match what draw_part paints. Change the frame or the subcontrols here
// and both follow.
QStyleOptionComboBox combo_option(const QStyleOption &base, UINT flags) {
  QStyleOptionComboBox combo;
  static_cast<QStyleOption &>(combo) = base;
  combo.editable = true;
  combo.frame = true;
  combo.subControls = QStyle::SC_All;
  // The style draws the button of an open list pressed.
  if (flags & ORX_PART_PRESSED) {
    combo.state |= QStyle::State_On | QStyle::State_Sunken;
    // Raised came with the base state when the part is drawn; it goes so that the option is not
    // raised and sunken at once.
    combo.state &= ~QStyle::State_Raised;
    combo.activeSubControls = QStyle::SC_ComboBoxArrow;
  } else {
    // Takes away an "on" that the checked flag may have put into the base state, as it would make
    // a closed list look open.
    combo.state &= ~(QStyle::State_On | QStyle::State_Sunken);
  }
  return combo;
}

// The spin box option, shared by drawing and measuring like the combo box's. The general pressed
// and checked flags have no effect on it: their states are cleared below, and only the flags for
// the up and down buttons press something.
QStyleOptionSpinBox spin_option(const QStyleOption &base, UINT flags) {
  QStyleOptionSpinBox spin;
  static_cast<QStyleOption &>(spin) = base;
  spin.frame = true;
  spin.buttonSymbols = QAbstractSpinBox::UpDownArrows;
  spin.subControls = QStyle::SC_All;
  // The flags say which direction is not available, so the option starts with none and adds those
  // not ruled out: with no flags both buttons are enabled.
  spin.stepEnabled = QAbstractSpinBox::StepNone;
  if (!(flags & ORX_PART_NO_UP))
    spin.stepEnabled |= QAbstractSpinBox::StepUpEnabled;
  if (!(flags & ORX_PART_NO_DOWN))
    spin.stepEnabled |= QAbstractSpinBox::StepDownEnabled;
  // One button held down: the style draws the active one sunken.
  spin.state &= ~(QStyle::State_Sunken | QStyle::State_On);
  spin.state |= QStyle::State_Raised;
  if (flags & (ORX_PART_UP_PRESSED | ORX_PART_DOWN_PRESSED)) {
    spin.state = (spin.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
    // One subcontrol at most is active; with both pressed flags given, the up button wins.
    spin.activeSubControls =
        (flags & ORX_PART_UP_PRESSED) ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
  }
  return spin;
}

// The part on a transparent image of SIZE; a null image for an unknown part.
QImage draw_part(QSize size, UINT part, UINT flags) {
  // Pixels the style leaves untouched stay transparent, so the window's own picture shows through
  // there when the part is laid over it.
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  QStyleOptionButton button;
  button.rect = QRect(QPoint(0, 0), size);
  button.palette = system_palette();
  button.state = state_of(flags);
  // The state for parts that must not look lifted like a button. Only raised is removed: a pressed
  // part keeps its sunken state.
  const QStyle::State flat = button.state & ~QStyle::State_Raised;
  switch (part) {
  case ORX_PART_PUSH_BUTTON:
    if (flags & ORX_PART_DEFAULT)
      button.features |= QStyleOptionButton::DefaultButton;
    // Draws the bevel alone, without a label; the button's text is left to the caller.
    fusion().drawControl(QStyle::CE_PushButtonBevel, &button, &painter, nullptr);
    return image;
  case ORX_PART_CHECK_BOX:
  case ORX_PART_RADIO_BUTTON:
    fusion().drawPrimitive(part == ORX_PART_CHECK_BOX ? QStyle::PE_IndicatorCheckBox
                                                      : QStyle::PE_IndicatorRadioButton,
                           &button, &painter, nullptr);
    return image;
  case ORX_PART_ENTRY_FIELD:
  case ORX_PART_PANEL: {
    QStyleOptionFrame frame;
    static_cast<QStyleOption &>(frame) = button;
    // Fields and panels are always drawn sunken, whether the pressed flag is given or not.
    frame.state = flat | QStyle::State_Sunken;
    frame.lineWidth = 1;
    fusion().drawPrimitive(part == ORX_PART_PANEL ? QStyle::PE_Frame : QStyle::PE_FrameLineEdit,
                           &frame, &painter, nullptr);
    return image;
  }
  case ORX_PART_SCROLL_BOX:
  case ORX_PART_ARROW_UP:
  case ORX_PART_ARROW_DOWN:
  case ORX_PART_ARROW_LEFT:
  case ORX_PART_ARROW_RIGHT: {
    // A scroll box is a bare button face; an arrow button is the same face with an arrow drawn on
    // top, so the face must come first.
    fusion().drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, nullptr);
    static const QStyle::PrimitiveElement arrows[] = {
        QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown, QStyle::PE_IndicatorArrowLeft,
        QStyle::PE_IndicatorArrowRight};
    // The index relies on the four arrow constants being consecutive in the order up, down, left,
    // right: the left arrow gives index 2. A new arrow value has to keep to this order and to the
    // array.
    if (part != ORX_PART_SCROLL_BOX)
      fusion().drawPrimitive(arrows[part - ORX_PART_ARROW_UP], &button, &painter, nullptr);
    return image;
  }
  case ORX_PART_ITEM: {
    QStyleOptionViewItem item;
    static_cast<QStyleOption &>(item) = button;
    item.state = flat;
    // For list items, and for tabs below, the checked flag means selected.
    if (flags & ORX_PART_CHECKED)
      item.state |= QStyle::State_Selected;
    item.showDecorationSelected = true;
    fusion().drawPrimitive(QStyle::PE_PanelItemViewItem, &item, &painter, nullptr);
    return image;
  }
  case ORX_PART_FOCUS: {
    QStyleOptionFocusRect focus;
    static_cast<QStyleOption &>(focus) = button;
    // The style draws the focus of a control reached by the keyboard.
    focus.state = flat | QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    fusion().drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, nullptr);
    return image;
  }
  case ORX_PART_COMBO_BOX: {
    const QStyleOptionComboBox combo = combo_option(button, flags);
    fusion().drawComplexControl(QStyle::CC_ComboBox, &combo, &painter, nullptr);
    return image;
  }
  case ORX_PART_SPIN_BOX: {
    const QStyleOptionSpinBox spin = spin_option(button, flags);
    fusion().drawComplexControl(QStyle::CC_SpinBox, &spin, &painter, nullptr);
    return image;
  }
  case ORX_PART_TAB: {
    QStyleOptionTab tab;
    static_cast<QStyleOption &>(tab) = button;
    tab.state = flat;
    if (flags & ORX_PART_CHECKED)
      tab.state |= QStyle::State_Selected;
    tab.shape = QTabBar::RoundedNorth;
    tab.position = QStyleOptionTab::Middle;
    fusion().drawControl(QStyle::CE_TabBarTabShape, &tab, &painter, nullptr);
    return image;
  }
  case ORX_PART_TAB_PAGE: {
    QStyleOptionTabWidgetFrame page;
    static_cast<QStyleOption &>(page) = button;
    page.state = flat;
    page.shape = QTabBar::RoundedNorth;
    page.lineWidth = 1;
    fusion().drawPrimitive(QStyle::PE_FrameTabWidget, &page, &painter, nullptr);
    return image;
  }
  case ORX_PART_HEADER: {
    QStyleOptionHeader header;
    static_cast<QStyleOption &>(header) = button;
    header.orientation = Qt::Horizontal;
    header.position = QStyleOptionHeader::Middle;
    fusion().drawControl(QStyle::CE_HeaderSection, &header, &painter, nullptr);
    return image;
  }
  // The null image is how OrxDrawControlPart learns that the part is unknown; it then fails with
  // ERROR_INVALID_PARAMETER.
  default:
    return QImage();
  }
}

// The text area of PART over a rectangle of SIZE at the origin; an empty
// rectangle for a part without one.
QRect content_of(QSize size, UINT part) {
  QStyleOption base;
  base.rect = QRect(QPoint(0, 0), size);
  base.palette = system_palette();
  base.state = QStyle::State_Enabled;
  switch (part) {
  case ORX_PART_COMBO_BOX: {
    const QStyleOptionComboBox combo = combo_option(base, 0);
    return fusion().subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField,
                                   nullptr);
  }
  case ORX_PART_SPIN_BOX: {
    const QStyleOptionSpinBox spin = spin_option(base, 0);
    return fusion().subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxEditField, nullptr);
  }
  case ORX_PART_ENTRY_FIELD:
  case ORX_PART_PANEL: {
    // The frame width is taken off every side: a width of 2 on a 100 by 20 field leaves 96 by 16
    // at (2, 2). A field too small for its frame gives an empty rectangle, which the caller
    // reports as an error.
    const int edge = fusion().pixelMetric(QStyle::PM_DefaultFrameWidth, &base, nullptr);
    return base.rect.adjusted(edge, edge, -edge, -edge);
  }
  default:
    return QRect();
  }
}

// AREA (ORX_AREA_ value) of PART over a rectangle of SIZE at the origin, as
// the style lays out what it draws; an empty rectangle for an area the part
// does not have.
QRect area_of(QSize size, UINT part, UINT area) {
  QStyleOption base;
  base.rect = QRect(QPoint(0, 0), size);
  base.palette = system_palette();
  base.state = QStyle::State_Enabled;
  // Part and area must fit together: the drop-down area of a spin box, for instance, passes both
  // tests and ends as the empty rectangle.
  if (part == ORX_PART_SPIN_BOX && (area == ORX_AREA_UP || area == ORX_AREA_DOWN)) {
    const QStyleOptionSpinBox spin = spin_option(base, 0);
    return fusion().subControlRect(
        QStyle::CC_SpinBox, &spin,
        area == ORX_AREA_UP ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, nullptr);
  }
  if (part == ORX_PART_COMBO_BOX && area == ORX_AREA_DROP_DOWN) {
    const QStyleOptionComboBox combo = combo_option(base, 0);
    return fusion().subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, nullptr);
  }
  return QRect();
}

} // namespace

} // namespace win32::gdi

using namespace win32::gdi;

// Draws PART into the image of the window HANDLE belongs to, in three steps: check the handle
// under the lock, draw the part to a separate image without it, then lock again and lay that image
// over the window's. An empty or reversed rectangle is refused before any of this.
extern "C" BOOL WINAPI OrxDrawControlPart(HDC handle, const RECT *rect, UINT part, UINT flags) {
  ensure_qt();
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    // This lock covers the check only. presenter_call waits for another thread, and holding the
    // mutex during that wait could block that thread or others that need the state.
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
  // False means that the work was not run, so it is done on the calling thread instead. The lambda
  // may refer to local variables because presenter_call returns only after the work is done.
  if (!presenter_call(draw))
    draw();
  if (picture.isNull()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(state().mutex);
  // The context is looked up afresh, since the handle may have been released or the window
  // destroyed while the lock was not held; the earlier pointer must not be kept.
  DeviceContext *dc = context_locked(handle);
  if (!dc || !IsWindow(dc->window))
    return FALSE;
  QImage &image = image_locked(dc->window);
  QPainter painter(&image);
  // The clip's right and bottom lie just outside it, while a QRect made from two points includes
  // both, hence the minus 1: a clip from 0 to 100 covers pixels 0 to 99. The intersection keeps
  // the drawing inside the image.
  painter.setClipRect(
      QRect(QPoint(dc->clip.left, dc->clip.top), QPoint(dc->clip.right - 1, dc->clip.bottom - 1))
          .intersected(image.rect()));
  painter.drawImage(QPoint(rect->left, rect->top), picture);
  return TRUE;
}

// Tells where text goes inside PART when it is drawn over RECT. CONTENT is written only on
// success, in the same coordinates as RECT.
extern "C" BOOL WINAPI OrxControlPartContent(const RECT *rect, UINT part, RECT *content) {
  ensure_qt();
  if (!rect || !content || rect->right <= rect->left || rect->bottom <= rect->top) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Measured as if RECT began at the origin and moved back at the end. QRect's right() is the last
  // pixel inside, so 1 is added for a RECT: with RECT's left at 10, an inner left of 2 and a width
  // of 96, right() is 97 and the result runs from 12 to 108.
  QRect inner;
  const auto measure = [&] {
    inner = content_of(QSize(rect->right - rect->left, rect->bottom - rect->top), part);
  };
  if (!presenter_call(measure))
    measure();
  // Empty stands for a part without a text area as well as for a rectangle too small to leave one;
  // the caller gets the same error for both.
  if (inner.isEmpty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *content = RECT{rect->left + inner.left(), rect->top + inner.top(),
                  rect->left + inner.right() + 1, rect->top + inner.bottom() + 1};
  return TRUE;
}

// Finds a button within a spin box or combo box, for example to tell which one a mouse click hit.
// It measures on the same thread and converts the edges in the same way as OrxControlPartContent,
// and RESULT stays untouched on failure.
extern "C" BOOL WINAPI OrxControlPartArea(const RECT *rect, UINT part, UINT area, RECT *result) {
  ensure_qt();
  if (!rect || !result || rect->right <= rect->left || rect->bottom <= rect->top) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  QRect found;
  const auto measure = [&] {
    found = area_of(QSize(rect->right - rect->left, rect->bottom - rect->top), part, area);
  };
  if (!presenter_call(measure))
    measure();
  // Besides an area too small to exist, this catches a part and area that do not belong together.
  if (found.isEmpty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *result = RECT{rect->left + found.left(), rect->top + found.top(), rect->left + found.right() + 1,
                 rect->top + found.bottom() + 1};
  return TRUE;
}
