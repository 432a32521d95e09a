/*
 * Runs a scripted PROG.EXE through the services until it rests in a breakpoint. The constructor
 * appends that breakpoint to the script, installs the script before the start request, then
 * executes the queued items one by one and keeps the last one unexecuted.
 */
#include "held_debuggee.hpp"

#include "nt/debug_event_items.hpp"

#include <gtest/gtest.h>

Held_Debuggee::Held_Debuggee(win32::script::Script script, bool i386) {
  services_ = std::make_unique<Scripted_Services>(
      true, std::set<std::string>{"PROG.EXE", "SLEEP.EXE"}, i386);
  win32::script::Event stop;
  stop.event.dwDebugEventCode = EXCEPTION_DEBUG_EVENT;
  stop.event.dwThreadId = script.threads.empty() ? 0 : script.threads.front().tid;
  stop.event.u.Exception.ExceptionRecord.ExceptionCode = 0x80000003;
  stop.event.u.Exception.dwFirstChance = 1;
  // Counted before the breakpoint is appended, so the loop below stops short of it.
  const size_t own_events = script.events.size();
  script.events.push_back(stop);
  win32::script::install(std::move(script));
  services_->os().start(3, IString("PROG.EXE"), IString(), 0, 1);
  services_->queue().take()->execute();
  std::unique_ptr<Queue_Work_Item> item = services_->queue().take();
  auto *created = dynamic_cast<Create_Process_Item *>(item.get());
  if (created == nullptr) {
    ADD_FAILURE() << "no create-process item";
    return;
  }
  created->execute();
  process_ = services_->os().find_process(created->process_id());
  EXPECT_NE(process_, nullptr);
  for (size_t i = 0; i < own_events; ++i)
    services_->queue().take()->execute();
  // Held in the breakpoint's event until the services end.
  held_ = services_->queue().take();
}

Held_Debuggee::~Held_Debuggee() {
  // The held item goes before the services whose queue handed it out.
  held_.reset();
  services_.reset();
}
