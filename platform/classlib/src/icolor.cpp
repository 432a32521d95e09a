/*
 * Turns a predefined colour into its red, green and blue parts by using the enumerator's numeric
 * value as an index into a fixed table.
 */
#include "icolor.hpp"

#include <array>
#include <cstddef>

namespace {

struct Mix {
  unsigned char red, green, blue;
};

// The position in the table is the value of Color, so rows must keep the order of the enumerators:
// value 3 gives 255, 0, 0.
constexpr std::array<Mix, 16> predefined = {{{255, 255, 255},
                                             {0, 0, 0},
                                             {0, 0, 255},
                                             {255, 0, 0},
                                             {255, 0, 255},
                                             {0, 255, 0},
                                             {0, 255, 255},
                                             {255, 255, 0},
                                             {128, 128, 128},
                                             {0, 0, 128},
                                             {128, 0, 0},
                                             {128, 0, 128},
                                             {0, 128, 0},
                                             {0, 128, 128},
                                             {128, 128, 0},
                                             {204, 204, 204}}};

} // namespace

IColor::IColor(Color color) : red_(0), green_(0), blue_(0) {
  const auto index = static_cast<size_t>(color);
  // A value outside the table leaves the colour black, as initialised; a negative one would become
  // a huge size_t and fail this test too.
  if (index < predefined.size()) {
    red_ = predefined[index].red;
    green_ = predefined[index].green;
    blue_ = predefined[index].blue;
  }
}
