// The missing-search-path exception.
#include "iphbadenv.hpp"

IphBadEnvException::~IphBadEnvException() = default;
const char *IphBadEnvException::name() const { return "IphBadEnvException"; }
