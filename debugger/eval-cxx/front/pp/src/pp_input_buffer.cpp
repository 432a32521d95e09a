// Chunked reading: split-prone bytes at a chunk's end wait for the next read.
#include "pp_input_buffer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace orx::pp {

PpInputBuffer::PpInputBuffer(void *handle, ReadError onError, PpBufferList *buffers)
    : handle_(handle), onError_(std::move(onError)), buffers_(buffers) {
  take(kPpChunk + 4);
}

PpInputBuffer::PpInputBuffer(std::string_view text, PpBufferList *buffers)
    : buffers_(buffers), pendingText_(true) {
  take(text.size() + 2);
  std::memcpy(data_, text.data(), text.size());
  used_ = text.size();
}

void PpInputBuffer::take(size_t size) {
  if (buffers_) {
    data_ = buffers_->acquire(size, capacity_);
    return;
  }
  own_.resize(size);
  data_ = own_.data();
  capacity_ = static_cast<uint32_t>(size);
}

PpInputBuffer::~PpInputBuffer() {
  if (handle_)
    CloseHandle(static_cast<HANDLE>(handle_));
  if (buffers_)
    buffers_->release(data_, capacity_);
}

bool PpInputBuffer::readChunk() {
  if (pendingText_) {
    // A text level is one buffer: the text, the end-of-file character, the sentinel.
    pendingText_ = false;
    terminate();
    return true;
  }
  if (!handle_)
    return false;
  size_t at = heldCount_;
  std::memcpy(data_, held_, heldCount_);
  heldCount_ = 0;
  uint32_t got = 0;
  uint32_t error = 0;
  const bool ok = readAhead(data_ + at, kPpChunk, &got, &error);
  if (!ok || got < kPpChunk) {
    if (!ok) {
      got = 0;
      if (error != 0 && error != ERROR_NO_DATA && onError_)
        onError_(static_cast<int>(error));
    }
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
  }
  used_ = at + got;
  terminate();
  return true;
}

bool PpInputBuffer::readAhead(char *to, uint32_t want, uint32_t *got, uint32_t *error) {
  if (aheadAt_ == ahead_.size() && !aheadEnd_) {
    // Several chunks in one go: reads until the room is full, the file ends or a read fails.
    ahead_.resize(kAhead);
    size_t filled = 0;
    while (filled < kAhead) {
      SetLastError(0);
      DWORD n = 0;
      if (!ReadFile(static_cast<HANDLE>(handle_), ahead_.data() + filled,
                    static_cast<DWORD>(kAhead - filled), &n, nullptr)) {
        aheadError_ = static_cast<uint32_t>(GetLastError());
        aheadEnd_ = true;
        break;
      }
      if (n == 0) {
        aheadEnd_ = true;
        break;
      }
      filled += n;
    }
    ahead_.resize(filled);
    aheadAt_ = 0;
  }
  const size_t n = std::min<size_t>(want, ahead_.size() - aheadAt_);
  std::memcpy(to, ahead_.data() + aheadAt_, n);
  aheadAt_ += n;
  *got = static_cast<uint32_t>(n);
  *error = 0;
  if (n < want && aheadError_ != 0) {
    // The whole chunks before the failure are delivered; the one it cuts fails, as its own
    // read would have.
    *got = 0;
    *error = aheadError_;
    return false;
  }
  return true;
}

void PpInputBuffer::terminate() {
  char *d = data_;
  if (handle_) {
    // More to read: a line end, a lone CR, an end-of-file character or `?`/`??` is held back.
    if (used_ > 0) {
      unsigned char last = static_cast<unsigned char>(d[used_ - 1]);
      size_t hold = 0;
      if (last == '\n')
        hold = used_ >= 2 && d[used_ - 2] == '\r' ? 2 : 1;
      else if (last == '\r' || last == kPpEndOfFile)
        hold = 1;
      else if (last == '?')
        hold = used_ >= 2 && d[used_ - 2] == '?' ? 2 : 1;
      std::memcpy(held_, d + used_ - hold, hold);
      heldCount_ = hold;
      used_ -= hold;
    }
  } else if (used_ == 0 || static_cast<unsigned char>(d[used_ - 1]) != kPpEndOfFile) {
    d[used_++] = static_cast<char>(kPpEndOfFile);
  }
  d[used_] = static_cast<char>(kPpSentinel);
}

} // namespace orx::pp
