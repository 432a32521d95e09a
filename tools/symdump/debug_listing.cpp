// The debug data of an image's units as the readers give it: language,
// source files, line rows, procedures with their blocks and variables,
// statics and named types, one line per item.
#include "debug_listing.hpp"

#include "images/module_image.hpp"
#include "readers/debug_info.hpp"
#include "readers/debug_reader.hpp"
#include "readers/record_holder.hpp"
#include "readers/symbol_node.hpp"
#include "readers/type_records.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// Reads the leading 32 bits, which each caller compares with the type_ and symbol_ constants
// before casting the record to its struct. The copy by memcpy makes no assumption about alignment
// or the record's real type. The pointer must not be null, so callers whose lookup can fail test
// that first.
uint32_t kind_of(const void *record) {
  uint32_t kind;
  std::memcpy(&kind, record, sizeof kind);
  return kind;
}

// A name as the listing shows it: "?" for none.
std::string shown(const char *name) { return name == nullptr || *name == '\0' ? "?" : name; }

// The types of one unit, named and sized as the i386 C compiler sees them.
class Type_Text {
public:
  // The record a reference names; null for a primitive or an unreadable record.
  static const void *record_of(const Type_Ref &ref) {
    // No table means that the index is itself a primitive code; text() and size() handle that case
    // before they come here.
    if (ref.table == nullptr)
      return nullptr;
    CUL_Sparse_Entry *entry = ref.table->get(ref.index);
    // The tag is tested before the downcast because static_cast checks nothing at run time; an
    // entry of another tag counts as unreadable.
    if (entry == nullptr || entry->entry_tag() != 1)
      return nullptr;
    return static_cast<Record_Holder *>(entry)->record();
  }

  // Builds the name from the outside in: each pointer, reference or array adds its mark after the
  // text of the type it refers to, so a pointer to a pointer to int gives "int * *". A class,
  // structure or user type ends the recursion with its own name, so a class that points to itself
  // does no harm here.
  static std::string text(const Type_Ref &ref, int depth = 0) {
    // Bounds the recursion when damaged records form a loop, such as a pointer whose target is
    // itself.
    if (depth > 32)
      return "...";
    if (ref.table == nullptr)
      return primitive_text(ref.index);
    const void *record = record_of(ref);
    if (record == nullptr)
      return "?";
    switch (kind_of(record)) {
    case type_pointer:
      return text(static_cast<const Pointer_Type *>(record)->target_type, depth + 1) + " *";
    case type_single_ref_type:
      return text(static_cast<const Single_Ref_Type *>(record)->target_type, depth + 1) + " &";
    case type_structure:
      return "struct " + shown(static_cast<const Structure_Type *>(record)->name);
    case type_class_type:
      return "class " + shown(static_cast<const Class_Type *>(record)->name);
    case type_enumeration: {
      // With its underlying type, in which its values compute.
      const auto *enumeration = static_cast<const Enumeration_Type *>(record);
      return "enum " + shown(enumeration->name) + " : " +
             text(enumeration->element_type, depth + 1);
    }
    case type_user_type:
      return shown(static_cast<const User_Type *>(record)->name);
    case type_array: {
      // The dimensions in declaration order: "int [2][3]".
      std::string dimensions;
      Type_Ref at = ref;
      for (const void *r = record; r != nullptr && kind_of(r) == type_array && depth < 32;
           r = record_of(at), ++depth) {
        const auto *array = static_cast<const Array_Type *>(r);
        // For "int [2][3]" the outer array has 24 bytes and an element of 12, giving "[2]"; the
        // next pass has 12 bytes and an element of 4, giving "[3]". An element of unknown size
        // gives "[]", which also avoids a division by zero.
        uint32_t element = size(array->element_type, depth + 1);
        dimensions += "[" + (element == 0 ? "" : std::to_string(array->byte_size / element)) + "]";
        at = array->element_type;
      }
      // By now the reference has moved past the nested arrays to the innermost element type, so
      // its name comes once, before all the dimensions.
      return text(at, depth + 1) + " " + dimensions;
    }
    case type_procedure_type:
    case type_function_type:
    case type_routine_type:
      // One cast serves the three kinds; only the return type is shown, and the parameters are
      // left out.
      return text(static_cast<const Procedure_Type *>(record)->return_type, depth + 1) + " ()";
    case type_bit_field:
      return "bits " +
             std::to_string(static_cast<const Bit_Field_Type *>(record)->bit_length.value);
    case type_sized_block:
      return "block " + std::to_string(static_cast<const Sized_Block_Type *>(record)->size.value);
    case type_boolean:
      return "bool";
    default:
      return "?";
    }
  }

  // Size in bytes, found by following enumerations and user types to what they stand for. Zero
  // means unknown as well as truly empty, so a caller that divides by it must test for zero first.
  // The depth limit has the same purpose as in text().
  static uint32_t size(const Type_Ref &ref, int depth = 0) {
    if (depth > 32)
      return 0;
    if (ref.table == nullptr)
      return primitive_size(ref.index);
    const void *record = record_of(ref);
    if (record == nullptr)
      return 0;
    switch (kind_of(record)) {
    case type_pointer:
    case type_single_ref_type:
      // A pointer or reference takes 4 bytes on i386 whatever it refers to, so the target need not
      // be readable.
      return 4;
    case type_structure:
      return static_cast<const Structure_Type *>(record)->byte_size;
    case type_class_type:
      return static_cast<const Class_Type *>(record)->byte_size;
    case type_enumeration:
      return size(static_cast<const Enumeration_Type *>(record)->element_type, depth + 1);
    case type_user_type:
      return size(static_cast<const User_Type *>(record)->target_type, depth + 1);
    case type_array:
      return static_cast<const Array_Type *>(record)->byte_size;
    case type_sized_block:
      return static_cast<const Sized_Block_Type *>(record)->size.value;
    case type_boolean:
      return static_cast<const Boolean_Type *>(record)->byte_size;
    default:
      // Procedure types, bit fields and unknown kinds have no size here.
      return 0;
    }
  }

private:
  struct Primitive {
    uint32_t code;
    const char *name;
    uint32_t size;
  };
  // Keyed by the code without its pointer bits. The sizes are those of the i386 target, not of the
  // machine that runs this tool, so sizeof must not replace them: a long double takes 12 bytes
  // there.
  static constexpr Primitive primitives[] = {
      {0x80, "char", 1},          {0x81, "short", 2},          {0x82, "int", 4},
      {0x84, "unsigned char", 1}, {0x85, "unsigned short", 2}, {0x86, "unsigned int", 4},
      {0x88, "float", 4},         {0x89, "double", 8},         {0x8A, "long double", 12},
      {0x97, "void", 0},          {0x9B, "long long", 8},      {0x9C, "unsigned long long", 8}};
  // Either of these bits in a code makes it a pointer to the primitive that the remaining bits
  // name. No code in the table above uses them, so masking them off loses nothing.
  static constexpr uint32_t pointer_bits = 0x60;

  static const Primitive *primitive(uint32_t code) {
    for (const Primitive &p : primitives)
      if (p.code == code)
        return &p;
    return nullptr;
  }
  static std::string primitive_text(uint32_t code) {
    // The bits are masked off before the lookup: 0xE2 becomes 0x82 and yields "int *". A code
    // whose remainder is not in the table gives "?", even if it is a pointer.
    if (const Primitive *p = primitive(code & ~pointer_bits))
      return (code & pointer_bits) != 0 ? std::string(p->name) + " *" : p->name;
    return "?";
  }
  static uint32_t primitive_size(uint32_t code) {
    // Tested before the lookup, so a pointer to a primitive missing from the table still has its
    // size of 4 although its name is "?".
    if ((code & pointer_bits) != 0)
      return 4;
    const Primitive *p = primitive(code);
    return p == nullptr ? 0 : p->size;
  }
};

// Prints one unit. list() writes the language, files and line rows, then walk() and item() call
// each other down the symbol tree, carrying the name of the enclosing procedure as the scope. The
// object keeps references to the image and reader, which must outlive it, and remembers which
// classes it has printed, so each unit needs an object of its own.
class Unit_Listing {
public:
  Unit_Listing(Module_Image &image, Debug_Reader &reader, uint32_t unit)
      : image_(image), reader_(reader), unit_(unit) {}

  void list() {
    std::printf("language %u %u\n", unit_, reader_.language());
    CUL_Pointer_List<Source_Node> &nodes = reader_.source_file_nodes();
    // Files are numbered from 1, which leaves 0 free for a line row whose source is not in the
    // list.
    for (uint32_t i = 0; i < nodes.count(); ++i)
      std::printf("file %u %u %s\n", unit_, i + 1, file_name(nodes.at(i)).c_str());
    CUL_Pointer_List<Line_Record> &lines = reader_.line_records();
    for (uint32_t i = 0; i < lines.count(); ++i) {
      const Line_Record *line = lines.at(i);
      uint32_t file = 0;
      // The source is matched by node address, not by name, so a line row carries the number
      // printed in the "file" lines above.
      for (uint32_t k = 0; k < nodes.count(); ++k)
        if (nodes.at(k) == line->source)
          file = k + 1;
      std::printf("line %u 0x%x %u %u\n", unit_, flat(line->section, line->offset), line->line,
                  file);
    }
    // Symbols outside any procedure get "-" as their scope, which keeps the number of columns the
    // same.
    walk(reader_.global_symbols(), "-");
  }

private:
  uint32_t flat(const Image_Section *section, uint32_t offset) const {
    // Without a section the offset stands alone; otherwise a section at 0x1000 and an offset of
    // 0x20 give 0x1020.
    return section == nullptr ? offset : section->address + offset;
  }
  uint32_t flat(uint32_t segment, uint32_t offset) {
    // A segment number with no section relies on the null case of the other overload.
    return flat(image_.section_by_number(segment), offset);
  }
  static std::string file_name(const Source_Node *node) {
    if (node == nullptr || node->file == nullptr)
      return "?";
    // The two parts are joined with nothing between them, so the directory has to bring its own
    // trailing separator.
    std::string name = node->file->directory.str() + node->file->file_name.str();
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
  }

  // The places of a placed variable (twin_records.hpp): the frame base's
  // expression, then each place's start, length and expression.
  void list_places(const Placed_Variable_Record *r, const std::string &scope) {
    const uint8_t *at = r->places;
    // The bytes hold a 2-byte length and the frame base's expression, a 2-byte count, then for
    // each place a 4-byte start, a 4-byte span, a 2-byte length and that many expression bytes.
    // Every read is checked against this end.
    const uint8_t *end = r->places + r->places_length;
    // Reads a little-endian number and steps over it: the bytes 34 12 give 0x1234. If too few
    // bytes remain it returns false and leaves the position where it was. The size must not exceed
    // 4, the width of the value.
    auto take = [&](size_t size, uint32_t &value) {
      value = 0;
      // Compares the bytes that remain rather than computing a position past the end, which would
      // not be a valid pointer.
      if (static_cast<size_t>(end - at) < size)
        return false;
      for (size_t i = 0; i < size; ++i)
        value |= uint32_t{at[i]} << (8 * i);
      at += size;
      return true;
    };
    uint32_t length = 0;
    uint32_t count = 0;
    // The order matters: the null test comes before the first read, and the length is read before
    // it is compared with what remains. A variable without places ends here with no "place" lines.
    if (at == nullptr || !take(2, length) || static_cast<size_t>(end - at) < length)
      return;
    // Skips the frame base's expression, which is not printed.
    at += length;
    if (!take(2, count))
      return;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t start = 0;
      uint32_t span = 0;
      // A place is printed only if its whole expression is present. Truncated data ends the list,
      // but the places already printed stay.
      if (!take(4, start) || !take(4, span) || !take(2, length) ||
          static_cast<size_t>(end - at) < length)
        return;
      std::printf("place %u %s %s 0x%x 0x%x %u\n", unit_, scope.c_str(), shown(r->name).c_str(),
                  start, span, length);
      // Only the expression's length is listed; its bytes are stepped over to reach the next
      // place.
      at += length;
    }
  }

  // Goes through the siblings in order, and item() calls back here for the children of procedures,
  // methods and blocks. A null node is an empty list, so a caller can pass first_child() untested.
  void walk(Symbol_Node *node, const std::string &scope) {
    for (; node != nullptr; node = node->next_sibling())
      item(node, scope);
  }

  // Prints the line for one symbol by its record's kind. A kind without a case prints nothing, and
  // its children are not visited either.
  void item(Symbol_Node *node, const std::string &scope) {
    void *record = node->record();
    switch (kind_of(record)) {
    case symbol_procedure: {
      const auto *r = static_cast<const Procedure_Record *>(record);
      // With its name as shown where that is another (a C++ function's, with its parameters).
      const std::string display = shown(r->display_name);
      // The second name appears only if it is given and differs: "f" with "f(int)" prints "f |
      // f(int)". The joined temporary string lives until the end of the full expression, so its
      // c_str() stays valid during the call.
      std::printf(
          "procedure %u 0x%x 0x%x 0x%x %s%s\n", unit_, flat(r->segment, r->offset), r->length,
          r->prologue_length, shown(r->name).c_str(),
          r->display_name == nullptr || display == shown(r->name) ? "" : (" | " + display).c_str());
      // Symbols inside take the procedure's name as their scope, replacing the outer scope rather
      // than extending it.
      walk(node->first_child(), shown(r->name));
      return;
    }
    case symbol_method: {
      // A member function, with its class and its name as shown.
      const auto *r = static_cast<const Method_Record *>(record);
      std::printf("method %u 0x%x 0x%x 0x%x %s %s | %s\n", unit_, flat(r->segment, r->offset),
                  r->length, r->prologue_length, shown(r->name).c_str(),
                  Type_Text::text(r->class_type).c_str(), shown(r->display_name).c_str());
      // The scope is the method's name alone, without its class.
      walk(node->first_child(), shown(r->name));
      return;
    }
    case symbol_namespace:
      std::printf("namespace %u %s\n", unit_,
                  shown(static_cast<const Namespace_Record *>(record)->name).c_str());
      return;
    case symbol_block: {
      const auto *r = static_cast<const Block_Record *>(record);
      // An inlined call has the same record type as a plain block and must be told apart first,
      // since its name and call position are printed only for such a call.
      if (is_inlined_call(r)) {
        std::printf("inlined %u %s %s 0x%x 0x%x %u %u\n", unit_, scope.c_str(),
                    shown(r->name).c_str(), flat(r->segment, r->offset), r->length, r->call_file,
                    r->call_line);
        // A piece of a call of several, or one not entered at its start: where it is entered.
        if (r->entry_given != 0)
          std::printf("entered %u %s %s 0x%x 0x%x\n", unit_, scope.c_str(), shown(r->name).c_str(),
                      flat(r->segment, r->offset), flat(r->segment, r->entry_offset));
      } else
        std::printf("block %u %s 0x%x 0x%x\n", unit_, scope.c_str(), flat(r->segment, r->offset),
                    r->length);
      // A block or inlined call keeps the scope it was given, so variables inside it are listed
      // under the enclosing procedure.
      walk(node->first_child(), scope);
      return;
    }
    case symbol_frame_variable: {
      const auto *r = static_cast<const Frame_Variable_Record *>(record);
      // The offset is cast to signed because locals often lie below the frame pointer: 0xFFFFFFFC
      // prints as -4.
      std::printf("%s %u %s %s %" PRId32 " %u %s\n", r->stack_relative != 0 ? "stack" : "frame",
                  unit_, scope.c_str(), shown(r->name).c_str(),
                  static_cast<int32_t>(r->frame_offset), Type_Text::size(r->type),
                  Type_Text::text(r->type).c_str());
      return;
    }
    case symbol_linked_variable: {
      // Named by the frame offset of the pointer it is based on.
      const auto *r = static_cast<const Linked_Variable_Record *>(record);
      const void *base = r->base;
      // The base may be absent or of another kind, so its kind is tested before the cast; "?" then
      // takes the place of the offset.
      std::string slot = base != nullptr && kind_of(base) == symbol_frame_variable
                             ? std::to_string(static_cast<int32_t>(
                                   static_cast<const Frame_Variable_Record *>(base)->frame_offset))
                             : "?";
      std::printf("based %u %s %s %s %" PRId32 " %u %s\n", unit_, scope.c_str(),
                  shown(r->name).c_str(), slot.c_str(), static_cast<int32_t>(r->extra),
                  Type_Text::size(r->type), Type_Text::text(r->type).c_str());
      return;
    }
    case symbol_register_variable: {
      const auto *r = static_cast<const Register_Variable_Record *>(record);
      std::printf("register %u %s %s %s %u %s\n", unit_, scope.c_str(), shown(r->name).c_str(),
                  shown(r->register_name).c_str(), Type_Text::size(r->type),
                  Type_Text::text(r->type).c_str());
      return;
    }
    case symbol_placed_variable: {
      // Its places as address ranges (0x0 0x0: the whole scope), one line each.
      const auto *r = static_cast<const Placed_Variable_Record *>(record);
      std::printf("placed %u %s %s %u %s\n", unit_, scope.c_str(), shown(r->name).c_str(),
                  Type_Text::size(r->type), Type_Text::text(r->type).c_str());
      // The "place" lines follow their variable directly and repeat its scope and name.
      list_places(r, scope);
      return;
    }
    case symbol_static_variable: {
      const auto *r = static_cast<const Static_Variable_Record *>(record);
      std::printf("static %u %s %s 0x%x %u %s\n", unit_, scope.c_str(), shown(r->name).c_str(),
                  flat(r->segment, r->offset), Type_Text::size(r->type),
                  Type_Text::text(r->type).c_str());
      return;
    }
    case symbol_address_label: {
      const auto *r = static_cast<const Address_Label_Record *>(record);
      std::printf("label %u %s %s 0x%x\n", unit_, scope.c_str(), shown(r->name).c_str(),
                  flat(r->segment, r->offset));
      return;
    }
    case symbol_constant: {
      // The value bytes as an unsigned little-endian number of the type's size.
      const auto *r = static_cast<const Constant_Record *>(record);
      const uint32_t size = Type_Text::size(r->type);
      uint64_t value = 0;
      // Stops at 8 bytes, the width of the result. A type of unknown size reads nothing and gives
      // 0. The cast to unsigned char prevents sign extension, so a one-byte -1 prints as 255.
      for (uint32_t i = 0; r->value != nullptr && i < size && i < 8; ++i)
        value |= uint64_t{static_cast<unsigned char>(r->value[i])} << (8 * i);
      std::printf("constant %u %s %s %" PRIu64 " %u %s\n", unit_, scope.c_str(),
                  shown(r->name).c_str(), value, size, Type_Text::text(r->type).c_str());
      return;
    }
    case symbol_typedef:
    case symbol_udt: {
      const auto *r = static_cast<const Named_Type_Record *>(record);
      std::printf("type %u %s %s %u %s\n", unit_, scope.c_str(), shown(r->name).c_str(),
                  Type_Text::size(r->type), Type_Text::text(r->type).c_str());
      // Adds the class's contents after the "type" line; it prints nothing when the type is not
      // directly a class, for example a pointer to one.
      list_class(r->type);
      return;
    }
    default:
      return;
    }
  }

  // A class a named type names, once a unit, its fields apart by tabs (names hold blanks): its
  // size, then its base classes (the offset, or
  // for a virtual base found through the virtual table the distance before where the table
  // pointer points), data members (byte offset, first bit and width of a bit field, "-" for
  // others; the members of an unnamed structure member named with its name and a dot) and
  // static members (their value, "-" for one with storage), in the record's order.
  void list_class(const Type_Ref &ref) {
    const void *record = Type_Text::record_of(ref);
    // The insertion comes last so that only class records enter the set. It fails for a record
    // already there, so two names for one class list its contents once.
    if (record == nullptr || kind_of(record) != type_class_type || !listed_.insert(record).second)
      return;
    const auto *c = static_cast<const Class_Type *>(record);
    const std::string name = shown(c->name);
    std::printf("class\t%u\t%s\t%u\n", unit_, name.c_str(), c->byte_size);
    // Starts with an empty prefix and a base of 0, so member offsets count from the start of this
    // class.
    list_items(name, "", c->item_list, 0, 0);
  }

  // Prints a class's items under the owner's name. For an unnamed structure it calls itself with a
  // longer prefix and the structure's offset as the base: with a member "u" at 8 that holds "x" at
  // 4, the inner line reads "u.x" at 12.
  void list_items(const std::string &owner, const std::string &prefix, const Type_Ref &items,
                  uint32_t base, int depth) {
    const void *list = Type_Text::record_of(items);
    // An item reference that names no list prints nothing. The depth limit stops unnamed
    // structures that contain each other in damaged data.
    if (list == nullptr || kind_of(list) != type_list || depth > 8)
      return;
    for (auto *e =
             static_cast<const Type_List_Element *>(static_cast<const List_Type *>(list)->first);
         e != nullptr; e = e->next) {
      const void *item = Type_Text::record_of(e->type);
      // An unreadable item is passed over, and the rest of the list is still printed.
      if (item == nullptr)
        continue;
      if (kind_of(item) == type_base_class) {
        const auto *b = static_cast<const Base_Class_Type *>(item);
        const void *named = Type_Text::record_of(b->base_type);
        const char *base_name = named != nullptr && kind_of(named) == type_class_type
                                    ? static_cast<const Class_Type *>(named)->name
                                    : nullptr;
        // The flag for a base found through the table is tested first, so it decides the word even
        // when base_virtual is set too. The word tells the reader how to take the offset in the
        // last column.
        std::printf("base\t%u\t%s\t%s\t%s\t%u\n", unit_, owner.c_str(), shown(base_name).c_str(),
                    (b->flags & base_through_table) != 0 ? "virtual"
                    : (b->flags & base_virtual) != 0     ? "virtual-at"
                                                         : "at",
                    b->offset.value);
        continue;
      }
      // Base classes are already dealt with, so what is dropped here is every other kind of item
      // that is not data.
      if (kind_of(item) != type_data_member)
        continue;
      const auto *m = static_cast<const Data_Member_Type *>(item);
      // The second name is preferred when there is one; the first serves otherwise.
      const char *own = m->second_name != nullptr ? m->second_name : m->name;
      const std::string member = prefix + shown(own);
      // Static members are handled before any offset is computed, since they have no place inside
      // the object.
      if ((m->flags & member_static) != 0) {
        std::string value = "-";
        // A value needs both the flag and the bytes; without either the column stays "-". The
        // bytes 2A 00 print as 42, and bytes after the eighth are ignored.
        if ((m->flags & member_constant) != 0 && m->value != nullptr) {
          uint64_t bits = 0;
          for (uint32_t i = 0; i < m->value_size && i < 8; ++i)
            bits |= uint64_t{m->value[i]} << (8 * i);
          value = std::to_string(bits);
        }
        std::printf("static_member\t%u\t%s\t%s\t%s\t%s\n", unit_, owner.c_str(), member.c_str(),
                    value.c_str(), Type_Text::text(m->member_type).c_str());
        continue;
      }
      const void *type = Type_Text::record_of(m->member_type);
      const uint32_t offset = base + m->offset.value;
      if (type != nullptr && kind_of(type) == type_bit_field) {
        const auto *f = static_cast<const Bit_Field_Type *>(type);
        // The first bit counts from the start of the owner, not of the storage unit: byte offset 4
        // and bit offset 3 give 35. The declared type is printed because text() on the member's
        // own type would give only "bits" and the width.
        std::printf("member\t%u\t%s\t%s\t%u\t%u\t%u\t%s\n", unit_, owner.c_str(), member.c_str(),
                    offset, offset * 8 + f->bit_offset, f->bit_length.value,
                    Type_Text::text(f->declared_type).c_str());
        continue;
      }
      // An unnamed structure's members, in the member's place.
      if (type != nullptr && kind_of(type) == type_class_type &&
          shown(static_cast<const Class_Type *>(type)->name) == "?") {
        // The member gets its own line before its contents, so a reader sees the enclosing offset
        // and type first.
        std::printf("member\t%u\t%s\t%s\t%u\t-\t-\t%s\n", unit_, owner.c_str(), member.c_str(),
                    offset, Type_Text::text(m->member_type).c_str());
        list_items(owner, member + ".", static_cast<const Class_Type *>(type)->item_list, offset,
                   depth + 1);
        continue;
      }
      std::printf("member\t%u\t%s\t%s\t%u\t-\t-\t%s\n", unit_, owner.c_str(), member.c_str(),
                  offset, Type_Text::text(m->member_type).c_str());
    }
  }

  Module_Image &image_;
  Debug_Reader &reader_;
  // The unit's number, counted from 1 and printed in every line to tie it to its unit.
  uint32_t unit_;
  // Addresses of the class records already listed; two distinct records with the same name are
  // both printed.
  std::set<const void *> listed_;
};

} // namespace

// Lists the units in image order. One for which no reader is chosen is skipped but keeps its
// number, so if the second of three has none, the output shows units 1 and 3. Each unit gets a
// fresh Unit_Listing, so a class is listed again in another unit.
void dump_debug_units(Module_Image &image) {
  CUL_Pointer_List<Debug_Module> &units = image.debug_units();
  for (uint32_t i = 0; i < units.count(); ++i)
    if (Debug_Reader *reader = units.at(i)->choose_reader())
      Unit_Listing(image, *reader, i + 1).list();
}
