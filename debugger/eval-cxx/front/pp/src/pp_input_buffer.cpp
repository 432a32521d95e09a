// Chunked reading: split-prone bytes at a chunk's end wait for the next read.
#include "pp_input_buffer.h"

#include <windows.h>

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
  SetLastError(0);
  DWORD got = 0;
  BOOL ok = ReadFile(static_cast<HANDLE>(handle_), data_ + at, kPpChunk, &got, nullptr);
  if (!ok || got < kPpChunk) {
    DWORD error = ok ? 0 : GetLastError();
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
