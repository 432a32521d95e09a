// What every notebook page shares: a view port that shows the page canvas
// and hands the block on to it, and the page colour.
#pragma once

#include "cobol_options.hpp"

#include <icolor.hpp>
#include <ilistctl.hpp>
#include <ivport.hpp>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace orxvcopt {

// The dialog refreshes and saves the pages it has created through this.
class OptionsPage {
public:
  virtual ~OptionsPage() = default;
  virtual void RefreshOptions(COBOL_OPTIONS *block) = 0;
  virtual void SaveOptions(COBOL_OPTIONS *block) = 0;
  virtual IWindow &window() = 0;
};

// A block field as its bytes: read up to its NUL within its width, written
// cut to its width.
inline std::string_view readField(std::span<const char> field) {
  size_t length = 0;
  while (length < field.size() && field[length] != '\0')
    ++length;
  return std::string_view(field.data(), length);
}
inline void writeField(std::span<char> field, std::string_view value) {
  const size_t length = std::min(value.size(), field.size() - 1);
  value.copy(field.data(), length);
  field[length] = '\0';
}
using FieldOf = std::span<char> (*)(COBOL_OPTIONS *);

// Resource text NUMBER of the library's texts.
std::string textOf(unsigned long number);
// The text of CONTROL without leading and trailing blanks.
std::string strippedText(const IControl &control);

// Moves SPIN to the last item equal to VALUE; no such item leaves it.
void spinToValue(ITextSpinButton &spin, std::string_view value);

// The background of the pages and their groups.
IColor pageColor();

// The view port of page canvas PAGE, whose window id is PAGE::canvasId.
template <typename Page> class PageViewPort : public IViewPort, public OptionsPage {
public:
  PageViewPort(unsigned long id, IWindow *parent)
      : IViewPort(id, parent, parent), page_(Page::canvasId, this) {}
  void RefreshOptions(COBOL_OPTIONS *block) override { page_.RefreshOptions(block); }
  void SaveOptions(COBOL_OPTIONS *block) override { page_.SaveOptions(block); }
  IWindow &window() override { return *this; }
  Page &page() { return page_; }

private:
  Page page_;
};

} // namespace orxvcopt
