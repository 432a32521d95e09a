/*
 * Serves one compile unit as a part: its source files, its disassembly and mixed views, its
 * function entries, and the translations between lines and addresses. The work is done on demand:
 * load() builds the listing and sources, entries() builds the function list on first use, and
 * make_inlined_copies() adds the inlined calls. Addresses pass from the debug data's section and
 * offset form to machine form through machine_of, and back through the module's code service. The
 * listing and the views call back into the part for code ranges, names and bytes.
 */
#include "model/parts/unit_part.hpp"

#include "cul/cul_buffer.hpp"
#include "epdc/session/engine_session.hpp"
#include "eval/evaluation_context.hpp"
#include "eval/scope_node.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/module_address.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/module_code_service.hpp"
#include "model/parts/part_rules.hpp"
#include "model/parts/unit_module.hpp"
#include "program/inlined_frames.hpp"
#include "program/module_debug_model.hpp"
#include "program/module_unit_table.hpp"
#include "program/program_location.hpp"
#include "program/source_file_node.hpp"
#include "program/unit_debug_model.hpp"
#include "program/unit_scope.hpp"
#include "readers/debug_module.hpp"
#include "readers/debug_records.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The function of an entry as the unit model gives it.
class Unit_Part::Symbol_Function : public Entry_Function {
public:
  Symbol_Function(Unit_Part &part, Symbol_Address &symbol) : part_(part), symbol_(symbol) {}

  const IString &name() override { return symbol_.entry()->name; }
  // The display name where it is the name with a parameter list (a C++ function's, which
  // names the anonymous namespaces the name leaves out), or with its ABI tags before the list
  // ("describe[abi:cxx11]()").
  const IString &shown_name() override {
    const Entry_Record *entry = symbol_.entry();
    const std::string &name = entry->name.str();
    std::string full = entry->display_name.str();
    static const std::string anonymous = "(anonymous namespace)::";
    // Each occurrence is removed so that the comparison below sees the same text as the plain
    // name. For the name "f" and the display name "(anonymous namespace)::f(int)", full becomes
    // "f(int)", the character after "f" is "(", and the untouched display name is returned. For
    // "foo" against "foobar(int)" the next character is "b", so the plain name is kept.
    for (size_t at; (at = full.find(anonymous)) != std::string::npos;)
      full.erase(at, anonymous.size());
    const bool with_parameters =
        full.size() > name.size() && full.compare(0, name.size(), name) == 0 &&
        (full[name.size()] == '(' || full.compare(name.size(), 5, "[abi:") == 0);
    return with_parameters ? entry->display_name : entry->name;
  }
  uint32_t size() override { return symbol_.length().low_word(); }
  bool debuggee_address(bool debug_start, uint32_t &address) override {
    std::vector<uint32_t> found = part_.machine_of(start(debug_start));
    // An entry needs one definite address. No match or several matches both give false and leave
    // the output unchanged.
    if (found.size() != 1)
      return false;
    address = found.front();
    return true;
  }
  bool source_place(bool debug_start, uint32_t &file, uint32_t &line) override {
    Unit_Debug_Model *unit = part_.debug_module();
    if (unit == nullptr)
      return false;
    Location_List found;
    unit->locations_at(found, start(debug_start));
    if (found.size() != 1)
      return false;
    file = part_.file_number_of_node(found.front()->source());
    line = found.front()->line();
    return true;
  }

  const Module_Address &address() { return symbol_.address(); }

private:
  const Module_Address &start(bool debug_start) {
    return debug_start ? symbol_.code_address() : symbol_.address();
  }

  Unit_Part &part_;
  // Refers to an element owned by the unit model's symbol list, so that element has to outlive the
  // entry made from it.
  Symbol_Address &symbol_;
};

// A copy of a function inlined into the unit's code: its entry is where the
// copy is entered (the start of its code, or where its pieces say), where a
// debugger stops at a breakpoint on the function.
class Unit_Part::Inlined_Copy : public Entry_Function {
public:
  Inlined_Copy(Unit_Part &part, const Block_Record &call, const IString &module_name)
      : part_(part), call_(call), name_(call.name != nullptr ? call.name : ""),
        start_(module_name, call.segment,
               Unsigned_Bits(call.entry_given != 0 ? call.entry_offset : call.offset)) {}

  const IString &name() override { return name_; }
  uint32_t size() override { return call_.length; }
  bool debuggee_address(bool, uint32_t &address) override {
    std::vector<uint32_t> found = part_.machine_of(start_);
    if (found.size() != 1)
      return false;
    address = found.front();
    return true;
  }
  bool source_place(bool, uint32_t &file, uint32_t &line) override {
    Unit_Debug_Model *unit = part_.debug_module();
    if (unit == nullptr)
      return false;
    Location_List found;
    unit->locations_at(found, start_);
    if (found.size() != 1)
      return false;
    file = part_.file_number_of_node(found.front()->source());
    line = found.front()->line();
    return true;
  }
  const Block_Record &call() const { return call_; }

private:
  Unit_Part &part_;
  // Refers into the debug records and copies nothing, so the records have to outlive this object.
  // inlined_call_of hands the same record out to its callers.
  const Block_Record &call_;
  // Holds a copy because name() must return a reference to an IString, while the record has a
  // plain character pointer that may be null.
  IString name_;
  Module_Address start_;
};

// Returns the debug record behind an entry that stands for an inlined call, and null for an
// ordinary function or a null entry. The type of the entry's function object tells the two apart.
const Block_Record *inlined_call_of(EPDC_Entry *entry) {
  auto *function = dynamic_cast<Function_Entry *>(entry);
  auto *copy = function == nullptr ? nullptr
                                   : dynamic_cast<Unit_Part::Inlined_Copy *>(&function->function());
  return copy == nullptr ? nullptr : &copy->call();
}

void Unit_Part::make_inlined_copies() {
  if (inlined_copies_made_)
    return;
  // Set before the scopes are looked at, so a unit without a scope tree is not searched again on
  // each request.
  inlined_copies_made_ = true;
  Unit_Debug_Model *unit = debug_module();
  Evaluation_Context *top = unit == nullptr ? nullptr : unit->machine()->default_context();
  Scope_Node *root = top == nullptr ? nullptr : top->scope();
  if (root == nullptr)
    return;
  uint32_t scratch = 0;
  // Entry numbers come from the table's shared counter, the same one entries() uses, which keeps
  // copies and functions from getting equal identifiers. Without a table the numbers just count
  // from 1 within this call.
  uint32_t &counter = table_ != nullptr ? table_->entry_counter() : scratch;
  // The pieces of one call's code are blocks one after the other: the first is its start.
  // Pieces that say where their call is entered are its one entry, the piece that holds it.
  const Block_Record *last = nullptr;
  // Stopping at the root's next sibling keeps the walk inside the root's own subtree, since
  // next_in_tree may go on into what follows it.
  Scope_Node *end = root->next_sibling();
  for (Scope_Node *scope = root; scope != nullptr && scope != end; scope = scope->next_in_tree()) {
    const void *record = scope->symbol();
    if (!is_inlined_call(record))
      continue;
    const auto *call = static_cast<const Block_Record *>(record);
    if (call->entry_given != 0) {
      last = call;
      // The subtraction is unsigned, so one test covers both ends of the piece. With offset 0x100
      // and length 0x20, an entry at 0x110 gives 0x10 and is kept; an entry at 0x90 wraps to a
      // huge value and is skipped, as is one at 0x120.
      if (call->entry_offset - call->offset >= call->length)
        continue;
      inlined_copies_.push_back(std::make_unique<Function_Entry>(
          ++counter, std::make_unique<Inlined_Copy>(*this, *call, module_->name()), this, *this));
      continue;
    }
    // A block continues the previous call when it has the same call line, file and name and
    // directly follows that block as a sibling. Of three such pieces in a row the first makes an
    // entry, the second matches the first, and the third matches the second.
    const bool piece = last != nullptr && call->call_line == last->call_line &&
                       call->call_file == last->call_file && call->name != nullptr &&
                       last->name != nullptr && std::strcmp(call->name, last->name) == 0 &&
                       scope->parent() != nullptr && scope->previous_sibling() != nullptr &&
                       scope->previous_sibling()->symbol() == last;
    // Moves on even when the block is a further piece, because the sibling test compares with the
    // block just before and not with the first one.
    last = call;
    if (piece)
      continue;
    inlined_copies_.push_back(std::make_unique<Function_Entry>(
        ++counter, std::make_unique<Inlined_Copy>(*this, *call, module_->name()), this, *this));
  }
}

void Unit_Part::find_inlined_copies(std::vector<EPDC_Entry *> &out, const IString &name,
                                    uint32_t case_flag) {
  load();
  make_inlined_copies();
  for (const std::unique_ptr<Function_Entry> &copy : inlined_copies_) {
    const IString &called = copy->name();
    // A case_flag of 0 asks for an exact match; other values compare both names in upper case.
    if (case_flag == 0 ? called == name : IString::upperCase(called) == IString::upperCase(name))
      out.push_back(copy.get());
  }
}

Unit_Part::Unit_Part(Debug_Module *unit, Unit_Module *module, uint32_t identifier,
                     EPDC_Part_Table *table)
    : module_(module), unit_(unit), table_(table), identifier_(identifier) {
  // A part without a unit keeps empty names and gets no debug information flag; the methods that
  // need the unit model then find none and give empty answers.
  if (unit_ == nullptr)
    return;
  if (unit_->has_debug_data() != 0) {
    flags_ |= EPDC_Part::has_debug_info;
    class_record_count_ = -1;
  }
  name_ = unit_->module_name();
  base_name_ = unit_->file_name();
}

Unit_Part::~Unit_Part() = default;

void Unit_Part::set_flags(uint8_t bits) {
  bool note = false;
  // The rule decides both the new flags and whether the change is worth telling. The flags are
  // stored before the table is told, so whoever looks at the part from there sees the new state.
  flags_ = part_rules::with_flags(flags_, bits, note);
  if (note && table_ != nullptr)
    table_->note_changed_part(this);
}

void Unit_Part::mark_loaded() {
  bool note = false;
  flags_ = part_rules::loaded(flags_, note);
  if (note && table_ != nullptr)
    table_->note_changed_part(this);
}

EPDC_Module *Unit_Part::module() { return module_; }

uint32_t Unit_Part::module_identifier() { return module_->identifier(); }

Module_Code_Service &Unit_Part::code() { return module_->code(); }

const IString &Unit_Part::name() { return name_; }

const IString &Unit_Part::base_name() { return base_name_; }

Unit_Debug_Model *Unit_Part::debug_module() {
  // A found model is kept for later calls. A null result is not remembered as final, so the image
  // is asked again next time.
  if (debug_module_ == nullptr && unit_ != nullptr && module_->image() != nullptr)
    debug_module_ = module_->image()->unit_for(unit_);
  return debug_module_;
}

uint32_t Unit_Part::unit_ranges_at(const IString &name, uint32_t exact) {
  Unit_Debug_Model *unit = debug_module();
  if (unit == nullptr || unit->compile_unit() == nullptr)
    return 0;
  return unit->compile_unit()->has_symbol(name, exact, Image_Section::code);
}

bool Unit_Part::is_for(const Unit_Debug_Model *unit) {
  // The null test matters: without it a null unit would match a part that has no debug model.
  return unit != nullptr && unit == debug_module();
}

Class_Record *Unit_Part::find_class_record(const Symbol_Node *key) {
  return ::find_class_record(class_records_, class_record_count_, key);
}

// Replaces the listing at each load. The old one is kept alive only if there are sources, whose
// views may still refer to it; otherwise it is destroyed by the assignment.
void Unit_Part::make_listing() {
  // Views keep the listing they were made with.
  if (listing_ != nullptr && sources_.count() != 0)
    old_listings_.push_back(std::move(listing_));
  listing_ = std::make_unique<Part_Listing>(*this);
}

// Does nothing while the loaded flag is set, so the accessors can call it freely. The order inside
// is fixed: make_sources uses listing_ and language_, so both must be set first. The flag is set
// last, so the steps before it must not use accessors such as file() or entries(), which would
// start the load again.
void Unit_Part::load() {
  if ((flags_ & EPDC_Part::loaded) != 0)
    return;
  Unit_Debug_Model *unit = debug_module();
  if (unit != nullptr && unit->compile_unit() != nullptr) {
    const auto &ranges = unit->compile_unit()->ranges();
    if (!ranges.empty() && ranges.front()->segment_range()->section != nullptr)
      code_size_ = ranges.front()->segment_range()->section->width;
  }
  make_listing();
  if (has_debug_info() && unit != nullptr) {
    language_ = part_rules::language_of(unit->machine()->unit_code());
    make_sources();
  }
  mark_loaded();
}

void Unit_Part::make_sources() {
  Engine_Session *session = code().session();
  // Sources are made once. After unload() and a new load() facts_ is still filled, so the existing
  // files and views are kept and callers' pointers to them stay good.
  if (!facts_.empty() || session == nullptr)
    return;
  std::vector<Part_Sources::Source> sources;
  for (Source_File_Node *node : debug_module()->source_files()) {
    // Each source entry holds a bare pointer to its facts. The facts are allocated one by one, so
    // those pointers survive the growth of facts_.
    facts_.push_back(std::make_unique<Node_Source_Facts>(node));
    sources.push_back({facts_.back().get(), node->has_lines() != 0, node->name() == base_name()});
  }
  take_unit_texts(session->os_services());
  sources_.make(sources, language_, this, session, base_name(), *listing_, *this);
}

Part_Listing *Unit_Part::loaded_contents() {
  load();
  return listing_.get();
}

// Clears the loaded flag and drops cached lines and texts, but keeps the listing, file and entry
// objects. The next accessor that calls load() sets the part up again.
void Unit_Part::unload() {
  flags_ &= static_cast<uint8_t>(~EPDC_Part::loaded);
  if (listing_ != nullptr)
    listing_->clear_line_cache();
  sources_.forget_texts();
}

// Called when the module is loaded anew: what was worked out from the old code is dropped, while
// the flags, names and sources stay as they are, since they do not depend on where the code lies.
void Unit_Part::forget_code() {
  if (listing_ != nullptr)
    listing_->reset();
  entries_.release_units();
}

EPDC_File *Unit_Part::file(uint32_t n) {
  load();
  return sources_.file(n);
}

Mixed_View *Unit_Part::view(uint32_t n) {
  load();
  return sources_.view(n);
}

const Source_File_Node *Unit_Part::node_of(const EPDC_File &file) const {
  auto *facts = dynamic_cast<Node_Source_Facts *>(file.source());
  return facts == nullptr ? nullptr : facts->node();
}

// Maps a debug data node to its file number in this part by searching facts_. A null node, or one
// that belongs to no source of this part, gives 0. facts_ is filled by load(), so the part must
// have been loaded once for a number to be found.
uint32_t Unit_Part::file_number_of_node(const Source_File_Node *node) {
  for (const std::unique_ptr<Node_Source_Facts> &facts : facts_)
    if (node != nullptr && facts->node() == node)
      return sources_.file_number_of(facts.get());
  return 0;
}

uint32_t Unit_Part::file_number_of(const void *file) {
  return file_number_of_node(static_cast<const Source_File_Node *>(file));
}

EPDC_File *Unit_Part::find_file_by_name(const IString &name) {
  load();
  return sources_.find_file_by_name(name);
}

void Unit_Part::set_source_file(const Source_File_Node *node, const IString &path,
                                const IString &name) {
  for (const std::unique_ptr<Node_Source_Facts> &facts : facts_)
    if (facts->node() == node) {
      sources_.set_source_file(facts.get(), path, name);
      return;
    }
}

// May return none, one or several addresses. The entry functions above insist on exactly one,
// while the range methods below take the first.
std::vector<uint32_t> Unit_Part::machine_of(const Module_Address &address) {
  std::vector<uint32_t> out;
  code().machine_addresses(out, address);
  return out;
}

// Entries.

std::vector<Part_Entries::Function_Facts> Unit_Part::function_facts() {
  std::vector<Part_Entries::Function_Facts> out;
  Unit_Debug_Model *unit = debug_module();
  if (unit == nullptr)
    return out;
  // One element is made for each symbol, in symbol order. entries() and entry_starts() pair these
  // facts with symbols and entries by position, so skipping a symbol here would shift the names
  // and owners that follow.
  for (const std::unique_ptr<Symbol_Address> &symbol : unit->symbols()) {
    const Entry_Record *entry = symbol->entry();
    Part_Entries::Function_Facts facts;
    facts.names.short_name = entry->name;
    facts.names.full_name = entry->display_name.str().empty() ? entry->name : entry->display_name;
    facts.extent.section = symbol->address().section();
    facts.extent.start = symbol->address().offset().low_word();
    facts.extent.size = symbol->length().low_word();
    // Pieces carry just a start and a size; they are taken to lie in the section of the symbol
    // itself.
    for (const auto &[start, size] : entry->pieces)
      facts.pieces.push_back({facts.extent.section, start, size});
    out.push_back(std::move(facts));
  }
  return out;
}

std::vector<EPDC_Entry *> Unit_Part::entries() {
  load();
  // The entries are made once and survive unload(), so pointers handed out earlier stay usable.
  if (entries_.made())
    return entries_.entries();
  std::vector<Part_Entries::Function_Facts> facts = function_facts();
  Unit_Debug_Model *unit = debug_module();
  uint32_t scratch = 0;
  uint32_t &counter = table_ != nullptr ? table_->entry_counter() : scratch;
  entries_.make(
      facts,
      [&](size_t i, uint32_t number) -> std::unique_ptr<Function_Entry> {
        Symbol_Address &symbol = *unit->symbols()[i];
        // The code of a symbol listed by this unit may lie in another unit's ranges. The entry
        // then reports that part as its owner; when no such part is found this one stands in. With
        // no unit model facts is empty, so there is no index to look up.
        auto *owner = dynamic_cast<Unit_Part *>(module_->find_part_for_unit(symbol.address()));
        if (owner == nullptr)
          owner = this;
        return std::make_unique<Function_Entry>(
            number, std::make_unique<Symbol_Function>(*this, symbol), owner, *owner);
      },
      counter);
  return entries_.entries();
}

void Unit_Part::find_entries(std::vector<EPDC_Entry *> &out, const IString &name,
                             uint32_t case_flag) {
  // Called for its effect: it loads the part and makes the entries that the search below goes
  // through.
  entries();
  entries_.find(out, name, case_flag == 0);
}

bool Unit_Part::has_entry(const IString &name, uint32_t case_flag) {
  std::vector<EPDC_Entry *> found;
  find_entries(found, name, case_flag);
  return !found.empty();
}

// Looks only among entries that exist already and builds nothing, because an identifier is given
// out when its entry is made. Functions are tried first, then inlined copies.
EPDC_Entry *Unit_Part::entry_by_id(uint32_t identifier) {
  if (EPDC_Entry *entry = entries_.by_id(identifier))
    return entry;
  for (const std::unique_ptr<Function_Entry> &copy : inlined_copies_)
    if (copy->identifier() == identifier)
      return copy.get();
  return nullptr;
}

EPDC_Entry *Unit_Part::located_entry(uint32_t key) { return entries_.by_id(key); }

Function_Entry *Unit_Part::entry_at(const Module_Address &address) {
  // Only section and offset are passed on below, so an address of another module with the same
  // numbers would otherwise match a function here.
  if (!(address.module_name() == module_->name()))
    return nullptr;
  entries();
  return entries_.at(address.section(), address.offset().low_word());
}

EPDC_Entry *Unit_Part::entry_at_address(const Unsigned_Bits &address) {
  std::vector<Module_Address> forms;
  code().module_addresses(forms, address.low_word());
  // One machine address can have several module forms. Those of other modules are refused by
  // entry_at, and the first form that falls on an entry decides.
  for (const Module_Address &form : forms)
    if (Function_Entry *entry = entry_at(form))
      return entry;
  return nullptr;
}

IString Unit_Part::upper_stem(Module_Code_Service &code, const IString &path) {
  IString stem;
  if (CUL_OS_Services *os = code.os_services()) {
    os->stem_of(stem, path);
    return IString::upperCase(stem);
  }
  // Without the system services the stem is cut by hand. For "/lib/a.b.so" the text after the last
  // separator is "a.b.so" and the cut at the last dot gives "A.B" in upper case. With no separator
  // the search result plus one wraps to 0, and with no dot the whole name is kept.
  std::string text = path.str();
  text = text.substr(text.find_last_of("/\\") + 1);
  return IString::upperCase(IString(text.substr(0, text.rfind('.'))));
}

EPDC_Entry *Unit_Part::dmle_entry() {
  // Compared before entries() is called, so a part with another name is not loaded for this
  // question.
  if (!(upper_stem(code(), base_name()) == part_rules::dmle_module_name()))
    return nullptr;
  std::vector<EPDC_Entry *> all = entries();
  std::vector<IString> names;
  for (EPDC_Entry *entry : all)
    names.push_back(entry->name());
  size_t at = part_rules::dmle_entry(names);
  return at == part_rules::no_entry ? nullptr : all[at];
}

// Turns a line of a mixed view into a program location, with the enclosing function's address
// where one can be found. The path runs from view line to listing line, then to machine address,
// then to entry. If a step fails the result still names the source line, with a null function;
// null itself is returned when there is no such view, no unit model or no blocks.
std::unique_ptr<Program_Location> Unit_Part::address_of_line(uint32_t n, uint32_t view_line) {
  Mixed_View *v = view(n);
  Unit_Debug_Model *unit = debug_module();
  if (v == nullptr || unit == nullptr || v->blocks().empty())
    return nullptr;
  const Line_Block_Map::Place place = v->place_of(view_line);
  const Source_File_Node *node = node_of(v->file());
  uint32_t first_listing_line = place.listing_line;
  // The line is a source line that has code below it but no listing line of its own, so the
  // listing line of the next view line stands for it.
  if (first_listing_line == 0 && place.with_code)
    first_listing_line = v->place_of(view_line + 1).listing_line;
  for (const Line_Block_Map::Block &block : v->blocks().blocks())
    if (first_listing_line != 0 && block.source_line == place.source_line &&
        first_listing_line >= block.first_listing_line &&
        first_listing_line - block.first_listing_line < block.listing_lines)
      first_listing_line = block.first_listing_line;
  uint32_t address = 0;
  if (first_listing_line != 0 && listing_address(first_listing_line, address))
    if (auto *entry = static_cast<Function_Entry *>(entry_at_address(Unsigned_Bits(address)))) {
      // An entry whose function is not a Symbol_Function has no symbol address to offer, and the
      // general result below is used.
      auto *function = dynamic_cast<Symbol_Function *>(&entry->function());
      if (function != nullptr)
        return std::make_unique<Program_Location>(unit->machine(), node, place.source_line,
                                                  &function->address());
    }
  return std::make_unique<Program_Location>(unit->machine(), node, place.source_line, nullptr);
}

// Lines of the three views.

bool Unit_Part::line_addresses(uint32_t view_kind, uint32_t n, uint32_t line,
                               std::vector<Unsigned_Bits> &out) {
  // The return value tells whether the question made sense, not whether code was found: a line
  // without code gives true and adds nothing to out. False means an unknown view kind, or a file,
  // view or unit model that is not there. The number n plays no part for the disassembly view, as
  // a part has one listing.
  uint32_t address = 0;
  if (view_kind == source_view) {
    EPDC_File *f = file(n);
    Unit_Debug_Model *unit = debug_module();
    if (f == nullptr || unit == nullptr)
      return false;
    Program_Location location(unit->machine(), node_of(*f), line, nullptr);
    Address_List code_addresses;
    unit->machine()->line_addresses(code_addresses, location);
    for (const std::unique_ptr<Module_Address> &a : code_addresses)
      for (uint32_t machine : machine_of(*a))
        out.push_back(Unsigned_Bits(machine));
    return true;
  }
  if (view_kind == disassembly_view) {
    if (loaded_contents()->address_of_line(line, address))
      out.push_back(Unsigned_Bits(address));
    return true;
  }
  if (view_kind == mixed_view) {
    Mixed_View *v = view(n);
    if (v == nullptr)
      return false;
    if (v->address_of_view_line(line, address))
      out.push_back(Unsigned_Bits(address));
    return true;
  }
  return false;
}

uint32_t Unit_Part::disassembly_line(const Unsigned_Bits &address) {
  return loaded_contents()->line_of_address(address.low_word());
}

uint32_t Unit_Part::mixed_line(uint32_t n, const Unsigned_Bits &address) {
  Mixed_View *v = view(n);
  return v == nullptr ? 0 : v->view_line_of_exact(address.low_word());
}

namespace {

// A source file's name joined to the folder its debug data records for it.
IString path_of(const Source_File_Node &node) {
  const std::string &name = node.name().str();
  const std::string &folder = node.second_text().str();
  // A name that begins with a separator or has a colon as its second character, such as "C:\a.c",
  // already says where it is, and joining the folder to it would spoil it.
  const bool absolute =
      !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
  if (folder.empty() || absolute)
    return IString(name);
  // The folder's own style decides the separator: "C:\src" with "a.c" gives "C:\src\a.c", while
  // "/src" gives "/src/a.c". A folder with no separator at all, or with both kinds, gets a forward
  // slash.
  const char separator =
      folder.find('/') == std::string::npos && folder.find('\\') != std::string::npos ? '\\' : '/';
  const bool ends = folder.back() == '/' || folder.back() == '\\';
  return IString(ends ? folder + name : folder + separator + name);
}

} // namespace

void Unit_Part::take_unit_texts(CUL_OS_Services *os) {
  // The unit's file name, and the path of its own source: the source file
  // of that file name, else the first the debug data lists.
  unit_texts_[0] = base_name();
  // The model is not tested here because load() reaches make_sources, the one caller, only after
  // finding it.
  const auto &nodes = debug_module()->source_files();
  for (Source_File_Node *node : nodes) {
    // Starts as the full name, so without system services the comparison is made with the name as
    // recorded.
    IString file = node->name();
    if (os != nullptr)
      os->file_name(file, node->name());
    if (file == base_name()) {
      unit_texts_[1] = path_of(*node);
      return;
    }
  }
  if (!nodes.empty())
    unit_texts_[1] = path_of(*nodes.front());
}

const IString *Unit_Part::unit_name(uint32_t which) {
  // Index 0 is the file name and 1 the path. A text not filled in gives null, and this method does
  // not load the part, so before the first load both are null.
  if (which > 1 || unit_texts_[which].length() == 0)
    return nullptr;
  return &unit_texts_[which];
}

uint32_t Unit_Part::listing_line_count() { return loaded_contents()->line_count(); }

// Places.

bool Unit_Part::first_code_address(uint32_t n, uint32_t line, uint32_t &address) {
  std::vector<Unsigned_Bits> found;
  // Both tests are needed, since line_addresses also returns true for a line that has no code.
  if (!line_addresses(source_view, n, line, found) || found.empty())
    return false;
  address = found.front().low_word();
  return true;
}

bool Unit_Part::listing_address(uint32_t listing_line, uint32_t &address) {
  return loaded_contents()->address_of_line(listing_line, address);
}

uint32_t Unit_Part::exact_listing_line(uint32_t address) {
  return loaded_contents()->exact_line_of_address(address);
}

bool Unit_Part::source_line_at(uint32_t address, uint32_t &n, uint32_t &line) {
  Unit_Debug_Model *unit = debug_module();
  if (unit == nullptr)
    return false;
  std::vector<Module_Address> forms;
  code().module_addresses(forms, address);
  for (const Module_Address &form : forms) {
    // A machine address can have forms in other modules, which this unit's model cannot answer
    // for. The first form of this module that has a location wins, and of several locations the
    // first is taken.
    if (!(form.module_name() == module_->name()))
      continue;
    Location_List found;
    unit->locations_at(found, form);
    if (found.empty())
      continue;
    n = file_number_of_node(found.front()->source());
    line = found.front()->line();
    return true;
  }
  return false;
}

bool Unit_Part::view_line_of(uint32_t n, uint32_t address, uint32_t &line) {
  Mixed_View *v = view(n);
  if (v == nullptr)
    return false;
  line = v->view_line_of_exact(address);
  return true;
}

bool Unit_Part::view_address(uint32_t n, uint32_t view_line, uint32_t &address) {
  Mixed_View *v = view(n);
  return v != nullptr && v->address_of_view_line(view_line, address);
}

Location_Record Unit_Part::location_record(uint32_t kind, uint32_t n, uint32_t value) {
  return part_places::location_record(*this, kind, n, value);
}

Location_Record Unit_Part::location_record_of_line(const Source_File_Node *node, uint32_t line) {
  // The file number comes from facts_, which load() fills, so loading has to come before the
  // lookup.
  load();
  const uint32_t n = file_number_of_node(node);
  std::vector<uint32_t> addresses;
  if (Unit_Debug_Model *unit = debug_module()) {
    Program_Location location(unit->machine(), node, line, nullptr);
    if (std::unique_ptr<Module_Address> address = unit->machine()->line_address(location))
      addresses = machine_of(*address);
  }
  // Called even with no addresses, so a line without code still gets a record from its file and
  // line number.
  return part_places::location_record_of_line(*this, n, line, addresses);
}

// What the listing asks.

const Unsigned_Bits_Holder *Unit_Part::disassembler() { return code().disassembler(); }

std::vector<Listing_Source::Code_Range> Unit_Part::code_ranges() {
  std::vector<Code_Range> out;
  Unit_Debug_Model *unit = debug_module();
  if (unit == nullptr || unit->compile_unit() == nullptr)
    return out;
  for (const std::unique_ptr<Unit_Range> &range : unit->compile_unit()->ranges()) {
    const Image_Section *section = range->segment_range()->section;
    if (section == nullptr)
      continue;
    // The debug data knows the range by section and offset, but the listing reads memory, so the
    // start is translated. A range that maps to no machine address is left out, as there is
    // nothing to read for it.
    std::vector<uint32_t> start =
        machine_of(Module_Address(module_->name(), section->number, range->start()));
    if (start.empty())
      continue;
    out.push_back({start.front(), range->length().low_word(), section->width == 16});
  }
  return out;
}

bool Unit_Part::read_code(CUL_Buffer &out, uint32_t address, uint32_t length) {
  return code().read_code(out, address, length);
}

bool Unit_Part::segmented_text(uint32_t address, IString &text) {
  return code().segmented_text(address, text);
}

std::vector<Listing_Source::Entry_Start> Unit_Part::entry_starts() {
  std::vector<Entry_Start> out;
  std::vector<Part_Entries::Function_Facts> facts = function_facts();
  std::vector<EPDC_Entry *> all = entries();
  // Facts and entries both follow the unit's symbol order, so the same index means the same
  // function. The entries were made once while the facts are fresh, so both sizes bound the loop.
  // A function whose code_unit call fails has no start to show and is left out.
  for (size_t i = 0; i < all.size() && i < facts.size(); ++i) {
    uint32_t start = 0;
    if (static_cast<Function_Entry *>(all[i])->code_unit(start))
      out.push_back({start, facts[i].names.full_name});
  }
  return out;
}

IString Unit_Part::function_name_at(uint32_t address) {
  std::vector<Module_Address> forms;
  code().module_addresses(forms, address);
  for (const Module_Address &form : forms) {
    if (!(form.module_name() == module_->name()) || module_->image() == nullptr)
      continue;
    // The whole image is searched, not just this unit, so an address in another unit's function
    // can be named as well. The display name is preferred and the plain name is the fallback.
    if (Symbol_Address *symbol = module_->image()->symbol_at(form)) {
      const Entry_Record *entry = symbol->entry();
      return entry->display_name.str().empty() ? entry->name : entry->display_name;
    }
  }
  return IString();
}

IString Unit_Part::code_name_at(uint32_t address) {
  // The text takes "0x", eight digits and the end mark, 11 characters in all, so it fits. Address
  // 4096 gives "0x00001000".
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", address);
  return IString(text);
}

IString Unit_Part::message_text(uint32_t number) { return code().message_text(number); }

// What the views ask.

std::vector<Line_Block_Map::Segment> Unit_Part::segments() {
  std::vector<Line_Block_Map::Segment> out;
  for (Part_Listing::Chunk_Extent &chunk : loaded_contents()->chunk_extents())
    out.push_back({chunk.first_line, 0, chunk.start, chunk.size, std::move(chunk.offsets)});
  return out;
}

std::vector<Line_Block_Map::Code_Range> Unit_Part::ranges_of(const EPDC_File &f,
                                                             uint32_t source_line) {
  std::vector<Line_Block_Map::Code_Range> out;
  Unit_Debug_Model *unit = debug_module();
  if (unit == nullptr)
    return out;
  Program_Location location(unit->machine(), node_of(f), source_line, nullptr);
  Range_List ranges;
  unit->location_code_ranges(ranges, location);
  for (const std::unique_ptr<Module_Range> &range : ranges) {
    // The range is passed as its own start address. When several machine addresses come back the
    // first is used, and a range with none is left out.
    std::vector<uint32_t> start = machine_of(*range);
    if (!start.empty())
      out.push_back({0, start.front(), range->length().low_word()});
  }
  return out;
}

bool Unit_Part::is_ambiguous(const EPDC_File &f, uint32_t source_line) {
  Unit_Debug_Model *unit = debug_module();
  if (unit == nullptr)
    return false;
  Program_Location location(unit->machine(), node_of(f), source_line, nullptr);
  return location.is_ambiguous() != 0;
}

std::vector<uint32_t> Unit_Part::function_starts() {
  std::vector<uint32_t> out;
  for (EPDC_Entry *entry : entries()) {
    uint32_t start = 0;
    if (!static_cast<Function_Entry *>(entry)->code_unit(start))
      continue;
    if (uint32_t line = exact_listing_line(start))
      out.push_back(line);
  }
  // Entries follow symbol order, which need not be address order, while the result is given in
  // listing order. Equal lines are not merged.
  std::sort(out.begin(), out.end());
  return out;
}

// Goes through set_flags rather than changing flags_ directly, so the table hears of the change
// when the rule asks for it.
void Unit_Part::note_prepared() { set_flags(EPDC_Part::reported); }
