// Line and address breakpoints through EPDC_BKPT_SET over m.c's image in a
// scripted process: the scripted space logs each breakpoint planted, and
// llvm-pdbutil and nm say where it belongs.
#include "m_process_fixture.hpp"

#include "eval/evaluated_expression.hpp"
#include "evaluator_manager_stub.hpp"
#include "model/breakpoints/breakpoint_condition.hpp"
#include "model/breakpoints/entry_breakpoint_request.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/breakpoints/event_breakpoint.hpp"
#include "model/changes/breakpoint_change_list.hpp"
#include "model/parts/function_entry.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/code_event.hpp"
#include "program/program_location.hpp"

#include <algorithm>
#include <fstream>

namespace {

using namespace m_image;

// A form-1 set request; texts follow the fixed fields.
struct Set_Fields {
  // Zero asks for a breakpoint on a line, one for a breakpoint at the address written in texts[0].
  uint16_t type = 0;
  // Two bits are used here: 0x8000 creates the breakpoint disabled, and 0x4000 lets it wait for a
  // module that is not loaded yet.
  uint16_t attributes = 0;
  EPDC_View_Location location;
  uint32_t thread = 0;
  // An entry's identifier, which picks one function when a line has code in several; zero names
  // none.
  uint32_t entry = 0;
  // In order: entry name or address, module name, part name, source file name. An empty one is
  // left out of the request and its offset stays zero.
  std::string texts[4];
  std::string condition;
};

// Lays the request out in two passes: the first works out where each text will lie, the second
// writes the fields and then the texts in the same order. The offsets are right only while both
// passes skip the same empty texts.
std::vector<uint8_t> set_request(const Set_Fields &f) {
  EPDC_Request_Builder r(EPDC_BKPT_SET);
  // The fields written before the first text take 66 bytes: 18 up to the offsets, 20 for the five
  // offsets, 16 for the thread group and 12 for the location. Starting at 74 leaves 8 bytes ahead
  // of them for what the builder puts first. A field added below must move this number too.
  uint32_t next = 74;
  uint32_t offsets[5] = {};
  for (int i = 0; i < 4; ++i)
    if (!f.texts[i].empty()) {
      offsets[i] = next;
      // A text takes two bytes more than its characters. With only "0x100" given, it lies at 74
      // and the next free offset is 74 + 2 + 5 = 81.
      next += 2 + uint32_t(f.texts[i].size());
    }
  // The condition's block comes after the last text, so its offset is known only when the loop is
  // done.
  if (!f.condition.empty())
    offsets[4] = next;
  r.u16(1).u16(f.type).u16(f.attributes).u32(1).u32(0).u32(1);
  for (uint32_t offset : offsets)
    r.u32(offset);
  r.u32(f.thread).u32(0).u32(f.entry).u32(0);
  // Part goes before view here, while the braces that fill an EPDC_View_Location give the view
  // first.
  r.u16(uint16_t(f.location.part_id)).u16(uint16_t(f.location.view));
  r.u32(f.location.file_index).u32(f.location.line);
  for (const std::string &text : f.texts)
    if (!text.empty())
      r.text(text);
  if (!f.condition.empty()) {
    // Location record, text, stack word and thread, then the two.
    r.u32(next + 16).u32(next + 28).u32(0).u32(0);
    // The block opens with four words, 16 bytes, so this record lies at next + 16; it is 12 bytes
    // long, which puts the text at next + 28. View and file are fixed at 1, so the line number is
    // taken as a source line even when the breakpoint itself is asked for by listing line.
    r.u16(uint16_t(f.location.part_id)).u16(1).u32(1).u32(f.location.line);
    r.text(f.condition);
  }
  return r.done();
}

// Sends set requests to a session over the loaded image and checks three things for each: the
// return code, the newest breakpoint in the table, and what the scripted space logged. The log is
// read through a cursor, so a test first drops what earlier steps left and then compares just the
// entries of its own step.
class Breakpoint_Kinds_Test : public M_Process_Fixture {
protected:
  void SetUp() override {
    // A fatal assertion in the base SetUp only returns from that function, so the flag has to be
    // tested before the session is used.
    M_Process_Fixture::SetUp();
    if (HasFatalFailure())
      return;
    session_->dispatcher()->set_change_list(
        std::make_unique<EPDC_Breakpoint_Change_List>(session_.get()));
    // The offsets llvm-pdbutil gives for lines and procedures count from the start of section 1,
    // so its base turns them into addresses.
    for (const auto &[number, base, size] : sections_)
      if (number == 1)
        text_base_ = base;
  }
  void TearDown() override {
    // The breakpoints take their events with them while the program is there.
    EPDC_Breakpoint_Table *table = model_->breakpoint_table();
    // Removing shrinks the very vector being looked at, so the loop asks for the last element anew
    // each time instead of iterating.
    while (!table->breakpoints().empty())
      table->remove(table->breakpoints().back());
    M_Process_Fixture::TearDown();
  }
  // The newest breakpoint, as the tests take new ones to be at the back of the table; null when
  // the table is empty.
  EPDC_Breakpoint *last() {
    const std::vector<EPDC_Breakpoint *> &all = model_->breakpoint_table()->breakpoints();
    return all.empty() ? nullptr : all.back();
  }
  // What the scripted space logged since the last call.
  std::vector<std::string> planted() {
    std::vector<std::string> &log = process_.space().log;
    // Copies the entries from the cursor to the end, then moves the cursor. A bare planted() call
    // therefore serves to forget what was logged so far. It relies on the log only growing.
    std::vector<std::string> out(log.begin() + long(seen_), log.end());
    seen_ = log.size();
    return out;
  }
  // View 1 counts lines of the source file and view 2 lines of the part's listing; the file index
  // is 1 in both.
  Set_Fields line_in_part(uint32_t line, uint16_t view = 1) {
    Set_Fields f;
    f.location = {view, part_id(), 1, line};
    return f;
  }
  uint16_t part_id() const { return uint16_t(part_->identifier()); }
  // The breakpoints the scripted space planted since the last call, without the removals.
  std::vector<std::string> planted_sets() {
    // Reads through planted(), so it moves the same cursor: the removals it filters out are gone
    // for a later call as well.
    std::vector<std::string> sets;
    for (const std::string &entry : planted())
      if (entry.rfind("set ", 0) == 0)
        sets.push_back(entry);
    return sets;
  }
  // The part with debug information of the modules there are now (the last one).
  Unit_Part *part_with_debug_info() {
    // Later matches overwrite earlier ones, so the last module wins. After a reload this finds the
    // new part, where part_ still refers to the one set up at the start.
    Unit_Part *found = nullptr;
    for (const std::unique_ptr<EPDC_Module> &module : model_->part_table()->modules())
      for (EPDC_Part *part : module->parts())
        if ((part->flags() & EPDC_Part::has_debug_info) != 0)
          found = dynamic_cast<Unit_Part *>(part);
    return found;
  }

  uint32_t text_base_ = 0;
  // Index of the first log entry no test has looked at yet.
  size_t seen_ = 0;
};

// Goes through the lines of main that have a single code offset and expects each to be planted
// there, with the names of function, module, part and file filled in from the location alone.
TEST_F(Breakpoint_Kinds_Test, LineOfMainPlantsAtPdbutilsAddress) {
  const std::map<uint32_t, std::vector<uint32_t>> code = pdb_lines();
  Procedure main_procedure;
  for (const Procedure &p : pdb_procedures())
    if (p.name == "main")
      main_procedure = p;
  // A size of zero means the loop found no procedure called main.
  ASSERT_NE(main_procedure.size, 0u);
  uint32_t tried = 0;
  for (const auto &[line, offsets] : code) {
    // A line with several offsets has no single expected address, and the range is half open: the
    // offset just past the end belongs to the next procedure.
    if (offsets.size() != 1 || offsets.front() < main_procedure.offset ||
        offsets.front() >= main_procedure.offset + main_procedure.size)
      continue;
    SCOPED_TRACE(line);
    ++tried;
    planted();
    std::vector<uint8_t> r = send(set_request(line_in_part(line)));
    // The word at offset 4 of a reply is its return code, zero on success; the text is shown only
    // if the check fails.
    ASSERT_EQ(epdc_word(r, 4), 0u) << epdc_text_at(r, 28);
    // The log writes addresses in decimal: with a base of 0x401000 and an offset of 0x10 the entry
    // reads "set 4198416".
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
  // Without this the test would pass even if the filter had skipped every line.
  EXPECT_GE(tried, 2u);
}

// The request the engine makes for its own breakpoint at an entry names the entry's source file,
// its number and the line of the entry.
TEST_F(Breakpoint_Kinds_Test, EntryRequestCarriesTheEntrysFileAndLine) {
  EPDC_Entry *main_entry = nullptr;
  for (EPDC_Entry *entry : part_->entries())
    if (entry->name().str() == "main")
      main_entry = entry;
  ASSERT_NE(main_entry, nullptr);
  const Location_Record record = dynamic_cast<Function_Entry *>(main_entry)->location_record();
  // A zero line would let the comparison with the request succeed without showing that a line was
  // carried over.
  ASSERT_NE(record.source_line, 0u);
  Entry_Breakpoint_Request request(main_entry);
  EXPECT_EQ(request.location.part_id, part_id());
  EXPECT_EQ(request.location.file_index, 1u);
  EXPECT_EQ(request.location.line, record.source_line);
  EXPECT_EQ(request.text_4.str(), "m.c");
  EXPECT_EQ(request.text_1.str(), "main");
}

// The request goes out with type 0 like a source line, and only its view differs; the breakpoint
// made from it reports type 1.
TEST_F(Breakpoint_Kinds_Test, ListingLineReportsTypeOneAtItsAddress) {
  Part_Listing *listing = part_->loaded_contents();
  // Listing lines count from 1 up to and including line_count(), so both ends are tried along with
  // one line between them.
  for (uint32_t line : {1u, 5u, listing->line_count()}) {
    SCOPED_TRACE(line);
    uint32_t address = 0;
    ASSERT_TRUE(listing->address_of_line(line, address));
    // Drops the entries of the round before, so that the comparison below sees one planting.
    planted();
    std::vector<uint8_t> r = send(set_request(line_in_part(line, 2)));
    ASSERT_EQ(epdc_word(r, 4), 0u);
    EXPECT_EQ(planted(), std::vector<std::string>{"set " + std::to_string(address)});
    EXPECT_EQ(last()->type(), 1);
    EXPECT_EQ(last()->location_record().disassembly_line, line);
  }
}

TEST_F(Breakpoint_Kinds_Test, RefusedLinesAnswerTheirCodes) {
  // The rows in order: part zero, an unknown part, an unknown file, a source line past the code
  // and listing line zero.
  struct Case {
    uint16_t view, part;
    uint32_t file, line;
    EPDC_Return_Code code;
  } cases[] = {{1, 0, 1, 3, EPDC_RC_NO_PART},
               {1, 0x7777, 1, 3, EPDC_RC_NO_PART},
               {1, 1, 9, 3, EPDC_RC_NO_EVENT},
               {1, 1, 1, 900, EPDC_RC_NO_EVENT},
               {2, 1, 1, 0, EPDC_RC_NO_EVENT}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    Set_Fields f;
    // Part 1 in the table only marks the real part, whose identifier is known at run time; other
    // values are sent as they are.
    f.location = {c.view, c.part == 1 ? part_id() : c.part, c.file, c.line};
    std::vector<uint8_t> r = send(set_request(f));
    EXPECT_EQ(epdc_word(r, 4), c.code);
    EXPECT_TRUE(planted().empty());
  }
  EXPECT_TRUE(model_->breakpoint_table()->breakpoints().empty());
  Set_Fields condition = line_in_part(11);
  condition.condition = "r == 1";
  EXPECT_EQ(epdc_word(send(set_request(condition)), 4), EPDC_RC_REFUSED);
  EXPECT_TRUE(planted().empty());
}

// Creating it disabled still plants the breakpoint first, so the log holds a pair: the set, then
// the removal of the same address.
TEST_F(Breakpoint_Kinds_Test, CreatedDisabledIsPlantedAndTakenOutAgain) {
  Set_Fields f = line_in_part(11);
  f.attributes = 0x8000;
  std::vector<uint8_t> r = send(set_request(f));
  ASSERT_EQ(epdc_word(r, 4), 0u);
  std::vector<std::string> log = planted();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].substr(0, 4), "set ");
  // What follows "set " is the address, so the two entries must name the same place.
  EXPECT_EQ(log[1], "remove " + log[0].substr(4));
  EXPECT_NE(last()->state() & EPDC_Breakpoint::disabled, 0);
}

TEST_F(Breakpoint_Kinds_Test, DeferredLineWaitsForItsModule) {
  Set_Fields f = line_in_part(11);
  f.attributes = 0x4000;
  // With no part identifier the request has to be resolved by the module, part and file names
  // given as texts.
  f.location.part_id = 0;
  f.texts[1] = "OTHER";
  f.texts[2] = "other.c";
  f.texts[3] = "other.c";
  std::vector<uint8_t> r = send(set_request(f));
  EXPECT_EQ(epdc_word(r, 4), 0u);
  ASSERT_NE(last(), nullptr);
  EXPECT_EQ(last()->deferral(), 0x4000);
  // Nothing is resolved yet, but the requested line is already kept in the record, where a host
  // can show it.
  EXPECT_EQ(last()->location(), nullptr);
  EXPECT_EQ(last()->location_record().source_line, 11u);
  EXPECT_TRUE(planted().empty());
  // Module and file are still named; the missing part name alone turns the waiting request into a
  // refused one, and the table keeps just the first breakpoint.
  f.texts[2].clear();
  r = send(set_request(f));
  EXPECT_EQ(epdc_word(r, 4), EPDC_RC_NOT_FOUND) << "no part name";
  EXPECT_EQ(model_->breakpoint_table()->breakpoints().size(), 1u);
}

// The requests do not set 0x4000. Naming a thread that does not exist is enough to make the line
// breakpoint wait, in either view.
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
  // Part zero, which is refused with EPDC_RC_NO_PART for a source line without a thread, is
  // accepted here.
  f.location.part_id = 0;
  EXPECT_EQ(epdc_word(send(set_request(f)), 4), 0u);
}

// Sends the same address as "0x401010" and as "401010", say, and expects one meaning: digits
// without a prefix are read as hexadecimal too.
TEST_F(Breakpoint_Kinds_Test, AddressOfSumWithAndWithoutPrefixPlantsThere) {
  uint32_t sum = 0;
  // Errors are silenced and the exit status is masked, so a missing nm or an image without symbols
  // just leaves sum at zero.
  std::istringstream nm(tool_output("nm '" + m_image::pe_dir + "/m.exe' 2>/dev/null || true"));
  for (std::string address, kind, name; nm >> address >> kind >> name;)
    if (name == "_sum" || name == "sum")
      sum = uint32_t(std::stoul(address, nullptr, 16));
  // The addresses from nm are used as they are, while an offset from llvm-pdbutil needs the
  // section's base added.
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
    // No thread 42 exists. A line breakpoint would wait for it, but an address breakpoint drops
    // the thread and is planted at once.
    f.thread = 42;
    planted();
    std::vector<uint8_t> r = send(set_request(f));
    ASSERT_EQ(epdc_word(r, 4), 0u);
    // In the second round the first breakpoint is still in the table at the same address, and a
    // set is logged again all the same.
    EXPECT_EQ(planted(), std::vector<std::string>{"set " + std::to_string(sum)});
    EPDC_Breakpoint *made = last();
    EXPECT_EQ(made->type(), 1);
    EXPECT_EQ(made->request()->text_1.str(), "sum");
    EXPECT_EQ(made->request()->thread_id, 0u) << "no such thread: every thread";
    EXPECT_EQ(made->location_record().disassembly_line,
              part_->loaded_contents()->exact_line_of_address(sum));
    EXPECT_EQ(made->part(), part_);
  }
  // A number where the program has no code and a text that is no address at all get the same
  // answer.
  for (std::string text : {std::string("0x100"), std::string("no such name")}) {
    Set_Fields f;
    f.type = 1;
    f.texts[0] = text;
    EXPECT_EQ(epdc_word(send(set_request(f)), 4), EPDC_RC_NOT_EVALUATED) << text;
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
  // File index zero leaves only the name in texts[3] to find the file by.
  f.location.file_index = 0;
  f.texts[1] = part_->module()->name().str();
  f.texts[2] = part_->name().str();
  f.texts[3] = "m.c";
  std::vector<uint8_t> r = send(set_request(f));
  ASSERT_EQ(epdc_word(r, 4), 0u) << part_->module()->name().str();
  ASSERT_NE(last(), nullptr);
  std::vector<std::string> log = planted();
  const std::vector<uint32_t> offsets = pdb_lines().at(11);
  // Exactly one entry: bound at once, and planted a single time.
  ASSERT_EQ(log.size(), 1u) << last()->deferral();
  // A line may have several offsets; the breakpoint belongs at the first.
  EXPECT_EQ(log[0], "set " + std::to_string(text_base_ + offsets.front()));
  EXPECT_EQ(last()->deferral(), 0);
  EXPECT_EQ(last()->request()->text_1.str(), "main");
  EXPECT_EQ(last()->location_record().source_line, 11u);
  EXPECT_EQ(last()->request()->text_2, part_->module()->name()) << "the module as loaded";
}

} // namespace

namespace {

// In a session that is not case-sensitive (the local engine's unless told otherwise) module names
// are compared letter case aside: a deferred line named by the module's base name in capitals
// binds to the loaded module at once, and to the module when it comes again.
TEST_F(Breakpoint_Kinds_Test, DeferredLineNamesItsModuleInAnyCase) {
  // Set before the request is sent, so that the names are compared under this rule from the start.
  session_->case_sensitive = false;
  const std::string path = part_->module()->name().str();
  // If the path has no separator, find_last_of gives npos, and npos + 1 wraps to zero: the whole
  // path is then the base name.
  std::string base = path.substr(path.find_last_of("/\\") + 1);
  for (char &c : base)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  // If the name were in capitals already, the match below would prove nothing about letter case.
  ASSERT_NE(base, path.substr(path.find_last_of("/\\") + 1)) << "the name has lower case";
  Set_Fields f = line_in_part(11);
  f.attributes = 0x4000;
  f.location.part_id = 0;
  f.location.file_index = 0;
  f.texts[1] = base;
  f.texts[2] = part_->name().str();
  f.texts[3] = "m.c";
  const uint32_t line_address = text_base_ + pdb_lines().at(11).front();
  planted();
  ASSERT_EQ(epdc_word(send(set_request(f)), 4), 0u);
  EXPECT_EQ(last()->deferral(), 0) << "bound in the loaded module";
  EXPECT_EQ(planted(), std::vector<std::string>{"set " + std::to_string(line_address)});
  // Taken out so that the request sent after the unload is the only one the reload can bind.
  model_->breakpoint_table()->remove(last());

  const std::string part_name = part_->name().str();
  // Unloading changes the scripted process; the model drops its module only when
  // apply_module_changes runs. The same pair of steps is needed for the load below.
  process_.unload(process_.space().modules().at(0));
  model_->part_table()->apply_module_changes();
  f.texts[2] = part_name;
  planted();
  ASSERT_EQ(epdc_word(send(set_request(f)), 4), 0u);
  EPDC_Breakpoint *waiting = last();
  EXPECT_EQ(waiting->deferral(), 0x4000);
  // The sections are the same as before, so the line's address is expected unchanged.
  process_.load(image_, sections_, session_->os_services());
  model_->part_table()->apply_module_changes();
  EXPECT_EQ(waiting->deferral(), 0) << "bound when the module came";
  const std::vector<std::string> sets = planted_sets();
  EXPECT_EQ(sets, std::vector<std::string>{"set " + std::to_string(line_address)});
}

// The module goes and comes back at another base: the address breakpoint stays, is planted at
// the same code of the module again and reports its new address.
TEST_F(Breakpoint_Kinds_Test, ReloadAtAnotherBaseRebindsTheAddressBreakpoint) {
  uint32_t sum = 0;
  for (const Procedure &p : pdb_procedures())
    if (p.name == "sum")
      sum = text_base_ + p.offset;
  ASSERT_NE(sum, 0u);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", sum);
  Set_Fields f;
  f.type = 1;
  f.texts[0] = hex;
  planted();
  ASSERT_EQ(epdc_word(send(set_request(f)), 4), 0u);
  EPDC_Breakpoint *address = last();
  EXPECT_EQ(planted(), std::vector<std::string>{"set " + std::to_string(sum)});

  constexpr uint32_t shift = 0x100000;
  reload_at(shift);
  // Only the sets are compared, since the module's going may log removals whose number is of no
  // interest here.
  const std::vector<std::string> sets = planted_sets();
  EXPECT_EQ(sets, std::vector<std::string>{"set " + std::to_string(sum + shift)});
  // The same object as before: the breakpoint was bound again, not replaced by a new one.
  ASSERT_EQ(last(), address) << "the breakpoint is still there";
  EXPECT_EQ(address->deferral(), 0);
  // part_ belongs to the module that went, so the checks use the part of the one that came.
  Unit_Part *reloaded = part_with_debug_info();
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(address->part(), reloaded);
  EXPECT_EQ(address->location_record().disassembly_line,
            reloaded->loaded_contents()->exact_line_of_address(sum + shift));
  IString text;
  address->address_text(text);
  char moved[16];
  // The breakpoint's text shows eight digits with leading zeros, so 0x501010 is looked for as
  // "00501010"; the request above was sent without padding.
  std::snprintf(moved, sizeof moved, "%08X", sum + shift);
  EXPECT_NE(text.str().find(moved), std::string::npos) << text.str();
}

// The module goes and comes back at another base: the line breakpoint's
// event is planted again and the breakpoint takes its new first address.
TEST_F(Breakpoint_Kinds_Test, ReloadAtAnotherBaseRebindsTheLineToItsNewAddress) {
  const uint32_t line_address = text_base_ + pdb_lines().at(11).front();
  ASSERT_EQ(epdc_word(send(set_request(line_in_part(11))), 4), 0u);
  EPDC_Breakpoint *line = last();
  // Besides checking the first planting, this moves the cursor, so the sets read after the reload
  // are the reload's own.
  EXPECT_EQ(planted(), std::vector<std::string>{"set " + std::to_string(line_address)});

  constexpr uint32_t shift = 0x100000;
  reload_at(shift);
  const std::vector<std::string> sets = planted_sets();
  EXPECT_EQ(sets, std::vector<std::string>{"set " + std::to_string(line_address + shift)});
  Unit_Part *reloaded = part_with_debug_info();
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(line->part(), reloaded);
  EXPECT_EQ(line->location_record().part, reloaded->identifier());
  const uint32_t listing_line =
      reloaded->loaded_contents()->exact_line_of_address(line_address + shift);
  // Zero is the answer for an address at which no listing line starts, and two zeros would compare
  // equal.
  ASSERT_NE(listing_line, 0u);
  EXPECT_EQ(line->location_record().disassembly_line, listing_line);
  EXPECT_EQ(line->entry()->name().str(), "main");
}

} // namespace

namespace {

// A condition the evaluator made: it holds as the test says.
class Scripted_Condition : public Evaluated_Expression {
public:
  explicit Scripted_Condition(const IString &text) : text_(text) {}
  const IString &expression_text() override { return text_; }
  Value_Tree_Node *root() override { return nullptr; }
  void evaluate(Thread *) override {}
  uint32_t change_test(uint32_t) override { return 0; }
  void stop_tracking() override {}
  void resume_tracking() override {}
  uint32_t result_address_possible(Thread *) override { return 0; }
  uint32_t result_address(Thread *, Unsigned_Bits &) override { return 1; }
  // Notes the thread before answering, so a test can tell both how often and in which thread the
  // condition was asked.
  bool test(Program_Thread *thread) override {
    tested_in.push_back(thread);
    return holds;
  }
  // A new condition does not hold until a test sets this, so a hit that holds without it shows
  // that the condition was not asked.
  bool holds = false;
  std::vector<Program_Thread *> tested_in;

private:
  IString text_;
};

// Makes a condition at each source place asked for, or refuses with a text.
class Condition_Manager : public Stub_Evaluator_Manager {
public:
  Evaluated_Expression *expression_at_location(Program_Location *location, const IString &text,
                                               void *, void *, IString &error_text) override {
    // Noted before the refusal, so a refused request shows up here too. Line zero stands for a
    // null location.
    asked.push_back({location != nullptr ? location->line() : 0, text.str()});
    if (refuse) {
      error_text = IString("no such name");
      return nullptr;
    }
    // Nothing in this class deletes the condition; made is only a look at the latest one and may
    // outlive it.
    made = new Scripted_Condition(text);
    ++made_count;
    return made;
  }
  std::vector<std::pair<uint32_t, std::string>> asked;
  bool refuse = false;
  Scripted_Condition *made = nullptr;
  // A new condition may reuse a freed one's storage: counted, not compared.
  size_t made_count = 0;
};

// The evaluators of conditions are the test's once the image is loaded.
class Condition_Host : public Engine_Host_Services {
public:
  using Engine_Host_Services::Engine_Host_Services;
  // Until the flag is set the base class answers, so the loading of the image runs with the usual
  // evaluators.
  Evaluator_Manager *evaluator_manager(void *owner) override {
    return conditions ? &manager : Engine_Host_Services::evaluator_manager(owner);
  }
  bool conditions = false;
  Condition_Manager manager;
};

// The same image, but with conditions made by Condition_Manager and with a stopped current thread,
// so that a condition can be accepted and then tested through the breakpoint's event.
class Breakpoint_Condition_Kinds_Test : public M_Process_Fixture_Of<Condition_Host> {
protected:
  void SetUp() override {
    M_Process_Fixture_Of<Condition_Host>::SetUp();
    if (HasFatalFailure())
      return;
    host_.conditions = true;
    for (const auto &[number, base, size] : sections_)
      if (number == 1)
        text_base_ = base;
    // Contexts are made for a stopped thread of the program.
    thread_ = new Scripted_Thread(&process_, "T", text_base_);
    // The order counts: the thread joins the process, the notification gives the debuggee its own
    // thread object for it, and that object is then passed to the program model. Each step looks
    // up what the one before it made.
    process_.threads().append(thread_);
    process_.notify_thread_added(thread_, 1);
    for (Program_Thread *t : debuggee_->threads())
      if (t != nullptr && t->thread() == thread_)
        controller_ = t;
    ASSERT_NE(controller_, nullptr);
    model_->program()->thread_created(controller_);
    // Stopping the model's thread is what makes it the current one, as the assertion below
    // confirms.
    for (const auto &t : model_->program()->threads())
      if (t != nullptr && t->controller() == controller_)
        model_->program()->thread_stopped(t.get());
    ASSERT_NE(model_->program()->current_thread(), nullptr);
  }
  void TearDown() override {
    EPDC_Breakpoint_Table *table = model_->breakpoint_table();
    while (!table->breakpoints().empty())
      table->remove(table->breakpoints().back());
    M_Process_Fixture_Of<Condition_Host>::TearDown();
  }
  // Null when the table is empty and also when the newest breakpoint is not an Event_Breakpoint.
  Event_Breakpoint *last() {
    const std::vector<EPDC_Breakpoint *> &all = model_->breakpoint_table()->breakpoints();
    return all.empty() ? nullptr : dynamic_cast<Event_Breakpoint *>(all.back());
  }
  // A line of main by source line, by listing line, and main's address.
  std::vector<std::pair<std::string, Set_Fields>> requests(const std::string &condition) {
    Set_Fields source;
    source.location = {1, part_id(), 1, 11};
    Set_Fields listing;
    listing.location = {2, part_id(), 1, 5};
    Set_Fields address;
    address.type = 1;
    uint32_t main_address = 0;
    for (const Procedure &p : pdb_procedures())
      if (p.name == "main")
        main_address = text_base_ + p.offset;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", main_address);
    address.texts[0] = hex;
    std::vector<std::pair<std::string, Set_Fields>> all = {
        {"source line", source}, {"listing line", listing}, {"address", address}};
    // An empty condition leaves the requests without one, so the same three rows serve both cases.
    for (auto &[name, fields] : all)
      fields.condition = condition;
    return all;
  }

  uint32_t text_base_ = 0;
  Scripted_Thread *thread_ = nullptr;
  Program_Thread *controller_ = nullptr;
};

TEST_F(Breakpoint_Condition_Kinds_Test, ConditionWithoutContextIsRefusedWith130) {
  host_.manager.refuse = true;
  for (const auto &[name, fields] : requests("r == 1")) {
    SCOPED_TRACE(name);
    // This fixture has no cursor over the log, so its size is taken before the request and
    // compared afterwards.
    const size_t seen = process_.space().log.size();
    host_.manager.asked.clear();
    std::vector<uint8_t> r = send(set_request(fields));
    EXPECT_EQ(epdc_word(r, 4), EPDC_RC_REFUSED);
    // One question asked shows that the refusal came from the evaluator and not from an earlier
    // check of the request.
    EXPECT_EQ(host_.manager.asked.size(), 1u) << "the evaluator was asked";
    EXPECT_EQ(process_.space().log.size(), seen) << "nothing planted";
    EXPECT_TRUE(model_->breakpoint_table()->breakpoints().empty());
  }
}

TEST_F(Breakpoint_Condition_Kinds_Test, ConditionTakenIsTestedByTheEvent) {
  // Two conditions times three ways to name a place: six breakpoints, each removed before the next
  // is made.
  for (const std::string condition : {"", "r == 1"}) {
    for (const auto &[name, fields] : requests(condition)) {
      SCOPED_TRACE(name + " " + condition);
      const size_t seen = process_.space().log.size();
      host_.manager.asked.clear();
      // Cleared so that a condition left from an earlier round cannot pass for the one of this
      // request.
      host_.manager.made = nullptr;
      std::vector<uint8_t> r = send(set_request(fields));
      ASSERT_EQ(epdc_word(r, 4), 0u);
      EXPECT_EQ(process_.space().log.size(), seen + 1) << "planted once";
      Event_Breakpoint *made = last();
      ASSERT_NE(made, nullptr);
      auto *event = dynamic_cast<Code_Event *>(made->event());
      ASSERT_NE(event, nullptr);
      if (condition.empty()) {
        EXPECT_TRUE(host_.manager.asked.empty());
        EXPECT_EQ(made->condition(), nullptr);
        // Without a condition every hit holds.
        EXPECT_EQ(event->condition_holds(thread_), 1u);
      } else {
        ASSERT_EQ(host_.manager.asked.size(), 1u);
        EXPECT_EQ(host_.manager.asked[0].second, condition);
        if (fields.location.view == 1) {
          EXPECT_EQ(host_.manager.asked[0].first, 11u) << "at the condition's line";
        }
        ASSERT_NE(made->condition(), nullptr);
        EXPECT_EQ(made->condition()->expression(), host_.manager.made);
        // The event asks the condition in the thread that hit it.
        Scripted_Condition *tested = host_.manager.made;
        EXPECT_EQ(event->condition_holds(thread_), 0u);
        tested->holds = true;
        EXPECT_EQ(event->condition_holds(thread_), 1u);
        // Two hits, two tests, both in the program's thread object that belongs to the scripted
        // thread passed in.
        EXPECT_EQ(tested->tested_in, (std::vector<Program_Thread *>{controller_, controller_}));
        EXPECT_EQ(event->condition_holds(nullptr), 0u) << "no thread of the program";
      }
      model_->breakpoint_table()->remove(made);
    }
  }
}

TEST_F(Breakpoint_Condition_Kinds_Test, ReloadMakesTheLinesConditionAgainAtItsNewPlace) {
  Set_Fields f;
  f.location = {1, part_id(), 1, 11};
  f.condition = "r == 1";
  ASSERT_EQ(epdc_word(send(set_request(f)), 4), 0u);
  Event_Breakpoint *line = last();
  ASSERT_NE(line, nullptr);
  ASSERT_NE(host_.manager.made, nullptr);
  // Taken before the reload, because the count is what shows that a new condition was made.
  const size_t made_before = host_.manager.made_count;
  host_.manager.asked.clear();
  reload_at(0x100000);
  EXPECT_EQ(line->location_record().source_line, 11u) << "the record of the new place";
  // Each time the event is resolved again.
  ASSERT_FALSE(host_.manager.asked.empty());
  // However often the manager was asked during the reload, each time must be with the same text
  // and at the line of the new record.
  for (const auto &[asked_line, text] : host_.manager.asked) {
    EXPECT_EQ(text, "r == 1");
    EXPECT_EQ(asked_line, line->location_record().source_line);
  }
  ASSERT_NE(line->condition(), nullptr);
  EXPECT_EQ(line->condition()->expression(), host_.manager.made);
  EXPECT_GT(host_.manager.made_count, made_before) << "a context of the new place";
  auto *event = dynamic_cast<Code_Event *>(line->event());
  ASSERT_NE(event, nullptr);
  host_.manager.made->holds = true;
  EXPECT_EQ(event->condition_holds(thread_), 1u);
  // A single entry for a single hit: the event asks the newest condition, and asks it once.
  EXPECT_EQ(host_.manager.made->tested_in, std::vector<Program_Thread *>{controller_});
  // Refused at the next place, the condition of the old one goes: no hit
  // tests a context of the module as it was.
  host_.manager.refuse = true;
  // This time the evaluator refuses while the module comes back. The breakpoint itself stays, and
  // without a condition its hits hold again.
  reload_at(0x200000);
  EXPECT_EQ(line->condition(), nullptr);
  // Fetched again, since the event is resolved anew at each reload.
  event = dynamic_cast<Code_Event *>(line->event());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->condition_holds(thread_), 1u);
}

} // namespace

namespace {

// m.c with twice's line 1 written as line 6, the line of sum that calls it:
// line 6 then has code in two functions.
class Ambiguous_Line_Test : public Breakpoint_Kinds_Test {
protected:
  // Writes a small script that wraps the description function of pdb_to_hll and runs the tool
  // through it. In rows that begin with "lines " a word such as "1:20" becomes "6:20", while
  // "11:30" does not begin with "1:" and stays. The script drops its own name from the arguments,
  // so the tool's main sees its usual ones.
  int graft(const std::string &out) override {
    const std::string script = path("graft_moved.py");
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the command runs. In the raw string, "\n" reaches Python as an escape.
    std::ofstream(script) << R"(import os, sys
sys.path.insert(0, os.path.dirname(sys.argv[1]))
import pdb_to_hll
made = pdb_to_hll.description
def moved(*args):
    rows = []
    for row in made(*args).splitlines():
        if row.startswith("lines "):
            words = row.split(" ")
            row = " ".join(words[:3] + ["6" + w[1:] if w.startswith("1:") else w
                                        for w in words[3:]])
        rows.append(row)
    return "\n".join(rows) + "\n"
pdb_to_hll.description = moved
sys.argv = sys.argv[1:]
sys.exit(pdb_to_hll.main())
)";
    const std::string command = "/usr/bin/python3 '" + script + "' " PDB_TO_HLL " '" +
                                m_image::pe_dir + "/m.exe' '" + m_image::pe_dir + "/m.pdb' '" +
                                out + "' '" PEFIX "'";
    // Hands back the status of the command, zero when it succeeded.
    return std::system(command.c_str());
  }
  // Whether the address lies in the code pdbutil gives the procedure.
  bool in_function(uint32_t address, const std::string &name) {
    for (const Procedure &p : pdb_procedures())
      if (p.name == name)
        return address >= text_base_ + p.offset && address < text_base_ + p.offset + p.size;
    return false;
  }
  uint32_t entry_of(const std::string &name) {
    // Zero when the name is unknown or fits several entries; in a request zero means that no entry
    // is named.
    std::vector<EPDC_Entry *> found;
    model_->part_table()->find_entries(found, IString(name), Breakpoint_Request::name_search);
    return found.size() == 1 ? found.front()->identifier() : 0;
  }
  // A deferred request for line 6 of m.c in the module, named by ENTRY.
  Set_Fields deferred(const std::string &entry) {
    // line_in_part reads part_, so a request must be built while the module is still loaded, even
    // though its part identifier is replaced by zero just below.
    Set_Fields f = line_in_part(6);
    f.attributes = 0x4000;
    f.location.part_id = 0;
    f.location.file_index = 0;
    f.texts[0] = entry;
    f.texts[1] = module_name_;
    f.texts[2] = part_name_;
    f.texts[3] = "m.c";
    return f;
  }
  void SetUp() override {
    Breakpoint_Kinds_Test::SetUp();
    if (HasFatalFailure())
      return;
    // Copies, since the part and its module go away when a test unloads them.
    module_name_ = part_->module()->name().str();
    part_name_ = part_->name().str();
  }
  static uint32_t planted_at(const std::string &entry) {
    // A removal gives zero, which lies in neither function.
    return entry.rfind("set ", 0) == 0 ? uint32_t(std::stoul(entry.substr(4))) : 0;
  }

  std::string module_name_;
  std::string part_name_;
};

TEST_F(Ambiguous_Line_Test, LineInTwoFunctionsIsRefusedWith322) {
  Set_Fields plain = line_in_part(6);
  Set_Fields with_condition = plain;
  // Other tests see a condition refused with EPDC_RC_REFUSED where no evaluator takes it. Here the
  // ambiguous line is answered first.
  with_condition.condition = "total > 2";
  Set_Fields deferred_unnamed = deferred("");
  Set_Fields deferred_unknown = deferred("nosuch");
  const std::pair<const char *, Set_Fields *> rows[] = {
      {"source line", &plain},
      {"with a condition", &with_condition},
      {"deferred, no entry name", &deferred_unnamed},
      {"deferred, no such entry", &deferred_unknown}};
  for (const auto &[name, fields] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(epdc_word(send(set_request(*fields)), 4), EPDC_RC_AMBIGUOUS);
    EXPECT_TRUE(planted().empty());
    EXPECT_TRUE(model_->breakpoint_table()->breakpoints().empty());
  }
  // Line 5 has code in sum alone.
  EXPECT_EQ(epdc_word(send(set_request(line_in_part(5))), 4), 0u);
}

// The same line leads to either function once an entry is named, whether by identifier in a plain
// request or by name in a deferred one.
TEST_F(Ambiguous_Line_Test, EntryPicksItsCandidate) {
  for (const char *entry : {"sum", "twice"}) {
    SCOPED_TRACE(entry);
    // By the entry's identifier, and deferred by its name.
    Set_Fields by_identifier = line_in_part(6);
    by_identifier.entry = entry_of(entry);
    ASSERT_NE(by_identifier.entry, 0u);
    for (const Set_Fields &fields : {by_identifier, deferred(entry)}) {
      std::vector<uint8_t> r = send(set_request(fields));
      ASSERT_EQ(epdc_word(r, 4), 0u);
      std::vector<std::string> log = planted();
      ASSERT_EQ(log.size(), 1u);
      EXPECT_TRUE(in_function(planted_at(log[0]), entry)) << log[0];
      EXPECT_EQ(last()->request()->text_1.str(), entry);
      model_->breakpoint_table()->remove(last());
      // Drops the removal just logged, so that the next round again finds exactly one entry.
      planted();
    }
  }
}

// A request that would be refused as ambiguous with the module loaded is accepted while the module
// is away. When the module comes, the one waiting breakpoint becomes two, each bound in its own
// function.
TEST_F(Ambiguous_Line_Test, ResolvedAtModuleLoadSplitsOnePerEntry) {
  // The module goes; the request waits for it.
  const Set_Fields waiting = deferred("");
  process_.unload(process_.space().modules().at(0));
  model_->part_table()->apply_module_changes();
  // The part went with its module, so nothing may reach it through this pointer any more.
  part_ = nullptr;
  ASSERT_EQ(epdc_word(send(set_request(waiting)), 4), 0u);
  ASSERT_EQ(model_->breakpoint_table()->breakpoints().size(), 1u);
  EXPECT_EQ(last()->deferral(), 0x4000);
  planted();
  // The request keeps the module's name as the host writes a library file
  // name, in capitals, and the table compares names exactly: the module
  // comes back under that name (the file is found regardless of case).
  const std::string upper = image_.substr(0, image_.rfind('/') + 1) + "M_HLL.EXE";
  ASSERT_EQ(last()->request()->text_2.str(), "M_HLL.EXE");
  process_.load(upper, sections_, session_->os_services());
  model_->part_table()->apply_module_changes();
  const std::vector<EPDC_Breakpoint *> &all = model_->breakpoint_table()->breakpoints();
  ASSERT_EQ(all.size(), 2u);
  std::vector<std::string> names;
  for (EPDC_Breakpoint *made : all) {
    names.push_back(made->request()->text_1.str());
    EXPECT_EQ(made->deferral(), 0) << made->request()->text_1.str();
    EXPECT_NE(made->location(), nullptr);
  }
  // The second breakpoint gets the identifier right after the first one's.
  EXPECT_EQ(all[1]->identifier(), all[0]->identifier() + 1);
  // Sorted because the order in which the two functions are taken is left open.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"sum", "twice"}));
  std::vector<std::string> log = planted();
  ASSERT_EQ(log.size(), 2u);
  uint32_t in_sum = 0;
  uint32_t in_twice = 0;
  for (const std::string &entry : log) {
    in_sum += in_function(planted_at(entry), "sum") ? 1 : 0;
    in_twice += in_function(planted_at(entry), "twice") ? 1 : 0;
  }
  // One each, so the two addresses cannot both lie in the same function.
  EXPECT_EQ(in_sum, 1u);
  EXPECT_EQ(in_twice, 1u);
}

} // namespace
