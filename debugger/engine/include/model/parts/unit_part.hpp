// A part over one compilation unit of a module image: its listing, its
// source files with their mixed views, and its function entries, made on
// first use from the unit's debug model.
#pragma once

#include "model/parts/class_record.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/function_entry.hpp"
#include "model/parts/part_entries.hpp"
#include "model/parts/part_places.hpp"
#include "model/views/epdc_file.hpp"
#include "model/views/mixed_view.hpp"
#include "model/views/node_source_facts.hpp"
#include "model/views/part_listing.hpp"
#include "model/views/part_sources.hpp"

#include <memory>
#include <vector>

class CUL_OS_Services;
class Debug_Module;
class EPDC_Part_Table;
class Module_Address;
class Module_Code_Service;
class Program_Location;
class Source_File_Node;
class Symbol_Node;
class Unit_Debug_Model;
class Unit_Module;

struct Block_Record;

// The inlined call whose copy of a function the entry starts, or null for an
// entry of any other kind.
const Block_Record *inlined_call_of(EPDC_Entry *entry);

class Unit_Part : public EPDC_Part,
                  public EPDC_Part_Contents,
                  public Part_Places,
                  public Listing_Source,
                  public View_Code {
public:
  // UNIT may be null for a part without debug information.
  Unit_Part(Debug_Module *unit, Unit_Module *module, uint32_t identifier, EPDC_Part_Table *table);
  Unit_Part(const Unit_Part &) = delete;
  Unit_Part &operator=(const Unit_Part &) = delete;
  ~Unit_Part() override;

  // The part.
  uint32_t identifier() override { return identifier_; }
  uint8_t flags() override { return flags_; }
  void set_flags(uint8_t bits) override;
  EPDC_Module *module() override;
  void unload() override;
  const IString &name() override;
  virtual const IString &base_name();
  EPDC_Part *as_no_debug_part() override { return nullptr; }
  bool holds_address(const Unsigned_Bits &) override { return false; }
  void find_entries(std::vector<EPDC_Entry *> &out, const IString &name,
                    uint32_t case_flag) override;
  bool has_entry(const IString &name, uint32_t case_flag) override;
  void find_inlined_copies(std::vector<EPDC_Entry *> &out, const IString &name,
                           uint32_t case_flag) override;
  class Inlined_Copy;
  EPDC_Entry *entry_by_id(uint32_t identifier) override;
  bool line_addresses(uint32_t view, uint32_t file, uint32_t line,
                      std::vector<Unsigned_Bits> &out) override;
  EPDC_Entry *entry_at_address(const Unsigned_Bits &address) override;
  EPDC_Entry *located_entry(uint32_t key) override;
  std::vector<EPDC_Entry *> entries() override;
  void load() override;
  uint16_t kind_word() override { return static_cast<uint16_t>(code_size_); }
  uint32_t disassembly_line(const Unsigned_Bits &address) override;
  uint32_t file_number_of(const void *file) override;
  uint32_t mixed_line(uint32_t view, const Unsigned_Bits &address) override;

  // What its change item shows.
  uint8_t language() override { return language_; }
  const IString *unit_name(uint32_t which) override;
  std::vector<EPDC_File *> source_files() override { return sources_.files(); }
  std::vector<EPDC_View *> mixed_views() override { return sources_.views(); }
  uint32_t listing_line_count() override;

  // Places in its views.
  uint32_t part_identifier() override { return identifier_; }
  uint32_t module_identifier() override;
  bool has_debug_info() override { return (flags_ & EPDC_Part::has_debug_info) != 0; }
  bool first_code_address(uint32_t file, uint32_t line, uint32_t &address) override;
  bool listing_address(uint32_t listing_line, uint32_t &address) override;
  uint32_t exact_listing_line(uint32_t address) override;
  bool source_line_at(uint32_t address, uint32_t &file, uint32_t &line) override;
  bool view_line_of(uint32_t view, uint32_t address, uint32_t &line) override;
  bool view_address(uint32_t view, uint32_t view_line, uint32_t &address) override;

  // What its listing asks.
  const Unsigned_Bits_Holder *disassembler() override;
  std::vector<Code_Range> code_ranges() override;
  bool read_code(CUL_Buffer &out, uint32_t address, uint32_t length) override;
  bool segmented_text(uint32_t address, IString &text) override;
  std::vector<Entry_Start> entry_starts() override;
  IString function_name_at(uint32_t address) override;
  IString code_name_at(uint32_t address) override;
  IString message_text(uint32_t number) override;

  // What its views ask.
  std::vector<Line_Block_Map::Segment> segments() override;
  std::vector<Line_Block_Map::Code_Range> ranges_of(const EPDC_File &file,
                                                    uint32_t source_line) override;
  bool is_ambiguous(const EPDC_File &file, uint32_t source_line) override;
  std::vector<uint32_t> function_starts() override;
  void note_prepared() override;

  // The unit's debug model, found on first use; null without a unit.
  Unit_Debug_Model *debug_module();
  // Whether the unit has a code public of the name (EXACT 0 ignores case).
  virtual uint32_t unit_ranges_at(const IString &name, uint32_t exact);
  // Whether the debug model is this part's.
  virtual bool is_for(const Unit_Debug_Model *unit);
  // -1 for a part with debug information, else 0; only a positive count is
  // searched.
  int32_t class_record_count() const { return class_record_count_; }
  Class_Record *find_class_record(const Symbol_Node *key);
  Debug_Module *unit() const { return unit_; }
  // Loads the part; its listing.
  Part_Listing *loaded_contents();
  Part_Listing *listing() const { return listing_.get(); }
  uint32_t code_size() const { return code_size_; }
  // 1-based; null outside the files, prepared as the sources prepare them.
  EPDC_File *file(uint32_t n);
  Mixed_View *view(uint32_t n);
  // Loads the part.
  uint32_t file_count() {
    load();
    return sources_.count();
  }
  // The number of the file made for the source-file node; 0 when none.
  uint32_t file_number_of_node(const Source_File_Node *node);
  EPDC_File *find_file_by_name(const IString &name);
  void set_source_file(const Source_File_Node *node, const IString &path, const IString &name);
  // KIND 1: N is a file, VALUE a source line; 2: VALUE is a listing line;
  // else N is a view and VALUE a mixed-view line.
  Location_Record location_record(uint32_t kind, uint32_t n, uint32_t value);
  Location_Record location_record_of_line(const Source_File_Node *node, uint32_t line);
  Function_Entry *entry_at(const Module_Address &address);
  // The source line a line of mixed view VIEW shows, with the start of the
  // function of its block's code when it has code; null without the view.
  std::unique_ptr<Program_Location> address_of_line(uint32_t view, uint32_t view_line);
  // The listing is counted again and the entries look their code up again.
  void forget_code();
  // The run-time entry when this is the run-time library's part, else null.
  EPDC_Entry *dmle_entry();
  // The module's code service.
  Module_Code_Service &code();
  // The upper-case base name of a file without its extension, as the host
  // names modules.
  static IString upper_stem(Module_Code_Service &code, const IString &path);
  Unit_Module *unit_module() const { return module_; }
  EPDC_Part_Table *table() const { return table_; }

protected:
  // Makes or renews the listing; the flags are the caller's.
  virtual void make_listing();
  void set_listing(std::unique_ptr<Part_Listing> listing) { listing_ = std::move(listing); }
  // The loaded flag set, the change noted when not yet noted.
  void mark_loaded();

private:
  class Symbol_Function;
  // An entry for each inlined call of the unit's code, made on first use.
  void make_inlined_copies();
  void make_sources();
  std::vector<Part_Entries::Function_Facts> function_facts();
  // The machine addresses of a module address.
  std::vector<uint32_t> machine_of(const Module_Address &address);
  const Source_File_Node *node_of(const EPDC_File &file) const;
  void take_unit_texts(CUL_OS_Services *os);

  Unit_Module *module_;
  Debug_Module *unit_;
  Unit_Debug_Model *debug_module_ = nullptr;
  EPDC_Part_Table *table_;
  uint32_t identifier_;
  uint8_t flags_ = 0xa8;
  uint8_t language_ = 0;
  uint32_t code_size_ = 32;
  IString name_;
  IString base_name_;
  // The unit texts its change item shows, taken when its sources are made.
  IString unit_texts_[2];
  std::unique_ptr<Part_Listing> listing_;
  std::vector<std::unique_ptr<Class_Record>> class_records_;
  int32_t class_record_count_ = 0;
  // Listings replaced by a reload, which the views made with them keep.
  std::vector<std::unique_ptr<Part_Listing>> old_listings_;
  std::vector<std::unique_ptr<Node_Source_Facts>> facts_;
  Part_Sources sources_;
  Part_Entries entries_;
  std::vector<std::unique_ptr<Function_Entry>> inlined_copies_;
  bool inlined_copies_made_ = false;
};
