// The preprocessor's input read in chunks: a boundary anywhere changes no token.
#include "../src/pp_input_buffer.h"
#include "pp_test_support.h"

#include <windows.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using orx::pp::PpInputBuffer;

std::vector<std::string> spellings(const pptest::Run &r) {
  std::vector<std::string> v;
  for (const auto &t : r.toks)
    v.push_back(t.text);
  return v;
}

std::string filePath(const std::string &name) { return pptest::tempDir() + "/" + name; }

// The chunks a file is delivered in.
std::vector<std::string> chunksOf(const std::string &bytes) {
  std::string path = filePath("chunks.bin");
  pptest::writeFile(path, bytes);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  PpInputBuffer b(h, nullptr);
  std::vector<std::string> out;
  while (b.readChunk()) {
    EXPECT_EQ(static_cast<unsigned char>(b.data()[b.used()]), 0xEB);
    out.emplace_back(b.data(), b.used());
  }
  EXPECT_TRUE(b.done());
  return out;
}

TEST(PpChunkTest, SplitProneBytesWaitForTheNextChunk) {
  struct Case {
    std::string tail; // the last bytes of the first 4096
    size_t held;
  } cases[] = {{"x\r\n", 2}, {"xy\n", 1}, {"xy\r", 1}, {"x\x1a", 1},
               {"x??", 2},   {"xy?", 1},  {"xyz", 0}};
  for (const Case &c : cases) {
    std::string bytes = std::string(4096 - c.tail.size(), 'a') + c.tail + "tail";
    std::vector<std::string> chunks = chunksOf(bytes);
    ASSERT_EQ(chunks.size(), 2u) << c.tail;
    EXPECT_EQ(chunks[0].size(), 4096 - c.held) << c.tail;
    EXPECT_EQ(chunks[1], bytes.substr(4096 - c.held) + "\x1a") << c.tail;
  }
  // A 4096-byte file ending in CR LF: the pair comes with the next (empty) read.
  std::vector<std::string> crlf = chunksOf(std::string(4094, 'a') + "\r\n");
  ASSERT_EQ(crlf.size(), 2u);
  EXPECT_EQ(crlf[1], "\r\n\x1a");
  // The true end gets no second end-of-file character.
  EXPECT_EQ(chunksOf("ab\x1a"), std::vector<std::string>{"ab\x1a"});
  EXPECT_EQ(chunksOf(""), std::vector<std::string>{"\x1a"});
}

// A pipe gives what has been written so far: a short read is not the end of the input.
TEST(PpChunkTest, APipeReadInPiecesLosesNothing) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string first = "int a;\n";
  const std::string second = "int b;\n";
  ASSERT_EQ(write(fds[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  // The rest comes once the first piece has been read, and then the pipe closes.
  std::thread writer([&] {
    int waiting = 1;
    for (int tries = 0; tries < 20000 && waiting > 0; ++tries) {
      if (ioctl(fds[0], FIONREAD, &waiting) != 0)
        break;
      if (waiting > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(write(fds[1], second.data(), second.size()), static_cast<ssize_t>(second.size()));
    close(fds[1]);
  });
  const std::string path = "/dev/fd/" + std::to_string(fds[0]);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  std::string got;
  if (h != INVALID_HANDLE_VALUE) {
    PpInputBuffer b(h, nullptr);
    while (b.readChunk())
      got.append(b.data(), b.used());
  }
  writer.join();
  close(fds[0]);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(got, first + second + "\x1a");
}

TEST(PpChunkTest, TextLevelIsOneBuffer) {
  PpInputBuffer b(std::string_view("a\nb"));
  ASSERT_TRUE(b.readChunk());
  EXPECT_EQ(std::string(b.data(), b.used()), "a\nb\x1a");
  EXPECT_TRUE(b.done());
  EXPECT_FALSE(b.readChunk());
}

// Every construct, many times over: trigraphs, splices (with blanks, CR LF, trigraph
// backslash), comments longer than a chunk, long literals, tabs, 0x1A and 0xEB as text.
std::string everyConstruct() {
  std::string s;
  std::string longString = "\"" + std::string(5000, 'q') + "\"";
  std::string longComment = "/*" + std::string(4500, '*') + "\n" + std::string(10, ' ') + "*/";
  for (int i = 0; s.size() < 2 * 65536 + 4096; ++i) { // past the point where read text is dropped
    std::string n = std::to_string(i);
    s += "?\?=define M" + n + "(a) a ## _x ?\?/\n + 1\r\n";
    s += "int v" + n + " = M" + n +
         "(y) /* comment\n over lines */ + 'c' + \"a string ?\?( \xeb\";\n";
    s += "x = 0x1234abcdL + 1.5e+10 + sp\\  \nlice + L\"wide\"; // line comment\n";
    s += "\ty\t=\t'\\x41' ?\?!?\?! z\x1a w; ab\\\r\ncd ?\?/\r\nef 0777 ..." + n + "\n";
    if (i % 40 == 0)
      s += longString + " " + longComment + " after\n";
  }
  return s;
}

TEST(PpChunkTest, ChunkBoundariesInsideEveryTokenChangeNothing) {
  const std::string text = everyConstruct();
  ASSERT_GE(text.size(), 65536u);
  pptest::Run whole = pptest::runText(text); // one buffer, no boundary at all
  ASSERT_GT(whole.toks.size(), 4000u);
  const std::vector<std::string> expected = spellings(whole);
  // Lines, and columns past the first line (the blanks move only the first line's columns).
  auto positions = [](const pptest::Run &r) {
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (const auto &t : r.toks)
      v.emplace_back(t.line, t.line > 1 ? t.column : 0);
    return v;
  };
  const auto expectedPositions = positions(whole);
  for (int blanks = 0; blanks < 64; ++blanks) {
    std::string path = filePath("every" + std::to_string(blanks) + ".c");
    pptest::writeFile(path, std::string(static_cast<size_t>(blanks), ' ') + text);
    pptest::Run r = pptest::runFile(path);
    ASSERT_EQ(spellings(r), expected) << blanks;
    ASSERT_EQ(r.numbers(), whole.numbers()) << blanks;
    ASSERT_EQ(positions(r), expectedPositions) << blanks;
  }
}

TEST(PpChunkTest, SplitsAtTheFirstChunkBoundary) {
  auto at4096 = [](const std::string &before, const std::string &after) {
    std::string s = "a\n" + std::string(4096 - 2 - before.size(), ' ') + before;
    EXPECT_EQ(s.size(), 4096u);
    return s + after;
  };
  struct Case {
    std::string bytes;
    const char *tokens;
  } cases[] = {
      {at4096("\n??", "=define X 1\nX\n"), "a 1"},        // trigraph over two chunks
      {at4096("\nab\\ ", " \ncd\n"), "a abcd"},           // backslash, two blanks, newline
      {at4096("\nab\\  ", "\r\ncd\n"), "a abcd"},         // the same with CR LF
      {at4096("\nab\r", "\ncd\n"), "a ab cd"},            // CR LF split
      {at4096("\nb \x1a", " c\n"), "a b \x1a c"},         // 0x1A mid-file is text
      {at4096("\nb \x1a", "\n\n  \n\n"), "a b"},          // 0x1A before blank lines ends the file
      {at4096("\n\"\xeb", "\xeb\"\n"), "a \"\xeb\xeb\""}, // 0xEB in a string
      {at4096("\nlong_na", "me\n"), "a long_name"},
  };
  for (const Case &c : cases) {
    std::string path = filePath("split.c");
    pptest::writeFile(path, c.bytes);
    pptest::Run r = pptest::runFile(path);
    EXPECT_EQ(r.spelled(), c.tokens) << c.bytes.substr(4090);
    EXPECT_TRUE(r.diags.empty()) << c.bytes.substr(4090);
  }
}

TEST(PpChunkTest, TabColumnsAfterAChunkBoundary) {
  orx::pp::PpOptions o;
  o.tabWidth = 8;
  std::string path = filePath("tab.c");
  pptest::writeFile(path, std::string(4094, '\n') + "ab\tc\n");
  pptest::Run r = pptest::runFile(path, o);
  ASSERT_EQ(r.toks.size(), 2u);
  EXPECT_EQ(r.toks[1].line, 4095u);
  EXPECT_EQ(r.toks[1].column, 9u); // a tab at column 3 adds 5 columns
}

} // namespace
