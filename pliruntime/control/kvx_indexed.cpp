// KVX INDEXED files (table 9): the key lies inside the record at the file's
// key position; the statement's key goes to the server in the node's key
// descriptor and the key of the last record read, written or located stays
// in the file's key save area. Records are transmitted as they stand (TYPE
// FIXED).
#include "kvx.h"
#include "orxws20.h"
#include "pli_files.h"
#include "transmit.h"

#include <algorithm>
#include <cstring>

namespace {

using pli::current_node;
using pli::kvx;
using pli::set_step;

using namespace pli::transmit_code;

int32_t recsize(const PLI_FCB *fcb) { return fcb->logical_length; }
size_t key_length(const PLI_FCB *fcb) {
  return static_cast<size_t>(std::max<int16_t>(fcb->key_length, 0));
}
bool has_key(const PLI_TRANSMIT_NODE *node) {
  return (node->options & (PLI_STMT_KEY | PLI_STMT_KEYFROM)) != 0;
}
void record(PLI_TRANSMIT_NODE *node, uint8_t code) { pliTransmitRecord(node, code); }
KVX_BUFFER *key_descriptor(PLI_TRANSMIT_NODE *node) { return pli::kvx_node(node)->key_descriptor; }
char *key_data(PLI_TRANSMIT_NODE *node) { return static_cast<char *>(key_descriptor(node)->data); }
char *record_key(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  return pli::record_data(node) + fcb->key_position;
}
int32_t index_of(const PLI_FCB *fcb) { return pli::file_info(fcb)->primary_index; }
bool descending(const PLI_FCB *fcb) { return (fcb->record_flags & 0x80) != 0; }
// Reversed reading and a descending index cancel out: forward on ascending and reversed on
// descending both give 1, the two mixed cases 2.
int32_t direction(const PLI_FCB *fcb) {
  return ((fcb->format_flags & 0x10) != 0) != descending(fcb) ? 2 : 1;
}

using pli::reset_descriptor;

// The entry is run again while the server reports busy, up to the file's retry count, so it must
// contain everything that a retry has to repeat.
template <class Call> bool call(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, Call &&entry) {
  return pli::kvx_call(fcb, node, entry);
}

// TYPE CRLF records travel as an image: the fixed part, a 4-byte length
// field, then the variable rest.
bool crlf(const PLI_FCB *fcb) { return fcb->type == 3; }

// Each read needs this first, because an earlier transfer may have left its own length in the
// descriptor. A CRLF image is received in the work area, with 4 bytes more than the record for the
// length field.
void prepare_read(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  reset_descriptor(fcb, node);
  if (!crlf(fcb))
    return;
  KVX_BUFFER *d = pli::record_descriptor(node);
  d->data = pli::kvx_node(node)->work;
  d->capacity = d->length = recsize(fcb) + 4;
}

// Takes an image apart: with a fixed part of 20, a length field of 30 and 30 bytes behind it, the
// 50 data bytes end up side by side in the record buffer.
void unpack(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  if (!crlf(fcb))
    return;
  KVX_BUFFER *d = pli::record_descriptor(node);
  const int32_t length = d->length;
  const pli::KvxNode *kn = pli::kvx_node(node);
  const int32_t f = kn->fixed_part;
  int32_t rest;
  std::memcpy(&rest, kn->work + f, 4);
  // The length field arrives with the data, so it is held between 0 and the variable part's size
  // before it serves as a copy count.
  rest = std::clamp(rest, 0, kn->variable_rest);
  std::memcpy(pli::record_data(node), kn->work, static_cast<size_t>(f));
  std::memcpy(pli::record_data(node) + f, kn->work + f + 4, static_cast<size_t>(rest));
  reset_descriptor(fcb, node);
  // The descriptor keeps the image's length, 54 for 50 bytes of data; step_into and step_set take
  // the 4 off.
  d->length = length;
}

// Points the descriptor at the image of the record buffer's `length` bytes.
void build_image(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  if (!crlf(fcb))
    return;
  KVX_BUFFER *d = pli::record_descriptor(node);
  const int32_t length = d->length;
  pli::KvxNode *kn = pli::kvx_node(node);
  const int32_t f = kn->fixed_part, v = kn->variable_rest;
  char *image = kn->work;
  const char *data = pli::record_data(node);
  std::memset(image, ' ', static_cast<size_t>(f + 4 + v));
  // With a fixed part of 20 and a variable one of 60, a length of 50 gives 20 fixed, a rest of 30
  // and an image of 54 bytes. A length of 12 gives 12 fixed, eight blanks, a rest of 0 and 24
  // bytes.
  const int32_t fixed = std::min(length, f);
  std::memcpy(image, data, static_cast<size_t>(fixed));
  const int32_t rest = std::clamp(length - f, 0, v);
  std::memcpy(image + f, &rest, 4);
  std::memcpy(image + f + 4, data + fixed, static_cast<size_t>(rest));
  // With a full rest this byte falls at f + 4 + v, right behind the blanked area, so the work area
  // needs one byte more than that. The length sent does not count it.
  image[f + 4 + rest] = 0;
  d->data = image;
  // A record shorter than the fixed part still sends the whole fixed part.
  d->length = f + 4 + rest;
}

bool read_next(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  prepare_read(fcb, node);
  const auto read = kvx<KVX_READ>(pli::kKvxRead);
  if (!call(fcb, node,
            [&] { return read(fcb->handle, direction(fcb), 0, pli::record_descriptor(node)); }))
    return false;
  unpack(fcb, node);
  return true;
}

// Read by key: a generic key selects the range that begins with it.
bool read_by_key(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  prepare_read(fcb, node);
  KVX_BUFFER *kd = key_descriptor(node);
  KVX_BUFFER *rd = pli::record_descriptor(node);
  const int32_t index = index_of(fcb);
  if (fcb->format_flags & 0x80) {
    // Both bounds use one descriptor, whose length step_key cut to the given bytes. Selecting and
    // reading sit in one entry, so a busy retry repeats the selection, and a failed selection
    // keeps the read from running.
    const auto n = static_cast<size_t>(kd->length);
    const auto select = kvx<KVX_SELECT_KEY_RANGE>(pli::kKvxSelectKeyRange);
    const auto read = kvx<KVX_READ>(pli::kKvxRead);
    if (!call(fcb, node, [&] {
          const int32_t status = select(fcb->handle, index, 3, kd, 5, kd, 0);
          return status != 0 ? status : read(fcb->handle, 1, 0, rd);
        }))
      return false;
    unpack(fcb, node);
    // The read itself succeeded with status 0, so step_status will follow the continuation; it is
    // set to 24 to keep a record that does not match from being delivered.
    if (std::memcmp(record_key(fcb, node), key_data(node), n) != 0) {
      record(node, kKeyNotFound);
      node->continuation = 24;
      return false;
    }
    return true;
  }
  const auto position = kvx<KVX_SELECT_POSITION>(pli::kKvxSelectPosition);
  const auto read = kvx<KVX_READ_BY_KEY>(pli::kKvxReadByKey);
  position(fcb->handle, index, 0, kd);
  if (!call(fcb, node, [&] { return read(fcb->handle, index, kd, 0, rd); }))
    return false;
  unpack(fcb, node);
  return true;
}

bool write(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  build_image(fcb, node);
  const auto insert = kvx<KVX_RECORD_CALL>(pli::kKvxInsert);
  const bool ok =
      call(fcb, node, [&] { return insert(fcb->handle, pli::record_descriptor(node)); });
  // Only the descriptor returns from the image to the record buffer; the insert's status stays in
  // the node for step_status.
  if (crlf(fcb))
    reset_descriptor(fcb, node);
  return ok;
}

// step_status goes to the continuation when the status is 0 or a condition is already recorded,
// and to 24 otherwise. A step that records a condition and wants nothing more done must therefore
// leave 24 here.
void to_status(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t continuation) {
  node->continuation = continuation;
  set_step(fcb, 16);
}

void save_key(PLI_FCB *fcb, const char *key) {
  std::memmove(pli::key_save(fcb), key, key_length(fcb));
}

// Clears up before the statement's own work: a record located earlier is inserted, or else the
// first statement after OPEN sets the file's starting point.
void step_located(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 6);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  if (fcb->statement_flags & 0x20) {
    fcb->statement_flags &= static_cast<uint8_t>(~0x20);
    // The program may have changed the key bytes while filling the record, so the key that LOCATE
    // checked is put back. The length is still the one step_locate left in the descriptor.
    std::memcpy(record_key(fcb, node), pli::key_save(fcb), key_length(fcb));
    if (!write(fcb, node))
      to_status(fcb, node, 24);
    else if (fcb->state_flags & 0x20)
      set_step(fcb, 24);
    return;
  }
  if (!(fcb->state_flags & 0x80))
    return;
  // The first statement after OPEN positions the file.
  fcb->state_flags &= static_cast<uint8_t>(~0x80);
  const auto select = kvx<KVX_SELECT_KEY_RANGE>(pli::kKvxSelectKeyRange);
  const uint32_t a = fcb->attributes;
  auto failed = [&] {
    record(node, kTransmitOther);
    fcb->state_flags |= 0x08;
    to_status(fcb, node, 24);
  };
  if ((a & PLI_ATTR_SEQUENTIAL) && (a & PLI_ATTR_OUTPUT)) {
    call(fcb, node, [&] {
      return select(fcb->handle, index_of(fcb), 0, nullptr, 1, nullptr, descending(fcb) ? 1 : 0);
    });
    if (node->status == 0) {
      save_key(fcb, record_key(fcb, node));
    } else if (static_cast<uint32_t>(node->status) == KVX_END) {
      // A file without records is no error: the saved key becomes zeros, below which no key
      // compares, and the status is cleared so that step_status does not report it.
      std::memset(pli::key_save(fcb), 0, key_length(fcb));
      node->status = 0;
    } else {
      failed();
    }
  } else if (((fcb->format_flags & 0x10) != 0) != descending(fcb)) {
    // Reached under the same test that makes direction() give 2; with direction 1 no range is
    // selected here.
    node->status = select(fcb->handle, index_of(fcb), 0, nullptr, 1, nullptr, 1);
    if (node->status != 0)
      failed();
  }
}

void step_key(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 7);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  // Cleared first, so that a statement without a key does not show the key record of an earlier
  // one.
  node->key_record = nullptr;
  if (!has_key(node))
    return;
  const size_t k = key_length(fcb);
  KVX_BUFFER *kd = key_descriptor(node);
  kd->length = static_cast<int32_t>(k);
  // A null key counts as length 0 and raises the same condition as an empty one.
  size_t b = node->key.key != nullptr ? node->key.kind >> 16 : 0;
  if (node->key.kind & 0x40)
    b *= 2;
  if (b == 0) {
    record(node, kEmptyKey);
    to_status(fcb, node, 24);
    return;
  }
  // In a key of 5, a generic "AB" is padded with zeros and sent with length 2, so it can stand for
  // the keys that begin with it; a WRITE sends "AB" and three blanks with length 5. A generic key
  // given in full keeps the full length.
  const bool generic = (fcb->format_flags & 0x80) && (node->operation & 0xFF) != PLI_OP_WRITE;
  std::memset(key_data(node), generic && b < k ? 0 : ' ', k);
  std::memcpy(key_data(node), node->key.key, std::min(b, k));
  if (generic && b < k)
    kd->length = static_cast<int32_t>(b);
  // step_rewrite takes this copy when it sets the key in the record buffer.
  std::memcpy(pli::kvx_node(node)->key_area, key_data(node), k);
  node->key_record = reinterpret_cast<char *>(kd);
}

void step_delete(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  to_status(fcb, node, 24);
  if (node->options & PLI_STMT_KEY) {
    const auto erase = kvx<KVX_DELETE_BY_KEY>(pli::kKvxDeleteByKey);
    call(fcb, node, [&] { return erase(fcb->handle, index_of(fcb), key_descriptor(node)); });
    return;
  }
  reset_descriptor(fcb, node);
  const auto read = kvx<KVX_READ>(pli::kKvxRead);
  const auto erase = kvx<KVX_OFD_CALL>(pli::kKvxDeleteCurrent);
  call(fcb, node, [&] {
    read(fcb->handle, 1, 0, pli::record_descriptor(node));
    return erase(fcb->handle);
  });
}

// A record's length checks: the length to write, or -1 when it is not written.
int32_t checked_length(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  // A result of -1 means that the record must not be written. One that is too long is recorded but
  // cut: with a record size of 80, 100 bytes return 80.
  const int32_t l = std::max(node->record.length, 0);
  if (l == 0) {
    record(node, kZeroLength);
    return -1;
  }
  if (l < fcb->key_position + fcb->key_length) {
    record(node, kKeyLength);
    return -1;
  }
  if (l > recsize(fcb)) {
    record(node, kLongerVariable);
    return recsize(fcb);
  }
  return l;
}

int compare_with_saved(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  return std::memcmp(key_data(node), pli::key_save(fcb), key_length(fcb));
}

void step_write(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  pli::prepare_operand(fcb, node, false);
  to_status(fcb, node, 24);
  const uint32_t a = fcb->attributes;
  if ((a & PLI_ATTR_SEQUENTIAL) && (a & PLI_ATTR_OUTPUT) && compare_with_saved(fcb, node) < 0) {
    record(node, kLowerKey);
    return;
  }
  const int32_t n = checked_length(fcb, node);
  if (n < 0)
    return;
  // Set only now, so that the checks above leave by 24, while a record that passes them goes on to
  // step_written.
  node->continuation = 22;
  // The reset puts the file's logical length into the descriptor, so the record's own length has
  // to follow it.
  reset_descriptor(fcb, node);
  pli::record_descriptor(node)->length = n;
  std::memcpy(pli::record_data(node), node->record.data, static_cast<size_t>(n));
  // The key of KEYFROM replaces the one in the data, so it goes in after the copy.
  if (has_key(node))
    std::memcpy(record_key(fcb, node), key_data(node), key_length(fcb));
  write(fcb, node);
}

void step_locate(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const auto *statement = static_cast<const PLI_RECORD_STATEMENT *>(request->statement);
  node->flags |= 0x40;
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 128;
  to_status(fcb, node, 24);
  // An equal key is refused here, which WRITE leaves to the insert, since the insert of a located
  // record comes only with a later statement.
  const int c = compare_with_saved(fcb, node);
  if (c <= 0) {
    record(node, c == 0 ? kSameKey : kLowerKey);
    return;
  }
  const int32_t l = node->record.length;
  // Nothing is cut here: the program fills the buffer itself, so a length outside the limits ends
  // the statement.
  if (l <= 0 || l < fcb->key_position + fcb->key_length || l > recsize(fcb)) {
    record(node, l <= 0 ? kZeroLength : l > recsize(fcb) ? kLongerVariable : kKeyLength);
    return;
  }
  reset_descriptor(fcb, node);
  pli::record_descriptor(node)->length = l;
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = pli::record_data(node);
  // Both the limit for the next key and the copy step_located puts back into the record before the
  // insert.
  save_key(fcb, key_data(node));
  fcb->statement_flags |= 0x20;
  node->flags &= static_cast<uint8_t>(~0x40);
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 0;
}

void step_rewrite(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  to_status(fcb, node, 24);
  KVX_BUFFER *rd = pli::record_descriptor(node);
  const auto current = kvx<KVX_RECORD_CALL>(pli::kKvxUpdateCurrent);
  if (node->options & PLI_STMT_FROM) {
    pli::prepare_operand(fcb, node, false);
    const bool keyed = (node->options & PLI_STMT_KEY) != 0;
    const int32_t old = keyed ? rd->length - (crlf(fcb) ? 4 : 0) : fcb->last_length;
    const int32_t l = std::max(node->record.length, 0);
    const int32_t checked = checked_length(fcb, node);
    std::memcpy(pli::record_data(node), node->record.data,
                static_cast<size_t>(std::min(l, recsize(fcb))));
    // Flag 0x40 means that a condition is recorded; then nothing is sent, although the operand is
    // already in the buffer.
    if (!(node->flags & 0x40)) {
      rd->data = pli::record_data(node);
      // The length changes only when the operand fills the record size: after a READ of 60 bytes
      // with a record size of 80, an operand of 50 sends 60, one of 80 sends 80.
      rd->length = checked == recsize(fcb) ? checked : old;
      build_image(fcb, node);
      if (keyed) {
        std::memcpy(record_key(fcb, node), pli::kvx_node(node)->key_area, key_length(fcb));
        const auto by_key = kvx<KVX_UPDATE_BY_KEY>(pli::kKvxUpdateByKey);
        call(fcb, node,
             [&] { return by_key(fcb->handle, index_of(fcb), key_descriptor(node), rd); });
      } else {
        call(fcb, node, [&] { return current(fcb->handle, rd); });
      }
    }
  } else if (fcb->statement_flags & 0x40) {
    // Flag 0x40 comes from READ SET, which let the program change the record in the buffer.
    // Without it a REWRITE that has no FROM sends nothing.
    build_image(fcb, node);
    call(fcb, node, [&] { return current(fcb->handle, rd); });
  }
  if (crlf(fcb))
    reset_descriptor(fcb, node);
  // Cleared last, because the branch above still tests it.
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
}

void step_read(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t step) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 16);
  node->continuation = step == 13 ? 20 : step == 14 ? 21 : 24;
  if (step == 13)
    pli::prepare_operand(fcb, node, true);
  if (step != 15) {
    if (has_key(node))
      read_by_key(fcb, node);
    else
      read_next(fcb, node);
    return;
  }
  const auto count = (node->options & PLI_STMT_COUNT)
                         ? reinterpret_cast<intptr_t>(node->record.data)
                         : intptr_t{1};
  // A count of 0 or less reads nothing. The key is saved after each record, because step 15
  // continues at 24 and passes by step_into and step_set, which do this for the others.
  for (intptr_t i = 0; i < count; ++i) {
    if (!read_next(fcb, node))
      return;
    save_key(fcb, record_key(fcb, node));
  }
}

void step_status(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, node->continuation);
  // This table maps a status only when no condition is recorded yet.
  if ((node->flags & 0x40) || node->status == 0)
    return;
  set_step(fcb, 24);
  pli::kvx_record_status(fcb, node);
}

void step_into(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 23);
  fcb->statement_flags |= 0x80;
  save_key(fcb, record_key(fcb, node));
  // For CRLF the descriptor still counts the 4-byte length field: 54 becomes the 50 bytes that lie
  // in the record buffer.
  const int32_t r = pli::record_descriptor(node)->length - (crlf(fcb) ? 4 : 0);
  pli::move_into_variable(node, pli::record_data(node), r, false);
  fcb->last_length = std::max(r, 0);
}

// Nothing is moved: the program gets an address inside the record buffer, so what it points to
// lasts only until the buffer is filled again.
void step_set(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 23);
  fcb->statement_flags |= 0x80 | 0x40;
  save_key(fcb, record_key(fcb, node));
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = pli::record_data(node);
  fcb->last_length = pli::record_descriptor(node)->length - (crlf(fcb) ? 4 : 0);
}

// Step 22 makes the key of the record written the limit for the next sequential WRITE. It goes to
// 24 and not to 23, so step_keyto below serves READs.
void step_written(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 24);
  save_key(fcb, record_key(fcb, current_node(fcb)));
}

void step_keyto(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 24);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  if (!(node->options & PLI_STMT_KEYTO) || node->key.key == nullptr)
    return;
  const auto n =
      std::min(static_cast<int32_t>(node->key.kind >> 16), static_cast<int32_t>(key_length(fcb)));
  pli::store_keyto(node, record_key(fcb, node), n, true);
}

} // namespace

namespace pli {

// Table 9: KVX INDEXED files.
extern const PLI_TRANSMIT_STEP kKvxIndexedSteps[24] = {
    nullptr,
    step_option_check,
    step_check_keyed,
    step_node_keyed,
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
