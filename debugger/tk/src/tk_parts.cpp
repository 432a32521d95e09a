// The part table: part packets, the part walkers and the name lookups.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

// Keeps the debugger's parts in an id-keyed trie and answers id, name and file-name queries on it.
// Change packets enter through remote_getptab; take_part_item decodes an item, ptab_row_update
// creates or refreshes the record, and ptab_take_views reads the view records behind it. The
// extern "C" queries check the handle first and then scan ids from 1 to part_highest or fetch one
// id. Removed parts stay in the table, flagged 0x10, until dbs_part_get_next_changed starts a new
// walk with a parts change pending. Codes used here are 1 for memory, 21 for a bad packet, 99 for
// a missing table and 204 for an unknown part.
bool same_text(const tk_text &text, std::string_view bytes) {
  if (text.bytes == nullptr)
    return bytes.empty();
  return text.length == bytes.size() &&
         (bytes.empty() || std::memcmp(text.bytes, bytes.data(), bytes.size()) == 0);
}

// The copy is made before the old text is freed, so a failed allocation leaves TEXT as it was, and
// BYTES may even point into TEXT.
bool set_text(tk_text &text, std::string_view bytes) {
  char *copy = copy_text(bytes);
  if (copy == nullptr)
    return false;
  std::free(text.bytes);
  text.bytes = copy;
  text.length = static_cast<uint16_t>(bytes.size());
  return true;
}

void free_text(tk_text &text) {
  std::free(text.bytes);
  text.bytes = nullptr;
  text.length = 0;
}

// Id 0 means "no part" throughout, so it never reaches the trie.
tk_part *ptab_part(dbp *data, uint16_t id) {
  if (data->part_table == nullptr || id == 0)
    return nullptr;
  return static_cast<tk_part *>(retrieve_trie(data->part_table, id));
}

// The new part is not yet in the trie and its texts are null; the caller fills it, adds it and
// counts it.
tk_part *ptab_create(dbp *data, uint16_t id) {
  auto *part = static_cast<tk_part *>(std::calloc(1, sizeof(tk_part)));
  if (part == nullptr)
    return nullptr;
  part->id = id;
  part->view_count = data->view_count;
  // One entry more than needed is allocated, so with view_count 0 the request is still not for
  // zero bytes and null can only mean that memory ran out.
  part->views =
      static_cast<tk_view_entry *>(std::calloc(data->view_count + 1u, sizeof(tk_view_entry)));
  if (part->views == nullptr) {
    std::free(part);
    return nullptr;
  }
  // Every view starts with one zeroed source-file slot, which keeps the rule that file_slots is at
  // least one.
  for (uint16_t v = 0; v < data->view_count; ++v) {
    part->views[v].files = static_cast<tk_source_file *>(std::calloc(1, sizeof(tk_source_file)));
    if (part->views[v].files == nullptr) {
      ptab_view_entries_free(part);
      std::free(part);
      return nullptr;
    }
    part->views[v].file_slots = 1;
  }
  return part;
}

namespace {

// Frees the record and the arrays it owns, but neither its trie key nor the entries chained at
// first_entry. A caller that drops a listed part must remove the key itself.
void part_record_free(tk_part *part) {
  free_text(part->part_name);
  free_text(part->file_name);
  free_text(part->path_name);
  ptab_view_entries_free(part);
  std::free(part->class_ids);
  std::free(part->base_class_ids);
  std::free(part);
}

struct Part_Item {
  uint16_t id;
  uint8_t flags;
  uint8_t language;
  std::string_view names[3];
  uint32_t module_id;
};

// Creates or refreshes the part of ITEM. A new part goes into the trie only after its names are
// copied, so on failure it can simply be freed without any lookup having seen it.
uint16_t ptab_row_update(dbp *data, const Part_Item &item, tk_part **updated) {
  if (data->part_table == nullptr || data->entry_table == nullptr)
    return 99;
  if (item.id == 0)
    return 204;
  tk_part *part = ptab_part(data, item.id);
  const bool created = part == nullptr;
  if (created) {
    part = ptab_create(data, item.id);
    if (part == nullptr)
      return 1;
  }
  tk_text *texts[3] = {&part->part_name, &part->file_name, &part->path_name};
  // Null texts of a new part compare equal to empty names, so a new part counts as changed to make
  // sure its texts get set.
  bool changed = created;
  for (int i = 0; i < 3; ++i)
    changed = changed || !same_text(*texts[i], item.names[i]);
  // One differing name replaces all three texts, so pointers to an unchanged name also become
  // stale.
  if (changed)
    for (int i = 0; i < 3; ++i)
      if (!set_text(*texts[i], item.names[i])) {
        if (created)
          part_record_free(part);
        return 1;
      }
  part->flags = item.flags;
  part->language = item.language;
  part->module_id = item.module_id;
  // Only bit 0x02 counts: flags 0x12 give 2, flags 0x10 give 0.
  part->debug_info = (item.flags & 0x02) != 0 ? 2 : 0;
  if (created) {
    if (add_trie(data->part_table, part, item.id) != 0) {
      part_record_free(part);
      return 1;
    }
    ++data->part_count;
    // part_highest only grows here and is not lowered when a part is dropped, so scans must expect
    // gaps in the ids.
    if (item.id > data->part_highest)
      data->part_highest = item.id;
  }
  *updated = part;
  return 0;
}

// The fixed part of an item is 24 bytes: id at 0, flags at 2, language at 3, three name offsets
// from 8, module id at 20. The view records start at 24.
uint16_t take_part_item(dbp *data, Wire_Reader &packet, uint32_t at) {
  Part_Item item{};
  item.id = packet.u16(at);
  item.flags = packet.u8(at + 2);
  item.language = packet.u8(at + 3);
  const uint32_t offsets[3] = {packet.u32(at + 8), packet.u32(at + 12), packet.u32(at + 16)};
  item.module_id = packet.u32(at + 20);
  // One check covers all the reads above; nothing read is used before it.
  if (!packet.ok())
    return 21;
  if (item.id == 0)
    return 0; // its view records belong to no part
  // The names are views into the packet, so they must be copied, as ptab_row_update does, while
  // the packet is still held.
  for (int i = 0; i < 3; ++i) {
    const auto text = packet.text(offsets[i]);
    if (!text)
      return 21;
    item.names[i] = *text;
  }
  tk_part *part = nullptr;
  if (const uint16_t rc = ptab_row_update(data, item, &part))
    return rc;
  return ptab_take_views(data, part, packet, at + 24);
}

// Normalises NAME as the lookups compare it.
std::string normalise(const char *name, bool cut_directory) {
  std::string text = name != nullptr ? name : "";
  // The cast to unsigned char matters: toupper is undefined for negative values other than EOF,
  // which bytes above 127 would give where char is signed.
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The directory is cut before the blank. "my dir\a.c" thus becomes "A.C"; the other order would
  // leave "MY".
  if (cut_directory) {
    const size_t slash = text.rfind('\\');
    if (slash != std::string::npos)
      text.erase(0, slash + 1);
  }
  const size_t blank = text.find(' ');
  if (blank != std::string::npos)
    text.erase(blank);
  return text;
}

// Only the stored text is folded, so WANTED must already be in upper case. Unlike in same_text, a
// null text matches nothing, not even an empty name.
bool equal_upper(const tk_text &text, std::string_view wanted) {
  if (text.bytes == nullptr || text.length != wanted.size())
    return false;
  for (size_t i = 0; i < wanted.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text.bytes[i])) !=
        static_cast<unsigned char>(wanted[i]))
      return false;
  return true;
}

// Parts flagged 0x10 never match, and MODULE_ID 0 accepts a part of any module.
bool part_matches(const tk_part *part, bool by_file, std::string_view wanted, uint32_t module_id) {
  if (part == nullptr || (part->flags & 0x10) != 0)
    return false;
  if (module_id != 0 && part->module_id != module_id)
    return false;
  return equal_upper(by_file ? part->file_name : part->part_name, wanted);
}

template <typename F> uint16_t with_table(int16_t handle, F body) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (data->part_table == nullptr)
    return tk_trace(context, 99, "ptab 1");
  return body(context, data);
}

// The 0x10 flag is not tested, so queries by id still answer for a removed part until its record
// is dropped.
template <typename F> uint16_t with_part(int16_t handle, uint16_t id, F body) {
  return with_table(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    tk_part *part = ptab_part(data, id);
    if (part == nullptr)
      return 204;
    return body(part);
  });
}

uint16_t count_matches(int16_t handle, const char *name, uint32_t module_id, bool by_file,
                       uint16_t *count) {
  return with_table(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    const std::string wanted = normalise(name, true);
    uint16_t n = 0;
    // The counter is wider than the ids: with part_highest 65535 a 16-bit one would wrap to 0 and
    // the loop would not end.
    for (uint32_t id = 1; id <= data->part_highest; ++id)
      if (part_matches(ptab_part(data, uint16_t(id)), by_file, wanted, module_id))
        ++n;
    *count = n;
    return 0;
  });
}

// Walks the matches one call at a time. With matches 3 and 7, AFTER 0 gives 3, 3 gives 7, and 7
// gives 0, the end mark.
uint16_t next_match(int16_t handle, const char *name, uint32_t module_id, uint16_t after,
                    bool by_file, uint16_t *next) {
  return with_table(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    const std::string wanted = normalise(name, true);
    *next = 0;
    for (uint32_t id = after + 1u; id <= data->part_highest; ++id)
      if (part_matches(ptab_part(data, uint16_t(id)), by_file, wanted, module_id)) {
        *next = uint16_t(id);
        break;
      }
    return 0;
  });
}

char *part_text_copy(const tk_text &text) {
  return copy_text(std::string_view(text.bytes != nullptr ? text.bytes : "", text.length));
}

} // namespace

uint16_t remote_getptab(tk_connection *context, dbp *data) {
  return take_change_items(
      context, EPDC_LIST_PARTS,
      [data](Wire_Reader &packet, uint32_t at) { return take_part_item(data, packet, at); },
      "remote_getptab 1");
}

void ptab_free(dbp *data) {
  if (data->part_table != nullptr)
    for (uint32_t id = 1; id <= data->part_highest; ++id)
      if (tk_part *part = ptab_part(data, uint16_t(id))) {
        // The key goes while the id is still at hand, and PART was fetched before it, as the trie
        // is the only way to find the record.
        delete_trie_entry(data->part_table, int32_t(id));
        part_record_free(part);
      }
  free_trie(data->part_table);
  data->part_table = nullptr;
  data->part_count = 0;
  data->part_highest = 0;
}

extern "C" {

uint16_t dbs_mod_get_part_module(int16_t handle, uint16_t part_id, uint32_t *module_id) {
  return with_part(handle, part_id, [&](tk_part *part) -> uint16_t {
    *module_id = part->module_id;
    return 0;
  });
}

uint16_t dbs_part_query_debug(int16_t handle, uint16_t part_id, uint32_t *debug_info) {
  return with_part(handle, part_id, [&](tk_part *part) -> uint16_t {
    *debug_info = part->debug_info;
    return 0;
  });
}

uint16_t dbs_part_language_from_id(int16_t handle, uint16_t part_id, uint32_t *language) {
  return with_part(handle, part_id, [&](tk_part *part) -> uint16_t {
    *language = part->language;
    return 0;
  });
}

// The caller owns the copy in *NAME; it is null when 1 is returned.
uint16_t dbs_part_name_from_id(int16_t handle, uint16_t part_id, char **name) {
  return with_part(handle, part_id, [&](tk_part *part) -> uint16_t {
    *name = part_text_copy(part->part_name);
    return *name == nullptr ? 1 : 0;
  });
}

uint16_t dbs_part_pathname_from_id(int16_t handle, uint16_t part_id, char **name) {
  return with_part(handle, part_id, [&](tk_part *part) -> uint16_t {
    *name = part_text_copy(part->path_name);
    return *name == nullptr ? 1 : 0;
  });
}

// Unlike the two queries above, this hands out the record's own bytes: the caller must not free
// them, and they last only until the name is replaced or the part is freed.
uint16_t dbs_part_filename_from_id(int16_t handle, uint16_t part_id, const char **name) {
  return with_part(handle, part_id, [&](tk_part *part) -> uint16_t {
    *name = part->file_name.bytes;
    return 0;
  });
}

uint16_t dbs_part_get_next_part(int16_t handle, uint16_t part_id, uint16_t *next,
                                uint32_t *debug_info) {
  return with_table(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    *next = 0;
    *debug_info = 0;
    // Starting at PART_ID + 1 makes 0 the way to begin; removed parts are skipped.
    for (uint32_t id = part_id + 1u; id <= data->part_highest; ++id) {
      const tk_part *part = ptab_part(data, uint16_t(id));
      if (part != nullptr && (part->flags & 0x10) == 0) {
        *next = uint16_t(id);
        *debug_info = part->debug_info;
        break;
      }
    }
    return 0;
  });
}

// PART_ID 0 starts a walk and, if a parts change is pending, first drops removed parts, clears old
// flags and fetches the new changes. Later calls only step on through the nonzero flags.
uint16_t dbs_part_get_next_changed(int16_t handle, uint16_t part_id, uint16_t *next, uint8_t *flags,
                                   uint32_t *debug_info) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *next = 0;
  *flags = 0;
  *debug_info = 0;
  if (data->part_table == nullptr || data->entry_table == nullptr)
    return tk_trace(context, 99, "dbs_part_get_next_changed 1");
  uint16_t rc = 0;
  if (part_id == 0 && (data->changed_info_work & EPDC_CHANGED_PARTS) != 0) {
    for (uint32_t id = 1; id <= data->part_highest; ++id) {
      tk_part *part = ptab_part(data, uint16_t(id));
      if (part == nullptr)
        continue;
      // Flags 0x10 or 0x12 drop the part; 0x30 keeps it and, like any other value, is reset to 0,
      // so that after the fetch nonzero flags mark new changes.
      if ((part->flags & 0x10) != 0 && (part->flags & 0x20) == 0) {
        for (tk_entry *entry = part->first_entry; entry != nullptr;) {
          // The successor must be taken before the entry is freed, and its id is still needed for
          // the entry table.
          tk_entry *following = entry_unlink_from_part(entry);
          delete_trie_entry(data->entry_table, int32_t(entry->id));
          // The test keeps the unsigned count from wrapping below 0.
          if (data->entry_count != 0)
            --data->entry_count;
          entry_record_free(entry);
          entry = following;
        }
        delete_trie_entry(data->part_table, int32_t(id));
        part_record_free(part);
        --data->part_count;
      } else {
        part->flags = 0;
      }
    }
    // Cleared before the fetch, even if that fails, so another walk from 0 does not wipe the flags
    // until a new change is signalled.
    data->changed_info_work &= ~uint32_t(EPDC_CHANGED_PARTS);
    rc = remote_getptab(context, data);
  }
  // The scan also runs after a failed fetch, so the outputs can name a part although the code
  // returned is not 0.
  for (uint32_t id = part_id + 1u; id <= data->part_highest; ++id) {
    const tk_part *part = ptab_part(data, uint16_t(id));
    if (part != nullptr && part->flags != 0) {
      *next = uint16_t(id);
      *flags = part->flags;
      *debug_info = part->debug_info;
      break;
    }
  }
  return rc;
}

// The directory is kept here. "foo.bar" matches a part FOO.BAR or FOO, whichever has the lower id,
// so an exact match does not take precedence. *PART_ID is left alone when 204 is returned.
uint16_t dbs_part_id_from_name(int16_t handle, const char *name, uint16_t *part_id) {
  return with_table(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    const std::string wanted = normalise(name, false);
    // Only the last period counts: "A.B.C" gives the stem "A.B".
    const size_t period = wanted.rfind('.');
    const std::string stem = period != std::string::npos ? wanted.substr(0, period) : wanted;
    for (uint32_t id = 1; id <= data->part_highest; ++id) {
      const tk_part *part = ptab_part(data, uint16_t(id));
      if (part_matches(part, false, wanted, 0) ||
          (period != std::string::npos && part_matches(part, false, stem, 0))) {
        *part_id = uint16_t(id);
        return 0;
      }
    }
    return 204;
  });
}

uint16_t dbs_part_num_id_from_partname(int16_t handle, const char *name, uint32_t module_id,
                                       uint16_t *count) {
  return count_matches(handle, name, module_id, false, count);
}

uint16_t dbs_part_num_id_from_filename(int16_t handle, const char *name, uint32_t module_id,
                                       uint16_t *count) {
  return count_matches(handle, name, module_id, true, count);
}

uint16_t dbs_part_next_id_from_partname(int16_t handle, const char *name, uint32_t module_id,
                                        uint16_t after, uint16_t *next) {
  return next_match(handle, name, module_id, after, false, next);
}

uint16_t dbs_part_next_id_from_filename(int16_t handle, const char *name, uint32_t module_id,
                                        uint16_t after, uint16_t *next) {
  return next_match(handle, name, module_id, after, true, next);
}
}
