// The multi-line entry field: lines split at "\r\n" and "\n", the cursor and
// top line by line number, typing with Enter and Backspace over line ends,
// the changed flag, and a read-only field that ignores typing.
#include "iframe.hpp"
#include "imle.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void mleKey(HWND window, UINT code) {
  send_input(ORX_INPUT_KEY_DOWN, window, 0, 0, code);
  send_input(ORX_INPUT_KEY_UP, window, 0, 0, code);
}

class MultiLineEdit : public ::testing::Test {
protected:
  IFrameWindow frame{16150, nullptr, nullptr, rect(0, 0, 400, 300),
                     IFrameWindow::noStyle | IFrameWindow::visible};
};

TEST_F(MultiLineEdit, LinesOfATable) {
  struct Row {
    const char *text;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"", {""}},
      {"one", {"one"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b", ""}},
      {"\r\n\r\nx", {"", "", "x"}},
      {"a\rb\r\n", {"a\rb", ""}},
  };
  IMultiLineEdit field(4071, &frame, &frame, rect(10, 10, 300, 200));
  for (const Row &row : rows) {
    field.setText(row.text);
    ASSERT_EQ(field.numberOfLines(), row.lines.size()) << row.text;
    for (unsigned long at = 0; at < row.lines.size(); ++at)
      EXPECT_EQ(field.line(at), row.lines[at]) << row.text << " line " << at;
    EXPECT_EQ(field.line(static_cast<unsigned long>(row.lines.size())), "");
  }
}

TEST_F(MultiLineEdit, CursorAndTopByLine) {
  IMultiLineEdit field(4071, &frame, &frame, rect(10, 10, 300, 200));
  field.setText("all:\r\n\tcc\r\nclean:\r\n");
  field.setCursorLinePosition(2);
  EXPECT_EQ(field.cursorPosition(), 11u);
  EXPECT_EQ(field.cursorLinePosition(), 2u);
  field.setCursorLinePosition(99); // past the end: the last line
  EXPECT_EQ(field.cursorLinePosition(), 3u);
  EXPECT_EQ(field.cursorPosition(), field.text().size());
  field.setTop(1);
  EXPECT_EQ(field.top(), 1u);
  field.setTop(40);
  EXPECT_EQ(field.top(), 3u);
  field.setText("short"); // the top stays inside the text
  EXPECT_EQ(field.top(), 0u);
  EXPECT_LE(field.cursorPosition(), 5u);
}

TEST_F(MultiLineEdit, TypingEnterAndBackspaceSetTheChangedFlag) {
  IMultiLineEdit field(4071, &frame, &frame, rect(10, 10, 300, 200));
  field.addAsLast("ab");
  field.addAsLast("\r\ncd");
  EXPECT_TRUE(field.isChanged());
  field.resetChangedFlag();
  EXPECT_FALSE(field.isChanged());
  field.setCursorLinePosition(1);
  field.setFocus();
  mleKey(frame.handle(), 'X');
  EXPECT_TRUE(field.isChanged());
  mleKey(frame.handle(), VK_RETURN); // a new line, not the default button
  EXPECT_EQ(field.text(), "ab\r\nx\r\ncd");
  EXPECT_EQ(field.cursorLinePosition(), 2u);
  mleKey(frame.handle(), VK_BACK); // the line end goes whole
  EXPECT_EQ(field.text(), "ab\r\nxcd");
  mleKey(frame.handle(), VK_BACK);
  mleKey(frame.handle(), VK_BACK);
  EXPECT_EQ(field.text(), "abcd");
  EXPECT_EQ(field.numberOfLines(), 1u);
  field.setCursorLinePosition(0);
  mleKey(frame.handle(), VK_BACK); // nothing before the start
  EXPECT_EQ(field.text(), "abcd");
}

TEST_F(MultiLineEdit, ReadOnlyIgnoresTyping) {
  IMultiLineEdit field(4071, &frame, &frame, rect(10, 10, 300, 200),
                       IControl::tabStop | IMultiLineEdit::readOnly);
  field.setText("x\r\ny");
  field.resetChangedFlag();
  field.setFocus();
  for (UINT k : {UINT('A'), UINT(VK_RETURN), UINT(VK_BACK)})
    mleKey(frame.handle(), k);
  EXPECT_EQ(field.text(), "x\r\ny");
  EXPECT_FALSE(field.isChanged());
}

} // namespace
