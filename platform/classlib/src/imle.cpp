#include "imle.hpp"

#include "control_paint.hpp"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// Offsets where each line starts.
std::vector<size_t> line_starts(const std::string &text) {
  std::vector<size_t> starts{0};
  for (size_t at = 0; at < text.size(); ++at)
    if (text[at] == '\n')
      starts.push_back(at + 1);
  return starts;
}

} // namespace

IMultiLineEdit::IMultiLineEdit(unsigned long id, IWindow *parent, IWindow *owner,
                               const IRectangle &rectangle, unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {}

IMultiLineEdit &IMultiLineEdit::setText(const char *text) {
  IControl::setText(text);
  const unsigned long length = static_cast<unsigned long>(this->text().size());
  cursor_ = std::min(cursor_, length);
  top_ = std::min(top_, numberOfLines() - 1);
  changed_ = true;
  return *this;
}

IMultiLineEdit &IMultiLineEdit::addAsLast(const char *text) {
  return setText((this->text() + (text ? text : "")).c_str());
}

IMultiLineEdit &IMultiLineEdit::resetChangedFlag() {
  changed_ = false;
  return *this;
}

unsigned long IMultiLineEdit::numberOfLines() const {
  return static_cast<unsigned long>(line_starts(text()).size());
}

std::string IMultiLineEdit::line(unsigned long line) const {
  const std::string all = text();
  const std::vector<size_t> starts = line_starts(all);
  if (line >= starts.size())
    return std::string();
  size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : all.size();
  if (end > starts[line] && all[end - 1] == '\r')
    --end;
  return all.substr(starts[line], end - starts[line]);
}

IMultiLineEdit &IMultiLineEdit::setCursorLinePosition(unsigned long line) {
  const std::vector<size_t> starts = line_starts(text());
  cursor_ = static_cast<unsigned long>(starts[std::min<size_t>(line, starts.size() - 1)]);
  return *this;
}

unsigned long IMultiLineEdit::cursorLinePosition() const {
  const std::vector<size_t> starts = line_starts(text());
  return static_cast<unsigned long>(std::upper_bound(starts.begin(), starts.end(), cursor_) -
                                    starts.begin() - 1);
}

IMultiLineEdit &IMultiLineEdit::setTop(unsigned long line) {
  top_ = std::min(line, numberOfLines() - 1);
  refresh();
  return *this;
}

void IMultiLineEdit::insert(const std::string &piece) {
  std::string all = text();
  const size_t at = std::min<size_t>(cursor_, all.size());
  all.insert(at, piece);
  const unsigned long cursor = static_cast<unsigned long>(at + piece.size());
  setText(all.c_str());
  cursor_ = cursor;
}

void IMultiLineEdit::erasePrevious() {
  std::string all = text();
  size_t at = std::min<size_t>(cursor_, all.size());
  if (at == 0)
    return;
  // A line end goes as a whole.
  const size_t width = at >= 2 && all.compare(at - 2, 2, "\r\n") == 0 ? 2 : 1;
  all.erase(at - width, width);
  setText(all.c_str());
  cursor_ = static_cast<unsigned long>(at - width);
}

bool IMultiLineEdit::handleDefault(IEvent &event) {
  const unsigned long id = event.eventId();
  if (id == WM_KEYDOWN && event.parameter1() == VK_RETURN) {
    if (!isReadOnly())
      insert("\r\n");
    return true;
  }
  if (id == WM_CHAR) {
    const auto character = static_cast<unsigned char>(event.parameter1());
    if (!isReadOnly()) {
      if (character == '\b')
        erasePrevious();
      else if (character >= 0x20)
        insert(std::string(1, static_cast<char>(character)));
    }
    return true;
  }
  return IControl::handleDefault(event);
}

std::string IMultiLineEdit::dumpSelection() const { return std::to_string(cursor_); }

void IMultiLineEdit::paintWindow(HDC dc) {
  using namespace classlib::paint;
  const IRectangle all = at_origin(size_);
  fill(dc, all, backgroundColor().asRGBLong());
  part(dc, all, ORX_PART_PANEL, part_flags(*this));
  const long height = std::max(1L, font_height(font()));
  const unsigned long lines = numberOfLines();
  const uint32_t ink = text_colour(*this);
  for (unsigned long at = top_; at < lines; ++at) {
    const long y = static_cast<long>(at - top_) * height + 1;
    if (y >= all.maxPoint().y())
      break;
    draw_text(dc, IRectangle(IPoint(textIndent, y), IPoint(all.maxPoint().x(), y + height)),
              line(at), font(), ink, DT_LEFT | DT_TOP);
  }
}
