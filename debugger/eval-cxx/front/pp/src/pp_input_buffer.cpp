// Chunked reading: split-prone bytes at a chunk's end wait for the next read.
#include "pp_input_buffer.h"

#include <windows.h>

#include "files/path_resolve.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orx::pp {

PpInputBuffer::PpInputBuffer(void *handle, ReadError onError, PpBufferList *buffers)
    : handle_(handle), onError_(std::move(onError)), buffers_(buffers) {
  take(kPpChunk + 4);
}

PpInputBuffer::PpInputBuffer(int fd, ReadError onError, PpBufferList *buffers)
    : fd_(fd), onError_(std::move(onError)), buffers_(buffers) {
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
  closeInput();
  if (buffers_) {
    buffers_->release(data_, capacity_);
    if (ahead_)
      buffers_->release(ahead_, aheadRoom_);
  }
}

void PpInputBuffer::closeInput() {
  if (handle_)
    CloseHandle(static_cast<HANDLE>(handle_));
  if (fd_ >= 0)
    ::close(fd_);
  handle_ = nullptr;
  fd_ = -1;
}

bool PpInputBuffer::readSome(char *to, size_t want, size_t &got, uint32_t &error) {
  got = 0;
  if (fd_ >= 0) {
    ssize_t n;
    do
      n = ::read(fd_, to, want);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      error = win32::error_from_errno(errno);
      return false;
    }
    got = static_cast<size_t>(n);
    return true;
  }
  SetLastError(0);
  DWORD n = 0;
  if (!ReadFile(static_cast<HANDLE>(handle_), to, static_cast<DWORD>(want), &n, nullptr)) {
    error = static_cast<uint32_t>(GetLastError());
    return false;
  }
  got = n;
  return true;
}

bool PpInputBuffer::readChunk() {
  if (pendingText_) {
    // A text level is one buffer: the text, the end-of-file character, the sentinel.
    pendingText_ = false;
    terminate();
    return true;
  }
  if (!reading())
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
    closeInput();
  }
  used_ = at + got;
  terminate();
  return true;
}

bool PpInputBuffer::readAhead(char *to, uint32_t want, uint32_t *got, uint32_t *error) {
  if (aheadAt_ == aheadUsed_ && !aheadEnd_) {
    if (!ahead_) {
      if (buffers_) {
        ahead_ = buffers_->acquire(kAhead, aheadRoom_);
      } else {
        ownAhead_ = std::make_unique_for_overwrite<char[]>(kAhead);
        ahead_ = ownAhead_.get();
        aheadRoom_ = static_cast<uint32_t>(kAhead);
      }
    }
    // Several chunks in one go: reads until the room is full, the file ends or a read fails.
    size_t filled = 0;
    while (filled < aheadRoom_) {
      size_t n = 0;
      if (!readSome(ahead_ + filled, aheadRoom_ - filled, n, aheadError_)) {
        aheadEnd_ = true;
        break;
      }
      if (n == 0) {
        aheadEnd_ = true;
        break;
      }
      const bool shortRead = n < aheadRoom_ - filled;
      filled += n;
      readTotal_ += n;
      if (shortRead && expectedKnown_ && readTotal_ >= expected_) {
        aheadEnd_ = true; // all the file had when it was opened
        break;
      }
    }
    aheadUsed_ = filled;
    aheadAt_ = 0;
  }
  const size_t n = std::min<size_t>(want, aheadUsed_ - aheadAt_);
  std::memcpy(to, ahead_ + aheadAt_, n);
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
  if (reading()) {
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
