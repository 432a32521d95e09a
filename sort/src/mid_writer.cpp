#include "mid_writer.h"

namespace vlqn {

int MidFileWriterThread::start() {
  if (alone_)
    return 0;
  // Small runs are written faster than they are sorted: a second writer would cost its
  // wake-ups and save nothing.
  const size_t writers = context_.work.W >= kTwoWritersArea ? 2 : 1;
  for (size_t k = 0; k < writers; ++k) {
    int rc = workers_[k].fork(context_, 1, [this] { main(); });
    if (rc != 0)
      return rc;
  }
  return 0;
}

int MidFileWriterThread::write(Job &job) {
  const int rc = context_.cancelled ? 77 : writeRunFile(context_, job.data, runs_[job.entry]);
  job.data.clear();
  if (rc == 0)
    ++context_.run.mid_runs_finished;
  return rc;
}

void MidFileWriterThread::main() {
  PipeMessage request;
  while (request_.receive(request)) {
    if (request.value < 0)
      break;
    int rc = 255;
    failure_.run([&] { rc = write(jobs_[request.value]); });
    free_.send({rc, request.value});
    if (rc != 0)
      break;
  }
}

bool MidFileWriterThread::await(int index) {
  while (busy_[index]) {
    PipeMessage done;
    if (!free_.receive(done))
      return false;
    failure_.rethrow();
    --in_flight_;
    busy_[done.extra] = false;
    if (done.value != 0 && status_ == 0)
      status_ = done.value;
  }
  return true;
}

int MidFileWriterThread::acquire(MidRunWriter &writer, size_t bytes) {
  if (status_ != 0)
    return status_;
  if (!await(next_))
    return 255;
  if (status_ != 0)
    return status_;
  // The older run has been written: its buffer, jobs_[next_], is free.
  writer.reuse(jobs_[next_].data, bytes);
  return 0;
}

int MidFileWriterThread::submit(MidRunWriter &writer) {
  if (status_ != 0)
    return status_;
  Job &job = jobs_[next_];
  writer.take(job.data);
  job.entry = runs_.size();
  runs_.emplace_back();
  writer.takeMarks(runs_.back());
  if (alone_) {
    // Written before the next is made: one buffer serves every run.
    status_ = write(job);
    return status_;
  }
  busy_[next_] = true;
  request_.send({next_, 0});
  next_ ^= 1;
  ++in_flight_;
  return 0;
}

int MidFileWriterThread::drain() {
  if (!await(0) || !await(1))
    return 255;
  return status_;
}

int MidFileWriterThread::stop() {
  int rc = finish();
  failure_.rethrow();
  return rc;
}

int MidFileWriterThread::finish() {
  if (!workers_[0].running()) {
    for (Job &job : jobs_)
      RunBytes().swap(job.data);
    return status_;
  }
  for (Worker &worker : workers_)
    if (worker.running())
      request_.send({-2, 0});
  for (Worker &worker : workers_)
    worker.join();
  request_.close();
  free_.close();
  PipeMessage done;
  while (free_.receive(done))
    if (done.value != 0 && status_ == 0)
      status_ = done.value;
  // The merge that follows needs the memory.
  for (Job &job : jobs_)
    RunBytes().swap(job.data);
  return status_;
}

} // namespace vlqn
