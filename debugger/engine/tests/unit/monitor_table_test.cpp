// The monitor table: numbering, monitors that wait for their modules, the
// change notes of additions, deletions and restarts, the refresh flag, node
// writes and the lists of threads and storage monitors.
#include "codec/epdc_constants.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "host/cul_os_services.hpp"
#include "model/changes/monitor_change_list.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "monitor_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Monitor_Table_Test : public Monitor_Fixture {
protected:
  void SetUp() override {
    Monitor_Fixture::SetUp();
    script_line(1, 2, 10, 10);
    list =
        static_cast<Monitor_Change_List *>(session->dispatcher()->change_list(EPDC_LIST_MONITORS));
  }
  // An enabled monitor of TEXT at part 3, file 2, line 10.
  uint32_t add(const char *text, uint16_t kind = 0, uint32_t thread = 1, uint8_t flags = 0x80) {
    // Only the return code comes back; the error text is dropped, so tests of messages build their
    // request themselves.
    Monitor_Request request;
    request.flags = flags;
    request.kind = kind;
    request.location = {1, 3, 2, 10};
    request.thread = thread;
    request.expression = text;
    IString error;
    return table->add_expression_monitor(request, error);
  }
  // The kinds the monitor change packet's items report: live or deleted.
  uint32_t changes() { return list->item_count(); }
  Scripted_Expression *tree_of(EPDC_Monitor *monitor) {
    // The cast holds for monitors whose tree comes from the fixture's scripted evaluator, as all
    // those made in these tests do.
    return static_cast<Scripted_Expression *>(monitor->tree());
  }
  // A module not loaded yet, named by the request.
  uint32_t add_waiting(const char *text, const char *module_name) {
    Monitor_Request request;
    // With these flags the module, part and file are given by name, so part and file stay 0 in the
    // location. Thread 2 is chosen so that a later binding to the current thread can be told from
    // keeping the requested one.
    request.flags = 0xC0;
    request.location = {1, 0, 0, 10};
    request.thread = 2;
    request.expression = text;
    request.module_name = module_name;
    request.part_name = "lib";
    request.file_name = "lib.c";
    IString error;
    return table->add_expression_monitor(request, error);
  }
  // A loaded module with the part and file a waiting monitor names.
  Fake_Module *load_library(uint32_t identifier, const char *name) {
    // The part gets the number 40 + identifier, so module 8 has part 48, and "lib.c" is second in
    // its list and thus file 2. The tests that bind a monitor here rely on both numbers.
    auto made = std::make_unique<Fake_Module>(identifier, &log);
    made->name_ = name;
    // The fixture owns the parts, because the module's lists hold only bare pointers to them.
    library_parts.push_back(std::make_unique<Contents_Part>(
        40 + identifier, made.get(), std::vector<std::string>{"other.c", "lib.c"}));
    library_parts.back()->name_ = "lib";
    made->parts().push_back(library_parts.back().get());
    made->all_parts().push_back(library_parts.back().get());
    script_line(1, 2, 10, 11);
    script_line(1, 2, 11, 11);
    // Taken before the move, since `made` is empty once the part table owns the module.
    Fake_Module *module_made = made.get();
    model->part_table()->add_module(std::move(made));
    return module_made;
  }

  Monitor_Change_List *list = nullptr;
  std::vector<std::unique_ptr<Contents_Part>> library_parts;
};

TEST_F(Monitor_Table_Test, MonitorsAreNumberedAndEvaluatedOnce) {
  EXPECT_EQ(add("a"), 0u);
  EXPECT_EQ(add("b", 0, 2, 0), 0u);
  ASSERT_EQ(table->monitors().size(), 2u);
  EPDC_Monitor *a = table->monitors()[0].get();
  EPDC_Monitor *b = table->monitors()[1].get();
  EXPECT_EQ(a->identifier(), 1u);
  EXPECT_EQ(b->identifier(), 2u);
  EXPECT_EQ(table->next_identifier(), 3u);
  EXPECT_EQ(a->state(), 0x5880);
  // Without the enable flag the monitor is disabled at once.
  EXPECT_EQ(b->state(), (0x5880 & ~0x1000) | 0x0200);
  EXPECT_FALSE(tree_of(b)->tracking);
  // One evaluation, at creation; tests of refreshes count on from this 1.
  EXPECT_EQ(tree_of(a)->evaluations, 1);
  EXPECT_EQ(a->module(), module);
  EXPECT_EQ(a->thread(), first);
  EXPECT_EQ(b->thread(), second);
  EXPECT_EQ(a->location().view_kind, 1u);
  EXPECT_EQ(changes(), 2u);
}

TEST_F(Monitor_Table_Test, UnknownThreadsAreTheCurrentOne) {
  // Neither thread 0 nor thread 9 exists; both requests succeed and land on the current thread
  // instead of being refused.
  EXPECT_EQ(add("a", 0, 0), 0u);
  EXPECT_EQ(add("b", 0, 9), 0u);
  EXPECT_EQ(table->monitors()[0]->thread(), first);
  EXPECT_EQ(table->monitors()[1]->thread(), first);
}

TEST_F(Monitor_Table_Test, ARefusedMonitorUsesNoIdentifier) {
  // An empty scripted text stands for an evaluator that refuses without saying why; the table then
  // supplies catalog message 160. A text that is present is passed on unchanged.
  evaluation->refused["bad"] = "";
  evaluation->refused["worse"] = "no such name";
  Monitor_Request request;
  request.location = {1, 3, 2, 10};
  request.thread = 1;
  request.expression = "bad";
  IString error;
  EXPECT_EQ(table->add_expression_monitor(request, error), EPDC_RC_REFUSED);
  EXPECT_FALSE(error.isEmpty()); // message 160 of the catalog
  IString message_160;
  session->os_services()->message_text(message_160, 160);
  EXPECT_EQ(error, message_160);
  request.expression = "worse";
  // Emptied so that the message left by the first refusal cannot satisfy the next comparison.
  error = IString();
  EXPECT_EQ(table->add_expression_monitor(request, error), EPDC_RC_REFUSED);
  EXPECT_EQ(error, IString("no such name"));
  // The expression would still be refused, but the unknown view kind decides the code.
  request.location.view_kind = 7;
  EXPECT_EQ(table->add_expression_monitor(request, error), EPDC_RC_BAD_VIEW);
  EXPECT_TRUE(table->monitors().empty());
  // Three refusals have used up no number, so the first monitor that succeeds will still be 1.
  EXPECT_EQ(table->next_identifier(), 1u);
  EXPECT_EQ(changes(), 0u);
}

TEST_F(Monitor_Table_Test, AWaitingMonitorBindsWithItsIdentifierWhenItsModuleLoads) {
  EXPECT_EQ(add("a"), 0u);
  EXPECT_EQ(add_waiting("w", "LIB.DLL"), 0u);
  ASSERT_EQ(table->monitors().size(), 2u);
  EPDC_Monitor *waiting = table->monitors()[1].get();
  // The identifier is given while the monitor still waits and must survive the binding, because
  // the client already knows the monitor by it.
  EXPECT_EQ(waiting->identifier(), 2u);
  EXPECT_EQ(waiting->state(), 0x58C0);
  EXPECT_TRUE(tree_of(waiting)->pending());
  EXPECT_EQ(waiting->thread(), second);
  EXPECT_EQ(table->waiting_count(), 1u);

  // Another module binds nothing.
  load_library(7, "OTHER.DLL");
  table->module_loaded(model->part_table()->find_module_by_id(7));
  EXPECT_TRUE(tree_of(waiting)->pending());

  Fake_Module *library = load_library(8, "LIB.DLL");
  // Cleared so that the place lookup searched for below can only come from this load.
  log.clear();
  table->module_loaded(library);
  EXPECT_EQ(waiting->identifier(), 2u);
  EXPECT_FALSE(tree_of(waiting)->pending());
  EXPECT_EQ(waiting->module(), library);
  // Part 40 + 8 = 48, and the line moves from 10 to 11 as load_library() scripted it.
  EXPECT_EQ(waiting->location().part, 48u);
  EXPECT_EQ(waiting->location().line, 11u);
  EXPECT_EQ(waiting->state() & 0x0040, 0);
  // Bound in the current thread, not the one it was made for.
  EXPECT_EQ(waiting->thread(), first);
  EXPECT_NE(std::find(log.begin(), log.end(), "source place part 48 file 2 line 10 scope 0"),
            log.end());
}

TEST_F(Monitor_Table_Test, AMonitorOfAnUnloadedModuleWaitsAndBindsAgain) {
  Fake_Module *library = load_library(8, "LIB.DLL");
  Monitor_Request request;
  request.flags = 0xC0;
  request.location = {1, 0, 0, 10};
  request.thread = 1;
  request.expression = "v";
  request.module_name = "LIB.DLL";
  request.part_name = "lib";
  request.file_name = "lib.c";
  IString error;
  // The names are found: the place is part 48, file 2.
  ASSERT_EQ(table->add_expression_monitor(request, error), 0u);
  EPDC_Monitor *monitor = table->monitors()[0].get();
  EXPECT_EQ(monitor->module(), library);
  EXPECT_EQ(monitor->location().part, 48u);
  EXPECT_EQ(monitor->file_name(), IString("lib.c"));

  table->module_gone(library);
  // Only 0x1000, enabled, and 0x0040, waiting, are left. The enabled bit has to outlast the
  // unload, as the later binding goes by it.
  EXPECT_EQ(monitor->state(), 0x1840);
  EXPECT_EQ(monitor->module(), nullptr);
  EXPECT_TRUE(tree_of(monitor)->pending());
  EXPECT_EQ(table->waiting_count(), 1u);

  // The same module object serves again: module_gone() only detaches the monitors, and the part
  // table still holds the module.
  table->module_loaded(library);
  EXPECT_EQ(monitor->identifier(), 1u);
  EXPECT_EQ(monitor->module(), library);
  EXPECT_FALSE(tree_of(monitor)->pending());
  // It was enabled before, so it stays enabled.
  EXPECT_NE(monitor->state() & 0x1000, 0);
}

TEST_F(Monitor_Table_Test, AKnownModuleWithAnUnknownPartKeepsThePlaceGiven) {
  Monitor_Request request;
  request.flags = 0xC0;
  request.location = {1, 3, 2, 10};
  request.thread = 1;
  request.expression = "v";
  request.module_name = "prog";
  request.part_name = "nowhere";
  IString error;
  ASSERT_EQ(table->add_expression_monitor(request, error), 0u);
  // Only a missing module makes a monitor wait. Here "prog" is loaded and the part name matches
  // nothing, so the numbers of the request, part 3 and file 2, are used.
  EXPECT_EQ(table->monitors()[0]->location().part, 3u);
  EXPECT_EQ(table->waiting_count(), 0u);
}

TEST_F(Monitor_Table_Test, RemovingTwiceAnswers130AndTheDeletionIsRecordedOnce) {
  add("a");
  add("b");
  // Removes the two creation notes, so that the count starts from the deletion.
  list->clear();
  EXPECT_EQ(table->remove_monitor(1), 0u);
  EXPECT_EQ(changes(), 1u);
  EXPECT_EQ(table->remove_monitor(1), EPDC_RC_REFUSED);
  EXPECT_EQ(changes(), 1u);
  EXPECT_EQ(table->find_monitor(1), nullptr);
  EXPECT_NE(table->find_monitor(2), nullptr);
}

TEST_F(Monitor_Table_Test, TheRefreshFlagFollowsMonitorsAndStorage) {
  EXPECT_EQ(program()->monitor_refresh(), 0u);
  add("a");
  EXPECT_EQ(program()->monitor_refresh(), 1u);
  Fake_Storage storage(5, &log);
  table->add_storage(&storage);
  // Adding the same storage monitor twice keeps one entry, so a single removal is enough to take
  // it out.
  table->add_storage(&storage);
  EXPECT_EQ(table->storage().size(), 1u);
  // With a storage monitor left the flag stays set.
  table->remove_monitor(1);
  EXPECT_EQ(program()->monitor_refresh(), 1u);
  table->remove_storage(&storage);
  EXPECT_EQ(program()->monitor_refresh(), 0u);
  table->add_storage(&storage);
  EXPECT_EQ(program()->monitor_refresh(), 1u);
  add("b");
  table->remove_storage(&storage);
  EXPECT_EQ(program()->monitor_refresh(), 1u);
  // Monitor "b" belongs to the first thread and is the last thing left to refresh, so the thread's
  // end clears the flag as well.
  table->thread_ended(first);
  EXPECT_EQ(program()->monitor_refresh(), 0u);
}

TEST_F(Monitor_Table_Test, RefreshNotesOnlyChangedMonitorsAndRefreshesStorage) {
  add("a");
  add("b");
  list->clear();
  // Reported: only the enabled bit is left.
  for (const auto &monitor : table->monitors())
    monitor->set_state(EPDC_Monitor::enabled);
  // Only the second tree reports a change. Both are evaluated by the refresh, but a single note
  // follows.
  tree_of(table->monitors()[1].get())->changes[1] = 1;
  table->refresh();
  EXPECT_EQ(changes(), 1u);
  EXPECT_EQ(tree_of(table->monitors()[0].get())->evaluations, 2);
  // Not collecting: nothing is evaluated or noted.
  list->clear();
  table->set_collecting(false);
  table->refresh();
  EXPECT_EQ(tree_of(table->monitors()[0].get())->evaluations, 2);
  EXPECT_EQ(changes(), 0u);
}

TEST_F(Monitor_Table_Test, ADeletionWhileNotCollectingIsNotReported) {
  add("a");
  list->clear();
  table->set_collecting(false);
  // The removal itself succeeds as usual; only the record for the client is left out while
  // collecting is off.
  EXPECT_EQ(table->remove_monitor(1), 0u);
  EXPECT_EQ(changes(), 0u);
  EXPECT_TRUE(table->monitors().empty());
}

TEST_F(Monitor_Table_Test, ARestartDropsKindsOneAndTwoAndResendsTheRest) {
  add("zero", 0);
  add("one", 1);
  add("two", 2);
  add("four", 4);
  add_waiting("w", "LIB.DLL");
  list->clear();
  // Collecting is turned off first, so that start_collecting() acts as a restart.
  table->set_collecting(false);
  table->start_collecting();
  ASSERT_EQ(table->monitors().size(), 3u);
  EXPECT_EQ(table->monitors()[0]->expression(), IString("zero"));
  EXPECT_EQ(table->monitors()[1]->expression(), IString("four"));
  // Back to the full state of a new monitor, which makes the client receive everything again; the
  // tree is evaluated a second time for it.
  EXPECT_EQ(table->monitors()[0]->state(), 0x5880);
  EXPECT_EQ(table->monitors()[1]->state(), 0x5880);
  // A monitor still waiting for its module keeps waiting.
  EXPECT_EQ(table->monitors()[2]->state(), 0x58C0);
  EXPECT_EQ(tree_of(table->monitors()[0].get())->evaluations, 2);
  // Three live notes, no deletion records.
  EXPECT_EQ(changes(), 3u);
  EXPECT_TRUE(table->collecting());
}

TEST_F(Monitor_Table_Test, AThreadsEndRemovesItsMonitors) {
  add("a", 0, 1);
  add("b", 0, 2);
  add("c", 0, 1);
  list->clear();
  table->thread_ended(first);
  ASSERT_EQ(table->monitors().size(), 1u);
  EXPECT_EQ(table->monitors()[0]->expression(), IString("b"));
  // Two deletion notes, for "a" and "c"; the monitor of the other thread is neither touched nor
  // noted.
  EXPECT_EQ(changes(), 2u);
}

TEST_F(Monitor_Table_Test, LocalMonitorsAreFoundAndRemovedThroughTheirThreads) {
  // Built by hand with identifier 30, outside the table's numbering, and owned by the thread's
  // list once it is appended.
  auto local =
      std::make_unique<EPDC_Monitor>(std::make_unique<Scripted_Expression>("loc", &log), first, 30,
                                     3, EPDC_Location{}, IString(), IString(), IString());
  first->append_local_monitor(std::move(local));
  // The table looks only through the threads it was given, so the monitor cannot be found until
  // add_thread() is called.
  EXPECT_EQ(table->find_monitor(30), nullptr);
  table->add_thread(first);
  table->add_thread(first);
  // Unlike storage monitors, a thread added twice is listed twice, and each removal takes out one
  // entry. Removing a thread that is not listed changes nothing.
  EXPECT_EQ(table->threads().size(), 2u);
  ASSERT_NE(table->find_monitor(30), nullptr);
  EXPECT_EQ(table->remove_monitor(30), 0u);
  EXPECT_TRUE(first->local_monitors().empty());
  table->remove_thread(first);
  EXPECT_EQ(table->threads().size(), 1u);
  table->remove_thread(second);
  EXPECT_EQ(table->threads().size(), 1u);
}

TEST_F(Monitor_Table_Test, AWrittenValueRefreshesMonitorsAndThreadViews) {
  add("a");
  add("b");
  // Registers the second thread, so that its refresh appears in the log after a successful write.
  table->add_thread(second);
  EPDC_Monitor *a = table->monitors()[0].get();
  Scripted_Expression *b = tree_of(table->monitors()[1].get());
  log.clear();
  IString message;
  // A rejected write returns its code and the node's text before anything is refreshed: the other
  // tree keeps its single evaluation and the log stays empty.
  EXPECT_EQ(table->set_value(tree_of(a)->child_, "bad", message), 131u);
  EXPECT_EQ(message, IString("refused"));
  EXPECT_EQ(b->evaluations, 1);
  EXPECT_TRUE(log.empty());
  message = IString();
  EXPECT_EQ(table->set_value(tree_of(a)->child_, "7", message), 0u);
  // Both texts reached the node, so it is the node that turns "bad" away and not the table.
  EXPECT_EQ(tree_of(a)->child_->writes, (std::vector<std::string>{"bad", "7"}));
  EXPECT_EQ(b->evaluations, 2);
  EXPECT_NE(std::find(log.begin(), log.end(), "thread 2 refresh"), log.end());
}

TEST_F(Monitor_Table_Test, StorageMonitorsForgetARemovedModule) {
  struct Forgetting : Fake_Storage {
    using Fake_Storage::Fake_Storage;
    // Keeps the module of each call, so the test sees that module_gone() tells the storage
    // monitors exactly once and about the right module.
    void forget_module(EPDC_Module *module) override { forgotten.push_back(module); }
    void refresh_address() override { ++refreshed; }
    std::vector<EPDC_Module *> forgotten;
    int refreshed = 0;
  };
  Forgetting storage(1, nullptr);
  table->add_storage(&storage);
  table->module_gone(module);
  EXPECT_EQ(storage.forgotten, std::vector<EPDC_Module *>{module});
  table->refresh();
  table->start_collecting();
  // One call comes from refresh() and one from start_collecting(), so a restart has to renew
  // storage addresses too.
  EXPECT_EQ(storage.refreshed, 2);
  // The table holds a bare pointer to this local object, so it is taken out before the object goes
  // out of scope.
  table->remove_storage(&storage);
  EXPECT_TRUE(table->storage().empty());
}

} // namespace
