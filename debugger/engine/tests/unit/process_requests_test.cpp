// The process list, column, attach, active-list and detach requests through
// the local dispatcher over the loader fakes: their layouts for none, one and
// several processes, every refusal with its message, the replies that wait
// for the debuggee and those that cannot, and every reply through the packet
// checker.
#include "loader_fixture.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/programs/epdc_process_list_command.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc/session/loader_process_record.hpp"
#include "epdc_checker.hpp"
#include "epdc_request_builder.hpp"
#include "host/local_dispatcher.hpp"
#include "model/program/epdc_program.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A debuggee process with a program path of its own and one thread.
class Path_Process : public Process {
public:
  // The address space gets this object's address while the process is still being constructed.
  Path_Process(const char *id, const char *path)
      : Process(nullptr, nullptr, IString(id), IString("0"), nullptr, IString(path)), space_(this) {
    // The one entry is a null pointer. It gives the list a length of one, which is enough where
    // threads are counted, but code that dereferenced the entry would fault.
    thread_list_.append(nullptr);
  }
  Address_Space *address_space() override { return &space_; }
  CUL_Pointer_List<Thread> &threads() override { return thread_list_; }
  // Counts the calls so that a test can tell a process that was let run on from one that was
  // ended.
  uint16_t run() override {
    ++runs;
    return 0;
  }
  void halt() override {}
  int runs = 0;

private:
  Fake_Address_Space space_;
  CUL_Pointer_List<Thread> thread_list_;
};

// A starter that lists the processes the test gives it, afresh each time.
class Listing_Starter : public Loader_Starter {
public:
  using Loader_Starter::Loader_Starter;
  // New description objects are appended to the caller's list on each call, so two listings share
  // none. The counter shows whether a request enumerated again or used a list taken earlier.
  CUL_Pointer_List<Process_Description> &
  process_list(CUL_Pointer_List<Process_Description> &out) override {
    ++listings;
    for (const auto &row : rows)
      out.append(new Process_Description(this, IString(row[0]), IString(row[1]), IString(row[2]),
                                         IString(row[3]), IString()));
    return out;
  }
  // The four texts of a row are the identifier, the second number, the program path and a fourth
  // text, in the order the description's constructor takes them.
  std::vector<std::array<std::string, 4>> rows;
  int listings = 0;
};

// The local session's process columns: debugged mark, identifier, program
// path, second number; a variant shows the identifier in hexadecimal.
constexpr uint32_t local_columns[4][4] = {
    {190, 8, 0, 0}, {182, 0, 2, 2}, {184, 2, 0, 1}, {183, 3, 2, 2}};
// A row holds the message number of the title, the column kind, and two words that the details
// reply passes on unchanged. Kind 1 in place of kind 0 turns identifier 42 into 2A.
constexpr uint32_t hexadecimal_columns[2][4] = {{182, 1, 2, 2}, {184, 2, 0, 1}};

// A loader session with a local dispatcher, whose column table and file rule a test can switch
// between two requests.
class Process_Session : public Loader_Session {
public:
  Process_Session(Program_Model_Root *root, Request_Queue *queue) : Loader_Session(root, queue) {
    set_dispatcher(std::make_unique<Local_Dispatcher>(this));
  }
  const Process_Column *process_columns() override {
    return hexadecimal ? hexadecimal_columns : local_columns;
  }
  // The count has to switch together with the table above: a count of 4 over the two hexadecimal
  // rows would read past the end of that array.
  uint32_t process_column_count() override { return hexadecimal ? 2 : 4; }
  // While this answers 0, an attach is refused when the program file cannot be found. The paths in
  // these tests name no real file, so a test that wants the attach to go through sets without_file
  // first.
  uint32_t allows_attach_without_file() override { return without_file ? 1 : 0; }
  bool hexadecimal = false;
  bool without_file = false;
};

// Replaces the session of the loader fixture by a Process_Session and gathers the replies built
// through reply_of, so that TearDown can put them all through the packet checker.
class Process_Request_Test : public Loader_Fixture {
protected:
  void SetUp() override {
    Loader_Fixture::SetUp();
    // The base fixture has already made a session over the same root and queue. It goes before the
    // new one is built, and model and loader are fetched again below because they belonged to the
    // old one.
    session.reset();
    auto made = std::make_unique<Process_Session>(&root, &queue);
    // The plain pointer is taken before the move, since the test switches hexadecimal and
    // without_file are members of the derived class.
    process_session = made.get();
    session = std::move(made);
    model = session->create_model();
    loader = session->program_loader();
    loader->set_starter(&listing);
  }
  void TearDown() override {
    // The checker runs before the base fixture takes its objects down. It works on copied bytes,
    // so the commands that built the replies are not needed here.
    EXPECT_EQ(run_epdc_checker(replies, test_name(), false, 1), 0);
    Loader_Fixture::TearDown();
  }
  // Gives a name for each test, such as process_requests_EmptyActiveList.
  std::string test_name() const {
    return std::string("process_requests_") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  EPDC_Command *dispatch(const std::vector<uint8_t> &request) {
    auto stream = session->make_stream(0, uint32_t(request.size()), request.data());
    // Cleared before the dispatch, so that a later answered() tells about this request and not
    // about an attach or detach made earlier in the test.
    session->model()->clear_execution_state();
    return session->dispatcher()->dispatch(*stream);
  }
  // Builds the reply whether or not the command has been answered; a test checks that itself. The
  // bytes are copied and also kept for TearDown. A null command fails the test and gives an empty
  // vector.
  std::vector<uint8_t> reply_of(EPDC_Command *command) {
    EXPECT_NE(command, nullptr);
    if (command == nullptr)
      return {};
    auto reply = command->build_reply();
    std::vector<uint8_t> bytes(reply->data(), reply->data() + reply->length());
    replies.push_back(bytes);
    return bytes;
  }
  // Dispatches and builds the reply in one go, which suits requests that need nothing from the
  // debuggee. Where the reply waits, tests call dispatch, report the process event, and then call
  // reply_of.
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    return reply_of(dispatch(request));
  }
  // Execution state 1 means that the reply may go out; after a dispatch that still waits for the
  // debuggee the state is something else.
  bool answered() { return session->model()->execution_state() == 1; }
  static std::vector<uint8_t> header_only(uint32_t code) {
    return EPDC_Request_Builder(code).done();
  }
  // The position counts from 1 in the process list: with one process listed, 1 picks it while 0
  // and 2 are refused.
  static std::vector<uint8_t> attach2(uint32_t position) {
    return EPDC_Request_Builder(EPDC_PROCESS_ATTACH2).u32(position).u32(0).u32(0).u32(0).done();
  }
  // Mode 0 lets the process go on, 1 leaves it apart and 2 ends it. The loader's own end_process
  // numbers these differently, so the two sets of modes must not be mixed.
  static std::vector<uint8_t> detach(uint32_t identifier, uint32_t mode) {
    return EPDC_Request_Builder(EPDC_PROCESS_DETACH).u32(identifier).u32(mode).done();
  }
  // Process 7 debugged under the session's model through the loader.
  void debug_seven() {
    // The attach comes first and the report of the process second, as the loader makes the record
    // when the process is reported. A failed assertion here leaves this helper but not the test
    // that called it.
    ASSERT_EQ(loader->attach(entry("7"), IString()), 0u);
    listing.process_added(&seven_path, 0, 0);
    ASSERT_EQ(loader->current_record(), loader->record_for(&seven_path));
    ASSERT_NE(loader->current_record()->model(), nullptr);
  }
  // A refused attach: 128, no body words, message 187 at 58.
  void expect_refused_attach(const std::vector<uint8_t> &reply) {
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_PROCESS_FAILED);
    EXPECT_EQ(epdc_word(reply, 12), 58u);
    EXPECT_FALSE(message(187).empty());
    // The fixed part of an attach reply ends at 58, so in a refusal the 34 bytes from 24 on are
    // zero and the message is the first text after them.
    for (size_t at = 24; at < 58; ++at)
      EXPECT_EQ(reply[at], 0u) << at;
    EXPECT_EQ(epdc_text_at(reply, 58), message(187));
    // 60 is the 58 bytes of the fixed part plus the two-byte length in front of the text.
    EXPECT_EQ(reply.size(), 60 + message(187).size());
  }

  Listing_Starter listing{&log};
  Process_Session *process_session = nullptr;
  // One path has backslashes and the other forward slashes, so the replies show that the program
  // name is cut out of both: LOOP.EXE and other.prg.
  Path_Process seven_path{"7", "C:\\APPS\\LOOP.EXE"};
  Path_Process forty_two{"42", "/opt/bin/other.prg"};
  std::vector<std::vector<uint8_t>> replies;
};

TEST_F(Process_Request_Test, ColumnKindsGiveTheirTexts) {
  debug_seven();
  const Process_Description listed(&listing, IString("1234"), IString("77"),
                                   IString("D:\\X\\A.EXE"), IString("fourth"), IString());
  const Process_Description seven(&listing, IString("7"), IString("1"), IString("P"), IString(),
                                  IString());
  // Kinds 1 and 6 give the identifier in hexadecimal, 1234 being 4D2, and kind 4 does so for the
  // second number, 77 being 4D. Kind 8 is the debugged mark, blank for a process that is not
  // debugged, and the unknown kind 9 gives an empty text.
  const struct {
    uint32_t kind;
    const char *text;
  } rows[] = {{0, "1234"}, {5, "1234"}, {1, "4D2"},    {6, "4D2"}, {2, "D:\\X\\A.EXE"},
              {3, "77"},   {4, "4D"},   {7, "fourth"}, {8, " "},   {9, ""}};
  for (const auto &row : rows)
    EXPECT_EQ(EPDC_Process_List_Command::column_text(row.kind, listed, loader).str(), row.text)
        << row.kind;
  // The mark goes by the identifier: this description has the path P, unlike the debugged process
  // 7, and is still marked.
  EXPECT_EQ(EPDC_Process_List_Command::column_text(8, seven, loader).str(), ">");
}

TEST_F(Process_Request_Test, ListOfSeveralProcessesHasAnOffsetTableAndMarksTheDebuggedOne) {
  debug_seven();
  listing.rows = {{"7", "1", "C:\\APPS\\LOOP.EXE", ""},
                  {"42", "7", "/opt/bin/other.prg", ""},
                  {"9", "42", "", ""}};
  std::vector<uint8_t> reply = send(header_only(EPDC_PROCESS_LIST_GET));
  EXPECT_TRUE(answered());
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(epdc_word(reply, 12), 0u);
  ASSERT_EQ(epdc_word(reply, 24), 3u);
  EXPECT_EQ(epdc_word(reply, 28), 4u);
  const std::vector<std::vector<std::string>> expected = {{">", "7", "C:\\APPS\\LOOP.EXE", "1"},
                                                          {" ", "42", "/opt/bin/other.prg", "7"},
                                                          {" ", "9", "", "42"}};
  // The texts start behind the offset table: 32 plus three offsets of 4 bytes is 44.
  size_t next = 44;
  for (size_t p = 0; p < 3; ++p) {
    size_t at = epdc_word(reply, 32 + 4 * p);
    EXPECT_EQ(at, next) << p;
    for (const std::string &text : expected[p]) {
      EXPECT_EQ(epdc_text_at(reply, at), text) << p;
      // A text takes its two-byte length and its characters. The first process needs 3 + 3 + 18 +
      // 3 = 27 bytes, so the second offset has to be 71.
      at += 2 + text.size();
    }
    next = at;
  }
  EXPECT_EQ(reply.size(), next);
  // The word at 20 holds the total length of the reply.
  EXPECT_EQ(epdc_word(reply, 20), reply.size());
  // Each list request enumerates afresh.
  send(header_only(EPDC_PROCESS_LIST_GET));
  EXPECT_EQ(listing.listings, 2);
}

// With a single process there is no offset table, and the texts follow the header words directly.
// They take 3, 3, 9 and 3 bytes, which gives the offsets 32, 35, 38 and 47 and a length of 50.
TEST_F(Process_Request_Test, ListOfOneProcessStartsItsTextsAt32) {
  listing.rows = {{"5", "1", "/bin/sh", ""}};
  std::vector<uint8_t> reply = send(header_only(EPDC_PROCESS_LIST_GET));
  ASSERT_EQ(epdc_word(reply, 24), 1u);
  EXPECT_EQ(epdc_text_at(reply, 32), " ");
  EXPECT_EQ(epdc_text_at(reply, 35), "5");
  EXPECT_EQ(epdc_text_at(reply, 38), "/bin/sh");
  EXPECT_EQ(epdc_text_at(reply, 47), "1");
  EXPECT_EQ(reply.size(), 50u);
}

TEST_F(Process_Request_Test, EmptyListAnswersZeroWithMessage199At32) {
  std::vector<uint8_t> reply = send(header_only(EPDC_PROCESS_LIST_GET));
  EXPECT_TRUE(answered());
  // An empty list is not a failure: the return code stays 0 and the column count is still filled
  // in, while the message offset at 12 points to the text.
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(epdc_word(reply, 24), 0u);
  EXPECT_EQ(epdc_word(reply, 28), 4u);
  EXPECT_EQ(epdc_word(reply, 12), 32u);
  ASSERT_FALSE(message(199).empty());
  EXPECT_EQ(epdc_text_at(reply, 32), message(199));
  EXPECT_EQ(reply.size(), 34 + message(199).size());
}

TEST_F(Process_Request_Test, DetailsAreTheFourColumnsWithTheirTitles) {
  std::vector<uint8_t> reply = send(header_only(EPDC_PROCESS_DETAILS_GET));
  EXPECT_TRUE(answered());
  ASSERT_EQ(epdc_word(reply, 24), 4u);
  EXPECT_EQ(epdc_word(reply, 28), 32u);
  // Four entries of 16 bytes from 32 on end at 96, where the titles begin. Each entry holds the
  // column number counted from 1, the title's offset and the two words from the table.
  size_t title_at = 96;
  for (uint32_t c = 0; c < 4; ++c) {
    const size_t at = 32 + 16 * c;
    EXPECT_EQ(epdc_word(reply, at), c + 1);
    EXPECT_EQ(epdc_word(reply, at + 4), title_at) << c;
    EXPECT_EQ(epdc_word(reply, at + 8), local_columns[c][2]) << c;
    EXPECT_EQ(epdc_word(reply, at + 12), local_columns[c][3]) << c;
    const std::string title = message(local_columns[c][0]);
    // Without this check a message catalog that was not found would give empty titles on both
    // sides, and the comparison below would still pass.
    EXPECT_FALSE(title.empty()) << c;
    EXPECT_EQ(epdc_text_at(reply, title_at), title) << c;
    title_at += 2 + title.size();
  }
  EXPECT_EQ(reply.size(), title_at);
}

TEST_F(Process_Request_Test, AttachRefusalsAnswerAtOnceWith187) {
  listing.rows = {{"7", "1", "C:\\APPS\\LOOP.EXE", ""}};
  // The list has one process, so position 0 lies before it and position 2 behind it, and
  // identifier 8 is not in it. The last request does name a listed process and fails later, at its
  // program file.
  const std::vector<std::vector<uint8_t>> requests = {
      attach2(0), attach2(2),
      EPDC_Request_Builder(EPDC_PROCESS_ATTACH).u32(8).u32(0).u32(0).u32(0).done(),
      // The program file is found nowhere and the session needs it.
      attach2(1)};
  for (const auto &request : requests) {
    std::vector<uint8_t> reply = send(request);
    EXPECT_TRUE(answered());
    expect_refused_attach(reply);
  }
  // None of the four refusals got as far as the starter, while the failure below is logged first
  // and refused afterwards.
  EXPECT_FALSE(logged("attach 7 2"));
  // The loader's own failure.
  process_session->without_file = true;
  listing.attach_answer = 5;
  std::vector<uint8_t> reply = send(attach2(1));
  EXPECT_TRUE(logged("attach 7 2"));
  EXPECT_TRUE(answered());
  expect_refused_attach(reply);
  // The list was taken once and kept for the later requests.
  EXPECT_EQ(listing.listings, 1);
}

TEST_F(Process_Request_Test, AttachRequestsCutShortAnswerARefusal) {
  listing.rows = {{"7", "1", "C:\\APPS\\LOOP.EXE", ""}};
  for (size_t cut : {8u, 11u, 12u, 20u}) {
    std::vector<uint8_t> request = attach2(1);
    request.resize(cut);
    // The length word at 4 is made to agree with the shortened request. Its low byte at 7 is
    // enough, because the sizes are all below 256.
    request[7] = uint8_t(cut);
    std::vector<uint8_t> reply = send(request);
    EXPECT_TRUE(answered()) << cut;
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_PROCESS_FAILED) << cut;
  }
  // Offsets past the end read nothing.
  std::vector<uint8_t> reply = send(EPDC_Request_Builder(EPDC_PROCESS_ATTACH2)
                                        .u32(1)
                                        .u32(0xFFFFFF00)
                                        .u32(0xFFFFFFF0)
                                        .u32(0)
                                        .done());
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_PROCESS_FAILED);
}

TEST_F(Process_Request_Test, AttachByIdentifierWaitsForTheProcessAndNamesItsProgram) {
  // The identifiers are compared as numbers: the request asks for 7 and finds 007. The starter is
  // then given the text as listed, which is why the log below says 007.
  listing.rows = {{"3", "1", "/x/three", ""}, {"007", "1", "C:\\APPS\\LOOP.EXE", ""}};
  process_session->without_file = true;
  // Pending changes are dropped first, so the capability bit checked in the reply has to come from
  // this attach.
  session->dispatcher()->clear_changes();
  EPDC_Command *command =
      dispatch(EPDC_Request_Builder(EPDC_PROCESS_ATTACH).u32(7).u32(0).u32(0).u32(55).done());
  EXPECT_TRUE(logged("attach 007 with 55 2"));
  EXPECT_EQ(session->attach_notification(), 1u);
  EXPECT_FALSE(answered());
  listing.process_added(&seven_path, 0, 0);
  ASSERT_EQ(loader->current_record(), loader->record_for(&seven_path));
  // This gives the reply a third text, so that the offset word at 50 has something to point to.
  program_of_session()->set_second_stop_text_if_empty(IString("second"));

  std::vector<uint8_t> reply = reply_of(command);
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(epdc_word(reply, 12), 0u);
  // The capability table follows the reply.
  EXPECT_NE(epdc_word(reply, 8) & epdc_changed_bit(EPDC_LIST_CAPABILITIES), 0u);
  for (size_t at = 24; at < 36; at += 2)
    EXPECT_EQ(reply[at] << 8 | reply[at + 1], 0) << at;
  // The texts follow one another from 58: LOOP.EXE takes 10 bytes up to 68, LOOP takes 6 up to 74,
  // and second takes 8 up to 82. The word at 54 points to the middle one and the word at 50 to the
  // last.
  EXPECT_EQ(epdc_word(reply, 36), 58u);
  EXPECT_EQ(epdc_word(reply, 40), 7u);
  EXPECT_EQ(epdc_word(reply, 44), 1u);
  EXPECT_EQ(reply[48] << 8 | reply[49], program_of_session()->stop_reason());
  EXPECT_EQ(epdc_text_at(reply, 58), "LOOP.EXE");
  EXPECT_EQ(epdc_word(reply, 54), 68u);
  EXPECT_EQ(epdc_text_at(reply, 68), "LOOP");
  EXPECT_EQ(epdc_word(reply, 50), 74u);
  EXPECT_EQ(epdc_text_at(reply, 74), "second");
  EXPECT_EQ(reply.size(), 82u);
}

// No process is reported after the request, because the loader already has a record for 7 with a
// model. Stop reason 12 stands in the reply at 48.
TEST_F(Process_Request_Test, AttachToADebuggedProcessAnswersAtOnce) {
  debug_seven();
  listing.rows = {{"7", "1", "C:\\APPS\\LOOP.EXE", ""}};
  process_session->without_file = true;
  std::vector<uint8_t> reply = send(attach2(1));
  EXPECT_TRUE(answered());
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(reply[48] << 8 | reply[49], 12);
  EXPECT_EQ(epdc_text_at(reply, 58), "LOOP.EXE");
}

TEST_F(Process_Request_Test, AttachReplyPrefersTheCapabilityMessage) {
  listing.rows = {{"7", "1", "C:\\APPS\\LOOP.EXE", ""}};
  process_session->without_file = true;
  EPDC_Command *command = dispatch(attach2(1));
  // The text is set after the dispatch and before the reply is built, which shows that the message
  // is read at building time. It also turns the reply into a refusal and takes the place of
  // message 187.
  session->capabilities()->set_text(IString("model message"));
  std::vector<uint8_t> reply = reply_of(command);
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_PROCESS_FAILED);
  EXPECT_EQ(epdc_word(reply, 12), 58u);
  EXPECT_EQ(epdc_text_at(reply, 58), "model message");
  EXPECT_EQ(reply.size(), 60u + 13u);
}

TEST_F(Process_Request_Test, AttachToAnotherProcessKeepsTheModelTheFirstIsDebuggedUnder) {
  debug_seven();
  EPDC_Model *first = loader->current_record()->model();
  listing.rows = {{"42", "1", "/opt/bin/other.prg", ""}};
  process_session->without_file = true;
  // The first process is left debugged apart; the attach gets a fresh model.
  loader->make_current(nullptr);
  session->create_model();
  EPDC_Command *command = dispatch(attach2(1));
  listing.process_added(&forty_two, 0, 0);
  ASSERT_EQ(loader->current_record(), loader->record_for(&forty_two));
  std::vector<uint8_t> reply = reply_of(command);
  EXPECT_EQ(epdc_word(reply, 40), 42u);
  EXPECT_EQ(epdc_text_at(reply, 58), "other.prg");
  // This would delete a retired model that nobody holds. The record of process 7 still holds the
  // first one, so the pointer is compared before first is dereferenced below.
  session->release_retired_models();
  // Still held by the first record, and still usable.
  ASSERT_EQ(loader->record_for(&seven_path)->model(), first);
  EXPECT_NE(session->model(), first);
  EXPECT_EQ(first->session(), session.get());
  EXPECT_EQ(loader->active_records().size(), 2u);
}

TEST_F(Process_Request_Test, ActiveListNamesEachDebuggedProcessAndKeepsPendingChanges) {
  debug_seven();
  session->dispatcher()->add_capability_change(session->capabilities());
  std::vector<uint8_t> reply = send(header_only(EPDC_PROCESS_ACTIVELIST_GET));
  EXPECT_TRUE(answered());
  // The word for changes stays 0 although one is pending, and the dispatcher still has it
  // afterwards for a later reply to carry.
  EXPECT_EQ(epdc_word(reply, 8), 0u);
  EXPECT_NE(session->dispatcher()->changed_bits(), 0u);
  ASSERT_EQ(epdc_word(reply, 24), 1u);
  EXPECT_EQ(epdc_word(reply, 28), 7u);
  EXPECT_EQ(epdc_word(reply, 32), 0u);
  // A single entry has no offset table: its 16 bytes start at 28, so the text follows at 44.
  EXPECT_EQ(epdc_word(reply, 36), 44u);
  EXPECT_EQ(epdc_word(reply, 40), 0u);
  EXPECT_EQ(epdc_text_at(reply, 44), "LOOP.EXE PID: 7");
  EXPECT_EQ(reply.size(), 44u + 2 + 15);

  // A second process debugged, now the current one.
  loader->make_current(nullptr);
  session->create_model();
  ASSERT_EQ(loader->attach(entry("42"), IString()), 0u);
  listing.process_added(&forty_two, 0, 0);
  // The number in the text follows the process columns of the session: 42 becomes 2A, while 7
  // reads the same in both.
  process_session->hexadecimal = true;
  reply = send(header_only(EPDC_PROCESS_ACTIVELIST_GET));
  ASSERT_EQ(epdc_word(reply, 24), 2u);
  const struct {
    uint32_t identifier;
    uint32_t others;
    const char *text;
  } rows[] = {{7, 1, "LOOP.EXE PID: 7"}, {42, 0, "other.prg PID: 2A"}};
  // Two offsets from 28 on end at 36, and two entries of 16 bytes end at 68. The first text takes
  // 17 bytes, so the second is expected at 85. The last word of an entry is 0 for the current
  // process and 1 for the other.
  size_t text_at = 36 + 32;
  for (size_t i = 0; i < 2; ++i) {
    const size_t at = epdc_word(reply, 28 + 4 * i);
    EXPECT_EQ(at, 36 + 16 * i);
    EXPECT_EQ(epdc_word(reply, at), rows[i].identifier);
    EXPECT_EQ(epdc_word(reply, at + 8), text_at);
    EXPECT_EQ(epdc_word(reply, at + 12), rows[i].others);
    EXPECT_EQ(epdc_text_at(reply, text_at), rows[i].text);
    text_at += 2 + std::string(rows[i].text).size();
  }
  EXPECT_EQ(reply.size(), text_at);
}

// Unlike the empty process list, this reply carries no message and ends right behind the count.
TEST_F(Process_Request_Test, EmptyActiveList) {
  std::vector<uint8_t> reply = send(header_only(EPDC_PROCESS_ACTIVELIST_GET));
  EXPECT_EQ(epdc_word(reply, 24), 0u);
  EXPECT_EQ(reply.size(), 28u);
}

TEST_F(Process_Request_Test, DetachOfAnUnknownProcessAnswers128AtOnce) {
  debug_seven();
  std::vector<uint8_t> reply = send(detach(8, 2));
  EXPECT_TRUE(answered());
  EXPECT_EQ(epdc_word(reply, 0), uint32_t(EPDC_PROCESS_DETACH));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_PROCESS_FAILED);
  // A detach reply has the fixed length of 30 bytes, refused or not.
  EXPECT_EQ(reply.size(), 30u);
  EXPECT_EQ(epdc_word(reply, 20), 30u);
  EXPECT_FALSE(logged("terminate 7"));
}

TEST_F(Process_Request_Test, DetachEndingTheProcessAnswersOnceItHasEnded) {
  debug_seven();
  // The pending change must not show in the detach reply, whose word at 8 is expected to be 0
  // below.
  session->dispatcher()->add_capability_change(session->capabilities());
  EPDC_Command *command = dispatch(detach(7, 2));
  EXPECT_TRUE(logged("terminate 7"));
  EXPECT_FALSE(answered());
  // The report that the process is exiting completes the waiting detach; the request itself only
  // asked for the end.
  loader->process_exiting(&seven_path);
  EXPECT_TRUE(answered());
  std::vector<uint8_t> reply = reply_of(command);
  const uint32_t words[] = {EPDC_PROCESS_DETACH, 0, 0, 0, 0, 30};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(epdc_word(reply, 4 * i), words[i]) << i;
  EXPECT_EQ(reply.size(), 30u);
  for (size_t at = 24; at < 30; ++at)
    EXPECT_EQ(reply[at], 0u);
}

TEST_F(Process_Request_Test, DetachLeavingTheProcessApartAnswersAtOnce) {
  debug_seven();
  std::vector<uint8_t> reply = send(detach(7, 1));
  EXPECT_TRUE(answered());
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(loader->current_record(), nullptr);
  // Now that process is no longer the current one: the loader would ignore a
  // second such detach, so it is refused at once.
  reply = send(detach(7, 1));
  EXPECT_TRUE(answered());
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_PROCESS_FAILED);
}

TEST_F(Process_Request_Test, DetachLettingTheProcessGoAnswersAtOnce) {
  debug_seven();
  std::vector<uint8_t> reply = send(detach(7, 0));
  EXPECT_TRUE(answered());
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  // At least one run shows that the process was set going again; the exact number does not matter
  // here.
  EXPECT_GE(seven_path.runs, 1);
  EXPECT_FALSE(logged("terminate 7"));
}

TEST_F(Process_Request_Test, DetachOfACurrentProcessNoLongerDebuggedAnswers128) {
  debug_seven();
  // The record stays the current one but has no model, so being current is not enough for a detach
  // to be accepted.
  loader->current_record()->set_model(nullptr);
  std::vector<uint8_t> reply = send(detach(7, 2));
  EXPECT_TRUE(answered());
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_PROCESS_FAILED);
  EXPECT_FALSE(logged("terminate 7"));
}

TEST_F(Process_Request_Test, RequestsCutShortStillAnswer) {
  debug_seven();
  listing.rows = {{"7", "1", "C:\\APPS\\LOOP.EXE", ""}};
  for (uint32_t code : {EPDC_PROCESS_LIST_GET, EPDC_PROCESS_DETAILS_GET,
                        EPDC_PROCESS_ACTIVELIST_GET, EPDC_PROCESS_DETACH}) {
    // A detach without a body reads its identifier as 0. The return codes are left unchecked here;
    // what counts is that an answer comes at once under the request's own code.
    EPDC_Command *command = dispatch(header_only(code));
    EXPECT_TRUE(answered()) << code;
    EXPECT_EQ(epdc_word(reply_of(command), 0), code);
  }
  // The detach of identifier 0 found no process and ended nothing.
  EXPECT_FALSE(logged("terminate 7"));
}

TEST_F(Process_Request_Test, OtherCodesStayUnsupported) {
  std::vector<uint8_t> reply = send(header_only(229));
  EXPECT_TRUE(answered());
  // rfind with position 0 finds the text only at the very start, so this is a test for the
  // beginning of the message.
  EXPECT_EQ(epdc_text_at(reply, 24).rfind("Unsupported EPDC Command", 0), 0u);
}

} // namespace
