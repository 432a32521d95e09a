// Type records the debug readers build, one struct per kind.
#pragma once

#include "readers/debug_records.hpp"

#include <cstdint>

enum Debug_Type_Kind : uint32_t {
  type_sized_block = 0,
  type_array = 1,
  type_base_class = 2,
  type_bit_field = 4,
  type_length_type = 5,
  type_class_type = 6,
  type_nested_type = 7,
  type_data_member = 8,
  type_flag_type = 9,
  type_routine_type = 10,
  type_enumeration = 11,
  type_bare_type = 12,
  type_flag_type_2 = 13,
  type_named_ref_type = 14,
  type_function_type = 15,
  type_length_type_2 = 16,
  type_list = 18,
  type_size_code_type = 19,
  type_member_function = 21,
  type_triple_ref_type = 22,
  type_pattern_text = 24,
  type_pointer = 25,
  type_procedure_type = 26,
  type_single_ref_type = 27,
  type_scaled_type = 28,
  type_named_element_type = 29,
  type_sized_name = 30,
  type_structure = 31,
  type_subrange = 33,
  type_user_type = 35,
  type_formed_type = 37,
  type_boolean = 40, // the twin's bool (twin_records.hpp)
};

// A number as the records store it; non_negative is 0 only for a negative signed value.
struct Debug_Number {
  uint32_t value = 0;
  uint32_t non_negative = 1;
};

struct Sized_Block_Type {
  uint32_t kind = type_sized_block;
  Debug_Number size;
  uint32_t form = 0;
};

struct Array_Type {
  uint32_t kind = type_array;
  uint32_t flags = 0;
  uint32_t byte_size = 0;
  uint32_t reserved = 0;
  Type_Ref index_type;
  Type_Ref element_type;
  const char *name = nullptr;
};

// Base-class flags: a virtual base; an object-model base; a virtual base whose
// offset in the object is read through the object's virtual table, OFFSET
// bytes before where its table pointer (at the object's start) points.
enum : uint32_t { base_virtual = 1, base_object_model = 2, base_through_table = 4 };

struct Base_Class_Type {
  uint32_t kind = type_base_class;
  uint32_t flags = 0;
  uint32_t form = 0;
  Type_Ref base_type;
  Debug_Number offset;
};

struct Bit_Field_Type {
  uint32_t kind = type_bit_field;
  uint32_t flags = 0; // 0x08 unsigned
  uint8_t bit_offset = 0;
  Debug_Number bit_length;
  Type_Ref declared_type; // the field's own type where the record names it, else none
};

// Kinds 5 and 16.
struct Length_Type {
  uint32_t kind = type_length_type;
  Debug_Number length;
  uint32_t form = 0;
};

struct Class_Type {
  uint32_t kind = type_class_type;
  uint32_t flags = 0;
  uint32_t byte_size = 0;
  uint32_t byte_size_copy = 0;
  uint16_t item_count = 0;
  Type_Ref item_list;
  const char *name = nullptr;
  const char *display_name = nullptr;
  const char *second_name = nullptr;
  uint32_t reserved = 0;
};

struct Nested_Type {
  uint32_t kind = type_nested_type;
  uint32_t form = 0;
  Type_Ref member_type;
  Type_Ref enclosing_type;
  const char *qualified_name = nullptr;
};

// Data-member flags: a static member; a static member whose value its class gives (VALUE,
// VALUE_SIZE bytes, least significant first), with no storage.
enum : uint32_t { member_static = 1, member_constant = 0x40 };

struct Data_Member_Type {
  uint32_t kind = type_data_member;
  uint32_t flags = 0;
  uint32_t form = 0;
  Type_Ref member_type;
  Debug_Number offset;
  const char *name = nullptr;
  const char *second_name = nullptr;
  const uint8_t *value = nullptr;
  uint32_t value_size = 0;
};

// A bool of BYTE_SIZE bytes: false when they are all 0.
struct Boolean_Type {
  uint32_t kind = type_boolean;
  uint32_t byte_size = 0;
};

// Kinds 9 and 13.
struct Flag_Type {
  uint32_t kind = type_flag_type;
  uint32_t flags = 0;
};

// Kinds 10, 15 and 26.
struct Procedure_Type {
  uint32_t kind = type_procedure_type;
  uint32_t flags = 0;
  uint16_t parameter_count = 0;
  uint16_t max_parameters = 0;
  Type_Ref return_type;
  Type_Ref parameter_list;
};

struct Enumeration_Type {
  uint32_t kind = type_enumeration;
  Type_Ref element_type;
  const char *name = nullptr;
  Type_Ref enumerator_list;
  Debug_Number low;
  Debug_Number high;
};

struct Bare_Type {
  uint32_t kind = type_bare_type;
};

struct Named_Ref_Type {
  uint32_t kind = type_named_ref_type;
  uint32_t flags = 0;
  Type_Ref referenced_type;
  const char *display_name = nullptr;
  const char *second_name = nullptr;
  const char *name = nullptr;
};

// Elements of a list, chained in record order.
struct Type_List_Element { // form 3
  Type_Ref type;
  Type_List_Element *next = nullptr;
};
struct Value_List_Element { // forms 1 and 2
  const char *name = nullptr;
  Debug_Number value;
  Value_List_Element *next = nullptr;
};
struct Flagged_Type_Element { // form 4
  uint32_t flags = 0;
  Type_Ref type;
  Flagged_Type_Element *next = nullptr;
};

struct List_Type {
  uint32_t kind = type_list;
  uint32_t form = 0;
  void *first = nullptr;
};

struct Size_Code_Type {
  uint32_t kind = type_size_code_type;
  uint32_t size_code = 0;
};

struct Member_Function_Type {
  uint32_t kind = type_member_function;
  uint32_t flags = 0;
  uint32_t form = 0;
  uint32_t second_form = 0;
  Type_Ref function_type;
  uint32_t index_value = 0;
  const char *name = nullptr;
  const char *display_name = nullptr;
  const char *second_name = nullptr;
  uint32_t reserved = 0;
};

struct Triple_Ref_Type {
  uint32_t kind = type_triple_ref_type;
  uint32_t flags = 0;
  Type_Ref first;
  Type_Ref second;
  Type_Ref third;
};

struct Pattern_Text_Type {
  uint32_t kind = type_pattern_text;
  uint32_t length = 0;
  const uint8_t *bytes = nullptr;
};

struct Pointer_Type {
  uint32_t kind = type_pointer;
  uint32_t flags = 0;
  Type_Ref target_type;
  const char *name = nullptr;
  uint32_t reserved1 = 0;
  uint32_t reserved2 = 0;
};

struct Single_Ref_Type {
  uint32_t kind = type_single_ref_type;
  Type_Ref target_type;
};

struct Scaled_Type {
  uint32_t kind = type_scaled_type;
  uint32_t flags = 0;
  Type_Ref base_type;
  uint8_t first = 0;
  uint8_t second = 0;
};

struct Named_Element_Type {
  uint32_t kind = type_named_element_type;
  Type_Ref element_type;
  const char *name = nullptr;
};

struct Sized_Name_Type {
  uint32_t kind = type_sized_name;
  uint32_t value = 0;
  const char *name = nullptr;
};

struct Structure_Type {
  uint32_t kind = type_structure;
  uint32_t flags = 0; // 0x01 packed, 0x02 a union
  uint32_t reserved1 = 0;
  uint32_t reserved2 = 0;
  uint16_t member_count = 0;
  uint32_t byte_size = 0;
  Type_Ref member_type_list;
  Type_Ref member_name_list;
  const char *name = nullptr;
};

struct Subrange_Type {
  uint32_t kind = type_subrange;
  Type_Ref base_type;
  Debug_Number low;
  Debug_Number high;
  const char *name = nullptr;
};

struct User_Type {
  uint32_t kind = type_user_type;
  Type_Ref target_type;
  const char *name = nullptr;
};

struct Formed_Type {
  uint32_t kind = type_formed_type;
  uint32_t form = 0;
  Type_Ref target_type;
  const char *name = nullptr;
};
