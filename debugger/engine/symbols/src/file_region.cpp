/*
 * Reads a slice of an image file through a single cached window of bytes. read() copies out of the
 * window, while contents() and contents_and_length() load the whole region and return a pointer
 * into it, which holds only until the next load or release. Offsets are relative to the region,
 * and the source must outlive it, since blocks go back there.
 */
#include "images/file_region.hpp"

#include <algorithm>
#include <cstring>

Byte_Region::~Byte_Region() = default;

File_Region::File_Region(Image_File *source, uint32_t base_offset, uint32_t size)
    : source_(source), base_offset_(base_offset), size_(size) {}

File_Region::~File_Region() { release_window(); }

void File_Region::release_window() {
  if (window_ != nullptr)
    source_->free_block(std::move(window_));
  window_ = nullptr;
  window_start_ = 0;
  window_length_ = 0;
}

void File_Region::load_window(uint32_t start, uint32_t length) {
  release_window();
  uint32_t count = 0;
  window_ = source_->read_block(base_offset_ + start, length, count);
  window_start_ = start;
  window_length_ = window_ == nullptr ? 0 : count;
}

void File_Region::ensure_window(uint32_t offset, uint32_t count) {
  if (offset >= size_)
    return;
  // Cut first, so a read that runs past the end of a loaded region reuses it.
  count = std::min(count, size_ - offset);
  if (window_ != nullptr && offset >= window_start_ &&
      uint64_t{offset} + count <= uint64_t{window_start_} + window_length_)
    return;
  // Large requests get a window of their own size, and small regions are loaded whole. Near the
  // end of a larger region the window slides back to finish exactly at size_; elsewhere at least
  // small_window bytes are loaded.
  if (count >= large_window) {
    load_window(offset, count);
  } else if (size_ <= large_window) {
    load_window(0, size_);
  } else if (uint64_t{offset} + large_window >= size_) {
    load_window(size_ - large_window, large_window);
  } else {
    load_window(offset, std::max(count, small_window));
  }
}

uint32_t File_Region::read(uint32_t offset, uint32_t count, void *destination) {
  ensure_window(offset, count);
  // Loading may have failed or come up short, so the window is checked again before the copy.
  if (window_ == nullptr || offset < window_start_ ||
      offset >= uint64_t{window_start_} + window_length_)
    return 0;
  uint32_t available = window_start_ + window_length_ - offset;
  uint32_t copied = std::min(count, available);
  std::memcpy(destination, window_.get() + (offset - window_start_), copied);
  return copied;
}

const uint8_t *File_Region::contents_and_length(uint32_t &length) {
  if (window_ == nullptr || window_start_ != 0 || window_length_ != size_)
    load_window(0, size_);
  length = window_length_;
  return window_.get();
}

const uint8_t *File_Region::contents() {
  uint32_t length = 0;
  const uint8_t *bytes = contents_and_length(length);
  // A partly loaded region counts as a failure here, whereas contents_and_length() reports the
  // shorter length.
  return length < size_ ? nullptr : bytes;
}

std::unique_ptr<File_Region> File_Region::sub_region(uint32_t offset, uint32_t count) {
  if (offset >= size_)
    return nullptr;
  count = std::min(count, size_ - offset);
  return std::make_unique<File_Region>(source_, base_offset_ + offset, count);
}
