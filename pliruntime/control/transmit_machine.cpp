// The record transmission step machine: the dispatcher, the steps every
// access method shares, the condition table and the raising of the
// conditions a statement recorded.
#include "keyed.h"
#include "kvx.h"
#include "orxws20.h"
#include "pli_files.h"
#include "rdx.h"
#include "transmit.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" {

// Indexed by condition code, so the order of the rows is the contract: code 11 (kKeyNotFound)
// picks the row for KEY 16 with subcode 1. Row 0 only fills the place of "no code", since the
// raising routine skips 0 and anything above 49. Bit 0x10 of the last column asks that routine to
// build a key string for the condition; 0x96 has it, 0x82 and 0x86 do not.
const PLI_TRANSMIT_CONDITION PLI_TRANSMIT_CONDITIONS[50] = {
    {0, 0, 0, 0},
    {PLI_ENDFILE, 19, 32, 0x96},
    {PLI_TRANSMIT, 20, 2, 0x96},
    {PLI_TRANSMIT, 20, 1, 0x96},
    {PLI_RECORD, 17, 3, 0x96},
    {PLI_RECORD, 17, 1, 0x96},
    {PLI_RECORD, 17, 2, 0x96},
    {PLI_KEY, 16, 4, 0x96},
    {PLI_KEY, 16, 2, 0x96},
    {PLI_KEY, 16, 3, 0x96},
    {PLI_KEY, 16, 5, 0x96},
    {PLI_KEY, 16, 1, 0x96},
    {PLI_ERROR, 237, 11, 0x82},
    {PLI_ERROR, 237, 14, 0x82},
    {PLI_ERROR, 207, 15, 0x02},
    {PLI_ERROR, 237, 7, 0x82},
    {PLI_ERROR, 237, 11, 0x82},
    {PLI_ERROR, 237, 3, 0x82},
    {PLI_ERROR, 237, 11, 0x82},
    {PLI_KEY, 16, 6, 0x96},
    {PLI_ERROR, 237, 11, 0x82},
    {PLI_ERROR, 237, 11, 0x82},
    {PLI_KEY, 16, 9, 0x96},
    {PLI_ERROR, 237, 11, 0x82},
    {PLI_ERROR, 237, 11, 0x82},
    {PLI_KEY, 16, 5, 0x96},
    {PLI_ERROR, 237, 11, 0x82},
    {PLI_ERROR, 237, 11, 0x82},
    {PLI_TRANSMIT, 20, 4, 0x96},
    {PLI_TRANSMIT, 20, 3, 0x96},
    {PLI_TRANSMIT, 20, 6, 0x96},
    {PLI_TRANSMIT, 20, 5, 0x96},
    {PLI_ERROR, 237, 11, 0x82},
    {PLI_RECORD, 17, 35, 0x96},
    {PLI_ERROR, 237, 27, 0x82},
    {PLI_ERROR, 237, 28, 0x82},
    {PLI_ERROR, 237, 54, 0x82},
    {PLI_ERROR, 237, 25, 0x82},
    {PLI_KEY, 16, 8, 0x96},
    {PLI_ERROR, 237, 26, 0x82},
    {PLI_ERROR, 237, 29, 0x82},
    {PLI_ERROR, 237, 46, 0x82},
    {PLI_ERROR, 237, 30, 0x82},
    {PLI_ERROR, 237, 62, 0x82},
    {PLI_ERROR, 237, 94, 0x82},
    {PLI_ERROR, 237, 31, 0x82},
    {PLI_ERROR, 201, 0, 0x86},
    {PLI_ERROR, 237, 22, 0x82},
    {PLI_RECORD, 201, 2, 0x86},
    {PLI_RECORD, 201, 1, 0x86},
};

// The position is the table number given to run_transmission, which also treats numbers 0 and 1
// specially, so the first two cannot move. Numbers 5 and 6 run the same keyed steps.
const PLI_TRANSMIT_STEPS pliTransmitSteps = {
    {pli::kRegionalSteps, pli::kConsecutiveSteps, pli::kRdxDirectSteps, pli::kRdxSequentialSteps,
     pli::kRdxKeyedSteps, pli::kKeyedSteps, pli::kKeyedSteps, pli::kKvxRelativeSteps,
     pli::kKvxConsecutiveSteps, pli::kKvxIndexedSteps}};

// A node holds at most two codes. The first stays in slot 0 and each later one overwrites slot 1,
// so recording 5, 2 and 3 leaves 5 and 3. Nothing is raised here: flag 0x40 makes run_transmission
// call the raising routine once the steps have ended.
void pliTransmitRecord(PLI_TRANSMIT_NODE *node, uint8_t code) {
  node->flags |= 0x40;
  if (node->codes[0] == 0)
    node->codes[0] = code;
  else
    node->codes[1] = code;
}

} // extern "C"

namespace pli {

PLI_FCB *transmit_fcb(const PLI_STATEMENT_REQUEST *request) {
  return reinterpret_cast<PLI_FCB *>(pliFileBlock(request->file)->self);
}

PLI_TRANSMIT_NODE *current_node(PLI_FCB *fcb) {
  return static_cast<PLI_TRANSMIT_NODE *>(fcb->current);
}

// The step is kept in line_number, which the loop in run_transmission reads again after each step.
// A step that sets nothing would be run again.
void set_step(PLI_FCB *fcb, int32_t step) { fcb->line_number = step; }

namespace {

// Moves the current node from the in-use list back to the free list.
void free_current(PLI_FCB *fcb) {
  // With no current node this does nothing, and current is cleared at the end. A second call
  // therefore cannot push the same node twice, which would close the free list into a ring.
  auto *node = current_node(fcb);
  if (node == nullptr)
    return;
  // Walking the links rather than the nodes lets the first node be unlinked like any other.
  for (auto **p = reinterpret_cast<PLI_TRANSMIT_NODE **>(&fcb->nodes_used); *p != nullptr;
       p = &(*p)->link)
    if (*p == node) {
      *p = node->link;
      break;
    }
  // The link may be overwritten only now, because the unlinking above still needed its old value.
  node->link = static_cast<PLI_TRANSMIT_NODE *>(fcb->node_list);
  fcb->node_list = node;
  fcb->current = nullptr;
}

// Steps 2 and 3 fail through the condition routine with a pending code.
void fail_pending(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, uint8_t code) {
  // These failures come before a node is current, so the code goes into the block, where the
  // raising routine looks when current is null. Step 24 is set before the call so that the
  // dispatcher stops when the call returns.
  fcb->state_flags |= 0x08;
  fcb->pending_conditions[1] = code;
  set_step(fcb, 24);
  pliFileCall(&fcb->head, PLI_OP_TRANSMIT_CONDITIONS, request);
}

} // namespace

void step_option_check(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t) {
  const auto *statement = static_cast<const PLI_RECORD_STATEMENT *>(request->statement);
  const uint32_t o = statement->options;
  const uint32_t m = fcb->options_allowed;
  // The statement must share at least one access bit with the file and may carry no option the
  // file does not allow.
  bool invalid = (o & m & PLI_STMT_ACCESS) == 0 || (o & PLI_STMT_OPTIONS & ~m) != 0;
  // A nonzero form mask lists options of which the statement must have at least one. It is held 16
  // bits lower than the options: 0x2000 in the second mask demands option 0x20000000 of a
  // statement whose options have 0x1000 or 0x200.
  if (!invalid && (fcb->statement_forms[0] != 0 || fcb->statement_forms[1] != 0)) {
    const uint16_t mask = (o & 0x1200) ? fcb->statement_forms[1] : fcb->statement_forms[0];
    if (mask != 0 && ((uint32_t{mask} << 16) & o & PLI_STMT_OPTIONS) == 0)
      invalid = true;
  }
  if (invalid)
    pliFileCall(&fcb->head, PLI_OP_INVALID, request);
  // Operation 64 skips the state check and the taking of a node, so current is still null when
  // step 17 starts.
  set_step(fcb, (statement->operation & 0xFF) == 64 ? 17 : 2);
}

void step_state_check(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t, bool rewrite_only) {
  const auto *statement = static_cast<const PLI_RECORD_STATEMENT *>(request->statement);
  const uint32_t op = statement->operation & 0xFF;
  const bool without_key = !(statement->options & PLI_STMT_KEY);
  // Set before the checks, because fail_pending replaces it with 24.
  set_step(fcb, 3);
  if (fcb->state_flags & 0x02) {
    fail_pending(request, fcb, 17);
  } else if ((op == PLI_OP_REWRITE || (!rewrite_only && op == PLI_OP_DELETE)) && without_key &&
             !(fcb->statement_flags & 0x80)) {
    // REWRITE or DELETE without KEY needs statement flag 0x80. step_choose clears that flag, so
    // one setting does not serve a second statement that has passed through there.
    fail_pending(request, fcb, 15);
  }
}

void step_take_node(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t, bool with_key) {
  auto *node = static_cast<PLI_TRANSMIT_NODE *>(fcb->node_list);
  // An empty free list means that every node of the file is in use; code 13 becomes ERROR 237 with
  // subcode 14.
  if (node == nullptr) {
    fail_pending(request, fcb, 13);
    return;
  }
  fcb->node_list = node->link;
  node->link = static_cast<PLI_TRANSMIT_NODE *>(fcb->nodes_used);
  fcb->nodes_used = node;
  // From here on the raising routine takes its codes from the node and no longer from the block's
  // pending pair.
  fcb->current = node;
  const auto *statement = static_cast<const PLI_RECORD_STATEMENT *>(request->statement);
  // Nodes are used again and again, so whatever the last statement left must be reset. A leftover
  // flag 0x40 would raise conditions for a statement that recorded none.
  node->status = 0;
  node->flags = 0;
  node->codes[0] = node->codes[1] = 0;
  node->operation = statement->operation;
  node->options = statement->options;
  // The operands are copied into the node, so preparing them there leaves the statement's own
  // operands unchanged. An absent operand becomes an empty one.
  node->record = statement->record != nullptr ? *statement->record : PLI_RECORD_OPERAND{};
  node->key = with_key && statement->key != nullptr ? *statement->key : PLI_KEY_OPERAND{};
  node->key_record = nullptr;
  set_step(fcb, 4);
}

void step_choose(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  // Cleared whatever the operation is; the state check of this statement has already used it.
  fcb->statement_flags &= static_cast<uint8_t>(~0x80);
  switch (current_node(fcb)->operation & 0xFF) {
  case PLI_OP_LOCATE:
    set_step(fcb, 10);
    break;
  case PLI_OP_WRITE:
    set_step(fcb, 9);
    break;
  case PLI_OP_REWRITE:
    set_step(fcb, 11);
    break;
  case PLI_OP_DELETE:
    set_step(fcb, 8);
    break;
  // READ comes here, as does any operation not named above.
  default:
    set_step(fcb, 12);
    break;
  }
}

void step_end(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) { set_step(fcb, 24); }

void step_read_choose_keyed(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  // With KEY the statement can position itself anew, so the end-of-file flag stops only a READ
  // without it.
  if ((fcb->state_flags & 0x40) && !(node->options & PLI_STMT_KEY)) {
    pliTransmitRecord(node, transmit_code::kEndfile);
    node->continuation = 24;
    set_step(fcb, 16);
    return;
  }
  fcb->state_flags &= static_cast<uint8_t>(~0x40);
  const uint32_t o = node->options;
  // INTO is tested before SET, and a READ with neither goes to step 15.
  set_step(fcb, (o & PLI_STMT_INTO) ? 13 : (o & PLI_STMT_SET) ? 14 : 15);
}

void step_check_keyed(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step) {
  step_state_check(request, fcb, step, false);
}
void step_node_keyed(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step) {
  step_take_node(request, fcb, step, true);
}
void step_to_5(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) { set_step(fcb, 5); }
void step_to_18(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) { set_step(fcb, 18); }
void step_to_19(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) { set_step(fcb, 19); }
void step_to_23(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) { set_step(fcb, 23); }

void store_keyto(PLI_TRANSMIT_NODE *node, const char *key, int32_t n, bool pad) {
  // The upper half of kind is the target's length and the low byte its flags. The length is used
  // only for padding, so the caller must pass an n that fits, with 2 more bytes for a prefix or 1
  // for a NUL.
  const auto capacity = static_cast<int32_t>(node->key.kind >> 16);
  const uint8_t flags = static_cast<uint8_t>(node->key.kind);
  auto *target = static_cast<char *>(node->key.key);
  if (flags & 0x80) {
    const auto u = static_cast<uint32_t>(n);
    // Flag 0x10 puts the high byte of the prefix first: n = 300 (0x012C) is stored as 01 2C with
    // it and as 2C 01 without.
    target[(flags & 0x10) ? 0 : 1] = static_cast<char>(u >> 8);
    target[(flags & 0x10) ? 1 : 0] = static_cast<char>(u);
    std::memcpy(target + 2, key, static_cast<size_t>(n));
    return;
  }
  std::memcpy(target, key, static_cast<size_t>(n));
  if (flags & 0x20)
    target[n] = 0;
  else if (pad && capacity > n)
    std::memset(target + n, ' ', static_cast<size_t>(capacity - n));
}

void open_failure(PLI_OPEN_CONTEXT *c, uint8_t subcode, int32_t value, uint32_t detail) {
  // A zero value leaves the thread's earlier value and detail as they were, so a detail is kept
  // only together with a nonzero value.
  if (value != 0) {
    pliThreadTia()->current->subcode_value = value;
    pliThreadTia()->current->subcode_detail = detail;
  }
  c->subcode = subcode;
}

void set_file_entry(PLI_FCB *fcb, int32_t code, PLI_FILE_ENTRY entry) {
  // Operation codes are 4 apart and start at PLI_OP_INVALID, which has entry 0; a code 8 higher
  // has entry 2.
  fcb->head.operations[(code - PLI_OP_INVALID) / 4] = entry;
}

void install_record_driver(PLI_FCB *fcb, PLI_FILE_ENTRY driver, bool keyfrom, bool indexed) {
  const uint32_t a = fcb->attributes;
  fcb->options_allowed = 0x7FC07E00u;
  if (!keyfrom) {
    fcb->options_allowed &= ~0x20000000u;
    if (a & PLI_ATTR_KEYED)
      fcb->options_allowed &= ~0x1000u;
  }
  // The form masks are added to, not assigned, so bits an opener set earlier stay. These are the
  // masks step_option_check tests.
  if ((a & PLI_ATTR_SEQUENTIAL) && !(a & PLI_ATTR_INPUT) && indexed)
    fcb->statement_forms[1] |= 0x2000;
  if (a & PLI_ATTR_DIRECT) {
    fcb->statement_forms[0] |= 0x1000;
    if (!(a & PLI_ATTR_INPUT) && indexed)
      fcb->statement_forms[1] |= 0x2000;
  }
  set_file_entry(fcb, PLI_OP_TRANSMIT_CONDITIONS, pliRaiseTransmitConditions);
  for (int32_t code : {PLI_OP_LOCATE, PLI_OP_WRITE, PLI_OP_REWRITE, PLI_OP_DELETE, PLI_OP_READ})
    set_file_entry(fcb, code, driver);
}

void run_transmission(PLI_STATEMENT_REQUEST *request, int table) {
  PLI_FCB *fcb = transmit_fcb(request);
  // Cleared first, so that a failure before a node is taken is not reported from the node of an
  // earlier statement.
  fcb->current = nullptr;
  if (table == 0) {
    fcb->position_word1 = 0;
    fcb->position_word2 = 0;
  } else if (table == 1) {
    fcb->position_word2 = 1;
    fcb->record_flags &= static_cast<uint8_t>(~0x04);
    // An unusable CONSECUTIVE file leaves before step 1, with no node taken and nothing raised
    // here.
    if (fcb->unusable_flags & 0x80)
      return;
  }
  const PLI_TRANSMIT_STEP *steps = pliTransmitSteps.table[table];
  if (steps == nullptr) {
    pliFileInvalid(request);
    return;
  }
  set_step(fcb, 1);
  while (fcb->line_number != 24) {
    const int32_t step = fcb->line_number;
    // Any number outside 1 to 23 also ends the loop, so slot 0 of a table is never called.
    if (step < 1 || step > 23)
      break;
    steps[step](request, fcb, step);
  }
  if (table == 0)
    fcb->state_flags &= static_cast<uint8_t>(~0x80);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  // The raising routine puts the node back itself; otherwise it is put back below. After a failure
  // in step 2 or 3 there is no node, and free_current does nothing.
  if (node != nullptr && (node->flags & 0x40)) {
    pliFileCall(&fcb->head, PLI_OP_TRANSMIT_CONDITIONS, request);
    return;
  }
  free_current(fcb);
}

} // namespace pli

extern "C" intptr_t pliTransmitRegional(void *request) {
  pli::run_transmission(static_cast<PLI_STATEMENT_REQUEST *>(request), 0);
  return 0;
}

extern "C" intptr_t pliRaiseTransmitConditions(void *argument) {
  auto *request = static_cast<PLI_STATEMENT_REQUEST *>(argument);
  PLI_FCB *fcb = pli::transmit_fcb(request);
  uint8_t codes[2];
  PLI_TRANSMIT_NODE *node = pli::current_node(fcb);
  if (node != nullptr) {
    // Codes and flags are taken over and the node is given back before anything is raised, since
    // an ON-unit may leave by GOTO and never return here. Freeing only moves the node to the other
    // list, so its key can still be read below until a new statement takes it.
    std::memcpy(codes, node->codes, 2);
    node->codes[0] = node->codes[1] = 0;
    node->flags &= static_cast<uint8_t>(~0x40);
    pli::free_current(fcb);
  } else {
    std::memcpy(codes, fcb->pending_conditions, 2);
    fcb->pending_conditions[0] = fcb->pending_conditions[1] = 0;
    fcb->state_flags &= static_cast<uint8_t>(~0x08);
  }
  struct Entry {
    uint8_t code;
    std::string key;
  };
  std::vector<Entry> entries;
  for (uint8_t code : codes) {
    if (code == 0 || code > 49)
      continue;
    Entry entry{code, {}};
    const PLI_TRANSMIT_CONDITION &c = PLI_TRANSMIT_CONDITIONS[code];
    if ((c.slot_flags & 0x10) && !(fcb->state_flags & 0x40)) {
      // ONKEY: blanks of the organization's key length, or the statement's key.
      const uint8_t org = fcb->organization;
      const bool isam = fcb->access_method == 0x30, keyed = isam || fcb->access_method == 0x2C;
      // A negative key length counts as 0; converted to size_t it would ask for a huge string.
      const size_t own = static_cast<size_t>(std::max<int16_t>(0, fcb->key_length));
      size_t blanks = (org == 0 || org == 128)   ? (isam ? 7 : 4)
                      : (org == 16 || org == 32) ? (keyed && !isam ? own : 10)
                                                 : own;
      entry.key.assign(blanks, ' ');
      // Code 10, the empty key, keeps the blanks.
      if (node != nullptr && node->key_record != nullptr && code != 10) {
        int32_t first;
        // The key record starts with a length that counts its own header. With 12 there, a keyed
        // file has 8 key characters from offset 4, and the form with a 6-byte header has 6 from
        // offset 6. A length shorter than the header leaves the blanks.
        std::memcpy(&first, node->key_record, 4);
        if (org == 0 || org == 128)
          entry.key.assign(node->key_record + (keyed ? 4 : 0), isam ? 7 : 4);
        else if (org == 16 && first >= 4)
          entry.key.assign(node->key_record + 4, static_cast<size_t>(first - 4));
        else if (fcb->access_method == 0x38 && org == 64)
          entry.key.assign(
              static_cast<const char *>(
                  reinterpret_cast<const KVX_BUFFER *>(node->key_record)->data),
              static_cast<size_t>(reinterpret_cast<const KVX_BUFFER *>(node->key_record)->length));
        else if (keyed && first >= 4)
          entry.key.assign(node->key_record + 4, static_cast<size_t>(first - 4));
        else if (!keyed && first >= 6)
          entry.key.assign(node->key_record + 6, static_cast<size_t>(first - 6));
      }
    }
    entries.push_back(std::move(entry));
  }
  // A SEQUENTIAL INDEXED file continues after a key that was not found.
  const bool keyed = fcb->access_method == 0x30 || fcb->access_method == 0x2C;
  if (keyed && node != nullptr && fcb->organization == 64 &&
      (fcb->attributes & PLI_ATTR_SEQUENTIAL))
    for (const Entry &e : entries)
      if (e.code == 11) {
        // A failed repositioning adds its own condition. It is added before the first raise
        // because each raise is told how many are still to come.
        if (const uint8_t more = pli::reposition_keyed(fcb, node))
          entries.push_back(Entry{more, {}});
        // The loop must end here: push_back may have moved the entries it is walking over.
        break;
      }
  fcb->state_flags &= static_cast<uint8_t>(~0x20);
  for (size_t i = 0; i < entries.size(); ++i) {
    const PLI_TRANSMIT_CONDITION &c = PLI_TRANSMIT_CONDITIONS[entries[i].code];
    // The key was copied into the entry, so it outlives reuse of the node by an ON-unit. The count
    // before the flags is what remains: 1 and then 0 for two entries.
    ORXPERRK(c.condition, c.group, c.subcode, request->file, entries[i].key.data(),
             static_cast<int32_t>(entries[i].key.size()),
             static_cast<int32_t>(entries.size() - i - 1), c.slot_flags);
  }
  return 0;
}
