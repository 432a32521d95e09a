// Key maker threads: the keyed records of blocks of text lines, made beside the input phase.
#pragma once

#include "engine.h"
#include "workers.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <locale.h>
#include <memory>
#include <mutex>
#include <vector>

namespace vlqn {

// Lines cut from the input in its order, and the keyed records made of them, as the sort
// area holds them.
struct LineBatch {
  std::vector<char> text;       // the lines, each with its line end
  size_t used = 0;              // bytes of text in use
  std::vector<uint32_t> totals; // each line's bytes
  uint32_t first_sequence = 0;  // the first line's; the others follow it
  std::vector<uint8_t> records; // room for the records, one after the other
  std::vector<size_t> ends;     // each record's end in records
  size_t placed = 0;            // records already in a sort area
  bool made = false;

  void clear() {
    used = 0;
    totals.clear();
    ends.clear();
    placed = 0;
    made = false;
  }
  void addLine(const char *data, size_t total) {
    if (text.size() < used + total)
      text.resize(std::max(2 * text.size(), used + total));
    std::memcpy(text.data() + used, data, total);
    used += total;
    totals.push_back(static_cast<uint32_t>(total));
  }
};

// Gives BATCH the room the memory plan has for a batch: its text, records and tables.
void planBatch(const SortContext &context, LineBatch &batch);

// Makes the records of BATCH (its text lines, none filtered or reformatted): fields, keys
// and the data a key does not hold. VIEW and SCRATCH are the caller's to reuse.
void makeBatchRecords(SortContext &context, LineBatch &batch, RecordView &view,
                      std::vector<uint8_t> &scratch);
using BatchMaker = void (*)(SortContext &context, LineBatch &batch, RecordView &view,
                            std::vector<uint8_t> &scratch);

// Threads that make the records of the batches handed to them, each batch on one thread,
// with MAKE.
class KeyMakers {
public:
  explicit KeyMakers(SortContext &context, BatchMaker make = makeBatchRecords);
  ~KeyMakers() { stop(); }
  // Starts COUNT threads, under the calling thread's locale.
  int start(size_t count);
  // Makes BATCH's records in the background; wait before touching it again.
  void make(LineBatch &batch);
  // Waits until BATCH is made; an exception that ended the making of a batch is thrown here.
  void wait(LineBatch &batch);
  void stop();

private:
  void main();
  SortContext &context_;
  BatchMaker make_;
  TaskFailure failure_;
  locale_t locale_ = nullptr;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::mutex lock_;
  std::condition_variable asked_, done_;
  std::deque<LineBatch *> queue_;
  std::atomic<size_t> queued_{0}; // queue_'s size, for the threads looking for work
  size_t awake_ = 0;              // threads not asleep: making a batch or about to take one
  bool closing_ = false;
};

} // namespace vlqn
