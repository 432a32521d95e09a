/*
 * Checks two pieces of the breakpoint model without a session: the request built for a program
 * entry, and the state changes of a breakpoint itself. The request test builds a module, a part
 * and an entry from fakes, passes the entry to the factory and reads the result field by field.
 * The model tests drive the base class through a stub subclass and watch its state word, its
 * binding and the calls it makes on the attached location.
 */
#include "change_item_fakes.hpp"
#include "model/breakpoints/entry_breakpoint_request.hpp"
#include "model/program/engine_model_factories.hpp"
#include "model_fakes.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Entry_Breakpoint_Request, CodeBreakpointAtTheEntryCreatedEnabled) {
  Fake_Module module(4, nullptr);
  module.name_ = "PROG";
  Fake_Part *part = module.add_part(6);
  part->name_ = "MAINP";
  Fake_Entry *entry = part->add_entry(17, "main");
  std::unique_ptr<Engine_Breakpoint_Request> request = make_entry_request(entry);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->bkpt_type, 2);
  EXPECT_EQ(request->location.view, 1u);
  EXPECT_EQ(request->location.part_id, 6u);
  EXPECT_EQ(request->entry_id, 17u);
  // Text 2 carries the module and text 3 the part, so the outermost name sits in the middle.
  EXPECT_EQ(request->text_1, IString("main"));
  EXPECT_EQ(request->text_2, IString("PROG"));
  EXPECT_EQ(request->text_3, IString("MAINP"));
  EXPECT_EQ(request->module_name(), IString("PROG"));
  EXPECT_EQ(request->entry(), entry);
  EXPECT_TRUE(request->engine_made());
  EXPECT_EQ(request->reserved_1, 1u);
  // The default request would be created disabled; the engine's own are not.
  EXPECT_EQ(Breakpoint_Request().attributes & Breakpoint_Request::create_disabled, 0x8000);
  EXPECT_EQ(request->attributes & Breakpoint_Request::create_disabled, 0);
  // The counters of a request the engine makes.
  EXPECT_EQ(request->hit_every, 1u);
  EXPECT_EQ(request->hit_to, 0u);
  EXPECT_EQ(request->hit_from, 1u);
}

} // namespace

namespace {

// Gives four members fixed answers, so that enable, disable and location_changed run as the base
// class has them. The using-declarations make bind_to and set_location callable from the tests.
class Plain_Breakpoint : public EPDC_Breakpoint {
public:
  Plain_Breakpoint() : EPDC_Breakpoint(3, nullptr) {}
  Engine_Breakpoint_Request *request() override { return nullptr; }
  void location_removed() override {}
  uint32_t retry_deferred(EPDC_Module *) override { return 1; }
  uint32_t retry_deferred_thread(Program_Thread *) override { return 1; }
  using EPDC_Breakpoint::bind_to;
  using EPDC_Breakpoint::set_location;
};

// Bit 0x1000 marks the disabled state. The result is true only when that bit changes and the
// location, if there is one, answers 0. A nonzero answer does not undo the change: enabling 0x1800
// with answer 1 returns false yet leaves 0x0800. Asking for the state already held makes no call
// on the location.
TEST(Breakpoint_Model, EnableAndDisableTable) {
  struct Case {
    bool has_location;
    uint32_t answer;
    uint16_t state;
    bool enabling;
    bool result;
    uint16_t after;
    int calls;
  } cases[] = {
      {false, 0, 0x1800, true, true, 0x0800, 0},  {false, 0, 0x0800, true, false, 0x0800, 0},
      {false, 0, 0x0800, false, true, 0x1800, 0}, {false, 0, 0x1800, false, false, 0x1800, 0},
      {true, 0, 0x1800, true, true, 0x0800, 1},   {true, 1, 0x1800, true, false, 0x0800, 1},
      {true, 0, 0x0800, false, true, 0x1800, 1},  {true, 5, 0x4800, false, false, 0x1800, 1},
      {true, 0, 0x0800, true, false, 0x0800, 0},  {true, 0, 0x1800, false, false, 0x1800, 0},
  };
  for (const Case &c : cases) {
    Plain_Breakpoint b;
    Item_Location location;
    location.answer = c.answer;
    if (c.has_location)
      b.set_location(&location);
    b.set_state(c.state);
    bool result = c.enabling ? b.enable() : b.disable();
    EXPECT_EQ(result, c.result) << std::hex << c.state << " " << c.enabling;
    EXPECT_EQ(b.state(), c.after) << std::hex << c.state << " " << c.enabling;
    EXPECT_EQ(location.installs + location.removes, c.calls);
  }
}

TEST(Breakpoint_Model, LostLocationDefersAndKeepsTheDisabledBit) {
  Fake_Module module(4, nullptr);
  Fake_Part *part = module.add_part(6);
  Fake_Entry *entry = part->add_entry(17, "main");
  // The first state is disabled and stays 0x1800; the second is not, and loses 0x4000 to end as
  // 0x0800.
  for (uint16_t state : {uint16_t(0x1800), uint16_t(0x4800)}) {
    Plain_Breakpoint b;
    Item_Location location;
    b.set_location(&location);
    b.bind_to(part, entry);
    b.set_state(state);
    b.location_changed(&location);
    EXPECT_EQ(b.part(), part) << "a location that is not lost keeps the binding";
    EXPECT_TRUE(b.changed());
    location.is_lost = true;
    // Cleared so that the flag checked below can come only from the second notification.
    b.clear_changed();
    b.location_changed(&location);
    EXPECT_EQ(b.part(), nullptr);
    EXPECT_EQ(b.entry(), nullptr);
    EXPECT_EQ(b.deferral(), 0x4000);
    EXPECT_TRUE(b.changed());
    EXPECT_EQ(b.state(), state == 0x1800 ? 0x1800 : 0x0800);
  }
}

} // namespace
