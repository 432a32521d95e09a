/*
 * Moves file reads and writes onto helper threads that talk to the sort's thread through blocking
 * queues. A message carries only two integers; the bytes stay in pairs of buffers that both sides
 * use in turn, so a message also hands over a buffer. A helper keeps an exception before it
 * answers, so the waiting thread finds it right after receiving. Shutdown sends a negative value,
 * joins the thread and only then closes the pipes.
 */
#include "workers.h"

#include "file_layer.h"

#include <windows.h>

namespace vlqn {

void Pipe::send(PipeMessage message) {
  std::lock_guard<std::mutex> hold(lock_);
  if (closed_)
    return; // the partner has gone: as a write on a closed pipe, it counts as done
  queue_.push_back(message);
  changed_.notify_all();
}

bool Pipe::receive(PipeMessage &message) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return closed_ || !queue_.empty(); });
  // Messages queued before close are still handed out; false comes only once the queue is empty.
  // finish relies on this to collect the last result.
  if (queue_.empty())
    return false;
  message = queue_.front();
  queue_.pop_front();
  return true;
}

void Pipe::close() {
  std::lock_guard<std::mutex> hold(lock_);
  closed_ = true;
  changed_.notify_all();
}

uint32_t workerThreadMain(void *self) {
  auto *worker = static_cast<Worker *>(self);
  bindThread(worker->context_);
  worker->routine_();
  bindThread(nullptr);
  return 0;
}

namespace {
DWORD WINAPI startWorker(LPVOID self) { return workerThreadMain(self); }
} // namespace

Worker::~Worker() { join(); }

int Worker::fork(SortContext &context, int kind, std::function<void()> routine) {
  if (handle_ != nullptr)
    return 2007;
  // The new thread may run before CreateThread returns, so the context and the routine are in
  // place first.
  context_ = &context;
  routine_ = std::move(routine);
  handle_ = CreateThread(nullptr, 0, startWorker, this, 0, nullptr);
  if (handle_ == nullptr)
    return internalError(kind == 0 ? 1022 : 1023);
  return 0;
}

void Worker::join() {
  if (handle_ == nullptr)
    return;
  WaitForSingleObject(handle_, INFINITE);
  CloseHandle(handle_);
  handle_ = nullptr;
}

// The join has to happen here: the pipes are declared after worker_ and so are destroyed before
// it. finish leaves a kept exception alone, while stop rethrows it.
OutputWriterThread::~OutputWriterThread() { finish(); }

int OutputWriterThread::start(void *handle, orx::OutputFile *file, size_t buffer_size) {
  handle_ = handle;
  file_ = file;
  buffers_[0].resize(buffer_size);
  buffers_[1].resize(buffer_size);
  index_ = 0;
  free_.send({0, 0}); // the other buffer starts out free
  return worker_.fork(context_, 1, [this] { main(); });
}

int OutputWriterThread::startAt(orx::OutputFile *file, size_t buffer_size, uint64_t offset,
                                std::mutex *turn) {
  offset_ = offset;
  at_offset_ = true;
  turn_ = turn;
  return start(nullptr, file, buffer_size);
}

// The output writer: writes each buffer it is handed and reports on the free pipe.
void OutputWriterThread::main() {
  size_t index = 0;
  PipeMessage request;
  while (request_.receive(request)) {
    if (request.value < 0)
      break;
    uint32_t code = 0;
    // Stands when the task throws, so that the waiting side still sees a failure.
    int rc = 255;
    const size_t count = static_cast<size_t>(request.value);
    failure_.run([&] {
      if (context_.cancelled)
        rc = 77;
      else if (at_offset_) {
        std::lock_guard<std::mutex> hold(*turn_);
        rc = writeOutputAt(*file_, offset_, buffers_[index].data(), count, &code);
      } else if (file_ != nullptr)
        rc = writeOutput(*file_, buffers_[index].data(), count, &code);
      else
        rc = writeFile(handle_, buffers_[index].data(), count, &code);
    });
    // Keeps step with index_ in submit: both start at 0 and flip once per buffer, so the index
    // need not be sent.
    index ^= 1;
    offset_ += count;
    free_.send({rc, static_cast<int32_t>(code)});
    if (rc != 0)
      break;
  }
}

int OutputWriterThread::submit(size_t count) {
  if (!worker_.running() || status_ != 0)
    return status_;
  // The first call takes the message start queued; the second waits for the first write. At most
  // one write is under way, and the buffer that becomes current is free.
  PipeMessage done;
  if (!free_.receive(done))
    return 255;
  failure_.rethrow();
  if (done.value != 0) {
    status_ = done.value;
    return status_;
  }
  request_.send({static_cast<int32_t>(count), 0});
  index_ ^= 1;
  return 0;
}

int OutputWriterThread::stop() {
  int rc = finish();
  failure_.rethrow();
  return rc;
}

int OutputWriterThread::finish() {
  if (!worker_.running())
    return status_;
  request_.send({-2, 0});
  worker_.join();
  PipeMessage done;
  request_.close();
  free_.close();
  while (free_.receive(done))
    if (done.value != 0 && status_ == 0)
      status_ = done.value;
  return status_;
}

} // namespace vlqn

namespace vlqn {

int InputReaderThread::start() {
  return worker_.fork(context_, 0, [this] { main(); });
}

// The input reader: one read per request, into the buffer the request names.
void InputReaderThread::main() {
  PipeMessage request;
  while (request_.receive(request)) {
    if (request.value < 0)
      break;
    std::vector<char> &buffer = buffers_[request.value];
    size_t got = 0;
    uint32_t code = 0;
    int rc = 255;
    failure_.run([&] {
      rc = context_.cancelled ? 77
                              : readFile(handle_, buffer.data() + kHeadroom,
                                         static_cast<size_t>(request.extra), &got, &code);
    });
    reply_.send({static_cast<int32_t>(got), rc});
    if (rc != 0)
      break;
  }
}

void InputReaderThread::request(void *handle, size_t size) {
  handle_ = handle;
  // The last answer lies in the other buffer and stays readable during this read. handle_ and
  // index_ have no lock, so a request must be answered before the next one is made.
  index_ ^= 1;
  // Checked on each request because exchange may have swapped in a smaller vector. A request of
  // 65536 bytes needs 98304 with the headroom.
  if (buffers_[index_].size() < kHeadroom + size)
    buffers_[index_].resize(kHeadroom + size);
  request_.send({index_, static_cast<int32_t>(size)});
}

int InputReaderThread::receive(const char **data, size_t *got) {
  PipeMessage answer;
  if (!reply_.receive(answer))
    return 255;
  failure_.rethrow();
  *data = buffers_[index_].data() + kHeadroom;
  *got = static_cast<size_t>(answer.value);
  return answer.extra;
}

void InputReaderThread::stop() {
  if (!worker_.running())
    return;
  request_.send({-2, 0});
  worker_.join();
  request_.close();
  reply_.close();
}

} // namespace vlqn
