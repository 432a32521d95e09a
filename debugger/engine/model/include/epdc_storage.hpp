// An open storage monitor, as the model keeps it.
#pragma once

#include <cstdint>

class EPDC_Storage {
public:
  explicit EPDC_Storage(uint32_t identifier) : identifier_(identifier) {}
  EPDC_Storage(const EPDC_Storage &) = delete;
  EPDC_Storage &operator=(const EPDC_Storage &) = delete;
  virtual ~EPDC_Storage() = default;

  uint32_t identifier() const { return identifier_; }
  virtual void start_collecting() = 0;
  virtual void stop_collecting() = 0;
  // Ends the memory watch.
  virtual void stop() = 0;

private:
  uint32_t identifier_;
};
