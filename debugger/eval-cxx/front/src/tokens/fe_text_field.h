// A text with storage of its own.
#pragma once

#include <memory>

namespace orx::fe {

class FeTextField {
public:
  // Replaces the text; the empty text leaves the field null.
  void set(const char *text);
  void release() { text_.reset(); }
  const char *get() const { return text_.get(); }

private:
  std::unique_ptr<char[]> text_;
};

} // namespace orx::fe
