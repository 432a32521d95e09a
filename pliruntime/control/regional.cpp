// REGIONAL(1) record transmission: fixed-size regions addressed by their
// relative record number, kept in a plain file.
#include "orxws20.h"
#include "pli_files.h"
#include "transmit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using pli::current_node;
using pli::set_step;

using namespace pli::transmit_code;
// Local names for two codes of the shared transmit set, so the steps below read in terms of
// extents and stream errors.
enum : uint8_t { kOutsideExtent = kOutsideFile, kStreamError = kOtherStatus };

constexpr int32_t kKeyDigits = 10;

int fd_of(const PLI_FCB *fcb) { return static_cast<int>(fcb->handle); }
void record(PLI_TRANSMIT_NODE *node, uint8_t code) { pliTransmitRecord(node, code); }
// True for a region number supplied through either KEY or KEYFROM; the steps treat the two alike.
bool keyed(const PLI_TRANSMIT_NODE *node) {
  return (node->options & (PLI_STMT_KEY | PLI_STMT_KEYFROM)) != 0;
}
// The current-record-number word follows the key record in the I/O area.
int32_t current_number(const PLI_FCB *fcb) {
  // Copied bytewise, so record_cell need not be aligned for an int32_t.
  int32_t n;
  std::memcpy(&n, fcb->record_cell, 4);
  return n;
}
void set_current_number(PLI_FCB *fcb, int32_t n) { std::memcpy(fcb->record_cell, &n, 4); }
// The key record takes the 14 bytes just before the current-number word: a 4-byte length, then the
// 10 digits.
char *key_record(PLI_FCB *fcb) { return static_cast<char *>(fcb->record_cell) - 14; }
int32_t region(const PLI_FCB *fcb) { return static_cast<int32_t>(fcb->position_word1); }
// The limit in bytes, kept in access_word of the node at the start of the I/O area. Writes and
// keyed INTO reads are checked against it.
off_t extent(const PLI_FCB *fcb) {
  return static_cast<const PLI_TRANSMIT_NODE *>(fcb->io_area)->access_word;
}
// Region size in bytes. Positions are region number times this value, while the transfers
// themselves use physical_length.
int32_t R(const PLI_FCB *fcb) { return fcb->logical_length; }

// The dummy marker's place in a region.
size_t marker_offset(const PLI_FCB *fcb) { return (fcb->format_flags & 0x20) ? 0 : 2; }

// Ends the statement at once: step 24 lies past the last table entry, so step_status and
// step_finish do not run. A step that only records a code and leaves 16 set still passes through
// both.
void fail(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, uint8_t code) {
  record(node, code);
  set_step(fcb, 24);
}

// Seeks to region n; false (code 19) when the seek fails.
bool seek_region(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t n) {
  // Widened before the multiplication, so the product is not formed in 32 bits.
  const off_t position = static_cast<off_t>(n) * R(fcb);
  fcb->position_word2 = position;
  // lseek accepts offsets past the end of the file, so success does not mean that the region
  // exists. write_here and step_read make the extent check.
  if (lseek(fd_of(fcb), position, SEEK_SET) != position) {
    record(node, kOutsideExtent);
    return false;
  }
  return true;
}

// Writes the record buffer at the current position, within the extent.
bool write_here(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const off_t position = lseek(fd_of(fcb), 0, SEEK_CUR);
  // Format flag 0x10 refuses every write. Otherwise the whole block must fit: with 80-byte blocks
  // and an extent of 800, a write at 720 passes and one at 800 fails.
  if ((fcb->format_flags & 0x10) || position < 0 || position + fcb->physical_length > extent(fcb)) {
    fail(fcb, node, kOutsideExtent);
    return false;
  }
  const auto length = static_cast<size_t>(fcb->physical_length);
  // A partial write counts as a failure too, not only a result of -1.
  if (write(fd_of(fcb), node->record_buffer, length) != static_cast<ssize_t>(length)) {
    fail(fcb, node, kIncompleteWrite);
    return false;
  }
  return true;
}

bool write_region(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t n) {
  // seek_region only records the code, so the jump to step 24 is made here.
  if (!seek_region(fcb, node, n)) {
    set_step(fcb, 24);
    return false;
  }
  return write_here(fcb, node);
}

// Reads the region at the current position.
bool read_next(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const off_t position = lseek(fd_of(fcb), 0, SEEK_CUR);
  // Region numbers start at 0, so offset 160 with 80-byte regions is region 2. The max keeps a
  // zero region size from dividing by zero.
  fcb->position_word1 = static_cast<int32_t>(position / std::max(R(fcb), 1));
  const ssize_t got =
      read(fd_of(fcb), node->record_buffer, static_cast<size_t>(fcb->physical_length));
  if (got < 0) {
    fail(fcb, node, kStreamError);
    return false;
  }
  if (got == 0) {
    if (position > extent(fcb)) {
      fail(fcb, node, kOutsideExtent);
    } else {
      // Remembered across statements: step_read_choose then answers the next unkeyed READ with
      // kEndfile without touching the file, until a keyed READ clears the flag.
      fcb->state_flags |= 0x40;
      fail(fcb, node, kEndfile);
    }
    return false;
  }
  node->transferred = R(fcb);
  return true;
}

// The region number as 10 characters, right-aligned.
void number_text(int32_t n, bool ebcdic, char *out) {
  // One byte more than the digits, for the terminator snprintf adds; only the 10 characters are
  // copied out. Region 42 gives eight blanks and "42".
  char text[kKeyDigits + 1];
  std::snprintf(text, sizeof text, "%*d", kKeyDigits, n);
  std::memcpy(out, text, kKeyDigits);
  if (ebcdic)
    pliAsciiToEbcdic(out, out, kKeyDigits);
}

// Completes an earlier LOCATE. step_locate only hands out the buffer address, so the record the
// program built there is written here, before a later step can reuse the buffer.
void step_located(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 6);
  if (!(fcb->statement_flags & 0x20))
    return;
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  // The located region's number comes from the current-number word, where step_locate left it, not
  // from position_word1.
  const int32_t n = current_number(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x20);
  if (!write_region(fcb, node, n) || node->status != 0) {
    // A nonzero status sends the statement through steps 16 and 18 and then ends it; with a zero
    // status, the step 24 set by the failed write stands.
    node->continuation = 24;
    if (node->status != 0)
      set_step(fcb, 16);
    return;
  }
  set_current_number(fcb, n);
  if (fcb->state_flags & 0x20)
    set_step(fcb, 24);
}

// Turns the source key into a region number in position_word1. Only the last 10 characters count:
// "ABC0000000012" gives 12. Leading and trailing blanks are allowed, but an all-blank field, an
// embedded blank or any other character is kBadKey.
void step_key(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 7);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  if (!keyed(node))
    return;
  // The upper half of kind is the key length; bit 0x08 in the lower half marks EBCDIC text.
  const uint32_t length = node->key.kind >> 16;
  // Goes by way of step 16, so step_finish can still build the key record before continuation 24
  // ends the statement.
  auto reject = [&](uint8_t code) {
    record(node, code);
    node->continuation = 24;
    set_step(fcb, 16);
  };
  if (length == 0 || node->key.key == nullptr) {
    reject(kEmptyKey);
    return;
  }
  const bool ebcdic = (node->key.kind & 0x08) != 0;
  const char blank = ebcdic ? 0x40 : ' ';
  const char zero = ebcdic ? static_cast<char>(0xF0) : '0';
  char field[kKeyDigits];
  // A key shorter than 10 characters is left-aligned in blanks, so "12" is followed by eight
  // blanks that the trailing-blank scan accepts.
  std::memset(field, blank, sizeof field);
  const auto *key = static_cast<const char *>(node->key.key);
  if (length >= kKeyDigits)
    std::memcpy(field, key + length - kKeyDigits, kKeyDigits);
  else
    std::memcpy(field, key, length);
  int i = 0;
  while (i < kKeyDigits && field[i] == blank)
    ++i;
  if (i == kKeyDigits) {
    reject(kBadKey);
    return;
  }
  int64_t n = 0;
  for (; i < kKeyDigits && field[i] != blank; ++i) {
    const int digit = static_cast<uint8_t>(field[i]) - static_cast<uint8_t>(zero);
    if (digit < 0 || digit > 9) {
      reject(kBadKey);
      return;
    }
    n = n * 10 + digit;
  }
  for (; i < kKeyDigits; ++i)
    if (field[i] != blank) {
      reject(kBadKey);
      return;
    }
  fcb->position_word1 = static_cast<int32_t>(n);
  const uint32_t a = fcb->attributes;
  // Sequential output must move forward. With current number 7, key 7 is kSameKey, key 6 is
  // kLowerKey and key 9 goes on. The test is skipped while state flag 0x80 is set.
  if (!(fcb->state_flags & 0x80) && (a & PLI_ATTR_SEQUENTIAL) && (a & PLI_ATTR_OUTPUT)) {
    if (n == current_number(fcb)) {
      reject(kSameKey);
    } else if (n < current_number(fcb)) {
      reject(kLowerKey);
    }
  }
}

// Overwrites the region with a dummy record: zeros, with 0xFF at the marker offset. The record
// buffer is used for this, so its former contents are lost.
void step_delete(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  // Set before the file is touched, because write_here must be able to replace step 16 with 24
  // when it fails.
  node->continuation = 24;
  set_step(fcb, 16);
  if (!seek_region(fcb, node, region(fcb)))
    return;
  std::memset(node->record_buffer, 0, static_cast<size_t>(fcb->physical_length));
  node->record_buffer[marker_offset(fcb)] = static_cast<char>(0xFF);
  node->transferred = R(fcb);
  write_here(fcb, node);
}

void step_write(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  pli::prepare_operand(fcb, node, false);
  node->continuation = 24;
  set_step(fcb, 16);
  const int32_t v = std::max(node->record.length, 0);
  if (v == 0) {
    record(node, kZeroLength);
    return;
  }
  // Step 22 stores the region as the current number. A failed write jumps to 24 instead, so the
  // number advances only after a successful write.
  node->continuation = 22;
  // Neither length condition stops the write. A 100-byte variable for an 80-byte region records
  // kLongerVariable and its first 80 bytes are written.
  if (v > R(fcb))
    record(node, kLongerVariable);
  else if (v < R(fcb) && ((fcb->format_flags & 0x20) || node->record.kind == 0))
    record(node, kShorterVariable);
  node->transferred = R(fcb);
  std::memcpy(node->record_buffer, node->record.data, static_cast<size_t>(std::min(v, R(fcb))));
  write_region(fcb, node, region(fcb));
}

void step_locate(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const auto *statement = static_cast<const PLI_RECORD_STATEMENT *>(request->statement);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  // Flag 0x40 and indicator 128 stand for "no buffer located". They are set first, so that both
  // early returns below leave them in place, and are undone once the length is accepted.
  node->flags |= 0x40;
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 128;
  node->continuation = 24;
  set_step(fcb, 16);
  // For these operands 2 bytes are taken off the length, so a length of 2 counts as zero.
  const bool scalar_varying = node->record.kind >= 3 && (fcb->format_flags & 0x20);
  const int32_t n = node->record.length - (scalar_varying ? 2 : 0);
  if (n <= 0) {
    record(node, kZeroLength);
    return;
  }
  if (n > R(fcb)) {
    record(node, kLongerVariable);
    return;
  }
  // Tells step_located that a record is waiting to be written.
  fcb->statement_flags |= 0x20;
  node->flags &= static_cast<uint8_t>(~0x40);
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 0;
  node->transferred = n;
  // For LOCATE, data is the address of the program's pointer variable, which receives the buffer
  // address.
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = node->record_buffer;
  // Kept for step_located, as position_word1 may hold another region by the time the record is
  // written.
  set_current_number(fcb, region(fcb));
  if (n < R(fcb) && ((fcb->format_flags & 0x20) || node->record.kind == 0))
    record(node, kShorterVariable);
}

// Moves the variable into the record buffer for REWRITE; false when a
// condition stops the write.
bool move_for_rewrite(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t expected) {
  const int32_t v = std::max(node->record.length, 0);
  const int32_t r = R(fcb);
  if (v == 0) {
    record(node, kZeroLength);
    node->transferred = expected;
    return false;
  }
  // An oversized variable is cut to the region size. Kind 0 raises the condition and stops the
  // write; other kinds are written truncated.
  if (v > r) {
    std::memcpy(node->record_buffer, node->record.data, static_cast<size_t>(r));
    node->transferred = r;
    if (node->record.kind == 0) {
      record(node, kLongerVariable);
      return false;
    }
    return true;
  }
  // Only the first v bytes are replaced. write_here still writes the full block, so the remainder
  // comes from what the buffer already held, which after a sequential READ is the old record.
  std::memcpy(node->record_buffer, node->record.data, static_cast<size_t>(v));
  node->transferred = v;
  return true;
}

void step_rewrite(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  node->continuation = 24;
  set_step(fcb, 16);
  // Affects only the length reported when the variable is empty.
  const bool fresh = (fcb->state_flags & 0x80) != 0;
  if (node->options & PLI_STMT_FROM) {
    pli::prepare_operand(fcb, node, false);
    if (keyed(node)) {
      // A keyed REWRITE seeks to its region. The unkeyed forms below step back one block instead,
      // because the preceding READ left the file offset just after its record.
      if (seek_region(fcb, node, region(fcb)) &&
          move_for_rewrite(fcb, node, fresh ? R(fcb) : node->transferred))
        write_here(fcb, node);
    } else if (lseek(fd_of(fcb), -static_cast<off_t>(fcb->physical_length), SEEK_CUR) < 0) {
      record(node, kOutsideExtent);
    } else if (move_for_rewrite(fcb, node, fcb->last_length)) {
      write_here(fcb, node);
    }
  } else if (fcb->statement_flags & 0x40) {
    if (lseek(fd_of(fcb), -static_cast<off_t>(fcb->physical_length), SEEK_CUR) < 0)
      record(node, kOutsideExtent);
    else
      write_here(fcb, node);
  }
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
}

void step_read_choose(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  if ((fcb->state_flags & 0x40) && !keyed(node)) {
    record(node, kEndfile);
    node->continuation = 24;
    set_step(fcb, 16);
    return;
  }
  fcb->state_flags &= static_cast<uint8_t>(~0x40);
  const uint32_t o = node->options;
  // Steps 13, 14 and 15 all run step_read, which tells INTO, SET and plain skipping apart by the
  // step number.
  set_step(fcb, (o & PLI_STMT_INTO) ? 13 : (o & PLI_STMT_SET) ? 14 : 15);
}

void step_read(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t step) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 16);
  if (step == 13) {
    pli::prepare_operand(fcb, node, true);
    node->continuation = 20;
    if (keyed(node)) {
      const off_t position = static_cast<off_t>(region(fcb)) * R(fcb);
      // Checked before reading, because read_next would report a position equal to the extent as
      // end of file and set the end flag. With 80-byte regions and an extent of 800, region 10 is
      // therefore kOutsideExtent.
      if (position >= extent(fcb)) {
        fail(fcb, node, kOutsideExtent);
        return;
      }
      const int32_t n = region(fcb);
      if (!seek_region(fcb, node, n)) {
        set_step(fcb, 24);
        return;
      }
      if (read_next(fcb, node))
        fcb->position_word1 = n;
      return;
    }
    read_next(fcb, node);
    return;
  }
  if (step == 14) {
    node->continuation = 21;
    read_next(fcb, node);
    return;
  }
  node->continuation = 24;
  // A READ with neither INTO nor SET skips records. With the COUNT option, data carries the count
  // itself, not an address; zero or a negative count still skips one. The first failure ends the
  // loop.
  intptr_t count = 1;
  if (node->options & PLI_STMT_COUNT) {
    const auto given = reinterpret_cast<intptr_t>(node->record.data);
    if (given > 0)
      count = given;
  }
  for (intptr_t i = 0; i < count; ++i)
    if (!read_next(fcb, node))
      return;
}

// Step 24 bypasses step_finish, so no key record is built for that option.
void step_status(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, (current_node(fcb)->options & PLI_STMT_REGIONAL_END) ? 24 : 18);
}

void step_finish(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  // Takes up the step chosen earlier: 20 for INTO, 21 for SET, 22 after WRITE, or 24 to end. A
  // nonzero status overrides it below.
  set_step(fcb, node->continuation);
  fcb->statement_flags &= static_cast<uint8_t>(~0x08);
  if (node->options & (PLI_STMT_KEY | PLI_STMT_KEYFROM)) {
    // The length counts its own 4 bytes plus the 10 digits.
    const int32_t length = 14;
    char *key = key_record(fcb);
    std::memcpy(key, &length, 4);
    number_text(region(fcb), (node->key.kind & 0x08) != 0, key + 4);
    node->key_record = key;
  }
  if (node->status != 0) {
    record(node, kStreamError);
    set_step(fcb, 24);
  }
}

void step_into(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags |= 0x80;
  set_step(fcb, 23);
  // On a negative result last_length and the current number keep their former values.
  if (pli::move_into_variable(node, node->record_buffer, node->transferred, true) < 0)
    return;
  fcb->last_length = node->transferred;
  set_current_number(fcb, region(fcb));
}

void step_set(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  // Flag 0x40 marks the buffer as holding a record the program can change in place, which a
  // REWRITE without FROM relies on.
  fcb->statement_flags |= 0x80 | 0x40;
  set_step(fcb, 23);
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = node->record_buffer;
  fcb->last_length = node->transferred;
  set_current_number(fcb, region(fcb));
}

void step_store_number(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_current_number(fcb, region(fcb));
  set_step(fcb, 24);
}

void step_keyto(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 24);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  if (!(node->options & PLI_STMT_KEYTO) || node->key.key == nullptr)
    return;
  const off_t position = lseek(fd_of(fcb), 0, SEEK_CUR);
  // The offset is already past the region just read, hence the minus 1: offset 240 with 80-byte
  // regions is region 2.
  const auto n = static_cast<int32_t>(position / std::max(R(fcb), 1) - 1);
  const uint8_t flags = static_cast<uint8_t>(node->key.kind);
  char text[kKeyDigits];
  number_text(n, (flags & 0x08) != 0, text);
  const auto capacity = static_cast<int32_t>(node->key.kind >> 16);
  // A short KEYTO target receives the rightmost characters: for region 42 and capacity 4, two
  // blanks and "42". A larger target is given 10 characters at most.
  const int32_t count = std::min(kKeyDigits, capacity);
  pli::store_keyto(node, text + kKeyDigits - count, count, false);
}

} // namespace

namespace pli {

// Table 0: native REGIONAL(1) files.
extern const PLI_TRANSMIT_STEP kRegionalSteps[24] = {
    nullptr,      step_option_check, step_check_keyed,  step_node_keyed, step_located,
    step_located, step_key,          step_choose,       step_delete,     step_write,
    step_locate,  step_rewrite,      step_read_choose,  step_read,       step_read,
    step_read,    step_status,       step_finish,       step_finish,     step_finish,
    step_into,    step_set,          step_store_number, step_keyto,
};

} // namespace pli
