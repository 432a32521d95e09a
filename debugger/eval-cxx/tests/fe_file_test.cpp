// The front end's output files: opening, appending, paths and failures.
#include "driver/fe_file.h"

#include "driver/fe_driver.h"
#include "fe/fe_diagnostics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Checks the front end's output, binary and input file types on real files and devices. An output
// file opens itself on its first write, and a failure to open or write becomes one diagnostic plus
// a failed flag that silences later calls. An input file opens in its constructor and shows
// failure through the flag alone. All of them need a current driver, so the fixture makes one and
// installs a sink that collects the reports.
std::string fileTmp(const std::string &name) {
  return std::string(std::getenv("ORX_TEST_TMPDIR")) + "/" + name;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so tests where
// that matters check for existence separately.
std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Report {
  int number;
  std::string insert1;
};

// A driver for the file services and a sink that keeps every report.
class FeFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver_ = feCreateDriver();
    // The sink keeps copies of the number and first insert, with an empty text where there is
    // none.
    previous_ = orx::fe::feSetDiagnosticSink([this](const orx::fe::FeDiagnostic &d) {
      reports.push_back({d.number, d.inserts[0].value_or("")});
    });
    listEcho = false;
  }
  void TearDown() override {
    listEcho = false;
    // The lambda holds a pointer to this fixture, so the previous sink must be back before the
    // fixture is destroyed.
    orx::fe::feSetDiagnosticSink(previous_);
    driver_.reset();
  }
  std::vector<Report> reports;

private:
  std::unique_ptr<FeDriver> driver_;
  orx::fe::FeDiagnosticSink previous_;
};

TEST_F(FeFileTest, OutputOpensOnTheFirstWriteAndAppendsOnlyWhenAsked) {
  const std::string path = fileTmp("out.txt");
  {
    // The inner blocks matter: the FeFile's destructor closes the stream at the end of each, so
    // the text is on disk before contents reads it.
    FeFile f;
    f.path = path;
    EXPECT_FALSE(f.isOpen);
    EXPECT_FALSE(std::filesystem::exists(path));
    f.writeText("one ");
    EXPECT_TRUE(f.isOpen);
    f.write("two three", 3);
  }
  EXPECT_EQ(contents(path), "one two");
  {
    FeFile f;
    f.path = path;
    f.open(true);
    f.writeText("+");
  }
  EXPECT_EQ(contents(path), "one two+");
  {
    FeFile f;
    f.path = path;
    // A first write without open(true) starts the file afresh, so "one two+" is replaced, not
    // extended.
    f.writeText("new");
  }
  EXPECT_EQ(contents(path), "new");
  EXPECT_TRUE(reports.empty());
}

TEST_F(FeFileTest, WindowsFormPathsAreWritten) {
  std::string path = fileTmp("win.txt");
  std::string windows = path;
  for (char &c : windows)
    if (c == '/')
      c = '\\';
  FeFile f;
  f.path = windows;
  f.writeText("x");
  f.close();
  EXPECT_EQ(contents(path), "x");
  // Closing clears the path as well as the stream, so an object used again needs its path set
  // again.
  EXPECT_TRUE(f.path.empty());
  EXPECT_EQ(f.stream, nullptr);
}

TEST_F(FeFileTest, AnUnopenableOutputReports3015OnceAndThenNothing) {
  const std::string path = fileTmp("missing-dir/out.txt");
  FeFile f;
  f.path = path;
  f.writeText("a");
  f.writeText("b");
  const char bytes[4] = {1, 2, 3, 4};
  f.writeItems(bytes, 1, 4);
  // Neither an explicit open nor a position query retries a failed file. The first writeText made
  // the only report, and the calls after it add none.
  f.open(false);
  fpos_t position;
  f.getPosition(position);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].number, 3015);
  EXPECT_EQ(reports[0].insert1, path);
  EXPECT_TRUE(f.failed);
  EXPECT_FALSE(f.isOpen);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FeFileTest, ABinaryFileThatCannotBeMadeReports3015) {
  FeBinaryFile f;
  f.path = fileTmp("missing-dir/out.bin");
  const int word = 7;
  f.writeItems(&word, sizeof word, 1);
  f.writeItems(&word, sizeof word, 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].number, 3015);
  EXPECT_TRUE(f.failed);
}

TEST_F(FeFileTest, ItemsOfSizeZeroWriteNothing) {
  const std::string path = fileTmp("items.bin");
  FeFile f;
  f.path = path;
  const char bytes[3] = {'a', 'b', 'c'};
  // fwrite returns 0 items when the item size is 0. Against the count of 3 that would look like a
  // short write, so this case must not be reported as one.
  f.writeItems(bytes, 0, 3);
  f.close();
  EXPECT_TRUE(std::filesystem::exists(path)); // opened, as any write opens it
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(f.failed);
}

TEST_F(FeFileTest, AShortWriteReports3152OnceAndTheFileStaysFailed) {
  FeFile f;
  f.path = "/dev/full";
  f.open(true);                        // a device cannot be truncated: opened for appending
  const std::string block(40000, 'x'); // more than the stream's buffer
  // /dev/full refuses all data with a "no space" error. The block does not fit the buffer, so the
  // failure shows inside this call and not at the close.
  f.write(block.data(), block.size());
  f.writeText("more");
  f.writeItems(block.data(), 1, block.size());
  f.close();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].number, 3152);
  EXPECT_EQ(reports[0].insert1, "/dev/full");
  EXPECT_TRUE(f.failed);
}

TEST_F(FeFileTest, OutputLostWhenTheStreamIsClosedReports3152) {
  FeFile f;
  f.path = "/dev/full";
  f.open(true);
  f.writeText("buffered"); // fits the buffer: the failure shows only when it is flushed
  EXPECT_TRUE(reports.empty());
  f.close();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].number, 3152);
  // The report still names the file, although close also clears the path.
  EXPECT_EQ(reports[0].insert1, "/dev/full");
}

TEST_F(FeFileTest, PositionsFailOnAPipe) {
  const std::string fifo = fileTmp("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for writing waits until it has a reader. The non-blocking read end opens at
  // once, so the FeFile below does not hang.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    FeFile f;
    f.path = fifo;
    f.open(true); // a pipe cannot be truncated: opened for appending
    ASSERT_TRUE(f.isOpen);
    f.writeText("x");
    fpos_t position{};
    f.setPosition(position);
    // The second failing call is silent, because the first one already marked the file as failed.
    f.setPosition(position);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].number, 3009);
    EXPECT_EQ(reports[0].insert1, fifo);
    EXPECT_TRUE(f.failed);
  }
  reports.clear();
  {
    FeFile f;
    f.path = fifo;
    f.open(true);
    ASSERT_TRUE(f.isOpen);
    fpos_t position{};
    ::testing::internal::CaptureStderr();
    // A failed position query prints to stderr and sets the flag but sends no diagnostic, unlike
    // setPosition with its 3009.
    f.getPosition(position);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Get Error", 0), 0u) << err;
    EXPECT_TRUE(f.failed);
    EXPECT_TRUE(reports.empty());
    f.writeText("y");
    EXPECT_TRUE(reports.empty());
  }
  ::close(reader);
}

TEST_F(FeFileTest, ABinaryFileReadsBackFromAStoredPosition) {
  FeBinaryFile f;
  f.path = fileTmp("data.bin");
  const uint32_t words[2] = {0x11223344u, 0x55667788u};
  f.writeItems(&words[0], sizeof words[0], 1);
  fpos_t second;
  f.getPosition(second);
  f.writeItems(&words[1], sizeof words[1], 1);
  // The stored position is offset 4, just after the first word, so the read returns the second.
  // Moving the position is also what C streams require between writing and reading. The next read
  // is at the end of the file and gives 0.
  f.setPosition(second);
  uint32_t back = 0;
  EXPECT_EQ(f.read(sizeof back, &back), sizeof back);
  EXPECT_EQ(back, words[1]);
  EXPECT_EQ(f.read(sizeof back, &back), 0u);
  EXPECT_TRUE(reports.empty());
}

TEST_F(FeFileTest, ClosingASharedFileKeepsItsStreamAndPath) {
  const std::string path = fileTmp("shared.txt");
  FeFile f;
  f.path = path;
  f.writeText("kept");
  f.shared = true;
  FILE *stream = f.stream;
  // While shared is set, close leaves stream, path and open state alone, so the write after it
  // still works. Only the close after the flag is cleared ends the file.
  f.close();
  EXPECT_EQ(f.stream, stream);
  EXPECT_EQ(f.path, path);
  EXPECT_TRUE(f.isOpen);
  f.writeText(" open");
  f.shared = false;
  f.close();
  EXPECT_EQ(f.stream, nullptr);
  EXPECT_FALSE(f.isOpen);
  EXPECT_EQ(contents(path), "kept open");
}

TEST_F(FeFileTest, ATemporaryFileIsRemovedWhenClosed) {
  const std::string path = fileTmp("temp.bin");
  FeBinaryFile f;
  f.path = path;
  // The file exists under its path while open; the removal is part of close.
  f.deleteOnClose = true;
  f.writeItems("abc", 1, 3);
  EXPECT_TRUE(std::filesystem::exists(path));
  f.close();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(reports.empty());
}

TEST_F(FeFileTest, EchoPrintsEveryWriteEvenOfAFailedFile) {
  const std::string path = fileTmp("echo.txt");
  listEcho = true;
  ::testing::internal::CaptureStdout();
  {
    FeFile f;
    f.path = path;
    f.writeText("seen\n");
    FeFile broken;
    broken.path = fileTmp("missing-dir/x");
    broken.writeText("also\n");
    broken.writeText("again\n");
  }
  // The echo does not depend on the file: both texts of the broken file are printed, though
  // neither is stored and only the first attempt is reported.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "seen\nalso\nagain\n");
  EXPECT_EQ(contents(path), "seen\n");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].number, 3015);
}

TEST_F(FeFileTest, InputFilesOpenWhenMadeAndAMissingOneFailsQuietly) {
  const std::string path = fileTmp("in.txt");
  std::ofstream(path, std::ios::binary) << "first\nsecond line\nlast";
  {
    FeInputFile in(path.c_str(), false);
    EXPECT_TRUE(in.isOpen);
    EXPECT_FALSE(in.failed);
    // With 8 bytes, readLine returns at most 7 characters and the terminator. "second line"
    // therefore comes in two parts, "second " and then "line" with its line end.
    char line[8];
    ASSERT_NE(in.readLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "first\n");
    ASSERT_NE(in.readLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "second "); // at most size - 1 characters
    ASSERT_NE(in.readLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "line\n");
    ASSERT_NE(in.readLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "last");
    // The last line has no line end and is still returned; null comes only when nothing is left.
    EXPECT_EQ(in.readLine(line, sizeof line), nullptr);
  }
  {
    FeInputFile in(path.c_str(), true);
    char bytes[5] = {};
    EXPECT_EQ(in.read(5, bytes), 5u);
    // read adds no terminator and fills all five bytes, so the string is built with an explicit
    // length.
    EXPECT_EQ(std::string(bytes, 5), "first");
  }
  FeInputFile missing(fileTmp("none.txt").c_str(), false);
  EXPECT_TRUE(missing.failed);
  EXPECT_FALSE(missing.isOpen);
  char buffer[4];
  EXPECT_EQ(missing.read(4, buffer), 0u);
  EXPECT_EQ(missing.readLine(buffer, 4), nullptr);
  EXPECT_TRUE(reports.empty());
}

TEST_F(FeFileTest, OptionLinesPadTheNameTo15Columns) {
  const std::string path = fileTmp("options.txt");
  {
    FeFile f;
    f.path = path;
    writeOptionLine(f, "source");
    writeOptionLine(f, "a-name-longer-than-15");
  }
  // "source" has 6 characters and gets 9 spaces to reach 15. The 21 characters of the longer name
  // are neither cut nor padded.
  EXPECT_EQ(contents(path), std::string(34, ' ') + ": /qsource" + std::string(9, ' ') + "\n" +
                                std::string(34, ' ') + ": /qa-name-longer-than-15\n");
}

// Uses no fixture, so no driver exists and the sink is set by hand. The output file reports 3015
// and the input file only sets its flag, which is why a single number is expected.
TEST(FeFileWithoutDriver, NothingOpensWithoutADriver) {
  std::vector<int> numbers;
  auto previous = orx::fe::feSetDiagnosticSink(
      [&](const orx::fe::FeDiagnostic &d) { numbers.push_back(d.number); });
  const std::string path = fileTmp("nodriver.txt");
  {
    FeFile f;
    f.path = path;
    f.writeText("x");
    EXPECT_TRUE(f.failed);
  }
  FeInputFile in(path.c_str(), false);
  EXPECT_TRUE(in.failed);
  orx::fe::feSetDiagnosticSink(previous);
  EXPECT_EQ(numbers, std::vector<int>{3015});
  EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
