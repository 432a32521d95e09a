// Real code: m.c compiled by clang and linked by lld-link, its PDB converted by
// pdb_to_hll.py into an HLL unit grafted into a copy of m.exe. The reader must
// place every address of every procedure where llvm-symbolizer does.
#include "image_fixture.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_location.hpp"
#include "readers/debug_info.hpp"
#include "readers/debug_reader.hpp"
#include "readobj_oracle.hpp"

#include <map>
#include <regex>
#include <set>

namespace {

// One answer of the symbolizer. The file is cut to its base name, since the tool and the reader
// need not agree on directories.
struct Symbolized {
  std::string function;
  std::string file; // base name
  uint32_t line = 0;
};

// Cuts after the last slash of either kind, so "C:\src\m.c" and "/src/m.c" both give "m.c". A name
// without a slash is returned whole.
std::string base_name(const std::string &path) {
  size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// The reader works on the converted copy while the tools are asked about the original image and
// its PDB. Their answers can be compared because the copy keeps the code at the same addresses.
class Real_Code_Test : public Image_Fixture {
protected:
  // The steps build on each other: convert, check the result, open it, take its one unit, choose a
  // reader. Each fatal assertion here also keeps the test body from running, so the tests may use
  // the pointers without checking them again.
  void SetUp() override {
    Image_Fixture::SetUp();
    original_ = std::string(ORX_PE_DIR) + "/m.exe";
    converted_ = path("m_hll.exe");
    std::string command = "/usr/bin/python3 " PDB_TO_HLL " '" + original_ +
                          "' '" ORX_PE_DIR "/m.pdb' '" + converted_ + "' '" PEFIX "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_EQ(
        std::system(("/usr/bin/python3 " PE_CHECK " '" + converted_ + "' '" + converted_ + ".json'")
                        .c_str()),
        0)
        << "the converted image passes the judge";
    module_ = open_file(converted_);
    ASSERT_NE(module_, nullptr);
    ASSERT_EQ(module_->debug_units().count(), 1u);
    // The cast is unchecked and relies on the converter having written a unit of this kind.
    unit_ = static_cast<Debug_Info *>(module_->debug_units().at(0));
    EXPECT_EQ(unit_->version(), 5u);
    reader_ = unit_->choose_reader();
    ASSERT_NE(reader_, nullptr);
  }
  // llvm-symbolizer on the unpatched image, one answer per address.
  std::vector<Symbolized> symbolize(const std::vector<uint32_t> &addresses) {
    // All addresses go into one command, and the answers come back in the same order, two lines
    // each: the function, then file and line. The callers check that the counts match before they
    // index both lists together.
    std::string command = "llvm-symbolizer-14 --obj='" + original_ + "' --output-style=GNU";
    for (uint32_t a : addresses) {
      // A blank, "0x", at most eight digits and the final null take 12 of the 16 characters.
      char text[16];
      std::snprintf(text, sizeof text, " 0x%x", a);
      command += text;
    }
    std::istringstream in(tool_output(command));
    std::vector<Symbolized> out;
    std::string function, where;
    while (std::getline(in, function) && std::getline(in, where)) {
      // Searched from the end, because a path can hold a colon of its own: "C:\m.c:12" must split
      // before the 12.
      size_t colon = where.rfind(':');
      out.push_back({function, base_name(where.substr(0, colon)),
                     static_cast<uint32_t>(std::stoul(where.substr(colon + 1)))});
    }
    return out;
  }
  // llvm-pdbutil's line table: the offsets in .text of each line's rows.
  static std::map<uint32_t, std::vector<uint32_t>> pdb_rows() {
    std::istringstream in(
        tool_output("llvm-pdbutil-14 dump -l '" + std::string(ORX_PE_DIR) + "/m.pdb'"));
    std::map<uint32_t, std::vector<uint32_t>> rows;
    std::string text;
    // Matches a decimal line number and an eight-digit hex offset. One line of output can hold
    // several such rows, hence the iterator below; a source line with code in two places collects
    // two offsets under its number.
    std::regex row(R"((\d+) ([0-9A-F]{8}) !)");
    while (std::getline(in, text))
      for (std::sregex_iterator m(text.begin(), text.end(), row), end; m != end; ++m)
        rows[std::stoul((*m)[1])].push_back(std::stoul((*m)[2], nullptr, 16));
    return rows;
  }
  // Every address of every procedure's extent, as section and offset.
  std::vector<std::pair<const Image_Section *, uint32_t>> procedure_places() {
    // Takes every byte of a procedure, not just the starts of instructions, with the end left out:
    // offset 0x40 and length 3 give 0x40, 0x41 and 0x42. The section pointers belong to the open
    // image.
    std::vector<std::pair<const Image_Section *, uint32_t>> places;
    CUL_Pointer_List<Entry_Record> &entries = reader_->entries(module_->sections());
    for (uint32_t i = 0; i < entries.count(); ++i) {
      const Entry_Record *entry = entries.at(i);
      for (uint32_t offset = entry->offset; offset < entry->offset + entry->length; ++offset)
        places.push_back({entry->section, offset});
    }
    return places;
  }
  // The symbolizer expects virtual addresses with the image base included, so the section's
  // address is added to each offset. The order is kept, which lets a test use one index for
  // places, addresses and answers.
  static std::vector<uint32_t>
  virtual_addresses(const std::vector<std::pair<const Image_Section *, uint32_t>> &places) {
    std::vector<uint32_t> out;
    for (const auto &[section, offset] : places)
      out.push_back(section->address + offset);
    return out;
  }
  std::string original_, converted_;
  Module_Image *module_ = nullptr;
  Debug_Info *unit_ = nullptr;
  Debug_Reader *reader_ = nullptr;
};

TEST_F(Real_Code_Test, EveryProcedureAddressAgreesWithLlvmSymbolizer) {
  CUL_Pointer_List<Entry_Record> &entries = reader_->entries(module_->sections());
  std::set<std::string> functions;
  for (uint32_t i = 0; i < entries.count(); ++i) {
    functions.insert(entries.at(i)->stored_name.str());
    ASSERT_NE(entries.at(i)->section, nullptr);
  }
  // All three procedures are entries, including "twice", which the publics leave out in the next
  // test.
  EXPECT_EQ(functions, (std::set<std::string>{"main", "sum", "twice"}));
  std::vector<std::pair<const Image_Section *, uint32_t>> places = procedure_places();
  std::vector<uint32_t> addresses = virtual_addresses(places);
  std::vector<Symbolized> oracle = symbolize(addresses);
  ASSERT_EQ(oracle.size(), addresses.size());
  for (size_t i = 0; i < addresses.size(); ++i) {
    SCOPED_TRACE(addresses[i]);
    // The unit finds the procedure and the reader finds the line, each from the same section and
    // offset, so both lookups are held against one answer of the tool.
    Entry_Record *entry = unit_->entry_holding(places[i].first, places[i].second);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->stored_name.str(), oracle[i].function);
    CUL_Pointer_List<Line_Record> lines;
    reader_->address_lines(lines, {places[i].first, places[i].second});
    ASSERT_GE(lines.count(), 1u);
    // More than one record may come back for an address; the first is the one that has to agree.
    EXPECT_EQ(lines.at(0)->line, oracle[i].line);
    EXPECT_EQ(lines.at(0)->source->file->file_name.str(), oracle[i].file);
  }
}

// Every row of llvm-pdbutil's line table is a line item of that line, and
// nothing else is: the "for" line has two.
TEST_F(Real_Code_Test, LineItemsAreThePdbRows) {
  std::map<uint32_t, std::vector<uint32_t>> rows = pdb_rows();
  ASSERT_FALSE(rows.empty());
  const Source_Node *source = reader_->primary_source();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->file->file_name.str(), "m.c");
  uint32_t loop_rows = 0;
  for (const auto &[line, offsets] : rows) {
    CUL_Pointer_List<Line_Record> items;
    // The query takes the source node as well as the line number, so the node must come from this
    // same reader.
    reader_->line_items(items, {source, line});
    std::vector<uint32_t> got;
    for (uint32_t i = 0; i < items.count(); ++i)
      got.push_back(items.at(i)->offset);
    // Compares the whole lists, so a missing item, an extra one or a different order fails.
    EXPECT_EQ(got, offsets) << "line " << line;
    loop_rows = std::max<uint32_t>(loop_rows, static_cast<uint32_t>(offsets.size()));
  }
  EXPECT_EQ(loop_rows, 2u) << "the for line has code in two places";
  CUL_Pointer_List<Entry_Record> publics;
  reader_->publics(publics, module_->sections());
  std::set<std::string> names;
  for (uint32_t i = 0; i < publics.count(); ++i)
    names.insert(publics.at(i)->stored_name.str());
  EXPECT_EQ(names, (std::set<std::string>{"main", "sum"})) << "the global procedures";
}

// The same through the module debug model that owns the image file: the
// function and source line at every address of code, the code of every line,
// and the program's entry.
TEST_F(Real_Code_Test, ModuleDebugModelAgreesWithTheOracles) {
  std::vector<std::pair<const Image_Section *, uint32_t>> places = procedure_places();
  std::vector<uint32_t> addresses = virtual_addresses(places);
  std::vector<Symbolized> oracle = symbolize(addresses);
  ASSERT_EQ(oracle.size(), places.size());
  // The model becomes the one owner of the file. The move leaves an empty pointer in the fixture's
  // list, and the pop takes that away too.
  std::unique_ptr<Image_File> file = std::move(files_.back());
  files_.pop_back();
  const std::string path = file->name().str();
  Module_Debug_Model model(std::move(file), module_, nullptr, nullptr, nullptr);
  for (size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(addresses[i]);
    // The model is asked by path, section number and offset, whereas the reader took a pointer to
    // the section.
    Module_Address address(path.c_str(), places[i].first->number, places[i].second);
    Symbol_Address *symbol = model.symbol_at(address);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->entry()->stored_name.str(), oracle[i].function);
    Location_List locations;
    model.locations_at(locations, address);
    ASSERT_GE(locations.size(), 1u);
    EXPECT_EQ(locations[0]->source()->name().str(), oracle[i].file);
    EXPECT_EQ(locations[0]->line(), oracle[i].line);
  }

  Unit_Debug_Model *unit = model.unit_with_file("m.c");
  ASSERT_NE(unit, nullptr);
  ASSERT_FALSE(unit->source_files().empty());
  uint32_t loop_lines = 0;
  for (const auto &[line, offsets] : pdb_rows()) {
    Program_Location location(unit->machine(), unit->source_files().front(), line, nullptr);
    Address_List code;
    unit->machine()->line_addresses(code, location);
    std::vector<uint32_t> got;
    for (const std::unique_ptr<Module_Address> &a : code) {
      EXPECT_EQ(a->section(), 1u);
      got.push_back(a->offset().low_word());
    }
    EXPECT_EQ(got, offsets) << "line " << line;
    // Holds for the line with two places as well: both lie in the same function, so entry_starts
    // gives one start for them and there is nothing to choose between.
    EXPECT_EQ(location.is_ambiguous(), 0u) << "line " << line;
    if (offsets.size() == 2) {
      ++loop_lines;
      std::vector<const Module_Address *> starts;
      location.entry_starts(starts);
      EXPECT_EQ(starts.size(), 1u) << "the for line lies in one function";
    }
  }
  // Shows that the branch for a line with two places did run, and for exactly one line.
  EXPECT_EQ(loop_lines, 1u);

  readobj::Oracle headers = readobj::read_oracle(original_);
  const readobj::Oracle_Section *text = nullptr;
  for (const readobj::Oracle_Section &section : headers.sections)
    if (section.name == ".text")
      text = &section;
  ASSERT_NE(text, nullptr);
  std::unique_ptr<Module_Address> entry = model.entry_address(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->section(), text->number);
  // The header gives the entry relative to the image and the model gives it relative to its
  // section. An entry of 0x1040 with .text at 0x1000 must come out as 0x40.
  EXPECT_EQ(entry->offset().low_word(), headers.entry - text->rva);
}

} // namespace
