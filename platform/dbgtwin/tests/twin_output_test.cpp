// The twin's output through a buffer far smaller than a twin: writes that fill it,
// writes larger than it, zeros, and headers filled in later both in the buffer and
// in the file, against the same bytes made in memory; and the same through a FIFO,
// which is held whole.
#include "twin_output.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

using dbgtwin::Bytes;

Bytes run_of(size_t count, uint8_t first) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

// The steps on OUT and on EXPECTED alike.
void write_steps(dbgtwin::Twin_Output &out, Bytes &expected) {
  const auto put = [&](const Bytes &bytes) {
    out.write(bytes);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  };
  const auto put_at = [&](uint64_t at, const Bytes &bytes) {
    out.write_at(at, bytes);
    std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<long>(at));
  };
  put(run_of(10, 1));                // header room, kept in the buffer
  put(run_of(12, 50));               // fills the buffer: the first goes to the file
  put(run_of(40, 100));              // larger than the buffer: straight to the file
  out.zeros(20);                     // more than the buffer holds
  expected.insert(expected.end(), 20, 0);
  put(run_of(5, 200));
  ASSERT_EQ(out.position(), expected.size());
  put_at(expected.size() - 3, run_of(2, 7)); // still in the buffer
  put_at(2, run_of(4, 9));                   // long in the file
  put_at(60, run_of(20, 30));                // from the file into the buffer
  put(run_of(3, 90));
}

Bytes read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class Twin_Output_Test : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("twin-output-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(Twin_Output_Test, AFileGetsEveryWriteInItsPlace) {
  const std::string path = (folder_ / "twin.exe").string();
  dbgtwin::Twin_Output out(16);
  ASSERT_EQ(out.open(path), 0);
  Bytes expected;
  write_steps(out, expected);
  ASSERT_EQ(out.commit(), 0);
  EXPECT_EQ(read_file(path), expected);
}

TEST_F(Twin_Output_Test, AFifoGetsTheSameBytes) {
  const std::string path = (folder_ / "fifo").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  Bytes got;
  std::thread reader([&] { got = read_file(path); });
  dbgtwin::Twin_Output out(16);
  Bytes expected;
  const int opened = out.open(path);
  if (opened == 0) {
    write_steps(out, expected);
    EXPECT_EQ(out.commit(), 0);
  }
  reader.join();
  ASSERT_EQ(opened, 0);
  EXPECT_EQ(got, expected);
}

} // namespace
