// IFont: a face name, a point size and the five style attributes, the same
// in the font dialog, the controls and the device context.
#pragma once

#include <string>

class IFont {
public:
  explicit IFont(const std::string &face = "Courier", long pointSize = 10)
      : face_(face), pointSize_(pointSize) {}

  const std::string &name() const { return face_; }
  long pointSize() const { return pointSize_; }
  IFont &setName(const std::string &face) {
    face_ = face;
    return *this;
  }
  IFont &setPointSize(long points) {
    pointSize_ = points;
    return *this;
  }
  // The five style attributes, in this order in stored profiles.
  bool isBold() const { return bold_; }
  bool isItalic() const { return italic_; }
  bool isUnderscore() const { return underscore_; }
  bool isStrikeout() const { return strikeout_; }
  bool isOutline() const { return outline_; }
  IFont &setBold(bool on = true) { return set(bold_, on); }
  IFont &setItalic(bool on = true) { return set(italic_, on); }
  IFont &setUnderscore(bool on = true) { return set(underscore_, on); }
  IFont &setStrikeout(bool on = true) { return set(strikeout_, on); }
  IFont &setOutline(bool on = true) { return set(outline_, on); }
  // The character height in pixels at 96 dots an inch (negative, as a
  // device context's font request takes it).
  long pixelHeight() const { return -((pointSize_ * 96 + 36) / 72); }
  // As the controls draw: the width of TEXT and the height of a line.
  long textWidth(const std::string &text) const;
  long charHeight() const;
  friend bool operator==(const IFont &, const IFont &) = default;

private:
  IFont &set(bool &attribute, bool on) {
    attribute = on;
    return *this;
  }
  std::string face_;
  long pointSize_;
  bool bold_ = false, italic_ = false, underscore_ = false, strikeout_ = false, outline_ = false;
};
