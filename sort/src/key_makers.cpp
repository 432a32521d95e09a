#include "key_makers.h"

#include "work_records.h"

#include <algorithm>
#include <thread>

namespace vlqn {
namespace {

// About 5 microseconds of looks for work: looks twenty times as long took a tenth of the
// sort's processor time under a collating locale.
constexpr int kLooks = 100;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

} // namespace

void planBatch(const SortContext &context, LineBatch &batch) {
  const SortWorkArea &work = context.work;
  // The last line of a batch may pass its text's share, by a longest line and its end.
  batch.text.resize(work.batch_text + static_cast<size_t>(context.spec.max_record_length) + 2);
  batch.records.resize(work.batch_records);
  batch.totals.reserve(work.batch_lines + 1);
  batch.ends.reserve(work.batch_lines + 1);
}

void makeBatchRecords(SortContext &context, LineBatch &batch, RecordView &view,
                      std::vector<uint8_t> &scratch) {
  const SortSpecification &spec = context.spec;
  const char *line = batch.text.data();
  uint32_t sequence = batch.first_sequence;
  size_t fill = 0;
  batch.ends.clear();
  for (uint32_t total : batch.totals) {
    // Every line has its line end: the input phase gives a last line without one its own.
    view.start = line;
    view.total = total;
    bool crlf = total >= 2 && line[total - 2] == '\r';
    view.data_length = total - (crlf ? 2 : 1);
    splitTextFields(spec, view);
    size_t needed = 0;
    size_t size = makeKeyedRecord(batch.records.data() + fill, batch.records.size() - fill, view,
                                  line, total, sequence, context, scratch, &needed);
    if (size == 0) {
      // The key is in SCRATCH: the records grow to hold it.
      batch.records.resize(std::max(fill + needed, 2 * batch.records.size()));
      size = copyKeyedRecord(batch.records.data() + fill, needed, scratch.data(), line, total,
                             &needed);
    }
    fill += size;
    batch.ends.push_back(fill);
    ++sequence;
    line += total;
  }
}

KeyMakers::KeyMakers(SortContext &context, BatchMaker make) : context_(context), make_(make) {}

int KeyMakers::start(size_t count) {
  locale_ = uselocale(static_cast<locale_t>(nullptr));
  for (size_t k = 0; k < count; ++k) {
    workers_.push_back(std::make_unique<Worker>());
    int rc = workers_.back()->fork(context_, 0, [this] { main(); });
    if (rc != 0) {
      workers_.pop_back();
      return rc;
    }
  }
  return 0;
}

void KeyMakers::make(LineBatch &batch) {
  bool wake;
  {
    std::lock_guard<std::mutex> hold(lock_);
    batch.made = false;
    queue_.push_back(&batch);
    queued_.store(queue_.size(), std::memory_order_release);
    // A thread awake takes a batch before it sleeps: one is woken only for a batch that no
    // thread awake will take.
    wake = queue_.size() > awake_;
  }
  if (wake)
    asked_.notify_one();
}

void KeyMakers::wait(LineBatch &batch) {
  {
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [&] { return batch.made; });
  }
  failure_.rethrow();
}

void KeyMakers::stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    closing_ = true;
  }
  asked_.notify_all();
  for (auto &worker : workers_)
    worker->join();
  workers_.clear();
}

void KeyMakers::main() {
  // Keys under a collating locale depend on the sort's locale.
  uselocale(locale_);
  RecordView view;
  std::vector<uint8_t> scratch;
  LineBatch *batch = nullptr;
  std::unique_lock<std::mutex> hold(lock_);
  ++awake_;
  for (;;) {
    if (batch != nullptr) {
      batch->made = true;
      done_.notify_all();
    }
    if (queue_.empty() && !closing_) {
      // The next batch comes soon after the last: the thread looks for it a while before it
      // sleeps, which spares the cutting thread a wake-up call.
      hold.unlock();
      for (int k = 0; k < kLooks && queued_.load(std::memory_order_acquire) == 0; ++k)
        cpuRelax();
      hold.lock();
      if (queue_.empty() && !closing_) {
        --awake_;
        asked_.wait(hold, [&] { return closing_ || !queue_.empty(); });
        ++awake_;
      }
    }
    if (closing_)
      return;
    batch = queue_.front();
    queue_.pop_front();
    queued_.store(queue_.size(), std::memory_order_relaxed);
    hold.unlock();
    failure_.run([&] { make_(context_, *batch, view, scratch); });
    hold.lock();
  }
}

} // namespace vlqn
