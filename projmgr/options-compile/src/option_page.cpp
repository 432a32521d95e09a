// What the notebook pages share.
#include "option_page.hpp"
#include "ph_act_options_util.hpp"

#include <options_common.hpp>

namespace orxvcopt {

IColor pageColor() { return IColor(204, 204, 204); }

void spinToValue(ITextSpinButton &spin, std::string_view value) {
  // -1 stands for no match, since 0 is a valid index. The loop runs on after a hit, so items A, B,
  // A searched for A give 2.
  long found = -1;
  for (unsigned long i = 0; i < spin.count(); ++i)
    if (spin.itemText(i) == value)
      found = static_cast<long>(i);
  if (found >= 0)
    spin.spinTo(static_cast<unsigned long>(found));
}

std::string textOf(unsigned long number) { return resourceText(number).str(); }

std::string strippedText(const IControl &control) {
  return std::string(orxvopt::stripped(control.text()));
}

} // namespace orxvcopt
