#include "engine.h"
#include "loser_tree.h"

#include <algorithm>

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
  for (size_t k = 0; k < runs.size(); ++k) {
    cursors.push_back(OpenReadMidFile(context, runs[k], block, static_cast<uint32_t>(k), &rc));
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
int tqzMergeMidRuns(SortContext &context, std::vector<MidRunEntry> &runs, OutputSink &sink) {
  traceEnter("tqzMergeMidRuns");
  while (runs.size() > kFinalFanIn) {
    int rc = mergeSmallestRuns(context, runs, std::min(kFanIn, runs.size() - kFinalFanIn + 1),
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
