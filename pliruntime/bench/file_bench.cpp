// Record and stream files against the C library: WRITE then READ of 10^5
// 80-byte FIXED records against raw write and read with the same buffer, and
// PUT LIST of 10^5 FIXED DECIMAL(9,2) values against fprintf.
#include "orxws20.h"
#include "pli_file_builder.h"
#include "pli_test_support.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Each pass opens, transfers and closes a whole file, so the times include opening, flushing and
// closing, spread over this many records. The runtime's files are tied to a path through a DD:
// environment variable held by ScopedEnv, while the C library's open the path directly. Each
// benchmark removes its file after the loop.
constexpr int kRecords = 100000;

// The process id keeps simultaneous runs apart, and the name keeps the benchmarks of one run
// apart.
std::string bench_path(const char *name) {
  return std::string(P_tmpdir) + "/orx_bench_" + std::to_string(getpid()) + name;
}

void BM_RecordWriteRead(benchmark::State &state) {
  const std::string path = bench_path("_records.dat");
  // The part after DD: must match the name given to PliFile. The record size of 80 has to agree
  // with the string written and the length read below.
  plitest::ScopedEnv dd("DD:BENCH", path + ",type(fixed),recsize(80),append(n)");
  const std::string record(80, 'R');
  for (auto _ : state) {
    plitest::PliFile out("BENCH", PLI_ATTR_RECORD | PLI_ATTR_OUTPUT);
    for (int i = 0; i < kRecords; ++i)
      out.write(record);
    out.close(true);
    plitest::PliFile in("BENCH", PLI_ATTR_RECORD | PLI_ATTR_INPUT);
    for (int i = 0; i < kRecords; ++i)
      benchmark::DoNotOptimize(in.read(80));
    in.close(true);
  }
  unlink(path.c_str());
}
BENCHMARK(BM_RecordWriteRead)->Unit(benchmark::kMillisecond);

void BM_RawWriteRead(benchmark::State &state) {
  const std::string path = bench_path("_raw.dat");
  char buffer[80];
  for (auto _ : state) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Each record is a system call of its own, 200000 per pass with the reads.
    for (int i = 0; i < kRecords; ++i)
      benchmark::DoNotOptimize(write(fd, buffer, sizeof buffer));
    close(fd);
    fd = open(path.c_str(), O_RDONLY);
    for (int i = 0; i < kRecords; ++i)
      benchmark::DoNotOptimize(read(fd, buffer, sizeof buffer));
    close(fd);
  }
  unlink(path.c_str());
}
BENCHMARK(BM_RawWriteRead)->Unit(benchmark::kMillisecond);

void BM_PutList(benchmark::State &state) {
  const std::string path = bench_path("_put.txt");
  plitest::ScopedEnv dd("DD:PUTB", path + ",type(lf),append(n)");
  // The value fills all nine digits and is packed once, outside the timed loop.
  plitest::Bytes value = plitest::pack("1234567.89", 9, 2);
  for (auto _ : state) {
    plitest::PliFile f("PUTB", PLI_ATTR_STREAM | PLI_ATTR_OUTPUT);
    for (int i = 0; i < kRecords; ++i)
      plitest::putList(f.dcl(), {plitest::arithmeticItem(value.data(), plitest::fixedDec(9, 2))});
    f.close(true);
  }
  unlink(path.c_str());
}
BENCHMARK(BM_PutList)->Unit(benchmark::kMillisecond);

void BM_Fprintf(benchmark::State &state) {
  const std::string path = bench_path("_printf.txt");
  for (auto _ : state) {
    FILE *f = std::fopen(path.c_str(), "w");
    for (int i = 0; i < kRecords; ++i)
      std::fprintf(f, "%12.2f ", 1234567.89);
    // Closing inside the loop counts the flush of the stream's buffer in the time.
    std::fclose(f);
  }
  unlink(path.c_str());
}
BENCHMARK(BM_Fprintf)->Unit(benchmark::kMillisecond);

} // namespace
