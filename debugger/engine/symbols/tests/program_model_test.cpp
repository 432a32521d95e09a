// The unit scope, program locations, symbol addresses and unit models over
// a scripted unit: source-file tree, line code, procedure entry code and
// ambiguity.
#include "evaluator_manager_stub.hpp"
#include "host/cul_os_services.hpp"
#include "images/image_file.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_location.hpp"
#include "program/source_position.hpp"
#include "program_fakes.hpp"
#include "symbol_fakes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts the line queries of the source-file nodes.
class Counting_Reader : public Scripted_Reader {
public:
  // Counts the question, then passes it to the scripted reader, so a test can tell an answer that
  // came from the reader from one given without it.
  uint32_t has_lines(const Source_Node *source) override {
    ++has_lines_calls;
    return Scripted_Reader::has_lines(source);
  }
  uint32_t last_line(const Source_Node *source) override {
    ++last_line_calls;
    return Scripted_Reader::last_line(source);
  }
  // The records of a file in list order when given, else the index's.
  void file_lines(CUL_Pointer_List<Line_Record> &out, const Source_Node *source) override {
    // An empty list means the scripted index answers, so a test that wants a file without lines
    // cannot get it by leaving this list empty.
    if (raw_file_lines.empty())
      return Scripted_Reader::file_lines(out, source);
    // Order and repeats are kept as given; only records of other sources are left out. A test can
    // thus offer lines such as 5, 5, 7, 5, which sorted output would hide.
    for (Line_Record *record : raw_file_lines)
      if (record->source == source)
        out.append(record);
  }
  int has_lines_calls = 0;
  int last_line_calls = 0;
  // The pointers are borrowed: the test that fills the list keeps the records alive for as long as
  // the scope may read them.
  std::vector<Line_Record *> raw_file_lines;
};

// A file name and line as a caller of the model would ask for them. The name carries no directory,
// so "x.pli" can match more than one node of the tree.
class Position : public Source_Position {
public:
  Position(std::string file, uint32_t line) : file_(std::move(file)), line_(line) {}
  IString &copy_file_name(IString &result) const override { return result = file_.c_str(); }
  uint32_t line() const override { return line_; }

private:
  std::string file_;
  uint32_t line_;
};

// Answers a stand-in evaluator per language code and records the codes asked.
class Language_Evaluators : public Stub_Evaluator_Manager {
public:
  Evaluator_Proxy *load_evaluator(uint8_t language) override {
    // Each request is recorded, repeats included, so the list shows both the order of the requests
    // and whether one was left out.
    asked.push_back(language);
    return proxy(language);
  }
  // Only the addresses are compared.
  Evaluator_Proxy *proxy(uint8_t language) {
    // Each code from 0 to 255 has its own slot, hence its own address. The pointer serves as an
    // identity and must not be dereferenced, since no evaluator lives there. Nothing is recorded
    // here, so a test can compute the expected pointer without changing the list of codes asked.
    return reinterpret_cast<Evaluator_Proxy *>(&slots_[language]);
  }
  std::vector<uint8_t> asked;

private:
  char slots_[256] = {};
};

// The prologue is the length of the entry code counted from the procedure's start: beta at 0x30
// with 3 has its first address past the entry code at 0x33.
Procedure_Record procedure(const char *name, uint32_t section, uint32_t offset, uint32_t length,
                           uint16_t prologue) {
  return procedure_record(symbol_procedure, section, offset, length, prologue, name, nullptr, name);
}

// Section 1 (.text, 0x100 bytes) of one unit with five procedures (gamma's
// entry code ends in epsilon, delta overlaps beta) and the
// sources p.pli, d1\x.pli (with inc.pli below it) and d2\x.pli; section 2
// is data.
class Program_Model_Test : public ::testing::Test {
protected:
  // The image file and the addresses made by at() share this path. An address with another module
  // name finds no symbol in the model.
  static constexpr const char *path = "C:\\prog\\p.exe";

  // Ranges, procedures, sources and lines are put in place before the model is made, so whatever
  // the model reads early is already complete. A test that adds procedures or lines afterwards
  // builds the model again.
  void SetUp() override {
    text_ = image_.add(1, Image_Section::code, 0x100);
    data_ = image_.add(2, Image_Section::data, 0x10);
    range_ = {"u", 0, text_, 0x100};
    unit_.range_list.append(&range_);
    reader_.ranges.append(&range_);
    unit_.reader = &reader_;
    image_.unit_list.append(&unit_);
    // The order of the list matters where procedures overlap: beta comes before delta, and both
    // start at 0x30, so lookups that take the first match give beta.
    for (const Procedure_Record &r :
         {procedure("alpha", 1, 0x10, 0x20, 4), procedure("beta", 1, 0x30, 0x20, 3),
          procedure("gamma", 1, 0x60, 0x8, 0x10), procedure("delta", 1, 0x30, 0x10, 2),
          procedure("epsilon", 1, 0x68, 0x10, 1)})
      reader_.add_top(r);
    files_[0] = {"p.pli", ""};
    files_[1] = {"x.pli", "d1\\"};
    files_[2] = {"inc.pli", "d1\\"};
    files_[3] = {"x.pli", "d2\\"};
    // Each node holds its file, its parent and its depth. Node 2 hangs below node 1, so the
    // indexes 0, 1, 2, 3 are also the order of a walk that visits a parent before its children.
    nodes_[0] = {&files_[0], nullptr, 0};
    nodes_[1] = {&files_[1], &nodes_[0], 1};
    nodes_[3] = {&files_[3], &nodes_[0], 1};
    nodes_[2] = {&files_[2], &nodes_[1], 2};
    for (Source_Node &node : nodes_)
      reader_.nodes.append(&node);
    for (const Line_Record &line : {Line_Record{&nodes_[0], 10, text_, 0x10},
                                    {&nodes_[0], 11, text_, 0x18},
                                    {&nodes_[0], 12, text_, 0x20},
                                    {&nodes_[0], 20, text_, 0x30},
                                    {&nodes_[0], 21, text_, 0x38},
                                    {&nodes_[0], 12, text_, 0x40},
                                    {&nodes_[0], 21, text_, 0x44},
                                    {&nodes_[1], 5, text_, 0x50},
                                    {&nodes_[3], 5, text_, 0x58},
                                    {&nodes_[0], 30, text_, 0x60}})
      lines_.push_back(std::make_unique<Line_Record>(line));
    for (const std::unique_ptr<Line_Record> &line : lines_)
      reader_.lines.append(line.get());
    model_ = std::make_unique<Module_Debug_Model>(
        std::make_unique<Image_File>(path, "", &services_, nullptr), &image_, nullptr, nullptr,
        nullptr, &contexts_);
    // The unit model and its scope belong to the model. Both plain pointers go stale when model_
    // is reset or replaced, and must then be fetched again.
    unit_model_ = model_->unit_for(&unit_);
    ASSERT_NE(unit_model_, nullptr);
    scope_ = unit_model_->machine();
  }

  Module_Address at(uint32_t offset, uint32_t section = 1) const {
    return Module_Address(path, section, offset);
  }
  static std::vector<uint32_t> offsets(const Address_List &list) {
    std::vector<uint32_t> out;
    for (const std::unique_ptr<Module_Address> &a : list)
      out.push_back(a->offset().low_word());
    return out;
  }
  // Every call makes a new location, so nothing a former one worked out carries over. The node is
  // an index into the tree order of SetUp, with 0 for p.pli. The fixed address may be a local of
  // the test, since the location keeps its own copy.
  std::unique_ptr<Program_Location> location(uint32_t line, const Module_Address *fixed = nullptr,
                                             int node = 0) {
    return std::make_unique<Program_Location>(scope_, scope_->scope_nodes()[node], line, fixed);
  }
  std::vector<uint32_t> code(uint32_t line, bool adjust) {
    Address_List out;
    // The location is gone after this statement; the addresses outlive it because the list owns
    // them.
    location(line)->code_addresses(out, adjust);
    return offsets(out);
  }

  Win32_OS_Services services_{nullptr, IString()};
  Scripted_Image image_;
  Image_Section *text_ = nullptr;
  Image_Section *data_ = nullptr;
  Segment_Range range_;
  Counting_Reader reader_;
  Scripted_Module unit_{&image_, "u"};
  Source_File files_[4];
  Source_Node nodes_[4];
  // Each record is allocated on its own, so the pointers held by the reader stay valid when a test
  // adds more records and the vector grows.
  std::vector<std::unique_ptr<Line_Record>> lines_;
  Procedure_Contexts contexts_;
  // Declared after the image, reader, lines and contexts, so it is destroyed before them and can
  // still use them while it goes.
  std::unique_ptr<Module_Debug_Model> model_;
  Unit_Debug_Model *unit_model_ = nullptr;
  Unit_Scope *scope_ = nullptr;
};

TEST_F(Program_Model_Test, SourceFileNodesInPreOrder) {
  std::vector<std::string> seen;
  for (const Source_File_Node *node : unit_model_->source_files())
    seen.push_back(node->second_text().str() + node->name().str() + "/" +
                   std::to_string(node->record_word()) + "<" +
                   (node->parent() == nullptr ? "-" : node->parent()->name().str()));
  EXPECT_EQ(seen, (std::vector<std::string>{"p.pli/0<-", "d1\\x.pli/1<p.pli", "d1\\inc.pli/2<x.pli",
                                            "d2\\x.pli/1<p.pli"}));
  EXPECT_EQ(scope_->root_node(), unit_model_->source_files().front());
  // Comparing addresses shows that the unit model and the scope share one list. A copy with equal
  // contents would not pass.
  EXPECT_EQ(&unit_model_->source_files(), &scope_->scope_nodes()) << "loaded once";
  EXPECT_EQ(unit_model_->source_files().size(), 4u);
}

TEST_F(Program_Model_Test, SourceFileNodeQueries) {
  Source_File_Node *empty = scope_->empty_node();
  EXPECT_EQ(empty, scope_->empty_node());
  EXPECT_EQ(&empty->name(), &empty->name()) << "one shared empty text";
  EXPECT_TRUE(empty->name().isEmpty());
  EXPECT_TRUE(empty->second_text().isEmpty());
  EXPECT_NE(&empty->name(), &empty->second_text());
  EXPECT_EQ(empty->last_line(), 0u);
  // The counter checks come before any query on the root, which does ask the reader and would
  // raise the counts.
  EXPECT_EQ(reader_.last_line_calls, 0) << "no record: the reader is not asked";
  EXPECT_EQ(empty->has_lines(), 0u);
  EXPECT_EQ(reader_.has_lines_calls, 1) << "has_lines asks the reader even without a record";

  Source_File_Node *root = scope_->root_node();
  EXPECT_EQ(root->has_lines(), 1u);
  EXPECT_EQ(root->last_line(), 30u);
  EXPECT_EQ(scope_->scope_nodes()[2]->has_lines(), 0u) << "inc.pli has no lines";
  EXPECT_TRUE(*root == *root);
  EXPECT_TRUE(*root != *empty);

  Scripted_Module bare(&image_, "bare");
  Unit_Scope without_reader(nullptr, nullptr, &bare);
  // This node does have a record, unlike the empty node. Its zeros come from the unit, which has
  // no reader to ask.
  Source_File_Node orphan(&without_reader, &files_[0], nullptr, 0, &nodes_[0]);
  EXPECT_EQ(orphan.has_lines(), 0u);
  EXPECT_EQ(orphan.last_line(), 0u);
  EXPECT_EQ(without_reader.root_node(), nullptr);
  EXPECT_TRUE(without_reader.scope_nodes().empty());
}

// A file name two nodes carry gives two locations in tree order.
TEST_F(Program_Model_Test, CollectLocationsByFileName) {
  // Two nodes carry the name x.pli, so the directory tells the results apart; d1 comes first
  // because its node is earlier in the tree.
  Location_List found;
  scope_->collect_locations(found, Position("x.pli", 5));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->source()->second_text().str(), "d1\\");
  EXPECT_EQ(found[1]->source()->second_text().str(), "d2\\");
  EXPECT_EQ(found[0]->line(), 5u);
  Address_List addresses;
  model_->addresses_of(addresses, Position("x.pli", 5));
  EXPECT_EQ(offsets(addresses), (std::vector<uint32_t>{0x50, 0x58}));
  Range_List ranges;
  model_->code_ranges_of(ranges, Position("x.pli", 5));
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0]->offset().low_word(), 0x50u);
  // The range of a line runs up to the next line's code: 0x50 to 0x58 gives 8.
  EXPECT_EQ(ranges[0]->length().low_word(), 8u);
  Location_List none;
  model_->locations_of(none, Position("y.pli", 5));
  EXPECT_TRUE(none.empty());
}

TEST_F(Program_Model_Test, ScopeValuesDropRepeatsOnly) {
  std::vector<std::unique_ptr<Line_Record>> records;
  // The records belong to node 3, d2\x.pli, the same node the scope is asked about below.
  // File_lines would drop records of another source.
  for (uint32_t line : {5, 5, 7, 5})
    records.push_back(std::make_unique<Line_Record>(Line_Record{&nodes_[3], line, text_, 0}));
  for (const std::unique_ptr<Line_Record> &record : records)
    reader_.raw_file_lines.push_back(record.get());
  std::vector<uint32_t> values;
  scope_->scope_values(values, *scope_->scope_nodes()[3]);
  // Only a repeat next to its equal is dropped. The second 5 goes, while the last one stays
  // because 7 stands between them.
  EXPECT_EQ(values, (std::vector<uint32_t>{5, 7, 5}));
}

// A reader that takes the place of one that went, at the same address, is asked again.
TEST_F(Program_Model_Test, ScopeValuesComeFromTheReaderThatTookTheOldOnesPlace) {
  std::vector<std::unique_ptr<Line_Record>> records;
  for (uint32_t line : {5, 9, 4})
    records.push_back(std::make_unique<Line_Record>(Line_Record{&nodes_[3], line, text_, 0}));
  reader_.raw_file_lines = {records[0].get(), records[1].get()};
  std::vector<uint32_t> before;
  scope_->scope_values(before, *scope_->scope_nodes()[3]);
  EXPECT_EQ(before, (std::vector<uint32_t>{5, 9}));
  // The unit still points to the same reader object, so comparing reader addresses could not
  // reveal the change. The replacement is announced before the next query, which must then give 4
  // and nothing of 5 and 9.
  unit_.reader_replaced();
  reader_.raw_file_lines = {records[2].get()};
  std::vector<uint32_t> after;
  scope_->scope_values(after, *scope_->scope_nodes()[3]);
  EXPECT_EQ(after, (std::vector<uint32_t>{4}));
}

// Locations by line, with and without moving past procedure entry code.
TEST_F(Program_Model_Test, CodeAddressesOfLines) {
  struct Case {
    uint32_t line;
    bool adjust;
    std::vector<uint32_t> offsets;
  } cases[] = {
      {20, true, {0x33}},        // first line of beta: past its entry code
      {20, false, {0x30}},       // its start
      {10, true, {0x14}},        // alpha
      {19, true, {}},            // blank line before beta
      {19, false, {0x30}},       // moves to line 20
      {11, true, {0x18}},        // no procedure starts there
      {12, false, {0x20, 0x40}}, // two functions
      {31, true, {}},            // beyond the last line
  };
  for (const Case &c : cases)
    EXPECT_EQ(code(c.line, c.adjust), c.offsets) << c.line << " adjust " << c.adjust;
}

TEST_F(Program_Model_Test, BlankLineBeforeProcedureInCobolUnit) {
  reader_.language_code = 6;
  EXPECT_EQ(code(19, true), (std::vector<uint32_t>{0x33}));
  EXPECT_EQ(code(20, true), (std::vector<uint32_t>{0x33}));
}

TEST_F(Program_Model_Test, AmbiguityAndEntryStarts) {
  EXPECT_EQ(location(12)->is_ambiguous(), 1u) << "code in alpha and beta";
  EXPECT_EQ(location(21)->is_ambiguous(), 0u) << "two addresses in beta";
  EXPECT_EQ(location(20)->is_ambiguous(), 0u);
  std::vector<const Module_Address *> starts;
  auto twelve = location(12);
  twelve->entry_starts(starts);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0]->offset().low_word(), 0x10u);
  EXPECT_EQ(starts[1]->offset().low_word(), 0x30u);
  starts.clear();
  location(21)->entry_starts(starts);
  ASSERT_EQ(starts.size(), 1u) << "the same start once";

  // 0x44 lies inside beta, whose start is 0x30. A location with a fixed address reports that very
  // address as its one entry start, not the start of the function around it.
  Module_Address fixed = at(0x44);
  auto pinned = location(12, &fixed);
  EXPECT_EQ(pinned->is_ambiguous(), 0u);
  starts.clear();
  pinned->entry_starts(starts);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(*starts[0], fixed);
  EXPECT_NE(starts[0], &fixed) << "the location's own copy";
}

// Line 12 has code in alpha and beta; a fixed address keeps one function's.
TEST_F(Program_Model_Test, FixedAddressKeepsOneFunction) {
  // 0x12 lies in alpha and keeps the code at 0x20; 0x44 lies in beta and keeps the code at 0x40.
  // The fixed address picks the function and need not be an address of the line itself.
  for (uint32_t inside : {0x12u, 0x44u}) {
    Module_Address fixed = at(inside);
    auto pinned = location(12, &fixed);
    Address_List addresses;
    scope_->line_addresses(addresses, *pinned);
    Range_List ranges;
    scope_->ranges_of_location(ranges, *pinned);
    uint32_t expected = inside < 0x30 ? 0x20 : 0x40;
    EXPECT_EQ(offsets(addresses), std::vector<uint32_t>{expected});
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0]->offset().low_word(), expected);
    EXPECT_EQ(ranges[0]->module_name().str(), path);
  }
  Module_Address outside = at(0xF0);
  Address_List none;
  scope_->line_addresses(none, *location(12, &outside));
  EXPECT_TRUE(none.empty()) << "no function at the fixed address";
}

TEST_F(Program_Model_Test, LocationsAtAddresses) {
  Location_List found;
  model_->locations_at(found, at(0x22));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->line(), 12u);
  ASSERT_NE(found[0]->fixed(), nullptr) << "an ambiguous line takes the address as context";
  EXPECT_EQ(found[0]->fixed()->offset().low_word(), 0x22u);
  found.clear();
  model_->locations_at(found, at(0x3A));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->line(), 21u);
  EXPECT_EQ(found[0]->fixed(), nullptr);
  found.clear();
  model_->locations_at(found, at(0x52));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->source()->second_text().str(), "d1\\");
  found.clear();
  // The address carries the right module name but section 9, so the list must stay empty because
  // of the section alone.
  scope_->locations_at(found, at(0x22, 9));
  EXPECT_TRUE(found.empty()) << "a section the image lacks";
}

// A copy has its own fixed address and finds its starts again; set keeps a
// copy of the address it is given.
TEST_F(Program_Model_Test, CopiesAndSetKeepTheirOwnAddress) {
  Module_Address inside = at(0x12);
  auto pinned = location(12, &inside);
  Program_Location copy(*pinned);
  ASSERT_NE(copy.fixed(), nullptr);
  EXPECT_NE(copy.fixed(), pinned->fixed());
  EXPECT_EQ(*copy.fixed(), inside);
  EXPECT_EQ(copy.is_ambiguous(), 0u);
  copy.set(12, nullptr);
  EXPECT_EQ(copy.fixed(), nullptr);
  EXPECT_EQ(copy.is_ambiguous(), 1u) << "no fixed address any more";
  copy.set(21, nullptr);
  EXPECT_EQ(copy.line(), 21u);
  // The argument points into the location's own state, so set has to copy it before letting the
  // old address go.
  pinned->set(12, pinned->fixed());
  ASSERT_NE(pinned->fixed(), nullptr) << "its own address given back";
  EXPECT_EQ(*pinned->fixed(), inside);
}

TEST_F(Program_Model_Test, LineAddressMovesToTheFunctionStart) {
  auto twenty = location(20);
  std::unique_ptr<Module_Address> first = scope_->line_address(*twenty);
  ASSERT_NE(first, nullptr);
  // Beta spans several lines, so the address stays at its start, 0x30. The adjusted code address
  // of the same line is 0x33.
  EXPECT_EQ(first->offset().low_word(), 0x30u);
  EXPECT_EQ(twenty->line(), 20u);
  EXPECT_EQ(scope_->line_address(*location(12)), nullptr) << "ambiguous";
}

// A function all on one line: a breakpoint on the line stops past its entry code (where its
// frame can be read); on the first line of one of several lines (beta) it stays at the start.
TEST_F(Program_Model_Test, LineAddressOfAFunctionOnOneLineIsPastItsEntryCode) {
  reader_.add_top(procedure("zeta", 1, 0x80, 0x10, 3));
  lines_.push_back(std::make_unique<Line_Record>(Line_Record{&nodes_[0], 40, text_, 0x80}));
  reader_.lines.append(lines_.back().get());
  model_ = std::make_unique<Module_Debug_Model>(
      std::make_unique<Image_File>(path, "", &services_, nullptr), &image_, nullptr, nullptr,
      nullptr, &contexts_);
  unit_model_ = model_->unit_for(&unit_);
  ASSERT_NE(unit_model_, nullptr);
  scope_ = unit_model_->machine();
  std::unique_ptr<Module_Address> zeta = scope_->line_address(*location(40));
  ASSERT_NE(zeta, nullptr);
  // Zeta starts at 0x80 and its one line covers the whole function, so the address moves past the
  // entry code: 0x80 + 3 = 0x83.
  EXPECT_EQ(zeta->offset().low_word(), 0x83u);
  std::unique_ptr<Module_Address> beta = scope_->line_address(*location(20));
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(beta->offset().low_word(), 0x30u);
  EXPECT_EQ(scope_->line_address(*location(39)), nullptr) << "no code on the line";
}

TEST_F(Program_Model_Test, ContextsOfLocations) {
  // The cast holds because the contexts source hands out only its own Context objects. Beta and
  // not delta is found at 0x30, since context_at takes the first procedure in list order that
  // covers the offset.
  Procedure_Contexts::Context *beta =
      static_cast<Procedure_Contexts::Context *>(location(20)->context());
  ASSERT_NE(beta, nullptr);
  EXPECT_STREQ(static_cast<const Procedure_Record *>(beta->symbol())->name, "beta");
  EXPECT_EQ(location(12)->context(), nullptr) << "ambiguous";
  EXPECT_EQ(location(31)->context(), &contexts_.top) << "no code: the unit's context";
  auto kept = location(20);
  Evaluation_Context *once = kept->context();
  // Context_at adds an entry for each procedure it finds, so an unchanged size shows that the
  // second call did not search again.
  size_t made = contexts_.made.size();
  EXPECT_EQ(kept->context(), once);
  EXPECT_EQ(contexts_.made.size(), made) << "kept";
}

TEST_F(Program_Model_Test, SymbolAddressesAndEntryCode) {
  struct Case {
    uint32_t offset, section;
    const char *function;
  } cases[] = {
      {0x10, 1, "alpha"}, {0x2F, 1, "alpha"}, {0x30, 1, "beta"},  {0x34, 1, "beta"},
      {0x4F, 1, "beta"},  {0x50, 1, nullptr}, {0x67, 1, "gamma"}, {0x68, 1, "epsilon"},
      {0x12, 2, nullptr}, {0x12, 7, nullptr},
  };
  for (const Case &c : cases) {
    Symbol_Address *symbol = unit_model_->symbol_at(at(c.offset, c.section));
    SCOPED_TRACE(c.offset);
    if (c.function == nullptr) {
      EXPECT_EQ(symbol, nullptr);
      continue;
    }
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->entry()->name.str(), c.function);
    // The module must give the same object as the unit, not merely an equal one.
    EXPECT_EQ(model_->symbol_at(at(c.offset, c.section)), symbol);
  }
  Symbol_Address *beta = unit_model_->symbol_at(at(0x30));
  EXPECT_EQ(beta->code_address().offset().low_word(), 0x33u);
  EXPECT_EQ(beta->code_range().length().low_word(), 3u);
  EXPECT_EQ(beta->code_range().offset().low_word(), 0x30u);
  EXPECT_EQ(beta->address().module_name().str(), path);
  Symbol_Address *gamma = unit_model_->symbol_at(at(0x60));
  // Gamma's entry code would end at 0x60 + 0x10 = 0x70, beyond its own end at 0x68. The range is
  // then empty and the code address falls back to the start.
  EXPECT_EQ(gamma->code_range().length().low_word(), 0u) << "entry code ends outside gamma";
  EXPECT_EQ(gamma->code_address(), gamma->address());
  EXPECT_EQ(model_->symbol_at(Module_Address("C:\\other.exe", 1, 0x30)), nullptr);

  std::vector<Symbol_Address *> named;
  unit_model_->symbols_named(named, "beta");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0], beta);
  // Results are appended without clearing the list, so an unknown name leaves the one entry from
  // before.
  unit_model_->symbols_named(named, "none");
  EXPECT_EQ(named.size(), 1u);
  EXPECT_TRUE(unit_model_->is_machine(scope_));
  EXPECT_FALSE(unit_model_->is_machine(unit_model_));
}

// Publics by name: upper-cased shown names, or exact shown or stored names,
// in the sections the mask allows.
TEST_F(Program_Model_Test, CompileUnitHasSymbol) {
  // The stored name differs from the shown one by the underscore, which lets the cases below tell
  // the two apart.
  Entry_Record main_entry{"_Main", "Main", "Main", 0x10, text_, 0};
  Entry_Record table{"table", "table", "table", 4, data_, 0};
  unit_.public_list.append(&main_entry);
  unit_.public_list.append(&table);
  Compile_Unit *compile_unit = unit_model_->compile_unit();
  ASSERT_NE(compile_unit, nullptr);
  EXPECT_EQ(compile_unit, model_->unit_table().unit_for(&unit_));
  struct Case {
    const char *name;
    uint32_t exact, mask, found;
  } cases[] = {
      {"MAIN", 0, 1, 1},  {"main", 0, 1, 1},  {"MAIN", 1, 1, 0},  {"Main", 1, 1, 1},
      {"_Main", 1, 1, 1}, {"_MAIN", 0, 1, 0}, {"table", 1, 1, 0}, {"table", 1, 3, 1},
      {"TABLE", 0, 2, 1}, {"other", 0, 3, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(compile_unit->has_symbol(c.name, c.exact, c.mask), c.found)
        << c.name << " exact " << c.exact << " mask " << c.mask;
}

// The code object is the evaluator of the reader's language, asked each time.
TEST_F(Program_Model_Test, CodeObjectOfTheReadersLanguage) {
  Language_Evaluators evaluators;
  // The scope is built directly over the unit, so the test can give it an evaluator manager of its
  // own.
  Unit_Scope scope(&evaluators, nullptr, &unit_);
  // Changing the code between calls shows that the scope does not hold on to its first answer.
  for (uint8_t language : {9, 3}) {
    reader_.language_code = language;
    EXPECT_EQ(scope.code_object(), evaluators.proxy(language));
  }
  EXPECT_EQ(evaluators.asked, (std::vector<uint8_t>{9, 3}));
  Scripted_Module bare(&image_, "bare");
  Unit_Scope without_reader(&evaluators, nullptr, &bare);
  EXPECT_EQ(without_reader.code_object(), nullptr);
  EXPECT_EQ(evaluators.asked.size(), 2u) << "not asked without a reader";
  Unit_Scope without_manager(nullptr, nullptr, &unit_);
  EXPECT_EQ(without_manager.code_object(), nullptr);
}

// The support is made once, with the unit and its owner, and goes with the unit.
TEST_F(Program_Model_Test, EvaluationSupportMadeOnce) {
  bool destroyed = false;
  contexts_.support = std::make_unique<Scripted_Support>(&destroyed);
  // The plain pointer is taken first, because make_support moves the support out and leaves
  // contexts_.support null.
  Scripted_Support *support = contexts_.support.get();
  EXPECT_EQ(scope_->evaluation_support(), support);
  EXPECT_EQ(scope_->evaluation_support(), support);
  ASSERT_EQ(contexts_.supports_made.size(), 1u);
  EXPECT_EQ(contexts_.supports_made[0].first, scope_);
  EXPECT_NE(contexts_.supports_made[0].second, nullptr);
  EXPECT_EQ(support->unit, scope_);
  // The support, unit_model_ and scope_ are all gone after this, so only the flag, which lives in
  // the test, is read.
  model_.reset();
  EXPECT_TRUE(destroyed);
}

TEST_F(Program_Model_Test, OwnerLookupIsTheContextAtAnAddress) {
  auto *beta = static_cast<Procedure_Contexts::Context *>(scope_->owner_lookup(at(0x34)));
  ASSERT_NE(beta, nullptr);
  EXPECT_STREQ(static_cast<const Procedure_Record *>(beta->symbol())->name, "beta");
  // No procedure covers 0xF0, so the answer is the unit's own context rather than null.
  EXPECT_EQ(scope_->owner_lookup(at(0xF0)), &contexts_.top);
}

TEST_F(Program_Model_Test, ReaderListIsTheReadersSourceFiles) {
  // The reader's own list is handed on by reference. Without a reader the scope still has to give
  // a list, an empty one.
  EXPECT_EQ(&scope_->reader_list(), &reader_.files);
  Scripted_Module bare(&image_, "bare");
  Unit_Scope without_reader(nullptr, nullptr, &bare);
  EXPECT_EQ(without_reader.reader_list().count(), 0u);
}

// Children come from the type-12 entries of the support's chain (not of the
// nodes below it) that name a unit other than this one; the flattened list
// holds the children, then each child's own.
TEST_F(Program_Model_Test, ChildUnitsFromTheSupportChain) {
  // The module same_name is a different object from unit_ but also bears the name "u", so skipping
  // it needs a comparison by name, not by address.
  Scripted_Module same_name(&image_, "u"), v(&image_, "v"), w(&image_, "w"), below(&image_, "b");
  Unit_Type first{&v, 1, 2, {{3, 4}, {5, 6}}};
  Unit_Type no_unit{nullptr, 9, 9, {}};
  Unit_Type itself{&same_name, 8, 8, {}};
  Unit_Type second{&w, 5, 6, {{7, 8}}};
  Unit_Type not_in_chain{&below, 10, 11, {}};
  contexts_.support = std::make_unique<Scripted_Support>();
  Scripted_Support &top = *contexts_.support;
  // Only the first entry may yield a child. The second names a real unit but has type 7, the third
  // resolves to no unit, and the fourth names this unit.
  top.list = {{12, &first}, {7, &second}, {12, &no_unit}, {12, &itself}};
  top.next_node = std::make_unique<Scripted_Support>();
  top.next_node->list = {{12, &second}};
  top.child = std::make_unique<Scripted_Support>();
  top.child->list = {{12, &not_in_chain}};

  const auto &children = scope_->children();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0]->first_key(), 1u);
  EXPECT_EQ(children[1]->first_key(), 5u);
  // Each child is made by the support node whose entry names it, so v is recorded at the first
  // node and w at the next.
  EXPECT_EQ(top.made_for, (std::vector<Debug_Module *>{&v}));
  EXPECT_EQ(top.next_node->made_for, (std::vector<Debug_Module *>{&w}));
  EXPECT_EQ(&scope_->children(), &children);
  EXPECT_EQ(top.made_for.size() + top.next_node->made_for.size(), 2u) << "made once";

  std::vector<std::pair<uint32_t, uint32_t>> flat;
  for (Child_Unit *child : scope_->flattened_children())
    flat.emplace_back(child->first_key(), child->second_key());
  // The two children come first, then the two below v, then the one below w. The keys 5 and 6
  // therefore occur twice, at index 1 and index 3.
  EXPECT_EQ(flat,
            (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}, {5, 6}, {3, 4}, {5, 6}, {7, 8}}));
  EXPECT_EQ(&scope_->flattened_children(), &scope_->flattened_children());

  struct Case {
    uint32_t first, second;
    int found; // index into the flattened list, -1 for none
  } cases[] = {{1, 2, 0}, {5, 6, 1}, {3, 4, 2}, {7, 8, 4}, {2, 1, -1}, {1, 4, -1}, {10, 11, -1}};
  for (const Case &c : cases)
    EXPECT_EQ(scope_->find_child_by_keys(c.first, c.second),
              c.found < 0 ? nullptr : scope_->flattened_children()[c.found])
        << c.first << "," << c.second;
  EXPECT_EQ(top.child->child_asks, 0) << "children walk the chain only";
}

TEST_F(Program_Model_Test, NoChildrenOrItemsWithoutSupport) {
  // With no support set, make_support returns null, and the scope must treat that as an empty
  // chain and tree.
  EXPECT_TRUE(scope_->children().empty());
  EXPECT_TRUE(scope_->flattened_children().empty());
  EXPECT_EQ(scope_->find_child_by_keys(0, 0), nullptr);
  EXPECT_EQ(scope_->find_item(1), nullptr);
}

// The item search visits the support's tree depth first, each node's child
// and that child's chain, and asks each item's key once per search.
TEST_F(Program_Model_Test, FindItemWalksTheSupportTree) {
  contexts_.support = std::make_unique<Scripted_Support>();
  Scripted_Support &top = *contexts_.support;
  // The tree is top, with a below it; a1 lies below a, and b follows a. Visiting a node adds its
  // keys, so the order of the items records the order of the walk.
  top.adds = {1};
  top.child = std::make_unique<Scripted_Support>();
  Scripted_Support &a = *top.child;
  a.adds = {2, 3};
  a.child = std::make_unique<Scripted_Support>();
  Scripted_Support &a1 = *a.child;
  a1.adds = {4};
  a.next_node = std::make_unique<Scripted_Support>();
  Scripted_Support &b = *a.next_node;
  b.adds = {3, 5};
  int given_asked = 0;
  scope_->add_item(std::make_unique<Counted_Item>(0, given_asked));

  // Items already in the unit are searched first, so key 0 is found without asking the support for
  // anything.
  EXPECT_EQ(scope_->find_item(0), scope_->items()[0].get()) << "found before any visit";
  EXPECT_EQ(top.child_asks, 0);

  Unit_Item *four = scope_->find_item(4);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->key(), 4);
  // The walk adds 1 from top, 2 and 3 from a, and 4 from a1, then stops. With the item given at
  // the start that makes five.
  EXPECT_EQ(scope_->items().size(), 5u) << "b not visited yet";
  EXPECT_EQ(b.child_asks, 0);

  // The earlier searches have asked this item's key too, so the count starts again to measure one
  // complete search.
  given_asked = 0;
  EXPECT_EQ(scope_->find_item(9), nullptr);
  EXPECT_EQ(given_asked, 1) << "each item asked once per search";
  // The full walk reaches b and adds 3 and 5 to the five items. Nodes visited before add nothing
  // again, since their scripted keys were cleared.
  EXPECT_EQ(scope_->items().size(), 7u);
  for (Scripted_Support *node : {&top, &a, &a1, &b})
    EXPECT_EQ(node->child_asks, 2 + (node == &b ? -1 : 0));

  Unit_Item *three = scope_->find_item(3);
  // The items now have the keys 0, 1, 2, 3, 4, 3, 5, so key 3 must give index 3, added by a, and
  // not index 5, added by b.
  EXPECT_EQ(three, scope_->items()[3].get()) << "the first of two with key 3";
  EXPECT_EQ(scope_->find_item(5), scope_->items()[6].get());
}

} // namespace
