// IColor: a colour as red, green and blue, or one of the predefined colour
// numbers the settings store; converted to the device context's
// r | g << 8 | b << 16 in one place.
#pragma once

#include <cstdint>

class IColor {
public:
  // The predefined colours, by number.
  enum Color {
    white = 0,
    black = 1,
    blue = 2,
    red = 3,
    pink = 4,
    green = 5,
    cyan = 6,
    yellow = 7,
    darkGray = 8,
    darkBlue = 9,
    darkRed = 10,
    darkPink = 11,
    darkGreen = 12,
    darkCyan = 13,
    brown = 14,
    paleGray = 15
  };

  IColor(unsigned char red = 0, unsigned char green = 0, unsigned char blue = 0)
      : red_(red), green_(green), blue_(blue) {}
  // A predefined colour; an unknown number gives black.
  IColor(Color color);

  unsigned char redMix() const { return red_; }
  unsigned char greenMix() const { return green_; }
  unsigned char blueMix() const { return blue_; }
  // The device context's colour value.
  uint32_t asRGBLong() const {
    return static_cast<uint32_t>(red_) | static_cast<uint32_t>(green_) << 8 |
           static_cast<uint32_t>(blue_) << 16;
  }
  static IColor fromRGBLong(uint32_t value) {
    return IColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
  }
  friend bool operator==(const IColor &, const IColor &) = default;

private:
  unsigned char red_, green_, blue_;
};
