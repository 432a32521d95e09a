// Run control through the engine library's entry points only, on scripted
// debuggees and on i386 programs under qemu-i386: programs that end while a
// request waits, and a client that leaves a running program. Every reply and
// change packet goes through the packet checker.
#include "codec/epdc_return_codes.hpp"
#include "road_test.hpp"

#include <win32/debug_script.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using road_test::changed_modules;
using road_test::changed_parts;
using road_test::changed_storage;

using road_test::debuggee;
using road_test::output_of;
using road_test::symbol_address;

// The user and system clock ticks a process has used; 0 once it is gone.
uint64_t ticks_of(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(file, line);
  const size_t end = line.rfind(')');
  if (end == std::string::npos)
    return 0;
  std::istringstream fields(line.substr(end + 2));
  std::string field;
  uint64_t user = 0, system = 0;
  // Fields 3 to 13 come before utime and stime.
  for (int i = 3; i <= 13; ++i)
    fields >> field;
  fields >> user >> system;
  return user + system;
}

// Waits until process PID has used TICKS more clock ticks of processor time
// than when called, or LIMIT has passed. A reading that fails (0) is tried
// again: it never ends the wait early.
void wait_for_ticks(int pid, uint64_t ticks, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  uint64_t from = ticks_of(pid);
  while (std::chrono::steady_clock::now() < give_up) {
    const uint64_t now = ticks_of(pid);
    if (from == 0)
      from = now;
    else if (now > from + ticks)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Run all, from thread THREAD.
Bytes run_request(uint32_t thread) {
  epdc_client::Step step;
  step.thread = thread;
  step.type = 5;
  return epdc_client::step_request(step);
}

// A scripted dbg_basic.exe: the image is the real one, its events are the
// initial breakpoint (when asked) and then the exit with code 7.
void install_ending_script(bool initial_breakpoint) {
  win32::script::Script script;
  script.program = "dbg_basic.exe";
  script.image_file = debuggee("dbg_basic.exe");
  script.threads = {{0}};
  if (initial_breakpoint) {
    win32::script::Event breakpoint;
    breakpoint.event.dwDebugEventCode = EXCEPTION_DEBUG_EVENT;
    breakpoint.event.u.Exception.ExceptionRecord.ExceptionCode = EXCEPTION_BREAKPOINT;
    script.events.push_back(breakpoint);
  }
  win32::script::Event exit;
  exit.event.dwDebugEventCode = EXIT_PROCESS_DEBUG_EVENT;
  exit.event.u.ExitProcess.dwExitCode = 7;
  script.events.push_back(exit);
  win32::script::install(script);
}

class Run_Control_Road : public road_test::Road_Test {
protected:
  Run_Control_Road() : Road_Test("run_control_road_") {}
  // A prepare that succeeds, with the module and part packets it brought.
  void prepare(const std::string &program) {
    Bytes reply = round_trip(epdc_client::prepare_request(program));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
    ASSERT_EQ(last_changes[changed_modules].size(), 1u);
    ASSERT_EQ(last_changes[changed_parts].size(), 1u);
  }
  // The run's reply when the program ends under it: no changed lists,
  // stop reason 3, no breakpoints, the ended text.
  void expect_ended(const Bytes &reply) {
    Reader r(reply);
    EXPECT_EQ(r.u32(0), 2u);
    EXPECT_EQ(r.u32(4), 0u);
    EXPECT_EQ(r.u32(8), 0u);
    EXPECT_EQ(r.u16(28), 3u);
    EXPECT_EQ(r.u32(30), 0u);
    EXPECT_EQ(r.u32(34), 0u);
    EXPECT_EQ(r.u32(12), 38u);
    EXPECT_EQ(r.text(38), "The program has ended with exit code 7.");
    EXPECT_EQ(reply.size(), 40 + r.text(38).size());
    EXPECT_FALSE(r.overrun);
  }
  // What the session says once the program has gone: nothing to start.
  void expect_nothing_to_start() {
    Bytes reply = round_trip(epdc_client::code_request(31));
    EXPECT_EQ(Reader(reply).u32(4), EPDC_RC_FAILED);
    EXPECT_EQ(Reader(reply).text(24),
              "The program has not been prepared, or it could not be started.");
  }
};

TEST_F(Run_Control_Road, AScriptedProgramThatEndsDuringARunLeavesAFreshSession) {
  initialize();
  install_ending_script(true);
  prepare(debuggee("dbg_basic.exe"));
  const std::vector<Bytes> modules = last_changes[changed_modules];
  const std::vector<Bytes> parts = last_changes[changed_parts];
  expect_ended(round_trip(run_request(1)));
  expect_nothing_to_start();
  // The next prepare finds the session as new: the same module and parts
  // under the same identifiers.
  install_ending_script(true);
  prepare(debuggee("dbg_basic.exe"));
  EXPECT_EQ(last_changes[changed_modules], modules);
  EXPECT_EQ(last_changes[changed_parts], parts);
  expect_ended(round_trip(run_request(1)));
}

TEST_F(Run_Control_Road, AScriptedProgramThatEndsBeforeItsFirstStopIsNotPrepared) {
  initialize();
  install_ending_script(false);
  const std::string program = debuggee("dbg_basic.exe");
  Bytes reply = round_trip(epdc_client::prepare_request(program));
  Reader r(reply);
  EXPECT_EQ(r.u32(0), 30u);
  EXPECT_EQ(r.u32(4), EPDC_RC_PROCESS_FAILED);
  EXPECT_EQ(r.u32(12), 52u);
  EXPECT_NE(r.text(52).find("could not be loaded"), std::string::npos) << r.text(52);
  expect_nothing_to_start();
}

TEST_F(Run_Control_Road, DbgBasicRunToItsEndIsAnsweredWithoutChanges) {
  initialize();
  const std::string twin = debuggee("dbg_basic");
  prepare(debuggee("dbg_basic.exe"));
  ASSERT_EQ(road_test::own_processes_of(twin).size(), 1u);
  expect_ended(round_trip(run_request(1)));
  expect_nothing_to_start();
  EXPECT_EQ(engine().disconnect(), 0);
  EXPECT_TRUE(road_test::own_processes_of(twin).empty());
}

// Terminate ends a started program that would never end by itself, and is
// answered.
TEST_F(Run_Control_Road, TerminatingAStartedDbgLoopEndsIt) {
  initialize();
  const std::string twin = debuggee("dbg_loop");
  prepare(debuggee("dbg_loop.exe"));
  Bytes reply = round_trip(epdc_client::code_request(31));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  ASSERT_EQ(road_test::own_processes_of(twin).size(), 1u);
  reply = round_trip(epdc_client::code_request(25));
  ASSERT_EQ(reply.size(), 24u);
  const uint32_t expected[] = {25, 0, 0, 0, 0, 24};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(Reader(reply).u32(4 * i), expected[i]) << i;
  EXPECT_TRUE(road_test::own_processes_of(twin).empty());
  expect_nothing_to_start();
}

// The client leaves while a run waits for dbg_loop, which never stops by
// itself: the waiting send returns, the program is ended and the engine
// touches nothing it freed.
TEST_F(Run_Control_Road, DisconnectingWhileDbgLoopRunsEndsIt) {
  initialize();
  const std::string twin = debuggee("dbg_loop");
  prepare(debuggee("dbg_loop.exe"));
  const std::vector<int> pids = road_test::own_processes_of(twin);
  ASSERT_EQ(pids.size(), 1u);
  int32_t sent = -1;
  std::atomic<bool> sending{false};
  std::thread client([&] {
    sending = true;
    sent = engine().send(run_request(1));
  });
  while (!sending)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The loop burns time only once the run has let it go: a tenth of a second
  // of it is more than the emulator spends answering the engine's reads, or
  // five seconds on a busy machine (the send's watchdog allows ten).
  wait_for_ticks(pids[0], 10, std::chrono::seconds(5));
  EXPECT_EQ(engine().disconnect(), 0);
  client.join();
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(road_test::own_processes_of(twin).empty());
  void *packet = nullptr;
  uint32_t length = 0, length2 = 0;
  EXPECT_NE(engine().receive_raw(&packet, &length, &length2, 0), 0);
}

} // namespace

namespace {

// EPDC_STORAGE_UPDATE of monitor ID: the unit texts VALUE written in the
// unit column from unit 0 of line 0 of the monitor at ADDRESS.
Bytes storage_update_request(uint16_t id, const std::string &address, const std::string &value) {
  epdc_client::Writer w;
  w.u32(23);
  w.u32(0);
  w.u16(id);
  w.u32(34); // the address text
  w.u32(0);  // line
  w.u32(0);  // unit
  w.u32(1);  // the unit column
  w.u32(0);
  w.u32(uint32_t(34 + 2 + address.size()));
  w.text(address);
  w.text(value);
  w.patch_u32(4, uint32_t(w.bytes.size()));
  return w.bytes;
}

// The bytes the unit column of every reported line of a storage packet's
// one item shows, in line order.
std::vector<uint8_t> storage_bytes(const Bytes &packet) {
  Reader r(packet);
  std::vector<uint8_t> bytes;
  if (r.u32(16) != 1)
    return bytes;
  const size_t item = 20;
  uint32_t starts[5];
  for (int c = 0; c < 5; ++c)
    starts[c] = r.u32(item + 34 + 4 * c);
  const uint32_t lines = r.u32(item + 54);
  const uint32_t table = r.u32(item + 60);
  for (uint32_t k = 0; k < lines; ++k) {
    const uint32_t record = r.u32(table + 8 * k + 4);
    // Column 3 holds the units; each column's text follows a zero byte.
    const size_t at = record + 2 + starts[2];
    const size_t width = starts[3] - starts[2] - 1;
    for (size_t i = 0; i + 1 < width; i += 2) {
      const char pair[3] = {char(r.u8(at + i)), char(r.u8(at + i + 1)), 0};
      bytes.push_back(uint8_t(std::strtoul(pair, nullptr, 16)));
    }
  }
  EXPECT_FALSE(r.overrun);
  return bytes;
}

// The address and size of a section of an ELF file, as readelf shows them.
std::pair<uint32_t, uint32_t> section_of(const std::string &file, const std::string &name) {
  std::istringstream lines(output_of("readelf -SW '" + file + "'"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line.substr(line.find(']') + 1));
    std::string section, type, address, offset, size;
    words >> section >> type >> address >> offset >> size;
    if (section == name)
      return {uint32_t(std::stoul(address, nullptr, 16)), uint32_t(std::stoul(size, nullptr, 16))};
  }
  return {0, 0};
}

std::string hex_address(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", address);
  return text;
}

TEST_F(Run_Control_Road, StorageOverRodataShowsWhatObjcopyTakesOut) {
  initialize();
  const std::string elf = debuggee("dbg_basic");
  const auto [address, size] = section_of(elf, ".rodata");
  ASSERT_NE(size, 0u);
  const std::string copy = ::testing::TempDir() + "run_control_road_rodata.bin";
  output_of("objcopy -O binary --only-section=.rodata '" + elf + "' '" + copy + "'");
  std::ifstream file(copy, std::ios::binary);
  const std::vector<uint8_t> expected((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
  ASSERT_EQ(expected.size(), size);
  prepare(debuggee("dbg_basic.exe"));
  Bytes reply = round_trip(
      epdc_client::storage_open2_request(0, int32_t((size + 15) / 16) - 1, hex_address(address)));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  ASSERT_EQ(last_changes[changed_storage].size(), 1u);
  std::vector<uint8_t> shown = storage_bytes(last_changes[changed_storage][0]);
  ASSERT_GE(shown.size(), size);
  shown.resize(size);
  EXPECT_TRUE(shown == expected);
}

TEST_F(Run_Control_Road, AnUpdateIntoDataIsSeenByTheNextRead) {
  initialize();
  const auto [address, size] = section_of(debuggee("dbg_basic"), ".data");
  ASSERT_GE(size, 16u);
  prepare(debuggee("dbg_basic.exe"));
  const std::string place = hex_address(address);
  Bytes reply = round_trip(epdc_client::storage_open2_request(0, 0, place));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  ASSERT_EQ(last_changes[changed_storage].size(), 1u);
  std::vector<uint8_t> before = storage_bytes(last_changes[changed_storage][0]);
  ASSERT_EQ(before.size(), 16u);
  const uint16_t id = Reader(last_changes[changed_storage][0]).u16(20);

  reply = round_trip(storage_update_request(id, place.substr(2), "DEADBEEF"));
  EXPECT_EQ(Reader(reply).u32(4), 0u);
  reply = round_trip(epdc_client::storage_open2_request(0, 0, place));
  ASSERT_EQ(last_changes[changed_storage].size(), 1u);
  std::vector<uint8_t> after = storage_bytes(last_changes[changed_storage][0]);
  std::vector<uint8_t> expected = before;
  const uint8_t written[] = {0xDE, 0xAD, 0xBE, 0xEF};
  std::copy(std::begin(written), std::end(written), expected.begin());
  ASSERT_NE(before, expected);
  EXPECT_EQ(after, expected);
}

// A storage monitor over dbg_loop's counter: the halt that ends a run
// reports the monitor's line changed, with the count the loop reached.
TEST_F(Run_Control_Road, AStorageMonitorOverTheCounterReportsItsLineChangedAtTheNextStop) {
  initialize();
  const std::string twin = debuggee("dbg_loop");
  const uint32_t counter = symbol_address(twin, "counter");
  ASSERT_NE(counter, 0u);
  prepare(debuggee("dbg_loop.exe"));
  const std::vector<int> pids = road_test::own_processes_of(twin);
  ASSERT_EQ(pids.size(), 1u);
  Bytes reply = round_trip(epdc_client::storage_open2_request(0, 0, hex_address(counter)));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  ASSERT_EQ(last_changes[changed_storage].size(), 1u);
  const std::vector<uint8_t> held = storage_bytes(last_changes[changed_storage][0]);
  ASSERT_EQ(held.size(), 16u);
  uint32_t last = 0;
  for (int run = 0; run < 2; ++run) {
    Bytes stopped;
    std::atomic<bool> sending{false};
    std::thread client([&] {
      const Bytes request = run_request(1);
      sending = true;
      EXPECT_EQ(engine().send(request), 0);
      stopped = take_reply(request);
    });
    while (!sending)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A halt before the run has let the loop go would find nothing to stop:
    // wait for the loop to burn time, past the start-up code (a quarter of a
    // second of its time, or eight seconds on a busy machine; the send's
    // watchdog allows ten).
    wait_for_ticks(pids[0], 25, std::chrono::seconds(8));
    EXPECT_EQ(engine().halt(0), 0);
    client.join();
    EXPECT_EQ(Reader(stopped).u32(4), 0u);
    EXPECT_NE(Reader(stopped).u32(8) & changed_storage, 0u) << run;
    ASSERT_EQ(last_changes[changed_storage].size(), 1u) << run;
    const Bytes &packet = last_changes[changed_storage][0];
    // Line 0 of the monitor, the one line that holds the counter.
    const size_t item = 20;
    ASSERT_EQ(Reader(packet).u32(item + 54), 1u);
    EXPECT_EQ(Reader(packet).u32(Reader(packet).u32(item + 60)), 0u);
    const std::vector<uint8_t> shown = storage_bytes(packet);
    ASSERT_EQ(shown.size(), 16u);
    const uint32_t count = uint32_t(shown[0]) | uint32_t(shown[1]) << 8 | uint32_t(shown[2]) << 16 |
                           uint32_t(shown[3]) << 24;
    EXPECT_NE(count, last) << run;
    last = count;
  }
}

} // namespace
