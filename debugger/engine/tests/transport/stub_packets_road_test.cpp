// What the engine says to qemu-i386's stub for a conditional breakpoint: a
// recording proxy that stands in for qemu-i386 on PATH counts the packets of
// each false hit of "i == 199" in f in dbg_calls, judged through the engine
// library's entry points with the C++ evaluator. A false hit is one stop of
// the stub: its registers (g), the argument's memory (m), what the
// instruction under the breakpoint (carried out in place) reads (m), the
// registers it changed, and the continue: five packets at f's body (a load
// into edx: G for edx and eip, then c), three at its closing line (a nop:
// the continue names the next Eip, c ADDR).
#include "road_test.hpp"

#include <win32/environment.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using road_test::changed_breakpoints;
using road_test::changed_parts;
using road_test::items_of;

struct False_Hits {
  const char *name;
  uint32_t line; // in dbg_calls.c
  double packets;
};

// f's body starts with a load of total, its closing line with a nop.
constexpr False_Hits kFalseHits[] = {{"AtALoad", 5, 5.0}, {"AtANop", 6, 3.0}};

// A continue, plain or from an address (c ADDR).
bool is_continue(const std::string &packet) {
  return !packet.empty() && packet[0] == 'c' &&
         packet.find_first_not_of("0123456789abcdef", 1) == std::string::npos;
}

// Sets a variable in both the C library's environment and the platform's.
void set_variable(const std::string &name, const std::string &value) {
  setenv(name.c_str(), value.c_str(), 1);
  SetEnvironmentVariableA(name.c_str(), value.c_str());
}

std::vector<std::string> logged(const std::string &log) {
  std::vector<std::string> packets;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    packets.push_back(line);
  return packets;
}

class Stub_Packets_Road : public road_test::Program_Copy_Road_Test,
                          public testing::WithParamInterface<False_Hits> {
protected:
  Stub_Packets_Road()
      : Program_Copy_Road_Test("stub_packets_", "stub_packets", road_test::debuggee("dbg_calls")) {}
};

TEST_P(Stub_Packets_Road, AFalseConditionTakesNoMorePacketsAHitThanItNeeds) {
  const False_Hits &hits_at = GetParam();
  std::string real = road_test::output_of("command -v qemu-i386");
  while (!real.empty() && (real.back() == '\n' || real.back() == ' '))
    real.pop_back();
  ASSERT_FALSE(real.empty());
  const std::filesystem::path scripts = folder_ / "path";
  std::filesystem::create_directories(scripts);
  std::filesystem::create_symlink(ORX_STUB_PROXY, scripts / "qemu-i386");
  const std::string log = (folder_ / "packets").string();
  set_variable("ORX_REAL_QEMU", real);
  set_variable("ORX_PACKET_LOG", log);
  set_variable("PATH", scripts.string() + ":" + std::getenv("PATH"));

  initialize();
  Bytes reply = round_trip(epdc_client::prepare_request(program_));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
  uint16_t part = 0;
  for (const Bytes &packet : last_changes[changed_parts])
    for (size_t at : items_of(packet)) {
      Reader r(packet);
      if ((r.u8(at + 2) & 2) != 0 && r.text(r.u32(at + 8)).find("dbg_calls.c") != std::string::npos)
        part = r.u16(at);
    }
  ASSERT_NE(part, 0);
  reply = round_trip(epdc_client::code_request(31));
  ASSERT_EQ(Reader(reply).u32(4), 0u);

  // The packets up to here set the program up; those of a run to i == 9
  // stop there too, so the false hits between 9 and 199 are counted alone.
  epdc_client::Breakpoint_Set set;
  set.part = part;
  set.line = hits_at.line;
  auto conditional = [&](const std::string &condition) {
    set.condition = condition;
    Bytes made = round_trip(epdc_client::breakpoint_set_request(set));
    EXPECT_EQ(Reader(made).u32(4), 0u) << Reader(made).text(24);
    return last_changes[changed_breakpoints].empty()
               ? 0u
               : Reader(last_changes[changed_breakpoints].back()).u32(20);
  };
  auto run_to = [&](uint32_t breakpoint) {
    epdc_client::Step step;
    step.type = 5;
    step.view = 1;
    const Bytes stopped = round_trip(epdc_client::step_request(step));
    Reader r(stopped);
    EXPECT_EQ(r.u32(4), 0u);
    return r.u32(34) != 0 && r.u32(38) == breakpoint;
  };
  const uint32_t early = conditional("i == 9");
  ASSERT_NE(early, 0u);
  ASSERT_TRUE(run_to(early));
  reply = round_trip(epdc_client::word_request(32, early));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  const uint32_t late = conditional("i == 199");
  ASSERT_NE(late, 0u);
  const size_t first = logged(log).size();
  ASSERT_TRUE(run_to(late)) << "the stop at i == 199, once";
  const std::vector<std::string> packets = logged(log);
  ASSERT_GT(packets.size(), first);

  // The first hit also reads what the new breakpoint's first stop needs once
  // (its frame, the code after it); the count starts after its resume (the
  // second "c", the first being the resume from the stop at i == 9) and ends
  // with the last resume, one a false hit. The true stop then reads what
  // the stop shows, as any stop does.
  size_t start = first;
  for (int resumes = 0; start < packets.size() && resumes < 2; ++start)
    resumes += is_continue(packets[start]);
  ASSERT_LT(start, packets.size()) << "the first false hit resumes";
  size_t end = packets.size();
  while (end > start && !is_continue(packets[end - 1]))
    --end;
  std::map<std::string, int> kinds;
  // A register block's hex digits are not part of its kind.
  auto kind_of = [](const std::string &packet) -> std::string {
    if (is_continue(packet))
      return "c";
    if (packet[0] == 'G')
      return "G";
    return packet.substr(0, packet.find_first_of(",:;0123456789"));
  };
  for (size_t at = start; at < end; ++at)
    ++kinds[kind_of(packets[at])];
  std::string seen;
  for (const auto &[kind, count] : kinds)
    seen += kind + " " + std::to_string(count) + "; ";
  const double hits = kinds["c"];
  ASSERT_GE(hits, 180) << seen;
  const double per_hit = double(end - start) / hits;
  RecordProperty("packets_per_hit", std::to_string(per_hit));
  RecordProperty("packet_kinds", seen);
  EXPECT_LE(per_hit, hits_at.packets) << seen;
  EXPECT_EQ(kinds.count("M"), 0u) << seen;
  EXPECT_EQ(kinds.count("qfThreadInfo"), 0u) << seen;
  reply = round_trip(epdc_client::code_request(25));
  EXPECT_EQ(Reader(reply).u32(4), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lines, Stub_Packets_Road, testing::ValuesIn(kFalseHits),
                         [](const testing::TestParamInfo<False_Hits> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
