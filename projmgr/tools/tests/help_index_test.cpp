// The help index: reading .NDX files, the shared index between processes,
// lookups and the help programs started.
#include "help_index.hpp"
#include "orxwtrw.h"
#include "tools_fixture.h"
#include "trace_capture.h"
#include "window_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {
// Every test: a folder of index files that is the current directory's
// stand-in (BOOKSHELF), a namespace of named objects and PATH of its own.
class HelpIndex : public ::testing::Test {
protected:
  // The probe processes inherit this environment, so a test must finish its own changes to it
  // before it starts one. PATH holds the test's folder alone: a help program is found there only
  // after a test has copied it in.
  void SetUp() override {
    dir_ = folder();
    isolateNamedObjects("ndx");
    ::setenv("BOOKSHELF", dir_.c_str(), 1);
    ::unsetenv("DPATH");
    ::unsetenv("IPH.PROJECT");
    ::unsetenv("ORXPLINDX");
    ::setenv("PATH", dir_.c_str(), 1);
    ::setenv("ORX_ARGLOG", (dir_ + "/programs.log").c_str(), 1);
  }
  void write(const std::string &name, const std::string &text) const {
    writeBytes(dir_ + "/" + name, text);
  }
  // What the probe process prints for ARGUMENTS, and its exit status.
  static std::pair<int, std::string> probe(const std::string &arguments) {
    // The command goes through the shell, which splits ARGUMENTS at blanks: "do printf c" reaches
    // the probe as three arguments.
    FILE *pipe =
        ::popen((std::string(std::getenv("ORX_TRW_PROBE")) + " " + arguments).c_str(), "r");
    std::string out;
    std::array<char, 4096> chunk{};
    while (size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe))
      out.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    // A probe ended by a signal has no exit status; -1 keeps it apart from the 0 and 1 the tests
    // expect.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }
  std::string dir_;
};

// The topic "printf" fits the first two entries, so the order decides between them; "printf_s"
// fits only the starred one. The scanf entry carries parentheses inside its parameters.
const char *kClib = "EXTENSIONS: c h\n"
                    "DESCRIPTION:   C library\n"
                    "(printf, nuview clib.inf ~)  (printf*, other x)\n"
                    "(scanf, nuview clib.inf ~ (scan))\n";
} // namespace

// A star is a wildcard only as the pattern's last character, where it also stands for nothing. In
// "a**" the first star is therefore literal and the second open: "a*" matches, "ax" does not.
// Letters compare with case.
TEST(HelpMatch, StarsStandForTheRestOrForLiteralStars) {
  struct Case {
    const char *topic, *pattern;
    int matches;
  } cases[] = {{"printf", "printf*", 1},
               {"printf_s", "printf*", 1},
               {"printfx", "printf*", 1},
               {"printf", "printf", 1},
               {"printfx", "printf", 0},
               {"print", "printf", 0},
               {"", "*", 1},
               {"anything", "*", 1},
               {"a*b", "a*b", 1},
               {"axb", "a*b", 0},
               {"a*", "a**", 1},
               {"ax", "a**", 0},
               {"*abc", "*abc", 1},
               {"abc", "*abc", 0},
               {"Printf", "printf", 0}};
  for (const Case &c : cases)
    EXPECT_EQ(match(c.topic, c.pattern), c.matches) << c.topic << " ~ " << c.pattern;
  // Even the pattern that takes an empty topic refuses a null one.
  EXPECT_EQ(match(nullptr, "*"), 0);
}

TEST(HelpReader, EntriesNestParenthesesAndIncompleteOnesAreTracedByLine) {
  TraceCapture capture(1);
  const NdxFile file = readNdxFile("x.ndx", "EXTENSIONS:\n"
                                            "DESCRIPTION: Book\x01tail\n"
                                            "(f, prog x (y) z) (g, prog2 w)\n"
                                            "no entries here\n"
                                            "(h , prog3   a b  ) (f, prog x\n");
  // An EXTENSIONS header with nothing after it counts as "*", all extensions.
  EXPECT_EQ(file.extensions, (std::vector<std::string>{"*"}));
  EXPECT_EQ(file.description, "Book");
  // The unclosed second "f" is left out, while the complete entry before it on the same line
  // stays.
  ASSERT_EQ(file.entries.size(), 3u);
  EXPECT_EQ(file.entries[0].topic, "f");
  EXPECT_EQ(file.entries[0].program, "prog");
  // Inner parentheses are paired, so the one after "y" does not end the entry.
  EXPECT_EQ(file.entries[0].parameters, "x (y) z");
  EXPECT_EQ(file.entries[1].topic, "g");
  EXPECT_EQ(file.entries[1].parameters, "w");
  EXPECT_EQ(file.entries[2].topic, "h "); // trailing blanks belong to the topic
  EXPECT_EQ(file.entries[2].parameters, "a b");
  EXPECT_TRUE(
      contains(capture.lines(), "There is an incomplete entry in file \"x.ndx\" on line 5."));
}

TEST(HelpReader, MissingHeadersAndOverlongEntries) {
  TraceCapture capture(1);
  const std::string longTopic(300, 't');
  const NdxFile file =
      readNdxFile("y.ndx", "(a, p q)\nsecond line\n(" + longTopic + ", p q) (b, p r)\n");
  EXPECT_EQ(file.extensions, (std::vector<std::string>{"*"}));
  EXPECT_EQ(file.description, "");
  // The first two lines are used up as the places of the headers, so "(a, p q)" is never read as
  // an entry. The overlong entry is dropped alone: reading goes on behind it and still finds "b"
  // on the same line.
  ASSERT_EQ(file.entries.size(), 1u);
  EXPECT_EQ(file.entries[0].topic, "b");
  const auto lines = capture.lines();
  EXPECT_TRUE(contains(lines, "Missing EXTENSIONS section in \"y.ndx\" on line 1."));
  EXPECT_TRUE(contains(lines, "Missing DESCRIPTION section in \"y.ndx\" on line 2."));
  EXPECT_TRUE(contains(lines, "There is an entry too long in file \"y.ndx\" on line 3."));
  // An empty file still gives a record: it must fit what is allocated.
  EXPECT_GT(readNdxFile("e.ndx", "").encodedSize(), std::string("e.ndx").size() + 4);
}

TEST_F(HelpIndex, AMissingFileIsLeftOutAndAnEmptyElementEndsTheList) {
  write("b.ndx", kClib);
  write("a.ndx", "EXTENSIONS: *\nDESCRIPTION: A\n(alpha, view a.inf ~)\n");
  TraceCapture capture(1);
  ::setenv("ORXPLINDX", "missing.ndx+b.ndx", 1);
  {
    // The block ends this list before ORXPLINDX changes; the second list below is built under the
    // new value.
    FileList list;
    char *file, *description, *program, *parameters;
    ASSERT_EQ(list.find("printf", "c", file, description, program, parameters), 1);
    EXPECT_EQ(std::string(file), dir_ + "/b.ndx"); // as found along BOOKSHELF
    EXPECT_STREQ(description, "C library");
    EXPECT_STREQ(program, "nuview");
    EXPECT_STREQ(parameters, "clib.inf ~");
  }
  EXPECT_TRUE(
      contains(capture.lines(), "The NDX file \"missing.ndx\" could not be found or opened."));
  ::setenv("ORXPLINDX", "a.ndx++b.ndx", 1);
  FileList list;
  char *file, *description, *program, *parameters;
  EXPECT_EQ(list.find("alpha", nullptr, file, description, program, parameters), 1);
  // The element between the two plus signs is empty and ends the list, so b.ndx is not consulted
  // although it exists and has the topic.
  EXPECT_EQ(list.find("printf", nullptr, file, description, program, parameters), 0);
}

TEST_F(HelpIndex, ExtensionsChooseTheFilesAndTheFirstMatchWins) {
  write("clib.ndx", kClib);
  write("all.ndx", "EXTENSIONS: *\nDESCRIPTION: All\n(printf, allview p ~)\n");
  ::setenv("ORXPLINDX", "clib.ndx+all.ndx", 1);
  FileList list;
  char *file, *description, *program, *parameters;
  ASSERT_EQ(list.find("printf", "cpp", file, description, program, parameters), 1);
  EXPECT_STREQ(program, "allview"); // clib.ndx does not serve cpp
  // An empty extension rules out no file, so clib.ndx, named first in ORXPLINDX, wins.
  ASSERT_EQ(list.find("printf", "", file, description, program, parameters), 1);
  EXPECT_STREQ(program, "nuview");
  // The plain "printf" entry must match whole and fails here; the next one, "printf*", takes the
  // topic.
  ASSERT_EQ(list.find("printf_s", "h", file, description, program, parameters), 1);
  EXPECT_STREQ(program, "other");
  EXPECT_EQ(list.find("printf", "C", file, description, program, parameters), 1);
  EXPECT_STREQ(program, "allview"); // extensions compare with case
  EXPECT_EQ(list.find("nothing", nullptr, file, description, program, parameters), 0);
}

TEST_F(HelpIndex, TheEntrysProgramIsFoundAlongPathAndGetsTheTopic) {
  write("clib.ndx", kClib);
  // The index says "nuview", the copy is called nuview.exe: the search along PATH has to supply
  // the ending.
  std::filesystem::copy_file(std::getenv("ORX_ARGLOG_PROGRAM"), dir_ + "/nuview.exe");
  ::setenv("ORXPLINDX", "clib.ndx", 1);
  EXPECT_EQ(probe("do printf c").first, 1);
  EXPECT_EQ(probe("do unknown c").first, 0);
  std::string logged;
  // The help program runs on its own and may write its log after the probe has ended. The wait
  // gives up after 3000 rounds of 10 ms, about 30 seconds.
  for (int i = 0; i < 3000 && logged.empty(); ++i) {
    logged = readBytes(dir_ + "/programs.log");
    if (logged.empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The "~" of the entry's parameters has been replaced by the topic looked up.
  EXPECT_EQ(logged, "nuview.exe [clib.inf] [printf]\n");
}

TEST_F(HelpIndex, ASecondProcessAttachesToTheIndexTheFirstBuilt) {
  write("clib.ndx", kClib);
  ::setenv("ORXPLINDX", "clib.ndx", 1);
  // Must live until the probe is done, since it holds the index the probe attaches to.
  FileList builder;
  // With the file gone, the probe can answer only from the shared index, not by reading the file
  // again.
  std::filesystem::remove(dir_ + "/clib.ndx");
  const auto [status, out] = probe("ndx scanf c");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, dir_ + "/clib.ndx|C library|nuview|clib.inf ~ (scan)\n");
}

TEST_F(HelpIndex, AnUnfinishedIndexOfADeadBuilderIsNotWaitedFor) {
  write("clib.ndx", kClib);
  ::setenv("ORXPLINDX", "clib.ndx", 1);
  // Opened for writing, the pipe keeps the builder's standard input open until pclose() closes it
  // and waits for the process to end.
  FILE *builder =
      ::popen((std::string(std::getenv("ORX_TRW_PROBE")) + " unready clib.ndx").c_str(), "w");
  ASSERT_NE(builder, nullptr);
  HANDLE made = nullptr;
  // The event's existence is the signal that the builder has got as far as making its memory; its
  // state is not looked at, and the handle is closed at once.
  for (int i = 0; i < 3000 && made == nullptr; ++i) {
    made = OpenEventA(EVENT_ALL_ACCESS, FALSE, "ORX_UNREADY_MADE");
    if (made == nullptr)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(made, nullptr);
  CloseHandle(made);
  // Held here, the unfinished memory outlives its builder.
  const std::string name = ndxMemoryName("clib.ndx");
  IPHUtilSharedMemory held(0, const_cast<char *>(name.c_str()));
  // Has to succeed before the builder ends, or there might be no unfinished memory left for the
  // probe to meet.
  ASSERT_NE(held.get(IPHUtilSharedMemory::Access_Read), nullptr);
  ::pclose(builder);
  const auto [status, out] = probe("ndx printf c");
  EXPECT_EQ(status, 0);
  // The full answer shows that the probe did not depend on the dead builder's index; clib.ndx is
  // still on disk in this test.
  EXPECT_EQ(out, dir_ + "/clib.ndx|C library|nuview|clib.inf ~\n");
}

TEST_F(HelpIndex, TheDumpShowsEveryRecordAndNoIndexIsInvalid) {
  write("clib.ndx", kClib);
  write("empty.ndx", "");
  ::setenv("ORXPLINDX", "empty.ndx+clib.ndx", 1);
  const std::string rule(51, '-');
  // Records follow the order of ORXPLINDX, and entries that of their file. The empty file still
  // has a record, with the default "*" and an empty description.
  EXPECT_EQ(probe("dump").second, rule + "\nFile: " + dir_ +
                                      "/empty.ndx\nEXTENSIONS: * \nDESCRIPTION: \n" + rule +
                                      "\nFile: " + dir_ +
                                      "/clib.ndx\nEXTENSIONS: c h \nDESCRIPTION: C "
                                      "library\n(printf, nuview clib.inf ~)\n(printf*, other "
                                      "x)\n(scanf, nuview clib.inf ~ (scan))\n");
  ::unsetenv("ORXPLINDX");
  // Each probe is a new process and sees ORXPLINDX unset, so it has no index to show.
  EXPECT_EQ(probe("dump").second, "*** invalid contents\n");
  EXPECT_EQ(probe("ndx printf").first, 1);
}
