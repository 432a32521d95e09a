// The engine's service routines over the scripted debuggee: memory, registers,
// contexts, the call stack, symbol searches and the object-model queries.
#include "eval/call_stack_cache.hpp"
#include "eval/engine_evaluator_manager.hpp"
#include "eval/evaluation_context.hpp"
#include "eval/evaluator_name_services.hpp"
#include "eval/evaluator_proxy.hpp"
#include "eval/scope_node.hpp"
#include "eval/services_routines.hpp"
#include "eval/symbol_entry.hpp"
#include "eval/tov_evaluator.hpp"
#include "eval/tov_evaluator_support.hpp"
#include "evaluator_manager_stub.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "idsl/register_context.hpp"
#include "images/image_file.hpp"
#include "program/debuggee_program.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program/stack_frame.hpp"
#include "program_debuggee_fakes.hpp"
#include "readers/debug_records.hpp"
#include "readers/language_handler.hpp"
#include "symbol_fakes.hpp"
#include "tovfix.hpp"
#include "transport/request_queue.hpp"
#include "type_fixture.hpp"

#include "hsl/hsl_machine.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace services;

// Readable bytes at chosen addresses; everything else cannot be read.
class Memory_Space : public Scripted_Space {
public:
  using Scripted_Space::Scripted_Space;
  // Collects bytes until the length is reached or an address is absent from the map, and returns
  // the number found. The key is cut to 32 bits, so a run past 0xFFFFFFFF goes on at address 0;
  // the test at the top of the address space depends on this.
  uint32_t read_raw(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) override {
    // Logged before any byte is looked up, so a read that finds nothing appears in the log too.
    reads.emplace_back(uint32_t(address.low_word()), length);
    std::vector<uint8_t> out;
    for (uint64_t a = address.low_word(); out.size() < length && bytes.count(uint32_t(a)); ++a)
      out.push_back(bytes[uint32_t(a)]);
    buffer.assign(out.data(), uint32_t(out.size()));
    return uint32_t(out.size());
  }
  // Changes only addresses that are already in the map and stops at the first absent one, so a
  // write never makes new memory readable.
  uint32_t write_raw(const CUL_Buffer &buffer, const Unsigned_Bits &address,
                     uint32_t length) override {
    uint32_t count = 0;
    for (uint64_t a = address.low_word(); count < length && bytes.count(uint32_t(a)); ++a)
      bytes[uint32_t(a)] = buffer.bytes()[count++];
    return count;
  }
  // Makes the range readable with values that count up from first, which lets a test tell each
  // byte from its neighbours. A count of 6 from 0x10 gives 0x10 to 0x15.
  void fill(uint32_t start, uint32_t count, uint8_t first) {
    for (uint32_t i = 0; i < count; ++i)
      bytes[start + i] = uint8_t(first + i);
  }
  std::map<uint32_t, uint8_t> bytes;
  // Address and length of every read, in order.
  std::vector<std::pair<uint32_t, uint32_t>> reads;
};

// Register reads answer a scripted status and value.
class Scripted_Registers : public Register_Context {
public:
  // A nonzero code returns before value and tag are touched. Otherwise the scripted status goes
  // out as the tag, so a test can combine a successful read with any status.
  uint16_t read_register(const HSL_Register &, Unsigned_Bits &value, uint8_t &tag) override {
    if (code != 0)
      return code;
    value = this->value;
    tag = status;
    return 0;
  }
  // The value is logged even when write_code makes the write fail.
  uint16_t write_register(const HSL_Register &, const Unsigned_Bits &value) override {
    written.push_back(value.low_word());
    return write_code;
  }
  uint16_t code = 0;
  uint16_t write_code = 0;
  uint8_t status = 0;
  Unsigned_Bits value;
  std::vector<uint32_t> written;
};

class Register_Thread : public Scripted_Thread {
public:
  using Scripted_Thread::Scripted_Thread;
  Register_Context *register_context() override { return &registers; }
  Scripted_Registers registers;
};

// A process whose address space is the scripted memory. Tests fill the map and read its log
// directly through the public member.
class Memory_Process : public Scripted_Process {
public:
  Memory_Process() : Scripted_Process("5") {}
  Address_Space *address_space() override { return &memory; }
  Memory_Space memory{this};
};

class Test_Context : public Evaluation_Context {
public:
  Test_Context(Scope_Node *scope, Program_Thread *thread, Program_Process *process,
               Test_Context *parent = nullptr)
      : scope_(scope), thread_(thread), process_(process), parent_(parent) {}
  Scope_Node *scope() override { return scope_; }
  uint32_t evaluate(Program_Thread *) override { return 0; }
  Evaluation_Context *parent_context() override { return parent_; }
  Program_Thread *thread_object() override { return thread_; }
  Program_Process *thread_word() override { return process_; }
  // Returns the same child for the same scope, unlike a context that makes a new one per call, so
  // tests can compare contexts by address. The child takes over the thread and the process.
  Evaluation_Context *child_context(Scope_Node *scope) override {
    // The map adds a null entry for a scope not seen before; the reference lets the lines below
    // fill that entry in place.
    auto &made = children_[scope];
    if (made == nullptr)
      made = std::make_unique<Test_Context>(scope, thread_, process_, this);
    return made.get();
  }

private:
  Scope_Node *scope_;
  Program_Thread *thread_;
  Program_Process *process_;
  Test_Context *parent_;
  std::map<Scope_Node *, std::unique_ptr<Test_Context>> children_;
};

// Stands in for the object model's evaluator: it keeps the address and type it was asked with and
// answers from its public fields. A test can thus check both what a routine passes in and how it
// translates the answer.
class Fake_Tov : public TovEvaluator {
public:
  uint16_t setActive(uint16_t) override { return 1; }
  void isObject(const Tov_Thread_Record *, uint32_t, uint16_t *bits) override {
    *bits = object_bits;
  }
  void buildTypeTree(const Tov_Thread_Record *, uint32_t, TovTypeScope *, DbgTypeId *type,
                     Tov_Status *status) override {
    *status = this->status;
    // Kept before the type is overwritten below, so it shows what the routine passed and not what
    // it gets back.
    asked_type = *type;
    // With a replacement set, the type moves to another table. Without one the index grows by 100,
    // so index 5 comes back as 105 and the change is visible to the caller.
    if (replacement.table != nullptr)
      *type = replacement;
    else
      type->index += 100;
  }
  uint16_t locateWithValues(TovTypeScope *, DbgTypeId, uint32_t *) override { return answer; }
  // The offset is written whatever the answer is, so the code the routine returns must come from
  // the answer alone.
  uint16_t locateInObject(const Tov_Thread_Record *, uint32_t address, TovTypeScope *,
                          DbgTypeId class_type, uint32_t *offset) override {
    asked_address = address;
    asked_type = class_type;
    *offset = 0x24;
    return answer;
  }
  uint16_t locate(TovTypeScope *, DbgTypeId, DbgTypeId, uint32_t *) override { return answer; }
  uint16_t className(const Tov_Thread_Record *, uint32_t address, char *buffer,
                     uint32_t size) override {
    asked_address = address;
    std::snprintf(buffer, size, "%s", "ACCOUNT");
    return answer;
  }
  uint16_t resolveMethod(Thread_Interface *, uint32_t *) override { return 0; }
  uint32_t asked_address = 0;
  DbgTypeId asked_type;
  DbgTypeId replacement;
  void releaseTypes() override {}
  uint16_t object_bits = 0;
  uint16_t answer = 1;
  Tov_Status status;
};

// A null tov plays a manager that has no object-model evaluator, a case the routines must tell
// from having no manager.
class Tov_Manager : public Stub_Evaluator_Manager {
public:
  void *tov_evaluator() override { return tov; }
  TovEvaluator *tov = nullptr;
};

// One frame per index below the count, first address 0x1000 * (i + 1).
class Counted_Frames : public Call_Stack_Source {
public:
  // The refused index counts as a read too: walking a stack of 4 frames to its end takes 5 reads.
  // The frame base is 0x80 plus the index, so an entry shows which frame it came from.
  uint16_t frame(Program_Thread &thread, Stack_Frame &frame, uint32_t index) override {
    ++reads;
    if (index >= count)
      return 6;
    frame.set(thread.process()->process()->address_space(), Unsigned_Bits(0x1000 * (index + 1)),
              Unsigned_Bits(0u), Unsigned_Bits(0u), Unsigned_Bits(0x80 + index), 0, 1);
    return 0;
  }
  std::unique_ptr<Evaluation_Context> context_for(Program_Thread &, const Stack_Frame &) override {
    return nullptr;
  }
  uint32_t count = 1;
  int reads = 0;
};

// Sets up one process with one thread, a root scope and a context that joins them, and points the
// process-wide call stack cache at the scripted frames. Tests call the service routines directly
// with this context.
class Services_Test : public ::testing::Test {
protected:
  void SetUp() override {
    thread_ = new Register_Thread(&process_, "t");
    process_.threads().append(thread_);
    // The wrapper makes its own thread object for the scripted thread, and the context below takes
    // it from wrapper_.threads()[0], so this call must come first.
    wrapper_.thread_added(thread_, 0);
    context_ = std::make_unique<Test_Context>(&module_, wrapper_.threads()[0], &wrapper_);
    Call_Stack_Cache::process_cache().set_source(&frames_);
  }
  void TearDown() override {
    // The cache is shared by the whole process and outlives the fixture. Stacks and source go
    // before the threads and frames they refer to, or a later test would meet dangling pointers.
    Call_Stack_Cache::process_cache().clear();
    Call_Stack_Cache::process_cache().set_source(nullptr);
    // Several tests set a manager that is a local variable, so the shared owner pointer must not
    // outlast the test.
    set_owner(nullptr);
  }
  // Copies the record's bytes into storage the fixture owns, so the caller may pass a local that
  // ends soon. The copy is shallow: whatever the record points to must outlive the scope's use of
  // it. The returned entry belongs to the scope.
  template <class Record> Symbol_Entry *add(Scope_Node &scope, const Record &record) {
    // Each record has its own heap block, so adding more records does not move earlier ones, whose
    // addresses the symbol entries hold.
    records_.push_back(std::make_unique<std::vector<uint8_t>>(sizeof(Record)));
    std::memcpy(records_.back()->data(), &record, sizeof(Record));
    auto entry = std::make_unique<Symbol_Entry>(records_.back()->data(), &scope);
    Symbol_Entry *raw = entry.get();
    scope.add_symbol(std::move(entry));
    return raw;
  }

  Memory_Process process_;
  // Declared after process_ because it is built with its address; members are destroyed in
  // reverse, so the wrapper also goes first.
  Program_Process wrapper_{nullptr, &process_};
  Register_Thread *thread_ = nullptr;
  // A module-like root: a bare node without parent.
  Scope_Node module_;
  std::unique_ptr<Test_Context> context_;
  Counted_Frames frames_;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> records_;
};

// Every call but the last passes usable out storage and plain arguments, so the missing context is
// what the code 2 answers.
TEST_F(Services_Test, EveryRoutineAnswersTwoWithoutAContext) {
  const void *record = nullptr;
  uint32_t word = 0;
  uint16_t half = 0;
  DbgCallStackEntry entry{};
  DbgSymbolChain *chain = nullptr;
  uint8_t buffer[8];
  DbgContext none = nullptr;
  EXPECT_EQ(find_register(none, "EAX", &record), 2);
  EXPECT_EQ(read_register(none, &word, buffer), 2);
  EXPECT_EQ(write_register(none, &word, buffer), 2);
  EXPECT_EQ(get_section_address(none, 1, &word), 2);
  EXPECT_EQ(convert_address(none, 1, 2, &word), 2);
  EXPECT_EQ(read_memory(none, 0, 4, buffer, &word), 2);
  EXPECT_EQ(write_memory(none, 0, 4, buffer, &word), 2);
  EXPECT_EQ(get_context_mode(none, &half), 2);
  EXPECT_EQ(get_context_type(none, &half), 2);
  // The out pointer is the context variable itself. The calls below still need it null, so they
  // also depend on this failing call not writing a context into it.
  EXPECT_EQ(get_module_context(none, &none), 2);
  EXPECT_EQ(get_call_stack_count(none, &half), 2);
  EXPECT_EQ(get_call_stack_entry(none, 0, &entry), 2);
  EXPECT_EQ(search_symbol(none, "x", 0, ~0u, &record), 2);
  EXPECT_EQ(search_symbol_list(none, "x", 0, ~0u, &chain), 2);
  EXPECT_EQ(get_context_symbol(none, &record), 2);
  EXPECT_EQ(symbol_within_context(&word, none), 2);
  EXPECT_EQ(tov_is_object(none, 0, &word), 2);
  EXPECT_EQ(get_module_base(none, &word), 2);
  EXPECT_EQ(search_symbol_by_address(none, 1, 2, ~0u, &record), 2);
  EXPECT_EQ(get_type_entry(none, DbgTypeId{}, &record), 2) << "an empty reference";
}

// Entries run from 0 up to and including the count. One frame gives a count of 0, yet entry 0
// exists and entry 1 is the first to be refused.
TEST_F(Services_Test, CallStackCountIsFramesLessOne) {
  frames_.count = 1;
  uint16_t count = 99;
  EXPECT_EQ(get_call_stack_count(context_.get(), &count), 0);
  EXPECT_EQ(count, 0);
  DbgCallStackEntry entry{};
  EXPECT_EQ(get_call_stack_entry(context_.get(), 0, &entry), 0);
  EXPECT_EQ(entry.first_address, 0x1000u);
  EXPECT_EQ(entry.frame_base, 0x80u);
  EXPECT_EQ(get_call_stack_entry(context_.get(), 1, &entry), 2);
}

// Pins down how much of the stack each routine reads. Asking for entry 0 costs one frame read;
// asking for the count walks on to the end, and 4 frames give 3.
TEST_F(Services_Test, StaleStackBuildsTheTopFrameOnlyThenCountsTheWhole) {
  frames_.count = 4;
  DbgCallStackEntry entry{};
  EXPECT_EQ(get_call_stack_entry(context_.get(), 0, &entry), 0);
  EXPECT_EQ(frames_.reads, 1) << "the top frame only";
  uint16_t count = 0;
  EXPECT_EQ(get_call_stack_count(context_.get(), &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(get_call_stack_entry(context_.get(), 3, &entry), 0);
  // The base 0x80 + 3 shows that the entry is the fourth frame and not a repeat of the top one.
  EXPECT_EQ(entry.frame_base, 0x83u);
  EXPECT_EQ(get_call_stack_entry(context_.get(), 4, &entry), 2);
  frames_.reads = 0;
  Call_Stack_Cache::process_cache().remove(wrapper_.threads()[0]);
  EXPECT_EQ(get_call_stack_count(context_.get(), &count), 0);
  // Four frames plus the read at index 4 that reports the end. Had the removed stack been reused,
  // there would be no reads at all.
  EXPECT_EQ(frames_.reads, 5) << "read again after the drop";
}

TEST_F(Services_Test, SegmentedAddressesAreNotAnswered) {
  // The out values start at 7 so that a write by a refusing routine would show.
  uint32_t flat = 7;
  uint16_t selector = 7;
  uint32_t offset = 7;
  EXPECT_EQ(convert_address(context_.get(), 0x1B, 0x1000, &flat), 2);
  EXPECT_EQ(get_segmented_address(context_.get(), 0x1000, &selector, &offset), 2);
  EXPECT_EQ(flat, 7u);
  EXPECT_EQ(selector, 7);
}

// Bytes exist at 0x2000 to 0x2005. A read of 8 from 0x2002 therefore yields 4 bytes and code 6: a
// short read is an error code together with a valid count, and the bytes below the count are good.
// A length of 0 gives code 6 as well.
TEST_F(Services_Test, ReadAcrossTheEndOfReadableMemoryIsShort) {
  process_.memory.fill(0x2000, 6, 0x10);
  struct Case {
    const char *name;
    uint32_t address, length;
    uint16_t code;
    uint32_t count;
  } cases[] = {
      {"inside", 0x2000, 4, 0, 4},
      {"across the end", 0x2002, 8, 6, 4},
      {"unreadable", 0x3000, 4, 6, 0},
      {"nothing asked", 0x2000, 0, 6, 0},
  };
  for (const Case &c : cases) {
    uint8_t buffer[16];
    // 0xEE occurs nowhere in the filled memory, so a byte that still holds it was not written.
    std::memset(buffer, 0xEE, sizeof buffer);
    uint32_t count = 99;
    EXPECT_EQ(read_memory(context_.get(), c.address, c.length, buffer, &count), c.code) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
    // Stays below the count because the map's index operator adds a missing address, which would
    // then be readable for the cases that follow.
    for (uint32_t i = 0; i < c.count; ++i)
      EXPECT_EQ(buffer[i], process_.memory.bytes[c.address + i]) << c.name;
    for (uint32_t i = c.count; i < sizeof buffer; ++i)
      EXPECT_EQ(buffer[i], 0xEE) << c.name << ": nothing past the count";
  }
}

// The scripted memory wraps from 0xFFFFFFFF to 0 and would deliver a fifth byte, 0x55. A count of
// 4 shows that the length is limited before the request reaches read_raw.
TEST_F(Services_Test, ReadPastTheTopOfTheAddressSpaceStopsThere) {
  process_.memory.fill(0xFFFFFFFC, 4, 1);
  process_.memory.bytes[0] = 0x55; // must not be read as the fifth byte
  uint8_t buffer[8];
  std::memset(buffer, 0xEE, sizeof buffer);
  uint32_t count = 0;
  EXPECT_EQ(read_memory(context_.get(), 0xFFFFFFFC, 8, buffer, &count), 6);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(buffer[3], 4);
  EXPECT_EQ(buffer[4], 0xEE);
}

// The two sections differ in their number, name, address and kind, 1 for .text and 2 for .data.
// The write into the first is refused as a whole with code 2.
TEST_F(Services_Test, WriteIntoCodeIsRefusedAndDataIsWritten) {
  auto *module = new Module(&process_.memory, nullptr, 0, 0x400000);
  module->add_section(new Section(&process_.memory, 1, ".text", 1, 0x20, 0x100, 0x401000, 0));
  module->add_section(new Section(&process_.memory, 2, ".data", 2, 0x20, 0x100, 0x402000, 0));
  process_.memory.add_module(module);
  process_.memory.fill(0x401000, 0x10, 0);
  process_.memory.fill(0x402000, 0x4, 0);
  const uint8_t bytes[] = {9, 9, 9, 9, 9, 9};
  uint32_t count = 77;
  EXPECT_EQ(write_memory(context_.get(), 0x401004, 4, bytes, &count), 2);
  // A refused write leaves the count alone, unlike a short one, which reports how far it got.
  EXPECT_EQ(count, 77u);
  EXPECT_EQ(process_.memory.bytes[0x401004], 4) << "nothing written into code";
  EXPECT_EQ(write_memory(context_.get(), 0x402000, 4, bytes, &count), 0);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(process_.memory.bytes[0x402003], 9);
  // Only 0x402002 and 0x402003 exist past the start address, so 2 of the 6 bytes are written and
  // the code is 6, as for a short read.
  EXPECT_EQ(write_memory(context_.get(), 0x402002, 6, bytes, &count), 6);
  EXPECT_EQ(count, 2u);
}

// Maps the status of a register read to a result code: 0 succeeds, 1 to 3 give 11, 4 gives 10, 5
// gives 12 and 6 gives 2. On all but the first the caller's buffer must stay as it was.
TEST_F(Services_Test, FloatingPointRegisterStatusesCopyNothing) {
  HSL_Register_Descriptor descriptor{};
  descriptor.name = "ST0";
  descriptor.bit_size = 80;
  descriptor.kind = 1;
  HSL_Register reg(descriptor, nullptr, nullptr);
  Scripted_Registers &registers = thread_->registers;
  registers.value = Unsigned_Bits(1.5L);
  struct Case {
    uint8_t status;
    uint16_t code;
  } cases[] = {{0, 0}, {1, 11}, {2, 11}, {3, 11}, {4, 10}, {5, 12}, {6, 2}};
  for (const Case &c : cases) {
    registers.status = c.status;
    uint8_t buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(read_register(context_.get(), &reg, buffer), c.code) << int(c.status);
    if (c.code == 0) {
      // 80 bits are 10 bytes, so indexes 0 to 9 are compared and index 10 must still hold the
      // filler.
      EXPECT_EQ(std::memcmp(buffer, registers.value.resolved(), 10), 0);
      EXPECT_EQ(buffer[10], 0xEE) << "no more than the register's 80 bits";
    } else {
      EXPECT_EQ(buffer[0], 0xEE) << int(c.status);
    }
  }
  // From here the read itself fails, before any status is delivered; the routine answers 2.
  registers.code = 1;
  uint8_t buffer[16];
  EXPECT_EQ(read_register(context_.get(), &reg, buffer), 2) << "a failing read";

  uint16_t value_class = 0;
  uint16_t bits = 0;
  // Needs no context: the class and the width come from the register's descriptor, here kind 1
  // reported as class 2 with 80 bits.
  EXPECT_EQ(get_register_type(nullptr, &reg, &value_class, &bits), 0);
  EXPECT_EQ(value_class, 2);
  EXPECT_EQ(bits, 80);
}

// Uses two scopes, a module and one nested in it, to check how routines climb the context chain
// and how they report its end.
TEST_F(Services_Test, ModuleAndContainingContexts) {
  // The bare root stands for a scope; make a real module scope for the module context.
  Scope_Node module(nullptr, nullptr, nullptr);
  auto *inner = new Scope_Node(module, nullptr, 1, 0, 4, false);
  Test_Context module_context(&module, nullptr, nullptr);
  // The cast holds because this child_context makes Test_Context objects.
  Test_Context *inner_context = static_cast<Test_Context *>(module_context.child_context(inner));
  DbgContext out = nullptr;
  EXPECT_EQ(get_module_context(&module_context, &out), 0);
  EXPECT_EQ(out, &module_context);
  EXPECT_EQ(get_module_context(inner_context, &out), 0);
  EXPECT_EQ(out, &module_context);
  uint32_t flag = 7;
  out = nullptr;
  // The module is the outermost context, so there is nothing to contain it: the code is 2 and the
  // out pointer stays null. For the nested context the parent comes back with a flag of 1.
  EXPECT_EQ(get_containing_context(&module_context, &out, &flag), 2);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(get_containing_context(inner_context, &out, &flag), 0);
  EXPECT_EQ(out, &module_context);
  EXPECT_EQ(flag, 1u);
  uint16_t type = 0;
  EXPECT_EQ(get_context_type(&module_context, &type), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(get_context_type(inner_context, &type), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(get_context_type(inner_context, nullptr), 0) << "no out value, still answered";
  uint16_t mode = 9;
  // The module scope was made without a debug module, and the routine answers 2 without touching
  // the out value, so the 9 survives.
  EXPECT_EQ(get_context_mode(&module_context, &mode), 2) << "mode not yet known";
  EXPECT_EQ(mode, 9);
  // A context whose chain ends before a module scope.
  Test_Context orphan(inner, nullptr, nullptr);
  // Reaching the end of the chain without a module still answers 0 and writes null. Callers must
  // test the pointer as well as the code.
  EXPECT_EQ(get_module_context(&orphan, &out), 0);
  EXPECT_EQ(out, nullptr);
}

// Two symbols share the name but differ in kind, so the mask decides which can be found. The
// argument after the name selects the comparison: 0 ignores case, 1 wants an exact match.
TEST_F(Services_Test, SymbolSearchByNameAndMask) {
  Static_Variable_Record variable;
  variable.second_name = "count";
  variable.name = "count";
  add(module_, variable);
  Named_Type_Record type;
  type.kind = symbol_udt;
  type.name = "count";
  add(module_, type);
  const void *record = &variable;
  // 0x10 names kind 3, 0x1000 kind 12; 0x8000 names none.
  EXPECT_EQ(search_symbol(context_.get(), "count", 1, 0x8000, &record), 8);
  EXPECT_EQ(record, nullptr) << "0 is written";
  // Either symbol fits the mask 0x1010; the static variable, added first, is the one returned.
  EXPECT_EQ(search_symbol(context_.get(), "COUNT", 0, 0x1010, &record), 0);
  EXPECT_EQ(kind_of(record), uint32_t(symbol_static_variable));
  EXPECT_EQ(search_symbol(context_.get(), "COUNT", 1, 0x1010, &record), 8) << "exact";

  auto *nested = new Scope_Node(module_, nullptr, 1, 0, 4, false);
  Test_Context nested_context(nested, nullptr, nullptr);
  record = &variable;
  // This search from a nested scope, with 0x80000 in the mask, answers 2 and leaves record as it
  // was. A search that ran and found nothing answers 8 and writes null.
  EXPECT_EQ(search_symbol(&nested_context, "count", 1, 0x80000 | 0x10, &record), 2);
  EXPECT_EQ(record, &variable) << "untouched";
}

// A chain handed out belongs to the engine and lives until the next successful list search. The
// three symbols give a chain of two cells for "a" and one cell for "b".
TEST_F(Services_Test, SymbolChainIsFreedOnlyBySuccess) {
  for (const char *name : {"a", "a", "b"}) {
    Static_Variable_Record variable;
    variable.second_name = name;
    variable.name = name;
    add(module_, variable);
  }
  DbgSymbolChain *first = nullptr;
  ASSERT_EQ(search_symbol_list(context_.get(), "a", 1, 0x10, &first), 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->next, nullptr);
  // A copy of the pointer, because the failing search writes null through its out argument and
  // first is still needed below.
  DbgSymbolChain *failed = first;
  EXPECT_EQ(search_symbol_list(context_.get(), "zz", 1, 0x10, &failed), 8);
  EXPECT_EQ(failed, nullptr);
  // The first chain is still the engine's and readable.
  EXPECT_EQ(kind_of(first->record), uint32_t(symbol_static_variable));
  DbgSymbolChain *second = nullptr;
  // This success ends the life of the first chain, so nothing after it may read through first.
  EXPECT_EQ(search_symbol_list(context_.get(), "b", 1, 0x10, &second), 0);
  EXPECT_EQ(second->next, nullptr);
}

// The key is the type index of the public record, 0x1234. Either mask, 0x200 or 0x80000, finds it;
// a mask without those bits or a key one higher answers 8.
TEST_F(Services_Test, SearchByKeyFindsKindFourWithEitherBit) {
  Static_Variable_Record public_record;
  public_record.kind = symbol_public;
  public_record.second_name = "p";
  public_record.type.index = 0x1234;
  Symbol_Entry *symbol = add(module_, public_record);
  for (uint32_t mask : {0x200u, 0x80000u}) {
    const void *record = nullptr;
    EXPECT_EQ(search_symbol_by_address(context_.get(), 0, 0x1234, mask, &record), 0) << mask;
    // The result is the address of the fixture's copy of the record and not that of the local it
    // was copied from.
    EXPECT_EQ(record, symbol->record());
  }
  const void *record = nullptr;
  EXPECT_EQ(search_symbol_by_address(context_.get(), 0, 0x1234, 0x10, &record), 8);
  EXPECT_EQ(search_symbol_by_address(context_.get(), 0, 0x1235, 0x200, &record), 8);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(symbol_within_context(symbol->record(), context_.get()), 0);
  // Same content at another address: the local was never added to the scope, so the routine goes
  // by the record's address and does not compare its fields.
  EXPECT_EQ(symbol_within_context(&public_record, context_.get()), 8);
}

// Goes through three stages in order: no manager, a manager without an evaluator, then the
// scripted evaluator. The first two answer 1 for most queries, which a caller can tell from a
// failed lookup.
TEST_F(Services_Test, ObjectModelQueries) {
  uint32_t result = 7;
  EXPECT_EQ(tov_is_object(context_.get(), 0x100, &result), 1) << "no manager";
  Tov_Manager manager;
  set_owner(&manager);
  EXPECT_EQ(tov_is_object(context_.get(), 0x100, &result), 1) << "no TOV evaluator";
  EXPECT_EQ(tov_locate_with_values(context_.get(), 1, 2), 1);
  // The pair in braces is a table word and a type index. No table was registered under 7, so it
  // turns into a null table further down while the index 5 passes through.
  const DbgObjectLocation location_record{{7, 5}, 0x49, 0};
  uint32_t offset = 0;
  char name[161] = {};
  EXPECT_EQ(tov_locate_in_object(context_.get(), 0x100, &location_record, &offset), 1);
  EXPECT_EQ(tov_locate(context_.get(), 1, 2, 3), 1);
  // The class name query answers 2 without an evaluator, where the queries above answer 1.
  EXPECT_EQ(tov_class_name(context_.get(), 0x100, name, sizeof name), 2);

  Fake_Tov tov;
  manager.tov = &tov;
  struct Case {
    uint16_t bits;
    uint32_t result;
  } cases[] = {{5, 9}, {1, 0}, {4, 0}, {7, 9}};
  // The result is 9 only when bits 0 and 2 are both set: 5 and 7 have both, 1 and 4 have one each
  // and give 0. The return code is 0 either way, so callers must look at the result.
  for (const Case &c : cases) {
    tov.object_bits = c.bits;
    EXPECT_EQ(tov_is_object(context_.get(), 0x100, &result), 0);
    EXPECT_EQ(result, c.result) << c.bits;
  }
  EXPECT_EQ(tov_locate_in_object(context_.get(), 0x300, &location_record, &offset), 0);
  EXPECT_EQ(offset, 0x24u);
  EXPECT_EQ(tov.asked_address, 0x300u);
  EXPECT_EQ(tov.asked_type.table, nullptr) << "word 7 was never handed out";
  EXPECT_EQ(tov.asked_type.index, 5u);
  EXPECT_EQ(tov_class_name(context_.get(), 0x400, name, sizeof name), 0);
  EXPECT_STREQ(name, "ACCOUNT");
  EXPECT_EQ(tov.asked_address, 0x400u);
  // A null buffer, and on the next line a null location, is refused with 2 although an evaluator
  // is present.
  EXPECT_EQ(tov_class_name(context_.get(), 0x400, nullptr, 161), 2);
  EXPECT_EQ(tov_locate_in_object(context_.get(), 0x300, nullptr, &offset), 2);
  // An evaluator answer of 0 becomes code 13. Any other answer tried here, 1 or 3, becomes 0, so
  // the evaluator's number itself is not passed on.
  tov.answer = 0;
  EXPECT_EQ(tov_locate(context_.get(), 1, 2, 3), 13);
  EXPECT_EQ(tov_class_name(context_.get(), 0x400, name, sizeof name), 13);
  EXPECT_EQ(tov_locate_in_object(context_.get(), 0x300, &location_record, &offset), 13);
  tov.answer = 3;
  EXPECT_EQ(tov_locate_with_values(context_.get(), 1, 2), 0);

  // Status bits 0, 2, 3 and 1: found, valued, flags 0x01 | 0x08 | 0x10 | 0x02.
  tov.status.bits = 0x0F;
  tov.status.value = 42;
  Frame_Variable_Record variable;
  variable.type.index = 5;
  uint32_t location[2] = {};
  uint32_t flags = 0;
  uint32_t value = 0;
  EXPECT_EQ(object_symbol_location(context_.get(), 0x100, &variable, location, &flags, &value), 0);
  // 0x40 is there for every record kind tried here; the rest come from the status bits, all four
  // of which are set.
  EXPECT_EQ(flags, 0x40u | 0x01 | 0x08 | 0x10 | 0x02);
  EXPECT_EQ(value, 42u);
  // The record's type index 5 plus the 100 the scripted evaluator adds, so the caller gets the
  // adjusted type and not the declared one.
  EXPECT_EQ(location[1], 105u);
  // Without bit 2 the status carries no value. The scripted 42 is still in place, but the routine
  // writes 0 instead of passing it on.
  tov.status.bits = 0x01;
  EXPECT_EQ(object_symbol_location(context_.get(), 0x100, &variable, location, &flags, &value), 0);
  EXPECT_EQ(flags, 0x41u);
  EXPECT_EQ(value, 0u);
  Block_Record other;
  EXPECT_EQ(object_symbol_location(context_.get(), 0x100, &other, location, &flags, &value), 0);
  EXPECT_EQ(flags, 0x40u) << "a kind without a location asks nothing";
}

} // namespace

namespace {

// Word 21 hands the caller the type pair in two 32-bit words, which go back
// in through word 24: a table anywhere in a 64-bit address space must come
// back whole, also when the evaluator replaced it.
TEST_F(Services_Test, ObjectDataLocationKeepsTheWholeTable) {
  Tov_Manager manager;
  set_owner(&manager);
  Fake_Tov tov;
  manager.tov = &tov;
  // Two tables, so that a location carrying the wrong one can be recognised by address even if
  // both types have the same index.
  auto declared = std::make_unique<Built_Type_Table>();
  auto dynamic = std::make_unique<Built_Type_Table>();
  Class_Type record;
  DbgTypeId type = declared->add(record);
  tov.replacement = dynamic->add(record);
  // Bits 0 and 2: the type was found and has a value.
  tov.status.bits = 0x05;

  DbgObjectLocation location{};
  ASSERT_EQ(object_data_location(context_.get(), 0x500, type, location.type, &location.flags,
                                 &location.value),
            0);
  // The evaluator was asked with the declared type; only its answer switched to the other table.
  EXPECT_EQ(tov.asked_type.table, type.table);
  uint32_t offset = 0;
  ASSERT_EQ(tov_locate_in_object(context_.get(), 0x500, &location, &offset), 0);
  // The table came back through a 32-bit word and is the replacement at its full address, which a
  // cut pointer would not give.
  EXPECT_EQ(static_cast<void *>(tov.asked_type.table), static_cast<void *>(dynamic.get()));
  EXPECT_EQ(tov.asked_type.index, tov.replacement.index);
  EXPECT_EQ(table_word(declared.get()), table_word(declared.get())) << "one word per table";
  EXPECT_NE(table_word(declared.get()), table_word(dynamic.get()));
  EXPECT_EQ(table_word(nullptr), 0u);
  // Word 0 stands for no table in both directions, and a word that was never handed out gives null
  // as well, so a damaged location cannot produce a stray pointer.
  EXPECT_EQ(table_of_word(0), nullptr);
  EXPECT_EQ(table_of_word(0xFFFFFFFF), nullptr);
  // The manager is a local and ends with this body, before TearDown runs, so the owner is cleared
  // here.
  set_owner(nullptr);
}

} // namespace

namespace {

// Names ORXDXSM1 as the TOV language's evaluator library.
class Tov_Names_Host : public Engine_Host_Services {
public:
  using Engine_Host_Services::Engine_Host_Services;
  // Names a library for language 8 only and does not call the base, so under this host the other
  // languages add nothing to the list.
  void evaluator_suffix_for_language(CUL_Pointer_List<IString> &list, uint8_t language) override {
    if (language == 8)
      list.append(new IString("ORXDXSM1.DLL"));
  }
};

class Tov_Host_Services : public Host_OS_Services {
public:
  Tov_Host_Services() : Host_OS_Services(nullptr, IString()) {}
  Engine_Host_Services *host_services() override { return &host_; }

private:
  // Declared before host_, which is built with its address, and therefore destroyed after it.
  Request_Queue queue_;
  Tov_Names_Host host_{&queue_};
};

// The engine loads the evaluator and the object model's four libraries from
// the search path; words 22 and 26 then answer for an object in the debuggee.
TEST_F(Services_Test, ObjectModelWordsThroughTheLoadedEvaluator) {
  const char *bin = std::getenv("ORX_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  const char *path = std::getenv("PATH");
  // Kept as a string because the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  std::string saved = path == nullptr ? "" : path;
  setenv("PATH", bin, 1);
  TOV_Evaluator_Support support;
  support.release();
  Tov_Host_Services os;
  ASSERT_EQ(support.initialise(&os, IString(bin)), 1u);
  setenv("PATH", saved.c_str(), 1);
  ASSERT_NE(support.evaluator(), nullptr);

  tovfix::Fixture fixture("class Account { long number; }\n"
                          "class Savings_Account : Account { double rate; }\n");
  // Made before the image is copied below; the debuggee sees only what the image holds at that
  // moment.
  uint32_t object = fixture.new_object("Savings_Account");
  const std::vector<uint8_t> &image = fixture.image().bytes();
  // Places the image at its own base address, so the addresses stored inside it lead to the right
  // bytes when the evaluator follows them through the debuggee's memory.
  for (size_t i = 0; i < image.size(); ++i)
    process_.memory.bytes[fixture.image().base() + uint32_t(i)] = image[i];

  Tov_Manager manager;
  manager.tov = support.evaluator();
  set_owner(&manager);
  uint32_t result = 0;
  EXPECT_EQ(tov_is_object(context_.get(), object, &result), 0);
  EXPECT_EQ(result, 9u);
  // A class object is itself part of the object model's data but not an instance: the query
  // succeeds and the result is 0.
  EXPECT_EQ(tov_is_object(context_.get(), fixture.class_object("Account"), &result), 0);
  EXPECT_EQ(result, 0u);
  char name[161] = {};
  EXPECT_EQ(tov_class_name(context_.get(), object, name, sizeof name), 0);
  EXPECT_STREQ(name, "Savings_Account");
  EXPECT_EQ(tov_class_name(context_.get(), fixture.class_object("Account"), name, sizeof name), 13)
      << "no object there: the evaluator's 0 is code 13";

  // Word 21 on the object with its class as the debug information declares
  // it (a TOV class), then word 24 with the location it gave.
  Built_Type_Table debug;
  Class_Type declared;
  declared.flags = 4;
  declared.byte_size = 8;
  declared.name = "Savings_Account";
  declared.second_name = declared.name;
  declared.item_list = debug.member_list({});
  DbgTypeId type = debug.add(declared);
  DbgObjectLocation location{};
  ASSERT_EQ(object_data_location(context_.get(), object, type, location.type, &location.flags,
                                 &location.value),
            0);
  EXPECT_EQ(location.flags, 0x40u | 0x01 | 0x08 | 0x10 | 0x02)
      << "found, valued, not built before, a debug class";
  // The value is the address of the class object found in the debuggee, which ties the location to
  // the dynamic class.
  EXPECT_EQ(location.value, fixture.class_object("Savings_Account"));
  uint32_t offset = 0;
  EXPECT_EQ(tov_locate_in_object(context_.get(), object, &location, &offset), 0);
  EXPECT_EQ(offset, fixture.data_offset("Savings_Account", "Savings_Account"));
  // The index leads back into the local debug table, so this is the record declared above with 8
  // bytes. Its size has been changed in place to the real instance size.
  auto *adjusted =
      static_cast<Class_Type *>(dynamic_cast<Record_Holder *>(debug.get(type.index))->record());
  EXPECT_EQ(adjusted->byte_size, fixture.instance_size("Savings_Account"));
  // The types are released while the evaluator is still loaded; release then drops the evaluator,
  // and the accessor gives null.
  support.release_types();
  support.release();
  EXPECT_EQ(support.evaluator(), nullptr);
}

} // namespace

namespace {

// A module of flat 32-bit code, as a unit of the debug information reports it.
class Flat_Module : public Scope_Node {
public:
  // Overridden because the mode routine has no answer for a bare scope made without a debug
  // module.
  uint8_t mode() override { return 0; }
  bool is_module() override { return true; }
};

// A context of a program that holds the debuggee's module as its own.
class Program_Context : public Test_Context {
public:
  Program_Context(Scope_Node *scope, Program_Thread *thread, Program_Process *process,
                  Debuggee_Program *program)
      : Test_Context(scope, thread, process), program_(program) {}
  Debuggee_Program *program_object() override { return program_; }

private:
  Debuggee_Program *program_;
};

// The engine's host with its evaluator manager, which binds the C++ evaluator found on a search
// path that holds only it.
class Cxx_Evaluator_Host {
public:
  Cxx_Evaluator_Host() {
    const char *bin = std::getenv("ORX_BIN_DIR");
    // Leaves manager_ null, which the tests assert on before they use it.
    if (bin == nullptr)
      return;
    namespace fs = std::filesystem;
    // The process id keeps test programs that run at the same time out of each other's folders;
    // the removal below clears what an earlier process with the same id may have left.
    folder_ = fs::temp_directory_path() / ("cxx-evaluator-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(fs::path(bin) / "ORXDXCX1.so", folder_ / "ORXDXCX1.so");
    const char *path = std::getenv("PATH");
    const std::string saved = path == nullptr ? "" : path;
    setenv("PATH", folder_.c_str(), 1);
    host_ = std::make_unique<Engine_Host_Services>(nullptr);
    // The evaluators are bound during this call, so PATH has to be narrowed before it and can be
    // put back right after it.
    manager_ = static_cast<Engine_Evaluator_Manager *>(host_->evaluator_manager(nullptr));
    setenv("PATH", saved.c_str(), 1);
  }
  ~Cxx_Evaluator_Host() {
    // The host goes first so that the libraries are let go before their folder is deleted. The
    // error_code form then keeps a failed removal from throwing out of the destructor.
    host_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // None without ORX_BIN_DIR.
  Engine_Evaluator_Manager *manager() const { return manager_; }
  // The host goes, and the evaluators with it.
  void reset() {
    host_.reset();
    // The pointer is borrowed from the host and would dangle. The destructor may still run
    // afterwards, since resetting an empty unique_ptr does nothing.
    manager_ = nullptr;
  }

private:
  std::filesystem::path folder_;
  std::unique_ptr<Engine_Host_Services> host_;
  Engine_Evaluator_Manager *manager_ = nullptr;
};

// The manager's name services of the real C++ evaluator: decorated names of the debuggee get
// their display forms, a name the converter does not take comes back unchanged with 67.
TEST_F(Services_Test, CxxEvaluatorNameServicesThroughTheManager) {
  Cxx_Evaluator_Host bound_host;
  ASSERT_NE(bound_host.manager(), nullptr) << "ORX_BIN_DIR names the programs' folder";
  Engine_Evaluator_Manager &manager = *bound_host.manager();

  // One object per loaded language; the C++ one carries the flag.
  Language_Handler *cxx = nullptr;
  CUL_Pointer_List<Language_Handler> &names = manager.disassemblers();
  for (uint32_t i = 0; i < names.count(); ++i) {
    auto *services = static_cast<Evaluator_Name_Services *>(names.at(i));
    EXPECT_EQ(services->flag(), services->language() == 3 ? 1u : 0u);
    if (services->language() == 3)
      cxx = services;
  }
  ASSERT_NE(cxx, nullptr);
  IString first("old"), second("old");
  // 66 reports a converted name: the first result is the full display form and the second the bare
  // name. In f__FiPc the part after the two underscores gives the parameters, i for int and Pc for
  // char*.
  EXPECT_EQ(cxx->query_name(0, IString("f__FiPc"), first, second), 66);
  EXPECT_EQ(first.str(), "f(int,char*)");
  EXPECT_EQ(second.str(), "f");
  EXPECT_EQ(cxx->query_name(0, IString("x__1A"), first, second), 66);
  EXPECT_EQ(first.str(), "A::x");
  EXPECT_EQ(second.str(), "x");
  EXPECT_EQ(cxx->query_name(0, IString("main"), first, second), 67);
  EXPECT_EQ(first.str(), "main");
  EXPECT_EQ(second.str(), "main");
  // Set again so that the next check can tell an output left alone from one that was cleared.
  first = IString("kept");
  EXPECT_EQ(cxx->query_name(0, IString(), first, second), 0);
  EXPECT_EQ(first.str(), "kept");
  IString encoded, display, bare;
  // The first argument picks the conversion. With 1 the name is re-encoded, as f__1AFv, and the
  // code is 69; with 2, further down, the encoded name stays as given and the code is 70.
  EXPECT_EQ(cxx->query_name_parts(1, 0, IString("?f@A@@QBEHXZ"), encoded, display, bare), 69);
  EXPECT_EQ(encoded.str(), "f__1AFv");
  EXPECT_EQ(display.str(), "A::f(void) const");
  EXPECT_EQ(bare.str(), "f");
  EXPECT_EQ(cxx->query_name_parts(2, 0, IString("?f@A@@QBEHXZ"), encoded, display, bare), 70);
  EXPECT_EQ(encoded.str(), "?f@A@@QBEHXZ") << "the name unchanged";
}

// The C++ evaluator library as the engine's manager binds it: one library for
// C and C++, a proxy for each, and a request over the scripted debuggee.
TEST_F(Services_Test, CxxEvaluatorThroughTheManagerReadsTheDebuggee) {
  Cxx_Evaluator_Host bound_host;
  ASSERT_NE(bound_host.manager(), nullptr) << "ORX_BIN_DIR names the programs' folder";
  Engine_Evaluator_Manager &manager = *bound_host.manager();

  std::map<uint8_t, Engine_Evaluator_Manager::Evaluator_Record *> bound;
  for (const auto &record : manager.records())
    if (record->proxy != nullptr)
      bound[record->language] = record.get();
  ASSERT_EQ(bound.size(), 2u);
  ASSERT_EQ(bound.count(2), 1u);
  ASSERT_EQ(bound.count(3), 1u);
  EXPECT_EQ(bound[2]->library_handles.size(), 1u);
  EXPECT_EQ(bound[2]->library_handles, bound[3]->library_handles) << "one library";
  EXPECT_NE(bound[2]->proxy.get(), bound[3]->proxy.get()) << "two proxies";
  // Asking again returns the proxy already bound and does not make another.
  EXPECT_EQ(manager.load_evaluator(3), bound[3]->proxy.get());
  // One entry, held by both proxies: the last one to go ends the library once.
  ASSERT_NE(bound[2]->proxy->table().DbgTerminate, nullptr);
  EXPECT_EQ(bound[2]->proxy->table().DbgTerminate, bound[3]->proxy->table().DbgTerminate);
  EXPECT_EQ(bound[2]->proxy->table().DbgEvaluateExpr, bound[3]->proxy->table().DbgEvaluateExpr);

  // 0x12345678 little-endian at 0x2000, nothing readable around it.
  const uint8_t word[] = {0x78, 0x56, 0x34, 0x12};
  for (uint32_t i = 0; i < 4; ++i)
    process_.memory.bytes[0x2000 + i] = word[i];
  // The program's module m.exe, loaded with its data section 1 at 0x402000.
  Image_File loaded_file(IString("m.exe"), IString(), nullptr, nullptr);
  Scripted_Image image;
  image.add(1, 2, 0x100);
  Debuggee_Program program;
  program.modules().append(new Module_Debug_Model(
      std::make_unique<Image_File>(IString("m.exe"), IString(), nullptr, nullptr), &image, nullptr,
      &program, nullptr));
  auto *loaded = new Module(&process_.memory, &loaded_file, 0, 0x400000);
  loaded->add_section(new Section(&process_.memory, 1, ".data", 2, 0x20, 0x100, 0x402000, 0));
  process_.memory.add_module(loaded);
  // The module names the file: it goes before the file does.
  struct Unload {
    Memory_Space &space;
    Module *module;
    // The fixture's memory outlives this body, while loaded_file is a local. Declared after the
    // file, this object is destroyed before it, on a failed assertion as well, so the memory never
    // lists a module whose file is gone.
    ~Unload() { space.remove_module(module); }
  } unload{process_.memory, loaded};
  // The program's module and the loaded one hold separate Image_File objects with the same name,
  // so the match cannot rest on the file's address.
  ASSERT_NE(program.module_for(loaded), nullptr);
  Flat_Module module;
  Program_Context flat(&module, wrapper_.threads()[0], &wrapper_, &program);
  DbgContext context = &flat;
  // One request from build to free: its codes, the debuggee reads of its
  // evaluation and the value shown in decimal (2) and hexadecimal (1).
  struct Outcome {
    uint16_t validated = 0, evaluated = 0, decimal_code = 0, hex_code = 0;
    std::vector<std::pair<uint32_t, uint32_t>> reads;
    bool tested = false;
    std::string decimal, hex;
  };
  // Takes one expression through the whole proxy sequence: build, validate, evaluate, test,
  // format, free. A failed build returns an Outcome with all codes 0, which no expectation below
  // accepts.
  auto request = [&](uint8_t language, const char *text) {
    Outcome out;
    Evaluator_Proxy *each = manager.load_evaluator(language);
    ExprIntRep rep = nullptr;
    if (each == nullptr || each->build_int_rep(IString(text), context, rep) != 0)
      return out;
    TypeResultInfo type = nullptr;
    out.validated = each->validate(rep, context, type);
    // Cleared after validation, so the log holds only what the evaluation reads.
    process_.memory.reads.clear();
    IString message;
    EvalResultInfo result = nullptr;
    out.evaluated = each->evaluate_int_rep(rep, context, message, result);
    // Copied before test_condition, which gets the same expression and may read the debuggee
    // again.
    out.reads = process_.memory.reads;
    out.tested = each->test_condition(rep, context);
    // The root node is built from the validated type, so there is none when validation gave no
    // type, and the formatting is then skipped.
    TreeNodeInfo root = type == nullptr ? nullptr : each->build_root_node(type);
    if (root != nullptr && result != nullptr) {
      IString value;
      out.decimal_code = each->format_tree_value(result, root, 2, value);
      out.decimal = value.str();
      value = IString();
      out.hex_code = each->format_tree_value(result, root, 1, value);
      out.hex = value.str();
    }
    // Released in the reverse order of their making: node, result, type and expression.
    each->free_tree_node(root);
    each->free_eval_result(result);
    each->free_type_result(type);
    each->free_int_rep(rep);
    return out;
  };
  using Reads = std::vector<std::pair<uint32_t, uint32_t>>;

  // The four bytes 78 56 34 12 read as a little-endian int give 0x12345678, which is 305419896 in
  // decimal. The expected log proves one read of 4 bytes and no probing around it.
  Outcome word_at = request(3, "*(int *)0x2000");
  EXPECT_EQ(word_at.validated, 2);
  EXPECT_EQ(word_at.evaluated, 32);
  EXPECT_EQ(word_at.reads, (Reads{{0x2000u, 4u}}))
      << "the evaluator read the debuggee through the engine's service";
  EXPECT_TRUE(word_at.tested);
  EXPECT_EQ(word_at.decimal_code, 38);
  EXPECT_EQ(word_at.decimal, "305419896");
  EXPECT_EQ(word_at.hex_code, 38);
  EXPECT_EQ(word_at.hex, "0x12345678");

  // Unreadable memory: the request still evaluates, its value is the one missing.
  Outcome missing = request(3, "*(int *)0x3000");
  EXPECT_EQ(missing.validated, 2);
  EXPECT_EQ(missing.evaluated, 32);
  EXPECT_EQ(missing.reads, (Reads{{0x3000u, 4u}}));
  EXPECT_FALSE(missing.tested);
  EXPECT_EQ(missing.decimal_code, 39);
  EXPECT_EQ(missing.decimal, "");

  // A variable of the debug information: the evaluator finds it through the
  // engine's symbol search, places it through its section and reads it, in
  // either language.
  const uint8_t count_bytes[] = {41, 0, 0, 0};
  for (uint32_t i = 0; i < 4; ++i)
    process_.memory.bytes[0x402008 + i] = count_bytes[i];
  Static_Variable_Record count;
  count.second_name = "count";
  count.name = "count";
  // Section 1 is loaded at 0x402000, so offset 8 puts the variable at 0x402008, where the bytes
  // above hold 41.
  count.segment = 1;
  count.offset = 8;
  count.type.index = 130; // int
  add(module, count);
  // Each language goes through its own proxy and must give the same result: 41 * 2 + 1 = 83, which
  // is 0x53, from a single read of the variable.
  for (uint8_t language : {2, 3}) {
    Outcome counted = request(language, "count * 2 + 1");
    EXPECT_EQ(counted.validated, 2) << int(language);
    EXPECT_EQ(counted.evaluated, 32) << int(language);
    EXPECT_EQ(counted.reads, (Reads{{0x402008u, 4u}})) << int(language);
    EXPECT_EQ(counted.decimal, "83") << int(language);
    EXPECT_EQ(counted.hex, "0x00000053") << int(language);
  }

  // Ends the evaluators while the program, the module and the context they worked with still
  // exist. Left to itself, bound_host would go last, since it was declared first.
  bound_host.reset();
}

} // namespace
