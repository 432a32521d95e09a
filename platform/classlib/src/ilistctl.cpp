#include "ilistctl.hpp"

#include "control_paint.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>
#include <string>

IListBox::IListBox(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
                   unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {}

IListBox &IListBox::addAsLast(const char *text) {
  items_.emplace_back(text ? text : "");
  handles_.push_back(0);
  selected_.push_back(false);
  refresh();
  return *this;
}

IListBox &IListBox::add(unsigned long index, const char *text) {
  const auto at = static_cast<long>(std::min<size_t>(index, items_.size()));
  items_.insert(items_.begin() + at, text ? text : "");
  handles_.insert(handles_.begin() + at, 0);
  selected_.insert(selected_.begin() + at, false);
  if (selection_ >= at)
    ++selection_;
  refresh();
  return *this;
}

IListBox &IListBox::remove(unsigned long index) {
  if (index >= items_.size())
    return *this;
  const long before = selection_;
  const std::vector<bool> selectedBefore = selected_;
  items_.erase(items_.begin() + static_cast<long>(index));
  handles_.erase(handles_.begin() + static_cast<long>(index));
  selected_.erase(selected_.begin() + static_cast<long>(index));
  if (selection_ == static_cast<long>(index))
    selection_ = noSelection;
  else if (selection_ > static_cast<long>(index))
    --selection_;
  if (top_ >= items_.size())
    top_ = items_.empty() ? 0 : static_cast<unsigned long>(items_.size() - 1);
  refresh();
  // The selection changed when a selected item went.
  if (before == static_cast<long>(index) || selectedBefore[index])
    sendEvent(selectionChangedEvent, id());
  return *this;
}

IListBox &IListBox::removeAll() {
  items_.clear();
  handles_.clear();
  selected_.clear();
  selection_ = noSelection;
  top_ = 0;
  refresh();
  return *this;
}

IListBox &IListBox::setItemHandle(unsigned long index, unsigned long handle) {
  if (index < handles_.size())
    handles_[index] = handle;
  return *this;
}

unsigned long IListBox::itemHandle(unsigned long index) const {
  return index < handles_.size() ? handles_[index] : 0;
}

IListBox &IListBox::setTop(unsigned long index) {
  top_ = items_.empty() ? 0 : std::min<unsigned long>(index, items_.size() - 1);
  refresh();
  return *this;
}

std::string IListBox::itemText(unsigned long index) const {
  return index < items_.size() ? items_[index] : std::string();
}

void IListBox::notifyChange(long selection, const std::vector<bool> &selected) {
  if (selection != selection_ || selected != selected_)
    sendEvent(selectionChangedEvent, id());
}

IListBox &IListBox::select(long index) {
  const long before = selection_;
  const std::vector<bool> selectedBefore = selected_;
  selection_ = index >= 0 && static_cast<size_t>(index) < items_.size() ? index : noSelection;
  if (isMultipleSelect() && selection_ != noSelection)
    selected_[static_cast<size_t>(selection_)] = true;
  refresh();
  notifyChange(before, selectedBefore);
  return *this;
}

IListBox &IListBox::selectItem(unsigned long index, bool selected) {
  if (!isMultipleSelect())
    return selected ? select(static_cast<long>(index))
                    : (static_cast<long>(index) == selection_ ? select(noSelection) : *this);
  if (index < selected_.size()) {
    const long before = selection_;
    const std::vector<bool> selectedBefore = selected_;
    selected_[index] = selected;
    selection_ = static_cast<long>(index);
    refresh();
    notifyChange(before, selectedBefore);
  }
  return *this;
}

IListBox &IListBox::setExtendedSelection(bool extended) {
  extended_ = extended;
  return *this;
}

bool IListBox::isSelected(unsigned long index) const {
  if (!isMultipleSelect())
    return static_cast<long>(index) == selection_;
  return index < selected_.size() && selected_[index];
}

unsigned long IListBox::numberOfSelections() const {
  if (!isMultipleSelect())
    return selection_ == noSelection ? 0 : 1;
  return static_cast<unsigned long>(std::count(selected_.begin(), selected_.end(), true));
}

void IListBox::paintWindow(HDC dc) {
  using namespace classlib::paint;
  fill(dc, at_origin(size_), backgroundColor().asRGBLong());
  const unsigned flags = part_flags(*this);
  const uint32_t ink = text_colour(*this);
  for (size_t i = top_;
       i < items_.size() && static_cast<long>(i - top_) * itemHeight < size_.height(); ++i) {
    const long y = static_cast<long>(i - top_) * itemHeight;
    const IRectangle row(IPoint(0, y), IPoint(size_.width(), y + itemHeight));
    const bool selected = isSelected(static_cast<unsigned long>(i));
    if (selected)
      part(dc, row, ORX_PART_ITEM, flags | ORX_PART_CHECKED);
    if (static_cast<long>(i) == selection_ && (flags & ORX_PART_FOCUSED))
      part(dc, row, ORX_PART_FOCUS, flags);
    draw_text(dc, IRectangle(IPoint(2, row.minPoint().y()), row.maxPoint()), items_[i], font(),
              selected ? system_colour(COLOR_HIGHLIGHTTEXT) : ink, DT_LEFT | DT_VCENTER);
  }
  part(dc, at_origin(size_), ORX_PART_PANEL, flags);
}

bool IListBox::handleDefault(IEvent &event) {
  if (event.eventId() == WM_LBUTTONDOWN) {
    const long y = GET_Y_LPARAM(event.parameter2());
    const long index = y / itemHeight + static_cast<long>(top_);
    const bool inList = index >= 0 && static_cast<size_t>(index) < items_.size();
    if (isMultipleSelect() && inList && extended_ && !(event.parameter1() & MK_CONTROL)) {
      const long before = selection_;
      const std::vector<bool> selectedBefore = selected_;
      selected_.assign(selected_.size(), false);
      selected_[static_cast<size_t>(index)] = true;
      selection_ = index;
      refresh();
      notifyChange(before, selectedBefore);
    } else if (isMultipleSelect() && inList)
      selectItem(static_cast<unsigned long>(index), !selected_[static_cast<size_t>(index)]);
    else
      select(index);
    return true;
  }
  if (event.eventId() == WM_KEYDOWN &&
      (event.parameter1() == VK_UP || event.parameter1() == VK_DOWN)) {
    if (items_.empty())
      return true;
    const long step = event.parameter1() == VK_UP ? -1 : 1;
    select(selection_ == noSelection
               ? 0
               : std::clamp(selection_ + step, 0L, static_cast<long>(items_.size()) - 1));
    return true;
  }
  return IControl::handleDefault(event);
}

IComboBox::IComboBox(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
                     unsigned long style)
    : IEntryField(id, parent, owner, rectangle, style) {}

IComboBox &IComboBox::addAsLast(const char *text) {
  items_.emplace_back(text ? text : "");
  return *this;
}

IComboBox &IComboBox::removeAll() {
  items_.clear();
  selection_ = IListBox::noSelection;
  return *this;
}

IComboBox &IComboBox::showList() {
  sendEvent(listShownEvent, id());
  return *this;
}

bool IComboBox::handleDefault(IEvent &event) {
  if (event.eventId() == CB_SETCURSEL) {
    const unsigned long index = event.parameter1();
    select(index);
    event.setResult(index < items_.size() ? static_cast<long>(index) : CB_ERR);
    return true;
  }
  if (event.eventId() == WM_KEYDOWN &&
      (event.parameter1() == VK_F4 ||
       (event.parameter1() == VK_DOWN && (GetKeyState(VK_MENU) & 0x8000) != 0))) {
    showList();
    return true;
  }
  return IEntryField::handleDefault(event);
}

void IComboBox::paintWindow(HDC dc) { paintField(dc, ORX_PART_COMBO_BOX, 0); }

IComboBox &IComboBox::select(unsigned long index) {
  if (index >= items_.size())
    return *this;
  const bool changed = selection_ != static_cast<long>(index);
  selection_ = static_cast<long>(index);
  if (changed)
    sendEvent(IListBox::selectionChangedEvent, id());
  setText(items_[index].c_str());
  return *this;
}

INumericSpinButton::INumericSpinButton(unsigned long id, IWindow *parent, IWindow *owner,
                                       const IRectangle &rectangle, unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {}

INumericSpinButton &INumericSpinButton::setRange(long lower, long upper) {
  lower_ = std::min(lower, upper);
  upper_ = std::max(lower, upper);
  return spinTo(value_);
}

INumericSpinButton &INumericSpinButton::spinTo(long value) {
  value_ = std::clamp(value, lower_, upper_);
  setText(std::to_string(value_).c_str());
  return *this;
}

void INumericSpinButton::paintWindow(HDC dc) {
  using namespace classlib::paint;
  const IRectangle all = at_origin(size_);
  fill(dc, all, backgroundColor().asRGBLong());
  const unsigned flags = part_flags(*this) | (value_ >= upper_ ? ORX_PART_NO_UP : 0) |
                         (value_ <= lower_ ? ORX_PART_NO_DOWN : 0);
  part(dc, all, ORX_PART_SPIN_BOX, flags);
  const long right = part_content(all, ORX_PART_SPIN_BOX).maxPoint().x();
  draw_text(dc, IRectangle(IPoint(IEntryField::textIndent, 0), IPoint(right, all.maxPoint().y())),
            text(), font(), text_colour(*this), DT_LEFT | DT_VCENTER);
}

bool INumericSpinButton::handleDefault(IEvent &event) {
  if (event.eventId() == WM_KEYDOWN &&
      (event.parameter1() == VK_UP || event.parameter1() == VK_DOWN)) {
    const long before = value_;
    spinTo(value_ + (event.parameter1() == VK_UP ? 1 : -1));
    if (value_ != before)
      sendEvent(changedEvent, id());
    return true;
  }
  return IControl::handleDefault(event);
}

ITextSpinButton::ITextSpinButton(unsigned long id, IWindow *parent, IWindow *owner,
                                 const IRectangle &rectangle, unsigned long style)
    : IEntryField(id, parent, owner, rectangle, style) {}

ITextSpinButton &ITextSpinButton::setItems(const std::vector<std::string> &items) {
  items_ = items;
  index_ = 0;
  return *this;
}

ITextSpinButton &ITextSpinButton::removeAll() {
  items_.clear();
  index_ = 0;
  return *this;
}

ITextSpinButton &ITextSpinButton::spinTo(unsigned long index) {
  if (items_.empty())
    return *this;
  index_ = std::min<unsigned long>(index, static_cast<unsigned long>(items_.size()) - 1);
  setText(items_[index_].c_str());
  sendEvent(changedEvent, id());
  return *this;
}

void ITextSpinButton::paintWindow(HDC dc) {
  paintField(dc, ORX_PART_SPIN_BOX,
             (index_ + 1 >= items_.size() ? ORX_PART_NO_UP : 0) |
                 (index_ == 0 ? ORX_PART_NO_DOWN : 0));
}

bool ITextSpinButton::handleDefault(IEvent &event) {
  if (event.eventId() == WM_KEYDOWN &&
      (event.parameter1() == VK_UP || event.parameter1() == VK_DOWN)) {
    if (event.parameter1() == VK_UP && index_ + 1 < items_.size())
      spinTo(index_ + 1);
    else if (event.parameter1() == VK_DOWN && index_ > 0)
      spinTo(index_ - 1);
    return true;
  }
  return IEntryField::handleDefault(event);
}
