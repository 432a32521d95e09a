/*
 * Gives an executable image its section lookups, its module list and its symbol searches.
 * modules() builds the list on first use: the units from debug_units() come first, then gap
 * modules for code bytes that no unit range removed. For those, uncovered_code() lists the code
 * sections, remove_range() cuts the unit ranges out and make_gap_modules() wraps what is left.
 * find_symbols_in_units() and module_at() search that cached list, so sections have to be added
 * before the first of these calls.
 */
#include "images/executable_image.hpp"

#include "idsl/module_address.hpp"
#include "images/image_file.hpp"
#include "readers/debug_module.hpp"

#include <algorithm>
#include <cctype>

Publics_Source::~Publics_Source() = default;

// Appends to out without clearing it. Here kind is tested as a bit mask, so one call can ask for
// several kinds, and publics without a section are left out.
void publics_of_kind(Publics_Source &source, CUL_Pointer_List<Entry_Record> &out, uint8_t mask) {
  CUL_Pointer_List<Entry_Record> &publics = source.publics();
  for (uint32_t i = 0; i < publics.count(); ++i) {
    Entry_Record *entry = publics.at(i);
    if (entry != nullptr && entry->section != nullptr && (entry->section->kind & mask) != 0)
      out.append(entry);
  }
}

Executable_Image::Executable_Image(Image_File *file, const Language_Handler_List *handlers)
    : file_(file), handlers_(handlers) {}

Executable_Image::~Executable_Image() = default;

void Executable_Image::add_section(std::unique_ptr<Image_Section> section) {
  // The raw pointer goes into the list first, because the move on the next line empties section.
  // section_store_ owns the object and sections_ only refers to it.
  sections_.append(section.get());
  section_store_.push_back(std::move(section));
}

void Executable_Image::set_entry_point(std::unique_ptr<Module_Address> address) {
  entry_point_ = std::move(address);
}

Entry_Record *Executable_Image::entry_symbol(Publics_Source &source) {
  CUL_Pointer_List<Entry_Record> code;
  publics_of_kind(source, code, Image_Section::code);
  // The names form the outer loop, so a "main" anywhere in the list wins over a "MAIN" that stands
  // before it.
  for (const char *wanted : {"main", "MAIN"})
    for (uint32_t i = 0; i < code.count(); ++i)
      if (code.at(i)->stored_name.str() == wanted)
        return code.at(i);
  return nullptr;
}

uint32_t Executable_Image::is_debug_stripped() { return 1; }

uint32_t Executable_Image::is_dll() { return 0; }

Section_List &Executable_Image::sections() { return sections_; }

Image_Section *Executable_Image::section_by_number(uint32_t number) {
  // Section numbers count from 1, so number n is first tried at index n - 1 and the scan below
  // covers images with holes. With sections numbered 1, 2 and 4, a request for 4 exceeds the count
  // of 3 and the scan finds it at index 2; a request for 3 meets number 4 at that index, and the
  // scan then ends in null.
  if (number >= 1 && number <= sections_.count()) {
    Image_Section *guess = sections_.at(number - 1);
    if (guess != nullptr && guess->number == number)
      return guess;
  }
  for (uint32_t i = 0; i < sections_.count(); ++i)
    if (sections_.at(i) != nullptr && sections_.at(i)->number == number)
      return sections_.at(i);
  return nullptr;
}

Image_Section *Executable_Image::data_section() {
  // Kind must equal data exactly, unlike the mask tests for publics, and the first match in list
  // order wins.
  for (uint32_t i = 0; i < sections_.count(); ++i)
    if (sections_.at(i) != nullptr && sections_.at(i)->kind == Image_Section::data)
      return sections_.at(i);
  return nullptr;
}

const Module_Address *Executable_Image::section_start(uint32_t) { return nullptr; }

CUL_Pointer_List<Entry_Record> &Executable_Image::exports() {
  // One list serves all images that use this default and it is never deleted, so the reference
  // stays valid until the process ends. Callers must not append to it.
  static CUL_Pointer_List<Entry_Record> *none = new CUL_Pointer_List<Entry_Record>;
  return *none;
}

void Executable_Image::fill_unit_ranges(Debug_Module *, CUL_Pointer_List<Segment_Range> &) {}

uint32_t Executable_Image::unit_publics(CUL_Pointer_List<Entry_Record> &, Debug_Module *) {
  return 0;
}

// A nonzero answer lets modules() add gap modules after the units; with 0 the list ends with the
// units.
uint32_t Executable_Image::fills_gaps() { return 1; }

CUL_Pointer_List<Debug_Module> &Executable_Image::debug_units() {
  static CUL_Pointer_List<Debug_Module> *none = new CUL_Pointer_List<Debug_Module>;
  return *none;
}

std::vector<Executable_Image::Uncovered> Executable_Image::uncovered_code() {
  std::vector<Uncovered> chain;
  for (uint32_t i = 0; i < sections_.count(); ++i) {
    const Image_Section *section = sections_.at(i);
    if (section != nullptr && section->kind == Image_Section::code)
      chain.push_back({section, {{0, section->size}}});
  }
  return chain;
}

// Cuts a range out of the piece that holds its first byte; if no piece holds that byte, nothing
// changes. last_node carries the chain index from call to call, which saves the search while
// successive ranges lie in one section.
void Executable_Image::remove_range(std::vector<Uncovered> &chain, const Segment_Range &range,
                                    size_t &last_node) {
  if (range.section == nullptr)
    return;
  size_t node = last_node;
  // The bounds test must come first: the index may be SIZE_MAX, which stands for no remembered
  // node.
  if (node >= chain.size() || chain[node].section != range.section) {
    node = std::find_if(chain.begin(), chain.end(),
                        [&](const Uncovered &u) { return u.section == range.section; }) -
           chain.begin();
    if (node == chain.size())
      return;
  }
  last_node = node;
  std::vector<Piece> &pieces = chain[node].pieces;
  uint64_t start = range.offset;
  uint64_t end = start + range.size;
  auto piece = std::find_if(pieces.begin(), pieces.end(), [&](const Piece &p) {
    // The sum is taken in 64 bits so that a piece ending at the top of the 32-bit range does not
    // wrap to a small number.
    return p.start <= start && start < uint64_t{p.start} + p.length;
  });
  if (piece == pieces.end())
    return;
  uint64_t piece_end = uint64_t{piece->start} + piece->length;
  if (start == piece->start) {
    if (piece->length > range.size) {
      piece->start += range.size;
      piece->length -= range.size;
      return;
    }
    pieces.erase(piece);
    // A section with no piece left leaves the chain, so it gets no gap module, and modules() can
    // stop early once the chain is empty.
    if (pieces.empty()) {
      chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(node));
      last_node = SIZE_MAX; // forgotten: the next range searches again
    }
    return;
  }
  if (end >= piece_end) {
    piece->length = static_cast<uint32_t>(start - piece->start);
    return;
  }
  // The range lies inside the piece and splits it. A piece of 0 to 0x100 less a range at 0x40 of
  // size 0x20 leaves 0 to 0x40 and a tail at 0x60 of length 0xA0. The head is shortened before the
  // insert, which can invalidate the iterator.
  Piece tail{static_cast<uint32_t>(end), static_cast<uint32_t>(piece_end - end)};
  piece->length = static_cast<uint32_t>(start - piece->start);
  pieces.insert(piece + 1, tail);
}

void Executable_Image::make_gap_modules(const std::vector<Uncovered> &chain) {
  IString prefix = file_ == nullptr ? IString() : file_->file_name();
  prefix = IString(prefix.str() + ":");
  // Makes one module per section, with the section number after the prefix in its name. Range
  // names count from 1 again in each section. gap_modules_ owns the modules, and modules_ holds
  // plain pointers to them.
  for (const Uncovered &node : chain) {
    std::vector<std::unique_ptr<Segment_Range>> ranges;
    uint32_t position = 0;
    for (const Piece &piece : node.pieces) {
      auto range = std::make_unique<Segment_Range>();
      range->name = IString(++position);
      range->offset = piece.start;
      range->section = node.section;
      range->size = piece.length;
      ranges.push_back(std::move(range));
    }
    IString name(prefix.str() + IString(node.section->number).str());
    gap_modules_.push_back(std::make_unique<Code_Gap_Module>(this, name, std::move(ranges)));
    modules_.append(gap_modules_.back().get());
  }
}

CUL_Pointer_List<Debug_Module> &Executable_Image::modules() {
  // A filled list is the only sign that the work was done, so an image without units and code
  // sections goes through the steps again on each call.
  if (modules_.count() != 0)
    return modules_;
  CUL_Pointer_List<Debug_Module> &units = debug_units();
  std::vector<Uncovered> chain;
  if (units.count() != 0) {
    modules_.append_list(units);
    if (fills_gaps() == 0)
      return modules_;
    chain = uncovered_code();
    size_t last_node = SIZE_MAX;
    for (uint32_t m = 0; m < units.count() && !chain.empty(); ++m) {
      CUL_Pointer_List<Segment_Range> &ranges = units.at(m)->segment_ranges();
      for (uint32_t r = 0; r < ranges.count() && !chain.empty(); ++r)
        if (ranges.at(r) != nullptr)
          remove_range(chain, *ranges.at(r), last_node);
    }
  } else {
    // Without units all code becomes gap modules, and fills_gaps() is not asked.
    chain = uncovered_code();
  }
  make_gap_modules(chain);
  return modules_;
}

void Executable_Image::match_publics(CUL_Pointer_List<Entry_Record> &out,
                                     CUL_Pointer_List<Entry_Record> &publics, const IString &name,
                                     bool case_sensitive, uint8_t mask) {
  auto lower = [](std::string text) {
    // tolower() needs a value in the unsigned char range, and a plain char above 0x7F may be
    // negative.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  };
  std::string wanted = case_sensitive ? name.str() : lower(name.str());
  for (uint32_t i = 0; i < publics.count(); ++i) {
    Entry_Record *entry = publics.at(i);
    if (entry == nullptr || entry->section == nullptr || (entry->section->kind & mask) == 0)
      continue;
    if ((case_sensitive ? entry->name.str() : lower(entry->name.str())) == wanted)
      out.append(entry);
  }
}

void Executable_Image::find_symbols(CUL_Pointer_List<Entry_Record> &out, const IString &name,
                                    bool case_sensitive, uint8_t mask) {
  match_publics(out, publics(), name, case_sensitive, mask);
}

void Executable_Image::find_symbols_in_units(CUL_Pointer_List<Entry_Record> &out,
                                             const IString &name, bool case_sensitive,
                                             uint8_t mask) {
  CUL_Pointer_List<Debug_Module> &list = modules();
  for (uint32_t m = 0; m < list.count(); ++m)
    match_publics(out, list.at(m)->publics(), name, case_sensitive, mask);
}

Debug_Module *Executable_Image::module_at(uint32_t section_number, uint32_t offset) {
  CUL_Pointer_List<Debug_Module> &list = modules();
  // Units stand before gap modules in the list, so a unit that covers the address is found first.
  for (uint32_t m = 0; m < list.count(); ++m)
    if (list.at(m)->find_range(section_number, offset) != nullptr)
      return list.at(m);
  return nullptr;
}
