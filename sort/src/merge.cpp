#include "engine.h"
#include "loser_tree.h"

namespace vlqn {

constexpr size_t kFanIn = 256;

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

int tqzMergeMidRuns(SortContext &context, std::vector<MidRunEntry> &runs, OutputSink &sink) {
  traceEnter("tqzMergeMidRuns");
  while (runs.size() > kFanIn) {
    std::vector<MidRunEntry> next;
    for (size_t first = 0; first < runs.size(); first += kFanIn) {
      size_t count = std::min(kFanIn, runs.size() - first);
      std::vector<MidRunEntry> group(
          std::make_move_iterator(runs.begin() + static_cast<long>(first)),
          std::make_move_iterator(runs.begin() + static_cast<long>(first + count)));
      std::vector<std::unique_ptr<RunCursor>> cursors;
      int rc = 0;
      for (auto &run : group) {
        cursors.push_back(OpenReadMidFile(context, run, &rc));
        if (rc != 0)
          break;
      }
      MidRunWriter writer(context);
      uint64_t bound = 0;
      for (const auto &run : group)
        bound += run.bytes;
      if (rc == 0)
        rc = writer.open(bound);
      if (rc == 0)
        rc = SingleMerge(context, cursors, nullptr, &writer);
      if (rc == 0)
        rc = writer.finish(next);
      cursors.clear();
      int freed = FreeMidRuns(context, group);
      if (rc == 0)
        rc = freed;
      if (rc != 0) {
        for (size_t later = first + count; later < runs.size(); ++later)
          next.push_back(std::move(runs[later]));
        runs = std::move(next);
        traceReturn();
        return rc;
      }
    }
    runs = std::move(next);
  }
  std::vector<std::unique_ptr<RunCursor>> cursors;
  int rc = 0;
  for (auto &run : runs) {
    cursors.push_back(OpenReadMidFile(context, run, &rc));
    if (rc != 0)
      break;
  }
  if (rc == 0)
    rc = SingleMerge(context, cursors, &sink, nullptr);
  cursors.clear();
  traceReturn();
  return rc;
}

} // namespace vlqn
