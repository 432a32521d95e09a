// Style letters per line, written back once per line, and the line classes they give.
#include "style_cache.h"
#include "ls_instance.h"

#include <cstring>
#include <string_view>

namespace {

// Collects style letters in five line slots, writes a line back when its slot is needed for
// another line or at the final flush, and derives the line's class from its letters. styleSpan and
// styleChar bring letters in, loadSlot and storeLetter hold them, and flushSlot writes them and
// passes class bits to collectClass. flushSlot also compares old and new styles to clear or set
// scanContinues, which ends or prolongs the scan. The last lines reach the editor only through
// STYLE_FLUSH.
void writePendingClass(LS_INSTANCE &inst, EDIT_HANDLE *editor) {
  ClassState &cs = *inst.classState;
  if (!cs.pending)
    return;
  cs.pending = false;
  uint32_t word = cs.bits;
  // The space class counts only alone. If space is 1, comment 2 and code 4, then 3 becomes 2 and
  // so the comment-only class, while 7 becomes 6 and stays.
  if (word != inst.classSpace)
    word &= ~inst.classSpace;
  if (inst.classComment &&
      (word == inst.classComment || word == (inst.classComment | inst.classSpace)))
    word = inst.classCommentOnly;
  uint32_t old = 0;
  EditQueryClass(editor, cs.line, &old);
  // Bits under keepClassMask survive from the line's old class; the others are replaced.
  word |= old & inst.keepClassMask;
  int rc = EditSetClass(editor, cs.line, word);
  if (rc != 0)
    reportMessage(inst, 46, "%d %d", rc, EditQueryLineNumber(editor, cs.line));
}

// One line at a time is pending. Its bits add up until a different line arrives, which first
// writes the earlier one out.
void collectClass(LS_INSTANCE &inst, EDIT_HANDLE *editor, EDIT_LINE *line, uint32_t bits) {
  if (!inst.classState)
    inst.classState = std::make_unique<ClassState>();
  ClassState &cs = *inst.classState;
  if (cs.pending && cs.line != line)
    writePendingClass(inst, editor);
  if (!cs.pending) {
    cs.pending = true;
    cs.line = line;
    cs.bits = 0;
  }
  cs.bits |= bits;
}

bool onlyBlankOrComment(const char *s) {
  for (; *s; ++s)
    if (*s != '_' && *s != '?' && *s != 'C')
      return false;
  return true;
}

void flushSlot(LS_INSTANCE &inst, EDIT_HANDLE *editor, StyleSlot &slot) {
  if (!slot.loaded || !slot.dirty) {
    slot.loaded = 0;
    return;
  }
  EDIT_LINE *line = slot.line;
  int n = EditQueryLineNumber(editor, line);
  uint16_t changed = 0;
  if (n >= inst.scanLimitLine && EditQueryTextMods(editor, line, &changed) == 0 && changed)
    inst.scanLimitLine = n + 1;
  bool same = std::strcmp(slot.styles, slot.oldStyles) == 0;
  if (n > inst.scanLimitLine && same && !onlyBlankOrComment(slot.styles) && slot.hasCode)
    inst.scanContinues = 0;
  else if (n >= inst.scanLimitLine && !same) {
    inst.scanLimitLine = n;
    inst.scanContinues = 1;
  }
  // Never longer than the line's text.
  uint16_t textLength = 0;
  const char *text = nullptr;
  size_t length = slot.length;
  if (EditQueryText(editor, line, &textLength, &text) == 0 && length > textLength) {
    // The zero also ends the class loop below, so letters past the text add no class bits.
    length = slot.length = textLength;
    slot.styles[length] = 0;
  }
  int rc = EditSetStyle(editor, line, static_cast<int>(length), slot.styles);
  if (rc != 0)
    reportMessage(inst, 48, "%d %d %s %s", rc, n, slot.styles, slot.oldStyles);
  // This gives a line whose letters carry no class at least the space class; writePendingClass
  // drops it again beside other bits.
  collectClass(inst, editor, line, inst.classSpace);
  for (const char *p = slot.styles; *p; ++p)
    collectClass(inst, editor, line, lineClassBits(inst, *p));
  slot.dirty = 0;
  slot.loaded = 0;
}

// The slot starts from the line's present styles, so columns not set in this pass keep their
// letters, and the copy in oldStyles lets flushSlot see whether anything changed.
void loadSlot(LS_INSTANCE &inst, EDIT_HANDLE *editor, StyleSlot &slot, EDIT_LINE *line) {
  uint16_t length = 0;
  slot.styles[0] = 0;
  if (EditQueryStyle(editor, line, &length, slot.styles, sizeof slot.styles) != 0) {
    reportMessage(inst, 47, "%d %d %s", EditQueryLineNumber(editor, line), length, slot.styles);
    slot.styles[0] = 0;
  }
  slot.styles[kStyleSlotSize - 1] = 0;
  slot.length = std::strlen(slot.styles);
  std::memcpy(slot.oldStyles, slot.styles, sizeof slot.styles);
  slot.line = line;
  slot.loaded = 1;
  slot.dirty = 0;
  slot.hasCode = 0;
}

void storeLetter(StyleSlot &slot, int column, char letter) {
  // The highest column allowed leaves one byte for the closing zero.
  if (column < 1 || column >= kStyleSlotSize)
    return;
  size_t index = static_cast<size_t>(column - 1);
  // A gap is filled with blanks: at length 3, column 6 puts blanks at indexes 3 and 4, the letter
  // at 5, and the length becomes 6.
  while (slot.length < index)
    slot.styles[slot.length++] = ' ';
  slot.styles[index] = letter;
  if (index == slot.length)
    slot.styles[++slot.length] = 0;
  slot.dirty = 1;
  if (letter != '?' && letter != 'C' && letter != '_')
    slot.hasCode = 1;
}

void flushAll(LS_INSTANCE &inst, EDIT_HANDLE *editor) {
  if (inst.styleCache) {
    // Lines in document order keep the pending class writes in order.
    for (bool again = true; again;) {
      // Each round flushes the loaded slot with the lowest line number. flushSlot clears its
      // loaded flag, so the loop ends when no slot is left.
      again = false;
      StyleSlot *first = nullptr;
      int firstNumber = 0;
      for (StyleSlot &s : inst.styleCache->slots) {
        if (!s.loaded)
          continue;
        int n = EditQueryLineNumber(editor, s.line);
        if (!first || n < firstNumber) {
          first = &s;
          firstNumber = n;
        }
      }
      if (first) {
        flushSlot(inst, editor, *first);
        again = true;
      }
    }
    inst.styleCache.reset();
  }
  // No later line will push out the last pending class, so it is written here.
  if (inst.classState)
    writePendingClass(inst, editor);
}

} // namespace

// Letters not listed, such as 'R' or 'B', add nothing to a line's class, while 'I', 'P' and 'U'
// each add two.
uint32_t lineClassBits(const LS_INSTANCE &inst, char letter) {
  switch (letter) {
  case 'A':
  case 'K':
  case 'N':
  case 'S':
    return inst.classCode;
  case 'C':
    return inst.classComment;
  case 'E':
    return inst.classError;
  case 'F':
    return inst.classFlow;
  case 'G':
    return inst.classExtension;
  case 'I':
    return inst.classInclude | inst.classPercent;
  case 'P':
  case 'U':
    return inst.classProc | inst.classFlow;
  case 'Q':
    return inst.classPercent;
  case 'T':
    return inst.classExec;
  default:
    return 0;
  }
}

void styleChar(int mode, LS_INSTANCE &inst, EDIT_HANDLE *editor, EDIT_LINE *line, int column,
               char letter) {
  if (mode == STYLE_FLUSH) {
    flushAll(inst, editor);
    return;
  }
  if (!line)
    return;
  if (!inst.styleCache)
    inst.styleCache = std::make_unique<StyleCache>();
  // A column beyond the margins belongs to a neighbouring line: with margins 2 and 72, column 73
  // becomes column 2 of the next one.
  if (mode == STYLE_SET_WRAP && (column < inst.leftMargin || column > inst.rightMargin)) {
    int number = EditQueryLineNumber(editor, line);
    StyleSlot &old = inst.styleCache->slots[static_cast<size_t>(number % 5)];
    if (old.loaded && old.line == line)
      flushSlot(inst, editor, old);
    // Margins far apart take the column out of the line: wide, then dropped below.
    int64_t moved = 0;
    if (column < inst.leftMargin) {
      line = EditPreviousLine(editor, line);
      moved = int64_t{inst.rightMargin} - (int64_t{inst.leftMargin} - column + 1);
    } else {
      line = line->next;
      moved = int64_t{column} - inst.rightMargin - 1 + inst.leftMargin;
    }
    if (!line || moved < 1 || moved >= kStyleSlotSize)
      return;
    column = static_cast<int>(moved);
  }
  if (column < 1 || column >= kStyleSlotSize)
    return;
  StyleCache &cache = *inst.styleCache;
  // The line number is remembered, so a run of letters on one line asks the editor only once.
  if (cache.numberedLine != line) {
    cache.numberedLine = line;
    cache.number = EditQueryLineNumber(editor, line);
  }
  int number = cache.number;
  StyleSlot &slot = cache.slots[static_cast<size_t>((number % 5 + 5) % 5)];
  if (slot.loaded && slot.line != line)
    flushSlot(inst, editor, slot);
  if (!slot.loaded)
    loadSlot(inst, editor, slot, line);
  storeLetter(slot, column, letter);
}

// Only the length of `text` matters; null styles nothing, and a null `last` means a single line.
void styleSpan(LS_INSTANCE &inst, EDIT_HANDLE *editor, EDIT_LINE *line, int column, char letter,
               const char *text, EDIT_LINE *last) {
  size_t count = text ? std::strlen(text) : 0;
  if (!last)
    last = line;
  // A token on one line is styled where the lexer read it: that line's own margins (1 and 72 on
  // a *PROCESS line) held it.
  if (line == last) {
    for (; count > 0 && column < kStyleSlotSize; ++column, --count)
      styleChar(STYLE_SET, inst, editor, line, column, letter);
    return;
  }
  // A string constant goes on at the left margin of the lines after, never past its last line:
  // where no line has room for it (margins that hold nothing) its letters are left out rather
  // than put on every line below.
  while (count > 0 && line) {
    if (!inst.styleCache)
      inst.styleCache = std::make_unique<StyleCache>();
    StyleCache &cache = *inst.styleCache;
    if (cache.spanLine != line) {
      uint16_t length = 0;
      const char *t = nullptr;
      // An unreadable line counts as empty and takes no letters, so the span moves on to the next
      // line.
      if (EditQueryText(editor, line, &length, &t) != 0)
        length = 0;
      cache.spanLine = line;
      cache.spanLength = length;
    }
    // With margins 2 and 72 and long enough lines, 30 letters from column 60 put 13 on the first
    // line and 17 in columns 2 to 18 of the next.
    int end = std::min(cache.spanLength, inst.rightMargin);
    for (; count > 0 && column <= end; ++column, --count)
      styleChar(STYLE_SET, inst, editor, line, column, letter);
    if (count == 0 || line == last)
      break;
    line = nextDocumentLine(line);
    column = inst.leftMargin;
  }
}
