// Least stand-in until the types from debug information are built: the decoder is installable
// and answers null while none is installed.
#include "fe/fe_type.h"

namespace orx::fe {

std::function<FeType *(const char *)> &feTypeDecoder() {
  static std::function<FeType *(const char *)> decoder;
  return decoder;
}

FeType *feTypeFromEncoding(const char *encoded) {
  const auto &d = feTypeDecoder();
  return d ? d(encoded) : nullptr;
}

} // namespace orx::fe
