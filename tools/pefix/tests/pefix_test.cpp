// pefix at the edge of its 16-bit fields: a value or a list count that fits
// is written as given; one past it is refused with the line, not wrapped.
#include "tool_output.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string err;
  std::string image; // empty when none was written
};

Outcome pefix(const fs::path &folder, const std::string &description) {
  std::ofstream(folder / "d.txt") << description;
  fs::remove(folder / "out.exe");
  fs::remove(folder / "out.exe.json");
  int status = 0;
  Outcome run;
  run.err = tool_output(std::string(PEFIX) + " '" + (folder / "d.txt").string() + "' '" +
                            (folder / "out.exe").string() + "' 2>&1 >/dev/null",
                        &status);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(folder / "out.exe", std::ios::binary);
  run.image.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

const std::string head = "section .text 0x60000020 4096\nnb 0 NB04 hll\n";

TEST(Pefix, SixteenBitFieldsAtTheirEdge) {
  const fs::path folder = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "pefix_edges";
  fs::create_directories(folder);
  for (const unsigned count : {65535u, 65536u}) {
    SCOPED_TRACE(count);
    // A line table of COUNT rows at an address seen nowhere else.
    std::string lines = "lines 1 0x12345678";
    for (unsigned i = 0; i < count; ++i)
      lines += " " + std::to_string(i % 60000 + 1) + ":1:" + std::to_string(i % 4096);
    Outcome run = pefix(folder, head + "module 1 m 1:0:16\n" + lines + "\n");
    const std::string header = std::string("\0\0\5\0\xff\xff\0\0\x78\x56\x34\x12", 12);
    if (count == 65535) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(run.image.find(header), std::string::npos);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err.rfind("pefix: more than 65535 items in: lines 1 0x12345678 1:1:0 ", 0), 0u)
          << run.err.substr(0, 200);
      EXPECT_EQ(run.image, "");
    }
    // A module of index COUNT.
    run = pefix(folder, head + "module " + std::to_string(count) + " m 1:0:16\n");
    if (count == 65535) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(tool_output("/usr/bin/python3 '" + std::string(std::getenv("ORX_SOURCE_DIR")) +
                            "/tools/pefix/pe_check.py' '" + (folder / "out.exe").string() + "' '" +
                            (folder / "out.exe.json").string() + "' 2>&1"),
                "");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "pefix: 65536 does not fit in 16 bits in: module 65536 m 1:0:16\n");
      EXPECT_EQ(run.image, "");
    }
  }
  fs::remove_all(folder);
}

} // namespace
