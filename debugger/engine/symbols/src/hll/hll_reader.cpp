/*
 * Decodes the symbol and public-name records of one compilation unit into entry lists, a language
 * number and flat-address lookups. A walk steps from record to record with symbol_length, which
 * moves the position past the length prefix onto the code byte and gives the length counted from
 * there. A procedure record is completed by the records right after it, so the walks peek ahead
 * for a signature or a further piece. Results are built on first use, marked in flags_ and kept by
 * the reader, so callers get pointers they do not own. Texts made here go into pool_ and last as
 * long as the reader.
 */
#include "hll_reader.hpp"
#include "dbgtwin/twin_records.hpp"

#include "images/executable_image.hpp"
#include "images/file_region.hpp"
#include "images/image_file.hpp"
#include "readers/debug_info.hpp"
#include "readers/symbol_node.hpp"

#include <cstring>

namespace {

// A record may leave its name pointer null; that becomes an empty string, so entries can be filled
// without a test.
IString text_of(const char *text) { return text == nullptr ? IString() : IString(text); }

// The HLL levels this reader knows.
constexpr uint16_t highest_level = 6;

} // namespace

std::unique_ptr<Debug_Reader> make_hll_reader(const Reader_Arguments &arguments) {
  return std::make_unique<HLL_Reader>(arguments);
}

// A level above 6 leaves all four regions null, so the null tests further on make the queries find
// nothing. Members are initialised in the order the class declares them: refused_ must precede the
// regions, and level_ and pool_ must precede fields_, which is built from them.
HLL_Reader::HLL_Reader(const Reader_Arguments &arguments)
    : Debug_Reader(arguments.handlers), file_(arguments.file), unit_(arguments.unit),
      level_(arguments.version), refused_(arguments.version > highest_level),
      symbols_(refused_ ? nullptr : arguments.symbols),
      types_(refused_ ? nullptr : arguments.types), lines_(refused_ ? nullptr : arguments.lines),
      publics_region_(refused_ ? nullptr : arguments.publics), fields_(level_, pool_),
      companion_(arguments.companion) {
  if (companion_ == nullptr)
    own_types_ = std::make_unique<Reader_Type_Table>(this);
}

HLL_Reader::~HLL_Reader() {
  Reader_Symbol_Node::free_tree(top_);
  // The table's entries are freed before the pool their texts live in.
  own_types_.reset();
}

HLL_Reader::Bytes_View HLL_Reader::bytes_of(File_Region *region) { return region_bytes(region); }

void HLL_Reader::give_back(File_Region *region) { release_region(region); }

// Callers pass local strings and keep the result, so the bytes have to be copied into the pool.
const char *HLL_Reader::pool_text(const IString &text) {
  const std::string &bytes = text.str();
  return pool_.copy(reinterpret_cast<const uint8_t *>(bytes.data()),
                    static_cast<uint32_t>(bytes.size()));
}

// Both forms start as the name itself, and the handler's answer replaces a form only when it is
// not empty. A null name therefore gives two nulls, and a unit without a handler gives the name
// twice.
void HLL_Reader::display_forms(const char *name, const char *&first, const char *&second) {
  first = second = name;
  if (name == nullptr)
    return;
  Language_Handler *handler = language_handler();
  if (handler == nullptr)
    return;
  IString one, two;
  handler->query_name(0, IString(name), one, two);
  if (!one.isEmpty())
    first = pool_text(one);
  if (!two.isEmpty())
    second = pool_text(two);
}

// POSITION is a copy, so the caller's walk does not move. A record shorter than two bytes has a
// code at most and cannot carry a name. The sum is made in 64 bits so that a huge length cannot
// wrap round and pass the bounds test.
const char *HLL_Reader::signature_at(const Bytes_View &view, uint32_t position) {
  uint32_t length = 0;
  if (fields_.symbol_length(view.bytes, view.length, position, length) != 0 || length < 2 ||
      uint64_t{position} + length > view.length ||
      view.bytes[position] != dbgtwin::records::function_signature)
    return nullptr;
  HLL_Cursor cursor{view.bytes, position + 1, position + length};
  const char *name = nullptr;
  fields_.name(cursor, 1, name);
  return cursor.position == cursor.end ? name : nullptr;
}

// Looks at two records at most: the piece record itself, or a signature and then the piece record.
// Any other code in either place means the procedure is a function of its own.
std::optional<uint32_t> HLL_Reader::piece_of_at(const Bytes_View &view, uint32_t position) {
  uint32_t length = 0;
  for (int record = 0; record < 2; ++record) {
    if (fields_.symbol_length(view.bytes, view.length, position, length) != 0 || length < 2 ||
        uint64_t{position} + length > view.length)
      return std::nullopt;
    if (view.bytes[position] == dbgtwin::records::procedure_piece) {
      HLL_Cursor cursor{view.bytes, position + 1, position + length};
      uint32_t first = 0;
      fields_.u32(cursor, first);
      if (cursor.position != cursor.end)
        return std::nullopt;
      return first;
    }
    // The signature of the procedure comes before it.
    if (view.bytes[position] != dbgtwin::records::function_signature)
      return std::nullopt;
    // Position stood on the code byte, so adding the length reaches the start of the next record.
    position += length;
  }
  return std::nullopt;
}

const Section_List &HLL_Reader::image_sections() {
  static const Section_List none;
  Executable_Image *image = unit_ == nullptr ? nullptr : unit_->image();
  return image == nullptr ? none : image->sections();
}

// ADDRESS must stay a by-value parameter: read_address passes the same variable as address and as
// offset, and the outputs are cleared before the search. With section 2 at 0x1000 and size 0x200,
// address 0x11FF gives {2, 0x1FF}, while 0x1200 lies outside it.
void HLL_Reader::map_flat(uint32_t address, uint32_t &section, uint32_t &offset) {
  section = offset = 0;
  const Section_List &sections = image_sections();
  for (uint32_t i = 0; i < sections.count(); ++i) {
    const Image_Section *s = sections.at(i);
    if (address >= s->address && uint64_t{address} < uint64_t{s->address} + s->size) {
      section = s->number;
      offset = address - s->address;
      return;
    }
  }
}

// The section that a walk from the start of the unit assumes until a 0x11 record names another; 0
// when the unit gives none.
uint32_t HLL_Reader::first_range_section() {
  if (unit_ == nullptr)
    return 0;
  CUL_Pointer_List<Segment_Range> &ranges = unit_->segment_ranges();
  if (ranges.count() == 0 || ranges.at(0)->section == nullptr)
    return 0;
  return ranges.at(0)->section->number;
}

CUL_Pointer_List<Segment_Range> &HLL_Reader::address_ranges() {
  static CUL_Pointer_List<Segment_Range> none;
  return unit_ == nullptr ? none : unit_->segment_ranges();
}

uint8_t HLL_Reader::language() {
  if (has(language_known))
    return language_;
  // Set before anything is read, so a unit whose head cannot be read is not tried again and keeps
  // language 0.
  flags_ |= language_known;
  if (symbols_ == nullptr)
    return language_;
  // Only the first 30 bytes are fetched, not the whole subsection. The 0x40 record must come first
  // and fit in them entirely, or the language stays 0.
  uint8_t head[30] = {};
  uint32_t count = symbols_->read(0, sizeof head, head);
  if (count <= 2)
    return language_;
  uint32_t position = 0, length = 0;
  if (fields_.symbol_length(head, count, position, length) != 0 || length < 2 ||
      uint64_t{position} + length > count || head[position] != 0x40)
    return language_;
  // The twin's mark that the names are the program's, among the records after it.
  for (uint32_t next = position + length, at = next, size = 0;
       next < count && fields_.symbol_length(head, count, at, size) == 0 && size >= 1 &&
       uint64_t{at} + size <= count;
       next = at + size, at = next) {
    if (head[at] == dbgtwin::records::program_names)
      programs_names_ = true;
    // The scan passes over 0xFF records and ends at the first record of another kind.
    if (head[at] != 0xFF && head[at] != dbgtwin::records::program_names)
      break;
  }
  // Maps the record's language byte to the number used outside the reader: 4 becomes 9, for
  // example. A byte without a case, such as 3, gives 0, the same as an unread language.
  switch (head[position + 1]) {
  case 1:
    language_ = 2;
    break;
  case 2:
    language_ = 3;
    break;
  case 4:
    language_ = 9;
    break;
  case 5:
    language_ = 5;
    break;
  case 6:
    language_ = 6;
    break;
  case 7:
    language_ = 10;
    break;
  case 8:
    language_ = 12;
    break;
  default:
    language_ = 0;
  }
  return language_;
}

bool HLL_Reader::names_are_programs() {
  // Called for its side effect: it fills programs_names_ on its first run.
  language();
  return programs_names_;
}

// Appends to OUT without clearing it. The table is decoded once, so the section list of the first
// call is the one the entries point into.
uint32_t HLL_Reader::publics(CUL_Pointer_List<Entry_Record> &out, const Section_List &sections) {
  if (publics_region_ == nullptr)
    return 0;
  if (!has(publics_read)) {
    flags_ |= publics_read;
    Bytes_View view = bytes_of(publics_region_);
    uint32_t position = 0;
    while (position < view.length) {
      HLL_Cursor cursor{view.bytes, position, view.length};
      uint32_t offset = 0;
      uint16_t segment = 0;
      const char *name = nullptr;
      fields_.u32(cursor, offset);
      fields_.u16(cursor, segment);
      fields_.skip(cursor, 2);
      fields_.name(cursor, 1, name);
      // A record running past the end, or one that consumed nothing, ends the walk; the second
      // test keeps the loop from standing still.
      if (cursor.overrun() || cursor.position == position)
        break;
      // Moved on before the segment test, so that a skipped record is still stepped over. Segments
      // count from 1, so 0 and numbers above the section count name nothing.
      position = cursor.position;
      if (segment == 0 || segment > sections.count())
        continue;
      const char *plain = name == nullptr ? "" : name;
      // Drops one leading mark and everything from the first '@': "_open@8" becomes "open". A name
      // without '@' is kept to its end.
      if (*plain == '_' || *plain == '?')
        ++plain;
      std::string cut(plain);
      cut = cut.substr(0, cut.find('@'));
      const char *stored = pool_text(IString(cut));
      auto entry = std::make_unique<Entry_Record>();
      const char *first, *second;
      display_forms(stored, first, second);
      entry->stored_name = text_of(stored);
      entry->display_name = text_of(first);
      entry->name = text_of(second);
      entry->offset = offset;
      entry->section = sections.at(segment - 1u);
      // The list holds a plain pointer and public_store_ owns the entry. The entry is on the heap,
      // so its address holds when the vector grows.
      publics_.append(entry.get());
      public_store_.push_back(std::move(entry));
    }
  }
  for (uint32_t i = 0; i < publics_.count(); ++i)
    out.append(publics_.at(i));
  return 0;
}

// The cursor must stand just after the code byte. The offset comes out raw; turning a flat address
// into section and offset is left to the caller.
bool HLL_Reader::read_procedure(uint8_t code, HLL_Cursor &cursor, HLL_Procedure_Fields &out) {
  out = HLL_Procedure_Fields{};
  HLL_Fields &f = fields_;
  f.u32(cursor, out.offset);
  switch (code) {
  case 0x01:
  case 0x0F:
  case 0x1D:
    f.type_index(cursor, HLL_Index_Form::symbol, out.type);
    f.u32(cursor, out.length);
    f.u16(cursor, out.prologue_length);
    f.u32(cursor, out.body_length);
    f.u8(cursor, out.proc_flags);
    f.skip(cursor, level_ == 5 ? 3 : 1);
    f.u8(cursor, out.proc_byte);
    f.name(cursor, code == 0x1D ? 6 : 1, out.name);
    break;
  case 0x1A:
    f.type_index(cursor, HLL_Index_Form::symbol, out.type);
    f.u32(cursor, out.length);
    f.u16(cursor, out.prologue_length);
    f.u32(cursor, out.body_length);
    f.type_index(cursor, HLL_Index_Form::symbol, out.class_type);
    f.u8(cursor, out.proc_flags);
    f.name(cursor, 6, out.name);
    break;
  case 0x35: {
    f.u32(cursor, out.type);
    f.u32(cursor, out.length);
    f.u16(cursor, out.prologue_length);
    // This form stores the body length in 16 bits, so it is read into a variable of that width and
    // then widened. The next value goes the other way: 32 bits are read and the low 16 kept.
    uint16_t body = 0;
    f.u16(cursor, body);
    out.body_length = body;
    uint32_t extra = 0;
    f.u32(cursor, extra);
    out.extra = static_cast<uint16_t>(extra);
    f.u8(cursor, out.proc_byte);
    f.name(cursor, 6, out.name);
    break;
  }
  default:
    return false;
  }
  return cursor.position == cursor.end;
}

CUL_Pointer_List<Entry_Record> &HLL_Reader::entries(const Section_List &sections) {
  if (!has(entries_built)) {
    flags_ |= entries_built;
    walk_entries(sections);
  }
  return entries_;
}

bool HLL_Reader::flat_before(const Bytes_View &view, uint32_t position) {
  if (!first_flat_known_) {
    first_flat_known_ = true;
    // UINT32_MAX stands for "no 0xFF record", since no position is greater than it.
    first_flat_ = UINT32_MAX;
    for (uint32_t at = 0, length = 0; at < view.length; at += length) {
      uint32_t record = at;
      if (fields_.symbol_length(view.bytes, view.length, at, length) != 0 || length == 0 ||
          uint64_t{at} + length > view.length)
        break;
      if (view.bytes[at] == 0xFF) {
        first_flat_ = record;
        break;
      }
    }
  }
  // Strictly before: a walk starting on the 0xFF record itself meets it on its own. With the
  // record at 0x40, position 0x40 gives false and 0x50 gives true.
  return first_flat_ < position;
}

void HLL_Reader::walk_entries(const Section_List &sections) {
  Bytes_View view = bytes_of(symbols_);
  if (view.bytes == nullptr)
    return;
  flat_ = false;
  auto procedure_code = [](uint8_t code) {
    return code == 0x01 || code == 0x0F || code == 0x1A || code == 0x1D || code == 0x35;
  };
  uint32_t count = 0;
  // A first pass only counts, so the store can be reserved once. It stops on the same broken
  // records as the second pass.
  for (uint32_t position = 0, length = 0; position < view.length; position += length) {
    if (fields_.symbol_length(view.bytes, view.length, position, length) != 0 || length == 0 ||
        uint64_t{position} + length > view.length)
      break;
    count += procedure_code(view.bytes[position]) ? 1 : 0;
  }
  entry_store_.reserve(count);
  const Image_Section *section = section_by_number(sections, first_range_section());
  for (uint32_t position = 0, length = 0; position < view.length; position += length) {
    if (fields_.symbol_length(view.bytes, view.length, position, length) != 0 || length == 0 ||
        uint64_t{position} + length > view.length)
      break;
    uint8_t code = view.bytes[position];
    if (code == 0x11) {
      HLL_Cursor cursor{view.bytes, position + 1, position + length};
      uint16_t segment = 0;
      fields_.u16(cursor, segment);
      section = section_by_number(sections, segment);
      continue;
    }
    if (code == 0xFF) {
      flat_ = true;
      continue;
    }
    if (!procedure_code(code))
      continue;
    HLL_Cursor cursor{view.bytes, position + 1, position + length};
    HLL_Procedure_Fields fields;
    // A record that does not parse costs only itself, because the loop still advances by its
    // length.
    if (!read_procedure(code, cursor, fields))
      continue;
    const Image_Section *where = section;
    uint32_t offset = fields.offset;
    if (flat_) {
      uint32_t number;
      // After an 0xFF record the offset is a flat address, so the image's sections decide the
      // section and the one from 0x11 records is ignored.
      map_flat(fields.offset, number, offset);
      where = section_by_number(sections, number);
    }
    if (where == nullptr)
      continue;
    // A further piece of a function written before: its code, no function of its own.
    if (std::optional<uint32_t> entered = piece_of_at(view, position + length)) {
      // The entered address gets the same translation as the entry offsets, or the comparison
      // below would mix flat and section-relative values.
      uint32_t number = where->number, at = *entered;
      if (flat_)
        map_flat(*entered, number, at);
      // Searched from the newest entry back. A piece whose function is not found is dropped, not
      // listed as a function.
      for (uint32_t i = entries_.count(); i-- > 0;) {
        Entry_Record *function = entries_.at(i);
        if (function->section != nullptr && function->section->number == number &&
            function->offset == at) {
          function->pieces.emplace_back(offset, fields.length);
          break;
        }
      }
      continue;
    }
    const char *first, *second;
    display_forms(fields.name, first, second);
    // A signature record overrides the handler's display form; the second form is kept.
    if (const char *signature = signature_at(view, position + length))
      first = signature;
    auto entry = std::make_unique<Entry_Record>();
    entry->stored_name = text_of(fields.name);
    entry->display_name = text_of(first);
    entry->name = text_of(second);
    entry->offset = offset;
    entry->section = where;
    entry->length = fields.length;
    entries_.append(entry.get());
    entry_store_.push_back(std::move(entry));
  }
  // Reached from the early breaks too; VIEW must not be used after it.
  give_back(symbols_);
}
