// The symbol records of an HLL unit, read one scope at a time.
#include "dbgtwin/twin_records.hpp"
#include "hll_reader.hpp"
#include "images/file_region.hpp"
#include "readers/debug_info.hpp"
#include "readers/symbol_node.hpp"
#include "readers/type_records.hpp"

#include <cstring>

namespace {

// The table runs in three groups of eight, the 8-bit, 16-bit and 32-bit registers, each in the
// processor's encoding order. Number 21 is 16 + 5 and gives "EBP". Beyond the table only 34 has a
// name; other numbers give null.
const char *register_name(uint8_t number) {
  static const char *const names[] = {"AL",  "CL",  "DL",  "BL",  "AH",  "CH",  "DH",  "BH",
                                      "AX",  "CX",  "DX",  "BX",  "SP",  "BP",  "SI",  "DI",
                                      "EAX", "ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"};
  if (number < sizeof names / sizeof names[0])
    return names[number];
  return number == 34 ? "IP" : nullptr;
}

// Works on a record of unknown type because the records read this way begin with a 32-bit kind.
uint32_t kind_of_record(const void *record) {
  uint32_t kind;
  std::memcpy(&kind, record, sizeof kind);
  return kind;
}

// The codes whose members follow as separate records up to a closing one. The depth count in
// read_symbols rests on this list: a scope left out would have its members taken for its siblings.
bool opens_scope(uint8_t code) {
  return code == 0x00 || code == 0x01 || code == 0x1A || code == 0x1D || code == 0x30 ||
         code == 0x35 || code == dbgtwin::records::inlined_call;
}

uint32_t record_kind(const Reader_Symbol_Node *node) {
  uint32_t kind;
  std::memcpy(&kind, const_cast<Reader_Symbol_Node *>(node)->record(), sizeof kind);
  return kind;
}

// The segment a scope's members start in.
uint32_t scope_segment(Reader_Symbol_Node *node) {
  void *record = node->record();
  // Each kind keeps its segment in its own record type, so the kind has to be tested before the
  // cast. Kinds without a case give 0, which read_symbols treats as no segment known yet.
  switch (record_kind(node)) {
  case symbol_block:
    return static_cast<Block_Record *>(record)->segment;
  case symbol_procedure:
  case symbol_entry_point:
    return static_cast<Procedure_Record *>(record)->segment;
  case symbol_method:
    return static_cast<Method_Record *>(record)->segment;
  case symbol_procedure_2:
    return static_cast<Procedure_2_Record *>(record)->segment;
  case symbol_named_scope:
    return static_cast<Named_Scope_Record *>(record)->segment;
  default:
    return 0;
  }
}

// A procedure-like record's display name, given by the record after it.
void set_display_name(Reader_Symbol_Node *node, const char *name) {
  // Replaces the form build_symbol stored from display_forms. Kinds without a case keep the name
  // they have.
  void *record = node->record();
  switch (record_kind(node)) {
  case symbol_procedure:
    static_cast<Procedure_Record *>(record)->display_name = name;
    break;
  case symbol_method:
    static_cast<Method_Record *>(record)->display_name = name;
    break;
  case symbol_procedure_2:
    static_cast<Procedure_2_Record *>(record)->display_name = name;
    break;
  case symbol_block:
    static_cast<Block_Record *>(record)->display_name = name;
    break;
  default:
    break;
  }
}

} // namespace

// Indexes below 512 are primitive types and have no record, so their reference carries no table:
// 511 gets null, 512 gets the unit's table.
Type_Ref HLL_Reader::type_ref(uint32_t index) {
  return Type_Ref{index >= 512 ? type_table() : nullptr, index};
}

// In the ordinary form the record holds only an offset, and the section is the one current in the
// walk. Once flat_ is set the value read is a whole address, and the lookup replaces both outputs,
// giving {0, 0} outside all sections.
void HLL_Reader::read_address(HLL_Cursor &cursor, uint32_t current, uint32_t &segment,
                              uint32_t &offset) {
  fields_.u32(cursor, offset);
  segment = current;
  if (flat_)
    map_flat(offset, segment, offset);
}

// The record is copied byte by byte into storage inside the node, so Record must be trivially
// copyable and the pointers in it must outlive this call. POSITION is the start of the record
// including its length prefix, which is what read_symbols needs to step over it later.
template <class Record>
Reader_Symbol_Node *HLL_Reader::make_node(const Record &record, uint32_t position, bool scope) {
  // The tree owns its nodes; free_tree releases them.
  auto *node =
      std::make_unique<Reader_Symbol_Node>(sizeof(Record), scope ? this : nullptr, position)
          .release();
  std::memcpy(node->record(), &record, sizeof(Record));
  return node;
}

// The cursor starts after the code byte and ends with the record. Null means no node, yet the
// caller still counts the scope such a code opens.
Reader_Symbol_Node *HLL_Reader::build_symbol(uint8_t code, HLL_Cursor &cursor, uint32_t position,
                                             uint32_t segment) {
  HLL_Fields &f = fields_;
  uint32_t index = 0;
  // Single reads are mostly not tested for failure; a cursor anywhere but exactly at the end
  // rejects the record as a whole.
  auto accepted = [&] { return cursor.position == cursor.end; };
  switch (code) {
  case 0x00: {
    Block_Record r;
    read_address(cursor, segment, r.segment, r.offset);
    f.u32(cursor, r.length);
    f.name(cursor, 1, r.name);
    return accepted() ? make_node(r, position, true) : nullptr;
  }
  case dbgtwin::records::inlined_call: {
    // An inlined call: a block named by the function inlined, with the place of the call.
    Block_Record r;
    read_address(cursor, segment, r.segment, r.offset);
    f.u32(cursor, r.length);
    f.u16(cursor, r.call_file);
    f.u32(cursor, r.call_line);
    f.name(cursor, 1, r.name);
    return accepted() && r.call_line != 0 ? make_node(r, position, true) : nullptr;
  }
  case 0x01:
  case 0x0F:
  case 0x1D:
  case 0x1A:
  case 0x35: {
    uint32_t start = cursor.position;
    HLL_Procedure_Fields p;
    bool ok = read_procedure(code, cursor, p);
    if (!ok)
      return nullptr;
    uint32_t where, offset;
    // read_procedure took the offset raw. A second cursor rereads the same field through
    // read_address, so that a flat address is mapped to its section.
    HLL_Cursor address{cursor.bytes, start, cursor.end};
    read_address(address, segment, where, offset);
    const char *first, *second;
    display_forms(p.name, first, second);
    // The fields every procedure-like record shares.
    auto common = [&](auto &r) {
      r.second_name = second;
      r.segment = where;
      r.offset = offset;
      r.length = p.length;
      r.prologue_length = p.prologue_length;
      r.body_length = p.body_length;
      r.display_name = first;
      r.name = p.name;
    };
    if (code == 0x1A) {
      Method_Record r;
      common(r);
      r.class_type = type_ref(p.class_type);
      r.function_type = type_ref(p.type);
      r.proc_flags = p.proc_flags;
      return make_node(r, position, true);
    }
    if (code == 0x35) {
      Procedure_2_Record r;
      common(r);
      r.type = type_ref(p.type);
      r.proc_byte = p.proc_byte;
      r.extra = p.extra;
      return make_node(r, position, true);
    }
    Procedure_Record r;
    common(r);
    r.kind = code == 0x0F ? symbol_entry_point : symbol_procedure;
    r.type = type_ref(p.type);
    r.proc_flags = p.proc_flags;
    r.proc_byte = p.proc_byte;
    // An entry record opens no scope, so it has no members to read.
    return make_node(r, position, code != 0x0F);
  }
  case dbgtwin::records::namespace_scope: {
    Namespace_Record r;
    f.name(cursor, 1, r.name);
    // A namespace without a name is rejected. The node is no scope, so nothing is read beneath it.
    return accepted() && r.name != nullptr ? make_node(r, position, false) : nullptr;
  }
  case 0x04:
  case dbgtwin::records::stack_variable: {
    Frame_Variable_Record r;
    // Both codes share one layout; this flag is what tells a reader of the record which base the
    // offset counts from.
    r.stack_relative = code == dbgtwin::records::stack_variable ? 1 : 0;
    f.u32(cursor, r.frame_offset);
    f.type_index(cursor, HLL_Index_Form::symbol, index);
    r.type = type_ref(index);
    f.name(cursor, 1, r.name);
    return accepted() ? make_node(r, position, false) : nullptr;
  }
  case 0x05:
  case 0x1E:
  case 0x13: {
    Static_Variable_Record r;
    r.kind = code == 0x13 ? symbol_public : symbol_static_variable;
    // The record stores 16 bits while the node's field is wider, so the value goes through a
    // variable of the stored width. After an 0xFF record this segment is overwritten by the one
    // the flat offset falls in.
    uint16_t own_segment = 0;
    f.u32(cursor, r.offset);
    f.u16(cursor, own_segment);
    r.segment = own_segment;
    if (flat_)
      map_flat(r.offset, r.segment, r.offset);
    f.type_index(cursor, HLL_Index_Form::symbol, index);
    r.type = type_ref(index);
    f.name(cursor, code == 0x1E ? 6 : 1, r.name);
    if (!accepted())
      return nullptr;
    display_forms(r.name, r.display_name, r.second_name);
    return make_node(r, position, false);
  }
  case 0x06: {
    Offset_Variable_Record r;
    f.u32(cursor, r.offset);
    f.skip(cursor, 2);
    f.type_index(cursor, HLL_Index_Form::symbol, index);
    r.type = type_ref(index);
    f.name(cursor, 6, r.name);
    if (!accepted())
      return nullptr;
    display_forms(r.name, r.display_name, r.second_name);
    return make_node(r, position, false);
  }
  case 0x0B: {
    Address_Label_Record r;
    read_address(cursor, segment, r.segment, r.offset);
    f.u8(cursor, r.label);
    f.name(cursor, 1, r.name);
    return accepted() ? make_node(r, position, false) : nullptr;
  }
  case 0x0D: {
    Register_Variable_Record r;
    uint8_t number = 0;
    f.type_index(cursor, HLL_Index_Form::symbol, index);
    r.type = type_ref(index);
    f.u8(cursor, number);
    f.name(cursor, 1, r.name);
    // An unknown number leaves the register name null, and the variable still gets its node.
    r.register_name = register_name(number);
    return accepted() ? make_node(r, position, false) : nullptr;
  }
  case dbgtwin::records::placed_variable: {
    Placed_Variable_Record r;
    f.type_index(cursor, HLL_Index_Form::symbol, index);
    r.type = type_ref(index);
    f.name(cursor, 1, r.name);
    // The frame base and the places stay as they are, read when the variable is.
    if (r.name == nullptr || cursor.position > cursor.end)
      return nullptr;
    // The test above must come first: with the cursor past the end, this subtraction would give a
    // huge length. The bytes are copied to the pool because the region may be given back while the
    // node lives on.
    r.places_length = cursor.end - cursor.position;
    r.places = reinterpret_cast<const uint8_t *>(
        pool_.copy(cursor.bytes + cursor.position, r.places_length));
    return make_node(r, position, false);
  }
  case dbgtwin::records::call_site: {
    Call_Site_Record r;
    read_address(cursor, segment, r.segment, r.offset);
    if (cursor.position > cursor.end)
      return nullptr;
    // As for placed variables, what is left of the record is kept undecoded, and the bounds test
    // has to precede the subtraction.
    r.length = cursor.end - cursor.position;
    r.data =
        reinterpret_cast<const uint8_t *>(pool_.copy(cursor.bytes + cursor.position, r.length));
    return make_node(r, position, false);
  }
  case 0x0E: {
    Constant_Record r;
    f.type_index(cursor, HLL_Index_Form::symbol, index);
    r.type = type_ref(index);
    uint8_t length = 0;
    // Skipping first proves that the value lies inside the record; only then is it copied from
    // behind the cursor. With a length byte of 4 at 10, the cursor goes to 11 and then 15, and
    // bytes 11 to 14 are copied.
    if (f.u8(cursor, length) == 0 && f.skip(cursor, length) == 0)
      r.value = pool_.copy(cursor.bytes + cursor.position - length, length);
    f.name(cursor, 1, r.name);
    return accepted() ? make_node(r, position, false) : nullptr;
  }
  case 0x12:
  case 0x16:
  case 0x19: {
    Named_Type_Record r;
    r.kind = code == 0x12 ? symbol_typedef : symbol_udt;
    f.type_index(cursor, HLL_Index_Form::symbol, index);
    r.type = type_ref(index);
    f.name(cursor, code == 0x19 ? 6 : 1, r.name);
    return accepted() ? make_node(r, position, false) : nullptr;
  }
  case 0x14: {
    Member_Ref_Record r;
    uint32_t target = 0;
    f.u32(cursor, target);
    f.name(cursor, 1, r.name);
    if (!accepted())
      return nullptr;
    Reader_Symbol_Node *node = make_node(r, position, false);
    // The target is the position of another record, which may lie in a scope not read yet, so only
    // the pair is noted here and link_pending fills in the pointer. The record is accepted first,
    // so a rejected one leaves no pair behind.
    pending_.push_back({target, node});
    return node;
  }
  case 0x15:
  case 0x21: {
    Linked_Variable_Record r;
    uint32_t target = 0;
    f.u32(cursor, target);
    f.type_index(cursor, HLL_Index_Form::symbol, index);
    r.type = type_ref(index);
    if (code == 0x21)
      f.u32(cursor, r.extra);
    f.name(cursor, 1, r.name);
    if (!accepted())
      return nullptr;
    Reader_Symbol_Node *node = make_node(r, position, false);
    pending_.push_back({target, node});
    return node;
  }
  case 0x22: {
    Linked_Type_Record r;
    uint32_t target = 0;
    // The type comes before the position here, the reverse of the 0x15 and 0x21 records.
    f.type_index(cursor, HLL_Index_Form::symbol, index);
    r.type = type_ref(index);
    f.u32(cursor, target);
    Reader_Symbol_Node *node = make_node(r, position, false);
    pending_.push_back({target, node});
    return node;
  }
  case 0x30: {
    Named_Scope_Record r;
    uint32_t value = 0;
    f.u32(cursor, value);
    r.value = static_cast<uint16_t>(value);
    f.skip(cursor, 1);
    f.name(cursor, 6, r.name);
    // The record has no segment of its own. The current one is stored so that scope_segment can
    // give it to the members when they are read.
    r.segment = segment;
    if (!accepted())
      return nullptr;
    display_forms(r.name, r.display_name, r.second_name);
    return make_node(r, position, true);
  }
  case 0x32:
  case 0x33: {
    f.type_index(cursor, HLL_Index_Form::symbol, index);
    f.skip(cursor, 6);
    if (code == 0x33) {
      Index_Record r;
      r.index = static_cast<uint16_t>(index);
      return make_node(r, position, true);
    }
    Named_Index_Record r;
    r.index = static_cast<uint16_t>(index);
    f.name(cursor, 6, r.name);
    display_forms(r.name, r.display_name, r.second_name);
    return make_node(r, position, true);
  }
  case 0x34: {
    Pair_Record r;
    uint32_t first = 0, second = 0;
    f.u32(cursor, first);
    f.u32(cursor, second);
    r.first = static_cast<uint16_t>(first);
    r.second = static_cast<uint16_t>(second);
    f.name(cursor, 6, r.name);
    return accepted() ? make_node(r, position, true) : nullptr;
  }
  default:
    // Signature, piece and inlined-entry records end here too: they make no nodes and are read
    // ahead by the methods that handle the record before them.
    return nullptr;
  }
}

Symbol_Node *HLL_Reader::global_symbols() {
  // Reads the top scope on first use. A null result is not remembered, so a later call reads
  // again.
  if (top_ == nullptr)
    top_ = read_symbols(nullptr, 0);
  return top_;
}

// Makes nodes for the records directly in one scope and links them under PARENT, or as the top
// list when it is null. Records deeper down are only counted; their scope is read by a later call
// with its own node. Returns the first node made.
Reader_Symbol_Node *HLL_Reader::read_symbols(Reader_Symbol_Node *parent, uint32_t position) {
  if (symbols_ == nullptr)
    return nullptr;
  Bytes_View view = bytes_of(symbols_);
  if (view.bytes == nullptr || position > view.length)
    return nullptr;
  uint32_t segment = 0;
  if (parent != nullptr) {
    segment = scope_segment(parent);
    uint32_t length = 0;
    if (fields_.symbol_length(view.bytes, view.length, position, length) != 0)
      return nullptr;
    // POSITION names the parent's own record, so its members begin one record further on.
    position += length;
  } else {
    segment = first_range_section();
  }
  uint32_t start = position;
  // A scope may be read long after the top one, or out of order, so the address form in force at
  // its start has to be worked out again.
  flat_ = flat_before(view, start);
  int32_t depth = 0;
  Reader_Symbol_Node *first = nullptr;
  Reader_Symbol_Node *last = nullptr;
  bool stopped = false;
  while (!stopped && position < view.length) {
    uint32_t record = position;
    uint32_t length = 0;
    if (fields_.symbol_length(view.bytes, view.length, position, length) != 0 ||
        uint64_t{position} + length > view.length)
      break;
    uint32_t end = position + length;
    // An empty record has no code byte. 0xFE is put in its place so that the first byte of the
    // next record is not taken for one.
    uint8_t code = length == 0 ? 0xFE : view.bytes[position];
    // Records become nodes only at depth 0 with a segment known. Otherwise the branches below just
    // follow depth, segment and address form, so that these are right when depth 0 is reached
    // again.
    if (depth == 0 && segment != 0) {
      HLL_Cursor cursor{view.bytes, position + 1, end};
      switch (code) {
      case 0x02:
        // At depth 0 this closes the scope being read. In the top list, where start is 0, there is
        // nothing to close and the walk goes on.
        stopped = start != 0;
        break;
      case 0x11: {
        uint16_t value = 0;
        fields_.u16(cursor, value);
        segment = value;
        break;
      }
      case 0x31:
        stopped = true;
        break;
      case 0x40:
        language();
        break;
      case 0xFF:
        flat_ = true;
        break;
      default:
        if (Reader_Symbol_Node *node = build_symbol(code, cursor, record, segment)) {
          // The signature has to be applied before match_member_function runs, because that
          // compares the display name with the members of the class.
          if (const char *signature = signature_at(view, end))
            set_display_name(node, signature);
          if (code == dbgtwin::records::inlined_call)
            read_inlined_entry(view, end, *static_cast<Block_Record *>(node->record()));
          if (record_kind(node) == symbol_method)
            match_member_function(node);
          if (first == nullptr) {
            first = node;
            // Nodes are linked as they are made, so the tree can be searched when link_pending
            // runs after the loop.
            if (parent != nullptr)
              Reader_Symbol_Node::attach_first_child(parent, node);
          } else {
            Reader_Symbol_Node::attach_next_sibling(last, node);
          }
          last = node;
        }
        // Counted even when no node was made; otherwise the members of a rejected record would
        // appear in this scope. Records 0x01, 0x00, 0x02, 0x02 take the depth through 1, 2, 1 and
        // 0.
        if (opens_scope(code))
          ++depth;
      }
    } else if (opens_scope(code)) {
      ++depth;
    } else if (code == 0x02 || code == 0x31) {
      // Held at 0, so a surplus closing record cannot drive the depth negative.
      depth = depth > 0 ? depth - 1 : 0;
    } else if (code == 0x11) {
      // A segment change inside a nested scope still holds for the records after that scope, so it
      // is followed at every depth.
      HLL_Cursor cursor{view.bytes, position + 1, end};
      uint16_t value = 0;
      fields_.u16(cursor, value);
      segment = value;
    } else if (code == 0xFF) {
      flat_ = true;
    }
    position = end;
  }
  // During the first read top_ is still null, because global_symbols assigns it only on return, so
  // the search starts from the list just built. Linking comes before the bytes are given back,
  // since its search may read further scopes.
  if (!pending_.empty())
    link_pending(top_ != nullptr ? top_ : first);
  if (parent == nullptr)
    give_back(symbols_);
  return first;
}

// Changes CALL only when a well-formed entry record follows, directly or after a signature; in
// every other case the call stays as built.
void HLL_Reader::read_inlined_entry(const Bytes_View &view, uint32_t position, Block_Record &call) {
  uint32_t length = 0;
  if (fields_.symbol_length(view.bytes, view.length, position, length) != 0 || length < 2 ||
      uint64_t{position} + length > view.length)
    return;
  // The call's signature comes before it.
  if (view.bytes[position] == dbgtwin::records::function_signature) {
    position += length;
    if (fields_.symbol_length(view.bytes, view.length, position, length) != 0 || length < 2 ||
        uint64_t{position} + length > view.length)
      return;
  }
  if (view.bytes[position] != dbgtwin::records::inlined_entry)
    return;
  HLL_Cursor cursor{view.bytes, position + 1, position + length};
  uint32_t segment = 0, offset = 0;
  read_address(cursor, call.segment, segment, offset);
  // Only an offset is stored, to be taken within the call's own segment, so an entry that maps to
  // another section is ignored.
  if (cursor.position != cursor.end || segment != call.segment)
    return;
  call.entry_offset = offset;
  // Tells a given entry offset from one never set, which the offset alone cannot do.
  call.entry_given = 1;
}

// Relies on siblings standing in order of position and on members lying between their scope and
// its next sibling. With siblings at 10, 50 and 90, a search for 60 stops at 90 and goes down into
// 50. Asking for a first child may read that scope from the file.
Reader_Symbol_Node *HLL_Reader::find_symbol(Reader_Symbol_Node *start, uint32_t position) {
  Reader_Symbol_Node *symbol = start;
  Reader_Symbol_Node *candidate = nullptr;
  while (symbol != nullptr) {
    if (symbol->position() == position)
      return symbol;
    if (symbol->position() > position) {
      // No sibling lies before the position, so no scope at this level can hold it.
      if (candidate == nullptr)
        return nullptr;
      symbol = static_cast<Reader_Symbol_Node *>(candidate->first_child());
      candidate = nullptr;
      continue;
    }
    if (auto *next = static_cast<Reader_Symbol_Node *>(symbol->next_sibling())) {
      if (candidate == nullptr || symbol->position() != 0)
        candidate = symbol;
      symbol = next;
    } else {
      // The last sibling still lies before the position, so the record can only be inside it.
      candidate = nullptr;
      symbol = static_cast<Reader_Symbol_Node *>(symbol->first_child());
    }
  }
  return nullptr;
}

void HLL_Reader::link_pending(Reader_Symbol_Node *start) {
  // find_symbol can read scopes, and read_symbols ends by calling this method again. The inner
  // call returns at once and leaves its pairs to the loop already running.
  if (has(linking))
    return;
  flags_ |= linking;
  // Reading scopes on the way may add pairs; they are linked in this pass too.
  for (size_t i = 0; i < pending_.size(); ++i) {
    // The pair is copied, not referenced: find_symbol may append to pending_ and move its storage.
    auto [position, node] = pending_[i];
    Reader_Symbol_Node *found = find_symbol(start, position);
    // A position that leads to no node leaves the record's pointer unset, and the pair is still
    // dropped by the clear below.
    if (found == nullptr)
      continue;
    void *record = node->record();
    switch (record_kind(node)) {
    case symbol_member_ref:
      // The pointer goes into the storage of the found node, so it is valid only as long as the
      // tree.
      static_cast<Member_Ref_Record *>(record)->target = found->record();
      break;
    case symbol_linked_variable:
      static_cast<Linked_Variable_Record *>(record)->base = found->record();
      break;
    case symbol_linked_type:
      static_cast<Linked_Type_Record *>(record)->target = found->record();
      break;
    default:
      break;
    }
  }
  pending_.clear();
  flags_ &= ~uint32_t{linking};
}

// A method record may name a plain function type. This looks in the method's class for the member
// function with that same type and a matching name, and points the method at its richer record.
// When any step fails, the method keeps the type it had.
void HLL_Reader::match_member_function(Reader_Symbol_Node *node) {
  auto *method = static_cast<Method_Record *>(node->record());
  void *function = resolve(method->function_type);
  if (function == nullptr || kind_of_record(function) == type_member_function)
    return;
  void *owner = resolve(method->class_type);
  // A nested type only wraps the class, so one step through it reaches the class record.
  if (owner != nullptr && kind_of_record(owner) == type_nested_type)
    owner = resolve(static_cast<Nested_Type *>(owner)->member_type);
  if (owner == nullptr || kind_of_record(owner) != type_class_type)
    return;
  void *items = resolve(static_cast<Class_Type *>(owner)->item_list);
  if (items == nullptr || kind_of_record(items) != type_list ||
      static_cast<List_Type *>(items)->form != 3)
    return;
  std::string full = method->display_name == nullptr ? "" : method->display_name;
  for (auto *e = static_cast<Type_List_Element *>(static_cast<List_Type *>(items)->first);
       e != nullptr; e = e->next) {
    void *member = resolve(e->type);
    if (member == nullptr || kind_of_record(member) != type_member_function)
      continue;
    auto *m = static_cast<Member_Function_Type *>(member);
    // An index means something only within its table, so both must agree. This also spares
    // building the name for members of another type.
    if (m->function_type.table != method->function_type.table ||
        m->function_type.index != method->function_type.index)
      continue;
    // The qualifiers are not part of the member's own name and are added from its flags: "size()"
    // with flag 4 becomes "size() const", to match a method shown as "Box::size() const".
    std::string b = m->display_name == nullptr ? "" : m->display_name;
    if (m->flags & 4)
      b += " const";
    if (m->flags & 8)
      b += " volatile";
    // The size test demands at least one character before "::" and keeps the subtraction below
    // from wrapping. For "Box::get()" and "get()", 10 is more than 7, and the comparison starts at
    // 3 with "::get()". The first match wins.
    if (full.size() > b.size() + 2 &&
        full.compare(full.size() - b.size() - 2, std::string::npos, "::" + b) == 0) {
      method->function_type = e->type;
      return;
    }
  }
}
