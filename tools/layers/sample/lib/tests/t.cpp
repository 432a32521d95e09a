// A test may include anything.
#include "c/four.hpp"
