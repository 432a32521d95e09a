// The step into a user gives at the first stop, where the start left the
// program: at the first instruction of main. Programs of the gcc -m32 -g
// corpus, position-independent (whose main calls a helper without debug data
// to find its data: before the unit, from the C start-up code, or after it,
// the unit's own) and not, are debugged through the engine library's entry
// points under qemu-i386; gdb, attached to the same program under qemu-i386
// and stopped at main's first instruction, judges where its step stops.
#include "monitor_packets.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using road_test::changed_registers;

// Where gdb stands at main's first instruction and after a step from there.
struct Gdb_Step {
  uint32_t start = 0;
  uint32_t stop = 0;
};

Gdb_Step ask_gdb(const std::string &program) {
  const std::string text = road_test::gdb_under_qemu(
      "first_step", program,
      "-ex 'break *main' -ex continue -ex 'print/x $pc' -ex step -ex 'print/x $pc' -ex kill");
  static const std::regex pc(R"(^\$(\d+) = 0x([0-9a-f]+)$)");
  std::vector<uint32_t> pcs;
  std::istringstream lines(text);
  std::smatch m;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_match(line, m, pc))
      pcs.push_back(uint32_t(std::stoul(m[2], nullptr, 16)));
  EXPECT_EQ(pcs.size(), 2u) << text;
  Gdb_Step step;
  if (pcs.size() == 2) {
    step.start = pcs[0];
    step.stop = pcs[1];
  }
  return step;
}

class First_Step_Road : public road_test::Road_Test {
protected:
  First_Step_Road() : Road_Test("first_step_") {}
  void TearDown() override {
    Road_Test::TearDown();
    if (!folder_.empty())
      std::filesystem::remove_all(folder_);
  }
  // A copy of the corpus program NAME in a folder of this test's own: the engine reads its DWARF
  // data, as no twin stands beside it.
  std::string copy_of(const std::string &name) {
    if (folder_.empty())
      folder_ = road_test::own_folder("first_step");
    const std::filesystem::path copy = folder_ / name;
    std::filesystem::copy_file(road_test::corpus_program(name), copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy.string();
  }
  // A round trip whose register changes are noted.
  Bytes exchange(const Bytes &request) {
    Bytes reply = round_trip(request);
    if (const uint32_t eip = road_test::eip_in(last_changes[changed_registers]); eip != 0)
      eip_ = eip;
    return reply;
  }

  std::filesystem::path folder_;
  uint32_t eip_ = 0;
};

// Started, the program stands at main's first instruction, where gdb's break
// on *main stops; a step into from there stops where gdb's step does, on
// main's first line past its entry code or in the function its first line
// calls, and the program goes on.
TEST_F(First_Step_Road, AStepIntoAtTheFirstStopStopsWhereGdbsStepDoes) {
  const char *const programs[] = {"frames_O0", "list_O1", "values_O0", "list_static"};
  for (const char *name : programs) {
    SCOPED_TRACE(name);
    const std::string program = copy_of(name);
    const Gdb_Step gdb = ask_gdb(program);
    ASSERT_NE(gdb.start, 0u);
    ASSERT_NE(gdb.stop, gdb.start);
    initialize();
    Bytes reply = exchange(epdc_client::prepare_request(program));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
    reply = exchange(epdc_client::code_request(31));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
    reply = exchange(epdc_client::words_request(11, {1, 0, 1}));
    ASSERT_EQ(Reader(reply).u32(4), 0u);
    EXPECT_EQ(eip_, gdb.start) << "the first stop is main's first instruction";
    epdc_client::Step into;
    into.type = 1;
    into.view = 1;
    reply = exchange(epdc_client::step_request(into));
    Reader r(reply);
    ASSERT_EQ(r.u32(4), 0u) << r.text(r.u32(12));
    EXPECT_NE(r.u16(28), 3u) << "the program has not ended";
    EXPECT_NE(r.u16(28), 13u) << "the program has not ended";
    EXPECT_EQ(r.u32(34), 0u) << "no breakpoint hit";
    EXPECT_EQ(eip_, gdb.stop);
    reply = round_trip(epdc_client::code_request(25));
    EXPECT_EQ(Reader(reply).u32(4), 0u);
    EXPECT_TRUE(road_test::own_processes_of(program).empty());
    EXPECT_EQ(engine().disconnect(), 0);
  }
}

} // namespace
