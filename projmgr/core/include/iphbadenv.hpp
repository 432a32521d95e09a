// Raised when the search path of solution files is missing or empty.
#pragma once

#include <iexcept.hpp>

ORX_DECLARE_EXCEPTION(IphBadEnvException, IException);
