// The breakpoint table and the part table, over the fakes.
#include "model_fixture.hpp"

#include "epdc/session/epdc_command.hpp"
#include "fixed_time_stamp.hpp"
#include "host/cul_os_services.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_program.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

// Fixture over the model's breakpoint table, which the tests fill with fake breakpoints that log
// when they are destroyed.
class Tables_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    table = model->breakpoint_table();
  }
  // Adds a fake breakpoint and hands back a raw pointer. The table owns the object, so the pointer
  // is good until the breakpoint is removed, discarded or replaced.
  Fake_Breakpoint *add(uint32_t id) {
    auto breakpoint = std::make_unique<Fake_Breakpoint>(id, table, &log);
    Fake_Breakpoint *made = breakpoint.get();
    table->add_or_replace(std::move(breakpoint));
    return made;
  }

  EPDC_Breakpoint_Table *table = nullptr;
};

TEST_F(Tables_Test, NoteChangeByCollectingScriptModeAndSetting) {
  struct Case {
    bool collecting;
    bool script;
    uint32_t mode;
    uint32_t automatic;
    bool recorded;
  };
  // A change is recorded when collecting is on, the breakpoint has no script, and either the mode
  // is 0 or automatic entries are set. For example, mode 2 records with the setting at 1 but not
  // at 0, and a script suppresses the record in each of its rows.
  const Case cases[] = {
      {true, false, 0, 0, true}, {true, false, 1, 0, false}, {true, false, 2, 0, false},
      {true, false, 1, 1, true}, {true, false, 2, 1, true},  {false, false, 0, 1, false},
      {true, true, 0, 0, false}, {true, true, 0, 1, false},  {true, true, 1, 1, false},
      {true, true, 2, 0, false},
  };
  // This breakpoint is not added to the table; note_change judges the object it is handed, so one
  // can serve every case.
  Fake_Breakpoint breakpoint(1, table, nullptr);
  for (const Case &c : cases) {
    table->set_collecting(c.collecting);
    table->set_mode(c.mode);
    table->set_automatic_entries(c.automatic);
    breakpoint.actions() = c.script ? Follow_Up_Script{{4, nullptr}} : Follow_Up_Script{};
    // Emptied per case, so that the size afterwards is 0 or 1.
    session->breakpoint_list->noted.clear();
    table->note_change(&breakpoint);
    EXPECT_EQ(session->breakpoint_list->noted.size(), c.recorded ? 1u : 0u)
        << c.collecting << c.script << c.mode << c.automatic;
  }
  table->set_collecting(true);
  table->set_mode(0);
}

TEST_F(Tables_Test, ReplacingKeepsTheLengthAndTheLastIdentifier) {
  add(1);
  add(2);
  // The replacement loses bit 0x4000 and keeps the others: 0x4800 becomes 0x0800 and 0x5800
  // becomes 0x1800.
  for (uint16_t old_state : {uint16_t(0x4800), uint16_t(0x5800)}) {
    auto replacement = std::make_unique<Fake_Breakpoint>(2, table, &log);
    replacement->set_state(old_state);
    Fake_Breakpoint *made = replacement.get();
    // Cleared before the swap, so the one entry expected below is the end of the breakpoint that
    // was replaced.
    log.clear();
    table->add_or_replace(std::move(replacement));
    EXPECT_EQ(table->breakpoints().size(), 2u);
    EXPECT_EQ(table->last_identifier(), 2u);
    // The new object takes the old one's slot rather than being appended.
    EXPECT_EQ(table->breakpoints()[1], made);
    EXPECT_EQ(made->state(), (old_state & 0x1000) != 0 ? 0x1800 : 0x0800);
    EXPECT_EQ(log, Call_Log{"breakpoint 2 gone"});
  }
}

// A breakpoint location with a switchable address and an optional entry name. The test registers
// the breakpoints that use it, and release tells each of them that the location is gone.
class Fake_Location : public Breakpoint_Location {
public:
  explicit Fake_Location(bool with_address) : with_address(with_address) {}
  const Location *address() override { return with_address ? &variable : nullptr; }
  void release() override {
    for (Fake_Breakpoint *breakpoint : users)
      breakpoint->location_removed();
  }
  // An empty name is reported as null, so a location has no entry name until a test sets one.
  const IString *entry_name() override { return entry.isEmpty() ? nullptr : &entry; }
  const IString *position_name() override { return nullptr; }
  bool with_address;
  uint32_t cell = 0;
  // Points at the cell declared above it, so a copy of this object would still refer to the
  // original's cell.
  Fake_Variable variable{&cell, nullptr, "address"};
  std::vector<Fake_Breakpoint *> users;
  IString entry;
};

TEST_F(Tables_Test, RemoveWithAndWithoutALocation) {
  // A registered thread gives the removal something to refresh; that call is expected only when
  // the breakpoint has a location.
  Fake_Program_Thread controller(&log, "t");
  model->program()->thread_created(&controller);
  for (bool with_location : {false, true}) {
    Fake_Breakpoint *breakpoint = add(with_location ? 2 : 1);
    // Lives on the stack beside the raw pointer in the breakpoint, so the breakpoint has to be
    // removed before this round ends.
    Fake_Location location(true);
    if (with_location) {
      breakpoint->location_ = &location;
      location.users.push_back(breakpoint);
    }
    session->breakpoint_list->noted.clear();
    log.clear();
    table->remove(breakpoint);
    ASSERT_EQ(session->breakpoint_list->noted.size(), 1u);
    EXPECT_TRUE(table->breakpoints().empty());
    if (with_location)
      EXPECT_EQ(log, (Call_Log{"breakpoint 2 gone", "thread 1 refresh"}));
    else
      EXPECT_EQ(log, Call_Log{"breakpoint 1 gone"});
  }
}

TEST_F(Tables_Test, RemoveAutomaticQualification) {
  struct Case {
    bool automatic;
    bool part;
    bool script;
    uint32_t setting;
    uint32_t mode;
    bool removed;
  };
  // An automatic breakpoint without a part goes whatever the script, setting or mode. One with a
  // part goes only if it has no script and both the setting and the mode are 0. The first row
  // shows that one that is not automatic stays.
  const Case cases[] = {
      {false, false, false, 0, 0, false}, {true, false, false, 0, 0, true},
      {true, true, false, 0, 0, true},    {true, true, true, 0, 0, false},
      {true, true, false, 1, 0, false},   {true, false, true, 1, 0, true},
      {true, true, false, 0, 1, false},   {true, false, true, 0, 1, true},
  };
  Fake_Module module(1, &log);
  // The part table does not hold this module; the breakpoints merely need a part that is not null.
  EPDC_Part *part = module.add_part(1);
  for (const Case &c : cases) {
    // An unused identifier makes add append a breakpoint instead of replacing one.
    uint32_t id = table->last_identifier() + 1;
    Fake_Breakpoint *breakpoint = add(id);
    if (c.automatic)
      breakpoint->set_attributes(0x400);
    breakpoint->part_ = c.part ? part : nullptr;
    if (c.script)
      breakpoint->actions() = {{4, nullptr}};
    table->set_automatic_entries(c.setting);
    table->set_mode(c.mode);
    table->remove_automatic();
    EXPECT_EQ(table->find(id) == nullptr, c.removed)
        << c.automatic << c.part << c.script << c.setting << c.mode;
    // Survivors are discarded by hand, so each case starts with an empty table.
    if (!c.removed)
      table->discard(table->find(id));
  }
  table->set_mode(0);
}

TEST_F(Tables_Test, BindForModuleMatchesTheModuleName) {
  Fake_Module module(4, &log);
  module.name_ = IString("Prog.exe");
  module.second_name_ = IString("C:\\x\\Prog.exe");
  // Differs from the module's name by case alone, so the session's case rule decides whether the
  // two match.
  Fake_Request request(nullptr, "", "PROG.EXE", 0, false);
  Fake_Breakpoint *breakpoint = add(1);
  breakpoint->request_ = &request;
  // A nonzero answer makes a bind attempt visible: bind_for_module passes it on, while 0 means
  // that no breakpoint was tried.
  breakpoint->bind_answer = EPDC_RC_NOT_FOUND;
  // The session is case-sensitive unless CASESENSITIVE says otherwise.
  EXPECT_EQ(table->bind_for_module(&module), 0u);
  struct Insensitive : Test_Session {
    using Test_Session::Test_Session;
    bool is_case_sensitive() override { return false; }
  };
  // A second session with its own model and table, since the fixture's session is case-sensitive.
  Insensitive other(&root, &queue);
  EPDC_Model *m = other.create_model();
  auto waiting = std::make_unique<Fake_Breakpoint>(1, m->breakpoint_table(), &log);
  waiting->request_ = &request;
  waiting->bind_answer = EPDC_RC_NOT_FOUND;
  m->breakpoint_table()->add_or_replace(std::move(waiting));
  // Leaves just the bind call in the log.
  log.clear();
  EXPECT_EQ(m->breakpoint_table()->bind_for_module(&module), EPDC_RC_NOT_FOUND);
  EXPECT_EQ(log, Call_Log{"bind 1 to module 4"});
}

TEST_F(Tables_Test, HookBreakpointsTheirScriptsAndVariables) {
  // The start values matter: attached must change from 0 to all ones, and a nonzero started is
  // what makes hook_started true.
  uint32_t attached = 0, started = 5, depth = 0, flow = 0;
  Fake_Module module(1, &log);
  Fake_Part *debug = module.add_part(1);
  auto hooks = std::make_unique<Runtime_Hooks>();
  hooks->begin = debug->add_entry(1, "debug_begin");
  hooks->end = debug->add_entry(2, "debug_end");
  hooks->suspend = debug->add_entry(3, "debug_suspend");
  hooks->resume = debug->add_entry(4, "debug_resume");
  hooks->attached = std::make_unique<Fake_Variable>(&attached, &log, "attached");
  hooks->started = std::make_unique<Fake_Variable>(&started, &log, "started");
  hooks->call_depth = std::make_unique<Fake_Variable>(&depth, &log, "depth");
  hooks->flow = std::make_unique<Fake_Variable>(&flow, &log, "flow");
  // Saved before the hooks move into the module, so that the scripts' arguments can be compared
  // with it.
  Location *depth_variable = hooks->call_depth.get();
  module.hooks = std::move(hooks);
  table->module_breakpoints(&module);
  // One breakpoint each for begin, end, suspend and resume, in that order; the indexes below rely
  // on it.
  ASSERT_EQ(table->breakpoints().size(), 4u);
  // Turns a script into pairs of step code and whether the step's argument is the call depth
  // variable, which makes whole scripts comparable.
  auto script_of = [&](size_t i) {
    std::vector<std::pair<int, bool>> steps;
    for (const Script_Step &step : table->breakpoints()[i]->actions())
      steps.emplace_back(step.code, step.argument == depth_variable);
    return steps;
  };
  using S = std::vector<std::pair<int, bool>>;
  EXPECT_EQ(
      script_of(0),
      (S{{1, false}, {3, true}, {2, false}, {10, false}, {5, false}, {9, false}, {0, false}}));
  EXPECT_EQ(script_of(1), (S{{1, false}, {4, false}}));
  EXPECT_EQ(script_of(2), (S{{1, false}, {4, false}}));
  EXPECT_EQ(script_of(3), (S{{3, true}, {2, false}, {10, false}}));
  auto filter_of = [&](size_t i) {
    return static_cast<Fake_Code_Breakpoint *>(table->breakpoints()[i])->filter.get();
  };
  // The begin hook stops without a filter; the other three each have their own kind.
  EXPECT_EQ(filter_of(0), nullptr);
  EXPECT_NE(dynamic_cast<Step_Kind_Filter *>(filter_of(1)), nullptr);
  EXPECT_NE(dynamic_cast<Step_Thread_Filter *>(filter_of(2)), nullptr);
  EXPECT_NE(dynamic_cast<Step_Script_Filter *>(filter_of(3)), nullptr);
  EXPECT_EQ(attached, 0xFFFFFFFFu);
  EXPECT_TRUE(model->hook_started());
  // Hook breakpoints are internal to the table's work and are not put on the list of noted
  // changes.
  EXPECT_TRUE(session->breakpoint_list->noted.empty());

  // The resume filter cuts its own script to the first step and appends by
  // the flow value.
  flow = 0;
  // With flow 0, steps 1 and 4 follow the kept first step; with flow 1, steps 2 and 10 do, which
  // is the script it was created with.
  filter_of(3)->stop_here(nullptr);
  EXPECT_EQ(script_of(3), (S{{3, true}, {1, false}, {4, false}}));
  flow = 1;
  filter_of(3)->stop_here(nullptr);
  EXPECT_EQ(script_of(3), (S{{3, true}, {2, false}, {10, false}}));

  log.clear();
  // Resetting writes 0 back to both variables in the debuggee, attached from all ones and started
  // from 5.
  model->reset();
  EXPECT_EQ(attached, 0u);
  EXPECT_EQ(started, 0u);
}

TEST_F(Tables_Test, AStartedVariableThatReadsZeroIsDropped) {
  // The opposite of the 5 used for the hook test: a started variable that reads 0 is destroyed at
  // once, so the table keeps no pointer to it.
  uint32_t started = 0;
  Fake_Module module(1, &log);
  module.hooks = std::make_unique<Runtime_Hooks>();
  module.hooks->started = std::make_unique<Fake_Variable>(&started, &log, "started");
  table->module_breakpoints(&module);
  EXPECT_EQ(log, Call_Log{"started gone"});
  EXPECT_EQ(table->started_variable(), nullptr);
  EXPECT_FALSE(model->hook_started());
}

TEST_F(Tables_Test, EntryBreakpointsOnlyForDebugPartsAndNamedFiles) {
  Fake_Module module(1, &log);
  Fake_Part *debug = module.add_part(1);
  // The 0 makes this a part without debug information, so its entry gets no breakpoint.
  Fake_Part *plain = module.add_part(2, 0);
  debug->add_entry(1, "main");
  // The empty third argument is the file name; without one, this entry is passed over.
  debug->add_entry(2, "nameless", "");
  plain->add_entry(3, "other");
  // Mode 1 is enough to create entry breakpoints, even though automatic entries have not been set
  // here.
  table->set_mode(1);
  table->module_breakpoints(&module);
  ASSERT_EQ(table->breakpoints().size(), 1u);
  EXPECT_EQ(table->breakpoints()[0]->request()->entry(), debug->own[0]);
  EXPECT_EQ(table->breakpoints()[0]->state(), 0x4800);
  EXPECT_TRUE(session->breakpoint_list->noted.empty());
  // Made again on a reload: the entry keeps its one breakpoint.
  table->set_mode(0);
  // Mode 0 with the setting on asks for entry breakpoints too, so this second pass would add a
  // duplicate if existing ones were not recognised.
  table->set_automatic_entries(1);
  table->module_breakpoints(&module);
  EXPECT_EQ(table->breakpoints().size(), 1u);
}

TEST_F(Tables_Test, DmleEntryBreakpoint) {
  auto owned = std::make_unique<Fake_Module>(1, &log);
  Fake_Part *owned_part = owned->add_part(1);
  owned->dmle = owned_part->add_entry(9, "_ORXDMLE");
  // The factories hand this prepared module to the next module_loaded call, which is why that call
  // can do with null arguments.
  model_fakes().modules.push_back(std::move(owned));
  model->part_table()->module_loaded(nullptr, nullptr, nullptr);
  // Loading the module records the entry but makes no breakpoint before the setting is turned on.
  EXPECT_EQ(table->dmle_breakpoint(), nullptr);
  table->entry_setting_on();
  ASSERT_NE(table->dmle_breakpoint(), nullptr);
  EXPECT_EQ(table->dmle_breakpoint()->actions().size(), 1u);
  EXPECT_EQ(table->dmle_breakpoint()->actions()[0].code, 10u);
  EXPECT_TRUE(session->breakpoint_list->noted.empty());
  log.clear();
  // Turning the setting on twice neither makes a second breakpoint nor calls the existing one.
  table->entry_setting_on();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(table->breakpoints().size(), 1u);
  table->entry_setting_off();
  // The breakpoint is kept: a removal would have logged "breakpoint 1 gone" instead.
  EXPECT_EQ(log, Call_Log{"enable 1"});
}

TEST_F(Tables_Test, BreakpointHit) {
  IString m197, m242;
  session->os_services()->message_text(m197, 197);
  session->os_services()->message_text(m242, 242);
  // Were this text empty, the comparison below would also pass with no stop text set.
  ASSERT_FALSE(m197.isEmpty());
  EPDC_Program *program = model->program();
  Fake_Breakpoint *plain = add(1);
  // With collecting off, a hit on a breakpoint without a script sets the second stop text to
  // message 197.
  table->set_collecting(false);
  table->breakpoint_hit(plain);
  EXPECT_EQ(program->second_stop_text().str(), m197.str());
  table->set_collecting(true);

  Fake_Breakpoint *scripted = add(2);
  scripted->actions() = {{4, nullptr}, {9, nullptr}};
  Fake_Program_Thread t;
  // Gives the program a step in progress, so the checks below can show that a scripted hit cancels
  // it: the counter returns to 0 and the thread to null.
  program->set_step(3, 1, &t);
  table->breakpoint_hit(scripted);
  EXPECT_EQ(program->script().size(), 2u);
  EXPECT_EQ(program->step_counter(), 0);
  EXPECT_EQ(program->step_thread(), nullptr);
  EXPECT_TRUE(program->stop_text().isEmpty());

  // Stands in for a running step command. Answering itself from as_step_command is what routes the
  // hit breakpoint to it, and it keeps the hits for the test.
  struct Step_Command : EPDC_Failed_Command {
    using EPDC_Failed_Command::EPDC_Failed_Command;
    EPDC_Command *as_step_command() override { return this; }
    void note_hit_breakpoint(EPDC_Breakpoint *breakpoint) override { hits.push_back(breakpoint); }
    std::vector<EPDC_Breakpoint *> hits;
  };
  auto command = std::make_unique<Step_Command>(model, 2);
  // The dispatcher takes the command over, so this pointer is used only until the current command
  // is set to null.
  Step_Command *step = command.get();
  session->dispatcher()->set_current_command(std::move(command));
  Fake_Location location(false);
  location.entry = IString("main");
  plain->location_ = &location;
  table->breakpoint_hit(plain);
  EXPECT_EQ(step->hits, std::vector<EPDC_Breakpoint *>{plain});
  EXPECT_EQ(program->stop_reason(), 2u);
  // The hit replaces the program's script even when the breakpoint has none, so the two steps
  // taken from the scripted hit are gone.
  EXPECT_TRUE(program->script().empty());
  // The location is a local object while the breakpoint stays in the table, so the pointer is
  // cleared before it can dangle.
  plain->location_ = nullptr;
  session->dispatcher()->set_current_command(nullptr);

  // Without a command only the script is taken.
  program->clear_stop_info();
  table->breakpoint_hit(plain);
  EXPECT_EQ(program->stop_reason(), 0u);
}

} // namespace

namespace {

// Loads are keyed by fake Module pointers that are never dereferenced.
Module *load(uintptr_t n) { return reinterpret_cast<Module *>(n * 16); }
// The image identifies a module across loads, while the load key changes: image(1) with load(7) is
// taken for the module first seen as load(1).
Module_Debug_Model *image(uintptr_t n) { return reinterpret_cast<Module_Debug_Model *>(n * 16); }

// Adds the part table and helpers that turn the noted modules and parts into lists of identifiers,
// in the order they were reported.
class Part_Table_Test : public Tables_Test {
protected:
  void SetUp() override {
    Tables_Test::SetUp();
    parts = model->part_table();
  }
  std::vector<uint32_t> noted_modules() const {
    std::vector<uint32_t> ids;
    for (EPDC_Module *m : session->module_list->noted)
      ids.push_back(m->identifier());
    return ids;
  }
  std::vector<uint32_t> noted_parts() const {
    std::vector<uint32_t> ids;
    for (EPDC_Part *p : session->part_list->noted)
      ids.push_back(p->identifier());
    return ids;
  }
  EPDC_Part_Table *parts = nullptr;
};

TEST_F(Part_Table_Test, ModulesAreReportedNewestFirstAndIdentifiersNeverReused) {
  // Number of parts for each coming module: the first gets parts 1 to 3 and the second 4 and 5.
  // The reports turn the modules round but keep the parts of each in ascending order.
  model_fakes().part_counts = {3, 2};
  parts->module_loaded(nullptr, image(1), load(1));
  parts->module_loaded(nullptr, image(2), load(2));
  parts->apply_module_changes();
  EXPECT_EQ(noted_modules(), (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(noted_parts(), (std::vector<uint32_t>{4, 5, 1, 2, 3}));
  parts->module_unloaded(load(1));
  parts->apply_module_changes();
  model_fakes().part_counts = {1};
  parts->module_loaded(nullptr, image(3), load(3));
  ASSERT_EQ(parts->modules().size(), 2u);
  // Module 1 has left, so index 1 is the newcomer. It gets identifier 3 and its part gets 6,
  // continuing after the highest ones used so far.
  EXPECT_EQ(parts->modules()[1]->identifier(), 3u);
  EXPECT_EQ(parts->modules()[1]->parts()[0]->identifier(), 6u);
}

TEST_F(Part_Table_Test, AModuleGoneBeforeAStopLeavesNoRecord) {
  model_fakes().part_counts = {2};
  parts->module_loaded(nullptr, image(1), load(1));
  parts->module_unloaded(load(1));
  // The module was never reported, so neither its arrival nor its departure is noted.
  parts->apply_module_changes();
  EXPECT_TRUE(parts->modules().empty());
  EXPECT_TRUE(session->module_list->noted.empty());
  EXPECT_TRUE(session->part_list->noted.empty());
}

TEST_F(Part_Table_Test, UnloadAndReloadBeforeAStopKeepTheIdentifiers) {
  model_fakes().part_counts = {2};
  parts->module_loaded(nullptr, image(1), load(1));
  parts->apply_module_changes();
  EPDC_Module *module = parts->modules()[0].get();
  parts->module_unloaded(load(1));
  // An unloaded module stays in the table until the changes are applied, which is what lets the
  // reload below take it up again.
  EXPECT_EQ(module->kind(), EPDC_Module::unloaded);
  parts->module_loaded(nullptr, image(1), load(7));
  EXPECT_EQ(module->kind(), EPDC_Module::reported);
  // Only the load key is updated; module and parts keep their identity.
  EXPECT_EQ(module->load_word(), load(7));
  parts->apply_module_changes();
  ASSERT_EQ(parts->modules().size(), 1u);
  EXPECT_EQ(parts->modules()[0]->identifier(), 1u);
  EXPECT_EQ(parts->find_part_by_id(2), module->parts()[1]);
}

TEST_F(Part_Table_Test, StartFailedRecordsPartsButNoModules) {
  // A failed start silences the module reports but not the part reports.
  model->set_start_failed(true);
  model_fakes().part_counts = {2};
  parts->module_loaded(nullptr, image(1), load(1));
  parts->apply_module_changes();
  EXPECT_TRUE(session->module_list->noted.empty());
  EXPECT_EQ(noted_parts(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(Part_Table_Test, AnUnloadedModuleIsReachedOnlyThroughTheHint) {
  model_fakes().part_counts = {1, 1};
  parts->module_loaded(nullptr, image(1), load(1));
  parts->module_loaded(nullptr, image(2), load(2));
  parts->apply_module_changes();
  // The change is deliberately not applied, so module 1 is still in the table but marked unloaded.
  parts->module_unloaded(load(1));
  EXPECT_EQ(parts->find_part_by_id(1), nullptr);
  // The order of these three lookups matters: finding the module by identifier sets the hint
  // through which its part, just reported as null, can be found.
  EXPECT_EQ(parts->find_module_by_id(1), parts->modules()[0].get());
  EXPECT_EQ(parts->find_part_by_id(1), parts->modules()[0]->parts()[0]);
}

TEST_F(Part_Table_Test, AddressesFallBackToPartsWithoutDebugInformation) {
  auto module = std::make_unique<Fake_Module>(1, &log);
  Fake_Part *debug = module->add_part(1);
  Fake_Part *plain = module->add_part(2, 0);
  plain->no_debug = true;
  plain->low = 0x1000;
  plain->high = 0x2000;
  // Ties unit address 0x10 to the debug part; 0x20 belongs to no part.
  module->unit_parts[0x10] = debug;
  parts->add_module(std::move(module));
  Fake_Program_Process debuggee;
  Module_Address form(IString("M"), 1, Unsigned_Bits(0x10u));
  Module_Address other(IString("M"), 1, Unsigned_Bits(0x20u));
  struct Case {
    std::vector<Module_Address> forms;
    EPDC_Part *found;
  };
  // A single form decides alone: 0x10 gives the debug part and 0x20 gives null, although 0x1800 is
  // in the plain part's range. With no form, or with two, the ranges are asked.
  const Case cases[] = {{{form}, debug}, {{}, plain}, {{form, other}, plain}, {{other}, nullptr}};
  model->set_debuggee(&debuggee);
  for (const Case &c : cases) {
    debuggee.forms[0x1800] = c.forms;
    EXPECT_EQ(parts->find_part_by_address(Unsigned_Bits(0x1800u)), c.found) << c.forms.size();
  }
  model->set_debuggee(nullptr);
  // Without a debuggee only the ranges are asked.
  EXPECT_EQ(parts->find_part_by_address(Unsigned_Bits(0x1800u)), plain);
  // 0x10 was known to the debug part as a module-relative form, but it lies in no range, so
  // without a debuggee it finds nothing.
  EXPECT_EQ(parts->find_part_by_address(Unsigned_Bits(0x10u)), nullptr);
}

TEST_F(Part_Table_Test, FindEntriesKeepsEachPartsOwnEntries) {
  auto module = std::make_unique<Fake_Module>(1, &log);
  Fake_Part *first = module->add_part(1);
  Fake_Part *second = module->add_part(2, 0);
  Fake_Entry *own = first->add_entry(1, "f");
  Fake_Entry *foreign = second->add_entry(2, "f");
  // The first part also matches the second part's entry, yet that entry must appear once in the
  // result, contributed by its owner.
  first->matches.push_back(foreign);
  Fake_Part *third = module->add_part(3, 0);
  third->add_entry(3, "g");
  parts->add_module(std::move(module));
  std::vector<EPDC_Entry *> found;
  parts->find_entries(found, IString("f"), 0);
  EXPECT_EQ(found, (std::vector<EPDC_Entry *>{own, foreign}));
  EXPECT_EQ(parts->find_entry(3), third->own[0]);
  EXPECT_EQ(parts->find_entry(9), nullptr);
}

TEST_F(Part_Table_Test, TheFirstDmleEntryIsKept) {
  Fake_Entry *entries[2] = {};
  for (int i = 0; i < 3; ++i) {
    auto module = std::make_unique<Fake_Module>(i + 1, &log);
    Fake_Part *part = module->add_part(i + 1);
    // The first module has no such entry. The second supplies entries[0] and the third entries[1],
    // so the array index trails the loop by one.
    if (i > 0) {
      entries[i - 1] = part->add_entry(i, "_ORXDMLE");
      module->dmle = entries[i - 1];
    }
    model_fakes().modules.push_back(std::move(module));
    parts->module_loaded(nullptr, image(i + 1), load(i + 1));
  }
  EXPECT_EQ(parts->dmle_entry(), entries[0]);
  parts->module_unloaded(load(2));
  parts->apply_module_changes();
  // load(2) held the kept entry. Its removal leaves null and does not switch to entries[1], even
  // though the third module is still loaded.
  EXPECT_EQ(parts->dmle_entry(), nullptr);
}

TEST_F(Part_Table_Test, NewestTimeStampByItsFields) {
  EXPECT_EQ(parts->newest_time_stamp(), nullptr);
  // Each later field is larger in the earlier stamp, so a comparison in
  // another order would pick it.
  struct Case {
    std::array<uint32_t, 6> older, newer;
  };
  // Row n first differs in field n. In the second row the years are equal and month 2 beats month
  // 1, although the older stamp has the larger day and time.
  const Case cases[] = {
      {{2000, 12, 31, 23, 59, 59}, {2001, 1, 1, 0, 0, 0}},
      {{2001, 1, 31, 23, 59, 59}, {2001, 2, 1, 0, 0, 0}},
      {{2001, 2, 1, 23, 59, 59}, {2001, 2, 2, 0, 0, 0}},
      {{2001, 2, 2, 1, 59, 59}, {2001, 2, 2, 2, 0, 0}},
      {{2001, 2, 2, 2, 1, 59}, {2001, 2, 2, 2, 2, 0}},
      {{2001, 2, 2, 2, 2, 1}, {2001, 2, 2, 2, 2, 2}},
  };
  for (const Case &c : cases) {
    // Both orders are tried, so the newer stamp cannot win just by being added first or last.
    for (bool newer_first : {false, true}) {
      // Calling the Tables_Test versions leaves parts pointing into the old model, hence the new
      // assignment two lines down.
      Tables_Test::TearDown();
      Tables_Test::SetUp();
      parts = model->part_table();
      Fixed_Stamp older(c.older), newer(c.newer);
      auto a = std::make_unique<Fake_Module>(1, &log);
      auto b = std::make_unique<Fake_Module>(2, &log);
      // Has no stamp and is added first, so the search has to pass over it and go on.
      auto missing = std::make_unique<Fake_Module>(3, &log);
      a->stamp = newer_first ? &newer : &older;
      b->stamp = newer_first ? &older : &newer;
      parts->add_module(std::move(missing));
      parts->add_module(std::move(a));
      parts->add_module(std::move(b));
      EXPECT_EQ(parts->newest_time_stamp(), &newer);
    }
  }
  Fixed_Stamp same1({2001, 1, 1, 0, 0, 0}), same2({2001, 1, 1, 0, 0, 0});
  auto a = std::make_unique<Fake_Module>(4, &log);
  auto b = std::make_unique<Fake_Module>(5, &log);
  a->stamp = &same1;
  b->stamp = &same2;
  // Starts from an empty table, because the stamp of the last case, from February 2001, would beat
  // both of the January ones.
  Tables_Test::TearDown();
  Tables_Test::SetUp();
  parts = model->part_table();
  parts->add_module(std::move(a));
  parts->add_module(std::move(b));
  // For equal stamps the module added first wins.
  EXPECT_EQ(parts->newest_time_stamp(), &same1);
}

} // namespace
