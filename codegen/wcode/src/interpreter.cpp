// The W-code interpreter.
#include "wcode/interpreter.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/machine.h"
#include "objout/object_writer.h"
#include "objout/omf_writer.h"
#include "objout/output.h"
#include "opt/lists.h"
#include "select/debug_operators.h"
#include "select/select.h"
#include "select/translate.h"
#include "symbols/names.h"
#include "symbols/pool.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"
#include "wcode/profile.h"
#include "wcode/prologue.h"
#include "wcode/reader.h"

#include <cstring>
#include <memory>
#include <string_view>

InterpreterState wc_state;

namespace {

const uint8_t *g_rec = nullptr;
int32_t g_len = 0;

uint32_t u32(int off) {
  const uint8_t *p = g_rec + off;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
int32_t s32(int off) { return static_cast<int32_t>(u32(off)); }
uint16_t u16(int off) { return static_cast<uint16_t>(g_rec[off] | (g_rec[off + 1] << 8)); }
uint8_t u8(int off) { return g_rec[off]; }
int8_t s8(int off) { return static_cast<int8_t>(g_rec[off]); }

[[noreturn]] void bad() { wcode_bad_record(); }

void warn17() {
  MsgContext *msg = msg_get();
  const WcodeInputFile *in = wcode_inputs[wcode_reader.record_input];
  msg_add_insert(msg, in ? in->name : std::string("(N/A)"));
  msg_add_insert(msg, static_cast<int64_t>(wcode_reader.record_offset));
  msg_issue(msg, MSG_INVALID_WCODE, 12);
}

uint32_t checked_number(uint32_t n) {
  if (n > SYM_NUMBER_LIMIT)
    bad();
  return n;
}

// A symbol that must have been declared.
IlSymbol *declared(uint32_t n) {
  IlSymbol *s = sym_of_number(checked_number(n));
  if (s == nullptr)
    bad();
  return s;
}

// A type number: 0 or a defined descriptor.
TypeDesc *type_of(uint32_t n) {
  if (n == 0)
    return nullptr;
  checked_number(n);
  if (n > type_desc_capacity || type_desc_table == nullptr || type_desc_table[n] == nullptr)
    bad();
  return type_desc_table[n];
}

// Data type 12 is 11; a 64-bit integer above 8 bytes is cut with a warning.
void fix_type(uint8_t &dt, int32_t &size) {
  if (dt == 12)
    dt = 11;
  if ((dt == 5 || dt == 6) && size > 8) {
    warn17();
    size = 8;
  }
}

// ---- non-operator records ---------------------------------------------------

void do_declare(bool member) {
  SymDeclaration d;
  d.number = checked_number(u32(4));
  if (d.number == 0 && member)
    bad();
  d.size = s32(8);
  d.owner = checked_number(u32(12));
  if (d.owner != 0)
    declared(d.owner);
  if (member) {
    d.offset = s32(16);
    d.alias_index = checked_number(u32(20));
    d.storage_attributes = u32(24);
    d.data_type = u8(28);
    d.member = true;
  } else {
    d.attributes = u32(16);
    d.storage_attributes = u32(20);
    d.data_type = u8(24);
    d.storage_class = u8(25);
    d.alignment = u8(26);
    d.wcode_segment = u8(27);
  }
  d.name_length = u16(30);
  d.name = wcode_ws_text(u32(32), d.name_length);
  fix_type(d.data_type, d.size);
  IlSymbol *s = sym_declare(d);
  if (!member && backend_options.target == 2 && backend_options.import_pointers) {
    if (s->storage_class == 5 && backend_options.source_language == 2) {
      sym_make_import_pointer(s);
      s->flags |= 0x00010000;
    }
  }
}

void do_type() {
  uint32_t number = checked_number(u32(16));
  uint8_t dt = u8(36);
  int32_t size = s32(20);
  fix_type(dt, size);
  type_desc_define(number, u32(4), static_cast<uint32_t>(size), dt, u32(24), u32(28), u32(32));
}

void do_alias() {
  uint8_t op = u8(wcp::REC_OPERATOR);
  if (op != 86 && op != 87)
    bad();
  uint32_t index = checked_number(u32(4));
  uint32_t count = u16(8);
  if (12 + 4 * count > static_cast<uint32_t>(g_len))
    bad(); // the list overruns its record
  const AliasEntry *table = op == 86 ? alias_membership_table : alias_set_table;
  uint32_t cap = op == 86 ? alias_membership_capacity : alias_set_capacity;
  uint32_t have = (table != nullptr && index <= cap) ? table[index].count : 0;
  if (have + count > 0xFFFF)
    bad(); // the 16-bit count would wrap
  std::unique_ptr<uint32_t[]> list(new uint32_t[count ? count : 1]);
  for (uint32_t i = 0; i < count; ++i)
    list[i] = checked_number(u32(12 + 4 * static_cast<int>(i)));
  if (op == 86)
    alias_membership_add(index, count, list.get());
  else
    alias_set_add(index, count, list.get());
}

void do_entry() {
  IlSymbol *s = declared(u32(4));
  (void)s;
  uint32_t type = u32(8);
  type_of(type);
  sym_set_procedure_attributes(u32(4), u8(16), type, checked_number(u32(12)),
                               checked_number(u32(28)), u8(17), u16(18));
}

void directive_sub3(const uint8_t *block, uint32_t length) {
  auto word = [&](uint32_t off) -> uint32_t {
    if (off + 4 > length)
      bad();
    return block[off] | (block[off + 1] << 8) | (block[off + 2] << 16) |
           (uint32_t(block[off + 3]) << 24);
  };
  uint16_t kind = static_cast<uint16_t>(block[0] | (block[1] << 8));
  switch (kind) {
  case 2:
    select_services().cg_set_fill_pattern(static_cast<uint8_t>(word(4)));
    backend_options.unit_opt_40000000 = true;
    break;
  case 5: {
    IlSymbol *s = declared(word(4));
    if (ProcExt *p = s->proc())
      p->flag_bytes[1] |= 0x04;
    break;
  }
  case 7:
    backend_options.directive7_set = true;
    backend_options.directive7_value = word(4);
    break;
  case 9:
    backend_options.directive9_count = word(4);
    break;
  case 10:
    backend_options.unit_word_0 = word(4);
    break;
  case 11:
    declared(word(4));
    sym_decorate_parm_bytes(word(4), word(8));
    break;
  case 12:
    declared(word(4))->attributes |= word(8);
    break;
  case 13:
    declared(word(4))->attributes &= ~word(8);
    break;
  case 20: // a based item and the pointer that holds its address
    declared(word(4))->base = declared(word(8));
    break;
  case 21: // procedure flag-word bits (never returns 0x00200000, setjmp 0x00100000)
    if (ProcExt *p = declared(word(4))->proc())
      proc_set_flags(p, word(8));
    break;
  case 18:
    backend_options.directive18_set = true;
    break;
  case 24:
  case 25:
  case 26:
  case 28: {
    IlSymbol *s = declared(word(4));
    static const uint8_t bits[5] = {0x01, 0x02, 0x04, 0, 0x08};
    if (ProcExt *p = s->proc())
      p->flag_bytes[1] |= bits[kind - 24];
    else
      s->later_word |= bits[kind - 24];
    break;
  }
  default:
    break;
  }
}

// Sub-kinds 7, 9 and 10: default libraries, the title text and the unit's
// own segments.
void directive_object(uint16_t sub, const uint8_t *block, uint32_t length) {
  namespace D = wcp::directive;
  auto w16 = [&](uint32_t off) -> uint16_t {
    if (off + 2 > length)
      bad();
    return static_cast<uint16_t>(block[off] | (block[off + 1] << 8));
  };
  auto w32 = [&](uint32_t off) -> uint32_t {
    if (off + 4 > length)
      bad();
    return block[off] | (block[off + 1] << 8) | (block[off + 2] << 16) |
           (uint32_t(block[off + 3]) << 24);
  };
  auto text = [&](uint32_t off, uint32_t n) -> std::string_view {
    if (n > 0xFFFF || off + n > length)
      bad();
    return {reinterpret_cast<const char *>(block) + off, n};
  };
  uint16_t kind = w16(D::KIND);
  if (sub == 7) {
    if (backend_options.target == 3 || (kind != 5 && kind != 8))
      return;
    std::string_view t = text(D::TEXT, w32(D::TEXT_LENGTH));
    if (kind == 8) {
      prologue_append_title(t);
      return;
    }
    if (object_writer != nullptr)
      object_writer->addDefaultLibrary(static_cast<uint16_t>(t.size()), t.data());
    if (backend_options.listing_wanted || backend_options.second_listing_wanted)
      prologue_add_library(t);
    return;
  }
  if (sub == 9) {
    OmfWriter *omf = object_writer != nullptr ? object_writer->asOmfWriter() : nullptr;
    if (omf != nullptr && omf->unitRecord().largest_record < w16(D::SECOND))
      omf->unitRecord().largest_record = w16(D::SECOND);
  }
  bool data = (sub == 9 && kind == 2) || (sub == 10 && kind == 3);
  bool code = sub == 9 && kind == 3;
  if (!data && !code)
    return;
  uint32_t index = w32(D::SEG_INDEX);
  std::string_view name = text(D::SEG_NAME, w16(D::SEG_NAME_LENGTH));
  if (name.empty())
    bad();
  if (code) {
    if (!output_services().emit_define_code_segment(index, name))
      bad();
    return;
  }
  std::string_view class_name =
      text(D::SEG_NAME + static_cast<uint32_t>(name.size()), w16(D::SEG_CLASS_LENGTH));
  uint32_t alignment = w32(D::SEG_ALIGNMENT);
  if (alignment > 0xFFFF || !output_services().emit_define_data_segment(
                                index, name, class_name, static_cast<uint16_t>(alignment)))
    bad();
}

void do_control() {
  uint16_t sub = u16(4);
  uint32_t length = u32(12);
  const auto *block = reinterpret_cast<const uint8_t *>(wcode_ws_text(u32(8), length));
  switch (sub) {
  case 2:
    wc_unit_options(block, length);
    break;
  case 3:
    if (length < 4)
      bad();
    directive_sub3(block, length);
    break;
  case 7:
  case 9:
  case 10:
    if (length < 4)
      bad();
    directive_object(sub, block, length);
    break;
  case 4:
  case 5:
  case 11:
    if (length < 4)
      bad(); // directives whose effect lies with the object writer and storage
    break;
  default:
    break;
  }
}

// ---- node building ------------------------------------------------------------

IlSymbol *resolve_member(IlSymbol *s, int32_t &offset) {
  if ((s->flags & SYM_MEMBER) && s->parent != nullptr) {
    offset += s->offset;
    return s->parent;
  }
  return s;
}

void add_alias(IlNode *node, IlSymbol *s, uint32_t mark) {
  if (s == nullptr)
    return;
  auto *list = static_cast<ListCell *>(node->attach);
  if (node->attach_kind != ATTACH_ALIAS_LIST) {
    if (node->attach_kind != ATTACH_NONE)
      return;
    node->attach_kind = ATTACH_ALIAS_LIST;
    list = nullptr;
  }
  ListCell *cell = list_new_cell(s);
  cell->flags = mark;
  list_append(&list, cell);
  node->attach = list;
}

// Alias cells of a memory access at level 3: the item and, for a member, its base.
void access_aliases(IlNode *node, IlSymbol *item) {
  if (backend_options.opt_level < 3 || item == nullptr)
    return;
  uint32_t mark = (node->opcode == 12 || node->opcode == 26) ? ALIAS_WRITTEN : ALIAS_READ;
  add_alias(node, item, mark);
  if ((item->flags & SYM_MEMBER) && item->parent != nullptr)
    add_alias(node, item->parent, mark);
}

void set_text(IlNode *node, uint32_t offset, uint32_t length) {
  node->attach = const_cast<char *>(wcode_ws_text(offset, length));
  node->attach_kind = ATTACH_TEXT;
  node->size = static_cast<int32_t>(length);
}

void set_descriptor(IlNode *node, uint32_t text_off, uint32_t text_len, uint32_t text2_off,
                    uint32_t text2_len) {
  auto *d = static_cast<IlDescriptor *>(pool_alloc(sizeof(IlDescriptor)));
  uint32_t n = static_cast<uint32_t>(g_len - 4);
  auto *words = static_cast<uint8_t *>(pool_alloc(n));
  std::memcpy(words, g_rec + 4, n);
  d->words = words;
  d->length = n;
  if (text_len > 64000)
    text_len = 64000;
  d->text = wcode_ws_text(text_off, text_len);
  d->text_length = static_cast<uint16_t>(text_len);
  d->text2 = text2_len ? wcode_ws_text(text2_off, text2_len) : nullptr;
  d->text2_length = static_cast<uint16_t>(text2_len > 64000 ? 64000 : text2_len);
  node->attach = d;
  node->attach_kind = ATTACH_DESCRIPTOR;
}

void symbol_value(IlNode *node, IlSymbol *s) {
  node->symbol = s;
  node->sym_class = s->storage_class;
  node->data_type = s->data_type;
  node->size = s->size;
}

bool is_16bit(const IlSymbol *s) { return (s->attributes & 0x01000000) != 0; }

void build_address(IlNode *node, IlSymbol *s) {
  if (is_16bit(s)) {
    node->data_type = 42;
    node->size = 6;
  } else {
    node->data_type = 4;
    node->size = 4;
  }
  (void)s;
}

// Form 18, operator 27: a constant of the constant table, kept as a value or
// read from its data item.
void constant_item(IlNode *node) {
  int32_t value = 0;
  IlSymbol *item = nullptr;
  if (!static_constant(checked_number(u32(4)), &value, &item))
    bad();
  if (item == nullptr) {
    node->value1 = value;
    node->data_type = static_constant_type(u32(4));
    node->size = 4;
    return;
  }
  node->opcode = 30;
  symbol_value(node, item);
}

// Form 18: by operator.
void form_sym(IlNode *node) {
  if (node->opcode == 27) {
    constant_item(node);
    return;
  }
  int32_t constant_value = 0;
  IlSymbol *constant = nullptr;
  if (node->opcode == 28 && static_constant(checked_number(u32(4)), &constant_value, &constant) &&
      constant != nullptr) {
    node->opcode = 29;
    node->symbol = constant;
    node->sym_class = constant->storage_class;
    node->data_type = 4;
    node->size = 4;
    return;
  }
  IlSymbol *item = declared(u32(4));
  switch (node->opcode) {
  case 6:
  case 12:
  case 26:
  case 30: {
    int32_t off = 0;
    IlSymbol *s = resolve_member(item, off);
    symbol_value(node, s);
    node->data_type = item->data_type;
    node->size = item->size;
    node->value2 = off;
    access_aliases(node, item);
    break;
  }
  case 28:
    node->opcode = 29;
    node->symbol = item;
    node->sym_class = item->storage_class;
    node->data_type = 4;
    node->size = 4;
    node->flags |= 0x80000000;
    break;
  case 29:
    node->symbol = item;
    node->sym_class = item->storage_class;
    build_address(node, item);
    break;
  case 40:
    symbol_value(node, item);
    if (ProcExt *p = item->proc()) {
      p->storage_flags = backend_options.unit_word_0;
      if (wc_state.keep_storage)
        p->flag_bytes[1] |= 0x04;
    }
    break;
  default:
    symbol_value(node, item);
    break;
  }
}

IlNode *build_call(uint8_t op, uint8_t form) {
  IlSymbol *callee = declared(u32(4));
  uint16_t args = u16(8);
  int32_t size = 0;
  uint32_t count = args + (op == 41 ? 1u : 0u);
  if (select_services().sym_register_size(callee, &size))
    ++count;
  if (count > 0xFFFF)
    bad();
  IlNode *node = il_new_node(op, static_cast<uint16_t>(count));
  node->form = form;
  node->symbol = callee;
  node->sym_class = callee->storage_class;
  node->value1 = s32(12);
  if (callee->type_desc != nullptr) {
    node->data_type = callee->type_desc->data_type;
    node->size = static_cast<int32_t>(callee->type_desc->size);
  }
  // The room for a hidden result address is the first transform's to fill.
  node->operand_count = static_cast<uint16_t>(args + (op == 41 ? 1u : 0u));
  node->value2 = u16(10);
  if (backend_options.opt_level >= 3) {
    add_alias(node, callee, ALIAS_READ | ALIAS_WRITTEN);
    if (form == 46) {
      if (u32(16) != 0)
        add_alias(node, declared(u32(16)), ALIAS_WRITTEN);
      if (u32(20) != 0)
        add_alias(node, declared(u32(20)), ALIAS_READ);
    }
  }
  return node;
}

// Builds the node of an operator record; null when the record is dropped.
IlNode *build_node(uint8_t op, uint8_t form) {
  if (form == 21 || form == 46)
    return build_call(op, form);
  IlNode *node = il_new_node(op, 2);
  node->form = form;
  switch (form) {
  case 1:
  case 25:
    break;
  case 2:
    node->value1 = s32(4);
    break;
  case 3:
    node->value1 = s32(4);
    node->value2 = s32(8);
    if (op == 62 && node->value1 == 21)
      ++wc_state.loop_depth;
    if (op == 62 && node->value1 == 22)
      --wc_state.loop_depth;
    break;
  case 4:
    node->data_type = static_cast<uint8_t>(u16(4));
    node->size = 4;
    break;
  case 5:
    if (op == 65) {
      node->size = s32(4);
      node->data_type = u8(8);
      if (node->data_type == 21) {
        node->data_type = 4;
        node->size = 4;
      }
    } else if (op == 96 || op == 102) {
      if (u32(4) != 0) {
        IlSymbol *s = declared(u32(4));
        node->symbol = s;
        node->sym_class = s->storage_class;
        if (op == 96 && s->storage_class != 92 && s->storage_class != 19) {
          warn17();
          s->storage_class = 19;
        }
      }
      node->value1 = u8(8);
    } else {
      node->size = s32(4);
      node->data_type = u8(8);
    }
    break;
  case 6:
    node->value1 = s32(4);
    node->value2 = s32(8);
    node->data_type = static_cast<uint8_t>(u16(12));
    node->size = u16(14) ? u16(14) : 4;
    break;
  case 7:
    node->symbol = wc_label_ref(u32(4), u16(8));
    node->data_type = 4;
    node->size = 4;
    if (op == 63 && node->symbol->label())
      node->symbol->label()->label_flags |= 0x40;
    if ((op == 33 || op == 63) && node->symbol->label())
      node->symbol->label()->statement = node;
    break;
  case 8:
    node->value1 = s32(4);
    node->value2 = u16(8);
    if (op != 80 && op != 118)
      node->symbol = wc_label_ref(u32(4), 0);
    node->data_type = 4;
    node->size = 4;
    break;
  case 9:
    if (op == 78) {
      for (int i = 0; i < 3; ++i) {
        uint32_t l = u32(4 + 4 * i);
        IlSymbol *s = l ? wc_label_ref(l, 0) : nullptr;
        if (i == 0)
          node->link = s;
        else if (i == 1)
          node->result = s;
        else
          node->symbol = s;
      }
    } else {
      node->value1 = s32(4);
      node->value2 = s32(8);
      il_set_value3(node, s32(12));
    }
    break;
  case 10:
    node->value1 = s32(4);
    node->value2 = s32(8);
    il_set_value3(node, s32(12));
    node->attach = reinterpret_cast<void *>(static_cast<uintptr_t>(u32(16)));
    if (op == 58)
      il_set_value4(node, s32(20));
    else
      node->size = s32(20);
    if (op == 24 && u32(20) != 0)
      node->symbol = declared(u32(20));
    break;
  case 11:
    set_descriptor(node, u32(16), u16(30), u32(36),
                   (op == 56 || op == 70 || op == 110) ? u16(28) : 0);
    break;
  case 13:
  case 14: {
    IlSymbol *item = declared(u32(4));
    TypeDesc *type = type_of(u32(8));
    int32_t off = s32(12);
    node->value1 = static_cast<int32_t>(u32(8));
    IlSymbol *s = item;
    if (type != nullptr) {
      node->data_type = type->data_type;
      node->size = static_cast<int32_t>(type->size);
    } else {
      if (form == 13)
        s = resolve_member(item, off);
      node->data_type = item->data_type;
      node->size = item->size;
    }
    node->symbol = s;
    node->sym_class = s->storage_class;
    node->value2 = off;
    if (form == 14)
      il_set_value3(node, s8(16));
    if (op == 29) {
      node->data_type = 4;
      node->size = 4;
    }
    access_aliases(node, item);
    break;
  }
  case 18:
    form_sym(node);
    break;
  case 19: {
    IlSymbol *item = declared(u32(4));
    int32_t off = 0;
    IlSymbol *s = resolve_member(item, off);
    symbol_value(node, s);
    node->data_type = item->data_type;
    node->size = item->size;
    node->value2 = off;
    il_set_value3(node, s8(8));
    access_aliases(node, item);
    break;
  }
  case 26:
    node->value1 = static_cast<int32_t>(u16(4) | (static_cast<uint32_t>(s8(6)) << 16));
    node->value2 = u8(7);
    break;
  case 30:
    node->value1 = s32(4);
    node->value2 = s32(8);
    il_set_value3(node, s32(12));
    node->attach = reinterpret_cast<void *>(static_cast<uintptr_t>(u32(16)));
    break;
  case 33:
    node->value1 = u16(4);
    node->value2 = u16(6);
    break;
  case 34:
    node->value1 = u16(4);
    node->value2 = u16(6);
    set_text(node, u32(12), u16(10));
    break;
  case 35:
    node->value1 = s32(4);
    node->value2 = s32(8);
    il_set_value3(node, s32(12));
    set_text(node, u32(20), u16(18));
    break;
  case 36: {
    IlSymbol *item = declared(u32(4));
    int32_t off = s32(8);
    IlSymbol *s = resolve_member(item, off);
    symbol_value(node, s);
    node->data_type = item->data_type;
    node->size = item->size;
    node->value2 = off;
    if (op == 29) {
      node->data_type = 4;
      node->size = 4;
    }
    access_aliases(node, item);
    break;
  }
  case 38:
    node->value1 = s32(4);
    node->value2 = s32(8);
    if (op == 100 && (u32(8) & 0x40000000))
      set_descriptor(node, u32(24), u16(22), 0, 0);
    else {
      il_set_value3(node, s32(12));
      set_text(node, u32(24), u16(22));
    }
    break;
  case 40:
    node->value1 = s32(4);
    node->value2 = s32(8);
    il_set_value3(node, s32(12));
    node->attach = reinterpret_cast<void *>(static_cast<uintptr_t>(u32(16)));
    il_set_value4(node, s32(20));
    node->size = s32(24);
    break;
  case 41:
    node->value1 = s32(4);
    node->value2 = s32(8);
    set_text(node, u32(16), u16(14));
    break;
  case 42:
    set_descriptor(node, u32(28), u16(26), 0, 0);
    break;
  case 43:
    node->value1 = s32(4);
    node->data_type = u8(8);
    node->value2 = s8(9);
    node->size = u8(10);
    break;
  case 44: {
    IlSymbol *labels[3];
    for (int i = 0; i < 3; ++i) {
      uint32_t l = u32(4 + 4 * i);
      labels[i] = l ? wc_label_ref(l, u16(16 + 2 * i)) : nullptr;
    }
    if (!labels[0] && !labels[1] && !labels[2])
      node->opcode = 125;
    node->link = labels[0];
    node->result = labels[1];
    node->symbol = labels[2];
    break;
  }
  default:
    bad();
  }
  int32_t size = node->size;
  fix_type(node->data_type, size);
  node->size = size;
  // Without a routine of its own the unit's checks raise the overflow
  // interrupt.
  if (backend_options.overflow_checking && node->attach_kind == ATTACH_NONE &&
      node->attach == nullptr &&
      ((form == 1 && (op == 1 || op == 2 || op == 13 || op == 16 || op == 17 || op == 48)) ||
       (form == 2 && (op == 4 || op == 5)) || (form == 26 && op == 82))) {
    node->attach =
        wc_state.overflow_routine != nullptr ? wc_state.overflow_routine : IL_OVERFLOW_INTERRUPT;
    node->attach_kind = ATTACH_OVERFLOW;
  }
  return node;
}

void drop(IlNode *node) {
  ++node->use_count;
  ++node->ref_count;
  il_release_node(node, false);
}

// Operator 99 in form 30: the exception descriptor of the procedure being
// read (source language 8), named by the words after its code: word 4 the
// descriptor item, word 8 the offset in it, word 12 its flags word, word 16
// the base offset that a flagged descriptor adds.
void exception_descriptor() {
  ProcExt *p = cur_proc != nullptr && cur_proc->ext_kind == EXT_PROC ? cur_proc->proc() : nullptr;
  if (p == nullptr)
    bad();
  p->exception_item = declared(u32(4));
  p->exception_offset = s32(8);
  p->exception_flags = u32(12);
  p->exception_base = s32(16);
}

// Pseudo-operation records (operator 36 in form 9).
void do_pseudo() {
  uint32_t kind = u32(wcp::PSEUDO_KIND);
  uint32_t count = u32(wcp::PSEUDO_COUNT);
  switch (kind) {
  case 1:
  case 2:
  case 5:
  case 7:
    sym_alloc_tables(kind, checked_number(count));
    if (kind == 7)
      wc_state.procedure_count = checked_number(u32(wcp::PSEUDO_EXTRA)) + 1;
    break;
  case 11:
  case 12:
  case 13: {
    uint32_t words[3] = {u32(4), u32(8), u32(12)};
    output_services().dbg_control(kind, words);
    break;
  }
  case 14:
    wcode_load_ws(u32(wcp::PSEUDO_EXTRA));
    break;
  case 15:
    output_services().emit_alloc_data_segments(checked_number(count));
    break;
  case 16:
    output_services().emit_alloc_code_segments(checked_number(count));
    break;
  default:
    break;
  }
}

} // namespace

IlSymbol *wc_label_ref(uint32_t number, uint32_t kind) {
  if (kind == 2) {
    IlSymbol *s = declared(number);
    if (s->storage_class == 92)
      return s;
    s->flags &= ~SYM_PLACED;
    if (s->parent != nullptr) {
      s->segment = s->parent->segment;
      s->wcode_segment = s->parent->wcode_segment;
    }
    return s;
  }
  checked_number(number);
  uint64_t index = uint64_t{wc_state.label_base} + number;
  if (index > SYM_NUMBER_LIMIT)
    bad();
  if (number > wc_state.highest_label)
    wc_state.highest_label = number;
  uint32_t i = static_cast<uint32_t>(index);
  // Any other kind is the label's flag bits as the front end knows them
  // (loop head, loop continue, before a loop, ...); they add up over the
  // records that name the label.
  if (wcode_label_table != nullptr && i <= wcode_label_capacity &&
      wcode_label_table[i] != nullptr) {
    IlSymbol *s = wcode_label_table[i];
    if (kind != 0 && s->label() != nullptr)
      s->label()->label_flags |= kind;
    return s;
  }
  return sym_define_label(i, kind);
}

void wc_end_procedure_labels() {
  wc_state.label_base += wc_state.highest_label;
  if (wc_state.label_base > SYM_NUMBER_LIMIT)
    wc_state.label_base = 0;
  wc_state.highest_label = 0;
}

void wc_set_language(uint32_t code) {
  BackendOptions &o = backend_options;
  switch (code) {
  case 1:
    o.source_language = 1;
    o.lang_flag_a = true;
    break;
  case 2:
    o.source_language = 2;
    o.lang_flag_a = true;
    break;
  case 4:
    o.source_language = 3;
    o.overflow_checking = o.lang_flag_b = true;
    break;
  case 5:
    o.source_language = 4;
    break;
  case 6:
    o.source_language = 5;
    o.lang_flag_c = o.overflow_checking = o.lang_flag_a = true;
    break;
  case 7:
    o.source_language = 6;
    o.stack_spill_on_store = o.overflow_checking = o.lang_flag_e = true;
    break;
  case 9:
    o.source_language = 7;
    o.stack_spill_on_store = o.lang_flag_c = true;
    break;
  case 10:
    o.source_language = 8;
    o.stack_spill_on_store = o.lang_flag_d = o.lang_flag_a = true;
    o.directive7_value = 64000;
    break;
  default:
    bad();
  }
  wc_state.language_set = true;
}

void wc_unit_options(const uint8_t *b, uint32_t length) {
  namespace O = wcp::opts;
  if (length < O::MIN_LENGTH)
    bad();
  auto w32 = [&](int off) {
    return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (uint32_t(b[off + 3]) << 24);
  };
  auto w16 = [&](int off) { return static_cast<uint16_t>(b[off] | (b[off + 1] << 8)); };
  BackendOptions &o = backend_options;
  static const uint8_t processors[8] = {0, 1, 0, 2, 3, 4, 5, 6};
  uint8_t proc = b[O::PROCESSOR];
  if (proc >= 8 || processors[proc] == 0)
    bad();
  static const uint8_t fp_models[6] = {0, 1, 3, 4, 5, 6};
  uint8_t fp = b[O::FP_MODEL];
  if (fp >= 6 || fp_models[fp] == 0)
    bad();
  if (b[O::LANGUAGE] != 0)
    wc_set_language(b[O::LANGUAGE]);
  uint32_t bits = w32(O::BITS);
  o.unit_option_bits = bits;
  o.debug_info = bits & 0x00000001;
  o.import_pointers = bits & 0x00000002;
  o.unit_opt_00000004 = (bits & 0x00000004) && o.target != 3;
  o.fp_extended_folding = bits & 0x00000008;
  o.unit_opt_00000020 = bits & 0x00000020;
  o.unit_opt_00000080 = bits & 0x00000080;
  o.unit_opt_00000200 = bits & 0x00000200;
  o.shift_count_wraps = bits & 0x00002000;
  o.unit_opt_00008000 = bits & 0x00008000;
  o.unit_opt_00020000 = bits & 0x00020000;
  o.unit_opt_00080000 = bits & 0x00080000;
  o.unit_opt_00100000 = bits & 0x00100000;
  o.unit_opt_00200000 = bits & 0x00200000;
  o.chk_nil_by_call = bits & 0x00800000;
  o.chk_div_by_call = bits & 0x01000000;
  o.keep_procedures = bits & 0x02000000;
  o.unit_opt_08000000 = bits & 0x08000000;
  o.unit_opt_20000000 = bits & 0x20000000;
  o.unit_opt_40000000 = bits & 0x40000000;
  if (o.unit_opt_00000200)
    output_services().set_unit_option();
  o.class_segments = b[O::CLASS_BYTE] == 100;
  if (o.class_segments)
    output_services().emit_declare_class_segments();
  o.processor_model = processors[proc];
  o.fp_model = fp_models[fp];
  uint8_t level = b[O::LEVEL];
  if (o.opt_level == 0 || level < o.opt_level) {
    static const uint8_t levels[4] = {1, 2, 3, 3};
    o.opt_level = level < 4 ? levels[level] : 1;
  }
  if (!(bits & 0x00040000) && o.opt_level >= 3 && !o.scheduling) {
    o.scheduling = true;
    machine_services().sched_enable();
  }
  o.unit_word_0 = w16(O::WORD_0);
  o.inline_limit = w16(O::INLINE_LIMIT);
  o.message_level = w16(O::MESSAGE_LEVEL);
  uint8_t out = b[O::OUTPUT_FLAGS];
  o.line_numbers = out & O::LINE_NUMBERS;
  o.debug_symbols = out & O::DEBUG_SYMBOLS;
  o.exception_tables = out & O::EXCEPTION_TABLES;
  o.plix_exception_tables = out & O::PLIX_EXCEPTION_TABLES;
  o.class_extension = out & O::CLASS_EXTENSION;
  o.common_symbols = out & O::COMMON_SYMBOLS;
  if (length >= static_cast<uint32_t>(O::FULL_LENGTH)) {
    uint16_t plen = w16(O::CODE_PREFIX_LENGTH);
    o.code_segment_prefix.assign(wcode_ws_text(w32(O::CODE_PREFIX), plen), plen);
    o.exception_info_value = w32(O::EXCEPTION_INFO);
    uint32_t tlen = w32(O::PASS_THROUGH_LENGTH);
    o.pass_through = reinterpret_cast<const uint8_t *>(wcode_ws_text(w32(O::PASS_THROUGH), tlen));
    o.pass_through_length = tlen;
  }
  if (length >= static_cast<uint32_t>(O::PREFIXED_LENGTH)) {
    uint16_t dlen = w16(O::DATA_PREFIX_LENGTH);
    o.data_segment_prefix.assign(wcode_ws_text(w32(O::DATA_PREFIX), dlen), dlen);
  }
  if (object_writer != nullptr && !o.code_segment_prefix.empty())
    object_writer->declareCodeSegment(static_cast<uint16_t>(o.code_segment_prefix.size()),
                                      o.code_segment_prefix.data());
  if (object_writer != nullptr && !o.data_segment_prefix.empty())
    object_writer->declareDataSegments(static_cast<uint16_t>(o.data_segment_prefix.size()),
                                       o.data_segment_prefix.data());
  if (o.line_numbers && object_writer != nullptr)
    object_writer->declareDebugSections();
  // ELF objects carry the HLL records too, beside their DWARF lines.
  if (o.debug_info)
    prologue_services().emit_debug_prologue();
  else if (o.target == 3)
    sel_skip_debug_operators();
}

IlNode *wcode_read_loop() {
  for (;;) {
    const uint8_t *rec = wcode_next_record();
    if (rec == nullptr)
      return nullptr;
    g_rec = rec;
    g_len = static_cast<int16_t>(rec[0] | (rec[1] << 8));
    uint8_t op = rec[wcp::REC_OPERATOR];
    uint8_t form = rec[wcp::REC_FORM];
    const wcp::FormDesc *desc = wcp::form_desc(form);
    if (desc == nullptr || g_len < desc->min_length)
      bad();
    if (op == wcp::OP_END && wcode_reader.phase < 2) {
      wcode_skip_block(); // the end of a ".wh" or ".wi" block
      continue;
    }
    IlNode *node = nullptr;
    if (!desc->is_operator) {
      switch (form) {
      case wcp::WC_CONTROL:
        do_control();
        break;
      case wcp::WC_DECLARE:
        do_declare(false);
        break;
      case wcp::WC_DECLARE_MEMBER:
        do_declare(true);
        break;
      case wcp::WC_TYPE:
        do_type();
        break;
      case wcp::WC_ALIAS_LIST:
        do_alias();
        break;
      case wcp::WC_INITIAL:
        static_services().initial_value(rec, g_len);
        break;
      case wcp::WC_INITIAL_LABEL:
        static_services().label_initial_value(rec, g_len);
        break;
      case wcp::WC_CONSTANT:
      case wcp::WC_CONSTANT_SHORT:
        static_services().sym_define_static(rec, g_len);
        break;
      case wcp::WC_SOURCE:
        if (op == 73 && s32(4) != -1)
          select_services().cg_source_file(s32(4), wcode_ws_text(u32(12), u16(10)), u16(10));
        break;
      case wcp::WC_ENTRY:
        do_entry();
        break;
      case wcp::WC_EXTERNAL_NAME:
        declared(u32(4));
        if (backend_options.target != 3)
          sym_set_external_name(u32(4), wcode_ws_text(u32(12), u16(10)), u16(10));
        break;
      default:
        bad();
      }
    } else if (op == wcp::OP_PSEUDO && form == 9) {
      do_pseudo();
    } else if (op == 62 && form == 9 && u32(4) == 1 && u32(8) == 8) {
      wc_state.keep_storage = u32(12) != 0;
    } else if (form == 45) {
      // dropped
    } else {
      node = build_node(op, form);
      if (op == 99 && form == 30)
        exception_descriptor();
      bool dropped = (op == 32 && form == 4) || (op == 42 && form == 5) || (op == 99 && form == 30);
      if (dropped) {
        drop(node);
        node = nullptr;
      }
    }
    wcode_advance();
    if (node != nullptr) {
      ++wc_state.statement_nodes;
      ++wc_state.procedure_nodes;
      return node;
    }
  }
}

void wc_interpreter_reset() {
  wc_state = InterpreterState{};
  prologue_reset_texts();
}
