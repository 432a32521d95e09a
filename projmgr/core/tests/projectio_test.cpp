// Queued access to section-key files: shared opens, queued writes, busy files.
#include "argdump.h"
#include "iphprjio.hpp"
#include "test_files.h"
#include "trace_capture.h"

#include <iphexcpt.hpp>
#include <iphpjio.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

const std::string kProject = "-Info\r\n+a=1\r\n+b=2\r\n-Other\r\n+c=3\r\n";

std::string bytes(const IString &text) { return std::string(text.data(), text.length()); }

// What a rewrite wrote, before the end-of-file byte it ends with.
std::string content(const std::string &file) {
  const std::string all = readBytes(file);
  return all.substr(0, all.find('\x1A'));
}

TEST(ProjectIO, NestedOpensShareOneReader) {
  const std::string file = folder() + "/p.pxp";
  writeBytes(file, kProject);
  IPHProjectIO io(file.c_str(), 50, 50);
  ASSERT_EQ(io.open(), 1);
  // Changed behind the reader: the second open does not read the file again.
  writeBytes(file, "-Info\r\n+a=changed\r\n");
  ASSERT_EQ(io.open(), 1);
  EXPECT_EQ(io.openCount(), 2);
  EXPECT_EQ(bytes(io.read("Info", "a")), "1");
  EXPECT_EQ(io.close(), 1);
  EXPECT_EQ(bytes(io.read("Info", "a")), "1");
  EXPECT_EQ(io.close(), 1);
  EXPECT_EQ(io.openCount(), 0);
  EXPECT_EQ(bytes(io.read("Info", "a")), "");
  // A new open reads the file as it is now.
  ASSERT_EQ(io.open(), 1);
  EXPECT_EQ(bytes(io.read("Info", "a")), "changed");
  EXPECT_EQ(io.close(), 1);
}

TEST(ProjectIO, ReadQueryAndMissingKeys) {
  const std::string file = folder() + "/p.pxp";
  writeBytes(file, kProject);
  IPHProjectIO io(file.c_str(), 50, 50);
  EXPECT_EQ(bytes(io.read("Info", "a")), "") << "not open";
  ASSERT_EQ(io.open(), 1);
  EXPECT_EQ(bytes(io.query("Info")), std::string("a\0b\0", 4));
  EXPECT_EQ(bytes(io.read(nullptr, nullptr)), std::string("Info\0Other\0", 11));
  EXPECT_EQ(bytes(io.read("Other", "c")), "3");
  EXPECT_EQ(bytes(io.read("Info", "missing")), "");
  EXPECT_EQ(bytes(io.read("Missing", "a")), "");
  EXPECT_EQ(bytes(io.query("Missing")), "");
  EXPECT_EQ(io.close(), 1);
}

TEST(ProjectIO, QueuedWritesAreAppliedOldestFirstInOneRewrite) {
  struct Case {
    const char *name;
    void (*queue)(IPHProjectIO &);
    std::string expected;
  };
  const Case cases[] = {
      {"last value wins",
       [](IPHProjectIO &io) {
         io.write("Info", "a", "first");
         io.write("Info", "a", "second");
       },
       "-Info\r\n+a=second\r\n+b=2\r\n-Other\r\n+c=3\r\n"},
      {"erase after write",
       [](IPHProjectIO &io) {
         io.write("Info", "a", "x");
         io.erase("Info", "a");
       },
       "-Info\r\n+b=2\r\n-Other\r\n+c=3\r\n"},
      {"write after erase",
       [](IPHProjectIO &io) {
         io.erase("Info", "b");
         io.write("Info", "b", "back");
       },
       "-Info\r\n+a=1\r\n+b=back\r\n-Other\r\n+c=3\r\n"},
      {"empty value and new section",
       [](IPHProjectIO &io) {
         io.write("Other", "c", "");
         io.write("New", "k", "v");
       },
       "-Info\r\n+a=1\r\n+b=2\r\n-Other\r\n+c=\r\n-New\r\n+k=v\r\n"},
  };
  for (const Case &c : cases) {
    const std::string file = folder() + "/p.pxp";
    writeBytes(file, kProject);
    IPHProjectIO io(file.c_str(), 50, 50);
    c.queue(io);
    EXPECT_EQ(io.writeAll(), 1) << c.name;
    EXPECT_EQ(content(file), c.expected) << c.name;
    // The queue is empty afterwards: a second flush writes nothing.
    writeBytes(file, "-Z\r\n");
    EXPECT_EQ(io.writeAll(), 1) << c.name;
    EXPECT_EQ(readBytes(file), "-Z\r\n") << c.name;
  }
}

TEST(ProjectIO, EraseOfMissingKeyLeavesFileUnchanged) {
  const std::string file = folder() + "/p.pxp";
  writeBytes(file, kProject);
  IPHProjectIO io(file.c_str(), 50, 50);
  io.erase("Info", "nothere");
  io.erase("Nowhere", "a");
  EXPECT_EQ(io.writeAll(), 1);
  EXPECT_EQ(readBytes(file), kProject);
  EXPECT_EQ(io.writeAll(), 1) << "nothing queued";
}

TEST(ProjectIO, WriteInsideOpenIsLost) {
  const std::string file = folder() + "/p.pxp";
  writeBytes(file, kProject);
  IPHProjectIO io(file.c_str(), 50, 50);
  ASSERT_EQ(io.open(), 1);
  io.write("Info", "a", "lost");
  TraceCapture trace(1);
  EXPECT_EQ(io.close(), 1);
  const auto lines = trace.lines();
  EXPECT_TRUE(inOrder(lines, {"Write failure!", "Retry count exceeded, discarding data!"}))
      << joined(lines);
  EXPECT_EQ(readBytes(file), kProject);
  // The value is gone from the queue too.
  EXPECT_EQ(io.writeAll(), 1);
  EXPECT_EQ(readBytes(file), kProject);
}

TEST(ProjectIO, DestructionDiscardsQueuedData) {
  const std::string file = folder() + "/p.pxp";
  writeBytes(file, kProject);
  TraceCapture trace(3);
  {
    IPHProjectIO io(file.c_str(), 50, 50);
    io.write("Info", "a", "never");
    io.erase("Info", "b");
  }
  const auto lines = trace.lines();
  EXPECT_TRUE(contains(lines, "Discarding queued data")) << joined(lines);
  EXPECT_EQ(readBytes(file), kProject);
}

TEST(ProjectIO, CloseWithoutOpen) {
  const std::string file = folder() + "/p.pxp";
  writeBytes(file, kProject);
  IPHProjectIO io(file.c_str(), 50, 50);
  TraceCapture trace(3);
  EXPECT_EQ(io.close(), 0);
  EXPECT_TRUE(contains(trace.lines(), "File was never opened"));
}

TEST(ProjectIO, MissingOrInvalidFileDoesNotOpen) {
  const std::string dir = folder();
  for (const std::string &file : {dir + "/missing.pxp", dir + "/bad name.txt"}) {
    if (file.ends_with(".txt"))
      writeBytes(file, kProject);
    IPHProjectIO io(file.c_str(), 50, 50);
    TraceCapture trace(3);
    EXPECT_EQ(io.open(), 0) << file;
    const auto lines = trace.lines();
    EXPECT_TRUE(contains(lines, "Open failed")) << file << "\n" << joined(lines);
    EXPECT_FALSE(contains(lines, "First open timeout")) << file;
    EXPECT_EQ(io.openCount(), 0);
  }
}

TEST(ProjectIO, OpenWhileWriterHoldsTheFile) {
  const std::string file = folder() + "/p.pxp";
  writeBytes(file, kProject);
  auto writer = std::make_unique<IPHPjio>(file.c_str(), 2, 50, 50);
  IPHProjectIO io(file.c_str(), 5, 5);
  TraceCapture trace(3);
  EXPECT_EQ(io.open(), 0);
  const auto lines = trace.lines();
  EXPECT_TRUE(inOrder(lines, {"First open timeout", "Second open timeout", "Final open failed"}))
      << joined(lines);
  EXPECT_EQ(io.openCount(), 0);
  writer.reset();
  EXPECT_EQ(io.open(), 1);
  EXPECT_EQ(bytes(io.read("Info", "b")), "2");
  EXPECT_EQ(io.close(), 1);
}

TEST(ProjectIO, FlushWhileReaderHoldsTheFile) {
  const std::string file = folder() + "/p.pxp";
  writeBytes(file, kProject);
  auto reader = std::make_unique<IPHPjio>(file.c_str(), 0, 50, 50);
  IPHProjectIO io(file.c_str(), 5, 5);
  io.write("Info", "a", "dropped");
  TraceCapture trace(3);
  EXPECT_EQ(io.writeAll(), 0);
  const auto lines = trace.lines();
  EXPECT_TRUE(inOrder(lines, {"First open timed out", "Final open failed", "Write failure!",
                              "Retry count exceeded, discarding data!"}))
      << joined(lines);
  reader.reset();
  EXPECT_EQ(io.writeAll(), 1) << "the queue was emptied";
  EXPECT_EQ(readBytes(file), kProject);
}

TEST(ProjectIO, ForeignProductFileWithoutItsProgram) {
  const std::string dir = folder();
  const std::string file = dir + "/cpp.pxp";
  writeBytes(file, "-Info\r\n+type=DRCPP.SLX\r\n");
  IPHProjectIO io(file.c_str(), 50, 50);
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (dir + "/nothing").c_str(), 1);
  TraceCapture trace(3);
  int result = -1;
  EXPECT_NO_THROW(result = io.open());
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(result, 0);
  const auto lines = trace.lines();
  EXPECT_TRUE(contains(lines, "Found Dravenic C++ Project")) << joined(lines);
  EXPECT_EQ(io.openCount(), 0);
}

TEST(ProjectIO, ForeignProductFileStartsItsProgram) {
  const std::string dir = folder();
  std::filesystem::create_directories(dir + "/with blank");
  const std::string file = dir + "/with blank/cpp.pxp";
  writeBytes(file, "-Info\r\n+type=drcpp.slx\r\n");
  const ArgDump program(dir + "/bin", "IPHWPH35.EXE");
  IPHProjectIO io(file.c_str(), 50, 50);
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (dir + "/bin").c_str(), 1);
  bool passedOn = false;
  try {
    io.open();
  } catch (const IPHFoundCPPSLX &) {
    passedOn = true;
  }
  ::setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(passedOn);
  EXPECT_EQ(io.openCount(), 0);
  const std::vector<std::string> arguments = program.arguments();
  ASSERT_EQ(arguments.size(), 2u);
  EXPECT_EQ(arguments[1], file) << "the folder's blank keeps the name one argument";
}

} // namespace
