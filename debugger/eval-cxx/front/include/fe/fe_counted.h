// Counted ownership: a store raises the new value's count before it lowers the old one's; a
// count that drops to exactly 0 is set to -1 and the object is destroyed.
#pragma once

#include <cstdint>
#include <memory>

namespace orx::fe {

class FeCounted {
public:
  FeCounted() = default;
  virtual ~FeCounted() = default;
  FeCounted(const FeCounted &) = delete;
  FeCounted &operator=(const FeCounted &) = delete;

  int32_t refCount = 0;
};

// A count that never reaches 0 (class scopes are held by their class type).
inline constexpr int32_t kFePinnedCount = 99999;

inline void feRetain(FeCounted *object) {
  if (object)
    ++object->refCount;
}

inline void feRelease(FeCounted *object) {
  if (object && --object->refCount == 0) {
    object->refCount = -1;
    std::unique_ptr<FeCounted> gone(object);
  }
}

template <class T> void feStoreCounted(T *&field, T *value) {
  if (field == value)
    return;
  feRetain(value);
  T *old = field;
  field = value;
  feRelease(old);
}

} // namespace orx::fe
