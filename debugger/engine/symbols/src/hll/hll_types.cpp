// The type records of an HLL unit, read one index at a time.
#include "dbgtwin/twin_records.hpp"
#include "hll_reader.hpp"
#include "images/file_region.hpp"
#include "readers/debug_info.hpp"
#include "readers/type_records.hpp"

#include <cstring>

namespace {

// The record is copied byte for byte, so Record has to be trivially copyable. Pointers inside it
// are copied as they are, and what they point to must outlive the holder.
template <class Record> std::unique_ptr<Type_Record_Holder> holder_of(const Record &record) {
  auto holder = std::make_unique<Type_Record_Holder>(sizeof(Record));
  std::memcpy(holder->record(), &record, sizeof(Record));
  return holder;
}

// Takes the first four bytes as the kind, so a record struct has to begin with its 32-bit kind.
// The casts in type_name, fix_base_class and read_type rest on this value.
uint32_t kind_of(const void *record) {
  uint32_t kind;
  std::memcpy(&kind, record, sizeof kind);
  return kind;
}

Debug_Number number_of(const HLL_Number &n) { return Debug_Number{n.value, n.non_negative}; }

} // namespace

// Turns a type index into the offset of its record. Records vary in length, so the first call
// walks the view once and samples the offset of every type_stride_-th record; a lookup then jumps
// to the last sample at or before the index and steps on from there. The samples are not rebuilt,
// so later calls must pass the same view. The index must be at least 512, or the subtraction below
// wraps.
bool HLL_Reader::find_type_record(const Bytes_View &view, uint32_t index, uint32_t &offset) {
  if (!type_index_built_) {
    type_index_built_ = true;
    uint32_t countdown = 1;
    // Below level 6 the walk stops once fewer than this many bytes remain. From level 6 on,
    // type_header alone decides whether another record is there.
    uint32_t minimum = level_ <= 2 ? 6 : 5;
    for (uint32_t position = 0; level_ >= 6 || uint64_t{position} + minimum <= view.length;) {
      uint32_t body = position, length = 0;
      // A bad header, or a body that runs past the view, ends the walk but keeps the samples taken
      // so far, so earlier records can still be found. The sum is done in 64 bits so that a huge
      // length cannot wrap round and pass.
      if (fields_.type_header(view.bytes, view.length, body, length) != 0 ||
          uint64_t{body} + length > view.length)
        break;
      if (--countdown == 0) {
        // A full table keeps its even entries and doubles the stride, so it never exceeds 256
        // samples. With stride 1, records 0 to 255 shrink to 0, 2, ... 254; record 256 is then
        // pushed as sample 128, which is 256 / 2.
        if (type_samples_.size() == 256) {
          for (size_t i = 0; i < 128; ++i)
            type_samples_[i] = type_samples_[2 * i];
          type_samples_.resize(128);
          type_stride_ *= 2;
        }
        type_samples_.push_back(position);
        countdown = type_stride_;
      }
      position = body + length;
      if (position >= view.length)
        break;
    }
  }
  // With a stride of 4, index 1515 is record 1003: k is 250, and three steps from record 1000
  // reach it.
  uint32_t k = (index - 512) / type_stride_;
  if (k >= type_samples_.size())
    return false;
  offset = type_samples_[k];
  for (uint32_t step = index - 512 - k * type_stride_; step > 0; --step) {
    uint32_t body = offset, length = 0;
    if (fields_.type_header(view.bytes, view.length, body, length) != 0 ||
        uint64_t{body} + length > view.length)
      return false;
    offset = body + length;
  }
  // Stepping over the last record lands on view.length, which means that the index has no record.
  return offset < view.length;
}

// With a table of its own, the reader peeks first and parses the record only on a miss. Without
// one, the lookup goes wholly to the companion's table. Null means that no record could be had.
Type_Record_Holder *HLL_Reader::type_at(uint32_t index) {
  if (own_types_ == nullptr) {
    Reader_Type_Table *table = type_table();
    return table == nullptr ? nullptr : static_cast<Type_Record_Holder *>(table->get(index));
  }
  if (auto *entry = static_cast<Type_Record_Holder *>(own_types_->peek(index)))
    return entry;
  return read_type(index);
}

Reader_Type_Table *HLL_Reader::type_table() {
  if (own_types_ != nullptr)
    return own_types_.get();
  // Asked of the companion each time: its reader may have been released.
  Debug_Reader *reader = companion_ == nullptr ? nullptr : companion_->choose_reader();
  return reader == nullptr ? nullptr : reader->type_table();
}

// The pointer returned lies inside the holder kept by the table, so callers must not free it. A
// reference without a table resolves to null.
void *HLL_Reader::resolve(const Type_Ref &ref) {
  if (ref.table == nullptr)
    return nullptr;
  auto *entry = static_cast<Type_Record_Holder *>(ref.table->get(ref.index));
  return entry == nullptr ? nullptr : entry->record();
}

// Only class and nested types have a name here; other kinds give null. A nested name is built on
// demand, and after a failed attempt it stays null, so the next call tries again.
const char *HLL_Reader::type_name(const Type_Ref &ref) {
  void *record = resolve(ref);
  if (record == nullptr)
    return nullptr;
  if (kind_of(record) == type_class_type)
    return static_cast<Class_Type *>(record)->display_name;
  if (kind_of(record) == type_nested_type) {
    auto *nested = static_cast<Nested_Type *>(record);
    if (nested->qualified_name == nullptr)
      qualify(*nested);
    return nested->qualified_name;
  }
  return nullptr;
}

// Joins the names of the enclosing and member types with "::". It recurses through type_name,
// since either part may itself be nested, and qualify_depth_ counts the levels across that mutual
// recursion.
void HLL_Reader::qualify(Nested_Type &nested) {
  // Nested types that name each other in a loop get no name.
  if (qualify_depth_ >= 32)
    return;
  ++qualify_depth_;
  const char *outer = type_name(nested.enclosing_type);
  const char *inner = type_name(nested.member_type);
  // Restored before the early return below, so a part without a name does not use up depth for
  // later calls.
  --qualify_depth_;
  if (outer == nullptr || inner == nullptr)
    return;
  std::string text = std::string(outer) + "::" + inner;
  nested.qualified_name = pool_.copy(reinterpret_cast<const uint8_t *>(text.data()),
                                     static_cast<uint32_t>(text.size()));
}

// Follows nested and user types down to the underlying record. If that is a class with flag 4,
// which build_type sets for code 0x40 when bit 1 of q is on, bit 0 of the base's flags is cleared
// and bit 1 set, so flags 1 become 2.
void HLL_Reader::fix_base_class(Base_Class_Type &base) {
  void *record = resolve(base.base_type);
  // Bounded: a chain of references that loops ends the fix-up.
  for (int hops = 0; record != nullptr && hops < 64; ++hops) {
    uint32_t kind = kind_of(record);
    if (kind == type_nested_type) {
      record = resolve(static_cast<Nested_Type *>(record)->member_type);
    } else if (kind == type_user_type) {
      record = resolve(static_cast<User_Type *>(record)->target_type);
    } else {
      if (kind == type_class_type && (static_cast<Class_Type *>(record)->flags & 4) != 0)
        base.flags = (base.flags & ~1u) | 2u;
      return;
    }
  }
}

// Decodes one record body whose code byte has already been taken off. Most field reads go
// unchecked on the way, and the verdict falls at the end through accepted(). Null means the record
// is refused; names and values taken into the pool by then simply stay there.
std::unique_ptr<Type_Record_Holder> HLL_Reader::build_type(uint8_t code, HLL_Cursor &cursor) {
  HLL_Fields &f = fields_;
  uint8_t q = 0;
  uint32_t index = 0;
  HLL_Number number;
  auto plain = [&](Type_Ref &ref) {
    f.type_index(cursor, HLL_Index_Form::plain, index);
    ref = type_ref(index);
  };
  auto fid = [&](Type_Ref &ref) {
    f.type_index(cursor, HLL_Index_Form::fid, index);
    ref = type_ref(index);
  };
  // A form above 2 pushes the cursor past its end, which makes accepted() refuse the record
  // without an early return in each case.
  auto form_byte = [&](uint32_t &form) {
    uint8_t b = 0;
    if (f.u8(cursor, b) == 0 && b > 2)
      cursor.position = cursor.end + 1;
    form = b;
  };
  // The cursor must stop exactly at the end: leftover bytes refuse a record just as an overrun
  // does.
  auto accepted = [&] { return cursor.position == cursor.end; };
  auto bits = [](uint8_t value, uint32_t mask) { return uint32_t{value} & mask; };
  switch (code) {
  case 0x40: {
    Class_Type r;
    f.u8(cursor, q);
    // Bit 1 of q ends up as two flags, 4 here and 2 further down. With q = 3 the flags are 5 at
    // first and 7 once the second name is read.
    r.flags = bits(q, 1) | (q & 2 ? 4u : 0u);
    f.u32(cursor, r.byte_size);
    f.u16(cursor, r.item_count);
    plain(r.item_list);
    f.name(cursor, 5, r.name);
    if (q & 2) {
      if (f.skip(cursor, 4) != 0)
        cursor.position = cursor.end + 1;
      r.flags |= 2;
      r.byte_size_copy = r.byte_size;
      f.name(cursor, 5, r.second_name);
    }
    if (!accepted())
      return nullptr;
    const char *second;
    // The second form is dropped, because a class takes its second_name from the record itself.
    display_forms(r.name, r.display_name, second);
    return holder_of(r);
  }
  case 0x41: {
    Base_Class_Type r;
    f.u8(cursor, q);
    r.flags = bits(q, 1);
    form_byte(r.form);
    plain(r.base_type);
    f.number(cursor, number);
    r.offset = number_of(number);
    return accepted() ? holder_of(r) : nullptr;
  }
  case dbgtwin::records::virtual_base: {
    // A virtual base found through the object's virtual table: its offset
    // field holds the distance before where the table pointer points.
    Base_Class_Type r;
    f.skip(cursor, 1);
    r.flags = base_virtual | base_through_table;
    form_byte(r.form);
    plain(r.base_type);
    f.number(cursor, number);
    r.offset = number_of(number);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x42: {
    Named_Ref_Type r;
    f.u8(cursor, q);
    r.flags = bits(q, 1);
    plain(r.referenced_type);
    f.name(cursor, 5, r.name);
    if (!accepted())
      return nullptr;
    display_forms(r.name, r.display_name, r.second_name);
    return holder_of(r);
  }
  case 0x43: {
    Nested_Type r;
    f.skip(cursor, 1);
    form_byte(r.form);
    plain(r.member_type);
    plain(r.enclosing_type);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x45: {
    Member_Function_Type r;
    f.u8(cursor, q);
    r.flags = bits(q, 0x1F);
    form_byte(r.form);
    form_byte(r.second_form);
    plain(r.function_type);
    // The index is present only when this bit is set. A negative one is stored as 0.
    if (q & 0x10) {
      f.number(cursor, number);
      r.index_value = number.non_negative ? number.value : 0;
    }
    f.name(cursor, 5, r.name);
    if (!accepted())
      return nullptr;
    display_forms(r.name, r.display_name, r.second_name);
    return holder_of(r);
  }
  case 0x46: {
    Data_Member_Type r;
    f.u8(cursor, q);
    r.flags = bits(q, 0x3F);
    form_byte(r.form);
    plain(r.member_type);
    f.number(cursor, number);
    r.offset = number_of(number);
    f.name(cursor, 5, r.name);
    f.name(cursor, 5, r.second_name);
    return accepted() ? holder_of(r) : nullptr;
  }
  case dbgtwin::records::constant_member: {
    Data_Member_Type r;
    f.skip(cursor, 1);
    r.flags = member_static | member_constant;
    form_byte(r.form);
    plain(r.member_type);
    f.name(cursor, 5, r.name);
    f.name(cursor, 5, r.second_name);
    uint8_t size = 0;
    f.u8(cursor, size);
    // The skip proves that all the value bytes are there and moves past them, which is why the
    // copy below starts at position - size.
    if (size == 0 || f.skip(cursor, size) != 0)
      return nullptr;
    r.value_size = size;
    r.value =
        reinterpret_cast<const uint8_t *>(pool_.copy(cursor.bytes + cursor.position - size, size));
    return accepted() ? holder_of(r) : nullptr;
  }
  case dbgtwin::records::boolean_type: {
    Boolean_Type r;
    f.skip(cursor, 1);
    f.number(cursor, number);
    // Sizes from 1 to 8 bytes are accepted.
    if (number.non_negative == 0 || number.value == 0 || number.value > 8)
      return nullptr;
    r.byte_size = number.value;
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x48: {
    Single_Ref_Type r;
    f.skip(cursor, 1);
    plain(r.target_type);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x49: {
    Triple_Ref_Type r;
    f.u8(cursor, q);
    r.flags = bits(q, 0xF);
    plain(r.first);
    plain(r.second);
    plain(r.third);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x51: {
    Scaled_Type r;
    f.u8(cursor, q);
    r.flags = bits(q, 0xF);
    plain(r.base_type);
    f.u8(cursor, r.first);
    uint8_t second = 0;
    f.u8(cursor, second);
    // The byte is stored with a bias of 128: 130 gives 2, and 125 gives 253, the 8-bit pattern of
    // -3.
    r.second = static_cast<uint8_t>(second - 128);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x52: {
    Named_Element_Type r;
    f.skip(cursor, 1);
    plain(r.element_type);
    f.name(cursor, 4, r.name);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x53:
  case 0x54:
  case 0x75: {
    Procedure_Type r;
    r.kind = code == 0x53   ? type_routine_type
             : code == 0x54 ? type_function_type
                            : type_procedure_type;
    f.u8(cursor, q);
    r.flags = bits(q, 0xF);
    f.u16(cursor, r.parameter_count);
    f.u16(cursor, r.max_parameters);
    fid(r.return_type);
    fid(r.parameter_list);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x55: {
    Sized_Block_Type r;
    f.u8(cursor, q);
    r.form = q;
    // Only form 0 carries a size; form 2 has none, and other forms are refused.
    if (q == 0) {
      f.number(cursor, number);
      r.size = number_of(number);
    } else if (q != 2) {
      return nullptr;
    }
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x56: {
    Size_Code_Type r;
    f.u8(cursor, q);
    if (q != 1 && q != 2 && q != 4)
      return nullptr;
    r.size_code = q == 1 ? 6 : q == 2 ? 7 : 8;
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x57: {
    Sized_Name_Type r;
    f.skip(cursor, 1);
    f.u32(cursor, r.value);
    f.name(cursor, 4, r.name);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x5C: {
    Bit_Field_Type r;
    f.u8(cursor, q);
    r.flags = bits(q, 0x1F);
    // With this bit set, no offset, length or type follows, and those fields keep their defaults.
    if ((q & 0x10) == 0) {
      f.u8(cursor, r.bit_offset);
      f.number(cursor, number);
      r.bit_length = number_of(number);
      // A field of an enumeration is shown by its enumerators: its type may follow.
      if (cursor.position < cursor.end)
        fid(r.declared_type);
    }
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x5D: {
    User_Type r;
    f.skip(cursor, 1);
    fid(r.target_type);
    f.name(cursor, 0, r.name);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x60:
  case 0x62: {
    Length_Type r;
    r.kind = code == 0x60 ? type_length_type : type_length_type_2;
    f.u8(cursor, q);
    r.form = q;
    // In these forms the length may be missing. It then becomes 0xFFFFFFFF, and the cursor is
    // moved to the end so that accepted() still passes. Form 0 has no such fallback.
    bool defaulted = code == 0x60 ? (q == 1 || q == 3 || q == 4) : q == 1;
    if (q == 0 || defaulted) {
      if (f.number(cursor, number) != 0 && defaulted) {
        number = HLL_Number{0xFFFFFFFF, 1};
        cursor.position = cursor.end;
      }
      r.length = number_of(number);
    } else if (q != 2) {
      return nullptr;
    }
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x61: {
    Pattern_Text_Type r;
    f.skip(cursor, 1);
    if (f.number(cursor, number) != 0 || number.non_negative == 0)
      return nullptr;
    r.length = number.value;
    // A length of zero is valid, so a failed skip counts only when there were bytes to pass.
    if (f.skip(cursor, r.length) != 0 && r.length != 0)
      return nullptr;
    r.bytes = reinterpret_cast<const uint8_t *>(
        pool_.copy(cursor.bytes + cursor.position - r.length, r.length));
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x65:
  case 0x72: {
    Flag_Type r;
    r.kind = code == 0x72 ? type_flag_type : type_flag_type_2;
    f.u8(cursor, q);
    r.flags = bits(q, 3);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x67: {
    Bare_Type r;
    f.skip(cursor, 1);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x6F: {
    Subrange_Type r;
    f.skip(cursor, 1);
    plain(r.base_type);
    f.number(cursor, number);
    r.low = number_of(number);
    // An unreadable upper bound becomes 0xFFFFFFFF unless the cursor overran. Unlike the length
    // types, the cursor is not moved to the end, because the name is still to be read.
    if (f.number(cursor, number) != 0) {
      number = HLL_Number{0xFFFFFFFF, 1};
      if (cursor.overrun())
        return nullptr;
    }
    r.high = number_of(number);
    f.name(cursor, 4, r.name);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x78: {
    Array_Type r;
    f.u8(cursor, q);
    // Bits 0 to 2 keep their places and bit 3 moves to bit 4, so q = 0x0B gives 0x13.
    r.flags = bits(q, 7) | (q & 8 ? 0x10u : 0u);
    f.u32(cursor, r.byte_size);
    fid(r.index_type);
    fid(r.element_type);
    f.name(cursor, 0, r.name);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x79: {
    Structure_Type r;
    f.u8(cursor, q);
    r.flags = bits(q, 3); // bit 1: a union
    f.u32(cursor, r.byte_size);
    f.u16(cursor, r.member_count);
    fid(r.member_type_list);
    fid(r.member_name_list);
    f.name(cursor, 0, r.name);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x7A: {
    Pointer_Type r;
    f.u8(cursor, q);
    r.flags = bits(q, 3);
    fid(r.target_type);
    f.name(cursor, 0, r.name);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x7B: {
    Enumeration_Type r;
    f.skip(cursor, 1);
    fid(r.element_type);
    fid(r.enumerator_list);
    f.number(cursor, number);
    r.low = number_of(number);
    f.number(cursor, number);
    r.high = number_of(number);
    f.name(cursor, 0, r.name);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x7C: {
    Formed_Type r;
    f.skip(cursor, 1);
    form_byte(r.form);
    plain(r.target_type);
    f.name(cursor, 5, r.name);
    return accepted() ? holder_of(r) : nullptr;
  }
  case 0x7F:
    return build_list(cursor);
  default:
    return nullptr;
  }
}

// Reads elements until the cursor reaches its end, as the record holds no count. The elements live
// in the pool and the holder keeps only the head, so a refused list leaves its elements in the
// pool.
std::unique_ptr<Type_Record_Holder> HLL_Reader::build_list(HLL_Cursor &cursor) {
  HLL_Fields &f = fields_;
  uint8_t q = 0;
  f.u8(cursor, q);
  if (q == 0 || q > 4)
    return nullptr;
  List_Type r;
  // The stored form is a renumbering of q: 1, 2, 3 and 4 become 3, 1, 2 and 4. Forms 2 and 3 of q
  // share the name and value layout below.
  r.form = q == 1 ? 3 : q == 2 ? 1 : q == 3 ? 2 : 4;
  // Points at the slot that takes the next element: first the head, then the next field of the
  // element just added. This keeps record order without a special case for the first one.
  void **link = &r.first;
  while (cursor.position < cursor.end) {
    uint32_t index = 0;
    if (q == 1) {
      auto *e = static_cast<Type_List_Element *>(pool_.block(sizeof(Type_List_Element)));
      f.type_index(cursor, HLL_Index_Form::fid, index);
      e->type = type_ref(index);
      *link = e;
      link = reinterpret_cast<void **>(&e->next);
    } else if (q == 4) {
      auto *e = static_cast<Flagged_Type_Element *>(pool_.block(sizeof(Flagged_Type_Element)));
      uint8_t flags = 0;
      f.u8(cursor, flags);
      e->flags = flags & 3u;
      if (f.type_index(cursor, HLL_Index_Form::fid, index) != 0)
        cursor.position = cursor.end + 1;
      e->type = type_ref(index);
      *link = e;
      link = reinterpret_cast<void **>(&e->next);
    } else {
      auto *e = static_cast<Value_List_Element *>(pool_.block(sizeof(Value_List_Element)));
      f.name(cursor, 0, e->name);
      HLL_Number number;
      // Moving past the end stops the loop and also fails the final test, so one bad value refuses
      // the whole list.
      if (f.number(cursor, number) != 0)
        cursor.position = cursor.end + 1;
      e->value = number_of(number);
      *link = e;
      link = reinterpret_cast<void **>(&e->next);
    }
  }
  return cursor.position == cursor.end ? holder_of(r) : nullptr;
}

// Parses one record and stores it in own_types_, which owns it from then on. Indexes below 512
// have no record in this stream and give null.
Type_Record_Holder *HLL_Reader::read_type(uint32_t index) {
  if (types_ == nullptr || index < 512 || own_types_ == nullptr)
    return nullptr;
  Bytes_View view = bytes_of(types_);
  uint32_t offset = 0;
  if (view.bytes == nullptr || !find_type_record(view, index, offset))
    return nullptr;
  uint32_t body = offset, length = 0;
  // An empty body is refused because its first byte is read as the record code below.
  if (fields_.type_header(view.bytes, view.length, body, length) != 0 || length == 0 ||
      uint64_t{body} + length > view.length)
    return nullptr;
  HLL_Cursor cursor{view.bytes, body + 1, body + length};
  std::unique_ptr<Type_Record_Holder> holder = build_type(view.bytes[body], cursor);
  if (holder == nullptr)
    return nullptr;
  Type_Record_Holder *entry = holder.get();
  // The holder is stored before the fix-ups, since they follow references to other records, which
  // may lead back to this index. The raw pointer was taken earlier because the move empties
  // holder.
  if (!own_types_->set(std::move(holder), index))
    return nullptr;
  void *record = entry->record();
  if (kind_of(record) == type_base_class)
    fix_base_class(*static_cast<Base_Class_Type *>(record));
  else if (kind_of(record) == type_nested_type)
    qualify(*static_cast<Nested_Type *>(record));
  return entry;
}
