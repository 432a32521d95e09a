// The COBOL evaluator's own records and the routines its parts share. The
// evaluator runs on the engine's request thread, one entry at a time; its state
// is process-wide.
#pragma once

#include "cobol_data.h"
#include "eval/evaluator_interface.h"
#include "readers/type_records.hpp"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

// Internal statuses.
enum : uint16_t {
  cob_ok = 0,
  cob_unsupported = 1,
  cob_missing = 2,
  cob_wrong_kind = 3,
  cob_not_data = 5,
  cob_no_name = 6,
  cob_short_read = 7,
  cob_write_failed = 8,
  cob_service_failed = 9,
  cob_no_bytes = 10,
  cob_no_fit = 11,
  cob_register_unavailable = 13,
  cob_bad_packed = 15,
  cob_file_description = 16,
  cob_no_class_data = 17,
  cob_ambiguous = 20,
  cob_no_memory = 99,
};

// Value kinds.
enum : uint8_t { cob_memory = 1, cob_register = 2, cob_bytes = 3 };

// Primitive type numbers (second word of a pair without a type table).
enum : uint32_t {
  prim_dbcs_text = 0x50,
  prim_text = 0x51,
  prim_hex = 0x52,
  prim_number_text = 0x53,
  prim_zero_text = 0x54,
  prim_int8 = 0x80,
  prim_int16 = 0x81,
  prim_int32 = 0x82,
  prim_uint8 = 0x84,
  prim_uint16 = 0x85,
  prim_uint32 = 0x86,
  prim_float4 = 0x88,
  prim_float8 = 0x89,
  prim_float10 = 0x8A,
  prim_truth = 0x92,
  prim_near_ptr = 0xA0,
  prim_far_ptr = 0xC0,
  prim_address = 0xF7,
};

// Debug type entry kinds read here.
enum : uint32_t {
  entry_array = 1,
  entry_class = 6,
  entry_member = 8,
  entry_length = 16,
  entry_list = 18,
  entry_item = 24,
  entry_pointer = 25,
  entry_scaled = 28,
  entry_sized = 30,
  entry_group = 31,
  entry_alias = 35,
};

inline bool is_primitive(DbgTypeId t) { return t.table == nullptr; }
inline DbgTypeId prim(uint32_t number) { return DbgTypeId{nullptr, number}; }
inline bool is_prim_pointer(DbgTypeId t) {
  return is_primitive(t) && t.index >= 0x80 && (t.index & 0x60) != 0;
}
inline bool same_type(DbgTypeId a, DbgTypeId b) { return a.table == b.table && a.index == b.index; }

// One value of an expression node.
struct CobValue {
  std::string name;                 // built only while evaluating
  uint32_t address = 0;             // kind 1
  std::vector<unsigned char> bytes; // kind 3
  bool holds_bytes = false;
  DbgTypeId type;
  uint8_t kind = 0;
  uint16_t storage_flag = 0;  // kind 1
  uint32_t refmod_length = 0; // kind 1
  const void *reg = nullptr;  // kind 2
  DbgTypeId dims[7];
  uint16_t subscripted = 0;
  uint16_t dim_count = 0;
};
using CobValues = std::list<CobValue>;

// Operation codes of operator nodes.
enum : uint16_t {
  cobop_add = 10,
  cobop_subtract = 11,
  cobop_power = 12,
  cobop_multiply = 13,
  cobop_divide = 14,
  cobop_lt = 17,
  cobop_gt = 18,
  cobop_le = 19,
  cobop_ge = 20,
  cobop_eq = 21,
  cobop_ne = 22,
  cobop_qualify = 40,
  cobop_subscript = 41,
  cobop_refmod = 47,
  cobop_range = 52,
  cobop_not_gt = 55,
  cobop_not_lt = 56,
};

// Literal types of an operand.
enum : uint16_t { lit_integer = 1, lit_decimal = 2, lit_hex = 5, lit_text = 6, lit_dbcs = 7 };

struct CobOperand {
  uint8_t kind = 0; // 1 name, 2 literal
  std::string name;
  std::string text;
  uint16_t literal_type = 0;
  int32_t integer = 0;
  double real = 0;
};

struct CobExprNode {
  std::unique_ptr<CobExprNode> left;
  std::unique_ptr<CobExprNode> right;
  CobValues values;
  uint8_t node_class = 0; // 1 operator, 2 operand
  uint16_t operation = 0;
  std::unique_ptr<CobOperand> operand;
};

// The handles the engine holds.
struct DbgExprIntRepData {
  std::unique_ptr<CobExprNode> root;
};

struct DbgTypeResultData { // CobTypeResult
  DbgContext context = nullptr;
  DbgTypeId type;
  uint8_t kind = 0;
  uint16_t representation = 0;
};
using CobTypeResult = DbgTypeResultData;

struct DbgEvalResultData { // CobEvalResult, the stack item of later calls
  DbgContext context = nullptr;
  uint32_t base = 0;                // kind 1
  std::vector<unsigned char> bytes; // kind 3
  DbgTypeId type;
  uint8_t kind = 0;
  uint16_t representation = 0;
  uint16_t storage_flag = 0; // kind 1
  uint32_t length = 0;       // kind 1: reference-modification length; kind 3: byte count
  const void *reg = nullptr; // kind 2
};
using CobEvalResult = DbgEvalResultData;

struct DbgTreeNodeData { // CobTreeNode
  DbgTypeId type;
  uint32_t offset = 0;
};
using CobTreeNode = DbgTreeNodeData;

// Process-wide state.
struct CobState {
  DbgExprServiceTable services{};
  DbgContext context = nullptr;
  uint16_t mode = 2;
  uint32_t operation = 0; // 1 evaluating, 2 validating, 3 testing
  uint32_t text_result = 0;
  uint8_t item_kind = 0;
  uint16_t default_rep[18] = {};
  unsigned char dbcs_space[2] = {0x20, 0x20};
  std::string result_text;
  const void *update_register = nullptr;
  // Why the latest request was refused, in words, and the status it goes with: the text is
  // the refusal only when the request ends with that status.
  std::string refusal;
  uint16_t refusal_status = 0;
};
// The one evaluator state of the process.
inline CobState cob_state;
inline CobState &cob() { return cob_state; }
inline bool evaluating() { return cob().operation == 1; }
inline bool validating() { return cob().operation == 2; }
void cob_reset_default_reps();
inline void cob_refuse(uint16_t status, std::string text) {
  cob().refusal = std::move(text);
  cob().refusal_status = status;
}
inline void cob_clear_refusal() { cob_refuse(0, {}); }
// Why the latest request was refused, in words, or null.
const char *cob_refusal_text();

// Fills the entries of the evaluator table; answers DbgInitialize.
DbgInitializeEntry cob_fill_table(DbgEvaluatorTable *table);

// Engine services: 1 when the word is empty, else the service's code.
namespace svc {
uint16_t type_entry(DbgTypeId type, const void **record);
uint16_t find_register(const char *name, const void **reg);
uint16_t register_type(const void *reg, uint16_t *value_class, uint16_t *bits);
uint16_t read_register(const void *reg, void *buffer);
uint16_t write_register(const void *reg, const void *bytes);
uint16_t section_address(uint32_t section, uint32_t *address);
uint16_t convert_address(uint32_t selector, uint32_t offset, uint32_t *flat);
uint16_t address_range(uint32_t address, uint16_t *selector, uint32_t *offset);
uint16_t read_memory(uint32_t address, uint32_t length, void *buffer, uint32_t *count);
uint16_t write_memory(uint32_t address, uint32_t length, const void *bytes, uint32_t *count);
uint16_t context_mode(DbgContext context, uint16_t *mode);
uint16_t context_type(DbgContext context, uint16_t *type);
uint16_t containing_context(DbgContext context, DbgContext *outer, uint32_t *last);
uint16_t call_stack_count(uint16_t *count);
uint16_t call_stack_entry(uint16_t index, DbgCallStackEntry *entry);
uint16_t context_symbol(DbgContext context, const void **record);
uint16_t symbol_within(const void *record, DbgContext context);
uint16_t search_symbols(DbgContext context, const char *name, uint32_t mask,
                        DbgSymbolChain **chain);
uint16_t object_data_location(DbgContext context, uint32_t address, DbgTypeId type,
                              DbgObjectLocation *location);
uint16_t class_data_offset(DbgContext context, uint32_t address, const DbgObjectLocation *location,
                           uint32_t *offset);
uint16_t class_name(uint32_t reference, char *buffer, uint32_t size);
// Reads exactly LENGTH bytes: 0, or 7 when the read failed or came short.
uint16_t read_exact(uint32_t address, uint32_t length, void *buffer);
uint16_t read_exact_in(DbgContext context, uint32_t address, uint32_t length, void *buffer);
} // namespace svc

inline uint32_t entry_kind(const void *entry) { return *static_cast<const uint32_t *>(entry); }

// Runs a tree (or subtree) and answers an internal status.
uint16_t cob_run(CobExprNode *node);
CobValue &cob_new_result(CobExprNode *node);
void cob_release_values(CobExprNode *node);

// Scanner.
struct CobToken {
  uint16_t code = 0;
  std::string source;
  std::string value;
  uint16_t diagnostic = 0;
};
class CobScanner {
public:
  explicit CobScanner(const std::string &text);
  CobToken next();

private:
  int cls(size_t at) const;
  bool lead(size_t at) const;
  CobToken number_or_name(size_t start);
  CobToken name(size_t start);
  CobToken real(size_t start, size_t at);
  CobToken quoted(size_t start, size_t quote, bool zero);
  CobToken hex_like(size_t start, char letter);
  CobToken graphic(size_t start);
  CobToken reject(uint16_t code, uint16_t diagnostic);
  const std::string &text_;
  size_t pos_ = 0;
};
// The code set seam: answers the process code set's name without changing
// the process locale. Tests may replace it.
using CobCodeSetQuery = std::string (*)();
extern CobCodeSetQuery cob_code_set_query;
std::string cob_process_code_set();
void cob_reset_scanner_tables(); // the next parse asks the code set again
int cob_code_page();             // the code-page query: 932

// Parser (DbgBuildExprIntRep, DbgFreeExprIntRep).
uint16_t cob_build(const char *text, ExprIntRep *result);
void cob_free(ExprIntRep rep);

// Descriptors.
struct CobAttributes {
  bool justification_stated = false;
  bool justified = false;
  bool not_justified = false;
  bool host = false;
  // A condition name (level 88): the values of its item that make it true, each a literal as
  // written ('A', 12, -1.5) or a range of two (LOW:HIGH).
  bool condition = false;
  std::vector<std::pair<std::string, std::string>> values;
};
CobAttributes cob_desc_attributes(const char *desc);
// Whether a condition name's item holds one of its values (VALUE is a memory value of the
// condition's item type).
uint16_t cob_condition_truth(const CobValue &value, bool &truth);
// Whether TYPE is the type of a condition name.
bool cob_is_condition(DbgTypeId type);
const char *cob_skip_attributes(const char *desc);
int cob_desc_class(const char *desc);
uint32_t cob_desc_number(const char *desc, int n);
struct CobItemForm {
  CobItemDesc desc{};
  uint32_t working_size = 0;
  uint32_t storage_length = 0;
  uint32_t value_offset = 0;
  bool dbcs = false;
};
uint16_t cob_make_item_desc(const char *desc, uint32_t length_override, CobItemForm &form);
uint16_t cob_read_item_for_compare(const char *desc, uint32_t length_override, uint32_t address,
                                   const unsigned char **data);
uint16_t cob_prepare_value(const CobValue &value, CobItemDesc &desc,
                           std::vector<unsigned char> &data);
uint16_t cob_check_compare(DbgTypeId left, DbgTypeId right);
uint32_t cob_type_size(DbgTypeId type);
uint16_t cob_check_packed(const unsigned char *bytes, uint32_t length);
void cob_reverse_bytes(unsigned char *bytes, uint32_t length);
void cob_widen_binary(const unsigned char *bytes, uint32_t length, unsigned char out[8],
                      bool is_signed, bool host);
// The descriptor text of an item entry (kind 24).
std::string cob_item_text(const void *entry);
// The entry of TYPE with aliases followed, or null (a primitive or a failed fetch).
const void *cob_entry(DbgTypeId type);

// Conversion.
uint16_t cob_convert_value(const CobValue *source, uint32_t target, CobValue *result);
uint16_t cob_hex_to_integer(const unsigned char *bytes, uint32_t count, void *out, uint32_t target);
uint16_t cob_hex_to_float(const unsigned char *bytes, uint32_t count, uint32_t required,
                          uint32_t target, void *out);
const void *cob_resolve_alias(DbgTypeId type, DbgTypeId *final_type);
DbgTypeId cob_resolved_pair(DbgTypeId type);
uint16_t cob_read_pointer(uint32_t address, bool far_pointer, uint32_t *out);
uint16_t cob_pointer_for_display(uint32_t size, uint32_t address, unsigned char *bytes,
                                 DbgTypeId type);

// Lookup and registers.
uint16_t cob_lookup_name(CobExprNode *node, const CobOperand &operand);
uint16_t cob_literal_value(CobExprNode *node, const CobOperand &operand);
uint16_t cob_find_register(const char *name, const void **reg);
uint16_t cob_read_register(const void *reg, uint32_t *value, unsigned char ten[10]);
uint16_t cob_register_size(const void *reg, uint32_t *bytes);
uint16_t cob_register_type(const void *reg, DbgTypeId *type);
uint16_t cob_write_register(const void *reg, const unsigned char *bytes, uint32_t count);
// The bytes of a register value in the width of its type.
uint16_t cob_register_bytes(const void *reg, std::vector<unsigned char> &bytes);
// The member lists of a group entry, walked together: 9 when a fetch fails, 99
// for lists of the wrong shape.
struct CobMemberLists {
  const Type_List_Element *types = nullptr;
  const Value_List_Element *names = nullptr;
};
uint16_t cob_group_lists(const void *group_entry, CobMemberLists &lists);
uint16_t cob_search_members(DbgTypeId group, const std::string &name, uint32_t occurrence,
                            uint16_t &dim_count, DbgTypeId *dims, DbgTypeId &member,
                            uint32_t &offset, uint32_t &matches);

// Operators.
uint16_t cob_qualify(CobExprNode *node);
uint16_t cob_subscript(CobExprNode *node);
uint16_t cob_refmod(CobExprNode *node);
uint16_t cob_range(CobExprNode *node);
uint16_t cob_compare(CobExprNode *node, uint16_t code);

// Formatting and storing.
uint16_t cob_format_value(const unsigned char *bytes, DbgTypeId type, uint32_t length, uint16_t rep,
                          const char **text);
uint16_t cob_store_value(uint32_t address, const CobEvalResult &source, uint32_t length,
                         DbgTypeId target, uint16_t rep);

// Text helpers.
std::string cob_hex_text(const unsigned char *bytes, uint32_t count);
std::string cob_hex_bytes(const unsigned char *bytes, uint32_t count, bool in_order);
