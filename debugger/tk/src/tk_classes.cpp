// Classes: the classes of a part with their inheritance, the details of a
// class as a value tree, and the accessors of that tree.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Frees a record with its name, id lists and details tree. It accepts null and a record filled
// only in part, as calloc leaves the other pointers null.
void class_record_free(tk_class *record) {
  if (record == nullptr)
    return;
  std::free(record->name);
  std::free(record->super_ids);
  std::free(record->sub_ids);
  free_value_tree(record->details);
  std::free(record);
}

// Ids from 1 to 0x7FFFFFFF can be held, because the trie takes a signed 32-bit key. Other ids, and
// a missing table, count as not found.
tk_class *find_class(dbp *data, uint32_t id) {
  if (data->class_table == nullptr || id == 0 || id > 0x7FFFFFFFu)
    return nullptr;
  return static_cast<tk_class *>(retrieve_trie(data->class_table, int32_t(id)));
}

// Files RECORD; one already held keeps its place and RECORD is released.
uint16_t class_row_update(tk_connection *context, dbp *data, tk_class *record) {
  // RECORD belongs to this function from the call on: it is either stored or freed. A caller must
  // not touch it afterwards, not even after a result of 0.
  if (data->class_table == nullptr) {
    class_record_free(record);
    return tk_trace(context, 99, "class_row_update 1");
  }
  if (record->id == 0 || record->id > 0x7FFFFFFFu) {
    class_record_free(record);
    return tk_trace(context, 233, "class_row_update 2");
  }
  // The class may be known already, for example from another part. The held record stays because
  // it may carry a details tree and pointers already given out.
  if (find_class(data, record->id) != nullptr) {
    class_record_free(record);
    return 0;
  }
  if (const uint16_t rc = add_trie(data->class_table, record, int32_t(record->id))) {
    class_record_free(record);
    return tk_trace(context, rc, "class_row_update 3");
  }
  ++data->class_count;
  if (record->id > data->class_highest)
    data->class_highest = record->id;
  return 0;
}

// Copies COUNT ids. Null is returned both for an empty list and for a failed allocation, so the
// caller must look at FAILED. The caller has also checked that the ids lie inside the reply.
uint32_t *read_ids(Wire_Reader &reply, uint32_t at, uint32_t count, bool &failed) {
  failed = false;
  if (count == 0)
    return nullptr;
  auto *ids = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t) * count));
  if (ids == nullptr) {
    failed = true;
    return nullptr;
  }
  for (uint32_t i = 0; i < count; ++i)
    ids[i] = reply.u32(at + 4 * i);
  return ids;
}

// Decodes the reply that remote_getclasses left held: it files each class in the shared table and
// gives the part its list of class ids and of base classes. Errors return with the reply still
// held and classes_fetched not set, so the decode can be tried again.
uint16_t remote_getclasses_info(tk_connection *context, dbp *data, tk_part *part) {
  if (data->held_reply == nullptr)
    return tk_trace(context, 99, "remote_getclasses_info 1");
  Wire_Reader reply(data->held_reply, data->held_length);
  if (reply.u32(0) != EPDC_GETCLASSES)
    return tk_trace(context, 99, "remote_getclasses_info 2");
  const uint32_t n = reply.u32(24);
  // The limit on N comes from the 16-bit class_count. A single class has its 16-byte record
  // directly at 28; several have a table of 4-byte offsets there, so 3 classes need 12 bytes at
  // this place.
  if (!reply.ok() || n > 0xFFFF || (n == 1 && !reply.fits(28, 16)) ||
      (n > 1 && !reply.fits(28, uint64_t(n) * 4)))
    return tk_trace(context, 21, "remote_getclasses_info 3");
  // A decode tried again starts over.
  std::free(part->class_ids);
  std::free(part->base_class_ids);
  // Cleared at once, so that an error further down leaves no pointers to freed memory in the part.
  part->class_ids = part->base_class_ids = nullptr;
  part->base_class_count = 0;
  part->class_count = static_cast<uint16_t>(n);
  if (n != 0) {
    part->class_ids = static_cast<uint32_t *>(std::calloc(n, sizeof(uint32_t)));
    if (part->class_ids == nullptr)
      return tk_trace(context, 1, "remote_getclasses_info 4");
  }
  for (uint32_t i = 0; i < n; ++i) {
    // With one class the record itself is at 28. With more, the offsets at 28, 32 and so on lead
    // to the records.
    const uint32_t at = n == 1 ? 28 : reply.u32(28 + 4 * i);
    const uint32_t id = reply.u32(at);
    const uint32_t name_at = reply.u32(at + 4);
    const uint32_t supers = reply.u32(at + 8);
    const uint32_t subs = reply.u32(at + 12);
    // Both id lists follow the 16 fixed bytes. The counts are added in 64 bits so that large ones
    // cannot wrap past the test. With 2 super and 3 sub classes, 20 bytes must follow.
    if (!reply.ok() || !reply.fits(uint64_t(at) + 16, (uint64_t(supers) + subs) * 4))
      return tk_trace(context, 21, "remote_getclasses_info 5");
    auto *record = static_cast<tk_class *>(std::calloc(1, sizeof(tk_class)));
    if (record == nullptr)
      return tk_trace(context, 1, "remote_getclasses_info 6");
    record->id = id;
    record->super_count = supers;
    record->sub_count = subs;
    // Kept in the part because the record itself may be released by class_row_update when the
    // class is already held.
    part->class_ids[i] = id;
    bool failed_super = false, failed_sub = false;
    record->super_ids = read_ids(reply, at + 16, supers, failed_super);
    // The subclass ids follow the superclass ids directly: after 2 of those they start at AT + 24.
    record->sub_ids = read_ids(reply, at + 16 + 4 * supers, subs, failed_sub);
    if (failed_super || failed_sub) {
      class_record_free(record);
      return tk_trace(context, 1, "remote_getclasses_info 7");
    }
    if (!get_counted_text(reply, name_at, &record->name)) {
      // 1 when memory ran out, 21 when the name lay outside the reply.
      const uint16_t rc = reply.ok() ? 1 : 21;
      class_record_free(record);
      return tk_trace(context, rc, "remote_getclasses_info 8");
    }
    // No cleanup is needed on an error, since class_row_update has already freed the record.
    if (const uint16_t rc = class_row_update(context, data, record))
      return rc;
  }
  if (n != 0) {
    // Sized for the case that all N classes are base classes; only the first base_class_count
    // entries are filled.
    part->base_class_ids = static_cast<uint32_t *>(std::calloc(n, sizeof(uint32_t)));
    if (part->base_class_ids == nullptr)
      return tk_trace(context, 1, "remote_getclasses_info 9");
    uint32_t count = 0;
    for (uint32_t i = 0; i < n; ++i) {
      // Read back from the table because the record decoded above may have been dropped in favour
      // of one held earlier.
      const tk_class *record = find_class(data, part->class_ids[i]);
      if (record == nullptr)
        return 234;
      // A base class here is one without superclasses. If two of three classes have none, their
      // ids fill the first two entries and the count is 2.
      if (record->super_count == 0)
        part->base_class_ids[count++] = record->id;
    }
    part->base_class_count = count;
  }
  // Set last, since the accessors take it as the sign that both lists are complete. Only now is
  // the reply given up.
  part->classes_fetched = 1;
  drop_held_reply(data);
  return 0;
}

// Decodes the held details reply into the value tree of class ID. An earlier tree is freed, so
// nodes obtained from dbs_class_get_root before this call no longer hold.
uint16_t remote_getclass_details_info(tk_connection *context, dbp *data, uint32_t id) {
  if (data->class_table == nullptr)
    return tk_trace(context, 99, "remote_getclass_details_info 1");
  if (data->held_reply == nullptr)
    return tk_trace(context, 99, "remote_getclass_details_info 2");
  Wire_Reader reply(data->held_reply, data->held_length);
  const uint32_t code = reply.u32(0);
  // Offset of the root node; 0 means that there are no details, and the class ends up with a null
  // tree.
  const uint32_t root_at = reply.u32(24);
  if (!reply.ok() || code != EPDC_GETCLASS_DETAILS)
    return tk_trace(context, reply.ok() ? 99 : 21, "remote_getclass_details_info 3");
  tk_class *record = find_class(data, id);
  tk_class *created = nullptr;
  if (record == nullptr) {
    // Details may arrive for a class that no part list has brought in. It gets a record with just
    // its id, without name or relations.
    created = static_cast<tk_class *>(std::calloc(1, sizeof(tk_class)));
    if (created == nullptr)
      return tk_trace(context, 1, "remote_getclass_details_info 4");
    created->id = id;
    record = created;
  }
  // Details fetched again replace the tree.
  free_value_tree(record->details);
  // Cleared before decoding, so that the record does not keep a pointer to the freed tree if the
  // decode fails.
  record->details = nullptr;
  uint16_t rc = 0;
  if (root_at != 0)
    rc = decode_value_tree(context, reply, root_at, &record->details);
  // The new record is filed even after a failed decode, which hands over its ownership in either
  // case. The first error is the one returned.
  if (created != nullptr)
    if (const uint16_t r = class_row_update(context, data, created); r != 0 && rc == 0)
      rc = r;
  // Dropped whether or not the decode succeeded, unlike in remote_getclasses_info; another try
  // needs a new request.
  drop_held_reply(data);
  return rc != 0 ? tk_trace(context, rc, "remote_getclass_details_info 5") : 0;
}

// Sends a request with a single value. With HOLD the reply is kept for a later *_info call to
// decode; without it the reply is checked here and nothing remains.
uint16_t class_exchange(tk_connection *context, uint32_t code, uint32_t length, uint32_t value,
                        bool hold, const char *step) {
  Wire_Writer request(code, length);
  // The length selects the width of the value: 10 bytes leave 2 after offset 8 for a part id, 12
  // leave 4 for a class id.
  if (length == 10)
    request.put_u16(8, static_cast<uint16_t>(value));
  else
    request.put_u32(8, value);
  if (hold)
    return remote_details_get(context, request, step);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, step, data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  // The returned flag is not needed, because RC and MAPPED together tell the outcome.
  standard_reply(context, data, reply, false, mapped, rc, step);
  return rc != 0 ? rc : mapped;
}

// The part of a part-level query: 99 without a part table (traced), 204
// unknown part (traced when TRACE).
uint16_t part_of(int16_t handle, uint16_t id, tk_part **part, tk_connection **context,
                 const char *step, bool trace_unknown) {
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, context, &data))
    return rc;
  if (data->part_table == nullptr)
    return tk_trace(*context, 99, step);
  *part = ptab_part(data, id);
  if (*part == nullptr)
    return trace_unknown ? tk_trace(*context, 204, step) : 204;
  return 0;
}

// Finds a class record for the accessors: 99 without a class table, 233 for an unknown id.
// TRACE_UNKNOWN decides whether the latter is traced; the former is traced each time.
uint16_t class_of(int16_t handle, uint32_t id, tk_class **record, bool trace_unknown,
                  const char *step) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (data->class_table == nullptr)
    return tk_trace(context, 99, step);
  *record = find_class(data, id);
  if (*record == nullptr)
    return trace_unknown ? tk_trace(context, 233, step) : 233;
  return 0;
}

// The value record of a class-details node of one of KINDS; 99 (traced) otherwise.
uint16_t class_node(const tk_tree_node *node, std::initializer_list<uint16_t> kinds,
                    const tk_node_value **value, const char *step) {
  // A node without a value fails like one of the wrong kind, and *VALUE is then left as it was.
  if (node != nullptr && node->value != nullptr)
    for (uint16_t kind : kinds)
      if (node->value->kind == kind) {
        *value = node->value;
        return 0;
      }
  // The node accessors do not look up their handle, so the trace takes its context from
  // tk_context().
  return tk_trace(tk_context(), 99, step);
}

// Gives class_record_free the signature that the walk over the trie calls; the second argument is
// not used.
void free_class_record(void *record, void *) { class_record_free(static_cast<tk_class *>(record)); }

} // namespace

// The reply stays held until remote_getclasses_info decodes it.
uint16_t remote_getclasses(tk_connection *context, uint16_t part) {
  return class_exchange(context, EPDC_GETCLASSES, 10, part, true, "remote_getclasses 1");
}

uint16_t remote_getclass_details(tk_connection *context, uint32_t id) {
  return class_exchange(context, EPDC_GETCLASS_DETAILS, 12, id, true, "remote_getclass_details 1");
}

// Nothing is held here, because the reply brings nothing to decode. The tree in the class record
// is not touched.
uint16_t remote_freeclass_details(tk_connection *context, uint32_t id) {
  return class_exchange(context, EPDC_FREECLASS_DETAILS, 12, id, false,
                        "remote_freeclass_details 1");
}

void class_free(dbp *data) {
  // The records the table holds, whatever their ids.
  for_each_trie_record(data->class_table, free_class_record, nullptr);
  // The records must be freed first: they are reached through the trie, which is gone after this.
  free_trie(data->class_table);
  data->class_table = nullptr;
  data->class_count = 0;
  data->class_highest = 0;
}

extern "C" {

// If the part's classes are already decoded, the list is returned at once and nothing is queued.
// Otherwise *IDS is not set, and the caller gets the list from dbs_class_get_part_classes_info
// after the request has run.
uint16_t dbd_class_get_part_classes(int16_t handle, uint16_t token, uint16_t part_id,
                                    uint32_t **ids) {
  tk_connection *context;
  tk_part *part = nullptr;
  if (const uint16_t rc =
          part_of(handle, part_id, &part, &context, "dbd_class_get_part_classes 1", true))
    return rc;
  if (part->classes_fetched != 0) {
    *ids = part->class_ids;
    return 0;
  }
  return queue_copy(handle, token, TKC_GETCLASSES, part_id, "dbd_class_get_part_classes 2");
}

// The first call decodes the held reply, later calls return the list kept in the part. The array
// belongs to the part and is null when it has no classes.
uint16_t dbs_class_get_part_classes_info(int16_t handle, uint32_t ignored, uint16_t part_id,
                                         uint32_t **ids) {
  (void)ignored;
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  tk_part *part = ptab_part(data, part_id);
  if (part == nullptr)
    return tk_trace(context, 204, "dbs_class_get_part_classes_info 1");
  // 234 is passed on without a trace; other errors are traced a second time under this step.
  if (part->classes_fetched == 0)
    if (const uint16_t rc = remote_getclasses_info(context, data, part))
      return rc == 234 ? rc : tk_trace(context, rc, "dbs_class_get_part_classes_info 2");
  *ids = part->class_ids;
  return 0;
}

// Tells whether the class list of the part is decoded. *FETCHED is set to 0 before the lookup, so
// it has a value on errors too.
uint16_t dbs_class_verify_class_info(int16_t handle, uint16_t part_id, int *fetched) {
  tk_connection *context;
  tk_part *part = nullptr;
  *fetched = 0;
  if (const uint16_t rc =
          part_of(handle, part_id, &part, &context, "dbs_class_verify_class_info 1", false))
    return rc;
  *fetched = int(part->classes_fetched);
  return 0;
}

// Gives the count stored in the part and does not ask whether the classes have been fetched.
uint16_t dbs_class_get_class_count(int16_t handle, uint16_t part_id, int *count) {
  tk_connection *context;
  tk_part *part = nullptr;
  if (const uint16_t rc =
          part_of(handle, part_id, &part, &context, "dbs_class_get_class_count 1", false))
    return rc;
  *count = part->class_count;
  return 0;
}

// 234 means that the classes are not decoded yet, which keeps this case apart from a part with 0
// base classes.
uint16_t dbs_class_get_base_class_count(int16_t handle, uint16_t part_id, int *count) {
  tk_connection *context;
  tk_part *part = nullptr;
  if (const uint16_t rc =
          part_of(handle, part_id, &part, &context, "dbs_class_get_base_class_count 1", false))
    return rc;
  if (part->classes_fetched == 0)
    return 234;
  *count = int(part->base_class_count);
  return 0;
}

// The array is allocated for all classes of the part, so its valid length must be taken from
// dbs_class_get_base_class_count. The ids belong to the part.
uint16_t dbs_class_get_base_classes(int16_t handle, uint16_t part_id, uint32_t **ids) {
  tk_connection *context;
  tk_part *part = nullptr;
  if (const uint16_t rc =
          part_of(handle, part_id, &part, &context, "dbs_class_get_base_classes 1", false))
    return rc;
  if (part->classes_fetched == 0)
    return 234;
  *ids = part->base_class_ids;
  return 0;
}

// The text belongs to the class record and must not be freed. A class known only through its
// details has a null name.
uint16_t dbs_class_get_class_name(int16_t handle, uint32_t id, const char **name) {
  tk_class *record = nullptr;
  if (const uint16_t rc = class_of(handle, id, &record, false, "dbs_class_get_class_name 1"))
    return rc;
  *name = record->name;
  return 0;
}

uint16_t dbs_class_get_super_class_count(int16_t handle, uint32_t id, int *count) {
  tk_class *record = nullptr;
  if (const uint16_t rc = class_of(handle, id, &record, false, "dbs_class_get_super_class_count 1"))
    return rc;
  *count = int(record->super_count);
  return 0;
}

uint16_t dbs_class_get_subclass_count(int16_t handle, uint32_t id, int *count) {
  tk_class *record = nullptr;
  if (const uint16_t rc = class_of(handle, id, &record, false, "dbs_class_get_subclass_count 1"))
    return rc;
  *count = int(record->sub_count);
  return 0;
}

// The ids belong to the record. With no superclasses the list is null, so the count should be
// asked for first.
uint16_t dbs_class_get_super_class(int16_t handle, uint32_t id, uint32_t **ids) {
  tk_class *record = nullptr;
  if (const uint16_t rc = class_of(handle, id, &record, false, "dbs_class_get_super_class 1"))
    return rc;
  *ids = record->super_ids;
  return 0;
}

// As for superclasses, the list is owned by the record and null when it is empty.
uint16_t dbs_class_get_subclass(int16_t handle, uint32_t id, uint32_t **ids) {
  tk_class *record = nullptr;
  if (const uint16_t rc = class_of(handle, id, &record, false, "dbs_class_get_subclass 1"))
    return rc;
  *ids = record->sub_ids;
  return 0;
}

// The root is null, with result 0, while no details are decoded. The tree belongs to the class and
// is freed when its details are decoded again or the table is released.
uint16_t dbs_class_get_root(int16_t handle, uint32_t id, tk_tree_node **root) {
  tk_class *record = nullptr;
  if (const uint16_t rc = class_of(handle, id, &record, true, "dbs_class_get_root 1"))
    return rc;
  *root = record->details;
  return 0;
}

// Queues the request only; once it has run, dbs_class_get_class_details_info decodes the reply.
// Without a class table nothing is sent, as the result could not be filed.
uint16_t dbd_class_get_class_details(int16_t handle, uint16_t token, uint32_t id) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (data->class_table == nullptr)
    return 99;
  return queue_copy(handle, token, TKC_GETCLASS_DETAILS, id, "dbd_class_get_class_details 1");
}

// Must follow a completed details request: without a held reply it ends with 99.
uint16_t dbs_class_get_class_details_info(int16_t handle, uint32_t ignored, uint32_t id) {
  (void)ignored;
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  return remote_getclass_details_info(context, data, id);
}

// Asks the engine to release its details; the tree already decoded here can still be read.
uint16_t dbd_class_free_class_details(int16_t handle, uint16_t token, uint32_t id) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (data->class_table == nullptr)
    return 99;
  return queue_copy(handle, token, TKC_FREECLASS_DETAILS, id, "dbd_class_free_class_details 1");
}

// Kind 0 stands for a node without a value. The other accessors refuse nodes whose kind does not
// fit, so a caller asks for the kind first.
uint16_t dbs_class_get_node_kind(int16_t handle, const tk_tree_node *node, uint8_t *kind) {
  (void)handle;
  if (node == nullptr)
    return tk_trace(tk_context(), 99, "dbs_class_get_node_kind 1");
  *kind = node->value != nullptr ? static_cast<uint8_t>(node->value->kind) : 0;
  return 0;
}

// Applies to nodes of kind 13 alone, where byte2 holds this mark. Exactly 0x80 counts, not merely
// the top bit: 0x81 gives 0.
uint16_t dbs_class_is_virtual(int16_t handle, const tk_tree_node *node, int *is_virtual) {
  (void)handle;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc = class_node(node, {13}, &v, "dbs_class_is_virtual 1"))
    return rc;
  *is_virtual = v->byte2 == 0x80 ? 1 : 0;
  return 0;
}

// byte1 has the same use in kinds 13, 14 and 16, so one accessor serves them all.
uint16_t dbs_class_get_node_access(int16_t handle, const tk_tree_node *node, uint8_t *access) {
  (void)handle;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc = class_node(node, {13, 14, 16}, &v, "dbs_class_get_node_access 1"))
    return rc;
  *access = v->byte1;
  return 0;
}

// byte2 depends on the kind: it is the scope in kinds 14 and 16, but the virtual mark in kind 13.
// The kind test keeps these apart.
uint16_t dbs_class_get_member_scope(int16_t handle, const tk_tree_node *node, uint8_t *scope) {
  (void)handle;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc = class_node(node, {14}, &v, "dbs_class_get_member_scope 1"))
    return rc;
  *scope = v->byte2;
  return 0;
}

uint16_t dbs_class_get_entry_scope(int16_t handle, const tk_tree_node *node, uint8_t *scope) {
  (void)handle;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc = class_node(node, {16}, &v, "dbs_class_get_entry_scope 1"))
    return rc;
  *scope = v->byte2;
  return 0;
}

// Accepts kinds 12 to 17; the text comes through tk_shared_text, not as a copy made for the caller
// here.
uint16_t dbs_class_get_node_name(int16_t handle, const tk_tree_node *node, const char **name) {
  (void)handle;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc =
          class_node(node, {12, 13, 14, 15, 16, 17}, &v, "dbs_class_get_node_name 1"))
    return rc;
  *name = tk_shared_text(v->name);
  return 0;
}

// Fewer kinds have a type than have a name: 14, 16 and 17.
uint16_t dbs_class_get_node_type(int16_t handle, const tk_tree_node *node, const char **type) {
  (void)handle;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc = class_node(node, {14, 16, 17}, &v, "dbs_class_get_node_type 1"))
    return rc;
  *type = tk_shared_text(v->type_name);
  return 0;
}

// Moves through the tree by number: 0 parent, 1 next, 2 previous, 3 first child, 4 last child. A
// missing neighbour is no error: the result is 0 and *NEXT is null.
uint16_t dbs_class_get_next_node(int16_t handle, const tk_tree_node *node, uint8_t direction,
                                 tk_tree_node **next) {
  (void)handle;
  if (node == nullptr)
    return tk_trace(tk_context(), 99, "dbs_class_get_next_node 1");
  // The order of this table is the meaning of DIRECTION for callers, so entries must not be
  // rearranged.
  tk_tree_node *const links[] = {node->parent, node->next, node->previous, node->first, node->last};
  // Tested before the table is indexed; a direction of 5 or more gives 214.
  if (direction > 4)
    return tk_trace(tk_context(), 214, "dbs_class_get_next_node 2");
  *next = links[direction];
  return 0;
}
}
