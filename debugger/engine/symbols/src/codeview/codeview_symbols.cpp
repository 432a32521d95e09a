// The symbol records of a CodeView module, read one scope at a time, and the
// image's global type definitions and data.
#include "byte_reader.hpp"
#include "codeview_reader.hpp"
#include "images/file_region.hpp"
#include "readers/codeview_globals.hpp"
#include "readers/debug_info.hpp"
#include "readers/symbol_node.hpp"
#include "readers/type_records.hpp"

#include <cstring>

namespace {

enum Symbol_Code : uint16_t {
  s_ssearch = 0x0005,
  s_end = 0x0006,
  s_thunk32 = 0x0206,
  s_block32 = 0x0207,
  s_register = 0x1001,
  s_constant = 0x1002,
  s_udt = 0x1003,
  s_bprel32 = 0x1006,
  s_ldata32 = 0x1007,
  s_gdata32 = 0x1008,
  s_lproc32 = 0x100A,
  s_gproc32 = 0x100B,
};

const char *register_name(uint16_t number) {
  static const char *const names[] = {"AL",  "CL",  "DL",  "BL",  "AH",  "CH",  "DH",  "BH",
                                      "AX",  "CX",  "DX",  "BX",  "SP",  "BP",  "SI",  "DI",
                                      "EAX", "ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"};
  if (number >= 1 && number <= sizeof names / sizeof names[0])
    return names[number - 1];
  return number == 31 ? "IP" : nullptr;
}

uint32_t kind_of(const void *record) {
  uint32_t kind;
  std::memcpy(&kind, record, sizeof kind);
  return kind;
}

// The section number a scope symbol's members lie in; 0 for other symbols.
uint32_t scope_section(Reader_Symbol_Node *node) {
  void *record = node->record();
  switch (kind_of(record)) {
  case symbol_block:
    return static_cast<Block_Record *>(record)->segment;
  case symbol_procedure:
    return static_cast<Procedure_Record *>(record)->segment;
  case symbol_method:
    return static_cast<Method_Record *>(record)->segment;
  default:
    return 0;
  }
}

bool opens_scope(uint16_t code) {
  return code == s_thunk32 || code == s_block32 || code == s_lproc32 || code == s_gproc32;
}

// Where the walk goes after a record: the jump target or the record's end,
// moved up to an even offset.
uint64_t even(uint64_t offset) { return (offset + 1) & ~uint64_t{1}; }

} // namespace

template <class Record>
Reader_Symbol_Node *CodeView_Reader::make_node(const Record &record, uint32_t position,
                                               bool scope) {
  // The tree owns its nodes; free_tree releases them.
  auto *node =
      std::make_unique<Reader_Symbol_Node>(sizeof(Record), scope ? this : nullptr, position)
          .release();
  std::memcpy(node->record(), &record, sizeof(Record));
  return node;
}

Reader_Symbol_Node *CodeView_Reader::read_symbols(Reader_Symbol_Node *enclosing, uint32_t offset) {
  if (image_ == nullptr || symbols_ == nullptr)
    return nullptr;
  Bytes_View view = bytes_of(symbols_);
  if (view.bytes == nullptr || offset > view.length)
    return nullptr;
  uint32_t section = 0;
  uint64_t position = offset;
  if (enclosing != nullptr) {
    section = scope_section(enclosing);
    if (uint64_t{offset} + 2 > view.length)
      return nullptr;
    uint64_t end = offset + 2 + uint64_t{bytes::u16(view.bytes, view.length, offset)};
    if (end > view.length)
      return nullptr;
    position = even(end);
  } else {
    section = first_range_section();
  }

  Reader_Symbol_Node *first = nullptr;
  Reader_Symbol_Node *last = nullptr;
  int64_t depth = 0;
  while (depth >= 0 && position + 4 <= view.length) {
    uint16_t length = bytes::u16(view.bytes, view.length, position);
    uint16_t code = bytes::u16(view.bytes, view.length, position + 2);
    uint64_t end = position + 2 + length;
    if (end > view.length)
      break;
    uint64_t next = end;
    CV_Cursor cursor{view.bytes, position + 4, end};
    if (depth > 0 || section == 0) {
      if (code == s_end)
        --depth;
      else if (opens_scope(code))
        ++depth;
    } else {
      Reader_Symbol_Node *made = nullptr;
      switch (code) {
      case s_ssearch: {
        uint32_t target = cursor.u32();
        next = target != 0 && !cursor.failed ? target : view.length;
        break;
      }
      case s_end:
        depth = -1;
        break;
      case s_thunk32:
        ++depth;
        break;
      case s_block32: {
        ++depth;
        cursor.skip(4);
        uint32_t end_record = cursor.u32();
        Block_Record r;
        r.length = cursor.u32();
        r.offset = cursor.u32();
        cursor.skip(2);
        r.segment = section;
        if (!cursor.failed) {
          std::string name = cursor.fits(1) ? cursor.name() : std::string();
          r.name = pool_text(IString(name));
          made = make_node(r, static_cast<uint32_t>(position), true);
        }
        if (end_record != 0)
          next = end_record;
        break;
      }
      case s_lproc32:
      case s_gproc32: {
        ++depth;
        CV_Cursor fields = cursor;
        fields.skip(4);
        uint32_t end_record = fields.u32();
        made = build_procedure(cursor, static_cast<uint32_t>(position), section);
        if (end_record != 0 && !fields.failed)
          next = end_record;
        break;
      }
      case s_ldata32:
        made = build_static(cursor, static_cast<uint32_t>(position));
        break;
      default:
        made = build_symbol(code, cursor, static_cast<uint32_t>(position), section);
        break;
      }
      if (made != nullptr) {
        if (first == nullptr) {
          first = made;
          Reader_Symbol_Node::attach_first_child(enclosing, made);
        } else {
          Reader_Symbol_Node::attach_next_sibling(last, made);
        }
        last = made;
      }
    }
    next = even(next);
    // A jump that does not move forward would walk for ever.
    if (next <= position || next > view.length)
      break;
    position = next;
  }
  if (enclosing == nullptr)
    give_back(symbols_);
  return first;
}

Reader_Symbol_Node *CodeView_Reader::build_symbol(uint16_t code, CV_Cursor &cursor,
                                                  uint32_t position, uint32_t) {
  switch (code) {
  case s_register: {
    Register_Variable_Record r;
    r.type = type_reference(cursor.u32());
    uint16_t number = cursor.u16();
    if (!cursor.fits(1))
      return nullptr;
    r.name = pool_text(IString(cursor.name()));
    r.register_name = register_name(number);
    return cursor.failed ? nullptr : make_node(r, position, false);
  }
  case s_constant: {
    Constant_Record r;
    r.type = type_reference(cursor.u32());
    cursor.numeric();
    std::string name = cursor.name();
    if (cursor.failed)
      return nullptr;
    r.name = pool_text(IString(name));
    return make_node(r, position, false);
  }
  case s_udt: {
    Named_Type_Record r;
    r.kind = symbol_udt;
    r.type = type_reference(cursor.u32());
    std::string name = cursor.name();
    if (cursor.failed)
      return nullptr;
    r.name = pool_text(IString(name));
    return make_node(r, position, false);
  }
  case s_bprel32: {
    Frame_Variable_Record r;
    r.frame_offset = cursor.u32();
    r.type = type_reference(cursor.u32());
    std::string name = cursor.name();
    if (cursor.failed)
      return nullptr;
    r.name = pool_text(IString(name));
    return make_node(r, position, false);
  }
  default:
    return nullptr;
  }
}

Reader_Symbol_Node *CodeView_Reader::build_static(CV_Cursor &cursor, uint32_t position) {
  Static_Variable_Record r;
  r.type = type_reference(cursor.u32());
  r.offset = cursor.u32();
  r.segment = cursor.u16();
  std::string name = cursor.name();
  if (cursor.failed)
    return nullptr;
  r.display_name = pool_text(IString(name));
  if (const Entry_Record *match = public_at(r.segment, r.offset)) {
    r.name = pool_text(match->stored_name);
    r.second_name = pool_text(match->name);
  } else {
    r.name = r.second_name = r.display_name;
  }
  return make_node(r, position, false);
}

Reader_Symbol_Node *CodeView_Reader::build_procedure(CV_Cursor &cursor, uint32_t position,
                                                     uint32_t section) {
  cursor.skip(12); // parent, end and next records
  uint32_t length = cursor.u32();
  uint32_t debug_start = cursor.u32();
  uint32_t debug_end = cursor.u32();
  uint32_t type_index = cursor.u32();
  uint32_t offset = cursor.u32();
  uint16_t segment = cursor.u16();
  uint8_t flags = cursor.u8();
  std::string raw = cursor.name();
  if (cursor.failed)
    return nullptr;
  Type_Record_Holder *type = type_at(type_index & 0xFFFF);
  if (type == nullptr)
    return nullptr;
  uint32_t kind = kind_of(type->record());
  if (kind != type_procedure_type && kind != type_member_function)
    return nullptr;

  const char *first, *second, *third;
  if (const Entry_Record *match = public_at(segment, offset)) {
    first = pool_text(match->stored_name);
    second = pool_text(match->display_name);
    third = pool_text(match->name);
  } else {
    Name_Forms forms = name_forms(raw);
    first = pool_text(forms.first);
    second = pool_text(forms.second);
    third = pool_text(forms.third);
  }
  uint16_t prologue = static_cast<uint16_t>(debug_start);
  uint32_t body = debug_end - debug_start;

  Reader_Symbol_Node *node;
  if (kind == type_procedure_type) {
    Procedure_Record r;
    r.second_name = third;
    r.segment = section;
    r.offset = offset;
    r.type = type_reference(type_index);
    r.length = length;
    r.prologue_length = prologue;
    r.body_length = body;
    r.proc_flags = flags;
    r.display_name = second;
    r.name = first;
    node = make_node(r, position, true);
  } else {
    Method_Record r;
    r.second_name = third;
    r.segment = section;
    r.offset = offset;
    r.class_type = type_reference(static_cast<Member_Function_Type *>(type->record())->reserved);
    r.function_type = type_reference(type_index);
    r.length = length;
    r.prologue_length = prologue;
    r.body_length = body;
    r.reserved = flags;
    r.display_name = second;
    r.name = first;
    node = make_node(r, position, true);
  }
  Block_Record block;
  block.name = pool_text(IString());
  block.segment = section;
  block.offset = offset + prologue;
  block.length = body;
  Reader_Symbol_Node::attach_first_child(node, make_node(block, position, true));
  return node;
}

Symbol_Node *CodeView_Reader::global_symbols() {
  if (top_ != nullptr)
    return top_;
  if (image_ == nullptr || globals_ == nullptr || globals_->global_symbols == nullptr)
    return nullptr;
  Reader_Symbol_Node *first = read_symbols(nullptr, 0);
  Reader_Symbol_Node *last = first;
  while (last != nullptr && last->next_sibling() != nullptr)
    last = static_cast<Reader_Symbol_Node *>(last->next_sibling());

  File_Region *region = globals_->global_symbols.get();
  Bytes_View view = bytes_of(region);
  uint64_t limit = 16 + uint64_t{bytes::u32(view.bytes, view.length, 4)};
  if (limit > view.length)
    limit = view.length;
  uint64_t position = 16;
  while (view.bytes != nullptr && position + 4 <= limit) {
    uint16_t length = bytes::u16(view.bytes, view.length, position);
    uint16_t code = bytes::u16(view.bytes, view.length, position + 2);
    uint64_t end = position + 2 + length;
    if (end > limit)
      break;
    CV_Cursor cursor{view.bytes, position + 4, end};
    Reader_Symbol_Node *made = nullptr;
    if (code == s_udt) {
      made = build_symbol(code, cursor, static_cast<uint32_t>(position), 0);
    } else if (code == s_ldata32 || code == s_gdata32) {
      CV_Cursor peek = cursor;
      peek.skip(4);
      uint32_t offset = peek.u32();
      uint16_t segment = peek.u16();
      if (!peek.failed && in_unit_ranges(segment, offset))
        made = build_static(cursor, static_cast<uint32_t>(position));
    }
    if (made != nullptr) {
      if (first == nullptr)
        first = made;
      else
        Reader_Symbol_Node::attach_next_sibling(last, made);
      last = made;
    }
    position = even(end);
  }
  give_back(region);
  top_ = first;
  return top_;
}
