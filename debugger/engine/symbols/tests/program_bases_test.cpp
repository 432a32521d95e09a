// The program and thread bases: what their constructors set up and what
// their destructors leave alone.
#include "program/program_model_bases.hpp"

#include <gtest/gtest.h>

namespace {

// Makes the abstract base constructible: the overrides do nothing and return null, zero or the
// string they were given, so what the tests observe comes from the base alone. The using
// declarations take over its constructors and make set_system callable from a test.
class Test_Program : public Debuggee_Program_Base {
public:
  using Debuggee_Program_Base::Debuggee_Program_Base;
  using Debuggee_Program_Base::set_system;
  void set_file(const IString &) override {}
  IString &arguments(IString &result) override { return result; }
  IString &file(IString &result) override { return result; }
  Program_Process *adopt_process(Process *) override { return nullptr; }
  int release_process(Program_Process *) override { return 0; }
  Program_Process *process_with_identity(const Process_Description &) override { return nullptr; }
  int remove_process_matching(Program_Process *) override { return 0; }
  int terminate_process(Program_Process *) override { return 0; }
  int discard_module(Module_Debug_Model *) override { return 0; }
  Module_Debug_Model *module_by_name(const IString &) override { return nullptr; }
  Module_Debug_Model *module_for(Module *) override { return nullptr; }
  int remove_module(Module_Debug_Model *) override { return 0; }
  Trigger *add_short_code_event(const Address_List &, const IString *, Program_Process *,
                                Trigger *) override {
    return nullptr;
  }
  Trigger *add_code_event(const Address_List &, const IString *, Program_Process *,
                          Program_Thread *, Evaluation_Context *, uint32_t, uint32_t, uint32_t,
                          uint32_t) override {
    return nullptr;
  }
  Trigger *add_short_code_event_at(Location *, Program_Process *, Trigger *) override {
    return nullptr;
  }
  Trigger *add_code_event_at(Location *, Program_Process *, Program_Thread *, Evaluation_Context *,
                             uint32_t, uint32_t, uint32_t, uint32_t) override {
    return nullptr;
  }
  Trigger *add_watch_event(uint16_t &, Location *, uint32_t, Program_Thread *, uint32_t, uint32_t,
                           uint32_t, uint32_t) override {
    return nullptr;
  }
  Trigger *add_load_event(const IString &, Program_Process *, Program_Thread *, uint32_t, uint32_t,
                          uint32_t, uint32_t) override {
    return nullptr;
  }
  void module_unloaded(Module *) override {}
  void thread_gone(Thread *) override {}
  void module_loaded(Module *) override {}
  void delete_event(Trigger *) override {}
};

// Tells when it is destroyed, also through a base pointer.
class Test_Thread : public Program_Thread_Base {
public:
  // Keeps a reference to the caller's flag, so the flag has to outlive the thread.
  explicit Test_Thread(bool &destroyed) : destroyed_(destroyed) {}
  // Sets the flag and never clears it; a flag shared by several threads tells that at least one of
  // them has gone.
  ~Test_Thread() override { destroyed_ = true; }
  void step_0() override {}
  int step_0_from(const Program_Location &) override { return 0; }
  void step_1() override {}
  int step_1_from(const Program_Location &) override { return 0; }
  void step_2() override {}
  int step_2_from(const Program_Location &) override { return 0; }
  void step_3() override {}
  int step_3_from(const Program_Location &) override { return 0; }
  int skip_entry_code() override { return 0; }
  std::unique_ptr<Program_Location> current_location() override { return nullptr; }
  Symbol_Address *symbol_at(const Location &) override { return nullptr; }
  Program_Process *process() const override { return nullptr; }
  std::unique_ptr<Program_Location> location_at(const Location &) override { return nullptr; }
  int is_for(Thread *) override { return 0; }
  // Equality is identity: two threads are equal if they are the same object, whatever they hold.
  bool operator==(const Program_Thread_Base &other) const override { return &other == this; }
  // Defined through the operator above, so the two cannot disagree.
  bool operator!=(const Program_Thread_Base &other) const override { return !(other == *this); }
  void add_listener(Program_Thread_Listener *) override {}
  void add_notice_listener(Program_Thread_Notice_Listener *) override {}
  void remove_listener(Program_Thread_Listener *) override {}
  void remove_notice_listener(Program_Thread_Notice_Listener *) override {}

private:
  bool &destroyed_;
};

// Stand-ins: only their addresses are kept.
template <class T> T *stand_in(uintptr_t n) { return reinterpret_cast<T *>(0x1000 * n); }

TEST(Program_Bases, ProgramStartsEmptyWithItsOwner) {
  // The owner is the bare address 0x1000 with no object behind it, so the constructor may store
  // the pointer but must not follow it.
  Test_Program program(stand_in<Program_Model>(1));
  EXPECT_EQ(program.owner(), stand_in<Program_Model>(1));
  EXPECT_EQ(program.system(), nullptr);
  // The process list starts with room for one entry, while the other two have no room set aside
  // until something is appended.
  EXPECT_EQ(program.processes().capacity(), 1u);
  EXPECT_EQ(program.modules().capacity(), 0u);
  EXPECT_EQ(program.events().capacity(), 0u);
  // The counts are unsigned, so a sum of zero stands for three empty lists.
  EXPECT_EQ(program.processes().count() + program.modules().count() + program.events().count(), 0u);
  // The system is not a constructor argument; it stays null until it is set here, and again only
  // the pointer is kept.
  program.set_system(stand_in<Debuggee_OS>(2));
  EXPECT_EQ(program.system(), stand_in<Debuggee_OS>(2));
}

// The lists own nothing: stand-ins that are no objects survive the program.
TEST(Program_Bases, ProgramListsKeepPointersOnly) {
  // A null owner will do, since nothing in this test reaches through it.
  auto program = std::make_unique<Test_Program>(nullptr);
  program->processes().append(stand_in<Program_Process>(3));
  // The same address a second time: append does not look for an entry already there, so the count
  // below is 2.
  program->processes().append(stand_in<Program_Process>(3));
  program->modules().append(stand_in<Module_Debug_Model>(4));
  program->events().append(stand_in<Trigger>(5));
  EXPECT_EQ(program->processes().count(), 2u) << "duplicates are kept";
  EXPECT_EQ(program->events().at(0), stand_in<Trigger>(5));
  // This step is the real check, though it has no EXPECT: a destructor that deleted the entries
  // would run on addresses such as 0x3000, twice for the process, and bring the test down.
  program.reset();
}

TEST(Program_Bases, ThreadDestroyedThroughItsBase) {
  // Declared before both threads, since each writes to it in its destructor.
  bool destroyed = false;
  // Held by a pointer to the base, so the reset below reaches the derived destructor only if the
  // base declares its own virtual.
  std::unique_ptr<Program_Thread_Base> thread = std::make_unique<Test_Thread>(destroyed);
  // Shares the flag but lives until the test ends, so it cannot be what sets the flag before the
  // last check.
  Test_Thread other(destroyed);
  EXPECT_TRUE(*thread == *thread);
  EXPECT_TRUE(*thread != other);
  // Goes through the overridden != on the same object, which has to deny what == confirms.
  EXPECT_FALSE(*thread != *thread);
  // Runs the destructor of Test_Thread through the base pointer; the flag has been false up to
  // here.
  thread.reset();
  EXPECT_TRUE(destroyed);
}

} // namespace
