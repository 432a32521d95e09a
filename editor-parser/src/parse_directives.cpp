// *PROCESS, %OPTION, %CONTROL, %SKIP, %NOTE and %INCLUDE statements.
#include "lexer_state.h"
#include "parse_common.h"
#include "scanner.h"

#include "win32/environment.h"
#include "win32/file.h"
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

void optionItem(Parse &ps, int &p, int known, int other);

void optionSubList(Parse &ps, int &p, int known, int other) {
  p = ps.step(p);
  while (!ps.is(p, ')') && !ps.is(p, ';') && !ps.is(p, 0)) {
    optionItem(ps, p, known, other);
    if (ps.is(p, ','))
      p = ps.step(p);
  }
  if (ps.is(p, ')'))
    p = ps.step(p);
}

void optionItem(Parse &ps, int &p, int known, int other) {
  if (ps.is(p, '(')) {
    optionSubList(ps, p, known, other);
    if (ps.is(p, '('))
      optionSubList(ps, p, known, other);
    return;
  }
  if (ps.isName(p)) {
    ps.setClass(p, isKeyword(ps.inst, ps.text(p), KG_OPT) ? known : other);
  } else if (!(ps.is(p, TOK_NUMBER) || ps.is(p, '-') || ps.is(p, TOK_SIZE) ||
               ps.is(p, TOK_STRING))) {
    throw Abandon{};
  }
  p = ps.step(p);
  if (ps.is(p, '('))
    optionSubList(ps, p, known, other);
}

// A number token's decimal digits as a column (the digits before a point or an exponent, as
// atoi takes them); none when they pass an int.
std::optional<int> column(const char *text) {
  const std::string_view number = text ? text : "";
  const std::string_view digits = number.substr(0, number.find_first_not_of("0123456789"));
  int value = 0;
  if (!digits.empty() &&
      std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc{})
    return std::nullopt;
  return value;
}

// The characters between a string constant's quotes.
std::string content(const char *text) {
  std::string s = text ? text : "";
  return s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string();
}

void store(char (&target)[20], const std::string &value) {
  std::memset(target, 0, sizeof target);
  std::memcpy(target, value.data(), std::min<size_t>(value.size(), 19));
}

class Process {
public:
  explicit Process(Parse &ps) : ps_(ps) {}

  void options(int &p) {
    while (!ps_.is(p, ';') && !ps_.is(p, 0)) {
      option(p);
      if (ps_.is(p, ','))
        p = ps_.step(p);
    }
  }

private:
  // Marks a broken option from `from` on and goes on after it.
  void broken(int &p, int from) {
    p = from;
    optionItem(ps_, p, EC_ERROR, EC_ERROR);
  }

  void option(int &p) {
    int w = p;
    if (ps_.isWord(w, "MARGINS") || ps_.isWord(w, "MAR"))
      return margins(p);
    if (ps_.isWord(w, "NAMES"))
      return characters(p, 2, ps_.inst.nameChars);
    if (ps_.isWord(w, "NOT"))
      return characters(p, 1, ps_.inst.notChars);
    if (ps_.isWord(w, "OR"))
      return characters(p, 1, ps_.inst.orChars);
    if (ps_.isWord(w, "LANGLVL"))
      return langlvl(p);
    if (ps_.isName(w))
      optionItem(ps_, p, EC_KEYWORD, EC_IDENTIFIER);
    else
      optionItem(ps_, p, EC_ERROR, EC_ERROR);
  }

  void margins(int &p) {
    int w = p;
    ps_.setClass(w, EC_KEYWORD);
    p = ps_.step(w);
    if (!ps_.is(p, '('))
      return broken(p, w);
    p = ps_.step(p);
    int values[3] = {-1, -1, -1};
    for (int k = 0; k < 3; ++k) {
      if (ps_.is(p, TOK_NUMBER)) {
        // A column past what a margin holds is no margin: the option is broken.
        std::optional<int> value = column(ps_.text(p));
        if (!value)
          return broken(p, w);
        values[k] = *value;
        p = ps_.step(p);
      }
      if (k < 2 && ps_.is(p, ','))
        p = ps_.step(p);
    }
    if (!ps_.is(p, ')'))
      return broken(p, w);
    p = ps_.step(p);
    if (values[0] >= 0)
      ps_.inst.leftMargin = values[0];
    if (values[1] >= 0)
      ps_.inst.rightMargin = values[1];
    ps_.inst.ccColumn = values[2] >= 0 ? values[2] : 0;
  }

  // NAMES takes up to two strings, NOT and OR one.
  void characters(int &p, int strings, char (&target)[20]) {
    int w = p;
    bool isOr = ps_.isWord(w, "OR") || ps_.isWord(w, "NOT");
    ps_.setClass(w, EC_KEYWORD);
    p = ps_.step(w);
    if (!ps_.is(p, '('))
      return broken(p, w);
    p = ps_.step(p);
    if (!ps_.is(p, TOK_STRING))
      return broken(p, p - 1);
    std::string value = content(ps_.text(p));
    bool tooLong = isOr && std::strlen(ps_.text(p)) >= 20;
    p = ps_.step(p);
    if (strings == 2) {
      if (ps_.is(p, ','))
        p = ps_.step(p);
      if (ps_.is(p, TOK_STRING)) {
        value += content(ps_.text(p));
        p = ps_.step(p);
      }
      tooLong = value.size() > 19;
    }
    if (!ps_.is(p, ')') || tooLong)
      return broken(p, w);
    p = ps_.step(p);
    store(target, value);
  }

  void langlvl(int &p) {
    int w = p;
    ps_.setClass(w, EC_KEYWORD);
    p = ps_.step(w);
    if (!ps_.is(p, '('))
      return broken(p, w);
    p = ps_.step(p);
    uint32_t levels = ps_.inst.languageLevels;
    while (!ps_.is(p, ')')) {
      if (ps_.isWord(p, "KUB"))
        levels = LEVEL_KUB;
      else if (ps_.isWord(p, "KUB2"))
        levels = LEVEL_KUB2;
      else if (ps_.isWord(p, "OS"))
        levels = LEVEL_OS;
      else if (!ps_.isWord(p, "NOEXT") && !ps_.isWord(p, "KAVOS"))
        return broken(p, p - 1);
      ps_.setClass(p, EC_KEYWORD);
      p = ps_.step(p);
      if (ps_.is(p, ','))
        p = ps_.step(p);
    }
    p = ps_.step(p);
    ps_.inst.languageLevels = levels;
  }

  Parse &ps_;
};

// The directories of ORX.SYSLIB, searched like an executable path.
std::string findInclude(const std::string &candidate) {
  DWORD size = GetEnvironmentVariableA("ORX.SYSLIB", nullptr, 0);
  if (size == 0)
    return "";
  std::string dirs(size, '\0');
  dirs.resize(GetEnvironmentVariableA("ORX.SYSLIB", dirs.data(), size));
  // The size of the found path first: paths have no fixed limit.
  DWORD need = SearchPathA(dirs.c_str(), candidate.c_str(), nullptr, 0, nullptr, nullptr);
  if (need == 0)
    return "";
  std::string found(need, '\0');
  DWORD n = SearchPathA(dirs.c_str(), candidate.c_str(), nullptr, need, found.data(), nullptr);
  if (n == 0 || n >= need)
    return "";
  found.resize(n);
  return found;
}

void openInclude(LS_INSTANCE &inst, const LS_TOKEN &name) {
  if (!name.atCursor || !inst.openIncludeRequested || !name.text)
    return;
  for (const char *ext : inst.includeExts) {
    if (!ext[0])
      continue;
    std::string path = findInclude(*name.text + "." + ext);
    if (!path.empty()) {
      EditInvokeCommand(inst.editor, 0, "tved", path.c_str());
      return;
    }
  }
  reportMessage(inst, 50, "%s", name.text->c_str());
}

// The word, "(" up to `most` expressions ")" (left out unless `required`), then ";".
int argumentStatement(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int most,
                      bool required) {
  Parse ps(inst, t);
  ps.setClass(index, EC_KEYWORD);
  int p = ps.step(index);
  if (ps.is(p, '(')) {
    int failed = 0;
    p = ps.parseExpression(ps.step(p), failed);
    for (int n = 1; !failed && n < most && ps.is(p, ','); ++n)
      p = ps.parseExpression(ps.step(p), failed);
    if (failed || !ps.is(p, ')'))
      return 0;
    p = ps.step(p);
  } else if (required) {
    return 0;
  }
  if (!ps.is(p, ';'))
    return 0;
  next = ps.step(p);
  return 1;
}

} // namespace

int parseOption(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  ps.setClass(index, EC_KEYWORD);
  int p = ps.step(index);
  try {
    optionItem(ps, p, EC_KEYWORD, EC_IDENTIFIER);
    ps.expect(p, ';');
  } catch (const Abandon &) {
    raise(farthest, p);
    return 0;
  }
  next = p;
  return 1;
}

int parseControl(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &) {
  Parse ps(inst, t);
  ps.setClass(index, EC_KEYWORD);
  int p = ps.step(index);
  if (ps.is(p, '(')) {
    p = ps.step(p);
    if (!ps.isWord(p, "FORMAT") && !ps.isWord(p, "NOFORMAT"))
      return 0;
    ps.setClass(p, EC_KEYWORD);
    p = ps.step(p);
    if (!ps.is(p, ')'))
      return 0;
    p = ps.step(p);
  }
  if (!ps.is(p, ';'))
    return 0;
  next = ps.step(p);
  return 1;
}

int parseSkip(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &) {
  return argumentStatement(inst, t, index, next, 1, false);
}

int parseNote(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &) {
  return argumentStatement(inst, t, index, next, 2, true);
}

int parseInclude(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  ps.setClass(index, EC_INCLUDE);
  int p = ps.step(index);
  while (true) {
    int file = -1;
    if (ps.is(p, TOK_STRING)) {
      file = p;
      p = ps.step(p);
    } else if (ps.isName(p) && ps.is(p + 1, '(')) {
      if (!ps.isName(p + 2) || !ps.is(p + 3, ')')) {
        raise(farthest, p + 1);
        return 0;
      }
      ps.setClass(p, EC_IDENTIFIER);
      file = p + 2;
      p = ps.step(p + 3);
    } else if (ps.isName(p)) {
      file = p;
      p = ps.step(p);
    } else if (ps.is(p, '(') && ps.isName(p + 1) && ps.is(p + 2, ')')) {
      file = p + 1;
      p = ps.step(p + 2);
    } else {
      raise(farthest, p);
      return 0;
    }
    ps.setClass(file, EC_IDENTIFIER);
    openInclude(inst, t[static_cast<size_t>(file)]);
    if (!ps.is(p, ','))
      break;
    p = ps.step(p);
  }
  return ps.endStatement(p, next, farthest);
}

int parseProcess(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  int word = ps.step(index);
  ps.setClass(word, EC_KEYWORD);
  int p = ps.step(word);
  try {
    Process(ps).options(p);
  } catch (const Abandon &) {
    for (int q = p; !ps.is(q, ';') && !ps.is(q, 0); ++q)
      ps.setClass(q, EC_ERROR);
    while (!ps.is(p, ';') && !ps.is(p, 0))
      p = ps.step(p);
  }
  if (!ps.is(p, ';')) {
    raise(farthest, p);
    return 0;
  }
  const LS_TOKEN &semicolon = t[static_cast<size_t>(p)];
  LexToken rest;
  lexer(LEX_REST_OF_LINE, inst, inst.editor, rest);
  LexToken start;
  start.line = semicolon.line ? semicolon.line->next : nullptr;
  start.column = 1;
  if (start.line)
    lexer(LEX_START, inst, inst.editor, start);
  next = ps.step(p);
  return 1;
}
