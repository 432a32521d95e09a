// Line and address breakpoints through EPDC_BKPT_SET over m.c's image in a
// scripted process: the scripted space logs each breakpoint planted, and
// llvm-pdbutil and nm say where it belongs.
#include "m_process_fixture.hpp"

#include "breakpoint_change_list.hpp"
#include "epdc_breakpoint.hpp"
#include "epdc_breakpoint_table.hpp"

namespace {

using namespace m_image;

// A form-1 set request; texts follow the fixed fields.
struct Set_Fields {
  uint16_t type = 0;
  uint16_t attributes = 0;
  EPDC_View_Location location;
  uint32_t thread = 0;
  uint32_t entry = 0;
  std::string texts[4];
  std::string condition;
};

std::vector<uint8_t> set_request(const Set_Fields &f) {
  EPDC_Request_Builder r(EPDC_BKPT_SET);
  uint32_t next = 74;
  uint32_t offsets[5] = {};
  for (int i = 0; i < 4; ++i)
    if (!f.texts[i].empty()) {
      offsets[i] = next;
      next += 2 + uint32_t(f.texts[i].size());
    }
  if (!f.condition.empty())
    offsets[4] = next;
  r.u16(1).u16(f.type).u16(f.attributes).u32(1).u32(0).u32(1);
  for (uint32_t offset : offsets)
    r.u32(offset);
  r.u32(f.thread).u32(0).u32(f.entry).u32(0);
  r.u16(uint16_t(f.location.part_id)).u16(uint16_t(f.location.view));
  r.u32(f.location.file_index).u32(f.location.line);
  for (const std::string &text : f.texts)
    if (!text.empty())
      r.text(text);
  if (!f.condition.empty()) {
    // Location record, text, stack word and thread, then the two.
    r.u32(next + 16).u32(next + 28).u32(0).u32(0);
    r.u16(uint16_t(f.location.part_id)).u16(1).u32(1).u32(f.location.line);
    r.text(f.condition);
  }
  return r.done();
}

class Breakpoint_Kinds_Test : public M_Process_Fixture {
protected:
  void SetUp() override {
    M_Process_Fixture::SetUp();
    if (HasFatalFailure())
      return;
    session_->dispatcher()->set_change_list(
        std::make_unique<EPDC_Breakpoint_Change_List>(session_.get()));
    for (const auto &[number, base, size] : sections_)
      if (number == 1)
        text_base_ = base;
  }
  void TearDown() override {
    // The breakpoints take their events with them while the program is there.
    EPDC_Breakpoint_Table *table = model_->breakpoint_table();
    while (!table->breakpoints().empty())
      table->remove(table->breakpoints().back());
    M_Process_Fixture::TearDown();
  }
  EPDC_Breakpoint *last() {
    const std::vector<EPDC_Breakpoint *> &all = model_->breakpoint_table()->breakpoints();
    return all.empty() ? nullptr : all.back();
  }
  // What the scripted space logged since the last call.
  std::vector<std::string> planted() {
    std::vector<std::string> &log = process_.space().log;
    std::vector<std::string> out(log.begin() + long(seen_), log.end());
    seen_ = log.size();
    return out;
  }
  Set_Fields line_in_part(uint32_t line, uint16_t view = 1) {
    Set_Fields f;
    f.location = {view, part_id(), 1, line};
    return f;
  }
  uint16_t part_id() const { return uint16_t(part_->identifier()); }

  uint32_t text_base_ = 0;
  size_t seen_ = 0;
};

TEST_F(Breakpoint_Kinds_Test, LineOfMainPlantsAtPdbutilsAddress) {
  const std::map<uint32_t, std::vector<uint32_t>> code = pdb_lines();
  Procedure main_procedure;
  for (const Procedure &p : pdb_procedures())
    if (p.name == "main")
      main_procedure = p;
  ASSERT_NE(main_procedure.size, 0u);
  uint32_t tried = 0;
  for (const auto &[line, offsets] : code) {
    if (offsets.size() != 1 || offsets.front() < main_procedure.offset ||
        offsets.front() >= main_procedure.offset + main_procedure.size)
      continue;
    SCOPED_TRACE(line);
    ++tried;
    planted();
    std::vector<uint8_t> r = send(set_request(line_in_part(line)));
    ASSERT_EQ(epdc_word(r, 4), 0u) << epdc_text_at(r, 28);
    EXPECT_EQ(planted(),
              std::vector<std::string>{"set " + std::to_string(text_base_ + offsets[0])});
    EPDC_Breakpoint *made = last();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type(), 0);
    EXPECT_EQ(made->location_record().source_line, line);
    EXPECT_EQ(made->location_record().file, 1u);
    EXPECT_EQ(made->location_record().part, part_id());
    EXPECT_EQ(made->request()->text_1.str(), "main");
    EXPECT_EQ(made->request()->text_3, part_->name());
    EXPECT_EQ(made->request()->text_2, part_->module()->name());
    EXPECT_EQ(made->request()->text_4.str(), "m.c") << made->request()->text_4.str();
    EXPECT_EQ(made->deferral(), 0);
  }
  EXPECT_GE(tried, 2u);
}

TEST_F(Breakpoint_Kinds_Test, ListingLineReportsTypeOneAtItsAddress) {
  Part_Listing *listing = part_->loaded_contents();
  for (uint32_t line : {1u, 5u, listing->line_count()}) {
    SCOPED_TRACE(line);
    uint32_t address = 0;
    ASSERT_TRUE(listing->address_of_line(line, address));
    planted();
    std::vector<uint8_t> r = send(set_request(line_in_part(line, 2)));
    ASSERT_EQ(epdc_word(r, 4), 0u);
    EXPECT_EQ(planted(), std::vector<std::string>{"set " + std::to_string(address)});
    EXPECT_EQ(last()->type(), 1);
    EXPECT_EQ(last()->location_record().disassembly_line, line);
  }
}

TEST_F(Breakpoint_Kinds_Test, RefusedLinesAnswerTheirCodes) {
  struct Case {
    uint16_t view, part;
    uint32_t file, line;
    uint32_t code;
  } cases[] = {{1, 0, 1, 3, 5},
               {1, 0x7777, 1, 3, 5},
               {1, 1, 9, 3, 306},
               {1, 1, 1, 900, 306},
               {2, 1, 1, 0, 306}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    Set_Fields f;
    f.location = {c.view, c.part == 1 ? part_id() : c.part, c.file, c.line};
    std::vector<uint8_t> r = send(set_request(f));
    EXPECT_EQ(epdc_word(r, 4), c.code);
    EXPECT_TRUE(planted().empty());
  }
  EXPECT_TRUE(model_->breakpoint_table()->breakpoints().empty());
  Set_Fields condition = line_in_part(11);
  condition.condition = "r == 1";
  EXPECT_EQ(epdc_word(send(set_request(condition)), 4), 130u);
  EXPECT_TRUE(planted().empty());
}

TEST_F(Breakpoint_Kinds_Test, CreatedDisabledIsPlantedAndTakenOutAgain) {
  Set_Fields f = line_in_part(11);
  f.attributes = 0x8000;
  std::vector<uint8_t> r = send(set_request(f));
  ASSERT_EQ(epdc_word(r, 4), 0u);
  std::vector<std::string> log = planted();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].substr(0, 4), "set ");
  EXPECT_EQ(log[1], "remove " + log[0].substr(4));
  EXPECT_NE(last()->state() & EPDC_Breakpoint::disabled, 0);
}

TEST_F(Breakpoint_Kinds_Test, DeferredLineWaitsForItsModule) {
  Set_Fields f = line_in_part(11);
  f.attributes = 0x4000;
  f.location.part_id = 0;
  f.texts[1] = "OTHER";
  f.texts[2] = "other.c";
  f.texts[3] = "other.c";
  std::vector<uint8_t> r = send(set_request(f));
  EXPECT_EQ(epdc_word(r, 4), 0u);
  ASSERT_NE(last(), nullptr);
  EXPECT_EQ(last()->deferral(), 0x4000);
  EXPECT_EQ(last()->location(), nullptr);
  EXPECT_EQ(last()->location_record().source_line, 11u);
  EXPECT_TRUE(planted().empty());
  f.texts[2].clear();
  r = send(set_request(f));
  EXPECT_EQ(epdc_word(r, 4), 7u) << "no part name";
  EXPECT_EQ(model_->breakpoint_table()->breakpoints().size(), 1u);
}

TEST_F(Breakpoint_Kinds_Test, LineBoundToAThreadNotThereYetWaits) {
  Set_Fields f = line_in_part(11);
  f.thread = 99;
  std::vector<uint8_t> r = send(set_request(f));
  EXPECT_EQ(epdc_word(r, 4), 0u);
  EXPECT_EQ(last()->deferral(), 0x4000);
  EXPECT_EQ(last()->location_record().owner, 99u);
  f = line_in_part(3, 2);
  f.thread = 99;
  EXPECT_EQ(epdc_word(send(set_request(f)), 4), 0u);
  EXPECT_EQ(last()->location(), nullptr) << "no event in another view either";
  EXPECT_TRUE(planted().empty());
  f.location.part_id = 0;
  EXPECT_EQ(epdc_word(send(set_request(f)), 4), 0u);
}

TEST_F(Breakpoint_Kinds_Test, AddressOfSumWithAndWithoutPrefixPlantsThere) {
  uint32_t sum = 0;
  std::istringstream nm(tool_output("nm '" + m_image::pe_dir + "/m.exe' 2>/dev/null || true"));
  for (std::string address, kind, name; nm >> address >> kind >> name;)
    if (name == "_sum" || name == "sum")
      sum = uint32_t(std::stoul(address, nullptr, 16));
  if (sum == 0)
    for (const Procedure &p : pdb_procedures())
      if (p.name == "sum")
        sum = text_base_ + p.offset;
  ASSERT_NE(sum, 0u);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", sum);
  for (std::string text : {std::string("0x") + hex, std::string(hex)}) {
    SCOPED_TRACE(text);
    Set_Fields f;
    f.type = 1;
    f.texts[0] = text;
    f.thread = 42;
    planted();
    std::vector<uint8_t> r = send(set_request(f));
    ASSERT_EQ(epdc_word(r, 4), 0u);
    EXPECT_EQ(planted(), std::vector<std::string>{"set " + std::to_string(sum)});
    EPDC_Breakpoint *made = last();
    EXPECT_EQ(made->type(), 1);
    EXPECT_EQ(made->request()->text_1.str(), "sum");
    EXPECT_EQ(made->request()->thread_id, 0u) << "no such thread: every thread";
    EXPECT_EQ(made->location_record().disassembly_line,
              part_->loaded_contents()->exact_line_of_address(sum));
    EXPECT_EQ(made->part(), part_);
  }
  for (std::string text : {std::string("0x100"), std::string("no such name")}) {
    Set_Fields f;
    f.type = 1;
    f.texts[0] = text;
    EXPECT_EQ(epdc_word(send(set_request(f)), 4), 315u) << text;
  }
  EXPECT_TRUE(planted().empty());
}

} // namespace

namespace {

// A deferred request whose module is loaded binds at once; the file is
// found by its name in the named part.
TEST_F(Breakpoint_Kinds_Test, DeferredLineInALoadedModuleBindsAtOnce) {
  Set_Fields f = line_in_part(11);
  f.attributes = 0x4000;
  f.location.part_id = 0;
  f.location.file_index = 0;
  f.texts[1] = part_->module()->name().str();
  f.texts[2] = part_->name().str();
  f.texts[3] = "m.c";
  std::vector<uint8_t> r = send(set_request(f));
  ASSERT_EQ(epdc_word(r, 4), 0u) << part_->module()->name().str();
  ASSERT_NE(last(), nullptr);
  std::vector<std::string> log = planted();
  const std::vector<uint32_t> offsets = pdb_lines().at(11);
  ASSERT_EQ(log.size(), 1u) << last()->deferral();
  EXPECT_EQ(log[0], "set " + std::to_string(text_base_ + offsets.front()));
  EXPECT_EQ(last()->deferral(), 0);
  EXPECT_EQ(last()->request()->text_1.str(), "main");
  EXPECT_EQ(last()->location_record().source_line, 11u);
  EXPECT_EQ(last()->request()->text_2, part_->module()->name()) << "the module as loaded";
}

} // namespace
