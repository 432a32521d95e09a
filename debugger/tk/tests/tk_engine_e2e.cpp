// The toolkit against the real engine library ORXDDLE1, loaded by name.
#include "tk_test_support.hpp"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

using namespace tk_test;

namespace {

// The offset of the first request record with CODE, or the file size.
size_t record_offset(const Bytes &file, uint32_t code) {
  // Walks record by record: a kind word and a length word, then length bytes, so a record of
  // length 8 moves the offset by 16. Records of other kinds are stepped over, and the size checks
  // keep the code word inside both the record and the file.
  size_t at = 0;
  while (at + 8 <= file.size()) {
    const uint32_t kind = get_u32(file, at);
    const uint32_t length = get_u32(file, at + 4);
    if (kind == 0 && length >= 4 && at + 12 <= file.size() && get_u32(file, at + 8) == code)
      return at;
    at += 8 + length;
  }
  return file.size();
}

TEST(TkEngine, UnsupportedRequestsAndTheIdleHalt) {
  const std::string dir = std::getenv("ORX_TEST_TMPDIR");
  ::setenv("SUIDUMP", (dir + "/tk").c_str(), 1);
  ::setenv("ZEMBDUMP", (dir + "/engine").c_str(), 1);
  // Both dump names are set before the engine is started; the toolkit's dump becomes tk.hex and
  // the engine's engine.hex.
  suiOpenDumpFile();
  start_engine(make_window());
  // A fatal assertion inside start_engine only returns from that helper, so the test has to stop
  // itself.
  if (HasFatalFailure())
    return;
  struct Row {
    std::function<uint16_t(uint16_t)> call;
    const char *message;
  };
  const Row rows[] = {
      {[](uint16_t t) { return dba_module_add(0, t, "A.DLL", 1); }, "Unsupported EPDC Command: 52"},
      {[](uint16_t t) { return dba_module_remove(0, t, 7); }, "Unsupported EPDC Command: 53"},
      {[](uint16_t t) { return dbd_vjdebugging_set_mode(0, t, 4, 5, 6); },
       "Unsupported EPDC Command: 217"},
      {[](uint16_t t) { return dbd_class_get_class_details(0, t, 7); },
       "Unsupported EPDC Command: 201"},
      {[](uint16_t t) { return dbd_environment_details_get(0, t); },
       "Unsupported EPDC Command: 222"},
      {[](uint16_t t) {
         const char *texts[] = {"A=1", "B=2"};
         return dbd_environment_set(0, t, 2, texts);
       },
       "Unsupported EPDC Command: 223"},
      {[](uint16_t t) {
         const char *texts[] = {"/src"};
         return dbd_filepath_set(0, t, 1, texts);
       },
       "Unsupported EPDC Command: 224"},
      {[](uint16_t t) { return dbd_command_log_open(0, t); }, "Unsupported EPDC Command: 205"},
      {[](uint16_t t) { return dba_passthru_open(0, t, 1); }, "Unsupported EPDC Command: 61"},
  };
  uint16_t token = 10;
  for (const Row &row : rows) {
    ASSERT_EQ(row.call(token), 0);
    // An unsupported request still completes with 0; the refusal shows in the message text kept
    // for its token, which ends in the request's code.
    EXPECT_EQ(completion(token), 0) << row.message;
    const char *text = nullptr;
    ASSERT_EQ(dbs_get_msg(0, token, 1, &text), 0);
    EXPECT_STREQ(text, row.message);
    ++token;
  }
  // The engine has the stack and register commands: without a program there is no thread 1.
  ASSERT_EQ(dba_stack_open(0, token, 1), 0);
  EXPECT_NE(completion(token), 0);
  ++token;
  ASSERT_EQ(dba_registers_open(0, token, 1, 0), 0);
  EXPECT_NE(completion(token), 0);
  const char *reason = nullptr;
  ASSERT_EQ(dbs_get_msg(0, token, 1, &reason), 0);
  EXPECT_STREQ(reason, "The thread does not exist.");
  ++token;
  uint8_t mode[3] = {};
  // These are the values of the earlier dbd_vjdebugging_set_mode row: the toolkit answers with
  // them although the engine did not support the request.
  ASSERT_EQ(dbs_vjdebugging_query_mode(0, &mode[0], &mode[1], &mode[2]), 0);
  EXPECT_EQ(mode[0], 4);
  EXPECT_EQ(mode[1], 5);
  EXPECT_EQ(mode[2], 6);
  // No program has been started here, so the halt has nothing to stop; the module request after it
  // proves that the connection still works.
  EXPECT_EQ(dbx_interrupt_pgm(0, 0), 0);
  ASSERT_EQ(dba_module_remove(0, token, 8), 0);
  EXPECT_EQ(completion(token), 0) << "the next request is answered";
  ++token;
  ASSERT_EQ(cma_close(0, token), 0);
  WPARAM w = 0;
  // The dumps are read only after the close has completed.
  ASSERT_TRUE(wait_message(connect_message, &w, nullptr, 20000));

  const Bytes toolkit = read_bytes(dir + "/tk.hex");
  const Bytes engine = read_bytes(dir + "/engine.hex");
  // Only the bytes before the close request, command 42, are compared, so the engine's dump need
  // merely reach that far.
  const size_t close_at = record_offset(toolkit, 42);
  ASSERT_LT(close_at, toolkit.size());
  ASSERT_GE(engine.size(), close_at);
  EXPECT_EQ(hex(Bytes(toolkit.begin(), toolkit.begin() + long(close_at))),
            hex(Bytes(engine.begin(), engine.begin() + long(close_at))));
  // cmp repeats the comparison on the files themselves, limited by -n to the same count of bytes.
  EXPECT_EQ(std::system(("cmp -n " + std::to_string(close_at) + " '" + dir + "/tk.hex' '" + dir +
                         "/engine.hex'")
                            .c_str()),
            0);
  EXPECT_EQ(run_checker(dir + "/tk.hex", "--requests"), 0);
  EXPECT_EQ(run_checker(dir + "/engine.hex", "--requests"), 0);
}

TEST(TkEngine, StartUpAgainstTheLocalEngine) {
  const std::string dir = std::getenv("ORX_TEST_TMPDIR");
  ::setenv("SUIDUMP", (dir + "/tk").c_str(), 1);
  ::setenv("ZEMBDUMP", (dir + "/engine").c_str(), 1);
  suiOpenDumpFile();
  start_engine(make_window());
  if (HasFatalFailure())
    return;
  uint32_t level = 0;
  ASSERT_EQ(dbs_get_debug_engine_version(0, &level), 0);
  EXPECT_EQ(level, 305u);
  uint16_t value = 0;
  // The comma runs the call first and compares value after it; the return code is dropped, but
  // since 4, 6 and 3 differ, a call that left value alone would fail the check.
  EXPECT_EQ((dbs_get_debug_engine_id(0, &value), value), 4);
  EXPECT_EQ((dbs_get_debug_engine_platform(0, &value), value), 6);
  EXPECT_EQ((dbs_view_query_number(0, &value), value), 3);
  const uint32_t want[10] = {0x40000000, 0x94C00000, 0xCE600000, 0x9FF8E003, 0xBFF70000,
                             0x80000000, 0xF0000000, 0xFF000000, 0xF0000000, 0x00000000};
  // Must keep the order of want; the failure text counts from 1, so index 0 is word 1.
  const uint32_t got[10] = {
      cms_fct_startup(),         cms_fct_general_functions(),  cms_fct_file_options(),
      cms_fct_storage_options(), cms_fct_breakpoint_options(), cms_fct_monitor_options(),
      cms_fct_windows_options(), cms_fct_run_options(),        cms_fct_exception_options(),
      cms_fct_stack_options()};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(got[i], want[i]) << "capability word " << i + 1;

  ASSERT_EQ(cma_close(0, 4), 0);
  WPARAM w = 0;
  ASSERT_TRUE(wait_message(connect_message, &w, nullptr, 20000));
  EXPECT_EQ(w, 4u);

  const Bytes toolkit = read_bytes(dir + "/tk.hex");
  const Bytes engine = read_bytes(dir + "/engine.hex");
  const size_t close_at = record_offset(toolkit, 42);
  ASSERT_LT(close_at, toolkit.size()) << "no close request in the toolkit's dump";
  ASSERT_GE(engine.size(), close_at);
  EXPECT_EQ(hex(Bytes(toolkit.begin(), toolkit.begin() + long(close_at))),
            hex(Bytes(engine.begin(), engine.begin() + long(close_at))));
  // The checker judges the whole dumps, including the close request that the comparison left out.
  EXPECT_EQ(run_checker(dir + "/tk.hex"), 0);
  EXPECT_EQ(run_checker(dir + "/engine.hex"), 0);
}

} // namespace
