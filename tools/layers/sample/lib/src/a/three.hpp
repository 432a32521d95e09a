// Three.
#include "one_more.hpp"
