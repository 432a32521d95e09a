// A test evaluator: its main fills the entries the test chose, every entry
// logs its arguments and answers what the test set.
#include "evaltest_control.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The one state that all entries share. It is built and reset on first use, so it is ready
// whichever entry or exported function is called first.
Evaltest_Control &control() {
  static Evaltest_Control state = [] {
    Evaltest_Control made;
    made.reset();
    return made;
  }();
  return state;
}

// Turns handles, addresses and numbers into one 64-bit type, so that a single list can log any
// entry's arguments. Pointers are logged as addresses, which a test can compare with its own
// objects.
template <class T> uint64_t word(T value) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<uintptr_t>(value);
  else
    return static_cast<uint64_t>(value);
}

// Logs one call; texts are the arguments that are zero-terminated texts.
void log_call(const char *entry, std::initializer_list<uint64_t> args,
              std::initializer_list<const char *> texts = {}) {
  Evaltest_Call call;
  call.entry = entry;
  call.args = args;
  // The texts are copied, because the caller's buffers may be gone when the test reads the log. A
  // null pointer is logged as "(null)", since a std::string must not be built from it.
  for (const char *text : texts)
    call.texts.push_back(text == nullptr ? "(null)" : text);
  call.thread = static_cast<long>(syscall(SYS_gettid));
  // The counter is separate from the log, so calls stay in order by number even after a test
  // clears the log.
  call.order = control().next_order++;
  control().log.push_back(std::move(call));
}

// A handle is just handle_base plus the entry number and points to nothing. Entry 6, for example,
// gives handle_base + 6 on every call, so a logged handle tells which entry gave it out.
template <class Handle> Handle handle(int entry) {
  return reinterpret_cast<Handle>(static_cast<uintptr_t>(control().handle_base + entry));
}

// The pointer leads into the control's own string, so it holds until the test changes that text,
// and the caller must not free it.
const char *text(int entry, int which) { return control().texts[entry][which].c_str(); }

// The entry number is the position in full_table, counted from 0. The same number selects the
// entry's code, its texts and its handle.
uint16_t code(int entry) { return control().codes[entry]; }

// Writes the out values only on the entry's success code, as an evaluator does.
bool succeeds(int entry, uint16_t success) { return code(entry) == success; }

// Logs before it decides, so refused calls are seen as well. Success is code 0 here, unlike most
// entries below. On any other code the caller's result stays as it was.
uint16_t build(const char *expression, DbgContext context, uint32_t index, uint32_t reserved,
               ExprIntRep *result) {
  log_call("DbgBuildExprIntRep", {word(expression), word(context), index, reserved, word(result)},
           {expression});
  if (succeeds(0, 0))
    *result = handle<ExprIntRep>(0);
  return code(0);
}

void reset_rep(ExprIntRep rep) { log_call("DbgResetExprIntRep", {word(rep)}); }
// Releasing is logged and nothing else, so a handle freed twice shows up as two entries in the
// log.
void free_rep(ExprIntRep rep) { log_call("DbgFreeExprIntRep", {word(rep)}); }

// The success code is 2. A test that sets codes[3] to anything else gets its code back without a
// type handle, and so has none to free.
uint16_t validate(ExprIntRep rep, DbgContext context, TypeResultInfo *result) {
  log_call("DbgValidateExpr", {word(rep), word(context), word(result)});
  if (succeeds(3, 2))
    *result = handle<TypeResultInfo>(3);
  return code(3);
}

void free_type(TypeResultInfo info) { log_call("DbgFreeTypeResultInfo", {word(info)}); }

// Has no out values, so any code the test sets is passed on as it is.
uint16_t test_expr(ExprIntRep rep, DbgContext context) {
  log_call("DbgTestExpr", {word(rep), word(context)});
  return code(5);
}

// Succeeds with 14 and gives handle_base + 6 as the root node.
uint16_t root(TypeResultInfo info, TreeNodeInfo *node) {
  log_call("DbgBuildRootNodeInfo", {word(info), word(node)});
  if (succeeds(6, 14))
    *node = handle<TreeNodeInfo>(6);
  return code(6);
}

// Takes back the nodes of all entries that give them out: the root, structure and array elements,
// members and bases. The logged handle shows which it was, for instance handle_base + 13 for an
// array element.
void free_node(TreeNodeInfo node) { log_call("DbgFreeTreeNodeInfo", {word(node)}); }

// Hands out pointers into the control's vectors, not copies. The count is set apart from the
// vectors, so a test must fill both with at least that many items and leave them alone while the
// caller reads.
uint16_t result_type(TypeResultInfo info, TreeNodeInfo node, uint16_t *count,
                     const uint16_t **kinds, const uint16_t **reps, uint16_t *position,
                     const char **name) {
  log_call("DbgQueryResultType", {word(info), word(node), word(count), word(kinds), word(reps),
                                  word(position), word(name)});
  if (succeeds(8, 16)) {
    *count = control().result_count;
    *kinds = control().result_kinds.data();
    *reps = control().result_reps.data();
    *position = control().result_default;
    *name = text(8, 0);
  }
  return code(8);
}

// The count comes from counts[0], which the array and class queries use too. A test that scripts
// more than one of them sets the number for all.
uint16_t struct_info(TypeResultInfo info, TreeNodeInfo node, uint32_t *count) {
  log_call("DbgQueryStructInfo", {word(info), word(node), word(count)});
  if (succeeds(9, 18))
    *count = control().counts[0];
  return code(9);
}

// Here counts[1] is the first index of the array, while the class query below uses it as the
// number of bases.
uint16_t array_info(TypeResultInfo info, TreeNodeInfo node, uint32_t *count, uint32_t *first) {
  log_call("DbgQueryArrayInfo", {word(info), word(node), word(count), word(first)});
  if (succeeds(10, 20)) {
    *count = control().counts[0];
    *first = control().counts[1];
  }
  return code(10);
}

// Members and bases are counted separately, from counts[0] and counts[1]. With 2 and 1, for
// example, the caller sees two members and one base.
uint16_t class_info(TypeResultInfo info, TreeNodeInfo node, uint32_t *members, uint32_t *bases,
                    const char **name, DbgTypeId *type) {
  log_call("DbgQueryClassInfo",
           {word(info), word(node), word(members), word(bases), word(name), word(type)});
  if (succeeds(11, 22)) {
    *members = control().counts[0];
    *bases = control().counts[1];
    *name = text(11, 0);
    *type = control().type_out;
  }
  return code(11);
}

// The index is logged but does not affect the answer: every element gets the same handle and name.
// A test tells the calls apart by their logged arguments.
uint16_t struct_element(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                        TreeNodeInfo *element, const char **name) {
  log_call("DbgQueryStructElementInfo", {word(info), word(node), index, word(element), word(name)});
  if (succeeds(12, 24)) {
    *element = handle<TreeNodeInfo>(12);
    *name = text(12, 0);
  }
  return code(12);
}

// Gives a handle without a name, unlike the member queries, because element names come from
// element_full_name.
uint16_t array_element(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                       TreeNodeInfo *element) {
  log_call("DbgQueryArrayElementInfo", {word(info), word(node), index, word(element)});
  if (succeeds(13, 26))
    *element = handle<TreeNodeInfo>(13);
  return code(13);
}

// Succeeds with 28. The members have this entry of their own, apart from the bases, so the log
// shows which of the two lists an index belongs to.
uint16_t class_member(TypeResultInfo info, TreeNodeInfo node, uint32_t index, TreeNodeInfo *member,
                      const char **name) {
  log_call("DbgQueryClassMemberInfo", {word(info), word(node), index, word(member), word(name)});
  if (succeeds(14, 28)) {
    *member = handle<TreeNodeInfo>(14);
    *name = text(14, 0);
  }
  return code(14);
}

uint16_t base_class(TypeResultInfo info, TreeNodeInfo node, uint32_t index, TreeNodeInfo *base,
                    const char **name, uint32_t *flags) {
  log_call("DbgQueryClassBaseClassInfo",
           {word(info), word(node), index, word(base), word(name), word(flags)});
  if (succeeds(15, 30)) {
    *base = handle<TreeNodeInfo>(15);
    *name = text(15, 0);
  }
  return code(15);
}

// The services block DbgInitialize was given, which stays in use until the end.
DbgExprServiceTable *services_given = nullptr;

// Reads through the host's memory service and leaves the bytes as hexadecimal text in
// texts[16][0], which evaluate then returns as its message. The bytes 0x0F and 0xA0 become "0FA0".
// The service's code and count stay in the control for the test.
void read_through_services(DbgContext context) {
  Evaltest_Control &c = control();
  std::vector<uint8_t> bytes(c.read_length);
  // Set to zero first, so that a service that fails without writing a count yields empty text.
  c.read_count = 0;
  c.read_code = services_given->DbgExprReadMemory(context, c.read_address, c.read_length,
                                                  bytes.data(), &c.read_count);
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  // Bounded by the buffer too, so a count larger than the length asked for does not lead past its
  // end.
  for (uint32_t i = 0; i < c.read_count && i < bytes.size(); ++i) {
    hex += digits[bytes[i] >> 4];
    hex += digits[bytes[i] & 15];
  }
  c.texts[16][0] = hex;
}

// Every routine once, with out values of the widths the table gives.
void call_every_service(DbgContext context) {
  DbgExprServiceTable &s = *services_given;
  const char *name = control().service_name.c_str();
  const void *record = nullptr;
  const void *reg = nullptr;
  uint16_t half = 0;
  uint16_t other_half = 0;
  uint32_t word1 = 0;
  uint32_t word2 = 0;
  uint32_t location[2] = {};
  uint8_t buffer[64] = {};
  DbgContext out = nullptr;
  DbgCallStackEntry entry{};
  DbgSymbolChain *chain = nullptr;
  // Emptied first, so that a code's position in the list matches the order of the calls below even
  // after several evaluations.
  std::vector<uint16_t> &codes = control().service_codes;
  codes.clear();
  codes.push_back(s.DbgExprGetTypeEntry(context, DbgTypeId{}, &record));
  codes.push_back(s.DbgExprFindRegister(context, "EAX", &reg));
  // Without a register there is nothing to pass, so a 2 is recorded in place of the call. The slot
  // is still filled, which keeps all later codes at the same positions.
  codes.push_back(reg == nullptr ? 2 : s.DbgExprGetRegisterType(context, reg, &half, &other_half));
  codes.push_back(reg == nullptr ? 2 : s.DbgExprReadRegister(context, reg, buffer));
  // Writes back the buffer that the line before filled, so a successful read leaves the register's
  // value as it was.
  codes.push_back(reg == nullptr ? 2 : s.DbgExprWriteRegister(context, reg, buffer));
  codes.push_back(s.DbgExprGetSectionAddress(context, 1, &word1));
  codes.push_back(s.DbgExprConvertAddress(context, 0x1B, 0x1000, &word1));
  codes.push_back(s.DbgExprGetSegmentedAddress(context, 0x1000, &half, &word1));
  codes.push_back(s.DbgExprReadMemory(context, 0x1000, sizeof buffer, buffer, &word1));
  // The length is 0, so the call exercises the routine near the top of the address range without a
  // byte to write.
  codes.push_back(s.DbgExprWriteMemory(context, 0xFFFFFFF0, 0, buffer, &word1));
  codes.push_back(s.DbgExprGetContextMode(context, &half));
  codes.push_back(s.DbgExprGetContextType(context, &half));
  codes.push_back(s.DbgExprGetContainingContextInfo(context, &out, &word1));
  codes.push_back(s.DbgExprGetModuleContext(context, &out));
  codes.push_back(s.DbgExprGetNumCallStackItems(context, &half));
  codes.push_back(s.DbgExprGetCallStackEntry(context, 0, &entry));
  codes.push_back(s.DbgExprSearchForSymbolEntry(context, name, 0, 0xFFFFFFFF, &record));
  codes.push_back(s.DbgExprSearchForTypeEntry(context, DbgTypeId{}, &out));
  codes.push_back(s.DbgExprGetContextSymbol(context, &record));
  // Takes the record that the calls above left behind, so the order of these lines matters.
  codes.push_back(s.DbgExprSymbolEntryWithinContext(record, context));
  codes.push_back(
      s.DbgExprGetObjectSymbolLocation(context, 0x1000, record, location, &word1, &word2));
  codes.push_back(
      s.DbgExprGetObjectDataLocation(context, 0x1000, DbgTypeId{}, location, &word1, &word2));
  codes.push_back(s.DbgExprTovIsObject(context, 0x1000, &word1));
  codes.push_back(s.DbgExprTovLocateWithValues(context, 1, 2));
  // Packs what the earlier calls left in location and both words, so it has to stand after them
  // and before the call that takes it.
  const DbgObjectLocation object_location{{location[0], location[1]}, word1, word2};
  uint32_t data_offset = 0;
  char class_name[161] = {};
  codes.push_back(s.DbgExprTovLocateInObject(context, 0x1000, &object_location, &data_offset));
  codes.push_back(s.DbgExprTovLocate(context, 1, 2, 3));
  codes.push_back(s.DbgExprTovGetClassName(context, 0x1000, class_name, sizeof class_name));
  codes.push_back(s.DbgExprSearchForSymbolList(context, name, 0, 0xFFFFFFFF, &chain));
  codes.push_back(s.DbgExprGetBlockEntry(context, record, &out, &record));
  codes.push_back(s.DbgExprGetModuleBase(context, &word1));
  codes.push_back(s.DbgExprSearchSymbolByAddress(context, 0, 0, 0xFFFFFFFF, &record));
}

// Runs the service calls before it answers, so that bytes read through the host are already in the
// message it returns. Both switches have an effect only after DbgInitialize has handed over the
// services block. Success is 32.
uint16_t evaluate(ExprIntRep rep, DbgContext context, EvalResultInfo *result,
                  const char **message) {
  log_call("DbgEvaluateExpr", {word(rep), word(context), word(result), word(message)});
  if (control().evaluate_reads_memory && services_given != nullptr)
    read_through_services(context);
  if (control().evaluate_calls_services && services_given != nullptr)
    call_every_service(context);
  if (succeeds(16, 32)) {
    *result = handle<EvalResultInfo>(16);
    *message = text(16, 0);
  }
  return code(16);
}

void free_result(EvalResultInfo result) { log_call("DbgFreeEvalResultInfo", {word(result)}); }

// Gives one text for every node and representation; the log tells which pair was asked for.
// Success is 38, and on other codes the value pointer is not written.
uint16_t format(TreeNodeInfo node, uint16_t rep, EvalResultInfo result, const char **value) {
  log_call("DbgFormatTreeValue", {word(node), rep, word(result), word(value)});
  if (succeeds(18, 38))
    *value = text(18, 0);
  return code(18);
}

// Stores nothing: the new value goes into the log as text, and the answer is codes[19] whatever
// was passed.
uint16_t update(DbgContext context, EvalResultInfo result, TreeNodeInfo node, uint16_t rep,
                const char *value) {
  log_call("DbgUpdateTreeValue", {word(context), word(result), word(node), rep, word(value)},
           {value});
  return code(19);
}

// The makers of names have no status code, so they cannot report a failure. This one logs the
// parent and the element as text and returns the scripted name without combining them.
const char *member_full_name(TypeResultInfo info, TreeNodeInfo node, const char *parent,
                             const char *element) {
  log_call("DbgClassMemberFullName", {word(info), word(node), word(parent), word(element)},
           {parent, element});
  return text(20, 0);
}

const char *qualified_name(TypeResultInfo info, TreeNodeInfo node, const char *parent,
                           const char *member) {
  log_call("DbgQualifiedMemberName", {word(info), word(node), word(parent), word(member)},
           {parent, member});
  return text(21, 0);
}

const char *base_full_name(TypeResultInfo info, TreeNodeInfo node, const char *parent,
                           const char *base) {
  log_call("DbgBaseClassFullName", {word(info), word(node), word(parent), word(base)},
           {parent, base});
  return text(22, 0);
}

// The index is logged as a number among the arguments, and just the parent appears among the
// texts.
const char *element_full_name(TypeResultInfo info, TreeNodeInfo node, const char *parent,
                              uint32_t index) {
  log_call("DbgArrayElementFullName", {word(info), word(node), word(parent), index}, {parent});
  return text(23, 0);
}

const char *pointee_name(TypeResultInfo info, TreeNodeInfo node, const char *pointer) {
  log_call("DbgPointeeFullName", {word(info), word(node), word(pointer)}, {pointer});
  return text(24, 0);
}

// A type identifier is logged as its two parts, the table and the index, because it does not fit
// into one argument.
const char *type_name(const char *name, DbgTypeId type) {
  log_call("DbgTypeName", {word(name), word(type.table), type.index});
  return text(25, 0);
}

// The pointer leads into the control's vector, so a test must not resize it while the caller still
// reads. The index is logged and does not select anything.
uint16_t query_types(uint32_t *count, const uint32_t **codes, uint32_t index) {
  log_call("DbgQueryTypes", {word(count), word(codes), index});
  if (succeeds(26, 50)) {
    *count = static_cast<uint32_t>(control().types.size());
    *codes = control().types.data();
  }
  return code(26);
}

uint16_t query_reps(uint32_t type, uint32_t *count, const uint32_t **codes) {
  log_call("DbgQueryTypeRepresentations", {type, word(count), word(codes)});
  // This call is already in the log, so it counts itself. With type_reps_fail_at at 2, the first
  // two calls answer normally and the third and later ones return the failure code. Clearing the
  // log starts the count again.
  if (control().calls("DbgQueryTypeRepresentations").size() > control().type_reps_fail_at)
    return control().type_reps_fail_code;
  if (succeeds(27, 52)) {
    *count = static_cast<uint32_t>(control().type_reps.size());
    *codes = control().type_reps.data();
  }
  return code(27);
}

void set_default(uint16_t type, uint16_t rep) { log_call("DbgSetDefaultRep", {type, rep}); }

// Succeeds with 56. The address is the one that result_address also gives, and the type is shared
// with class_info.
uint16_t stack_address(DbgContext context, EvalResultInfo result, TreeNodeInfo node,
                       uint32_t *address, DbgTypeId *type) {
  log_call("DbgCalcStackItemAddress",
           {word(context), word(result), word(node), word(address), word(type)});
  if (succeeds(29, 56)) {
    *address = control().address;
    *type = control().type_out;
  }
  return code(29);
}

const char *parenthesize(const char *expression) {
  log_call("DbgParenthesize", {word(expression)}, {expression});
  return text(30, 0);
}

// Calls a service routine with the block it kept, so that the log shows the
// block was still alive.
void terminate() {
  const void *record = nullptr;
  // Logs 0xFFFF when DbgInitialize never ran, otherwise the code of the service routine, so a test
  // can tell the two apart.
  uint64_t code = services_given == nullptr
                      ? 0xFFFF
                      : services_given->DbgExprGetTypeEntry(nullptr, DbgTypeId{}, &record);
  log_call("DbgTerminate", {code});
}

// Here codes[32] is not compared with a success code: it is the answer itself, widened to 32 bits.
uint32_t address_possible(ExprIntRep rep, DbgContext context) {
  log_call("DbgResultAddressPossible", {word(rep), word(context)});
  return code(32);
}

// Writes the address on code 61 and leaves the caller's variable alone otherwise.
uint16_t result_address(ExprIntRep rep, DbgContext context, uint32_t *address) {
  log_call("DbgResultAddress", {word(rep), word(context), word(address)});
  if (succeeds(33, 61))
    *address = control().address;
  return code(33);
}

// On success, 66, both out pointers lead to separate texts of the same entry, texts[34][0] and
// texts[34][1].
uint16_t name_query(uint32_t selector, const char *name, const char **first, const char **second) {
  log_call("DbgNameQuery", {selector, word(name), word(first), word(second)}, {name});
  if (succeeds(34, 66)) {
    *first = text(34, 0);
    *second = text(34, 1);
  }
  return code(34);
}

// Takes two selectors and gives three texts, so a test has to set texts[35] at positions 0 to 2.
// Success is 69.
uint16_t name_parts_query(uint32_t selector1, uint32_t selector2, const char *name,
                          const char **first, const char **second, const char **third) {
  log_call("DbgNamePartsQuery",
           {selector1, selector2, word(name), word(first), word(second), word(third)}, {name});
  if (succeeds(35, 69)) {
    *first = text(35, 0);
    *second = text(35, 1);
    *third = text(35, 2);
  }
  return code(35);
}

// Keeps the pointer to the services block, not a copy, so the host's block must outlive every
// later call up to DbgTerminate. It is marked as possibly unused because without plugin_main
// nothing refers to it.
[[maybe_unused]] uint16_t initialize(DbgEvaluatorTable *table, DbgExprServiceTable *services) {
  log_call("DbgInitialize", {word(table), word(services)});
  services_given = services;
  return 0;
}

// The order is the contract: position i here answers to bit i of filled and to codes[i] and
// texts[i]. Moving a line would pair an entry with another one's script.
const DbgEvaluatorTable full_table = {build,          reset_rep,      free_rep,
                                      validate,       free_type,      test_expr,
                                      root,           free_node,      result_type,
                                      struct_info,    array_info,     class_info,
                                      struct_element, array_element,  class_member,
                                      base_class,     evaluate,       free_result,
                                      format,         update,         member_full_name,
                                      qualified_name, base_full_name, element_full_name,
                                      pointee_name,   type_name,      query_types,
                                      query_reps,     set_default,    stack_address,
                                      parenthesize,   terminate,      address_possible,
                                      result_address, name_query,     name_parts_query};

} // namespace

#ifndef EVALTEST_NO_MAIN
// The asm label exports the function under the symbol "main", while C++ knows it as plugin_main.
// It could not be declared as main directly, because the language fixes that function's signature.
extern "C" __attribute__((visibility("default"))) DbgInitializeEntry
plugin_main(DbgEvaluatorTable *table) __asm__("main");

extern "C" DbgInitializeEntry plugin_main(DbgEvaluatorTable *table) {
  log_call("main", {word(table)});
  // Stops the build when the table gains or loses an entry and the number in the control does not
  // follow.
  static_assert(sizeof(DbgEvaluatorTable) == Evaltest_Control::entries * sizeof(void *));
  constexpr size_t slot = sizeof(void (*)());
  // The slots have different function types, so they are copied as bytes, one pointer's width at a
  // time.
  auto *to = reinterpret_cast<unsigned char *>(table);
  const auto *from = reinterpret_cast<const unsigned char *>(&full_table);
  // Copies just the slots whose bit is set and leaves the others as the host prepared them. A
  // filled value of 5 has bits 0 and 2 set, so build and free_rep are copied and reset_rep is not.
  for (int i = 0; i < Evaltest_Control::entries; ++i)
    if ((control().filled >> i) & 1)
      std::memcpy(to + i * slot, from + i * slot, slot);
  // A null answer lets a test play a plug-in that offers no initialize routine.
  return control().main_answers_initialize ? initialize : nullptr;
}
#endif

// Gives the test the very block the entries use, so a code or text changed there applies from the
// next call on. The C name lets it be looked up in the loaded library.
extern "C" __attribute__((visibility("default"))) Evaltest_Control *evaltest_control() {
  return &control();
}
