// The breakpoint base: hit, rebind, removal of its location and its address
// text, over the model's real breakpoint table.
#include "model/breakpoints/epdc_breakpoint.hpp"

#include "change_item_fakes.hpp"
#include "host/cul_os_services.hpp"
#include "loader_fakes.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/program/epdc_program.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the breakpoint base through a subclass that scripts only the request and the binding. A
// breakpoint made by add() belongs to the table, so removing its location can destroy it inside
// the call under test. Its destructor therefore copies the final state and location record into
// the fixture's Last_Words, where the test reads them afterwards. Rebinding and address text are
// tried on local breakpoints that know the table but were not added to it.
struct Last_Words {
  int destroyed = 0;
  uint16_t state = 0;
  Location_Record record;
};

// The base's own operations; only the request and the binding are scripted.
class Base_Breakpoint : public EPDC_Breakpoint {
public:
  Base_Breakpoint(uint32_t identifier, EPDC_Breakpoint_Table *table, Last_Words *last)
      : EPDC_Breakpoint(identifier, table), last_(last) {}
  // The base part is still alive while this body runs, so state() and location_record() can still
  // be read here.
  ~Base_Breakpoint() override {
    ++last_->destroyed;
    last_->state = state();
    last_->record = location_record();
  }
  Engine_Breakpoint_Request *request() override { return &request_; }
  uint32_t retry_deferred(EPDC_Module *) override { return 1; }
  uint32_t retry_deferred_thread(Program_Thread *) override { return 1; }
  uint32_t bind() override {
    ++binds;
    return 0;
  }
  void place(Breakpoint_Location *location) { set_location(location); }

  Item_Request request_;
  int binds = 0;

private:
  Last_Words *last_;
};

// A location with a code address in a space of its own.
class Addressed_Location : public Item_Location {
public:
  explicit Addressed_Location(uint32_t address)
      : space_(nullptr), address_(space_.make_location(Unsigned_Bits(address))) {}
  const Location *address() override { return address_.get(); }

private:
  // Must stay declared before address_: members are built in declaration order, and address_ is
  // made by this space.
  Fake_Address_Space space_;
  std::unique_ptr<Location> address_;
};

class Breakpoint_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    table = model->breakpoint_table();
  }
  Base_Breakpoint *add(uint32_t identifier) {
    auto made = std::make_unique<Base_Breakpoint>(identifier, table, &last);
    // Taken before the move empties made; the pointer is good only while the table keeps the
    // breakpoint.
    Base_Breakpoint *breakpoint = made.get();
    table->add_or_replace(std::move(made));
    return breakpoint;
  }
  std::vector<EPDC_Breakpoint *> &noted() { return session->breakpoint_list->noted; }

  EPDC_Breakpoint_Table *table = nullptr;
  Last_Words last;
};

} // namespace

TEST_F(Breakpoint_Test, LocationRemovedNotesTheDeletionAndDestroys) {
  Base_Breakpoint *breakpoint = add(3);
  Item_Location location;
  breakpoint->place(&location);
  breakpoint->location_record() = {7, 2, 9, 1, 40, 17, 55};
  size_t before = noted().size();
  breakpoint->location_removed();
  EXPECT_EQ(last.destroyed, 1);
  EXPECT_EQ(last.state, 0x8800u);
  EXPECT_EQ(last.record.owner, 7u);
  EXPECT_EQ(last.record.part, 0u);
  EXPECT_EQ(last.record.module_word, 0u);
  EXPECT_EQ(last.record.source_line, 40u);
  EXPECT_EQ(noted().size(), before + 1);
  EXPECT_EQ(table->find(3), nullptr);
  EXPECT_TRUE(table->breakpoints().empty());
}

TEST_F(Breakpoint_Test, RebindKeepsTheDisabledBitAndClearsTheDeferral) {
  struct Case {
    uint16_t before;
    uint16_t after;
  };
  // Only 0x4000 goes: 0x5800 is 0x4000 + 0x1000 + 0x0800 and ends as 0x1800. The last case has no
  // 0x4000 and stays as it was.
  for (const Case &c : {Case{0x4800, 0x0800}, Case{0x5800, 0x1800}, Case{0x1800, 0x1800}}) {
    SCOPED_TRACE(c.before);
    Base_Breakpoint breakpoint(1, table, &last);
    breakpoint.set_state(c.before);
    breakpoint.set_deferral(0x4000);
    breakpoint.rebind();
    EXPECT_EQ(breakpoint.binds, 1);
    EXPECT_EQ(breakpoint.state(), c.after);
    EXPECT_EQ(breakpoint.deferral(), 0u);
    EXPECT_TRUE(breakpoint.changed());
  }
}

TEST_F(Breakpoint_Test, AddressTextOnlyOfABoundUnlostLocation) {
  Base_Breakpoint breakpoint(1, table, &last);
  IString text("kept");
  EXPECT_EQ(breakpoint.address_text(text).str(), "kept") << "deferred";
  Item_Location no_address;
  breakpoint.place(&no_address);
  EXPECT_EQ(breakpoint.address_text(text).str(), "kept");
  Addressed_Location at(0x401A2C);
  breakpoint.place(&at);
  EXPECT_EQ(breakpoint.address_text(text).str(), "0x00401A2C");
  at.is_lost = true;
  // The call before left the address in text, so it is reset to show that a lost location writes
  // nothing.
  text = "kept";
  EXPECT_EQ(breakpoint.address_text(text).str(), "kept");
}

TEST_F(Breakpoint_Test, HitGoesToTheTable) {
  Base_Breakpoint *breakpoint = add(3);
  breakpoint->actions().push_back({2, nullptr});
  breakpoint->hit();
  EXPECT_EQ(model->program()->script().size(), 1u);
  // Not collecting: only the text of message 197 is given to the program.
  table->set_collecting(false);
  // Empties the script left by the first hit; otherwise the check after the second hit could not
  // show that nothing was added.
  model->program()->set_script({});
  breakpoint->hit();
  EXPECT_TRUE(model->program()->script().empty());
  IString text;
  session->os_services()->message_text(text, 197);
  EXPECT_EQ(model->program()->second_stop_text().str(), text.str());
}
