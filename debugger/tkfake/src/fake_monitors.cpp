// The monitor functions of the fake toolkit. A scripted tree ("monnode")
// hands out node handles and answers the node queries from them; without
// one, the queries answer their scripted numbers and texts.
#include "fake_replies.hpp"

#include <algorithm>

using namespace tkfake::detail;

namespace {

// A query whose node output the fake cannot fill: null, with its code.
uint16_t noNode(const char *name, const std::string &arguments, tk_tree_node **out) {
  // Cleared before the code is known, so the caller never keeps an old handle, whether the query
  // succeeds or fails.
  if (out != nullptr)
    *out = nullptr;
  Answer answer;
  // The answer's fields are dropped, since scripted numbers and texts cannot stand for a node.
  // Only the return code is passed on.
  return ask(name, arguments, answer);
}

// A query about a scripted node: logged (a scripted answer is not needed);
// FILL answers from the node.
template <typename Fill>
bool fromTree(const char *name, const std::string &arguments, const void *handle, Fill fill) {
  // The result steers the callers: on true they return 0 at once, on false they fall back to the
  // scripted answer.
  return treeQuery(name, arguments, handle, fill);
}

// Lets a caller pass null for an output it does not want. T is deduced from both arguments, so the
// value must have exactly the output's type; that is why sizes and representations are cast at the
// calls.
template <typename T> void set(T *out, T value) {
  if (out != nullptr)
    *out = value;
}

// A node handle is the address of the MonitorNode itself, so it is good only as long as that node
// exists. The const is cast away because the toolkit's signatures hand out non-const handles; a
// null node becomes a null handle.
tk_tree_node *handleOf(const MonitorNode *node) {
  return reinterpret_cast<tk_tree_node *>(const_cast<MonitorNode *>(node));
}

// "handle=H, monitor=M, node=0x..."; nothing when calls are not recorded.
std::string monitorNodeArgs(int16_t handle, uint16_t monitor, const tk_tree_node *node) {
  // Saves building text that would not be recorded. The node queries work from the handle and not
  // from this string.
  if (!recording())
    return {};
  return args("handle", handle, "monitor", monitor) + ", node=" + pointer(node);
}

} // namespace

extern "C" {

uint16_t dba_mon_open(int16_t handle, uint16_t token, const char *expression, uint32_t word4,
                      uint16_t part_id, uint32_t line, uint16_t view, uint32_t word7, uint8_t byte8,
                      uint32_t word9, uint8_t flag10, uint8_t flag11, const char *text1,
                      const char *text2, const char *text3) {
  // Labels such as "word4" and "byte8" repeat the parameter names, and the part number is labelled
  // "part". All fifteen parameters are logged, with the handle and token first.
  return debugRequest("dba_mon_open", handle, token, "expression", expression, "word4", word4,
                      "part", part_id, "line", line, "view", view, "word7", word7, "byte8", byte8,
                      "word9", word9, "flag10", flag10, "flag11", flag11, "text1", text1, "text2",
                      text2, "text3", text3);
}
uint16_t dba_mon_close(int16_t handle, uint16_t token, uint16_t monitor) {
  return debugRequest("dba_mon_close", handle, token, "monitor", monitor);
}
uint16_t dba_mon_set_enable(int16_t handle, uint16_t token, uint16_t monitor, uint8_t flag) {
  return debugRequest("dba_mon_set_enable", handle, token, "monitor", monitor, "flag", flag);
}
uint16_t dba_mon_set_value(int16_t handle, uint16_t token, uint16_t monitor,
                           const uint32_t *node_id, uint16_t word, const char *value) {
  // This is the one command here that takes the node id by pointer. It is read during the call,
  // and null is sent as 0, so a null pointer and a pointer to 0 look the same in the request.
  return debugRequest("dba_mon_set_value", handle, token, "monitor", monitor, "node",
                      node_id != nullptr ? *node_id : 0, "word", word, "value", value);
}
// Here the node id comes by value, so there is no null case.
uint16_t dba_mon_set_node_rep_type(int16_t handle, uint16_t token, uint16_t monitor,
                                   uint32_t node_id, uint16_t representation) {
  return debugRequest("dba_mon_set_node_rep_type", handle, token, "monitor", monitor, "node",
                      node_id, "representation", representation);
}
uint16_t dba_mon_deref(int16_t handle, uint16_t token, uint16_t monitor, uint32_t node_id,
                       const char *text, uint8_t flag) {
  return debugRequest("dba_mon_deref", handle, token, "monitor", monitor, "node", node_id, "text",
                      text, "flag", flag);
}
uint16_t dba_mon_get_subtree_items(int16_t handle, uint16_t token, uint16_t monitor,
                                   uint32_t node_id, uint32_t first, uint32_t count) {
  // The range is sent as given: first and count are not compared with the node's items here.
  return debugRequest("dba_mon_get_subtree_items", handle, token, "monitor", monitor, "node",
                      node_id, "first", first, "count", count);
}
uint16_t dba_mon_delete_subtree_items(int16_t handle, uint16_t token, uint16_t monitor,
                                      uint32_t node_id, uint32_t first, uint32_t count) {
  return debugRequest("dba_mon_delete_subtree_items", handle, token, "monitor", monitor, "node",
                      node_id, "first", first, "count", count);
}
// Addressed by thread and entry, not by a monitor number, and no number comes back from the call
// itself.
uint16_t dba_mon_open_local_var(int16_t handle, uint16_t token, uint32_t thread, uint16_t entry) {
  return debugRequest("dba_mon_open_local_var", handle, token, "thread", thread, "entry", entry);
}
uint16_t dba_mon_close_local_var(int16_t handle, uint16_t token, uint32_t thread, uint16_t entry) {
  return debugRequest("dba_mon_close_local_var", handle, token, "thread", thread, "entry", entry);
}
uint16_t dbs_mon_get_next_changed(int16_t handle, uint16_t monitor, uint16_t *next,
                                  uint16_t *flags) {
  return scalar("dbs_mon_get_next_changed", args("handle", handle, "monitor", monitor), next,
                flags);
}
uint16_t dbs_mon_get_root(int16_t handle, uint16_t monitor, tk_tree_node **root) {
  // Built once because both paths below need the same text.
  const std::string arguments = args("handle", handle, "monitor", monitor);
  // With a scripted tree for this monitor, the address of its root becomes the handle and the call
  // succeeds, even if root is null. This is where a caller gets its first node handle for the node
  // queries below.
  if (const MonitorNode *node = rootQuery("dbs_mon_get_root", arguments, monitor)) {
    set(root, handleOf(node));
    return 0;
  }
  // Without a tree the root is set to null, and the code comes from the scripted answer, so a
  // return of 0 does not promise a node.
  return noNode("dbs_mon_get_root", arguments, root);
}
uint16_t dbs_mon_get_expression(int16_t handle, uint16_t monitor, const char **text) {
  return scalar("dbs_mon_get_expression", args("handle", handle, "monitor", monitor), text);
}
uint16_t dbs_mon_get_moduleName(int16_t handle, uint16_t monitor, const char **text) {
  return scalar("dbs_mon_get_moduleName", args("handle", handle, "monitor", monitor), text);
}
uint16_t dbs_mon_get_partName(int16_t handle, uint16_t monitor, const char **text) {
  return scalar("dbs_mon_get_partName", args("handle", handle, "monitor", monitor), text);
}
uint16_t dbs_mon_get_fileName(int16_t handle, uint16_t monitor, const char **text) {
  return scalar("dbs_mon_get_fileName", args("handle", handle, "monitor", monitor), text);
}
// The statement number is delivered as text, not as an integer.
uint16_t dbs_mon_get_stmt_num(int16_t handle, uint16_t monitor, const char **text) {
  return scalar("dbs_mon_get_stmt_num", args("handle", handle, "monitor", monitor), text);
}
uint16_t dbs_mon_get_enable(int16_t handle, uint16_t monitor, uint8_t *enabled) {
  return scalar("dbs_mon_get_enable", args("handle", handle, "monitor", monitor), enabled);
}
uint16_t dbs_mon_get_type_flags(int16_t handle, uint16_t monitor, uint8_t *flags) {
  return scalar("dbs_mon_get_type_flags", args("handle", handle, "monitor", monitor), flags);
}
uint16_t dbs_mon_get_context(int16_t handle, uint16_t monitor, uint32_t *thread,
                             tk_location **context, uint32_t *word) {
  // No location is ever built here, so the context is null even when the call returns 0. Thread
  // and word still come from the scripted answer, in that order, with no field for the context
  // between them.
  if (context != nullptr)
    *context = nullptr;
  return scalar("dbs_mon_get_context", args("handle", handle, "monitor", monitor), thread, word);
}
uint16_t dbs_mon_get_tree_node_id(int16_t handle, const tk_tree_node *node_, uint32_t *id) {
  // The pattern for the node queries that know the tree: a scripted node fills the output and the
  // call returns 0, and otherwise the same name and arguments go to scalar for a scripted answer.
  if (fromTree("dbs_mon_get_tree_node_id", nodeArgs(handle, node_), node_,
               [&](const MonitorNode &n) { set(id, n.id); }))
    return 0;
  return scalar("dbs_mon_get_tree_node_id", nodeArgs(handle, node_), id);
}
uint16_t dbs_mon_get_node_kind(int16_t handle, const tk_tree_node *node_, uint8_t *kind) {
  if (fromTree("dbs_mon_get_node_kind", nodeArgs(handle, node_), node_,
               [&](const MonitorNode &n) { set(kind, n.kind); }))
    return 0;
  return scalar("dbs_mon_get_node_kind", nodeArgs(handle, node_), kind);
}
uint16_t dbs_mon_get_child_count(int16_t handle, const tk_tree_node *node_, int32_t *count) {
  // Counts the children actually present in the node. The cast matches the signed output, as set
  // needs both types to be equal.
  if (fromTree("dbs_mon_get_child_count", nodeArgs(handle, node_), node_,
               [&](const MonitorNode &n) { set(count, static_cast<int32_t>(n.children.size())); }))
    return 0;
  return scalar("dbs_mon_get_child_count", nodeArgs(handle, node_), count);
}
uint16_t dbs_mon_get_nth_child(int16_t handle, const tk_tree_node *node_, uint16_t n,
                               tk_tree_node **child) {
  if (fromTree("dbs_mon_get_nth_child", nodeArgs(handle, node_, "n", n), node_,
               [&](const MonitorNode &m) { set(child, handleOf(monitorChild(m, n))); }))
    return 0;
  return noNode("dbs_mon_get_nth_child", nodeArgs(handle, node_, "n", n), child);
}
uint16_t dbs_mon_get_nth_item(int16_t handle, const tk_tree_node *node_, uint16_t item,
                              tk_tree_node **child) {
  // Looks up the item with the same monitorChild call as dbs_mon_get_nth_child, so item 2 and
  // child 2 ask for the same node. Only the logged name and label differ.
  if (fromTree("dbs_mon_get_nth_item", nodeArgs(handle, node_, "item", item), node_,
               [&](const MonitorNode &m) { set(child, handleOf(monitorChild(m, item))); }))
    return 0;
  return noNode("dbs_mon_get_nth_item", nodeArgs(handle, node_, "item", item), child);
}
// Does not look at the scripted tree, so next is always null, even for a node that has neighbours.
// To walk a tree, use the root and child queries.
uint16_t dbs_mon_get_next_node(int16_t handle, const tk_tree_node *node_, uint16_t direction,
                               tk_tree_node **next) {
  return noNode("dbs_mon_get_next_node", nodeArgs(handle, node_, "direction", direction), next);
}
uint16_t dbs_mon_get_node_name(int16_t handle, const tk_tree_node *node_, const char **name) {
  // The output is a plain C string, so the node's name is handed out through keepText.
  if (fromTree("dbs_mon_get_node_name", nodeArgs(handle, node_), node_,
               [&](const MonitorNode &n) { set(name, keepText(n.name)); }))
    return 0;
  return scalar("dbs_mon_get_node_name", nodeArgs(handle, node_), name);
}
// Unlike dbs_mon_get_value_and_rep, this takes only the scripted answer. The value set on a tree
// node is not used here.
uint16_t dbs_mon_get_value(int16_t handle, const tk_tree_node *node_, const char **value) {
  return scalar("dbs_mon_get_value", nodeArgs(handle, node_), value);
}
uint16_t dbs_mon_get_value_and_rep(int16_t handle, const tk_tree_node *node_, const char **value,
                                   uint32_t *representation) {
  // The two outputs are filled independently, so a caller may pass null for either and still get
  // the other.
  if (fromTree("dbs_mon_get_value_and_rep", nodeArgs(handle, node_), node_,
               [&](const MonitorNode &n) {
                 set(value, keepText(n.value));
                 set(representation, n.representation);
               }))
    return 0;
  return scalar("dbs_mon_get_value_and_rep", nodeArgs(handle, node_), value, representation);
}
uint16_t dbs_mon_get_item_count(int16_t handle, const tk_tree_node *node_, uint32_t *count) {
  // Uses the node's own item number, not the size of its child list. A node with items 10 and two
  // children answers 10 here and 2 in dbs_mon_get_child_count.
  if (fromTree("dbs_mon_get_item_count", nodeArgs(handle, node_), node_,
               [&](const MonitorNode &n) { set(count, n.items); }))
    return 0;
  return scalar("dbs_mon_get_item_count", nodeArgs(handle, node_), count);
}
uint16_t dbs_mon_get_class_attr(int16_t handle, const tk_tree_node *node_, uint8_t *attribute) {
  return scalar("dbs_mon_get_class_attr", nodeArgs(handle, node_), attribute);
}
// The dimension queries from here on do not consult the tree: the number of dimensions, the
// extents and the lower bounds need scripted answers even for a scripted node.
uint16_t dbs_mon_get_array_dims(int16_t handle, const tk_tree_node *node_, uint32_t *dimensions) {
  return scalar("dbs_mon_get_array_dims", nodeArgs(handle, node_), dimensions);
}
uint16_t dbs_mon_get_dim_extent(int16_t handle, const tk_tree_node *node_, uint32_t dimension,
                                uint32_t *extent) {
  // The dimension is part of the argument text, so calls for different dimensions can be told
  // apart in the log.
  return scalar("dbs_mon_get_dim_extent", nodeArgs(handle, node_, "dimension", dimension), extent);
}
uint16_t dbs_mon_get_dim_lbound(int16_t handle, const tk_tree_node *node_, uint32_t dimension,
                                uint32_t *lower_bound) {
  return scalar("dbs_mon_get_dim_lbound", nodeArgs(handle, node_, "dimension", dimension),
                lower_bound);
}
uint16_t dbs_mon_get_rep_type_info(int16_t handle, uint16_t monitor, const tk_tree_node *node_,
                                   const uint16_t **representations, uint16_t *count,
                                   const char **type_name, uint16_t *current) {
  if (fromTree("dbs_mon_get_rep_type_info", monitorNodeArgs(handle, monitor, node_), node_,
               [&](const MonitorNode &n) {
                 // The list is made as long as the node's allowed set before copying, so the copy
                 // cannot run past its end. The narrowing casts below keep the low 16 bits: a
                 // representation of 65537 would come out as 1. The type name is the fixed text
                 // "type" for every scripted node.
                 auto *list = keepArray<uint16_t>(n.allowed.size());
                 std::copy(n.allowed.begin(), n.allowed.end(), list);
                 set(representations, static_cast<const uint16_t *>(list));
                 set(count, static_cast<uint16_t>(n.allowed.size()));
                 set(type_name, keepText("type"));
                 set(current, static_cast<uint16_t>(n.representation));
               }))
    return 0;
  Answer answer;
  const std::string arguments = monitorNodeArgs(handle, monitor, node_);
  // A non-zero code returns before any output is written, so the caller's variables keep their old
  // contents here, unlike in noNode.
  if (const uint16_t rc = ask("dbs_mon_get_rep_type_info", arguments, answer))
    return rc;
  // Fields: type name, current representation, then the allowed ones.
  put(answer, 1, type_name);
  // The current representation is a single field of its own and is not added to the allowed list.
  put(answer, 2, current);
  // The list starts at field 3, so an answer of five fields leaves two representations, from
  // fields 3 and 4. The size check matters because the subtraction is unsigned: with two fields, 2
  // - 3 would wrap to a huge length.
  const size_t n = answer.size() > 3 ? answer.size() - 3 : 0;
  auto *list = keepArray<uint16_t>(n);
  // Each number is cut to 16 bits to fit the toolkit's list type, so scripted values should stay
  // below 65536.
  for (size_t i = 0; i < n; ++i)
    list[i] = static_cast<uint16_t>(answer[3 + i].number);
  // Count and list are both written even when no representations were scripted, so a count of 0
  // tells the caller not to read the list.
  if (count != nullptr)
    *count = static_cast<uint16_t>(n);
  if (representations != nullptr)
    *representations = list;
  return 0;
}

} // extern "C"
