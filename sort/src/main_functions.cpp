#include "collation_ties.h"
#include "engine.h"
#include "key_makers.h"
#include "mid_writer.h"
#include "work_records.h"

#include <algorithm>
#include <malloc.h>
#include <thread>
#include <utility>

namespace vlqn {
namespace {

std::vector<size_t> allInputs(const SortContext &context) {
  std::vector<size_t> inputs(context.spec.inputs.size());
  for (size_t k = 0; k < inputs.size(); ++k)
    inputs[k] = k;
  return inputs;
}

// The records of one pass of extraction: skiprec, stopaft and the key.
class Extractor {
public:
  Extractor(SortContext &context, InputSourceEntry &source)
      : context_(context), source_(source), skip_(context.spec.skiprec),
        stop_(context.spec.stopaft) {}

  // Next record with its key in scratch(); false at the end of input.
  int next(bool *got, int input_number) {
    for (;;) {
      if (stop_ == 0) {
        *got = false;
        return 0;
      }
      int rc = source_.next(record, got);
      if (rc != 0 || !*got)
        return rc;
      if (skip_ > 0) {
        --skip_;
        ++context_.run.skipped.records;
        context_.run.skipped.bytes += record.total;
        continue;
      }
      if (!acceptRecord(context_, record, reformatted_, &data, &length))
        continue;
      if (stop_ > 0)
        --stop_;
      sequence = source_.sequence++;
      if (with_keys)
        buildRecordKey(record, scratch, input_number, sequence, context_);
      ++context_.run.processed.records;
      context_.run.processed.bytes += length;
      return 0;
    }
  }

  // The sequence word the next record gets.
  uint32_t source_sequence() const { return source_.sequence; }

  RecordView record;
  std::vector<uint8_t> scratch;
  bool with_keys = true; // else the caller makes the key of the record's SEQUENCE
  uint32_t sequence = 0;
  const char *data = nullptr;
  size_t length = 0;

private:
  SortContext &context_;
  InputSourceEntry &source_;
  std::string reformatted_;
  int64_t skip_;
  int64_t stop_;
};

// A sort area: records grow up from the start, their offsets down from the end. Its memory is
// not cleared: the pages a small input never reaches are never touched.
struct SortArea {
  std::vector<uint32_t, UninitAllocator<uint32_t>> words;
  size_t fill = 0;
  size_t count = 0;
  uint8_t *base() { return reinterpret_cast<uint8_t *>(words.data()); }
  size_t bytes() const { return words.size() * 4; }
  uint32_t *slots() { return words.data() + words.size() - count; }
  // The bytes free for one more record and its slot.
  size_t room() const {
    size_t taken = fill + 4 * (count + 1);
    return taken < bytes() ? bytes() - taken : 0;
  }
  // The extracted record with its key; false when the area has no room for it.
  bool add(Extractor &extractor, SortContext &context) {
    size_t needed = 0;
    size_t size = makeKeyedRecord(base() + fill, room(), extractor.record, extractor.data,
                                  static_cast<uint32_t>(extractor.length), extractor.sequence,
                                  context, extractor.scratch, &needed);
    if (size == 0)
      return false;
    took(size);
    return true;
  }
  // The record of SIZE bytes just made at the fill: its slot, and the fill past it.
  void took(size_t size) {
    ++count;
    words[words.size() - count] = static_cast<uint32_t>(fill);
    fill += size;
  }
  // Places BATCH's records from the first not placed yet on, as many as fit.
  void place(LineBatch &batch) {
    size_t first = batch.placed;
    size_t start = first == 0 ? 0 : batch.ends[first - 1];
    size_t k = first;
    while (k < batch.ends.size() &&
           fill + (batch.ends[k] - start) + 4 * (count + k - first + 1) <= bytes())
      ++k;
    if (k == first)
      return;
    std::memcpy(base() + fill, batch.records.data() + start, batch.ends[k - 1] - start);
    size_t at = start;
    for (size_t j = first; j < k; ++j) {
      ++count;
      words[words.size() - count] = static_cast<uint32_t>(fill + at - start);
      at = batch.ends[j];
    }
    fill += at - start;
    batch.placed = k;
  }
};

// The slots are stored from the end in extraction order reversed; put them in order.
void sortArea(SortArea &area) {
  uint32_t *slots = area.slots();
  std::reverse(slots, slots + area.count);
  SortKeyPointers(slots, area.count, area.base());
}

// The slots of a sort area cut into parts, each sorted on its own, at most kParts.
constexpr size_t kParts = 4;
// An area of at least this many lines is worth parts, and its keys the key makers' start.
constexpr size_t kManyLines = 4096;
struct SlotParts {
  uint32_t *first[kParts] = {};
  size_t count[kParts] = {};
  size_t n = 0;
};

// Runs on the run sorter's thread, whose lines the trace leaves out: the trace line of a
// run written is made where it is handed over. The sorted parts are merged as the run is
// written; keys never tie (the sequence word), so the run is the area in the order of a
// sort of the whole.
int writeSortedRun(SortContext &context, SortArea &area, const SlotParts &parts,
                   MidFileWriterThread &mid_writer) {
  MidRunWriter writer(context);
  int rc = mid_writer.acquire(writer, area.fill);
  if (rc != 0)
    return rc;
  const uint8_t *base = area.base();
  if (parts.n == 1) {
    // One part: its order is the run's.
    const uint32_t *slots = parts.first[0];
    const uint8_t *previous = nullptr;
    constexpr size_t kAhead = 8;
    for (size_t k = 0; k < parts.count[0]; ++k) {
      if (k + kAhead < parts.count[0]) {
        const uint8_t *ahead = base + slots[k + kAhead];
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
      }
      const uint8_t *record = base + slots[k];
      rc = writer.put(record, previous);
      if (rc != 0)
        return rc;
      previous = record;
    }
    return mid_writer.submit(writer);
  }
  // Each part's next record (null once it is written whole), and the winners of the games
  // of parts 0 and 1 and of parts 2 and 3.
  const uint8_t *head[kParts] = {};
  size_t at[kParts] = {};
  for (size_t p = 0; p < parts.n; ++p)
    if (parts.count[p] > 0)
      head[p] = base + parts.first[p][0];
  auto game = [&](size_t x, size_t y) {
    if (head[x] == nullptr)
      return y;
    if (head[y] == nullptr)
      return x;
    // Most games end in the first two key words, read as one number; keys never tie.
    const uint8_t *a = head[x], *b = head[y];
    if (keyLength(a) >= 8 && keyLength(b) >= 8) {
      uint64_t first, second;
      std::memcpy(&first, a + 8, 8);
      std::memcpy(&second, b + 8, 8);
      first = (first << 32) | (first >> 32);
      second = (second << 32) | (second >> 32);
      if (first != second)
        return first < second ? x : y;
    }
    return compareKeys(a, b) < 0 ? x : y;
  };
  size_t pair[2] = {game(0, 1), game(2, 3)};
  size_t top = game(pair[0], pair[1]);
  // The records lie in input order: ask for the ones a few places ahead early.
  constexpr size_t kAhead = 8;
  const uint8_t *previous = nullptr;
  while (head[top] != nullptr) {
    const uint8_t *record = head[top];
    rc = writer.put(record, previous);
    if (rc != 0)
      return rc;
    previous = record;
    size_t next = ++at[top];
    if (next + kAhead < parts.count[top]) {
      const uint8_t *ahead = base + parts.first[top][next + kAhead];
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
    head[top] = next < parts.count[top] ? base + parts.first[top][next] : nullptr;
    pair[top / 2] = game(top & ~size_t{1}, top | 1);
    top = game(pair[0], pair[1]);
  }
  return mid_writer.submit(writer);
}

int tqzRestoreE_Buf(SortContext &context, SortArea &area, OutputSink &sink) {
  const uint8_t *previous = nullptr;
  uint32_t *slots = area.slots();
  for (size_t k = 0; k < area.count; ++k) {
    const uint8_t *record = area.base() + slots[k];
    int rc = tqzRestoreRawRecord(context, record, previous, sink);
    if (rc == 1) {
      context.run.stop_flag = true;
      return 0;
    }
    if (rc == 2)
      return 0;
    if (rc != 0)
      return rc;
    previous = record;
  }
  return 0;
}

} // namespace

namespace {

// Threads that sort parts of a sort area's slots beside the run sorter.
class PartSorters {
public:
  ~PartSorters() { stop(); }
  int start(SortContext &context, size_t count) {
    for (size_t k = 0; k < count; ++k) {
      helpers_.push_back(std::make_unique<Helper>());
      Helper &helper = *helpers_.back();
      int rc = helper.worker.fork(context, 1, [this, &helper] {
        PipeMessage request;
        while (helper.request.receive(request) && request.value >= 0) {
          failure_.run([&helper] { SortKeyPointers(helper.first, helper.count, helper.base); });
          helper.done.send({0, 0});
        }
      });
      if (rc != 0) {
        helpers_.pop_back();
        return rc;
      }
    }
    return 0;
  }
  // Cuts the N slots at FIRST into parts, one for each thread and this one, and sorts them;
  // an exception that ended the sorting of a part is thrown here, once every part is done.
  SlotParts sort(uint32_t *first, size_t n, const uint8_t *base) {
    SlotParts parts;
    parts.n = n >= kManyLines ? helpers_.size() + 1 : 1;
    for (size_t p = 0, start = 0; p < parts.n; ++p) {
      size_t end = n * (p + 1) / parts.n;
      parts.first[p] = first + start;
      parts.count[p] = end - start;
      start = end;
    }
    for (size_t p = 1; p < parts.n; ++p) {
      Helper &helper = *helpers_[p - 1];
      helper.first = parts.first[p];
      helper.count = parts.count[p];
      helper.base = base;
      helper.request.send({1, 0});
    }
    failure_.run([&] { SortKeyPointers(parts.first[0], parts.count[0], base); });
    for (size_t p = 1; p < parts.n; ++p) {
      PipeMessage done;
      helpers_[p - 1]->done.receive(done);
    }
    failure_.rethrow();
    return parts;
  }
  void stop() {
    for (auto &helper : helpers_) {
      helper->request.send({-1, 0});
      helper->worker.join();
    }
    helpers_.clear();
  }

private:
  struct Helper {
    Worker worker;
    Pipe request, done;
    uint32_t *first = nullptr;
    size_t count = 0;
    const uint8_t *base = nullptr;
  };
  std::vector<std::unique_ptr<Helper>> helpers_;
  TaskFailure failure_;
};

// Sorts full sort areas and hands them to the mid writer on a thread of its own, while the
// input phase fills the other area; with HELPERS threads that sort parts of each area.
class RunSorter {
public:
  RunSorter(SortContext &context, MidFileWriterThread &mid_writer, size_t helpers)
      : context_(context), mid_writer_(mid_writer), helpers_(helpers) {}
  ~RunSorter() { stop(); }
  // Sorts each area on the sorter's thread alone (before the first is handed over).
  void alone() { helpers_ = 0; }
  // Sorts and writes each area at once on the thread that hands it over.
  void inPlace() { in_place_ = true; }
  // Sorts and writes AREA in the background (start the mid writer first).
  int hand(SortArea &area) {
    if (in_place_) {
      traceEnter("WriteSortedRun");
      traceReturn();
      written_ = sortAndWrite(area);
      return 0;
    }
    if (!worker_.running()) {
      int rc = parts_.start(context_, helpers_);
      if (rc == 0)
        rc = worker_.fork(context_, 1, [this] { main(); });
      if (rc != 0)
        return rc;
    }
    // The run is written from here on, on the sorter's thread.
    traceEnter("WriteSortedRun");
    traceReturn();
    area_ = &area;
    busy_ = true;
    request_.send({1, 0});
    return 0;
  }
  // Waits until the area handed over is written; its code. An exception that ended the
  // sorting or writing is thrown here.
  int wait() {
    int rc = collect();
    failure_.rethrow();
    return rc;
  }
  // Ends the thread; a failure not asked for by wait is not thrown.
  void stop() {
    collect();
    if (!worker_.running())
      return;
    request_.send({-1, 0});
    worker_.join();
    parts_.stop();
  }

private:
  // Sorts AREA's slots (as one part in place, else by the part sorters) and writes the run.
  int sortAndWrite(SortArea &area) {
    SlotParts parts;
    if (in_place_) {
      sortArea(area);
      parts.n = 1;
      parts.first[0] = area.slots();
      parts.count[0] = area.count;
    } else {
      uint32_t *slots = area.slots();
      std::reverse(slots, slots + area.count);
      parts = parts_.sort(slots, area.count, area.base());
    }
    return writeSortedRun(context_, area, parts, mid_writer_);
  }
  void main() {
    PipeMessage request;
    while (request_.receive(request)) {
      if (request.value < 0)
        break;
      int rc = 255;
      failure_.run([&] { rc = sortAndWrite(*area_); });
      done_.send({rc, 0});
    }
  }
  int collect() {
    if (in_place_)
      return std::exchange(written_, 0);
    if (!busy_)
      return 0;
    busy_ = false;
    PipeMessage done;
    if (!done_.receive(done))
      return 255;
    return done.value;
  }
  SortContext &context_;
  MidFileWriterThread &mid_writer_;
  Worker worker_;
  Pipe request_, done_;
  SortArea *area_ = nullptr;
  bool busy_ = false;
  bool in_place_ = false;
  int written_ = 0; // in place: the last area's code
  size_t helpers_;
  PartSorters parts_;
  TaskFailure failure_;
};

// The input phase with key maker threads: this thread cuts the lines into batches, the key
// makers make their records, and the batches' records go into the sort area in input order.
class ParallelInput {
public:
  ParallelInput(SortContext &context, InputSourceEntry &source, Extractor &extractor)
      : context_(context), source_(source), extractor_(extractor), makers_(context),
        whole_lines_(context.spec.skiprec <= 0 && context.spec.stopaft < 0) {}
  ~ParallelInput() { makers_.stop(); }
  // Starts THREADS key makers, with their batches made as large as the plan has them.
  int start(size_t threads) {
    batches_.resize(2 * threads);
    for (LineBatch &batch : batches_)
      planBatch(context_, batch);
    return makers_.start(threads);
  }
  // Fills AREA until it is full or the input ends (*ENDED set).
  int fill(SortArea &area, bool *ended) {
    for (;;) {
      while (!input_ended_ && in_flight_ < batches_.size()) {
        LineBatch &batch = batches_[(head_ + in_flight_) % batches_.size()];
        int rc = cut(batch);
        if (rc != 0)
          return rc;
        if (batch.totals.empty())
          break;
        makers_.make(batch);
        ++in_flight_;
      }
      if (in_flight_ == 0) {
        *ended = true;
        return 0;
      }
      LineBatch &batch = batches_[head_];
      makers_.wait(batch);
      area.place(batch);
      if (batch.placed < batch.ends.size()) {
        if (area.count > 0)
          return 0;
        // A record larger than the whole area gets an area of its own size.
        size_t start = batch.placed == 0 ? 0 : batch.ends[batch.placed - 1];
        size_t size = batch.ends[batch.placed] - start;
        area.words.resize(area.words.size() * 2 + size / 2 + 1024);
        continue;
      }
      head_ = (head_ + 1) % batches_.size();
      --in_flight_;
      if (context_.stopped())
        return context_.currentReturnCode();
    }
  }

private:
  // The next lines of the input into BATCH.
  int cut(LineBatch &batch) {
    batch.clear();
    batch.first_sequence = extractor_.source_sequence();
    if (whole_lines_) {
      // No record is skipped or held back: the source cuts the lines in one go.
      int rc = source_.nextLines(batch.text, &batch.used, batch.totals, context_.work.batch_text,
                                 context_.work.batch_lines, &input_ended_);
      auto lines = static_cast<uint32_t>(batch.totals.size());
      source_.sequence += lines;
      context_.run.processed.records += lines;
      context_.run.processed.bytes += batch.used;
      return rc;
    }
    while (batch.used < context_.work.batch_text &&
           batch.totals.size() < context_.work.batch_lines) {
      bool got = false;
      int rc = extractor_.next(&got, -1);
      if (rc != 0)
        return rc;
      if (!got) {
        input_ended_ = true;
        break;
      }
      batch.addLine(extractor_.data, extractor_.length);
    }
    return 0;
  }
  SortContext &context_;
  InputSourceEntry &source_;
  Extractor &extractor_;
  KeyMakers makers_;
  bool whole_lines_;               // every line is a record
  std::vector<LineBatch> batches_; // a ring: in_flight_ of them from head_ on are out
  size_t head_ = 0;
  size_t in_flight_ = 0;
  bool input_ended_ = false;
};

// Fills AREA from EXTRACTOR record by record until it is full or the input ends (*ENDED
// set); *PENDING tells that the extractor's record is not in an area yet.
int fillArea(SortContext &context, Extractor &extractor, SortArea &area, bool *pending,
             bool *ended) {
  for (;;) {
    if (!*pending) {
      bool got = false;
      int rc = extractor.next(&got, -1);
      if (rc != 0)
        return rc;
      if (!got) {
        *ended = true;
        return 0;
      }
      *pending = true;
    }
    if (!area.add(extractor, context)) {
      if (area.count > 0)
        return 0;
      // A record larger than the whole area gets an area of its own size.
      area.words.resize(area.words.size() * 2 + extractor.length / 2 + 1024);
      continue;
    }
    *pending = false;
    if (context.stopped())
      return context.currentReturnCode();
  }
}

// Whether every line of the input is a record of its own, kept as read and keyed by its
// bytes: fillLines then makes the records, without cutting fields or asking the extractor.
bool plainWholeLines(const SortContext &context) {
  const SortSpecification &spec = context.spec;
  return context.whole_line_key && spec.file_format == 0 && spec.conditions.empty() &&
         spec.reformat.empty() && spec.skiprec <= 0 && spec.stopaft < 0 &&
         spec.input_exit == nullptr;
}

// As fillArea, for plain whole lines (plainWholeLines): the lines are cut from SOURCE into
// LINE and made records in place.
int fillLines(SortContext &context, InputSourceEntry &source, RecordView &line, SortArea &area,
              bool *pending, bool *ended) {
  for (;;) {
    if (!*pending) {
      if (!source.quickLine(line)) {
        bool got = false;
        int rc = source.next(line, &got);
        if (rc != 0)
          return rc;
        if (!got) {
          *ended = true;
          return 0;
        }
      }
      *pending = true;
      ++context.run.processed.records;
      context.run.processed.bytes += line.total;
    }
    size_t size = makeWholeLineRecord(area.base() + area.fill, area.room(), line.start,
                                      static_cast<uint32_t>(line.data_length),
                                      static_cast<uint32_t>(line.total), source.sequence,
                                      line.total + source.readableAfter(line));
    if (size == 0) {
      if (area.count > 0)
        return 0;
      // A record larger than the whole area gets an area of its own size.
      area.words.resize(area.words.size() * 2 + line.total / 2 + 1024);
      continue;
    }
    ++source.sequence;
    area.took(size);
    *pending = false;
    if ((area.count & 63) == 0 && context.stopped())
      return context.currentReturnCode();
  }
}

// The input phase: the records go into one sort area while the other is sorted and written
// as a run; an input that fits into one area goes straight to SINK.
int sortRuns(SortContext &context, std::vector<MidRunEntry> &runs, MidFileWriterThread &mid_writer,
             OutputSink &sink) {
  InputSourceEntry source(context, allInputs(context), -1);
  Extractor extractor(context, source);
  extractor.with_keys = false; // made in the sort area
  // The key makers start once the first area is full, of many lines: an input that fits one
  // area, or one of few long lines, is keyed here sooner than they would start.
  std::unique_ptr<ParallelInput> parallel;
  size_t threads = context.work.key_makers;
  bool first_area = true;
  size_t first_lines = 0; // the records of the first area
  bool plain_lines = threads == 0 && plainWholeLines(context);
  if (plain_lines)
    source.cut_fields = false; // a whole line's key needs none
  bool mid_writer_started = false;
  // Without helper threads each area is sorted and written before the next is filled: one
  // area of both areas' memory serves, and its runs are half as many, each twice as long.
  const bool one_area = !context.work.helper_threads;
  SortArea areas[2];
  areas[0].words.resize(std::max<size_t>((one_area ? 2 : 1) * context.work.W / 4, 1024));
  // The key makers' cores, when there are such, sort parts of each run too, on the sorter's
  // thread while the next area is filled. Without key makers the area is sorted here, before
  // the next is filled: a thread of its own, and parts handed to other cores, cost more in
  // their wake-ups and in the moves of the area between the processors' caches than the
  // overlap saved. The runs are still written beside (most of a write is the kernel's making
  // of new pages).
  RunSorter sorter(context, mid_writer, std::min(kParts - 1, threads));
  if (!context.work.helper_threads || threads == 0)
    sorter.inPlace();
  if (!context.work.helper_threads)
    mid_writer.alone();
  size_t filling = 0;
  bool handed = false; // an area has gone to the sorter
  bool pending = false;
  bool ended = false;
  int rc = 0;
  while (rc == 0 && !ended) {
    SortArea &area = areas[filling];
    if (area.words.empty())
      area.words.resize(areas[filling ^ 1].words.size());
    area.fill = area.count = 0;
    if (!parallel && threads != 0 && first_lines >= kManyLines) {
      // The record the last area had no room for goes first.
      while (pending && !area.add(extractor, context))
        area.words.resize(area.words.size() * 2 + extractor.length / 2 + 1024);
      pending = false;
      parallel = std::make_unique<ParallelInput>(context, source, extractor);
      rc = parallel->start(threads);
      if (rc != 0)
        break;
      source.cut_fields = false; // the key makers cut them
    }
    rc = parallel      ? parallel->fill(area, &ended)
         : plain_lines ? fillLines(context, source, extractor.record, area, &pending, &ended)
                       : fillArea(context, extractor, area, &pending, &ended);
    if (first_area && area.count < kManyLines)
      sorter.alone(); // its parts would be too small to share
    if (first_area)
      first_lines = area.count;
    first_area = false;
    // The other area's run is written (and counted in RUNS) before this one goes.
    int sorted = sorter.wait();
    if (rc == 0)
      rc = sorted;
    if (rc != 0)
      break;
    if (ended && !handed) {
      sortArea(area);
      rc = sink.open();
      if (rc == 0)
        rc = tqzRestoreE_Buf(context, area, sink);
      break;
    }
    if (runs.size() + 1 >= kMaxWorkFiles) {
      // The work files would run out: neighbouring runs, the smallest such, are merged into
      // one first, in the memory the sort areas leave.
      rc = mid_writer.drain();
      uint64_t taken = areas[0].bytes() + areas[1].bytes() + context.work.key_maker_bytes;
      uint64_t budget = context.work.T2 > taken ? context.work.T2 - taken : 0;
      if (rc == 0)
        rc = mergeSmallestRuns(context, runs, kMergeFanIn, budget);
      if (rc != 0)
        break;
    }
    if (!mid_writer_started) {
      mid_writer_started = true;
      rc = mid_writer.start();
      if (rc != 0)
        break;
    }
    rc = sorter.hand(area);
    handed = true;
    if (!one_area)
      filling ^= 1;
  }
  int sorted = sorter.wait();
  sorter.stop();
  return rc != 0 ? rc : sorted;
}

} // namespace

int MainSort(SortContext &context) {
  traceEnter("MainSort");
  std::vector<MidRunEntry> runs;
  runs.reserve(kMaxWorkFiles + 1);
  // A text record stored as read has its key made from it again when its run is read back.
  const SortSpecification &spec = context.spec;
  context.work.rebuild_keys =
      spec.file_format == 0 && spec.reformat.empty() && spec.input_exit == nullptr;
  MidFileWriterThread mid_writer(context, runs);
  OutputSink sink(context);
  int rc = sortRuns(context, runs, mid_writer, sink);
  // The end of the input phase: every run is on disk.
  int written = mid_writer.stop();
  if (rc == 0)
    rc = written;
  if (rc == 0 && !runs.empty()) {
    // The input phase's buffers are free: give their pages back before the merge takes its own.
    ::malloc_trim(0);
    rc = sink.open();
    if (rc == 0)
      rc = tqzMergeMidRuns(context, runs, sink);
  }
  if (rc == 0)
    rc = flushKeptRecord(context, sink);
  context.ties.reset(); // its work files go before the work folder
  int freed = FreeMidRuns(context, runs);
  if (rc == 0)
    rc = freed;
  int code = rc != 0 ? rc : context.currentReturnCode();
  int finished = sink.finish(code);
  if (rc == 0)
    rc = finished;
  traceReturn();
  return rc;
}

int MainMerge(SortContext &context) {
  traceEnter("MainMerge");
  SortSpecification &spec = context.spec;
  OutputSink sink(context);
  std::vector<MidRunEntry> runs;
  int rc = 0;
  size_t count = spec.inputs.size();
  constexpr size_t kFanIn = 256;
  if (count <= kFanIn) {
    std::vector<std::unique_ptr<RunCursor>> cursors;
    for (size_t k = 0; k < count && rc == 0; ++k)
      cursors.push_back(OpenRawRun(context, k, &rc));
    if (rc == 0)
      rc = sink.open();
    if (rc == 0)
      rc = SingleMerge(context, cursors, &sink, nullptr);
  } else {
    for (size_t first = 0; first < count && rc == 0; first += kFanIn) {
      std::vector<std::unique_ptr<RunCursor>> cursors;
      for (size_t k = first; k < std::min(count, first + kFanIn) && rc == 0; ++k)
        cursors.push_back(OpenRawRun(context, k, &rc));
      MidRunWriter writer(context);
      if (rc == 0)
        rc = SingleMerge(context, cursors, nullptr, &writer);
      if (rc == 0)
        rc = writer.finish(runs);
    }
    if (rc == 0)
      rc = sink.open();
    if (rc == 0)
      rc = tqzMergeMidRuns(context, runs, sink);
  }
  if (rc == 0)
    rc = flushKeptRecord(context, sink);
  context.ties.reset(); // its work files go before the work folder
  int freed = FreeMidRuns(context, runs);
  if (rc == 0)
    rc = freed;
  int code = rc != 0 ? rc : context.currentReturnCode();
  int finished = sink.finish(code);
  if (rc == 0)
    rc = finished;
  traceReturn();
  return rc;
}

int MainCopy(SortContext &context) {
  traceEnter("MainCopy");
  InputSourceEntry source(context, allInputs(context), -1);
  Extractor extractor(context, source);
  extractor.with_keys = false;
  OutputSink sink(context);
  int rc = sink.open();
  while (rc == 0) {
    bool got = false;
    rc = extractor.next(&got, -1);
    if (rc != 0 || !got)
      break;
    rc = sink.put(reinterpret_cast<const uint8_t *>(extractor.data), extractor.length);
    if (rc == 2) {
      rc = 0;
      break;
    }
    if (rc == 0) {
      ++context.run.output.records;
      context.run.output.bytes += extractor.length;
    }
    if (rc == 0 && context.stopped())
      rc = context.currentReturnCode();
  }
  int code = rc != 0 ? rc : context.currentReturnCode();
  int finished = sink.finish(code);
  if (rc == 0)
    rc = finished;
  traceReturn();
  return rc;
}

int MainCheck(SortContext &context) {
  traceEnter("MainCheck");
  SortSpecification &spec = context.spec;
  InputSourceEntry source(context, allInputs(context), -1);
  Extractor extractor(context, source);
  std::vector<uint8_t> previous, whole;
  int rc = 0;
  for (;;) {
    bool got = false;
    rc = extractor.next(&got, -1);
    if (rc != 0 || !got)
      break;
    const uint8_t *current = extractor.scratch.data();
    if (context.tie_key >= 0) {
      // Ties are told apart by the data: the record is made whole.
      whole.assign(current, current + 8 + keyLength(current));
      auto length = static_cast<uint32_t>(extractor.length);
      std::memcpy(whole.data() + 4, &length, 4);
      whole.insert(whole.end(), extractor.data, extractor.data + length);
      whole.resize((whole.size() + 3) & ~size_t{3});
      current = whole.data();
    }
    if (!previous.empty()) {
      bool tied = context.tie_key >= 0 && keysEqual(previous.data(), current, 1);
      int order = tied ? compareTiedRecords(context, previous.data(), current)
                       : compareKeys(previous.data(), current);
      bool equal = tied ? order == 0 : keysEqual(previous.data(), current, 1);
      if (spec.u && equal) {
        issueMessage(2, "Equal-keyed records detected");
        rc = 1;
        break;
      }
      if (order > 0) {
        issueMessage(1, "Record number %1$d in <%2$s> is not in order", 2,
                     static_cast<long long>(source.currentRecordNumber()), source.currentName());
        rc = 1;
        break;
      }
    }
    previous.assign(
        current, current + (context.tie_key >= 0 ? recordSize(current) : 8 + keyLength(current)));
    if (context.stopped()) {
      rc = context.currentReturnCode();
      break;
    }
  }
  traceReturn();
  return rc;
}

int reportTotals(SortContext &context) {
  SortSpecification &spec = context.spec;
  SortRunState &run = context.run;
  int main = spec.main_function;
  if (main != kCheck && main != kCopy) {
    run.output.records = run.processed.records - run.removed.records;
    run.output.bytes = run.processed.bytes - run.removed.bytes;
    if (spec.output.kind == 3 && run.eof_mark_seen)
      run.output.bytes += 1;
  }
  Totals input;
  input.records = run.processed.records + run.skipped.records + run.filtered.records;
  input.bytes = run.processed.bytes + run.skipped.bytes + run.filtered.bytes;
  auto notice = [](int number, const char *text, const Totals &t) {
    issueMessage(number, text, 2, static_cast<long long>(t.bytes),
                 static_cast<long long>(t.records));
  };
  // One write for the totals' lines.
  holdMessages(context);
  notice(258, "Total input: %1$d bytes, %2$d records", input);
  if (spec.skiprec > 0)
    notice(260, "Total skipped: %1$d bytes, %2$d records", run.skipped);
  if (!spec.conditions.empty())
    notice(261, "Total filtered: %1$d bytes, %2$d records", run.filtered);
  static const int numbers[] = {262, 265, 263, 264};
  static const char *texts[] = {
      "Total sorted: %1$d bytes, %2$d records", "Total merged: %1$d bytes, %2$d records",
      "Total copied: %1$d bytes, %2$d records", "Total checked: %1$d bytes, %2$d records"};
  notice(numbers[main], texts[main], run.processed);
  if (spec.u && main != kCheck)
    notice(266, "Total non-unqiue: %1$d bytes, %2$d records", run.removed);
  if (!spec.sums.empty())
    notice(267, "Total summed: %1$d bytes, %2$d records", run.removed);
  if (main != kCheck)
    notice(259, "Total output: %1$d bytes, %2$d records", run.output);
  releaseMessages(context);
  return 0;
}

} // namespace vlqn
