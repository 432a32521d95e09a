// Translation of the debug operators: on OMF targets they build the HLL type
// records and, once the types are complete, the symbol records; on ELF
// targets (and without an object) they translate to nothing.
#include "select/debug_operators.h"

#include "driver/messages.h"
#include "il/il.h"
#include "objout/hll_debug.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <string>

namespace {

// Fills the table slots of operators that yield nothing in the current phase, so dispatching them
// appends no instruction and gives a null result.
void *skip(IlNode *) { return nullptr; }

// Message 17 names the W-code record the debug data was read from.
[[noreturn]] void inconsistent() { msg_cannot_generate(); }

// The fields of a debug record, by their W-code offsets.
class DebugRecord {
public:
  // Any attachment other than a descriptor leaves descriptor_ null; every numeric field then reads
  // 0, and only name() can still find something.
  explicit DebugRecord(const IlNode *node)
      : node_(node), descriptor_(node->attach_kind == ATTACH_DESCRIPTOR
                                     ? static_cast<const IlDescriptor *>(node->attach)
                                     : nullptr) {}

  uint32_t word(int offset) const { return bytes(offset, 4); }
  uint32_t half(int offset) const { return bytes(offset, 2); }
  uint32_t byte(int offset) const { return bytes(offset, 1); }
  std::string name() const {
    // A descriptor settles the name even when its text is null, giving an empty string. Only a
    // node with plain text attached uses the node's size as the text length.
    if (descriptor_ != nullptr)
      return descriptor_->text != nullptr ? std::string(descriptor_->text, descriptor_->text_length)
                                          : std::string();
    if (node_->attach_kind == ATTACH_TEXT && node_->attach != nullptr)
      return std::string(static_cast<const char *>(node_->attach),
                         static_cast<size_t>(node_->size));
    return {};
  }
  std::string second_name() const {
    if (descriptor_ == nullptr || descriptor_->text2 == nullptr)
      return {};
    return std::string(descriptor_->text2, descriptor_->text2_length);
  }

private:
  // The descriptor holds the record from offset 4 on; a field past its end
  // reads 0.
  uint32_t bytes(int offset, int width) const {
    // The test for offsets below 4 comes first because the cast would turn a negative end into a
    // huge unsigned number. A field that only partly fits reads 0 as a whole: with length 6,
    // word(8) needs 8 bytes and gives 0, while half(8) ends at 6 and is read.
    if (descriptor_ == nullptr || offset < 4 ||
        static_cast<uint32_t>(offset - 4 + width) > descriptor_->length)
      return 0;
    uint32_t v = 0;
    // The lowest offset is the least significant, so the loop runs from the top down: 0x34
    // followed by 0x12 gives 0x1234.
    for (int i = width - 1; i >= 0; --i)
      v = v << 8 | descriptor_->words[offset - 4 + i];
    return v;
  }

  const IlNode *node_;
  const IlDescriptor *descriptor_;
};

// The type record of a W-code debug type number (0: none).
uint32_t record_of(uint32_t type_number) {
  // Zero is answered here so that an absent or unreadable reference never allocates a type record.
  return type_number == 0 ? 0 : dbg_alloc_type_record(type_number);
}

// The values a type operator's record carries, as the W-code profile lays
// them out.
HllTypeOperands type_operands(const IlNode *n) {
  DebugRecord r(n);
  HllTypeOperands v;
  uint8_t op = static_cast<uint8_t>(n->opcode);
  if (op == 100) {
    // Form 38: the words are node values unless the member is a bit field.
    bool described = n->attach_kind == ATTACH_DESCRIPTOR;
    // Without a descriptor the three values sit in the node itself and no count exists, so count
    // becomes 0.
    v.ref = record_of(described ? r.word(4) : static_cast<uint32_t>(n->value1));
    v.attr = described ? r.word(8) : static_cast<uint32_t>(n->value2);
    v.aux = described ? r.word(12) : static_cast<uint32_t>(il_value3(n));
    v.count = described ? r.word(16) : 0;
    v.name = r.name();
    return v;
  }
  // These three are read for every remaining operator before the switch; a case whose record uses
  // them differently has to overwrite them.
  v.type_number = r.word(4);
  v.attr = r.word(24);
  v.name = r.name();
  switch (op) {
  case 55:
    v.ref = record_of(r.word(8));
    v.size = r.word(12);
    v.low = r.word(20);
    v.high = r.word(32);
    v.name.clear();
    break;
  case 56:
  case 70:
  case 110:
    v.size = r.word(12);
    v.ext_a = static_cast<uint16_t>(r.word(20));
    v.ext_b = static_cast<uint16_t>(r.word(32));
    v.ext_name = r.second_name();
    break;
  case 57:
  case 116:
  case 117:
    v.ref = record_of(r.word(8));
    break;
  case 58:
    v.data_type = static_cast<uint8_t>(r.word(8));
    v.size = r.word(12);
    v.subcode = static_cast<int16_t>(r.word(20));
    // The word at 32 changes meaning with the data type: it is low for type 30 with subcode 34,
    // second for type 10, and ignored otherwise.
    if (v.data_type == 30 && v.subcode == 34)
      v.low = r.word(32);
    if (v.data_type == 10)
      v.second = r.word(32);
    // The record's text is the constant's value here, not a name, so it moves to constant and the
    // name set above is cleared.
    if (v.data_type != 30)
      v.constant = r.name();
    v.name.clear();
    break;
  case 69:
    v.count = r.word(8);
    v.size = r.word(12);
    v.low = r.word(20);
    v.high = r.word(32);
    break;
  case 71:
    v.ref = record_of(r.word(8));
    break;
  case 72:
    v.ref = record_of(r.word(8));
    v.count = r.word(12);
    // Holds a type record here, whereas operators 109 and 111 to 113 store the raw word in the
    // same field.
    v.protection = record_of(r.word(20));
    break;
  case 101:
    v.aux = r.word(12);
    break;
  case 104:
  case 114:
    v.ref = record_of(r.word(8));
    break;
  case 109:
    v.ref = record_of(r.word(8));
    v.protection = r.word(12);
    v.aux = r.word(20);
    break;
  case 111:
    v.protection = r.word(12);
    v.count = r.word(20);
    break;
  case 112:
    v.ref = record_of(r.word(8));
    v.protection = r.word(12);
    v.size = r.word(20);
    v.aux = r.word(32);
    break;
  case 113:
    v.ref = record_of(r.word(8));
    v.protection = r.word(12);
    break;
  case 115:
    v.ref = record_of(r.word(8));
    // For this operator low and high carry type records, not the numeric bounds that 55 and 69 put
    // there.
    v.low = record_of(r.word(12));
    v.high = record_of(r.word(20));
    break;
  default:
    break;
  }
  return v;
}

// The label lands at the current end of the instruction list, so the moment of the call decides
// which code it precedes. Null means there is nothing to mark.
void place_label(IlSymbol *label) {
  if (label == nullptr)
    return;
  MachInsn *m = mi_append(I_PLAB);
  m->ref1 = label;
}

// Declared early because the last build handler switches to the emit phase, whose handlers are
// defined further down.
void install_emit_phase();

// ---- build phase: the type table ----

void *build_type(IlNode *n) {
  hll_build_type(static_cast<uint8_t>(n->opcode), type_operands(n));
  return nullptr;
}

void *build_end_aggregate(IlNode *) {
  dbg_end_aggregate();
  return nullptr;
}

void *build_end_of_types(IlNode *n) {
  dbg_finish_types(static_cast<uint32_t>(n->value1));
  // Replaces the entry of the running handler too: the next operator 54 reaches emit_end_of_types,
  // and 56 goes to emit_tag instead of build_type.
  install_emit_phase();
  return nullptr;
}

// ---- emit phase: the symbol records ----

void *emit_tag(IlNode *n) {
  dbg_tag_symbol(record_of(DebugRecord(n).word(4)));
  return nullptr;
}

void *emit_typedef(IlNode *n) {
  dbg_typedef_symbol(record_of(DebugRecord(n).word(4)));
  return nullptr;
}

void *emit_begin_block(IlNode *n) {
  place_label(
      dbg_begin_block(static_cast<uint32_t>(n->value1), static_cast<uint32_t>(il_value3(n))));
  return nullptr;
}

void *emit_end_block(IlNode *) {
  place_label(dbg_end_block());
  return nullptr;
}

void *emit_declare(IlNode *n) {
  DebugRecord r(n);
  HllDeclaration d;
  d.type_number = r.word(4);
  d.storage_class = static_cast<uint8_t>(r.byte(8));
  d.flags = static_cast<uint8_t>(r.byte(9));
  d.backlink_key = static_cast<uint16_t>(r.half(10));
  d.class_type_number = r.word(20);
  d.name = r.name();
  // Three cases: -1 (all bits set) takes the symbol on the node, 0 declares without a symbol, and
  // any other value is a symbol number that must exist, or translation stops.
  auto reference = static_cast<int32_t>(r.word(12));
  IlSymbol *symbol = nullptr;
  if (reference == -1) {
    symbol = n->symbol;
  } else if (reference != 0) {
    symbol = sym_of_number(static_cast<uint32_t>(reference));
    if (symbol == nullptr)
      inconsistent();
  }
  dbg_declare(d, symbol);
  return nullptr;
}

// Finishes the types again but leaves the table alone, so the emit phase stays in force.
void *emit_end_of_types(IlNode *n) {
  dbg_finish_types(static_cast<uint32_t>(n->value1));
  return nullptr;
}

void install_build_phase() {
  for (int op :
       {55, 56, 57, 58, 69, 70, 71, 72, 100, 101, 104, 109, 110, 111, 112, 113, 114, 115, 116, 117})
    il_translate_table[op] = build_type;
  il_translate_table[60] = build_end_aggregate;
  il_translate_table[54] = build_end_of_types;
  // Blocks and declarations met before the types are complete are dropped, not queued.
  for (int op : {66, 67, 68})
    il_translate_table[op] = skip;
}

void install_emit_phase() {
  // Must come before the assignments below, which it would otherwise wipe out; it also retires
  // build_type from the operators it covers.
  for (int op : debug_operators)
    il_translate_table[op] = skip;
  for (int op : {56, 69, 70, 110})
    il_translate_table[op] = emit_tag;
  il_translate_table[71] = emit_typedef;
  il_translate_table[66] = emit_begin_block;
  il_translate_table[67] = emit_end_block;
  il_translate_table[68] = emit_declare;
  il_translate_table[54] = emit_end_of_types;
}

} // namespace

void sel_skip_debug_operators() {
  for (int op : debug_operators)
    il_translate_table[op] = skip;
}

// Installing the build phase here also undoes an earlier switch to the emit phase.
void sel_init_debug_operators() {
  dbg_init_unit();
  if (hll_debug_active())
    install_build_phase();
  else
    sel_skip_debug_operators();
}

void sel_debug_scope_begin(IlSymbol *procedure) {
  if (hll_debug_active())
    dbg_begin_scope(procedure);
}

// Call it once the procedure's last instruction is appended, since the closing label goes at the
// end of the list. The test matches the one in sel_debug_scope_begin, which keeps begin and end
// paired.
void sel_debug_scope_end() {
  if (hll_debug_active())
    place_label(dbg_end_scope());
}
