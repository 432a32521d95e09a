// The road from a program name to a debuggee, through the engine library's
// five entry points only; every reply and change packet goes through the
// packet checker.
#include "codec/epdc_return_codes.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

class Run_Road : public road_test::Road_Test {
protected:
  Run_Road() : Road_Test("run_road_") {}
};

TEST_F(Run_Road, StartBeforeAPrepareAnswers1With126) {
  initialize();
  Bytes reply = round_trip(epdc_client::code_request(31));
  Reader r(reply);
  EXPECT_EQ(r.u32(0), 31u);
  EXPECT_EQ(r.u32(4), EPDC_RC_FAILED);
  EXPECT_EQ(r.u32(12), 24u);
  EXPECT_EQ(r.text(24), "The program has not been prepared, or it could not be started.");
  EXPECT_EQ(reply.size(), 26 + r.text(24).size());
  EXPECT_FALSE(r.overrun);
}

// Types for which there is no action are answered at once, whether a
// program is there or not: remote_send does not wait for a stop.
TEST_F(Run_Road, AStepWithoutAnActionIsAnsweredAtOnce) {
  initialize();
  for (uint8_t type : {0, 9, 14}) {
    epdc_client::Step step;
    step.type = type;
    Bytes reply = round_trip(epdc_client::step_request(step));
    Reader r(reply);
    EXPECT_EQ(r.u32(0), 2u);
    EXPECT_EQ(r.u32(4), EPDC_RC_BAD_VIEW) << int(type);
    EXPECT_EQ(r.u32(12), 38u);
    EXPECT_EQ(r.u16(28), 0u);
    EXPECT_EQ(r.u32(34), 0u);
    EXPECT_EQ(r.text(38), "The location view is not valid.");
    EXPECT_EQ(reply.size(), 40 + r.text(38).size());
  }
}

TEST_F(Run_Road, APrepareOfAProgramThatIsNotThereAnswers128With141) {
  initialize();
  const std::string name = "no_such_program_here.exe";
  Bytes reply = round_trip(epdc_client::prepare_request("  " + name + "  ", "a b"));
  Reader r(reply);
  EXPECT_EQ(r.u32(0), 30u);
  EXPECT_EQ(r.u32(4), EPDC_RC_PROCESS_FAILED);
  EXPECT_EQ(r.u32(12), 52u);
  for (size_t at = 24; at < 52; at += 4)
    EXPECT_EQ(r.u32(at), 0u) << at;
  const std::string text = r.text(52);
  EXPECT_NE(text.find(name), std::string::npos) << text;
  EXPECT_EQ(text.find("  "), std::string::npos) << text;
  EXPECT_EQ(reply.size(), 54 + text.size());
  // Nothing was started, so nothing can be run.
  reply = round_trip(epdc_client::code_request(31));
  EXPECT_EQ(Reader(reply).u32(4), EPDC_RC_FAILED);
}

TEST_F(Run_Road, FreezeAndThawOfAnUnknownThreadAreIgnored) {
  initialize();
  for (uint32_t code : {26u, 27u}) {
    Bytes reply = round_trip(epdc_client::word_request(code, 99));
    Reader r(reply);
    EXPECT_EQ(r.u32(0), code);
    EXPECT_EQ(r.u32(4), 0u);
    EXPECT_EQ(r.u32(12), 0u);
    EXPECT_EQ(reply.size(), 24u);
  }
}

} // namespace

namespace {

// Whether a process of this test program names PROGRAM.
bool running(const std::string &program) { return !road_test::own_processes_of(program).empty(); }

// A prepared debuggee that the client leaves: the session goes with the
// loader's processes and threads still there.
TEST_F(Run_Road, DisconnectingFromAPreparedProgramEndsIt) {
  initialize();
  const std::string program = std::string(ORX_DEBUGGEE_DIR) + "/dbg_loop.exe";
  Bytes reply = round_trip(epdc_client::prepare_request(program, ""));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
  const std::string twin = std::string(ORX_DEBUGGEE_DIR) + "/dbg_loop";
  ASSERT_TRUE(running(twin));
  EXPECT_EQ(engine().disconnect(), 0);
  EXPECT_FALSE(running(twin));
}

} // namespace

namespace {

// The program under qemu-i386 is held at its entry; the start stops there
// instead of running past it to the end.
TEST_F(Run_Road, AStartedProgramAnswersAtItsFirstStop) {
  initialize();
  const std::string program = std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic.exe";
  Bytes reply = round_trip(epdc_client::prepare_request(program, ""));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
  reply = round_trip(epdc_client::code_request(31));
  Reader r(reply);
  EXPECT_EQ(r.u32(0), 31u);
  EXPECT_EQ(r.u32(4), 0u);
  EXPECT_EQ(r.u32(24), 1u) << "the first thread";
  EXPECT_NE(r.u16(28), 11u) << r.text(34);
  EXPECT_EQ(r.u32(30), 0u);
  EXPECT_FALSE(r.overrun);
  EXPECT_TRUE(running(std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic"));
}

} // namespace

namespace {

// The address of a text symbol in the debuggee's nm listing; 0 when absent.
uint32_t nm_address(const std::string &program, const std::string &symbol) {
  std::ifstream listing(program + ".nm");
  std::string address, kind, name;
  while (listing >> address >> kind >> name)
    if (name == symbol && (kind == "T" || kind == "t"))
      return uint32_t(std::stoul(address, nullptr, 16));
  return 0;
}

// A set request (form 1) of location type 1 at a hexadecimal address.
Bytes address_breakpoint_request(uint32_t address) {
  epdc_client::Writer w;
  w.u32(1);
  w.u32(0);
  const uint32_t texts = 8 + 6 + 12 + 20 + 16 + 12;
  w.u16(1);
  w.u16(1);
  w.u16(0);
  w.u32(1);
  w.u32(0);
  w.u32(1);
  w.u32(texts);
  for (int i = 0; i < 8; ++i)
    w.u32(0);
  w.u16(0);
  w.u16(0);
  w.u32(0);
  w.u32(0);
  char text[16];
  std::snprintf(text, sizeof text, "%X", address);
  w.text(text);
  w.patch_u32(4, uint32_t(w.bytes.size()));
  return w.bytes;
}

// The engine library lends its set request the test's address breakpoints.
void lend_address_breakpoints() {
  static void *maker = [] {
    Engine_Library::instance();
    void *module = dlopen(ORX_TEST_MAKER_PATH, RTLD_NOW);
    if (module != nullptr)
      if (auto lend =
              reinterpret_cast<void (*)()>(dlsym(module, "orx_test_register_address_breakpoints")))
        lend();
    return module;
  }();
  ASSERT_NE(maker, nullptr) << dlerror();
}

// A breakpoint at add: the run stops there and its reply lists the
// breakpoint with its type.
TEST_F(Run_Road, ABreakpointAtAnAddressStopsTheRunThere) {
  lend_address_breakpoints();
  initialize();
  const std::string program = std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic";
  const uint32_t add = nm_address(program, "add");
  ASSERT_NE(add, 0u);
  Bytes reply = round_trip(epdc_client::prepare_request(program + ".exe", ""));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
  reply = round_trip(epdc_client::code_request(31));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  reply = round_trip(address_breakpoint_request(add));
  Reader set(reply);
  EXPECT_EQ(set.u32(4), 0u) << set.text(set.u32(12));
  EXPECT_NE(set.u32(8) & 0x40000000u, 0u) << "a breakpoint packet";
  epdc_client::Step run;
  run.type = 5;
  reply = round_trip(epdc_client::step_request(run));
  Reader r(reply);
  EXPECT_EQ(r.u32(0), 2u);
  EXPECT_EQ(r.u32(4), 0u) << r.text(r.u32(12));
  EXPECT_EQ(r.u32(24), 1u);
  ASSERT_EQ(r.u32(34), 1u) << "one breakpoint hit";
  EXPECT_EQ(r.u32(38), 1u) << "its identifier";
  EXPECT_EQ(r.u8(42), 1u) << "its type";
  if (r.u32(30) != 0) {
    EXPECT_GT(r.u32(30), 46u) << "the second stop text after the list";
  }
  EXPECT_FALSE(r.overrun);
}

} // namespace

namespace {

// The prepare reply's time stamp is the file's, as date shows it in UTC.
TEST_F(Run_Road, ThePrepareStampsTheFileTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  initialize();
  const std::string program = std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic";
  Bytes reply = round_trip(epdc_client::prepare_request(program + ".exe", ""));
  Reader r(reply);
  ASSERT_EQ(r.u32(4), 0u) << r.text(52);
  std::string stamp;
  for (size_t at = 24; at < 36; at += 2) {
    char field[8];
    std::snprintf(field, sizeof field, at == 34 ? "%04u" : "%02u", r.u16(at));
    stamp += (stamp.empty() ? "" : " ") + std::string(field);
  }
  EXPECT_EQ(stamp + "\n",
            road_test::output_of("TZ=UTC date -r '" + program + ".exe' '+%S %M %H %d %m %Y'"));
}

} // namespace

namespace {

// Terminating a started program answers its six words and leaves no
// emulator behind.
TEST_F(Run_Road, TerminatingAStartedProgramEndsIt) {
  initialize();
  const std::string program = std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic.exe";
  Bytes reply = round_trip(epdc_client::prepare_request(program, ""));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
  reply = round_trip(epdc_client::code_request(31));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  const std::string twin = std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic";
  ASSERT_TRUE(running(twin));
  reply = round_trip(epdc_client::code_request(25));
  ASSERT_EQ(reply.size(), 24u);
  const uint32_t expected[] = {25, 0, 0, 0, 0, 24};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(Reader(reply).u32(4 * i), expected[i]) << i;
  EXPECT_FALSE(running(twin));
}

} // namespace
