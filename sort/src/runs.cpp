#include "engine.h"
#include "work_records.h"

#include <windows.h>

#include <algorithm>
#include <unistd.h>

namespace vlqn {
namespace {

constexpr size_t kStreamChunk = 1u << 20; // a streamed run is written in pieces of this size

// The lowest free work-file number; internal error 1009 when all are in use.
int nextWorkFileNumber(SortContext &context, int *number) {
  SortWorkArea &work = context.work;
  std::lock_guard<std::mutex> hold(work.work_file_lock);
  if (work.work_file_in_use.size() < kMaxWorkFiles)
    work.work_file_in_use.resize(kMaxWorkFiles, false);
  auto free = std::find(work.work_file_in_use.begin(), work.work_file_in_use.end(), false);
  if (free == work.work_file_in_use.end())
    return internalError(1009);
  *free = true;
  *number = static_cast<int>(free - work.work_file_in_use.begin());
  ++work.work_file_counter;
  return 0;
}

// The directory the next work file goes to, taken at once: two runs written side by side go
// to directories in turn.
size_t claimDirectory(SortContext &context) {
  SortWorkArea &work = context.work;
  std::lock_guard<std::mutex> hold(work.work_file_lock);
  if (work.sort_dirs.empty())
    return 0;
  size_t dir = static_cast<size_t>(work.dir_rotation) % work.sort_dirs.size();
  work.dir_rotation = static_cast<int>((dir + 1) % work.sort_dirs.size());
  return dir;
}

// A work file went to directory USED, not the one claimed (that one was full): the turn goes
// on from USED.
void passedOver(SortContext &context, size_t claimed, size_t used) {
  SortWorkArea &work = context.work;
  if (used == claimed)
    return;
  std::lock_guard<std::mutex> hold(work.work_file_lock);
  work.dir_rotation = static_cast<int>((used + 1) % work.sort_dirs.size());
}

void releaseWorkFileNumber(SortContext &context, int number) {
  SortWorkArea &work = context.work;
  std::lock_guard<std::mutex> hold(work.work_file_lock);
  if (number >= 0 && static_cast<size_t>(number) < work.work_file_in_use.size())
    work.work_file_in_use[static_cast<size_t>(number)] = false;
}

int notEnoughSpace() {
  issueMessage(40, "Not enough temporary disk space");
  return 40;
}

int cannotOpen(const std::string &file, uint32_t code) {
  issueMessage(58, "Cannot open temporary file <%1$s>, rc=%2$d", 2, file,
               static_cast<long long>(code));
  return 58;
}

// Opens the next work file with SIZE bytes allocated, moving to another temporary
// directory when one is full.
int createWorkFile(SortContext &context, uint64_t size, FileHandle *handle, std::string *name,
                   int *made) {
  SortWorkArea &work = context.work;
  int number = 0;
  int rc = nextWorkFileNumber(context, &number);
  if (rc != 0)
    return rc;
  *made = number;
  size_t dirs = work.sort_dirs.size();
  size_t first = claimDirectory(context);
  for (size_t attempt = 0; attempt < dirs; ++attempt) {
    size_t dir = (first + attempt) % dirs;
    if (int invalid = ensureTempDir(context, dir); invalid != 0) {
      releaseWorkFileNumber(context, number);
      *made = -1;
      return invalid;
    }
    std::string file = makeWorkFileName(work.sort_dirs[dir], number);
    uint32_t code = createSizedFile(file, size, handle);
    if (code == 0) {
      passedOver(context, first, dir);
      *name = file;
      return 0;
    }
    if (code != ERROR_DISK_FULL) {
      releaseWorkFileNumber(context, number);
      *made = -1;
      return cannotOpen(file, code);
    }
  }
  releaseWorkFileNumber(context, number);
  *made = -1;
  return notEnoughSpace();
}

// A run read back from its work file: each read brings the next BLOCK bytes behind the part
// of a record the last one ended in, and their whole records are made again in the sort
// area's form, with the run's PLACE as their sequence word.
class MidFileCursor : public RunCursor {
public:
  MidFileCursor(SortContext &context, const MidRunEntry &run, size_t block, uint32_t place,
                bool once)
      : context_(context), run_(run), block_(std::max<size_t>(context.work.Bin, block)),
        left_(run.bytes), place_(place), once_(once), to_(run.bytes) {}
  // Bytes FROM to TO of the run, read at their offsets through FD (openForRanges), which
  // other cursors share; ONCE: their whole pages are given back as they are read.
  MidFileCursor(SortContext &context, const MidRunEntry &run, size_t block, uint32_t place,
                bool once, int fd, uint64_t from, uint64_t to)
      : context_(context), run_(run), block_(std::max<size_t>(context.work.Bin, block)),
        left_(to - from), place_(place), once_(once), shared_(fd), from_(from), to_(to),
        given_back_((from + 4095) & ~uint64_t{4095}) {}
  ~MidFileCursor() override {
    if (handle_ != invalidHandle())
      closeFile(&handle_);
    if (discard_ >= 0 && discard_ != shared_)
      ::close(discard_);
  }
  int open() {
    uint32_t code = 0;
    if (shared_ >= 0) {
      discard_ = once_ ? shared_ : -1;
      return 0;
    }
    if (once_)
      return openToConsume(run_.file, &handle_, &discard_, &code);
    return openForRead(kTempFile, run_.file, &handle_, &code);
  }
  // Reads the records from the cursor's start on, up to the first that does not go before
  // BOUND (a header and key), which has OUTPUT bytes of output before the start: where that
  // record starts (the end, when none), and the output before it. The range must hold whole
  // records and fit one read.
  int cutAt(const uint8_t *bound, uint64_t output, RunMark *cut) {
    block_ = std::max<uint64_t>(block_, left_);
    int rc = nextBlock();
    if (rc != 0)
      return rc;
    uint64_t offset = from_;
    const uint8_t *raw = buffer_.data();
    for (const uint8_t *record = current; record != nullptr && record < end;
         record += recordSize(record)) {
      if (compareKeys(record, bound) >= 0)
        break;
      WorkRecord form;
      size_t size = decodeWorkRecord(raw, buffer_.data() + filled_ - raw, &form);
      raw += size;
      offset += size;
      output += dataLength(record);
    }
    *cut = {offset, output, 0};
    return 0;
  }
  int nextBlock() override {
    for (;;) {
      size_t carry = filled_ - used_;
      if (left_ == 0 && carry == 0) {
        ended = true;
        current = end = nullptr;
        return 0;
      }
      if (carry > 0 && used_ > 0)
        std::memmove(buffer_.data(), buffer_.data() + used_, carry);
      size_t want = static_cast<size_t>(std::min<uint64_t>(block_, left_));
      if (buffer_.size() < carry + want) {
        // Grown to the size asked for: a vector grown by resize alone takes twice the room.
        buffer_.reserve(carry + want + want / 16);
        buffer_.resize(carry + want);
      }
      size_t got = 0;
      uint32_t code = 0;
      int rc = shared_ >= 0 ? readAt(shared_, buffer_.data() + carry, want, to_ - left_, &got)
                            : readFile(handle_, buffer_.data() + carry, want, &got, &code);
      if (rc != 0)
        return rc;
      left_ -= got;
      giveBack();
      filled_ = carry + got;
      used_ = 0;
      fill_ = 0;
      WorkRecord record;
      const uint8_t *in = buffer_.data();
      for (;;) {
        // A short line kept as its key, both numbers of one byte, made whole here.
        const uint8_t *p = in + used_;
        size_t available = filled_ - used_;
        if (available >= 2 && p[0] < 0x80 && (p[0] & 3) == WorkRecord::kKey && p[1] < 0x80 &&
            available - 2 >= static_cast<size_t>(p[0] >> 2)) {
          uint32_t key_bytes = p[0] >> 2;
          uint32_t key_length = key_bytes + 4;
          uint32_t word = (p[1] >> 1) | kLineInKey | ((p[1] & 1) != 0 ? kLineInKeyCrLf : 0);
          uint8_t *header = room(8 + key_length);
          std::memcpy(header, &key_length, 4);
          std::memcpy(header + 4, &word, 4);
          copyShort(header + 8, p + 2, key_bytes);
          std::memcpy(header + 8 + key_bytes, &place_, 4);
          used_ += 2 + key_bytes;
          continue;
        }
        size_t size = decodeWorkRecord(p, available, &record);
        if (size == 0)
          break;
        expand(record);
        used_ += size;
      }
      if (got != want || (used_ == 0 && left_ == 0)) {
        issueMessage(34, "Read error on file <%1$s>, rc=%2$d", 2, "midfile", 0);
        return 34;
      }
      if (used_ == 0) {
        // A record larger than a read: the next read brings more of it.
        block_ *= 2;
        continue;
      }
      current = expanded_.data();
      end = expanded_.data() + fill_;
      return 0;
    }
  }

private:
  // What has been read is in the buffer: its pages go back to the file system a few hundred
  // kilobytes at a time, whole pages, for the output's new pages to take; half a run at a
  // time for a run of less than two steps, whose pages would otherwise wait for its end.
  void giveBack() {
    constexpr uint64_t kGiveBack = 1024 * 1024, kLeastGiveBack = 256 * 1024;
    if (discard_ < 0)
      return;
    uint64_t read = to_ - left_;
    // A page that holds another range's bytes too is left to the end of the file.
    uint64_t upto = left_ == 0 && to_ == run_.bytes ? read : read & ~uint64_t{4095};
    const uint64_t step = std::clamp<uint64_t>((to_ - from_) / 2, kLeastGiveBack, kGiveBack);
    if (upto < given_back_ + step && left_ != 0)
      return;
    if (upto <= given_back_)
      return;
    if (!discardRead(discard_, given_back_, upto)) {
      if (discard_ != shared_)
        ::close(discard_);
      discard_ = -1;
      return;
    }
    given_back_ = upto;
  }
  uint8_t *room(size_t size) {
    // Blocks are alike: grown by a quarter, not doubled, the room stays near one block's.
    if (expanded_.size() < fill_ + size) {
      const size_t grown = std::max(expanded_.size() + expanded_.size() / 4, fill_ + size);
      expanded_.reserve(grown);
      expanded_.resize(grown);
    }
    uint8_t *at = expanded_.data() + fill_;
    fill_ += size;
    return at;
  }
  void expand(const WorkRecord &record) {
    uint32_t length = record.length_word & ~(kLineInKey | kLineInKeyCrLf);
    size_t data_room = record.form == WorkRecord::kKey ? 0 : (length + 3u) & ~size_t{3};
    uint8_t *header;
    uint32_t key_length;
    if (record.form == WorkRecord::kData) {
      rebuildKey(record.data, length);
      key_length = keyLength(scratch().data());
      header = room(8 + key_length + data_room);
      std::memcpy(header, scratch().data(), 8 + key_length);
    } else {
      key_length = record.key_bytes + 4;
      header = room(8 + key_length + data_room);
      std::memcpy(header, &key_length, 4);
      copyShort(header + 8, record.key, record.key_bytes);
      std::memcpy(header + 8 + record.key_bytes, &place_, 4);
    }
    std::memcpy(header + 4, &record.length_word, 4);
    if (data_room > 0) {
      uint8_t *data = header + 8 + key_length;
      copyShort(data, record.data, length);
      std::memset(data + length, 0, data_room - length);
    }
  }
  // The key of a text record written as its data alone, as the input phase made it.
  void rebuildKey(const uint8_t *data, uint32_t length) {
    view_.start = reinterpret_cast<const char *>(data);
    view_.total = length;
    size_t end = length;
    if (end > 0 && data[end - 1] == '\n') {
      --end;
      if (end > 0 && data[end - 1] == '\r')
        --end;
    }
    view_.data_length = end;
    splitTextFields(context_.spec, view_);
    buildRecordKey(view_, scratch(), -1, place_, context_);
  }
  // Room for one key, shared by the cursors of a thread: each copies the key at once, and a
  // merge of many runs would hold one each of the room its longest line may need.
  static std::vector<uint8_t> &scratch() {
    thread_local std::vector<uint8_t> room;
    return room;
  }

  SortContext &context_;
  const MidRunEntry &run_;
  size_t block_;  // bytes asked for in one read
  uint64_t left_; // bytes of the file not read yet
  uint32_t place_;
  bool once_;
  int shared_ = -1;            // the descriptor the cursor reads through at offsets, or -1
  uint64_t from_ = 0, to_ = 0; // the bytes of the file the cursor reads
  int discard_ = -1;           // a descriptor of the work file to give its pages back, or -1
  uint64_t given_back_ = 0;    // the offset up to which the file's pages are given back
  FileHandle handle_ = invalidHandle();
  std::vector<uint8_t> buffer_;
  size_t filled_ = 0; // bytes in the buffer
  size_t used_ = 0;   // of them, the whole records made again; the rest is carried
  std::vector<uint8_t> expanded_;
  size_t fill_ = 0; // bytes of expanded_ in use
  RecordView view_;
};

// One input of the merge main function, extracted into keyed records block by block.
class RawRunCursor : public RunCursor {
public:
  RawRunCursor(SortContext &context, size_t input)
      : context_(context), source_(context, {input}, static_cast<int>(input)) {}
  int nextBlock() override {
    size_t capacity = std::max<size_t>(context_.work.Bin, 65536);
    buffer_.resize(capacity);
    size_t fill = 0;
    for (;;) {
      if (!pending_) {
        bool got = false;
        int rc = source_.next(record_, &got);
        if (rc != 0)
          return rc;
        if (!got)
          break;
        if (!acceptRecord(context_, record_, reformatted_, &data_, &length_))
          continue;
        buildRecordKey(record_, scratch_, source_.number(), source_.sequence++, context_);
        ++context_.run.processed.records;
        context_.run.processed.bytes += length_;
        pending_ = true;
      }
      uint32_t key_length = keyLength(scratch_.data());
      uint32_t length = static_cast<uint32_t>(length_);
      size_t size = 8 + key_length + ((length + 3u) & ~3u);
      if (fill + size > buffer_.size()) {
        if (fill > 0)
          break;
        buffer_.resize(size);
      }
      uint8_t *entry = buffer_.data() + fill;
      std::memcpy(entry, scratch_.data(), 8 + key_length);
      std::memcpy(entry + 4, &length, 4);
      std::memcpy(entry + 8 + key_length, data_, length);
      std::memset(entry + 8 + key_length + length, 0, size - 8 - key_length - length);
      fill += size;
      pending_ = false;
    }
    if (fill == 0) {
      ended = true;
      current = end = nullptr;
      return 0;
    }
    current = buffer_.data();
    end = buffer_.data() + fill;
    return 0;
  }

private:
  SortContext &context_;
  InputSourceEntry source_;
  RecordView record_;
  std::string reformatted_;
  const char *data_ = nullptr;
  size_t length_ = 0;
  bool pending_ = false;
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> buffer_;
};

} // namespace

std::unique_ptr<RunCursor> OpenReadMidFile(SortContext &context, const MidRunEntry &run,
                                           size_t block, uint32_t place, int *status, bool once) {
  auto cursor = std::make_unique<MidFileCursor>(context, run, block, place, once);
  *status = cursor->open();
  return cursor;
}

std::unique_ptr<RunCursor> OpenReadMidRange(SortContext &context, const MidRunEntry &run, int fd,
                                            uint64_t from, uint64_t to, size_t block,
                                            uint32_t place, bool once) {
  auto cursor = std::make_unique<MidFileCursor>(context, run, block, place, once, fd, from, to);
  cursor->open();
  return cursor;
}

const uint8_t *markKey(const MidRunEntry &run, size_t mark, uint32_t place,
                       std::vector<uint8_t> &room) {
  const uint8_t *key = run.mark_keys.data() + run.marks[mark].key;
  uint32_t length = keyLength(key);
  room.assign(key, key + 8 + length);
  // A whole key ends in its sequence word, which the merge makes the run's place.
  uint32_t cut = 0;
  std::memcpy(&cut, key + 4, 4);
  if (cut == 0 && length >= 4)
    std::memcpy(room.data() + 8 + length - 4, &place, 4);
  return room.data();
}

int findRunCut(SortContext &context, const MidRunEntry &run, int fd, uint32_t place,
               const uint8_t *bound, RunMark *cut) {
  // The last mark whose record goes before the bound: the cut lies between it and the next.
  std::vector<uint8_t> room;
  size_t low = 0, high = run.marks.size();
  while (low < high) {
    size_t middle = (low + high) / 2;
    if (compareKeys(markKey(run, middle, place, room), bound) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  if (low == 0) {
    *cut = {0, 0, 0};
    return 0;
  }
  const RunMark &from = run.marks[low - 1];
  uint64_t to = low < run.marks.size() ? run.marks[low].offset : run.bytes;
  MidFileCursor cursor(context, run, static_cast<size_t>(to - from.offset), place, false, fd,
                       from.offset, to);
  int rc = cursor.open();
  return rc != 0 ? rc : cursor.cutAt(bound, from.output, cut);
}

std::unique_ptr<RunCursor> OpenRawRun(SortContext &context, size_t input, int *status) {
  *status = 0;
  return std::make_unique<RawRunCursor>(context, input);
}

MidRunWriter::MidRunWriter(SortContext &context) : context_(context), handle_(invalidHandle()) {}

MidRunWriter::~MidRunWriter() { abandon(); }

int MidRunWriter::open(uint64_t bound) {
  int rc = createWorkFile(context_, bound, &handle_, &name_, &number_);
  if (rc != 0)
    return rc;
  streaming_ = true;
  pending_.resize(kStreamChunk + 4096);
  used_ = 0;
  written_ = output_ = next_mark_ = 0;
  return 0;
}

void MidRunWriter::reuse(RunBytes &spare, size_t bytes) {
  pending_.swap(spare);
  pending_.resize(std::max(bytes, pending_.capacity()));
  used_ = 0;
  written_ = output_ = next_mark_ = 0;
}

void MidRunWriter::mark(const uint8_t *record) {
  const uint64_t at = written_ + used_;
  marks_.push_back({at, output_, static_cast<uint32_t>(mark_keys_.size())});
  next_mark_ = at + markSpacing(context_.work.W);
  uint32_t length = std::min(keyLength(record), kMarkKeyBytes);
  uint32_t cut = keyLength(record) > length ? 1 : 0;
  size_t key = mark_keys_.size();
  mark_keys_.resize(key + 8 + length);
  std::memcpy(mark_keys_.data() + key, &length, 4);
  std::memcpy(mark_keys_.data() + key + 4, &cut, 4);
  std::memcpy(mark_keys_.data() + key + 8, record + 8, length);
}

void MidRunWriter::takeMarks(MidRunEntry &entry) {
  entry.output = output_;
  entry.marks = std::move(marks_);
  entry.mark_keys = std::move(mark_keys_);
  marks_.clear();
  mark_keys_.clear();
  output_ = next_mark_ = 0;
}

int MidRunWriter::put(const uint8_t *record, const uint8_t *previous) {
  SortSpecification &spec = context_.spec;
  // Records whose keys stop short are told apart at the output (collation_ties.h).
  if (spec.u && context_.tie_key < 0 && previous != nullptr &&
      keysEqual(record, previous, spec.main_function == kMerge ? 2 : 1)) {
    ++context_.run.removed.records;
    context_.run.removed.bytes += dataLength(record);
    return 0;
  }
  size_t bound = workRecordBound(record);
  if (pending_.size() - used_ < bound)
    pending_.resize(std::max(used_ + bound, 2 * pending_.size()));
  if (written_ + used_ >= next_mark_)
    mark(record);
  used_ += encodeShortWorkRecord(record, context_.work.rebuild_keys, pending_.data() + used_);
  output_ += dataLength(record);
  if (streaming_ && used_ >= kStreamChunk) {
    uint32_t code = 0;
    int rc = writeFile(handle_, pending_.data(), used_, &code);
    written_ += used_;
    used_ = 0;
    if (rc != 0)
      return rc;
  }
  return 0;
}

void MidRunWriter::take(RunBytes &data) {
  pending_.resize(used_);
  data.swap(pending_);
  pending_.clear();
  used_ = 0;
}

namespace {

int writeRunInto(SortContext &context, RunBytes &data, MidRunEntry &entry, int number) {
  SortWorkArea &work = context.work;
  int rc = 0;
  // A directory without room for the run, found before or while writing, is passed over.
  size_t dirs = work.sort_dirs.size();
  size_t first = claimDirectory(context);
  for (size_t attempt = 0; attempt < dirs; ++attempt) {
    size_t dir = (first + attempt) % dirs;
    if (int invalid = ensureTempDir(context, dir); invalid != 0)
      return invalid;
    std::string name = makeWorkFileName(work.sort_dirs[dir], number);
    FileHandle handle;
    uint32_t code = createRunFile(name, data.size(), &handle);
    if (code == ERROR_DISK_FULL)
      continue;
    if (code != 0)
      return cannotOpen(name, code);
    bool written =
        !injectedFullWhileWriting(name) && writeWhole(handle, data.data(), data.size(), &code);
    if (!written && code == 0)
      code = ERROR_DISK_FULL;
    rc = closeFile(&handle);
    if (written && rc == 0) {
      passedOver(context, first, dir);
      entry.file = name;
      entry.number = number;
      return 0;
    }
    ::DeleteFileA(name.c_str());
    if (rc != 0)
      return rc;
    if (code == ERROR_DISK_FULL)
      continue;
    issueMessage(255, "System call %1$s failed with return code %2$d", 2, "WriteFile",
                 static_cast<long long>(code));
    return 255;
  }
  return notEnoughSpace();
}

} // namespace

int writeRunFile(SortContext &context, RunBytes &data, MidRunEntry &entry) {
  entry.bytes = data.size();
  int number = 0;
  int rc = nextWorkFileNumber(context, &number);
  if (rc != 0)
    return rc;
  rc = writeRunInto(context, data, entry, number);
  if (rc != 0)
    releaseWorkFileNumber(context, number);
  return rc;
}

int MidRunWriter::finish(std::vector<MidRunEntry> &runs) {
  if (streaming_) {
    // The file was made with room to spare: write the rest and cut it to its size.
    uint32_t code = 0;
    int rc = writeFile(handle_, pending_.data(), used_, &code);
    written_ += used_;
    used_ = 0;
    if (rc == 0)
      rc = setFileEnd(handle_, written_);
    int close_rc = closeFile(&handle_);
    if (rc == 0)
      rc = close_rc;
    streaming_ = false;
    if (rc != 0) {
      ::DeleteFileA(name_.c_str());
      releaseWorkFileNumber(context_, number_);
      number_ = -1;
      return rc;
    }
    MidRunEntry entry;
    entry.file = name_;
    entry.number = number_;
    number_ = -1;
    entry.bytes = written_;
    takeMarks(entry);
    runs.push_back(std::move(entry));
    return 0;
  }
  RunBytes data;
  take(data);
  MidRunEntry entry;
  int rc = writeRunFile(context_, data, entry);
  if (rc != 0)
    return rc;
  takeMarks(entry);
  runs.push_back(std::move(entry));
  return 0;
}

int MidRunWriter::abandon() {
  if (streaming_) {
    streaming_ = false;
    closeFile(&handle_);
    ::DeleteFileA(name_.c_str());
    releaseWorkFileNumber(context_, number_);
    number_ = -1;
  }
  pending_.clear();
  used_ = 0;
  return 0;
}

int FreeMidRuns(SortContext &context, std::vector<MidRunEntry> &runs) {
  int result = 0;
  for (auto &run : runs) {
    if (!run.file.empty() && !::DeleteFileA(run.file.c_str()) && result == 0) {
      issueMessage(255, "System call %1$s failed with return code %2$d", 2, "DeleteFile",
                   static_cast<long long>(GetLastError()));
      result = 255;
    }
    releaseWorkFileNumber(context, run.number);
    run.file.clear();
    run.number = -1;
  }
  runs.clear();
  return result;
}

} // namespace vlqn
