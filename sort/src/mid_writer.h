// The mid writer: writes the sorted runs of the input phase in the background.
#pragma once

#include "engine.h"
#include "workers.h"

namespace vlqn {

class MidFileWriterThread {
public:
  // RUNS must have room reserved for every run, so that entries do not move.
  MidFileWriterThread(SortContext &context, std::vector<MidRunEntry> &runs)
      : context_(context), runs_(runs) {}
  ~MidFileWriterThread() { finish(); }
  int start();
  // Writes each run at once on the thread that hands it over, with no thread of its own
  // (before start).
  void alone() { alone_ = true; }
  // Waits while two runs are still being written, then lends WRITER the free buffer, with
  // room for BYTES: the buffers are made once and used for every run.
  int acquire(MidRunWriter &writer, size_t bytes);
  // Hands a run over (acquire first).
  int submit(MidRunWriter &writer);
  // Waits until the runs handed over are written (the writer stays ready for more).
  int drain();
  // Waits for the runs handed over; the first failure's code. An exception that ended the
  // writing of a run is thrown here, as where acquire and drain wait.
  int stop();

private:
  void main();
  int finish();
  struct Job {
    RunBytes data;
    size_t entry = 0;
  };
  // Writes JOB's run to its file; its buffer stays for the next run.
  int write(Job &job);
  // Waits for the run written from jobs_[INDEX]; false when the writers are gone.
  bool await(int index);
  SortContext &context_;
  std::vector<MidRunEntry> &runs_;
  // Runs of sort areas this large are written two at once, one a thread: most of a write is
  // the kernel's making of the work file's new pages, which one thread alone would leave the
  // run sorter waiting for.
  static constexpr size_t kTwoWritersArea = 2u << 20;
  Worker workers_[2];
  Pipe request_, free_;
  Job jobs_[2];
  bool busy_[2] = {false, false};
  int in_flight_ = 0;
  int next_ = 0;
  int status_ = 0;
  bool alone_ = false;
  TaskFailure failure_;
};

} // namespace vlqn
