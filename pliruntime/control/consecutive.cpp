// CONSECUTIVE record transmission on the file's byte stream: text records
// ended by a line end, records with a length prefix, FIXED and U records;
// print control characters and ASCII/EBCDIC translation.
#include "orxws20.h"
#include "pli_files.h"
#include "transmit.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

using pli::current_node;
using pli::set_step;

// Carries out record statements on a byte-stream file as a run of numbered steps.
// kConsecutiveSteps maps a step number to its routine, and the routines choose the next one with
// set_step; 24 is one past the table's last index. A transfer step usually leads to step_status,
// which goes on to the step stored in the node's continuation. The readers leave the record's
// address and lengths in the node through take(), and step_into or step_set passes them to the
// program. A located record waits in the record buffer until a later statement or the close writes
// it.
enum : uint8_t {
  kLf = 1,
  kLfEof = 2,
  kCrlf = 3,
  kCrlfEof = 4,
  kFixed = 5,
  kVarms = 6,
  kVarls = 7,
  kLl = 8,
  kLlzz = 9,
  kVarls4x4 = 10,
  kVarms4x4 = 11,
  kLlls = 12,
  kUndefined = 13,
  kWhole = 14,
};

// Codes of the transmission condition table.
enum : uint8_t {
  kEndfile = 1,
  kZeroLength = 4,
  kShorterVariable = 5,
  kLongerVariable = 6,
  kSeekFailed = 19,
  kStreamError = 20,
  kIncompleteWrite = 46,
  kRecordTooLong = 48,
  kLineEndInside = 49,
};

bool lf_format(uint8_t t) { return t == kLf || t == kLfEof; }
bool crlf_format(uint8_t t) { return t == kCrlf || t == kCrlfEof; }
bool text_format(uint8_t t) { return lf_format(t) || crlf_format(t); }
bool prefixed_format(uint8_t t) { return t >= kVarms && t <= kLlls; }

// Bytes in front of the data. Text, FIXED, U and whole-file records have no prefix and give 0,
// which read_other takes as a sign to use the logical length.
int32_t header_size(uint8_t t) {
  switch (t) {
  case kVarms:
  case kVarls:
  case kLl:
  case kLlls:
    return 2;
  case kLlzz:
  case kVarls4x4:
  case kVarms4x4:
    return 4;
  default:
    return 0;
  }
}

int fd_of(const PLI_FCB *fcb) { return static_cast<int>(fcb->handle); }

char *io_record(PLI_FCB *fcb) {
  return static_cast<char *>(fcb->io_area) + pli::kRecordBufferOffset;
}

void record(PLI_TRANSMIT_NODE *node, uint8_t code) { pliTransmitRecord(node, code); }

void end_of_file(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  record(node, kEndfile);
  // step_read tests this bit when a count of 0 or less asks for no record, and then reports the
  // end of the file again.
  fcb->state_flags |= 0x40;
  set_step(fcb, 24);
}

void put_be16(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void put_le16(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Translates between the file's character set and the variable's.
void translate(const PLI_FCB *fcb, char *data, int32_t length, bool variable_ebcdic, bool to_file) {
  if (!(fcb->translation_flags & 0x01) || length <= 0)
    return;
  const bool file_ebcdic = (fcb->sharing_flags & 0x40) != 0;
  if (file_ebcdic == variable_ebcdic)
    return;
  // The two flags are equal when the bytes must become EBCDIC: writing to an EBCDIC file, or
  // reading an ASCII file into an EBCDIC variable. The work is done in place.
  if (file_ebcdic == to_file)
    pliAsciiToEbcdic(data, data, length);
  else
    pliEbcdicToAscii(data, data, length);
}

// Writes n data bytes from the record buffer in the file's format.
// Answers false (code 46 recorded, step 24) on a short write.
bool write_record(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t n, bool variable_ebcdic,
                  bool print_conversion, bool count_translation) {
  const uint8_t t = fcb->type;
  char *buffer = node->record_buffer;
  uint8_t head[8];
  size_t head_length = 0;
  const char *data = buffer;
  int32_t data_length = n;
  char tail[4];
  size_t tail_length = 0;
  const bool print =
      print_conversion && text_format(t) && (fcb->format_flags & 0x08) && (fcb->line_flags & 0x80);
  // The first byte is a print control character. It becomes line movement before the text and is
  // not written itself: "0ABC" goes out as CR LF LF and "ABC", six bytes in all.
  if (print && n > 0) {
    switch (buffer[0]) {
    case ' ':
      std::memcpy(head, "\r\n", 2), head_length = 2;
      break;
    case '+':
      head[0] = '\r', head_length = 1;
      break;
    case '0':
      std::memcpy(head, "\r\n\n", 3), head_length = 3;
      break;
    case '1':
      if (fcb->stream_flags & 0x20)
        std::memcpy(head, "\r\f", 2), head_length = 2;
      else
        head[0] = '\f', head_length = 1;
      break;
    // Any other control character, '-' included, moves three lines.
    default:
      std::memcpy(head, "\r\n\n\n", 4), head_length = 4;
      break;
    }
    ++data;
    --data_length;
  }
  if (text_format(t)) {
    // A line end within the data is recorded, but the record is still written. For the CRLF
    // formats only the full pair counts, not a single CR or LF.
    const char *end = data + data_length;
    const bool inside = lf_format(t) ? std::find(data, end, '\n') != end
                                     : std::search(data, end, "\r\n", "\r\n" + 2) != end;
    if (inside)
      record(node, kLineEndInside);
    // Print records get no line end here, because the next record's control character supplies the
    // movement.
    if (!print) {
      if (lf_format(t))
        tail[0] = '\n', tail_length = 1;
      else
        std::memcpy(tail, "\r\n", 2), tail_length = 2;
    }
  } else if (prefixed_format(t)) {
    const auto u = static_cast<uint32_t>(n);
    auto *h = head;
    // The kLl, kLlzz and kLlls lengths include the prefix itself. For 80 data bytes kVarms writes
    // 00 50, kLl 00 52, kLlzz 00 54 00 00 and kVarls4x4 50 00 00 00.
    switch (t) {
    case kVarms:
      put_be16(h, u), head_length = 2;
      break;
    case kVarls:
      put_le16(h, u), head_length = 2;
      break;
    case kLl:
      put_be16(h, u + 2), head_length = 2;
      break;
    case kLlzz:
      put_be16(h, u + 4), h[2] = h[3] = 0, head_length = 4;
      break;
    case kVarls4x4:
      put_le16(h, u), put_le16(h + 2, u >> 16), head_length = 4;
      break;
    case kVarms4x4:
      put_be16(h, u >> 16), put_be16(h + 2, u), head_length = 4;
      break;
    default:
      put_le16(h, u + 2), head_length = 2;
      break;
    }
    // The 4x4 formats repeat the prefix after the data.
    if (t == kVarls4x4 || t == kVarms4x4)
      std::memcpy(tail, head, 4), tail_length = 4;
  } else if (t == kFixed || t == kUndefined) {
    // FIXED and U records go out at the full logical length, however small n is.
    data_length = fcb->logical_length;
  }
  if (count_translation)
    translate(fcb, const_cast<char *>(data), data_length, variable_ebcdic, true);
  iovec parts[3] = {{head, head_length},
                    {const_cast<char *>(data), static_cast<size_t>(std::max(data_length, 0))},
                    {tail, tail_length}};
  // Prefix, data and line end or trailer go out in one call, and a result other than the full
  // total counts as a failure; the rest is not retried.
  const size_t total = head_length + parts[1].iov_len + tail_length;
  node->transferred = static_cast<int32_t>(head_length + parts[1].iov_len + tail_length);
  if (writev(fd_of(fcb), parts, 3) != static_cast<ssize_t>(total)) {
    record(node, kIncompleteWrite);
    set_step(fcb, 24);
    return false;
  }
  return true;
}

// Writes a located record that still waits.
bool write_located(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  char *buffer = node->record_buffer;
  // step_locate left the length in reserved2 and the operand kind in reserved3, since that
  // statement's operand is no longer at hand.
  int32_t n = fcb->reserved2;
  if (fcb->reserved3 >= 3 && (fcb->format_flags & 0x20)) {
    // The based VARYING variable's prefix holds its current length.
    const auto length = static_cast<int32_t>(static_cast<uint8_t>(buffer[0]) |
                                             (static_cast<uint8_t>(buffer[1]) << 8));
    // With a located length of 100 and prefix bytes 05 00, five bytes are written. The data then
    // moves down over the prefix, which does not belong in the file.
    n = std::min(length, n);
    std::memmove(buffer, buffer + 2, static_cast<size_t>(std::max(n, 0)));
  }
  // Cleared before the write, so a record whose write fails is not tried again.
  fcb->statement_flags &= static_cast<uint8_t>(~0x20);
  return write_record(fcb, node, n, (fcb->translation_flags & 0x02) != 0, true, true);
}

void step_located(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  // Without a waiting record the statement goes straight on to step 6.
  set_step(fcb, 6);
  if (!(fcb->statement_flags & 0x20))
    return;
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const bool written = write_located(fcb, node);
  if (!written || node->status != 0) {
    node->continuation = 24;
    set_step(fcb, written ? 16 : 24);
  } else if (fcb->state_flags & 0x20) {
    // complete_and_close sets this bit before it issues its LOCATE, so that statement ends here
    // once the old record is written and locates no new one.
    set_step(fcb, 24);
  }
}

void step_select(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step) {
  if (fcb->attributes & PLI_ATTR_UPDATE)
    lseek(fd_of(fcb), 0, SEEK_CUR);
  pli::step_choose(request, fcb, step);
}

void step_delete(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  current_node(fcb)->continuation = 18;
  set_step(fcb, 16);
}

void step_write(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  // Drops the mark left by READ SET, so a later REWRITE without FROM does not write a buffer that
  // this statement has overwritten.
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  // Set before the checks, so the early return below still passes through step_status and ends at
  // 24.
  node->continuation = 24;
  set_step(fcb, 16);
  pli::prepare_operand(fcb, node, false);
  const uint8_t t = fcb->type;
  const int32_t R = fcb->logical_length;
  int32_t n = std::max(node->record.length, 0);
  // These formats have neither a prefix nor a line end to show an empty record, so nothing is
  // written. Text and prefixed formats accept length 0.
  if (n == 0 && (t == kFixed || t == kUndefined || t == kWhole)) {
    record(node, kZeroLength);
    return;
  }
  // A variable that is too long is cut to the logical length and still written; continuation 22
  // replaces 24.
  if (n > R) {
    record(node, kLongerVariable);
    node->continuation = 22;
    n = R;
  } else if (n < R && t == kFixed && ((fcb->format_flags & 0x20) || node->record.kind == 0)) {
    record(node, kShorterVariable);
    node->continuation = 22;
  }
  std::memcpy(node->record_buffer, node->record.data, static_cast<size_t>(n));
  write_record(fcb, node, n, (node->record.flags & 0x80) != 0, true, true);
}

void step_locate(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const auto *statement = static_cast<const PLI_RECORD_STATEMENT *>(request->statement);
  // The indicator is 128 from the start and becomes 0 only at the end, so the early returns leave
  // it at 128.
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 128;
  node->continuation = 24;
  set_step(fcb, 16);
  const uint8_t t = fcb->type;
  const int32_t R = fcb->logical_length;
  const bool scalar_varying = node->record.kind >= 3 && (fcb->format_flags & 0x20);
  // A VARYING operand's two-byte prefix is not part of the record length.
  int32_t n = node->record.length - (scalar_varying ? 2 : 0);
  if (n <= 0 && (t == kFixed || t == kUndefined || t == kWhole)) {
    record(node, kZeroLength);
    return;
  }
  // Nothing is located in this case: the pointer keeps its value and no record is marked as
  // waiting.
  if (n > R) {
    record(node, kLongerVariable);
    return;
  }
  if (n < R && t == kFixed && ((fcb->format_flags & 0x20) || node->record.kind == 0))
    record(node, kShorterVariable);
  // The program receives the address of the record buffer and fills it after this statement;
  // write_located sends it later.
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = node->record_buffer;
  fcb->reserved2 = n;
  fcb->reserved3 = node->record.kind;
  fcb->statement_flags |= 0x20;
  // Keeps the operand's character set in bit 0x02 until the delayed write, which needs it for
  // translation.
  fcb->translation_flags = static_cast<uint8_t>((fcb->translation_flags & ~0x02) |
                                                ((node->record.flags & 0x80) ? 0x02 : 0));
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 0;
}

int32_t header_and_trailer(uint8_t t) {
  return t == kVarls4x4 || t == kVarms4x4 ? 8 : header_size(t);
}

void step_rewrite(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const uint8_t t = fcb->type;
  node->continuation = 24;
  set_step(fcb, 16);
  // take() stores transferred with a line end but without a prefix, so prefix and trailer are
  // added. An 80-byte kVarls4x4 record goes back 88 bytes, an 80-character CRLF record 82.
  const off_t distance = node->transferred + (prefixed_format(t) ? header_and_trailer(t) : 0);
  if (node->options & PLI_STMT_FROM) {
    if (lseek(fd_of(fcb), -distance, SEEK_CUR) < 0) {
      record(node, kSeekFailed);
    } else {
      pli::prepare_operand(fcb, node, false);
      // The new record keeps the data length L of the old one, so the records after it stay in
      // place; a longer variable is cut to L.
      const int32_t L = node->data_length;
      int32_t n = std::max(node->record.length, 0);
      if (n > L) {
        if (t == kFixed && node->record.kind == 0)
          record(node, kLongerVariable);
        n = L;
      } else if (n < L) {
        record(node, kShorterVariable);
      } else if (n == 0 && !text_format(t) && !prefixed_format(t)) {
        record(node, kZeroLength);
      }
      std::memcpy(node->record_buffer, node->record.data, static_cast<size_t>(n));
      // Print conversion is off, so a control character is written as data and a text record gets
      // its line end.
      write_record(fcb, node, L, (node->record.flags & 0x80) != 0, false, true);
    }
  } else if (fcb->statement_flags & 0x40) {
    if (lseek(fd_of(fcb), -distance, SEEK_CUR) < 0)
      record(node, kSeekFailed);
    else
      write_record(fcb, node, node->data_length, false, false, false);
  }
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
}

void step_read_choose(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  const uint32_t o = current_node(fcb)->options;
  // INTO goes before SET. Without either, step 15 reads past records without passing data to the
  // program.
  set_step(fcb, (o & PLI_STMT_INTO) ? 13 : (o & PLI_STMT_SET) ? 14 : 15);
}

// The record found: where it starts, its length with and without line end.
void take(PLI_TRANSMIT_NODE *node, char *start, int32_t length, int32_t data_length,
          uint8_t read_flags) {
  // For block reading this points into the block buffer, so it is good only until the next refill.
  node->access_word = reinterpret_cast<intptr_t>(start);
  node->transferred = length;
  node->data_length = data_length;
  node->read_flags = read_flags;
}

// The length without the line end of a text record of n bytes at p.
int32_t without_line_end(uint8_t t, const char *p, int32_t n, bool ended) {
  if (n <= 0)
    return 0;
  if (lf_format(t))
    return ended && p[n - 1] == '\n' ? n - 1 : n;
  // "AB" CR LF has n = 4 and gives 2; "AB" CR has n = 3 and also gives 2.
  if (n >= 2 && p[n - 2] == '\r' && p[n - 1] == '\n')
    return n - 2;
  return p[n - 1] == '\r' ? n - 1 : n; // a lone CR ends a record; a final one is dropped
}

// Position of the line end in [from, to) for the text format, or -1.
int32_t find_line_end(uint8_t t, const char *buffer, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i) {
    // A CR in the last position is not reported, because the callers look at the byte after it to
    // tell CR LF from a lone CR.
    if (lf_format(t) ? buffer[i] == '\n' : (buffer[i] == '\r' && i + 1 < to))
      return i;
  }
  return -1;
}

// Block-buffered reading of text records.
bool read_text_block(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const uint8_t t = fcb->type;
  char *base = fcb->buffer;
  for (;;) {
    // Set when the previous record used up the last block, so the end is reported without another
    // read.
    if (fcb->state_flags & 0x01) {
      fcb->state_flags &= static_cast<uint8_t>(~0x01);
      end_of_file(fcb, node);
      return false;
    }
    if (!(fcb->record_flags & 0x01)) {
      const ssize_t n = read(fd_of(fcb), base, static_cast<size_t>(fcb->buffer_size));
      if (n < 0) {
        record(node, kStreamError);
        set_step(fcb, 24);
        return false;
      }
      fcb->record_flags &= static_cast<uint8_t>(~0x02);
      // A block shorter than the buffer is taken to be the last one.
      if (n < fcb->buffer_size)
        fcb->record_flags |= 0x02;
      if (n == 0 || (n == 1 && base[0] == 0x1A)) {
        end_of_file(fcb, node);
        return false;
      }
      int32_t valid = static_cast<int32_t>(n);
      // The 0x1A mark cuts the data only in the last block and only for the two formats that use
      // one; elsewhere it is an ordinary byte.
      if ((t == kCrlfEof || t == kLfEof) && (fcb->record_flags & 0x02)) {
        const char *eof = static_cast<const char *>(std::memchr(base, 0x1A, valid));
        if (eof != nullptr)
          valid = static_cast<int32_t>(eof - base);
      }
      fcb->valid_bytes = valid;
      fcb->current_record = base;
      fcb->record_flags |= 0x01;
    }
    const bool short_block = (fcb->record_flags & 0x02) != 0;
    const auto at = static_cast<int32_t>(fcb->current_record - base);
    const int32_t end = fcb->valid_bytes;
    if (short_block && at >= end) {
      end_of_file(fcb, node);
      return false;
    }
    int32_t p = find_line_end(t, base, at, end);
    if (p >= 0) {
      int32_t after = p + 1;
      uint8_t flags = 0x01;
      // base[p + 1] lies within the block, since find_line_end does not report a CR in the last
      // position.
      if (crlf_format(t) && base[p + 1] == '\n')
        after = p + 2, flags |= 0x02;
      take(node, base + at, after - at, without_line_end(t, base + at, after - at, true), flags);
      fcb->current_record = base + after;
      // If a last block of 8 bytes ends with this record, after is 8 and the next read reports the
      // end of the file.
      if (short_block && after >= end)
        fcb->state_flags |= 0x01;
      return true;
    }
    // The last record may lack a line end; it is still delivered, with read flags 0.
    if (short_block) {
      take(node, base + at, end - at, without_line_end(t, base + at, end - at, false), 0);
      fcb->current_record = base + end;
      fcb->state_flags |= 0x01;
      return true;
    }
    // A full block that starts with this record and has no line end means that the record is
    // longer than the buffer, and a refill would bring the same bytes.
    if (at == 0) {
      record(node, kRecordTooLong);
      set_step(fcb, 24);
      return false;
    }
    // The record crosses the block end: the next refill starts at it.
    fcb->record_flags &= static_cast<uint8_t>(~0x01);
    // This block was full, so end equals the bytes read and the distance is exact: with 4096 bytes
    // and a record starting at 4000, the file goes back 96.
    if (lseek(fd_of(fcb), -static_cast<off_t>(end - at), SEEK_CUR) < 0) {
      record(node, kSeekFailed);
      set_step(fcb, 24);
      return false;
    }
  }
}

// Direct reading of text records (UPDATE files) into the record buffer.
bool read_text_direct(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const uint8_t t = fcb->type;
  char *buffer = io_record(fcb);
  // Reads up to the longest possible record at once; what follows the line end is given back
  // below.
  const ssize_t got = read(fd_of(fcb), buffer, static_cast<size_t>(fcb->physical_length));
  if (got < 0) {
    record(node, kStreamError);
    set_step(fcb, 24);
    return false;
  }
  const auto n = static_cast<int32_t>(got);
  if (n == 0 || (n == 1 && buffer[0] == 0x1A)) {
    end_of_file(fcb, node);
    return false;
  }
  int32_t p = find_line_end(t, buffer, 0, n);
  int32_t end;
  uint8_t flags = 0x01;
  if (p >= 0) {
    end = p + 1;
    if (crlf_format(t) && buffer[p + 1] == '\n')
      end = p + 2, flags |= 0x02;
  } else if (const void *eof = std::memchr(buffer, 0x1A, static_cast<size_t>(n))) {
    end = static_cast<int32_t>(static_cast<const char *>(eof) - buffer);
    flags = 0;
  } else if (n < fcb->physical_length) {
    end = n; // the last record has no line end
    flags = 0;
  } else {
    record(node, kRecordTooLong);
    set_step(fcb, 24);
    return false;
  }
  // The file must stand directly behind this record, because REWRITE seeks back from there. With
  // 128 bytes read and a record of 82, it goes back 46.
  if (end < n && lseek(fd_of(fcb), -static_cast<off_t>(n - end), SEEK_CUR) < 0) {
    record(node, kSeekFailed);
    set_step(fcb, 24);
    return false;
  }
  take(node, buffer, end, without_line_end(t, buffer, end, flags != 0), flags);
  return true;
}

// Reads exactly n bytes; answers the count read (short at the end), -1 on error.
ssize_t read_full(int fd, void *target, size_t n) {
  size_t done = 0;
  // One read may bring fewer bytes than asked for, as from a pipe, so the loop goes on until n
  // bytes or the end.
  while (done < n) {
    const ssize_t got = read(fd, static_cast<char *>(target) + done, n - done);
    if (got < 0)
      return -1;
    if (got == 0)
      break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// Reading of prefixed, FIXED and U records.
bool read_other(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const uint8_t t = fcb->type;
  const int fd = fd_of(fcb);
  char *buffer = io_record(fcb);
  const bool input = !(fcb->attributes & PLI_ATTR_UPDATE);
  auto fail = [&](uint8_t code) {
    record(node, code);
    set_step(fcb, 24);
    return false;
  };
  int32_t length = fcb->logical_length;
  const int32_t h = header_size(t);
  if (h > 0) {
    uint8_t head[4];
    const ssize_t got = read_full(fd, head, static_cast<size_t>(h));
    if (got < 0)
      return fail(kStreamError);
    // A prefix that is cut off counts as the end of the file, not as a stream error.
    if (got < h) {
      end_of_file(fcb, node);
      return false;
    }
    const uint32_t be = (uint32_t{head[0]} << 8) | head[1];
    const uint32_t le = (uint32_t{head[1]} << 8) | head[0];
    int64_t value = 0;
    // Undoes the prefixes of write_record: 00 52 as kLl gives 80. Bytes that cannot be a length
    // give a negative value, for example a kLlzz prefix whose last two bytes are not zero.
    switch (t) {
    case kVarms:
      value = be;
      break;
    case kVarls:
      value = static_cast<int16_t>(le);
      break;
    case kLl:
      value = int64_t{be} - 2;
      break;
    case kLlzz:
      value = (head[2] != 0 || head[3] != 0) ? -1 : int64_t{be} - 4;
      break;
    case kLlls:
      value = int64_t{le} - 2;
      break;
    case kVarls4x4:
      value = static_cast<int32_t>(le | (uint32_t{head[2]} << 16) | (uint32_t{head[3]} << 24));
      break;
    default:
      value = (head[0] & 0x80)
                  ? -1
                  : static_cast<int64_t>((be << 16) | (uint32_t{head[2]} << 8) | head[3]);
      break;
    }
    // Also reached when a kLl or kLlls length is below 2 or a kLlzz length below 4, since the
    // prefix counts itself.
    if (value < 0) {
      end_of_file(fcb, node);
      return false;
    }
    // Must precede the data read, because the record buffer is used for at most the logical
    // length.
    if (value > fcb->logical_length)
      return fail(kRecordTooLong);
    length = static_cast<int32_t>(value);
  }
  const ssize_t got = read_full(fd, buffer, static_cast<size_t>(length));
  if (got < 0)
    return fail(kStreamError);
  // An empty prefixed record also reads 0 bytes, but it is valid; hence the test on length.
  if (got == 0 && length > 0) {
    end_of_file(fcb, node);
    return false;
  }
  if (got < length) {
    if (t == kFixed && input) {
      record(node, kLongerVariable);
      node->continuation = 22;
      node->data_length = 0;
      set_step(fcb, 24);
      return false;
    }
    // U and whole-file records may be shorter than the logical length and take the count that was
    // read. Other formats reaching this point report the end of the file.
    if (t != kUndefined && t != kWhole) {
      end_of_file(fcb, node);
      return false;
    }
    length = static_cast<int32_t>(got);
  }
  if (t == kVarls4x4 || t == kVarms4x4) {
    uint8_t trailer[4];
    // The trailing length is read so that the file stands at the next record's prefix.
    if (read_full(fd, trailer, 4) != 4) {
      end_of_file(fcb, node);
      return false;
    }
  }
  take(node, buffer, length, length, 0);
  return true;
}

// Character reading from a device (a console).
bool read_characters(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const uint8_t t = fcb->type;
  if (!text_format(t))
    return read_other(fcb, node);
  char *buffer = io_record(fcb);
  int32_t n = 0;
  for (;;) {
    char c;
    // Reading one byte at a time takes nothing beyond the line end from the device.
    const ssize_t got = read(fd_of(fcb), &c, 1);
    if (got < 0) {
      record(node, kStreamError);
      set_step(fcb, 24);
      return false;
    }
    if (got == 0) {
      end_of_file(fcb, node); // a last line without a line end is dropped
      return false;
    }
    // In the CRLF formats an LF ends the line only after a CR; a lone LF is stored as data.
    if (c == '\n' && (lf_format(t) || (n > 0 && buffer[n - 1] == '\r'))) {
      buffer[n++] = c;
      break;
    }
    // CRLF allows one more byte for the CR. With a logical length of 80 the buffer then holds up
    // to 82 bytes, the final LF included.
    if (n >= fcb->logical_length + (crlf_format(t) ? 1 : 0)) {
      record(node, kRecordTooLong);
      set_step(fcb, 24);
      return false;
    }
    buffer[n++] = c;
  }
  take(node, buffer, n, without_line_end(t, buffer, n, true), crlf_format(t) ? 0x03 : 0x01);
  return true;
}

bool read_one(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  if (fcb->state_flags & 0x01) {
    fcb->state_flags &= static_cast<uint8_t>(~0x01);
    end_of_file(fcb, node);
    return false;
  }
  // Device codes from 4 up are read character by character, except in UPDATE files, which need to
  // seek.
  if (fcb->device_code >= 4 && !(fcb->attributes & PLI_ATTR_UPDATE))
    return read_characters(fcb, node);
  if (!text_format(fcb->type))
    return read_other(fcb, node);
  if (fcb->attributes & PLI_ATTR_UPDATE || fcb->buffer == nullptr)
    return read_text_direct(fcb, node);
  return read_text_block(fcb, node);
}

void step_read(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t step) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 16);
  // prepare_operand must run before the copy in step_into, since it moves the data address past a
  // VARYING prefix. Continuation 20 is step_into and 21 is step_set.
  if (step == 13) {
    pli::prepare_operand(fcb, node, true);
    node->continuation = 20;
  } else {
    node->continuation = step == 14 ? 21 : 24;
  }
  int64_t count = 1;
  // With this option the operand's address field holds the number of records itself, not an
  // address.
  if (step == 15 && (node->options & PLI_STMT_COUNT))
    count = reinterpret_cast<intptr_t>(node->record.data);
  if (count <= 0) {
    if (fcb->state_flags & 0x40)
      end_of_file(fcb, node);
    return;
  }
  // Stops at the first failure, whose step and condition are already set by read_one.
  for (int64_t i = 0; i < count; ++i)
    if (!read_one(fcb, node))
      return;
}

void step_status(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  // The stored continuation is the normal way on; a nonzero node status replaces it with 24.
  set_step(fcb, node->continuation);
  if (node->status != 0) {
    record(node, kStreamError);
    set_step(fcb, 24);
  }
}

void step_into(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags |= 0x80;
  set_step(fcb, 24);
  const int32_t copied =
      pli::move_into_variable(node, reinterpret_cast<const char *>(node->access_word),
                              node->data_length, fcb->type == kFixed);
  PLI_RECORD_OPERAND &r = node->record;
  // Translation follows the copy, so the file's buffer is unchanged, and it starts behind a
  // VARYING prefix, which stays as stored.
  translate(fcb, static_cast<char *>(r.data), std::max(copied, 0), (r.flags & 0x80) != 0, false);
  fcb->last_length = std::max(copied, 0);
}

void step_set(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  // Bit 0x40 marks a record that REWRITE without FROM may write back.
  fcb->statement_flags |= 0x80 | 0x40;
  set_step(fcb, 24);
  auto *start = reinterpret_cast<char *>(node->access_word);
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = start;
  fcb->last_length = node->data_length;
  // The program gets the buffer's own address, so the text is translated in place and not in a
  // copy.
  translate(fcb, start, node->data_length, (node->record.flags & 0x80) != 0, false);
  // REWRITE without FROM writes from record_buffer, so the record has to be there; memmove allows
  // both addresses to be the same.
  if (fcb->attributes & PLI_ATTR_UPDATE)
    std::memmove(node->record_buffer, start, static_cast<size_t>(node->data_length));
}

void step_check(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step) {
  pli::step_state_check(request, fcb, step, true);
}

void step_node(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step) {
  pli::step_take_node(request, fcb, step, false);
}

} // namespace

namespace pli {

// Clears node flag 0x80, then moves a VARYING operand past its prefix or
// measures a NUL-terminated one.
void prepare_operand(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, bool read) {
  node->flags &= static_cast<uint8_t>(~0x80);
  PLI_RECORD_OPERAND &r = node->record;
  if (r.kind >= 3 && (fcb->format_flags & 0x20)) {
    // The flag tells move_into_variable that the prefix lies two bytes before data. A second call
    // on the same operand would move the address twice.
    node->flags |= 0x80;
    r.data = static_cast<char *>(r.data) + 2;
    r.length -= 2;
  } else if (r.kind == 2 && !read) {
    const auto declared = static_cast<size_t>(r.length & 0xFFFF);
    // The scan stops at the declared length, so a string without a terminator uses its full size.
    // When reading, the declared length is kept as the room available.
    r.length = static_cast<int32_t>(strnlen(static_cast<const char *>(r.data), declared));
  }
}

void store_prefix(PLI_RECORD_OPERAND &r, int32_t length) {
  // data must already have been moved past the prefix by prepare_operand.
  auto *prefix = static_cast<uint8_t *>(r.data) - 2;
  uint32_t v = static_cast<uint32_t>(length);
  // Kinds 4 and 6 hold their length in bits, so 10 bytes are stored as 80. Kinds 5 and 6 store the
  // high byte first.
  if (r.kind == 4 || r.kind == 6)
    v *= 8;
  if (r.kind == 5 || r.kind == 6)
    put_be16(prefix, v);
  else
    put_le16(prefix, v);
}

int32_t move_into_variable(PLI_TRANSMIT_NODE *node, const char *record, int32_t length,
                           bool fixed) {
  PLI_RECORD_OPERAND &r = node->record;
  const int32_t v = std::max(r.length, 0);
  if (length > v)
    pliTransmitRecord(node, kShorterVariable);
  else if (length < v && fixed && !(node->flags & 0x80) && r.kind == 0)
    pliTransmitRecord(node, kLongerVariable);
  if (length < 0) {
    pliTransmitRecord(node, kLongerVariable);
    return -1;
  }
  // A record of 100 bytes for a variable of 80 copies 80, after the condition has been recorded
  // above.
  const int32_t copied = std::min(length, v);
  std::memcpy(r.data, record, static_cast<size_t>(copied));
  // The prefix receives the copied length, so it never exceeds the variable. Kind 2 gets a
  // terminator instead, one byte beyond the copied data.
  if (node->flags & 0x80)
    store_prefix(r, copied);
  else if (r.kind == 2)
    static_cast<char *>(r.data)[copied] = 0;
  return copied;
}

// Table 1: native CONSECUTIVE files.
extern const PLI_TRANSMIT_STEP kConsecutiveSteps[24] = {
    nullptr,          step_option_check, step_check,  step_node,  step_located, step_located,
    step_select,      step_select,       step_delete, step_write, step_locate,  step_rewrite,
    step_read_choose, step_read,         step_read,   step_read,  step_status,  step_status,
    step_status,      step_status,       step_into,   step_set,   step_end,     step_end,
};

} // namespace pli

// The result is 0 whatever happens; conditions are recorded in the transmission node by the steps.
// The 1 selects the table above.
extern "C" intptr_t pliTransmitConsecutive(void *request) {
  pli::run_transmission(static_cast<PLI_STATEMENT_REQUEST *>(request), 1);
  return 0;
}
