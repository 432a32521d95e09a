// The entry field's editing as a person gives it: keys at the caret, Shift
// selecting, Ctrl+A, the clipboard's cut, copy and paste, select-all on Tab
// into a field, and the caret and selection as drawn.
#include "icontrol.hpp"
#include "iframe.hpp"
#include "pixel_support.hpp"
#include "window_test_support.hpp"

#include <win32/gdi.h>
#include <win32/time.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace entry_edit_test {

void key(HWND window, UINT code) {
  send_input(ORX_INPUT_KEY_DOWN, window, 0, 0, code);
  send_input(ORX_INPUT_KEY_UP, window, 0, 0, code);
}

// CODE with the modifiers MODIFIERS held.
void chord(HWND window, const std::vector<UINT> &modifiers, UINT code) {
  // The modifiers go down before the key and come up after it, so they are held for the whole
  // stroke.
  for (UINT modifier : modifiers)
    send_input(ORX_INPUT_KEY_DOWN, window, 0, 0, modifier);
  key(window, code);
  for (UINT modifier : modifiers)
    send_input(ORX_INPUT_KEY_UP, window, 0, 0, modifier);
}

// Keys written as words: "Home", "S+End" (Shift), "C+Left" (Ctrl),
// "S+C+Right", "Del", "Back", or a single letter or digit typed.
void press(HWND window, const std::string &keys) {
  static const struct {
    const char *name;
    UINT code;
  } named[] = {{"Home", VK_HOME},  {"End", VK_END},   {"Left", VK_LEFT},  {"Right", VK_RIGHT},
               {"Del", VK_DELETE}, {"Back", VK_BACK}, {"Ins", VK_INSERT}, {"Tab", VK_TAB}};
  size_t at = 0;
  while (at < keys.size()) {
    // Cuts out the next word. For the last one, end is the string's size and at moves past it,
    // which ends the loop.
    size_t end = keys.find(' ', at);
    if (end == std::string::npos)
      end = keys.size();
    std::string word = keys.substr(at, end - at);
    at = end + 1;
    std::vector<UINT> modifiers;
    // Strips one prefix a turn: "S+C+Right" gives Shift, then Control, and leaves "Right". The
    // size test makes sure something follows the plus sign; a prefix letter other than S counts as
    // Ctrl.
    while (word.size() > 2 && word[1] == '+') {
      modifiers.push_back(word[0] == 'S' ? VK_SHIFT : VK_CONTROL);
      word = word.substr(2);
    }
    // 0 means not found, and is tested below.
    UINT code = 0;
    for (const auto &entry : named)
      if (word == entry.name)
        code = entry.code;
    // Virtual key codes of letters and digits equal their upper-case ASCII codes, so "x" is sent
    // as 'X'. Without Shift the field is still expected to receive a small x.
    if (code == 0 && word.size() == 1)
      code = static_cast<UINT>(std::toupper(static_cast<unsigned char>(word[0])));
    // A failed ASSERT leaves press but not the test that called it; the remaining words are not
    // sent.
    ASSERT_NE(code, 0u) << "no key " << word;
    chord(window, modifiers, code);
  }
}

// Replaces the clipboard's content with TEXT as CF_TEXT.
void set_clipboard(const std::string &text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // CF_TEXT data ends with a null character, hence the extra byte, and the clipboard expects a
  // moveable block.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  // From here the block belongs to the clipboard, so it is not freed here.
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

// Returns a copy of the text, made before the clipboard is closed because the data stays the
// clipboard's. "(busy)" and "(none)" stand for a clipboard that cannot be opened and one without
// text, so a failed comparison shows which it was.
std::string clipboard() {
  if (!OpenClipboard(nullptr))
    return "(busy)";
  HANDLE data = GetClipboardData(CF_TEXT);
  std::string text = data ? static_cast<const char *>(data) : "(none)";
  CloseClipboard();
  return text;
}

// Two entry fields in one visible frame, with a known clipboard text and a driven clock, so that
// blinking follows OrxClockAdvance and not real time. The frame is declared first because both
// fields take its address; it is also destroyed last.
class EntryEditing : public ::testing::Test {
protected:
  void SetUp() override {
    OrxClockDrive(TRUE);
    set_clipboard("before");
  }
  void TearDown() override { OrxClockDrive(FALSE); }
  IFrameWindow frame{16150, nullptr, nullptr, rect(0, 0, 400, 200),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  IEntryField field{1, &frame, &frame, rect(10, 10, 200, 32)};
  IEntryField other{2, &frame, &frame, rect(10, 50, 200, 72)};
};

TEST_F(EntryEditing, KeysEditAtTheCaretAndShiftSelects) {
  // Each row gives the text, the caret's start, the keys, then the expected text and selection. A
  // selection reads "from-to", and equal numbers mean a bare caret. For "one two three" from 13,
  // two C+Left go to 8 and 4, and S+C+Right then selects 4-8.
  const struct {
    const char *text;
    unsigned long caret;
    const char *keys;
    const char *after;
    const char *selection;
  } cases[] = {
      // A prefilled number replaced by a typed one.
      {"34", 2, "Home S+End 2 6", "26", "2-2"},
      {"34", 2, "Home 2 6", "2634", "2-2"},
      {"abcdef", 6, "Left Left Del", "abcdf", "4-4"},
      {"abcdef", 6, "Left Left Back", "abcef", "3-3"},
      {"abcdef", 0, "Del Right Back", "cdef", "0-0"},
      {"abcdef", 6, "S+Left S+Left x", "abcdx", "5-5"},
      {"abcdef", 3, "S+Home", "abcdef", "0-3"},
      {"abcdef", 3, "S+End S+Left", "abcdef", "3-5"},
      // Without Shift a selection collapses to its side.
      {"abcdef", 1, "S+Right S+Right Left", "abcdef", "1-1"},
      {"abcdef", 1, "S+Right S+Right Right", "abcdef", "3-3"},
      {"abcdef", 4, "S+Left S+Left Del", "abef", "2-2"},
      {"abcdef", 4, "S+Home Back", "ef", "0-0"},
      {"one two three", 0, "C+Right C+Right", "one two three", "8-8"},
      {"one two three", 13, "C+Left C+Left S+C+Right", "one two three", "4-8"},
      {"abcdef", 2, "C+A", "abcdef", "0-6"},
      {"abcdef", 2, "C+A Del", "", "0-0"},
      {"abc", 3, "Right Right Del", "abc", "3-3"},
      {"abc", 0, "Left Back", "abc", "0-0"},
  };
  for (const auto &c : cases) {
    field.setText(c.text);
    field.setFocus();
    // An empty range places the caret. It comes after setFocus so that the row's position holds
    // whatever taking the focus did to the selection.
    field.selectRange(c.caret, c.caret);
    // Keys are sent to the frame's window and reach the field that has the focus.
    press(frame.handle(), c.keys);
    EXPECT_EQ(field.text(), c.after) << c.text << ": " << c.keys;
    EXPECT_EQ(field.dumpSelection(), c.selection) << c.text << ": " << c.keys;
  }
}

TEST_F(EntryEditing, AReadOnlyFieldMovesAndCopiesButKeepsItsText) {
  field.setText("fixed");
  field.setReadOnly();
  field.setFocus();
  field.selectRange(5, 5);
  // Of these keys only Left has an effect: the caret goes from 5 to 4. Cutting with nothing
  // selected leaves the clipboard alone, and both paste keys insert nothing.
  press(frame.handle(), "Back Left Del x C+X S+Del C+V S+Ins");
  EXPECT_EQ(field.text(), "fixed");
  EXPECT_EQ(clipboard(), "before");
  // Selecting from the caret back to the start gives 0-4, which also proves that Left moved the
  // caret; copying is still allowed.
  press(frame.handle(), "S+Home C+C");
  EXPECT_EQ(field.dumpSelection(), "0-4");
  EXPECT_EQ(clipboard(), "fixe");
}

TEST_F(EntryEditing, CutCopyAndPasteGoThroughTheClipboard) {
  // Each row runs keys in FIELD, then pastes into OTHER. With "S+Del" the cut empties FIELD and
  // puts "34" on the clipboard; "S+Home C+V" then selects the "a" of "ab" and replaces it, giving
  // "34b".
  const struct {
    const char *keys;       // in FIELD, "34" with all selected
    const char *clipboard;  // afterwards
    const char *fieldAfter; // FIELD's text
    const char *otherKeys;  // then in OTHER, "ab" with the caret at 1
    const char *otherAfter;
  } cases[] = {
      {"C+C", "34", "34", "C+V", "a34b"},
      {"C+Ins", "34", "34", "S+Ins", "a34b"},
      {"C+X", "34", "", "C+V", "a34b"},
      {"S+Del", "34", "", "S+Home C+V", "34b"},
      {"End C+C", "before", "34", "C+V", "abeforeb"}, // nothing selected: nothing copied
      {"C+V", "before", "before", "S+End C+V", "abefore"},
  };
  for (const auto &c : cases) {
    // Reset for each row, since the row before may have left its own text there.
    set_clipboard("before");
    field.setText("34");
    field.setFocus();
    field.selectAll();
    press(frame.handle(), c.keys);
    EXPECT_EQ(clipboard(), c.clipboard) << c.keys;
    EXPECT_EQ(field.text(), c.fieldAfter) << c.keys;
    other.setText("ab");
    other.setFocus();
    other.selectRange(1, 1);
    press(frame.handle(), c.otherKeys);
    EXPECT_EQ(other.text(), c.otherAfter) << c.keys << " then " << c.otherKeys;
  }
}

TEST_F(EntryEditing, PasteKeepsTheLimitAndTheFirstLineAndAPasswordGivesNothing) {
  set_clipboard("12345\r\nsecond line");
  // With "ab" in a field limited to 4 there is room for two characters, so "12345" is cut to "12".
  // It goes in at 1 and the caret ends behind it, at 3.
  field.setLimit(4);
  field.setText("ab");
  field.setFocus();
  field.selectRange(1, 1);
  press(frame.handle(), "C+V");
  EXPECT_EQ(field.text(), "a12b");
  EXPECT_EQ(field.dumpSelection(), "3-3");
  other.setUnreadable();
  other.setText("secret");
  other.setFocus();
  // Cut must neither copy nor delete here, or the field would lose text that the clipboard never
  // received.
  press(frame.handle(), "C+A C+C C+X");
  EXPECT_EQ(clipboard(), "12345\r\nsecond line");
  EXPECT_EQ(other.text(), "secret");
}

TEST_F(EntryEditing, TabIntoAFieldSelectsAllSoTypingReplacesIt) {
  field.setText("34");
  other.setText("old");
  field.setFocus();
  field.selectRange(1, 1);
  // Tab moves the focus from field to other and selects the whole of "old", so the 9 typed next
  // replaces it.
  press(frame.handle(), "Tab");
  ASSERT_TRUE(other.hasFocus());
  EXPECT_EQ(other.dumpSelection(), "0-3");
  press(frame.handle(), "9");
  EXPECT_EQ(other.text(), "9");
  // A click places the caret instead.
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 195, 20);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 195, 20);
  // The point (195, 20) is inside the field but right of its short text, so the caret goes to the
  // end, 2, and nothing is selected.
  EXPECT_EQ(field.dumpSelection(), "2-2");
}

TEST_F(EntryEditing, TheCaretBlinksWhileTheFieldHasTheFocusAndShowsAgainOnAKey) {
  field.setText("34");
  EXPECT_FALSE(field.isCaretShown());
  field.setFocus();
  EXPECT_TRUE(field.isCaretShown());
  // One interval flips the caret once; dispatch_all then lets the due work run. Three rounds take
  // it from shown to hidden, shown and hidden again.
  OrxClockAdvance(IEntryField::caretBlinkMs);
  dispatch_all();
  EXPECT_FALSE(field.isCaretShown());
  OrxClockAdvance(IEntryField::caretBlinkMs);
  dispatch_all();
  EXPECT_TRUE(field.isCaretShown());
  OrxClockAdvance(IEntryField::caretBlinkMs);
  dispatch_all();
  // The key's effect can be seen only if the caret is hidden first, so the test stops here
  // otherwise.
  ASSERT_FALSE(field.isCaretShown());
  press(frame.handle(), "Left");
  EXPECT_TRUE(field.isCaretShown());
  other.setFocus();
  EXPECT_FALSE(field.isCaretShown());
  // Another interval without the focus must not bring the caret back.
  OrxClockAdvance(IEntryField::caretBlinkMs);
  dispatch_all();
  EXPECT_FALSE(field.isCaretShown());
}

// The caret is a line of the text's colour at its boundary; the selection is
// drawn in the highlight colours while the field has the focus.
TEST_F(EntryEditing, TheCaretAndTheSelectionAreDrawn) {
  field.setText("WWWW");
  field.setFocus();
  field.selectRange(4, 4);
  dispatch_all();
  const std::string caretPng = temp_png("entry_caret");
  ASSERT_TRUE(saveWindowImage(frame.handle(), caretPng.c_str()));
  // 10 is the field's left edge in the frame; the caret stands after all four letters, so the
  // whole text's width is added to the indent.
  const long caretX = 10 + IEntryField::textIndent + field.font().textWidth("WWWW");
  field.selectRange(1, 3);
  dispatch_all();
  const std::string selectionPng = temp_png("entry_selection");
  ASSERT_TRUE(saveWindowImage(frame.handle(), selectionPng.c_str()));
  // The selection 1-3 is left in place, so this image differs from the one before by the focus.
  other.setFocus();
  dispatch_all();
  const std::string unfocusedPng = temp_png("entry_unfocused");
  ASSERT_TRUE(saveWindowImage(frame.handle(), unfocusedPng.c_str()));

  const std::string highlight = rgb_of(GetSysColor(COLOR_HIGHLIGHT));
  // The range 1-3 starts after one W and ends after three.
  const long selectionX0 = 10 + IEntryField::textIndent + field.font().textWidth("W");
  const long selectionX1 = 10 + IEntryField::textIndent + field.font().textWidth("WWW");
  // A column of black pixels where the caret stands, none one pixel right.
  const auto caretColumn =
      pillow(caretPng, {count_near(rgb(0, 0, 0), caretX, 12, caretX + 1, 30),
                        count_near(rgb(0, 0, 0), caretX + 2, 12, caretX + 3, 30)});
  // The sizes are asserted before the results are indexed, as a failed measurement may return
  // fewer.
  ASSERT_EQ(caretColumn.size(), 2u);
  EXPECT_GE(std::stol(caretColumn[0]), 10);
  EXPECT_EQ(caretColumn[1], "0");
  // The same box is measured in both images. It is 18 pixels high, from 12 to 30, which is the 18
  // in the area check below.
  const std::string area = count_near(highlight, selectionX0, 12, selectionX1, 30);
  const auto selected = pillow(selectionPng, {area});
  const auto unfocused = pillow(unfocusedPng, {area});
  ASSERT_EQ(selected.size(), 1u);
  ASSERT_EQ(unfocused.size(), 1u);
  // Most of the selection's box is highlight, the rest its text.
  EXPECT_GT(std::stol(selected[0]), (selectionX1 - selectionX0) * 18 / 2);
  EXPECT_EQ(unfocused[0], "0");
}

// A text wider than the field scrolls to keep the caret in view.
TEST_F(EntryEditing, ALongTextScrollsToTheCaret) {
  // The text has 82 characters, so the limit is raised first to let it all in.
  field.setLimit(200);
  // Only the two ends leave ink, so black near an edge of the field tells which end of the text is
  // in view.
  field.setText(("W" + std::string(80, ' ') + "W").c_str());
  field.setFocus();
  const std::string black = rgb(0, 0, 0);
  // Two boxes just inside the left and right edges of the field, which spans 10 to 200; the same
  // pair is measured before and after scrolling.
  const std::vector<std::string> ends = {count_near(black, 13, 12, 40, 30, 40),
                                         count_near(black, 150, 12, 197, 30, 40)};
  dispatch_all();
  const std::string startPng = temp_png("entry_unscrolled");
  ASSERT_TRUE(saveWindowImage(frame.handle(), startPng.c_str()));
  // End puts the caret behind the last W, beyond the right edge, which forces the scroll.
  press(frame.handle(), "End");
  dispatch_all();
  const std::string endPng = temp_png("entry_scrolled");
  ASSERT_TRUE(saveWindowImage(frame.handle(), endPng.c_str()));
  const auto start = pillow(startPng, ends), end = pillow(endPng, ends);
  ASSERT_EQ(start.size(), 2u);
  ASSERT_EQ(end.size(), 2u);
  // The first W and the caret at the left, only blanks at the right.
  EXPECT_GT(std::stol(start[0]), 10);
  EXPECT_EQ(start[1], "0");
  // Scrolled: the first W gone, the last W and the caret at the right.
  EXPECT_EQ(end[0], "0");
  EXPECT_GT(std::stol(end[1]), 20);
}

} // namespace entry_edit_test
