// The twin's file as it is written: in file order, through a buffer, with
// the headers filled in last, once the sizes they give are known. A device
// or FIFO, which is written only in order, is held whole until the end.
#pragma once

#include "hll_encoding.hpp"

#include "outfile.hpp"

#include <cstdint>
#include <string>

namespace dbgtwin {

class Twin_Output {
public:
  // BUFFER bytes are gathered before a write to the file.
  explicit Twin_Output(size_t buffer = size_t{1} << 20) : buffer_size_(buffer) {}
  // 0, or the errno value.
  int open(const std::string &path);
  void write(const void *data, size_t count);
  void write(const Bytes &bytes) { write(bytes.data(), bytes.size()); }
  void zeros(size_t count);
  // Where the next write goes.
  uint64_t position() const { return written_ + buffer_.size(); }
  // Writes BYTES at AT, before the position.
  void write_at(uint64_t at, const Bytes &bytes);
  // Puts the file in place: 0, or the errno value of the first failure (nothing is then put).
  int commit();

private:
  void flush();

  orx::OutputFile file_;
  size_t buffer_size_;
  Bytes buffer_;
  uint64_t written_ = 0; // bytes in the file, before the buffer's
  bool whole_ = false;   // a direct output: the buffer holds everything
  int error_ = 0;
};

} // namespace dbgtwin
