// The one-line entry field and its editing.
#include "icontrol.hpp"

#include "control_paint.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

// GetKeyState sets the high bit of its short result while the key is down, so a negative value
// means held; the toggle state in the low bit is ignored.
bool held(int key) { return GetKeyState(key) < 0; }

bool blank(char c) { return c == ' ' || c == '\t'; }

// The boundary a word move from AT reaches in TEXT: forwards to the start
// of the next word, backwards to the start of this or the previous one.
unsigned long word_boundary(const std::string &text, unsigned long at, bool forwards) {
  // In "ab  cd", a forward move from 0 passes the word to 2 and then the blanks to 4. A backward
  // move from 4 takes the blanks first, to 2, and then the word, to 0. Both stop at the ends of
  // the text.
  if (forwards) {
    while (at < text.size() && !blank(text[at]))
      ++at;
    while (at < text.size() && blank(text[at]))
      ++at;
    return at;
  }
  while (at > 0 && blank(text[at - 1]))
    --at;
  while (at > 0 && !blank(text[at - 1]))
    --at;
  return at;
}

// The clipboard's text up to its first line end; none when it holds none.
std::optional<std::string> clipboard_text(HWND owner) {
  // Past this point every path must reach CloseClipboard, or other programs stay locked out of the
  // clipboard.
  if (!OpenClipboard(owner))
    return std::nullopt;
  std::optional<std::string> text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    const auto *chars = static_cast<const char *>(GlobalLock(data));
    if (chars) {
      // The length is bounded by the block's size because the data may lack a terminator. With no
      // line end, find_first_of gives npos and substr keeps everything; text that begins with a
      // line end gives an empty string, which paste refuses.
      const std::string all(chars, strnlen(chars, GlobalSize(data)));
      text = all.substr(0, all.find_first_of("\r\n"));
    }
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

bool set_clipboard_text(HWND owner, const std::string &text) {
  if (!OpenClipboard(owner))
    return false;
  bool done = false;
  // Emptying the clipboard also makes this window its owner, so it comes before the data is set.
  if (EmptyClipboard()) {
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
      std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
      GlobalUnlock(block);
      // On success the system owns the block and it must not be freed here; after a failure it is
      // still ours.
      done = SetClipboardData(CF_TEXT, block) != nullptr;
      if (!done)
        GlobalFree(block);
    }
  }
  CloseClipboard();
  return done;
}

} // namespace

IEntryField::IEntryField(unsigned long id, IWindow *parent, IWindow *owner,
                         const IRectangle &rectangle, unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {}

// The window may already be gone here; stopCaret checks the handle before it touches the timer.
IEntryField::~IEntryField() { stopCaret(); }

IEntryField &IEntryField::setLimit(unsigned long limit) {
  limit_ = limit;
  return *this;
}

// cursor_ can lie past the end once the text has become shorter, so it is clamped on each read.
// Other methods should use this and anchor() rather than the raw fields.
unsigned long IEntryField::cursorPosition() const {
  return std::min(cursor_, static_cast<unsigned long>(text().size()));
}

unsigned long IEntryField::anchor() const {
  return std::min(anchor_, static_cast<unsigned long>(text().size()));
}

// START may be greater than END: the anchor goes to START and the caret to END, so the direction
// of the selection is kept. Both are cut to the text's length.
IEntryField &IEntryField::selectRange(unsigned long start, unsigned long end) {
  const unsigned long length = static_cast<unsigned long>(text().size());
  anchor_ = std::min(start, length);
  cursor_ = std::min(end, length);
  refresh();
  return *this;
}

IEntryField &IEntryField::selectAll() {
  return selectRange(0, static_cast<unsigned long>(text().size()));
}

std::string IEntryField::selectedText() const {
  const unsigned long from = std::min(anchor(), cursorPosition());
  const unsigned long to = std::max(anchor(), cursorPosition());
  return text().substr(from, to - from);
}

// Puts TYPED in place of the selection, or at the caret when there is none, cut to what the limit
// leaves. With a limit of 10, 9 characters and 3 of them selected, 6 are kept and 4 fit. When the
// kept text already fills the limit, the selection is deleted and nothing goes in.
void IEntryField::replaceSelection(const std::string &typed) {
  const std::string before = text();
  std::string all = before;
  const unsigned long from = std::min(anchor(), cursorPosition());
  const unsigned long to = std::max(anchor(), cursorPosition());
  const size_t kept = all.size() - (to - from);
  const size_t room = limit_ > kept ? limit_ - kept : 0;
  const std::string put = typed.substr(0, room);
  all.replace(from, to - from, put);
  setText(all.c_str());
  // Set after setText, since the new positions refer to the new text. The caret ends behind the
  // inserted part with nothing selected.
  anchor_ = cursor_ = from + static_cast<unsigned long>(put.size());
  restartCaret();
  // Replacing a selection with identical text is no change and sends no event.
  if (all != before)
    sendEvent(changedEvent, id());
}

void IEntryField::type(char character) {
  if (character != '\b') {
    // A character that no longer fits changes nothing, not even the selection.
    const unsigned long selected =
        std::max(anchor(), cursorPosition()) - std::min(anchor(), cursorPosition());
    // Tested here because replaceSelection would delete the selection first and then find no room.
    // At a limit of 5 with 5 characters, one more is refused, but with one of them selected the
    // count stays 5 and it is accepted.
    if (text().size() - selected + 1 > limit_)
      return;
    replaceSelection(std::string(1, character));
    return;
  }
  // Backspace without a selection selects the character before the caret, so that the common
  // deletion below removes it. At position 0 the selection stays empty and the text unchanged.
  if (!hasSelectedText() && cursorPosition() > 0)
    anchor_ = cursorPosition() - 1;
  replaceSelection(std::string());
}

// An unreadable field never gives its text to the clipboard; cut goes through here and is refused
// as well.
bool IEntryField::copy() {
  if (unreadable_ || !hasSelectedText())
    return false;
  return set_clipboard_text(handle(), selectedText());
}

// The text is deleted only after the copy has succeeded, so a clipboard failure loses nothing.
bool IEntryField::cut() {
  if (readOnly_ || !copy())
    return false;
  replaceSelection(std::string());
  return true;
}

// replaceSelection cuts pasted text to the limit, so true means that the paste was carried out,
// not that all of it fitted.
bool IEntryField::paste() {
  if (readOnly_)
    return false;
  const auto pasted = clipboard_text(handle());
  if (!pasted || pasted->empty())
    return false;
  replaceSelection(*pasted);
  return true;
}

// With EXTEND the anchor stays where it is and the selection runs from it to the caret; otherwise
// both meet and the selection is gone.
void IEntryField::moveCursor(unsigned long at, bool extend) {
  cursor_ = std::min(at, static_cast<unsigned long>(text().size()));
  if (!extend)
    anchor_ = cursor_;
  restartCaret();
}

// Returns true when the key belongs to the field, even if it changed nothing, as with Delete in a
// read-only field. False lets handleDefault pass the key on to IControl.
bool IEntryField::editKey(unsigned long key) {
  const bool shift = held(VK_SHIFT), control = held(VK_CONTROL);
  const std::string all = text();
  const unsigned long at = cursorPosition();
  const unsigned long from = std::min(anchor(), at), to = std::max(anchor(), at);
  switch (key) {
  case VK_HOME:
    moveCursor(0, shift);
    return true;
  case VK_END:
    moveCursor(static_cast<unsigned long>(all.size()), shift);
    return true;
  case VK_LEFT:
  case VK_RIGHT: {
    const bool forwards = key == VK_RIGHT;
    // A word move starts at the caret even when text is selected; it doesn't collapse to a side
    // first.
    if (control) {
      moveCursor(word_boundary(all, at, forwards), shift);
      return true;
    }
    // Without Shift a selection collapses to its side.
    if (!shift && from != to) {
      moveCursor(forwards ? to : from, false);
      return true;
    }
    moveCursor(forwards ? std::min<unsigned long>(at + 1, all.size()) : (at > 0 ? at - 1 : 0),
               shift);
    return true;
  }
  case VK_DELETE:
    if (shift) {
      cut();
      return true;
    }
    if (readOnly_)
      return true;
    // Delete without a selection moves the caret over the next character, which selects it for the
    // deletion below. At the end of the text nothing is selected and nothing goes.
    if (from == to && to < all.size())
      cursor_ = at + 1;
    replaceSelection(std::string());
    return true;
  case VK_INSERT:
    if (control)
      copy();
    else if (shift)
      paste();
    return true;
  default:
    break;
  }
  // The letter shortcuts need Control without Shift; the keys above were tested first because they
  // have meanings of their own with Shift.
  if (!control || shift)
    return false;
  switch (key) {
  case 'A':
    selectAll();
    restartCaret();
    return true;
  case 'C':
    copy();
    return true;
  case 'X':
    cut();
    return true;
  case 'V':
    paste();
    return true;
  default:
    return false;
  }
}

IEntryField &IEntryField::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  refresh();
  return *this;
}

IEntryField &IEntryField::setUnreadable(bool unreadable) {
  unreadable_ = unreadable;
  refresh();
  return *this;
}

// One star for each character keeps positions the same in both strings, so a caret position in the
// text also fits the shown text.
std::string IEntryField::shownText() const {
  return unreadable_ ? std::string(text().size(), '*') : text();
}

bool IEntryField::isCaretShown() const { return caretOn_ && !readOnly_ && hasFocus(); }

// Refreshes even without the focus, because callers have just moved the caret or changed the text.
// Setting a timer with the same id replaces the running one, so the caret stays lit for a full
// interval after each edit or move.
void IEntryField::restartCaret() {
  refresh();
  if (!hasFocus())
    return;
  caretOn_ = true;
  SetTimer(handle(), caretTimerId, caretBlinkMs, nullptr);
}

void IEntryField::stopCaret() {
  caretOn_ = false;
  dragging_ = false;
  if (handle() && IsWindow(handle()))
    KillTimer(handle(), caretTimerId);
}

// Counting starts at first_, the first character in view, so the result is never left of it. With
// characters 10 wide, first_ 0 and an offset of 14, the first step passes (10 - 5 <= 14) and the
// second doesn't (20 - 5 > 14): the result is 1. At 15 it would be 2.
unsigned long IEntryField::boundaryAt(long x) const {
  const std::string all = shownText();
  const long offset = x - textIndent;
  unsigned long at = std::min(first_, static_cast<unsigned long>(all.size()));
  const auto width = [&](unsigned long from, unsigned long count) {
    return classlib::paint::text_width(font(), all.substr(from, count));
  };
  // Past a character's middle the boundary after it is nearer.
  while (at < all.size() && width(first_, at + 1 - first_) - width(at, 1) / 2 <= offset)
    ++at;
  return at;
}

// Cases that break out of the switch still reach IControl::handleDefault, so focus changes and
// unused keys get the common treatment too.
bool IEntryField::handleDefault(IEvent &event) {
  switch (event.eventId()) {
  case WM_SETFOCUS:
    restartCaret();
    break;
  case WM_KILLFOCUS:
    stopCaret();
    refresh();
    break;
  case WM_TIMER:
    if (event.parameter1() != caretTimerId)
      break;
    // Each tick flips the caret. Without the focus it goes dark and the timer ends itself.
    caretOn_ = hasFocus() && !caretOn_;
    if (!hasFocus())
      KillTimer(handle(), caretTimerId);
    refresh();
    return true;
  case WM_LBUTTONDOWN: {
    // The focus, and the caret at the character boundary nearest the click;
    // with Shift the selection grows to it; a drag selects.
    setFocus();
    moveCursor(boundaryAt(GET_X_LPARAM(event.parameter2())), held(VK_SHIFT));
    dragging_ = true;
    // With the capture, moves and the button's release arrive here even when the pointer leaves
    // the field during a drag.
    SetCapture(handle());
    return true;
  }
  case WM_MOUSEMOVE:
    if (!dragging_)
      break;
    moveCursor(boundaryAt(GET_X_LPARAM(event.parameter2())), true);
    return true;
  case WM_LBUTTONUP:
    if (!dragging_)
      break;
    dragging_ = false;
    ReleaseCapture();
    return true;
  // When another window takes the capture no button release will come, so the drag ends here.
  case WM_CAPTURECHANGED:
    dragging_ = false;
    break;
  case WM_KEYDOWN:
    if (event.parameter1() == VK_RETURN) {
      // Enter is offered to the handlers as an event of its own; unhandled, the key goes on to
      // IControl.
      IEvent enter(this, enterEvent, id());
      if (dispatchHandlers(enter))
        return true;
      break;
    }
    if (editKey(event.parameter1()))
      return true;
    break;
  case WM_CHAR: {
    // The unsigned type keeps characters from 0x80 upwards above the 0x20 test. Control
    // characters, which Control with a letter also produces, are dropped here, as editKey has
    // dealt with those keys.
    const auto character = static_cast<unsigned char>(event.parameter1());
    if (!readOnly_ && (character >= 0x20 || character == '\b'))
      type(static_cast<char>(character));
    return true;
  }
  default:
    break;
  }
  return IControl::handleDefault(event);
}

std::string IEntryField::dumpSelection() const {
  return std::to_string(std::min(anchor(), cursorPosition())) + "-" +
         std::to_string(std::max(anchor(), cursorPosition()));
}

ISize IEntryField::calcMinimumSize() const {
  const IFont shown = font();
  return ISize(shown.textWidth(shownText()) + 2 * textIndent, shown.charHeight() + 2 * textIndent);
}

void IEntryField::paintWindow(HDC dc) { paintField(dc, ORX_PART_ENTRY_FIELD, 0); }

void IEntryField::paintField(HDC dc, unsigned kind, unsigned flags) {
  using namespace classlib::paint;
  const IRectangle all = at_origin(size_);
  fill(dc, all, backgroundColor().asRGBLong());
  part(dc, all, kind, part_flags(*this) | flags);
  // The right edge of the part's content, which text, selection and caret must not cross.
  const long right = part_content(all, kind).maxPoint().x();
  const std::string shown = shownText();
  const unsigned long at = cursorPosition();
  const auto width = [&](unsigned long from, unsigned long to) {
    return text_width(font(), shown.substr(from, to - from));
  };
  // Scrolled so that the caret stays in view and as much text shows as fits.
  const long room = std::max(1L, right - textIndent - 1);
  first_ = std::min(first_, at);
  // Scrolls on until the text up to the caret fits. first_ stays set after painting, and
  // boundaryAt relies on it to map a click to a character.
  while (first_ < at && width(first_, at) > room)
    ++first_;
  // Scrolls back while the whole tail still fits, so no empty space stays after a deletion. With
  // characters 10 wide, a room of 50, 8 characters and first_ at 5, it goes back to 3, where five
  // characters fill the room.
  while (first_ > 0 && width(first_ - 1, static_cast<unsigned long>(shown.size())) <= room)
    --first_;
  const long bottom = all.maxPoint().y();
  draw_text(dc, IRectangle(IPoint(textIndent, 0), IPoint(right, bottom)), shown.substr(first_),
            font(), text_colour(*this), DT_LEFT | DT_VCENTER);
  const long height = font_height(font());
  const long top = (bottom - height) / 2;
  // The part of the selection scrolled out on the left isn't drawn. The rest is painted over the
  // normal text, and only while the field has the focus.
  const unsigned long from = std::max(std::min(anchor(), at), first_);
  const unsigned long to = std::max(anchor(), at);
  if (hasFocus() && to > from) {
    const long x0 = textIndent + width(first_, from);
    const long x1 = std::min(right, textIndent + width(first_, to));
    fill(dc, IRectangle(IPoint(x0, top), IPoint(x1, top + height)), system_colour(COLOR_HIGHLIGHT));
    draw_text(dc, IRectangle(IPoint(x0, 0), IPoint(x1, bottom)), shown.substr(from, to - from),
              font(), system_colour(COLOR_HIGHLIGHTTEXT), DT_LEFT | DT_VCENTER);
  }
  if (isCaretShown()) {
    const long x = std::min(right - 1, textIndent + width(first_, at));
    fill(dc, IRectangle(IPoint(x, top), IPoint(x + 1, top + height)), text_colour(*this));
  }
}
