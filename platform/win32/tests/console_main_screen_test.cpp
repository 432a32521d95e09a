// What a console window's program left on the main screen, as the console program follows
// its output, and the starter's close request among the bytes.
#include "main_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orxconsole::MainScreen;

// Feeds terminal output to MainScreen and checks two answers: whether anything was left on the
// main screen, and whether a close request bearing the right token came by. The token in this
// request is the one the screens below are made with. Many inputs are also fed in pieces, as a
// sequence may be cut at any byte and the parser has to carry its state from one feed to the next.
constexpr const char *kRequest = "\x1b_orxconsole-close 0123abcd\x1b\\";

// BYTES fed in the pieces PARTS (each the length of a piece; the rest in one).
bool blankAfter(const std::string &bytes, const std::vector<size_t> &parts = {}) {
  MainScreen screen("0123abcd");
  size_t at = 0;
  for (size_t part : parts) {
    // Without a close request in it, a piece is taken whole, so feed answers its length.
    EXPECT_EQ(screen.feed(std::string_view(bytes).substr(at, part)), part);
    at += part;
  }
  screen.feed(std::string_view(bytes).substr(at));
  return screen.blank();
}

TEST(ConsoleMainScreen, WhatIsLeftOnTheMainScreen) {
  struct Case {
    const char *name;
    std::string bytes;
    bool blank;
  };
  // What counts is the screen that was active when a character arrived: text between the set and
  // reset of modes 47, 1047 or 1049 leaves the main screen blank, text outside them does not. Some
  // literals are broken in two because a hex escape swallows all hex digits after it: without the
  // break, the c of the full reset would join the escape.
  const Case cases[] = {
      {"nothing", "", true},
      {"a line", "hello\r\n", false},
      {"moves alone", "\r\n\b\t\a", true},
      {"a blank, which may bear a colour", "\x1b[7m \x1b[m", false},
      {"UTF-8", "\xc3\xa9", false},
      // What vi (Vim 9, TERM=xterm) wrote around an edit and :wq, in short.
      {"vi",
       "\x1b[?1006;1000h\x1b[?1049h\x1b[22;0;0t\x1b[>4;2m\x1b[?1h\x1b=\x1b[H\x1b[2J"
       "\"x.c\" [New]\x1bPzz\x1b\\\x1b[0%m\x1b[6n\x1b]10;?\x07\x1b]11;?\x07~   hello"
       "\x1b[?1004l\x1b[?1l\x1b>\x1b[?1049l\x1b[23;0;0t\x1b[?25h\x1b[>4;m",
       true},
      {"left on the alternate screen", "\x1b[?1049hfull", false},
      {"written before the alternate screen", "kept\x1b[?1049hfull\x1b[?1049l", false},
      {"written after it", "\x1b[?1049hfull\x1b[?1049lkept", false},
      {"modes 47 and 1047, among others", "\x1b[?1;47hA\x1b[?47l\x1b[?1047hB\x1b[?1047;1l", true},
      {"a mode that is not the screen", "\x1b[?25hx\x1b[?25l", false},
      {"a public mode", "\x1b[47hx\x1b[47l", false},
      {"titles", "\x1b]0;one\x07\x1b]2;two\x1b\\", true},
      {"a character set chosen", "\x1b(B\x1b)0", true},
      {"the alignment test's E's", "\x1b#8", false},
      {"a full reset shows the main screen",
       "\x1b[?1049hfull\x1b"
       "c",
       true},
      {"a cancelled sequence",
       "\x1b[?1049hA\x1b[?104\x18"
       "9l",
       false},
      {"a sequence broken by another", "\x1b]0;title\x1b[?1049hA\x1b[?1049l", true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(blankAfter(c.bytes), c.blank) << c.name;
  // Split anywhere, the same.
  const std::string vi = cases[5].bytes;
  // The text comes from the table by its place, index 5, so a row put in before it shifts the
  // index. Starting at 1 and stopping short of the size leaves neither piece empty.
  for (size_t at = 1; at < vi.size(); ++at)
    EXPECT_TRUE(blankAfter(vi, {at})) << "split at " << at;
  // Two cuts inside one sequence: 6 bytes end after the escape and its bracket, the next 3 are
  // ?10, and 49h opens the rest.
  EXPECT_FALSE(blankAfter("kept\x1b[?1049hfull\x1b[?1049l", {6, 3}));
}

TEST(ConsoleMainScreen, TheCloseRequestEndsWhatIsTaken) {
  MainScreen screen("0123abcd");
  const std::string bytes = std::string("\x1b[?1049hA\x1b[?1049l") + kRequest + "The end";
  // feed stops right behind the request, so its answer is the offset where the unread text starts.
  const size_t taken = screen.feed(bytes);
  EXPECT_TRUE(screen.closeAsked());
  EXPECT_TRUE(screen.blank());
  EXPECT_EQ(bytes.substr(taken), "The end");
  // The remaining 7 bytes are ordinary output: they mark the screen, and closeAsked speaks only
  // for the latest feed.
  EXPECT_EQ(screen.feed(bytes.substr(taken)), 7u);
  EXPECT_FALSE(screen.closeAsked());
  EXPECT_FALSE(screen.blank());

  struct Case {
    const char *name;
    std::vector<std::string> pieces;
    bool asked;
  };
  const Case cases[] = {
      {"split", {"\x1b_orxconsole-cl", "ose 0123abcd\x1b", "\\"}, true},
      {"after an unended title", {"\x1b]0;title", kRequest}, true},
      {"another token", {"\x1b_orxconsole-close 0123abce\x1b\\"}, false},
      {"a longer one", {"\x1b_orxconsole-close 0123abcd0\x1b\\"}, false},
      {"no application command", {"\x1bPorxconsole-close 0123abcd\x1b\\"}, false},
      {"ended by a bell", {"\x1b_orxconsole-close 0123abcd\x07", "\x1b\\"}, false},
  };
  for (const Case &c : cases) {
    MainScreen other("0123abcd");
    bool asked = false;
    for (const std::string &piece : c.pieces) {
      other.feed(piece);
      // A later piece clears the answer, so it is gathered after each feed.
      asked = asked || other.closeAsked();
    }
    EXPECT_EQ(asked, c.asked) << c.name;
  }
  // Without a token no request closes.
  MainScreen untold("");
  untold.feed("\x1b_orxconsole-close \x1b\\");
  EXPECT_FALSE(untold.closeAsked());
}

} // namespace
