// Operand lookup: data names through the debug symbols, scope by scope
// outward, registers for names that are no data item, and literals.
#include "cob_eval.hpp"
#include "readers/debug_records.hpp"
#include "readers/type_records.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The bits 8, 0x10, 0x400 and 0x800 in this mask are also the storage flags that value_from_symbol
// sets for its four symbol kinds, so a change to one side needs a check of the other.
constexpr uint32_t data_mask = 0xC58;

// A record without a name matches nothing, not even an empty name.
bool same_name(const char *member, const std::string &name) {
  return member != nullptr && name == member;
}

constexpr uint32_t self_mask = 8;
const char *const self_name = "SELF";

// The class of the method that encloses the current context, if any.
uint16_t current_method_class(bool &method, DbgTypeId &klass) {
  method = false;
  DbgContext outer = nullptr;
  uint32_t last = 0;
  uint16_t type = 0;
  const void *symbol = nullptr;
  if (svc::containing_context(cob().context, &outer, &last) != 0 ||
      svc::context_type(outer, &type) != 0)
    return cob_service_failed;
  if (type != 2)
    return cob_ok;
  if (svc::context_symbol(outer, &symbol) != 0)
    return cob_service_failed;
  if (symbol != nullptr && entry_kind(symbol) == symbol_method) {
    method = true;
    klass = static_cast<const Method_Record *>(symbol)->class_type;
  }
  return cob_ok;
}

// The one SELF of a context, searched with MASK; null when there is not exactly one.
const void *only_self(DbgContext context, uint32_t mask) {
  DbgSymbolChain *list = nullptr;
  if (context == nullptr || svc::search_symbols(context, self_name, mask, &list) != 0 ||
      list == nullptr || list->record == nullptr || list->next != nullptr)
    return nullptr;
  return list->record;
}

// Moves CONTEXT to its enclosing context and PREVIOUS to the one left; LAST is
// set when the enclosing context is the last. Non-zero when the engine gives none.
uint16_t step_outward(DbgContext &context, DbgContext &previous, uint32_t &last) {
  DbgContext outer = nullptr;
  if (const uint16_t code = svc::containing_context(context, &outer, &last); code != 0)
    return code;
  previous = context;
  context = outer;
  return 0;
}

// The address of a frame-relative symbol in the first active frame that holds
// it: the frame's base (the call-stack entry's second word) plus the offset. With OBJECT (a SELF
// that leads to instance data), a frame running a method of the current method's class lends its
// own SELF.
uint16_t frame_address(const void *symbol, uint32_t offset, uint32_t *address, bool object) {
  uint16_t highest = 0;
  bool class_known = false;
  bool in_method = false;
  DbgTypeId klass;
  // HIGHEST starts at 0, so entry 0 is examined before the stack count is asked for; the count is
  // fetched at the end of that first pass and then extends the loop.
  for (uint32_t i = 0; i <= highest; ++i) {
    DbgCallStackEntry entry{};
    if (svc::call_stack_entry(static_cast<uint16_t>(i), &entry) != 0)
      return cob_service_failed;
    DbgContext context = entry.context;
    DbgContext previous = nullptr;
    // The hop limit keeps a cyclic chain of contexts from looping forever; reaching it only gives
    // up on this frame.
    for (int hops = 0; hops < 256 && context != nullptr; ++hops) {
      if (svc::symbol_within(symbol, context) == 0) {
        *address = entry.first_address + offset;
        return cob_ok;
      }
      uint16_t type = 0;
      if (svc::context_type(context, &type) != 0)
        return cob_no_memory;
      // This is tried after the plain containment test, so a frame that really holds the symbol
      // wins over one that merely runs a method of the same class.
      if (object && type == 2) {
        const void *own = nullptr;
        if (svc::context_symbol(context, &own) != 0)
          return cob_service_failed;
        if (own != nullptr && entry_kind(own) == symbol_method) {
          // The class depends on the current context and not on the frame, so one lookup serves
          // the whole walk.
          if (!class_known) {
            if (const uint16_t status = current_method_class(in_method, klass); status != 0)
              return status;
            class_known = true;
          }
          if (in_method && same_type(static_cast<const Method_Record *>(own)->class_type, klass)) {
            // PREVIOUS is the context just inside the method's, and SELF is searched there. The
            // address is built from that SELF's own frame offset, not from the OFFSET argument,
            // because the frame belongs to another method whose layout may differ.
            const void *self = only_self(previous, self_mask);
            if (self == nullptr || entry_kind(self) != symbol_frame_variable)
              return cob_no_memory;
            *address = entry.first_address +
                       static_cast<const Frame_Variable_Record *>(self)->frame_offset;
            return cob_ok;
          }
        }
      }
      if (type == 1)
        break;
      uint32_t last = 0;
      if (step_outward(context, previous, last) != 0)
        return cob_no_memory;
    }
    if (i == 0 && svc::call_stack_count(&highest) != 0)
      return cob_service_failed;
  }
  return cob_no_bytes;
}

// The instance data of a class named NAME: members of the class itself and
// items inside its group members, each value's address the offset in the
// object's data.
uint16_t find_object_data(const std::string &name, DbgTypeId klass, CobValues &chain, bool &found) {
  found = false;
  const void *entry = nullptr;
  if (svc::type_entry(klass, &entry) != 0)
    return cob_service_failed;
  if (entry == nullptr || entry_kind(entry) != entry_class)
    return cob_no_memory;
  const void *list = nullptr;
  if (svc::type_entry(static_cast<const Class_Type *>(entry)->item_list, &list) != 0)
    return cob_service_failed;
  if (list == nullptr || entry_kind(list) != entry_list ||
      static_cast<const List_Type *>(list)->form != 3 ||
      static_cast<const List_Type *>(list)->first == nullptr)
    return cob_no_memory;
  int members = 0;
  for (const auto *t =
           static_cast<const Type_List_Element *>(static_cast<const List_Type *>(list)->first);
       t != nullptr; t = t->next) {
    if (++members > 65536)
      return cob_no_memory;
    const void *m = cob_entry(t->type);
    if (m == nullptr || entry_kind(m) != entry_member)
      continue;
    const auto *member = static_cast<const Data_Member_Type *>(m);
    const uint32_t member_offset = member->offset.value;
    // A match does not end the scan: a group member is also searched inside, and later members are
    // still visited, so that all matches reach the caller and ambiguity can be seen.
    if (same_name(member->second_name, name)) {
      CobValue &value = chain.emplace_back();
      value.type = member->member_type;
      value.address = member_offset;
      found = true;
    }
    const DbgTypeId type = cob_resolved_pair(member->member_type);
    const void *own = is_primitive(type) ? nullptr : cob_entry(type);
    if (own == nullptr || entry_kind(own) != entry_group)
      continue;
    // Each pass restarts the search with fresh counters and asks for the next match. With two
    // items of the name, passes 0 and 1 return matches 1 and 2; pass 2 still returns 2, which is
    // less than 3, and the loop ends.
    for (uint32_t occurrence = 0; occurrence < 4096; ++occurrence) {
      DbgTypeId dims[7];
      uint16_t dim_count = 0;
      DbgTypeId match;
      uint32_t offset = 0;
      uint32_t matches = 0;
      if (const uint16_t status =
              cob_search_members(type, name, occurrence, dim_count, dims, match, offset, matches);
          status != 0)
        return status;
      if (matches < occurrence + 1)
        break;
      CobValue &value = chain.emplace_back();
      value.type = match;
      // Two offsets add up here: with the group member at 40 in the object's data and the item at
      // 6 inside the group, the value gets 46. place_object_data later adds the base.
      value.address = member_offset + offset;
      std::copy(dims, dims + dim_count, value.dims);
      value.dim_count = dim_count;
      found = true;
    }
  }
  return cob_ok;
}

// Places the instance data in the object SELF points at: SELF's word holds a
// reference to the object's reference.
uint16_t place_object_data(const CobValue &self, DbgContext self_context, DbgTypeId klass,
                           const std::string &name, CobValues &chain) {
  uint32_t base = 0;
  if (!validating()) {
    uint32_t object = self.address;
    // Each pass replaces OBJECT with the word stored at that address. If SELF lies at 0x1000 and
    // holds 0x2000, and the word at 0x2000 is 0x3000, OBJECT ends as 0x3000.
    for (int i = 0; i < 2; ++i)
      if (svc::read_exact_in(self_context, object, 4, &object) != 0)
        return cob_service_failed;
    DbgObjectLocation location;
    if (svc::object_data_location(self_context, object, klass, &location) != 0)
      return cob_service_failed;
    uint32_t offset = 0;
    if (svc::class_data_offset(self_context, object, &location, &offset) != 0)
      return cob_no_class_data;
    base = object + offset;
  }
  for (CobValue &value : chain) {
    value.kind = self.kind;
    value.storage_flag = self.storage_flag;
    value.address += base;
  }
  if (evaluating() && !chain.empty())
    chain.front().name = name;
  return cob_ok;
}

// Fills VALUE with the type, storage flag and, outside validation, the address of SYMBOL. Member
// references and linked variables first resolve the symbol they rest on by recursion, then
// overwrite the type, flag and name it left. OCCURRENCE matters only for a member reference, and
// OBJECT is passed down to frame_address.
uint16_t value_from_symbol(const void *symbol, uint32_t occurrence, CobValue &value, bool object,
                           int depth) {
  // Records refer to other records, so the depth limit stops a cycle of targets or bases.
  if (depth > 32)
    return cob_no_memory;
  value.kind = cob_memory;
  switch (entry_kind(symbol)) {
  case symbol_frame_variable: {
    const auto *s = static_cast<const Frame_Variable_Record *>(symbol);
    if (evaluating() && s->name != nullptr)
      value.name = s->name;
    if (!validating())
      if (const uint16_t status = frame_address(symbol, s->frame_offset, &value.address, object);
          status != 0)
        return status;
    value.type = s->type;
    value.storage_flag = 8;
    return cob_ok;
  }
  case symbol_static_variable: {
    const auto *s = static_cast<const Static_Variable_Record *>(symbol);
    const char *name = s->name != nullptr ? s->name : s->second_name;
    if (evaluating() && name != nullptr)
      value.name = name;
    if (!validating()) {
      uint32_t base = 0;
      if (svc::section_address(s->segment, &base) != 0)
        return cob_service_failed;
      value.address = base + s->offset;
    }
    value.type = cob_resolved_pair(s->type);
    value.storage_flag = 0x10;
    return cob_ok;
  }
  case symbol_member_ref: {
    const auto *s = static_cast<const Member_Ref_Record *>(symbol);
    if (s->target == nullptr || s->name == nullptr)
      return cob_no_memory;
    // The target must be resolved first, since its type is the group to search and its address the
    // base for the member's offset.
    if (const uint16_t status = value_from_symbol(s->target, 0, value, object, depth + 1);
        status != 0)
      return status;
    if (evaluating())
      value.name = s->name;
    DbgTypeId member;
    uint32_t offset = 0;
    uint32_t matches = 0;
    uint16_t dims = 0;
    const uint16_t status = cob_search_members(value.type, s->name, occurrence, dims, value.dims,
                                               member, offset, matches);
    if (status != 0)
      return status;
    // cob_search_members returns cob_ok even when it finds too few matches, and MEMBER is then
    // unset, so the count must be tested before MEMBER is used.
    if (matches < occurrence + 1)
      return cob_no_memory;
    value.dim_count = dims;
    if (!validating())
      value.address += offset;
    value.type = member;
    value.storage_flag = 0x400;
    return cob_ok;
  }
  case symbol_linked_variable: {
    const auto *s = static_cast<const Linked_Variable_Record *>(symbol);
    if (s->base == nullptr)
      return cob_no_memory;
    if (const uint16_t status = value_from_symbol(s->base, 0, value, object, depth + 1);
        status != 0)
      return status;
    // The recursion left the base's name in VALUE, so a symbol without a name must clear it.
    if (evaluating())
      value.name = s->name != nullptr ? s->name : "";
    if (!validating()) {
      uint32_t pointer = 0;
      if (svc::read_exact(value.address, 4, &pointer) != 0)
        return cob_service_failed;
      // The base is a pointer in memory: if its word holds 0x5000 and extra is 12, the item lies
      // at 0x500C.
      value.address = pointer + s->extra;
    }
    value.type = cob_resolved_pair(s->type);
    value.storage_flag = 0x800;
    return cob_ok;
  }
  default:
    return cob_unsupported;
  }
}

} // namespace

// The two lists are parallel: entry for entry, one gives a member's type and the other its name
// and offset. The form checks come before the casts of the first elements because they decide
// which element type is valid. An empty list comes back as a null pointer with cob_ok.
uint16_t cob_group_lists(const void *group_entry, CobMemberLists &lists) {
  const auto *group = static_cast<const Structure_Type *>(group_entry);
  const void *types = nullptr;
  const void *names = nullptr;
  if (svc::type_entry(group->member_type_list, &types) != 0 ||
      svc::type_entry(group->member_name_list, &names) != 0)
    return cob_service_failed;
  if (types == nullptr || names == nullptr || entry_kind(types) != entry_list ||
      entry_kind(names) != entry_list)
    return cob_no_memory;
  const auto *t = static_cast<const List_Type *>(types);
  const auto *n = static_cast<const List_Type *>(names);
  if (t->form != 3 || n->form != 1)
    return cob_no_memory;
  lists.types = static_cast<const Type_List_Element *>(t->first);
  lists.names = static_cast<const Value_List_Element *>(n->first);
  return cob_ok;
}

// Searches depth first, in declaration order, for match number OCCURRENCE counted from 0.
// DIM_COUNT, OFFSET and MATCHES accumulate through the recursion, so the outermost caller must set
// them to 0. Success is MATCHES equal to OCCURRENCE + 1, not the status; only then are MEMBER,
// OFFSET and DIMS meaningful.
uint16_t cob_search_members(DbgTypeId group, const std::string &name, uint32_t occurrence,
                            uint16_t &dim_count, DbgTypeId *dims, DbgTypeId &member,
                            uint32_t &offset, uint32_t &matches) {
  const void *entry = nullptr;
  if (svc::type_entry(group, &entry) != 0)
    return cob_service_failed;
  if (entry == nullptr || entry_kind(entry) != entry_group)
    return cob_no_memory;
  CobMemberLists lists;
  if (const uint16_t status = cob_group_lists(entry, lists); status != 0)
    return status;
  for (const Type_List_Element *t = lists.types;
       t != nullptr && lists.names != nullptr && matches <= occurrence;
       t = t->next, lists.names = lists.names->next) {
    const Value_List_Element *n = lists.names;
    const DbgTypeId type = cob_resolved_pair(t->type);
    const void *own = is_primitive(type) ? nullptr : cob_entry(type);
    const uint32_t kind = own == nullptr ? 0 : entry_kind(own);
    if (same_name(n->name, name)) {
      if (++matches == occurrence + 1) {
        offset += n->value.value;
        // For a table, the array type joins DIMS and the value's type becomes that of one element.
        // DIMS therefore runs from the outermost table to the innermost, seven at most.
        if (kind == entry_array) {
          if (dim_count >= 7)
            return cob_no_memory;
          dims[dim_count++] = type;
          member = cob_resolved_pair(static_cast<const Array_Type *>(own)->element_type);
        } else {
          member = type;
        }
        return cob_ok;
      }
      // A matching item that is not the wanted one is only counted; its own members are not
      // searched.
      continue;
    }
    DbgTypeId inner = type;
    bool table = false;
    if (kind == entry_array) {
      inner = cob_resolved_pair(static_cast<const Array_Type *>(own)->element_type);
      const void *element = is_primitive(inner) ? nullptr : cob_entry(inner);
      // A table whose elements are not groups has no named items inside, so it is skipped before
      // its type is put in DIMS.
      if (element == nullptr || entry_kind(element) != entry_group)
        continue;
      if (dim_count >= 7)
        return cob_no_memory;
      dims[dim_count++] = type;
      table = true;
    } else if (kind != entry_group) {
      continue;
    }
    // OFFSET includes this group only while it is being searched. With X at 4 in a group at 0 and
    // X at 2 in a group at 8, OCCURRENCE 1 counts the first X, restores OFFSET to 0, adds 8, and
    // ends at 10.
    offset += n->value.value;
    const uint16_t status =
        cob_search_members(inner, name, occurrence, dim_count, dims, member, offset, matches);
    if (status != 0)
      return status;
    // This test must come before the undo below, which would otherwise remove this group's offset
    // and table from a finished result.
    if (matches > occurrence)
      return cob_ok;
    offset -= n->value.value;
    if (table)
      --dim_count;
  }
  return cob_ok;
}

// Where a data item the symbols name lies, as a qualified name: a member "NAME OF RECORD".
std::string place_of(const void *symbol, int depth = 0) {
  if (symbol == nullptr || depth > 32)
    return "?";
  switch (entry_kind(symbol)) {
  case symbol_member_ref: {
    const auto *s = static_cast<const Member_Ref_Record *>(symbol);
    return std::string(s->name != nullptr ? s->name : "?") + " OF " +
           place_of(s->target, depth + 1);
  }
  case symbol_frame_variable: {
    const char *name = static_cast<const Frame_Variable_Record *>(symbol)->name;
    return name != nullptr ? name : "?";
  }
  case symbol_static_variable: {
    const auto *s = static_cast<const Static_Variable_Record *>(symbol);
    const char *name = s->name != nullptr ? s->name : s->second_name;
    return name != nullptr ? name : "?";
  }
  default:
    return "?";
  }
}

// Walks from the current context outward and stops at the first context that knows the name, so
// inner declarations hide outer ones. At a method's context its own symbols come first, then the
// object's instance data, then the contexts further out. A register is considered only when the
// whole walk finds nothing. On success the node holds exactly one value.
uint16_t cob_lookup_name(CobExprNode *node, const CobOperand &operand) {
  const char *name = operand.name.c_str();
  DbgContext context = cob().context;
  uint16_t type = 0;
  if (svc::context_type(context, &type) != 0)
    return cob_no_memory;
  DbgSymbolChain *list = nullptr;
  // Inside a method, a name may be instance data of the object, reached
  // through SELF of the context examined before the method's.
  CobValues object_data;
  DbgSymbolChain self_cell{};
  bool instance = false;
  DbgContext self_context = nullptr;
  DbgTypeId klass;
  DbgContext previous = nullptr;
  for (int hops = 0;; ++hops) {
    if (hops > 256)
      return cob_no_memory;
    if (svc::search_symbols(context, name, data_mask, &list) == 0 && list != nullptr)
      break;
    list = nullptr;
    // The type is tested after the search, so the last context is still searched before the walk
    // ends.
    if (type == 1)
      break;
    if (type != 2)
      return cob_no_memory;
    const void *symbol = nullptr;
    if (svc::context_symbol(context, &symbol) != 0)
      return cob_service_failed;
    if (symbol != nullptr && entry_kind(symbol) == symbol_method) {
      klass = static_cast<const Method_Record *>(symbol)->class_type;
      bool found = false;
      const uint16_t status = find_object_data(operand.name, klass, object_data, found);
      if (status != 0) {
        node->values.splice(node->values.end(), object_data);
        return status;
      }
      if (found) {
        // SELF must come from the context inside the method's, which PREVIOUS still holds at this
        // point; the next step outward would overwrite it.
        self_cell.record = only_self(previous, data_mask);
        if (self_cell.record == nullptr) {
          node->values.splice(node->values.end(), object_data);
          return cob_no_memory;
        }
        // The one-cell chain lets the loop below resolve SELF like an ordinary symbol. Its next
        // pointer is null from the initialisation, so the loop makes a single pass.
        list = &self_cell;
        self_context = previous;
        instance = true;
        break;
      }
    }
    uint32_t last = 0;
    if (step_outward(context, previous, last) != 0)
      return cob_no_memory;
    // When the engine marks the context as the last, it is treated as type 1 without asking, which
    // makes the next pass the final one.
    if (last != 0)
      type = 1;
    else if (svc::context_type(context, &type) != 0)
      return cob_no_memory;
  }
  if (list == nullptr) {
    const void *reg = nullptr;
    if (cob_find_register(name, &reg) != 0) {
      cob_refuse(cob_not_data, "The name " + operand.name + " is not known here.");
      return cob_not_data;
    }
    DbgTypeId reg_type;
    if (const uint16_t status = cob_register_type(reg, &reg_type); status != 0)
      return status;
    CobValue &value = cob_new_result(node);
    value.kind = cob_register;
    value.type = reg_type;
    value.reg = reg;
    if (evaluating())
      value.name = operand.name;
    return cob_ok;
  }
  bool first = true;
  int count = 0;
  for (const DbgSymbolChain *cell = list; cell != nullptr; cell = cell->next) {
    if (cell->record == nullptr)
      return cob_no_memory;
    if (++count > 4096)
      return cob_no_memory;
    // Several records may name the same item inside one target, and the record alone does not tell
    // them apart. The number of earlier records with that target picks the match: the second of
    // two gets OCCURRENCE 1 and so the second item.
    uint32_t occurrence = 0;
    if (entry_kind(cell->record) == symbol_member_ref) {
      const void *target = static_cast<const Member_Ref_Record *>(cell->record)->target;
      for (const DbgSymbolChain *e = list; e != cell; e = e->next)
        if (e->record != nullptr && entry_kind(e->record) == symbol_member_ref &&
            static_cast<const Member_Ref_Record *>(e->record)->target == target)
          ++occurrence;
    }
    if (first) {
      cob_new_result(node);
      first = false;
    } else {
      node->values.emplace_back();
    }
    if (const uint16_t status =
            value_from_symbol(cell->record, occurrence, node->values.back(), instance, 0);
        status != 0) {
      node->values.splice(node->values.end(), object_data);
      return status;
    }
  }
  // Up to here the node holds SELF's value. Its address is needed to place the instance data, so
  // it is dropped only after place_object_data has succeeded.
  if (instance) {
    const uint16_t status =
        place_object_data(node->values.front(), self_context, klass, operand.name, object_data);
    if (status != 0) {
      node->values.splice(node->values.end(), object_data);
      return status;
    }
    node->values.clear();
    node->values.splice(node->values.end(), object_data);
  }
  if (node->values.size() > 1) {
    std::string places;
    for (const DbgSymbolChain *cell = list; cell != nullptr; cell = cell->next)
      places += (places.empty() ? "" : ", ") + place_of(cell->record);
    cob_refuse(cob_ambiguous, operand.name + " names more than one item (" + places +
                                  "): qualify it with OF or IN.");
    return cob_ambiguous;
  }
  return cob_ok;
}

// Builds the bytes and type of a literal by its kind, then stores them in one new result. A
// literal that is refused returns before the node gets a result.
uint16_t cob_literal_value(CobExprNode *node, const CobOperand &operand) {
  std::vector<unsigned char> bytes;
  uint32_t type = 0;
  std::string name = operand.text;
  const std::string &text = operand.text;
  switch (operand.literal_type) {
  case lit_hex: {
    type = prim_hex;
    const size_t open = text.find_first_of("'\"");
    // Takes what lies between the first quote and the last character. For X"0A1F" the quote is at
    // 1 and the size is 7, so four characters from position 2 remain, giving the bytes 0A and 1F.
    const std::string digits = open == std::string::npos || text.size() < open + 2
                                   ? std::string()
                                   : text.substr(open + 1, text.size() - open - 2);
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
      char pair[3] = {digits[i], digits[i + 1], 0};
      char *end = nullptr;
      const unsigned long b = std::strtoul(pair, &end, 16);
      if (end != pair + 2)
        return cob_unsupported;
      bytes.push_back(static_cast<unsigned char>(b));
    }
    // An odd digit count is not a whole number of bytes.
    if (digits.size() % 2 != 0)
      return cob_unsupported;
    break;
  }
  case lit_integer: {
    // strtoll sets errno on overflow but does not clear it on success, so an old error would make
    // a small number look too large.
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == 0 && v >= INT32_MIN && v <= INT32_MAX) {
      type = prim_int32;
      const auto v32 = static_cast<int32_t>(v);
      bytes.resize(4);
      std::memcpy(bytes.data(), &v32, 4);
      break;
    }
    size_t at = 0;
    const char sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? text[at++] : '+';
    // Leading zeros go before the 18-digit limit is applied, but the last digit stays.
    // "3000000000" does not fit in 32 bits and becomes the text "+3000000000"; the sign is always
    // written, even when the source has none.
    while (at + 1 < text.size() && text[at] == '0')
      ++at;
    const std::string digits = text.substr(at);
    if (digits.size() > 18)
      return cob_unsupported;
    type = prim_number_text;
    name = std::string(1, sign) + digits;
    bytes.assign(name.begin(), name.end());
    break;
  }
  case lit_decimal: {
    type = prim_float8;
    bytes.resize(8);
    std::memcpy(bytes.data(), &operand.real, 8);
    break;
  }
  case lit_text:
  case lit_dbcs: {
    const size_t length = static_cast<size_t>(operand.integer);
    if (operand.literal_type == lit_dbcs)
      type = prim_dbcs_text;
    else
      type = std::strlen(text.c_str()) < length ? prim_zero_text : prim_text;
    // An empty literal is refused only while validating; in the other modes it yields a value with
    // no bytes.
    if (validating() && length == 0 && type != prim_zero_text)
      return cob_no_name;
    bytes.assign(text.begin(), text.begin() + static_cast<long>(std::min(length, text.size())));
    // Building from c_str() cuts the displayed text at the first zero byte, while the stored bytes
    // keep what follows it up to the length.
    const std::string shown(text.c_str());
    name = (type == prim_zero_text ? "Z\"" : type == prim_dbcs_text ? "G\"" : "\"") + shown + "\"";
    break;
  }
  default:
    return cob_unsupported;
  }
  CobValue &value = cob_new_result(node);
  value.kind = cob_bytes;
  value.type = prim(type);
  // While validating, only the kind and type are set, and holds_bytes is left as cob_new_result
  // gave it.
  if (!validating()) {
    value.bytes = std::move(bytes);
    value.holds_bytes = true;
  }
  if (evaluating())
    value.name = name;
  return cob_ok;
}
