#include "eval/evaluator_proxy.hpp"

#include "cul/cul_utf8.hpp"
#include "cul/unsigned_bits.hpp"
#include "eval/evaluator_name_services.hpp"
#include "eval/result_type.hpp"
#include "eval/type_rep_entry.hpp"

#include <map>
#include <mutex>
#include <vector>

namespace {

using Terminate_Entry = void (*)();

// A text the evaluator made from the expression it was given in UTF-8, in the
// engine's own characters again (a text that is no UTF-8 is the evaluator's own).
IString from_evaluator(IString text) {
  IString narrowed = text;
  return utf8_to_latin1(narrowed, false) == UTF8_OK ? narrowed : text;
}

// How many proxies hold each terminate entry: an evaluator serving two
// languages is ended once, by the last of its proxies.
struct Terminate_Holders {
  std::mutex lock;
  std::map<Terminate_Entry, int> count;
};

Terminate_Holders &terminate_holders() {
  static Terminate_Holders holders;
  return holders;
}

void hold_terminate(Terminate_Entry entry) {
  if (entry == nullptr)
    return;
  Terminate_Holders &holders = terminate_holders();
  std::lock_guard guard(holders.lock);
  ++holders.count[entry];
}

// True when the caller was the last holder.
bool release_terminate(Terminate_Entry entry) {
  if (entry == nullptr)
    return false;
  Terminate_Holders &holders = terminate_holders();
  std::lock_guard guard(holders.lock);
  auto found = holders.count.find(entry);
  if (found == holders.count.end() || --found->second > 0)
    return false;
  holders.count.erase(found);
  return true;
}

// A query that makes a named node: the node, and its name, only on success.
template <class Query> TreeNodeInfo named_node(uint16_t success, IString &name, Query query) {
  TreeNodeInfo made = nullptr;
  const char *made_name = nullptr;
  if (query(&made, &made_name) != success)
    return nullptr;
  name = made_name == nullptr ? IString() : IString(made_name);
  return made;
}

} // namespace

uint32_t Evaluator_Proxy::language_index_of(uint8_t language) {
  switch (language) {
  case 2:
    return 1;
  case 3:
    return 2;
  case 5:
    return 3;
  case 6:
    return 4;
  case 7:
    return 5;
  case 9:
    return 6;
  case 10:
    return 7;
  case 11:
    return 8;
  case 12:
    return 9;
  default:
    return 0;
  }
}

Evaluator_Proxy::Evaluator_Proxy(uint8_t language, const DbgEvaluatorTable &table)
    : language_index_(language_index_of(language)), language_(language), table_(table) {
  hold_terminate(table_.DbgTerminate);
}

Evaluator_Proxy::~Evaluator_Proxy() {
  for (uint32_t i = 0; i < type_entries_.count(); ++i)
    delete type_entries_.at(i);
  disassembler_.reset();
  if (release_terminate(table_.DbgTerminate))
    table_.DbgTerminate();
}

void Evaluator_Proxy::reset_before(ExprIntRep rep) {
  if (table_.DbgResetExprIntRep != nullptr)
    reset_int_rep(rep);
}

uint16_t Evaluator_Proxy::evaluate_int_rep(ExprIntRep rep, DbgContext context, IString &message,
                                           EvalResultInfo &result) {
  if (table_.DbgEvaluateExpr == nullptr)
    return 33;
  reset_before(rep);
  EvalResultInfo made = nullptr;
  const char *text_out = nullptr;
  uint16_t code = table_.DbgEvaluateExpr(rep, context, &made, &text_out);
  if (code == 32) {
    message = from_evaluator(text(text_out));
    result = made;
  }
  return code;
}

uint16_t Evaluator_Proxy::build_int_rep(const IString &text_in, DbgContext context,
                                        ExprIntRep &result) {
  if (table_.DbgBuildExprIntRep == nullptr)
    return 1;
  ExprIntRep made = nullptr;
  uint16_t code = table_.DbgBuildExprIntRep(text_in.data(), context, language_index_, 0, &made);
  if (code == 0)
    result = made;
  return code;
}

bool Evaluator_Proxy::test_condition(ExprIntRep rep, DbgContext context) {
  if (table_.DbgTestExpr == nullptr)
    return false;
  reset_before(rep);
  return table_.DbgTestExpr(rep, context) == 8;
}

uint32_t Evaluator_Proxy::result_address_possible(ExprIntRep rep, DbgContext context) {
  if (table_.DbgResultAddressPossible == nullptr)
    return 0;
  reset_before(rep);
  return table_.DbgResultAddressPossible(rep, context);
}

uint16_t Evaluator_Proxy::result_address(ExprIntRep rep, DbgContext context,
                                         Unsigned_Bits &address) {
  if (table_.DbgResultAddress == nullptr)
    return 62;
  reset_before(rep);
  uint32_t value = 0;
  uint16_t code = table_.DbgResultAddress(rep, context, &value);
  if (code == 61)
    address = Unsigned_Bits(value);
  return code;
}

IString Evaluator_Proxy::refusal_text() {
  if (refusal_entry_ == nullptr)
    return IString();
  return from_evaluator(text(refusal_entry_()));
}

uint16_t Evaluator_Proxy::validate(ExprIntRep rep, DbgContext context, TypeResultInfo &result) {
  if (table_.DbgValidateExpr == nullptr)
    return 7;
  reset_before(rep);
  TypeResultInfo made = nullptr;
  uint16_t code = table_.DbgValidateExpr(rep, context, &made);
  if (code == 2)
    result = made;
  return code;
}

void Evaluator_Proxy::free_int_rep(ExprIntRep rep) {
  if (table_.DbgFreeExprIntRep != nullptr)
    table_.DbgFreeExprIntRep(rep);
}

void Evaluator_Proxy::free_eval_result(EvalResultInfo result) {
  if (table_.DbgFreeEvalResultInfo != nullptr)
    table_.DbgFreeEvalResultInfo(result);
}

void Evaluator_Proxy::free_type_result(TypeResultInfo info) {
  if (table_.DbgFreeTypeResultInfo != nullptr)
    table_.DbgFreeTypeResultInfo(info);
}

void Evaluator_Proxy::free_tree_node(TreeNodeInfo node) {
  if (table_.DbgFreeTreeNodeInfo != nullptr)
    table_.DbgFreeTreeNodeInfo(node);
}

IString Evaluator_Proxy::named_type_text(const char *name, DbgTypeId type) {
  if (table_.DbgTypeName == nullptr)
    return IString();
  return text(table_.DbgTypeName(name, type));
}

IString Evaluator_Proxy::type_text(const void *, DbgTypeId type) {
  if (table_.DbgTypeName == nullptr)
    return IString();
  return text(table_.DbgTypeName(nullptr, type));
}

IString Evaluator_Proxy::class_member_full_name(TypeResultInfo info, TreeNodeInfo node,
                                                const IString &parent, const IString &element) {
  if (table_.DbgClassMemberFullName == nullptr)
    return IString();
  return text(table_.DbgClassMemberFullName(info, node, parent.data(), element.data()));
}

IString Evaluator_Proxy::array_element_full_name(TypeResultInfo info, TreeNodeInfo node,
                                                 const IString &parent, uint32_t index) {
  if (table_.DbgArrayElementFullName == nullptr)
    return IString();
  return text(table_.DbgArrayElementFullName(info, node, parent.data(), index));
}

IString Evaluator_Proxy::qualified_member_name(TypeResultInfo info, TreeNodeInfo node,
                                               const IString &parent, const IString &member) {
  if (table_.DbgQualifiedMemberName == nullptr)
    return IString();
  return text(table_.DbgQualifiedMemberName(info, node, parent.data(), member.data()));
}

IString Evaluator_Proxy::base_class_full_name(TypeResultInfo info, TreeNodeInfo node,
                                              const IString &parent, const IString &base) {
  if (table_.DbgBaseClassFullName == nullptr)
    return IString();
  return text(table_.DbgBaseClassFullName(info, node, parent.data(), base.data()));
}

IString Evaluator_Proxy::pointee_full_name(TypeResultInfo info, TreeNodeInfo node,
                                           const IString &pointer) {
  if (table_.DbgPointeeFullName == nullptr)
    return IString();
  return text(table_.DbgPointeeFullName(info, node, pointer.data()));
}

IString Evaluator_Proxy::parenthesize(const IString &expression) {
  if (table_.DbgParenthesize == nullptr)
    return IString();
  return text(table_.DbgParenthesize(expression.data()));
}

TreeNodeInfo Evaluator_Proxy::build_root_node(TypeResultInfo info) {
  if (table_.DbgBuildRootNodeInfo == nullptr)
    return nullptr;
  TreeNodeInfo root = nullptr;
  return table_.DbgBuildRootNodeInfo(info, &root) == 14 ? root : nullptr;
}

Node_Kind_Ptr Evaluator_Proxy::node_kind_info(TypeResultInfo info, TreeNodeInfo node,
                                              const Result_Type_Base &type,
                                              uint8_t representation) {
  switch (type.kind_of(representation)) {
  case DBG_NODE_SCALAR:
    return Node_Kind_Ptr(new Scalar_Node_Kind());
  case DBG_NODE_POINTER:
    return Node_Kind_Ptr(new Pointer_Node_Kind());
  case DBG_NODE_STRUCT: {
    if (table_.DbgQueryStructInfo == nullptr)
      return nullptr;
    uint32_t count = 0;
    if (table_.DbgQueryStructInfo(info, node, &count) != 18)
      count = 0;
    return Node_Kind_Ptr(new Struct_Node_Kind(count));
  }
  case DBG_NODE_ARRAY: {
    if (table_.DbgQueryArrayInfo == nullptr)
      return nullptr;
    uint32_t count = 0;
    uint32_t first = 0;
    if (table_.DbgQueryArrayInfo(info, node, &count, &first) != 20) {
      count = 0;
      first = 0;
    }
    return Node_Kind_Ptr(new Array_Node_Kind(count, first));
  }
  case DBG_NODE_CLASS: {
    if (table_.DbgQueryClassInfo == nullptr)
      return nullptr;
    uint32_t members = 0;
    uint32_t bases = 0;
    const char *name = nullptr;
    DbgTypeId class_type;
    if (table_.DbgQueryClassInfo(info, node, &members, &bases, &name, &class_type) != 22) {
      members = 0;
      bases = 0;
      name = nullptr;
      class_type = DbgTypeId();
    }
    return Node_Kind_Ptr(new Class_Node_Kind(name, bases, members, class_type));
  }
  default:
    return nullptr;
  }
}

std::unique_ptr<Result_Type> Evaluator_Proxy::result_type(TypeResultInfo info, TreeNodeInfo node) {
  if (table_.DbgQueryResultType == nullptr)
    return nullptr;
  uint16_t count = 0;
  const uint16_t *kinds = nullptr;
  const uint16_t *representations = nullptr;
  uint16_t default_position = 0;
  const char *name = nullptr;
  uint16_t code = table_.DbgQueryResultType(info, node, &count, &kinds, &representations,
                                            &default_position, &name);
  if (code != 16 || count == 0 || kinds == nullptr || representations == nullptr)
    return std::make_unique<Result_Type>();
  std::vector<uint8_t> rep_list;
  std::vector<uint8_t> kind_list;
  for (uint16_t i = 0; i < count; ++i) {
    rep_list.push_back(static_cast<uint8_t>(representations[i]));
    kind_list.push_back(static_cast<uint8_t>(kinds[i]));
  }
  return std::make_unique<Result_Type>(rep_list, kind_list, default_position, text(name));
}

TreeNodeInfo Evaluator_Proxy::array_element(TypeResultInfo info, TreeNodeInfo node,
                                            uint32_t index) {
  if (table_.DbgQueryArrayElementInfo == nullptr)
    return nullptr;
  TreeNodeInfo element = nullptr;
  return table_.DbgQueryArrayElementInfo(info, node, index, &element) == 26 ? element : nullptr;
}

TreeNodeInfo Evaluator_Proxy::base_class(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                         IString &name, uint32_t *flags) {
  if (table_.DbgQueryClassBaseClassInfo == nullptr)
    return nullptr;
  return named_node(30, name, [&](TreeNodeInfo *made, const char **made_name) {
    return table_.DbgQueryClassBaseClassInfo(info, node, index, made, made_name, flags);
  });
}

TreeNodeInfo Evaluator_Proxy::class_member(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                           IString &name) {
  if (table_.DbgQueryClassMemberInfo == nullptr)
    return nullptr;
  return named_node(28, name, [&](TreeNodeInfo *made, const char **made_name) {
    return table_.DbgQueryClassMemberInfo(info, node, index, made, made_name);
  });
}

TreeNodeInfo Evaluator_Proxy::struct_element(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                             IString &name) {
  if (table_.DbgQueryStructElementInfo == nullptr)
    return nullptr;
  return named_node(24, name, [&](TreeNodeInfo *made, const char **made_name) {
    return table_.DbgQueryStructElementInfo(info, node, index, made, made_name);
  });
}

uint16_t Evaluator_Proxy::format_tree_value(EvalResultInfo result, TreeNodeInfo node,
                                            uint8_t representation, IString &value) {
  if (table_.DbgFormatTreeValue == nullptr)
    return 41;
  const char *formatted = nullptr;
  uint16_t code = table_.DbgFormatTreeValue(node, representation, result, &formatted);
  if (code == 38)
    value = text(formatted);
  return code;
}

uint16_t Evaluator_Proxy::update_tree_value(DbgContext context, TreeNodeInfo node,
                                            uint8_t representation, EvalResultInfo result,
                                            const IString &value) {
  if (table_.DbgUpdateTreeValue == nullptr)
    return 48;
  return table_.DbgUpdateTreeValue(context, result, node, representation, value.data());
}

uint16_t Evaluator_Proxy::stack_item_address(DbgContext context, EvalResultInfo result,
                                             TreeNodeInfo node, uint32_t &address,
                                             DbgTypeId &type) {
  if (table_.DbgCalcStackItemAddress == nullptr)
    return 57;
  return table_.DbgCalcStackItemAddress(context, result, node, &address, &type);
}

uint16_t Evaluator_Proxy::name_query(uint32_t selector, const char *name, IString &first,
                                     IString &second) {
  IString given = text(name);
  if (table_.DbgNameQuery == nullptr) {
    first = given;
    second = given;
    return 0;
  }
  const char *first_out = nullptr;
  const char *second_out = nullptr;
  uint16_t code = table_.DbgNameQuery(selector, name, &first_out, &second_out);
  if (code == 66) {
    first = text(first_out);
    second = text(second_out);
  } else {
    first = given;
    second = given;
  }
  return code;
}

uint16_t Evaluator_Proxy::name_parts_query(uint32_t selector1, uint32_t selector2, const char *name,
                                           IString &first, IString &second, IString &third) {
  IString given = text(name);
  if (table_.DbgNamePartsQuery == nullptr) {
    first = given;
    second = given;
    third = given;
    return 0;
  }
  const char *first_out = nullptr;
  const char *second_out = nullptr;
  const char *third_out = nullptr;
  uint16_t code =
      table_.DbgNamePartsQuery(selector1, selector2, name, &first_out, &second_out, &third_out);
  if (code == 69) {
    first = text(first_out);
    second = text(second_out);
    third = text(third_out);
  } else {
    first = given;
    second = given;
    third = given;
  }
  return code;
}

Evaluator_Name_Services *Evaluator_Proxy::disassembler() {
  if (disassembler_ == nullptr)
    disassembler_ = std::make_unique<Evaluator_Name_Services>(this, language_);
  return disassembler_.get();
}

CUL_Pointer_List<Type_Rep_Entry> &Evaluator_Proxy::type_entries() {
  if (type_entries_.count() != 0 || table_.DbgQueryTypes == nullptr ||
      table_.DbgQueryTypeRepresentations == nullptr)
    return type_entries_;
  uint32_t type_count = 0;
  const uint32_t *types = nullptr;
  if (table_.DbgQueryTypes(&type_count, &types, language_index_) != 50 || type_count == 0 ||
      types == nullptr)
    return type_entries_;
  // The evaluator's list may change on its next call: copy it first.
  std::vector<uint32_t> type_codes(types, types + type_count);
  for (uint32_t type : type_codes) {
    uint32_t count = 0;
    const uint32_t *codes = nullptr;
    if (table_.DbgQueryTypeRepresentations(type, &count, &codes) != 52 || count == 0 ||
        codes == nullptr)
      break;
    std::vector<uint8_t> representations;
    for (uint32_t i = 0; i < count; ++i)
      representations.push_back(static_cast<uint8_t>(codes[i]));
    auto entry = std::make_unique<Type_Rep_Entry>(static_cast<uint8_t>(type), representations,
                                                  representations.front(), this);
    type_entries_.append(entry.release());
  }
  return type_entries_;
}

void Evaluator_Proxy::set_default_rep(uint8_t type_code, uint8_t representation) {
  if (table_.DbgSetDefaultRep != nullptr)
    table_.DbgSetDefaultRep(type_code, representation);
}

void Evaluator_Proxy::reset_int_rep(ExprIntRep rep) {
  if (table_.DbgResetExprIntRep != nullptr)
    table_.DbgResetExprIntRep(rep);
}
