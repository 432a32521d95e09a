// An output file in memory: bytes written at the current position, which can be moved.
#pragma once

#include "fe/fe_out_buf.h"

#include <cstring>
#include <vector>

namespace orx::fe::testing {

class MemoryFile : public FeOutFile {
public:
  void writeItems(const void *data, size_t size, size_t count) override {
    const size_t n = size * count;
    if (bytes.size() < position + n)
      bytes.resize(position + n);
    if (n)
      std::memcpy(bytes.data() + position, data, n);
    position += n;
    ++writes;
  }
  int64_t getPosition() override { return static_cast<int64_t>(position); }
  void setPosition(int64_t p) override { position = static_cast<size_t>(p); }

  std::vector<uint8_t> bytes;
  size_t position = 0;
  int writes = 0;
};

} // namespace orx::fe::testing
