// The module list: module packets, the module walkers and the module and
// part-open requests.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace {

// Each record owns its name, its location and its part-id array, so all three go with it. Records
// come zeroed from calloc and free accepts null, so a half-filled record can be passed here too.
// The list links are left alone: callers unlink or replace the record first, or drop the whole
// list.
void module_record_free(tk_module *module) {
  std::free(module->name);
  std::free(module->location);
  std::free(module->part_ids);
  std::free(module);
}

// Takes the record out of the doubly linked list without freeing it. A missing neighbour means the
// record was at that end, so the head or the tail moves instead.
void unlink_module(dbp *data, tk_module *module) {
  if (module->previous != nullptr)
    module->previous->next = module->next;
  else
    data->module_head = module->next;
  if (module->next != nullptr)
    module->next->previous = module->previous;
  else
    data->module_tail = module->previous;
}

tk_module *find_module(dbp *data, uint32_t id) {
  for (tk_module *module = data->module_head; module != nullptr; module = module->next)
    if (module->id == id)
      return module;
  return nullptr;
}

// One module item at AT: a new record merged into the list.
uint16_t take_module_item(dbp *data, Wire_Reader &packet, uint32_t at) {
  // An item is 15 fixed bytes followed by two bytes per part id. With a count of 3 it spans 21
  // bytes, the ids sitting at offsets 15, 17 and 19. The name and the location are stored
  // elsewhere in the packet and reached through their offsets. The size test is done in 64 bits so
  // that a large offset cannot wrap past it.
  const uint8_t flags = packet.u8(at);
  const uint32_t id = packet.u32(at + 1);
  const uint32_t name_at = packet.u32(at + 5);
  const uint32_t location_at = packet.u32(at + 9);
  const uint16_t count = packet.u16(at + 13);
  if (!packet.ok() || !packet.fits(uint64_t(at) + 15, 2 * uint64_t(count)))
    return 21;
  // Id 0 cannot be a module: the walkers take it as "start at the head" and return it as "no
  // more". Such an item is skipped without an error.
  if (id == 0)
    return 0;
  auto *module = static_cast<tk_module *>(std::calloc(1, sizeof(tk_module)));
  if (module == nullptr)
    return 1;
  module->id = id;
  module->flags = flags;
  // Kept apart from the flags because dbs_mod_get_next_changed zeroes those on the following
  // refresh, while both walkers still report this bit afterwards.
  module->bit08 = flags & 0x08;
  module->part_count = count;
  // The extra element keeps the request above zero bytes. calloc may return null for an empty one,
  // and a module without parts would then look like exhausted memory.
  module->part_ids = static_cast<uint16_t *>(std::calloc(count + 1u, sizeof(uint16_t)));
  if (module->part_ids == nullptr || !get_counted_text(packet, name_at, &module->name) ||
      !get_counted_text(packet, location_at, &module->location)) {
    // Nothing is linked yet, so dropping the record leaves the list as it was. The packet state
    // tells the two causes apart: 21 for data that runs out of the packet, 1 for memory.
    module_record_free(module);
    return packet.ok() ? 1 : 21;
  }
  for (uint16_t i = 0; i < count; ++i)
    module->part_ids[i] = packet.u16(at + 15 + 2 * i);
  // A known id is replaced in its old position, whatever its flags say, so a caller walking by id
  // keeps its place. Strings and part ids handed out from the old record end here.
  if (tk_module *old = find_module(data, id)) {
    module->previous = old->previous;
    module->next = old->next;
    if (old->previous != nullptr)
      old->previous->next = module;
    else
      data->module_head = module;
    if (old->next != nullptr)
      old->next->previous = module;
    else
      data->module_tail = module;
    module_record_free(old); // the part-id array goes with it
    return 0;
  }
  // Only an item with 0x40 may bring an unknown id into the list. A change to a module that is not
  // listed is dropped and still counts as success.
  if ((flags & 0x40) == 0) {
    module_record_free(module);
    return 0;
  }
  // New modules go to the tail, so the walkers give them in the order in which they arrived.
  module->previous = data->module_tail;
  if (data->module_tail != nullptr)
    data->module_tail->next = module;
  else
    data->module_head = module;
  data->module_tail = module;
  return 0;
}

// BODY on the module with ID; MISSING when there is none.
template <typename F> uint16_t with_module(int16_t handle, uint32_t id, uint16_t missing, F body) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const tk_module *module = find_module(data, id);
  if (module == nullptr)
    return missing;
  return body(*module);
}

// The text is copied into the queued block, so the caller may release its string as soon as this
// returns. A null name is sent as an empty one. After SendCommand the block is neither used nor
// freed here.
uint16_t queue_text_block(int16_t handle, uint16_t token, uint32_t command, uint32_t word,
                          uint8_t byte, const char *name, const char *step) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const char *text = name != nullptr ? name : "";
  const size_t size = std::strlen(text);
  auto *block = static_cast<tk_text_block *>(std::malloc(sizeof(tk_text_block) + size));
  if (block == nullptr)
    return tk_trace(context, 1, step);
  block->word = word;
  block->byte = byte;
  std::memcpy(block->name, text, size + 1);
  SendCommand(tk_debug_msgnum(), command, token, context, block);
  return 0;
}

} // namespace

// Fetches the pending module changes and merges them one item at a time. The changed bit is not
// cleared here; dbs_mod_get_next_changed does that before it calls.
uint16_t remote_getmodule(tk_connection *context, dbp *data) {
  return take_change_items(
      context, EPDC_LIST_MODULES,
      [data](Wire_Reader &packet, uint32_t at) { return take_module_item(data, packet, at); },
      "remote_getmodule 1");
}

// Also drops the ids kept from the last part-open reply. Every pointer and count is reset, so the
// structure can be filled or freed again afterwards.
void module_free(dbp *data) {
  for (tk_module *module = data->module_head; module != nullptr;) {
    tk_module *next = module->next;
    module_record_free(module);
    module = next;
  }
  data->module_head = data->module_tail = nullptr;
  std::free(data->open_part_ids);
  data->open_part_ids = nullptr;
  data->open_part_count = 0;
}

uint16_t remote_module_add(tk_connection *context, const tk_text_block *block) {
  const std::string_view name = block->name;
  // The fixed part ends at 16. A name adds a two-byte count and its characters, so "abc" makes 21
  // bytes, while an empty name adds nothing. The size must agree with what put_counted_text writes
  // from position 16.
  Wire_Writer request(EPDC_MODULE_ADD, name.empty() ? 16 : 18 + uint32_t(name.size()));
  uint32_t position = 16;
  request.put_u32(8, request.put_counted_text(position, name));
  request.put_u32(12, block->byte);
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, "remote_module_add 1");
  return handle_standard_reply(context);
}

uint16_t remote_module_remove(tk_connection *context, const uint32_t *module_id) {
  Wire_Writer request(EPDC_MODULE_REMOVE, 12);
  request.put_u32(8, *module_id);
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, "remote_module_remove 1");
  return handle_standard_reply(context);
}

// Sends the request and keeps the part ids of the reply for dbs_part_open_id_list. Its word comes
// before the name offset, the reverse of remote_module_add.
uint16_t remote_part_open(tk_connection *context, const tk_text_block *block) {
  const std::string_view name = block->name;
  Wire_Writer request(EPDC_PART_OPEN, name.empty() ? 16 : 18 + uint32_t(name.size()));
  uint32_t position = 16;
  request.put_u32(8, block->word);
  request.put_u32(12, request.put_counted_text(position, name));
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_part_open 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_part_open 2"))
    return rc;
  // The reply holds the count at 24 and the ids from 26 on, so two ids take it to byte 30. The
  // count comes off the wire and is checked against the packet before it sizes anything.
  const uint16_t count = reply.u16(24);
  if (!reply.ok() || !reply.fits(26, 2 * uint64_t(count)))
    return tk_trace(context, 21, "remote_part_open 3");
  auto *ids = static_cast<uint16_t *>(std::calloc(count + 1u, sizeof(uint16_t)));
  if (ids == nullptr)
    return tk_trace(context, 1, "remote_part_open 4");
  for (uint16_t i = 0; i < count; ++i)
    ids[i] = reply.u16(26 + 2 * i);
  // The old list is given up only once the new one is complete, so a short reply or failed
  // allocation leaves the earlier ids in place. A reply with no ids stores a valid array and a
  // count of 0.
  std::free(data->open_part_ids);
  data->open_part_ids = ids;
  data->open_part_count = count;
  if (data->changed_info != 0)
    if (const uint16_t r = process_changed_info_bits(context))
      return tk_trace(context, r, "remote_part_open 5");
  // The code mapped from the reply is returned only after the ids are stored and any change bits
  // have been processed; a failure in that processing takes precedence.
  return mapped;
}

extern "C" {

uint16_t dba_module_add(int16_t handle, uint16_t token, const char *name, uint8_t flag) {
  return queue_text_block(handle, token, TKC_MODULE_ADD, 0, flag, name, "dba_module_add 1");
}

uint16_t dba_module_remove(int16_t handle, uint16_t token, uint32_t module_id) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  // The block is the bare id, which is the form remote_module_remove reads.
  auto *block = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t)));
  if (block == nullptr)
    return tk_trace(context, 1, "dba_module_remove 1");
  *block = module_id;
  SendCommand(tk_debug_msgnum(), TKC_MODULE_REMOVE, token, context, block);
  return 0;
}

uint16_t dba_part_open(int16_t handle, uint16_t token, uint32_t flags, const char *name) {
  return queue_text_block(handle, token, TKC_PART_OPEN, flags, 0, name, "dba_part_open 1");
}

// Lends the stored array instead of copying it. It lasts until the next successful part open or
// module_free; before the first one the count and the pointer are whatever the structure holds.
uint16_t dbs_part_open_id_list(int16_t handle, uint16_t *count, const uint16_t **part_ids) {
  return with_dbp(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    *count = data->open_part_count;
    *part_ids = data->open_part_ids;
    return 0;
  });
}

// Walks by id: pass 0 for the first module, then the id last returned, until 0 comes back. Modules
// flagged 0x20 are passed over. An id that is not listed also yields 0 with success, just like the
// end of the list.
uint16_t dbs_mod_get_next_module(int16_t handle, uint32_t module_id, uint32_t *next,
                                 uint32_t *bit08) {
  return with_dbp(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    *next = 0;
    *bit08 = 0;
    tk_module *module = data->module_head;
    if (module_id != 0) {
      module = find_module(data, module_id);
      if (module != nullptr)
        module = module->next;
    }
    for (; module != nullptr; module = module->next)
      if ((module->flags & 0x20) == 0) {
        *next = module->id;
        *bit08 = module->bit08;
        break;
      }
    return 0;
  });
}

// Same walk, but over modules with non-zero flags, and starting it at id 0 may first fetch fresh
// changes. Take an item with flags 0x20 for listed module 7: it replaces the record, is reported
// here, is hidden from dbs_mod_get_next_module, and is unlinked at the next refresh.
uint16_t dbs_mod_get_next_changed(int16_t handle, uint32_t module_id, uint32_t *next,
                                  uint8_t *flags, uint32_t *bit08) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    *next = 0;
    *flags = 0;
    *bit08 = 0;
    uint16_t rc = 0;
    if (module_id == 0 && (data->changed_info_work & EPDC_CHANGED_MODULES) != 0) {
      data->changed_info_work &= ~uint32_t(EPDC_CHANGED_MODULES);
      // The last round's flags must go before the fetch, since afterwards non-zero flags have to
      // mean "changed in this round". Clearing them later would wipe what the new items bring.
      for (tk_module *module = data->module_head; module != nullptr;) {
        tk_module *following = module->next;
        if ((module->flags & 0x20) != 0 && (module->flags & 0x40) == 0) {
          unlink_module(data, module);
          module_record_free(module);
        } else {
          module->flags = 0;
        }
        module = following;
      }
      // A failed fetch does not end the call. The walk below still fills the outputs from whatever
      // was merged, and the code is returned along with them.
      rc = remote_getmodule(context, data);
    }
    tk_module *module = data->module_head;
    if (module_id != 0) {
      module = find_module(data, module_id);
      if (module != nullptr)
        module = module->next;
    }
    for (; module != nullptr; module = module->next)
      if (module->flags != 0) {
        *next = module->id;
        *flags = module->flags;
        *bit08 = module->bit08;
        break;
      }
    return rc;
  });
}

// The name still belongs to the module record. It is valid until a refresh replaces or drops that
// record, or module_free runs.
uint16_t dbs_mod_get_module_designation(int16_t handle, uint32_t module_id, const char **name) {
  return with_module(handle, module_id, 10, [&](const tk_module &m) -> uint16_t {
    *name = m.name;
    return 0;
  });
}

uint16_t dbs_mod_get_module_location(int16_t handle, uint32_t module_id, const char **location) {
  return with_module(handle, module_id, 10, [&](const tk_module &m) -> uint16_t {
    *location = m.location;
    return 0;
  });
}

// Compares without regard to case and takes the first match in list order. An empty list answers
// 10 and a name that is not found 226. Null and empty names count as equal on both sides.
uint16_t dbs_mod_get_module_from_designation(int16_t handle, const char *name,
                                             uint32_t *module_id) {
  return with_dbp(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    if (data->module_head == nullptr)
      return 10;
    const char *wanted = name != nullptr ? name : "";
    for (const tk_module *module = data->module_head; module != nullptr; module = module->next)
      if (strcasecmp(module->name != nullptr ? module->name : "", wanted) == 0) {
        *module_id = module->id;
        return 0;
      }
    return 226;
  });
}

uint16_t dbs_mod_get_partids(int16_t handle, uint32_t module_id, const uint16_t **part_ids) {
  return with_module(handle, module_id, 225, [&](const tk_module &m) -> uint16_t {
    *part_ids = m.part_ids;
    return 0;
  });
}

uint16_t dbs_mod_get_no_partids(int16_t handle, uint32_t module_id, uint16_t *count) {
  return with_module(handle, module_id, 225, [&](const tk_module &m) -> uint16_t {
    *count = m.part_count;
    return 0;
  });
}

// Goes through the module's part ids and compares each part's name without regard to case. The
// part table must already be loaded, otherwise the answer is 99.
uint16_t dbs_mod_part_id_from_name(int16_t handle, uint32_t module_id, const char *name,
                                   uint16_t *part_id) {
  return with_dbp(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    if (data->part_table == nullptr)
      return 99;
    const tk_module *module = find_module(data, module_id);
    if (module == nullptr)
      return 10;
    const char *wanted = name != nullptr ? name : "";
    for (uint16_t i = 0; i < module->part_count; ++i) {
      // An id with no entry in the part table ends the search at once with 204, the same code as
      // for a name that matches no part.
      const tk_part *part = ptab_part(data, module->part_ids[i]);
      if (part == nullptr)
        return 204;
      if (strcasecmp(part->part_name.bytes != nullptr ? part->part_name.bytes : "", wanted) == 0) {
        *part_id = part->id;
        return 0;
      }
    }
    return 204;
  });
}
}
