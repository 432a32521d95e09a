/*
 * Measures text in a font by passing it to the classlib::paint functions.
 */
#include "ifont.hpp"

#include "control_paint.hpp"

long IFont::textWidth(const std::string &text) const {
  return classlib::paint::text_width(*this, text);
}

long IFont::charHeight() const { return classlib::paint::font_height(*this); }
