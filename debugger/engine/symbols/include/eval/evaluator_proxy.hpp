// One loaded evaluator: a private copy of its entry table, each entry tested
// before it is called, with a fixed answer for an entry the evaluator left out.
#pragma once

#include "cul/cul_list.hpp"
#include "eval/evaluator_interface.h"
#include "eval/node_kind.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class Evaluator_Name_Services;
class Result_Type;
class Result_Type_Base;
class Type_Rep_Entry;
class Unsigned_Bits;

struct Node_Kind_Deleter {
  void operator()(Node_Kind *node) const { delete_node_kind(node); }
};
using Node_Kind_Ptr = std::unique_ptr<Node_Kind, Node_Kind_Deleter>;

class Evaluator_Proxy {
public:
  // The index the evaluator is given for an engine language code; 0 for none.
  static uint32_t language_index_of(uint8_t language);

  Evaluator_Proxy(uint8_t language, const DbgEvaluatorTable &table);
  Evaluator_Proxy(const Evaluator_Proxy &) = delete;
  Evaluator_Proxy &operator=(const Evaluator_Proxy &) = delete;
  // Deletes the type entries, then ends the evaluator when no other proxy
  // still holds the same terminate entry.
  virtual ~Evaluator_Proxy();

  virtual uint8_t evaluator_language_code() const { return language_; }
  virtual uint32_t language_index() const { return language_index_; }
  virtual uint16_t evaluate_int_rep(ExprIntRep rep, DbgContext context, IString &message,
                                    EvalResultInfo &result);
  virtual uint16_t build_int_rep(const IString &text, DbgContext context, ExprIntRep &result);
  virtual bool test_condition(ExprIntRep rep, DbgContext context);
  virtual uint32_t result_address_possible(ExprIntRep rep, DbgContext context);
  virtual uint16_t result_address(ExprIntRep rep, DbgContext context, Unsigned_Bits &address);
  virtual uint16_t validate(ExprIntRep rep, DbgContext context, TypeResultInfo &result);
  // The evaluator's own words for its latest refusal; empty when it has none.
  virtual IString refusal_text();
  // The evaluator's entry that gives that text (null: it has none).
  void set_refusal_entry(const char *(*entry)()) { refusal_entry_ = entry; }
  virtual void free_int_rep(ExprIntRep rep);
  virtual void free_eval_result(EvalResultInfo result);
  virtual void free_type_result(TypeResultInfo info);
  virtual void free_tree_node(TreeNodeInfo node);
  virtual IString named_type_text(const char *name, DbgTypeId type);
  // The first argument is not looked at.
  virtual IString type_text(const void *unused, DbgTypeId type);
  virtual IString class_member_full_name(TypeResultInfo info, TreeNodeInfo node,
                                         const IString &parent, const IString &element);
  virtual IString array_element_full_name(TypeResultInfo info, TreeNodeInfo node,
                                          const IString &parent, uint32_t index);
  virtual IString qualified_member_name(TypeResultInfo info, TreeNodeInfo node,
                                        const IString &parent, const IString &member);
  virtual IString base_class_full_name(TypeResultInfo info, TreeNodeInfo node,
                                       const IString &parent, const IString &base);
  virtual IString pointee_full_name(TypeResultInfo info, TreeNodeInfo node, const IString &pointer);
  virtual IString parenthesize(const IString &text);
  virtual TreeNodeInfo build_root_node(TypeResultInfo info);
  // What the node is in the representation; null when the evaluator cannot say.
  virtual Node_Kind_Ptr node_kind_info(TypeResultInfo info, TreeNodeInfo node,
                                       const Result_Type_Base &type, uint8_t representation);
  // Null only when the evaluator has no entry; a failed query gives the default object.
  virtual std::unique_ptr<Result_Type> result_type(TypeResultInfo info, TreeNodeInfo node);
  virtual TreeNodeInfo array_element(TypeResultInfo info, TreeNodeInfo node, uint32_t index);
  virtual TreeNodeInfo base_class(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                  IString &name, uint32_t *flags);
  virtual TreeNodeInfo class_member(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                    IString &name);
  virtual TreeNodeInfo struct_element(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                      IString &name);
  virtual uint16_t format_tree_value(EvalResultInfo result, TreeNodeInfo node,
                                     uint8_t representation, IString &value);
  virtual uint16_t update_tree_value(DbgContext context, TreeNodeInfo node, uint8_t representation,
                                     EvalResultInfo result, const IString &value);
  virtual uint16_t stack_item_address(DbgContext context, EvalResultInfo result, TreeNodeInfo node,
                                      uint32_t &address, DbgTypeId &type);
  // Unless the evaluator converts the name, every output is the name itself.
  virtual uint16_t name_query(uint32_t selector, const char *name, IString &first, IString &second);
  virtual uint16_t name_parts_query(uint32_t selector1, uint32_t selector2, const char *name,
                                    IString &first, IString &second, IString &third);
  // Made on first use; the proxy owns it.
  virtual Evaluator_Name_Services *disassembler();
  // Filled from the evaluator while empty; the proxy owns the entries.
  virtual CUL_Pointer_List<Type_Rep_Entry> &type_entries();
  virtual void set_default_rep(uint8_t type_code, uint8_t representation);
  virtual bool operator==(const Evaluator_Proxy &other) const { return this == &other; }
  virtual bool operator!=(const Evaluator_Proxy &other) const { return !(*this == other); }
  virtual void reset_int_rep(ExprIntRep rep);

  // The proxy's copy, which the evaluator's initialisation receives.
  DbgEvaluatorTable &table() { return table_; }

private:
  // The engine's copy of an evaluator text; empty for null.
  static IString text(const char *value) { return value == nullptr ? IString() : IString(value); }
  // Resets the representation first when the evaluator can.
  void reset_before(ExprIntRep rep);

  uint32_t language_index_;
  uint8_t language_;
  DbgEvaluatorTable table_;
  const char *(*refusal_entry_)() = nullptr;
  CUL_Pointer_List<Type_Rep_Entry> type_entries_;
  std::unique_ptr<Evaluator_Name_Services> disassembler_;
};
