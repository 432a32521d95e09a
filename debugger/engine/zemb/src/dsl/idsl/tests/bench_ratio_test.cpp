// tools/bench-ratio: the ratios it prints from a benchmark run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Runs the bench-ratio script on small JSON runs and compares its exit status and printed text.
// entry builds one benchmark record, a test joins records into a run, and bench_ratio writes the
// run to a file, starts the script through a pipe and collects its standard output. Each call
// overwrites the same file name, so calls sharing a directory must follow one another.
struct Result {
  int status;
  std::string out;
};

// Needs ORX_SOURCE_DIR in the environment to find the script; the directory for the JSON file
// falls back to /tmp.
Result bench_ratio(const std::string &json) {
  const char *dir = std::getenv("ORX_TEST_TMPDIR");
  std::string path = std::string(dir ? dir : "/tmp") + "/bench_ratio_run.json";
  // The temporary stream closes at the end of this statement, so the JSON is on disk before the
  // script opens it.
  std::ofstream(path) << json;
  // Standard error is dropped, so out holds standard output alone and the failure cases can expect
  // it to be empty.
  std::string command = std::string("/usr/bin/python3 '") + std::getenv("ORX_SOURCE_DIR") +
                        "/tools/bench-ratio' '" + path + "' 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  // A status of -1 stays if the pipe can't be opened, which fails the tests that expect 0.
  Result r{-1, ""};
  if (!pipe)
    return r;
  char buf[512];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
    r.out.append(buf, n);
  // pclose waits for the command and returns a wait status, not the bare exit code: exit code 1
  // typically reads as 256. The tests therefore only compare it with 0.
  r.status = pclose(pipe);
  return r;
}

// extra is pasted right after the rate, so it must bring its own leading comma.
std::string entry(const std::string &name, double rate, const std::string &extra = "") {
  return "{\"name\": \"" + name + "\", \"run_name\": \"" + name +
         "\", \"run_type\": \"iteration\", \"items_per_second\": " + std::to_string(rate) + extra +
         "}";
}

// 2.5e6 / 1.0e6 prints as 2.50, and the share 0.0213 as 2.13%. BM_make_length_map adds no line to
// the expected output.
TEST(BenchRatio, PrintsRatiosToLlvmAndTheRejectedShare) {
  std::string json = "{\"context\": {}, \"benchmarks\": [" + entry("BM_llvm", 1.0e6) + ", " +
                     entry("BM_disassemble_instruction", 2.5e6) + ", " +
                     entry("BM_scan_instruction", 0.5e6, ", \"rejected_share\": 0.0213") + ", " +
                     entry("BM_make_length_map", 9.0e6) + "]}";
  Result r = bench_ratio(json);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "disassemble/llvm  2.50\n"
                   "scan/llvm         0.50\n"
                   "rejected starts   2.13%\n");
}

TEST(BenchRatio, PrintsListingRatesOverOneDecodingPass) {
  std::string json = "{\"benchmarks\": [" + entry("BM_disassemble_block", 4.0e5) + ", " +
                     entry("BM_build_chunks", 6.0e6) + ", " + entry("BM_page_lines", 1.0e6) + ", " +
                     entry("BM_random_line_text", 2.0e4) + ", " +
                     entry("BM_random_line_of_address", 5.0e6) + ", " +
                     entry("BM_mixed_view_blocks", 8.0e6) + "]}";
  Result r = bench_ratio(json);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "chunks/pass           15.0000\n"
                   "paging/pass           2.5000\n"
                   "line_text/pass        0.0500\n"
                   "line_of_address/pass  12.5000\n"
                   "mixed_blocks/pass     20.0000\n");
  // Without the block rate there is no divisor, so the script must fail and print nothing.
  r = bench_ratio("{\"benchmarks\": [" + entry("BM_build_chunks", 6.0e6) + "]}");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
}

// The names carry suffixes such as /iterations:400, which the script has to accept. The last two
// ratios are 8.0e3 / 4.0e3 = 2 and 9.0e3 / 3.0e3 = 3.
TEST(BenchRatio, PrintsRunControlRatesOverGdbsAndTheEventsPerStep) {
  const std::string step = "BM_range_step/iterations:400";
  std::string json =
      "{\"benchmarks\": [" +
      entry(step, 8.0e3, ", \"events_per_step\": 1.0, \"events_per_instruction\": 0.2857") + ", " +
      entry("BM_gdb_stepi/1400/iterations:3/manual_time", 4.0e3) + ", " +
      entry("BM_stack_walk/iterations:20", 9.0e3) + ", " +
      entry("BM_gdb_bt/iterations:3/manual_time", 3.0e3) + "]}";
  Result r = bench_ratio(json);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "debug events per step       1.00\n"
                   "events per instruction      0.2857 (gdb stepi 1)\n"
                   "range step/gdb stepi        2.0000\n"
                   "stack walk/gdb bt           3.0000\n");
  // A step entry without its event counts or the gdb rates must not give partial output.
  r = bench_ratio("{\"benchmarks\": [" + entry(step, 8.0e3) + "]}");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
}

// 1.0e6 / 8.0e6 = 0.125; the walk's rate without the vector's is an error.
TEST(BenchRatio, PrintsTheMonitorTreeDecodeAndWalkOverThePlainVectorDecode) {
  std::string json = "{\"benchmarks\": [" + entry("BM_ToolkitDecodeAndWalk", 1.0e6) + ", " +
                     entry("BM_PlainDecodeIntoVector", 8.0e6) + "]}";
  Result r = bench_ratio(json);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "decode and walk/vector      0.1250\n");
  r = bench_ratio("{\"benchmarks\": [" + entry("BM_ToolkitDecodeAndWalk", 1.0e6) + "]}");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
}

// Covers valid JSON that lacks the rates to compare, and input that isn't JSON at all.
TEST(BenchRatio, IncompleteRunIsAnError) {
  Result r = bench_ratio("{\"benchmarks\": [" + entry("BM_llvm", 1.0e6) + "]}");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
  r = bench_ratio("not json");
  EXPECT_NE(r.status, 0);
}

} // namespace
