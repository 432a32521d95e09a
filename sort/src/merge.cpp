#include "collation_ties.h"
#include "engine.h"
#include "loser_tree.h"
#include "work_records.h"
#include "workers.h"

#include "outfile.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <latch>
#include <locale.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace vlqn {

constexpr size_t kFanIn = kMergeFanIn;
constexpr size_t kFinalFanIn = kMaxWorkFiles;

int SingleMerge(SortContext &context, std::vector<std::unique_ptr<RunCursor>> &runs,
                OutputSink *sink, MidRunWriter *writer) {
  traceEnter("SingleMerge");
  SortSpecification &spec = context.spec;
  bool keep_previous = spec.u || spec.ustop || !spec.sums.empty();
  std::vector<uint8_t> save;
  for (auto &run : runs) {
    int rc = run->nextBlock();
    if (rc != 0) {
      traceReturn();
      return rc;
    }
  }
  LoserTree tree(runs);
  tree.BuildLosersTree();
  const uint8_t *previous = nullptr;
  int status = 0;
  if (sink != nullptr && !keep_previous && context.tie_key < 0) {
    // Each record goes straight to the output: no key of it is compared with another.
    uint64_t records = 0, bytes = 0;
    while (!tree.empty()) {
      RunCursor &run = *runs[static_cast<size_t>(tree.winner())];
      const uint8_t *record = run.current;
      int rc = sink->putRecord(record);
      if (rc != 0) {
        status = rc == 2 ? 0 : rc;
        break;
      }
      ++records;
      bytes += dataLength(record);
      run.current += recordSize(record);
      __builtin_prefetch(run.current + 256);
      if ((records & 63) == 0 && context.stopped()) {
        status = context.currentReturnCode();
        break;
      }
      if (run.current < run.end && LoserTree::winsAgain(record, run.current))
        continue;
      if (run.current >= run.end) {
        rc = run.nextBlock();
        if (rc != 0) {
          status = rc;
          break;
        }
        if (run.ended)
          tree.ReplaceLoserLeaf();
      }
      tree.ReplayLosersTree();
    }
    context.run.output.records += records;
    context.run.output.bytes += bytes;
    traceReturn();
    return status;
  }
  while (!tree.empty()) {
    RunCursor &run = *runs[static_cast<size_t>(tree.winner())];
    const uint8_t *record = run.current;
    int rc = sink != nullptr ? tqzRestoreRawRecord(context, record, previous, *sink)
                             : writer->put(record, previous);
    if (rc == 1) {
      context.run.stop_flag = true;
      break;
    }
    if (rc == 2) {
      traceReturn();
      return 0;
    }
    if (rc != 0) {
      traceReturn();
      return rc;
    }
    previous = keep_previous ? record : nullptr;
    run.current += recordSize(record);
    // Each run is read in order, too many at once for the processor to see it: ask for
    // this run's records a few lines ahead.
    __builtin_prefetch(run.current + 256);
    if (run.current < run.end && LoserTree::winsAgain(record, run.current)) {
      if (context.stopped()) {
        status = context.currentReturnCode();
        break;
      }
      continue;
    }
    if (run.current >= run.end) {
      if (keep_previous) {
        save.assign(record, record + 8 + keyLength(record));
        previous = save.data();
      }
      rc = run.nextBlock();
      if (rc != 0) {
        traceReturn();
        return rc;
      }
      if (run.ended)
        tree.ReplaceLoserLeaf();
    }
    if (context.stopped()) {
      status = context.currentReturnCode();
      break;
    }
    tree.ReplayLosersTree();
  }
  traceReturn();
  return status;
}

namespace {

// The bytes one read of a merge input brings: BUDGET less the output's two buffers, shared by
// the COUNT inputs; 1 MiB at most.
size_t mergeBlock(const SortContext &context, size_t count, uint64_t budget) {
  const SortWorkArea &work = context.work;
  uint64_t output = 2ull * work.Bout;
  uint64_t share = budget > output ? (budget - output) / std::max<size_t>(count, 1) : 0;
  // The records of a read are made whole again beside it, with their headers and places
  // (short lines) or keys made again from their data (a collating locale), about twice its
  // bytes: a read takes a third of its share, its records the rest.
  share /= 3;
  return static_cast<size_t>(std::min<uint64_t>(share, 1u << 20));
}

int openRuns(SortContext &context, std::vector<MidRunEntry> &runs,
             std::vector<std::unique_ptr<RunCursor>> &cursors, uint64_t budget) {
  size_t block = mergeBlock(context, runs.size(), budget);
  // A run's cursor holds two descriptors.
  reserveDescriptors(2 * runs.size());
  int rc = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    cursors.push_back(
        OpenReadMidFile(context, runs[k], block, static_cast<uint32_t>(k), &rc, true));
    if (rc != 0)
      break;
  }
  return rc;
}

} // namespace

int mergeSmallestRuns(SortContext &context, std::vector<MidRunEntry> &runs, size_t count,
                      uint64_t budget) {
  // Runs follow the input's order and records that tie on their keys are told apart by the
  // place of their run: the runs merged are neighbours, the fewest bytes of any COUNT
  // neighbours, and the merged run takes their place.
  size_t first = 0;
  uint64_t window = 0, best = UINT64_MAX;
  for (size_t k = 0; k < runs.size(); ++k) {
    window += runs[k].bytes;
    if (k >= count)
      window -= runs[k - count].bytes;
    if (k + 1 >= count && window < best) {
      best = window;
      first = k + 1 - count;
    }
  }
  auto from = runs.begin() + static_cast<long>(first);
  std::vector<MidRunEntry> group(std::make_move_iterator(from),
                                 std::make_move_iterator(from + static_cast<long>(count)));
  runs.erase(from, from + static_cast<long>(count));
  std::vector<std::unique_ptr<RunCursor>> cursors;
  int rc = openRuns(context, group, cursors, budget);
  MidRunWriter writer(context);
  uint64_t bound = 0;
  for (const auto &run : group)
    bound += run.bytes;
  if (rc == 0)
    rc = writer.open(bound);
  if (rc == 0)
    rc = SingleMerge(context, cursors, nullptr, &writer);
  std::vector<MidRunEntry> merged;
  if (rc == 0)
    rc = writer.finish(merged);
  if (rc == 0)
    runs.insert(runs.begin() + static_cast<long>(first), std::move(merged.front()));
  cursors.clear();
  int freed = FreeMidRuns(context, group);
  return rc != 0 ? rc : freed;
}

// The final merge reads every run there may be at once: a sort's runs go through one
// merge, and the work folder never holds a run beside a merge pass's copy of it. Only more
// runs than that (from the merge main function) take intermediate merges of the smallest
// runs, as many as it takes to leave kFinalFanIn for the final merge.
namespace {

// The merge of a group of runs on a thread of its own, read as one run: its records are
// copied into blocks, two used in turn, each handed out until the next block is asked for.
class GroupStream : public RunCursor {
public:
  GroupStream(SortContext &context, std::vector<std::unique_ptr<RunCursor>> runs, size_t block)
      : context_(context), runs_(std::move(runs)), block_(block),
        locale_(uselocale(static_cast<locale_t>(nullptr))) {}
  ~GroupStream() override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      closing_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  int start() {
    return worker_.fork(context_, 0, [this] { main(); });
  }
  int nextBlock() override {
    std::unique_lock<std::mutex> hold(lock_);
    if (holding_ >= 0) {
      free_[holding_] = true;
      holding_ = -1;
      // The merging thread waits for a free buffer only once the one it filled is taken:
      // woken here, it would find that one not taken yet, unless it is (below).
      if (filled_ < 0)
        changed_.notify_all();
    }
    changed_.wait(hold, [&] { return filled_ >= 0 || done_; });
    if (filled_ < 0) {
      // An exception that ended the group's merge ends the merge that reads it.
      failure_.rethrow();
      ended = true;
      current = end = nullptr;
      return status_;
    }
    holding_ = filled_;
    filled_ = -1;
    current = buffers_[holding_].data();
    end = current + fills_[holding_];
    // Woken after the lock is let go, the merging thread does not wait for it once more.
    hold.unlock();
    changed_.notify_all();
    return 0;
  }

private:
  void main() {
    uselocale(locale_);
    int rc = 255;
    failure_.run([&] { rc = merge(); });
    std::lock_guard<std::mutex> hold(lock_);
    status_ = rc;
    done_ = true;
    changed_.notify_all();
  }
  int merge() {
    for (auto &run : runs_) {
      int rc = run->nextBlock();
      if (rc != 0)
        return rc;
    }
    LoserTree tree(runs_);
    tree.BuildLosersTree();
    while (!tree.empty()) {
      int index;
      {
        // A free buffer, once the one filled before has been taken.
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return closing_ || (filled_ < 0 && (free_[0] || free_[1])); });
        if (closing_)
          return 0;
        index = free_[0] ? 0 : 1;
        free_[index] = false;
      }
      std::vector<uint8_t> &buffer = buffers_[index];
      size_t fill = 0;
      while (!tree.empty() && fill < block_) {
        RunCursor &run = *runs_[static_cast<size_t>(tree.winner())];
        size_t size = recordSize(run.current);
        if (buffer.size() < fill + size)
          buffer.resize(std::max(block_, fill + size) + block_ / 8);
        copyShort(buffer.data() + fill, run.current, size);
        fill += size;
        const uint8_t *last = run.current;
        run.current += size;
        __builtin_prefetch(run.current + 256);
        if (run.current < run.end && LoserTree::winsAgain(last, run.current))
          continue;
        if (run.current >= run.end) {
          int rc = run.nextBlock();
          if (rc != 0)
            return rc;
          if (run.ended)
            tree.ReplaceLoserLeaf();
        }
        tree.ReplayLosersTree();
      }
      {
        std::lock_guard<std::mutex> hold(lock_);
        fills_[index] = fill;
        filled_ = index;
      }
      changed_.notify_all();
    }
    return 0;
  }

  // The cursor's fields above are written by the thread that reads the stream at every
  // record; what the merging thread reads at every record lies on other cache lines.
  alignas(64) SortContext &context_;
  std::vector<std::unique_ptr<RunCursor>> runs_;
  size_t block_;
  locale_t locale_; // the sort's: keys made again from data depend on it
  Worker worker_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<uint8_t> buffers_[2];
  size_t fills_[2] = {0, 0};
  bool free_[2] = {true, true};
  int filled_ = -1;  // the buffer filled and not taken yet
  int holding_ = -1; // the buffer handed out
  bool done_ = false, closing_ = false;
  int status_ = 0;
  TaskFailure failure_;
};

constexpr uint64_t kSmallestGroupBlock = 256 * 1024, kLargestGroupBlock = 2 << 20;

// Threads that merge groups of the runs beside the final merge: reading the runs, making
// their records whole (and keys again from data) and most of the games of the merge.
size_t groupThreads(const SortContext &context, size_t runs) {
  return runs < 16 ? 1 : std::max<size_t>(1, std::min(helperThreads(context), runs / 8));
}

// The final merge split by keys: each part takes the records of one range of keys from every
// run and writes their lines at its own place of the output, merged side by side with the
// others. The places are known before any record is merged, from the marks of the runs (the
// output before each record they mark); where a part's range starts in a run is found from
// the marks' keys and one read.

// The parts of the final merge of RUNS: 1 for a merge that goes as one.
size_t mergeParts(const SortContext &context, const std::vector<MidRunEntry> &runs) {
  const SortSpecification &spec = context.spec;
  if (!context.work.helper_threads || spec.main_function != kSort || spec.u || spec.ustop ||
      !spec.sums.empty() || context.tie_key >= 0 || runs.size() < 16 || runs.size() > kFinalFanIn)
    return 1;
  uint64_t bytes = 0;
  for (const MidRunEntry &run : runs) {
    if (run.bytes != 0 && (run.marks.empty() || run.marks.front().offset != 0))
      return 1;
    bytes += run.bytes;
  }
  // A part is worth its threads only with a few times the memory to merge. Each part reads
  // every run, a block at a time: past some thousand blocks read at once, their calls and
  // their memory cost more than the parts save.
  constexpr size_t kMostReads = 1024;
  const size_t threads = helperThreads(context);
  if (threads < 2)
    return 1;
  const uint64_t most =
      std::min<uint64_t>(bytes / (2ull * context.work.T2), kMostReads / runs.size());
  return static_cast<size_t>(std::min<uint64_t>(std::max<size_t>(threads - 1, 2), most));
}

// PARTS - 1 bounds between the parts, each a mark's key. The output of a run below a key is
// reckoned as that before its last mark below the key and half of the span from that mark to
// the next: a mark weighs half the span before it and half its own.
std::vector<std::vector<uint8_t>> chooseBounds(const std::vector<MidRunEntry> &runs, size_t parts) {
  std::vector<uint8_t> keys, room;
  struct Weighed {
    size_t key;
    uint64_t output;
  };
  std::vector<Weighed> marks;
  uint64_t total = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    const MidRunEntry &run = runs[r];
    uint64_t before = 0; // the span before the mark
    for (size_t m = 0; m < run.marks.size(); ++m) {
      const uint8_t *key = markKey(run, m, static_cast<uint32_t>(r), room);
      uint64_t next = m + 1 < run.marks.size() ? run.marks[m + 1].output : run.output;
      uint64_t span = next - run.marks[m].output;
      marks.push_back({keys.size(), (before + span) / 2});
      keys.insert(keys.end(), key, key + 8 + keyLength(key));
      total += (before + span) / 2;
      before = span;
    }
  }
  std::sort(marks.begin(), marks.end(), [&](const Weighed &a, const Weighed &b) {
    return compareKeys(keys.data() + a.key, keys.data() + b.key) < 0;
  });
  std::vector<std::vector<uint8_t>> bounds;
  uint64_t below = 0;
  for (const Weighed &mark : marks) {
    below += mark.output;
    while (bounds.size() + 1 < parts && below > total / parts * (bounds.size() + 1)) {
      const uint8_t *key = keys.data() + mark.key;
      bounds.emplace_back(key, key + 8 + keyLength(key));
    }
  }
  // Parts past the last mark are left empty: their bound is the highest key there is.
  while (bounds.size() + 1 < parts)
    bounds.push_back(bounds.empty() ? std::vector<uint8_t>(8, 0) : bounds.back());
  return bounds;
}

// The work files read at offsets, a descriptor each, which the parts share.
struct RangeFiles {
  std::vector<int> fds;
  ~RangeFiles() {
    for (int fd : fds)
      if (fd >= 0)
        ::close(fd);
  }
};

// Merges RUNS into WRITER's blocks; *RECORDS and *BYTES: what went out. Stops early, with 0,
// once FAILED is set.
int mergeInto(SortContext &context, std::vector<std::unique_ptr<RunCursor>> &runs,
              OutputWriterThread &writer, const std::atomic<bool> &failed, uint64_t *records,
              uint64_t *bytes) {
  *records = *bytes = 0;
  for (auto &run : runs) {
    int rc = run->nextBlock();
    if (rc != 0)
      return rc;
  }
  LoserTree tree(runs);
  tree.BuildLosersTree();
  std::vector<uint8_t> *buffer = &writer.current();
  size_t used = 0;
  uint64_t count = 0, total = 0;
  int status = 0;
  while (!tree.empty()) {
    RunCursor &run = *runs[static_cast<size_t>(tree.winner())];
    const uint8_t *record = run.current;
    size_t length = dataLength(record);
    // A line made from its key takes three bytes more room than its length.
    if (buffer->size() - used < length + 3) {
      if (used > 0) {
        status = writer.submit(used);
        total += used;
        used = 0;
        if (status != 0)
          break;
        buffer = &writer.current();
      }
      if (buffer->size() < length + 3)
        buffer->resize(length + 3);
    }
    if (lineInKeyOnly(record))
      lineFromKey(record, buffer->data() + used);
    else
      std::memcpy(buffer->data() + used, recordData(record), length);
    used += length;
    ++count;
    run.current += recordSize(record);
    __builtin_prefetch(run.current + 256);
    if ((count & 63) == 0 && (context.stopped() || failed.load(std::memory_order_relaxed))) {
      status = context.stopped() ? context.currentReturnCode() : 0;
      used = 0;
      break;
    }
    if (run.current < run.end && LoserTree::winsAgain(record, run.current))
      continue;
    if (run.current >= run.end) {
      status = run.nextBlock();
      if (status != 0)
        break;
      if (run.ended)
        tree.ReplaceLoserLeaf();
    }
    tree.ReplayLosersTree();
  }
  if (status == 0 && used > 0) {
    status = writer.submit(used);
    total += used;
  }
  *records = count;
  *bytes = total;
  return status;
}

struct MergePlan {
  size_t parts = 1, groups = 2;
  size_t block = 0, group_block = 0, out_block = 0;
  std::vector<std::vector<uint8_t>> bounds;
  std::vector<RunMark> cuts; // where part P starts in run R: R * (parts + 1) + P
  std::mutex output_turn;    // held by each write of the output
  // Run R's place of part P's start and the output before it.
  RunMark &cut(size_t r, size_t p) { return cuts[r * (parts + 1) + p]; }
  // The output before part P's first record.
  uint64_t start(size_t p) {
    uint64_t output = 0;
    for (size_t r = 0; r * (parts + 1) < cuts.size(); ++r)
      output += cut(r, p).output;
    return output;
  }
};

// Part P's start in every run (P > 0).
int findCuts(SortContext &context, const std::vector<MidRunEntry> &runs, const RangeFiles &files,
             MergePlan &plan, size_t p) {
  for (size_t r = 0; r < runs.size(); ++r) {
    RunMark &cut = plan.cut(r, p);
    cut = {0, 0, 0};
    if (runs[r].bytes == 0)
      continue;
    int rc = findRunCut(context, runs[r], files.fds[r], static_cast<uint32_t>(r),
                        plan.bounds[p - 1].data(), &cut);
    if (rc != 0)
      return rc;
  }
  return 0;
}

// Part P of PLAN: its ranges of every run, merged in groups on threads of their own, into FILE
// at its place.
int mergePart(SortContext &context, const std::vector<MidRunEntry> &runs, const RangeFiles &files,
              MergePlan &plan, size_t p, orx::OutputFile &file, std::atomic<bool> &failed,
              uint64_t *records) {
  const uint64_t start = plan.start(p), end = plan.start(p + 1);
  std::vector<std::unique_ptr<RunCursor>> cursors;
  for (size_t r = 0; r < runs.size(); ++r) {
    const RunMark &from = plan.cut(r, p), &to = plan.cut(r, p + 1);
    if (to.offset < from.offset)
      return internalError(1030);
    if (to.offset > from.offset)
      cursors.push_back(OpenReadMidRange(context, runs[r], files.fds[r], from.offset, to.offset,
                                         plan.block, static_cast<uint32_t>(r), true));
  }
  int rc = 0;
  if (plan.groups > 1 && cursors.size() >= 2 * plan.groups) {
    // As the final merge's groups (tqzMergeMidRuns), dealt in turn.
    std::vector<std::unique_ptr<RunCursor>> streams;
    for (size_t g = 0; g < plan.groups && rc == 0; ++g) {
      std::vector<std::unique_ptr<RunCursor>> group;
      for (size_t k = g; k < cursors.size(); k += plan.groups)
        group.push_back(std::move(cursors[k]));
      auto stream = std::make_unique<GroupStream>(context, std::move(group), plan.group_block);
      rc = stream->start();
      streams.push_back(std::move(stream));
    }
    cursors.swap(streams);
  }
  uint64_t bytes = 0;
  OutputWriterThread writer(context);
  if (rc == 0)
    rc = writer.startAt(&file, plan.out_block, start, &plan.output_turn);
  if (rc == 0)
    rc = mergeInto(context, cursors, writer, failed, records, &bytes);
  int stopped = writer.stop();
  if (rc == 0)
    rc = stopped;
  cursors.clear();
  // A part writes the bytes its marks told, no more and no fewer: anything else would leave
  // a gap in the output or write over the next part's lines.
  if (rc == 0 && !failed && bytes != end - start)
    rc = internalError(1030);
  return rc;
}

int mergeByKeyRanges(SortContext &context, std::vector<MidRunEntry> &runs, size_t parts,
                     orx::OutputFile &file, OutputSink &sink) {
  traceEnter("MergeByKeyRanges");
  MergePlan plan;
  plan.parts = parts;
  RangeFiles files;
  files.fds.assign(runs.size(), -1);
  reserveDescriptors(runs.size());
  for (size_t r = 0; r < runs.size(); ++r) {
    uint32_t code = 0;
    if (runs[r].bytes != 0 && (files.fds[r] = openForRanges(runs[r].file, &code)) < 0) {
      issueMessage(58, "Cannot open temporary file <%1$s>, rc=%2$d", 2, runs[r].file,
                   static_cast<long long>(code));
      traceReturn();
      return 58;
    }
  }
  plan.bounds = chooseBounds(runs, parts);
  plan.cuts.resize(runs.size() * (parts + 1));
  for (size_t r = 0; r < runs.size(); ++r) {
    plan.cut(r, 0) = {0, 0, 0};
    plan.cut(r, parts) = {runs[r].bytes, runs[r].output, 0};
  }
  // Memory: the groups' blocks and the parts' output blocks, the rest the runs' reads. Smaller
  // group blocks than the final merge's in one: there are more groups, and a part that waits
  // for one still has the others' work beside it.
  uint64_t budget = context.work.T2;
  plan.group_block = static_cast<size_t>(std::clamp<uint64_t>(
      budget / (8 * parts * plan.groups), kSmallestGroupBlock, kLargestGroupBlock));
  plan.out_block = std::max<size_t>(context.work.Bout / parts, 65536);
  const uint64_t taken =
      2ull * parts * plan.groups * plan.group_block + 2ull * parts * plan.out_block;
  budget = budget > taken ? budget - taken : 0;
  // mergeBlock leaves room for the output's blocks, which the parts' have taken already.
  plan.block = mergeBlock(context, runs.size() * parts, budget + 2ull * context.work.Bout);
  // Each part but the first finds where it starts in every run; once all have, they merge.
  std::atomic<bool> failed{false};
  std::latch found(static_cast<std::ptrdiff_t>(parts));
  std::vector<uint64_t> records(parts, 0);
  std::vector<int> status(parts, 0);
  TaskFailure failures;
  auto part = [&](size_t p) {
    int rc = 255;
    if (!failures.run([&] { rc = p == 0 ? 0 : findCuts(context, runs, files, plan, p); }) ||
        rc != 0)
      failed = true;
    found.arrive_and_wait();
    if (rc == 0 && !failed && !failures.run([&] {
          rc = mergePart(context, runs, files, plan, p, file, failed, &records[p]);
        }))
      rc = 255;
    if (rc != 0)
      failed = true;
    status[p] = rc;
  };
  std::vector<std::unique_ptr<Worker>> workers;
  int rc = 0;
  size_t started = 1;
  for (size_t p = 1; p < parts && rc == 0; ++p) {
    workers.push_back(std::make_unique<Worker>());
    rc = workers.back()->fork(context, 0, [&part, p] { part(p); });
    if (rc == 0)
      ++started;
  }
  if (rc != 0) {
    failed = true;
    found.count_down(static_cast<std::ptrdiff_t>(parts - started));
  }
  part(0);
  for (auto &worker : workers)
    worker->join();
  failures.rethrow();
  for (int code : status)
    if (rc == 0 && code != 0)
      rc = code;
  uint64_t count = 0;
  for (uint64_t part_records : records)
    count += part_records;
  if (rc == 0)
    rc = sink.wroteAtOffsets(count, plan.start(parts));
  traceReturn();
  return rc;
}

} // namespace

int tqzMergeMidRuns(SortContext &context, std::vector<MidRunEntry> &runs, OutputSink &sink) {
  traceEnter("tqzMergeMidRuns");
  if (size_t parts = mergeParts(context, runs); parts > 1) {
    if (orx::OutputFile *file = sink.fileAtOffsets(); file != nullptr) {
      int rc = mergeByKeyRanges(context, runs, parts, *file, sink);
      traceReturn();
      return rc;
    }
  }
  while (runs.size() > kFinalFanIn) {
    int rc = mergeSmallestRuns(context, runs, std::min(kFanIn, runs.size() - kFinalFanIn + 1),
                               context.work.T2);
    if (rc != 0) {
      traceReturn();
      return rc;
    }
  }
  std::vector<std::unique_ptr<RunCursor>> cursors;
  size_t groups = context.work.helper_threads ? groupThreads(context, runs.size()) : 1;
  uint64_t budget = context.work.T2;
  // A tie group's records, its distinct values and the reads of its work files at the output.
  if (context.tie_key >= 0)
    budget -= 2 * tieGroupBound(context) + tieRanksBound(tieGroupBound(context));
  // The groups' blocks take up to half of what is left: each block handed over costs a
  // wake-up, and on a busy machine the final merge waits for each of them.
  const size_t group_block = static_cast<size_t>(
      std::clamp<uint64_t>(budget / (4 * groups), kSmallestGroupBlock, kLargestGroupBlock));
  if (groups > 1)
    budget = budget > 2 * groups * group_block ? budget - 2 * groups * group_block : 0;
  int rc = openRuns(context, runs, cursors, budget);
  if (rc == 0 && groups > 1) {
    // Records that tie on the rest of their keys come out run after run (their places among
    // all runs tell them apart): the runs are dealt to the groups in turn, so that while one
    // group's run goes out, the next runs' groups fill their blocks.
    std::vector<std::unique_ptr<RunCursor>> streams;
    for (size_t g = 0; g < groups && rc == 0; ++g) {
      std::vector<std::unique_ptr<RunCursor>> group;
      for (size_t k = g; k < cursors.size(); k += groups)
        group.push_back(std::move(cursors[k]));
      auto stream = std::make_unique<GroupStream>(context, std::move(group), group_block);
      rc = stream->start();
      streams.push_back(std::move(stream));
    }
    cursors.swap(streams);
  }
  if (rc == 0)
    rc = SingleMerge(context, cursors, &sink, nullptr);
  cursors.clear();
  traceReturn();
  return rc;
}

} // namespace vlqn
