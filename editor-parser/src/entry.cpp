// LScompCall: instances and command words.
#include "ascii.h"
#include "ls_instance.h"
#include "pliscan.h"
#include "scanner.h"

#include <cstdlib>
#include <string>

namespace {

bool isPunct(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 128 && u > ' ' && !isLetter(c) && !isDigit(c);
}

std::string commandWord(const char *text, size_t &end) {
  size_t i = 0;
  while (text[i] == ' ')
    ++i;
  std::string w;
  while (text[i] && text[i] != ' ' && !isPunct(text[i]))
    w += upper(text[i++]);
  end = i;
  return w;
}

const char *skipBlanks(const char *p) {
  while (*p == ' ')
    ++p;
  return p;
}

int flipOption(LS_INSTANCE &inst, int &flag, int menuId) {
  flag = !flag;
  return EditCheckMenuItem(inst.editor, static_cast<uint16_t>(menuId), flag);
}

void readMenuIds(LS_INSTANCE &inst, const char *p) {
  int *ids[] = {&inst.colouringMenuId, &inst.autoIndentMenuId, &inst.syntaxAssistMenuId};
  int *flags[] = {&inst.colouringOn, &inst.autoIndentOn, &inst.syntaxAssistOn};
  for (int k = 0; k < 3; ++k) {
    p = skipBlanks(p);
    if (!isDigit(*p))
      return;
    char *end = nullptr;
    *ids[k] = static_cast<int>(std::strtol(p, &end, 10));
    p = end;
    *flags[k] = 1;
    EditCheckMenuItem(inst.editor, static_cast<uint16_t>(*ids[k]), 1);
    if (k == 0)
      EditSetFilters(inst.editor, 1);
  }
}

int scanCommand(LS_INSTANCE &inst, EDIT_LINE *line, const std::string &word, const char *rest,
                const char *command) {
  char buffer[2600];
  const char *value =
      EditQueryParameter(inst.editor, nullptr, "GLOBAL.OPTIONS.PLI", buffer, sizeof buffer);
  std::string options = value ? value : "";
  inst.helpRequested = inst.helpShown = inst.fullScan = inst.openIncludeRequested = 0;
  if (word == "ALL" || (inst.savedOptions && *inst.savedOptions != options))
    parseOptions(inst, options);
  if (word == "HELP") {
    inst.helpRequested = 1;
  } else if (word == "INIT") {
    readMenuIds(inst, rest);
  } else if (word == "INITNDX") {
    const char *p = skipBlanks(rest);
    std::string name;
    while (isLetter(*p) || isDigit(*p))
      name += *p++;
    inst.helpLibraryName = name;
    if (loadHelpLibrary(inst) == 0)
      inst.helpLibraryLoaded = 1;
  } else if (word == "OPENINC") {
    inst.openIncludeRequested = 1;
  }
  setScanStart(inst, inst.editor, line);
  LexToken cursor;
  lexer(LEX_CURSOR, inst, inst.editor, cursor);
  return scan(inst, inst.editor, line, command);
}

int command(LS_INSTANCE &inst, void *line, const char *text) {
  size_t end = 0;
  std::string word = commandWord(text ? text : "", end);
  const char *rest = (text ? text : "") + end;
  EDIT_LINE *editLine = static_cast<EDIT_LINE *>(line);
  if (word == "ALL" || word == "CURRENT" || word == "HELP" || word == "INIT" || word == "INITNDX" ||
      word == "OPENINC")
    return scanCommand(inst, editLine, word, rest, text);
  if (word == "AIDLG")
    return rewriteParserData(inst.editor, inst);
  if (word == "AINEW")
    return indentNewLine(inst, inst.editor, editLine);
  if (word == "AIEXIST")
    return indentExistingLine(inst, inst.editor, editLine);
  if (word == "TOKOPT") {
    int rc = flipOption(inst, inst.colouringOn, inst.colouringMenuId);
    EditSetFilters(inst.editor, inst.colouringOn);
    EditSetStop(inst.editor, "T2PPRS");
    if (inst.colouringOn)
      EditInvokeCommand(inst.editor, 0, "pprs", "all");
    else
      EditResetStyles(inst.editor);
    return rc;
  }
  if (word == "AIOPT") {
    int rc = flipOption(inst, inst.autoIndentOn, inst.autoIndentMenuId);
    EditSetStop(inst.editor, "T2PPRS");
    return rc;
  }
  if (word == "SYNAOPT") {
    int rc = flipOption(inst, inst.syntaxAssistOn, inst.syntaxAssistMenuId);
    EditInvokeCommand(inst.editor, 0, "set",
                      inst.syntaxAssistOn ? "action.c-x proto p" : "action.c-x");
    return rc;
  }
  return 0;
}

int init(EDIT_HANDLE *editor, void *scope, void **instance) {
  auto inst = std::make_unique<LS_INSTANCE>();
  inst->editor = editor;
  int result = loadParserData(editor, *inst);
  char buffer[2600];
  const char *classes = EditQueryParameter(editor, scope, "CLASSES", buffer, sizeof buffer);
  mapClasses(*inst, classes);
  *instance = inst.release(); // the editor keeps it until LS_CALL_TERM
  return result;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t
LScompCall(EDIT_HANDLE *editor, uint32_t callType, void *line, const char *text, void **instance) {
  if (!instance)
    return 1;
  switch (callType & 0xFFFF) {
  case LS_CALL_INIT:
    return init(editor, line, instance);
  case LS_CALL_TERM:
    delete static_cast<LS_INSTANCE *>(*instance);
    *instance = nullptr;
    return 0;
  default: {
    auto *inst = static_cast<LS_INSTANCE *>(*instance);
    if (!inst)
      return 1;
    inst->editor = editor;
    return command(*inst, line, text);
  }
  }
}
