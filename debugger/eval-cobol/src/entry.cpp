// The evaluator's entry table, its initialisation, and the entries that
// validate, evaluate and test an expression.
#include "cob_eval.hpp"
#include "qtrrlib.h"

#include <cstring>
#include <new>

// Entries of the tree-node part.
uint16_t cob_build_root_node(TypeResultInfo info, TreeNodeInfo *root);
void cob_free_tree_node(TreeNodeInfo node);
uint16_t cob_query_result_type(TypeResultInfo info, TreeNodeInfo node, uint16_t *count,
                               const uint16_t **kinds, const uint16_t **reps,
                               uint16_t *default_position, const char **word);
uint16_t cob_query_struct_info(TypeResultInfo info, TreeNodeInfo node, uint32_t *count);
uint16_t cob_query_array_info(TypeResultInfo info, TreeNodeInfo node, uint32_t *count,
                              uint32_t *word);
uint16_t cob_query_struct_element(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                  TreeNodeInfo *element, const char **name);
uint16_t cob_query_array_element(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                 TreeNodeInfo *element);
uint16_t cob_format_tree_value(TreeNodeInfo node, uint16_t rep, EvalResultInfo item,
                               const char **text);
uint16_t cob_update_tree_value(DbgContext context, EvalResultInfo item, TreeNodeInfo node,
                               uint16_t rep, const char *text);
const char *cob_array_element_name(TypeResultInfo, TreeNodeInfo, const char *parent,
                                   uint32_t index);
uint16_t cob_query_types(uint32_t *count, const uint32_t **types, uint32_t);
uint16_t cob_query_type_reps(uint32_t type, uint32_t *count, const uint32_t **reps);
void cob_set_default_rep(uint16_t type, uint16_t rep);
uint16_t cob_stack_item_address(DbgContext, EvalResultInfo item, TreeNodeInfo node,
                                uint32_t *address, DbgTypeId *type);

// Slots that are not named here become 0. The values are the ones the formatters test for: 6
// quoted text, 8 floating point, 9 a pointer in hexadecimal, 2 decimal and 16 a class name.
void cob_reset_default_reps() {
  uint16_t *reps = cob().default_rep;
  // The size is taken from the array member; sizeof reps would be the size of a pointer.
  std::memset(reps, 0, sizeof cob().default_rep);
  reps[1] = 6;
  reps[2] = 8;
  reps[4] = 9;
  reps[16] = 2;
  reps[17] = 16;
}

namespace {

// Sets the two bytes used as a double-byte blank for the current code page. Any page not listed
// gets two single-byte blanks.
void choose_dbcs_space() {
  unsigned char *space = cob().dbcs_space;
  switch (cob_code_page()) {
  case 932:
  case 938:
  case 942:
  case 948:
    space[0] = 0x81, space[1] = 0x40;
    break;
  case 949:
  case 1381:
    space[0] = 0xA1, space[1] = 0xA1;
    break;
  case 950:
    space[0] = 0xA1, space[1] = 0x40;
    break;
  default:
    space[0] = 0x20, space[1] = 0x20;
  }
}

// Handed out by cob_fill_table for the caller to run. The service table is copied, so the caller's
// own need not stay in place; without one the stored table is cleared. The answer is the status of
// the COBOL run time's own start, cut to 16 bits.
uint16_t initialize(DbgEvaluatorTable *, DbgExprServiceTable *services) {
  if (services != nullptr)
    std::memcpy(&cob().services, services, sizeof(DbgExprServiceTable));
  else
    cob().services = DbgExprServiceTable{};
  cob_reset_default_reps();
  choose_dbcs_space();
  int32_t word = 0;
  return static_cast<uint16_t>(_qtrCOBOLInit(1, 1, &word, 0));
}

// The prologue every run shares; false when the context mode is not known.
bool prologue(ExprIntRep rep, DbgContext context, uint32_t operation) {
  // The refusal of an earlier request goes first, so a run that fails before it reaches the tree
  // leaves no old text behind.
  cob_clear_refusal();
  cob().context = context;
  cob().operation = operation;
  uint16_t mode = 0;
  if (svc::context_mode(context, &mode) != 0)
    return false;
  cob().mode = mode;
  // Records whether the whole expression is a single operand, which representation() turns into a
  // default of 6. A test, operation 3, leaves the earlier setting alone, and so does any mode but
  // 1, where representation() does not look at it.
  if (operation != 3 && mode == 1)
    cob().text_result = rep != nullptr && rep->root && rep->root->node_class == 2 ? 1 : 0;
  return true;
}

// A refusal's words hold only for the status the request ends with.
void keep_refusal_of(uint16_t status) {
  if (status == cob_ok || status != cob().refusal_status)
    cob_clear_refusal();
}

// A null expression gives a null root. cob_run answers that with cob_unsupported, so the entries
// can use the root without a test once the status is cob_ok.
CobExprNode *root_of(ExprIntRep rep) { return rep == nullptr ? nullptr : rep->root.get(); }

// Running the tree allocates memory, so a failed allocation becomes a status here and does not
// pass through the entry table as an exception.
uint16_t run_root(ExprIntRep rep) {
  try {
    return cob_run(root_of(rep));
  } catch (const std::bad_alloc &) {
    return cob_no_memory;
  }
}

void release(ExprIntRep rep) { cob_release_values(root_of(rep)); }

uint16_t representation() { return cob().mode == 1 && cob().text_result != 0 ? 6 : 0; }

// On 2 the caller owns the record in RESULT and gives it back through free_type_result. With other
// codes RESULT is null. The statuses of cob_run are translated to the codes of this entry, and
// those without a case of their own stay at 7.
uint16_t validate(ExprIntRep rep, DbgContext context, TypeResultInfo *result) {
  if (result != nullptr)
    *result = nullptr;
  if (!prologue(rep, context, 2))
    return 7;
  const uint16_t status = run_root(rep);
  keep_refusal_of(status);
  uint16_t code = 7;
  CobExprNode *root = root_of(rep);
  if (status == cob_ok) {
    // An expression can run well and still leave no value; then there is no type to report and the
    // code is 3.
    if (root->values.empty()) {
      code = 3;
    } else if (auto *record = new (std::nothrow) CobTypeResult; record == nullptr) {
      code = 7;
    } else {
      // The reference leads into the tree, whose values are released before the return, so what
      // the caller needs is copied into the record.
      const CobValue &value = root->values.front();
      record->context = context;
      record->type = value.type;
      record->kind = value.kind;
      record->representation = representation();
      // Without a place for the record it is freed at once; the expression still counts as valid.
      if (result != nullptr)
        *result = record;
      else
        delete record;
      code = 2;
    }
  } else if (status == 1) {
    code = 4;
  } else if (status == 3) {
    code = 5;
  } else if (status == 5) {
    code = 6;
  } else if (status == 6 || status == 20) {
    code = 3;
  }
  release(rep);
  return code;
}

void free_type_result(TypeResultInfo info) { delete info; }
void free_eval_result(EvalResultInfo info) { delete info; }

// Moves one value into a record for the caller and answers 32 on success or 33. The name is kept
// in the shared state, so the text pointer stays good until result_text is next changed, which
// every evaluate does at its start.
uint16_t fill_result(CobValue &value, DbgContext context, EvalResultInfo *result,
                     const char **text) {
  auto *record = new (std::nothrow) CobEvalResult;
  if (record == nullptr)
    return 33;
  try {
    // The copy of the name can fail for lack of memory; the record is not yet owned by anyone else
    // and is freed by hand.
    cob().result_text = value.name;
  } catch (const std::bad_alloc &) {
    delete record;
    return 33;
  }
  record->context = context;
  record->base = value.address;
  record->type = value.type;
  record->kind = value.kind;
  record->representation = representation();
  switch (value.kind) {
  case cob_memory:
    record->storage_flag = value.storage_flag;
    record->length = value.refmod_length;
    break;
  case cob_register:
    record->reg = value.reg;
    break;
  case cob_bytes:
    // Taken before the move below, which leaves the value without its bytes.
    record->length = static_cast<uint32_t>(value.bytes.size());
    record->bytes = std::move(value.bytes);
    // The bytes now belong to the record, so the value must no longer claim them when the tree is
    // released.
    value.holds_bytes = false;
    break;
  default:
    delete record;
    cob().result_text.clear();
    return 33;
  }
  if (result != nullptr)
    *result = record;
  else
    delete record;
  if (text != nullptr)
    *text = cob().result_text.c_str();
  return 32;
}

// On 32 the caller owns the record and frees it through free_eval_result. Other codes leave both
// outputs null. address_possible and result_address run through here too, so they also end the
// life of a text from an earlier call.
uint16_t evaluate(ExprIntRep rep, DbgContext context, EvalResultInfo *result, const char **text) {
  // The swap gives the memory back, which clear() need not do.
  std::string().swap(cob().result_text);
  if (result != nullptr)
    *result = nullptr;
  if (text != nullptr)
    *text = nullptr;
  if (!prologue(rep, context, 1))
    return 33;
  const uint16_t status = run_root(rep);
  keep_refusal_of(status);
  uint16_t code = 33;
  CobExprNode *root = root_of(rep);
  if (status == cob_ok)
    code = root->values.empty() ? 33 : fill_result(root->values.front(), context, result, text);
  else if (status == 1)
    code = 34;
  else if (status == 4)
    code = 35;
  else if (status == 10)
    code = 36;
  else if (status == 17)
    code = 58;
  // Comes after fill_result, which still reads from and moves out of the root's value.
  release(rep);
  return code;
}

// Answers 8 for true and 9 for false. 10 stands for an expression that ran but is no condition,
// and also for the statuses 1 and 3.
uint16_t test(ExprIntRep rep, DbgContext context) {
  if (!prologue(rep, context, 3))
    return 11;
  const uint16_t status = run_root(rep);
  keep_refusal_of(status);
  uint16_t code = 11;
  if (status == cob_ok) {
    code = 10;
    CobExprNode *root = root_of(rep);
    if (!root->values.empty()) {
      const CobValue &value = root->values.front();
      bool holds = false;
      // A truth value is read as four bytes, so the size is tested before the copy; any value but
      // 0 counts as true.
      if (is_primitive(value.type) && value.type.index == prim_truth && value.bytes.size() >= 4) {
        uint32_t truth = 0;
        std::memcpy(&truth, value.bytes.data(), 4);
        code = truth != 0 ? 8 : 9;
      } else if (value.kind == cob_memory && value.refmod_length == 0 &&
                 cob_is_condition(value.type) && cob_condition_truth(value, holds) == cob_ok) {
        code = holds ? 8 : 9; // a condition name, as a condition
      }
    }
  } else if (status == 1 || status == 3) {
    code = 10;
  } else if (status == 4) {
    code = 12;
  } else if (status == 10) {
    code = 13;
  }
  release(rep);
  return code;
}

// Drops the values of all nodes but keeps the tree, so the expression can be run again.
void reset(ExprIntRep rep) { release(rep); }

uint16_t build(const char *text, DbgContext, uint32_t, uint32_t, ExprIntRep *result) {
  cob_clear_refusal();
  return cob_build(text, result);
}

bool hex_address(const CobEvalResult &r, uint32_t *address) {
  return cob_hex_to_integer(r.bytes.data(), static_cast<uint32_t>(r.bytes.size()), address,
                            prim_address) == 0;
}

// Runs a full evaluation to find the answer, so it has the same effects on the shared state. The
// record is held by a unique_ptr and is freed on every way out.
uint32_t address_possible(ExprIntRep rep, DbgContext context) {
  EvalResultInfo result = nullptr;
  const uint16_t code = evaluate(rep, context, &result, nullptr);
  std::unique_ptr<CobEvalResult> owned(result);
  if (code != 32 || !owned)
    return 0;
  const DbgTypeId t = owned->type;
  if (!is_primitive(t) || is_prim_pointer(t))
    return 1;
  // A value in storage has an address whatever its type; the types below matter for registers and
  // literal bytes.
  if (owned->kind == cob_memory)
    return 1;
  switch (t.index) {
  case prim_int32:
  case prim_uint8:
  case prim_uint16:
  case prim_uint32:
    return 1;
  case prim_hex: {
    uint32_t address = 0;
    return hex_address(*owned, &address) ? 1 : 0;
  }
  default:
    return 0;
  }
}

// An alias of a pointer counts as no pointer here, since the entry is looked at without following
// it.
bool is_pointer_type(DbgTypeId t) {
  if (is_primitive(t))
    return is_prim_pointer(t);
  const void *entry = nullptr;
  return svc::type_entry(t, &entry) == 0 && entry != nullptr && entry_kind(entry) == entry_pointer;
}

// Answers 61 with the address. The evaluation codes 35 and 36 become 64 and 65, and a pointer that
// cannot be read gives 9. ADDRESS is written on success alone and may be null.
uint16_t result_address(ExprIntRep rep, DbgContext context, uint32_t *address) {
  EvalResultInfo result = nullptr;
  const uint16_t code = evaluate(rep, context, &result, nullptr);
  std::unique_ptr<CobEvalResult> owned(result);
  if (code == 35)
    return 64;
  if (code == 36)
    return 65;
  if (code != 32 || !owned)
    return 63;
  uint32_t answer = 0;
  const DbgTypeId t = owned->type;
  switch (owned->kind) {
  case cob_bytes:
    if (is_primitive(t) && t.index == prim_hex) {
      if (!hex_address(*owned, &answer))
        return 63;
    } else if (is_primitive(t) && t.index == prim_int32 && owned->bytes.size() >= 4) {
      std::memcpy(&answer, owned->bytes.data(), 4);
    } else {
      return 63;
    }
    break;
  case cob_register: {
    // A range test, so it depends on the unsigned types standing in order from prim_uint8 to
    // prim_uint32.
    if (!is_primitive(t) || t.index < prim_uint8 || t.index > prim_uint32)
      return 63;
    unsigned char ten[10];
    cob().context = context;
    // The ten-byte area is needed for the call; its content is not used here.
    if (cob_read_register(owned->reg, &answer, ten) != 0)
      return 63;
    break;
  }
  case cob_memory:
    cob().context = context;
    // For a pointer the address wanted is the one it holds: a pointer stored at 2000 that contains
    // 5000 gives 5000. For other types it is the place of the item itself.
    if (is_pointer_type(t)) {
      if (svc::read_exact(owned->base, 4, &answer) != 0)
        return 9;
    } else {
      answer = owned->base;
    }
    break;
  default:
    return 63;
  }
  if (address != nullptr)
    *address = answer;
  return 61;
}

} // namespace

// Walks down the left side in a loop and recurses for the right side alone, so a long chain to the
// left does not deepen the stack.
void cob_release_values(CobExprNode *node) {
  for (; node != nullptr; node = node->left.get()) {
    node->values.clear();
    cob_release_values(node->right.get());
  }
}

// New results go to the front, which is where validate, evaluate and test look for the value of
// the root.
CobValue &cob_new_result(CobExprNode *node) {
  node->values.emplace_front();
  return node->values.front();
}

// Sends a node to the function for its kind: class 2 is an operand, a name or a literal, and class
// 1 an operation. The entries read the result from node->values, not from the return value, which
// is a status. A null node or an operand node without its operand is refused.
uint16_t cob_run(CobExprNode *node) {
  if (node == nullptr)
    return cob_unsupported;
  if (node->node_class == 2) {
    if (!node->operand)
      return cob_unsupported;
    if (node->operand->kind == 1)
      return cob_lookup_name(node, *node->operand);
    if (node->operand->kind == 2)
      return cob_literal_value(node, *node->operand);
    return cob_unsupported;
  }
  if (node->node_class != 1)
    return cob_unsupported;
  switch (node->operation) {
  case cobop_qualify:
    return cob_qualify(node);
  case cobop_subscript:
    return cob_subscript(node);
  case cobop_refmod:
    return cob_refmod(node);
  case cobop_range:
    return cob_range(node);
  case cobop_lt:
  case cobop_gt:
  case cobop_le:
  case cobop_ge:
  case cobop_eq:
  case cobop_ne:
  case cobop_not_gt:
  case cobop_not_lt:
    // All eight relations share one function, so the operation is passed along to tell them apart.
    return cob_compare(node, node->operation);
  case cobop_add:
  case cobop_subtract:
  case cobop_multiply:
  case cobop_divide:
  case cobop_power:
    // The status given with the text must be the one returned, as keep_refusal_of clears a text
    // whose status differs from the final one.
    cob_refuse(cob_unsupported, "The COBOL evaluator computes no arithmetic: an expression with "
                                "+, -, *, / or ** is not evaluated.");
    return cob_unsupported;
  default:
    return cob_unsupported;
  }
}

// Null means there is no refusal to show. The pointer leads into the shared state and is good
// until the refusal changes.
const char *cob_refusal_text() { return cob().refusal.empty() ? nullptr : cob().refusal.c_str(); }

// Fills the table without starting anything: the caller must run the function returned, which
// stores the services and starts the run time. Entries set to nullptr, such as the class queries,
// are not provided.
DbgInitializeEntry cob_fill_table(DbgEvaluatorTable *table) {
  table->DbgBuildExprIntRep = build;
  table->DbgResetExprIntRep = reset;
  table->DbgFreeExprIntRep = cob_free;
  table->DbgValidateExpr = validate;
  table->DbgFreeTypeResultInfo = free_type_result;
  table->DbgTestExpr = test;
  table->DbgBuildRootNodeInfo = cob_build_root_node;
  table->DbgFreeTreeNodeInfo = cob_free_tree_node;
  table->DbgQueryResultType = cob_query_result_type;
  table->DbgQueryStructInfo = cob_query_struct_info;
  table->DbgQueryArrayInfo = cob_query_array_info;
  table->DbgQueryClassInfo = nullptr;
  table->DbgQueryStructElementInfo = cob_query_struct_element;
  table->DbgQueryArrayElementInfo = cob_query_array_element;
  table->DbgQueryClassMemberInfo = nullptr;
  table->DbgQueryClassBaseClassInfo = nullptr;
  table->DbgEvaluateExpr = evaluate;
  table->DbgFreeEvalResultInfo = free_eval_result;
  table->DbgFormatTreeValue = cob_format_tree_value;
  table->DbgUpdateTreeValue = cob_update_tree_value;
  table->DbgClassMemberFullName = nullptr;
  table->DbgQualifiedMemberName = nullptr;
  table->DbgBaseClassFullName = nullptr;
  table->DbgArrayElementFullName = cob_array_element_name;
  table->DbgPointeeFullName = nullptr;
  table->DbgTypeName = nullptr;
  table->DbgParenthesize = nullptr;
  table->DbgQueryTypes = cob_query_types;
  table->DbgQueryTypeRepresentations = cob_query_type_reps;
  table->DbgSetDefaultRep = cob_set_default_rep;
  table->DbgCalcStackItemAddress = cob_stack_item_address;
  table->DbgResultAddressPossible = address_possible;
  table->DbgResultAddress = result_address;
  return initialize;
}
