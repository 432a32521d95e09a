// The native access method's opener: CONSECUTIVE and REGIONAL(1) files,
// stream files and devices on the file's byte stream (a file descriptor).
#include "orxws20.h"
#include "pli_files.h"
#include "stream.h"
#include "transmit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kMaxBlock = 32760;
constexpr int32_t kFullNameSize = 256;

// Atomic so that concurrent opens draw different numbers for their DD variables. pliOpenNative
// reduces the number modulo 1000, so names come round again after 1000 shared opens.
std::atomic<unsigned> g_share_counter{0};

bool has(uint32_t attributes, uint32_t bit) { return (attributes & bit) != 0; }

// Operation codes are spaced four apart from PLI_OP_INVALID, so the code PLI_OP_INVALID + 8 lands
// in operations[2].
void set_entry(PLI_FCB *fcb, int32_t code, PLI_FILE_ENTRY entry) {
  fcb->head.operations[(code - PLI_OP_INVALID) / 4] = entry;
}

using pli::kRecordBufferOffset;

// Opens NAME (a file name, or "DD:x" whose variable holds a file name and a
// ",share(...)" option) in MODE ("rb", "rb+", "wb", then ", blksize=n").
int open_stream(const char *name, const char *mode) {
  std::string path = name;
  std::string share;
  if (path.compare(0, 3, "DD:") == 0) {
    // The "DD:" prefix is part of the variable's name. An unset variable fails the open just as a
    // missing file does.
    const char *value = std::getenv(path.c_str());
    if (value == nullptr)
      return -1;
    path = value;
    // The last ",share(" counts, and seven characters are skipped: "/tmp/a,share(none)" gives the
    // path "/tmp/a" and the share text "none)". The closing parenthesis stays on, which is why the
    // test below compares four characters only.
    if (const size_t at = path.rfind(",share("); at != std::string::npos) {
      share = path.substr(at + 7);
      path.erase(at);
    }
  }
  // Only the start of MODE matters here; the ", blksize=n" tail is ignored. "rb+" neither creates
  // nor truncates the file, which append relies on, while "wb" does both.
  int flags = O_RDONLY;
  if (std::strncmp(mode, "rb+", 3) == 0)
    flags = O_RDWR;
  else if (std::strncmp(mode, "wb", 2) == 0)
    flags = O_WRONLY | O_CREAT | O_TRUNC;
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0)
    return -1;
  struct stat st {};
  // POSIX lets a directory be opened read-only, so this has to be checked after the open and
  // turned into a failure.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // SHARE(NONE) keeps every other opener out while the file is open.
  if (share.compare(0, 4, "none") == 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool file_exists(const char *name) {
  struct stat st {};
  return ::stat(name, &st) == 0 && !S_ISDIR(st.st_mode);
}

// The name found along DPATH (';'-separated directories), or empty.
std::string search_dpath(const char *name) {
  // A name that contains a slash already says where the file is and is not searched for.
  const char *list = std::getenv("DPATH");
  if (list == nullptr || std::strchr(name, '/') != nullptr)
    return {};
  const std::string entries = list;
  size_t p = 0;
  // The bound is inclusive because q becomes entries.size() for the last entry, and p = q + 1 then
  // passes the end and stops the loop.
  while (p <= entries.size()) {
    size_t q = entries.find(';', p);
    if (q == std::string::npos)
      q = entries.size();
    // Empty entries are skipped, so candidate.back() has a character to look at. With DPATH
    // "/a;;/b/" and the name "x", the candidates are "/a/x" and "/b/x".
    if (q > p) {
      std::string candidate = entries.substr(p, q - p);
      if (candidate.back() != '/')
        candidate += '/';
      candidate += name;
      if (file_exists(candidate.c_str()))
        return candidate;
    }
    p = q + 1;
  }
  return {};
}

// Tells whether the file's attributes suit the device. Codes 6, 7 and 8 become descriptors 0, 1
// and 2 in pliOpenNative, hence INPUT for 6 and OUTPUT for 7 and 8.
bool device_allowed(uint8_t device, uint32_t a) {
  switch (device) {
  case 2:
  case 3:
  case 7:
  case 8:
  case 9:
    return has(a, PLI_ATTR_OUTPUT);
  case 4:
    return !has(a, PLI_ATTR_UPDATE);
  case 5:
  case 6:
    return has(a, PLI_ATTR_INPUT);
  default:
    return true;
  }
}

} // namespace

// Builds the file's full name as a 256-byte blank-padded field with a zero byte after it. It reads
// the title's name as it stands at the time, so it must run after pliOpenNative has replaced that
// name for a device or a DPATH hit.
extern "C" void pliFillFullName(PLI_FCB *fcb, const PLI_TITLE_OPTIONS *options) {
  const PLI_TITLE_OPTIONS &o = *options;
  auto *name = static_cast<char *>(ORXPPGDA(kFullNameSize + 1));
  std::memset(name, ' ', kFullNameSize);
  name[kFullNameSize] = 0;
  std::string full = o.file_name;
  const bool has_separator = full.find_first_of("\\/") != std::string::npos;
  if (!has_separator) {
    char cwd[PATH_MAX];
    // If the current directory cannot be obtained, the bare name is kept.
    if (getcwd(cwd, sizeof cwd) != nullptr) {
      // A name such as "STDOUT" is not placed in a directory but becomes "STDOUT:".
      if (full.compare(0, 3, "STD") == 0 || full.compare(0, 3, "std") == 0) {
        full += ':';
      } else {
        const std::string dir = cwd;
        full = dir + (dir.find('\\') != std::string::npos ? "\\" : "/") + full;
      }
    }
  }
  // Longer names are cut at 256 bytes; the terminator set above is not overwritten.
  std::memcpy(name, full.data(), std::min<size_t>(full.size(), kFullNameSize));
  // This slot of the operation table holds a data pointer cast to the entry type. It must be cast
  // back to char * and not be called.
  set_entry(fcb, PLI_OP_FULL_NAME, reinterpret_cast<PLI_FILE_ENTRY>(name));
}

namespace pli {

// Returns the number of control bytes in front of the data: 1 (ASA) or 4 for PRINT, 0 (ASA) or 3
// for other files with format flag 0x08, and 0 otherwise. It also sets or clears line flag 0x80,
// which pliSettleRecordFormat reads later when it picks the delimiter, so it must run first.
int32_t control_length(PLI_OPEN_CONTEXT *c, bool print) {
  PLI_FCB *fcb = c->fcb;
  if (!print && !(fcb->format_flags & 0x08))
    return 0;
  const bool asa = (c->title->option4 & 0x04) != 0;
  if (asa)
    fcb->line_flags &= static_cast<uint8_t>(~0x80);
  else
    fcb->line_flags |= 0x80;
  return asa ? (print ? 1 : 0) : (print ? 4 : 3);
}

// Takes the line size from the first source that has one: the FCB, the record length less K, the
// tab table for PRINT, then 1024 if UNBOUNDED. A PRINT file with record length 137 and K = 4 gets
// line size 133. On failure the subcode is set and the FCB's lengths are left unchanged.
bool settle_line_size(PLI_OPEN_CONTEXT *c, int32_t k, bool print, bool unbounded) {
  PLI_FCB *fcb = c->fcb;
  int32_t line = fcb->line_size;
  if (line == 0) {
    if (fcb->logical_length > 0)
      line = fcb->logical_length - k;
    else if (print && pliTabTable != nullptr)
      line = static_cast<int16_t>(pliTabTable[2]);
    else if (unbounded)
      line = 1024;
  }
  if (line == 0) {
    c->subcode = 3;
    return false;
  }
  // A record length shorter than the control bytes ends here: length 3 with K = 4 gives -1 and
  // subcode 6. A length equal to K gives 0 and was caught above with subcode 3.
  if (line < 0 || line > 32000) {
    c->subcode = 6;
    return false;
  }
  fcb->line_size = static_cast<int16_t>(line);
  // Recomputed because the line size may have come from elsewhere: a given line size of 120 with K
  // = 4 makes the record length 124, whatever it was before.
  fcb->logical_length = line + k;
  return true;
}

// Allocates a stream file's buffers and copies the title's options into the FCB. The logical and
// physical lengths, and for output the line size, must be settled already, since the allocations
// and the output line count are taken from them. HEAD is the number of bytes kept free in front of
// the record.
void set_up_stream_file(PLI_OPEN_CONTEXT *c, PLI_STREAM_RECORD_ROUTINE routine, int32_t head,
                        int32_t buffer_size) {
  PLI_FCB *fcb = c->fcb;
  const PLI_TITLE_OPTIONS &o = *c->title;
  const uint32_t a = fcb->attributes;
  const auto record_size = static_cast<size_t>(fcb->physical_length + 4 + head);
  fcb->record_buffer = static_cast<char *>(ORXPPGDA(static_cast<uint32_t>(record_size)));
  std::memset(fcb->record_buffer, ' ', record_size);
  // The record routine travels in a void pointer field, so its user has to cast it back to
  // PLI_STREAM_RECORD_ROUTINE.
  fcb->nodes_used = reinterpret_cast<void *>(routine);
  if (has(a, PLI_ATTR_INPUT)) {
    fcb->value1 = fcb->logical_length + 60;
    fcb->io_area = ORXPPGDA(static_cast<uint32_t>(fcb->value1));
    std::memset(fcb->io_area, 0, static_cast<size_t>(fcb->value1));
    pli::scan_attach(fcb, fcb->io_area, fcb->logical_length);
    fcb->current = fcb->record_buffer + head;
    fcb->position = 1; // past the end of no record: the first GET reads one
  } else {
    fcb->line_word = fcb->line_size;
    // The line follows its carriage-control character.
    fcb->current = fcb->record_buffer + head + 1;
  }
  // The reader's block buffer, or the access method's reply area.
  if (buffer_size > 0) {
    fcb->buffer_size = buffer_size;
    fcb->buffer = static_cast<char *>(ORXPPGDA(static_cast<uint32_t>(buffer_size)));
    std::memset(fcb->buffer, 0, static_cast<size_t>(buffer_size));
  }
  fcb->current_record = fcb->record_buffer;
  fcb->tab_table = const_cast<uint16_t *>(pliTabTable);
  if (o.option5 & 0x80)
    fcb->stream_flags |= 0x20;
  if (o.option1 & 0x20)
    fcb->line_flags |= 0x20;
  // Unlike its neighbours, this option sets a bit outside the FCB, so its effect is not confined
  // to this file.
  if (o.option1 & 0x01)
    ORXPPTCA[1] |= 0x02;
  if (o.option2 & 0x80)
    fcb->line_flags |= 0x04;
  if (o.option2 & 0x40)
    fcb->sharing_flags |= 0x01;
  if (o.option2 & 0x20)
    fcb->statement_flags |= 0x02;
  if (o.option5 & 0x10)
    fcb->sharing_flags |= 0x40;
}

} // namespace pli

extern "C" {

// Settles type, lengths and buffer size in an order that matters: the type decides whether a
// length may be defaulted, the control length goes into the record length, and the buffer size
// needs both lengths. Errors are reported only through c->subcode, which is not cleared here, so
// it must be zero on entry because pliOpenNative tests it afterwards.
void pliSettleRecordFormat(PLI_OPEN_CONTEXT *c) {
  PLI_FCB *fcb = c->fcb;
  const PLI_TITLE_OPTIONS &o = *c->title;
  const uint32_t a = c->attributes;
  const bool stream = has(a, PLI_ATTR_STREAM);
  const bool print = has(a, PLI_ATTR_PRINT);
  // 1. TYPE.
  if (o.device == 6) {
    fcb->type = stream ? 3 : (o.type == 5 || o.type == 6 || o.type == 13) ? o.type : 1;
  } else if (o.device == 7 || o.device == 8) {
    fcb->type = o.type == 5 ? 5 : 1;
  } else if (c->environment->organization == 16) {
    fcb->type = 5;
  } else {
    fcb->type = o.type != 0 ? o.type : 3;
  }
  // 2. Control length.
  const int32_t k = pli::control_length(c, print);
  // 3. Logical record length.
  if (fcb->logical_length == 0 && o.lrecl > 0)
    fcb->logical_length = o.lrecl;
  // Type 5 on a device code below 4 gets no default of 1024. Without a line size, record length or
  // PRINT tab table it ends with subcode 3, as the record files below do.
  if (stream && has(a, PLI_ATTR_OUTPUT)) {
    // 4. Line size of a stream output file.
    if (!pli::settle_line_size(c, k, print, !(o.device < 4 && fcb->type == 5)))
      return;
  } else if (fcb->logical_length <= 0) {
    // 5. Other files.
    if (o.device < 4 && fcb->type == 5) {
      c->subcode = 3;
      return;
    }
    fcb->logical_length = 1024;
  } else if (fcb->format_flags & 0x08) {
    // A given record length does not count the control bytes: 80 with three control bytes becomes
    // 83. The default of 1024 above is used as it is.
    fcb->logical_length += k;
  }
  // 6. Delimiter and physical length.
  int32_t d = 0;
  // With line flag 0x80 clear, types 1 and 2 add one byte and types 3 and 4 add two, so a type 3
  // record of 80 bytes has physical length 82. With the flag set it stays 80. Type 9 adds four
  // bytes either way.
  switch (fcb->type) {
  case 1:
  case 2:
    d = (fcb->line_flags & 0x80) ? 0 : 1;
    break;
  case 3:
  case 4:
    d = (fcb->line_flags & 0x80) ? 0 : 2;
    break;
  case 9:
    d = 4;
    break;
  default:
    break;
  }
  // Added in 64 bits so that a very large record length cannot overflow before it is compared with
  // the limit.
  const int64_t physical = int64_t{d} + fcb->logical_length;
  if (fcb->logical_length <= 0 || physical > 32767) {
    c->subcode = 7;
    return;
  }
  fcb->physical_length = static_cast<int32_t>(physical);
  // 7. Buffer size.
  if (o.option1 & 0x80) {
    const int32_t given = std::min(o.bufsize, kMaxBlock);
    fcb->buffer_size = given != 0 ? given : fcb->physical_length;
  } else if (stream) {
    // Zero means that no size was asked for: pliBuildOpenMode then leaves out blksize, and
    // pliFinishNativeOpen gives a stream input file 4096 bytes.
    fcb->buffer_size = 0;
  } else if (o.device >= 4) {
    fcb->buffer_size = fcb->physical_length > 0 ? fcb->physical_length : kMaxBlock;
  } else {
    fcb->buffer_size = kMaxBlock;
  }
  // Rounds down to whole records so that none straddles two blocks: 32760 with 80-byte records
  // becomes 32720, or 409 records.
  if (fcb->type == 5 && fcb->logical_length > 0)
    fcb->buffer_size -= fcb->buffer_size % fcb->logical_length;
  // 8. LLZZ on a device.
  if (fcb->type == 9 && o.device != 0)
    c->subcode = 2;
}

// MODE receives a two-byte length followed by the text, so it must have room for 72 bytes. For an
// input file with a buffer of 32720 the length is 17 and the text is "rb, blksize=32720". The
// buffer size must be settled before the call.
void pliBuildOpenMode(PLI_FCB *fcb, const PLI_TITLE_OPTIONS *o, char *mode, int32_t *append) {
  std::string text;
  *append = 0;
  const uint32_t a = fcb->attributes;
  if (has(a, PLI_ATTR_UPDATE)) {
    text = "rb+";
  } else if (has(a, PLI_ATTR_OUTPUT)) {
    // Append needs a file that is already there, because "rb+" does not create one. Otherwise the
    // file is created with "wb" and there is nothing to position past.
    if ((o->option4 & 0x40) && fcb->organization != 16 && file_exists(o->file_name)) {
      text = "rb+";
      *append = 1;
    } else {
      text = "wb";
    }
  } else {
    text = "rb";
  }
  if (fcb->buffer_size != 0)
    text += ", blksize=" + std::to_string(fcb->buffer_size);
  const auto length = static_cast<int16_t>(std::min<size_t>(text.size(), 70));
  std::memcpy(mode, &length, 2);
  std::memcpy(mode + 2, text.data(), static_cast<size_t>(length));
  if (length < 70)
    mode[2 + length] = 0;
}

// Leaves the descriptor where the next write belongs. A final 0x1A byte is to be overwritten: in a
// file of 101 bytes that ends with one, writing starts at offset 100.
void pliPositionForAppend(PLI_OPEN_CONTEXT *c) {
  const int fd = static_cast<int>(c->fcb->handle);
  const off_t end = lseek(fd, 0, SEEK_END);
  // Covers an empty file as well as a descriptor that cannot seek.
  if (end <= 0)
    return;
  char last = 0;
  // pread does not move the file offset, so without a 0x1A the position stays at the end.
  if (pread(fd, &last, 1, end - 1) == 1 && last == 0x1A)
    lseek(fd, end - 1, SEEK_SET);
}

// Writes the dummy records of a new regional file, 50 unless the title gives a count. It needs a
// positive record length and an I/O area already allocated, since the file's size goes into the
// node there.
void pliPreformatRegional(PLI_OPEN_CONTEXT *c) {
  PLI_FCB *fcb = c->fcb;
  const int32_t count = c->title->reccount > 0 ? c->title->reccount : 50;
  std::string dummy(static_cast<size_t>(fcb->logical_length), '\0');
  // The 0xFF mark goes into byte 0 or byte 2 depending on format flag 0x20. A record too short to
  // have a byte 2 is marked in its last byte.
  dummy[(fcb->format_flags & 0x20) ? 0 : std::min<size_t>(2, dummy.size() - 1)] =
      static_cast<char>(0xFF);
  const int fd = static_cast<int>(fcb->handle);
  for (int32_t i = 0; i < count; ++i)
    if (write(fd, dummy.data(), dummy.size()) != static_cast<ssize_t>(dummy.size())) {
      c->subcode = 5;
      return;
    }
  // Sequential output starts again at the first record; for other files the offset stays behind
  // the last dummy.
  if (has(fcb->attributes, PLI_ATTR_SEQUENTIAL) && lseek(fd, 0, SEEK_SET) != 0) {
    c->subcode = 5;
    return;
  }
  auto *node = static_cast<PLI_TRANSMIT_NODE *>(fcb->io_area);
  // The file's extent in bytes, as for existing files in pliFinishNativeOpen: 50 records of 80
  // bytes give 4000.
  node->access_word = static_cast<intptr_t>(count) * fcb->logical_length;
}

void pliFinishNativeOpen(PLI_OPEN_CONTEXT *c) {
  PLI_FCB *fcb = c->fcb;
  const PLI_TITLE_OPTIONS &o = *c->title;
  const uint32_t a = fcb->attributes;
  // 1-2. Access method, devices, sharing.
  fcb->access_method = 0x20;
  fcb->statement_flags |= 0x08;
  fcb->stream_flags |= 0x08;
  if (o.option4 & 0x40)
    fcb->sharing_flags |= 0x10;
  if (o.option1 & 0x40)
    fcb->line_flags |= 0x40;
  fcb->device_code = o.device;
  if (o.device > 3) {
    fcb->line_flags |= 0x01;
    // Makes the stream branch below choose the console reader for input.
    fcb->reader_selector = 64;
  }
  // The share code occupies bits 2 and 3 of sharing_flags: option 0x01 stores 3 (0x0C), 0x02
  // stores 1 (0x04), and 0x04 alone stores 0. With none of them the old value remains.
  if (o.option5 & 0x07) {
    const uint8_t share = (o.option5 & 0x01) ? 3 : (o.option5 & 0x02) ? 1 : 0;
    fcb->sharing_flags = static_cast<uint8_t>((fcb->sharing_flags & ~0x0C) | (share << 2));
  }
  // 3. Full file name.
  pliFillFullName(fcb, &o);
  // Stream files are finished inside this branch and return, so the record operations and the node
  // below are set up for record files only.
  if (has(a, PLI_ATTR_STREAM)) {
    // 4. Stream files: the record routine, buffers and options.
    const bool input = has(a, PLI_ATTR_INPUT);
    pli::set_up_stream_file(
        c,
        input ? (fcb->reader_selector == 64 ? pliReadConsoleRecord : pliReadStreamRecord)
        : (ORXPPTCA[0] & 0x01) ? pliPmStreamOutput
                               : pliWriteStreamLine,
        0,
        !input                 ? 0
        : fcb->buffer_size > 0 ? fcb->buffer_size
                               : 4096);
    return;
  }
  // 5. Record files.
  fcb->options_allowed =
      (has(a, PLI_ATTR_SEQUENTIAL) && has(a, PLI_ATTR_UPDATE)) ? 0x7FC07C00u : 0x7FC07E00u;
  set_entry(fcb, PLI_OP_TRANSMIT_CONDITIONS, pliRaiseTransmitConditions);
  const bool regional = fcb->organization == 16;
  size_t extra = 0;
  if (regional) {
    for (int32_t code : {PLI_OP_LOCATE, PLI_OP_WRITE, PLI_OP_REWRITE, PLI_OP_DELETE, PLI_OP_READ})
      set_entry(fcb, code, pliTransmitRegional);
    extra = 24;
    if (has(a, PLI_ATTR_SEQUENTIAL)) {
      fcb->options_allowed &= ~0x10000800u;
      if (has(a, PLI_ATTR_OUTPUT))
        fcb->statement_forms[1] |= 0x2000;
    } else {
      fcb->statement_forms[1] |= has(a, PLI_ATTR_OUTPUT) ? 0x2000 : 0x3000;
    }
  } else {
    for (int32_t code : {PLI_OP_LOCATE, PLI_OP_WRITE, PLI_OP_REWRITE, PLI_OP_DELETE, PLI_OP_READ})
      set_entry(fcb, code, pliTransmitConsecutive);
    fcb->options_allowed &= ~0x800u;
    // This bit survives only if option 0x10 or 0x20 was given, each of which also settles sharing
    // flag 0x40. With neither, the bit is taken back and 0x40 keeps its earlier value.
    fcb->translation_flags |= 0x01;
    if (o.option5 & 0x10)
      fcb->sharing_flags |= 0x40;
    else if (o.option5 & 0x20)
      fcb->sharing_flags &= static_cast<uint8_t>(~0x40);
    else
      fcb->translation_flags &= static_cast<uint8_t>(~0x01);
  }
  // The I/O area: the node, then the record buffer.
  const size_t size = kRecordBufferOffset + static_cast<size_t>(fcb->physical_length) + 52 + extra;
  auto *area = static_cast<char *>(ORXPPGDA(static_cast<uint32_t>(size)));
  std::memset(area, 0, size);
  auto *node = reinterpret_cast<PLI_TRANSMIT_NODE *>(area);
  fcb->io_area = area;
  fcb->node_list = node;
  char *record = area + kRecordBufferOffset;
  node->record_buffer = record;
  fcb->record_buffer = record;
  fcb->current_record = record;
  // Sequential input works directly in a block buffer, so the FCB's and the node's record pointers
  // all move there together. The local RECORD still points into the I/O area, where the regional
  // key fields are placed next.
  if (has(a, PLI_ATTR_INPUT) && has(a, PLI_ATTR_SEQUENTIAL) && fcb->buffer_size > 0) {
    fcb->buffer = static_cast<char *>(ORXPPGDA(static_cast<uint32_t>(fcb->buffer_size)));
    fcb->record_buffer = fcb->buffer;
    fcb->current_record = fcb->buffer;
    node->record_buffer = fcb->buffer;
  }
  if (regional) {
    // The key record follows directly behind the record's physical length, and the record cell
    // starts 14 bytes further on, within the extra space allocated above.
    node->key_record = record + fcb->physical_length;
    fcb->record_cell = node->key_record + 14;
    if (has(a, PLI_ATTR_OUTPUT)) {
      pliPreformatRegional(c);
    } else {
      const int fd = static_cast<int>(fcb->handle);
      const off_t end = lseek(fd, 0, SEEK_END);
      lseek(fd, 0, SEEK_SET);
      // A failed seek returns -1 and is stored as an extent of zero.
      node->access_word = end > 0 ? static_cast<intptr_t>(end) : 0;
    }
  }
  // 6. TYPE(U) files are reached only by the byte built-ins.
  if (fcb->type == 13)
    for (int32_t code : {PLI_OP_LOCATE, PLI_OP_WRITE, PLI_OP_REWRITE, PLI_OP_DELETE, PLI_OP_READ,
                         PLI_OP_PUT_ITEM, PLI_OP_GET_ITEM})
      set_entry(fcb, code, pliFileInvalid);
}

// Opens a file in steps that each end the open by setting c->subcode: device checks, format,
// descriptor, then the FCB setup. PLI_OPEN_OPENED is cleared first, so an early return leaves it
// off.
void pliOpenNative(PLI_OPEN_CONTEXT *c) {
  c->flags &= static_cast<uint8_t>(~PLI_OPEN_OPENED);
  PLI_FCB *fcb = c->fcb;
  PLI_TITLE_OPTIONS &o = *c->title;
  const uint32_t a = c->attributes;
  const uint8_t organization = c->environment->organization;
  // 2-3. Devices and ENVIRONMENT features native files do not have.
  if (o.device != 0 &&
      ((organization != 0 && organization != 128) || !device_allowed(o.device, a))) {
    c->subcode = 2;
    return;
  }
  if (fcb->format_flags & 0x10) {
    c->subcode = 2;
    return;
  }
  // 4. Format and sizes.
  pliSettleRecordFormat(c);
  if (c->subcode != 0)
    return;
  // 5. The stream.
  int fd = -1;
  int32_t append = 0;
  char mode[72];
  // These devices use the process's existing descriptors 0, 1 and 2. Nothing is opened, and append
  // stays 0.
  if (o.device >= 6 && o.device <= 8) {
    fd = o.device - 6;
  } else {
    pliBuildOpenMode(fcb, &o, mode, &append);
    const char *mode_text = mode + 2;
    if (o.device == 4)
      std::strcpy(o.file_name, "/dev/tty");
    else if (o.device == 1)
      std::strcpy(o.file_name, "/dev/null");
    // Option 0x01 is tested first when the text is built, so it wins if both bits are on. Only
    // "none" makes open_stream take a lock.
    if (o.option5 & 0x05) {
      // SHARE(ALL) or SHARE(NONE) travel through a DD variable of their own.
      const unsigned n = g_share_counter.fetch_add(1) + 1;
      // The first shared open uses "DD:_ORX001". The modulo keeps the number to three digits, so
      // the name fits.
      char variable[16];
      std::snprintf(variable, sizeof variable, "DD:_ORX%03u", n % 1000);
      std::string value =
          std::string(o.file_name) + ",share(" + ((o.option5 & 0x01) ? "all" : "none") + ")";
      if (value.size() > 4096)
        value.resize(4096);
      // Must come before open_stream, which reads the variable back. Overwriting is allowed
      // because the names are reused.
      setenv(variable, value.c_str(), 1);
      fd = open_stream(variable, mode_text);
    } else {
      fd = open_stream(o.file_name, mode_text);
    }
    // 6. Not opened.
    if (fd < 0) {
      const bool append_output =
          has(a, PLI_ATTR_OUTPUT) && (o.option4 & 0x40) && organization != 16;
      // Only INPUT files go on to the DPATH search; for the others a failed open is final.
      if (!has(a, PLI_ATTR_INPUT)) {
        if (append_output) {
          c->subcode = 108;
        } else {
          pliThreadTia()->current->subcode_value = 53;
          pliThreadTia()->current->subcode_detail = 0;
          c->subcode = 45;
        }
        return;
      }
      const std::string found = search_dpath(o.file_name);
      if (found.empty()) {
        c->subcode = 108;
        return;
      }
      const size_t length = std::min<size_t>(found.size(), 256);
      // The path found replaces the title's name, so the full name recorded later is that of the
      // file really opened. A path of 256 bytes puts the terminator at index 256, so file_name
      // needs 257 bytes.
      std::memset(o.file_name, ' ', 256);
      std::memcpy(o.file_name, found.data(), length);
      o.file_name[length] = 0;
      fd = open_stream(o.file_name, mode_text);
      if (fd < 0) {
        c->subcode = 108;
        return;
      }
    }
  }
  // Has to be stored before the two calls below, which take the descriptor from the FCB.
  fcb->handle = fd;
  o.f1 |= 0x80;
  // 8. APPEND on an existing file.
  if (append)
    pliPositionForAppend(c);
  // 9.
  c->flags |= PLI_OPEN_OPENED;
  // Runs with PLI_OPEN_OPENED already set. If preformatting a regional file fails, the caller
  // therefore sees both that flag and subcode 5, with the descriptor still in fcb->handle.
  pliFinishNativeOpen(c);
}

} // extern "C"
