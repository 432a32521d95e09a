// Record transmission on RDX files (tables 2, 3 and 4): each statement
// becomes calls of the RDX entries that move record objects through the
// record buffer; a failure's reply code becomes a PL/I condition. Direct
// (relative-class) files address records by a decimal number, sequential
// files by a 4-byte number, keyed files by the key inside the record.
#include "orxws20.h"
#include "pli_files.h"
#include "rdx.h"
#include "transmit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using pli::current_node;
using pli::rdx;
using pli::set_step;

using namespace pli::transmit_code;

enum : uint16_t { kInUse = 4621, kEmpty = 4645, kNothingFound = 4668 };
enum Class { kDirect, kSequential, kKeyed };
constexpr int32_t kDigits = 10;

// The class is not stored anywhere; it is read off the driver installed for READ. A driver that is
// neither the sequential nor the keyed one counts as direct.
Class class_of(const PLI_FCB *fcb) {
  const PLI_FILE_ENTRY read = fcb->head.operations[(PLI_OP_READ - PLI_OP_INVALID) / 4];
  return read == pliTransmitRdxSequential ? kSequential
         : read == pliTransmitRdxKeyed    ? kKeyed
                                          : kDirect;
}

void record(PLI_TRANSMIT_NODE *node, uint8_t code) { pliTransmitRecord(node, code); }
bool has_key(const PLI_TRANSMIT_NODE *node) {
  return (node->options & (PLI_STMT_KEY | PLI_STMT_KEYFROM)) != 0;
}
bool update(const PLI_FCB *fcb) { return (fcb->attributes & PLI_ATTR_UPDATE) != 0; }
size_t key_length(const PLI_FCB *fcb) { return pli::rdx_key_length(fcb); }

// Copied bytewise because the numbers lie behind a key of arbitrary length and need not be
// aligned.
int32_t get32(const char *p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void put32(char *p, int32_t v) { std::memcpy(p, &v, 4); }
// Two numbers are kept apart: the statement number is the record a statement addresses, the
// current number is where the file stands. The second follows the first only after the operation
// succeeds.
int32_t statement_number(const PLI_FCB *fcb) { return get32(pli::rdx_statement_number(fcb)); }
void set_statement_number(PLI_FCB *fcb, int32_t n) { put32(pli::rdx_statement_number(fcb), n); }
int32_t current_number(const PLI_FCB *fcb) { return get32(pli::rdx_cell(fcb)); }
void set_current_number(PLI_FCB *fcb, int32_t n) { put32(pli::rdx_cell(fcb), n); }

// The record object in the record buffer (after a record-number object when
// one leads it); its data and length.
char *object(const PLI_TRANSMIT_NODE *node) { return node->record_buffer + node->access_word; }
char *record_data(const PLI_TRANSMIT_NODE *node) { return object(node) + PLI_RDX_HEADER; }
int32_t record_length(const PLI_TRANSMIT_NODE *node) {
  // The length word of an object counts its own header; a shorter value gives 0 and not a negative
  // length.
  return std::max(get32(object(node)) - PLI_RDX_HEADER, 0);
}
int32_t buffer_length(const PLI_FCB *fcb) { return fcb->physical_length + 32; }

// One RDX call, retried while the file or record is in use; the node's
// status is 0 or the final reply code.
template <class Call> bool call(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, Call &&entry) {
  // Each call starts with the record object at the front of the buffer. read_next sets the offset
  // afterwards when a record-number object leads.
  node->access_word = 0;
  for (int32_t tries = 0;; ++tries) {
    if (entry() == 0) {
      node->status = 0;
      return true;
    }
    node->status = pli::rdx_drain_replies(pli::rdx_reply(fcb));
    node->read_flags |= 0x80; // the reply was fetched
    // With retry_count 10 the entry is called up to 11 times. Codes other than "in use" are
    // returned at once.
    if (node->status != kInUse || tries >= fcb->retry_count)
      return false;
    ORXPJDLY(fcb->delay);
  }
}

// Reads a record without KEY: a record-number object leads on direct and
// sequential files. A record that READ IGNORE skips on a direct file
// brings only its 10-character number.
bool read_next(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, bool skip = false) {
  const bool back = (fcb->format_flags & 0x10) != 0;
  // The short form exists only for direct files; sequential and keyed files read the whole record
  // even when it is skipped.
  skip = skip && class_of(fcb) == kDirect;
  const int32_t option = (update(fcb) ? 3 : 2) | (skip ? 0x20 : 0);
  char *feedback = pli::rdx_reply(fcb) + 200;
  if (class_of(fcb) == kKeyed) {
    // A backwards file and a reversed key order cancel out: with both, the next key is read, and
    // with exactly one of them the previous key.
    const bool previous = back != ((fcb->translation_flags & 0x80) != 0);
    const auto entry = rdx<PLI_RDX_NEXT>(previous ? pli::kRdxSetKeyPrevious : pli::kRdxSetKeyNext);
    if (!call(fcb, node, [&] {
          return entry(fcb->handle, option, node->record_buffer, buffer_length(fcb), 1, feedback);
        }))
      return false;
    // Keeps the key of the record just read; REWRITE without KEY restores it and KEYTO returns it.
    std::memcpy(pli::rdx_cell(fcb), record_data(node) + fcb->key_position, key_length(fcb));
    return true;
  }
  const auto entry = rdx<PLI_RDX_NEXT>(back ? pli::kRdxSetPrevious : pli::kRdxSetNextRec);
  if (!call(fcb, node, [&] {
        return entry(fcb->handle, option, node->record_buffer, skip ? kDigits : buffer_length(fcb),
                     1, feedback);
      }))
    return false;
  // The record-number object: its number as 10 characters.
  char digits[kDigits + 1] = {};
  // A skipped record brings the bare digits at the front of the buffer; a full read has an object
  // header before them. "        12" gives 12, as atoi passes over the blanks.
  std::memcpy(digits, node->record_buffer + (skip ? 0 : PLI_RDX_HEADER), kDigits);
  set_current_number(fcb, std::atoi(digits));
  // Both numbers are set, so the later copy of the statement number into the current number
  // changes nothing.
  set_statement_number(fcb, current_number(fcb));
  // The length of the leading number object is the offset of the record behind it: an object of 16
  // bytes puts the record at buffer + 16.
  node->access_word = skip ? 0 : get32(node->record_buffer);
  return true;
}

// Positions at and reads the statement's record (option as the caller says).
bool read_keyed(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t option, bool generic = false) {
  // Keyed files are addressed by the key object and the others by the statement number, so
  // step_key must have prepared one of them.
  if (class_of(fcb) == kKeyed) {
    const auto entry = rdx<PLI_RDX_SET_KEY>(pli::kRdxSetKey);
    return call(fcb, node, [&] {
      return entry(fcb->handle, option, pli::rdx_key_object(fcb),
                   generic ? PLI_RDX_KEY_GENERIC : PLI_RDX_KEY_EXACT, node->record_buffer,
                   buffer_length(fcb));
    });
  }
  const auto entry = rdx<PLI_RDX_SET_NUMBER>(pli::kRdxSetRecNum);
  return call(fcb, node, [&] {
    return entry(fcb->handle, option, statement_number(fcb), node->record_buffer,
                 buffer_length(fcb));
  });
}

// The variable as a record object; its data length, or -1 when a
// condition stops the statement.
int32_t build_record(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  int32_t n = std::max(node->record.length, 0);
  if (n == 0) {
    record(node, kZeroLength);
    return -1;
  }
  // A variable that is too long is reported but still written, cut to the logical length. The
  // zero-length and key tests, in contrast, stop the statement.
  if (n > fcb->logical_length) {
    record(node, kLongerVariable);
    n = fcb->logical_length;
  }
  // The record must reach to the end of its embedded key: with position 4 and length 8 at least 12
  // bytes are needed.
  if (class_of(fcb) == kKeyed && n < fcb->key_position + fcb->key_length) {
    record(node, kKeyLength);
    return -1;
  }
  node->access_word = 0;
  put32(node->record_buffer, n + PLI_RDX_HEADER);
  const uint16_t cp = PLI_RDX_RECORD;
  std::memcpy(node->record_buffer + 4, &cp, 2);
  // memmove, because the variable may itself lie in the record buffer after a READ SET or LOCATE.
  std::memmove(node->record_buffer + PLI_RDX_HEADER, node->record.data, static_cast<size_t>(n));
  return n;
}

// A sequential record's print control character becomes the line ends it
// stands for (a page eject is always a form feed here).
void apply_print_control(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  if (!(fcb->format_flags & 0x08) || !(fcb->line_flags & 0x80))
    return;
  const int32_t n = record_length(node);
  if (n <= 0)
    return;
  char *data = record_data(node);
  const char *prefix = data[0] == ' '   ? "\r\n"
                       : data[0] == '+' ? "\r"
                       : data[0] == '0' ? "\r\n\n"
                       : data[0] == '1' ? "\f"
                                        : "\r\n\n\n";
  const auto p = static_cast<int32_t>(std::strlen(prefix));
  // The text moves before the prefix is copied, since a prefix of up to 4 characters overlaps it.
  // "0AB" of length 3 becomes "\r\n\n" and "AB", length 5. The record can grow by 3 bytes, which
  // the 32 spare bytes of the buffer absorb.
  std::memmove(data + p, data + 1, static_cast<size_t>(n - 1));
  std::memcpy(data, prefix, static_cast<size_t>(p));
  put32(object(node), n - 1 + p + PLI_RDX_HEADER);
}

// Direct files insert under the statement number. Sequential files append and learn their number
// from the feedback. Keyed files use the key inside the record and keep it as the last key, which
// step_write and step_locate compare with.
bool insert(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const Class cls = class_of(fcb);
  if (cls == kDirect) {
    const auto entry = rdx<PLI_RDX_INSERT_NUMBER>(pli::kRdxInsertRecNum);
    return call(fcb, node, [&] {
      return entry(fcb->handle, 1024, node->record_buffer, pli::rdx_reply(fcb),
                   pli::kRdxReplyLength, statement_number(fcb), 1);
    });
  }
  if (cls == kSequential) {
    apply_print_control(fcb, node);
    const auto entry = rdx<PLI_RDX_INSERT_EOF>(pli::kRdxInsertRecEOF);
    char *feedback = pli::rdx_reply(fcb) + 200;
    // Cleared first, so a number the entry does not fill in reads as 0 and not as a remnant of an
    // older reply.
    std::memset(feedback, 0, 12);
    const int32_t option = (fcb->attributes & PLI_ATTR_KEYED) ? 1026 : 1024;
    if (!call(fcb, node,
              [&] { return entry(fcb->handle, option, node->record_buffer, 1, feedback, 12); }))
      return false;
    set_statement_number(fcb, get32(feedback));
    return true;
  }
  const auto entry = rdx<PLI_RDX_INSERT_KEY>(pli::kRdxInsertRecKey);
  if (!call(fcb, node, [&] {
        return entry(fcb->handle, 1024, node->record_buffer, get32(node->record_buffer), 1);
      }))
    return false;
  std::memcpy(pli::rdx_last_key(fcb), record_data(node) + fcb->key_position, key_length(fcb));
  return true;
}

// A direct file's key record: a 16-byte object with the number as 10 characters.
void number_object(char *object, int32_t number) {
  char text[24];
  std::snprintf(text, sizeof text, "%10d", number);
  put32(object, PLI_RDX_HEADER + kDigits);
  const uint16_t cp = PLI_RDX_RECORD_NUMBER;
  std::memcpy(object + 4, &cp, 2);
  std::memcpy(object + PLI_RDX_HEADER, text, kDigits);
}

// Routes the statement to step_status, which makes the continuation the next step. Steps call this
// before their work, so that a plain return on failure already has its way out. 24 is one past the
// last table entry.
void to_status(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t continuation) {
  node->continuation = continuation;
  set_step(fcb, 16);
}

void step_located(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 6);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  node->read_flags = 0;
  // A LOCATE left its record in the buffer for the program to fill. It is written now, before the
  // new statement can reuse the buffer. The flag is cleared first, so a failed insert is not tried
  // again.
  if (fcb->statement_flags & 0x20) {
    fcb->statement_flags &= static_cast<uint8_t>(~0x20);
    if (!insert(fcb, node)) {
      to_status(fcb, node, 24);
      return;
    }
    if (class_of(fcb) != kKeyed)
      set_current_number(fcb, statement_number(fcb));
    // With 0x20 in state_flags only the pending record is written, and the steps of the statement
    // itself are passed over.
    if (fcb->state_flags & 0x20) {
      set_step(fcb, 24);
      return;
    }
  }
  const uint32_t a = fcb->attributes;
  // Runs once per setting of 0x80. It reads the key at the end of the file, so that added records
  // can be checked for ascending order against what is already there.
  if (class_of(fcb) == kKeyed && (fcb->state_flags & 0x80) && (a & PLI_ATTR_SEQUENTIAL) &&
      (a & PLI_ATTR_OUTPUT)) {
    // The file's last key (its first when the direction is reversed).
    fcb->state_flags &= static_cast<uint8_t>(~0x80);
    const bool reversed = (fcb->translation_flags & 0x80) != 0;
    const auto entry = rdx<PLI_RDX_SET_LAST>(reversed ? pli::kRdxSetKeyFirst : pli::kRdxSetKeyLast);
    // For an empty file the last key stays zero, so a first key cannot compare lower.
    std::memset(pli::rdx_last_key(fcb), 0, key_length(fcb));
    if (call(fcb, node,
             [&] { return entry(fcb->handle, 129, node->record_buffer, buffer_length(fcb)); }))
      std::memcpy(pli::rdx_last_key(fcb), record_data(node) + fcb->key_position, key_length(fcb));
    else if (node->status != kEmpty && node->status != kNothingFound)
      to_status(fcb, node, 24);
    // No record found is a normal start and must not reach step_status as an error.
    if (node->status == kEmpty || node->status == kNothingFound)
      node->status = 0;
  }
}

// Step 6: the statement's record number or key object.
void step_key(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 7);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  // Cleared first, so a statement without KEY or KEYFROM does not carry the key of an earlier one.
  node->key_record = nullptr;
  if (!has_key(node))
    return;
  auto reject = [&](uint8_t code) {
    record(node, code);
    to_status(fcb, node, 24);
  };
  // The upper half of kind is the length of the key.
  size_t n = node->key.kind >> 16;
  const auto *key = static_cast<const char *>(node->key.key);
  char *object = pli::rdx_key_object(fcb);
  const Class cls = class_of(fcb);
  if (n == 0 || key == nullptr) {
    reject(kEmptyKey);
    return;
  }
  if (cls == kSequential) {
    // The key of a sequential file is a 4-byte binary number; a longer key contributes its first 4
    // bytes.
    if (n < 4) {
      reject(kEmptyKey);
      return;
    }
    set_statement_number(fcb, get32(key));
    return;
  }
  if (cls == kDirect) {
    // The last 10 characters: blanks, then digits, then blanks.
    char field[kDigits];
    std::memset(field, ' ', sizeof field);
    // For a 13-character key "ABC      0042" only "      0042" counts and gives 42. A key shorter
    // than 10 characters is used whole.
    const size_t m = std::min<size_t>(n, kDigits);
    std::memcpy(field, key + n - m, m);
    size_t i = 0;
    while (i < m && field[i] == ' ')
      ++i;
    int64_t number = 0;
    bool digits = false;
    for (; i < m && field[i] != ' '; ++i) {
      if (field[i] < '0' || field[i] > '9') {
        reject(kBadKey);
        return;
      }
      number = number * 10 + (field[i] - '0');
      digits = true;
    }
    // After the digits only blanks may follow: "12  " is 12, while "12 3" is rejected. A key of
    // blanks alone has no digits and is rejected too.
    for (; i < m; ++i)
      if (field[i] != ' ')
        digits = false;
    if (!digits) {
      reject(kBadKey);
      return;
    }
    set_statement_number(fcb, static_cast<int32_t>(number));
    number_object(object, static_cast<int32_t>(number));
    node->key_record = object;
    return;
  }
  // Such a key counts units of two bytes. The length must be in bytes before it is compared with
  // the key length of the file.
  if (node->key.kind & 0x40)
    n *= 2;
  const size_t k = key_length(fcb);
  const uint32_t op = node->operation & 0xFF;
  // With an 8-byte file key and the key "AB", a generic key keeps the used length 2. Otherwise it
  // is padded with blanks to 8, and a longer key is cut. WRITE is excluded because it needs a
  // complete key to store.
  const bool generic = (fcb->format_flags & 0x80) && op != PLI_OP_WRITE && n < k;
  const size_t used = generic ? n : k;
  std::memset(object + PLI_RDX_HEADER, generic ? 0 : ' ', k);
  std::memcpy(object + PLI_RDX_HEADER, key, std::min(n, k));
  put32(object, static_cast<int32_t>(used + PLI_RDX_HEADER));
  const uint16_t cp = PLI_RDX_KEY;
  std::memcpy(object + 4, &cp, 2);
  node->key_record = object;
}

void step_delete(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  to_status(fcb, node, 24);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  // The delete entry takes no key and works on the position of the handle, so a keyed delete first
  // reads its record. Without a key, the record the file stands on is deleted.
  if (has_key(node) && !read_keyed(fcb, node, 33))
    return;
  const auto entry = rdx<PLI_RDX_DELETE_RECORD>(pli::kRdxDeleteRec);
  call(fcb, node, [&] { return entry(fcb->handle, 0); });
}

void step_write(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  pli::prepare_operand(fcb, node, false);
  to_status(fcb, node, 24);
  const Class cls = class_of(fcb);
  const uint32_t a = fcb->attributes;
  const size_t k = key_length(fcb);
  const char *key = pli::rdx_key_object(fcb) + PLI_RDX_HEADER;
  // Only a lower key is refused here. An equal key goes to the library, whose reply code decides
  // in step_status.
  if (cls == kKeyed && (a & PLI_ATTR_SEQUENTIAL) && (a & PLI_ATTR_OUTPUT) &&
      std::memcmp(key, pli::rdx_last_key(fcb), k) < 0) {
    record(node, kLowerKey);
    return;
  }
  if (build_record(fcb, node) < 0)
    return;
  // Without KEYFROM the record goes behind the current one. The current number itself moves in
  // step 22, after the insert has succeeded.
  if (cls == kDirect && !(node->options & PLI_STMT_KEYFROM))
    set_statement_number(fcb, current_number(fcb) + 1);
  // The KEYFROM value overwrites the key field of the record, so the two cannot disagree in the
  // file. It has to follow build_record, which fills the buffer.
  if (cls == kKeyed && (node->options & PLI_STMT_KEYFROM))
    std::memcpy(record_data(node) + fcb->key_position, key, k);
  // A failed insert leaves the continuation at 24, so neither the current number nor KEYTO is
  // touched.
  if (insert(fcb, node))
    node->continuation = 22;
}

void step_locate(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const auto *statement = static_cast<const PLI_RECORD_STATEMENT *>(request->statement);
  // Failure is assumed at the start: the node flag and the indicator 128 are taken back only at
  // the end, so each early return leaves them set.
  node->flags |= 0x40;
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 128;
  to_status(fcb, node, 24);
  const int32_t n = node->record.length;
  if (n <= 0) {
    record(node, kZeroLength);
    return;
  }
  if (n > fcb->logical_length) {
    record(node, kLongerVariable);
    return;
  }
  const Class cls = class_of(fcb);
  if (cls == kKeyed) {
    const int c = std::memcmp(pli::rdx_key_object(fcb) + PLI_RDX_HEADER, pli::rdx_last_key(fcb),
                              key_length(fcb));
    // Stricter than step_write: an equal key is refused here too, before the program gets a buffer
    // to fill.
    if (c <= 0 && (fcb->attributes & PLI_ATTR_SEQUENTIAL)) {
      record(node, c == 0 ? kSameKey : kLowerKey);
      return;
    }
  }
  node->access_word = 0;
  put32(node->record_buffer, fcb->logical_length + PLI_RDX_HEADER);
  const uint16_t cp = PLI_RDX_RECORD;
  std::memcpy(node->record_buffer + 4, &cp, 2);
  // The program gets the address of the data area in the record buffer and builds its record
  // there.
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = record_data(node);
  if (cls == kDirect && !(node->options & PLI_STMT_KEYFROM))
    set_statement_number(fcb, current_number(fcb) + 1);
  // Nothing is written yet; step_located inserts the record when the next statement runs.
  fcb->statement_flags |= 0x20;
  node->flags &= static_cast<uint8_t>(~0x40);
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 0;
}

void step_rewrite(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  to_status(fcb, node, 24);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  const Class cls = class_of(fcb);
  const int32_t option = cls == kKeyed ? 512 : 0;
  const auto modify = rdx<PLI_RDX_MODIFY>(pli::kRdxModifyRec);
  if (!(node->options & PLI_STMT_FROM)) {
    call(fcb, node, [&] { return modify(fcb->handle, option, object(node)); });
    return;
  }
  pli::prepare_operand(fcb, node, false);
  const size_t k = key_length(fcb);
  char saved[256];
  // With a key the record is read first, which positions the file and supplies the stored key.
  // That key must be saved now, because build_record overwrites the same buffer.
  if (has_key(node)) {
    if (!read_keyed(fcb, node, update(fcb) ? 257 : 0))
      return;
    if (cls == kKeyed)
      std::memcpy(saved, record_data(node) + fcb->key_position, std::min(k, sizeof saved));
  } else if (cls == kKeyed) {
    // Without a key, the key kept by the last read stands for the record to be replaced.
    std::memcpy(saved, pli::rdx_cell(fcb), std::min(k, sizeof saved));
  }
  if (build_record(fcb, node) < 0)
    return;
  // REWRITE never changes a key.
  if (cls == kKeyed)
    std::memcpy(record_data(node) + fcb->key_position, saved, std::min(k, sizeof saved));
  call(fcb, node, [&] { return modify(fcb->handle, option, node->record_buffer); });
}

// Serves steps 13, 14 and 15, which differ in what follows: 20 moves the record into a variable,
// 21 sets a pointer to it, and 24 does nothing further with it.
void step_read(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t step) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 16);
  node->continuation = step == 13 ? 20 : step == 14 ? 21 : 24;
  if (step == 13)
    pli::prepare_operand(fcb, node, true);
  if (has_key(node)) {
    const bool keyed = class_of(fcb) == kKeyed;
    const bool generic = (fcb->format_flags & 0x80) && keyed;
    const int32_t option = update(fcb) ? (keyed ? 1 : 257) : 0;
    if (!read_keyed(fcb, node, option, generic))
      return;
    if (class_of(fcb) != kKeyed) {
      set_current_number(fcb, statement_number(fcb));
    } else {
      const auto compared =
          static_cast<size_t>(std::max(get32(pli::rdx_key_object(fcb)) - PLI_RDX_HEADER, 0));
      // A generic search can end on a record that does not start with the given characters. Only
      // as many bytes as the key object holds are compared: for "AB" the first 2 bytes of the key
      // must match.
      if (generic && std::memcmp(record_data(node) + fcb->key_position,
                                 pli::rdx_key_object(fcb) + PLI_RDX_HEADER, compared) != 0) {
        record(node, kKeyNotFound);
        set_step(fcb, 24);
        return;
      }
      // The full key from the record is kept, not the possibly shorter one of the statement.
      std::memcpy(pli::rdx_cell(fcb), record_data(node) + fcb->key_position, key_length(fcb));
    }
    return;
  }
  intptr_t count = 1;
  if (step == 15 && (node->options & PLI_STMT_COUNT)) {
    // The IGNORE count travels as an integer in the data pointer field.
    const auto given = reinterpret_cast<intptr_t>(node->record.data);
    if (given > 0)
      count = given;
  }
  // The first failure ends the loop and leaves its status in the node for step_status.
  for (intptr_t i = 0; i < count; ++i)
    if (!read_next(fcb, node, step == 15))
      return;
}

bool transmission_error(uint16_t code) {
  for (uint16_t c : {0x1215, 0x1233, 0x1245, 0x1249, 0x126F, 0xF207, 0xF210})
    if (code == c)
      return true;
  return false;
}

// Turns the final reply code into a condition. Status 0 goes on to the step the routine chose; any
// other code sets the failure flag and goes to 24. The same code can mean different things by
// class, so most cases look at the class as well.
void step_status(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, node->continuation);
  const auto code = static_cast<uint16_t>(node->status);
  if (code == 0)
    return;
  node->flags |= 0x40;
  set_step(fcb, 24);
  const Class cls = class_of(fcb);
  // Gives the condition a key to report even when the statement had none, for example after a
  // sequential read of a direct file.
  if (cls == kDirect) {
    char *object = pli::rdx_key_object(fcb);
    number_object(object, statement_number(fcb));
    node->key_record = object;
  }
  const bool keyed_statement = has_key(node);
  auto end_of_file = [&] {
    record(node, kEndfile);
    fcb->state_flags |= 0x40;
  };
  switch (code) {
  case 0x120A:
    record(node, cls == kDirect ? kSameKey : kOtherStatus);
    return;
  case 0x1208:
    record(node, cls == kKeyed ? kDuplicateKey : kOtherStatus);
    return;
  case 0x1209:
    record(node, cls == kKeyed ? kSameKey : kOtherStatus);
    return;
  case 0x120B:
    // A keyed file searched by key did not find it; in the remaining cases there are simply no
    // more records.
    if (cls == kKeyed && keyed_statement)
      record(node, kKeyNotFound);
    else
      end_of_file();
    return;
  case 0x120C:
  case 0x120F:
    record(node, cls == kSequential ? kNoSpaceSequential : kNoSpace);
    return;
  case 0x121E:
  case 0x124A:
    record(node, kOutsideFile);
    return;
  case 0x1224:
    record(node, cls == kDirect ? kOutsideFile : kOtherStatus);
    return;
  case 0x1225:
    record(node, cls == kKeyed ? kKeyNotFound : kOtherStatus);
    return;
  case 0x122D:
  case 0x1240:
    record(node, cls == kKeyed ? kKeyLength : kOtherStatus);
    return;
  case 0x1232:
    record(node, kFileError);
    return;
  case 0x123B:
    record(node, cls == kKeyed ? kFileError : kOutsideFile);
    return;
  case 0x124E:
    record(node, cls == kKeyed ? kOtherStatus : kLocked);
    return;
  case 0x1259:
    // For a direct file, or a statement with a key, the record asked for is missing. A sequential
    // statement without a key did not ask for one, so it becomes a file error.
    record(node, cls == kKeyed                       ? kOtherStatus
                 : cls == kDirect || keyed_statement ? kKeyNotFound
                                                     : kFileError);
    return;
  case 0x125A:
    record(node, cls == kKeyed ? kOtherStatus : kFileError);
    return;
  default:
    break;
  }
  // Among the codes not handled above, only those listed in transmission_error raise a transmit
  // condition. Other operations than READ also set 0x02 in state_flags.
  if (!transmission_error(code)) {
    record(node, kOtherStatus);
  } else if ((node->operation & 0xFF) == PLI_OP_READ) {
    record(node, kTransmitRead);
  } else {
    record(node, kTransmitOther);
    fcb->state_flags |= 0x02;
  }
}

void step_into(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 23);
  fcb->statement_flags |= 0x80;
  fcb->last_length = record_length(node);
  pli::move_into_variable(node, record_data(node), record_length(node), true);
}

void step_set(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 23);
  fcb->statement_flags |= 0x80 | 0x40;
  // The pointer leads into the record buffer, so the data lasts only until a later operation
  // reuses that buffer.
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = record_data(node);
  fcb->last_length = record_length(node);
}

void step_store_number(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  // A keyed file stands on a key and not on a number, so it has nothing to store and leaves for
  // 24.
  set_step(fcb, class_of(fcb) == kKeyed ? 24 : 23);
  if (class_of(fcb) != kKeyed)
    set_current_number(fcb, statement_number(fcb));
}

void step_keyto(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 24);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  if (!(node->options & PLI_STMT_KEYTO) || node->key.key == nullptr)
    return;
  const auto capacity = static_cast<int32_t>(node->key.kind >> 16);
  char text[24];
  const char *key;
  int32_t n;
  const Class cls = class_of(fcb);
  if (cls == kDirect) {
    std::snprintf(text, sizeof text, "%10d", current_number(fcb));
    // A short KEYTO variable gets the right-hand end of the number: with room for 4 characters, 42
    // arrives as "  42".
    n = std::min(kDigits, capacity);
    key = text + kDigits - n;
  } else if (cls == kSequential) {
    const int32_t number = current_number(fcb);
    // Sequential files return the number as 4 binary bytes, the same form step_key accepts as a
    // key.
    std::memcpy(text, &number, 4);
    n = std::min(4, capacity);
    key = text;
  } else {
    n = std::min(capacity, static_cast<int32_t>(key_length(fcb)));
    key = pli::rdx_cell(fcb);
  }
  pli::store_keyto(node, key, n, cls == kKeyed);
}

} // namespace

namespace pli {

// Tables 2, 3 and 4 share their routines; the file class tells them apart.
#define RDX_STEPS                                                                                  \
  {                                                                                                \
    nullptr, step_option_check, step_check_keyed, step_node_keyed, step_to_5, step_located,        \
        step_key, step_choose, step_delete, step_write, step_locate, step_rewrite,                 \
        step_read_choose_keyed, step_read, step_read, step_read, step_to_18, step_to_18,           \
        step_to_19, step_status, step_into, step_set, step_store_number, step_keyto                \
  }
// The position of a routine in the table is the step number given to set_step, so inserting or
// moving an entry means changing those numbers too. step_read stands at 13, 14 and 15 and tells
// them apart by its step argument.
extern const PLI_TRANSMIT_STEP kRdxDirectSteps[24] = RDX_STEPS;
extern const PLI_TRANSMIT_STEP kRdxSequentialSteps[24] = RDX_STEPS;
extern const PLI_TRANSMIT_STEP kRdxKeyedSteps[24] = RDX_STEPS;
#undef RDX_STEPS

} // namespace pli

// The number picks the step table. The address of each of the three drivers matters as well, since
// class_of recognizes the class by it; they must remain separate functions.
extern "C" intptr_t pliTransmitRdxDirect(void *request) {
  pli::run_transmission(static_cast<PLI_STATEMENT_REQUEST *>(request), 2);
  return 0;
}

extern "C" intptr_t pliTransmitRdxSequential(void *request) {
  pli::run_transmission(static_cast<PLI_STATEMENT_REQUEST *>(request), 3);
  return 0;
}

extern "C" intptr_t pliTransmitRdxKeyed(void *request) {
  pli::run_transmission(static_cast<PLI_STATEMENT_REQUEST *>(request), 4);
  return 0;
}
