// Registers: the register requests, the register change packets and the
// readers of a thread's registers.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <cstdlib>
#include <cstring>

namespace {

// The record must already be off its set's list, since nothing is unlinked here. Either text may
// still be null when take_register_item gives up halfway, and free accepts null.
void register_record_free(tk_register *reg) {
  std::free(reg->text1);
  std::free(reg->text2);
  std::free(reg);
}

// A null result is also the cue for take_register_item to create the set, which keeps a thread to
// one set at most.
tk_register_set *find_set(dbp *data, uint32_t thread) {
  for (tk_register_set *set = data->register_head; set != nullptr; set = set->next)
    if (set->thread == thread)
      return set;
  return nullptr;
}

// The register NUMBER of THREAD (number 0: the thread's first); 203 or 218.
uint16_t find_register(dbp *data, uint32_t thread, uint32_t number, tk_register_set *&set,
                       tk_register *&reg) {
  reg = nullptr;
  set = find_set(data, thread);
  if (set == nullptr)
    return 203;
  // With number 0 the condition fails before the first step, so reg stays at the head of the list.
  // A set that holds no registers then gives 218, the same as an unmatched number.
  for (reg = set->registers; reg != nullptr && number != 0; reg = reg->next)
    if (reg->number == number)
      break;
  return reg == nullptr ? 218 : 0;
}

// A register without a predecessor is the head, so the set's own pointer has to move instead. The
// removed record keeps its old links and is not freed, which leaves that to the caller.
void unlink_register(tk_register_set *set, tk_register *reg) {
  if (reg->previous != nullptr)
    reg->previous->next = reg->next;
  else
    set->registers = reg->next;
  if (reg->next != nullptr)
    reg->next->previous = reg->previous;
}

uint16_t delete_register(dbp *data, uint32_t thread, uint32_t number) {
  tk_register_set *set;
  tk_register *reg;
  if (const uint16_t rc = find_register(data, thread, number, set, reg))
    return rc;
  unlink_register(set, reg);
  register_record_free(reg);
  return 0;
}

// Decodes one change item completely before touching the thread's set, so a malformed item leaves
// the held registers as they were. Returns 21 for a packet that cannot be read and 1 when memory
// runs out.
uint16_t take_register_item(dbp *data, Wire_Reader &packet, uint32_t at) {
  const uint32_t thread = packet.u32(at);
  const uint32_t group = packet.u32(at + 4);
  const uint32_t number = packet.u32(at + 8);
  const uint32_t text1_at = packet.u32(at + 12);
  const uint32_t text2_at = packet.u32(at + 16);
  const uint32_t flags = packet.u32(at + 20);
  const uint32_t word = packet.u32(at + 24);
  if (!packet.ok())
    return 21;
  // Zeroed memory matters here: if the first text fails, register_record_free still finds null in
  // both text fields.
  auto *reg = static_cast<tk_register *>(std::calloc(1, sizeof(tk_register)));
  if (reg == nullptr)
    return 1;
  if (!get_counted_text(packet, text1_at, &reg->text1) ||
      !get_counted_text(packet, text2_at, &reg->text2)) {
    register_record_free(reg);
    // get_counted_text fails for two reasons, and the reader's state tells them apart: still ok
    // means the allocation failed, otherwise the packet was bad.
    return packet.ok() ? 1 : 21;
  }
  reg->group = group;
  reg->number = number;
  reg->flags = flags;
  reg->word = word;
  tk_register_set *set = find_set(data, thread);
  if (set == nullptr) {
    set = static_cast<tk_register_set *>(std::calloc(1, sizeof(tk_register_set)));
    if (set == nullptr) {
      register_record_free(reg);
      return 1;
    }
    set->thread = thread;
    set->next = data->register_head;
    data->register_head = set;
  } else if (number != 0) {
    // The new record replaces the held one with the same number. A result of 218 only means there
    // was none, so it is ignored. Number 0 is kept out because delete_register would take it as
    // the thread's first register and drop an unrelated one.
    delete_register(data, thread, number);
  }
  // New records go to the front, so the list runs from latest to earliest: items 5 and then 7
  // leave 7, 5. The old head needs its back link set, or unlink_register would later mistake it
  // for the head.
  reg->next = set->registers;
  if (set->registers != nullptr)
    set->registers->previous = reg;
  set->registers = reg;
  return 0;
}

void set_free(tk_register_set *set) {
  while (tk_register *reg = set->registers) {
    set->registers = reg->next;
    register_record_free(reg);
  }
  std::free(set);
}

} // namespace

uint16_t remote_registers_request(tk_connection *context, uint32_t command,
                                  const tk_thread_block *block) {
  // This has to come before any use of block, because dbd_registers_details_get queues its command
  // with a null block.
  if (command == TKC_REGISTERS_DETAILS_GET)
    return remote_details_get(context, EPDC_REGISTERS_DETAILS_GET,
                              "remote_registers_details_get 1");
  // The wire carries the inverse of the caller's flag: flag 0 sets the top bit, any other value
  // sends 0. The open request has just one byte for it, so there the top bit is 0x80.
  const uint32_t not_enabled = block->flag == 0 ? 0x80000000u : 0;
  Wire_Writer request = [&] {
    switch (command) {
    case TKC_REGISTERS_OPEN: {
      Wire_Writer r(EPDC_REGISTERS_OPEN, 13);
      r.put_u8(12, block->flag == 0 ? 0x80 : 0);
      return r;
    }
    case TKC_REGISTERS_OPEN2: {
      Wire_Writer r(EPDC_REGISTERS_OPEN2, 20);
      r.put_u32(12, block->word);
      r.put_u32(16, not_enabled);
      return r;
    }
    case TKC_REGISTERS_SETENABLEMENT: {
      Wire_Writer r(EPDC_REGISTERS_SETENABLEMENT, 16);
      r.put_u32(12, not_enabled);
      return r;
    }
    case TKC_REGISTERS_CLOSE2: {
      Wire_Writer r(EPDC_REGISTERS_CLOSE2, 16);
      r.put_u32(12, block->word);
      return r;
    }
    default:
      return Wire_Writer(EPDC_REGISTERS_CLOSE, 12);
    }
  }();
  // Every request built above has the thread at offset 8, and the shortest is 12 bytes, so this
  // one write serves them all.
  request.put_u32(8, block->thread);
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, "remote_registers_request 1");
  return handle_standard_reply(context);
}

uint16_t remote_registers_setvalue(tk_connection *context, const tk_register_value_block *block) {
  const std::string_view text = block->text;
  // The fixed part takes 24 bytes. A text adds 2 bytes and its own length, so "1F" makes a request
  // of 28 bytes, while an empty text adds nothing.
  Wire_Writer request(EPDC_REGISTERS_SETVALUE, text.empty() ? 24 : 26 + uint32_t(text.size()));
  uint32_t position = 24;
  request.put_u32(8, block->thread);
  request.put_u32(12, block->group);
  request.put_u32(16, block->number);
  // The text is written from offset 24 on, and the field at 20 receives what put_counted_text
  // returns for it.
  request.put_u32(20, request.put_counted_text(position, text));
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, "remote_registers_setvalue 1");
  return handle_standard_reply(context);
}

uint16_t remote_getregisters(tk_connection *context, dbp *data) {
  return take_change_items(
      context, EPDC_LIST_REGISTERS,
      [data](Wire_Reader &packet, uint32_t at) { return take_register_item(data, packet, at); },
      "remote_getregisters 1");
}

// Walking the links instead of the sets lets the head be removed like any other set. The search
// can stop at the first match because a thread has one set.
void registers_item_free(dbp *data, uint32_t thread) {
  for (tk_register_set **link = &data->register_head; *link != nullptr; link = &(*link)->next)
    if ((*link)->thread == thread) {
      tk_register_set *set = *link;
      *link = set->next;
      set_free(set);
      return;
    }
}

void registers_free(dbp *data) {
  // The head moves on before its set is freed, so the list never starts with a released set, and
  // it ends up null.
  while (tk_register_set *set = data->register_head) {
    data->register_head = set->next;
    set_free(set);
  }
}

void regdetails_free(dbp *data) { details_free(data->register_details); }

extern "C" {

uint16_t dba_registers_open(int16_t handle, uint16_t token, uint32_t thread, uint8_t flag) {
  return queue_thread_block(handle, token, TKC_REGISTERS_OPEN, {thread, 0, flag},
                            "dba_registers_open 1");
}
uint16_t dba_registers_close(int16_t handle, uint16_t token, uint32_t thread) {
  return queue_thread_block(handle, token, TKC_REGISTERS_CLOSE, {thread, 0, 0},
                            "dba_registers_close 1");
}
uint16_t dba_registers_open2(int16_t handle, uint16_t token, uint32_t thread, uint32_t group,
                             uint8_t flag) {
  return queue_thread_block(handle, token, TKC_REGISTERS_OPEN2, {thread, group, flag},
                            "dba_registers_open2 1");
}
uint16_t dba_registers_close2(int16_t handle, uint16_t token, uint32_t thread, uint32_t group) {
  return queue_thread_block(handle, token, TKC_REGISTERS_CLOSE2, {thread, group, 0},
                            "dba_registers_close2 1");
}
uint16_t dba_registers_set_enablement(int16_t handle, uint16_t token, uint32_t thread,
                                      uint8_t flag) {
  return queue_thread_block(handle, token, TKC_REGISTERS_SETENABLEMENT, {thread, 0, flag},
                            "dba_registers_set_enablement 1");
}

uint16_t dba_registers_set_value(int16_t handle, uint16_t token, uint32_t thread, uint32_t group,
                                 uint32_t number, const char *value) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const char *text = value != nullptr ? value : "";
  const size_t size = std::strlen(text);
  // An empty or null value is traced with 99 but not refused; the request is still queued with an
  // empty text.
  if (size == 0)
    tk_trace(context, 99, "dba_registers_set_value 1");
  auto *block =
      static_cast<tk_register_value_block *>(std::malloc(sizeof(tk_register_value_block) + size));
  if (block == nullptr)
    return tk_trace(context, 1, "dba_registers_set_value 2");
  block->thread = thread;
  block->group = group;
  block->number = number;
  // The terminator is copied too, because remote_registers_setvalue finds the length of the text
  // by it.
  std::memcpy(block->text, text, size + 1);
  SendCommand(tk_debug_msgnum(), TKC_REGISTERS_SETVALUE, token, context, block);
  return 0;
}

uint16_t dbd_registers_details_get(int16_t handle, uint16_t token) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  SendCommand(tk_debug_msgnum(), TKC_REGISTERS_DETAILS_GET, token, context, nullptr);
  return 0;
}

// Meant to be called in a loop: start with number 0, then pass back the number from *next until it
// comes out 0. With registers 7, 5, 3 where only 7 and 3 have flags, the calls give 7, 3 and 0.
uint16_t dbs_registers_get_next_changed(int16_t handle, uint32_t thread, uint32_t number,
                                        uint32_t *next, uint32_t *group, uint32_t *flags) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *next = *group = *flags = 0;
  // Fetching happens only at the start of a walk, so records are not replaced between its steps.
  // The sweep covers the sets of all threads, not just the one asked for.
  if (number == 0 && (data->changed_info_work & EPDC_CHANGED_REGISTERS) != 0) {
    for (tk_register_set *set = data->register_head; set != nullptr; set = set->next)
      for (tk_register *reg = set->registers; reg != nullptr;) {
        // The successor is read first because the record may be freed below.
        tk_register *following = reg->next;
        // A register with the top bit set stays held until this next refresh, which gives the
        // caller a chance to see its flags before it goes. The others only lose their flags, so
        // that the walk reports new changes alone.
        if ((reg->flags & 0x80000000u) != 0) {
          unlink_register(set, reg);
          register_record_free(reg);
        } else {
          reg->flags = 0;
        }
        reg = following;
      }
    data->changed_info_work &= ~uint32_t(EPDC_CHANGED_REGISTERS);
    remote_getregisters(context, data);
  }
  tk_register_set *set;
  tk_register *reg;
  // An unknown thread or number is traced but ends the walk normally, with the outputs at 0.
  if (const uint16_t rc = find_register(data, thread, number, set, reg)) {
    tk_trace(context, rc, "dbs_registers_get_next_changed 1");
    return 0;
  }
  // A nonzero number names the register reported last, so the search resumes behind it. With
  // number 0 the first register is itself a candidate.
  if (number != 0)
    reg = reg->next;
  for (; reg != nullptr; reg = reg->next)
    if (reg->flags != 0) {
      *next = reg->number;
      *group = reg->group;
      *flags = reg->flags;
      break;
    }
  return 0;
}

// The texts handed out belong to the register record. They last until that record is replaced,
// swept or freed with its set, so a caller that needs them longer must copy them.
uint16_t dbs_registers_query_data(int16_t handle, uint32_t thread, uint32_t /*group*/,
                                  uint32_t number, const char **text1, uint32_t *word,
                                  const char **text2) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  tk_register_set *set;
  tk_register *reg;
  if (const uint16_t rc = find_register(data, thread, number, set, reg))
    return tk_trace(context, rc, "dbs_registers_query_data 1");
  *text1 = reg->text1;
  *word = reg->word;
  *text2 = reg->text2;
  return 0;
}

uint16_t dbs_registers_details_sync(int16_t handle, uint32_t *count, tk_details_record ***records,
                                    uint32_t *word_count, uint32_t **words) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  // The outputs are filled whatever the result is, and the pointers lead to the arrays kept in
  // data->register_details, not to copies.
  const uint16_t rc =
      details_sync(context, data, data->register_details, EPDC_REGISTERS_DETAILS_GET, 8,
                   "remote_registers_details_sync 1");
  *count = data->register_details.count;
  *records = data->register_details.records;
  *word_count = data->register_details.word_count;
  *words = data->register_details.words;
  return rc;
}

uint16_t dbs_registers_details_intk(int16_t handle, uint32_t *held) {
  *held = 0;
  return read_dbp(handle, held, [](const dbp &d) { return d.register_details.held; });
}
}
