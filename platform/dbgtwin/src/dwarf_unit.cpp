#include "dwarf_unit.hpp"

#include "dbgtwin/twin_records.hpp"
#include "dwarf_call_sites.hpp"
#include "dwarf_locations.hpp"
#include "dwarf_places.hpp"
#include "line_rows.hpp"

#include <dwarf.h>
#include <gelf.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace dbgtwin {

namespace {

// Pieces of code, each [start, end).
using Code_Pieces = std::vector<std::pair<Dwarf_Addr, Dwarf_Addr>>;

enum Symbol_Code : uint8_t {
  block_code = 0x00,
  procedure_code = 0x01,
  end_code = 0x02,
  frame_code = 0x04,
  stack_code = records::stack_variable,
  static_code = 0x05,
  label_code = 0x0B,
  register_code = 0x0D,
  constant_code = 0x0E,
  udt_code = 0x16,
  method_code = 0x1A,
  based_code = 0x21,
  inlined_code = records::inlined_call,
  placed_code = records::placed_variable,
  call_site_code = records::call_site,
  signature_code = records::function_signature,
  namespace_code = records::namespace_scope,
  program_names_code = records::program_names,
  piece_code = records::procedure_piece,
  inlined_entry_code = records::inlined_entry,
};

// The frame variable holding the pointer an indirect frame base is; a
// leading '.' keeps it out of the lists of locals (twin_records.hpp, program_names).
constexpr const char *frame_base_name = ".frame_base";
// Before a variable's name, the frame variable holding the address of an object a function
// returns through its caller's slot.
constexpr const char *slot_prefix = ".slot_";
// The producer of the back end's unit entries.
constexpr std::string_view backend_producer = "ORX Intel BE";
constexpr uint32_t void_pointer = primitive_void | primitive_near_pointer;

// The register numbers of the symbol records: EAX to EDI, in DWARF's i386
// order, follow the 8- and 16-bit registers.
constexpr uint8_t first_32_bit_register = 16;
// A register number that names no register: the record of a local without a
// location.
constexpr uint8_t no_register = 0xFF;

// The compile information's language byte: 1 for C, 2 for C++, 4 for PL/I,
// 6 for COBOL.
uint8_t language_byte(Dwarf_Die *cu) {
  switch (dwarf_srclang(cu)) {
  case DW_LANG_C89:
  case DW_LANG_C:
  case DW_LANG_C99:
  case DW_LANG_C11:
  case 0x2c: // C17
    return 1;
  case DW_LANG_C_plus_plus:
  case DW_LANG_C_plus_plus_03:
  case DW_LANG_C_plus_plus_11:
  case DW_LANG_C_plus_plus_14:
    return 2;
  case DW_LANG_PLI:
    return 4;
  case DW_LANG_Cobol74:
  case DW_LANG_Cobol85:
    return 6;
  default:
    return 0;
  }
}

std::string absolute(const char *name, const char *folder) {
  std::string text = name == nullptr ? "" : name;
  if (text.empty() || text.front() == '/' || folder == nullptr || *folder == '\0')
    return text;
  std::string out = folder;
  if (out.back() != '/')
    out += '/';
  return out + text;
}

const char *name_of(Dwarf_Die *die) { return die_name(die); }

// The folder the unit was compiled in, or null.
const char *unit_folder(Dwarf_Die *cu) {
  Dwarf_Attribute attribute;
  return entry_attr(cu, DW_AT_comp_dir, &attribute) != nullptr ? dwarf_formstring(&attribute)
                                                               : nullptr;
}

bool has_children(Dwarf_Die *die, Dwarf_Die *child) { return entry_child(die, child) == 0; }

bool next_sibling(Dwarf_Die *die) { return entry_sibling(die, die) == 0; }

bool fits_32(Dwarf_Addr address) { return address <= UINT32_MAX; }

// The pieces of an entry's code: its low and high pc, or its ranges in the
// order listed (a function's first is where it is entered).
Code_Pieces code_pieces(Dwarf_Die *die) {
  Code_Pieces pieces;
  Dwarf_Addr low = 0, high = 0;
  if (entry_lowpc(die, &low) == 0 && entry_highpc(die, &high) == 0) {
    if (high > low && fits_32(high - 1))
      pieces.emplace_back(low, high);
  } else {
    Dwarf_Addr base = 0, start = 0, end = 0;
    for (ptrdiff_t offset = 0; (offset = dwarf_ranges(die, offset, &base, &start, &end)) > 0;)
      if (end > start && fits_32(end - 1))
        pieces.emplace_back(start, end);
  }
  return pieces;
}

class Unit_Walker {
public:
  Unit_Walker(Hll_Unit &unit, Type_Translator &types, Storage_Reader &storage, Dropped &dropped,
              const Scope_Names &names, const Function_Claims *claims = nullptr)
      : unit_(unit), types_(types), storage_(storage), dropped_(dropped), names_(names),
        claims_(claims) {}

  // The unit's functions that another unit claims are foreign to this one, which leaves out
  // their code's ranges, line rows and records.
  void claim_functions();
  void set_unit(Dwarf_Die *cu) { cu_ = *cu; }
  void read_lines(Dwarf_Die *cu);
  void read_ranges(Dwarf_Die *cu);
  // Whether the unit's variables have location lists (optimised code) and a
  // compiler that says where they are at every instruction wrote it.
  void read_optimisation(Dwarf_Die *cu);
  void walk(Dwarf_Die *die, const Frame_Base *frame);
  // Names the classes the unit's types hold that no record of the unit names yet (those it
  // only declares, whose definitions another unit gives, and the bases and members of those).
  void name_classes();
  bool holds_statics() const { return statics_ != 0; }
  // The table of every line row, when the unit has rows that begin no statement.
  Bytes line_rows() { return rows_.finish(); }
  void set_functions(const Function_Addresses *functions) { functions_ = functions; }
  // The rows of the program's table of calls for the unit's calls.
  Bytes call_targets() { return std::move(call_targets_); }
  uint32_t first_static() const { return first_static_; }

private:
  void procedure(Dwarf_Die *die);
  // One piece of a procedure's code, LOW to HIGH: FIRST is 0 for its first
  // piece, where it is entered, else that piece's start.
  void procedure_piece(Dwarf_Die *die, Dwarf_Addr low, Dwarf_Addr high, Dwarf_Addr first,
                       bool several);
  // The class whose member function DIE defines, and its declaration there; false for
  // other functions.
  bool member_of(Dwarf_Die *die, Dwarf_Die *class_die, Dwarf_Die *declaration) const;
  void block(Dwarf_Die *die, const Frame_Base *frame);
  void inlined(Dwarf_Die *die, const Frame_Base *frame);
  uint16_t call_file(Dwarf_Die *die);
  Code_Pieces pieces_here(Dwarf_Die *die);
  void variable(Dwarf_Die *die, const Frame_Base *frame);
  // The variables of the function a copy or instance stands for that none of its own stands
  // for, listed with it as a debugger lists them.
  void inherit(Dwarf_Die *die, const Frame_Base *frame);
  void call(Dwarf_Die *die);
  void named_type(Dwarf_Die *die);
  void named_namespace(Dwarf_Die *die);
  void enumerators(Dwarf_Die *die);
  // The types a class declares, and the enumerators of its enumerations, and so on into its
  // nested classes, named with their classes: found as Class::Type and Class::ENUMERATOR in
  // whatever unit holds them (a unit holds of a class's nested types those it uses).
  void nested_names(Dwarf_Die *die, int depth);
  void label(Dwarf_Die *die);
  // The class of the object a lambda's function DIE took from the member function it is in
  // (its variable "this"); false when it took none.
  bool captured_this(Dwarf_Die *die, Dwarf_Die *class_die) const;
  // The name of a function, or of a variable or type outside functions, in name_.
  const std::string &unit_name(Dwarf_Die *die);
  uint32_t prologue(Dwarf_Addr low, Dwarf_Addr high) const;
  // The body of the symbol record being made, kept for the next: it is filled
  // and handed to the unit before another is begun.
  Bytes &fresh_body() {
    body_.clear();
    return body_;
  }

  Hll_Unit &unit_;
  Bytes body_;
  Dwarf_Die cu_{};
  Type_Translator &types_;
  Storage_Reader &storage_;
  Dropped &dropped_;
  const Scope_Names &names_;
  const Function_Claims *claims_;                          // null where the unit stands alone
  std::vector<std::pair<Dwarf_Addr, Dwarf_Addr>> foreign_; // sorted code ranges
  bool foreign(Dwarf_Addr address) const;
  // The addresses from LOW up to HIGH for which foreign answered ANSWER last.
  struct Span {
    Dwarf_Addr low = 0, high = 0;
    bool answer = false;
  };
  mutable Span foreign_span_;
  std::vector<Dwarf_Addr> statements_; // sorted
  Line_Rows rows_;
  std::string name_;
  std::unordered_set<std::string> namespaces_; // written
  std::unordered_set<uint32_t> named_types_;   // the types UDT records name
  uint32_t statics_ = 0;
  uint32_t first_static_ = 0;
  uint32_t frame_base_record_ = 0; // of the procedure being walked, when its base is indirect
  Bytes frame_base_operations_;    // the procedure's DW_AT_frame_base, for its placed variables
  uint32_t procedure_start_ = 0;   // of the procedure being walked
  const Function_Addresses *functions_ = nullptr;
  Bytes call_targets_;
  // Whether an entry breakpoint stops at a function's first instruction, as
  // a debugger has it in units whose variables have location lists.
  bool entry_at_start_ = false;
  // The piece of an inlined call in several pieces being walked: the blocks
  // and calls inside belong to the piece their code starts in.
  Dwarf_Addr piece_start_ = 0, piece_end_ = 0;
  // Functions a class defines in its body with their code there (a lambda's
  // operator()), met inside a procedure: written as procedures of their own
  // once the procedure is written, each beside the others.
  std::vector<Dwarf_Die> deferred_;

public:
  // Writes the functions met in classes' bodies so far.
  void write_deferred();
};

void Unit_Walker::claim_functions() {
  foreign_ = claims_->foreign(dwarf_dieoffset(&cu_));
  foreign_span_ = Span{};
}

bool Unit_Walker::foreign(Dwarf_Addr address) const {
  if (foreign_.empty())
    return false;
  // The line rows ask by address: most within the addresses the answer before holds for.
  if (address >= foreign_span_.low && address < foreign_span_.high)
    return foreign_span_.answer;
  auto after = std::upper_bound(foreign_.begin(), foreign_.end(),
                                std::pair<Dwarf_Addr, Dwarf_Addr>{address, ~Dwarf_Addr{0}});
  // The answer is the same up to the next function's start, and on the same side of the end
  // of the one before.
  const Dwarf_Addr next = after == foreign_.end() ? ~Dwarf_Addr{0} : after->first;
  if (after == foreign_.begin()) {
    foreign_span_ = Span{0, next, false};
    return false;
  }
  const auto &[start, end] = *(after - 1);
  foreign_span_ = address < end ? Span{start, std::min(end, next), true}
                                : Span{std::max(start, end), next, false};
  return foreign_span_.answer;
}

void Unit_Walker::read_lines(Dwarf_Die *cu) {
  cu_ = *cu;
  Dwarf_Lines *lines = nullptr;
  size_t count = 0;
  if (dwarf_getsrclines(cu, &lines, &count) != 0)
    return;
  const char *folder = unit_folder(cu);
  std::unordered_map<const char *, uint16_t> numbers;
  const char *last_source = nullptr;
  uint16_t last_file = 0;
  for (size_t i = 0; i < count; ++i) {
    Dwarf_Line *line = dwarf_onesrcline(lines, i);
    Dwarf_Addr address = 0;
    bool end = false, statement = false;
    int number = 0;
    if (line == nullptr || dwarf_lineaddr(line, &address) != 0)
      continue;
    if (dwarf_lineendsequence(line, &end) == 0 && end) {
      unit_.end_sequence();
      if (fits_32(address))
        rows_.end_sequence(static_cast<uint32_t>(address));
      continue;
    }
    if (dwarf_linebeginstatement(line, &statement) != 0 || dwarf_lineno(line, &number) != 0 ||
        number <= 0 || !fits_32(address) || foreign(address))
      continue;
    // libdw joins the name to its include folder, which may itself be relative to the unit's
    // folder (gcc's "test" for test/minigzip.c).
    const char *source = dwarf_linesrc(line, nullptr, nullptr);
    if (source == nullptr)
      continue;
    // The library names a file of the table by one string: rows of the same file come
    // together.
    if (source != last_source) {
      auto [known, added] = numbers.emplace(source, 0);
      if (added)
        known->second = unit_.file_number(absolute(source, folder));
      last_source = source;
      last_file = known->second;
    }
    unsigned int discriminator = 0;
    if (dwarf_linediscriminator(line, &discriminator) != 0)
      discriminator = 0;
    rows_.add(static_cast<uint32_t>(address), static_cast<uint32_t>(number), last_file, statement,
              discriminator);
    if (!statement)
      continue;
    unit_.add_line(static_cast<uint32_t>(address), static_cast<uint32_t>(number), last_file);
    statements_.push_back(address);
  }
  std::sort(statements_.begin(), statements_.end());
}

void Unit_Walker::read_ranges(Dwarf_Die *cu) {
  // The furthest end of the foreign functions up to each: those before the first reaching
  // past a range's start lie wholly before it (they are by start, and may overlap).
  std::vector<Dwarf_Addr> reach(foreign_.size());
  for (size_t i = 0; i < foreign_.size(); ++i)
    reach[i] = std::max(i == 0 ? 0 : reach[i - 1], foreign_[i].second);
  Dwarf_Addr base = 0, start = 0, end = 0;
  ptrdiff_t offset = 0;
  while ((offset = dwarf_ranges(cu, offset, &base, &start, &end)) > 0) {
    if (end <= start || !fits_32(end - 1))
      continue;
    // Without the foreign functions' code.
    const size_t first =
        static_cast<size_t>(std::upper_bound(reach.begin(), reach.end(), start) - reach.begin());
    for (size_t i = first; i < foreign_.size() && foreign_[i].first < end; ++i) {
      const auto &[low, high] = foreign_[i];
      if (high <= start)
        continue;
      if (low > start)
        unit_.add_range(static_cast<uint32_t>(start), static_cast<uint32_t>(low - start));
      start = std::max(start, high);
    }
    if (end > start)
      unit_.add_range(static_cast<uint32_t>(start), static_cast<uint32_t>(end - start));
  }
}

namespace {

// Whether a DW_AT_location attribute is a location list.
bool is_location_list(Dwarf_Attribute *attribute) {
  switch (dwarf_whatform(attribute)) {
  case DW_FORM_sec_offset:
  case DW_FORM_loclistx:
  case DW_FORM_data4:
  case DW_FORM_data8:
    return true;
  default:
    return false;
  }
}

// Entries whose children hold no places: types (their members and static members are
// declarations, their functions defined outside them) and declared functions.
bool holds_no_places(Dwarf_Die *die, int tag) {
  switch (tag) {
  case DW_TAG_structure_type:
  case DW_TAG_class_type:
  case DW_TAG_union_type:
  case DW_TAG_enumeration_type:
  case DW_TAG_subroutine_type:
  case DW_TAG_array_type:
    return true;
  case DW_TAG_subprogram:
    return entry_has(die, DW_AT_declaration);
  default:
    return false;
  }
}

// Whether the file of CU's DWARF has a section of location lists at all: without one no
// unit has a list, and its entries need not be looked through.
bool file_has_location_lists(Dwarf_Die *cu) {
  const std::lock_guard<std::mutex> lock(library_lock()); // the ELF handle is every thread's
  Elf *elf = dwarf_getelf(dwarf_cu_getdwarf(cu->cu));
  size_t names = 0;
  if (elf == nullptr || elf_getshdrstrndx(elf, &names) != 0)
    return true;
  for (Elf_Scn *section = elf_nextscn(elf, nullptr); section != nullptr;
       section = elf_nextscn(elf, section)) {
    GElf_Shdr header;
    const char *name = gelf_getshdr(section, &header) == nullptr
                           ? nullptr
                           : elf_strptr(elf, names, header.sh_name);
    if (name == nullptr || std::strstr(name, "debug_loc") != nullptr)
      return true;
  }
  return false;
}

bool has_location_list(Dwarf_Die *die) {
  Dwarf_Die child;
  for (bool more = has_children(die, &child); more; more = next_sibling(&child)) {
    const int tag = dwarf_tag(&child);
    Dwarf_Attribute attribute;
    if ((tag == DW_TAG_variable || tag == DW_TAG_formal_parameter) &&
        entry_attr(&child, DW_AT_location, &attribute) != nullptr && is_location_list(&attribute))
      return true;
    if (!holds_no_places(&child, tag) && has_location_list(&child))
      return true;
  }
  return false;
}

// The unit's producer, empty where it names none.
std::string_view producer_of(Dwarf_Die *cu) {
  Dwarf_Attribute attribute;
  const char *producer = entry_attr(cu, DW_AT_producer, &attribute) == nullptr
                             ? nullptr
                             : dwarf_formstring(&attribute);
  return producer == nullptr ? std::string_view() : std::string_view(producer);
}

// Whether the producer is gcc 4.5 or later, whose location lists cover every
// instruction of their scope.
bool from_recent_gcc(Dwarf_Die *cu) {
  const std::string_view text = producer_of(cu);
  if (text.empty())
    return false;
  for (std::string_view prefix : {"GNU C", "GNU Fortran", "GNU Ada", "GNU Go", "GNU D"})
    if (text.rfind(prefix, 0) == 0) {
      // "GNU C17 12.2.0 -m32 ...": the version is the word after the language's.
      const size_t blank = text.find(' ', prefix.size());
      if (blank == std::string_view::npos)
        return false;
      unsigned major = 0, minor = 0;
      size_t at = blank + 1;
      for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        major = major * 10 + unsigned(text[at] - '0');
      if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
          minor = minor * 10 + unsigned(text[at] - '0');
      return major > 4 || (major == 4 && minor >= 5);
    }
  return false;
}

} // namespace

void Unit_Walker::read_optimisation(Dwarf_Die *cu) {
  entry_at_start_ = from_recent_gcc(cu) && file_has_location_lists(cu) && has_location_list(cu);
}

uint32_t Unit_Walker::prologue(Dwarf_Addr low, Dwarf_Addr high) const {
  if (entry_at_start_)
    return 0;
  // The code before the function's second statement row sets up its frame.
  auto next = std::upper_bound(statements_.begin(), statements_.end(), low);
  if (next == statements_.end() || *next >= high)
    return 0;
  return static_cast<uint32_t>(std::min<Dwarf_Addr>(*next - low, 0xFFFF));
}

const std::string &Unit_Walker::unit_name(Dwarf_Die *die) {
  if (names_.cplusplus()) {
    name_ = names_.qualified(die);
  } else {
    const char *name = name_of(die);
    name_ = name == nullptr ? "" : name;
  }
  return name_;
}

bool Unit_Walker::member_of(Dwarf_Die *die, Dwarf_Die *class_die, Dwarf_Die *declaration) const {
  if (!names_.cplusplus())
    return false;
  // An instance of an abstract function is the abstract one's member.
  Dwarf_Die at = *die;
  for (int hops = 0; hops < 4; ++hops) {
    Dwarf_Die next;
    if (referenced_die(&at, DW_AT_specification, declaration))
      return names_.enclosing_class(declaration, class_die);
    if (!referenced_die(&at, DW_AT_abstract_origin, &next))
      return false;
    at = next;
  }
  return false;
}

void Unit_Walker::walk(Dwarf_Die *die, const Frame_Base *frame) {
  Dwarf_Die child;
  for (bool more = has_children(die, &child); more; more = next_sibling(&child)) {
    switch (dwarf_tag(&child)) {
    case DW_TAG_subprogram:
      procedure(&child);
      break;
    case DW_TAG_variable:
    case DW_TAG_formal_parameter:
      variable(&child, frame);
      break;
    case DW_TAG_lexical_block:
      block(&child, frame);
      break;
    case DW_TAG_label:
      label(&child);
      break;
    case DW_TAG_call_site:
    case 0x4109: // DW_TAG_GNU_call_site
      call(&child);
      break;
    case DW_TAG_inlined_subroutine:
      inlined(&child, frame);
      break;
    case DW_TAG_enumeration_type:
      named_type(&child);
      enumerators(&child);
      break;
    case DW_TAG_typedef:
      named_type(&child);
      break;
    case DW_TAG_structure_type:
    case DW_TAG_union_type:
    case DW_TAG_class_type:
      named_type(&child);
      if (names_.cplusplus())
        nested_names(&child, 0);
      break;
    case DW_TAG_namespace:
      named_namespace(&child);
      walk(&child, frame);
      break;
    default:
      break;
    }
  }
}

void Unit_Walker::procedure(Dwarf_Die *die) {
  if (entry_has(die, DW_AT_declaration))
    return;
  // Its code: one piece, or several (the cold code a compiler moves apart
  // from the rest, which its symbol table names "main.cold"), the first
  // listed the one it is entered at.
  const Code_Pieces pieces = code_pieces(die);
  if (pieces.empty())
    return; // an abstract or declared-only function has no code here
  if (foreign(pieces.front().first))
    return; // another unit's
  for (size_t i = 0; i < pieces.size(); ++i)
    procedure_piece(die, pieces[i].first, pieces[i].second, i == 0 ? 0 : pieces.front().first,
                    pieces.size() > 1);
}

void Unit_Walker::procedure_piece(Dwarf_Die *die, Dwarf_Addr low, Dwarf_Addr high, Dwarf_Addr first,
                                  bool several) {
  uint32_t length = static_cast<uint32_t>(high - low);
  // A further piece is run into from the first, past its entry code.
  uint32_t entry_code = first == 0 ? prologue(low, high) : 0;
  Frame_Base frame = storage_.frame_base(die, low + entry_code);
  const Bytes outer_operations = std::move(frame_base_operations_);
  frame_base_operations_ = expression_at(die, DW_AT_frame_base, low).value_or(Bytes{});
  const uint32_t outer_start = procedure_start_;
  procedure_start_ = static_cast<uint32_t>(low);
  // A member function is a method of its class, whose record says whether it is static; a
  // lambda's operator() that took the object of a member function ("this") is a method of
  // that object's class, whose members it names as the function does.
  Dwarf_Die class_die, declaration;
  const bool member = member_of(die, &class_die, &declaration);
  const bool method = member || captured_this(die, &class_die);
  uint32_t class_type = 0;
  const uint32_t type = member   ? types_.member_function(&class_die, &declaration)
                        : method ? types_.member_function(&class_die, die)
                                 : types_.procedure_type(die);
  if (method)
    class_type = types_.index_of(&class_die);
  const std::string name = unit_name(die); // the walk below names the procedures inside
  Bytes &body = fresh_body();
  put32(body, static_cast<uint32_t>(low));
  put_var_be(body, type);
  put32(body, length);
  put16(body, static_cast<uint16_t>(entry_code));
  put32(body, length - entry_code);
  if (method) {
    put_var_be(body, class_type);
    put8(body, 0); // flags
  } else {
    put8(body, 0); // flags
    put8(body, 0);
    put8(body, 0);
  }
  put_name(body, name);
  unit_.add_symbol(method ? method_code : procedure_code, body);
  if (first == 0 && entry_has(die, DW_AT_external))
    unit_.add_public(static_cast<uint32_t>(low), name);
  if (names_.cplusplus()) {
    const std::string signature = function_signature(die, names_);
    if (!signature.empty() && signature != name) {
      Bytes &full = fresh_body();
      put_name(full, signature);
      unit_.add_symbol(signature_code, full);
    }
  }
  if (first != 0) {
    Bytes &piece = fresh_body();
    put32(piece, static_cast<uint32_t>(first));
    unit_.add_symbol(piece_code, piece);
  }
  // The parameters and locals sit in a block of the body after the entry
  // code, as the engine's readers and evaluators expect a procedure's
  // frame-relative items: a search from an inner block climbs to the body's
  // block and stops at the procedure.
  Bytes &block = fresh_body();
  put32(block, static_cast<uint32_t>(low) + entry_code);
  put32(block, length - entry_code);
  unit_.add_symbol(block_code, block);
  const uint32_t outer_base = frame_base_record_;
  if (frame.indirect) {
    Bytes &slot = fresh_body();
    put32(slot, static_cast<uint32_t>(frame.ebp_offset));
    put_var_be(slot, void_pointer);
    put_name(slot, frame_base_name);
    frame_base_record_ = unit_.add_symbol(frame_code, slot);
  }
  // The blocks inside, each cut to the piece being written.
  const Dwarf_Addr outer_piece_start = piece_start_, outer_piece_end = piece_end_;
  if (several) {
    piece_start_ = low;
    piece_end_ = high;
  }
  walk(die, &frame);
  inherit(die, &frame);
  piece_start_ = outer_piece_start;
  piece_end_ = outer_piece_end;
  frame_base_record_ = outer_base;
  frame_base_operations_ = outer_operations;
  procedure_start_ = outer_start;
  unit_.add_symbol(end_code, fresh_body());
  unit_.add_symbol(end_code, fresh_body());
  if (outer_start == 0)
    write_deferred();
}

void Unit_Walker::write_deferred() {
  // A lambda's function may hold lambdas of its own: they are written after it, by its own
  // procedure.
  while (!deferred_.empty()) {
    std::vector<Dwarf_Die> functions = std::move(deferred_);
    deferred_.clear();
    for (Dwarf_Die &function : functions)
      procedure(&function);
  }
}

bool Unit_Walker::captured_this(Dwarf_Die *die, Dwarf_Die *class_die) const {
  if (!names_.cplusplus())
    return false;
  Dwarf_Die child;
  for (bool more = has_children(die, &child); more; more = next_sibling(&child)) {
    const char *name = name_of(&child);
    if (dwarf_tag(&child) != DW_TAG_variable || name == nullptr || std::strcmp(name, "this") != 0)
      continue;
    // The pointer, through its qualifiers, to the class.
    Dwarf_Die type;
    if (!referenced_die(&child, DW_AT_type, &type))
      return false;
    for (int hops = 0; hops < 8; ++hops) {
      const int tag = dwarf_tag(&type);
      if (tag == DW_TAG_class_type || tag == DW_TAG_structure_type || tag == DW_TAG_union_type) {
        *class_die = type;
        return die_name(&type) != nullptr;
      }
      if (tag != DW_TAG_pointer_type && tag != DW_TAG_const_type && tag != DW_TAG_volatile_type)
        return false;
      if (!referenced_die(&type, DW_AT_type, &type))
        return false;
    }
    return false;
  }
  return false;
}

// The pieces of a scope's code (its low and high pc, or its ranges) that
// lie in the piece of the enclosing scope being written, cut to it: a block
// of several pieces inside another of several has in each of the other's
// pieces those of its own that lie there.
Code_Pieces Unit_Walker::pieces_here(Dwarf_Die *die) {
  const Code_Pieces pieces = code_pieces(die);
  if (piece_end_ == 0 || pieces.empty())
    return pieces;
  Code_Pieces here;
  for (const auto &[start, end] : pieces) {
    const Dwarf_Addr from = std::max(start, piece_start_), to = std::min(end, piece_end_);
    if (from < to)
      here.emplace_back(from, to);
  }
  // None there: the scope is written with the enclosing scope's other pieces (an empty
  // list would make it a scope without code of its own).
  if (here.empty())
    here.emplace_back(0, 0);
  return here;
}

// A lexical block: one record for each piece of its code, each with the
// block's variables, so that they are seen wherever the block's code is.
void Unit_Walker::block(Dwarf_Die *die, const Frame_Base *frame) {
  const Code_Pieces pieces = pieces_here(die);
  if (pieces.empty()) {
    // A block without code of its own: its contents belong to the enclosing scope.
    walk(die, frame);
    return;
  }
  const Dwarf_Addr outer_start = piece_start_, outer_end = piece_end_;
  for (const auto &[start, end] : pieces) {
    if (end == 0)
      continue;
    Bytes &body = fresh_body();
    put32(body, static_cast<uint32_t>(start));
    put32(body, static_cast<uint32_t>(end - start));
    unit_.add_symbol(block_code, body);
    if (pieces.size() > 1 || outer_end != 0) {
      piece_start_ = start;
      piece_end_ = end;
    }
    walk(die, frame);
    unit_.add_symbol(end_code, fresh_body());
  }
  piece_start_ = outer_start;
  piece_end_ = outer_end;
}

// The unit's number of the source file an inlined call is in; 0 when the DWARF does not say.
uint16_t Unit_Walker::call_file(Dwarf_Die *die) {
  Dwarf_Attribute attribute;
  Dwarf_Word index = 0;
  Dwarf_Files *files = nullptr;
  size_t count = 0;
  if (entry_attr(die, DW_AT_call_file, &attribute) == nullptr ||
      dwarf_formudata(&attribute, &index) != 0 || dwarf_getsrcfiles(&cu_, &files, &count) != 0 ||
      index >= count)
    return 0;
  const char *source = dwarf_filesrc(files, index, nullptr, nullptr);
  if (source == nullptr)
    return 0;
  return unit_.file_number(absolute(source, unit_folder(&cu_)));
}

// An inlined call: one record for each piece of its code, each with the
// call's parameters and locals, which live in the frame of the function the
// call was inlined into.
void Unit_Walker::inlined(Dwarf_Die *die, const Frame_Base *frame) {
  Dwarf_Attribute attribute;
  Dwarf_Word line = 0;
  if (entry_attr(die, DW_AT_call_line, &attribute) == nullptr ||
      dwarf_formudata(&attribute, &line) != 0 || line == 0 || line > UINT32_MAX) {
    dropped_.note("inlined subroutines without a call line");
    block(die, frame);
    return;
  }
  const uint16_t file = call_file(die);
  // In C++ the function inlined is named as it is where it is not (qualified), and shown as
  // gdb shows its frames, with its parameter types.
  const char *own = name_of(die);
  const std::string name = names_.cplusplus() ? names_.qualified(die) : own != nullptr ? own : "";
  // gdb names a copy of a function without a linkage name (a lambda's operator()) by its name.
  Dwarf_Attribute linkage;
  const std::string signature = !names_.cplusplus() ? ""
                                : attribute_integrate(die, DW_AT_linkage_name, &linkage) != nullptr
                                    ? function_signature(die, names_)
                                    : canonical_name(names_.shown(die));
  const Code_Pieces pieces = pieces_here(die);
  // A call of several pieces is entered at the first listed, as a debugger stops there for a
  // breakpoint on the function (gdb does, whatever DW_AT_entry_pc says): each piece says so.
  const Code_Pieces all = code_pieces(die);
  const bool tell_entry = !all.empty() && (all.size() > 1 || pieces.size() > 1);
  const Dwarf_Addr outer_start = piece_start_, outer_end = piece_end_;
  for (const auto &[low, high] : pieces) {
    if (high == 0)
      continue;
    Bytes &body = fresh_body();
    put32(body, static_cast<uint32_t>(low));
    put32(body, static_cast<uint32_t>(high - low));
    put16(body, file);
    put32(body, static_cast<uint32_t>(line));
    put_name(body, name.empty() ? "?" : name);
    unit_.add_symbol(inlined_code, body);
    if (!signature.empty() && signature != name) {
      Bytes &full = fresh_body();
      put_name(full, signature);
      unit_.add_symbol(signature_code, full);
    }
    if (tell_entry) {
      Bytes &entered = fresh_body();
      put32(entered, static_cast<uint32_t>(all.front().first));
      unit_.add_symbol(inlined_entry_code, entered);
    }
    if (pieces.size() > 1 || outer_end != 0) {
      piece_start_ = low;
      piece_end_ = high;
    }
    walk(die, frame);
    inherit(die, frame);
    unit_.add_symbol(end_code, fresh_body());
  }
  piece_start_ = outer_start;
  piece_end_ = outer_end;
  // An inlined call without code of its own is no scope of any stop, as a debugger takes it:
  // its parameters and locals are nobody's.
}

void Unit_Walker::variable(Dwarf_Die *die, const Frame_Base *frame) {
  const char *name = name_of(die);
  if (name == nullptr || entry_has(die, DW_AT_declaration))
    return;
  uint32_t type = types_.type_of(die);
  if (entry_has(die, DW_AT_const_value) && !entry_has(die, DW_AT_location)) {
    // A value the compiler folded into the code: a constant of its type.
    if (std::optional<Bytes> constant = constant_variable(die, type, name))
      unit_.add_symbol(constant_code, *constant);
    else
      dropped_.note("constants of more than 8 bytes");
    return;
  }
  std::optional<Storage> where = storage_.storage(die, frame);
  if (!where) {
    // Its places as the code runs, each where it holds.
    if (!entry_has(die, DW_AT_location))
      return;
    if (std::optional<Bytes> placed =
            placed_variable(die, type, name, frame_base_operations_, dropped_))
      unit_.add_symbol(placed_code, *placed);
    return;
  }
  Bytes &body = fresh_body();
  switch (where->kind) {
  case Storage::frame:
    if (where->value < INT32_MIN || where->value > INT32_MAX)
      return;
    put32(body, static_cast<uint32_t>(where->value));
    put_var_be(body, type);
    put_name(body, name);
    unit_.add_symbol(frame_code, body);
    return;
  case Storage::stack:
    if (where->value < INT32_MIN || where->value > INT32_MAX)
      return;
    put32(body, static_cast<uint32_t>(where->value));
    put_var_be(body, type);
    put_name(body, name);
    unit_.add_symbol(stack_code, body);
    return;
  case Storage::based:
    if (where->value < INT32_MIN || where->value > INT32_MAX)
      return;
    put32(body, frame_base_record_);
    put_var_be(body, type);
    put32(body, static_cast<uint32_t>(where->value));
    put_name(body, name);
    unit_.add_symbol(based_code, body);
    return;
  case Storage::slot: {
    if (where->value < INT32_MIN || where->value > INT32_MAX)
      return;
    // The slot, hidden from the locals by its name, and the object where it points.
    put32(body, static_cast<uint32_t>(where->value));
    put_var_be(body, void_pointer);
    put_name(body, std::string(slot_prefix) + name);
    const uint32_t slot = unit_.add_symbol(frame_code, body);
    body.clear();
    put32(body, slot);
    put_var_be(body, type);
    put32(body, 0);
    put_name(body, name);
    unit_.add_symbol(based_code, body);
    return;
  }
  case Storage::reg:
    put_var_be(body, type);
    put8(body, static_cast<uint8_t>(first_32_bit_register + where->value));
    put_name(body, name);
    unit_.add_symbol(register_code, body);
    return;
  case Storage::nowhere:
    put_var_be(body, type);
    put8(body, no_register);
    put_name(body, name);
    unit_.add_symbol(register_code, body);
    return;
  case Storage::address: {
    if (!fits_32(static_cast<Dwarf_Addr>(where->value)))
      return;
    uint32_t address = static_cast<uint32_t>(where->value);
    // Outside functions a C++ variable is named with its namespaces and class.
    const std::string_view named = frame == nullptr ? std::string_view(unit_name(die)) : name;
    put32(body, address);
    put16(body, 0); // the section comes from the flat address
    put_var_be(body, type);
    put_name(body, named);
    unit_.add_symbol(static_code, body);
    if (frame == nullptr && entry_has(die, DW_AT_external))
      unit_.add_public(address, named);
    if (statics_++ == 0)
      first_static_ = address;
    return;
  }
  }
}

void Unit_Walker::inherit(Dwarf_Die *die, const Frame_Base *frame) {
  for (Dwarf_Die variable_die : inherited_variables(die))
    variable(&variable_die, frame);
}

void Unit_Walker::call(Dwarf_Die *die) {
  if (std::optional<Bytes> site = call_site(die, frame_base_operations_))
    unit_.add_symbol(call_site_code, *site);
  if (procedure_start_ != 0)
    add_call_target(call_targets_, die, procedure_start_, functions_);
}

void Unit_Walker::named_type(Dwarf_Die *die) {
  const char *name = name_of(die);
  if (name == nullptr)
    return;
  const uint32_t type = types_.index_of(die);
  Bytes &body = fresh_body();
  put_var_be(body, type);
  types_.put_type_name(body, die);
  unit_.add_symbol(udt_code, body);
  named_types_.insert(type);
}

void Unit_Walker::name_classes() {
  // Indexed: naming a class translates nothing more.
  const std::vector<std::pair<uint32_t, std::string>> &classes = types_.classes();
  for (size_t i = 0; i < classes.size(); ++i) {
    const auto &[type, name] = classes[i];
    if (!named_types_.insert(type).second)
      continue;
    Bytes &body = fresh_body();
    put_var_be(body, type);
    put_name(body, name);
    unit_.add_symbol(udt_code, body);
  }
}

void Unit_Walker::named_namespace(Dwarf_Die *die) {
  if (die_name(die) == nullptr)
    return; // an unnamed namespace's names are its outer scope's
  const std::string &name = unit_name(die);
  if (!namespaces_.insert(name).second)
    return;
  Bytes &body = fresh_body();
  put_name(body, name);
  unit_.add_symbol(namespace_code, body);
}

// Each enumerator a constant of its enumeration in the scope that declares it, so that it is
// found by name as a variable is.
void Unit_Walker::enumerators(Dwarf_Die *die) {
  const Dwarf_Word size = dwarf_bytesize(die);
  if (size == 0 || size > 8)
    return;
  const uint32_t type = types_.index_of(die);
  const bool is_signed = !is_unsigned(die);
  Dwarf_Die child;
  for (bool more = has_children(die, &child); more; more = next_sibling(&child)) {
    const char *name = name_of(&child);
    Dwarf_Sword value = 0;
    if (dwarf_tag(&child) != DW_TAG_enumerator || name == nullptr ||
        !constant_attribute(&child, DW_AT_const_value, is_signed, value))
      continue;
    Bytes &body = fresh_body();
    put_var_be(body, type);
    put8(body, static_cast<uint8_t>(size));
    for (Dwarf_Word i = 0; i < size; ++i)
      put8(body, static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    put_name(body, names_.enumerator(die, name));
    unit_.add_symbol(constant_code, body);
  }
}

void Unit_Walker::nested_names(Dwarf_Die *die, int depth) {
  // Classes nested deeper than this come only from broken data.
  if (depth > 32 || entry_has(die, DW_AT_declaration))
    return;
  Dwarf_Die child;
  for (bool more = has_children(die, &child); more; more = next_sibling(&child)) {
    const int tag = dwarf_tag(&child);
    if (tag == DW_TAG_enumeration_type) {
      named_type(&child);
      enumerators(&child);
    } else if (tag == DW_TAG_typedef) {
      named_type(&child);
    } else if (tag == DW_TAG_structure_type || tag == DW_TAG_class_type ||
               tag == DW_TAG_union_type) {
      named_type(&child);
      nested_names(&child, depth + 1);
    } else if (tag == DW_TAG_subprogram && !entry_has(&child, DW_AT_declaration) &&
               (entry_has(&child, DW_AT_low_pc) || entry_has(&child, DW_AT_ranges))) {
      // A function with its code in the class's body: a lambda's operator().
      deferred_.push_back(child);
    }
  }
}

void Unit_Walker::label(Dwarf_Die *die) {
  const char *name = name_of(die);
  Dwarf_Addr address = 0;
  if (name == nullptr)
    return;
  if (entry_lowpc(die, &address) != 0) {
    // A label the compiler kept no code of: a debugger lists it with the
    // locals, as having no value (a label has no type: an int never shown).
    if (procedure_start_ != 0) {
      Bytes &body = fresh_body();
      put_var_be(body, primitive_long);
      put8(body, no_register);
      put_name(body, name);
      unit_.add_symbol(register_code, body);
    }
    return;
  }
  if (!fits_32(address))
    return;
  Bytes &body = fresh_body();
  put32(body, static_cast<uint32_t>(address));
  put8(body, 0);
  put_name(body, name);
  unit_.add_symbol(label_code, body);
}

} // namespace

bool written_by_backend(Dwarf_Die *cu) {
  // The back end pads its producer with blanks to keep the unit entry's length a multiple of 4.
  std::string_view text = producer_of(cu);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text == backend_producer;
}

std::optional<Hll_Subsections> translate_unit(Dwarf_Die *cu, const Section_Map &sections,
                                              Storage_Reader &storage,
                                              const Structure_Definitions &definitions,
                                              Dropped &dropped, const Function_Claims &claims,
                                              const Function_Addresses *functions,
                                              Scope_Tables *scopes) {
  const char *folder = unit_folder(cu);
  const char *name = name_of(cu);
  // A unit without a name would be dropped by the reader.
  Hll_Unit unit(sections, name == nullptr || *name == '\0' ? "?" : name, language_byte(cu));
  // The names are DWARF's: none is hidden as a compiler's.
  unit.add_symbol(program_names_code, Bytes{});
  if (name != nullptr)
    unit.file_number(absolute(name, folder)); // the unit's own source comes first
  const Scope_Names names(cu, scopes);
  Type_Translator types(unit, dropped, definitions, names);
  Unit_Walker walker(unit, types, storage, dropped, names, &claims);
  walker.set_unit(cu);
  walker.set_functions(functions);
  walker.claim_functions();
  walker.read_lines(cu);
  walker.read_ranges(cu);
  walker.read_optimisation(cu);
  walker.walk(cu, nullptr);
  walker.write_deferred();
  if (names.cplusplus())
    walker.name_classes();
  if (!unit.has_ranges()) {
    if (!walker.holds_statics())
      return std::nullopt;
    unit.add_empty_range(walker.first_static());
  }
  Hll_Subsections out = unit.finish();
  out.line_rows = walker.line_rows();
  out.call_targets = walker.call_targets();
  return out;
}

} // namespace dbgtwin

namespace dbgtwin {

std::optional<Hll_Subsections>
translate_backend_units(const std::vector<Dwarf_Die> &cus, const Section_Map &sections,
                        Storage_Reader &storage, const Structure_Definitions &definitions,
                        Dropped &dropped, const Backend_Records &records) {
  if (cus.empty())
    return std::nullopt;
  Dwarf_Die first = cus.front();
  const char *folder = unit_folder(&first);
  const char *name = name_of(&first);
  Hll_Unit unit(sections, name == nullptr || *name == '\0' ? "?" : name,
                records.language != 0 ? records.language : language_byte(&first));
  if (name != nullptr)
    unit.file_number(absolute(name, folder));
  // Their entries have no children: the unit's types are the records', from
  // the first index on.
  std::optional<std::vector<Bytes>> types = split_type_records(records.types);
  if (!types) {
    dropped.note("HLL type records of the back end that break off");
    types.emplace();
  }
  for (const Bytes &record : *types)
    unit.add_type_record(record);
  const Scope_Names names(&first);
  Type_Translator translator(unit, dropped, definitions, names);
  Unit_Walker walker(unit, translator, storage, dropped, names);
  std::vector<std::pair<Dwarf_Addr, Dwarf_Addr>> code;
  for (Dwarf_Die cu : cus) {
    walker.read_lines(&cu);
    walker.read_ranges(&cu);
    Dwarf_Addr low = 0, high = 0;
    if (entry_lowpc(&cu, &low) == 0 && entry_highpc(&cu, &high) == 0)
      code.emplace_back(low, high);
  }
  Backend_Records placed = records;
  place_links(placed, unit.symbols_size());
  unit.add_symbol_records(placed.unit_level);
  for (const Backend_Procedure &procedure : placed.procedures)
    unit.add_symbol_records(procedure.records);
  // The linker's publics of the unit: the functions in its code.
  for (const auto &[address, function] : records.functions)
    for (const auto &[low, high] : code)
      if (address >= low && address < high) {
        unit.add_public(address, function);
        break;
      }
  if (!unit.has_ranges())
    return std::nullopt;
  return unit.finish();
}

} // namespace dbgtwin
