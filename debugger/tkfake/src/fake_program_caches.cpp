// The fake toolkit's module, part, view, source-file, execution and entry
// functions: one line each over the helpers below.
#include "fake_state.hpp"

#include <orxdftk1.h>

using namespace tkfake::detail;

namespace {

std::string h(int16_t handle) { return "handle=" + number(handle); }
} // namespace

extern "C" {

uint16_t dba_module_add(int16_t handle, uint16_t token, const char *name, uint8_t flag) {
  return request("dba_module_add",
                 h(handle) + ", name=" + text(name) + n("flag", flag) + ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dba_module_remove(int16_t handle, uint16_t token, uint32_t module_id) {
  return request("dba_module_remove",
                 h(handle) + n("module_id", module_id) + ", token=" + number(token), Channel::debug,
                 token);
}
uint16_t dba_part_open(int16_t handle, uint16_t token, uint32_t flags, const char *name) {
  return request("dba_part_open",
                 h(handle) + n("flags", flags) + ", name=" + text(name) +
                     ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dbs_mod_get_next_module(int16_t handle, uint32_t module_id, uint32_t *next,
                                 uint32_t *bit08) {
  return numbers("dbs_mod_get_next_module", h(handle) + n("module_id", module_id), next, bit08);
}
uint16_t dbs_mod_get_next_changed(int16_t handle, uint32_t module_id, uint32_t *next,
                                  uint8_t *flags, uint32_t *bit08) {
  return numbers("dbs_mod_get_next_changed", h(handle) + n("module_id", module_id), next, flags,
                 bit08);
}
uint16_t dbs_mod_get_module_designation(int16_t handle, uint32_t module_id, const char **name) {
  if (name != nullptr)
    *name = "";
  return action("dbs_mod_get_module_designation", h(handle) + n("module_id", module_id));
}
uint16_t dbs_mod_get_module_location(int16_t handle, uint32_t module_id, const char **location) {
  if (location != nullptr)
    *location = "";
  return action("dbs_mod_get_module_location", h(handle) + n("module_id", module_id));
}
uint16_t dbs_mod_get_module_from_designation(int16_t handle, const char *name,
                                             uint32_t *module_id) {
  return numbers("dbs_mod_get_module_from_designation", h(handle) + ", name=" + text(name),
                 module_id);
}
uint16_t dbs_mod_get_partids(int16_t handle, uint32_t module_id, const uint16_t **part_ids) {
  if (part_ids != nullptr)
    *part_ids = nullptr;
  return action("dbs_mod_get_partids", h(handle) + n("module_id", module_id));
}
uint16_t dbs_mod_get_no_partids(int16_t handle, uint32_t module_id, uint16_t *count) {
  return numbers("dbs_mod_get_no_partids", h(handle) + n("module_id", module_id), count);
}
uint16_t dbs_mod_part_id_from_name(int16_t handle, uint32_t module_id, const char *name,
                                   uint16_t *part_id) {
  return numbers("dbs_mod_part_id_from_name",
                 h(handle) + n("module_id", module_id) + ", name=" + text(name), part_id);
}
uint16_t dbs_mod_get_part_module(int16_t handle, uint16_t part_id, uint32_t *module_id) {
  return numbers("dbs_mod_get_part_module", h(handle) + n("part_id", part_id), module_id);
}
uint16_t dbs_part_query_debug(int16_t handle, uint16_t part_id, uint32_t *debug_info) {
  return numbers("dbs_part_query_debug", h(handle) + n("part_id", part_id), debug_info);
}
uint16_t dbs_part_language_from_id(int16_t handle, uint16_t part_id, uint32_t *language) {
  return numbers("dbs_part_language_from_id", h(handle) + n("part_id", part_id), language);
}
uint16_t dbs_part_name_from_id(int16_t handle, uint16_t part_id, char **name) {
  if (name != nullptr)
    *name = nullptr;
  return action("dbs_part_name_from_id", h(handle) + n("part_id", part_id));
}
uint16_t dbs_part_pathname_from_id(int16_t handle, uint16_t part_id, char **name) {
  if (name != nullptr)
    *name = nullptr;
  return action("dbs_part_pathname_from_id", h(handle) + n("part_id", part_id));
}
uint16_t dbs_part_filename_from_id(int16_t handle, uint16_t part_id, const char **name) {
  if (name != nullptr)
    *name = "";
  return action("dbs_part_filename_from_id", h(handle) + n("part_id", part_id));
}
uint16_t dbs_part_get_next_part(int16_t handle, uint16_t part_id, uint16_t *next,
                                uint32_t *debug_info) {
  return numbers("dbs_part_get_next_part", h(handle) + n("part_id", part_id), next, debug_info);
}
uint16_t dbs_part_get_next_changed(int16_t handle, uint16_t part_id, uint16_t *next, uint8_t *flags,
                                   uint32_t *debug_info) {
  return numbers("dbs_part_get_next_changed", h(handle) + n("part_id", part_id), next, flags,
                 debug_info);
}
uint16_t dbs_part_id_from_name(int16_t handle, const char *name, uint16_t *part_id) {
  return numbers("dbs_part_id_from_name", h(handle) + ", name=" + text(name), part_id);
}
uint16_t dbs_part_num_id_from_partname(int16_t handle, const char *name, uint32_t module_id,
                                       uint16_t *count) {
  return numbers("dbs_part_num_id_from_partname",
                 h(handle) + ", name=" + text(name) + n("module_id", module_id), count);
}
uint16_t dbs_part_num_id_from_filename(int16_t handle, const char *name, uint32_t module_id,
                                       uint16_t *count) {
  return numbers("dbs_part_num_id_from_filename",
                 h(handle) + ", name=" + text(name) + n("module_id", module_id), count);
}
uint16_t dbs_part_next_id_from_partname(int16_t handle, const char *name, uint32_t module_id,
                                        uint16_t after, uint16_t *next) {
  return numbers("dbs_part_next_id_from_partname",
                 h(handle) + ", name=" + text(name) + n("module_id", module_id) + n("after", after),
                 next);
}
uint16_t dbs_part_next_id_from_filename(int16_t handle, const char *name, uint32_t module_id,
                                        uint16_t after, uint16_t *next) {
  return numbers("dbs_part_next_id_from_filename",
                 h(handle) + ", name=" + text(name) + n("module_id", module_id) + n("after", after),
                 next);
}
uint16_t dbs_part_open_id_list(int16_t handle, uint16_t *count, const uint16_t **part_ids) {
  if (part_ids != nullptr)
    *part_ids = nullptr;
  return numbers("dbs_part_open_id_list", h(handle), count);
}
uint16_t dbs_view_validity(int16_t handle, uint16_t part_id, uint16_t view, uint8_t *valid) {
  return numbers("dbs_view_validity", h(handle) + n("part_id", part_id) + n("view", view), valid);
}
uint16_t dbs_view_query_src_file_indices(int16_t handle, uint16_t part_id, uint16_t view,
                                         uint16_t *count) {
  return numbers("dbs_view_query_src_file_indices",
                 h(handle) + n("part_id", part_id) + n("view", view), count);
}
uint16_t dbs_view_get_preflen(int16_t handle, uint16_t part_id, uint16_t view, uint8_t *length) {
  return numbers("dbs_view_get_preflen", h(handle) + n("part_id", part_id) + n("view", view),
                 length);
}
uint16_t dbs_get_view_attrs(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                            uint8_t *flags) {
  return numbers("dbs_get_view_attrs",
                 h(handle) + n("part_id", part_id) + n("file", file) + n("view", view), flags);
}
uint16_t dbs_view_verify_attempted(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                                   uint32_t selector, uint8_t *attempted) {
  return numbers("dbs_view_verify_attempted",
                 h(handle) + n("part_id", part_id) + n("file", file) + n("view", view) +
                     n("selector", selector),
                 attempted);
}
uint16_t dbs_view_is_verified(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                              uint8_t *verified) {
  return numbers("dbs_view_is_verified",
                 h(handle) + n("part_id", part_id) + n("file", file) + n("view", view), verified);
}
uint16_t dbs_view_is_localfile(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                               uint8_t *local) {
  return numbers("dbs_view_is_localfile",
                 h(handle) + n("part_id", part_id) + n("file", file) + n("view", view), local);
}
uint16_t dbs_view_change_text_valid(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                                    uint8_t *changeable) {
  return numbers("dbs_view_change_text_valid",
                 h(handle) + n("part_id", part_id) + n("file", file) + n("view", view), changeable);
}
uint16_t dbs_view_get_no_lines(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                               uint32_t *count) {
  return numbers("dbs_view_get_no_lines",
                 h(handle) + n("part_id", part_id) + n("file", file) + n("view", view), count);
}
uint16_t dbs_view_get_lrecl(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                            uint32_t *length) {
  return numbers("dbs_view_get_lrecl",
                 h(handle) + n("part_id", part_id) + n("file", file) + n("view", view), length);
}
uint16_t dbs_view_get_filename(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                               const char **file_name, const char **search_name) {
  if (file_name != nullptr)
    *file_name = "";
  if (search_name != nullptr)
    *search_name = "";
  return action("dbs_view_get_filename",
                h(handle) + n("part_id", part_id) + n("file", file) + n("view", view));
}
uint16_t dbs_view_open_conduit(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                               uint16_t *conduit) {
  return numbers("dbs_view_open_conduit",
                 h(handle) + n("part_id", part_id) + n("file", file) + n("view", view), conduit);
}
uint16_t dbs_view_close_conduit(int16_t handle, uint16_t conduit) {
  return action("dbs_view_close_conduit", h(handle) + n("conduit", conduit));
}
uint16_t dbs_view_get_text_info(int16_t handle, uint16_t conduit, uint32_t *first, uint32_t *last) {
  return numbers("dbs_view_get_text_info", h(handle) + n("conduit", conduit), first, last);
}
uint16_t dbs_view_get_line(int16_t handle, uint16_t conduit, uint32_t line, uint8_t *attribute,
                           const char **text) {
  if (text != nullptr)
    *text = "";
  return numbers("dbs_view_get_line", h(handle) + n("conduit", conduit) + n("line", line),
                 attribute);
}
uint16_t dbs_view_get_changed(int16_t handle, uint16_t conduit) {
  return action("dbs_view_get_changed", h(handle) + n("conduit", conduit));
}
uint16_t dba_view_get_text(int16_t handle, uint16_t token, uint16_t conduit, uint32_t first,
                           uint32_t count) {
  return request("dba_view_get_text",
                 h(handle) + n("conduit", conduit) + n("first", first) + n("count", count) +
                     ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dba_view_search_via_conduit(int16_t handle, uint16_t token, uint16_t conduit,
                                     tk_search_record *record, uint32_t before, uint32_t after) {
  return request("dba_view_search_via_conduit",
                 h(handle) + n("conduit", conduit) + ", record=" + pointer(record) +
                     n("before", before) + n("after", after) + ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dba_view_get_info(int16_t handle, uint16_t token, uint16_t part_id, uint32_t file,
                           uint8_t flag) {
  return request("dba_view_get_info",
                 h(handle) + n("part_id", part_id) + n("file", file) + n("flag", flag) +
                     ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dba_view_set_filename(int16_t handle, uint16_t token, uint16_t part_id, uint32_t file,
                               uint16_t view, const char *name) {
  return request("dba_view_set_filename",
                 h(handle) + n("part_id", part_id) + n("file", file) + n("view", view) +
                     ", name=" + text(name) + ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dba_prepare_program(int16_t handle, uint16_t token, const char *text1, const char *text2,
                             const char *text3, const char *text4, const char *text5,
                             const char *text6, const char *text7, uint32_t word1, uint32_t word2) {
  return request("dba_prepare_program",
                 h(handle) + ", text1=" + text(text1) + ", text2=" + text(text2) + ", text3=" +
                     text(text3) + ", text4=" + text(text4) + ", text5=" + text(text5) +
                     ", text6=" + text(text6) + ", text7=" + text(text7) + n("word1", word1) +
                     n("word2", word2) + ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dba_prepare_child(int16_t handle, uint16_t token, const char *name) {
  return request("dba_prepare_child",
                 h(handle) + ", name=" + text(name) + ", token=" + number(token), Channel::debug,
                 token);
}
uint16_t dba_start_program(int16_t handle, uint16_t token) {
  return request("dba_start_program", h(handle) + ", token=" + number(token), Channel::debug,
                 token);
}
uint16_t dba_step(int16_t handle, uint16_t token, uint32_t thread, uint16_t view, uint8_t kind,
                  uint32_t value) {
  return request("dba_step",
                 h(handle) + n("thread", thread) + n("view", view) + n("kind", kind) +
                     n("value", value) + ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dba_run_to_loc(int16_t handle, uint16_t token, uint32_t thread, uint16_t part_id,
                        uint32_t line, uint16_t view, uint32_t value, uint8_t mode) {
  return request("dba_run_to_loc",
                 h(handle) + n("thread", thread) + n("part_id", part_id) + n("line", line) +
                     n("view", view) + n("value", value) + n("mode", mode) +
                     ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dba_stop(int16_t handle, uint16_t token) {
  return request("dba_stop", h(handle) + ", token=" + number(token), Channel::debug, token);
}
uint16_t dbd_vjdebugging_set_mode(int16_t handle, uint16_t token, uint8_t mode1, uint8_t mode2,
                                  uint8_t mode3) {
  return request("dbd_vjdebugging_set_mode",
                 h(handle) + n("mode1", mode1) + n("mode2", mode2) + n("mode3", mode3) +
                     ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dbx_interrupt_pgm(int16_t handle, uint32_t value) {
  return action("dbx_interrupt_pgm", h(handle) + n("value", value));
}
uint16_t dbs_why(int16_t handle, uint32_t *why_value, uint8_t *why_reason) {
  return numbers("dbs_why", h(handle), why_value, why_reason);
}
uint16_t dbs_get_exception_msg(int16_t handle, const char **text) {
  if (text != nullptr)
    *text = "";
  return action("dbs_get_exception_msg", h(handle));
}
uint16_t dbs_get_program_name(int16_t handle, const char **name) {
  if (name != nullptr)
    *name = "";
  return action("dbs_get_program_name", h(handle));
}
uint16_t dbs_get_machine_name(int16_t handle, const char **name) {
  if (name != nullptr)
    *name = "";
  return action("dbs_get_machine_name", h(handle));
}
uint16_t dbs_get_process_id(int16_t handle, uint32_t *process_id) {
  return numbers("dbs_get_process_id", h(handle), process_id);
}
uint16_t dbs_get_program_timestamp(int16_t handle, uint32_t *words) {
  return numbers("dbs_get_program_timestamp", h(handle), words);
}
uint16_t dbs_get_profileFile_name(int16_t handle, const char **name) {
  if (name != nullptr)
    *name = "";
  return action("dbs_get_profileFile_name", h(handle));
}
uint16_t dbs_vjdebugging_query_status(int16_t handle, uint8_t *status) {
  return numbers("dbs_vjdebugging_query_status", h(handle), status);
}
uint16_t dbs_vjdebugging_query_mode(int16_t handle, uint8_t *mode1, uint8_t *mode2,
                                    uint8_t *mode3) {
  return numbers("dbs_vjdebugging_query_mode", h(handle), mode1, mode2, mode3);
}
uint16_t dbs_vjdebugging_query_defaults(int16_t handle, uint8_t *mode1, uint8_t *mode2,
                                        uint8_t *mode3) {
  return numbers("dbs_vjdebugging_query_defaults", h(handle), mode1, mode2, mode3);
}
uint16_t dba_entry_get_part_entrys(int16_t handle, uint16_t token, uint16_t part_id, int *fetched) {
  if (fetched != nullptr)
    *fetched = 0;
  return request("dba_entry_get_part_entrys",
                 h(handle) + n("part_id", part_id) + ", token=" + number(token), Channel::debug,
                 token);
}
uint16_t dba_entry_search_for_entry(int16_t handle, uint16_t token, uint16_t part_id,
                                    const char *name, uint8_t flag) {
  return request("dba_entry_search_for_entry",
                 h(handle) + n("part_id", part_id) + ", name=" + text(name) + n("flag", flag) +
                     ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dba_entry_get_line_number(int16_t handle, uint16_t token, uint32_t entry_id) {
  return request("dba_entry_get_line_number",
                 h(handle) + n("entry_id", entry_id) + ", token=" + number(token), Channel::debug,
                 token);
}
uint16_t dbd_entry_get_context_from_addr(int16_t handle, uint16_t token, uint32_t address,
                                         uint32_t word1, uint32_t word2, uint32_t word3) {
  return request("dbd_entry_get_context_from_addr",
                 h(handle) + n("address", address) + n("word1", word1) + n("word2", word2) +
                     n("word3", word3) + ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dbd_context_ambiguous(int16_t handle, uint16_t token, uint16_t part_id, uint32_t line,
                               uint16_t view, uint32_t word, uint32_t word1, uint32_t word2) {
  return request("dbd_context_ambiguous",
                 h(handle) + n("part_id", part_id) + n("line", line) + n("view", view) +
                     n("word", word) + n("word1", word1) + n("word2", word2) +
                     ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dba_context_convert(int16_t handle, uint16_t token, uint16_t part_id, uint32_t line,
                             uint16_t view, uint32_t word, uint16_t target_view) {
  return request("dba_context_convert",
                 h(handle) + n("part_id", part_id) + n("line", line) + n("view", view) +
                     n("word", word) + n("target_view", target_view) + ", token=" + number(token),
                 Channel::debug, token);
}
uint16_t dbs_entry_verify_part_get_entrys(int16_t handle, uint16_t part_id, int *fetched) {
  return numbers("dbs_entry_verify_part_get_entrys", h(handle) + n("part_id", part_id), fetched);
}
uint16_t dbs_entry_get_next_part_entry(int16_t handle, uint16_t part_id, uint32_t entry_id,
                                       uint32_t *next) {
  return numbers("dbs_entry_get_next_part_entry",
                 h(handle) + n("part_id", part_id) + n("entry_id", entry_id), next);
}
uint16_t dbs_entry_get_name(int16_t handle, uint32_t entry_id, const char **name) {
  if (name != nullptr)
    *name = "";
  return action("dbs_entry_get_name", h(handle) + n("entry_id", entry_id));
}
uint16_t dbs_entry_get_base_name(int16_t handle, uint32_t entry_id, const char **name) {
  if (name != nullptr)
    *name = "";
  return action("dbs_entry_get_base_name", h(handle) + n("entry_id", entry_id));
}
uint16_t dbs_entry_get_part_id(int16_t handle, uint32_t entry_id, uint16_t *part_id) {
  return numbers("dbs_entry_get_part_id", h(handle) + n("entry_id", entry_id), part_id);
}
uint16_t dbs_entry_get_signature(int16_t handle, uint32_t entry_id, uint32_t *signature) {
  return numbers("dbs_entry_get_signature", h(handle) + n("entry_id", entry_id), signature);
}
uint16_t dbs_entry_get_no_params(int16_t handle, uint32_t entry_id, uint32_t *parameters) {
  return numbers("dbs_entry_get_no_params", h(handle) + n("entry_id", entry_id), parameters);
}
uint16_t dbs_entry_get_file_context(int16_t handle, uint32_t entry_id, uint16_t view,
                                    uint32_t *line, uint32_t *word) {
  return numbers("dbs_entry_get_file_context",
                 h(handle) + n("entry_id", entry_id) + n("view", view), line, word);
}
uint16_t dbs_entry_get_line_info(int16_t handle, uint32_t entry_id, uint16_t view, uint32_t *line,
                                 uint32_t *word) {
  return numbers("dbs_entry_get_line_info", h(handle) + n("entry_id", entry_id) + n("view", view),
                 line, word);
}
uint16_t dbs_entry_get_search_handle(int16_t handle, uint32_t *search) {
  return numbers("dbs_entry_get_search_handle", h(handle), search);
}
uint16_t dbs_entry_get_search_count(int16_t handle, uint32_t search, uint32_t *count) {
  return numbers("dbs_entry_get_search_count", h(handle) + n("search", search), count);
}
uint16_t dbs_entry_get_next_search_entry(int16_t handle, uint32_t search, uint32_t entry_id,
                                         uint32_t *next) {
  return numbers("dbs_entry_get_next_search_entry",
                 h(handle) + n("search", search) + n("entry_id", entry_id), next);
}
uint16_t dbs_entry_free_search_handle(int16_t handle, uint32_t search) {
  return action("dbs_entry_free_search_handle", h(handle) + n("search", search));
}
uint16_t dbs_entry_get_context_from_addr_info(int16_t handle, uint32_t word1, uint32_t word2,
                                              uint32_t *word, tk_location **location, char **text) {
  if (location != nullptr)
    *location = nullptr;
  if (text != nullptr)
    *text = nullptr;
  return numbers("dbs_entry_get_context_from_addr_info",
                 h(handle) + n("word1", word1) + n("word2", word2), word);
}
uint16_t dbs_context_ambiguous_info(int16_t handle, uint32_t word, uint16_t part_id, uint32_t line,
                                    uint16_t view, uint32_t fourth, uint32_t *count,
                                    uint32_t **entry_ids) {
  if (entry_ids != nullptr)
    *entry_ids = nullptr;
  return numbers("dbs_context_ambiguous_info",
                 h(handle) + n("word", word) + n("part_id", part_id) + n("line", line) +
                     n("view", view) + n("fourth", fourth),
                 count);
}
uint16_t dbs_context_query_convert(int16_t handle, tk_location **location) {
  if (location != nullptr)
    *location = nullptr;
  return action("dbs_context_query_convert", h(handle));
}
}
