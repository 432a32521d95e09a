// AINEW and AIEXIST: the indentation of a new or the next line.
#include "ascii.h"
#include "ls_instance.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void release(EDIT_HANDLE *editor, EDIT_LINE *line) {
  if (line && (editor->view->flags & EDIT_VIEW_LEXDROP))
    lexdrop(editor->view, line);
}

int leadingBlanks(const std::string &text) {
  size_t n = text.find_first_not_of(' ');
  return static_cast<int>(n == std::string::npos ? text.size() : n);
}

bool allBlank(const std::string &text) { return text.find_first_not_of(' ') == std::string::npos; }

bool readText(EDIT_HANDLE *editor, EDIT_LINE *line, std::string &out) {
  uint16_t length = 0;
  const char *text = nullptr;
  if (EditQueryText(editor, line, &length, &text) != 0)
    return false;
  out.assign(text ? text : "", text ? std::min<size_t>(length, 2499) : 0);
  return true;
}

// The first line before or at `from` with text that is not all blanks; `last` is the
// last line examined and `lastText` its text.
struct Found {
  EDIT_LINE *line = nullptr;
  std::string text;
  EDIT_LINE *last = nullptr;
  std::string lastText;
  bool failed = false;
};

Found findTextLine(EDIT_HANDLE *editor, EDIT_LINE *from) {
  Found f;
  for (EDIT_LINE *l = from; l; l = previousDocumentLine(editor, l)) {
    std::string text;
    if (!readText(editor, l, text)) {
      f.failed = true;
      return f;
    }
    release(editor, l);
    f.last = l;
    f.lastText = text;
    if (!allBlank(text)) {
      f.line = l;
      f.text = text;
      return f;
    }
  }
  return f;
}

bool skippedRun(char letter) { return std::strchr("!?ABCELNRSU_", letter) != nullptr; }

int indentFromStyles(LS_INSTANCE &inst, EDIT_HANDLE *editor, const Found &p) {
  if (!p.line)
    return 0;
  int indentation = leadingBlanks(p.text);
  char styles[2500] = {};
  uint16_t length = 0;
  if (EditQueryStyle(editor, p.line, &length, styles, sizeof styles) != 0)
    return indentation;
  size_t n = std::strlen(styles);
  for (size_t start = 0; start < n;) {
    size_t end = start;
    while (end < n && styles[end] == styles[start])
      ++end;
    if (!skippedRun(styles[start]) && start < p.text.size()) {
      if (const AI_ENTRY *e = indentEntry(inst, upperCase(p.text.substr(start, end - start)))) {
        if (e->indent != 32767)
          indentation = static_cast<int>(std::clamp<int64_t>(int64_t(start) + e->indent, 0, 255));
        return indentation;
      }
    }
    start = end;
  }
  return indentation;
}

int textLimit(EDIT_HANDLE *editor) {
  char buffer[64];
  const char *v = EditQueryParameter(editor, nullptr, "TEXTLIMIT", buffer, sizeof buffer);
  long limit = v ? std::strtol(v, nullptr, 10) : 0;
  return limit < 1 || limit > 2500 ? 2500 : static_cast<int>(limit);
}

} // namespace

int indentNewLine(LS_INSTANCE &inst, EDIT_HANDLE *editor, EDIT_LINE *line) {
  if (!line)
    return 0;
  if (!inst.autoIndentOn) {
    release(editor, line);
    return 0;
  }
  EDIT_LINE *before = previousDocumentLine(editor, line);
  Found p = before ? findTextLine(editor, before) : Found{};
  if (p.failed)
    return 1;
  int indentation = 0;
  if (!inst.colouringOn) {
    indentation = p.line ? leadingBlanks(p.text) : p.last ? leadingBlanks(p.lastText) : 0;
  } else {
    EditInvokeCommand(editor, 0, "TRIGGER", "");
    indentation = indentFromStyles(inst, editor, p);
  }
  std::string text;
  readText(editor, line, text);
  int n = static_cast<int>(text.size());
  int limit = textLimit(editor);
  if (indentation + n > limit)
    indentation = std::max(0, limit - n);
  if (indentation != 0 && n > 0) {
    std::string shifted = std::string(static_cast<size_t>(indentation), ' ') + text;
    char styles[2500] = {};
    uint16_t length = 0;
    EditQueryStyle(editor, line, &length, styles, sizeof styles);
    std::string marked = std::string(static_cast<size_t>(indentation), '!') + styles;
    marked.resize(std::min({marked.size(), shifted.size(), size_t{2499}}));
    EditSetText(editor, line, static_cast<int>(shifted.size()), shifted.data());
    EditSetStyle(editor, line, static_cast<int>(marked.size()), marked.data());
  }
  EditSetCursor(editor, line, indentation + 1);
  release(editor, line);
  return 0;
}

int indentExistingLine(LS_INSTANCE &inst, EDIT_HANDLE *editor, EDIT_LINE *line) {
  if (!line)
    return 0;
  if (!inst.autoIndentOn) {
    release(editor, line);
    return 0;
  }
  Found p = findTextLine(editor, line);
  if (p.failed)
    return 1;
  int indentation = p.line ? leadingBlanks(p.text) : 0;
  EDIT_LINE *after = nextDocumentLine(line);
  if (after)
    EditSetCursor(editor, after, indentation + 1);
  return 0;
}
