#include "engine.h"
#include "loser_tree.h"

#include <algorithm>

namespace vlqn {

constexpr size_t kFanIn = kMergeFanIn;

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
  return static_cast<size_t>(std::min<uint64_t>(share, 1u << 20));
}

int openRuns(SortContext &context, std::vector<MidRunEntry> &runs,
             std::vector<std::unique_ptr<RunCursor>> &cursors, uint64_t budget) {
  size_t block = mergeBlock(context, runs.size(), budget);
  int rc = 0;
  for (auto &run : runs) {
    cursors.push_back(OpenReadMidFile(context, run, block, &rc));
    if (rc != 0)
      break;
  }
  return rc;
}

} // namespace

int mergeSmallestRuns(SortContext &context, std::vector<MidRunEntry> &runs, size_t count,
                      uint64_t budget) {
  std::stable_sort(runs.begin(), runs.end(),
                   [](const MidRunEntry &a, const MidRunEntry &b) { return a.bytes < b.bytes; });
  std::vector<MidRunEntry> group(std::make_move_iterator(runs.begin()),
                                 std::make_move_iterator(runs.begin() + static_cast<long>(count)));
  runs.erase(runs.begin(), runs.begin() + static_cast<long>(count));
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
  if (rc == 0)
    rc = writer.finish(runs);
  cursors.clear();
  int freed = FreeMidRuns(context, group);
  return rc != 0 ? rc : freed;
}

// An intermediate merge takes the smallest runs, and only as many as it takes to leave at
// most kFanIn runs for the final merge: N runs take ceil(log256 N) passes, and the data of
// the runs left alone go through the final merge only.
int tqzMergeMidRuns(SortContext &context, std::vector<MidRunEntry> &runs, OutputSink &sink) {
  traceEnter("tqzMergeMidRuns");
  while (runs.size() > kFanIn) {
    int rc = mergeSmallestRuns(context, runs, std::min(kFanIn, runs.size() - kFanIn + 1),
                               context.work.T2);
    if (rc != 0) {
      traceReturn();
      return rc;
    }
  }
  std::vector<std::unique_ptr<RunCursor>> cursors;
  int rc = openRuns(context, runs, cursors, context.work.T2);
  if (rc == 0)
    rc = SingleMerge(context, cursors, &sink, nullptr);
  cursors.clear();
  traceReturn();
  return rc;
}

} // namespace vlqn
