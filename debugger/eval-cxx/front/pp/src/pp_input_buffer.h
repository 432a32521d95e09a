// An input level's buffer: a file read in 4096-byte chunks, each ended by the sentinel. The
// system is asked for several chunks at once, so a large file costs few reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pp/pp_storage.h"

namespace orx::pp {

constexpr unsigned char kPpEndOfFile = 0x1A;
constexpr unsigned char kPpSentinel = 0xEB;
constexpr size_t kPpChunk = 4096;

class PpInputBuffer {
public:
  // Read error: the system's error number (message 28 names the file and the error text).
  using ReadError = std::function<void(int error)>;

  // A file opened through the platform (a handle from CreateFileA); the buffer closes it.
  PpInputBuffer(void *handle, ReadError onError, PpBufferList *buffers = nullptr);
  // A file opened for reading as a descriptor; the buffer closes it. Read errors are reported
  // with the system's error code, as for a handle.
  PpInputBuffer(int fd, ReadError onError, PpBufferList *buffers = nullptr);
  // A text held in memory (copied): one buffer, nothing more to read.
  explicit PpInputBuffer(std::string_view text, PpBufferList *buffers = nullptr);
  ~PpInputBuffer();
  PpInputBuffer(const PpInputBuffer &) = delete;
  PpInputBuffer &operator=(const PpInputBuffer &) = delete;

  // Reads the next chunk behind the held-back bytes; false when the file was done already.
  // The chunk's bytes (an end-of-file character after the true end) are data()[0, used()).
  bool readChunk();
  const char *data() const { return data_; }
  size_t used() const { return used_; }
  // The file holds SIZE bytes, as fstat said of a regular file: a short read that reaches them
  // ends it without a read that gives nothing.
  void expectSize(uint64_t size) {
    expected_ = size;
    expectedKnown_ = true;
  }
  // True once the last chunk (with the end-of-file character) has been delivered.
  bool done() const { return !handle_ && fd_ < 0 && !pendingText_; }

private:
  void terminate();
  void take(size_t size);
  bool reading() const { return handle_ || fd_ >= 0; }
  void closeInput();
  // One read of the file into TO: false with *ERROR set when it fails.
  bool readSome(char *to, size_t want, size_t &got, uint32_t &error);
  // Up to WANT bytes of the file into TO, from what was read ahead; as ReadFile, with *GOT
  // short only at the end of the file (or after a failure, which the next call reports).
  bool readAhead(char *to, uint32_t want, uint32_t *got, uint32_t *error);
  static constexpr size_t kAhead = 8 * kPpChunk;

  void *handle_ = nullptr;
  int fd_ = -1;
  ReadError onError_;
  PpBufferList *buffers_; // where the buffer comes from and goes back to; null: owned here
  std::vector<char> own_;
  char *data_ = nullptr;
  uint32_t capacity_ = 0;
  size_t used_ = 0;
  char held_[2] = {0, 0};
  size_t heldCount_ = 0;
  bool pendingText_ = false;
  // Bytes read from the file and not yet delivered: aheadAt_ up to aheadUsed_ of the room, which
  // comes from the buffer list (or is owned here) and is never cleared.
  char *ahead_ = nullptr;
  uint32_t aheadRoom_ = 0;
  std::unique_ptr<char[]> ownAhead_;
  size_t aheadUsed_ = 0;
  size_t aheadAt_ = 0;
  bool aheadEnd_ = false;  // the file gave no more
  uint64_t readTotal_ = 0; // bytes the file gave so far
  uint64_t expected_ = 0;
  bool expectedKnown_ = false;
  uint32_t aheadError_ = 0; // the failure that ended it, reported once the bytes are delivered
};

} // namespace orx::pp
