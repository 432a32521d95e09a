// Windowed views of a part of an image file.
#pragma once

#include "images/image_file.hpp"

#include <cstdint>
#include <memory>

class Byte_Region {
public:
  Byte_Region() = default;
  Byte_Region(const Byte_Region &) = delete;
  Byte_Region &operator=(const Byte_Region &) = delete;
  virtual ~Byte_Region();

  virtual void release_window() = 0;
  // The whole region, or null when fewer bytes than its size could be read.
  virtual const uint8_t *contents() = 0;
  // What could be read of the region and how many bytes that is; callers
  // take that length, not the region size, as the end of the bytes.
  virtual const uint8_t *contents_and_length(uint32_t &length) = 0;
  virtual uint32_t read(uint32_t offset, uint32_t count, void *destination) = 0;
  virtual uint32_t base_offset() const = 0;
  virtual uint32_t region_size() const = 0;
};

class File_Region : public Byte_Region {
public:
  File_Region(Image_File *source, uint32_t base_offset, uint32_t size);
  ~File_Region() override;

  void release_window() override;
  const uint8_t *contents() override;
  const uint8_t *contents_and_length(uint32_t &length) override;
  uint32_t read(uint32_t offset, uint32_t count, void *destination) override;
  uint32_t base_offset() const override { return base_offset_; }
  uint32_t region_size() const override { return size_; }
  // A region over part of this one; null for an offset at or past the size.
  virtual std::unique_ptr<File_Region> sub_region(uint32_t offset, uint32_t count);

  static constexpr uint32_t small_window = 4096;
  static constexpr uint32_t large_window = 8192;

private:
  void ensure_window(uint32_t offset, uint32_t count);
  void load_window(uint32_t start, uint32_t length);

  Byte_Block window_;
  uint32_t window_start_ = 0;
  uint32_t window_length_ = 0;
  Image_File *source_;
  uint32_t base_offset_;
  uint32_t size_;
};
