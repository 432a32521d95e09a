// Storage-change and load breakpoints set through the second set request over
// a real program on the scripted debuggee system: the watches and load
// watches they arm, their hits, and their refusals and warnings.
#include "answered_requests.hpp"
#include "codec/epdc_constants.hpp"
#include "host/cul_os_services.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/breakpoints/epdc_load_breakpoint.hpp"
#include "model/breakpoints/epdc_watch_breakpoint.hpp"
#include "model/changes/breakpoint_change_list.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model_fixture.hpp"
#include "number_monitor_table.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program/stack_frame.hpp"
#include "program_debuggee_fakes.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A thread with one frame whose stack area the test gives.
class Framed_Thread : public Scripted_Thread {
public:
  // The address space is taken from the process once, here, so the process must outlive this
  // thread.
  Framed_Thread(Process *process, uint32_t base, uint32_t size)
      : Scripted_Thread(process, "F", 0x401000), base_(base), size_(size),
        space_(process->address_space()) {}
  // Index 0 is the only frame; any other index gives a nonzero result and leaves the frame
  // untouched, which ends a walk up the stack.
  uint16_t get_frame(Stack_Frame &frame, uint32_t index) override {
    if (index != 0)
      return 6;
    // The area begins at the base and is size bytes long: 0x7000 with 0x100 covers 0x7000 to
    // 0x70FF.
    frame.set(space_, Unsigned_Bits(base_), Unsigned_Bits(0x401000u), Unsigned_Bits(0x401001u),
              Unsigned_Bits(base_), size_, 0);
    return 0;
  }

private:
  uint32_t base_, size_;
  Address_Space *space_;
};

// The command under way while the debuggee runs: it keeps the breakpoints hit.
class Running_Command : public EPDC_Command {
public:
  explicit Running_Command(EPDC_Model *model) : EPDC_Command(model, EPDC_STEP) {}
  // Returning itself makes this command count as a step, though it does no stepping of its own.
  EPDC_Command *as_step_command() override { return this; }
  void note_hit_breakpoint(EPDC_Breakpoint *breakpoint) override { hits.push_back(breakpoint); }
  std::unique_ptr<EPDC_Stream> build_reply() override {
    auto reply = make_reply_stream();
    write_reply_header(*reply);
    return reply;
  }
  // Pointers to breakpoints the table owns, in the order of their hits; they are good only until
  // the breakpoint is cleared.
  std::vector<EPDC_Breakpoint *> hits;
};

// The fields of a second set request that these tests vary. The defaults give a storage-change
// breakpoint (type 6) on four bytes with no thread named; type 5 makes it a load breakpoint.
struct Set2 {
  uint16_t type = 6;
  uint16_t attributes = 0;
  std::string text_1;
  std::string text_5;
  uint32_t length = 4;
  uint32_t thread = 0;
};

std::vector<uint8_t> set2_request(const Set2 &f) {
  EPDC_Request_Builder r(EPDC_BKPT_SET2);
  // Offset of the first text: the 8-byte header and 66 bytes of fixed fields come before it. A
  // field added or resized below moves this number.
  const uint32_t texts = 74;
  // Each text is a two-byte length and its characters, so after "0x2000" the fifth text begins at
  // 74 + 2 + 6 = 82. An offset of 0 says that there is none.
  const uint32_t fifth = f.text_5.empty() ? 0 : texts + 2 + uint32_t(f.text_1.size());
  r.u16(1).u16(f.type).u16(f.attributes).u32(1).u32(0).u32(1);
  r.u32(texts).u32(0).u32(0).u32(0).u32(0);
  r.u32(f.length).u16(0).u16(0).u32(0).u32(0).u32(f.thread).u32(0).u32(fifth);
  r.text(f.text_1);
  if (!f.text_5.empty())
    r.text(f.text_5);
  return r.done();
}

// Joins a model session to a scripted process through a real Debuggee_Program, so that a request
// sent as bytes can be followed down to the watches the process records.
class Watch_Load_Test : public Model_Fixture, public Answered_Requests {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    // Set before create_model, so that the model gets the number table and the tests can read what
    // it evaluated. The raw pointer is kept because ownership goes to the caller.
    model_fakes().monitor_table_maker = [this](EPDC_Model *) {
      auto table = std::make_unique<Number_Monitor_Table>(&log);
      monitors = table.get();
      return table;
    };
    session = std::make_unique<Wire_Session>(&root, &queue);
    session->dispatcher()->set_change_list(
        std::make_unique<EPDC_Breakpoint_Change_List>(session.get()));
    model = session->create_model();
    debuggee = program.adopt_process(&process);
    ASSERT_NE(debuggee, nullptr);
    thread = process.start_thread("T", 0x401000);
    process.notify_thread_added(thread, 1);
    model->set_process(&program);
    model->set_debuggee(debuggee);
  }
  void TearDown() override {
    check_replies("watch_load_breakpoints_");
    // Breakpoints go first, while the model still has its debuggee and the process its watches.
    // Taking the last one each time keeps the loop right as the table shrinks.
    EPDC_Breakpoint_Table *table = model->breakpoint_table();
    while (!table->breakpoints().empty())
      table->remove(table->breakpoints().back());
    model->set_debuggee(nullptr);
    Model_Fixture::TearDown();
    // Counts down without wrapping into the body: one process visits index 0, and an empty list
    // ends at once.
    for (uint32_t i = program.processes().count(); i-- > 0;)
      delete program.processes().at(i);
    // An empty list takes the old one's place so that no deleted pointer stays in the program.
    program.processes() = CUL_Pointer_List<Program_Process>();
    // The monitor table maker holds a pointer to this fixture, so it must not outlast the test.
    model_fakes() = Model_Fake_Factories();
  }
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    std::vector<uint8_t> reply = answer(*session, request);
    // Changes queued by this request are dropped, so that the next reply carries only its own.
    session->dispatcher()->clear_changes();
    return reply;
  }
  EPDC_Breakpoint_Table *table() { return model->breakpoint_table(); }
  // Keeps the lines that begin with either word, in order; "unwatch" needs its own test because
  // the match is at the start of the line.
  std::vector<std::string> watch_log() {
    std::vector<std::string> out;
    for (const std::string &line : process.space().log)
      if (line.rfind("watch", 0) == 0 || line.rfind("unwatch", 0) == 0)
        out.push_back(line);
    return out;
  }
  // The breakpoints a running command sees hit while the watch is written.
  std::vector<EPDC_Breakpoint *> hits_of_write() {
    auto running = std::make_unique<Running_Command>(model);
    Running_Command *command = running.get();
    // The dispatcher takes ownership, and the raw pointer stays good while this command remains
    // the current one.
    session->dispatcher()->set_current_command(std::move(running));
    // Hits each armed watch once. With none armed the result is empty, which is how a disabled
    // breakpoint shows.
    for (const auto &watch : process.space().watches)
      watch->hit(thread);
    return command->hits;
  }

  // Declared before the program, so it is destroyed after it.
  Scripted_Process process{"5"};
  Debuggee_Program program;
  Program_Process *debuggee = nullptr;
  Scripted_Thread *thread = nullptr;
  Number_Monitor_Table *monitors = nullptr;
};

TEST_F(Watch_Load_Test, StorageChangeWatchesTheAddressAndStopsOnAWrite) {
  Set2 f;
  f.text_1 = "0x2000";
  std::vector<uint8_t> reply = send(set2_request(f));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  ASSERT_EQ(table()->breakpoints().size(), 1u);
  EPDC_Breakpoint *made = table()->breakpoints()[0];
  // The address is read as hexadecimal and logged in decimal: 0x2000 is 8192.
  EXPECT_EQ(made->type(), 6u);
  // One watch, of the four bytes.
  EXPECT_EQ(watch_log(), std::vector<std::string>{"watch 8192 4 3"});
  IString text;
  made->address_text(text);
  EXPECT_NE(text.str().find("2000"), std::string::npos) << text.str();
  const std::vector<EPDC_Breakpoint *> hits = hits_of_write();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], made);
  // The identifier is read while the request is built; once the clear is answered, made must not
  // be used again.
  send(EPDC_Request_Builder(EPDC_BKPT_CLEAR).u32(made->identifier()).done());
  EXPECT_TRUE(table()->breakpoints().empty());
  EXPECT_EQ(watch_log().back(), "unwatch 8192");
  EXPECT_TRUE(process.space().watches.empty());
}

TEST_F(Watch_Load_Test, TheSecondTextNamesTheStorageWhenGiven) {
  Set2 f;
  f.text_1 = "0x2000";
  f.text_5 = "3000";
  f.length = 2;
  EXPECT_EQ(epdc_word(send(set2_request(f)), 4), 0u);
  // Just the fifth text was evaluated; the first, though present, was passed over. The log below
  // shows 0x3000 as 12288, with the two bytes asked for.
  EXPECT_EQ(monitors->evaluated, std::vector<std::string>{"3000"});
  EXPECT_EQ(watch_log(), std::vector<std::string>{"watch 12288 2 3"});
}

TEST_F(Watch_Load_Test, StorageChangeRefusals) {
  const struct {
    const char *name;
    std::string text;
    uint32_t thread;
    uint16_t refusal;
    // The first two rows fail before a watch is tried, on thread 9 and on a text that is no
    // number. The last two get as far as the process, which refuses with 10 or 11, and only 11 is
    // answered as a conflict.
    EPDC_Return_Code code;
  } rows[] = {{"no such thread", "2000", 9, 0, EPDC_RC_NOT_SUPPORTED},
              {"not evaluated", "no such name", 0, 0, EPDC_RC_NOT_EVALUATED},
              {"thread refused", "2000", 0, 10, EPDC_RC_NOT_SUPPORTED},
              {"conflict", "2000", 0, 11, EPDC_RC_CONFLICTS}};
  for (const auto &row : rows) {
    // Set for every row, zero included, so that no refusal carries over to the next.
    process.space().watch_refusal = row.refusal;
    Set2 f;
    f.text_1 = row.text;
    f.thread = row.thread;
    std::vector<uint8_t> reply = send(set2_request(f));
    EXPECT_EQ(epdc_word(reply, 4), row.code) << row.name;
    EXPECT_EQ(epdc_word(reply, 12), 24u) << row.name;
    EXPECT_TRUE(table()->breakpoints().empty()) << row.name;
    EXPECT_TRUE(process.space().watches.empty()) << row.name;
    // A refusal must undo everything: no event may stay in the program for a breakpoint that isn't
    // listed.
    EXPECT_EQ(program.events().count(), 0u) << row.name;
  }
}

TEST_F(Watch_Load_Test, StorageInAStackFrameOfTheThreadWarnsAndStaysListed) {
  auto *framed = new Framed_Thread(&process, 0x7000, 0x100);
  process.threads().append(framed);
  process.notify_thread_added(framed, 1);
  // The model gets a thread for it.
  for (Program_Thread *t : debuggee->threads())
    if (t != nullptr && t->thread() == framed)
      model->program()->thread_created(t);
  uint32_t identifier = 0;
  // The model numbers its threads itself, so the identifier to send is found by following each
  // controller back to the scripted thread. Zero means no match.
  for (const auto &t : model->program()->threads())
    if (t != nullptr && t->controller() != nullptr && t->controller()->thread() == framed)
      identifier = t->identifier();
  ASSERT_NE(identifier, 0u);
  Set2 f;
  f.text_1 = "7010";
  f.thread = identifier;
  std::vector<uint8_t> reply = send(set2_request(f));
  // This code is a warning, not a refusal: 0x7010 lies in the frame, yet the breakpoint is made.
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_IN_STACK_FRAME);
  EXPECT_EQ(table()->breakpoints().size(), 1u);
  // Outside the frame: no warning.
  f.text_1 = "7100";
  // 0x7100 is the base plus the size, the first address past the frame, so this checks the exact
  // upper edge.
  EXPECT_EQ(epdc_word(send(set2_request(f)), 4), 0u);
  EXPECT_EQ(table()->breakpoints().size(), 2u);
}

TEST_F(Watch_Load_Test, CreatedDisabledArmsNothingUntilEnabled) {
  Set2 f;
  f.text_1 = "2000";
  f.attributes = Breakpoint_Request::create_disabled;
  EXPECT_EQ(epdc_word(send(set2_request(f)), 4), 0u);
  ASSERT_EQ(table()->breakpoints().size(), 1u);
  EPDC_Breakpoint *made = table()->breakpoints()[0];
  EXPECT_NE(made->state() & EPDC_Breakpoint::disabled, 0u);
  EXPECT_TRUE(process.space().watches.empty());
  EXPECT_TRUE(hits_of_write().empty());
  send(EPDC_Request_Builder(EPDC_BKPT_ENABLE).u32(made->identifier()).done());
  EXPECT_EQ(process.space().watches.size(), 1u);
  EXPECT_EQ(hits_of_write().size(), 1u);
}

TEST_F(Watch_Load_Test, LoadOfAModuleNotOnThePathWatchesItsLibraryName) {
  Set2 f;
  f.type = 5;
  f.text_1 = "NOSUCH";
  std::vector<uint8_t> reply = send(set2_request(f));
  // The library isn't found, but the breakpoint is still made, since the module may be loaded
  // later. The name is completed with ".DLL" in both texts and in the load watch.
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NOT_ON_PATH);
  ASSERT_EQ(table()->breakpoints().size(), 1u);
  EPDC_Breakpoint *made = table()->breakpoints()[0];
  EXPECT_EQ(made->type(), 5u);
  EXPECT_EQ(made->request()->text_1.str(), "NOSUCH.DLL");
  EXPECT_EQ(made->request()->text_2.str(), "NOSUCH.DLL");
  EXPECT_EQ(process.load_watch_names, std::vector<std::string>{"NOSUCH.DLL"});
  // The module's load stops.
  auto running = std::make_unique<Running_Command>(model);
  Running_Command *command = running.get();
  session->dispatcher()->set_current_command(std::move(running));
  process.load_watches.front()->hit(thread);
  ASSERT_EQ(command->hits.size(), 1u);
  EXPECT_EQ(command->hits[0], made);
  send(EPDC_Request_Builder(EPDC_BKPT_CLEAR).u32(made->identifier()).done());
  EXPECT_TRUE(process.load_watches.empty());
}

TEST_F(Watch_Load_Test, LoadOfALibraryOnThePathAndOfAnUnknownThread) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("load_bp_" + std::to_string(::getpid()));
  // The process number in the folder's name keeps test runs at the same time apart.
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "FOUNDLIB.so") << "x";
  // The program's own folder is searched for the library; PROG.EXE need not exist, as only its
  // path is used.
  session->os_services()->set_program(IString((folder / "PROG.EXE").string()));
  Set2 f;
  f.type = 5;
  f.text_1 = "foundlib";
  f.thread = 9;
  std::vector<uint8_t> reply = send(set2_request(f));
  // Removed before the first check that could leave the test early.
  std::filesystem::remove_all(folder);
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  ASSERT_EQ(table()->breakpoints().size(), 1u);
  // The file found ends in ".so", but the watch is for the upper-case name with ".DLL".
  EXPECT_EQ(process.load_watch_names, std::vector<std::string>{"FOUNDLIB.DLL"});
  // Every thread's load counts.
  EXPECT_EQ(table()->breakpoints()[0]->location_record().owner, 9u);
}

TEST_F(Watch_Load_Test, LoadWithoutAProgramIsRefused) {
  // With neither program nor debuggee there is nothing to watch, so the request fails outright
  // instead of leaving a breakpoint that waits, as a missing library does.
  model->set_process(nullptr);
  model->set_debuggee(nullptr);
  Set2 f;
  f.type = 5;
  f.text_1 = "NOSUCH";
  std::vector<uint8_t> reply = send(set2_request(f));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_FAILED);
  EXPECT_TRUE(table()->breakpoints().empty());
  EXPECT_TRUE(process.load_watch_names.empty());
}

} // namespace
