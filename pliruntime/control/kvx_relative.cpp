// KVX RELATIVE files (table 7): the server keeps the relative record number
// as a 4-byte binary field of the record; the program names a record by a
// character key holding the number in decimal. Each record is built as the
// server's record image in the node's work buffer, with the number in the
// place the file's fields give it.
#include "kvx.h"
#include "orxws20.h"
#include "pli_files.h"
#include "transmit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using pli::current_node;
using pli::kvx;
using pli::KvxNode;
using pli::reset_descriptor;
using pli::set_step;

using namespace pli::transmit_code;

// Ten digits are enough for the largest 32-bit signed number, 2147483647, so keys are read from,
// and written to, a field of this width.
constexpr int32_t kDigits = 10;

int32_t recsize(const PLI_FCB *fcb) { return fcb->logical_length; }
KvxNode *kn(PLI_TRANSMIT_NODE *node) { return pli::kvx_node(node); }
void record(PLI_TRANSMIT_NODE *node, uint8_t code) { pliTransmitRecord(node, code); }
int32_t index_of(const PLI_FCB *fcb) { return pli::file_info(fcb)->primary_index; }
// The image is 4 bytes longer than the program's record because the number lies in it; pliOpenKvx
// allocates the work buffer with this same length.
int32_t image_length(const PLI_FCB *fcb) { return recsize(fcb) + 4; }

template <class Call> bool call(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, Call &&entry) {
  return pli::kvx_call(fcb, node, entry);
}

// The number's place in the image (the data parts lie around it).
int32_t number_at(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  // With 80-byte records the image has 84 bytes: layout 1 puts the number at 0, layout 2 at 80
  // behind all the data, and layout 3 at the offset summed from the fields before it.
  switch (kn(node)->layout) {
  case 1:
    return 0;
  case 2:
    return recsize(fcb);
  default:
    return kn(node)->number_offset;
  }
}

// Builds the image of the record buffer's first `length` bytes with the
// statement's number; data parts are filled up with blanks.
void build_image(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t length) {
  char *image = kn(node)->work;
  const char *data = pli::record_data(node);
  const int32_t at = number_at(fcb, node);
  std::memset(image, ' ', static_cast<size_t>(image_length(fcb)));
  // With 80-byte records, the number at 20 and a length of 50, bytes 0-19 stay in place, bytes
  // 20-49 move to 24-53, and 54-83 keep the blanks. A length of 10 makes the second copy 0 bytes
  // long.
  const int32_t n = std::min(length, recsize(fcb));
  const int32_t first = std::min(n, at);
  std::memcpy(image, data, static_cast<size_t>(first));
  std::memcpy(image + at + 4, data + first, static_cast<size_t>(n - first));
  std::memcpy(image + at, &kn(node)->statement, 4);
  // The descriptor now points at the work buffer, not the record buffer, so write and rewrite both
  // reset it after the server call.
  KVX_BUFFER *d = pli::record_descriptor(node);
  d->data = image;
  d->capacity = image_length(fcb);
  d->length = image_length(fcb);
}

// Copies the image's data parts back into the record buffer.
void unpack(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  KVX_BUFFER *d = pli::record_descriptor(node);
  // The length left by the read is saved before the reset and put back after it. It still counts
  // the 4 bytes of the number, which step_into and step_set subtract.
  const int32_t length = d->length;
  const char *image = kn(node)->work;
  const int32_t at = number_at(fcb, node);
  char *data = pli::record_data(node);
  std::memcpy(data, image, static_cast<size_t>(at));
  std::memcpy(data + at, image + at + 4, static_cast<size_t>(recsize(fcb) - at));
  reset_descriptor(fcb, node);
  d->length = length;
}

// Used before a read: the server delivers the image into the work buffer, and unpack then takes
// the number out of it.
void point_at_work(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  KVX_BUFFER *d = pli::record_descriptor(node);
  d->flags = 0;
  d->data = kn(node)->work;
  d->capacity = image_length(fcb);
  d->length = image_length(fcb);
}

// The node's own key descriptor: 4 bytes, the statement's number.
KVX_BUFFER *number_key(PLI_TRANSMIT_NODE *node) {
  // The 4 bytes fit even with a key length of 0, because pliOpenKvx starts the key area 4 bytes
  // beyond the key's own length.
  KVX_BUFFER *kd = kn(node)->key_descriptor;
  kd->length = 4;
  std::memcpy(kd->data, &kn(node)->statement, 4);
  return kd;
}

// Reads the record with the statement's number and unpacks it into the record buffer; on failure
// the record buffer keeps its former contents.
bool read_by_key(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  point_at_work(fcb, node);
  KVX_BUFFER *kd = number_key(node);
  const auto read = kvx<KVX_READ_BY_KEY>(pli::kKvxReadByKey);
  const bool ok = call(fcb, node, [&] {
    return read(fcb->handle, index_of(fcb), kd, 0, pli::record_descriptor(node));
  });
  // Done whether or not the read succeeded, so after a failed keyed read too the next statement
  // starts from this number.
  kn(node)->current = kn(node)->statement;
  if (ok)
    unpack(fcb, node);
  else
    reset_descriptor(fcb, node);
  return ok;
}

// Reads in the file's direction, backwards when format flag 0x10 is set. With `unpacked` false the
// data is not copied to the record buffer, which is enough for records that are only skipped.
bool read_next(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, bool unpacked = true) {
  point_at_work(fcb, node);
  const int32_t direction = (fcb->format_flags & 0x10) ? 2 : 1;
  const auto read = kvx<KVX_READ>(pli::kKvxRead);
  if (!call(fcb, node,
            [&] { return read(fcb->handle, direction, 0, pli::record_descriptor(node)); })) {
    reset_descriptor(fcb, node);
    return false;
  }
  // The number comes from the server after the read and becomes the file's current one. The result
  // goes into the node's status, so a failure here also makes the function return false and
  // reaches step_status.
  node->status = kvx<KVX_GET_NUMBER>(pli::kKvxGetRsn)(fcb->handle, &kn(node)->rsn);
  kn(node)->current = kn(node)->rsn;
  if (unpacked)
    unpack(fcb, node);
  else
    reset_descriptor(fcb, node);
  return node->status == 0;
}

// Without KEYFROM the record gets the number after the current one: after record 41 it is written
// as 42. A located record already had its number raised in step_locate and must not be counted
// twice.
bool write(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t length, bool located) {
  if (!(node->options & PLI_STMT_KEYFROM) && !located)
    ++kn(node)->statement;
  build_image(fcb, node, length);
  const auto insert = kvx<KVX_RECORD_CALL>(pli::kKvxInsert);
  const bool ok =
      call(fcb, node, [&] { return insert(fcb->handle, pli::record_descriptor(node)); });
  reset_descriptor(fcb, node);
  return ok;
}

// Statement flag 0x40, set by step_set, selects an update of the server's current record;
// otherwise the record is addressed by the statement's number. The image carries that number in
// both cases.
bool rewrite(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t length) {
  build_image(fcb, node, length);
  KVX_BUFFER *rd = pli::record_descriptor(node);
  bool ok;
  if (fcb->statement_flags & 0x40) {
    const auto current = kvx<KVX_RECORD_CALL>(pli::kKvxUpdateCurrent);
    ok = call(fcb, node, [&] { return current(fcb->handle, rd); });
  } else {
    KVX_BUFFER *kd = number_key(node);
    const auto by_key = kvx<KVX_UPDATE_BY_KEY>(pli::kKvxUpdateByKey);
    ok = call(fcb, node, [&] { return by_key(fcb->handle, index_of(fcb), kd, rd); });
  }
  reset_descriptor(fcb, node);
  return ok;
}

// Moves to step 16 and leaves the step to follow in the continuation, which step_status picks up.
// Continuation 24 lies just past the table's last entry, 23.
void to_status(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t continuation) {
  node->continuation = continuation;
  set_step(fcb, 16);
}

// Step 3 also loads the statement's number from the file's current one.
void step_node(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step) {
  pli::step_node_keyed(request, fcb, step);
  if (PLI_TRANSMIT_NODE *node = current_node(fcb))
    kn(node)->statement = kn(node)->current;
}

// Writes the record that an earlier LOCATE left pending under flag 0x20. This has to come before
// step_key, since it sets the statement's number back to the current one and would overwrite a
// number taken from a key.
void step_located(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 6);
  if (!(fcb->statement_flags & 0x20))
    return;
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  kn(node)->statement = kn(node)->current;
  const bool ok = write(fcb, node, fcb->last_length, true);
  // Cleared before the result is looked at, so a failed write is not tried again by the next
  // statement.
  fcb->statement_flags &= static_cast<uint8_t>(~0x20);
  if (!ok) {
    to_status(fcb, node, 24);
    return;
  }
  kn(node)->current = kn(node)->statement;
  if (fcb->state_flags & 0x20)
    set_step(fcb, 24);
}

// Turns the character key into the statement's number. The upper 16 bits of the key's kind are its
// length, and the low byte holds flags for its form and character set.
void step_key(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 7);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  node->key_record = nullptr;
  if (!(node->options & (PLI_STMT_KEY | PLI_STMT_KEYFROM)))
    return;
  const auto *key = static_cast<const char *>(node->key.key);
  size_t n = key != nullptr ? node->key.kind >> 16 : 0;
  const uint8_t flags = static_cast<uint8_t>(node->key.kind);
  if (n > 0 && (flags & 0x80)) {
    // A VARYING key: its length in the prefix.
    const auto *p = reinterpret_cast<const uint8_t *>(key);
    // Flag 0x10 means the prefix has its high byte first, otherwise its low byte comes first.
    n = (flags & 0x10) ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
    key += 2;
  } else if (n > 0 && (flags & 0x20)) {
    n = strnlen(key, n);
  }
  auto reject = [&](uint8_t code) {
    record(node, code);
    to_status(fcb, node, 24);
  };
  if (n == 0) {
    reject(kEmptyKey);
    return;
  }
  const bool ebcdic = (flags & 0x08) != 0;
  const char blank = ebcdic ? 0x40 : ' ';
  const auto zero = static_cast<uint8_t>(ebcdic ? 0xF0 : '0');
  char field[kDigits];
  std::memset(field, blank, sizeof field);
  // Short keys are padded with blanks on the right; of long ones only the last ten characters
  // count, so "000000000042" is read as 42.
  if (n <= kDigits)
    std::memcpy(field, key, n);
  else
    std::memcpy(field, key + n - kDigits, kDigits);
  int i = 0;
  while (i < kDigits && field[i] == blank)
    ++i;
  if (i == kDigits) {
    reject(kBadKey);
    return;
  }
  int64_t number = 0;
  // Leading blanks were skipped above, and the first blank after the digits ends the number: "12
  // 34" gives 12.
  for (; i < kDigits && field[i] != blank; ++i) {
    // The unsigned cast matters for EBCDIC digits: 0xF5 less 0xF0 is 5, whereas a signed char
    // would give a negative value.
    const int digit = static_cast<uint8_t>(field[i]) - zero;
    if (digit < 0 || digit > 9) {
      reject(kBadKey);
      return;
    }
    number = number * 10 + digit;
  }
  kn(node)->statement = static_cast<int32_t>(number);
  // At most 4 bytes are copied, the least size pliOpenKvx gives the key area.
  std::memcpy(kn(node)->key_area, key, std::min<size_t>(n, 4));
  node->key_record = reinterpret_cast<char *>(number_key(node));
}

void step_delete(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  if (node->options & PLI_STMT_KEY) {
    KVX_BUFFER *kd = number_key(node);
    const auto erase = kvx<KVX_DELETE_BY_KEY>(pli::kKvxDeleteByKey);
    call(fcb, node, [&] { return erase(fcb->handle, index_of(fcb), kd); });
  } else {
    const auto erase = kvx<KVX_OFD_CALL>(pli::kKvxDeleteCurrent);
    call(fcb, node, [&] { return erase(fcb->handle); });
  }
  // With the flag off, a later rewrite goes by number until step_set sets it again.
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  to_status(fcb, node, 24);
}

// Continuation 24 is set first, so a zero-length record ends without step_written and the current
// number stays. A record that is too long is reported, cut to the record size and still written.
void step_write(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  pli::prepare_operand(fcb, node, false);
  to_status(fcb, node, 24);
  int32_t n = std::max(node->record.length, 0);
  if (n == 0) {
    record(node, kZeroLength);
    return;
  }
  node->continuation = 22;
  if (n > recsize(fcb)) {
    record(node, kLongerVariable);
    n = recsize(fcb);
  }
  std::memcpy(pli::record_data(node), node->record.data, static_cast<size_t>(n));
  pli::record_descriptor(node)->length = n;
  write(fcb, node, n, false);
}

// Hands out the record buffer for the program to fill; nothing is sent to the server until
// step_located runs in a later call. The indicator stays at 128 unless the whole step succeeds.
void step_locate(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const auto *statement = static_cast<const PLI_RECORD_STATEMENT *>(request->statement);
  node->key_record = nullptr;
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 128;
  pli::prepare_operand(fcb, node, false);
  to_status(fcb, node, 24);
  const int32_t n = node->record.length;
  // Unlike step_write, a length above the record size is refused here, not cut.
  if (n <= 0 || n > recsize(fcb)) {
    record(node, n <= 0 ? kZeroLength : kLongerVariable);
    return;
  }
  fcb->statement_flags |= 0x20;
  fcb->last_length = n;
  pli::record_descriptor(node)->length = n + 4;
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = pli::record_data(node);
  // The number is assigned and made current now, so step_located can fetch it back from there when
  // it writes the record.
  if (!(node->options & PLI_STMT_KEYFROM))
    ++kn(node)->statement;
  kn(node)->current = kn(node)->statement;
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 0;
}

void step_rewrite(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  to_status(fcb, node, 24);
  if (node->options & PLI_STMT_FROM) {
    pli::prepare_operand(fcb, node, false);
    // A keyed REWRITE first reads the old record, and if that fails nothing is updated.
    if (!(node->options & PLI_STMT_KEY) || read_by_key(fcb, node)) {
      int32_t n = std::max(node->record.length, 0);
      if (n == 0) {
        record(node, kZeroLength);
      } else {
        if (n > recsize(fcb)) {
          record(node, kLongerVariable);
          n = recsize(fcb);
        }
        // Only the first n bytes are replaced while the whole record is written back: with 80-byte
        // records and n = 30, bytes 30-79 keep what the record buffer held.
        std::memcpy(pli::record_data(node), node->record.data, static_cast<size_t>(n));
        if (!(node->flags & 0x40))
          rewrite(fcb, node, recsize(fcb));
      }
    }
  } else if (fcb->statement_flags & 0x40) {
    // Without FROM the record buffer goes back as it stands, changed by the program through the
    // pointer from step_set.
    rewrite(fcb, node, recsize(fcb));
  }
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
}

void step_read(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t step) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 16);
  // Step 13 goes on to step_into, step 14 to step_set, and step 15, which only skips records, to
  // the end.
  node->continuation = step == 13 ? 20 : step == 14 ? 21 : 24;
  if (step == 13)
    pli::prepare_operand(fcb, node, true);
  if (step != 15) {
    if (node->options & PLI_STMT_KEY)
      read_by_key(fcb, node);
    else
      read_next(fcb, node);
    return;
  }
  // The count is passed as the value of the data pointer itself, not in storage it points to. A
  // count of 0 or less reads nothing, and the first failing read stops the loop.
  const auto count = (node->options & PLI_STMT_COUNT)
                         ? reinterpret_cast<intptr_t>(node->record.data)
                         : intptr_t{1};
  for (intptr_t i = 0; i < count; ++i)
    if (!read_next(fcb, node, false))
      return;
}

void step_status(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  // The continuation stands when the status is 0 or node flag 0x40 is set; any other status
  // replaces it with 24 below, passing over steps such as step_written.
  set_step(fcb, node->continuation);
  if ((node->flags & 0x40) || node->status == 0)
    return;
  set_step(fcb, 24);
  // A duplicate of this table's own.
  if (static_cast<uint32_t>(node->status) == 0x7715A03E) {
    node->flags |= 0x40;
    record(node, kSameKey);
    return;
  }
  pli::kvx_record_status(fcb, node);
}

void step_into(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 23);
  fcb->statement_flags |= 0x80;
  // The length includes the number, so an 84-byte image gives 80 bytes of data.
  const int32_t r = pli::record_descriptor(node)->length - 4;
  pli::move_into_variable(node, pli::record_data(node), r, true);
  fcb->last_length = std::max(r, 0);
}

void step_set(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 23);
  // Flag 0x40 lets a following REWRITE update this record in place. The program gets the address
  // of the record buffer itself, so the next unpacked read overwrites what it sees.
  fcb->statement_flags |= 0x80 | 0x40;
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = pli::record_data(node);
  fcb->last_length = pli::record_descriptor(node)->length - 4;
}

void step_written(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 23);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  // A WRITE makes its number current only here, after step_status has let it through.
  kn(node)->current = kn(node)->statement;
}

void step_keyto(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 24);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  if (!(node->options & PLI_STMT_KEYTO) || node->key.key == nullptr)
    return;
  // The read has moved the current number since step 3 loaded the statement's, so it is fetched
  // again.
  kn(node)->statement = kn(node)->current;
  char text[24];
  std::snprintf(text, sizeof text, "%10d", kn(node)->statement);
  if (node->key.kind & 0x08)
    pliAsciiToEbcdic(text, text, kDigits);
  // The number is right-aligned in ten characters and the rightmost ones are stored: for a
  // 4-character KEYTO, 42 becomes two blanks and "42", while 12345 becomes "2345".
  const int32_t n = std::min(static_cast<int32_t>(node->key.kind >> 16), kDigits);
  pli::store_keyto(node, text + kDigits - n, n, false);
}

} // namespace

namespace pli {

// Table 7: KVX RELATIVE files.
extern const PLI_TRANSMIT_STEP kKvxRelativeSteps[24] = {
    nullptr,
    step_option_check,
    step_check_keyed,
    step_node,
    step_to_5,
    step_located,
    step_key,
    step_choose,
    step_delete,
    step_write,
    step_locate,
    step_rewrite,
    step_read_choose_keyed,
    step_read,
    step_read,
    step_read,
    step_to_18,
    step_to_18,
    step_to_19,
    step_status,
    step_into,
    step_set,
    step_written,
    step_keyto,
};

} // namespace pli
