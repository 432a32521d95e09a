// The mid writer: sorts the full areas of the input phase and writes them as runs in the
// background.
#pragma once

#include "engine.h"
#include "sort_area.h"
#include "workers.h"

namespace vlqn {

class MidFileWriterThread {
public:
  // RUNS must have room reserved for every run, so that entries do not move.
  MidFileWriterThread(SortContext &context, std::vector<MidRunEntry> &runs)
      : context_(context), runs_(runs) {}
  ~MidFileWriterThread() { stop(); }
  int start();
  // Waits until the run handed over before is written, then takes AREA's records as the
  // next run; AREA gets that run's storage (empty the first time).
  int submit(SortArea &area);
  // Waits for the run handed over; the first failure's code.
  int stop();

private:
  void main();
  int writeRun();
  SortContext &context_;
  std::vector<MidRunEntry> &runs_;
  Worker worker_;
  Pipe request_, free_;
  SortArea area_;             // the run being sorted and written
  std::vector<uint8_t> data_; // its work-file form
  size_t entry_ = 0;          // its place in runs_
  bool in_flight_ = false;
  int status_ = 0;
};

} // namespace vlqn
