// The phases of a run: input sources, extraction, keys, runs, merge and output.
#pragma once

#include "file_layer.h"
#include "sort_records.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vlqn {

// An allocator whose new elements are left as they are: a buffer grown to be written over
// is not cleared first.
template <class T> struct UninitAllocator : std::allocator<T> {
  template <class U> struct rebind { using other = UninitAllocator<U>; };
  UninitAllocator() = default;
  template <class U> UninitAllocator(const UninitAllocator<U> &) noexcept {}
  template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
  template <class U, class... A> void construct(U *p, A &&...args) {
    ::new (static_cast<void *>(p)) U(std::forward<A>(args)...);
  }
};
// The bytes of a run on its way to a work file.
using RunBytes = std::vector<uint8_t, UninitAllocator<uint8_t>>;

// Key bytes are stored mirrored inside each 32-bit word, so that comparing the words as
// unsigned integers orders keys as their bytes.
struct KeyWriter {
  uint8_t *base;
  size_t pos;
  size_t limit = SIZE_MAX; // bytes of key room; an encoder that would pass it sets needed
  size_t needed = 0;
  void put(uint8_t b) {
    base[(pos & ~size_t{3}) | (3 - (pos & 3))] = b;
    ++pos;
  }
  void align(size_t n, uint8_t fill = 0) {
    while (pos % n != 0)
      put(fill);
  }
};

// One record cut from the input: its bytes, its fields and where it came from.
struct RecordView {
  const char *start = nullptr;
  size_t total = 0;                 // with the line end
  size_t data_length = 0;           // without the line end (text)
  std::vector<const char *> fields; // fields[0 .. n], fields[n] the data end
  std::vector<uint8_t> null_flags;  // binary records: per field
  std::vector<uint8_t> missing;     // variable-length binary records: per field
};

// Cuts the text record's fields (start, total and data_length set).
void splitTextFields(const SortSpecification &spec, RecordView &record);
// The bytes of RANGE in RECORD after the blank, separator and offset rules.
void rangeExtent(const RecordView &record, const FieldRange &range, const SortSpecification &spec,
                 const char **start, const char **end);
int tqzFilterOut(const RecordView &record, SortContext &context, bool *omit);
// Builds the reformatted record of RECORD into OUT.
void buildReformattedRecord(const RecordView &record, const SortSpecification &spec,
                            std::string &out);
// The encoder of text keys under a locale's collation.
void KeyLocaleText(const RecordView &record, const FieldRange &key, KeyWriter &out,
                   SortContext &context);
KeyEncoder chooseEncoder(const FieldRange &key, const SortSpecification &spec);
// Whether the sort's only key is the whole text line, encoded by its bytes without modifiers
// (the locale known).
bool wholeLineTextKey(const SortContext &context);
void prepareKeyTables(SortContext &context);
// Builds the key of RECORD at ENTRY (behind the 8-byte header, ROOM bytes); returns the key
// length, or 0 with *NEEDED set when the key needs more room.
size_t CreateKey(const RecordView &record, uint8_t *entry, size_t room, int input_number,
                 uint32_t sequence, SortContext &context, size_t *needed);
// CreateKey into SCRATCH, grown as the key needs.
void buildRecordKey(const RecordView &record, std::vector<uint8_t> &scratch, int input_number,
                    uint32_t sequence, SortContext &context);
// The numeric key of a text as plain bytes (compared bytewise), with the C locale's signs,
// decimal point and the comma between digits.
std::string numericTextKey(const char *start, const char *end);
// The byte-comparable form of a numeric text; returns bytes appended.
void EncodeNumericString(const char *start, const char *end, KeyWriter &out, bool reverse,
                         const NumberChars &chars = NumberChars());
// The characters of numbers under LOCALE, from its wide ones; with C_LOCALE (the caller's
// collating table) those of the C locale.
void setNumberChars(SortSpecification &spec, locale_t locale, bool c_locale);

// Keyed records: [key length][data length][key][data][pad to 4]. A record whose data are a
// text line its key already holds is kept without them, [key length][data length | flags]
// [key], in the sort area, in work files and in the merge (see work_records.h).
constexpr uint32_t kLineInKey = 0x80000000u;
constexpr uint32_t kLineInKeyCrLf = 0x40000000u;

inline uint32_t keyLength(const uint8_t *record) {
  uint32_t v;
  std::memcpy(&v, record, 4);
  return v;
}
inline uint32_t lengthWord(const uint8_t *record) {
  uint32_t v;
  std::memcpy(&v, record + 4, 4);
  return v;
}
inline bool lineInKeyOnly(const uint8_t *record) { return (lengthWord(record) & kLineInKey) != 0; }
inline uint32_t dataLength(const uint8_t *record) {
  uint32_t word = lengthWord(record);
  return (word & kLineInKey) != 0 ? word & ~(kLineInKey | kLineInKeyCrLf) : word;
}
inline size_t recordSize(const uint8_t *record) {
  uint32_t word = lengthWord(record);
  return 8 + keyLength(record) + ((word & kLineInKey) != 0 ? 0 : ((word + 3) & ~size_t{3}));
}
// The data of a record kept with them.
inline const uint8_t *recordData(const uint8_t *record) { return record + 8 + keyLength(record); }
// N bytes copied inline: a record is a few dozen bytes, which a call of memcpy costs more
// than moving them.
inline void copyShort(uint8_t *to, const uint8_t *from, size_t n) {
  if (n > 128) {
    std::memcpy(to, from, n);
  } else if (n >= 16) {
    for (size_t k = 0; k + 16 < n; k += 16)
      std::memcpy(to + k, from + k, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}
// Keys compare word by word; the merge calls this for every game, so it is inline.
inline int compareKeys(const uint8_t *a, const uint8_t *b) {
  const uint8_t *ka = a + 8;
  const uint8_t *kb = b + 8;
  uint32_t la = keyLength(a), lb = keyLength(b);
  uint32_t n = la < lb ? la : lb;
  for (uint32_t k = 0; k < n; k += 4) {
    uint32_t wa, wb;
    std::memcpy(&wa, ka + k, 4);
    std::memcpy(&wb, kb + k, 4);
    if (wa != wb)
      return wa < wb ? -1 : 1;
  }
  return la < lb ? -1 : la > lb ? 1 : 0;
}
bool keysEqual(const uint8_t *a, const uint8_t *b, int tail_words);

// In-memory sort of the offsets of keyed records (offsets from BASE).
void SortKeyPointers(uint32_t *pointers, size_t n, const uint8_t *base);

class InputReaderThread;

// An input source: one or more inputs read in turn.
class InputSourceEntry {
public:
  InputSourceEntry(SortContext &context, std::vector<size_t> inputs, int number);
  ~InputSourceEntry();
  // Cuts the next record; 0 with *got false at the end of the source, or a message number.
  int next(RecordView &record, bool *got);
  // Cuts the next text records as next does, without their fields: their bytes go behind
  // the *USED ones of TEXT and their lengths into TOTALS, until *USED reaches WANT or TOTALS
  // holds LINES; *ENDED set at the end of the source.
  int nextLines(std::vector<char> &text, size_t *used, std::vector<uint32_t> &totals, size_t want,
                size_t lines, bool *ended);
  // The next text line as next cuts it when the buffer holds it whole and its fields are
  // not cut (cut_fields false), without the calls next makes for it; false when next has to
  // be asked (no such line, or a line it has more to do for).
  bool quickLine(RecordView &record) {
    if (!open_ || exit_mode_ || begin_ >= end_ || cut_fields)
      return false;
    const char *base = buffer_.data();
    const char *p = base + begin_;
    size_t left = end_ - begin_;
    const char *lf = nullptr;
#if defined(__SSE2__)
    // Most lines end within 32 bytes: found without a call.
    if (buffer_.size() - begin_ >= 32) {
      const __m128i eol = _mm_set1_epi8('\n');
      __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
      __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
      uint32_t ends = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, eol))) |
                      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, eol))) << 16;
      if (left < 32)
        ends &= (1u << left) - 1;
      if (ends != 0)
        lf = p + __builtin_ctz(ends);
    }
#endif
    if (lf == nullptr) {
      lf = static_cast<const char *>(std::memchr(p, '\n', left));
      if (lf == nullptr)
        return false;
    }
    size_t total = static_cast<size_t>(lf - p) + 1;
    bool crlf = total >= 2 && lf[-1] == '\r';
    size_t data_length = total - (crlf ? 2 : 1);
    const SortSpecification &spec = context_.spec;
    if (crlf != (eol_.size() == 2) || data_length > static_cast<size_t>(spec.max_record_length) ||
        context_.spec.file_format != 0 || (spec.multibyte && !validText(p, data_length)))
      return false;
    ++record_number_;
    begin_ += total;
    context_.run.input.bytes += total;
    record.start = p;
    record.total = total;
    record.data_length = data_length;
    return true;
  }
  // The bytes past the current line that may be read, at least: quickLine's line lies in a
  // buffer this much longer.
  size_t readableAfter(const RecordView &record) const {
    return static_cast<size_t>(buffer_.data() + buffer_.size() - (record.start + record.total));
  }
  int number() const { return number_; }
  uint32_t sequence = 0;
  bool cut_fields = true; // else a text record's fields are left to whoever makes its key
  const std::string &currentName() const;
  uint64_t currentRecordNumber() const { return record_number_; }

private:
  int openNext();
  int fill();
  int fillFromExit();
  int readFileChunk(std::vector<char> &into, size_t *got);
  int takeLine(size_t pos, size_t *data_length);
  // Whether the LENGTH bytes at P are whole characters of the locale's character set.
  bool validText(const char *p, size_t length) const;
  int cutText(RecordView &record, bool *got);
  int cutBinary(RecordView &record, bool *got);
  int splitFields(RecordView &record);

  SortContext &context_;
  std::vector<size_t> inputs_;
  size_t current_ = 0;
  bool open_ = false;
  FileHandle handle_;
  bool close_handle_ = false;
  size_t memory_offset_ = 0; // caller buffers
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;
  bool file_eof_ = false;
  bool exit_mode_ = false;       // data come from the input exit
  bool exit_ended_ = false;      // the exit gave its last data
  std::vector<char> exit_offer_; // file data offered to the exit
  size_t exit_offer_used_ = 0;
  bool keep_buffer_ = false;                  // the exit handed over: its partial record goes on
  std::unique_ptr<InputReaderThread> reader_; // read-ahead of the single input run
  bool outstanding_ = false;                  // a read-ahead request is out
  uint64_t record_number_ = 0;
  RecordView line_; // of nextLines
  int number_;
  std::string eol_;
};

// The sink of the final output (file, standard output, target buffers or output exit).
class OutputWriterThread;

class OutputSink {
public:
  explicit OutputSink(SortContext &context);
  ~OutputSink();
  int open();
  int put(const uint8_t *data, size_t length);
  // Puts the line of a record kept without its data.
  int putLine(const uint8_t *record);
  // Puts a record's line or data (inline, defined in work_records.h: the merge's output).
  int putRecord(const uint8_t *record);
  int finish(int return_code); // flushes, closes, renames or removes
  bool ended() const { return ended_; }
  // The output file, when nothing has been put yet and records may be written at any offset
  // of it (a regular file the records go to as they are), else null; the sink's own writer
  // is stopped then.
  orx::OutputFile *fileAtOffsets();
  // The output was written at offsets: RECORDS records, BYTES bytes from its start.
  int wroteAtOffsets(uint64_t records, uint64_t bytes);

private:
  int flush();
  int startWriter();
  // The writer's buffer to fill, null when records take the way of put.
  void refreshWindow();
  int deliver(const uint8_t *data, size_t length);
  SortContext &context_;
  // Only without a writer thread (it has its own two); not cleared when made, so that a small
  // output touches only the pages it fills.
  RunBytes buffer_;
  std::unique_ptr<OutputWriterThread> writer_;
  std::vector<uint8_t> line_; // a line made from its key outside the writer's buffer
  size_t used_ = 0;
  uint8_t *window_ = nullptr; // the writer's current buffer while nothing stands in the way
  size_t window_size_ = 0;
  FileHandle handle_;
  std::unique_ptr<orx::OutputFile> file_; // a named output, while it is written
  VlqnBufferEntry *target_ = nullptr;
  bool exit_active_ = false;
  bool ended_ = false;
};

// A record of a run at a known place of its work file, about markSpacing bytes after the one
// before (the first at 0): where it starts, the bytes of output of the records before it, and
// the first kMarkKeyBytes of its key (keyLength gives how many are kept) with its run's
// sequence word when the key is that short. A key cut short still tells which side of it any
// record lies on when it is itself the bound.
struct RunMark {
  uint64_t offset = 0;
  uint64_t output = 0;
  uint32_t key = 0; // its header and key in the run's mark_keys
};
// A run of a sort area of W bytes has some thirty marks: enough for keys between them to
// split the runs' records into even parts.
inline uint64_t markSpacing(uint64_t W) { return std::clamp<uint64_t>(W / 32, 4096, 128 * 1024); }
constexpr uint32_t kMarkKeyBytes = 64;

// A sorted run kept in a work file.
struct MidRunEntry {
  std::string file;
  int number = -1; // of the work file
  uint64_t bytes = 0;
  uint64_t output = 0; // the bytes of output of its records
  std::vector<RunMark> marks;
  std::vector<uint8_t> mark_keys;
};

// Cursor over the records of one run (work file, memory area, or a raw input of merge).
class RunCursor {
public:
  virtual ~RunCursor() = default;
  // Refills the block; 0 or a message number. Sets ended when the run has no more records.
  virtual int nextBlock() = 0;
  const uint8_t *current = nullptr;
  const uint8_t *end = nullptr;
  bool ended = false;
};

// BLOCK: the bytes one read brings (at least the plan's Bin, and a whole record); PLACE: the
// run's place among the runs merged, in the order of the input. ONCE: the run is read this
// once, and the work file's pages are given back as it is read.
std::unique_ptr<RunCursor> OpenReadMidFile(SortContext &context, const MidRunEntry &run,
                                           size_t block, uint32_t place, int *status,
                                           bool once = false);
std::unique_ptr<RunCursor> OpenRawRun(SortContext &context, size_t input, int *status);
// A cursor over bytes FROM to TO of RUN's work file, which hold whole records, read at their
// offsets through FD (openForRanges), as OpenReadMidFile's.
std::unique_ptr<RunCursor> OpenReadMidRange(SortContext &context, const MidRunEntry &run, int fd,
                                            uint64_t from, uint64_t to, size_t block,
                                            uint32_t place, bool once);
// RUN's mark MARK's header and key as its record has them in a merge where the run's place is
// PLACE (made in ROOM).
const uint8_t *markKey(const MidRunEntry &run, size_t mark, uint32_t place,
                       std::vector<uint8_t> &room);
// Where the first record of RUN (read through FD) that does not go before BOUND (a header and
// key) starts, with the output before it.
int findRunCut(SortContext &context, const MidRunEntry &run, int fd, uint32_t place,
               const uint8_t *bound, RunMark *cut);

// Writes keyed records into a new work file; the run is registered on success.
class MidRunWriter {
public:
  explicit MidRunWriter(SortContext &context);
  ~MidRunWriter();
  // Streams the run into a work file made with BOUND bytes (at least the run's size);
  // without it the run is kept in memory until finish or take.
  int open(uint64_t bound);
  int put(const uint8_t *record, const uint8_t *previous);
  int finish(std::vector<MidRunEntry> &runs);
  int abandon();
  // Hands the run's bytes and block list over (the writer is empty afterwards).
  void take(RunBytes &data);
  // Collects the run in SPARE's storage, with room for BYTES (SPARE gets the writer's own).
  void reuse(RunBytes &spare, size_t bytes);
  // Hands the marks of the run over to ENTRY (with its bytes of output).
  void takeMarks(MidRunEntry &entry);

private:
  void mark(const uint8_t *record);
  SortContext &context_;
  // pending_ is kept as large as its room; used_ of its bytes hold records.
  RunBytes pending_;
  size_t used_ = 0;
  FileHandle handle_;
  bool streaming_ = false;
  std::string name_;
  int number_ = -1;
  uint64_t written_ = 0;
  uint64_t output_ = 0;
  uint64_t next_mark_ = 0;
  std::vector<RunMark> marks_;
  std::vector<uint8_t> mark_keys_;
};

// Writes one run into a new work file and fills ENTRY.
int writeRunFile(SortContext &context, RunBytes &data, MidRunEntry &entry);

// Phase drivers.
int MainSort(SortContext &context);
int MainMerge(SortContext &context);
int MainCopy(SortContext &context);
int MainCheck(SortContext &context);
int SingleMerge(SortContext &context, std::vector<std::unique_ptr<RunCursor>> &runs,
                OutputSink *sink, MidRunWriter *writer);
int tqzMergeMidRuns(SortContext &context, std::vector<MidRunEntry> &runs, OutputSink &sink);
// Merges COUNT neighbouring RUNS, the smallest such, into one in their place, reading with
// at most BUDGET bytes.
int mergeSmallestRuns(SortContext &context, std::vector<MidRunEntry> &runs, size_t count,
                      uint64_t budget);
// At most this many work files exist at once; a merge pass reads at most kMergeFanIn runs.
constexpr size_t kMaxWorkFiles = 1024;
constexpr size_t kMergeFanIn = 256;
int FreeMidRuns(SortContext &context, std::vector<MidRunEntry> &runs);
// Writes one record to the final output, applying unique and ustop.
int tqzRestoreRawRecord(SortContext &context, const uint8_t *record, const uint8_t *previous,
                        OutputSink &sink);

bool sumIntoKept(SortContext &context, std::string &kept, const uint8_t *data, size_t length);
// Writes the record that sums are kept in, at the end of the output.
int flushKeptRecord(SortContext &context, OutputSink &sink);
// Filter and reformat of one extracted record: false when the filter omits it; DATA and
// LENGTH are the bytes to store.
bool acceptRecord(SortContext &context, const RecordView &record, std::string &reformatted,
                  const char **data, size_t *length);

int GetProfileParms(SortContext &context);
int MemManageInit(SortContext &context);
// Key maker threads for the input phase of text records taken as read whose keys follow a
// locale's collation, when there are cores to spare; 0 for none.
size_t keyMakerThreads(const SortContext &context);
// The threads a sort may take beside its own for one task: those of the machine's cores it
// takes (the work area's count, or the machine's), 0 when fewer than 2.
size_t helperThreads(const SortContext &context);
// The processors the machine leaves idle for this process: those it may run on, less the
// load average of the last minute; all of them when that cannot be read.
size_t idleProcessors();
int InitSort(SortContext &context);
int runMainFunction(SortContext &context);
void tqzMainTerm(SortContext &context);
int reportTotals(SortContext &context);

} // namespace vlqn
