// Exports, the debug data's directory and units, and the reader choice.
#include "eval/evaluator_manager.hpp"
#include "host/engine_host_services.hpp"
#include "image_fixture.hpp"
#include "readers/debug_info.hpp"
#include "readers/debug_reader.hpp"
#include "readers/reader_maker.hpp"
#include "symbol_fakes.hpp"

namespace {

using pefix::Bytes;

// Writes small PE images with exports or debug data, opens them through the image fixture, and
// checks what the module reports: its exports and entry symbol, its debug units, and the reader
// each unit chooses. Units_Test builds the debug data in one of several layouts and turns units
// into text for comparison. Reader_Choice_Test puts recording makers in place of the registered
// ones, so the arguments a unit hands to its reader can be inspected, and restores the defaults
// afterwards. Units are built on the first debug_units() call, which can also clear the module's
// debug base.
class Export_Test : public Image_Fixture {};

std::vector<std::string> export_names(Module_Image *module) {
  std::vector<std::string> names;
  CUL_Pointer_List<Entry_Record> &list = module->exports();
  for (uint32_t i = 0; i < list.count(); ++i)
    names.push_back(list.at(i)->name.str());
  return names;
}

// The cut keeps what stands before the sign: "name@4" becomes "name", and "@x" becomes an empty
// name but is still listed. The address 0x90000 lies in no section, so "far" is dropped.
TEST_F(Export_Test, NamesCutAtTheAtSign) {
  pefix::Image image = two_sections();
  uint32_t text = pefix::Image::rva_of(0);
  pefix::Exports exports;
  exports.names = {"name@4", "@x", "plain", "WinMain", "far"};
  exports.function_rvas = {text + 1, text + 2, text + 3, text + 4, 0x90000};
  pefix::add_exports(image, 1, exports);
  Module_Image *module = open("exp.dll", image);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(export_names(module), (std::vector<std::string>{"name", "", "plain", "WinMain"}))
      << "the export outside every section is left out";
  Entry_Record *first = module->exports().at(0);
  EXPECT_EQ(first->stored_name.str(), "name");
  EXPECT_EQ(first->display_name.str(), "name");
  // The offset counts from the start of the section, so the address text + 1 gives 1.
  EXPECT_EQ(first->offset, 1u);
  EXPECT_EQ(first->section, module->section_by_number(1));
  EXPECT_EQ(module->entry_symbol(*module), module->exports().at(3)) << "WinMain first";
}

TEST_F(Export_Test, EntrySymbolOrder) {
  // The order of preference is WinMain, main, MAIN. The first two cases list the winner last, so
  // the choice cannot come from the export order; "Main" matches none, as case counts.
  struct Case {
    std::vector<std::string> names;
    std::string expected;
  } cases[] = {
      {{"MAIN", "main", "WinMain"}, "WinMain"},
      {{"MAIN", "main"}, "main"},
      {{"MAIN", "Main"}, "MAIN"},
      {{"Main"}, ""},
  };
  for (const Case &c : cases) {
    pefix::Image image = two_sections();
    pefix::Exports exports;
    exports.names = c.names;
    for (size_t i = 0; i < c.names.size(); ++i)
      exports.function_rvas.push_back(pefix::Image::rva_of(0) + static_cast<uint32_t>(i));
    pefix::add_exports(image, 1, exports);
    Module_Image *module = open("entry.exe", image);
    ASSERT_NE(module, nullptr);
    Entry_Record *entry = module->entry_symbol(*module);
    EXPECT_EQ(entry == nullptr ? "" : entry->name.str(), c.expected);
    // Every case uses the same file name, so the opened files are dropped before the next image is
    // written and opened.
    files_.clear();
  }
}

TEST_F(Export_Test, OrdinalPastTheFunctionsSkipsThatName) {
  pefix::Image image = two_sections();
  pefix::Exports exports;
  exports.names = {"a", "b", "c"};
  exports.function_rvas = {pefix::Image::rva_of(0), pefix::Image::rva_of(0) + 4};
  // Names reach their functions through these ordinals. b has 2, past the two functions there are,
  // and is skipped alone; c has 1 and so gets the second function, at offset 4.
  exports.ordinals = {0, 2, 1};
  pefix::add_exports(image, 1, exports);
  Module_Image *module = open("ord.dll", image, false);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(export_names(module), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(module->exports().at(1)->offset, 4u);
}

TEST_F(Export_Test, NoExportTable) {
  Module_Image *module = open("none.exe", two_sections());
  ASSERT_NE(module, nullptr);
  // Asked twice on purpose: the second call must give the same empty list as the first.
  EXPECT_EQ(module->exports().count(), 0u);
  EXPECT_EQ(module->exports().count(), 0u);
  EXPECT_EQ(module->entry_symbol(*module), nullptr);
}

// Units.

class Units_Test : public Image_Fixture {
protected:
  // An image with two code sections and the data in the overlay behind a
  // CodeView entry, or at the directory position for the HLL layouts.
  Module_Image *image_with(const std::string &signature, pefix::Layout layout,
                           const std::vector<pefix::Subsection> &items) {
    pefix::Image image = two_sections();
    // This becomes section number 3, which the segment ranges in the tests below refer to.
    image.sections.push_back({".text2", pefix::code, 0, Bytes(0x40, 0x90)});
    Bytes data = pefix::nb_data(signature, layout, items);
    if (layout == pefix::Layout::codeview) {
      // The overlay follows the data of the sections, so the third section is added before the
      // offset is asked for. The entry type 2 is the PE format's number for CodeView data.
      image.overlay = data;
      pefix::add_debug_directory(image, 1, {{2, image.overlay_offset()}});
    } else {
      pefix::add_debug_content(image, 1, data);
    }
    // The counter gives each image its own file name, so a test can open several.
    return open("units" + std::to_string(count_++) + ".exe", image);
  }
  // One text per unit: kind, version, name, then each range as [name:section:offset+size]. A range
  // of 0x10 bytes at the start of section 1 reads [1:1:0+16].
  static std::vector<std::string> describe(Module_Image *module) {
    std::vector<std::string> out;
    CUL_Pointer_List<Debug_Module> &units = module->debug_units();
    for (uint32_t i = 0; i < units.count(); ++i) {
      auto *unit = static_cast<Debug_Info *>(units.at(i));
      std::string text = std::to_string(unit->kind()) + " " + std::to_string(unit->version()) +
                         " " + unit->module_name().str();
      CUL_Pointer_List<Segment_Range> &ranges = unit->segment_ranges();
      for (uint32_t r = 0; r < ranges.count(); ++r)
        text += " [" + ranges.at(r)->name.str() + ":" +
                std::to_string(ranges.at(r)->section->number) + ":" +
                std::to_string(ranges.at(r)->offset) + "+" + std::to_string(ranges.at(r)->size) +
                "]";
      out.push_back(text);
    }
    return out;
  }
  int count_ = 0;
};

TEST_F(Units_Test, CodeViewUnitsNumberedInIndexOrder) {
  // The entries are given in the order 9, 1, 5 and the units must come out as 1, 5, 9.
  Module_Image *module =
      image_with("NB09", pefix::Layout::codeview,
                 {{0x120, 9, pefix::codeview_module(0, {{1, 0x10, 0x20}}, "nine")},
                  {0x120, 1, pefix::codeview_module(pefix::style_hl, {{1, 0, 0x10}}, "one")},
                  {0x120, 5, pefix::codeview_module(pefix::style_cv, {{3, 4, 8}}, "five")},
                  {0x125, 5, Bytes(12, 1)},
                  {0x127, 5, Bytes(4, 2)},
                  {0x125, 5, Bytes(20, 3)},
                  {0x129, 0xFFFF, Bytes(8, 4)},
                  {0x12A, 0xFFFF, Bytes(16, 5)},
                  {0x12B, 0xFFFF, Bytes(24, 6)}});
  ASSERT_NE(module, nullptr);
  // The version 14640 is 0x3930, the signature's digits "09" read as a little-endian word. The
  // unit with style_hl is of kind 3 and has version 0 instead.
  EXPECT_EQ(describe(module),
            (std::vector<std::string>{"3 0 one [1:1:0+16]", "2 14640 five [1:3:4+8]",
                                      "2 14640 nine [1:1:16+32]"}));
  auto *five = static_cast<Debug_Info *>(module->debug_units().at(1));
  ASSERT_NE(five->symbols_region(), nullptr);
  EXPECT_EQ(five->symbols_region()->region_size(), 20u) << "the later subsection takes the slot";
  ASSERT_NE(five->lines_region(), nullptr);
  // The subsections with index 0xFFFF belong to no unit; they fill the module's global regions,
  // told apart here by their sizes.
  CodeView_Globals *globals = module->codeview_globals();
  ASSERT_NE(globals, nullptr);
  EXPECT_EQ(globals->global_symbols->region_size(), 8u);
  EXPECT_EQ(globals->global_publics->region_size(), 16u);
  EXPECT_EQ(globals->global_types->region_size(), 24u);
  // Asking for the units again must not append them a second time.
  EXPECT_EQ(module->debug_units().count(), 3u);
}

TEST_F(Units_Test, OnlyEmptyModuleEntries) {
  // The entry is there but its size is zero, so it makes no unit, yet the directory itself counts
  // as read.
  pefix::Subsection empty{0x120, 1, pefix::codeview_module(0, {}, "x")};
  empty.zero_size = true;
  Module_Image *module = image_with("NB11", pefix::Layout::codeview, {empty});
  ASSERT_NE(module, nullptr);
  // The base is read before debug_units(), since that call is the one that could clear it.
  uint32_t base = module->debug_base();
  EXPECT_EQ(module->debug_units().count(), 0u);
  EXPECT_EQ(module->codeview_globals(), nullptr);
  EXPECT_EQ(module->debug_base(), base) << "success with no units keeps the base";
  EXPECT_NE(base, 0u);
}

TEST_F(Units_Test, HllLayout) {
  // Names of 300 and 128 characters must both come through whole; only the longer one is built
  // with the last argument true.
  std::string long_name(300, 'L');
  Module_Image *module = image_with(
      "NB04", pefix::Layout::hll,
      {{0x101, 0xFFFF,
        pefix::hll_module(0, 0, 4, {{1, 0, 8}, {0, 0, 1}, {9, 0, 1}, {3, 2, 2}}, "ffff", false)},
       {0x101, 2, pefix::hll_module(pefix::style_hl, 0, 6, {{1, 1, 1}}, long_name, true)},
       {0x101, 3, pefix::hll_module(0, 0, 5, {{1, 0, 0x10}}, std::string(128, 'S'), false)},
       {0x101, 4, pefix::hll_module(pefix::style_cv, 0, 4, {{1, 0, 4}}, "cv", false)},
       {0x101, 5, pefix::hll_module(0, 0, 4, {{1, 0, 4}}, "", false)},
       {0x102, 2, Bytes(4, 0)},
       {0x108, 2, Bytes(6, 0)},
       {0x10B, 2, Bytes(8, 0)},
       {0x104, 2, Bytes(10, 0)},
       {0x105, 2, Bytes(12, 0)}});
  ASSERT_NE(module, nullptr);
  // In this layout a unit's version is its own level, 4 to 6, except for the style_cv unit: that
  // one is of kind 2 and takes the digits "04", 0x3430 or 13360. The unit at index 0xFFFF is an
  // ordinary one and comes last. Its ranges in sections 0 and 9 match no section and are dropped,
  // and the names 1 and 2 count only the ranges that are kept.
  std::vector<std::string> expected{"3 6 " + long_name + " [1:1:1+1]",
                                    "3 5 " + std::string(128, 'S') + " [1:1:0+16]",
                                    "2 13360 cv [1:1:0+4]", "3 4 ffff [1:1:0+8] [2:3:2+2]"};
  EXPECT_EQ(describe(module), expected) << "the unit without a name is dropped";
  auto *two = static_cast<Debug_Info *>(module->debug_units().at(0));
  // Each subsection has its own size so that the regions can be told apart: 0x102 is publics,
  // 0x108 types, 0x10B lines and 0x104 symbols. The 12 bytes of 0x105 do not replace the lines
  // here.
  EXPECT_EQ(two->publics_region()->region_size(), 4u);
  EXPECT_EQ(two->types_region()->region_size(), 6u);
  EXPECT_EQ(two->lines_region()->region_size(), 8u);
  EXPECT_EQ(two->symbols_region()->region_size(), 10u);
}

TEST_F(Units_Test, OldLayoutAndUnknownDigits) {
  Module_Image *module = image_with(
      "NB00", pefix::Layout::old,
      {{0x101, 1, pefix::old_module({{1, 0, 4}, {3, 8, 8}}, "old")}, {0x105, 1, Bytes(4, 0)}});
  ASSERT_NE(module, nullptr);
  // The version 12336 is 0x3030, the digits "00". Here 0x105 does supply the lines, unlike in the
  // HLL layout.
  EXPECT_EQ(describe(module), (std::vector<std::string>{"2 12336 old [1:1:0+4] [2:3:8+8]"}));
  EXPECT_NE(static_cast<Debug_Info *>(module->debug_units().at(0))->lines_region(), nullptr);

  // A companion file is taken with any signature; digits "05" name no layout.
  write("odd.dbg",
        pefix::companion(7,
                         pefix::nb_data("NB05", pefix::Layout::hll,
                                        {{0x101, 1, pefix::hll_module(0, 0, 4, {}, "x", false)}})));
  // The record in the image and the companion file carry the same number, 7, and the record gives
  // the file's name.
  pefix::Image image = two_sections();
  pefix::add_debug_content(image, 1, pefix::nb0f_record(7, "odd.dbg"));
  Module_Image *odd = open("odd.exe", image);
  ASSERT_NE(odd, nullptr);
  // Opening accepts the companion and sets a base. The digits are judged only when the units are
  // asked for, and that failure resets the base to 0.
  EXPECT_EQ(odd->debug_base(), 0x80000005u);
  EXPECT_EQ(odd->debug_units().count(), 0u);
  EXPECT_EQ(odd->debug_base(), 0u) << "cleared";
}

TEST_F(Units_Test, UnknownLayoutClearsTheBase) {
  // NB08 data whose directory has no entries.
  Module_Image *module = image_with("NB08", pefix::Layout::codeview, {});
  ASSERT_NE(module, nullptr);
  // Compare the zero-size entry in the test above: there the read succeeds and the base stays,
  // here it fails and the base is cleared.
  EXPECT_NE(module->debug_base(), 0u);
  EXPECT_EQ(module->debug_units().count(), 0u);
  EXPECT_EQ(module->debug_base(), 0u) << "an empty directory is a failure";
}

// Reader choice with a maker that records its arguments.
struct Recorded_Reader : Scripted_Reader {
  // In the initialiser list the name means the parameter, so the base gets its handlers from the
  // argument and not from the field, which is not yet built at that point.
  explicit Recorded_Reader(const Reader_Arguments &arguments)
      : Scripted_Reader(arguments.handlers), arguments(arguments) {}
  Reader_Arguments arguments;
};

class Reader_Choice_Test : public Units_Test {
protected:
  void SetUp() override {
    Units_Test::SetUp();
    // The registry lives outside the fixture and these makers capture it, so they must not stay
    // registered past TearDown.
    for (Reader_Family family : {Reader_Family::codeview, Reader_Family::hll})
      register_reader_maker(family, [this, family](const Reader_Arguments &arguments) {
        made.push_back({family, arguments});
        return std::make_unique<Recorded_Reader>(arguments);
      });
  }
  // This also undoes the makers that single tests register themselves, including the null one.
  void TearDown() override {
    for (Reader_Family family : {Reader_Family::codeview, Reader_Family::hll})
      register_reader_maker(family, default_reader_maker(family));
    Units_Test::TearDown();
  }
  // The index is the position in the unit list. In the tests here the subsections are numbered
  // from 1, so unit 0 is the one with subsection index 1.
  Debug_Info *unit(Module_Image *module, uint32_t index) {
    return static_cast<Debug_Info *>(module->debug_units().at(index));
  }
  std::vector<std::pair<Reader_Family, Reader_Arguments>> made;
};

TEST_F(Reader_Choice_Test, Table) {
  // Each unit has another mix of subsections and level, and that mix decides whether it gets a
  // reader, of which family, and with which companion.
  Module_Image *module =
      image_with("NB04", pefix::Layout::hll,
                 {{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 4}}, "publics_only", false)},
                  {0x102, 1, Bytes(4, 0)},
                  {0x101, 2, pefix::hll_module(0, 0, 4, {{1, 0, 4}}, "typed", false)},
                  {0x103, 2, Bytes(4, 0)},
                  {0x101, 3, pefix::hll_module(0, 0, 4, {{1, 0, 4}}, "$$HL04", false)},
                  {0x104, 3, Bytes(4, 0)},
                  {0x101, 4, pefix::hll_module(0, 0, 4, {{1, 0, 4}}, "$$HL04", false)},
                  {0x104, 4, Bytes(4, 0)},
                  {0x101, 5, pefix::hll_module(0, 0, 4, {{1, 0, 4}}, "untyped", false)},
                  {0x109, 5, Bytes(4, 0)},
                  {0x101, 6, pefix::hll_module(0, 0, 2, {{1, 0, 4}}, "level2", false)},
                  {0x104, 6, Bytes(4, 0)},
                  {0x101, 7, pefix::hll_module(0, 0, 2, {{1, 0, 4}}, "level2_publics", false)},
                  {0x104, 7, Bytes(4, 0)},
                  {0x102, 7, Bytes(4, 0)},
                  {0x101, 8, pefix::hll_module(0, 0, 4, {{1, 0, 4}}, "nothing", false)},
                  {0x101, 9, pefix::hll_module(pefix::style_cv, 0, 4, {{1, 0, 4}}, "cv", false)},
                  {0x104, 9, Bytes(4, 0)}});
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(module->debug_units().count(), 9u);
  Debug_Info *publics_only = unit(module, 0);
  // A unit with publics alone still gets a reader, although it counts as having no debug data. Its
  // companion is the first unit in the list named $$HL04, at position 2.
  ASSERT_NE(publics_only->choose_reader(), nullptr);
  EXPECT_EQ(publics_only->has_debug_data(), 0u);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].first, Reader_Family::hll);
  EXPECT_EQ(made[0].second.companion, unit(module, 2)) << "the first $$HL04";
  EXPECT_EQ(made[0].second.publics, publics_only->publics_region());
  EXPECT_EQ(made[0].second.version, 4u);
  EXPECT_EQ(made[0].second.unit, publics_only);
  EXPECT_EQ(made[0].second.file, last_file());
  // Both calls return the one reader already made, and the next line checks that the maker did not
  // run again.
  EXPECT_EQ(publics_only->choose_reader(), publics_only->choose_reader()) << "made once";
  EXPECT_EQ(made.size(), 1u);

  ASSERT_NE(unit(module, 1)->choose_reader(), nullptr);
  EXPECT_EQ(made.back().second.companion, nullptr) << "a unit with types seeks no companion";
  ASSERT_NE(unit(module, 2)->choose_reader(), nullptr);
  EXPECT_EQ(made.back().second.companion, nullptr) << "$$HL04 finds itself first";
  ASSERT_NE(unit(module, 3)->choose_reader(), nullptr);
  EXPECT_EQ(made.back().second.companion, unit(module, 2)) << "the second finds the first";
  // Subsection 0x109 is enough to count as debug data, even without types or symbols.
  EXPECT_EQ(unit(module, 4)->has_debug_data(), 1u);
  // The level 2 unit has a 0x104 subsection, yet it does not count as symbols at that level, so
  // nothing is left to read. The next unit differs only in its publics, and those do earn it a
  // reader.
  EXPECT_EQ(unit(module, 5)->choose_reader(), nullptr) << "level 2 has no symbols";
  EXPECT_EQ(unit(module, 5)->has_debug_data(), 0u);
  EXPECT_NE(unit(module, 6)->choose_reader(), nullptr) << "level 2 with publics";
  EXPECT_EQ(unit(module, 7)->choose_reader(), nullptr);
  // With no reader the unit still answers: a null evaluator and an empty list of publics.
  EXPECT_EQ(unit(module, 7)->evaluator(), nullptr);
  EXPECT_EQ(unit(module, 7)->publics().count(), 0u);
  size_t before = made.size();
  ASSERT_NE(unit(module, 8)->choose_reader(), nullptr);
  // The unit's style picks the family: style_cv leads to the CodeView maker even though the image
  // has the HLL layout.
  EXPECT_EQ(made.back().first, Reader_Family::codeview);
  EXPECT_EQ(made.size(), before + 1);

  // Released and made again with the same arguments.
  Reader_Arguments first = made[0].second;
  // The first arguments were copied by value just above because the next reader appends to made,
  // which can move its elements.
  EXPECT_EQ(publics_only->release_reader(), 0u);
  ASSERT_NE(publics_only->choose_reader(), nullptr);
  const Reader_Arguments &again = made.back().second;
  EXPECT_EQ(again.symbols, first.symbols);
  EXPECT_EQ(again.publics, first.publics);
  EXPECT_EQ(again.companion, first.companion);
  EXPECT_EQ(again.version, first.version);
}

// The host's loader gives its files the evaluator manager's name services,
// which reach the readers as their language handlers.
TEST_F(Reader_Choice_Test, HostLoaderHandsTheManagersHandlersToReaders) {
  Engine_Host_Services host(nullptr);
  const Language_Handler_List *handlers = host.context_word();
  ASSERT_NE(handlers, nullptr);
  // This is the list itself, not a copy, so handlers appended below are seen through the pointer
  // taken earlier.
  CUL_Pointer_List<Language_Handler> &services = host.evaluator_manager(nullptr)->disassemblers();
  EXPECT_EQ(handlers, &services);
  EXPECT_EQ(host.context_word(), handlers) << "taken once";
  Scripted_Language_Handler other(6, 0), pli(9, 0);
  services.append(&other);
  services.append(&pli);
  // The loader has to be in place before the image is opened, as the files get their handlers
  // through it.
  loader_ = host.image_loader();
  Module_Image *module = image_with(
      "NB04", pefix::Layout::hll,
      {{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 4}}, "u", false)}, {0x104, 1, Bytes(4, 0)}});
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(last_file()->language_handlers(), handlers);
  EXPECT_EQ(module->language_handlers(), handlers);
  auto *reader = static_cast<Recorded_Reader *>(unit(module, 0)->choose_reader());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->arguments.handlers, handlers);
  // The code is set after the reader was made, so the handler is looked up when asked for: code 9
  // matches pli, not the handler for 6.
  reader->language_code = 9;
  EXPECT_EQ(reader->language_handler(), &pli);
  for (uint32_t i = 0; i < module->modules().count(); ++i)
    EXPECT_EQ(module->modules().at(i)->language_handlers(), handlers);
  // The files go before the host's list of handlers.
  files_.clear();
  // host is local to this test, so the fixture must not keep a loader obtained from it.
  loader_ = nullptr;
}

// A reader whose publics are its own records.
struct Publics_Reader : Scripted_Reader {
  uint32_t publics(CUL_Pointer_List<Entry_Record> &out, const Section_List &) override {
    // The list receives a pointer to a record inside the reader, so the entry is good only as long
    // as the reader lives.
    out.append(&record);
    return 0;
  }
  Entry_Record record;
};

TEST_F(Reader_Choice_Test, PublicsDoNotOutliveTheReader) {
  // Takes the place of the recording maker from SetUp, so made stays empty in this test.
  register_reader_maker(Reader_Family::hll, [](const Reader_Arguments &) {
    auto reader = std::make_unique<Publics_Reader>();
    reader->record.name = "p";
    return reader;
  });
  Module_Image *module = image_with(
      "NB04", pefix::Layout::hll,
      {{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 4}}, "u", false)}, {0x102, 1, Bytes(4, 0)}});
  ASSERT_NE(module, nullptr);
  Debug_Info *u = unit(module, 0);
  ASSERT_EQ(u->publics().count(), 1u);
  EXPECT_EQ(u->publics().at(0)->name.str(), "p");
  // Releasing the reader destroys its record, so the unit has to forget the list it filled from
  // it; a kept list would point at freed memory.
  u->release_reader();
  // Asking again makes a new reader and new records; nothing dangles (ASan).
  ASSERT_EQ(u->publics().count(), 1u);
  EXPECT_EQ(u->publics().at(0)->name.str(), "p");
  CUL_Pointer_List<Entry_Record> none;
  EXPECT_EQ(module->unit_publics(none, nullptr), 0u);
}

TEST_F(Reader_Choice_Test, UnregisteredKindGivesNoReader) {
  // A null maker leaves the family without a way to make a reader. The unit has symbols, so the
  // null result comes from the registry and not from its data.
  register_reader_maker(Reader_Family::hll, nullptr);
  Module_Image *module = image_with(
      "NB04", pefix::Layout::hll,
      {{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 4}}, "u", false)}, {0x104, 1, Bytes(4, 0)}});
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(unit(module, 0)->choose_reader(), nullptr);
  // The file name is still available, so for this unit it does not depend on a reader.
  EXPECT_EQ(unit(module, 0)->file_name().str(), "u");
}

} // namespace
