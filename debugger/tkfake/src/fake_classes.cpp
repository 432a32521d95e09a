// The class functions of the fake toolkit. Its class-details trees are
// empty: node queries answer numbers and texts only.
#include "fake_replies.hpp"

using namespace tkfake::detail;

namespace {

// Answers class queries from the script and queues the class requests, without holding any class
// data. Handles, part ids, class ids and nodes go into the log but do not select a reply, so a
// script orders its lines to match the caller's walk. The dbd_ functions queue a request, and the
// dbs_ functions reply in the call itself. Node queries share one template, and the two functions
// that would hand out a node give null.
template <typename T>
uint16_t nodeQuery(const char *name, int16_t handle, const tk_tree_node *at, T *out) {
  return scalar(name, nodeArgs(handle, at), out);
}

} // namespace

extern "C" {

uint16_t dbd_class_get_part_classes(int16_t handle, uint16_t token, uint16_t part_id,
                                    uint32_t **ids) {
  (void)ids; // the fake never holds the classes: the request is queued
  // IDS is left untouched, so a caller must not read it after this call; the ids come from
  // dbs_class_get_part_classes_info.
  return debugRequest("dbd_class_get_part_classes", handle, token, "part", part_id);
}
uint16_t dbs_class_get_part_classes_info(int16_t handle, uint32_t ignored, uint16_t part_id,
                                         uint32_t **ids) {
  // The signature has no count output, so the length of the list stops here. The caller learns it
  // from dbs_class_get_class_count, a separate answer, and the script must keep the two in step:
  // three ids here need a count of 3 there.
  uint32_t count = 0;
  return numberList("dbs_class_get_part_classes_info",
                    args("handle", handle, "word", ignored, "part", part_id), &count, ids);
}
uint16_t dbs_class_verify_class_info(int16_t handle, uint16_t part_id, int *fetched) {
  return scalar("dbs_class_verify_class_info", args("handle", handle, "part", part_id), fetched);
}
uint16_t dbs_class_get_class_count(int16_t handle, uint16_t part_id, int *count) {
  return scalar("dbs_class_get_class_count", args("handle", handle, "part", part_id), count);
}
uint16_t dbs_class_get_base_class_count(int16_t handle, uint16_t part_id, int *count) {
  return scalar("dbs_class_get_base_class_count", args("handle", handle, "part", part_id), count);
}
uint16_t dbs_class_get_base_classes(int16_t handle, uint16_t part_id, uint32_t **ids) {
  // As with the part classes, the length is dropped, and the answer of
  // dbs_class_get_base_class_count must match the ids given here.
  uint32_t count = 0;
  return numberList("dbs_class_get_base_classes", args("handle", handle, "part", part_id), &count,
                    ids);
}
uint16_t dbs_class_get_class_name(int16_t handle, uint32_t id, const char **name) {
  return scalar("dbs_class_get_class_name", args("handle", handle, "id", id), name);
}
uint16_t dbs_class_get_super_class_count(int16_t handle, uint32_t id, int *count) {
  return scalar("dbs_class_get_super_class_count", args("handle", handle, "id", id), count);
}
uint16_t dbs_class_get_subclass_count(int16_t handle, uint32_t id, int *count) {
  return scalar("dbs_class_get_subclass_count", args("handle", handle, "id", id), count);
}
uint16_t dbs_class_get_super_class(int16_t handle, uint32_t id, uint32_t **ids) {
  // Dropped too; dbs_class_get_super_class_count has to agree with this list.
  uint32_t count = 0;
  return numberList("dbs_class_get_super_class", args("handle", handle, "id", id), &count, ids);
}
uint16_t dbs_class_get_subclass(int16_t handle, uint32_t id, uint32_t **ids) {
  // Dropped too; dbs_class_get_subclass_count has to agree with this list.
  uint32_t count = 0;
  return numberList("dbs_class_get_subclass", args("handle", handle, "id", id), &count, ids);
}
uint16_t dbs_class_get_root(int16_t handle, uint32_t id, tk_tree_node **root) {
  // Set to null before the script is asked, so the caller never sees an old pointer. The script
  // decides the return code alone: with code 0 the call succeeds and the tree is still empty.
  if (root != nullptr)
    *root = nullptr;
  Answer answer;
  return ask("dbs_class_get_root", args("handle", handle, "id", id), answer);
}
uint16_t dbd_class_get_class_details(int16_t handle, uint16_t token, uint32_t id) {
  return debugRequest("dbd_class_get_class_details", handle, token, "id", id);
}
uint16_t dbs_class_get_class_details_info(int16_t handle, uint32_t ignored, uint32_t id) {
  // An action, not a query: its return code comes from a "call" line, and an "answer" line has no
  // part in it.
  return sessionAction("dbs_class_get_class_details_info", handle, "word", ignored, "id", id);
}
uint16_t dbd_class_free_class_details(int16_t handle, uint16_t token, uint32_t id) {
  return debugRequest("dbd_class_free_class_details", handle, token, "id", id);
}
uint16_t dbs_class_get_node_kind(int16_t handle, const tk_tree_node *at, uint8_t *kind) {
  // The type of the output pointer picks the template instance, here a byte; is_virtual uses an
  // int and the name and type queries a text.
  return nodeQuery("dbs_class_get_node_kind", handle, at, kind);
}
uint16_t dbs_class_is_virtual(int16_t handle, const tk_tree_node *at, int *is_virtual) {
  return nodeQuery("dbs_class_is_virtual", handle, at, is_virtual);
}
uint16_t dbs_class_get_node_access(int16_t handle, const tk_tree_node *at, uint8_t *access) {
  return nodeQuery("dbs_class_get_node_access", handle, at, access);
}
uint16_t dbs_class_get_member_scope(int16_t handle, const tk_tree_node *at, uint8_t *scope) {
  return nodeQuery("dbs_class_get_member_scope", handle, at, scope);
}
uint16_t dbs_class_get_entry_scope(int16_t handle, const tk_tree_node *at, uint8_t *scope) {
  return nodeQuery("dbs_class_get_entry_scope", handle, at, scope);
}
uint16_t dbs_class_get_node_name(int16_t handle, const tk_tree_node *at, const char **name) {
  return nodeQuery("dbs_class_get_node_name", handle, at, name);
}
uint16_t dbs_class_get_node_type(int16_t handle, const tk_tree_node *at, const char **type) {
  return nodeQuery("dbs_class_get_node_type", handle, at, type);
}
uint16_t dbs_class_get_next_node(int16_t handle, const tk_tree_node *at, uint8_t direction,
                                 tk_tree_node **next) {
  // Null even on success, which ends a caller's walk over the nodes at once in either direction.
  if (next != nullptr)
    *next = nullptr;
  Answer answer;
  return ask("dbs_class_get_next_node", nodeArgs(handle, at, "direction", direction), answer);
}

} // extern "C"
