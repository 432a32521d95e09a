// A thread's local-variable view over scripted function symbols: the
// monitors of the function at the thread's address, kept, deleted and made
// anew as the thread stops in other functions and parts.
#include "model/threads/epdc_thread.hpp"

#include "change_item_fakes.hpp"
#include "cul/unsigned_bits.hpp"
#include "model/changes/monitor_change_list.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/threads/local_symbol_source.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A local symbol: its name and how many items its monitors show.
struct Local {
  const char *name;
  // More than one item means several monitors for one symbol, with consecutive identifiers.
  int items = 1;
};

// Functions as address ranges of a part, each with its local symbols.
class Scripted_Locals : public Local_Symbol_Source {
public:
  // The range includes low and excludes high: with 0x1000 to 0x1100 and 0x1100 to 0x1200, address
  // 0x1100 belongs to the second function only.
  struct Function {
    EPDC_Part *part;
    uint32_t low;
    uint32_t high;
    std::vector<const Local *> locals;
  };
  // Answers true only if exactly one function of the part holds the address. The addresses of the
  // Local objects serve as symbol identities, so a local listed in two functions is recognised as
  // the same symbol.
  bool function_symbols(EPDC_Part *part, const Unsigned_Bits &address,
                        std::vector<const void *> &symbols) override {
    const Function *found = nullptr;
    for (const Function &function : functions)
      if (function.part == part && address.low_word() >= function.low &&
          address.low_word() < function.high) {
        // A second match ends the search before a symbol is added, so the caller's list stays as
        // it was.
        if (found != nullptr)
          return false;
        found = &function;
      }
    // No function is a different answer from a function without locals: false leaves the thread's
    // view alone, while true with an empty list empties it.
    if (found == nullptr)
      return false;
    for (const Local *local : found->locals)
      symbols.push_back(local);
    return true;
  }
  // Makes one monitor per item, numbered upwards from first: b with two items and first 41 gives
  // 41 and 42. It does not advance the table's counter itself.
  void make_monitors(const void *symbol, EPDC_Part *part, EPDC_Thread *thread, uint32_t first,
                     std::vector<std::unique_ptr<EPDC_Monitor>> &monitors) override {
    const auto *local = static_cast<const Local *>(symbol);
    for (int i = 0; i < local->items; ++i) {
      auto tree = std::make_unique<Item_Tree>(
          local->name, std::make_unique<Item_Node>(1, local->name, "1"), destroyed);
      // The plain pointer is noted before the tree is moved into its monitor. The monitor owns the
      // tree, so an entry may be used only as long as that monitor lives.
      trees.push_back(tree.get());
      monitors.push_back(std::make_unique<EPDC_Monitor>(
          std::move(tree), symbol, thread, part->module(),
          EPDC_Location{1, part->identifier(), 1, 7}, first + uint32_t(i), 0));
    }
  }
  std::vector<Function> functions;
  std::vector<Item_Tree *> trees;
  int *destroyed = nullptr;
};

class Locals_Table : public Fake_Monitor_Table {
public:
  Locals_Table(Call_Log *log, Scripted_Locals *source) : Fake_Monitor_Table(log), source_(source) {}
  Local_Symbol_Source *local_symbols() override { return source_; }
  // Asking does not use up a number; only skip_identifiers moves the counter. Three monitors made
  // from 40 need a skip of 3, which leaves 43.
  uint32_t next_monitor_identifier() override { return next; }
  void skip_identifiers(uint32_t count) override { next += count; }
  uint32_t next = 40;

private:
  Scripted_Locals *source_;
};

class At_Address : public Item_Program_Thread {
public:
  using Item_Program_Thread::Item_Program_Thread;
  Unsigned_Bits current_address() override { return Unsigned_Bits(address); }
  // The starting address lies in the first function, so a view opened without moving shows a and
  // b.
  uint32_t address = 0x1010;
};

class Thread_Locals_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    source.destroyed = &destroyed;
    // The maker has to be in place before monitor_table is called below, so that the model gets
    // this table and the pointer to it is kept for the checks.
    model_fakes().monitor_table_maker = [this](EPDC_Model *) {
      auto made = std::make_unique<Locals_Table>(&log, &source);
      table = made.get();
      return made;
    };
    auto monitors = std::make_unique<Monitor_Change_List>(session.get(), nullptr);
    // The pointer is taken before the list moves to the dispatcher, which owns it from then on.
    monitor_list = monitors.get();
    session->dispatcher()->set_change_list(std::move(monitors));
    model->monitor_table();
    // Both parts must exist before the function table is filled, because its entries hold their
    // addresses.
    first = add_part(0x1000, 0x2000);
    other = add_part(0x3000, 0x4000);
    // f and g in the first part share b; h in the other part.
    source.functions = {{first, 0x1000, 0x1100, {&a, &b}}, {first, 0x1100, 0x1200, {&b, &c}},
                        {first, 0x1200, 0x1300, {}},       {first, 0x1400, 0x1500, {&a}},
                        {first, 0x1400, 0x1500, {&c}},     {other, 0x3000, 0x3100, {&d}}};
    thread = std::make_unique<EPDC_Thread>(&controller, 4, model);
  }
  void TearDown() override {
    thread.reset();
    Model_Fixture::TearDown();
  }
  Fake_Part *add_part(uint32_t low, uint32_t high) {
    auto module = std::make_unique<Fake_Module>(1, nullptr);
    // The part's number is one more than the count of modules so far, so the two parts differ.
    Fake_Part *part = module->add_part(uint32_t(model->part_table()->modules().size() + 1), 0);
    // Found by address without a debuggee.
    part->no_debug = true;
    part->low = low;
    part->high = high;
    model->part_table()->add_module(std::move(module));
    return part;
  }
  // The view's monitors as "name:identifier".
  std::vector<std::string> monitors() {
    std::vector<std::string> out;
    for (const auto &monitor : thread->local_monitors())
      out.push_back(monitor->tree()->expression_text().str() + ":" +
                    std::to_string(monitor->identifier()));
    return out;
  }
  // The number of deletion items (46 bytes each) among the noted ones.
  uint32_t deletions() {
    uint32_t count = 0;
    for (uint32_t i = 0; i < monitor_list->item_count(); ++i)
      if (monitor_list->item_size(i) == 46)
        ++count;
    return count;
  }
  // The list is cleared first, so later counts cover this stop alone, and the address is set
  // before refresh, which looks up the function there.
  void stop_at(uint32_t address) {
    monitor_list->clear();
    controller.address = address;
    thread->refresh();
  }

  Local a{"a"};
  Local b{"b", 2};
  Local c{"c"};
  Local d{"d"};
  // Counts destroyed trees through the pointer given to source, which tells a monitor really
  // destroyed from one merely gone from the view.
  int destroyed = 0;
  Scripted_Locals source;
  Locals_Table *table = nullptr;
  Monitor_Change_List *monitor_list = nullptr;
  Fake_Part *first = nullptr;
  Fake_Part *other = nullptr;
  Item_Thread debuggee{"1"};
  At_Address controller{&debuggee};
  std::unique_ptr<EPDC_Thread> thread;
};

} // namespace

TEST_F(Thread_Locals_Test, OpeningMakesAMonitorForEachItemOfTheFunctionsSymbols) {
  thread->open_locals();
  EXPECT_EQ(monitors(), (std::vector<std::string>{"a:40", "b:41", "b:42"}));
  EXPECT_EQ(table->next, 43u);
  // The symbol b appears once here although it has two monitors: this list goes by symbol, not by
  // item.
  EXPECT_EQ(thread->local_symbols(), (std::vector<const void *>{&a, &b}));
  EXPECT_EQ(monitor_list->item_count(), 3u) << "every one noted";
  for (const auto &monitor : thread->local_monitors()) {
    EXPECT_EQ(monitor->state() & 0xF000, 0x5000);
    EXPECT_EQ(monitor->symbol(), monitor->tree()->expression_text().str() == "a"
                                     ? static_cast<const void *>(&a)
                                     : static_cast<const void *>(&b));
    EXPECT_EQ(monitor->type(), 3u);
  }
  EXPECT_EQ(thread->open_views(), 1u);
}

TEST_F(Thread_Locals_Test, AnotherFunctionOfThePartKeepsWhatStaysAndReplacesTheRest) {
  thread->open_locals();
  // The addresses are kept to prove that b's monitors are the very same objects after the stop,
  // not new ones with equal names and numbers.
  const EPDC_Monitor *kept_first = thread->local_monitors()[1].get();
  const EPDC_Monitor *kept_second = thread->local_monitors()[2].get();
  stop_at(0x1110);
  // a went (noted deleted, destroyed); b kept its monitors and numbers; c
  // is new with the next number.
  EXPECT_EQ(monitors(), (std::vector<std::string>{"b:41", "b:42", "c:43"}));
  EXPECT_EQ(thread->local_monitors()[0].get(), kept_first);
  EXPECT_EQ(thread->local_monitors()[1].get(), kept_second);
  EXPECT_EQ(thread->local_symbols(), (std::vector<const void *>{&b, &c}));
  // Only c took a number, so the counter goes from 43 to 44.
  EXPECT_EQ(table->next, 44u);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(deletions(), 1u);
  EXPECT_EQ(monitor_list->item_count(), 2u) << "the deletion and the new monitor only";
  EXPECT_EQ(thread->local_monitors()[2]->state() & 0xF000, 0x5000);
  EXPECT_EQ(thread->locals_part(), first);
  EXPECT_EQ(thread->open_views(), 1u);

  // A kept monitor whose value changed is noted as well.
  source.trees[1]->changes[0] = 1;
  // Still inside the second function. The trees were made in the order a, b, b, c, so trees[1]
  // belongs to b:41, and its change is the single item noted below.
  stop_at(0x1120);
  EXPECT_EQ(monitors(), (std::vector<std::string>{"b:41", "b:42", "c:43"}));
  EXPECT_EQ(monitor_list->item_count(), 1u);
  EXPECT_EQ(table->next, 44u);
}

TEST_F(Thread_Locals_Test, WithoutOneFunctionAtTheAddressNothingIsAddedOrRemoved) {
  thread->open_locals();
  // Two functions hold 0x1410, none holds 0x1310.
  for (uint32_t address : {0x1410u, 0x1310u}) {
    SCOPED_TRACE(address);
    stop_at(address);
    // Neither address lies in the function shown, yet its monitors stay: without a clear answer
    // from the symbol source the thread keeps the old view.
    EXPECT_EQ(monitors(), (std::vector<std::string>{"a:40", "b:41", "b:42"}));
    EXPECT_EQ(monitor_list->item_count(), 0u);
    EXPECT_EQ(destroyed, 0);
  }
  // A function without locals: all go.
  stop_at(0x1210);
  EXPECT_TRUE(monitors().empty());
  EXPECT_TRUE(thread->local_symbols().empty());
  EXPECT_EQ(deletions(), 3u);
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(thread->open_views(), 1u) << "the view stays open";
}

TEST_F(Thread_Locals_Test, AnotherPartRebuildsEveryMonitor) {
  thread->open_locals();
  stop_at(0x3010);
  // Nothing is shared with the other part, so a:40, b:41 and b:42 go and d takes the next number;
  // numbers of deleted monitors are not used again.
  EXPECT_EQ(monitors(), std::vector<std::string>{"d:43"});
  EXPECT_EQ(thread->locals_part(), other);
  EXPECT_EQ(deletions(), 3u);
  EXPECT_EQ(destroyed, 3);
  // Three deletions and one new monitor.
  EXPECT_EQ(monitor_list->item_count(), 4u);
  EXPECT_EQ(thread->open_views(), 1u);
}

TEST_F(Thread_Locals_Test, ADestroyedThreadDestroysItsLocalsWithoutNotes) {
  thread->open_locals();
  // Removes the three notes of the opening, so that the 0 below speaks for the destruction alone.
  monitor_list->clear();
  thread.reset();
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(monitor_list->item_count(), 0u);
}

TEST_F(Thread_Locals_Test, AViewOfAFunctionWithoutLocalsOpensAndClosesItsCount) {
  // Set before opening, as open_locals takes the function from the current address. This one has
  // no locals, so no identifier is used, but the view still counts as open.
  controller.address = 0x1210;
  thread->open_locals();
  EXPECT_TRUE(monitors().empty());
  EXPECT_EQ(thread->open_views(), 1u);
  EXPECT_EQ(table->next, 40u);
  thread->release_locals();
  EXPECT_EQ(thread->open_views(), 0u);
  EXPECT_FALSE(thread->locals_monitored());
  // Closing the view releases the monitors with their symbols; opening it
  // again numbers on.
  controller.address = 0x1010;
  thread->open_locals();
  thread->release_locals();
  EXPECT_EQ(thread->open_views(), 0u);
  EXPECT_TRUE(thread->local_symbols().empty());
  // The three monitors of the second opening; the first had none to destroy.
  EXPECT_EQ(destroyed, 3);
  controller.address = 0x1110;
  thread->open_locals();
  // The second opening used 40 to 42, so this one starts at 43.
  EXPECT_EQ(monitors(), (std::vector<std::string>{"b:43", "b:44", "c:45"}));
}
