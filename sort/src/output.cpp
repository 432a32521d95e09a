/*
 * Carries records in their final order to a file, standard output, the caller's buffers or an
 * output exit that may change or drop them. tqzRestoreRawRecord works out whether a record shares
 * its key with the one before, and restoreRecord then drops it, sums it or puts it to the sink.
 * The sink gathers bytes in a buffer, its own or the writer thread's, and flushes it when full.
 * open comes before the first record; flushKeptRecord must run after the last one and before
 * finish, as a summed record or a tie group may still be held. From the sink, 2 means that the
 * exit ended the output, which is not a failure.
 */
#include "collation_ties.h"
#include "engine.h"
#include "work_records.h"
#include "workers.h"

#include "outfile.hpp"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace vlqn {

OutputSink::OutputSink(SortContext &context) : context_(context), handle_(invalidHandle()) {}

OutputSink::~OutputSink() {
  writer_.reset(); // stopped before the file it writes goes
  file_.reset();   // an output not finished is dropped: what its name held stays
}

int OutputSink::open() {
  SortSpecification &spec = context_.spec;
  used_ = 0;
  // While this is set, put shows each record to the exit first; VLQN_UE_LEAVE clears it.
  exit_active_ = spec.output_exit != nullptr;
  switch (spec.output.kind) {
  case 3: {
    // A regular file is written beside the output and put in its place at the end, so that an
    // output that names an input, or a failing run, loses nothing; a device or FIFO is written
    // in place.
    file_ = std::make_unique<orx::OutputFile>();
    const int error = file_->open(spec.output.name, [this] { return context_.stopped(); });
    // EINTR counts as a stop only if the context is stopped too; otherwise it is reported below
    // like any other error.
    if (error == EINTR && context_.stopped()) {
      file_.reset();
      return context_.currentReturnCode(); // stopped while the FIFO's reader was awaited
    }
    if (error != 0) {
      file_.reset();
      const uint32_t code = outputErrorCode(error);
      if (spec.callback != nullptr) {
        VlqnEventBlock block{static_cast<intptr_t>(code),
                             reinterpret_cast<intptr_t>(spec.output.name.c_str()), 0, 1,
                             spec.user_word};
        spec.callback(&block);
      }
      issueMessage(57, "Cannot open output file <%1$s>, rc=%2$d", 2, spec.output.name, code);
      return 57;
    }
    return startWriter();
  }
  case 2:
    handle_ = standardHandle(1);
    return startWriter();
  case 1:
    // The list ends at the first entry with a null address. The counts are cleared because deliver
    // appends at bytes_used.
    target_ = spec.caller_targets;
    for (VlqnBufferEntry *t = target_; t != nullptr && t->address != nullptr; ++t)
      t->bytes_used = 0;
    return 0;
  default:
    return 0;
  }
}

// File output goes through the output writer thread, two buffers in turn.
int OutputSink::startWriter() {
  // Without the writer thread, deliver makes its own buffer_ when the first bytes come.
  if (!context_.spec.output_writer)
    return 0;
  writer_ = std::make_unique<OutputWriterThread>(context_);
  int rc = writer_->start(handle_, file_.get(), std::max<size_t>(context_.work.Bout, 4096));
  refreshWindow();
  return rc;
}

// The window is open only while bytes may go to the writer's buffer without passing the exit. The
// two buffers take turns, so it must be set again after each submit.
void OutputSink::refreshWindow() {
  bool open = writer_ && !ended_ && !exit_active_;
  window_ = open ? writer_->current().data() : nullptr;
  window_size_ = open ? writer_->current().size() : 0;
}

// Gives out the file only if nothing is waiting in the buffer, no exit has to see the records and
// no end mark is to be added; otherwise null, and records go through put. The writer thread is
// stopped first, so that it and the caller never write at the same time. Later puts then use
// buffer_.
orx::OutputFile *OutputSink::fileAtOffsets() {
  if (context_.spec.output.kind != 3 || !file_ || file_->direct() || exit_active_ || ended_ ||
      used_ != 0 || context_.run.eof_mark_seen)
    return nullptr;
  if (writer_) {
    if (writer_->stop() != 0)
      return nullptr;
    writer_.reset();
    refreshWindow();
  }
  return file_.get();
}

int OutputSink::wroteAtOffsets(uint64_t records, uint64_t bytes) {
  // These records did not pass restoreRecord, which does the counting otherwise.
  context_.run.output.records += records;
  context_.run.output.bytes += bytes;
  // What may still be put goes after those bytes.
  if (::lseek(file_->fd(), static_cast<off_t>(bytes), SEEK_SET) >= 0)
    return 0;
  issueMessage(255, "System call %1$s failed with return code %2$d", 2, "SetFilePointer",
               static_cast<long long>(outputErrorCode(errno)));
  return 255;
}

int OutputSink::deliver(const uint8_t *data, size_t length) {
  SortSpecification &spec = context_.spec;
  if (spec.output.kind == 1) {
    // Records are not split over target buffers.
    while (target_ != nullptr && target_->address != nullptr) {
      // With a length of 100 and 90 bytes used, a record of 20 finds room for 10 and moves on to
      // the next buffer. target_ never steps back, so those 10 bytes stay unused even if a shorter
      // record follows.
      size_t room = static_cast<size_t>(target_->length - target_->bytes_used);
      if (length <= room) {
        std::memcpy(static_cast<char *>(target_->address) + target_->bytes_used, data, length);
        target_->bytes_used += static_cast<int32_t>(length);
        return 0;
      }
      ++target_;
    }
    issueMessage(39, "Insufficient space in target buffers");
    return 39;
  }
  if (spec.output.kind == 2 || spec.output.kind == 3) {
    while (length > 0) {
      if (!writer_ && buffer_.empty())
        buffer_.resize(std::max<size_t>(context_.work.Bout, 4096));
      uint8_t *buffer = writer_ ? writer_->current().data() : buffer_.data();
      const size_t size = writer_ ? writer_->current().size() : buffer_.size();
      // A full buffer is flushed only when more bytes arrive. The loop then starts over to fetch
      // buffer and size again, since the writer may have changed buffers. With a size of 4096 and
      // 4000 used, 200 bytes go in as 96, a flush, then 104.
      if (used_ == size) {
        int rc = flush();
        if (rc != 0)
          return rc;
        continue;
      }
      size_t part = std::min(length, size - used_);
      std::memcpy(buffer + used_, data, part);
      used_ += part;
      data += part;
      length -= part;
    }
    return 0;
  }
  // There is no destination here, so only the exit took records; once it has left, further bytes
  // have nowhere to go and the run fails.
  if (length > 0 && !exit_active_) {
    issueMessage(47, "Invalid bytes used value returned from output exit");
    return 47;
  }
  return 0;
}

int OutputSink::flush() {
  if (used_ == 0)
    return 0;
  uint32_t code = 0;
  int rc = writer_ ? writer_->submit(used_)
           : file_ ? writeOutput(*file_, buffer_.data(), used_, &code)
                   : writeFile(handle_, buffer_.data(), used_, &code);
  // The buffer counts as empty even after a failure, so the same bytes are not written twice.
  used_ = 0;
  refreshWindow();
  // The code in the block stays 0 when the writer thread is used, as submit is not given a place
  // to store it.
  if (rc != 0 && context_.spec.callback != nullptr) {
    VlqnEventBlock block{static_cast<intptr_t>(code),
                         reinterpret_cast<intptr_t>(context_.spec.output.name.c_str()), 0, 5,
                         context_.spec.user_word};
    context_.spec.callback(&block);
  }
  return rc;
}

// Builds the line straight in the writer's buffer and so saves a copy; without a writer, with an
// active exit or with too little room it goes through put, which can split the line over two
// buffers.
int OutputSink::putLine(const uint8_t *record) {
  size_t length = dataLength(record);
  if (writer_ && !ended_ && !exit_active_) {
    std::vector<uint8_t> &buffer = writer_->current();
    // Three bytes past the line must be free too: with 96 bytes left, a line of 93 is built in
    // place and one of 94 goes through put.
    if (buffer.size() - used_ >= length + 3) {
      lineFromKey(record, buffer.data() + used_);
      used_ += length;
      return 0;
    }
  }
  return put(recordBytes(record, line_), length);
}

int OutputSink::put(const uint8_t *data, size_t length) {
  if (ended_)
    return 2;
  SortSpecification &spec = context_.spec;
  if (!exit_active_)
    return deliver(data, length);
  // The exit sees each record by itself; what it returns goes on to the output.
  std::vector<uint8_t> from(data, data + length);
  std::vector<uint8_t> to(std::max<size_t>(context_.work.Bout, length + 2) + 4096);
  size_t offset = 0;
  // The exit is called again while part of the record is left and it still takes or returns
  // something. OFFSET marks what it has taken so far.
  for (;;) {
    VlqnExitDescriptor from_sort{reinterpret_cast<char *>(from.data() + offset),
                                 static_cast<int32_t>(from.size() - offset), 0};
    VlqnExitDescriptor to_sort{reinterpret_cast<char *>(to.data()), static_cast<int32_t>(to.size()),
                               0};
    // The exit can change the descriptor, so the length offered is kept aside to check its
    // bytes_used against.
    int32_t given = from_sort.length;
    int32_t code = spec.output_exit(&to_sort, &from_sort);
    if (code == VLQN_UE_ERR) {
      issueMessage(44, "UE_ERR returned from output exit");
      return 44;
    }
    if (from_sort.bytes_used < 0 || from_sort.bytes_used > given || to_sort.bytes_used < 0 ||
        to_sort.bytes_used > static_cast<int32_t>(to.size())) {
      issueMessage(47, "Invalid bytes used value returned from output exit");
      return 47;
    }
    // Delivered before the code is looked at, so bytes returned along with VLQN_UE_END or
    // VLQN_UE_LEAVE still reach the output.
    if (to_sort.bytes_used > 0) {
      int rc = deliver(to.data(), static_cast<size_t>(to_sort.bytes_used));
      if (rc != 0)
        return rc;
    }
    offset += static_cast<size_t>(from_sort.bytes_used);
    if (code == VLQN_UE_END) {
      ended_ = true;
      return 2;
    }
    if (code == VLQN_UE_LEAVE) {
      // The rest of this record goes out unchanged, and later records skip the exit.
      exit_active_ = false;
      if (offset < from.size())
        return deliver(from.data() + offset, from.size() - offset);
      return 0;
    }
    if (offset >= from.size() && to_sort.bytes_used == 0)
      return 0;
    if (offset >= from.size() && given == 0)
      return 0;
    if (offset >= from.size())
      return 0;
    if (from_sort.bytes_used == 0 && to_sort.bytes_used == 0)
      return 0; // the exit keeps the rest; it gets no further call for it
  }
}

// RETURN_CODE is the result of the sort so far. After a failure the exit and the end mark are
// skipped, but the buffer is still flushed and the writer stopped; the new file replaces the old
// output only if the final code is 0 or 1.
int OutputSink::finish(int return_code) {
  SortSpecification &spec = context_.spec;
  int rc = 0;
  // At the end the exit may still hand records back.
  if (return_code == 0 && exit_active_ && !ended_) {
    // The exit ends this by returning no bytes or a code other than VLQN_UE_OK; the guard bounds
    // an exit that does neither.
    for (int guard = 0; guard < 1000000; ++guard) {
      std::vector<uint8_t> to(std::max<size_t>(context_.work.Bout, 4096));
      VlqnExitDescriptor from_sort{nullptr, 0, 0};
      VlqnExitDescriptor to_sort{reinterpret_cast<char *>(to.data()),
                                 static_cast<int32_t>(to.size()), 0};
      int32_t code = spec.output_exit(&to_sort, &from_sort);
      if (code == VLQN_UE_ERR) {
        issueMessage(44, "UE_ERR returned from output exit");
        rc = 44;
        break;
      }
      if (to_sort.bytes_used < 0 || to_sort.bytes_used > static_cast<int32_t>(to.size())) {
        issueMessage(47, "Invalid bytes used value returned from output exit");
        rc = 47;
        break;
      }
      if (to_sort.bytes_used > 0) {
        rc = deliver(to.data(), static_cast<size_t>(to_sort.bytes_used));
        if (rc != 0)
          break;
      }
      if (code != VLQN_UE_OK || to_sort.bytes_used == 0)
        break;
    }
  }
  // The mark has to be the last byte, so it follows whatever the exit handed back and precedes the
  // flush.
  if (return_code == 0 && rc == 0 && spec.output.kind == 3 && context_.run.eof_mark_seen) {
    const uint8_t mark = 0x1A;
    rc = deliver(&mark, 1);
  }
  if (rc == 0 && (spec.output.kind == 2 || spec.output.kind == 3))
    rc = flush();
  window_ = nullptr;
  // Stopped before the commit, because a write error the thread reports here must still keep the
  // old output in place.
  if (writer_) {
    int stopped = writer_->stop();
    if (rc == 0)
      rc = stopped;
  }
  if (return_code == 0)
    return_code = rc;
  if (file_) {
    // Held by a local from here on, so each early return below drops the unfinished file.
    std::unique_ptr<orx::OutputFile> file = std::move(file_);
    if (return_code != 0 && return_code != 1)
      return rc; // dropped: the old output stays
    // From here a signal is too late: the output goes in place and the sort ends as it would.
    int open = 0;
    // Whoever changes ending from 0 first wins, so a signal and the commit cannot both take
    // effect.
    if (!context_.ending.compare_exchange_strong(open, 2))
      return context_.currentReturnCode(); // a signal came first: the old output stays
    if (const int error = file->commit(); error != 0) {
      issueMessage(57, "Cannot open output file <%1$s>, rc=%2$d", 2, spec.output.name,
                   outputErrorCode(error));
      return 57;
    }
  }
  return rc;
}

namespace {

int flushSummedRecord(SortContext &context, OutputSink &sink) {
  SortRunState &run = context.run;
  if (!run.kept_valid)
    return 0;
  // Cleared before the put, so a record that fails is not tried again.
  run.kept_valid = false;
  int rc =
      sink.put(reinterpret_cast<const uint8_t *>(run.kept_record.data()), run.kept_record.size());
  return rc == 2 ? 0 : rc;
}

// Writes one record; EQUAL: its key is that of the record before.
int restoreRecord(SortContext &context, const uint8_t *record, bool equal, OutputSink &sink) {
  SortSpecification &spec = context.spec;
  SortRunState &run = context.run;
  // Tested before spec.u, so with both set an equal key stops the run instead of being dropped.
  // The 1 becomes stop_flag in flushKeptRecord.
  if (spec.ustop && equal) {
    issueMessage(2, "Equal-keyed records detected");
    return 1;
  }
  uint32_t length = dataLength(record);
  // The first record of a key has been written already; only those after it are dropped and
  // counted.
  if (spec.u && equal) {
    ++run.removed.records;
    run.removed.bytes += length;
    return 0;
  }
  if (!spec.sums.empty()) {
    const uint8_t *data = recordBytes(record, run.line);
    // The kept record stays open until a record with another key arrives.
    if (equal && run.kept_valid) {
      if (sumIntoKept(context, run.kept_record, data, length)) {
        ++run.removed.records;
        run.removed.bytes += length;
        return 0;
      }
      if (!run.sum_overflow_noticed) {
        run.sum_overflow_noticed = true;
        issueMessage(257, "Sum overflow occurred");
      }
    }
    // Reached for a new key, or when the sum would overflow. The kept record goes out and this one
    // takes its place, so one key can give several output records.
    int rc = flushSummedRecord(context, sink);
    if (rc != 0)
      return rc;
    run.kept_record.assign(reinterpret_cast<const char *>(data), length);
    run.kept_valid = true;
    return 0;
  }
  int rc = lineInKeyOnly(record) ? sink.putLine(record) : sink.put(recordData(record), length);
  if (rc != 0)
    return rc;
  ++run.output.records;
  run.output.bytes += length;
  return 0;
}

// Writes the held records of one key in the locale's order.
int flushTieGroup(SortContext &context, OutputSink &sink) {
  TieGroup &group = *context.ties;
  if (group.empty())
    return 0;
  return group.flush([&](const uint8_t *record, bool equal) {
    return restoreRecord(context, record, equal, sink);
  });
}

} // namespace

// The tie group goes first, because with sums its records end up in kept_record, which is written
// last.
int flushKeptRecord(SortContext &context, OutputSink &sink) {
  if (context.ties) {
    int rc = flushTieGroup(context, sink);
    if (rc == 1 || rc == 2)
      return rc == 1 ? (context.run.stop_flag = true, 0) : 0;
    if (rc != 0)
      return rc;
  }
  return flushSummedRecord(context, sink);
}

// With a tie key, records of equal key are held in the group and written when another key arrives;
// otherwise each record is compared with PREVIOUS and written at once.
int tqzRestoreRawRecord(SortContext &context, const uint8_t *record, const uint8_t *previous,
                        OutputSink &sink) {
  SortSpecification &spec = context.spec;
  if (context.tie_key >= 0) {
    if (!context.ties)
      context.ties = std::make_unique<TieGroup>(context, tieGroupBound(context));
    auto put = [&](const uint8_t *held, bool equal) {
      return restoreRecord(context, held, equal, sink);
    };
    if (context.ties->sameKey(record))
      return context.ties->add(record, put);
    // The new record opens the next group even if this flush failed; the flush's code is then the
    // one returned.
    int rc = flushTieGroup(context, sink);
    int added = context.ties->add(record, put);
    return rc != 0 ? rc : added;
  }
  int tail = spec.main_function == kMerge ? 2 : 1;
  // Keys are compared only where equality changes the result. Otherwise, and with a null PREVIOUS,
  // the record counts as not equal.
  bool compare = spec.ustop || spec.u || !spec.sums.empty();
  bool equal = compare && previous != nullptr && keysEqual(record, previous, tail);
  return restoreRecord(context, record, equal, sink);
}

// Conditions are tested before reformatting, so they see the record as it was read. DATA points
// into REFORMATTED or into the record itself and lasts only as long as that does; on false, DATA
// and LENGTH are left unset.
bool acceptRecord(SortContext &context, const RecordView &record, std::string &reformatted,
                  const char **data, size_t *length) {
  SortSpecification &spec = context.spec;
  if (!spec.conditions.empty()) {
    bool omit = false;
    tqzFilterOut(record, context, &omit);
    if (omit) {
      ++context.run.filtered.records;
      context.run.filtered.bytes += record.total;
      return false;
    }
  }
  if (!spec.reformat.empty()) {
    buildReformattedRecord(record, spec, reformatted);
    *data = reformatted.data();
    *length = reformatted.size();
  } else {
    *data = record.start;
    *length = record.total;
  }
  return true;
}

} // namespace vlqn
