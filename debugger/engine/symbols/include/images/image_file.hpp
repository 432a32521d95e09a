// One executable file of the debuggee on disk, read through a stream that is
// parked among a few recently used ones when its last user lets it go.
#pragma once

#include "readers/language_handler.hpp"

#include <istring.hpp>

#include <cstdint>
#include <cstdio>
#include <memory>

class CUL_OS_Services;
class Module_Image;
class Time_Stamp;

using Byte_Block = std::unique_ptr<uint8_t[]>;

class Image_File {
public:
  Image_File(const IString &name, const IString &library_name, CUL_OS_Services *owner,
             const Language_Handler_List *handlers);
  Image_File(const Image_File &) = delete;
  Image_File &operator=(const Image_File &) = delete;
  virtual ~Image_File();

  // The base name of the file, asked of the owner while it is empty.
  virtual const IString &file_name();
  virtual IString &copy_file_name(IString &result);
  // The module name as reported (the full path).
  virtual const IString &name();
  virtual IString &name_copy(IString &result);
  // 0 when the file cannot be opened or sized.
  virtual uint32_t size();
  virtual Time_Stamp *time_stamp();
  // A new buffer with the bytes at the offset and their count; none when the
  // length is 0 or nothing can be allocated. The buffer may be shorter than
  // the length when the file ends first.
  virtual Byte_Block read_block(uint32_t offset, uint32_t length, uint32_t &count);
  virtual uint32_t free_block(Byte_Block block);
  virtual Module_Image *module_image();
  virtual uint32_t is_kernel_module();
  virtual uint32_t is_system_module();
  // Bytes read; an offset with bit 31 set reads the companion file.
  virtual uint32_t read(void *destination, uint32_t offset, uint32_t count);
  virtual void *procedure_address(const IString &procedure);
  virtual CUL_OS_Services *owner();
  virtual const IString &library_name();
  virtual const IString &given_name();
  // Starts a use: true when the file is open for it.
  virtual bool acquire();
  // Ends a use; the last one parks the stream.
  virtual void release();

  void make_companion(const IString &name, const IString &library_name);
  Image_File *companion() const { return companion_.get(); }
  const Language_Handler_List *language_handlers() const { return handlers_; }

  // The most streams parked at once.
  static constexpr uint32_t parked_maximum = 5;
  // How many streams are parked now.
  static uint32_t parked_count();

protected:
  std::FILE *stream() const { return stream_; }
  // A stream the file uses from now on, with one use that is never ended.
  void adopt_stream(std::FILE *stream);

private:
  IString file_name_;
  IString given_name_;
  std::FILE *stream_ = nullptr;
  IString name_;
  IString library_name_;
  CUL_OS_Services *owner_;
  uint32_t use_count_ = 0;
  std::unique_ptr<Image_File> companion_;
  const Language_Handler_List *handlers_;
};
