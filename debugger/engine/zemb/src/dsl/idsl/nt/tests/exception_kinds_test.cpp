// The Win32 exception kinds, the registry over them, the listeners of the
// services and the end of a process.
#include "debuggee_test_support.hpp"

#include "cul/cul_exception.hpp"
#include "idsl/address_space.hpp"
#include "idsl/exception_info.hpp"
#include "idsl/exception_kind.hpp"
#include "idsl/exception_registry.hpp"
#include "idsl/module_load_watch_list.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/watchpoint_manager.hpp"
#include "nt/nt_process.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The Win32 exception table: code, message number of its name, stop (1, 0,
// or -1 as the flag says).
struct Row {
  // The last row has code 0 and stands for the kinds used for unknown codes.
  uint32_t code;
  uint32_t message;
  // An int because it has three values; the test turns it into an action together with the flag.
  int stop;
};

// The order is part of what is tested: row n describes kinds 2n (first chance) and 2n + 1 (last
// chance). Row 11, 0xC0000094, gives kinds 22 and 23. Inserting a row moves all later indices,
// including those written out in the tests below.
constexpr std::array<Row, 27> table{{
    {0xC0000005, 9, 1},  {0x80000002, 11, 1}, {0x80000003, 18, -1}, {0xC000008C, 10, 1},
    {0xC000008D, 5, 1},  {0xC000008E, 1, 1},  {0xC000008F, 6, 1},   {0xC0000090, 4, 1},
    {0xC0000091, 2, 1},  {0xC0000092, 7, 1},  {0xC0000093, 3, 1},   {0xC0000094, 14, 1},
    {0xC0000095, 15, 1}, {0xC0000096, 12, 1}, {0xC0000006, 20, 1},  {0xC000001D, 8, 1},
    {0xC0000025, 22, 1}, {0xC00000FD, 17, 1}, {0xC0000026, 231, 1}, {0x80000001, 16, 0},
    {0xC000013A, 24, 1}, {0x40010005, 23, 1}, {0x40010008, 21, 1},  {0x00020000, 27, 1},
    {0xE06D7363, 28, 1}, {0x00030000, 29, 1}, {0x00000000, 36, 1},
}};

// Copies the list into a vector, so that a single comparison covers length, order and values and a
// failure prints them.
std::vector<uint8_t> bytes(const CUL_Byte_List &list) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < list.count(); ++i)
    out.push_back(list.at(i));
  return out;
}

// The smallest exception the registry can look up. The chance is 0 for first and 1 for last, the
// other way round from dwFirstChance of Win32, which is nonzero for the first.
class Info : public Exception_Info {
public:
  Info(uint32_t code, uint32_t chance) : code_(code), chance_(chance) {}
  uint32_t exception_code() const override { return code_; }
  uint32_t exception_chance() const override { return chance_; }

private:
  uint32_t code_;
  uint32_t chance_;
};

// Makes a process directly in the operating system layer, with zeroed creation details and no
// script installed for it. That is enough for tests that never run a debuggee.
NT_Process *make_process(NT_Debuggee_OS &os, uint32_t pid) {
  CREATE_PROCESS_DEBUG_INFO details{};
  return os.create_process(pid, 0, 1, details, IString(), nullptr);
}

// Passes only if the call throws a CUL_Exception with the given code. A null file means that the
// place of the throw is not checked, and the line is then ignored too. An exception of another
// type is not caught here and fails the test in the framework.
template <class F> void expect_thrown(F call, const char *file, uint32_t line, uint16_t code) {
  try {
    call();
    ADD_FAILURE() << "nothing thrown, expected " << file;
  } catch (const CUL_Exception &e) {
    EXPECT_EQ(e.code(), code);
    if (file != nullptr) {
      EXPECT_EQ(e.file(), file);
      EXPECT_EQ(e.line(), line);
    }
  }
}

// The parameter is the flag given to Scripted_Services, which decides at which chance the stopping
// kinds stop.
class Exception_Kinds : public ::testing::TestWithParam<bool> {};

TEST_P(Exception_Kinds, FiftyFourKindsInTableOrder) {
  bool flag = GetParam();
  Scripted_Services s(flag);
  const CUL_Pointer_List<Exception_Kind> &kinds = s.os().exception_kinds();
  ASSERT_EQ(kinds.count(), 54u);
  // A last-chance kind has the name of its first-chance partner, a space and this text.
  std::string suffix = s.message(37);
  ASSERT_FALSE(suffix.empty());
  // The order counts as well, since bytes() keeps it.
  const std::vector<uint8_t> all{2, 5, 3, 1, 0};
  for (size_t row = 0; row < table.size(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const Row &r = table[row];
    std::string name = s.message(r.message);
    ASSERT_FALSE(name.empty()) << r.message;
    Exception_Kind *first = kinds.at(2 * row);
    Exception_Kind *last = kinds.at(2 * row + 1);
    EXPECT_EQ(first->name().str(), name);
    EXPECT_EQ(last->name().str(), name + " " + suffix);
    EXPECT_EQ(first->code(), r.code);
    EXPECT_EQ(last->code(), r.code);
    EXPECT_EQ(first->chance(), 0u);
    EXPECT_EQ(last->chance(), 1u);
    // A row that stops gives 5 and one that does not gives 2. The breakpoint row, marked -1, gives
    // 5 with the flag and 2 without it.
    uint8_t action = r.stop == 1 ? 5 : r.stop == 0 ? 2 : flag ? 5 : 2;
    EXPECT_EQ(bytes(first->allowed_actions()), all);
    // The flag moves the row's action from one chance to the other. With it, the first chance
    // defaults to 2 and the last takes the action; without it, the first takes the action and the
    // last has 2 as default and as its sole allowed action.
    if (flag) {
      EXPECT_EQ(first->default_action(), 2);
      EXPECT_EQ(last->default_action(), action);
      EXPECT_EQ(bytes(last->allowed_actions()), all);
    } else {
      EXPECT_EQ(first->default_action(), action);
      EXPECT_EQ(last->default_action(), 2);
      EXPECT_EQ(bytes(last->allowed_actions()), std::vector<uint8_t>{2});
    }
  }
  // 52 and 53 are the pair of row 26, the last in the table.
  EXPECT_EQ(s.os().unknown_first_chance_kind(), kinds.at(52));
  EXPECT_EQ(s.os().unknown_last_chance_kind(), kinds.at(53));
  EXPECT_EQ(s.os().exception_registry()->kind_count(), 54u);
}

INSTANTIATE_TEST_SUITE_P(Flag, Exception_Kinds, ::testing::Bool());

TEST(Exception_Kind_Rows, BreakpointGuardPageAndStoppingRowsByFlag) {
  struct Case {
    bool flag;
    size_t row;
    uint8_t first;
    uint8_t last;
    size_t last_allowed;
  };
  // The expected values are written out, so they do not depend on the formula in the test above.
  // For example {true, 2, 2, 5, 5} says that with the flag kind 4 defaults to 2, kind 5 defaults
  // to 5, and kind 5 allows five actions.
  for (Case c : {Case{true, 2, 2, 5, 5}, Case{false, 2, 2, 2, 1}, Case{true, 19, 2, 2, 5},
                 Case{false, 19, 2, 2, 1}, Case{false, 0, 5, 2, 1}, Case{false, 11, 5, 2, 1},
                 Case{true, 0, 2, 5, 5}}) {
    SCOPED_TRACE(std::to_string(c.flag) + " row " + std::to_string(c.row));
    Scripted_Services s(c.flag);
    const CUL_Pointer_List<Exception_Kind> &kinds = s.os().exception_kinds();
    EXPECT_EQ(kinds.at(2 * c.row)->default_action(), c.first);
    EXPECT_EQ(kinds.at(2 * c.row + 1)->default_action(), c.last);
    EXPECT_EQ(kinds.at(2 * c.row + 1)->allowed_actions().count(), c.last_allowed);
  }
}

TEST(Exception_Registry_Test, FindKindTellsTheChancesApart) {
  Scripted_Services s;
  Exception_Registry *registry = s.os().exception_registry();
  const CUL_Pointer_List<Exception_Kind> &kinds = s.os().exception_kinds();
  // Row 11 gives 22 for the first chance and 23 for the last; the breakpoint, row 2, gives 5 for
  // its last chance.
  EXPECT_EQ(registry->find_kind(Info(0xC0000094, 0)), kinds.at(22));
  EXPECT_EQ(registry->find_kind(Info(0xC0000094, 1)), kinds.at(23));
  EXPECT_EQ(registry->find_kind(Info(0x80000003, 1)), kinds.at(5));
  EXPECT_EQ(registry->index_of(kinds.at(23)), 23u);
  // 3 is among the five actions of a last-chance kind when the flag is set; 4 is in no list.
  EXPECT_EQ(registry->is_allowed(kinds.at(23), 3), 1u);
  EXPECT_EQ(registry->is_allowed(kinds.at(23), 4), 0u);
  // Looking up known codes must not add kinds.
  EXPECT_EQ(kinds.count(), 54u);
}

TEST(Exception_Registry_Test, UnknownCodeAddsTwoKindsAfterEveryOther) {
  Scripted_Services s;
  // Both processes exist before the new code turns up, so they show whether kinds added later
  // reach processes already there.
  NT_Process *first = make_process(s.os(), 4101);
  NT_Process *second = make_process(s.os(), 4102);
  Exception_Registry *registry = s.os().exception_registry();
  Exception_Kind *unknown_first = s.os().unknown_first_chance_kind();
  Exception_Kind *unknown_last = s.os().unknown_last_chance_kind();
  // The actions these processes hold for the unknown kinds, 2 and 5, are the ones they must later
  // give for the added pair.
  ASSERT_EQ(first->exception_action(unknown_first), 2);
  ASSERT_EQ(first->exception_action(unknown_last), 5);

  // Only the last chance is asked for, yet both kinds are added, first chance before last, so the
  // pairing by even and odd index still holds: 54 and 55.
  Exception_Kind *found = registry->find_kind(Info(0xC0000135, 1));
  const CUL_Pointer_List<Exception_Kind> &kinds = s.os().exception_kinds();
  ASSERT_EQ(kinds.count(), 56u);
  EXPECT_EQ(registry->kind_count(), 56u);
  Exception_Kind *added_first = kinds.at(54);
  Exception_Kind *added_last = kinds.at(55);
  EXPECT_EQ(found, added_last);
  // The code follows the message text as eight uppercase hex digits without a prefix.
  std::string name = s.message(233) + " C0000135";
  EXPECT_EQ(added_first->name().str(), name);
  EXPECT_EQ(added_last->name().str(), name + " " + s.message(37));
  EXPECT_EQ(added_first->code(), 0xC0000135u);
  EXPECT_EQ(added_last->chance(), 1u);
  EXPECT_EQ(added_first->default_action(), 2);
  EXPECT_EQ(added_last->default_action(), 5);
  // The same five actions as in the table kinds, but in a different order.
  EXPECT_EQ(bytes(added_first->allowed_actions()), (std::vector<uint8_t>{5, 3, 2, 1, 0}));
  EXPECT_EQ(registry->index_of(found), 55u);
  EXPECT_EQ(registry->kind_at(54), added_first);
  for (NT_Process *process : {first, second}) {
    EXPECT_EQ(process->exception_action(added_first), 2);
    EXPECT_EQ(process->exception_action(added_last), 5);
  }
  // Holds just the pair added at run time, not the 54 kinds of the table.
  ASSERT_EQ(s.os().added_kinds().count(), 2u);
  EXPECT_EQ(s.os().added_kinds().at(0), added_first);
  // Asked again, the code is known.
  EXPECT_EQ(registry->find_kind(Info(0xC0000135, 0)), added_first);
  EXPECT_EQ(kinds.count(), 56u);
}

TEST(Exception_Registry_Test, FailuresThrowTheirCodes) {
  Scripted_Services s;
  Exception_Registry *registry = s.os().exception_registry();
  CUL_Byte_List actions;
  actions.append(2);
  // Has the code and chance of a table kind but is another object. index_of goes by identity, so
  // it must throw and not answer 0.
  Exception_Kind stranger(IString("stranger"), 0xC0000005, 0, 2, actions);
  expect_thrown([&] { registry->index_of(&stranger); }, "zemb/src/dsl/idsl/idcsgmgr", 102, 999);
  // One past the last valid index. Only the code is checked here, not the place of the throw.
  expect_thrown([&] { registry->kind_at(registry->kind_count()); }, nullptr, 0, 6);
  EXPECT_EQ(registry->kind_count(), 54u);
}

TEST(Exception_Registry_Test, RegistryMissingBeforeTheOperatingSystemLayerMakesIt) {
  class Bare_OS : public Debuggee_OS {
  public:
    // A layer that never makes a registry. The overrides below do nothing; they are there so that
    // the class can be instantiated.
    Bare_OS() : Debuggee_OS(nullptr, nullptr, nullptr) {}
    CUL_Pointer_List<Process_Description> &
    process_list(CUL_Pointer_List<Process_Description> &out) override {
      return out;
    }
    uint16_t attach(const Process_Description &, uint8_t) override { return 0; }
    uint16_t attach_by_id(const Process_Description &, const IString &, uint8_t) override {
      return 0;
    }
    uint16_t kill(Process *) override { return 1; }
    void start(uint32_t, const IString &, const IString &, uint32_t, uint8_t) override {}
    void terminate(Process *) override {}
  };
  Bare_OS os;
  // Asking for the missing registry throws and does not answer null, whereas adding a kind below
  // answers null without throwing.
  expect_thrown([&] { os.exception_registry(); }, "zemb/src/dsl/idsl/idcos", 260, 999);
  EXPECT_EQ(os.add_exception_kind(0xC0000135, 0), nullptr);
  EXPECT_EQ(os.query_one(), 1);
  EXPECT_EQ(os.check_text(IString("anything")), 1);
  EXPECT_TRUE(os == os);
  EXPECT_FALSE(os != os);
}

// Equality is identity: the same name, code, chance and actions do not make two kinds equal.
TEST(Exception_Kind_Identity, KindsBuiltAlikeAreUnequal) {
  CUL_Byte_List actions;
  actions.append(2);
  actions.append(5);
  Exception_Kind a(IString("Access violation"), 0xC0000005, 0, 2, actions);
  Exception_Kind b(IString("Access violation"), 0xC0000005, 0, 2, actions);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a == a);
  EXPECT_FALSE(a != a);
  // The list is the kind's own copy.
  actions.append(3);
  EXPECT_EQ(a.allowed_actions().count(), 2u);
}

// A listener that may remove one listener when it is told.
class Removing_Listener : public Recording_Listener {
public:
  // The removal happens while the operating system layer is still walking its listeners, which is
  // the situation under test. os must be set whenever remove is.
  void os_process_added(Process *process, uint8_t started, uint32_t word) override {
    ++told;
    Recording_Listener::os_process_added(process, started, word);
    if (remove != nullptr)
      os->remove_listener(remove);
  }
  int told = 0;
  Debuggee_OS *os = nullptr;
  Debuggee_OS_Listener *remove = nullptr;
};

// Removing an entry moves the later ones down by one. If listener 1 of four removes itself, old
// listener 2 takes position 1, and a walk that simply went on to position 2 would skip it.
TEST(Debuggee_OS_Listeners, RemovalDuringANotificationSkipsNobody) {
  struct Case {
    int remover;
    int removed;
    // Calls each listener has had after the first notification. Only a listener removed before its
    // turn gets 0: when 1 removes 2, the counts are 1, 1, 0, 1.
    std::array<int, 4> told;
  };
  // Itself, an earlier one, a later one.
  for (Case c : {Case{1, 1, {1, 1, 1, 1}}, Case{2, 0, {1, 1, 1, 1}}, Case{0, 0, {1, 1, 1, 1}},
                 Case{3, 3, {1, 1, 1, 1}}, Case{1, 2, {1, 1, 0, 1}}}) {
    SCOPED_TRACE(std::to_string(c.remover) + " removes " + std::to_string(c.removed));
    Scripted_Services s;
    // Takes out the listener of the services, so that the four below are the only ones and stand
    // at positions 0 to 3.
    s.os().remove_listener(&s.listener());
    std::array<Removing_Listener, 4> listeners;
    for (Removing_Listener &l : listeners) {
      l.os = &s.os();
      s.os().add_listener(&l);
    }
    listeners[c.remover].remove = &listeners[c.removed];
    // No process is needed, as only the walk over the listeners matters.
    s.os().process_added(nullptr, 1, 0);
    for (size_t i = 0; i < listeners.size(); ++i)
      EXPECT_EQ(listeners[i].told, c.told[i]) << "listener " << i;
    // The next notification starts again at the first listener.
    for (Removing_Listener &l : listeners)
      l.remove = nullptr;
    // The removed listener keeps its old count and the others gain one, so 1, 1, 0, 1 becomes 2,
    // 2, 0, 2.
    s.os().process_added(nullptr, 0, 0);
    for (size_t i = 0; i < listeners.size(); ++i)
      EXPECT_EQ(listeners[i].told, c.told[i] + (i == size_t(c.removed) ? 0 : 1)) << i;
  }
}

// Unlike the two recorders after it, this one goes on to the base class, so the real removal still
// runs after the entry is made.
class Recording_Patches : public Patch_Manager {
public:
  Recording_Patches(Address_Space *space, std::vector<std::string> &journal)
      : Patch_Manager(space, CUL_Buffer(1, 0xCC)), journal_(journal) {}
  void remove_all_from_memory(Address_Space *space) override {
    journal_.push_back("patches");
    Patch_Manager::remove_all_from_memory(space);
  }

private:
  std::vector<std::string> &journal_;
};

// Only notes the call. The base class is given a null pointer, and its own delete_all is not
// reached through this override.
class Recording_Watches : public Module_Load_Watch_List {
public:
  explicit Recording_Watches(std::vector<std::string> &journal)
      : Module_Load_Watch_List(nullptr), journal_(journal) {}
  void delete_all() override { journal_.push_back("load watches"); }

private:
  std::vector<std::string> &journal_;
};

// Notes that the watchpoints were cleared and leaves out the clearing itself.
class Recording_Watchpoints : public Watchpoint_Manager {
public:
  Recording_Watchpoints(Address_Space *space, std::vector<std::string> &journal)
      : Watchpoint_Manager(space), journal_(journal) {}
  void clear() override { journal_.push_back("watchpoints"); }

private:
  std::vector<std::string> &journal_;
};

TEST(Debuggee_OS_Process_End, PartsAreClearedBeforeAnyListenerHears) {
  Scripted_Services s;
  Recording_Listener second;
  s.os().add_listener(&second);
  std::vector<std::string> journal;
  // Both listeners write the text of their latest call into the same journal as the parts, so the
  // order between parts and listeners can be seen.
  s.listener().on_call = [&](Recording_Listener &l) { journal.push_back(l.calls.back().text); };
  second.on_call = [&](Recording_Listener &l) { journal.push_back(l.calls.back().text); };
  NT_Process *process = make_process(s.os(), 4201);
  // Making the process has already been reported to both listeners; those entries do not belong to
  // the check.
  journal.clear();
  Address_Space *space = process->address_space();
  std::unique_ptr<Patch_Manager> patches = std::make_unique<Recording_Patches>(space, journal);
  std::unique_ptr<Module_Load_Watch_List> watches = std::make_unique<Recording_Watches>(journal);
  std::unique_ptr<Watchpoint_Manager> watchpoints =
      std::make_unique<Recording_Watchpoints>(space, journal);
  // Swaps: afterwards the locals own the parts the address space had before, as the next check
  // shows, and the recorders belong to the address space.
  space->exchange_parts_for_testing(patches, watches, watchpoints);
  ASSERT_NE(patches, nullptr);

  s.os().remove_process(process, 1);
  // The parts come first, so a listener told of the end finds them already cleared. "removed 1"
  // appears twice, once for each listener, with the 1 passed to remove_process.
  EXPECT_EQ(journal, (std::vector<std::string>{"patches", "load watches", "watchpoints",
                                               "removed 1", "removed 1"}));
  EXPECT_EQ(s.os().find_process(4201), nullptr);
  EXPECT_EQ(s.os().processes().count(), 0u);
}

} // namespace
