// Two.
#include "a/three.hpp"
