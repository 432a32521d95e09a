// A text with storage of its own.
#include "fe_text_field.h"

#include <cstring>

namespace orx::fe {

void FeTextField::set(const char *text) {
  text_.reset();
  if (!text || !*text)
    return;
  const size_t n = std::strlen(text) + 1;
  text_ = std::make_unique<char[]>(n);
  std::memcpy(text_.get(), text, n);
}

} // namespace orx::fe
