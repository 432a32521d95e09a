// The listing of a type table's nodes that DEBUGTOV asks for.
#include "tov_type_table.hpp"
#include "tov_types.hpp"

#include <cstring>

namespace {

// A source of padding: printed with a precision, it yields that many blanks, up to the 46 it
// holds.
const char blanks[] = "                                              "; // 46

// Clamps a computed width to 0 to 46. A negative precision would count as none given and print the
// whole string.
int pad(int count) { return count < 0 ? 0 : count > 46 ? 46 : count; }

// The number of characters to print, at most the given limit. strnlen stops there, so a long name
// is cut rather than read to its end.
int name_length(const char *name, int most) {
  if (name == nullptr)
    return 0;
  int length = int(strnlen(name, size_t(most)));
  return length;
}

// Null is not a valid argument for %s, so a missing name prints as an empty string.
const char *text(const char *name) { return name == nullptr ? "" : name; }

int index_of(const DbgTypeId &type) { return int(type.index); }

// Ends the line that the LIST case of dump_node left open, in a layout chosen by the form: a line
// for each name and value, all names on one line, or all type indexes on one line. An unknown form
// adds just the line break.
void dump_list(std::FILE *file, const List_Type &list) {
  if (list.form == 1) {
    for (auto *element = static_cast<const Value_List_Element *>(list.first); element != nullptr;
         element = element->next) {
      // Name and padding together fill 38 columns: a name of 10 characters gets 28 blanks. Names
      // of 39 or 40 get none and push the value to the right.
      int printed = name_length(element->name, 40);
      std::fprintf(file, "\n %.*s %.*s %.*s %3d", 30, blanks, printed, text(element->name),
                   pad(38 - printed), blanks, int(element->value.value));
    }
    std::fprintf(file, "\n");
  } else if (list.form == 2) {
    for (auto *element = static_cast<const Value_List_Element *>(list.first); element != nullptr;
         element = element->next)
      std::fprintf(file, "%s ", text(element->name));
    std::fprintf(file, "\n");
  } else if (list.form == 3) {
    for (auto *element = static_cast<const Type_List_Element *>(list.first); element != nullptr;
         element = element->next)
      std::fprintf(file, "%5d ", index_of(element->type));
    std::fprintf(file, "\n");
  } else {
    std::fprintf(file, "\n");
  }
}

// Prints one entry for a node, with the casts resting on the kind read from the node itself. The
// kind must be tested before any field is read, as the records differ in layout.
void dump_node(std::FILE *file, int index, const void *node) {
  switch (tov::kind_of(node)) {
  case type_sized_block:
    std::fprintf(file, "%5d  AREA:            %.*s %3d\n", index, 46, blanks,
                 int(static_cast<const Sized_Block_Type *>(node)->size.value));
    break;
  case type_array: {
    auto *array = static_cast<const Array_Type *>(node);
    // The index column holds the element type; the byte size goes under the last heading.
    std::fprintf(file, "%5d  ARRAY:           %5d %.*s %3d\n", index, index_of(array->element_type),
                 46, blanks, int(array->byte_size));
    break;
  }
  case type_base_class: {
    auto *base = static_cast<const Base_Class_Type *>(node);
    std::fprintf(file, "%5d  BASECLASS:       %5d %.*s %3d\n", index, index_of(base->base_type), 41,
                 blanks, int(base->offset.value));
    break;
  }
  case type_bit_field:
    std::fprintf(file, "%5d  BITSTRING:       %.*s %3d\n", index, 46, blanks,
                 int(static_cast<const Bit_Field_Type *>(node)->bit_length.value));
    break;
  case type_length_type:
    std::fprintf(file, "%5d  CHARSTRING:      %.*s %3d\n", index, 46, blanks,
                 int(static_cast<const Length_Type *>(node)->length.value));
    break;
  case type_class_type: {
    auto *node_class = static_cast<const Class_Type *>(node);
    int printed = name_length(node_class->name, 42);
    // Names are cut at 42 characters and padded to 45, so at least three blanks precede the size
    // and the sizes line up.
    std::fprintf(file, "%5d  CLASS:           %5d %.*s %.*s %3d\n", index,
                 index_of(node_class->item_list), printed, text(node_class->name),
                 pad(45 - printed), blanks, int(node_class->byte_size));
    break;
  }
  case type_nested_type: {
    auto *nested = static_cast<const Nested_Type *>(node);
    // Two indexes and no name: the class defined, then the class that encloses it, which is 0 or
    // unset only as the node holds it.
    std::fprintf(file, "%5d  CLASSDEF:        %5d %5d\n", index, index_of(nested->member_type),
                 index_of(nested->enclosing_type));
    break;
  }
  case type_data_member: {
    auto *member = static_cast<const Data_Member_Type *>(node);
    int printed = name_length(member->name, 42);
    // Padding to 40 rather than 45 sets the offset five columns left of where a class shows its
    // size.
    std::fprintf(file, "%5d  CLASSMEMBER:     %5d %.*s %.*s %3d\n", index,
                 index_of(member->member_type), printed, text(member->name), pad(40 - printed),
                 blanks, int(member->offset.value));
    break;
  }
  case type_enumeration: {
    auto *enumeration = static_cast<const Enumeration_Type *>(node);
    std::fprintf(file, "%5d  ENUM:            %5d %.*s\n", index,
                 index_of(enumeration->enumerator_list), name_length(enumeration->name, 42),
                 text(enumeration->name));
    break;
  }
  case type_list: {
    auto *list = static_cast<const List_Type *>(node);
    // No line break here: dump_list continues this line and ends it.
    std::fprintf(file, "%5d  LIST:            Type- %1d   ", index, int(list->form));
    dump_list(file, *list);
    break;
  }
  case type_member_function: {
    auto *function = static_cast<const Member_Function_Type *>(node);
    std::fprintf(file, "%5d  MEMBERFUNCTION:  %5d %.*s\n", index, index_of(function->function_type),
                 name_length(function->name, 42), text(function->name));
    break;
  }
  case type_triple_ref_type: {
    auto *pointer = static_cast<const Triple_Ref_Type *>(node);
    std::fprintf(file, "%5d  MEMBERPOINTER:   %5d %5d\n", index, index_of(pointer->first),
                 index_of(pointer->second));
    break;
  }
  case type_pointer:
    std::fprintf(file, "%5d  POINTER:         %5d\n", index,
                 index_of(static_cast<const Pointer_Type *>(node)->target_type));
    break;
  case type_single_ref_type:
    std::fprintf(file, "%5d  REFERENCE:       %5d\n", index,
                 index_of(static_cast<const Single_Ref_Type *>(node)->target_type));
    break;
  case type_structure: {
    auto *structure = static_cast<const Structure_Type *>(node);
    int printed = name_length(structure->name, 42);
    std::fprintf(file, "%5d  STRUCTURE:       %5d %.*s %.*s %3d\n", index,
                 index_of(structure->member_type_list), printed, text(structure->name),
                 pad(45 - printed), blanks, int(structure->byte_size));
    break;
  }
  case type_user_type: {
    auto *user = static_cast<const User_Type *>(node);
    std::fprintf(file, "%5d  USERDEF:         %5d %.*s\n", index, index_of(user->target_type),
                 name_length(user->name, 42), text(user->name));
    break;
  }
  // Kinds without a case leave no line, so the listing can skip index numbers.
  default:
    break;
  }
}

} // namespace

// Writes the headings, then the nodes in rising index order from just above next_ up to
// first_index, then blank lines to set the listing off from the next.
void TovTypeTable::dump(std::FILE *file) {
  std::fprintf(file, "Index  Type of Node     Index Element Name                           "
                     "Offset Size\n");
  std::fprintf(file, "%.*s\n", 80,
               "----------------------------------------"
               "----------------------------------------");
  // The second test handles wrap-around: if first_index is the largest 32-bit value, the increment
  // gives 0, which is not above next_, and the loop ends.
  for (uint32_t index = next_ + 1; index <= first_index && index > next_; ++index) {
    CUL_Sparse_Entry *entry = get(index);
    // Only entries with tag 1 are record holders; the test must come before the cast below.
    if (entry == nullptr || entry->entry_tag() != 1)
      continue;
    const void *node = static_cast<Record_Holder *>(entry)->record();
    if (node != nullptr)
      dump_node(file, int(index), node);
  }
  std::fprintf(file, "\n\n");
}
