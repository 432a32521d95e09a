// Least stand-in until "C++ front end: overloads, assignments, class completion, templates,
// listing, files and the option parser" gives classes their by-value test: every class takes its
// arguments by value.
#include "fe/fe_conversion.h"

namespace orx::fe {

bool feClassTakesByValue(FeClassType &, int) { return true; }

} // namespace orx::fe
