#include "readers/debug_info.hpp"

#include "host/cul_os_services.hpp"
#include "images/module_image.hpp"
#include "readers/debug_reader.hpp"
#include "readers/reader_maker.hpp"

#include <cstdio>
#include <map>
#include <mutex>

namespace {

struct Maker_Registry {
  std::mutex lock;
  std::map<Reader_Family, Reader_Maker> makers;
};

Maker_Registry &registry() {
  static Maker_Registry *makers = [] {
    auto *made = new Maker_Registry; // lives to the end of the process
    made->makers[Reader_Family::hll] = default_reader_maker(Reader_Family::hll);
    made->makers[Reader_Family::codeview] = default_reader_maker(Reader_Family::codeview);
    return made;
  }();
  return *makers;
}

} // namespace

Reader_Maker default_reader_maker(Reader_Family family) {
  return Reader_Maker(family == Reader_Family::hll ? make_hll_reader : make_codeview_reader);
}

void register_reader_maker(Reader_Family family, Reader_Maker maker) {
  Maker_Registry &makers = registry();
  std::lock_guard guard(makers.lock);
  if (maker)
    makers.makers[family] = std::move(maker);
  else
    makers.makers.erase(family);
}

Reader_Maker reader_maker(Reader_Family family) {
  Maker_Registry &makers = registry();
  std::lock_guard guard(makers.lock);
  auto found = makers.makers.find(family);
  return found == makers.makers.end() ? Reader_Maker() : found->second;
}

Debug_Info::Debug_Info(Module_Image *image, const Language_Handler_List *handlers)
    : Debug_Module(image, handlers), module_image_(image) {}

Debug_Info::~Debug_Info() {
  // The publics are the reader's records.
  publics_ = CUL_Pointer_List<Entry_Record>();
  reader_.reset();
}

IString &Debug_Info::copy_file_name(IString &result) { return result = file_name(); }

const IString &Debug_Info::file_name() {
  if (!file_name_made_) {
    file_name_made_ = true;
    CUL_OS_Services *services = image_file() == nullptr ? nullptr : image_file()->owner();
    if (services != nullptr)
      services->file_name(file_name_, module_name_);
    else
      file_name_ = module_name_;
  }
  return file_name_;
}

IString &Debug_Info::copy_module_name(IString &result) { return result = module_name_; }

void Debug_Info::add_range(std::unique_ptr<Segment_Range> range) {
  ranges_.append(range.get());
  range_store_.push_back(std::move(range));
}

bool Debug_Info::has_symbols_or_types() const {
  return !level_two_hll() && (counts(symbols_region_.get()) || counts(types_region_.get()));
}

bool Debug_Info::has_lines() const { return !level_two_hll() && counts(lines_region_.get()); }

uint32_t Debug_Info::has_debug_data() {
  if (level_two_hll())
    return 0;
  if (kind_ == codeview && (version_ == 0x3930 || version_ == 0x3131))
    return counts(lines_region_.get()) ? 1 : 0;
  return counts(symbols_region_.get()) || counts(types_region_.get()) || counts(lines_region_.get())
             ? 1
             : 0;
}

Debug_Info *Debug_Info::find_companion() {
  char name[32];
  std::snprintf(name, sizeof name, kind_ == codeview ? "$$CV%2.2hd" : "$$HL%2.2hd",
                static_cast<short>(version_));
  // Gap modules are named after the file and never match, so the debug units suffice.
  CUL_Pointer_List<Debug_Module> &units = module_image_->debug_units();
  for (uint32_t i = 0; i < units.count(); ++i) {
    Debug_Module *unit = units.at(i);
    if (unit->module_name().str() != name)
      continue;
    return unit == this ? nullptr : static_cast<Debug_Info *>(unit);
  }
  return nullptr;
}

Debug_Reader *Debug_Info::choose_reader() {
  if (reader_ != nullptr)
    return reader_.get();
  if (!has_lines() && !has_symbols_or_types() && !counts(publics_region_.get()))
    return nullptr;
  Debug_Info *companion = counts(types_region_.get()) ? nullptr : find_companion();
  Reader_Maker maker = reader_maker(reader_family(kind_));
  if (!maker)
    return nullptr;
  Reader_Arguments arguments;
  arguments.file = image_file();
  arguments.unit = this;
  arguments.version = version_;
  arguments.symbols = symbols_region_.get();
  arguments.types = types_region_.get();
  arguments.lines = lines_region_.get();
  arguments.publics = publics_region_.get();
  arguments.companion = companion;
  arguments.handlers = language_handlers();
  reader_ = maker(arguments);
  return reader_.get();
}

uint32_t Debug_Info::release_reader() {
  // The publics, the code publics and their nodes point into the reader's
  // records: they go with it.
  publics_ = CUL_Pointer_List<Entry_Record>();
  forget_reader_records();
  reader_.reset();
  return 0;
}

CUL_Pointer_List<Entry_Record> &Debug_Info::publics() {
  if (publics_.count() != 0)
    return publics_;
  Debug_Reader *reader = choose_reader();
  if (reader != nullptr) {
    Section_List copy(module_image_->sections());
    reader->publics(publics_, copy);
  }
  return publics_;
}

CUL_Pointer_List<Segment_Range> &Debug_Info::segment_ranges() {
  if (ranges_.count() == 0)
    module_image_->fill_unit_ranges(this, ranges_);
  return ranges_;
}

Language_Handler *Debug_Info::evaluator() {
  Debug_Reader *reader = choose_reader();
  return reader == nullptr ? nullptr : reader->language_handler();
}
