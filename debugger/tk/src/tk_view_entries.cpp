// The view entries and source-file entries of the parts, with the
// validity and file-name requests.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_return_codes.hpp"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t view_record_head = 6;
constexpr uint32_t file_record_size = 22;

void source_file_free(tk_source_file &file) {
  free_text(file.file_name);
  free_text(file.search_name);
}

void view_files_free(tk_view_entry &view) {
  if (view.files != nullptr)
    for (uint16_t i = 0; i < view.file_slots; ++i)
      source_file_free(view.files[i]);
  std::free(view.files);
  view.files = nullptr;
  view.file_slots = 0;
}

template <typename F> uint16_t with_view(int16_t handle, uint16_t part_id, uint16_t view, F body) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (part_id == 0)
    return 204;
  tk_part *part = ptab_part(data, part_id);
  if (part == nullptr)
    return 204;
  if (part->views == nullptr || view == 0 || view > part->view_count)
    return 205;
  return body(part->views[view - 1]);
}

template <typename F>
uint16_t with_file(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view, F body) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  tk_source_file *entry = nullptr;
  if (const uint16_t rc = ptab_vp(data, part_id, file, view, &entry))
    return rc;
  return body(*entry, context);
}

} // namespace

void ptab_view_entries_free(tk_part *part) {
  if (part->views != nullptr)
    for (uint16_t v = 0; v < part->view_count; ++v)
      view_files_free(part->views[v]);
  std::free(part->views);
  part->views = nullptr;
}

uint16_t ptab_take_views(dbp *data, tk_part *part, Wire_Reader &packet, uint32_t at) {
  if (part->views == nullptr)
    return 99;
  uint64_t position = at;
  for (uint16_t v = 0; v < part->view_count && v < data->view_count; ++v) {
    if (position > 0xFFFFFFFFu)
      return 21;
    const auto record = static_cast<uint32_t>(position);
    const uint16_t count = packet.u16(record);
    const uint8_t prefix = packet.u8(record + 2);
    const uint8_t validity = packet.u8(record + 4);
    const uint32_t slots = count == 0 ? 1 : count;
    const uint64_t size = view_record_head + uint64_t(file_record_size) * slots;
    if (!packet.ok() || !packet.fits(record, size))
      return 21;
    // Every name is checked before anything is replaced.
    for (uint32_t i = 0; count != 0 && i < slots; ++i) {
      const uint32_t file = record + view_record_head + file_record_size * i;
      if (!packet.text(packet.u32(file + 12)) || !packet.text(packet.u32(file + 16)))
        return 21;
    }
    auto *files = static_cast<tk_source_file *>(std::calloc(slots, sizeof(tk_source_file)));
    if (files == nullptr)
      return 1;
    tk_view_entry &entry = part->views[v];
    bool ok = true;
    for (uint32_t i = 0; i < slots && ok; ++i) {
      const uint32_t file = record + view_record_head + file_record_size * i;
      tk_source_file &target = files[i];
      target.flags = packet.u8(file + 20);
      if (count == 0)
        continue;
      target.record_length = packet.u32(file);
      target.first_line = packet.u32(file + 4);
      const uint32_t last = packet.u32(file + 8);
      target.line_count = last - target.first_line + 1;
      const std::string_view name = *packet.text(packet.u32(file + 12));
      const std::string_view search = *packet.text(packet.u32(file + 16));
      if (i < entry.file_slots && entry.files != nullptr &&
          entry.files[i].file_name.bytes != nullptr && same_text(entry.files[i].file_name, name)) {
        target.file_name = entry.files[i].file_name; // kept as it is
        entry.files[i].file_name = tk_text{};
      } else {
        ok = set_text(target.file_name, name); // a missing name is one NUL
      }
      ok = ok && set_text(target.search_name, search);
    }
    if (!ok) {
      tk_view_entry doomed{0, 0, 0, static_cast<uint16_t>(slots), files};
      view_files_free(doomed);
      return 1;
    }
    view_files_free(entry);
    entry.file_count = count;
    entry.prefix_length = prefix;
    entry.validity = validity;
    entry.files = files;
    entry.file_slots = static_cast<uint16_t>(slots);
    position += size;
  }
  if (part->flags == 0)
    part->flags = 0x08;
  return 0;
}

uint16_t ptab_view_check(dbp *data, uint16_t view) { return view > data->view_count ? 205 : 0; }

uint16_t ptab_vp(dbp *data, uint16_t part_id, uint32_t file, uint16_t view,
                 tk_source_file **entry) {
  *entry = nullptr;
  if (part_id == 0)
    return 204;
  tk_part *part = ptab_part(data, part_id);
  if (part == nullptr)
    return 204;
  if (view == 0 || view > data->view_count)
    return 205;
  if (part->views == nullptr || view > part->view_count)
    return tk_trace(nullptr, 231, "ptab_vp 1");
  tk_view_entry &entry_view = part->views[view - 1];
  if (entry_view.files == nullptr || file >= entry_view.file_slots)
    return 99;
  *entry = &entry_view.files[file];
  return 0;
}

uint16_t remote_validity(tk_connection *context, const tk_validity_block *block) {
  Wire_Writer request(EPDC_VALIDITY, 14);
  request.put_u16(8, block->part);
  request.put_u32(10, block->file);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_validity 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_validity 2"))
    return rc;
  if (reply.u32(EPDC_REPLY_RETURN_CODE_OFFSET) == EPDC_RC_BAD_VIEW)
    mapped = 0; // the view is known not to be valid: not a failure
  if (data->changed_info != 0)
    if (const uint16_t r = process_changed_info_bits(context))
      return tk_trace(context, r, "remote_validity 3");
  return mapped;
}

uint16_t remote_setptab(tk_connection *context, const tk_setptab_block *block) {
  const std::string_view name = block->name;
  Wire_Writer request(EPDC_SETPTAB, name.empty() ? 20 : 22 + uint32_t(name.size()));
  uint32_t position = 20;
  request.put_u32(8, request.put_counted_text(position, name));
  request.put_u16(12, block->part);
  request.put_u16(14, block->view);
  request.put_u32(16, block->file + 1);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_setptab 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  const uint32_t engine_code = reply.u32(EPDC_REPLY_RETURN_CODE_OFFSET);
  const uint16_t mapped = handle_standard_reply(context);
  if (engine_code != EPDC_RC_NOT_FOUND)
    return mapped;
  tk_source_file *entry = nullptr;
  if (const uint16_t rc = ptab_vp(data, block->part, block->file, block->view, &entry))
    return tk_trace(context, rc, "remote_setptab 2");
  const uint8_t flags = entry->flags;
  entry->flags &= uint8_t(~0x80);
  bool found = false;
  const uint16_t rc = fe_lookup(context, data, block->part, block->file, *entry, name, name, found);
  if (found) {
    std::free(data->message_text);
    data->message_text = nullptr;
  } else {
    entry->flags = flags;
  }
  return rc;
}

extern "C" {

uint16_t dbs_view_validity(int16_t handle, uint16_t part_id, uint16_t view, uint8_t *valid) {
  return with_view(handle, part_id, view, [&](const tk_view_entry &entry) -> uint16_t {
    *valid = entry.validity & 0x80;
    return 0;
  });
}

uint16_t dbs_view_query_src_file_indices(int16_t handle, uint16_t part_id, uint16_t view,
                                         uint16_t *count) {
  return with_view(handle, part_id, view, [&](const tk_view_entry &entry) -> uint16_t {
    *count = entry.file_count;
    return 0;
  });
}

uint16_t dbs_view_get_preflen(int16_t handle, uint16_t part_id, uint16_t view, uint8_t *length) {
  return with_view(handle, part_id, view, [&](const tk_view_entry &entry) -> uint16_t {
    *length = entry.prefix_length;
    return 0;
  });
}

uint16_t dbs_get_view_attrs(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                            uint8_t *flags) {
  return with_file(handle, part_id, file, view, [&](tk_source_file &e, tk_connection *) {
    *flags = e.flags;
    return uint16_t(0);
  });
}

uint16_t dbs_view_verify_attempted(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                                   uint32_t selector, uint8_t *attempted) {
  return with_file(handle, part_id, file, view, [&](tk_source_file &e, tk_connection *) {
    *attempted = e.flags & (selector != 0 ? 0x08 : 0x40);
    return uint16_t(0);
  });
}

uint16_t dbs_view_is_verified(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                              uint8_t *verified) {
  return with_file(handle, part_id, file, view, [&](tk_source_file &e, tk_connection *) {
    *verified = e.flags & 0x80;
    return uint16_t(0);
  });
}

uint16_t dbs_view_is_localfile(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                               uint8_t *local) {
  return with_file(handle, part_id, file, view, [&](tk_source_file &e, tk_connection *c) {
    *local = c->connection_type == 8 ? 1 : (e.flags & 0x10);
    return uint16_t(0);
  });
}

uint16_t dbs_view_change_text_valid(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                                    uint8_t *changeable) {
  return with_file(handle, part_id, file, view, [&](tk_source_file &e, tk_connection *) {
    *changeable = e.flags & 0x20;
    return uint16_t(0);
  });
}

uint16_t dbs_view_get_no_lines(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                               uint32_t *count) {
  return with_file(handle, part_id, file, view, [&](tk_source_file &e, tk_connection *) {
    *count = e.line_count;
    return uint16_t(0);
  });
}

uint16_t dbs_view_get_lrecl(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                            uint32_t *length) {
  return with_file(handle, part_id, file, view, [&](tk_source_file &e, tk_connection *) {
    *length = e.record_length;
    return uint16_t(0);
  });
}

uint16_t dbs_view_get_filename(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                               const char **file_name, const char **search_name) {
  return with_file(handle, part_id, file, view, [&](tk_source_file &e, tk_connection *) {
    *file_name = e.file_name.bytes;
    *search_name = e.search_name.bytes;
    return uint16_t(0);
  });
}

uint16_t dba_view_get_info(int16_t handle, uint16_t token, uint16_t part_id, uint32_t file,
                           uint8_t flag) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (part_id == 0)
    return tk_trace(context, 204, "dba_view_get_info 1");
  auto *block = static_cast<tk_validity_block *>(std::malloc(sizeof(tk_validity_block)));
  if (block == nullptr)
    return tk_trace(context, 1, "dba_view_get_info 2");
  block->part = part_id;
  block->file = file + 1;
  SendCommand(tk_debug_msgnum(), flag == 0 ? TKC_VALIDITY : TKC_VALIDITY_FE, token, context, block);
  return 0;
}

uint16_t dba_view_set_filename(int16_t handle, uint16_t token, uint16_t part_id, uint32_t file,
                               uint16_t view, const char *name) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (part_id == 0)
    return tk_trace(context, 204, "dba_view_set_filename 1");
  if (ptab_view_check(data, view) != 0)
    return tk_trace(context, 205, "dba_view_set_filename 2");
  const char *text = name != nullptr ? name : "";
  if (*text == '\0')
    tk_trace(context, 99, "dba_view_set_filename 3"); // still queued
  const size_t size = std::strlen(text);
  auto *block = static_cast<tk_setptab_block *>(std::malloc(sizeof(tk_setptab_block) + size));
  if (block == nullptr)
    return tk_trace(context, 1, "dba_view_set_filename 4");
  block->part = part_id;
  block->file = file;
  block->view = view;
  std::memcpy(block->name, text, size + 1);
  SendCommand(tk_debug_msgnum(), TKC_SETPTAB, token, context, block);
  return 0;
}
}
