// The type records of a CodeView image, built on demand into the engine's type model.
#include "byte_reader.hpp"
#include "codeview_reader.hpp"
#include "cul/cul_assert.hpp"
#include "readers/codeview_globals.hpp"
#include "readers/debug_info.hpp"
#include "readers/type_records.hpp"

#include <algorithm>
#include <cstring>

namespace {

enum Leaf : uint16_t {
  lf_modifier = 0x1001,
  lf_pointer = 0x1002,
  lf_array = 0x1003,
  lf_class = 0x1004,
  lf_structure = 0x1005,
  lf_union = 0x1006,
  lf_enum = 0x1007,
  lf_procedure = 0x1008,
  lf_mfunction = 0x1009,
  lf_arglist = 0x1201,
  lf_fieldlist = 0x1203,
  lf_bitfield = 0x1205,
  lf_methodlist = 0x1206,
  lf_bclass = 0x1400,
  lf_vbclass = 0x1401,
  lf_ivbclass = 0x1402,
  lf_enumerate = 0x0403,
  lf_friendfcn = 0x1403,
  lf_index = 0x1404,
  lf_member = 0x1405,
  lf_stmember = 0x1406,
  lf_method = 0x1407,
  lf_nesttype = 0x1408,
  lf_vfunctab = 0x1409,
  lf_friendcls = 0x140A,
  lf_onemethod = 0x140B,
  lf_vfuncoff = 0x140C,
};

enum List_Form : uint32_t {
  structure_members = 1,
  enumerators = 2,
  class_members = 3,
  arguments = 4
};

// Type entries nest through classes and their members; deeper chains are refused.
constexpr uint32_t deepest_type = 64;

template <class Record> std::unique_ptr<Type_Record_Holder> holder_of(const Record &record) {
  auto holder = std::make_unique<Type_Record_Holder>(sizeof(Record));
  std::memcpy(holder->record(), &record, sizeof(Record));
  return holder;
}

uint32_t access_of(uint16_t attribute) {
  switch (attribute & 3) {
  case 1:
    return 0;
  case 2:
    return 1;
  default:
    return 2;
  }
}

uint32_t method_property(uint16_t attribute) { return (attribute >> 2) & 7; }

bool introduces_virtual(uint16_t attribute) {
  uint32_t property = method_property(attribute);
  return property == 4 || property == 6;
}

// One subfield of a field list, as far as the builders need it.
struct Subfield {
  uint16_t leaf = 0;
  uint16_t attribute = 0;
  uint32_t type = 0;
  uint32_t offset = 0;
  bool negative = false;
  uint16_t count = 0; // method count of LF_METHOD
  std::string name;
  bool has_name = false;
};

// Reads the subfield at the cursor and the padding after it; false when it
// cannot be read, which ends the list.
bool read_subfield(CV_Cursor &cursor, Subfield &out) {
  out = Subfield{};
  out.leaf = cursor.u16();
  switch (out.leaf) {
  case lf_bclass:
    out.attribute = cursor.u16();
    out.type = cursor.u32();
    out.offset = cursor.numeric();
    break;
  case lf_vbclass:
  case lf_ivbclass:
    out.attribute = cursor.u16();
    out.type = cursor.u32();
    cursor.skip(4);
    cursor.numeric();
    cursor.numeric();
    break;
  case lf_enumerate:
    out.attribute = cursor.u16();
    out.offset = cursor.numeric(&out.negative);
    out.name = cursor.name();
    out.has_name = true;
    break;
  case lf_friendfcn:
    cursor.skip(2);
    out.type = cursor.u32();
    out.name = cursor.name();
    break;
  case lf_index:
    cursor.skip(2);
    out.type = cursor.u32();
    break;
  case lf_member:
    out.attribute = cursor.u16();
    out.type = cursor.u32();
    out.offset = cursor.numeric();
    out.name = cursor.name();
    out.has_name = true;
    break;
  case lf_stmember:
    out.attribute = cursor.u16();
    out.type = cursor.u32();
    out.name = cursor.name();
    out.has_name = true;
    break;
  case lf_method:
    out.count = cursor.u16();
    out.type = cursor.u32();
    out.name = cursor.name();
    out.has_name = true;
    break;
  case lf_nesttype:
    cursor.skip(2);
    out.type = cursor.u32();
    out.name = cursor.name();
    break;
  case lf_vfunctab:
  case lf_friendcls:
    cursor.skip(2);
    out.type = cursor.u32();
    break;
  case lf_onemethod:
    out.attribute = cursor.u16();
    out.type = cursor.u32();
    if (introduces_virtual(out.attribute))
      cursor.skip(4);
    out.name = cursor.name();
    out.has_name = true;
    break;
  case lf_vfuncoff:
    cursor.skip(2);
    out.type = cursor.u32();
    cursor.skip(4);
    break;
  default:
    return false;
  }
  if (cursor.failed)
    return false;
  // Padding: a byte above 0xF0 whose low four bits count the bytes it covers.
  while (cursor.position < cursor.end && cursor.bytes[cursor.position] > 0xF0) {
    uint32_t pad = cursor.bytes[cursor.position] & 0x0F;
    cursor.position = std::min<uint64_t>(cursor.position + (pad == 0 ? 1 : pad), cursor.end);
  }
  return true;
}

uint32_t kind_of(const void *record) {
  uint32_t kind;
  std::memcpy(&kind, record, sizeof kind);
  return kind;
}

} // namespace

uint32_t CodeView_Reader::primitive_code(uint32_t index) {
  uint32_t type = (index >> 4) & 0xF;
  uint32_t size = index & 7;
  uint32_t mode = (index >> 8) & 7;
  static const uint8_t signed_codes[] = {primitive_int8, primitive_int16, primitive_int32,
                                         primitive_int64};
  static const uint8_t unsigned_codes[] = {primitive_uint8, primitive_uint16, primitive_uint32,
                                           primitive_uint64};
  static const uint8_t boolean_codes[] = {primitive_bool8, primitive_bool16, primitive_bool32,
                                          primitive_void};
  static const uint8_t real_codes[] = {primitive_real32, primitive_real64, primitive_real80,
                                       primitive_void};
  static const uint8_t really_int_codes[] = {
      primitive_int8,  primitive_wide_char, primitive_int16, primitive_uint16,
      primitive_int32, primitive_uint32,    primitive_int64, primitive_uint64};
  uint32_t code = 0;
  switch (type) {
  case 0:
  case 5:
  case 6:
    code = primitive_void;
    break;
  case 1:
    code = size < 4 ? signed_codes[size] : 0;
    break;
  case 2:
    code = size < 4 ? unsigned_codes[size] : 0;
    break;
  case 3:
    code = size < 4 ? boolean_codes[size] : 0;
    break;
  case 4:
    code = size < 4 ? uint32_t{real_codes[size]} : uint32_t{primitive_void};
    break;
  case 7:
    code = really_int_codes[size];
    break;
  default:
    code = 0;
  }
  switch (mode) {
  case 1:
  case 4:
    return code | primitive_near_pointer;
  case 2:
  case 5:
    return code | primitive_far_pointer;
  case 3:
  case 6:
    return code | primitive_huge_pointer;
  default:
    return code;
  }
}

Type_Ref CodeView_Reader::type_reference(uint32_t index) {
  uint32_t low = index & 0xFFFF;
  if (low < 0x1000)
    return Type_Ref{nullptr, primitive_code(low)};
  return Type_Ref{type_table(), low};
}

Type_Record_Holder *CodeView_Reader::type_at(uint32_t index) {
  if (index < 0x1000)
    return nullptr;
  if (own_types_ != nullptr) {
    CUL_Sparse_Entry *held = own_types_->peek(index);
    if (held != nullptr && held->entry_tag() == 1)
      return static_cast<Type_Record_Holder *>(held);
    if (globals_ == nullptr || type_depth_ >= deepest_type ||
        std::find(building_.begin(), building_.end(), index) != building_.end())
      return nullptr;
    const uint8_t *record = nullptr;
    uint32_t size = 0;
    if (!globals_->type_record(index, record, size) || size < 4)
      return nullptr;
    ++type_depth_;
    building_.push_back(index);
    CV_Cursor cursor{record, 4, size};
    uint16_t leaf = bytes::u16(record, size, 2);
    std::unique_ptr<Type_Record_Holder> entry = build_type(index, leaf, cursor);
    building_.pop_back();
    --type_depth_;
    if (entry == nullptr)
      return nullptr;
    bool is_class = kind_of(entry->record()) == type_class_type;
    Type_Record_Holder *kept = entry.get();
    if (!own_types_->set(std::move(entry), index))
      kept = nullptr;
    if (is_class && kept != nullptr)
      fix_class(index, *static_cast<Class_Type *>(kept->record()));
    return kept;
  }
  if (companion_types_ != nullptr) {
    CUL_Sparse_Entry *held = companion_types_->get(index);
    if (held != nullptr && held->entry_tag() == 1)
      return static_cast<Type_Record_Holder *>(held);
  }
  return nullptr;
}

const char *CodeView_Reader::global_name(const std::string &text) {
  return globals_->allocate_name(text);
}

std::unique_ptr<Type_Record_Holder> CodeView_Reader::build_type(uint32_t index, uint16_t leaf,
                                                                CV_Cursor &cursor) {
  switch (leaf) {
  case lf_modifier: {
    User_Type r;
    r.target_type = type_reference(cursor.u32());
    return cursor.failed ? nullptr : holder_of(r);
  }
  case lf_pointer: {
    Pointer_Type r;
    r.target_type = type_reference(cursor.u32());
    uint32_t attribute = cursor.u32();
    if (cursor.failed)
      return nullptr;
    uint32_t kind = attribute & 0x1F;
    r.flags = (kind == 10 || kind == 11 ? 0x01 : 0) | (kind == 1 || kind == 11 ? 0x02 : 0);
    if (kind == 8) {
      cursor.u32();
      std::string name = cursor.name();
      if (!cursor.failed)
        r.name = global_name(name);
    }
    return holder_of(r);
  }
  case lf_array: {
    Array_Type r;
    r.element_type = type_reference(cursor.u32());
    r.index_type = type_reference(cursor.u32());
    r.byte_size = cursor.numeric();
    std::string name = cursor.name();
    if (cursor.failed)
      return nullptr;
    r.name = global_name(name);
    return holder_of(r);
  }
  case lf_class:
    return build_class(index, cursor);
  case lf_structure:
  case lf_union:
    return build_structure(leaf, cursor);
  case lf_enum: {
    Enumeration_Type r;
    uint16_t count = cursor.u16();
    cursor.skip(2);
    r.element_type = type_reference(cursor.u32());
    r.enumerator_list = type_reference(cursor.u32());
    std::string name = cursor.name();
    if (cursor.failed)
      return nullptr;
    r.name = global_name(name);
    r.low = {0, 1};
    r.high = {static_cast<uint32_t>(count) - 1u, 1};
    return holder_of(r);
  }
  case lf_procedure: {
    Procedure_Type r;
    r.return_type = type_reference(cursor.u32());
    uint8_t call = cursor.u8();
    cursor.skip(1);
    r.parameter_count = r.max_parameters = cursor.u16();
    r.parameter_list = type_reference(cursor.u32());
    if (cursor.failed)
      return nullptr;
    r.flags = 0x01 | 0x04 | (call <= 1 ? 0x02 : 0) | ((call & 1) != 0 ? 0x08 : 0);
    return holder_of(r);
  }
  case lf_mfunction: {
    Member_Function_Type r;
    cursor.u32(); // return type
    r.reserved = cursor.u32();
    cursor.skip(8); // this type, call type, reserved, parameter count
    r.function_type = type_reference(cursor.u32());
    if (cursor.failed)
      return nullptr;
    language_ = 3;
    return holder_of(r);
  }
  case lf_arglist: {
    uint32_t count = cursor.u32();
    if (cursor.failed || uint64_t{count} * 4 > cursor.end - cursor.position)
      return nullptr;
    List_Type r;
    r.form = arguments;
    Flagged_Type_Element *previous = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
      auto *element =
          static_cast<Flagged_Type_Element *>(list_element(sizeof(Flagged_Type_Element)));
      *element = Flagged_Type_Element{};
      element->type = type_reference(cursor.u32());
      if (previous == nullptr)
        r.first = element;
      else
        previous->next = element;
      previous = element;
    }
    return holder_of(r);
  }
  case lf_fieldlist: {
    CV_Cursor peek = cursor;
    bool enumerators_first = peek.u16() == lf_enumerate;
    return build_field_list(cursor, enumerators_first ? enumerators : class_members);
  }
  case lf_bitfield: {
    Bit_Field_Type r;
    cursor.u32();
    uint8_t length = cursor.u8();
    uint8_t position = cursor.u8();
    if (cursor.failed)
      return nullptr;
    r.flags = 8;
    r.bit_offset = position;
    r.bit_length = {length, 1};
    return holder_of(r);
  }
  default:
    return nullptr;
  }
}

void *CodeView_Reader::list_element(uint32_t size) { return globals_->allocate(size); }

bool CodeView_Reader::method_list(uint32_t index, std::vector<uint32_t> &types) {
  const uint8_t *record = nullptr;
  uint32_t size = 0;
  if (!globals_->type_record(index & 0xFFFF, record, size) ||
      bytes::u16(record, size, 2) != lf_methodlist)
    return false;
  CV_Cursor cursor{record, 4, size};
  while (cursor.position + 8 <= cursor.end) {
    uint16_t attribute = cursor.u16();
    cursor.skip(2);
    types.push_back(cursor.u32());
    if (introduces_virtual(attribute))
      cursor.skip(4);
    if (cursor.failed)
      break;
  }
  return true;
}

std::unique_ptr<Type_Record_Holder> CodeView_Reader::build_field_list(CV_Cursor &cursor,
                                                                      uint32_t form) {
  List_Type r;
  r.form = form;
  void **link = &r.first;
  auto append = [&](auto *element) {
    *link = element;
    link = reinterpret_cast<void **>(&element->next);
  };
  Subfield field;
  while (cursor.position < cursor.end && read_subfield(cursor, field)) {
    if (form == enumerators) {
      if (field.leaf != lf_enumerate)
        break;
      auto *element = static_cast<Value_List_Element *>(list_element(sizeof(Value_List_Element)));
      *element = Value_List_Element{};
      element->name = global_name(field.name);
      element->value = {field.offset, 0};
      append(element);
    } else if (form == structure_members) {
      auto *element = static_cast<Value_List_Element *>(list_element(sizeof(Value_List_Element)));
      *element = Value_List_Element{};
      bool named = field.leaf == lf_member || field.leaf == lf_stmember ||
                   field.leaf == lf_method || field.leaf == lf_onemethod;
      if (named)
        element->name = global_name(field.name);
      if (field.leaf == lf_member) {
        uint32_t low = field.offset & 0xFFFF;
        element->value = {low, low > 0 ? 1u : 0u};
      } else {
        element->value = {0, 0};
      }
      append(element);
    } else {
      std::vector<uint32_t> types;
      if (field.leaf == lf_method)
        method_list(field.type, types);
      else
        types.push_back(field.leaf == lf_enumerate ? 0 : field.type);
      bool typed = field.leaf == lf_bclass || field.leaf == lf_member ||
                   field.leaf == lf_stmember || field.leaf == lf_nesttype ||
                   field.leaf == lf_onemethod || field.leaf == lf_vfunctab ||
                   field.leaf == lf_enumerate || field.leaf == lf_method;
      for (uint32_t type : types) {
        auto *element = static_cast<Type_List_Element *>(list_element(sizeof(Type_List_Element)));
        *element = Type_List_Element{};
        element->type = typed ? type_reference(type) : Type_Ref{};
        append(element);
      }
    }
  }
  return holder_of(r);
}

std::unique_ptr<Type_Record_Holder> CodeView_Reader::build_class(uint32_t, CV_Cursor &cursor) {
  Class_Type r;
  r.item_count = cursor.u16();
  cursor.skip(2);
  uint32_t field_index = cursor.u32();
  cursor.skip(8); // derivation list and virtual-table shape
  r.byte_size = cursor.numeric();
  std::string name = cursor.name();
  if (cursor.failed)
    return nullptr;
  r.item_list = type_reference(field_index);
  const uint8_t *fields = nullptr;
  uint32_t fields_size = 0;
  uint32_t low = field_index & 0xFFFF;
  if (low >= 0x1000 && globals_->type_record(low, fields, fields_size) && fields_size >= 4) {
    uint32_t list_index = own_types_->peek(low) != nullptr ? globals_->next_type_index() : low;
    CV_Cursor list_cursor{fields, 4, fields_size};
    std::unique_ptr<Type_Record_Holder> list = build_field_list(list_cursor, class_members);
    void *first = static_cast<List_Type *>(list->record())->first;
    if (own_types_->set(std::move(list), list_index)) {
      r.item_list = Type_Ref{own_types_.get(), list_index};
      member_pass(CV_Cursor{fields, 4, fields_size}, first);
    }
  }
  Name_Forms forms = name_forms(global_name(name));
  r.name = pool_text(forms.first);
  r.display_name = pool_text(forms.second);
  language_ = 3;
  return holder_of(r);
}

std::unique_ptr<Type_Record_Holder> CodeView_Reader::build_structure(uint16_t leaf,
                                                                     CV_Cursor &cursor) {
  Structure_Type r;
  r.member_count = cursor.u16();
  uint16_t property = cursor.u16();
  uint32_t field_index = cursor.u32();
  if (leaf == lf_structure)
    cursor.skip(8); // derivation list and virtual-table shape
  r.byte_size = cursor.numeric();
  std::string name = cursor.name();
  if (cursor.failed)
    return nullptr;
  r.flags = (property & 1) != 0 ? 0x01 : 0;
  r.member_type_list = type_reference(field_index);
  uint32_t list_index = globals_->next_type_index();
  const uint8_t *fields = nullptr;
  uint32_t fields_size = 0;
  if (globals_->type_record(field_index & 0xFFFF, fields, fields_size) && fields_size >= 4) {
    CV_Cursor list_cursor{fields, 4, fields_size};
    if (own_types_->set(build_field_list(list_cursor, structure_members), list_index))
      r.member_name_list = Type_Ref{own_types_.get(), list_index};
  }
  // A name whose last part is "__unnamed" names nothing.
  size_t last = name.rfind("::");
  std::string tail = last == std::string::npos ? name : name.substr(last + 2);
  if (tail != "__unnamed")
    r.name = global_name(name);
  return holder_of(r);
}

void CodeView_Reader::member_pass(CV_Cursor cursor, void *first_element) {
  auto *element = static_cast<Type_List_Element *>(first_element);
  Subfield field;
  while (element != nullptr && cursor.position < cursor.end && read_subfield(cursor, field)) {
    std::unique_ptr<Type_Record_Holder> entry;
    switch (field.leaf) {
    case lf_bclass: {
      Base_Class_Type r;
      uint32_t property = method_property(field.attribute);
      r.flags = property == 1 || property == 5 ? 0x01 : 0;
      r.form = access_of(field.attribute);
      r.base_type = type_reference(field.type);
      r.offset = {field.offset, field.offset > 0 ? 1u : 0u};
      entry = holder_of(r);
      break;
    }
    case lf_member: {
      Data_Member_Type r;
      r.form = access_of(field.attribute);
      r.member_type = type_reference(field.type);
      r.offset = {field.offset, field.offset > 0 ? 1u : 0u};
      r.second_name = global_name(field.name);
      entry = holder_of(r);
      break;
    }
    case lf_stmember: {
      Data_Member_Type r;
      r.flags = 1;
      r.form = access_of(field.attribute);
      r.member_type = type_reference(field.type);
      r.offset = {0, 1};
      r.name = global_name("");
      r.second_name = global_name(field.name);
      entry = holder_of(r);
      break;
    }
    case lf_nesttype: {
      Nested_Type r;
      r.member_type = type_reference(field.type);
      entry = holder_of(r);
      break;
    }
    default:
      break;
    }
    if (entry != nullptr) {
      uint32_t index = globals_->next_type_index();
      element->type = Type_Ref{own_types_.get(), index};
      if (!own_types_->set(std::move(entry), index))
        return;
    }
    // An LF_METHOD stands for one element per entry of its method list.
    uint32_t elements = 1;
    if (field.leaf == lf_method) {
      std::vector<uint32_t> types;
      method_list(field.type, types);
      elements = static_cast<uint32_t>(types.size());
    }
    for (uint32_t i = 0; i < elements && element != nullptr; ++i)
      element = element->next;
  }
}

void CodeView_Reader::fix_class(uint32_t index, Class_Type &record) {
  if (record.item_list.table == nullptr)
    return;
  Type_Record_Holder *list = type_at(record.item_list.index);
  if (list == nullptr)
    return;
  auto *list_record = static_cast<List_Type *>(list->record());
  if (list_record->kind != type_list || list_record->form != class_members) {
    cul_assert_failed("PROBLEM: this is not a LIST_TYPES");
    return;
  }
  for (auto *element = static_cast<Type_List_Element *>(list_record->first); element != nullptr;
       element = element->next) {
    if (element->type.table == nullptr)
      break;
    Type_Record_Holder *member = type_at(element->type.index);
    if (member == nullptr)
      break;
    void *member_record = member->record();
    uint32_t kind = kind_of(member_record);
    if (kind == type_nested_type) {
      static_cast<Nested_Type *>(member_record)->enclosing_type = Type_Ref{own_types_.get(), index};
    } else if (kind == type_data_member) {
      auto *data = static_cast<Data_Member_Type *>(member_record);
      if (data->flags != 1)
        continue;
      std::string wanted = std::string(record.name == nullptr ? "" : record.name) +
                           "::" + (data->second_name == nullptr ? "" : data->second_name);
      data->name = global_name("");
      CUL_Pointer_List<Entry_Record> *publics = unit_ == nullptr ? nullptr : &unit_->publics();
      for (uint32_t i = 0; publics != nullptr && i < publics->count(); ++i)
        if (publics->at(i)->display_name.str() == wanted) {
          data->name = global_name(publics->at(i)->stored_name.str());
          break;
        }
    }
  }
}
