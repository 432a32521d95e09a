/*
 * Reads an image file through a stdio stream that is opened on demand. size() and read() wrap
 * their work in acquire() and release(); when the last use ends, the stream is parked in a
 * process-wide list instead of being closed, and the next acquire() takes it back. The list is
 * bounded and closes its oldest stream to make room. Offsets with the top bit set are served by a
 * companion image, if one was made.
 */
#include "images/image_file.hpp"

#include "file_open.hpp"
#include "host/cul_os_services.hpp"
#include "images/time_stamp.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>

Time_Stamp::~Time_Stamp() = default;

namespace {

// Streams whose files have no user now, oldest first.
struct Parked_Files {
  // Callers hold this lock around find and remove_at, which do not take it themselves; std::mutex
  // cannot be locked twice by one thread.
  std::mutex lock;
  uint32_t count = 0;
  std::array<std::FILE *, Image_File::parked_maximum> streams{};
  std::array<const Image_File *, Image_File::parked_maximum> files{};

  // Shifts the later entries down so that index 0 stays the oldest. The stream is not closed here;
  // that is up to the caller.
  void remove_at(uint32_t index) {
    for (uint32_t i = index; i + 1 < count; ++i) {
      streams[i] = streams[i + 1];
      files[i] = files[i + 1];
    }
    --count;
  }
  int find(const Image_File *file) const {
    for (uint32_t i = 0; i < count; ++i)
      if (files[i] == file)
        return static_cast<int>(i);
    return -1;
  }
};

Parked_Files &parked_files() {
  static Parked_Files *park = new Parked_Files; // lives to the end of the process
  return *park;
}

} // namespace

Image_File::Image_File(const IString &name, const IString &library_name, CUL_OS_Services *owner,
                       const Language_Handler_List *handlers)
    : given_name_(name), name_(name), library_name_(library_name), owner_(owner),
      handlers_(handlers) {}

// A parked entry has to go with its image, because it is found by address and a later image could
// be built at the same one.
Image_File::~Image_File() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    return;
  }
  Parked_Files &park = parked_files();
  std::lock_guard guard(park.lock);
  int index = park.find(this);
  if (index >= 0) {
    std::fclose(park.streams[index]);
    park.remove_at(static_cast<uint32_t>(index));
  }
}

uint32_t Image_File::parked_count() {
  Parked_Files &park = parked_files();
  std::lock_guard guard(park.lock);
  return park.count;
}

const IString &Image_File::file_name() {
  // Asked of the owner once and then kept; while the name is still empty, each call asks again.
  if (file_name_.isEmpty() && owner_ != nullptr)
    owner_->file_name(file_name_, name_);
  return file_name_;
}

IString &Image_File::copy_file_name(IString &result) { return result = file_name(); }

const IString &Image_File::name() { return name_; }

IString &Image_File::name_copy(IString &result) { return result = name(); }

// Zero stands for an empty file as well as for one that cannot be opened or measured.
uint32_t Image_File::size() {
  if (!acquire())
    return 0;
  uint32_t result = 0;
  if (std::fseek(stream_, 0, SEEK_END) == 0) {
    long end = std::ftell(stream_);
    if (end > 0)
      result = static_cast<uint32_t>(std::min<long>(end, UINT32_MAX));
  }
  release();
  return result;
}

Time_Stamp *Image_File::time_stamp() { return nullptr; }

Byte_Block Image_File::read_block(uint32_t offset, uint32_t length, uint32_t &count) {
  count = 0;
  if (length == 0)
    return nullptr;
  // A length past the end of the file gets a buffer as long as what is
  // there, so a hostile length allocates nothing it cannot fill.
  Image_File *target = this;
  uint32_t at = offset;
  if (companion_ != nullptr && (offset & 0x80000000u) != 0) {
    target = companion_.get();
    // The addition wraps in 32 bits, so 0x80000011 becomes 0x10 in the companion.
    at = offset + 0x7FFFFFFFu;
  }
  uint32_t file_size = target->size();
  // With a 100-byte file, offset 90 and length 50 give room for 10. At or past the end, one byte
  // is still allocated, so the caller gets a block with count 0 rather than null.
  uint32_t room = at >= file_size ? 1 : std::min(length, file_size - at);
  Byte_Block block(new (std::nothrow) uint8_t[room]);
  if (block == nullptr)
    return nullptr;
  // Passes the original offset, not at, because read() does the companion translation itself.
  count = read(block.get(), offset, room);
  return block;
}

uint32_t Image_File::free_block(Byte_Block) { return 1; }

Module_Image *Image_File::module_image() { return nullptr; }

uint32_t Image_File::is_kernel_module() { return 0; }

uint32_t Image_File::is_system_module() { return 0; }

uint32_t Image_File::read(void *destination, uint32_t offset, uint32_t count) {
  if (count == 0)
    return 0;
  if (companion_ != nullptr && (offset & 0x80000000u) != 0)
    return companion_->read(destination, offset + 0x7FFFFFFFu, count);
  if (!acquire())
    return 0;
  uint32_t result = 0;
  // Seeks each time, since size() and earlier reads move the position of the shared stream.
  if (std::fseek(stream_, static_cast<long>(offset), SEEK_SET) == 0)
    result = static_cast<uint32_t>(std::fread(destination, 1, count, stream_));
  release();
  return result;
}

void *Image_File::procedure_address(const IString &procedure) {
  if (owner_ == nullptr)
    return nullptr;
  void *library = owner_->load_library(library_name_, IString());
  return library == nullptr ? nullptr : owner_->find_entry_point(library, procedure);
}

CUL_OS_Services *Image_File::owner() { return owner_; }

const IString &Image_File::library_name() { return library_name_; }

const IString &Image_File::given_name() { return given_name_; }

// Each true result needs one release(). On failure the use count is unchanged, so no release()
// must follow.
bool Image_File::acquire() {
  if (stream_ == nullptr) {
    Parked_Files &park = parked_files();
    {
      std::lock_guard guard(park.lock);
      int index = park.find(this);
      if (index >= 0) {
        stream_ = park.streams[index];
        park.remove_at(static_cast<uint32_t>(index));
      }
    }
    if (stream_ == nullptr)
      stream_ = open_for_reading(given_name_.data());
    if (stream_ == nullptr)
      return false;
  }
  ++use_count_;
  return true;
}

void Image_File::release() {
  if (stream_ == nullptr || use_count_ == 0 || --use_count_ != 0)
    return;
  Parked_Files &park = parked_files();
  std::lock_guard guard(park.lock);
  // Makes room before storing, since a full list has no slot at index count.
  if (park.count == parked_maximum) {
    std::fclose(park.streams[0]);
    park.remove_at(0);
  }
  park.streams[park.count] = stream_;
  park.files[park.count] = this;
  ++park.count;
  stream_ = nullptr;
}

void Image_File::make_companion(const IString &name, const IString &library_name) {
  companion_ = std::make_unique<Image_File>(name, library_name, owner_, handlers_);
}

// Takes over an open stream with one use already counted, so the paired calls in read() and size()
// do not park it. If a stream is already held, the new one is ignored and stays with the caller.
void Image_File::adopt_stream(std::FILE *stream) {
  if (stream == nullptr || stream_ != nullptr)
    return;
  stream_ = stream;
  use_count_ = 1;
}
