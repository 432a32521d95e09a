/*
 * Plain functions stand in the slots of an evaluator table and answer from the current
 * Fake_Evaluator, so a real Evaluator_Proxy can be driven by a scripted tree of values. Control
 * runs from building a representation over validating it to a root node, and from there by index
 * to its parts; each node handle leads back to a Fake_Value. Representations, types and results
 * have fixed handles and are tracked by counters alone. Returned texts live in the evaluator, one
 * slot per entry name. A Fake_Evaluator must therefore exist whenever an entry is called,
 * including the calls that free things.
 */
#include "eval_values_fake.hpp"

#include "eval/engine_evaluation_context.hpp"

namespace {

// Table entries carry no object, so they find their evaluator here. The pointer is null once a
// Fake_Evaluator is destroyed, so expressions have to be gone before it.
Fake_Evaluator &fake() { return *Fake_Evaluator::current(); }

// Turns a number into an opaque handle; the entries here do not read through such a handle.
template <class Handle> Handle handle(uintptr_t value) { return reinterpret_cast<Handle>(value); }

const char *keep(const char *entry, const std::string &text) {
  std::string &kept = fake().texts[entry];
  // The name entries finish their new text before calling, so a parent that points into this same
  // slot has been read by the time it is overwritten.
  kept = text;
  return kept.c_str();
}

// Gives null for a handle that was not made by this evaluator or has been released.
const Fake_Value *value(TreeNodeInfo node) { return fake().value_of(node); }

// The handle is the same at every call, so the counter is what tells how many are alive. On a
// nonzero code neither the handle nor the counter is touched.
uint16_t build(const char *, DbgContext, uint32_t, uint32_t, ExprIntRep *result) {
  fake().note("build");
  if (fake().build_code == 0) {
    *result = handle<ExprIntRep>(0x10);
    ++fake().reps_;
  }
  return fake().build_code;
}

void free_rep(ExprIntRep) {
  fake().note("free_rep");
  // Freeing once too often takes the counter below zero, so a test expecting 0 notices a double
  // release as well as a leak.
  --fake().reps_;
}

uint16_t validate(ExprIntRep, DbgContext, TypeResultInfo *result) {
  fake().note("validate");
  // Code 2 is the accepting answer and the only one that comes with a type; after any other code
  // there is none to free.
  if (fake().validate_code == 2) {
    *result = handle<TypeResultInfo>(0x20);
    ++fake().types_;
  }
  return fake().validate_code;
}

void free_type(TypeResultInfo) {
  fake().note("free_type");
  --fake().types_;
}

uint16_t test_expr(ExprIntRep, DbgContext) {
  fake().note("test");
  return 8;
}

// Makes a new handle at each call. The handle refers to the root value without owning it, so the
// value must outlive the node.
uint16_t root_node(TypeResultInfo, TreeNodeInfo *node) {
  fake().note("root");
  *node = fake().make_node(fake().root.get());
  return 14;
}

void free_node(TreeNodeInfo node) {
  fake().note("free_node");
  fake().release_node(node);
}

uint16_t result_type(TypeResultInfo, TreeNodeInfo node, uint16_t *count, const uint16_t **kinds,
                     const uint16_t **reps, uint16_t *position, const char **name) {
  fake().note("result_type");
  const Fake_Value *of = value(node);
  // An unknown or released node answers 17, and a scripted failure answers its own code; both
  // leave the outputs as they were.
  if (of == nullptr || of->type_code != 16)
    return of == nullptr ? 17 : of->type_code;
  // Copies are handed out, so the arrays stay valid until the next call of this entry. The count
  // is taken from reps, so a value needs as many kinds as reps.
  fake().kinds_out = of->kinds;
  fake().reps_out = of->reps;
  *count = static_cast<uint16_t>(of->reps.size());
  *kinds = fake().kinds_out.data();
  *reps = fake().reps_out.data();
  *position = of->default_position;
  *name = keep("type_name", of->name);
  return 16;
}

uint16_t struct_info(TypeResultInfo, TreeNodeInfo node, uint32_t *count) {
  fake().note("struct_info");
  *count = static_cast<uint32_t>(value(node)->members.size());
  return 18;
}

// The first index is 1, so an array of 80 elements runs from 1 to 80.
uint16_t array_info(TypeResultInfo, TreeNodeInfo node, uint32_t *count, uint32_t *first) {
  fake().note("array_info");
  *count = value(node)->elements;
  *first = 1;
  return 20;
}

uint16_t class_info(TypeResultInfo, TreeNodeInfo node, uint32_t *members, uint32_t *bases,
                    const char **name, DbgTypeId *type) {
  fake().note("class_info");
  *members = static_cast<uint32_t>(value(node)->members.size());
  *bases = static_cast<uint32_t>(value(node)->bases.size());
  *name = keep("class_name", value(node)->name);
  *type = DbgTypeId{};
  return 22;
}

// A member, element or base of a node: 0 when the evaluator gives none.
const Fake_Value *part(const Fake_Value *of, const std::vector<std::shared_ptr<Fake_Value>> &list,
                       uint32_t index) {
  // Indexes start at 1: with three members, 3 leads to list[2], while 0 and 4 give null. The range
  // is checked before the subtraction, which would wrap around for 0.
  if (of == nullptr || index < 1 || index > list.size() || of->missing.count(index) != 0)
    return nullptr;
  return list[index - 1].get();
}

uint16_t struct_element(TypeResultInfo, TreeNodeInfo node, uint32_t index, TreeNodeInfo *element,
                        const char **name) {
  fake().note("struct_element");
  const Fake_Value *found = part(value(node), value(node)->members, index);
  // On failure the element and name outputs are not written, so a caller has to look at the code
  // first.
  if (found == nullptr)
    return 25;
  *element = fake().make_node(found);
  *name = keep("element_name", found->name);
  return 24;
}

uint16_t array_element(TypeResultInfo, TreeNodeInfo node, uint32_t index, TreeNodeInfo *element) {
  fake().note("array_element");
  const Fake_Value *of = value(node);
  // Both sets of missing indexes apply to array elements. All elements share one prototype, so
  // editing its text changes the value of each.
  if (index < 1 || index > of->elements || of->missing.count(index) != 0 ||
      of->missing_elements.count(index) != 0)
    return 27;
  *element = fake().make_node(of->element.get());
  return 26;
}

// Works like struct_element, with its own codes and its own text slot, so a member's name does not
// overwrite a structure element's.
uint16_t class_member(TypeResultInfo, TreeNodeInfo node, uint32_t index, TreeNodeInfo *member,
                      const char **name) {
  fake().note("class_member");
  const Fake_Value *found = part(value(node), value(node)->members, index);
  if (found == nullptr)
    return 29;
  *member = fake().make_node(found);
  *name = keep("member_name", found->name);
  return 28;
}

uint16_t base_class(TypeResultInfo, TreeNodeInfo node, uint32_t index, TreeNodeInfo *base,
                    const char **name, uint32_t *flags) {
  fake().note("base_class");
  const Fake_Value *of = value(node);
  // Bases are checked for range only; the missing indexes do not apply to them. base_flags is read
  // at the same position, so it must be as long as bases.
  if (index < 1 || index > of->bases.size())
    return 31;
  *base = fake().make_node(of->bases[index - 1].get());
  *name = keep("base_name", of->bases[index - 1]->name);
  *flags = of->base_flags[index - 1];
  return 30;
}

uint16_t evaluate(ExprIntRep, DbgContext, EvalResultInfo *result, const char **message) {
  fake().note("evaluate");
  uint16_t code = 32;
  // Scripted codes are used up from the front: with {59, 32} the first call answers 59, and the
  // second and all later ones 32.
  if (!fake().evaluate_codes.empty()) {
    code = fake().evaluate_codes.front();
    fake().evaluate_codes.pop_front();
  }
  // Only success comes with a result to free and a message text; other codes leave both outputs
  // alone.
  if (code == 32) {
    *result = handle<EvalResultInfo>(0x30);
    ++fake().results_;
    *message = keep("evaluate", fake().evaluate_text);
  }
  return code;
}

void free_result(EvalResultInfo) {
  fake().note("free_result");
  --fake().results_;
}

uint16_t format(TreeNodeInfo node, uint16_t rep, EvalResultInfo, const char **text) {
  fake().note("format");
  const Fake_Value *of = value(node);
  auto entry = of->formats.find(rep);
  // A representation without an entry answers 38 with the value's plain text. One with an entry
  // answers its own code and text, so a failure can carry a text too.
  uint16_t code = entry == of->formats.end() ? 38 : entry->second.first;
  *text = keep("format", entry == of->formats.end() ? of->text : entry->second.second);
  return code;
}

uint16_t update(DbgContext, EvalResultInfo, TreeNodeInfo, uint16_t, const char *text) {
  fake().note("update");
  // The text is noted before the code is answered, so refused updates are recorded as well. The
  // value itself stays as it was, and a later format shows the old text.
  fake().updates.push_back(text);
  return fake().update_code;
}

// The name entries below are not counted in calls. They join texts by a fixed pattern: parent "s"
// and element "a" give "s.a".
const char *member_full_name(TypeResultInfo, TreeNodeInfo, const char *parent,
                             const char *element) {
  return keep("member_full", std::string(parent) + "." + element);
}

const char *qualified_name(TypeResultInfo, TreeNodeInfo, const char *parent, const char *member) {
  return keep("qualified", std::string(parent) + "::" + member);
}

const char *base_full_name(TypeResultInfo, TreeNodeInfo, const char *parent, const char *base) {
  return keep("base_full", std::string(parent) + " as " + base);
}

// Parent "arr" and index 3 give "arr[3]", with the index used as it comes, counted from 1.
const char *element_full_name(TypeResultInfo, TreeNodeInfo, const char *parent, uint32_t index) {
  return keep("element_full", std::string(parent) + "[" + std::to_string(index) + "]");
}

const char *pointee_name(TypeResultInfo, TreeNodeInfo, const char *pointer) {
  return keep("pointee", "*" + std::string(pointer));
}

const char *parenthesize(const char *text) { return keep("paren", "(" + std::string(text) + ")"); }

// Gives the same address for every expression and answers 61, which the expression passes on as 0.
uint16_t result_address(ExprIntRep, DbgContext, uint32_t *address) {
  *address = 0x401000;
  return 61;
}

uint32_t address_possible(ExprIntRep, DbgContext) { return 1; }

} // namespace

// The entries look up the current evaluator at each call, so the proxy is not tied to the object
// this is called on.
std::unique_ptr<Evaluator_Proxy> Fake_Evaluator::make_proxy(uint8_t language,
                                                            bool without_result_type) {
  // Starts with every slot null, so an entry not assigned below is seen as absent.
  DbgEvaluatorTable table{};
  table.DbgBuildExprIntRep = build;
  table.DbgFreeExprIntRep = free_rep;
  table.DbgValidateExpr = validate;
  table.DbgFreeTypeResultInfo = free_type;
  table.DbgTestExpr = test_expr;
  table.DbgBuildRootNodeInfo = root_node;
  table.DbgFreeTreeNodeInfo = free_node;
  // An empty slot here imitates an evaluator that lacks this entry.
  table.DbgQueryResultType = without_result_type ? nullptr : result_type;
  table.DbgQueryStructInfo = struct_info;
  table.DbgQueryArrayInfo = array_info;
  table.DbgQueryClassInfo = class_info;
  table.DbgQueryStructElementInfo = struct_element;
  table.DbgQueryArrayElementInfo = array_element;
  table.DbgQueryClassMemberInfo = class_member;
  table.DbgQueryClassBaseClassInfo = base_class;
  table.DbgEvaluateExpr = evaluate;
  table.DbgFreeEvalResultInfo = free_result;
  table.DbgFormatTreeValue = format;
  table.DbgUpdateTreeValue = update;
  table.DbgClassMemberFullName = member_full_name;
  table.DbgQualifiedMemberName = qualified_name;
  table.DbgBaseClassFullName = base_full_name;
  table.DbgArrayElementFullName = element_full_name;
  table.DbgPointeeFullName = pointee_name;
  table.DbgParenthesize = parenthesize;
  table.DbgResultAddressPossible = address_possible;
  table.DbgResultAddress = result_address;
  return std::make_unique<Evaluator_Proxy>(language, table);
}

std::unique_ptr<Engine_Evaluated_Expression> make_fake_expression(Message_Manager &manager,
                                                                  const std::string &text) {
  // The manager must have its proxy set before this call, as it is used at once.
  Evaluator_Proxy *proxy = manager.proxy;
  auto context = std::make_unique<Engine_Evaluation_Context>(nullptr, nullptr, nullptr);
  // Both handles start as null and the codes of the two calls are not looked at: when the script
  // refuses, the expression is made with the null that remains.
  ExprIntRep rep = nullptr;
  TypeResultInfo type = nullptr;
  proxy->build_int_rep(IString(text.c_str()), context.get(), rep);
  // Validation takes the representation just built, so it has to come second. The context is lent
  // to both calls and moves into the expression afterwards.
  proxy->validate(rep, context.get(), type);
  return std::make_unique<Engine_Evaluated_Expression>(
      &manager, nullptr, IString(text.c_str()), proxy, rep, type, nullptr, std::move(context));
}
