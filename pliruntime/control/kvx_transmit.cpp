// Record transmission on KVX files: the library calls with their busy
// retry, the status table and CONSECUTIVE (entry-sequenced) files, table 8.
// The record buffer is the node's record descriptor followed by its data.
#include "control.h"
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
bool has_key(const PLI_TRANSMIT_NODE *node) { return (node->options & PLI_STMT_KEY) != 0; }
void record(PLI_TRANSMIT_NODE *node, uint8_t code) { pliTransmitRecord(node, code); }

using pli::reset_descriptor;

template <class Call> bool call(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, Call &&entry) {
  return pli::kvx_call(fcb, node, entry);
}

void get_esn(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  node->status = kvx<KVX_GET_NUMBER>(pli::kKvxGetEsn)(fcb->handle, &pli::kvx_node(node)->esn);
}

bool read(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  reset_descriptor(fcb, node);
  KVX_BUFFER *d = pli::record_descriptor(node);
  bool ok;
  if (has_key(node)) {
    const auto entry = kvx<KVX_READ_BY_KEY>(pli::kKvxReadByKey);
    ok = call(fcb, node, [&] {
      return entry(fcb->handle, pli::file_info(fcb)->primary_index, node->key_record, 0, d);
    });
  } else {
    const int32_t direction = (fcb->format_flags & 0x10) ? 2 : 1;
    const auto entry = kvx<KVX_READ>(pli::kKvxRead);
    ok = call(fcb, node, [&] { return entry(fcb->handle, direction, 0, d); });
  }
  if (ok)
    get_esn(fcb, node);
  return node->status == 0;
}

bool write(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const auto entry = kvx<KVX_RECORD_CALL>(pli::kKvxInsert);
  if (call(fcb, node, [&] { return entry(fcb->handle, pli::record_descriptor(node)); }))
    get_esn(fcb, node);
  return node->status == 0;
}

bool update_current(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const auto entry = kvx<KVX_RECORD_CALL>(pli::kKvxUpdateCurrent);
  return call(fcb, node, [&] { return entry(fcb->handle, pli::record_descriptor(node)); });
}

bool delete_current(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const auto entry = kvx<KVX_OFD_CALL>(pli::kKvxDeleteCurrent);
  return call(fcb, node, [&] { return entry(fcb->handle); });
}

void to_status(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t continuation) {
  node->continuation = continuation;
  set_step(fcb, 16);
}

void step_located(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 6);
  if (!(fcb->statement_flags & 0x20))
    return;
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const bool ok = write(fcb, node);
  fcb->statement_flags &= static_cast<uint8_t>(~0x20);
  if (!ok)
    to_status(fcb, node, 24);
  else if (fcb->state_flags & 0x20)
    set_step(fcb, 24);
}

void step_key(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 7);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  node->key_record = nullptr;
  if (!has_key(node))
    return;
  if ((node->key.kind >> 16) < 4 || node->key.key == nullptr) {
    record(node, kEmptyKey);
    set_step(fcb, 24);
    return;
  }
  char *area = pli::kvx_node(node)->key_area;
  std::memcpy(area, node->key.key, 4);
  node->key_record = area;
}

void step_delete(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  to_status(fcb, node, 24);
  if (has_key(node) && !read(fcb, node))
    return;
  delete_current(fcb, node);
}

// The variable's length for the record, with the RECORD checks; -1 when
// nothing is written.
int32_t operand_length(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const int32_t v = std::max(node->record.length, 0);
  if (v == 0) {
    record(node, kZeroLength);
    return -1;
  }
  if (v > recsize(fcb)) {
    record(node, kLongerVariable);
    return recsize(fcb);
  }
  return v;
}

void step_write(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  to_status(fcb, node, 22);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  node->key_record = nullptr;
  pli::prepare_operand(fcb, node, false);
  const int32_t n = operand_length(fcb, node);
  if (n < 0) {
    node->continuation = 24;
    return;
  }
  reset_descriptor(fcb, node);
  pli::record_descriptor(node)->length = n;
  std::memcpy(pli::record_data(node), node->record.data, static_cast<size_t>(n));
  write(fcb, node);
}

void step_locate(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const auto *statement = static_cast<const PLI_RECORD_STATEMENT *>(request->statement);
  node->key_record = nullptr;
  pli::prepare_operand(fcb, node, false);
  to_status(fcb, node, 24);
  const int32_t n = node->record.length;
  if (n <= 0 || n > recsize(fcb)) {
    record(node, n <= 0 ? kZeroLength : kLongerVariable);
    if (statement->locate_indicator != nullptr)
      *statement->locate_indicator = 128;
    return;
  }
  reset_descriptor(fcb, node);
  pli::record_descriptor(node)->length = n;
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = pli::record_data(node);
  fcb->statement_flags |= 0x20;
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 0;
}

void step_rewrite(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  to_status(fcb, node, 24);
  if (node->options & PLI_STMT_FROM) {
    pli::prepare_operand(fcb, node, false);
    const int32_t n = operand_length(fcb, node);
    if (!(node->flags & 0x40) && has_key(node))
      read(fcb, node);
    if (node->status == 0 && n > 0) {
      reset_descriptor(fcb, node);
      pli::record_descriptor(node)->length = n;
      std::memcpy(pli::record_data(node), node->record.data, static_cast<size_t>(n));
      update_current(fcb, node);
    }
  } else if (fcb->statement_flags & 0x40) {
    update_current(fcb, node);
  }
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
}

void step_read_choose(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  node->key_record = has_key(node) ? pli::kvx_node(node)->key_area : nullptr;
  const uint32_t o = node->options;
  set_step(fcb, (o & PLI_STMT_INTO) ? 13 : (o & PLI_STMT_SET) ? 14 : 15);
}

void step_read(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t step) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 16);
  if (step == 13) {
    pli::prepare_operand(fcb, node, true);
    node->continuation = 20;
    read(fcb, node);
    return;
  }
  if (step == 14) {
    node->continuation = 21;
    read(fcb, node);
    return;
  }
  node->continuation = 24;
  node->key_record = nullptr;
  const auto count = (node->options & PLI_STMT_COUNT)
                         ? reinterpret_cast<intptr_t>(node->record.data)
                         : intptr_t{1};
  if (count <= 0) {
    if (fcb->state_flags & 0x40)
      record(node, kEndfile);
    return;
  }
  for (intptr_t i = 0; i < count; ++i)
    if (!read(fcb, node))
      return;
}

void step_status(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, node->continuation);
  if (node->status == 0)
    return;
  set_step(fcb, 24);
  pli::kvx_record_status(fcb, node);
}

void step_into(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 23);
  fcb->statement_flags |= 0x80;
  const int32_t r = pli::record_descriptor(node)->length;
  fcb->last_length = r;
  // A record shorter than the variable is accepted.
  pli::move_into_variable(node, pli::record_data(node), r, false);
}

void step_set(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 23);
  fcb->statement_flags |= 0x80 | 0x40;
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = pli::record_data(node);
  fcb->last_length = pli::record_descriptor(node)->length;
}

void step_written(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 23);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  if (fcb->attributes & PLI_ATTR_KEYED) {
    std::memcpy(pli::kvx_node(node)->key_area, &pli::kvx_node(node)->esn, 4);
    node->key_record = pli::kvx_node(node)->key_area;
  }
}

void step_keyto(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 24);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  if (!(node->options & PLI_STMT_KEYTO) || node->key.key == nullptr)
    return;
  const auto n = std::min<uint32_t>(node->key.kind >> 16, 4);
  // The entry sequence number as FIXED BINARY(31) converted to CHARACTER: its
  // rightmost n characters (the left ones of a conversion straight to
  // CHARACTER(n) would be blanks).
  PLI_DESCRIPTOR source{};
  source.arith = {PLI_TYPE_FIXED_BIN, 0, 31, 128};
  static constexpr PLI_KIND_RECORD kCharacter{8, 0, 0, 0, 0};
  constexpr uint32_t kWidth = 40;
  char text[kWidth];
  const PLI_DESCRIPTOR full = pli::character_descriptor(kWidth);
  ORXPCACA(&pli::kvx_node(node)->esn, &source, text, &kCharacter, &full);
  uint32_t end = kWidth;
  while (end > n && text[end - 1] == ' ')
    --end;
  pli::store_keyto(node, text + end - n, static_cast<int32_t>(n), false);
}

} // namespace

namespace pli {

void kvx_record_status(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const auto status = static_cast<uint32_t>(node->status);
  node->flags |= 0x40;
  if (pli::among(status, {0x7715A00D, 0x7715A034, 0x7715A035})) {
    pliTransmitRecord(node, kKeyNotFound);
  } else if (pli::among(status, {0x7715A011, 0x7715A013, 0x7715A014, 0x7715A015, 0x7715A046,
                                 0x7715A04E, 0x7715A07E})) {
    if ((node->operation & 0xFF) == PLI_OP_READ) {
      pliTransmitRecord(node, kTransmitRead);
    } else {
      pliTransmitRecord(node, kTransmitOther);
      fcb->state_flags |= 0x02;
    }
  } else if (pli::among(status, {0x7715A016, 0x7715A01E, 0x7715A01F, 0x7715A057})) {
    pliTransmitRecord(node, kSameKey);
  } else if (status == KVX_END) {
    if ((node->options & PLI_STMT_KEY) != 0) {
      pliTransmitRecord(node, kKeyNotFound);
    } else {
      fcb->state_flags |= 0x40;
      pliTransmitRecord(node, kEndfile);
    }
  } else if (status == 0x7715A01B) {
    pliTransmitRecord(node, kFileError);
  } else if (pli::among(status, {0x7715A020, 0x7715A022, 0x7715A062})) {
    pliTransmitRecord(node, kOutsideFile);
  } else if (pli::among(status, {0x7715A044, 0x7715A048, 0x7715A0A5})) {
    pliTransmitRecord(node, kNoSpace);
  } else if (pli::among(status, {0x7715A04A, 0x7715A053})) {
    pliTransmitRecord(node, kKeyLength);
  } else {
    pliTransmitRecord(node, kOtherStatus);
  }
}

// Table 8: KVX CONSECUTIVE files.
extern const PLI_TRANSMIT_STEP kKvxConsecutiveSteps[24] = {
    nullptr,      step_option_check, step_check_keyed, step_node_keyed, step_to_5,
    step_located, step_key,          step_choose,      step_delete,     step_write,
    step_locate,  step_rewrite,      step_read_choose, step_read,       step_read,
    step_read,    step_to_18,        step_to_18,       step_to_19,      step_status,
    step_into,    step_set,          step_written,     step_keyto,
};

} // namespace pli

extern "C" intptr_t pliTransmitKvxRelative(void *request) {
  pli::run_transmission(static_cast<PLI_STATEMENT_REQUEST *>(request), 7);
  return 0;
}

extern "C" intptr_t pliTransmitKvxConsecutive(void *request) {
  pli::run_transmission(static_cast<PLI_STATEMENT_REQUEST *>(request), 8);
  return 0;
}

extern "C" intptr_t pliTransmitKvxIndexed(void *request) {
  pli::run_transmission(static_cast<PLI_STATEMENT_REQUEST *>(request), 9);
  return 0;
}
