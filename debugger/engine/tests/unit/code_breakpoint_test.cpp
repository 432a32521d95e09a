// Breakpoints on function entries over the real breakpoint table and part
// table, with scripted parts, functions and program events.
#include "model/breakpoints/epdc_code_breakpoint.hpp"

#include "change_item_fakes.hpp"
#include "code_breakpoint_fakes.hpp"
#include "loader_fakes.hpp"
#include "model/breakpoints/breakpoint_condition.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/breakpoints/program_event_location.hpp"
#include "model/breakpoints/step_filters.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/function_entry.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model_fixture.hpp"
#include "monitor_fakes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// A program event that logs what is asked of it and tells its listeners
// when it goes, as the program's code events do.
class Logged_Event : public Trigger {
public:
  // The owner is passed on to Trigger; the address is kept here just for the log lines.
  Logged_Event(Debuggee_Program *owner, Call_Log *log, uint32_t address)
      : Trigger(owner, nullptr, 0, 1, 0, 1), log_(log), address_(address) {}
  // The line is logged before the listeners are told, so in the log it comes ahead of whatever
  // they do in answer. A breakpoint whose event is destroyed learns of it through tell_remove.
  ~Logged_Event() override {
    note(log_, "event " + hex() + " gone");
    tell_remove();
  }
  uint16_t disable() override {
    note(log_, "disable " + hex());
    return 0;
  }
  uint16_t enable() override {
    note(log_, "enable " + hex());
    return 0;
  }
  // Two events are equal only if they are the same object, even when they sit at the same address.
  bool operator==(const Trigger &other) const override { return this == &other; }
  // These two let a test play the debuggee: a hit of the event, and the loss of its address.
  void fire() { tell_fired(); }
  void lose() { tell_unresolved(); }

private:
  // Upper-case hex without a prefix, so 0x402003 is logged as "enable 402003". The lines for
  // planting use decimal instead, which is why the tests build those with std::to_string.
  std::string hex() const {
    char text[16];
    std::snprintf(text, sizeof text, "%X", address_);
    return text;
  }
  Call_Log *log_;
  uint32_t address_;
};

// Stands in for the debuggee program: each request for a code event is logged and answered with a
// Logged_Event that this object owns. Tests reach the events through the public vector to fire,
// lose or destroy them.
class Event_Program : public Fake_Debuggee_Program {
public:
  explicit Event_Program(Call_Log *log) : log_(log) {}
  Trigger *add_code_event_at(Location *address, Program_Process *, Program_Thread *thread,
                             Evaluation_Context *condition, uint32_t, uint32_t from, uint32_t to,
                             uint32_t every) override {
    // Thread and condition are logged just by their presence. An unconditional event at 0x402003
    // gives "event at 4202499 counts 1 0 1", the last three numbers being from, to and every.
    note(log_, "event at " + std::to_string(address->address().low_word()) +
                   (thread != nullptr ? " for a thread" : "") +
                   (condition != nullptr ? " with a condition" : "") + " counts " +
                   std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(every));
    return keep(address);
  }
  // Logged with other words than the plain event, so a test can see that a breakpoint with a step
  // filter took this way.
  Trigger *add_short_code_event_at(Location *address, Program_Process *, Trigger *) override {
    note(log_, "filtered event at " + std::to_string(address->address().low_word()));
    return keep(address);
  }
  // Finds the event by its pointer and destroys it, which logs "gone" and tells its listeners. A
  // pointer that is not in the list changes nothing.
  void delete_event(Trigger *event) override {
    std::erase_if(events, [&](const auto &kept) { return kept.get() == event; });
  }
  std::vector<std::unique_ptr<Logged_Event>> events;

private:
  // The caller gets a plain pointer while the vector keeps ownership. Later events may move the
  // vector's storage but not the event itself.
  Trigger *keep(Location *address) {
    events.push_back(std::make_unique<Logged_Event>(this, log_, address->address().low_word()));
    return events.back().get();
  }
  Call_Log *log_;
};

class Event_Process : public Fake_Program_Process {
public:
  // The location is built from the address asked for, which is how that address comes back in the
  // planting lines of Event_Program.
  std::unique_ptr<Location> storage_location(const Unsigned_Bits &address) override {
    return space.make_location(address);
  }
  Fake_Address_Space space{nullptr};
};

class Code_Breakpoint_Test : public Model_Fixture {
protected:
  // The base fixture comes first because it makes the model used here. The process gets its
  // program before the model gets the process, so the model never holds a process without one.
  void SetUp() override {
    Model_Fixture::SetUp();
    process.set_program(&program);
    model->set_debuggee(&process);
    table = model->breakpoint_table();
  }
  // Taking from the back until the list is empty needs no index or iterator that a removal could
  // upset.
  void TearDown() override {
    // The breakpoints go with their events while the program is there.
    while (!table->breakpoints().empty())
      table->remove(table->breakpoints().back());
    // The process and program are members of this fixture, so the model lets go of them before the
    // base fixture takes its own state down.
    model->set_debuggee(nullptr);
    Model_Fixture::TearDown();
  }
  // PROG.DLL with part "calc" of three functions calc1..calc3 and part
  // "main" with main.
  Entry_Module *add_module() {
    auto module = std::make_unique<Entry_Module>("PROG.DLL");
    // Kept because the part table takes ownership of the module below; the plain pointer is what
    // the tests hand to bind_for_module and retry_deferred.
    Entry_Module *made = module.get();
    Entry_Part *calc = module->add(1, "calc");
    calc->add_function(11, "calc1", 0x401000);
    calc->add_function(12, "calc2", 0x401100);
    calc->add_function(13, "calc3", 0x401200);
    // This is the one part here with a source file; a breakpoint on main is expected to report it
    // as its source file name.
    module->add(2, "main", {"main.pli"})->add_function(21, "main", 0x402000);
    model->part_table()->add_module(std::move(module));
    return made;
  }
  // With attributes left at 0 the name is looked up in the modules that are there. The tests for
  // waiting breakpoints pass module_qualified and a module name in text_2.
  std::unique_ptr<Engine_Breakpoint_Request> request(const char *function,
                                                     uint16_t attributes = 0) {
    auto made = std::make_unique<Wire_Request>();
    made->attributes = attributes;
    made->text_1 = function;
    return made;
  }
  // The last argument is the step filter; null means every hit counts. The identifier matters once
  // the breakpoint goes into the table, so tests that add theirs choose one.
  std::unique_ptr<EPDC_Code_Breakpoint> make(std::unique_ptr<Engine_Breakpoint_Request> r,
                                             uint32_t identifier = 1) {
    return std::make_unique<EPDC_Code_Breakpoint>(std::move(r), identifier, table, model, nullptr);
  }
  // "able" catches both "enable" and "disable", and "event" catches planting, filtered planting
  // and "gone". Lines of condition resolving hold neither word and are left out.
  std::vector<std::string> events() {
    std::vector<std::string> out;
    for (const std::string &line : log)
      if (line.find("event") != std::string::npos || line.find("able") != std::string::npos)
        out.push_back(line);
    return out;
  }

  Event_Program program{&log};
  Event_Process process;
  EPDC_Breakpoint_Table *table = nullptr;
};

// A monitor table that logs each resolution and answers a context only for
// the places listed.
class Resolving_Table : public Fake_Monitor_Table {
public:
  // Resolving_Table keeps the log by pointer, so its lines mix in order with those of the events.
  explicit Resolving_Table(Call_Log *log) : Fake_Monitor_Table(nullptr), log_(log) {}
  std::unique_ptr<Evaluated_Expression> resolve_location(uint32_t &return_code,
                                                         EPDC_Location &location, uint32_t thread,
                                                         const IString &text, uint32_t &entry,
                                                         IString &error_text,
                                                         Expression_Place *place) override {
    char line[160];
    std::snprintf(line, sizeof line, "resolve %s at %u %u %u %u thread %u entry %u%s",
                  text.str().c_str(), location.view_kind, location.part, location.file,
                  location.line, thread, entry, place != nullptr ? " with place" : "");
    note(log_, line);
    // Code and text are set before the line is checked, so they are filled in on success too; a
    // caller has to go by the returned pointer.
    return_code = 0x55;
    error_text = "not here";
    // The line number alone decides. Part, file and thread do not matter, so the tests give each
    // place they try a line of its own.
    if (accepted.count(location.line) == 0)
      return nullptr;
    return std::make_unique<Scripted_Expression>(text, nullptr);
  }
  std::set<uint32_t> accepted;

private:
  Call_Log *log_;
};

// Only what the base breakpoint is asked for.
class Plain_Breakpoint : public EPDC_Breakpoint {
public:
  // The request is owned here, as the base class asks for it through request().
  Plain_Breakpoint(EPDC_Breakpoint_Table *table, std::unique_ptr<Engine_Breakpoint_Request> r)
      : EPDC_Breakpoint(1, table), request_(std::move(r)) {}
  Engine_Breakpoint_Request *request() override { return request_.get(); }
  uint32_t retry_deferred(EPDC_Module *) override { return 0; }
  uint32_t retry_deferred_thread(Program_Thread *) override { return 0; }

private:
  std::unique_ptr<Engine_Breakpoint_Request> request_;
};

class Condition_Test : public Code_Breakpoint_Test {
protected:
  void SetUp() override {
    Code_Breakpoint_Test::SetUp();
    // The maker has to be in place before monitor_table() is called, as that call is what runs it.
    // The model gets the table, and resolver keeps a plain pointer to set the accepted lines.
    model_fakes().monitor_table_maker = [this](EPDC_Model *) {
      auto made = std::make_unique<Resolving_Table>(&log);
      resolver = made.get();
      return made;
    };
    model->monitor_table();
    ASSERT_NE(resolver, nullptr);
    // The thread is created, looked up as number 1 and then reported stopped, which makes it the
    // current thread; resolutions without a thread of their own show "thread 1".
    model->program()->thread_created(&current_controller);
    current = model->program()->find_thread(1);
    model->program()->thread_stopped(current);
    current->location() = Location_Record{0, 6, 0, 2, 40, 50, 60};
  }
  std::unique_ptr<Engine_Breakpoint_Request> conditional(const char *function, uint32_t view_line) {
    auto made = request(function);
    made->inner_text = "x>1";
    // Part 77 and file 88 belong to no part made here. Where they turn up in a resolution, the
    // request's own place was used; where they do not, the breakpoint replaced them.
    made->inner_location = EPDC_View_Location{2, 77, 88, view_line};
    // This word comes back as "entry 3" in the resolutions.
    made->inner_word_1 = 3;
    return made;
  }
  std::vector<std::string> resolutions() {
    std::vector<std::string> out;
    for (const std::string &line : log)
      if (line.rfind("resolve", 0) == 0)
        out.push_back(line);
    return out;
  }

  Resolving_Table *resolver = nullptr;
  Fake_Program_Thread current_controller{nullptr, "current"};
  EPDC_Thread *current = nullptr;
};

} // namespace

TEST_F(Condition_Test, TheBaseResolvesTheConditionAtItsOwnPlace) {
  uint32_t code = 0;
  IString message;
  // Without a condition text the result is null as well, but code stays 0 and nothing is logged.
  // That is how it differs from a condition that was refused.
  Plain_Breakpoint without(table, request("f"));
  EXPECT_EQ(without.resolve_address(code, message), nullptr);
  EXPECT_TRUE(resolutions().empty());
  EXPECT_EQ(code, 0u);

  auto given = conditional("f", 9);
  // Names the evaluation thread, which shows up as "thread 5". The next request leaves it unset
  // and falls back to thread 1.
  given->inner_word_2 = 5;
  Plain_Breakpoint for_thread(table, std::move(given));
  EXPECT_EQ(for_thread.resolve_address(code, message), nullptr);
  EXPECT_EQ(code, 0x55u);
  EXPECT_EQ(message.str(), "not here");
  resolver->accepted.insert(9);
  Plain_Breakpoint at_current(table, conditional("f", 9));
  std::unique_ptr<Evaluated_Expression> context = at_current.resolve_address(code, message);
  EXPECT_NE(context, nullptr);
  // The evaluation thread, else the program's current one.
  EXPECT_EQ(resolutions(), (std::vector<std::string>{"resolve x>1 at 2 77 88 9 thread 5 entry 3",
                                                     "resolve x>1 at 2 77 88 9 thread 1 entry 3"}));
}

TEST_F(Condition_Test, ACodeBreakpointTriesTheEntrysPlaceThenTheCurrentThreads) {
  add_module();
  uint32_t code = 0;
  IString message;
  // Refused at both places: the entry's part and file with its source line,
  // then the current thread's position.
  auto refused = make(conditional("main", 0));
  EXPECT_EQ(refused->result(), EPDC_RC_REFUSED);
  EXPECT_EQ(refused->location(), nullptr);
  EXPECT_EQ(resolutions(), (std::vector<std::string>{"resolve x>1 at 1 2 1 10 thread 1 entry 3",
                                                     "resolve x>1 at 1 6 2 40 thread 1 entry 3"}));
  log.clear();
  // With the request's line the request's view stays.
  resolver->accepted.insert(40);
  std::unique_ptr<Evaluated_Expression> at_thread = refused->resolve_address(code, message);
  EXPECT_NE(at_thread, nullptr);
  EXPECT_EQ(resolutions(), (std::vector<std::string>{"resolve x>1 at 1 2 1 10 thread 1 entry 3",
                                                     "resolve x>1 at 1 6 2 40 thread 1 entry 3"}));
  log.clear();
  resolver->accepted = {7};
  auto given_line = make(conditional("main", 7));
  EXPECT_EQ(resolutions(), std::vector<std::string>{"resolve x>1 at 2 2 1 7 thread 1 entry 3"});
  // Taken by the table: the planted event tests it.
  EXPECT_EQ(given_line->result(), 0u);
  ASSERT_NE(given_line->condition(), nullptr);
  EXPECT_EQ(given_line->condition()->expression()->expression_text().str(), "x>1");
  EXPECT_EQ(events(), (std::vector<std::string>{"event at " + std::to_string(0x402003) +
                                                    " with a condition counts 1 0 1",
                                                "enable 402003"}));
  // Without a condition nothing is resolved.
  log.clear();
  auto plain = make(request("main"));
  EXPECT_EQ(plain->resolve_address(code, message), nullptr);
  EXPECT_TRUE(resolutions().empty());
}

TEST_F(Code_Breakpoint_Test, ANamedFunctionIsPlantedAtItsDebugStart) {
  add_module();
  // No module is named, yet main is found, since it is the one function whose name starts so.
  auto breakpoint = make(request("main"));
  ASSERT_EQ(breakpoint->result(), 0u);
  EXPECT_EQ(breakpoint->type(), 2u);
  EXPECT_EQ(breakpoint->deferral(), 0u);
  EXPECT_EQ(breakpoint->state(), 0x4800u);
  EXPECT_EQ(events(),
            (std::vector<std::string>{"event at " + std::to_string(0x402003) + " counts 1 0 1",
                                      "enable 402003"}));
  ASSERT_NE(breakpoint->location(), nullptr);
  EXPECT_EQ(breakpoint->part()->identifier(), 2u);
  EXPECT_EQ(breakpoint->entry()->identifier(), 21u);
  // The debug start's record: part, module, file and line 11, listing line.
  const Location_Record &record = breakpoint->location_record();
  EXPECT_EQ(record.part, 2u);
  EXPECT_EQ(record.module_word, 9u);
  EXPECT_EQ(record.file, 1u);
  EXPECT_EQ(record.source_line, 11u);
  // The low byte of the debug start 0x402003, as the scripted part answers it.
  EXPECT_EQ(record.disassembly_line, 0x03u);
  // The request came with a function name alone. Part, module and source file were filled in from
  // the entry that was found.
  EXPECT_EQ(breakpoint->request()->text_3.str(), "main");
  EXPECT_EQ(breakpoint->request()->text_2.str(), "PROG.DLL");
  EXPECT_EQ(breakpoint->request()->source_file_name().str(), "main.pli");
}

TEST_F(Code_Breakpoint_Test, ConstructionResultsAsATable) {
  add_module();
  struct Case {
    const char *function;
    uint16_t attributes;
    const char *module;
    const char *condition;
    EPDC_Return_Code result;
  };
  // "calc" is the start of three names and so is ambiguous, "nothing" of none. The last row names
  // a sound function, so its result comes from the condition alone.
  const Case cases[] = {
      {"nothing", 0, "", "", EPDC_RC_NO_ENTRY},
      {"calc", 0, "", "", EPDC_RC_AMBIGUOUS},
      // Module-qualified: two matches at construction, an unusable name.
      {"calc", 0x4000, "prog", "", EPDC_RC_AMBIGUOUS},
      {"main", 0x4000, "", "", EPDC_RC_NO_LOCATION},
      // A condition no resolver accepts: no location.
      {"main", 0, "", "x>1", EPDC_RC_REFUSED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + c.module + " " + c.condition);
    // Cleared for each row, so the check for no events covers that row's construction and nothing
    // before it.
    log.clear();
    auto r = request(c.function, c.attributes);
    r->text_2 = c.module;
    r->inner_text = c.condition;
    auto breakpoint = make(std::move(r));
    EXPECT_EQ(breakpoint->result(), c.result);
    EXPECT_EQ(breakpoint->location(), nullptr);
    // A refused breakpoint plants no event at all, rather than planting one and taking it back.
    EXPECT_TRUE(events().empty());
  }
}

// The copies a compiler makes of a function beside it (its rare part moved apart, lex.part.0)
// have its name in the debug data: a breakpoint on the name stops at each, one breakpoint each
// after the first. Functions of one name in two parts are two functions: the name is
// ambiguous.
TEST_F(Code_Breakpoint_Test, AFunctionsClonesAreItsPlaces) {
  Entry_Module *module = add_module();
  Entry_Part *lexer = module->add(3, "lexer");
  // Both entries carry the same name in the same part, which is what makes them places of one
  // function. The calc1 added to part "other" repeats a name from part "calc" and so counts as a
  // different function.
  lexer->add_function(31, "lex", 0x403000);
  lexer->add_function(32, "lex", 0x403400);
  module->add(4, "other")->add_function(41, "calc1", 0x404000);
  // The breakpoint is not in the table yet while its constructor already adds the clone's.
  // Starting one past the last identifier keeps the two apart: the clone gets the number after
  // this one.
  auto breakpoint = make(request("lex"), table->last_identifier() + 1);
  ASSERT_EQ(breakpoint->result(), 0u);
  EXPECT_EQ(breakpoint->entry()->identifier(), 31u);
  EXPECT_EQ(events(),
            (std::vector<std::string>{
                "event at " + std::to_string(0x403003) + " counts 1 0 1", "enable 403003",
                "event at " + std::to_string(0x403403) + " counts 1 0 1", "enable 403403"}));
  ASSERT_EQ(table->breakpoints().size(), 1u) << "the clone's breakpoint is in the table";
  EXPECT_EQ(table->breakpoints()[0]->entry()->identifier(), 32u);
  EXPECT_EQ(table->breakpoints()[0]->identifier(), breakpoint->identifier() + 1);
  // From here the table owns both breakpoints, and TearDown removes them with their events.
  table->add_or_replace(std::move(breakpoint));
  log.clear();
  EXPECT_EQ(make(request("calc1"))->result(), EPDC_RC_AMBIGUOUS);
  EXPECT_TRUE(events().empty());
}

// A function a person picked by the entry a search of its name found is set at its clones too.
TEST_F(Code_Breakpoint_Test, AFunctionPickedByItsEntryIsSetAtItsClones) {
  Entry_Module *module = add_module();
  Entry_Part *lexer = module->add(3, "lexer");
  lexer->add_function(31, "lex", 0x403000);
  lexer->add_function(32, "lex", 0x403400);
  auto r = request("");
  // The name is empty, so the entry identifier alone picks the function. It names the second clone
  // on purpose: the breakpoint stays on 32 and the one added to the table goes to 31.
  r->entry_id = 32;
  auto breakpoint = make(std::move(r), table->last_identifier() + 1);
  ASSERT_EQ(breakpoint->result(), 0u);
  EXPECT_EQ(breakpoint->entry()->identifier(), 32u);
  ASSERT_EQ(table->breakpoints().size(), 1u);
  EXPECT_EQ(table->breakpoints()[0]->entry()->identifier(), 31u);
  // One event for each of the two places, so the picked entry was not planted twice.
  EXPECT_EQ(program.events.size(), 2u);
  table->add_or_replace(std::move(breakpoint));
}

// A waiting breakpoint on a function with a clone binds to both when its module comes.
TEST_F(Code_Breakpoint_Test, AWaitingBreakpointBindsToAFunctionAndItsClone) {
  // The module is not there yet. A module-qualified request is then not refused but waits, with
  // result 0.
  auto r = request("lex", Breakpoint_Request::module_qualified);
  r->text_2 = "prog";
  auto waiting = make(std::move(r), 7);
  ASSERT_EQ(waiting->result(), 0u);
  EPDC_Code_Breakpoint *first = waiting.get();
  table->add_or_replace(std::move(waiting));
  // Read after the waiting breakpoint has gone in, so the one made for the clone must get exactly
  // the next number.
  const uint32_t last = table->last_identifier();
  auto module = std::make_unique<Entry_Module>("PROG.DLL");
  Entry_Module *made = module.get();
  Entry_Part *lexer = module->add(3, "lexer");
  lexer->add_function(31, "lex", 0x403000);
  lexer->add_function(32, "lex", 0x403400);
  // The module has to be in the part table before bind_for_module is called with it.
  model->part_table()->add_module(std::move(module));
  EXPECT_EQ(table->bind_for_module(made), 0u);
  // The waiting breakpoint takes the first match in the order the functions were added; the clone
  // gets a new breakpoint behind it in the table.
  EXPECT_EQ(first->entry()->identifier(), 31u);
  ASSERT_EQ(table->breakpoints().size(), 2u);
  EXPECT_EQ(table->breakpoints()[1]->entry()->identifier(), 32u);
  EXPECT_EQ(table->breakpoints()[1]->identifier(), last + 1);
  EXPECT_EQ(table->last_identifier(), last + 1);
  EXPECT_EQ(program.events.size(), 2u);
}

// A name no function has is refused with a text that names it.
TEST_F(Code_Breakpoint_Test, ANameOfNoFunctionIsRefusedWithItsName) {
  add_module();
  auto breakpoint = make(request("nothing"));
  EXPECT_EQ(breakpoint->result(), EPDC_RC_NO_ENTRY);
  EXPECT_EQ(breakpoint->message().str(), "No function is named nothing.");
}

TEST_F(Code_Breakpoint_Test, CreatedDisabledGetsALocationThatIsNotInstalled) {
  add_module();
  auto breakpoint = make(request("main", Breakpoint_Request::create_disabled));
  ASSERT_EQ(breakpoint->result(), 0u);
  EXPECT_EQ(breakpoint->state(), 0x5800u);
  ASSERT_NE(breakpoint->location(), nullptr);
  // The event is planted all the same, and the last thing asked of it is to be disabled.
  EXPECT_EQ(events().back(), "disable 402003");
  log.clear();
  EXPECT_TRUE(breakpoint->enable());
  // Enabling reuses the event already planted: the log holds no second "event at" line.
  EXPECT_EQ(events(), (std::vector<std::string>{"enable 402003"}));
  EXPECT_EQ(breakpoint->state(), 0x0800u);
}

// The same prefix that is ambiguous for a module already there is accepted here: once the module
// comes, each match gets a breakpoint of its own.
TEST_F(Code_Breakpoint_Test, AWaitingBreakpointBindsToTheFirstMatchAndMakesMoreForTheOthers) {
  auto r = request("calc", Breakpoint_Request::module_qualified);
  r->text_2 = "prog";
  auto waiting = make(std::move(r), 7);
  ASSERT_EQ(waiting->result(), 0u);
  EXPECT_EQ(waiting->deferral(), 0x4000u);
  EXPECT_EQ(waiting->location(), nullptr);
  // "prog" was completed to "PROG.DLL" while still waiting, so the name does not come from a
  // loaded module.
  EXPECT_EQ(waiting->request()->module_name().str(), "PROG.DLL");
  // Kept because the table takes ownership on the next line; the waiting breakpoint is bound in
  // place and this pointer stays good.
  EPDC_Code_Breakpoint *first = waiting.get();
  table->add_or_replace(std::move(waiting));
  uint32_t last = table->last_identifier();

  Entry_Module *module = add_module();
  EXPECT_EQ(table->bind_for_module(module), 0u);
  EXPECT_EQ(first->entry()->name().str(), "calc1");
  EXPECT_EQ(first->deferral(), 0u);
  EXPECT_TRUE(first->changed());
  ASSERT_EQ(table->breakpoints().size(), 3u);
  // Identifiers go on from the last one in the order of the matches: calc2 gets last + 1 and calc3
  // last + 2.
  EXPECT_EQ(table->breakpoints()[1]->identifier(), last + 1);
  EXPECT_EQ(table->breakpoints()[2]->identifier(), last + 2);
  EXPECT_EQ(table->breakpoints()[1]->entry()->name().str(), "calc2");
  EXPECT_EQ(table->breakpoints()[2]->entry()->name().str(), "calc3");
  EXPECT_EQ(table->last_identifier(), last + 2);
  EXPECT_EQ(program.events.size(), 3u);
}

TEST_F(Code_Breakpoint_Test, RetryAnswersAsATable) {
  struct Case {
    const char *function;
    const char *part;
    EPDC_Return_Code answer;
  };
  // The first row fails on its part, the second on a function that part "calc" does not have. The
  // third names no part, so the module is searched for main.
  const Case cases[] = {{"main", "nopart", EPDC_RC_NO_PART},
                        {"nothing", "calc", EPDC_RC_FAILED},
                        {"main", "", EPDC_RC_OK}};
  // Made while the module is not there: they wait.
  std::vector<std::unique_ptr<EPDC_Code_Breakpoint>> waiting;
  for (const Case &c : cases) {
    auto r = request(c.function, Breakpoint_Request::module_qualified);
    r->text_2 = "prog";
    r->text_3 = c.part;
    // These stay out of the table, so sharing identifier 1 does no harm and retry_deferred can be
    // called on each by itself.
    waiting.push_back(make(std::move(r)));
    EXPECT_EQ(waiting.back()->deferral(), 0x4000u);
  }
  Entry_Module *module = add_module();
  for (size_t i = 0; i < waiting.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].function) + " in " + cases[i].part);
    EXPECT_EQ(waiting[i]->retry_deferred(module), cases[i].answer);
    // A failed retry leaves the breakpoint without a location; only the row answered with OK gets
    // one.
    EXPECT_EQ(waiting[i]->location() != nullptr, cases[i].answer == EPDC_RC_OK);
  }
  EXPECT_EQ(waiting[2]->request()->text_3.str(), "main") << "the part that has the function";
}

TEST_F(Code_Breakpoint_Test, ABreakpointForAGoneThreadWaitsWithItsThreadAndLine) {
  add_module();
  auto r = request("main");
  // The test creates no threads, so thread 4 cannot be found. The module and main are there, which
  // shows that the missing thread alone makes the breakpoint wait.
  r->thread_id = 4;
  r->text_2 = "prog";
  r->location.line = 33;
  auto breakpoint = make(std::move(r));
  EXPECT_EQ(breakpoint->result(), 0u);
  EXPECT_EQ(breakpoint->deferral(), 0x4000u);
  EXPECT_EQ(breakpoint->location(), nullptr);
  // Thread and line are held in the location record although nothing was planted.
  EXPECT_EQ(breakpoint->location_record().owner, 4u);
  EXPECT_EQ(breakpoint->location_record().source_line, 33u);
  EXPECT_TRUE(events().empty());
}

TEST_F(Code_Breakpoint_Test, TheLocationPassesHitsLossAndRemovalOn) {
  add_module();
  auto made = make(request("main"), 5);
  EPDC_Code_Breakpoint *breakpoint = made.get();
  table->add_or_replace(std::move(made));
  ASSERT_EQ(program.events.size(), 1u);
  Logged_Event *event = program.events.front().get();
  // Lost addresses: the breakpoint waits again and keeps its enabled bit.
  event->lose();
  EXPECT_EQ(breakpoint->deferral(), 0x4000u);
  EXPECT_EQ(breakpoint->part(), nullptr);
  EXPECT_EQ(breakpoint->state(), 0x0800u);
  // Removing the breakpoint deletes the event.
  log.clear();
  table->remove(breakpoint);
  EXPECT_TRUE(table->breakpoints().empty());
  EXPECT_TRUE(program.events.empty());
  // The one line is the event's end: removal deletes the event without asking it to be disabled
  // first.
  EXPECT_EQ(events(), (std::vector<std::string>{"event 402003 gone"}));
}

TEST_F(Code_Breakpoint_Test, AnEventThatGoesLeavesTheBreakpointWaiting) {
  add_module();
  auto made = make(request("main"), 5);
  EPDC_Code_Breakpoint *breakpoint = made.get();
  table->add_or_replace(std::move(made));
  // Destroys the event behind the breakpoint's back. Its destructor tells the listeners, and that
  // is how the breakpoint learns that it has to wait again.
  program.events.clear();
  EXPECT_EQ(breakpoint->deferral(), 0x4000u);
  // The location object is still there and marked lost, rather than null as for a breakpoint that
  // never had a place.
  EXPECT_TRUE(breakpoint->location()->lost());
  // Enabling now asks no event.
  breakpoint->disable();
  EXPECT_EQ(breakpoint->state(), 0x1800u);
}

TEST_F(Code_Breakpoint_Test, AFilteredBreakpointStopsOnlyWhenItsFilterSaysSo) {
  struct Counting_Filter : Step_Filter {
    Counting_Filter() : Step_Filter(nullptr, nullptr) {}
    // Answers 1, 0, 1, 0 and so on, so the first hit stops and the second is passed over.
    uint32_t stop_here(EPDC_Breakpoint *) override { return ++asked % 2; }
    uint32_t asked = 0;
  };
  add_module();
  auto filter = std::make_unique<Counting_Filter>();
  // The breakpoint takes the filter over below; this pointer is for reading the count at the end.
  Counting_Filter *counting = filter.get();
  auto made =
      std::make_unique<EPDC_Code_Breakpoint>(request("main"), 5, table, model, std::move(filter));
  // The action is what a hit that stops puts into the program's script, so the script's size tells
  // whether the hit stopped.
  made->actions().push_back({2, nullptr});
  table->add_or_replace(std::move(made));
  EXPECT_EQ(events().front(), "filtered event at " + std::to_string(0x402003));
  program.events.front()->fire();
  EXPECT_EQ(model->program()->script().size(), 1u) << "the first hit stops";
  // Emptied so that anything found after the second hit could only come from that hit.
  model->program()->set_script({});
  program.events.front()->fire();
  EXPECT_TRUE(model->program()->script().empty()) << "the filter passed the second";
  // The filter was asked once per hit, including the one it passed over.
  EXPECT_EQ(counting->asked, 2u);
}
