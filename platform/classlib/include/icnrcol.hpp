// IContainerColumn: a details-view column that shows one text field of the
// container's objects, with a heading, a width, alignment styles for the
// heading and the data, a vertical separator at its right edge, shown or
// hidden, and editable in place or not.
#pragma once

#include <string>

class IContainerColumn {
public:
  enum Alignment { alignLeft, alignCentered, alignRight };
  static constexpr long defaultWidth = 100;

  explicit IContainerColumn(unsigned long field, Alignment headingAlignment = alignLeft,
                            Alignment dataAlignment = alignLeft)
      : field_(field), headingAlignment_(headingAlignment), dataAlignment_(dataAlignment) {}

  unsigned long field() const { return field_; }
  IContainerColumn &setHeadingText(const std::string &text) {
    heading_ = text;
    return *this;
  }
  const std::string &headingText() const { return heading_; }
  IContainerColumn &setDisplayWidth(long width) {
    width_ = width;
    return *this;
  }
  long displayWidth() const { return width_; }
  IContainerColumn &setHeadingAlignment(Alignment alignment) {
    headingAlignment_ = alignment;
    return *this;
  }
  IContainerColumn &setDataAlignment(Alignment alignment) {
    dataAlignment_ = alignment;
    return *this;
  }
  Alignment headingAlignment() const { return headingAlignment_; }
  Alignment dataAlignment() const { return dataAlignment_; }
  IContainerColumn &showVerticalSeparator(bool on = true) {
    separator_ = on;
    return *this;
  }
  bool hasVerticalSeparator() const { return separator_; }
  IContainerColumn &enableDataUpdate(bool editable = true) {
    editable_ = editable;
    return *this;
  }
  bool isEditable() const { return editable_; }
  // A fitted column is as wide as its heading and its widest text, measured
  // each time its container paints.
  IContainerColumn &setFitToContents(bool on = true) {
    fit_ = on;
    return *this;
  }
  bool fitsToContents() const { return fit_; }
  // Hidden columns take no room.
  IContainerColumn &show(bool shown = true) {
    shown_ = shown;
    return *this;
  }
  IContainerColumn &hide() { return show(false); }
  bool isVisible() const { return shown_; }

private:
  unsigned long field_;
  std::string heading_;
  long width_ = defaultWidth;
  Alignment headingAlignment_, dataAlignment_;
  bool separator_ = false, editable_ = false, shown_ = true, fit_ = false;
};
