// IRefCounted and IReference: objects that live while counted references
// to them exist.
#pragma once

#include <atomic>

class IRefCounted {
public:
  IRefCounted() = default;
  IRefCounted(const IRefCounted &) = delete;
  IRefCounted &operator=(const IRefCounted &) = delete;

  void addRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  // Destroys the object when the last reference goes.
  void removeRef() {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }
  unsigned long useCount() const { return count_.load(); }

protected:
  virtual ~IRefCounted() = default;

private:
  std::atomic<unsigned long> count_{0};
};

// A counted reference to a T derived from IRefCounted.
template <class T> class IReference {
public:
  IReference() = default;
  IReference(T *object) : object_(object) {
    if (object_ != nullptr)
      object_->addRef();
  }
  IReference(const IReference &other) : IReference(other.object_) {}
  IReference(IReference &&other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  IReference &operator=(IReference other) noexcept {
    T *old = object_;
    object_ = other.object_;
    other.object_ = old;
    return *this;
  }
  ~IReference() {
    if (object_ != nullptr)
      object_->removeRef();
  }

  T *operator->() const { return object_; }
  T &operator*() const { return *object_; }
  T *valueAddress() const { return object_; }
  bool valid() const { return object_ != nullptr; }

private:
  T *object_ = nullptr;
};
