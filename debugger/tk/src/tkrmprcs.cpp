// Request builders and reply decoders of the toolkit, with the exchange
// and the filing of change packets that all of them share.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"
#include "orxdunf1.h"

#include <langinfo.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// The reply handed out by the last remote_receive (the transport's buffer).
const uint8_t *last_packet = nullptr;
uint32_t last_length = 0;

} // namespace

void free_texts(char **&texts, uint32_t count) {
  if (texts != nullptr)
    for (uint32_t i = 0; i < count; ++i)
      std::free(texts[i]);
  std::free(texts);
  texts = nullptr;
}

// The reply handed out by the last remote_receive (the transport's buffer).

char *copy_text(std::string_view text) {
  char *copy = static_cast<char *>(std::malloc(text.size() + 1));
  if (copy == nullptr)
    return nullptr;
  if (!text.empty())
    std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

dbp *lookup_dbp(tk_connection *&context) {
  dbp *data = nullptr;
  return dbpcheck(0, &context, &data) == 0 ? data : nullptr;
}

// The reply's standard header steps: changed information, status byte,
// message text and the mapped return code. False (with RC the traced code)
// when the header does not fit the bytes received.
bool standard_reply(tk_connection *context, dbp *data, Wire_Reader &reply, bool keep_changed,
                    uint16_t &mapped, uint16_t &rc, const char *step) {
  if (reply.length() < EPDC_REPLY_BODY || reply.u32(EPDC_REPLY_LENGTH_OFFSET) > reply.length()) {
    rc = tk_trace(context, 21, step);
    return false;
  }
  if (keep_changed) {
    data->changed_info = reply.u32(EPDC_REPLY_CHANGED_INFO_OFFSET);
    data->changed_info_work = data->changed_info;
  }
  data->status_byte = static_cast<uint8_t>(reply.u32(EPDC_REPLY_STATUS_OFFSET));
  const uint32_t message = reply.u32(EPDC_REPLY_MESSAGE_OFFSET);
  if (message != 0) {
    const auto text = reply.text(message);
    if (!text) {
      rc = tk_trace(context, 21, step);
      return false;
    }
    if (const uint16_t r =
            update_msg_with_br(data, text->data(), static_cast<uint16_t>(text->size()))) {
      rc = tk_trace(context, r, step);
      return false;
    }
  }
  mapped = trans_execrc(static_cast<int32_t>(reply.u32(EPDC_REPLY_RETURN_CODE_OFFSET)));
  if (mapped != 0)
    tk_trace(context, mapped, step);
  rc = 0;
  return true;
}

// Copies the bytes the reply-length word gives (never more than received).
uint8_t *copy_reply(Wire_Reader &reply, uint32_t &length) {
  length = reply.u32(EPDC_REPLY_LENGTH_OFFSET);
  if (length > reply.length())
    length = reply.length();
  auto *copy = static_cast<uint8_t *>(std::malloc(length == 0 ? 1 : length));
  if (copy != nullptr && length != 0)
    std::memcpy(copy, last_packet, length);
  return copy;
}

uint16_t hold_reply(tk_connection *context, dbp *data) {
  (void)context;
  Wire_Reader reply(last_packet, last_length);
  uint32_t length = 0;
  uint8_t *copy = copy_reply(reply, length);
  if (copy == nullptr)
    return 1;
  std::free(data->held_reply);
  data->held_reply = copy;
  data->held_length = length;
  return 0;
}

bool get_counted_text(Wire_Reader &reply, uint32_t offset, char **out) {
  *out = nullptr;
  if (offset == 0)
    return true;
  const auto text = reply.text(offset);
  if (!text)
    return false;
  *out = copy_text(*text);
  return *out != nullptr;
}

Wire_Reader last_reply() { return Wire_Reader(last_packet, last_length); }

uint16_t exchange(tk_connection *&context, const Wire_Writer &request, const char *step,
                  dbp *&data) {
  data = nullptr;
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, step);
  data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, step);
  return 0;
}

uint16_t send_no_reply(const void *request, uint32_t length, tk_connection *context) {
  uint32_t scratch = 0;
  tk_dump_packet(EPDC_PACKET_REQUEST, request, length);
  if (context->remote_send(request, length, &scratch, 1, context->transport_handle) != 0)
    return 20;
  return 0;
}

uint16_t take_change_items(tk_connection *context, uint32_t kind, const Change_Item_Fn &item,
                           const char *step, bool keep_rest) {
  uint16_t rc = 0;
  while (tk_change_node *node = context->change_head[kind]) {
    if (rc != 0 && keep_rest)
      break;
    context->change_head[kind] = node->next;
    if (node->next == nullptr)
      context->change_tail[kind] = nullptr;
    if (rc == 0) {
      Wire_Reader packet(node->packet, node->length);
      const uint32_t count = packet.u32(EPDC_CHANGE_COUNT_OFFSET);
      if (!packet.ok() || (count > 1 && !packet.fits(EPDC_CHANGE_BODY, 4 * uint64_t(count))))
        rc = tk_trace(context, 21, step);
      for (uint32_t i = 0; rc == 0 && i < count; ++i) {
        const uint32_t at = count == 1 ? EPDC_CHANGE_BODY : packet.u32(EPDC_CHANGE_BODY + 4 * i);
        if (at < EPDC_CHANGE_BODY || at >= node->length) {
          rc = tk_trace(context, 21, step);
          break;
        }
        rc = item(packet, at);
        if (rc == 0 && !packet.ok())
          rc = 21;
        if (rc != 0)
          rc = tk_trace(context, rc, step);
      }
    }
    std::free(node->packet);
    std::free(node);
  }
  return rc;
}

namespace {

// Reads COUNT counted texts that follow each other from OFFSET into a new
// array.
bool read_text_run(Wire_Reader &reply, uint32_t offset, uint32_t count, char **&out, uint32_t extra,
                   uint32_t first) {
  if (count != 0 && (offset == 0 || !reply.fits(offset, uint64_t(count) * 2)))
    return reply.fail(), false;
  out = static_cast<char **>(std::calloc(uint64_t(count) + extra, sizeof(char *)));
  if (out == nullptr)
    return false;
  uint64_t at = offset;
  for (uint32_t i = 0; i < count; ++i) {
    if (at > 0xFFFFFFFFu)
      return reply.fail(), false;
    const auto text = reply.text(static_cast<uint32_t>(at));
    if (!text)
      return false;
    out[first + i] = copy_text(*text);
    if (out[first + i] == nullptr)
      return false;
    at += 2 + text->size();
  }
  return true;
}

uint16_t remote_version(tk_connection *context) {
  Wire_Writer request(EPDC_VERSION, EPDC_VERSION_REQUEST_LENGTH);
  request.put_u32(8, EPDC_LEVEL);
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, "remote_version 1");
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "remote_version 2");
  Wire_Reader reply(last_packet, last_length);
  if (reply.length() < EPDC_VERSION_REPLY_LENGTH)
    return tk_trace(context, 21, "remote_version 3");
  const uint32_t code = reply.u32(0);
  if (code != EPDC_VERSION)
    return tk_trace(context, static_cast<uint16_t>(code), "remote_version 4");
  const uint32_t refused = reply.u32(8);
  const uint32_t level = reply.u32(12);
  data->engine_level = level;
  if (level == EPDC_LEVEL)
    return 0;
  if (level < EPDC_LEVEL)
    return 243;
  if (refused != 1)
    return 0;
  if (const uint32_t message = reply.u32(16)) {
    const auto text = reply.text(message);
    if (!text)
      return tk_trace(context, 21, "remote_version 5");
    if (const uint16_t rc =
            update_msg_with_br(data, text->data(), static_cast<uint16_t>(text->size())))
      return tk_trace(context, rc, "remote_version 6");
  }
  return 244;
}

uint32_t text_room(std::string_view text) { return static_cast<uint32_t>(text.size()) + 2; }

uint16_t remote_initialize(tk_connection *context, const tk_initialize_block *block) {
  const std::string_view code_set = tk_code_set_name(nl_langinfo(CODESET));
  const std::string_view first = block->first_text;
  const std::string_view second = block->second_text;
  const std::string_view prefix = getFilenamePrefix(0);
  const char *search_env = get_prefixed_env("REMOTE_SEARCH_PATH");
  const std::string_view search = search_env != nullptr ? search_env : "";
  uint32_t total = 35 + text_room(code_set) + text_room(second) + text_room(prefix);
  if (!first.empty())
    total += text_room(first);
  if (!search.empty())
    total += text_room(search);
  Wire_Writer request(EPDC_INITIALIZE, total);
  request.put_u8(8, 128);
  request.put_u16(12, 6);
  request.put_u8(14, static_cast<uint8_t>(block->word));
  uint32_t position = 35;
  request.put_u32(15, request.put_counted_text(position, code_set));
  request.put_u32(19, request.put_counted_text(position, second));
  request.put_u32(23, request.put_counted_text(position, prefix));
  request.put_u32(27, request.put_counted_text(position, first));
  request.put_u32(31, request.put_counted_text(position, search));
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, "remote_initialize 1");
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "remote_initialize 2");
  Wire_Reader reply(last_packet, last_length);
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_initialize 3"))
    return rc;
  uint32_t length = 0;
  uint8_t *copy = copy_reply(reply, length);
  if (copy == nullptr)
    return 1;
  std::free(context->saved_init_reply);
  context->saved_init_reply = copy;
  context->saved_init_length = length;
  if (data->changed_info != 0)
    if (const uint16_t r = process_changed_info_bits(context))
      return tk_trace(context, r, "remote_initialize 4");
  if ((data->changed_info & EPDC_CHANGED_CAPABILITIES) == 0)
    return mapped != 0 ? tk_trace(context, mapped, "remote_initialize 5") : 0;
  load_fct(context);
  std::memcpy(context->initial_fct, context->fct, sizeof context->fct);
  if (const uint16_t r = remote_de_initialization(context, data))
    return tk_trace(context, r, "remote_initialize 6");
  return mapped;
}

uint16_t remote_exception_status(tk_connection *context, const tk_exception_block *block) {
  const uint32_t count = block->count;
  if (count > (0xFFFFFFFFu - 16) / 4)
    return tk_trace(context, 300, "remote_exception_status 1");
  Wire_Writer request(EPDC_EXCEPTION_STATUS, 16 + 4 * count);
  request.put_u32(8, count);
  for (uint32_t i = 0; i < count; ++i)
    request.put_u32(12 + 4 * i, block->actions[i]);
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, "remote_exception_status 2");
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "remote_exception_status 3");
  Wire_Reader reply(last_packet, last_length);
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, false, mapped, rc, "remote_exception_status 4"))
    return rc;
  if (mapped != 0)
    return mapped;
  // Only the exceptions the engine described can change.
  for (uint32_t i = 0; i < count && i < data->exception_count; ++i)
    data->exceptions[i].action = block->actions[i];
  return 0;
}

uint16_t remote_jobs_list_get(tk_connection *context, const char *filter) {
  const std::string_view text = filter != nullptr ? filter : "";
  Wire_Writer request(EPDC_JOBS_LIST_GET, text.empty() ? 12 : 14 + uint32_t(text.size()));
  uint32_t position = 12;
  request.put_u32(8, request.put_counted_text(position, text));
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, "remote_jobs_list_get 1");
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "remote_jobs_list_get 2");
  Wire_Reader reply(last_packet, last_length);
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, false, mapped, rc, "remote_jobs_list_get 3"))
    return rc;
  if (hold_reply(context, data) != 0)
    return 1;
  return mapped;
}

} // namespace

const uint8_t *tk_last_packet(uint32_t *length) {
  *length = last_length;
  return last_packet;
}

const char *tk_code_set_name(const char *current) {
  if (current == nullptr)
    return "";
  if (strcasecmp(current, "orx-850") == 0 || strcasecmp(current, "orx-437") == 0)
    return "orx-1252";
  return current;
}

uint16_t send_and_receive(const void *request, uint32_t length, tk_connection *context) {
  uint32_t scratch = 0;
  tk_dump_packet(EPDC_PACKET_REQUEST, request, length);
  if (context->remote_send(request, length, &scratch, 1, context->transport_handle) != 0)
    return 20;
  void *packet = nullptr;
  uint32_t received = 0;
  if (context->remote_receive(&packet, &scratch, &received, 1, context->transport_handle, 0) != 0 ||
      packet == nullptr) {
    last_packet = nullptr;
    last_length = 0;
    return 21;
  }
  last_packet = static_cast<const uint8_t *>(packet);
  last_length = received;
  tk_dump_packet(EPDC_PACKET_REPLY, last_packet, last_length);
  return 0;
}

uint16_t remote_close(tk_connection *context) {
  Wire_Writer request(EPDC_CLOSE, 8);
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, "remote_close 1");
  if (const int32_t rc = context->remote_disconnect())
    return tk_trace(context, static_cast<uint16_t>(rc), "remote_close 2");
  return 0;
}

uint16_t handle_standard_reply(tk_connection *context) {
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "handle_standard_reply 1");
  Wire_Reader reply(last_packet, last_length);
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "handle_standard_reply 2"))
    return rc;
  if (data->changed_info != 0)
    if (const uint16_t r = process_changed_info_bits(context))
      return tk_trace(context, r, "handle_standard_reply 3");
  return mapped;
}

uint16_t update_msg_with_br(dbp *data, const char *text, uint16_t length) {
  if (data->message_text != nullptr || text == nullptr || length == 0)
    return 0;
  data->message_text = copy_text(std::string_view(text, length));
  return data->message_text == nullptr ? 1 : 0;
}

uint16_t process_changed_info_bits(tk_connection *context) {
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "process_changed_info_bits 1");
  const uint32_t changed = data->changed_info;
  for (int bit = 31; bit >= 0; --bit) {
    if ((changed & (1u << bit)) == 0)
      continue;
    void *packet = nullptr;
    uint32_t scratch = 0;
    uint32_t length = 0;
    if (context->remote_receive(&packet, &scratch, &length, 1, context->transport_handle, 0) != 0 ||
        packet == nullptr)
      return tk_trace(context, 21, "process_changed_info_bits 2");
    if (const uint16_t rc =
            process_change_packet(context, static_cast<const uint8_t *>(packet), length))
      return rc;
  }
  return 0;
}

uint16_t process_change_packet(tk_connection *context, const uint8_t *packet, uint32_t length) {
  uint64_t running = 0;
  for (;;) {
    tk_dump_packet(EPDC_PACKET_CHANGE, packet, length);
    Wire_Reader reader(packet, length);
    const uint32_t size = reader.u32(EPDC_CHANGE_LENGTH_OFFSET);
    const uint32_t kind = reader.u32(EPDC_CHANGE_KIND_OFFSET);
    const uint32_t total = reader.u32(EPDC_CHANGE_TOTAL_OFFSET);
    const uint32_t count = reader.u32(EPDC_CHANGE_COUNT_OFFSET);
    const bool header_ok =
        reader.ok() && size >= EPDC_CHANGE_BODY && size <= length && kind < TK_LIST_KINDS &&
        (count <= 1 || uint64_t(EPDC_CHANGE_BODY) + 4 * uint64_t(count) <= size) &&
        (kind != TK_CAPABILITY_KIND || size >= EPDC_CHANGE_BODY + 40);
    running += count;
    // A continuation that adds nothing would never reach the total.
    if (!header_ok || (count == 0 && running < total))
      return tk_trace(context, 21, "process_change_packet 1");
    auto *node = static_cast<tk_change_node *>(std::calloc(1, sizeof(tk_change_node)));
    uint8_t *copy = static_cast<uint8_t *>(std::malloc(size));
    if (node == nullptr || copy == nullptr) {
      std::free(node);
      std::free(copy);
      return tk_trace(context, 1, "process_change_packet 2");
    }
    std::memcpy(copy, packet, size);
    node->packet = copy;
    node->length = size;
    if (context->change_tail[kind] != nullptr)
      context->change_tail[kind]->next = node;
    else
      context->change_head[kind] = node;
    context->change_tail[kind] = node;
    if (running >= total)
      return 0;
    void *next = nullptr;
    uint32_t scratch = 0;
    length = 0;
    if (context->remote_receive(&next, &scratch, &length, 1, context->transport_handle, 0) != 0 ||
        next == nullptr)
      return tk_trace(context, 21, "process_change_packet 3");
    packet = static_cast<const uint8_t *>(next);
  }
}

uint16_t remote_de_initialization(tk_connection *context, dbp *data) {
  if (context->saved_init_reply == nullptr)
    return tk_trace(context, 300, "remote_de_initialization 1");
  exception_free(data);
  filepath_free(data);
  environment_free(data);
  language_free(data);
  reps_free(data);
  vtab_free(data->views);
  data->views = nullptr;
  std::free(data->help_file);
  std::free(data->tutorial_file);
  data->help_file = data->tutorial_file = nullptr;

  Wire_Reader reply(context->saved_init_reply, context->saved_init_length);
  const auto wire_failure = [&](const char *step) { return tk_trace(context, 21, step); };
  data->engine_id = reply.u16(28);
  data->engine_platform = reply.u16(30);
  const uint16_t view_count = reply.u16(52);
  const uint32_t settings = reply.u32(32);
  const uint8_t modes[3] = {static_cast<uint8_t>(reply.u32(36)),
                            static_cast<uint8_t>(reply.u32(40)),
                            static_cast<uint8_t>(reply.u32(44))};
  const uint8_t detach = static_cast<uint8_t>(reply.u32(48));
  if (!reply.ok() || reply.length() < 104)
    return wire_failure("remote_de_initialization 2");
  data->view_count = view_count;
  data->default_settings = settings;
  data->heap_check = (settings & 0x80000000u) == 0;
  data->busy_box = (settings & 0x40000000u) == 0;
  data->auto_entry_bkpt = (settings & 0x20000000u) == 0;
  data->run_minimized = (settings & 0x10000000u) == 0;
  data->deferred_bkpt = (settings & 0x08000000u) == 0;
  std::memcpy(data->mode_current, modes, 3);
  std::memcpy(data->mode_default, modes, 3);
  data->detach_default = detach;

  // View kinds.
  data->views = vtab_create(view_count);
  if (data->views == nullptr)
    return tk_trace(context, 1, "remote_de_initialization 3");
  const uint32_t view_table = reply.u32(72);
  if (view_count != 0 && !reply.fits(view_table, uint64_t(view_count) * 10))
    return wire_failure("remote_de_initialization 3");
  for (uint32_t i = 0; i < view_count; ++i) {
    const uint32_t at = view_table + 10 * i;
    const uint8_t view_class = static_cast<uint8_t>(reply.u16(at + 2));
    const auto name = reply.text(reply.u32(at + 4));
    const uint8_t attrs = reply.u8(at + 8);
    if (!name)
      return wire_failure("remote_de_initialization 3");
    const std::string name_text(*name);
    if (const uint16_t rc = vtab_add(data->views, name_text.c_str(), view_class, attrs))
      return tk_trace(context, rc, "remote_de_initialization 3");
  }

  // Representation names: entry 0 stays empty.
  const uint16_t rep_count = reply.u16(54);
  if (!read_text_run(reply, reply.u32(76), rep_count, data->rep_names, 1, 1)) {
    data->rep_count = data->rep_names != nullptr ? rep_count : 0;
    return reply.ok() ? tk_trace(context, 1, "remote_de_initialization 4")
                      : wire_failure("remote_de_initialization 4");
  }
  data->rep_count = rep_count;

  // Languages.
  const uint32_t language_count = reply.u32(56);
  const uint32_t language_table = reply.u32(80);
  if (language_count != 0 && !reply.fits(language_table, uint64_t(language_count) * 8))
    return wire_failure("remote_de_initialization 5");
  data->languages = static_cast<tk_language_record *>(
      std::calloc(language_count + 1, sizeof(tk_language_record)));
  if (data->languages == nullptr)
    return tk_trace(context, 1, "remote_de_initialization 5");
  for (uint32_t i = 0; i < language_count; ++i) {
    const uint32_t id = reply.u32(language_table + 8 * i);
    const auto name = reply.text(reply.u32(language_table + 8 * i + 4));
    if (!name)
      return wire_failure("remote_de_initialization 5");
    const std::string name_text(*name);
    if (const uint16_t rc = append_language_entry(data, id, name_text.c_str()))
      return tk_trace(context, rc, "remote_de_initialization 5");
    data->languages[i].id = id;
    data->languages[i].name = copy_text(*name);
    if (data->languages[i].name == nullptr)
      return tk_trace(context, 1, "remote_de_initialization 5");
    data->language_count = i + 1;
  }

  // Exceptions.
  const uint32_t exception_count = reply.u32(60);
  const uint32_t exception_table = reply.u32(84);
  if (exception_count != 0 && !reply.fits(exception_table, uint64_t(exception_count) * 8))
    return wire_failure("remote_de_initialization 6");
  data->exception_defaults =
      static_cast<uint32_t *>(std::calloc(exception_count + 1, sizeof(uint32_t)));
  data->exceptions = static_cast<tk_exception_record *>(
      std::calloc(exception_count + 1, sizeof(tk_exception_record)));
  if (data->exception_defaults == nullptr || data->exceptions == nullptr)
    return tk_trace(context, 1, "remote_de_initialization 6");
  for (uint32_t i = 0; i < exception_count; ++i) {
    const uint32_t action = reply.u32(exception_table + 8 * i);
    const auto name = reply.text(reply.u32(exception_table + 8 * i + 4));
    if (!name)
      return wire_failure("remote_de_initialization 6");
    data->exception_defaults[i] = action;
    data->exceptions[i].action = action;
    data->exceptions[i].name = copy_text(*name);
    if (data->exceptions[i].name == nullptr)
      return tk_trace(context, 1, "remote_de_initialization 6");
    data->exception_count = i + 1;
  }

  // Environment defaults, twice.
  const uint32_t env_count = reply.u32(64);
  const uint32_t env_offset = reply.u32(88);
  if (!read_text_run(reply, env_offset, env_count, data->env_defaults, 1, 0) ||
      !read_text_run(reply, env_offset, env_count, data->env_currents, 1, 0)) {
    data->env_count = env_count; // arrays are zero-filled: the texts not read are null
    data->env_current_count = env_count;
    return reply.ok() ? tk_trace(context, 1, "remote_de_initialization 7")
                      : wire_failure("remote_de_initialization 7");
  }
  data->env_count = env_count;
  data->env_current_count = env_count;
  data->env_details_held = 0;

  // Search-path defaults, twice.
  const uint32_t path_count = reply.u32(68);
  const uint32_t path_offset = reply.u32(92);
  if (!read_text_run(reply, path_offset, path_count, data->path_defaults, 1, 0) ||
      !read_text_run(reply, path_offset, path_count, data->path_currents, 1, 0)) {
    data->path_count = path_count;
    data->path_current_count = path_count;
    return reply.ok() ? tk_trace(context, 1, "remote_de_initialization 8")
                      : wire_failure("remote_de_initialization 8");
  }
  data->path_count = path_count;
  data->path_current_count = path_count;

  // Help and tutorial files.
  const auto help = reply.text(reply.u32(96));
  const auto tutorial = reply.text(reply.u32(100));
  if (!help || !tutorial)
    return wire_failure("remote_de_initialization 9");
  if (!help->empty() && (data->help_file = copy_text(*help)) == nullptr)
    return tk_trace(context, 1, "remote_de_initialization 9");
  if (!tutorial->empty() && (data->tutorial_file = copy_text(*tutorial)) == nullptr)
    return tk_trace(context, 1, "remote_de_initialization 9");

  std::memcpy(context->fct, context->initial_fct, sizeof context->fct);

  if (const tk_saved_settings *saved = context->saved_settings) {
    data->heap_check = saved->heap_check;
    data->auto_entry_bkpt = saved->auto_entry_bkpt;
    data->deferred_bkpt = saved->deferred_bkpt;
    std::memcpy(data->mode_current, saved->mode_current, 3);
    for (uint32_t i = 0; i < saved->exception_count && i < data->exception_count; ++i)
      data->exceptions[i].action = saved->exception_actions[i];
  }
  return 0;
}

uint16_t remote_jobs_list_sync(tk_connection *context, dbp *data) {
  if (data->held_reply == nullptr)
    return tk_trace(context, 300, "remote_jobs_list_sync 1");
  jobs_free(data);
  Wire_Reader reply(data->held_reply, data->held_length);
  const uint32_t count = reply.u32(24);
  const uint32_t offset = reply.u32(28);
  uint16_t rc = 0;
  if (!reply.ok())
    rc = tk_trace(context, 21, "remote_jobs_list_sync 2");
  else if (!read_text_run(reply, offset, count, data->jobs, 1, 0))
    rc = tk_trace(context, reply.ok() ? 1 : 21, "remote_jobs_list_sync 3");
  else
    data->job_count = count;
  if (rc != 0 && data->jobs != nullptr) {
    uint32_t kept = 0;
    while (kept < count && data->jobs[kept] != nullptr)
      ++kept;
    data->job_count = kept;
  }
  std::free(data->held_reply);
  data->held_reply = nullptr;
  data->held_length = 0;
  return rc;
}

void exception_free(dbp *data) {
  if (data->exceptions != nullptr)
    for (uint32_t i = 0; i < data->exception_count; ++i)
      std::free(data->exceptions[i].name);
  std::free(data->exceptions);
  std::free(data->exception_defaults);
  data->exceptions = nullptr;
  data->exception_defaults = nullptr;
  data->exception_count = 0;
}

void filepath_current_free(dbp *data) {
  free_texts(data->path_currents, data->path_current_count);
  data->path_current_count = 0;
}

void filepath_free(dbp *data) {
  free_texts(data->path_defaults, data->path_count);
  filepath_current_free(data);
  data->path_count = 0;
}

void jobs_free(dbp *data) {
  free_texts(data->jobs, data->job_count);
  data->job_count = 0;
}

namespace {
uint16_t run_builder(tk_connection *context, uint32_t command, void *block);
} // namespace

uint16_t dbproc(uint32_t message, uint32_t command, tk_connection *context, void *block,
                uint16_t token) {
  if (message != tk_debug_msgnum())
    return tk_trace(context, 99, "dbproc 1");
  dbp *data = nullptr;
  if (const uint16_t rc = dbpcheck(0, &context, &data))
    return tk_trace(context, rc, "dbproc 2");
  std::free(data->message_text);
  data->message_text = nullptr;
  data->request_token = token;
  uint16_t rc;
  try {
    rc = run_builder(context, command, block);
  } catch (const std::bad_alloc &) {
    rc = 1; // a request that cannot be allocated
  }
  if (rc != 0)
    tk_trace(context, rc, "dbproc 3");
  return rc;
}

namespace {

uint16_t run_builder(tk_connection *context, uint32_t command, void *block) {
  uint16_t rc;
  switch (command) {
  case TKC_EXCEPTION_STATUS:
    rc = remote_exception_status(context, static_cast<tk_exception_block *>(block));
    break;
  case TKC_VERSION:
    rc = remote_version(context);
    break;
  case TKC_INITIALIZE:
    rc = remote_initialize(context, static_cast<tk_initialize_block *>(block));
    break;
  case TKC_JOBS_LIST_GET:
    rc = remote_jobs_list_get(context, static_cast<const char *>(block));
    break;
  case TKC_TERMINATE:
    rc = remote_terminate(context);
    break;
  case TKC_CXTENTRYS:
    rc = remote_cxtentrys(context, static_cast<tk_entry_block *>(block));
    break;
  case TKC_CONTEXT_CONVERT:
    rc = remote_context_convert(context, static_cast<tk_entry_block *>(block));
    break;
  case TKC_EVALEXPR:
    rc = remote_evalexpr(context, static_cast<tk_evalexpr_block *>(block));
    break;
  case TKC_PFGET:
    rc = do_pfget(context, static_cast<tk_pfget_block *>(block));
    break;
  case TKC_GET_CNTXT_FROM_ADDR:
    rc = remote_get_cntxt_from_addr(context, static_cast<tk_entry_block *>(block));
    break;
  case TKC_GETENTRYS:
    rc = remote_getentrys(context, static_cast<tk_entry_block *>(block));
    break;
  case TKC_GETLINE_NO:
    rc = remote_getline_no(context, static_cast<uint32_t *>(block));
    break;
  case TKC_MODULE_ADD:
    rc = remote_module_add(context, static_cast<tk_text_block *>(block));
    break;
  case TKC_MODULE_REMOVE:
    rc = remote_module_remove(context, static_cast<uint32_t *>(block));
    break;
  case TKC_PART_OPEN:
    rc = remote_part_open(context, static_cast<tk_text_block *>(block));
    break;
  case TKC_VJDEBUGGING_SETMODE:
    rc = remote_vjdebugging_setmode(context, static_cast<uint8_t *>(block));
    break;
  case TKC_PREPARE_CHILD:
    rc = do_prepare_child(context, static_cast<const char *>(block));
    break;
  case TKC_PREPARE_PGM:
    rc = do_prepare_pgm(context, static_cast<tk_prepare_block *>(block));
    break;
  case TKC_SEARCH:
    rc = do_search(context, static_cast<tk_search_block *>(block));
    break;
  case TKC_SETPTAB:
    rc = remote_setptab(context, static_cast<tk_setptab_block *>(block));
    break;
  case TKC_STARTPGM:
    rc = remote_startpgm(context);
    break;
  case TKC_STEP:
    rc = remote_step(context, static_cast<tk_step_block *>(block));
    break;
  case TKC_VALIDITY:
    rc = remote_validity(context, static_cast<tk_validity_block *>(block));
    break;
  case TKC_VALIDITY_FE:
    rc = remote_validity_fe(context, static_cast<tk_validity_block *>(block));
    break;
  case TKC_MONCLOSE:
    rc = remote_mon_simple(context, EPDC_MONCLOSE, static_cast<tk_mon_block *>(block));
    break;
  case TKC_MON_ENABLE: {
    const auto *mon = static_cast<const tk_mon_block *>(block);
    rc = remote_mon_simple(context, mon->first == 0 ? EPDC_MONENABLE : EPDC_MONDISABLE, mon);
    break;
  }
  case TKC_MONDEREF:
    rc = remote_mon_simple(context, EPDC_MONDEREF, static_cast<tk_mon_block *>(block));
    break;
  case TKC_GETSUBTREE:
    rc = remote_mon_simple(context, EPDC_GETSUBTREE, static_cast<tk_mon_block *>(block));
    break;
  case TKC_DELSUBTREE:
    rc = remote_mon_simple(context, EPDC_DELSUBTREE, static_cast<tk_mon_block *>(block));
    break;
  case TKC_MONSREPTYPE:
    rc = remote_mon_simple(context, EPDC_MONSREPTYPE, static_cast<tk_mon_block *>(block));
    break;
  case TKC_MONSVALUE:
    rc = remote_monsvalue(context, static_cast<tk_mon_block *>(block));
    break;
  case TKC_MONOPENLV:
    rc = remote_mon_local(context, EPDC_MONOPENLV, static_cast<tk_mon_local_block *>(block));
    break;
  case TKC_MONCLOSELV:
    rc = remote_mon_local(context, EPDC_MONCLOSELV, static_cast<tk_mon_local_block *>(block));
    break;
  case TKC_ENVIRONMENT_SET:
    rc = remote_environment_set(context, static_cast<tk_text_list_block *>(block));
    break;
  case TKC_FILEPATH_SET:
    rc = remote_filepath_set(context, static_cast<tk_text_list_block *>(block));
    break;
  case TKC_ENVIRONMENT_DETAILS_GET:
    rc = remote_environment_details_get(context);
    break;
  case TKC_GET_TYPES:
    rc = remote_get_types(context, *static_cast<uint32_t *>(block));
    break;
  case TKC_SET_TYPES:
    rc = remote_set_types(context, static_cast<tk_set_types_block *>(block));
    break;
  case TKC_GETCLASSES:
    rc = remote_getclasses(context, *static_cast<uint16_t *>(block));
    break;
  case TKC_GETCLASS_DETAILS:
    rc = remote_getclass_details(context, *static_cast<uint32_t *>(block));
    break;
  case TKC_FREECLASS_DETAILS:
    rc = remote_freeclass_details(context, *static_cast<uint32_t *>(block));
    break;
  case TKC_BKPT_CLEAR:
    rc = remote_bkpt_clear(context, *static_cast<uint32_t *>(block));
    break;
  case TKC_BKPT_CLEAR_ALL:
    rc = remote_bkpt_clear(context, 0);
    break;
  case TKC_BKPT_SET:
    rc = remote_bkpt_set(context, static_cast<tk_bkpt_set_block *>(block));
    break;
  case TKC_BKPT_SET_ENABLE: {
    const auto *enable = static_cast<const tk_bkpt_enable_block *>(block);
    rc = remote_bkpt_set_enable(context, enable->id, enable->flag);
    break;
  }
  case TKC_BKPT_AUTOSET_ENTRY:
    rc = remote_bkpt_autoset_entry(context, static_cast<tk_bkpt_setting_block *>(block));
    break;
  case TKC_BKPT_DATE:
    rc = remote_bkpt_date(context, static_cast<tk_bkpt_setting_block *>(block));
    break;
  case TKC_STACK_OPEN:
  case TKC_STACK_CLOSE:
  case TKC_STACK_SETENABLEMENT:
  case TKC_STACK_BUILDVIEW:
  case TKC_STACK_OPENSTORAGE:
  case TKC_STACK_SETBREAKPOINT:
  case TKC_STACK_DETAILS_GET:
    rc = remote_stack_request(context, command, static_cast<tk_thread_block *>(block));
    break;
  case TKC_REGISTERS_OPEN:
  case TKC_REGISTERS_CLOSE:
  case TKC_REGISTERS_OPEN2:
  case TKC_REGISTERS_CLOSE2:
  case TKC_REGISTERS_SETENABLEMENT:
  case TKC_REGISTERS_DETAILS_GET:
    rc = remote_registers_request(context, command, static_cast<tk_thread_block *>(block));
    break;
  case TKC_REGISTERS_SETVALUE:
    rc = remote_registers_setvalue(context, static_cast<tk_register_value_block *>(block));
    break;
  case TKC_STORAGE_CLOSE:
  case TKC_STORAGE_ADDRSTYLE:
  case TKC_STORAGE_ENABLE:
  case TKC_STORAGE_OPEN:
  case TKC_STORAGE_REQUEST:
  case TKC_STORAGE_OPEN2:
  case TKC_STORAGE_SETENABLEMENT:
  case TKC_STORAGE_SETRANGE:
  case TKC_STORAGE_SETSTYLE2:
  case TKC_STORAGE_UPDATE:
  case TKC_STORAGE_SETSTYLE:
  case TKC_STORAGE_USAGE_CHECK:
    rc = remote_storage_request(context, command, static_cast<tk_storage_block *>(block));
    break;
  case TKC_FREEZE_THAW:
  case TKC_GET_STATUS_INFO:
  case TKC_PROCESS_ACTIVELIST_GET:
  case TKC_PROCESS_ATTACH:
  case TKC_PROCESS_ATTACH2:
  case TKC_PROCESS_DETACH:
  case TKC_PROCESS_DETAILS_GET:
  case TKC_PROCESS_LIST_GET:
  case TKC_THREAD_INFO_GET:
    rc = remote_process_request(context, command, block);
    break;
  case TKC_COMMAND_EXECUTE:
  case TKC_COMMAND_LOG_CLOSE:
  case TKC_COMMAND_LOG_GETTEXT:
  case TKC_COMMAND_LOG_OPEN:
  case TKC_COMMAND_LOG_SEARCH:
  case TKC_PASSTHRU_CLOSE:
  case TKC_PASSTHRU_DETAILS_GET:
  case TKC_PASSTHRU_OPEN:
  case TKC_PASSTHRU_SENDCOMMAND:
  case TKC_PASSTHRU_SETENABLEMENT:
    rc = remote_command_log_request(context, command, static_cast<tk_log_block *>(block));
    break;
  default:
    rc = 99;
    break;
  }
  return rc;
}

} // namespace

extern "C" {

uint16_t dbs_jobs_list_sync(int16_t handle, uint32_t *count, char ***names) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (const uint16_t rc = remote_jobs_list_sync(context, data))
    return rc;
  *count = data->job_count;
  *names = data->jobs;
  return 0;
}

uint16_t dbs_restore_de_initialization(int16_t handle) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (const uint16_t rc = remote_de_initialization(context, data))
    return tk_trace(context, rc, "dbs_restore_de_initialization 1");
  return 0;
}

uint16_t dbs_get_status(int16_t handle, uint16_t token, uint16_t *flag, uint32_t *changed_info) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (token != data->request_token)
    return tk_trace(context, 201, "dbs_get_status 1");
  *flag = data->message_text != nullptr ? 1 : 0;
  *changed_info = data->changed_info;
  return 0;
}

uint16_t dbs_get_msg(int16_t handle, uint16_t token, uint16_t kind, const char **text) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (token != data->request_token)
    return tk_trace(context, 201, "dbs_get_msg 1");
  if (kind != 1)
    return tk_trace(context, 99, "dbs_get_msg 2");
  *text = data->message_text;
  return 0;
}
}
