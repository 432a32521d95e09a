// An i386 ELF program built without -g, prepared by its own name through the
// engine library's entry points: the platform gives it a twin without debug
// data, and it is debugged at machine level as a PE without debug data is.
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace machine_level_road {

using road_test::changed_parts;
using road_test::changed_registers;
using road_test::items_of;
using road_test::output_of;

std::string in_quotes(const std::string &text) { return "'" + text + "'"; }

// EIP as the register rows of a reply's register packets give it; 0 without one.
uint32_t eip_in(const std::vector<Bytes> &packets) {
  uint32_t eip = 0;
  for (const Bytes &packet : packets)
    for (size_t item : items_of(packet)) {
      Reader r(packet);
      const uint32_t name_at = r.u32(item + 12);
      if (name_at != 0 && r.text(name_at) == "EIP")
        eip = uint32_t(std::stoul(r.text(r.u32(item + 16)), nullptr, 16));
    }
  return eip;
}

class Machine_Level_Road : public road_test::Road_Test {
protected:
  Machine_Level_Road() : Road_Test("machine_level_") {}
  void SetUp() override {
    Road_Test::SetUp();
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("machine_level_road_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    program_ = (folder_ / "nodebug").string();
    // A fixed program, so that its entry is where readelf says.
    const std::string build = "gcc -m32 -O0 -no-pie -o " + in_quotes(program_) + " " +
                              in_quotes(std::string(ORX_DWARF_CORPUS_SOURCE) + "/list.c");
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
  }
  void TearDown() override {
    Road_Test::TearDown();
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
  std::string program_;
};

TEST_F(Machine_Level_Road, AProgramWithoutDwarfStopsAtItsEntryAndRunsToItsEnd) {
  const std::string header = output_of("readelf -h " + in_quotes(program_));
  const size_t at = header.find("Entry point address:");
  ASSERT_NE(at, std::string::npos) << header;
  const uint32_t entry = uint32_t(std::strtoul(header.c_str() + at + 20, nullptr, 16));
  ASSERT_NE(entry, 0u);

  initialize();
  Bytes reply = round_trip(epdc_client::prepare_request(program_));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
  // Its parts have no debug data.
  size_t parts = 0;
  for (const Bytes &packet : last_changes[changed_parts])
    for (size_t item : items_of(packet)) {
      ++parts;
      EXPECT_EQ(Reader(packet).u8(item + 2) & 2, 0)
          << Reader(packet).text(Reader(packet).u32(item + 8));
    }
  EXPECT_GT(parts, 0u);

  reply = round_trip(epdc_client::code_request(31));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
  EXPECT_NE(Reader(reply).u16(28), 11u) << "stopped, not ended";
  // The registers: EIP at the program's entry.
  reply = round_trip(epdc_client::words_request(11, {1, 0, 1}));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  EXPECT_EQ(eip_in(last_changes[changed_registers]), entry);

  epdc_client::Step run;
  run.type = 5;
  reply = round_trip(epdc_client::step_request(run));
  Reader ended(reply);
  EXPECT_EQ(ended.u32(4), 0u);
  EXPECT_EQ(ended.u16(28), 3u);
  EXPECT_EQ(ended.text(ended.u32(12)), "The program has ended with exit code 0.");
}

} // namespace machine_level_road
