// One.
#include "two.hpp"
#include <vector>
