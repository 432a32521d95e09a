// The registers view and its rows over the i386 description and a register
// context the test scripts.
#include "model/registers/epdc_registers.hpp"

#include "change_item_fakes.hpp"
#include "eval/evaluator_manager.hpp"
#include "eval/type_rep_entry.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/register_context.hpp"
#include "model/changes/register_change_list.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/registers/intel_register_description.hpp"
#include "model/registers/intel_registers.hpp"
#include "model/registers/register_item.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Values by register number; writes are recorded, not applied.
class Scripted_Context : public Register_Context {
public:
  // A register listed in `failing` answers 1 and leaves both outputs untouched. Any other register
  // that was given no value reads as a 32-bit zero, whatever its real width, with tag 0.
  uint16_t read_register(const HSL_Register &reg, Unsigned_Bits &value,
                         uint8_t &tag_class) override {
    if (failing.count(reg.number()) != 0)
      return 1;
    auto found = values.find(reg.number());
    value = found != values.end() ? found->second : Unsigned_Bits(0u);
    tag_class = tags.count(reg.number()) != 0 ? tags[reg.number()] : 0;
    return 0;
  }
  uint16_t write_register(const HSL_Register &reg, const Unsigned_Bits &value) override {
    // Recorded before the answer is given, so a write that is refused through write_answer still
    // appears in the list.
    writes.push_back({reg.number(), value});
    return write_answer;
  }
  std::map<uint32_t, Unsigned_Bits> values;
  std::map<uint32_t, uint8_t> tags;
  // Presence of the number is what counts; the mapped bool is not looked at.
  std::map<uint32_t, bool> failing;
  std::vector<std::pair<uint32_t, Unsigned_Bits>> writes;
  uint16_t write_answer = 0;
};

// A thread with the fixed identifier 7, which the removal notes must carry. It owns the registers
// view under test.
class Registers_Owner : public EPDC_Thread {
public:
  Registers_Owner(Program_Thread *controller, EPDC_Model *model)
      : EPDC_Thread(controller, 7, model), registers_(model, this) {}
  // Only counted. It does not refresh the view, so a test that wants the rows updated calls
  // refresh() on the view itself.
  void refresh() override { ++refreshes; }
  EPDC_Registers *registers() override { return &registers_; }
  EPDC_Stack *stack() override { return nullptr; }
  int refreshes = 0;

private:
  EPDC_Registers registers_;
};

// A thread whose machine is given to the base at construction.
class Machine_Thread : public Item_Thread {
public:
  explicit Machine_Thread(HSL_Machine *machine) : Item_Thread("1", machine) {}
  Register_Context *register_context() override { return &context; }
  // Keeps no record, unlike the context's write_register. A change of the instruction pointer made
  // this way would not show among the recorded writes.
  uint16_t set_pc_register(const Unsigned_Bits &) override { return 1; }
  Scripted_Context context;
};

class Registers_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    auto list = std::make_unique<Register_Change_List>(session.get());
    // The dispatcher takes ownership of the list on the next line; this pointer stays borrowed for
    // the checks.
    changes = list.get();
    session->dispatcher()->set_change_list(std::move(list));
    use_machine(intel_i386_description(session->os_services()));
  }
  void TearDown() override {
    // The owner holds a view that was built on the model, so it has to go before the base tears
    // the model down.
    owner.reset();
    Model_Fixture::TearDown();
  }
  void use_machine(const HSL_Machine_Description *description) {
    // The program thread leaves its debuggee thread, which leaves its machine.
    owner.reset();
    controller.reset();
    thread.reset();
    // Built from the inside out, since each object is handed a pointer to the one before: the
    // machine, its thread, the program thread and the owner of the view.
    machine = std::make_unique<HSL_Machine>(description);
    thread = std::make_unique<Machine_Thread>(machine.get());
    controller = std::make_unique<Item_Program_Thread>(thread.get());
    owner = std::make_unique<Registers_Owner>(controller.get(), model);
  }
  EPDC_Registers &registers() { return *owner->registers(); }
  Scripted_Context &context() { return thread->context; }
  // Answers the first row with this name, or null if there is none. When a group is open twice
  // that is the older copy. The pointer is borrowed from the view, so it must not be used once the
  // row's group is closed.
  Register_Item *row(const char *name) {
    IString text;
    for (const auto &r : registers().rows())
      if (std::string(r->hsl_register()->name()) == name)
        return r.get();
    return nullptr;
  }
  // The name must exist in the current machine; the result is used without a check.
  uint32_t number_of(const char *name) { return machine->find_register(name)->number(); }
  std::string message(uint32_t number) {
    IString text;
    return session->os_services()->message_text(text, number).str();
  }

  Register_Change_List *changes = nullptr;
  // These four are declared in the order in which they depend on each other, so that they are
  // destroyed in reverse: the owner first and the machine last.
  std::unique_ptr<HSL_Machine> machine;
  std::unique_ptr<Machine_Thread> thread;
  std::unique_ptr<Item_Program_Thread> controller;
  std::unique_ptr<Registers_Owner> owner;
};

std::vector<std::string> names_of(const EPDC_Registers &registers) {
  std::vector<std::string> out;
  for (const auto &r : registers.rows())
    out.emplace_back(r->hsl_register()->name());
  return out;
}

} // namespace

// Group 1 gives eight rows, numbered without gaps from the program's next row number, which moves
// on by eight. Parts of a register, such as AX, get no row here.
TEST_F(Registers_Test, OpeningAGroupMakesRowsWithoutSubRegisters) {
  uint32_t first = model->program()->next_register_row();
  registers().open_groups(1, 1);
  EXPECT_EQ(names_of(registers()),
            (std::vector<std::string>{"EAX", "EBX", "ECX", "EDX", "EBP", "ESP", "ESI", "EDI"}));
  for (size_t i = 0; i < registers().rows().size(); ++i) {
    const Register_Item &r = *registers().rows()[i];
    EXPECT_EQ(r.row_number(), first + i);
    EXPECT_EQ(r.group_number(), 1u);
    EXPECT_EQ(r.state_word(), Register_Item::row_new);
  }
  EXPECT_EQ(model->program()->next_register_row(), first + 8);
  // Each new row is noted as a change, while the thread counts the whole view as open once, not
  // once per row.
  EXPECT_EQ(changes->live_rows().size(), 8u);
  EXPECT_EQ(owner->open_views(), 1u);
}

// Fields get rows of their own directly after their register and continue its numbering. EFLAGS is
// at index 1, so its first field is at index 2 with the next row number.
TEST_F(Registers_Test, ARegisterWithFieldsIsFollowedByItsFields) {
  registers().open_groups(2, 1);
  std::vector<std::string> names = names_of(registers());
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "EIP");
  EXPECT_EQ(names[1], "EFLAGS");
  const HSL_Register *flags = machine->find_register("EFLAGS");
  // Also shows that the group holds nothing but EIP, EFLAGS and the fields.
  ASSERT_EQ(names.size(), 2 + flags->children().size());
  for (size_t k = 0; k < flags->children().size(); ++k) {
    EXPECT_EQ(names[2 + k], std::string(flags->children()[k]->name()));
    EXPECT_EQ(registers().rows()[2 + k]->row_number(), registers().rows()[1]->row_number() + 1 + k);
  }
  EXPECT_NE(row("IOPL"), nullptr);
}

// Group number 0 stands for every group. Opening again does not reuse the rows that are there: a
// second full set is appended with fresh row numbers.
TEST_F(Registers_Test, OpeningEveryGroupTwiceGivesNewIdentifiers) {
  registers().open_groups(0, 1);
  size_t count = registers().rows().size();
  std::vector<uint32_t> groups;
  // Counts runs of equal group numbers, not distinct ones. The result equals the number of groups
  // only if the rows of each group lie together.
  for (const auto &r : registers().rows())
    if (groups.empty() || groups.back() != r->group_number())
      groups.push_back(r->group_number());
  EXPECT_EQ(groups.size(), machine->register_groups()->size());
  EXPECT_EQ(row("AX"), nullptr);
  EXPECT_EQ(row("AL"), nullptr);
  EXPECT_NE(row("ST7"), nullptr);
  uint32_t next = model->program()->next_register_row();
  registers().open_groups(0, 1);
  ASSERT_EQ(registers().rows().size(), 2 * count);
  EXPECT_EQ(registers().rows()[count]->row_number(), next);
  EXPECT_EQ(model->program()->next_register_row(), next + count);
  // Two openings still make one open view, so a single full close is enough to release it.
  EXPECT_EQ(owner->open_views(), 1u);
}

// Group 1 has eight rows; the segment rows are counted from what group 3 adds. The test follows
// the notes as rows are added, changed and removed.
TEST_F(Registers_Test, ClosingNotesRemovalsAndTheLastCloseReleasesTheView) {
  registers().open_groups(1, 1);
  registers().open_groups(3, 1);
  size_t segment_rows = registers().rows().size() - 8;
  registers().refresh();
  context().values[number_of("EAX")] = Unsigned_Bits(5u);
  registers().refresh();
  // The first refresh found no change and added nothing. EAX is noted twice by now, once as a new
  // row and once for its value, which is the extra 1.
  ASSERT_EQ(changes->live_rows().size(), 8 + segment_rows + 1);
  registers().close_groups(1);
  EXPECT_EQ(registers().rows().size(), segment_rows);
  EXPECT_EQ(changes->removed_rows().size(), 8u);
  // The live notes of the removed rows went with them.
  EXPECT_EQ(changes->live_rows().size(), segment_rows);
  EXPECT_EQ(changes->item_count(), segment_rows + 8);
  EXPECT_EQ(changes->removed_rows().front().group_number, 1u);
  EXPECT_EQ(changes->removed_rows().front().thread_identifier, 7u);
  EXPECT_EQ(owner->open_views(), 1u);
  // Group 1 has no rows left, so closing it again changes nothing. The view is released only when
  // the last row goes, here by closing every group with 0.
  registers().close_groups(1);
  EXPECT_EQ(owner->open_views(), 1u);
  registers().close_groups(0);
  EXPECT_TRUE(registers().rows().empty());
  EXPECT_EQ(owner->open_views(), 0u);
}

// In contrast to close_groups, no removals are noted, and the notes made by the opening are
// withdrawn as well. The view is released in the same way.
TEST_F(Registers_Test, RemoveAllDropsRowsWithoutNotes) {
  registers().open_groups(1, 1);
  registers().remove_all();
  EXPECT_TRUE(registers().rows().empty());
  EXPECT_TRUE(changes->live_rows().empty());
  EXPECT_TRUE(changes->removed_rows().empty());
  EXPECT_EQ(owner->open_views(), 0u);
}

TEST_F(Registers_Test, NotCollectingNotesNothingAndStartSendsEveryRowAgain) {
  registers().open_groups(1, 1);
  // Drops the notes made by the opening, so that a count of 0 after the refresh shows that the
  // changed EAX was not noted.
  changes->clear();
  registers().set_collecting(false);
  context().values[number_of("EAX")] = Unsigned_Bits(5u);
  registers().refresh();
  EXPECT_EQ(changes->item_count(), 0u);
  // Whatever was missed while collecting was off is made up for by marking all eight rows as new,
  // not just EAX.
  registers().start_collecting();
  EXPECT_EQ(changes->live_rows().size(), 8u);
  for (const auto &r : registers().rows())
    EXPECT_EQ(r->state_word(), Register_Item::row_new);
}

// The row's answer picks the message: 1, a text it cannot take, gives message 81, and 2, a
// read-only row, gives message 176. The thread is refreshed only after a value has been accepted.
TEST_F(Registers_Test, SetRowValueAnswersWithTheMessagesOfTheRow) {
  registers().open_groups(0, 1);
  IString text;
  EXPECT_EQ(registers().set_row_value(row("EAX"), "-1", 0, text), EPDC_RC_NOT_ACCEPTED);
  EXPECT_EQ(text.str(), message(81));
  EXPECT_EQ(registers().set_row_value(row("CS"), "1", 0, text), EPDC_RC_NOT_ACCEPTED);
  EXPECT_EQ(text.str(), message(176));
  EXPECT_EQ(owner->refreshes, 0);
  EXPECT_EQ(registers().set_row_value(row("EAX"), "1", 0, text), 0u);
  EXPECT_EQ(owner->refreshes, 1);
  // If both messages had the same text, the checks above could not tell one refusal from the
  // other.
  EXPECT_NE(message(81), message(176));
}

// Entries are read as hexadecimal, with or without 0x. Leading zeros do not count toward the limit
// of eight digits: sixteen digits starting with eight zeros pass, while nine significant ones are
// refused. A sign or a leading blank is refused, but a trailing blank is accepted.
TEST_F(Registers_Test, IntegerEntry) {
  registers().open_groups(0, 1);
  struct Case {
    const char *text;
    uint32_t answer;
    uint32_t written;
  };
  const Case cases[] = {
      {"1234", 0, 0x1234},
      {"000000001234ABCD", 0, 0x1234ABCD},
      {"0x1234abcd", 0, 0x1234ABCD},
      {"11234ABCD", 1, 0},
      {"+1", 1, 0},
      {"-1", 1, 0},
      {" 1", 1, 0},
      {"1 ", 0, 1},
      {"", 1, 0},
      {"0x", 1, 0},
      {"12G", 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    context().writes.clear();
    Register_Item *eax = row("EAX");
    EXPECT_EQ(eax->set_value(c.text), c.answer);
    if (c.answer != 0) {
      // A refused text must not reach the debuggee at all, so the recorded writes stay empty.
      EXPECT_TRUE(context().writes.empty());
      continue;
    }
    ASSERT_EQ(context().writes.size(), 1u);
    EXPECT_EQ(context().writes[0].first, number_of("EAX"));
    // The value is widened to the register's size, even for an entry of one digit.
    EXPECT_EQ(context().writes[0].second.width(), 32u);
    EXPECT_EQ(context().writes[0].second.low_word(), c.written);
    EXPECT_EQ(eax->write_pending(), 1u);
    // The register reads back unchanged, yet the row reports itself once.
    EXPECT_EQ(eax->refresh(), 1u);
    // The pending mark is used up by that one refresh, so the next refresh reports nothing.
    EXPECT_EQ(eax->write_pending(), 0u);
    EXPECT_EQ(eax->refresh(), 0u);
  }
}

TEST_F(Registers_Test, SixteenBitAndFailedWrites) {
  registers().open_groups(0, 1);
  Register_Item *ds = row("DS");
  EXPECT_EQ(ds->set_value("1B"), 0u);
  ASSERT_EQ(context().writes.size(), 1u);
  EXPECT_EQ(context().writes[0].second.width(), 16u);
  EXPECT_EQ(context().writes[0].second.to_hex_string().str(), "001B");
  // Five significant digits do not fit into 16 bits, whereas "1B" above was filled up to 001B.
  EXPECT_EQ(ds->set_value("1001B"), 1u);
  // Now the text is good but the context refuses the write. The row answers 1 as for a bad text
  // and sets no pending mark, so the next refresh does not report a change that never happened.
  context().write_answer = 1;
  EXPECT_EQ(row("EAX")->set_value("1"), 1u);
  EXPECT_EQ(row("EAX")->write_pending(), 0u);
}

// A field takes only what fits its width: PC accepts 3 but not 4, and CF accepts 1 but not 2.
// Unlike in the integer entries, a leading blank is allowed. IOPL, TF and IF answer 2 for entries
// that would otherwise fit, because they cannot be written.
TEST_F(Registers_Test, FieldEntry) {
  registers().open_groups(0, 1);
  struct Case {
    const char *field;
    const char *text;
    uint32_t answer;
    uint32_t written;
  };
  const Case cases[] = {
      {"PC", "3", 0, 3},   {"PC", "03", 0, 3},  {"PC", "4", 1, 0},  {"PC", "13", 1, 0},
      {"IOPL", "1", 2, 0}, {"TF", "1", 2, 0},   {"IF", "0", 2, 0},  {"CF", "0", 0, 0},
      {"CF", "1", 0, 1},   {"CF", " 1 ", 0, 1}, {"CF", "2", 1, 0},  {"CF", "", 1, 0},
      {"CF", "   ", 1, 0}, {"CF", "0x1", 0, 1}, {"CF", "x1", 1, 0}, {"RC", "0003", 0, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
    context().writes.clear();
    Register_Item *r = row(c.field);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->set_value(c.text), c.answer);
    if (c.answer != 0) {
      EXPECT_TRUE(context().writes.empty());
      continue;
    }
    ASSERT_EQ(context().writes.size(), 1u);
    // The write goes to the field's own register number with the bare field value. It is not
    // merged into the parent register at this level.
    EXPECT_EQ(context().writes[0].first, number_of(c.field));
    EXPECT_EQ(context().writes[0].second.low_word(), c.written);
    EXPECT_EQ(r->write_pending(), 1u);
  }
}

TEST_F(Registers_Test, AttributesAndNarrowTexts) {
  context().values[number_of("CF")] = Unsigned_Bits(1u);
  context().values[number_of("PC")] = Unsigned_Bits(3u);
  // The cast keeps the value 16 bits wide, like the register.
  context().values[number_of("CS")] = Unsigned_Bits(uint16_t(0x1B));
  context().values[number_of("EAX")] = Unsigned_Bits(0x2Au);
  registers().open_groups(0, 1);
  EXPECT_EQ(row("CS")->set_value("1"), 2u);
  // The attribute agrees with the answer 2 above. The attributes are bits that can be combined, as
  // TF shows with both of them set.
  EXPECT_EQ(row("CS")->attribute_word(), Register_Item::read_only);
  EXPECT_EQ(row("CF")->attribute_word(), Register_Item::one_bit);
  EXPECT_EQ(row("TF")->attribute_word(), Register_Item::one_bit | Register_Item::read_only);
  EXPECT_EQ(row("EAX")->attribute_word(), 0u);
  // Texts are as wide as the value: one digit for a flag or the small field PC, four for the
  // 16-bit CS, and eight for the 32-bit EAX.
  EXPECT_EQ(row("CF")->value_text().str(), "1");
  EXPECT_EQ(row("PC")->value_text().str(), "3");
  EXPECT_EQ(row("CS")->value_text().str(), "001B");
  EXPECT_EQ(row("EAX")->value_text().str(), "0000002A");
  EXPECT_EQ(row("CF")->kind(), 2u);
  EXPECT_EQ(row("EFLAGS")->kind(), 0u);
  EXPECT_EQ(row("EAX")->representation(), 1u);
}

TEST_F(Registers_Test, InstructionPointerGoesToTheRegistersList) {
  registers().open_groups(0, 1);
  Register_Item *eip = row("EIP");
  // No part holds the thread's position: refused, nothing written.
  EXPECT_EQ(eip->set_value("401000"), 1u);
  EXPECT_TRUE(context().writes.empty());
  EXPECT_EQ(eip->write_pending(), 0u);
  EXPECT_EQ(eip->set_value("-1"), 1u);
}

TEST_F(Registers_Test, FloatingRows) {
  uint8_t tag_empty = Register_Item::tag_empty;
  context().tags[number_of("ST1")] = tag_empty;
  // Bits 11 to 13 of the x87 status word hold the stack top. With a top of 5, ST0 is physical
  // register R5 and ST3 is R0, since 5 + 3 wraps around at 8.
  context().values[number_of("FPSW")] = Unsigned_Bits(uint16_t(5 << 11));
  registers().open_groups(0, 1);
  Register_Item *st0 = row("ST0");
  IString name;
  EXPECT_EQ(st0->name_text(name).str(), "ST0 (R5)");
  EXPECT_EQ(row("ST3")->name_text(name).str(), "ST3 (R0)");
  EXPECT_EQ(st0->representation(), 8u);
  EXPECT_EQ(st0->kind(), 1u);
  // Empty.
  Register_Item *st1 = row("ST1");
  EXPECT_EQ(st1->value_text().str(), message(51));
  // An empty register answers 2, like a read-only one, even though the text itself is a good
  // number.
  EXPECT_EQ(st1->set_value("1"), 2u);
  // The stack top moves: the physical name changes with the value unchanged.
  context().values[number_of("FPSW")] = Unsigned_Bits(uint16_t(6 << 11));
  // The value and the physical name are tracked apart: refresh() compares only the value and
  // answers 0, so a caller has to ask for the name as well.
  EXPECT_EQ(st0->refresh(), 0u);
  EXPECT_EQ(st0->refresh_physical_name(), 1u);
  EXPECT_EQ(st0->state_word(), Register_Item::name_changed);
  EXPECT_EQ(st0->name_text(name).str(), "ST0 (R6)");
  // The new name has been taken over, so asking again reports nothing. EAX has no physical name
  // and never reports a change here.
  EXPECT_EQ(st0->refresh_physical_name(), 0u);
  EXPECT_EQ(row("EAX")->refresh_physical_name(), 0u);
}

TEST_F(Registers_Test, ValueAndNameChangedRowIsNotedTwice) {
  context().values[number_of("FPSW")] = Unsigned_Bits(uint16_t(5 << 11));
  registers().open_groups(4, 1);
  // Removes the notes of the opening, so that those counted below come from the one refresh.
  changes->clear();
  context().values[number_of("FPSW")] = Unsigned_Bits(uint16_t(6 << 11));
  context().values[number_of("ST0")] = Unsigned_Bits(1.5L);
  registers().refresh();
  Register_Item *st0 = row("ST0");
  size_t notes = 0;
  for (Register_Item *r : changes->live_rows())
    notes += r == st0;
  EXPECT_EQ(notes, 2u);
}

TEST_F(Registers_Test, FloatingHexadecimalEntry) {
  registers().open_groups(0, 1);
  Register_Item *st0 = row("ST0");
  // Answers 1 only when the representation really changes. Setting 1 again changes nothing, and 3
  // is not one that the row takes, so both answer 0.
  EXPECT_EQ(st0->set_representation(1), 1u);
  EXPECT_EQ(st0->set_representation(1), 0u);
  EXPECT_EQ(st0->set_representation(3), 0u);
  // The lowest byte comes first in memory, so the text shows the bytes in reverse: 3F and FF lead,
  // and 01 comes last.
  uint8_t bytes[10] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFF, 0x3F};
  context().values[number_of("ST0")] = Unsigned_Bits(bytes, 80);
  EXPECT_EQ(st0->refresh(), 1u);
  EXPECT_EQ(st0->value_text().str(), "0x3FFFEFCDAB8967452301");
  struct Case {
    const char *text;
    uint32_t answer;
    const char *written;
  };
  // Eighty bits are twenty digits. The 21-character entry that starts with 0 passes because the
  // zero is dropped, while 21 significant digits are refused. Short entries are filled up with
  // zeros on the left.
  const Case cases[] = {
      {"012345678901234567890", 0, "12345678901234567890"},
      {"1", 0, "00000000000000000001"},
      {"0xABCdef", 0, "00000000000000ABCDEF"},
      {"112345678901234567890", 1, ""},
      {"-1", 1, ""},
      {"1G", 1, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    context().writes.clear();
    EXPECT_EQ(st0->set_value(c.text), c.answer);
    if (c.answer != 0) {
      EXPECT_TRUE(context().writes.empty());
      continue;
    }
    ASSERT_EQ(context().writes.size(), 1u);
    EXPECT_EQ(context().writes[0].second.width(), 80u);
    const auto *written = static_cast<const uint8_t *>(context().writes[0].second.resolved());
    std::string hex;
    char digits[4];
    // Goes from byte 9 down to byte 0, so that the most significant digits come first, as in the
    // expected text.
    for (int i = 9; i >= 0; --i) {
      std::snprintf(digits, sizeof digits, "%02X", written[i]);
      hex += digits;
    }
    EXPECT_EQ(hex, c.written);
  }
}

namespace {

// Collects all output of a shell command, reading it in pieces of up to 127 characters. If the
// pipe cannot be opened the result is empty, which the length checks in the loops of the callers
// turn into a failure.
std::string run(const std::string &command) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buffer[128];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    out += buffer;
  pclose(pipe);
  return out;
}

std::string upper(std::string text) {
  for (char &c : text)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// One 64-bit floating-point register.
const HSL_Register_Group_Descriptor double_groups[] = {{4, 0, "Float", 0}};
// F0 has register number 0, which is why the test that uses this table scripts its value under key
// 0.
const HSL_Register_Descriptor double_registers[] = {
    {7, 0xFFFF, 0, 0, "F0", nullptr, nullptr, 64, 0, 1}};

} // namespace

TEST_F(Registers_Test, ExtendedTextsMatchCoreutilsPrintf) {
  for (const char *v : {"0.1", "-2.5", "1e300", "0", "-0.0"}) {
    SCOPED_TRACE(v);
    // Set before the group is opened, and the group is closed at the end of each round, so every
    // round gets a fresh row with the new value.
    context().values[number_of("ST0")] = Unsigned_Bits(std::strtold(v, nullptr));
    registers().open_groups(4, 1);
    // The full path keeps the shell from using a printf of its own, which may format with less
    // precision. The format asks for a sign, 19 decimals and blanks on the right up to 28
    // characters.
    std::string expected = upper(run(std::string("/usr/bin/printf '%-+28.19E' '") + v + "'"));
    // Fails early if the command gave nothing or added a line end.
    ASSERT_EQ(expected.size(), 28u);
    EXPECT_EQ(row("ST0")->value_text().str(), expected);
    registers().close_groups(0);
  }
  // An unnormal (exponent set, integer bit clear) shows the NaN text.
  uint8_t unnormal[10] = {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F};
  context().values[number_of("ST0")] = Unsigned_Bits(unnormal, 80);
  registers().open_groups(4, 1);
  EXPECT_EQ(row("ST0")->value_text().str(), upper(run("/usr/bin/printf '%-+28.19E' nan")));
  // Makes sure the match above was not between two texts that both lack the NaN.
  EXPECT_NE(row("ST0")->value_text().str().find("NAN"), std::string::npos);
}

TEST_F(Registers_Test, ExtendedEntryWritesTheParsedNumber) {
  registers().open_groups(4, 1);
  Register_Item *st0 = row("ST0");
  for (const char *v : {"0.1", "-2.5", "1e300", "0", " 3.0E-5 "}) {
    SCOPED_TRACE(v);
    context().writes.clear();
    EXPECT_EQ(st0->set_value(v), 0u);
    ASSERT_EQ(context().writes.size(), 1u);
    long double expected = std::strtold(v, nullptr);
    // Only ten bytes are compared: an x87 extended number fills ten bytes, and the rest of a long
    // double is padding with no defined content.
    EXPECT_EQ(std::memcmp(context().writes[0].second.resolved(), &expected, 10), 0);
  }
  // The whole text must be a number: a prefix that parses, such as 1.5, is not enough.
  EXPECT_EQ(st0->set_value("1.5x"), 1u);
  EXPECT_EQ(st0->set_value("abc"), 1u);
}

// The same check for a 64-bit register, against a format of 16 decimals and 24 characters. It
// needs its own machine description, since the i386 one is replaced for this test.
TEST_F(Registers_Test, DoubleTextsMatchPython) {
  HSL_Machine_Description description("f64", double_groups, 1, double_registers, 1, 0, nullptr);
  use_machine(&description);
  for (const char *v : {"0.1", "-2.5", "1e300", "0"}) {
    SCOPED_TRACE(v);
    context().values[0] = Unsigned_Bits(double(std::strtold(v, nullptr)));
    registers().open_groups(0, 1);
    std::string expected =
        upper(run(std::string("python3 -c \"print('%-+24.16E' % float('") + v + "'), end='')\""));
    ASSERT_EQ(expected.size(), 24u);
    EXPECT_EQ(row("F0")->value_text().str(), expected);
    context().writes.clear();
    EXPECT_EQ(row("F0")->set_value(v), 0u);
    ASSERT_EQ(context().writes.size(), 1u);
    EXPECT_EQ(context().writes[0].second.width(), 64u);
    EXPECT_EQ(context().writes[0].second.as_double(), std::strtod(v, nullptr));
    registers().close_groups(0);
  }
  // The view is dropped while the local machine description still exists.
  owner.reset();
}

// The floating-point rows start in the default representation of the engine's
// own floating-point type (type code 2 of language 1).
TEST_F(Registers_Test, FloatingRowsTakeTheEngineTypesDefault) {
  Evaluator_Manager *manager = session->os_services()->host_services()->evaluator_manager(nullptr);
  ASSERT_NE(manager, nullptr);
  Type_Rep_Entry *entry = registers().representation(2);
  // Type code 2 has an entry with the representations 8 and 1, while type code 3 has none and
  // answers null.
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->type_code(), 2u);
  EXPECT_EQ(entry->representations(), (std::vector<uint8_t>{8, 1}));
  EXPECT_EQ(registers().representation(3), nullptr);
  // The exponent 0x3FFF with the integer bit set is exactly 1.0.
  uint8_t bytes[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  context().values[number_of("ST0")] = Unsigned_Bits(bytes, 80);
  // Rows take only 1 and 8; extended texts are padded to 28.
  struct Case {
    uint8_t engine_default;
    uint8_t row_representation;
    const char *text;
  } cases[] = {
      {8, 8, "+1.0000000000000000000E+00  "},
      {1, 1, "0x3FFF8000000000000000"},
      {5, 8, "+1.0000000000000000000E+00  "},
  };
  for (const Case &c : cases) {
    // Changed before the groups are opened, because a row takes its representation when it is
    // made. A default of 5 is kept by the manager and answered as 5, but the row cannot take it
    // and shows 8.
    manager->set_default_representation(1, 2, c.engine_default);
    EXPECT_EQ(registers().default_representation(2), c.engine_default);
    registers().open_groups(0, 1);
    Register_Item *st0 = row("ST0");
    ASSERT_NE(st0, nullptr);
    EXPECT_EQ(st0->representation(), c.row_representation) << int(c.engine_default);
    EXPECT_EQ(st0->value_text().str(), c.text) << int(c.engine_default);
    registers().close_groups(0);
  }
  // A type without an entry answers 0, not the default of some other type.
  EXPECT_EQ(registers().default_representation(3), 0u);
}
