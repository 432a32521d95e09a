/*
 * Turns the sort's inputs (memory buffers, standard input, named files or the input user exit)
 * into records, one by one through next or as a batch of text lines through nextLines. Bytes come
 * into buffer_ through fill, and begin_ and end_ bound those not yet taken. cutText and cutBinary
 * take a record from the front and call fill while it is incomplete. next goes through inputs_ in
 * order, opening an input before cutting from it and closing it when the cut finds nothing more.
 * Records point into buffer_, so they hold only until the next call that may refill it.
 */
#include "engine.h"
#include "utf8_check.h"
#include "workers.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <utility>

namespace vlqn {

// Nothing is opened here: the numbers in inputs are indexes into spec.inputs, and the first call
// for data opens the first of them.
InputSourceEntry::InputSourceEntry(SortContext &context, std::vector<size_t> inputs, int number)
    : context_(context), inputs_(std::move(inputs)), handle_(invalidHandle()), number_(number) {
  // With an input exit the whole source starts in exit mode; fillFromExit clears this when the
  // exit leaves while files remain.
  exit_mode_ = context.spec.input_exit != nullptr;
}

InputSourceEntry::~InputSourceEntry() {
  if (reader_)
    reader_->stop(); // before the handle it may read is closed
  // Set for named files only, so the standard input handle is left open.
  if (close_handle_)
    closeFile(&handle_);
}

// The result is a reference, so the two fixed names are static and outlive the call. Once the
// inputs are used up the name is empty.
const std::string &InputSourceEntry::currentName() const {
  static const std::string none;
  static const std::string exit_name = "input user exit";
  if (exit_mode_)
    return exit_name;
  if (current_ >= inputs_.size())
    return none;
  return context_.spec.inputs[inputs_[current_]].name;
}

// Needs current_ to be below inputs_.size(). It resets all that belongs to one file, and open_
// becomes true only at the end, so after a failed open the source still counts as having no open
// file.
int InputSourceEntry::openNext() {
  SortSpecification &spec = context_.spec;
  FileRecord &file = spec.inputs[inputs_[current_]];
  // Kept bytes are those an exit left behind before a file was open; they must be cut in front of
  // the file's own data. The flag holds for one open.
  if (!keep_buffer_)
    begin_ = end_ = 0;
  keep_buffer_ = false;
  file_eof_ = false;
  record_number_ = 0;
  memory_offset_ = 0;
  // A file whose only line lacks a line end gets this one; takeLine changes it as soon as a line
  // shows the file's habit.
  eol_ = "\n";
  close_handle_ = false;
  std::vector<FileHandle> &streams = context_.work.input_streams;
  // The plan's handles are found by the input's index in the specification, not by its place in
  // this source.
  if (file.kind == 3 && inputs_[current_] < streams.size() &&
      streams[inputs_[current_]] != invalidHandle()) {
    // Opened by the memory plan: a second open of a FIFO would lose what its writer wrote.
    handle_ = std::exchange(streams[inputs_[current_]], invalidHandle());
    file.status = 0;
    close_handle_ = true;
  } else if (file.kind == 3) {
    uint32_t code = 0;
    int rc = openForRead(kInputFile, file.name, &handle_, &code);
    file.status = static_cast<int>(code);
    if (rc != 0) {
      // The callback hears of the failure before the caller does. The block lives on the stack, so
      // it is good only during the call.
      if (spec.callback != nullptr) {
        VlqnEventBlock block{static_cast<intptr_t>(code),
                             reinterpret_cast<intptr_t>(file.name.c_str()), file.position, 0,
                             spec.user_word};
        spec.callback(&block);
      }
      return rc;
    }
    close_handle_ = true;
  } else if (file.kind == 2) {
    // close_handle_ stays false here. An input of kind 1 needs no handle at all, as it is read
    // from its address by memory_offset_.
    handle_ = standardHandle(0);
  }
  open_ = true;
  return 0;
}

// Puts the next chunk behind the bytes not yet taken, or sets file_eof_ when there is none. It may
// move, resize or replace buffer_, so any pointer into it must be worked out again afterwards; the
// cutters do so on each turn of their loops.
int InputSourceEntry::fill() {
  if (exit_mode_)
    return fillFromExit();
  FileRecord &file = context_.spec.inputs[inputs_[current_]];
  size_t chunk = std::max<size_t>(context_.work.Bblk, 65536);
  bool read_ahead = file.kind != 1 && number_ < 0 && context_.spec.read_ahead;
  // Taking over the reader's buffer works only while the unread bytes fit into the headroom in
  // front of its data. A longer rest goes the copying way further down.
  if (read_ahead && reader_ && outstanding_ && end_ - begin_ <= InputReaderThread::kHeadroom) {
    // The read-ahead's buffer becomes the source's, with the part of a line left in front of
    // its bytes: the bytes read are not copied.
    outstanding_ = false;
    const char *data = nullptr;
    size_t got = 0;
    int rc = reader_->receive(&data, &got);
    if (rc != 0)
      return rc;
    if (got == 0) {
      file_eof_ = true;
      return 0;
    }
    // With 10 bytes left and H for the headroom, they are copied to H - 10 up to H, the new data
    // start at H, and begin_ becomes H - 10. The copy must come before the exchange, which gives
    // the old buffer away.
    size_t carry = end_ - begin_;
    std::memcpy(const_cast<char *>(data) - carry, buffer_.data() + begin_, carry);
    reader_->exchange(buffer_);
    begin_ = InputReaderThread::kHeadroom - carry;
    end_ = InputReaderThread::kHeadroom + got;
    // Asked for after the exchange, and not after an empty chunk, so no read is outstanding when
    // the end of the file leads to closing its handle.
    reader_->request(handle_, chunk);
    outstanding_ = true;
    return 0;
  }
  // The unread bytes go to the front, so the buffer grows with the longest incomplete record and
  // not with the file. The two ranges may overlap, hence memmove.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() < end_ + chunk + 4)
    buffer_.resize(end_ + chunk + 4);
  size_t got = 0;
  if (file.kind == 1) {
    // A negative length counts as an empty buffer. When memory_offset_ reaches the length, got is
    // 0, which means end of file just as for a handle.
    size_t length = static_cast<size_t>(std::max(file.buffer->length, 0));
    got = std::min(chunk, length - memory_offset_);
    std::memcpy(buffer_.data() + end_,
                static_cast<const char *>(file.buffer->address) + memory_offset_, got);
    memory_offset_ += got;
  } else if (read_ahead) {
    // The single input run reads ahead on the input reader thread.
    if (!reader_) {
      reader_ = std::make_unique<InputReaderThread>(context_);
      int rc = reader_->start();
      if (rc != 0)
        return rc;
    }
    // On the first chunk nothing has been asked for yet; later the data of the earlier request are
    // collected.
    if (!outstanding_)
      reader_->request(handle_, chunk);
    outstanding_ = false;
    const char *data = nullptr;
    int rc = reader_->receive(&data, &got);
    if (rc != 0)
      return rc;
    std::memcpy(buffer_.data() + end_, data, got);
    if (got > 0) {
      reader_->request(handle_, chunk);
      outstanding_ = true;
    }
  } else {
    uint32_t code = 0;
    int rc = readFile(handle_, buffer_.data() + end_, chunk, &got, &code);
    if (rc != 0)
      return rc;
  }
  // An empty chunk is the one sign of the end, for memory, reader and direct reads alike.
  if (got == 0)
    file_eof_ = true;
  end_ += got;
  return 0;
}

// Reads the next chunk of the current input file into INTO (the data offered to the exit).
int InputSourceEntry::readFileChunk(std::vector<char> &into, size_t *got) {
  *got = 0;
  // Empty and used-up files are closed and passed over in this loop, so a return of 0 with *got at
  // 0 means that no input is left.
  while (current_ < inputs_.size()) {
    if (!open_) {
      int rc = openNext();
      if (rc != 0)
        return rc;
    }
    size_t chunk = std::max<size_t>(context_.work.Bblk, 65536);
    into.resize(chunk);
    FileRecord &file = context_.spec.inputs[inputs_[current_]];
    if (file.kind == 1) {
      size_t length = static_cast<size_t>(std::max(file.buffer->length, 0));
      *got = std::min(chunk, length - memory_offset_);
      std::memcpy(into.data(), static_cast<const char *>(file.buffer->address) + memory_offset_,
                  *got);
      memory_offset_ += *got;
    } else {
      uint32_t code = 0;
      int rc = readFile(handle_, into.data(), chunk, got, &code);
      if (rc != 0)
        return rc;
    }
    // fillFromExit takes the vector's size as the number of bytes it can offer, so it is cut down
    // to what was read.
    into.resize(*got);
    if (*got > 0)
      return 0;
    // The flag goes first, so that the destructor does not close the handle a second time.
    if (close_handle_) {
      close_handle_ = false;
      closeFile(&handle_);
    }
    open_ = false;
    ++current_;
  }
  return 0;
}

// Asks the input exit for its next data; a record cut between two calls is joined again
// because the new data go behind what is left of the previous data.
int InputSourceEntry::fillFromExit() {
  SortSpecification &spec = context_.spec;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // An exit that has ended is not called again. Data it gave with its last call were added then,
  // and the end is reported one fill later.
  if (exit_ended_) {
    file_eof_ = true;
    return 0;
  }
  // New file data are fetched only when the exit has taken the whole of the last offer. If it used
  // 1000 of 65536 bytes, the next call offers the remaining 64536 from offset 1000.
  if (exit_offer_used_ >= exit_offer_.size() && current_ < inputs_.size()) {
    size_t got = 0;
    exit_offer_used_ = 0;
    int rc = readFileChunk(exit_offer_, &got);
    if (rc != 0)
      return rc;
  }
  size_t capacity = std::max<size_t>(context_.work.Bblk, 4096);
  std::vector<char> own(capacity);
  // The exit may fill this buffer or point to.address at data of its own; the copy below therefore
  // reads from to.address.
  VlqnExitDescriptor to{own.data(), static_cast<int32_t>(capacity), 0};
  bool offered = exit_offer_used_ < exit_offer_.size();
  VlqnExitDescriptor from{offered ? exit_offer_.data() + exit_offer_used_ : nullptr,
                          offered ? static_cast<int32_t>(exit_offer_.size() - exit_offer_used_) : 0,
                          0};
  // Noted before the call because the exit can change the descriptor, and bytes_used is checked
  // against what was really offered.
  int32_t given = from.length;
  char line[256];
  if (spec.trace) {
    std::snprintf(line, sizeof line, "%s  (%p,%ld,%ld) %s (%p,%ld,%ld)\r\n",
                  "calling IUE:   from_Velquin=", static_cast<void *>(from.address),
                  static_cast<long>(from.length), static_cast<long>(from.bytes_used),
                  " to_Velquin=", static_cast<void *>(to.address), static_cast<long>(to.length),
                  static_cast<long>(to.bytes_used));
    traceWrite(line);
  }
  int32_t code = spec.input_exit(&to, &from);
  if (spec.trace && code != VLQN_UE_ERR) {
    std::snprintf(line, sizeof line, "%s  (%p,%ld,%ld) %s (%p,%ld,%ld) rc=%d\r\n",
                  "back from IUE:   from_Velquin=", static_cast<void *>(from.address),
                  static_cast<long>(from.length), static_cast<long>(from.bytes_used),
                  " to_Velquin=", static_cast<void *>(to.address), static_cast<long>(to.length),
                  static_cast<long>(to.bytes_used), code);
    traceWrite(line);
  }
  if (code == VLQN_UE_ERR) {
    issueMessage(43, "UE_ERR returned from input exit");
    return 43;
  }
  // The capacity bounds the count only while the exit still uses the buffer it was given; data at
  // an address of its own have no such limit here.
  if (from.bytes_used < 0 || from.bytes_used > given || to.bytes_used < 0 ||
      (to.address == own.data() && to.bytes_used > static_cast<int32_t>(capacity))) {
    issueMessage(46, "Invalid bytes used value returned from input exit");
    return 46;
  }
  exit_offer_used_ += static_cast<size_t>(from.bytes_used);
  size_t got = static_cast<size_t>(to.bytes_used);
  if (buffer_.size() < end_ + got + 4)
    buffer_.resize(end_ + got + 4);
  // An exit that returns nothing may leave any address, so it is not touched then.
  if (got > 0)
    std::memcpy(buffer_.data() + end_, to.address, got);
  end_ += got;
  if (code == VLQN_UE_END) {
    exit_ended_ = true;
  } else if (code == VLQN_UE_LEAVE) {
    // If no files are left, leaving is the same as ending. Otherwise exit_mode_ is cleared below
    // and the next fill reads the current file itself.
    exit_ended_ = true;
    if (current_ < inputs_.size()) {
      // The rest of the source is read directly: first what was offered and not taken.
      exit_mode_ = false;
      // These bytes were already read from the file and would be lost if reading simply went on
      // behind them.
      size_t rest = exit_offer_.size() - exit_offer_used_;
      if (buffer_.size() < end_ + rest + 4)
        buffer_.resize(end_ + rest + 4);
      std::memcpy(buffer_.data() + end_, exit_offer_.data() + exit_offer_used_, rest);
      end_ += rest;
      return 0;
    }
  } else if (!offered && current_ >= inputs_.size() && !inputs_.empty() && got == 0) {
    // Without any input files this case does not arise: such an exit supplies all the data itself
    // and is called until it ends or leaves.
    exit_ended_ = true; // the files are used up and the exit has nothing more
  }
  return 0;
}

int InputSourceEntry::splitFields(RecordView &record) {
  splitTextFields(context_.spec, record);
  return 0;
}

namespace {

// The first blank at or after P, or END; eight bytes at a time while they lie before END.
const char *nextBlank(const char *p, const char *end) {
  constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  for (; end - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    // A blank becomes a zero byte in one of the two words, and subtracting 1 from a zero byte sets
    // its high bit, which the mask with the complement keeps.
    uint64_t space = word ^ (ones * ' '), tab = word ^ (ones * '\t');
    // The lowest byte flagged is the first blank (a borrow flags only bytes above it).
    uint64_t found = ((space - ones) & ~space & highs) | ((tab - ones) & ~tab & highs);
    // The flag of byte k is bit 8k + 7, so a tab at p[2] gives bit 23, and 23 >> 3 is 2. This
    // counts on the first byte in memory being the lowest of the word.
    if (found != 0)
      return p + (__builtin_ctzll(found) >> 3);
  }
  while (p < end && *p != ' ' && *p != '\t')
    ++p;
  return p;
}

} // namespace

// fields[0] is the start of the line, fields[n] the end of its data, and those between point at
// the separator or blanks in front of their field. With a comma and n = 3, "a,b,c" gives the
// offsets 0, 1, 3 and 5. Fields the line lacks point at the end and so are empty, and the last
// field takes in the rest of the line.
void splitTextFields(const SortSpecification &spec, RecordView &record) {
  size_t n = static_cast<size_t>(std::max(spec.largest_field, 1));
  record.fields.resize(n + 1);
  const char *p = record.start;
  const char *end = record.start + record.data_length;
  record.fields[0] = p;
  for (size_t i = 1; i < n; ++i) {
    if (spec.blank_separated) {
      // Blanks in front of a field belong to it, so they are passed before its end is looked for:
      // "ab  cd" gives fields[1] = 2, the first of the two blanks.
      while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
      p = nextBlank(p, end);
    } else {
      // Steps over the separator found on the turn before. On the first turn P is the start of the
      // line, where a separator means an empty first field.
      if (i > 1 && p < end)
        ++p;
      const void *separator = p < end ? std::memchr(p, spec.separator, end - p) : nullptr;
      p = separator != nullptr ? static_cast<const char *>(separator) : end;
    }
    record.fields[i] = p;
  }
  record.fields[n] = end;
}

namespace {

// Whether the text holds only whole characters of the locale's character set (UTF8: it is
// UTF-8).
bool validCharacters(const char *p, const char *e, bool utf8) {
  // Well-formed UTF-8 is taken by the rules below too; text that is not looks again.
  if (utf8 && wellFormedUtf8Text(p, e))
    return true;
  std::mbstate_t state{};
  while (p < e) {
    // The locales' character sets all keep ASCII as it is: those bytes are skipped eight
    // at a time.
    if (e - p >= 8) {
      // With fewer than 8 leading ASCII bytes, P now stands on a byte that is not ASCII and still
      // lies before E, as the character checks below need.
      const size_t ascii = leadingAscii8(p);
      p += ascii;
      if (ascii == 8)
        continue;
    } else if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    // A well-formed UTF-8 character is a whole one in every UTF-8 locale; what it rejects
    // is left to mbrtowc.
    if (size_t n = utf8 ? utf8CharacterLength(reinterpret_cast<const unsigned char *>(p),
                                              static_cast<size_t>(e - p))
                        : 0) {
      p += n;
      continue;
    }
    // The two large values mean an invalid character and one cut off by the end of the text; a
    // line fails on either.
    size_t n = std::mbrtowc(nullptr, p, static_cast<size_t>(e - p), &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2))
      return false;
    // A null character is reported as length 0 but takes one byte; without this the loop would
    // stand still.
    p += n == 0 ? 1 : n;
  }
  return true;
}

} // namespace

bool InputSourceEntry::validText(const char *p, size_t length) const {
  return validCharacters(p, p + length, context_.spec.utf8);
}

// Takes the line from begin_ to its line end at POS: its length (without the line end) into
// *DATA_LENGTH, the line end it has noted, and begin_ past it; 0 or a message number.
int InputSourceEntry::takeLine(size_t pos, size_t *data_length) {
  SortSpecification &spec = context_.spec;
  const char *base = buffer_.data();
  // "ab\r\n" has a total of 4 and a data length of 2. The test for 2 keeps an empty line, a lone
  // "\n", from looking at the byte in front of it.
  size_t total = pos + 1 - begin_;
  bool crlf = total >= 2 && base[pos - 1] == '\r';
  *data_length = total - (crlf ? 2 : 1);
  if (crlf != (eol_.size() == 2)) // the line end the last line gets if it lacks one
    eol_ = crlf ? "\r\n" : "\n";
  // Counted before the checks, so their messages name this very line.
  ++record_number_;
  if (*data_length > static_cast<size_t>(spec.max_record_length)) {
    issueMessage(32, "Record number %1$d within <%2$s> is too long", 2,
                 static_cast<long long>(record_number_), currentName());
    return 32;
  }
  if (spec.multibyte && !validCharacters(base + begin_, base + begin_ + *data_length, spec.utf8)) {
    issueMessage(62,
                 "Record number %1$d within <%2$s> contains an invalid multi-byte "
                 "character",
                 2, static_cast<long long>(record_number_), currentName());
    return 62;
  }
  // Moved only when the line has passed, so nextLines can tell from begin_ which lines were taken
  // before a failure.
  begin_ = pos + 1;
  return 0;
}

// On success record.start points at the line in buffer_, total includes the line end and
// data_length does not. *got is false when the file has nothing more.
int InputSourceEntry::cutText(RecordView &record, bool *got) {
  SortSpecification &spec = context_.spec;
  size_t limit = static_cast<size_t>(spec.max_record_length);
  bool mark_checked = false;
  for (;;) {
    const char *base = buffer_.data();
    const void *lf = begin_ < end_ ? std::memchr(base + begin_, '\n', end_ - begin_) : nullptr;
    if (lf != nullptr) {
      size_t pos = static_cast<size_t>(static_cast<const char *>(lf) - base);
      record.start = base + begin_;
      record.total = pos + 1 - begin_;
      int rc = takeLine(pos, &record.data_length);
      if (rc != 0)
        return rc;
      *got = true;
      return cut_fields ? splitFields(record) : 0;
    }
    if (!file_eof_) {
      // A line of the longest length may still have "\r\n" behind it, hence the 2. Without this
      // stop a file with no line ends would be read into memory as a whole. The line is not
      // counted yet, so its number is one higher.
      if (end_ - begin_ > limit + 2) {
        issueMessage(32, "Record number %1$d within <%2$s> is too long", 2,
                     static_cast<long long>(record_number_ + 1), currentName());
        return 32;
      }
      int rc = fill();
      if (rc != 0)
        return rc;
      continue;
    }
    if (end_ == begin_) {
      *got = false;
      return 0;
    }
    // A final end-of-file mark is not data; it is written back at the end of a named output.
    if (!mark_checked) {
      mark_checked = true;
      if (buffer_[end_ - 1] == 0x1A) {
        --end_;
        context_.run.eof_mark_seen = true;
        context_.run.input.bytes += 1;
        continue;
      }
    }
    // The last line lacks its line end: give it the one the file uses.
    if (buffer_.size() < end_ + 2)
      buffer_.resize(end_ + 2);
    // With the line end in place, the next turn finds the line in the ordinary way.
    std::memcpy(buffer_.data() + end_, eol_.data(), eol_.size());
    end_ += eol_.size();
    // The added bytes will be counted with the record's total though the file does not hold them,
    // so they are taken off first.
    context_.run.input.bytes -= eol_.size();
    issueMessage(256, "EOL assumed on input file <%1$s>", 1, currentName());
  }
}

int InputSourceEntry::cutBinary(RecordView &record, bool *got) {
  SortSpecification &spec = context_.spec;
  for (;;) {
    size_t available = end_ - begin_;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(buffer_.data() + begin_);
    size_t total = 0;
    bool known = false;
    int first = spec.format[0].type;
    // Records of one fixed length have no prefix; otherwise the first format entry holds the
    // length.
    if (spec.record_format == 0) {
      total = static_cast<size_t>(spec.prefix_or_length);
      known = true;
    } else {
      size_t prefix = static_cast<size_t>(spec.format[0].length);
      if (available >= prefix) {
        // The lowest byte comes first: the bytes 05 01 give 0x0105, which is 261.
        uint32_t value = 0;
        for (size_t k = prefix; k-- > 0;)
          value = (value << 8) | p[k];
        total = value;
        // In these two types the length leaves out the prefix itself: a 2-byte prefix holding 10
        // makes a total of 12. In the others it is included, so a total below the prefix is an
        // error.
        if (first == kRlength2x || first == kRlength4x)
          total += prefix;
        known = true;
        if (total < prefix) {
          issueMessage(31, "Record number %1$d within <%2$s> is too short", 2,
                       static_cast<long long>(record_number_ + 1), currentName());
          return 31;
        }
        if (total > static_cast<size_t>(spec.max_record_length) + 2) {
          issueMessage(32, "Record number %1$d within <%2$s> is too long", 2,
                       static_cast<long long>(record_number_ + 1), currentName());
          return 32;
        }
      }
    }
    // A total of 0 is not cut, because begin_ would not move and the loop would yield empty
    // records without end.
    if (known && available >= total && total > 0) {
      record.start = reinterpret_cast<const char *>(p);
      record.total = total;
      record.data_length = total;
      ++record_number_;
      size_t n = spec.format.size();
      record.fields.assign(n + 1, record.start + total);
      record.null_flags.assign(n + 1, 0);
      record.missing.assign(n + 1, 0);
      size_t pos = 0;
      int next_length = -1;
      for (size_t e = 0; e < n; ++e) {
        record.fields[e] = record.start + std::min(pos, total);
        // An entry that starts at or behind the end of the record is missing; its field is the
        // record's end.
        if (pos >= total) {
          record.missing[e] = 1;
          continue;
        }
        const FormatEntry &f = spec.format[e];
        size_t length = static_cast<size_t>(f.length);
        // The flag belongs to the value behind the indicator. In the order null, Flength, char it
        // goes two entries on, past the Flength.
        if (f.type == kNull && p[pos] == spec.null_byte) {
          size_t target = e + 1 < n && spec.format[e + 1].type == kFlength ? e + 2 : e + 1;
          if (target < n)
            record.null_flags[target] = 1;
        }
        if (f.type == kFlength && pos + 2 <= total)
          next_length = p[pos] | (p[pos + 1] << 8);
        // The Flength value stands in for the declared length once: with 20 declared and 5 given,
        // the entry after it starts 5 bytes on. More than the declared length is an error.
        if (f.flengthable && next_length >= 0) {
          if (next_length > f.length) {
            issueMessage(54, "Flength field in record %1$d of file <%2$s> is invalid", 2,
                         static_cast<long long>(record_number_), currentName());
            return 54;
          }
          length = static_cast<size_t>(next_length);
          next_length = -1;
        }
        // A number cut off by the record's end cannot be read and counts as missing; char and bin
        // entries may be cut short.
        if (spec.record_format == 1 && pos + length > total && f.type != kChar && f.type != kBin)
          record.missing[e] = 1;
        pos += length;
      }
      record.fields[n] = record.start + total;
      begin_ += total;
      *got = true;
      return 0;
    }
    if (!file_eof_) {
      int rc = fill();
      if (rc != 0)
        return rc;
      continue;
    }
    // What is too short for a record is dropped with a message, but still counted as input.
    if (available > 0) {
      issueMessage(268, "Truncated record (%1$d bytes) ignored at end of file <%2$s>", 2,
                   static_cast<long long>(available), currentName());
      context_.run.input.bytes += available;
      begin_ = end_;
    }
    *got = false;
    return 0;
  }
}

// Appends whole lines with their line ends to TEXT until WANT bytes or LINES lines are reached,
// and puts the length of each into TOTALS. The limits are tested between lines, so *USED can pass
// WANT by part of a line. *ENDED becomes true when the inputs are used up.
int InputSourceEntry::nextLines(std::vector<char> &text, size_t *used,
                                std::vector<uint32_t> &totals, size_t want, size_t lines,
                                bool *ended) {
  *ended = false;
  auto append = [&](const char *data, size_t bytes) {
    if (bytes == 0)
      return; // text may have no storage yet
    // TEXT may be larger than *USED; doubling it keeps the number of copies low.
    if (text.size() < *used + bytes)
      text.resize(std::max(2 * text.size(), *used + bytes));
    std::memcpy(text.data() + *used, data, bytes);
    *used += bytes;
  };
  while (*used < want && totals.size() < lines) {
    if (open_ && !exit_mode_ && context_.spec.file_format == 0) {
      // The lines whole in the buffer, taken one after the other and copied at once.
      const char *base = buffer_.data();
      size_t first = begin_;
      int rc = 0;
      // The lines taken in this loop are not copied yet, so their bytes are added to *USED for the
      // test.
      while (*used + (begin_ - first) < want && totals.size() < lines && begin_ < end_) {
        const void *lf = std::memchr(base + begin_, '\n', end_ - begin_);
        if (lf == nullptr)
          break;
        size_t pos = static_cast<size_t>(static_cast<const char *>(lf) - base);
        size_t at = begin_, data_length = 0;
        rc = takeLine(pos, &data_length);
        if (rc != 0)
          break;
        totals.push_back(static_cast<uint32_t>(pos + 1 - at));
      }
      size_t bytes = begin_ - first;
      // Must come before next is called, as that may refill buffer_. After a failure the lines in
      // front of the bad one are still handed over and counted.
      append(base + first, bytes);
      context_.run.input.bytes += bytes;
      if (rc != 0)
        return rc;
      if (*used >= want || totals.size() >= lines)
        break;
    }
    // A line the buffer holds in part, the end of a file or the next one.
    bool got = false;
    // next counts its record's bytes itself, so nothing is added to the input count here.
    int rc = next(line_, &got);
    if (rc != 0)
      return rc;
    if (!got) {
      *ended = true;
      return 0;
    }
    append(line_.start, line_.total);
    totals.push_back(static_cast<uint32_t>(line_.total));
  }
  return 0;
}

int InputSourceEntry::next(RecordView &record, bool *got) {
  for (;;) {
    if (exit_mode_) {
      int rc = context_.spec.file_format == 0 ? cutText(record, got) : cutBinary(record, got);
      if (rc != 0)
        return rc;
      if (*got) {
        context_.run.input.bytes += record.total;
        return 0;
      }
      // Still in exit mode, so the exit has ended and there are no files to go on with.
      if (exit_mode_) {
        *got = false;
        return 0;
      }
      // The exit handed over to the files: go on with the current file.
      file_eof_ = false;
      if (open_)
        continue;
      // Tells openNext to leave the exit's last bytes in front of the new file's data.
      keep_buffer_ = true;
    }
    if (!open_) {
      if (current_ >= inputs_.size()) {
        *got = false;
        return 0;
      }
      int rc = openNext();
      if (rc != 0)
        return rc;
    }
    int rc = context_.spec.file_format == 0 ? cutText(record, got) : cutBinary(record, got);
    if (rc != 0)
      return rc;
    if (*got) {
      context_.run.input.bytes += record.total;
      return 0;
    }
    if (close_handle_) {
      close_handle_ = false;
      closeFile(&handle_);
    }
    open_ = false;
    ++current_;
    // A stop is looked for between files here, not after each record.
    if (context_.stopped())
      return 77;
  }
}

} // namespace vlqn
