// The module and part functions of the fake toolkit.
#include "fake_replies.hpp"

using namespace tkfake::detail;

namespace {

// Answers module and part queries and forwards the commands that add or remove a module or open a
// part. Three small helpers build the argument text for the common shapes: a module, a part, or a
// name within a module. The commands pass a token and labelled values to debugRequest, while the
// queries pass that text and the out-pointers to scalar, or to numberList where a list is
// returned. No module or part table is kept here, so an id from one call is not checked in the
// next.
std::string module(int16_t handle, uint32_t module_id) {
  return args("handle", handle, "module", module_id);
}
// Part ids are 16 bits wide while module ids have 32, so the two helpers are not interchangeable:
// a module id passed here would lose its upper half.
std::string part(int16_t handle, uint16_t part_id) {
  return args("handle", handle, "part", part_id);
}
// Puts the name before the module. dbs_mod_part_id_from_name logs them the other way round and so
// builds its own text.
std::string named(int16_t handle, const char *name, uint32_t module_id) {
  return args("handle", handle, "name", name, "module", module_id);
}

} // namespace

extern "C" {

// No module id comes back from this call, only the return code.
uint16_t dba_module_add(int16_t handle, uint16_t token, const char *name, uint8_t flag) {
  return debugRequest("dba_module_add", handle, token, "name", name, "flag", flag);
}
uint16_t dba_module_remove(int16_t handle, uint16_t token, uint32_t module_id) {
  return debugRequest("dba_module_remove", handle, token, "module", module_id);
}
uint16_t dba_part_open(int16_t handle, uint16_t token, uint32_t flags, const char *name) {
  return debugRequest("dba_part_open", handle, token, "flags", flags, "name", name);
}

// The given id is the position to go on from, and the following one is written to next. The walk
// keeps no cursor here, so the caller passes the last id back in.
uint16_t dbs_mod_get_next_module(int16_t handle, uint32_t module_id, uint32_t *next,
                                 uint32_t *bit08) {
  return scalar("dbs_mod_get_next_module", module(handle, module_id), next, bit08);
}
uint16_t dbs_mod_get_next_changed(int16_t handle, uint32_t module_id, uint32_t *next,
                                  uint8_t *flags, uint32_t *bit08) {
  return scalar("dbs_mod_get_next_changed", module(handle, module_id), next, flags, bit08);
}
uint16_t dbs_mod_get_module_designation(int16_t handle, uint32_t module_id, const char **name) {
  return scalar("dbs_mod_get_module_designation", module(handle, module_id), name);
}
uint16_t dbs_mod_get_module_location(int16_t handle, uint32_t module_id, const char **location) {
  return scalar("dbs_mod_get_module_location", module(handle, module_id), location);
}
// The name is the only key, so there is no module id to log and the module helper does not fit.
uint16_t dbs_mod_get_module_from_designation(int16_t handle, const char *name,
                                             uint32_t *module_id) {
  return scalar("dbs_mod_get_module_from_designation", args("handle", handle, "name", name),
                module_id);
}
uint16_t dbs_mod_get_partids(int16_t handle, uint32_t module_id, const uint16_t **part_ids) {
  // This signature has no count output, so a null one is passed. The cast gives it a type, as
  // numberList is used with both 16-bit and 32-bit counts and a bare nullptr would say neither.
  // The caller gets the length separately, from dbs_mod_get_no_partids.
  return numberList("dbs_mod_get_partids", module(handle, module_id),
                    static_cast<uint16_t *>(nullptr), part_ids);
}
uint16_t dbs_mod_get_no_partids(int16_t handle, uint32_t module_id, uint16_t *count) {
  return scalar("dbs_mod_get_no_partids", module(handle, module_id), count);
}
uint16_t dbs_mod_part_id_from_name(int16_t handle, uint32_t module_id, const char *name,
                                   uint16_t *part_id) {
  // Module first, then name: text that matches this call must keep that order.
  return scalar("dbs_mod_part_id_from_name",
                args("handle", handle, "module", module_id, "name", name), part_id);
}
uint16_t dbs_mod_get_part_module(int16_t handle, uint16_t part_id, uint32_t *module_id) {
  return scalar("dbs_mod_get_part_module", part(handle, part_id), module_id);
}

uint16_t dbs_part_query_debug(int16_t handle, uint16_t part_id, uint32_t *debug_info) {
  return scalar("dbs_part_query_debug", part(handle, part_id), debug_info);
}
uint16_t dbs_part_language_from_id(int16_t handle, uint16_t part_id, uint32_t *language) {
  return scalar("dbs_part_language_from_id", part(handle, part_id), language);
}
// The caller frees these two names.
uint16_t dbs_part_name_from_id(int16_t handle, uint16_t part_id, char **name) {
  return scalar("dbs_part_name_from_id", part(handle, part_id), name);
}
uint16_t dbs_part_pathname_from_id(int16_t handle, uint16_t part_id, char **name) {
  return scalar("dbs_part_pathname_from_id", part(handle, part_id), name);
}
// Takes a const char **, unlike the two queries above, and is not one of the names the caller
// frees.
uint16_t dbs_part_filename_from_id(int16_t handle, uint16_t part_id, const char **name) {
  return scalar("dbs_part_filename_from_id", part(handle, part_id), name);
}
uint16_t dbs_part_get_next_part(int16_t handle, uint16_t part_id, uint16_t *next,
                                uint32_t *debug_info) {
  return scalar("dbs_part_get_next_part", part(handle, part_id), next, debug_info);
}
// Outputs go in the order next, flags, debug_info. The flags sit in the middle, so the order
// differs from simply adding a field to dbs_part_get_next_part.
uint16_t dbs_part_get_next_changed(int16_t handle, uint16_t part_id, uint16_t *next, uint8_t *flags,
                                   uint32_t *debug_info) {
  return scalar("dbs_part_get_next_changed", part(handle, part_id), next, flags, debug_info);
}
uint16_t dbs_part_id_from_name(int16_t handle, const char *name, uint16_t *part_id) {
  return scalar("dbs_part_id_from_name", args("handle", handle, "name", name), part_id);
}
// Gives only how many ids match; the ids themselves come one at a time from
// dbs_part_next_id_from_partname, with the same name and module.
uint16_t dbs_part_num_id_from_partname(int16_t handle, const char *name, uint32_t module_id,
                                       uint16_t *count) {
  return scalar("dbs_part_num_id_from_partname", named(handle, name, module_id), count);
}
uint16_t dbs_part_num_id_from_filename(int16_t handle, const char *name, uint32_t module_id,
                                       uint16_t *count) {
  return scalar("dbs_part_num_id_from_filename", named(handle, name, module_id), count);
}
uint16_t dbs_part_next_id_from_partname(int16_t handle, const char *name, uint32_t module_id,
                                        uint16_t after, uint16_t *next) {
  // The named helper has no place for the starting id, so it is added by hand in the same
  // "label=value" form. A call with after 5 ends in ", after=" and number(5).
  return scalar("dbs_part_next_id_from_partname",
                named(handle, name, module_id) + ", after=" + number(after), next);
}
uint16_t dbs_part_next_id_from_filename(int16_t handle, const char *name, uint32_t module_id,
                                        uint16_t after, uint16_t *next) {
  return scalar("dbs_part_next_id_from_filename",
                named(handle, name, module_id) + ", after=" + number(after), next);
}
// Returns the count together with the list, so no second query is needed, unlike
// dbs_mod_get_partids.
uint16_t dbs_part_open_id_list(int16_t handle, uint16_t *count, const uint16_t **part_ids) {
  return numberList("dbs_part_open_id_list", args("handle", handle), count, part_ids);
}

} // extern "C"
