// Worker threads of a sort and the pipes of 8-byte messages between them.
#pragma once

#include "sort_records.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace orx {
class OutputFile;
}

namespace vlqn {

class Worker;
uint32_t workerThreadMain(void *self);

struct PipeMessage {
  int32_t value = 0;
  int32_t extra = 0;
};

// An in-process blocking queue; once closed, receive answers false (the partner is gone).
class Pipe {
public:
  void send(PipeMessage message);
  bool receive(PipeMessage &message);
  void close();

private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<PipeMessage> queue_;
  bool closed_ = false;
};

// The exception that ended a helper thread's task, kept until the thread that waits for the
// task rethrows it there: the sort then ends as it would had the task failed on that thread.
class TaskFailure {
public:
  // Runs TASK; false when an exception ended it, which is kept (the first of them).
  template <class Task> bool run(Task &&task) noexcept {
    try {
      task();
      return true;
    } catch (...) {
      std::lock_guard<std::mutex> hold(lock_);
      if (!failure_)
        failure_ = std::current_exception();
      return false;
    }
  }
  // Rethrows the kept exception, once; nothing when there is none.
  void rethrow() {
    std::exception_ptr failure;
    {
      std::lock_guard<std::mutex> hold(lock_);
      failure.swap(failure_);
    }
    if (failure)
      std::rethrow_exception(failure);
  }

private:
  std::mutex lock_;
  std::exception_ptr failure_;
};

// A worker thread bound to the sort's context; kind 0 reads, kind 1 writes.
class Worker {
public:
  Worker() = default;
  Worker(const Worker &) = delete;
  Worker &operator=(const Worker &) = delete;
  ~Worker();
  int fork(SortContext &context, int kind, std::function<void()> routine);
  void join();
  bool running() const { return handle_ != nullptr; }

private:
  friend uint32_t workerThreadMain(void *self);
  SortContext *context_ = nullptr;
  std::function<void()> routine_;
  void *handle_ = nullptr;
};

// Writes the final output in the background: two buffers used in turn.
class OutputWriterThread {
public:
  explicit OutputWriterThread(SortContext &context) : context_(context) {}
  ~OutputWriterThread();
  // Writes to FILE when it is given, else to HANDLE.
  int start(void *handle, orx::OutputFile *file, size_t buffer_size);
  // Writes to FILE from OFFSET on, beside other writers of FILE: each write holds TURN, since
  // writes to one file take turns in the kernel anyway, there spinning as they wait.
  int startAt(orx::OutputFile *file, size_t buffer_size, uint64_t offset, std::mutex *turn);
  // The buffer to fill next.
  std::vector<uint8_t> &current() { return buffers_[index_]; }
  // Hands the current buffer (COUNT bytes) to the writer; waits for the other one. An
  // exception that ended a write is thrown here and by stop.
  int submit(size_t count);
  int stop();

private:
  void main();
  int finish();
  SortContext &context_;
  Worker worker_;
  Pipe request_, free_;
  std::vector<uint8_t> buffers_[2];
  size_t index_ = 0;
  void *handle_ = nullptr;
  orx::OutputFile *file_ = nullptr;
  uint64_t offset_ = 0;
  bool at_offset_ = false;
  std::mutex *turn_ = nullptr;
  int status_ = 0;
  TaskFailure failure_;
};

} // namespace vlqn

namespace vlqn {

// Reads an input ahead: while the sort cuts one chunk, the next is being read.
class InputReaderThread {
public:
  explicit InputReaderThread(SortContext &context) : context_(context) {}
  ~InputReaderThread() { stop(); }
  int start();
  // Asks for the next SIZE bytes of HANDLE.
  void request(void *handle, size_t size);
  // Waits for the answer to the last request; an exception that ended the read is thrown here.
  // The bytes lie kHeadroom bytes into the buffer of the request.
  int receive(const char **data, size_t *got);
  // Exchanges MINE with the buffer of the answer received: the next request but one reads
  // into MINE's storage.
  void exchange(std::vector<char> &mine) { mine.swap(buffers_[index_]); }
  // Room before each read's bytes: the part of a line the last read ended in goes there.
  static constexpr size_t kHeadroom = 32 * 1024;
  void stop();

private:
  void main();
  SortContext &context_;
  Worker worker_;
  Pipe request_, reply_;
  std::vector<char> buffers_[2];
  void *handle_ = nullptr;
  int index_ = 0;
  TaskFailure failure_;
};

} // namespace vlqn
