#include "mid_writer.h"

namespace vlqn {

int MidFileWriterThread::start() {
  return worker_.fork(context_, 1, [this] { main(); });
}

void MidFileWriterThread::main() {
  PipeMessage request;
  while (request_.receive(request)) {
    if (request.value < 0)
      break;
    int rc = context_.cancelled ? 77 : writeRun();
    if (rc == 0)
      ++context_.run.mid_runs_finished;
    free_.send({rc, 0});
    if (rc != 0)
      break;
  }
}

// Sorts the area and writes its records in order.
int MidFileWriterThread::writeRun() {
  area_.sort();
  MidRunWriter writer(context_);
  writer.reuse(data_, area_.fill);
  const uint8_t *previous = nullptr;
  uint32_t *slots = area_.slots();
  // The records lie in input order: ask for the ones a few places ahead early.
  constexpr size_t kAhead = 8;
  for (size_t k = 0; k < area_.count; ++k) {
    if (k + kAhead < area_.count)
      __builtin_prefetch(area_.base() + slots[k + kAhead]);
    const uint8_t *record = area_.base() + slots[k];
    int rc = writer.put(record, previous);
    if (rc != 0)
      return rc;
    previous = record;
  }
  writer.take(data_);
  int rc = writeRunFile(context_, data_, runs_[entry_]);
  data_.clear();
  return rc;
}

int MidFileWriterThread::submit(SortArea &area) {
  if (status_ != 0)
    return status_;
  if (in_flight_) {
    PipeMessage done;
    in_flight_ = false;
    if (!free_.receive(done))
      return status_ = 255;
    if (done.value != 0)
      return status_ = done.value;
  }
  std::swap(area_, area);
  entry_ = runs_.size();
  runs_.emplace_back();
  request_.send({0, 0});
  in_flight_ = true;
  return 0;
}

int MidFileWriterThread::stop() {
  if (!worker_.running())
    return status_;
  request_.send({-2, 0});
  worker_.join();
  request_.close();
  free_.close();
  PipeMessage done;
  while (free_.receive(done))
    if (done.value != 0 && status_ == 0)
      status_ = done.value;
  in_flight_ = false;
  // The merge that follows needs the memory.
  std::vector<uint32_t>().swap(area_.words);
  std::vector<uint8_t>().swap(data_);
  return status_;
}

} // namespace vlqn
