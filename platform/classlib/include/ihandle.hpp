// IPointerHandle: the handle of a pointer or icon; 0 is the empty handle.
#pragma once

class IPointerHandle {
public:
  explicit IPointerHandle(unsigned long value = 0) : value_(value) {}
  unsigned long value() const { return value_; }
  friend bool operator==(const IPointerHandle &, const IPointerHandle &) = default;

private:
  unsigned long value_;
};
