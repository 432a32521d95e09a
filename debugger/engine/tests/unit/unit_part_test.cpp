// Modules and parts over the real symbol layer: m.c compiled by clang, its
// PDB grafted into the image as HLL data. llvm-pdbutil and llvm-symbolizer
// judge the entries, the listing and the mixed view.
#include "model/parts/unit_module.hpp"
#include "model/parts/unit_part.hpp"

#include "cul/cul_buffer.hpp"
#include "eval/engine_evaluated_expression.hpp"
#include "eval/engine_evaluation_context.hpp"
#include "eval/scope_context_source.hpp"
#include "eval/scope_node.hpp"
#include "evaltest_loader.hpp"
#include "hll_fixture.hpp"
#include "idsl/address_location.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "idsl/module.hpp"
#include "idsl/module_address.hpp"
#include "loader_fakes.hpp"
#include "model/monitors/part_evaluation.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/module_code_service.hpp"
#include "model/parts/no_debug_part.hpp"
#include "model/parts/unit_part_evaluation.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/views/node_source_facts.hpp"
#include "model_fixture.hpp"
#include "program/module_debug_model.hpp"
#include "program/module_unit_table.hpp"
#include "program/program_location.hpp"
#include "program/source_file_node.hpp"
#include "program/unit_debug_model.hpp"
#include "readers/debug_module.hpp"
#include "tool_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <sstream>

namespace {

// The image's sections placed at their addresses, their bytes read from the
// file.
class File_Code_Service : public Module_Code_Service {
public:
  // Reads the whole file once, so later reads come from this copy and not from the disk. The image
  // and session pointers are not owned and must outlive the service. A file that cannot be opened
  // leaves the copy empty, and read_code then fails its bounds check.
  File_Code_Service(Executable_Image *image, std::string path, Engine_Session *session)
      : image_(image), path_(std::move(path)), session_(session) {
    std::ifstream in(path_, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Appends to the list without clearing it, and counts the call even when nothing is found. With
  // a section at 0x401000, offset 0x10 gives 0x401010; if that section is also the doubled one,
  // 0x501010 follows as a second place.
  void machine_addresses(std::vector<uint32_t> &out, const Module_Address &address) override {
    ++machine_queries;
    const Image_Section *section = image_->section_by_number(address.section());
    if (section != nullptr && address.module_name() == IString(path_))
      out.push_back(section->address + address.offset().low_word());
    if (section != nullptr && section->number == doubled_section)
      out.push_back(section->address + 0x100000 + address.offset().low_word());
  }
  // Gives a location only when there is exactly one address. No address and two addresses both
  // yield null, which is how doubled_section takes the hook variables' locations away. The query
  // also counts in machine_queries.
  std::unique_ptr<Location> machine_location(const Module_Address &address) override {
    std::vector<uint32_t> found;
    machine_addresses(found, address);
    if (found.size() != 1)
      return nullptr;
    return std::make_unique<Address_Location>(nullptr, Unsigned_Bits(found.front()));
  }
  void module_addresses(std::vector<Module_Address> &out, uint32_t address) override {
    Section_List &sections = image_->sections();
    for (uint32_t i = 0; i < sections.count(); ++i) {
      const Image_Section *s = sections.at(i);
      // The lower bound is tested first so that the unsigned subtraction cannot wrap. The end is
      // exclusive: a section at 0x1000 of size 0x200 holds 0x11FF but not 0x1200.
      if (address >= s->address && address - s->address < s->size)
        out.emplace_back(IString(path_), s->number, Unsigned_Bits(address - s->address));
    }
  }
  bool read_code(CUL_Buffer &out, uint32_t address, uint32_t length) override {
    // While a generator is set, neither the address nor the sections are looked at. Failures and
    // bytes are drawn from the generator that also picks the test's arguments, so one seed fixes
    // the whole run.
    if (scramble != nullptr) {
      // Hostile debuggee: the read fails now and then, else gives random bytes.
      if ((*scramble)() % 5 == 0)
        return false;
      std::vector<uint8_t> bytes(length);
      for (uint8_t &b : bytes)
        b = static_cast<uint8_t>((*scramble)());
      out.assign(bytes.data(), length);
      return true;
    }
    std::vector<Module_Address> forms;
    module_addresses(forms, address);
    if (forms.empty())
      return false;
    const Image_Section *s = image_->section_by_number(forms.front().section());
    // Turns the address into a file offset: with a section at 0x1000 whose bytes start at 0x400 in
    // the file, 0x1010 becomes 0x410. The sum is made in 64 bits so that it cannot wrap before the
    // check below.
    uint64_t at = uint64_t{s->raw_offset} + (address - s->address);
    // The read must end inside both the section and the file's bytes. It is not shortened to fit:
    // a read that crosses the section's end fails as a whole and leaves the buffer as it was.
    if (address - s->address + uint64_t{length} > s->size || at + length > bytes_.size())
      return false;
    out.assign(reinterpret_cast<const uint8_t *>(bytes_.data()) + at, length);
    return true;
  }
  bool readable_range(uint32_t address, uint32_t &start, uint32_t &length) override {
    std::vector<Module_Address> forms;
    module_addresses(forms, address);
    if (forms.empty())
      return false;
    const Image_Section *s = image_->section_by_number(forms.front().section());
    // The stretch is the address's 4 KB page cut to its section. For a section at 0x401200 of size
    // 0x300 and the address 0x401234, the page start 0x401000 moves up to 0x401200, the end is the
    // smaller of 0x401500 and 0x402000, and the length is 0x300.
    start = address & ~0xFFFu;
    start = std::max(start, s->address);
    length = std::min(s->address + s->size, (address & ~0xFFFu) + 0x1000) - start;
    return true;
  }
  // Selector 8 and the offset in 16-bit code when SEGMENTED is set.
  bool segmented_text(uint32_t address, IString &text) override {
    if (!segmented)
      return false;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0008:%04X", address & 0xFFFFu);
    text = IString(buffer);
    return true;
  }
  const Unsigned_Bits_Holder *disassembler() override { return &instruction_set_; }
  Engine_Session *session() override { return session_; }
  CUL_OS_Services *os_services() override { return nullptr; }
  // Puts the number into the text, so a test can tell which message was asked for, as the one over
  // unreadable memory does with "message 158".
  IString message_text(uint32_t number) override {
    return IString("message " + std::to_string(number));
  }
  // A name missing from the map gives an empty string and is not added, so an unset setting and
  // one set to empty look alike to the caller.
  IString setting(const IString &name) override {
    auto found = settings.find(name.str());
    return found == settings.end() ? IString() : IString(found->second);
  }

  std::map<std::string, std::string> settings;
  // Counts the calls of machine_addresses, those made through machine_location included. Tests
  // compare differences, not totals, to see whether an address was looked up again or remembered.
  uint32_t machine_queries = 0;
  // Not owned. Null serves the file's real bytes; otherwise the generator must live as long as
  // reads can happen.
  std::mt19937 *scramble = nullptr;
  // Module addresses of this section lie at two places.
  uint32_t doubled_section = 0;
  bool segmented = false;

private:
  Executable_Image *image_;
  std::string path_;
  Engine_Session *session_;
  std::string bytes_;
  Intel_Instruction_Set instruction_set_;
};

struct Symbolized {
  std::string function;
  uint32_t line = 0;
};

class Unit_Part_Test : public Model_Fixture {
protected:
  // The image fixture's folder and factory, used from this fixture.
  struct Images : HLL_Fixture {
    // GoogleTest leaves TestBody pure virtual, so an empty one is needed before the fixture can be
    // created as a plain member.
    void TestBody() override {}
    using HLL_Fixture::image_with_items;
    using Image_Fixture::files_;
    using Image_Fixture::open_file;
    using Image_Fixture::path;
    using Image_Fixture::SetUp;
    using Image_Fixture::TearDown;
  };

  void SetUp() override {
    Model_Fixture::SetUp();
    images_.SetUp();
    original_ = std::string(ORX_PE_DIR) + "/m.exe";
    converted_ = images_.path("m_hll.exe");
    // The script writes the converted image into the fixture's folder, leaving the linked one as
    // it is for llvm-symbolizer. A nonzero exit status fails the set-up, and the test's body is
    // then not run.
    std::string command = "/usr/bin/python3 " PDB_TO_HLL " '" + original_ +
                          "' '" ORX_PE_DIR "/m.pdb' '" + converted_ + "' '" PEFIX "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Module_Image *image = images_.open_file(converted_);
    ASSERT_NE(image, nullptr);
    // The file just opened is the last in the fixture's list. It is moved out because the debug
    // model takes ownership of it, and the emptied slot is removed so that no null entry stays
    // behind.
    std::unique_ptr<Image_File> file = std::move(images_.files_.back());
    images_.files_.pop_back();
    path_ = file->name().str();
    executable_ = image;
    debug_model_ = std::make_unique<Module_Debug_Model>(std::move(file), image, nullptr, nullptr,
                                                        nullptr, &contexts_);
    table_ = model->part_table();
    // Part identifiers are used up to 4 and the entry counter is set to 20 before the module is
    // made, so its first part gets 5 and its first entry 21. Starting away from zero lets the
    // tests tell numbering that goes on from numbering that starts afresh.
    while (table_->last_part_identifier() < 4)
      table_->take_part_identifier();
    table_->entry_counter() = 20;
    auto code = std::make_unique<File_Code_Service>(image, path_, session.get());
    // The raw pointer is taken before the service is moved into the module, so tests can still
    // change its switches. It is valid only as long as the module lives.
    code_ = code.get();
    module_ =
        std::make_unique<Unit_Module>(1, debug_model_.get(), nullptr, table_, std::move(code));
  }
  // The order matters: the module holds plain pointers to the debug model and the part table, so
  // it goes first, then the debug model with its image file, then the folder, and last the model
  // that supplied the table.
  void TearDown() override {
    module_.reset();
    debug_model_.reset();
    images_.TearDown();
    Model_Fixture::TearDown();
  }
  // Returns the first part whose flags report debug information, or null if there is none.
  Unit_Part *debug_part() {
    for (EPDC_Part *part : module_->parts())
      if ((part->flags() & EPDC_Part::has_debug_info) != 0)
        return static_cast<Unit_Part *>(part);
    return nullptr;
  }
  std::vector<Symbolized> symbolize(const std::vector<uint32_t> &addresses) {
    std::string command = "llvm-symbolizer-14 --obj='" + original_ + "' --output-style=GNU";
    for (uint32_t a : addresses)
      command += " " + std::to_string(a);
    std::istringstream in(tool_output(command));
    std::vector<Symbolized> out;
    std::string function, where;
    while (std::getline(in, function) && std::getline(in, where))
      out.push_back(
          {function, static_cast<uint32_t>(std::stoul(where.substr(where.rfind(':') + 1)))});
    return out;
  }
  // llvm-pdbutil's procedures, in order.
  static std::vector<std::string> pdb_procedures() {
    std::istringstream in(
        tool_output("llvm-pdbutil-14 dump -symbols '" + std::string(ORX_PE_DIR) + "/m.pdb'"));
    std::vector<std::string> out;
    std::string text;
    // Matches global and local procedure records and captures the name between the backquotes, so
    // "S_GPROC32 [size = 44] `main`" gives main.
    std::regex proc(R"(S_[GL]PROC32 \[size = \d+\] `([^`]*)`)");
    std::smatch m;
    while (std::getline(in, text))
      if (std::regex_search(text, m, proc))
        out.push_back(m[1]);
    return out;
  }
  // The lines of the PDB's line table with their row count.
  static std::map<uint32_t, uint32_t> pdb_row_counts() {
    std::istringstream in(
        tool_output("llvm-pdbutil-14 dump -l '" + std::string(ORX_PE_DIR) + "/m.pdb'"));
    std::map<uint32_t, uint32_t> rows;
    std::string text;
    std::regex row(R"((\d+) ([0-9A-F]{8}) !)");
    while (std::getline(in, text))
      for (std::sregex_iterator m(text.begin(), text.end(), row), end; m != end; ++m)
        ++rows[std::stoul((*m)[1])];
    return rows;
  }
  // Every listing line's address.
  std::vector<uint32_t> listing_addresses(Unit_Part &part) {
    std::vector<uint32_t> out;
    Part_Listing *listing = part.loaded_contents();
    // Listing lines count from 1, so element i of the result belongs to line i + 1. A line without
    // an address fails the expectation but still adds a 0, which keeps that relation for the
    // callers.
    for (uint32_t k = 1; k <= listing->line_count(); ++k) {
      uint32_t address = 0;
      EXPECT_TRUE(listing->address_of_line(k, address)) << k;
      out.push_back(address);
    }
    return out;
  }

  Images images_;
  // The debug model is given this object's address in SetUp, so it must outlive the model.
  Scope_Context_Source contexts_{nullptr};
  std::string original_, converted_, path_;
  // The same image the debug model reads, kept so that a test can change a section before the part
  // is loaded.
  Executable_Image *executable_ = nullptr;
  std::unique_ptr<Module_Debug_Model> debug_model_;
  EPDC_Part_Table *table_ = nullptr;
  File_Code_Service *code_ = nullptr;
  std::unique_ptr<Unit_Module> module_;
};

TEST_F(Unit_Part_Test, ModulePartsAreNumberedOnFromTheTable) {
  ASSERT_FALSE(module_->parts().empty());
  EXPECT_EQ(module_->parts().front()->identifier(), 5u);
  EXPECT_EQ(table_->last_part_identifier(), 4u + module_->parts().size());
  EXPECT_EQ(module_->flags() & 0x4c, module_->flags()) << "only the module's own bits";
  EXPECT_EQ(module_->flags(), 0x4c) << "created, with parts, one with debug information";
  EXPECT_EQ(module_->without_debug_info(), 0u);
  for (EPDC_Part *part : module_->parts())
    EXPECT_EQ(module_->find_part_by_id(part->identifier()), part);
  // With n parts the identifiers run from 5 to 4 + n. The two numbers just outside that range, 4
  // and 5 + n, must find nothing.
  EXPECT_EQ(module_->find_part_by_id(4), nullptr);
  EXPECT_EQ(module_->find_part_by_id(5 + static_cast<uint32_t>(module_->parts().size())), nullptr);
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->flags(), 0xaa);
}

TEST_F(Unit_Part_Test, EntriesArePdbutilsProceduresNumberedOnFromTheCounter) {
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  std::vector<EPDC_Entry *> entries = part->entries();
  std::vector<std::string> names;
  for (EPDC_Entry *entry : entries)
    names.push_back(entry->name().str());
  EXPECT_EQ(names, pdb_procedures());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i]->identifier(), 21u + i);
    EXPECT_EQ(part->entry_by_id(21 + static_cast<uint32_t>(i)), entries[i]);
  }
  // The counter holds the last number given out, not the next one: with three entries they are 21
  // to 23 and the counter stands at 23.
  EXPECT_EQ(table_->entry_counter(), 20u + entries.size());
  EXPECT_EQ(part->entry_by_id(20), nullptr);
  std::vector<EPDC_Entry *> found;
  // A last argument of 1 ignores case and 0 demands the exact name. This is the reverse of
  // unit_ranges_at, where 1 asks for the exact name.
  part->find_entries(found, IString("SUM"), 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front()->name().str(), "sum");
  found.clear();
  part->find_entries(found, IString("SUM"), 0);
  EXPECT_TRUE(found.empty());
}

TEST_F(Unit_Part_Test, EveryListingAddressIsInTheFunctionLlvmSymbolizerNames) {
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  std::vector<uint32_t> addresses = listing_addresses(*part);
  ASSERT_FALSE(addresses.empty());
  std::vector<Symbolized> oracle = symbolize(addresses);
  ASSERT_EQ(oracle.size(), addresses.size());
  for (size_t i = 0; i < addresses.size(); ++i) {
    SCOPED_TRACE(addresses[i]);
    EPDC_Entry *entry = part->entry_at_address(Unsigned_Bits(addresses[i]));
    // The way back from address to line must end at the line the address came from, which is i + 1
    // because lines count from 1.
    EXPECT_EQ(part->exact_listing_line(addresses[i]), i + 1);
    if (oracle[i].line == 0) {
      EXPECT_EQ(entry, nullptr) << "padding after " << oracle[i].function;
      continue;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name().str(), oracle[i].function);
  }
}

TEST_F(Unit_Part_Test, MixedViewLinesSymbolizeToTheirSourceLine) {
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->file_count(), 1u);
  Mixed_View *view = part->view(1);
  ASSERT_NE(view, nullptr);
  std::vector<uint32_t> view_lines, addresses, sources;
  for (uint32_t v = 1; v <= view->line_count(); ++v) {
    Line_Block_Map::Place place = view->place_of(v);
    // A place without a listing line is a source line of the view, not an instruction. Skipping it
    // leaves one address for each instruction shown, which the count below compares with the whole
    // listing.
    if (place.listing_line == 0)
      continue;
    uint32_t address = 0;
    ASSERT_TRUE(view->address_of_view_line(v, address)) << v;
    view_lines.push_back(v);
    addresses.push_back(address);
    sources.push_back(place.source_line);
  }
  ASSERT_EQ(addresses.size(), part->listing_line_count()) << "every instruction once";
  std::vector<Symbolized> oracle = symbolize(addresses);
  ASSERT_EQ(oracle.size(), addresses.size());
  // Padding after a function, which has no line, is listed under its last line.
  for (size_t i = 0; i < addresses.size(); ++i) {
    if (oracle[i].line != 0) {
      EXPECT_EQ(sources[i], oracle[i].line) << "view line " << view_lines[i];
    }
  }
  // A source line whose code lies in two separate stretches has two rows in the PDB's line table
  // and must have two blocks in the view. Comparing the counts line by line catches blocks that
  // were wrongly merged or split.
  uint32_t two_block_lines = 0;
  for (const auto &[line, rows] : pdb_row_counts()) {
    uint32_t blocks = 0;
    for (const Line_Block_Map::Block &block : view->blocks().blocks())
      blocks += block.source_line == line;
    EXPECT_EQ(blocks, rows) << "line " << line;
    two_block_lines += blocks == 2;
  }
  EXPECT_EQ(two_block_lines, 1u) << "the for line";
}

TEST_F(Unit_Part_Test, MixedViewLinesGiveTheirSourceLineAndTheirFunctionsStart) {
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  Mixed_View *view = part->view(1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(part->address_of_line(2, 1), nullptr) << "no second view";
  uint32_t with_address = 0;
  for (uint32_t v = 1; v <= view->line_count(); ++v) {
    SCOPED_TRACE(v);
    const Line_Block_Map::Place place = view->place_of(v);
    std::unique_ptr<Program_Location> location = part->address_of_line(1, v);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->line(), place.source_line);
    // A source line that produced no code still has a place with its line number, but no fixed
    // address.
    if (!place.with_code) {
      EXPECT_EQ(location->fixed(), nullptr);
      continue;
    }
    ASSERT_NE(location->fixed(), nullptr);
    ++with_address;
    uint32_t listing_line =
        place.listing_line != 0 ? place.listing_line : view->place_of(v + 1).listing_line;
    for (const Line_Block_Map::Block &block : view->blocks().blocks())
      if (block.source_line == place.source_line && listing_line >= block.first_listing_line &&
          listing_line < block.first_listing_line + block.listing_lines)
        listing_line = block.first_listing_line;
    uint32_t address = 0;
    ASSERT_TRUE(part->listing_address(listing_line, address));
    // The fixed address is that of the function around the line, not that of the line. It must
    // lead to the same entry as the instruction's own address, and its only machine address must
    // be the entry's start.
    Function_Entry *entry = part->entry_at(*location->fixed());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, part->entry_at_address(Unsigned_Bits(address)));
    uint32_t start = 0;
    ASSERT_TRUE(entry->code_unit(start));
    std::vector<uint32_t> placed;
    code_->machine_addresses(placed, *location->fixed());
    EXPECT_EQ(placed, std::vector<uint32_t>{start}) << "the function's start";
  }
  // Addresses are carried by every instruction line and by the one source line that heads each
  // block, so the total is the sum of both counts.
  EXPECT_EQ(with_address, part->listing_line_count() + view->blocks().blocks().size());
}

TEST_F(Unit_Part_Test, SourceRecordsGiveTheListingLineOfTheLinesFirstAddress) {
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  std::vector<uint32_t> addresses = listing_addresses(*part);
  std::vector<Symbolized> oracle = symbolize(addresses);
  ASSERT_EQ(oracle.size(), addresses.size());
  // The listing is walked upwards and emplace keeps the value already there, so a line with two
  // blocks is recorded with its lower listing line.
  std::map<uint32_t, uint32_t> first_line_of;
  for (size_t i = 0; i < oracle.size(); ++i)
    if (oracle[i].line != 0)
      first_line_of.emplace(oracle[i].line, static_cast<uint32_t>(i + 1));
  ASSERT_FALSE(first_line_of.empty());
  for (const auto &[line, listing_line] : first_line_of) {
    SCOPED_TRACE(line);
    // The first argument says how the number is meant: 1 takes a source line, 2 a listing line.
    // Both directions must give the same record, the mixed line included, and that mixed line must
    // show the same instruction.
    Location_Record record = part->location_record(1, 1, line);
    EXPECT_EQ(record.part, part->identifier());
    EXPECT_EQ(record.module_word, 1u);
    EXPECT_EQ(record.file, 1u);
    EXPECT_EQ(record.source_line, line);
    EXPECT_EQ(record.disassembly_line, listing_line);
    EXPECT_EQ(part->view(1)->place_of(record.mixed_line).listing_line, listing_line);

    Location_Record back = part->location_record(2, 1, listing_line);
    EXPECT_EQ(back.file, 1u);
    EXPECT_EQ(back.source_line, line);
    EXPECT_EQ(back.disassembly_line, listing_line);
    EXPECT_EQ(back.mixed_line, record.mixed_line);
  }
}

TEST_F(Unit_Part_Test, UnloadThenLoadMakesANewListingAndKeepsFilesAndViews) {
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  Part_Listing *first = part->loaded_contents();
  // The view has to be made before the unload. It goes on reading the first listing, so that one
  // stays alive, and the comparison of the two listings below is between two objects that exist at
  // the same time.
  Mixed_View *view = part->view(1);
  EPDC_File *file = part->file(1);
  ASSERT_NE(view, nullptr);
  const uint32_t lines = view->line_count();
  part->unload();
  EXPECT_EQ(part->flags() & EPDC_Part::loaded, 0);
  Part_Listing *second = part->loaded_contents();
  EXPECT_NE(second, first);
  EXPECT_EQ(second->line_count(), first->line_count());
  EXPECT_EQ(part->view(1), view);
  EXPECT_EQ(part->file(1), file);
  std::vector<IString> texts;
  std::vector<uint8_t> flags;
  view->lines(texts, flags, 1, lines);
  EXPECT_EQ(texts.size(), lines) << "the view reads the listing it was made with";
}

// The files' texts go with an unload: the next use reads the file again,
// while a loaded part keeps the text it read.
TEST_F(Unit_Part_Test, UnloadDropsTheFileTextsWhichAreReadAgain) {
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  EPDC_File *file = part->file(1);
  ASSERT_NE(file, nullptr);
  // The node behind the file is needed to point the part at another text; only this kind of source
  // gives access to it.
  auto *facts = dynamic_cast<Node_Source_Facts *>(file->source());
  ASSERT_NE(facts, nullptr);
  const std::string copy = images_.path("m.c");
  auto write = [&](const char *first_line) {
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out << first_line << "\n";
    for (int k = 2; k <= 40; ++k)
      out << "line " << k << "\n";
  };
  // A dash stands for "no lines came back", so a failed read shows up in the message instead of
  // touching an empty list.
  auto first_text = [&] {
    std::vector<IString> texts;
    file->lines(texts, 0, 1, 1);
    return texts.empty() ? std::string("-") : texts.front().str();
  };
  write("int before;");
  // The file is redirected to a copy in the temporary folder, which the test can rewrite without
  // touching the real source.
  part->set_source_file(facts->node(), IString(copy), IString("m.c"));
  EXPECT_NE(first_text().find("int before;"), std::string::npos) << first_text();
  write("int after;");
  EXPECT_NE(first_text().find("int before;"), std::string::npos) << "kept while loaded";
  Mixed_View *view = part->view(1);
  // File and view remain the same objects across the unload, as checked below, so the new text can
  // only come from reading the file again, not from a file object made anew.
  part->unload();
  part->loaded_contents();
  EXPECT_EQ(part->file(1), file);
  EXPECT_EQ(part->view(1), view);
  EXPECT_NE(first_text().find("int after;"), std::string::npos) << first_text();
}

// A unit whose first range lies in a 16-bit section: the part's code size is
// 16, and its listing decodes that code as objdump does for the 8086, with
// segmented addresses at column 1.
TEST_F(Unit_Part_Test, SixteenBitFirstRangeSetsTheCodeSize) {
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  const auto &ranges = part->debug_module()->compile_unit()->ranges();
  ASSERT_FALSE(ranges.empty());
  ASSERT_NE(ranges.front()->segment_range()->section, nullptr);
  // The range leads to its section, but the section is looked up again by number through the
  // image. The number is compared with each section's own, not used as an index.
  const uint32_t number = ranges.front()->segment_range()->section->number;
  Image_Section *section = nullptr;
  for (uint32_t i = 0; i < executable_->sections().count(); ++i)
    if (executable_->sections().at(i)->number == number)
      section = executable_->sections().at(i);
  ASSERT_NE(section, nullptr);
  // The width must be changed before the listing is asked for, because the part takes its code
  // size from the first range while loading and answers 32 until then.
  section->width = 16;
  EXPECT_EQ(part->code_size(), 32u) << "until the part is loaded";
  Part_Listing *listing = part->loaded_contents();
  EXPECT_EQ(part->code_size(), 16u);
  EXPECT_EQ(part->kind_word(), 16u);

  std::vector<Part_Listing::Chunk_Extent> chunks = listing->chunk_extents();
  ASSERT_FALSE(chunks.empty());
  for (const Part_Listing::Chunk_Extent &chunk : chunks) {
    ASSERT_GE(chunk.start, section->address);
    // In binary mode objdump knows no sections and counts addresses from the start of the file.
    // For a section at 0x1000 with its bytes at 0x400, a chunk at 0x1020 is dumped from 0x420.
    const uint32_t raw = section->raw_offset + (chunk.start - section->address);
    std::istringstream dump(
        tool_output("objdump -D -b binary -m i8086 -M intel --insn-width=16 --start-address=" +
                    std::to_string(raw) + " --stop-address=" + std::to_string(raw + chunk.size) +
                    " '" + converted_ + "'"));
    // Captures the address before the colon of each instruction row. The width of 16 bytes asked
    // for above keeps an instruction's bytes on one row, so each match is one instruction; with a
    // dump from 0x420, "428:" gives the offset 8.
    const std::regex instruction(R"(^\s*([0-9a-f]+):\t[0-9a-f ]+\t.*$)");
    std::vector<uint32_t> offsets;
    std::smatch m;
    for (std::string text; std::getline(dump, text);)
      if (std::regex_match(text, m, instruction))
        offsets.push_back(static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)) - raw);
    EXPECT_FALSE(offsets.empty()) << std::hex << chunk.start;
    EXPECT_EQ(chunk.offsets, offsets) << std::hex << chunk.start;
  }

  code_->segmented = true;
  // Lines already made into text are remembered, so the cache has to be emptied before the switch
  // to segmented addresses can show.
  listing->clear_line_cache();
  std::unique_ptr<IString> text = listing->line_text(1, true);
  ASSERT_NE(text, nullptr);
  char expected[16];
  // One blank, four digits, a colon, four digits and a blank make the 11 characters compared
  // below. Only the low 16 bits of the chunk's address appear.
  std::snprintf(expected, sizeof expected, " 0008:%04X ", chunks.front().start & 0xFFFFu);
  EXPECT_EQ(text->str().substr(0, 11), expected) << text->str();
}

// The module's image supplies the address space of the process module it
// stands for; the part table makes it the model's default address space
// when a new module brings one and the model has none.
TEST_F(Unit_Part_Test, AddressSpaceSourceIsTheLoadedModulesSpace) {
  EXPECT_EQ(module_->address_space_source(), nullptr) << "not loaded";
  Fake_Address_Space first(nullptr), second(nullptr);
  Module loaded(&first, nullptr, 0, 0x400000), again(&second, nullptr, 0, 0x500000);
  module_->reload(&loaded);
  EXPECT_EQ(module_->address_space_source(), &first);
  module_->reload(&again);
  EXPECT_EQ(module_->address_space_source(), &second);

  ASSERT_EQ(model->default_address_space(), nullptr);
  // The first module brings no address space, so the model's default must stay null. Only the
  // second, made over a loaded module, may set it.
  model_fakes().modules.push_back(std::make_unique<Fake_Module>(7, &log));
  table_->module_loaded(nullptr, nullptr, nullptr);
  EXPECT_EQ(model->default_address_space(), nullptr) << "a module without a source";
  model_fakes().modules.push_back(std::make_unique<Unit_Module>(
      8, debug_model_.get(), &loaded, table_,
      std::make_unique<File_Code_Service>(executable_, path_, session.get())));
  table_->module_loaded(nullptr, debug_model_.get(), &loaded);
  EXPECT_EQ(model->default_address_space(), &first);
  table_->module_loaded(nullptr, debug_model_.get(), &again);
  EXPECT_EQ(model->default_address_space(), &first) << "a reload changes nothing";
  // The table's modules go while the image they read is still there.
  module_.reset();
  // The address spaces and loaded modules above are locals of this body, and the modules point to
  // them, so the clean-up cannot wait for TearDown.
  session.reset();
}

TEST_F(Unit_Part_Test, ReloadResetsTheListingAndTheEntriesLookTheirCodeUpAgain) {
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  std::vector<EPDC_Entry *> entries = part->entries();
  ASSERT_FALSE(entries.empty());
  auto *entry = static_cast<Function_Entry *>(entries.front());
  uint32_t start = 0;
  ASSERT_TRUE(entry->code_unit(start));
  // The first code_unit call has already asked the service, so the count is taken after it. The
  // second call must not raise it, and the one after the reload must raise it by exactly one.
  const uint32_t asked = code_->machine_queries;
  entry->code_unit(start);
  EXPECT_EQ(code_->machine_queries, asked) << "kept while found";
  module_->reload(nullptr);
  ASSERT_TRUE(entry->code_unit(start));
  EXPECT_EQ(code_->machine_queries, asked + 1) << "looked up again";
  EXPECT_NE(part->loaded_contents()->line_count(), 0u) << "the listing counts again";
}

TEST_F(Unit_Part_Test, PartsOfAnotherModuleAreNotFound) {
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  std::vector<EPDC_Entry *> entries = part->entries();
  ASSERT_FALSE(entries.empty());
  auto *symbol = debug_model_->unit_for(part->unit())->symbols().front().get();
  EXPECT_EQ(module_->find_part_for_unit(symbol->address()), part);
  // Section and offset stay those of a real symbol and only the module's name differs, so nothing
  // but the name can cause the refusal.
  Module_Address elsewhere(IString("other.exe"), symbol->address().section(),
                           symbol->address().offset());
  EXPECT_EQ(module_->find_part_for_unit(elsewhere), nullptr);
  EXPECT_EQ(part->entry_at(elsewhere), nullptr);
}

// The unit's code publics by name, and the debug model a part belongs to.
TEST_F(Unit_Part_Test, UnitRangesAndOwnDebugModel) {
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  // The number after the name asks for the exact spelling when 1. "SUM" is therefore found with 0
  // and not with 1, while "sum" is found with 1.
  struct Case {
    const char *name;
    uint32_t exact, found;
  } cases[] = {{"sum", 1, 1},  {"SUM", 0, 1},   {"SUM", 1, 0},
               {"main", 1, 1}, {"total", 0, 0}, {"nothere", 0, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(part->unit_ranges_at(IString(c.name), c.exact), c.found) << c.name << " " << c.exact;
  EXPECT_TRUE(part->is_for(debug_model_->unit_for(part->unit())));
  EXPECT_FALSE(part->is_for(nullptr));
  // Each other part of the module is tried as well, so a part that accepted any debug model of its
  // own module would fail here.
  for (EPDC_Part *other : module_->parts()) {
    auto *unit_part = static_cast<Unit_Part *>(other);
    if (unit_part != part) {
      EXPECT_FALSE(part->is_for(debug_model_->unit_for(unit_part->unit())));
    }
  }
  EXPECT_EQ(part->class_record_count(), -1);
  EXPECT_EQ(part->find_class_record(nullptr), nullptr) << "nothing fills the list";

  auto no_debug = std::make_unique<No_Debug_Part>(
      nullptr, module_.get(), table_->take_part_identifier(), table_, 0x0040F000);
  EXPECT_EQ(no_debug->unit_ranges_at(IString("sum"), 0), 0u);
  EXPECT_FALSE(no_debug->is_for(part->debug_module()));
  EXPECT_EQ(no_debug->class_record_count(), 0);
}

// Code bytes that change between the chunks' count and a window's read, reads
// that fail, and arguments out of every range: the operations answer without
// exceptions, lines stay within 90 columns and lines within the count.
TEST_F(Unit_Part_Test, HostileCodeAndArguments) {
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  // Counted over the real bytes before anything is scrambled; the last check of the test compares
  // against it to show that no changed bytes were kept.
  const uint32_t honest_lines = part->listing_line_count();
  ASSERT_NE(honest_lines, 0u);
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // A range of 0 gives 0, since the remainder by zero is undefined.
    auto below = [&](uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(random() % n); };
    // Every other seed counts the chunks over honest bytes and reads the
    // windows over changed ones.
    code_->scramble = seed % 2 == 0 ? &random : nullptr;
    module_->reload(nullptr);
    part->unload();
    EXPECT_NO_THROW({
      Part_Listing *listing = part->loaded_contents();
      code_->scramble = &random;
      listing->clear_line_cache();
      const uint32_t count = listing->line_count();
      for (int i = 0; i < 60; ++i) {
        const uint32_t line = below(count + 3);
        if (std::unique_ptr<IString> text = listing->line_text(line, below(2) != 0)) {
          EXPECT_LE(text->str().size(), 90u) << line;
        }
        uint32_t address = 0;
        if (listing->address_of_line(line, address)) {
          EXPECT_LE(listing->line_of_address(address + below(16)), count);
        }
        part->location_record(below(5), below(4), below(count + 5));
        // Shifts the address by -32 to +31. When no address was found it is still 0, and the
        // unsigned result then wraps to the top of the address space, one more value the lookup
        // has to stand.
        part->entry_at_address(Unsigned_Bits(address + below(64) - 32));
        std::vector<Unsigned_Bits> found;
        part->line_addresses(below(5), below(3), below(count + 5), found);
        // Only 1 names a view of this part's single file; for the other numbers drawn, the part
        // may answer null and the block is skipped.
        if (Mixed_View *view = part->view(below(3))) {
          std::vector<IString> texts;
          std::vector<uint8_t> flags;
          view->lines(texts, flags, below(view->line_count() + 3), below(300));
          for (const IString &text : texts)
            EXPECT_LE(text.str().size(), 200u);
          std::unique_ptr<Program_Location> place =
              part->address_of_line(1, below(view->line_count() + 3));
        }
        module_->find_part_by_id(below(20));
        module_->find_part_for_unit(Module_Address(IString(path_), below(6),
                                                   Unsigned_Bits(static_cast<uint32_t>(random()))));
      }
    });
  }
  // The pointer still leads to the last seed's generator, which ended with the loop, so it is
  // cleared before the next read of code.
  code_->scramble = nullptr;
  module_->reload(nullptr);
  part->unload();
  EXPECT_EQ(part->listing_line_count(), honest_lines) << "honest bytes count as before";
}

// A module "hooks" whose unit "debug" has the four hook functions and the
// four hook variables in .data (section 4), but FUNCTIONS only.
std::vector<pefix::Subsection> hook_unit(const std::vector<std::string> &functions) {
  namespace hll = pefix::hll;
  // Functions are placed 0x10 apart in section 1, in the order given, and each gets both a
  // procedure and a public. Leaving a name out of the list leaves both out and moves the later
  // functions down.
  std::vector<pefix::Bytes> procedures, publics;
  uint32_t offset = 0;
  for (const std::string &name : functions) {
    procedures.push_back(
        hll::join({hll::procedure(4, 0x01, offset, 8, name), hll::symbol_record(4, 0x02, {})}));
    publics.push_back(hll::public_record(4, offset, 1, name));
    offset += 0x10;
  }
  // The variables follow one another 4 bytes apart, at offsets 0, 4, 8 and 12. The test below
  // counts on this order when it expects variable i at the section's address plus 4 * i.
  uint32_t data = 0;
  for (const char *name :
       {"debug_attached", "debug_started", "debug_call_depth", "debug_flow_value"}) {
    publics.push_back(hll::public_record(4, data, 4, name));
    data += 4;
  }
  return {{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 0x40}}, "debug", false)},
          {0x102, 1, hll::join(publics)},
          {0x104, 1, hll::join(procedures)}};
}

TEST_F(Unit_Part_Test, HooksOfThePartNamedDebug) {
  const std::vector<std::string> all = {"debug_begin", "debug_end", "debug_suspend",
                                        "debug_resume"};
  // Three situations: everything present, debug_end missing, and everything present while the
  // variables' section lies at two places. The last still counts as found, though its variables
  // get no location.
  struct Case {
    std::vector<std::string> functions;
    bool found;
    uint32_t doubled_section; // the variables' section 4: no single address
  } cases[] = {
      {all, true, 0}, {{"debug_begin", "debug_suspend", "debug_resume"}, false, 0}, {all, true, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.functions.size());
    Module_Image *image = images_.image_with_items(hook_unit(c.functions), true);
    ASSERT_NE(image, nullptr);
    std::unique_ptr<Image_File> file = std::move(images_.files_.back());
    images_.files_.pop_back();
    const std::string path = file->name().str();
    auto model =
        std::make_unique<Module_Debug_Model>(std::move(file), image, nullptr, nullptr, nullptr);
    auto made = std::make_unique<File_Code_Service>(image, path, session.get());
    File_Code_Service *code = made.get();
    Unit_Module hooks_module(2, model.get(), nullptr, table_, std::move(made));
    // The file name without folder and extension, which the "dbg" setting must equal:
    // "/tmp/x/hooks.exe" gives "hooks", from after the last slash up to the last dot.
    const std::string stem =
        path.substr(path.rfind('/') + 1, path.rfind('.') - path.rfind('/') - 1);
    code->settings["dbg"] = stem;
    code->doubled_section = c.doubled_section;
    Runtime_Hooks hooks;
    // Set beforehand so that a search which merely left the field alone would be noticed: a value
    // of 7 must be replaced or cleared.
    hooks.flow = std::make_unique<Address_Location>(nullptr, Unsigned_Bits(7u));
    EXPECT_EQ(hooks_module.find_runtime_hooks(hooks), c.found);
    EPDC_Entry *entries[] = {hooks.begin, hooks.end, hooks.suspend, hooks.resume};
    for (size_t i = 0; i < all.size(); ++i) {
      // Entries are reported even when the search as a whole fails. Without debug_end the result
      // is false, yet begin, suspend and resume are filled and only end is null.
      const bool present =
          std::find(c.functions.begin(), c.functions.end(), all[i]) != c.functions.end();
      ASSERT_EQ(entries[i] != nullptr, present) << all[i];
      if (present) {
        EXPECT_EQ(entries[i]->name().str(), all[i]);
      }
    }
    // Listed in the order in which hook_unit lays the variables out, so the index gives the
    // offset.
    Location *variables[] = {hooks.attached.get(), hooks.started.get(), hooks.call_depth.get(),
                             hooks.flow.get()};
    const Image_Section *data = image->section_by_number(4);
    ASSERT_NE(data, nullptr);
    for (uint32_t i = 0; i < 4; ++i) {
      if (!c.found || c.doubled_section == 4) {
        EXPECT_EQ(variables[i], nullptr) << "cleared, or no single address";
        continue;
      }
      ASSERT_NE(variables[i], nullptr) << i;
      EXPECT_EQ(variables[i]->address().low_word(), data->address + 4 * i);
    }
    // With another module's name in the setting the search must stop before it looks at the part,
    // and the hooks stay as they were.
    code->settings["dbg"] = "other";
    Runtime_Hooks untouched;
    EXPECT_FALSE(hooks_module.find_runtime_hooks(untouched));
    EXPECT_EQ(untouched.begin, nullptr);
  }
}

TEST_F(Unit_Part_Test, NoDebugPartListsTheReadableStretchOfItsPage) {
  const size_t before = module_->all_parts().size();
  uint32_t address = 0;
  ASSERT_TRUE(debug_part()->listing_address(1, address));
  auto made = std::make_unique<No_Debug_Part>(nullptr, module_.get(),
                                              table_->take_part_identifier(), table_, address);
  No_Debug_Part *part = made.get();
  // The part is counted from its construction, before the module has taken it over.
  EXPECT_EQ(table_->no_debug_part_count(), 1u);
  // The name is the module's path and the part's running number in the module, one more than the
  // parts it had before.
  EXPECT_EQ(part->name().str(), path_ + ":" + std::to_string(before + 1));
  module_->add_part_without_debug_info(std::move(made));
  EXPECT_EQ(module_->find_part_by_id(part->identifier()), part) << "by linear search";
  part->load();
  Part_Listing *listing = part->listing();
  ASSERT_NE(listing, nullptr);
  part->load();
  EXPECT_EQ(part->listing(), listing) << "loaded once";
  EXPECT_FALSE(listing->single_line());
  EXPECT_EQ(listing->exact_line_of_address(part->start()), 1u);
  EXPECT_TRUE(part->holds_address(Unsigned_Bits(address)));
  // The end is exclusive: the address right after the last byte no longer belongs to the part.
  EXPECT_FALSE(part->holds_address(Unsigned_Bits(part->start() + part->length())));
  // Destroys the part and its listing as well, so the pointers above must not be used from here
  // on; only the table's count is looked at.
  module_.reset();
  EXPECT_EQ(table_->no_debug_part_count(), 0u) << "the module's parts went with it";
}

TEST_F(Unit_Part_Test, NoDebugPartOverUnreadableMemoryHasOneLine) {
  auto part = std::make_unique<No_Debug_Part>(nullptr, module_.get(),
                                              table_->take_part_identifier(), table_, 0x0040F000);
  // No section of the image is expected to hold this address, so the service reports no readable
  // range and the listing falls back to one line of message text.
  part->load();
  Part_Listing *listing = part->listing();
  ASSERT_NE(listing, nullptr);
  EXPECT_TRUE(listing->single_line());
  EXPECT_EQ(listing->line_count(), 1u);
  std::unique_ptr<IString> text = listing->line_text(1, true);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->str(), "0x0040F000  message 158");
  EXPECT_EQ(listing->line_of_address(0x12345678), 1u);
  uint32_t address = 0;
  EXPECT_FALSE(listing->address_of_line(1, address));
  EXPECT_EQ(part->flags() & EPDC_Part::loaded, EPDC_Part::loaded);
}

TEST_F(Unit_Part_Test, HooksAreLookedForOnlyInTheConfiguredModuleAndPart) {
  Fake_Entry sentinel(nullptr, 99, "sentinel");
  // All four entries and one variable start with recognisable values. A search that ends before
  // the right part is reached must leave them, unlike one that finds the part incomplete, which
  // clears the variables.
  auto hooks_with_sentinels = [&] {
    Runtime_Hooks hooks;
    hooks.begin = hooks.end = hooks.suspend = hooks.resume = &sentinel;
    hooks.attached = std::make_unique<Address_Location>(nullptr, Unsigned_Bits(7u));
    return hooks;
  };
  Runtime_Hooks hooks = hooks_with_sentinels();
  EXPECT_FALSE(module_->find_runtime_hooks(hooks)) << "no setting";
  // The name now matches m_hll.exe, so the search gets past the module and fails for lack of a
  // part named debug.
  code_->settings["dbg"] = "m_hll";
  EXPECT_FALSE(module_->find_runtime_hooks(hooks)) << "no part named debug";
  EXPECT_EQ(hooks.begin, &sentinel);
  EXPECT_EQ(hooks.resume, &sentinel);
  ASSERT_NE(hooks.attached, nullptr);
  EXPECT_EQ(hooks.attached->address().low_word(), 7u);
  EXPECT_EQ(module_->find_dmle_entry(), nullptr);
}

} // namespace

namespace {

// A thread that stands at a line of a function of the image; it outlives the
// model, which drops its threads at tear-down.
class Standing_Thread : public Fake_Program_Thread {
public:
  // Hands out a new copy on each call, so the caller owns its location and the test keeps the one
  // it set. Without a place the thread has no location.
  std::unique_ptr<Program_Location> current_location() override {
    return where == nullptr ? nullptr : std::make_unique<Program_Location>(*where);
  }
  const Program_Location *where = nullptr;
};

class Unit_Part_Module_Test : public Unit_Part_Test {
protected:
  // A member of the fixture and not a local of the test, because members are destroyed only after
  // TearDown has run.
  Standing_Thread controller;
};

} // namespace

// Expressions for a part alone stand in the module scope of the part's unit,
// whatever function the thread stands in; a part without debug information
// has one too, and so does a part made for an address over its unit.
TEST_F(Unit_Part_Module_Test, ModuleExpressionsStandInTheModuleScopeOfTheirPartsUnit) {
  Win32_OS_Services loader{nullptr, IString()};
  Evaltest_On_Path plugin(loader, "xcx", "module_expressions");
  ASSERT_NE(plugin.control, nullptr);
  Unit_Part *part = debug_part();
  ASSERT_NE(part, nullptr);
  // The image as linked, its debug data in the PDB: one part without it.
  Module_Image *linked = images_.open_file(original_);
  ASSERT_NE(linked, nullptr);
  std::unique_ptr<Image_File> file = std::move(images_.files_.back());
  images_.files_.pop_back();
  // The file's name has to be read here, before the next statement moves the file into the debug
  // model.
  auto code = std::make_unique<File_Code_Service>(linked, file->name().str(), session.get());
  Module_Debug_Model linked_model(std::move(file), linked, nullptr, nullptr, nullptr, &contexts_);
  Unit_Module linked_module(2, &linked_model, nullptr, table_, std::move(code));
  ASSERT_FALSE(linked_module.parts().empty());
  auto *plain = static_cast<Unit_Part *>(linked_module.parts().front());
  ASSERT_EQ(plain->flags() & EPDC_Part::has_debug_info, 0);
  // The thread stands at main's first line, in main's scope.
  std::unique_ptr<Program_Location> at_main;
  for (EPDC_Entry *entry : part->entries()) {
    uint32_t file = 0, line = 0;
    auto *function = static_cast<Function_Entry *>(entry);
    // The source line of main is first turned into a line of the mixed view, because
    // address_of_line counts in view lines, not in source lines.
    if (function->name() == IString("main") && function->function().source_place(true, file, line))
      at_main = part->address_of_line(file, part->location_record(1, file, line).mixed_line);
  }
  ASSERT_NE(at_main, nullptr);
  ASSERT_NE(at_main->context(), nullptr);
  // The test depends on this: if main stood in the module scope itself, an expression that wrongly
  // took the thread's scope would look correct.
  ASSERT_FALSE(at_main->context()->scope()->is_module()) << "main has a scope of its own";
  // The place is set before the model hears of the thread, so the thread has a location from the
  // start.
  controller.where = at_main.get();
  model->program()->thread_created(&controller);
  EPDC_Thread *thread = model->program()->find_thread(1);
  ASSERT_NE(thread, nullptr);

  // Made over the plain part's unit, so it has a debug module although its address lies elsewhere.
  auto no_debug = std::make_unique<No_Debug_Part>(
      plain->unit(), &linked_module, table_->take_part_identifier(), table_, 0x0040F000);
  std::unique_ptr<Part_Evaluation> evaluation = make_unit_part_evaluation(model);
  for (Unit_Part *each : {part, plain, static_cast<Unit_Part *>(no_debug.get())}) {
    SCOPED_TRACE(each->name().str());
    IString error;
    std::unique_ptr<Evaluated_Expression> made =
        evaluation->expression_in_module(each, IString("g"), thread, error);
    ASSERT_NE(made, nullptr) << error.str();
    auto *engine = static_cast<Engine_Evaluated_Expression *>(made.get());
    Scope_Node *scope = engine->context()->scope();
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(scope->is_module());
    // The scope must be the default one of the part's own module, not just some module scope,
    // since two modules are in play here.
    EXPECT_EQ(scope, each->debug_module()->machine()->default_context()->scope());
    // The thread is still the one passed in; only the scope comes from the part.
    EXPECT_EQ(engine->context()->thread_object(), &controller);
    ASSERT_NE(engine->location(), nullptr);
    EXPECT_EQ(engine->location()->owner(), each->debug_module()->machine());
    EXPECT_EQ(engine->location()->line(), 0u);
    EXPECT_EQ(engine->location()->fixed(), nullptr);
  }
  // A part made for an address without a unit has no module to stand in.
  auto bare = std::make_unique<No_Debug_Part>(nullptr, &linked_module,
                                              table_->take_part_identifier(), table_, 0x0040F000);
  // Filled beforehand to show that the null answer comes without an error text of its own.
  IString error("kept");
  EXPECT_EQ(evaluation->expression_in_module(bare.get(), IString("g"), thread, error), nullptr);
  EXPECT_EQ(error.str(), "kept");
}
