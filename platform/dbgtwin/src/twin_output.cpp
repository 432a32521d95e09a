#include "twin_output.hpp"

#include <cstring>

namespace dbgtwin {

int Twin_Output::open(const std::string &path) {
  error_ = file_.open(path);
  whole_ = error_ == 0 && file_.direct();
  if (!whole_)
    buffer_.reserve(buffer_size_);
  return error_;
}

void Twin_Output::flush() {
  if (error_ == 0 && !buffer_.empty())
    error_ = file_.write(buffer_.data(), buffer_.size());
  written_ += buffer_.size();
  buffer_.clear();
}

void Twin_Output::write(const void *data, size_t count) {
  if (!whole_ && buffer_.size() + count > buffer_size_) {
    flush();
    if (count >= buffer_size_) {
      // A section's bytes go straight from the program's image.
      if (error_ == 0)
        error_ = file_.write(data, count);
      written_ += count;
      return;
    }
  }
  const auto *bytes = static_cast<const uint8_t *>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + count);
}

void Twin_Output::zeros(size_t count) {
  if (!whole_ && buffer_.size() + count > buffer_size_)
    flush();
  buffer_.resize(buffer_.size() + count, 0);
}

void Twin_Output::write_at(uint64_t at, const Bytes &bytes) {
  // Still in the buffer (always, for a direct output), or in the file.
  if (at >= written_ && at + bytes.size() <= position()) {
    std::memcpy(buffer_.data() + (at - written_), bytes.data(), bytes.size());
    return;
  }
  flush();
  if (error_ == 0)
    error_ = file_.write_at(at, bytes.data(), bytes.size());
}

int Twin_Output::commit() {
  flush();
  if (error_ != 0) {
    file_.discard();
    return error_;
  }
  return file_.commit();
}

} // namespace dbgtwin
