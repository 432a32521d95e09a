// The monitor's tree of an expression's result: group items open into their
// members, tables into their elements; values are formatted and stored.
#include "cob_eval.hpp"
#include "readers/type_records.hpp"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Areas handed out, each valid until the next call of its entry.
uint16_t result_kinds[2];
// Runs parallel to result_kinds: the same index describes one choice. Two slots are enough because
// reps_of offers at most two representations.
uint16_t result_reps[2];
uint32_t type_reps[2];
// The length must agree with the count that cob_query_types reports, and each value needs a case
// in reps_of to have representations.
const uint32_t evaluator_types[5] = {1, 2, 4, 17, 16};
std::string member_name;
std::string element_name;
// Shared by successive cob_format_tree_value calls, so a caller that wants to keep a text must
// copy it before formatting the next.
std::vector<unsigned char> value_buffer;

// Sets the shared context and mode that the type lookups rely on, so the queries call it before
// touching a type. On false the context may already have changed, and the caller returns its own
// failure code.
bool enter(TypeResultInfo info) {
  if (info == nullptr)
    return false;
  cob().context = info->context;
  uint16_t mode = 0;
  if (svc::context_mode(info->context, &mode) != 0)
    return false;
  cob().mode = mode;
  return true;
}

// The representations offered for an evaluator type, default first.
int reps_of(uint32_t type, uint32_t out[2]) {
  // The return value says how many slots of out were filled. For an unlisted type it is 0 and out
  // is left untouched, so its contents must not be used.
  switch (type) {
  case 1:
    out[0] = 6, out[1] = 1;
    return 2;
  case 2:
    out[0] = 8, out[1] = 1;
    return 2;
  case 4:
    out[0] = 9, out[1] = 10;
    return 2;
  case 16:
    out[0] = 2, out[1] = 1;
    return 2;
  case 17:
    out[0] = 16, out[1] = 9;
    return 2;
  default:
    return 0;
  }
}

// The entry of a node's type, aliases followed, of KIND; null otherwise.
const void *entry_of(DbgTypeId type, uint32_t kind) {
  // Primitive types have no entry to look up, so they answer null before cob_entry is asked.
  if (is_primitive(type))
    return nullptr;
  const void *entry = cob_entry(type);
  return entry != nullptr && entry_kind(entry) == kind ? entry : nullptr;
}

// Returns null instead of throwing when memory runs out, which callers turn into their failure
// code. The offset is relative to the base of the evaluated item, and the node belongs to whoever
// receives it until cob_free_tree_node.
CobTreeNode *new_node(DbgTypeId type, uint32_t offset) {
  auto *node = new (std::nothrow) CobTreeNode;
  if (node != nullptr) {
    node->type = type;
    node->offset = offset;
  }
  return node;
}

// Grows the value buffer to LENGTH bytes; false when memory runs out.
bool buffer_room(size_t length) {
  try {
    // The buffer never shrinks. Growing it clears the earlier contents and can move them, so
    // pointers into it must be taken after the last call of this function.
    if (value_buffer.size() < length)
      value_buffer.assign(length, 0);
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

// Runs the typed text through the evaluator's own table: build, validate, evaluate, then store the
// result at the node's address. Each stage has its own status numbers, which are folded into a
// small set: 46 for stored, 47, 48, 49 and 66 for the failures.
uint16_t update(DbgContext context, EvalResultInfo item, TreeNodeInfo node, uint16_t rep,
                const char *text) {
  static DbgEvaluatorTable table{};
  if (table.DbgBuildExprIntRep == nullptr)
    cob_fill_table(&table);
  if (item == nullptr || node == nullptr)
    return 48;
  // The node offset already includes those of its parents, so a single addition gives the storage
  // address.
  const uint32_t address = item->base + node->offset;
  cob().context = context;
  cob().item_kind = item->kind;
  uint32_t length = 0;
  // Just a memory item passes on its length. A result made of bytes has no place to store into,
  // and a register is remembered for store_primitive, which ignores the address in that case.
  if (item->kind == cob_memory)
    length = item->length;
  else if (item->kind == cob_bytes)
    return 49;
  else if (item->kind == cob_register)
    cob().update_register = item->reg;
  ExprIntRep tree = nullptr;
  if (const uint16_t code = table.DbgBuildExprIntRep(text, context, 0, 0, &tree); code != 0)
    return code == 1 ? 47 : 48;
  // Ownership is taken as soon as the tree exists, so each return below frees it. The type and the
  // result are held the same way.
  std::unique_ptr<DbgExprIntRepData> owned(tree);
  table.DbgResetExprIntRep(tree);
  TypeResultInfo type_result = nullptr;
  const uint16_t valid = table.DbgValidateExpr(tree, context, &type_result);
  std::unique_ptr<CobTypeResult> owned_type(type_result);
  // The tree is reset before validation and again before evaluation, so each pass starts from a
  // fresh state.
  table.DbgResetExprIntRep(tree);
  // Only 2 lets the evaluation go ahead; the other answers are sorted into 47, 48 and 49.
  if (valid != 2)
    return valid == 4 ? 49 : (valid == 3 || valid == 5 || valid == 6) ? 47 : 48;
  EvalResultInfo result = nullptr;
  const uint16_t evaluated = table.DbgEvaluateExpr(tree, context, &result, nullptr);
  std::unique_ptr<CobEvalResult> owned_result(result);
  // The tree is no longer needed once evaluation returns. The result has its own owner and stays
  // alive for the store below.
  owned.reset();
  if (evaluated != 32)
    return evaluated == 35 || evaluated == 36 ? 47 : 48;
  // The stages above work on the same shared state, so the context and the target's kind are set
  // again before the store reads them.
  cob().context = context;
  cob().item_kind = item->kind;
  switch (cob_store_value(address, *result, length, node->type, rep)) {
  case cob_ok:
    return 46;
  case cob_unsupported:
    return 49;
  case cob_no_fit:
    return 47;
  case cob_file_description:
    return 66;
  default:
    return 48;
  }
}

} // namespace

// The root covers the whole result, hence offset 0. The output is cleared first, so a caller sees
// null on failure, and on success it must free the node.
uint16_t cob_build_root_node(TypeResultInfo info, TreeNodeInfo *root) {
  if (root != nullptr)
    *root = nullptr;
  if (info == nullptr || root == nullptr)
    return 15;
  CobTreeNode *node = new_node(info->type, 0);
  if (node == nullptr)
    return 15;
  *root = node;
  return 14;
}

void cob_free_tree_node(TreeNodeInfo node) { delete node; }

// Sorts the type into an array, a structure or a scalar, and for scalars lists the representations
// with the position of the current default. The lists returned are the shared arrays, overwritten
// by the next call.
uint16_t cob_query_result_type(TypeResultInfo info, TreeNodeInfo node, uint16_t *count,
                               const uint16_t **kinds, const uint16_t **reps,
                               uint16_t *default_position, const char **word) {
  (void)node;
  if (!enter(info))
    return 17;
  // The type pair handed in is the node's; without a node the record's.
  const DbgTypeId asked = node != nullptr ? node->type : info->type;
  DbgTypeId type;
  const void *entry = cob_resolve_alias(asked, &type);
  if (!is_primitive(type) && entry == nullptr)
    return 17;
  // Stays at -1 for arrays and groups, which fill in their single answer directly and so skip the
  // scalar part below. A scalar gets an evaluator type number here.
  int t = -1;
  uint16_t n = 0;
  if (entry != nullptr && !is_primitive(type)) {
    switch (entry_kind(entry)) {
    case entry_array:
      result_kinds[0] = DBG_NODE_ARRAY, result_reps[0] = 0, n = 1;
      break;
    case entry_group:
      result_kinds[0] = DBG_NODE_STRUCT, result_reps[0] = 0, n = 1;
      break;
    case entry_item:
      t = cob_desc_class(cob_item_text(entry).c_str());
      break;
    case entry_pointer:
      t = 4;
      break;
    default:
      t = 17;
    }
  } else {
    const uint32_t p = type.index;
    if (is_prim_pointer(type) || p == prim_hex)
      t = 4;
    else if (p == prim_dbcs_text || p == prim_text)
      t = 1;
    else if (p == prim_number_text || p == prim_int32 || p == prim_uint8 || p == prim_uint16 ||
             p == prim_uint32)
      t = 16;
    else if (p == prim_float4 || p == prim_float8 || p == prim_float10)
      t = 2;
    else
      t = 17;
  }
  uint16_t position = 0;
  // Class 8 has no case in reps_of, so its one representation is supplied here.
  if (t == 8) {
    result_kinds[0] = DBG_NODE_SCALAR, result_reps[0] = 6, n = 1;
  } else if (t > 0) {
    uint32_t offered[2];
    n = static_cast<uint16_t>(reps_of(static_cast<uint32_t>(t), offered));
    for (uint16_t i = 0; i < n; ++i) {
      result_kinds[i] = DBG_NODE_SCALAR;
      result_reps[i] = static_cast<uint16_t>(offered[i]);
      // The position stays 0 when the default matches nothing. For type 2 the offer is 8 and 1, so
      // a default of 1 gives position 1.
      if (offered[i] == cob().default_rep[t])
        position = i;
    }
  }
  if (count != nullptr)
    *count = n;
  // With no choices the lists are null, so the stale contents of the shared arrays are not handed
  // out.
  if (kinds != nullptr)
    *kinds = n == 0 ? nullptr : result_kinds;
  if (reps != nullptr)
    *reps = n == 0 ? nullptr : result_reps;
  if (default_position != nullptr)
    *default_position = position;
  if (word != nullptr)
    *word = nullptr;
  return 16;
}

uint16_t cob_query_struct_info(TypeResultInfo info, TreeNodeInfo node, uint32_t *count) {
  if (!enter(info) || node == nullptr)
    return 19;
  const void *entry = entry_of(node->type, entry_group);
  if (entry == nullptr)
    return 19;
  if (count != nullptr)
    *count = static_cast<const Structure_Type *>(entry)->member_count;
  return 18;
}

// Derives the element count from sizes: 120 bytes of 12-byte elements give 10. A zero element size
// is refused first, since it would be the divisor.
uint16_t cob_query_array_info(TypeResultInfo info, TreeNodeInfo node, uint32_t *count,
                              uint32_t *word) {
  if (!enter(info) || node == nullptr)
    return 21;
  const auto *array = static_cast<const Array_Type *>(entry_of(node->type, entry_array));
  if (array == nullptr)
    return 21;
  const uint32_t size = cob_type_size(array->element_type);
  if (size == 0)
    return 21;
  if (count != nullptr)
    *count = array->byte_size / size;
  if (word != nullptr)
    *word = 0;
  return 20;
}

// Members are numbered from 1. On success the caller owns the new node, while the name stays in
// shared storage until the next call.
uint16_t cob_query_struct_element(TypeResultInfo info, TreeNodeInfo parent, uint32_t index,
                                  TreeNodeInfo *element, const char **name) {
  // The old name is released before any check, so even a failing call ends the life of the name
  // returned earlier.
  std::string().swap(member_name);
  if (element != nullptr)
    *element = nullptr;
  if (name != nullptr)
    *name = nullptr;
  if (!enter(info) || parent == nullptr || index == 0)
    return 25;
  const auto *group = static_cast<const Structure_Type *>(entry_of(parent->type, entry_group));
  if (group == nullptr)
    return 25;
  CobMemberLists lists;
  if (cob_group_lists(group, lists) != 0 || lists.types == nullptr || lists.names == nullptr)
    return 25;
  const Type_List_Element *t = lists.types;
  const Value_List_Element *n = lists.names;
  // Types and names are two parallel lists and must advance together. Index 3 takes two steps, and
  // an index past the end of either list answers 25.
  for (uint32_t i = 1; i < index && t != nullptr && n != nullptr; ++i)
    t = t->next, n = n->next;
  if (t == nullptr || n == nullptr)
    return 25;
  // The name is copied before the node is created, so running out of memory here leaves no node
  // behind.
  try {
    if (n->name != nullptr)
      member_name = n->name;
  } catch (const std::bad_alloc &) {
    return 25;
  }
  // Offsets accumulate down the tree: a member at 4 inside a group at 8 gets offset 12.
  CobTreeNode *node = new_node(cob_resolved_pair(t->type), n->value.value + parent->offset);
  if (node == nullptr)
    return 25;
  // Without an output to receive it, the node is deleted at once; the call then just tells whether
  // the member exists.
  if (element != nullptr)
    *element = node;
  else
    delete node;
  if (name != nullptr)
    *name = n->name != nullptr ? member_name.c_str() : nullptr;
  return 24;
}

// The index starts at 1 and is not compared with the size of the table, so the caller keeps it
// between 1 and the count from cob_query_array_info.
uint16_t cob_query_array_element(TypeResultInfo info, TreeNodeInfo parent, uint32_t index,
                                 TreeNodeInfo *element) {
  if (element != nullptr)
    *element = nullptr;
  if (!enter(info) || parent == nullptr)
    return 27;
  const auto *array = static_cast<const Array_Type *>(entry_of(parent->type, entry_array));
  if (array == nullptr)
    return 27;
  const DbgTypeId type = cob_resolved_pair(array->element_type);
  const uint32_t size = cob_type_size(type);
  if (size == 0)
    return 27;
  // Element 3 of 10-byte elements in a table at offset 8 lies at 2 * 10 + 8 = 28.
  CobTreeNode *node = new_node(type, (index - 1) * size + parent->offset);
  if (node == nullptr)
    return 27;
  if (element != nullptr)
    *element = node;
  else
    delete node;
  return 26;
}

// Builds the subscripted name, so parent "TAB" and index 3 give "TAB(3)". The text lasts until the
// next call; a null parent or a lack of memory gives null.
const char *cob_array_element_name(TypeResultInfo, TreeNodeInfo, const char *parent,
                                   uint32_t index) {
  std::string().swap(element_name);
  if (parent == nullptr)
    return nullptr;
  try {
    char number[24];
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(static_cast<int32_t>(index)));
    element_name = std::string(parent) + "(" + number + ")";
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  return element_name.c_str();
}

// Answers 56 in every case. With a null item or node the outputs are not written, so the caller
// cannot learn of that from the code.
uint16_t cob_stack_item_address(DbgContext, EvalResultInfo item, TreeNodeInfo node,
                                uint32_t *address, DbgTypeId *type) {
  if (item != nullptr && node != nullptr) {
    if (address != nullptr)
      *address = item->base + node->offset;
    if (type != nullptr)
      *type = node->type;
  }
  return 56;
}

// Loads the value's bytes into the shared buffer, from memory, a register or the result itself,
// then has cob_format_value turn them into text. 38 means there is text to show; the other codes
// say why there is none.
uint16_t cob_format_tree_value(TreeNodeInfo node, uint16_t rep, EvalResultInfo item,
                               const char **text) {
  if (text != nullptr)
    *text = nullptr;
  if (node == nullptr || item == nullptr || text == nullptr)
    return 41;
  // These 100 bytes also cover the fixed-size uses below: the TRUE and FALSE texts, and the
  // clearing of at least 16 bytes even when the item is shorter.
  if (!buffer_room(100))
    return 41;
  const uint32_t address = item->base + node->offset;
  cob().context = item->context;
  cob().item_kind = item->kind;
  uint16_t mode = 0;
  // If the mode cannot be read, the one already in force stays and formatting goes on.
  if (svc::context_mode(item->context, &mode) == 0)
    cob().mode = mode;
  uint32_t length = 0;
  // A condition name shows whether it holds.
  if (item->kind == cob_memory && item->length == 0 && cob_is_condition(node->type)) {
    // The test is made from the address and type, not from bytes in the buffer, so the item must
    // be in memory and have no length of its own.
    CobValue value;
    value.kind = cob_memory;
    value.address = address;
    value.type = node->type;
    bool truth = false;
    if (cob_condition_truth(value, truth) != 0)
      return 39;
    const char *shown = truth ? "TRUE" : "FALSE";
    std::copy(shown, shown + std::strlen(shown) + 1, value_buffer.begin());
    *text = reinterpret_cast<const char *>(value_buffer.data());
    return 38;
  }
  switch (item->kind) {
  case cob_memory: {
    // A length on the item overrides the size of its type. The size is checked before it is used
    // to grow the buffer.
    const uint32_t size = item->length != 0 ? item->length : cob_type_size(node->type);
    if (size == 0 || size > 0xFFFFFF)
      return 41;
    if (!buffer_room(size + 1))
      return 41;
    // Nothing of an earlier value shows through a short item.
    std::fill(value_buffer.begin(), value_buffer.begin() + std::max<uint32_t>(size, 16), 0);
    length = item->length;
    const void *entry = entry_of(node->type, entry_item);
    const bool file = entry != nullptr && cob_desc_class(cob_item_text(entry).c_str()) == 8;
    // A class 8 item at address 0 is not read; the cleared buffer goes to the formatter instead.
    if (!(address == 0 && file)) {
      if (svc::read_exact(address, size, value_buffer.data()) != 0)
        return 39;
      const uint16_t status =
          cob_pointer_for_display(size, address, value_buffer.data(), node->type);
      if (status == cob_no_bytes)
        return 39;
      if (status != 0)
        return 41;
    }
    break;
  }
  case cob_register: {
    std::vector<unsigned char> bytes;
    const uint16_t status = cob_register_bytes(item->reg, bytes);
    if (status == cob_register_unavailable)
      return 43;
    if (status != 0 || !buffer_room(bytes.size()))
      return 41;
    std::memcpy(value_buffer.data(), bytes.data(), bytes.size());
    break;
  }
  case cob_bytes: {
    const size_t n = item->bytes.size();
    const bool hex = is_primitive(item->type) && item->type.index == prim_hex;
    // A hexadecimal result is turned into a four-byte integer. Other bytes get one extra position,
    // which the clearing below leaves as a terminating zero.
    if (!buffer_room(hex ? 4 : n + 1))
      return 41;
    std::fill(value_buffer.begin(), value_buffer.end(), 0);
    if (hex) {
      if (cob_hex_to_integer(item->bytes.data(), static_cast<uint32_t>(n), value_buffer.data(),
                             prim_address) != 0)
        return 40;
    } else if (is_primitive(item->type) && item->type.index == prim_number_text && n > 0 &&
               item->bytes[0] == '+') {
      // A leading plus is dropped, so "+12" is passed on as "12", while "-12" keeps its sign.
      std::memcpy(value_buffer.data(), item->bytes.data() + 1, n - 1);
    } else if (n > 0) {
      std::memcpy(value_buffer.data(), item->bytes.data(), n);
    }
    break;
  }
  default:
    return 41;
  }
  const char *out = nullptr;
  // The length is nonzero just for a memory item that carries its own. Success with an empty text
  // is reported as 60, not 38.
  switch (cob_format_value(value_buffer.data(), node->type, length, rep, &out)) {
  case cob_ok:
    *text = out;
    return out != nullptr && *out != '\0' ? 38 : 60;
  case cob_unsupported:
    return 40;
  case cob_no_bytes:
    return 39;
  case 12:
    return 42;
  case 13:
    return 43;
  case 14:
    return 44;
  case cob_bad_packed:
    return 60;
  default:
    return 41;
  }
}

// Turns running out of memory anywhere in the update into 48, so the exception does not reach the
// caller.
uint16_t cob_update_tree_value(DbgContext context, EvalResultInfo item, TreeNodeInfo node,
                               uint16_t rep, const char *text) {
  // A condition name holds no storage of its own to be changed.
  if (node != nullptr && cob_is_condition(node->type))
    return 49;
  try {
    return update(context, item, node, rep, text);
  } catch (const std::bad_alloc &) {
    return 48;
  }
}

uint16_t cob_query_types(uint32_t *count, const uint32_t **types, uint32_t) {
  if (count != nullptr)
    *count = 5;
  if (types != nullptr)
    *types = evaluator_types;
  return 50;
}

// For an unknown type the count is 0 and the code 53; the list pointer is still set, so go by the
// count before reading it.
uint16_t cob_query_type_reps(uint32_t type, uint32_t *count, const uint32_t **reps) {
  const int n = reps_of(type, type_reps);
  if (count != nullptr)
    *count = static_cast<uint32_t>(n);
  if (reps != nullptr)
    *reps = type_reps;
  return n != 0 ? 52 : 53;
}

// 54 when the representation is offered for the type and became its default, else 55.
uint16_t cob_set_default_rep_code(uint16_t type, uint16_t rep) {
  uint32_t offered[2];
  const int n = reps_of(type, offered);
  // A match also proves that the type is one reps_of knows, so default_rep is never indexed with
  // an unchecked number. For type 4, representation 10 is accepted and 6 answers 55 with no
  // change.
  for (int i = 0; i < n; ++i)
    if (offered[i] == rep) {
      cob().default_rep[type] = rep;
      return 54;
    }
  return 55;
}

// The same change for callers that need no answer; a representation that is not offered is
// silently ignored.
void cob_set_default_rep(uint16_t type, uint16_t rep) { (void)cob_set_default_rep_code(type, rep); }
