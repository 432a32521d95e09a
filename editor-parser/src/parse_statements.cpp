// Assignments, keyword statements, PROCEDURE, PACKAGE and EXEC statements.
#include "parse_common.h"

namespace {

// "(" expression [, expression] ")" after an option; nothing when no "(".
void optionArgument(Parse &ps, int &p, int most) {
  if (!ps.is(p, '('))
    return;
  p = ps.step(p);
  for (int n = 1;; ++n) {
    ps.expression(p);
    if (n < most && ps.is(p, ',')) {
      p = ps.step(p);
      continue;
    }
    break;
  }
  ps.expect(p, ')');
}

void environmentList(Parse &ps, int &p) {
  if (!ps.is(p, '('))
    return;
  p = ps.step(p);
  while (ps.isName(p)) {
    ps.keyword(p, KG_ENV);
    p = ps.step(p);
    if (ps.is(p, '(')) {
      p = ps.step(p);
      if (ps.is(p, ')'))
        p = ps.step(p);
      else
        ps.items(p, ')', [&ps](int &q) { ps.expression(q); });
    }
    if (ps.is(p, ','))
      p = ps.step(p);
  }
  ps.expect(p, ')');
}

void clauseHead(Parse &ps, int &p, int word) {
  if (ps.is(p, '(')) {
    p = ps.step(p);
    ps.items(p, ')', [&ps](int &q) { ps.expression(q); });
    return;
  }
  if (ps.isWordIn(word, {"ALLOCATE", "ALLOC"})) {
    int next = 0;
    int farthest = p;
    if (parseDeclare(ps.inst, ps.t, p, next, DM_NAMES | DM_SINGLE | DM_NESTED, farthest) &&
        (ps.is(next, ',') || ps.is(next, ';'))) {
      p = next;
      return;
    }
  } else if (ps.isWordIn(word, {"ANSWER", "ANS", "SIGNAL", "REVERT"})) {
    return;
  }
  int failed = 0;
  p = ps.parseReference(p, failed);
}

int generalForm(Parse &ps, int w, int &next, int &farthest) {
  int word = w;
  int p = ps.step(w);
  if (ps.isWord(w, "GO") && ps.isWord(p, "TO")) {
    ps.setClass(p, EC_FLOW);
    p = ps.step(p);
  }
  bool conditions = ps.isWordIn(word, {"SIGNAL", "REVERT"});
  try {
    while (true) {
      clauseHead(ps, p, word);
      while (ps.isName(p)) {
        bool env = ps.isWordIn(p, {"ENVIRONMENT", "ENV"});
        ps.keyword(p, conditions ? KG_CON : KG_SOP);
        p = ps.step(p);
        if (env)
          environmentList(ps, p);
        else
          optionArgument(ps, p, 2);
      }
      if (ps.is(p, ',')) {
        p = ps.step(p);
        continue;
      }
      break;
    }
  } catch (const Abandon &) {
    raise(farthest, p);
    return 0;
  }
  return ps.endStatement(p, next, farthest);
}

int recordForm(Parse &ps, int w, int &next, int &farthest) {
  int p = w;
  try {
    while (true) {
      p = ps.step(p);
      while (ps.isName(p)) {
        ps.keyword(p, KG_SOP);
        p = ps.step(p);
        optionArgument(ps, p, 1);
      }
      if (ps.is(p, ','))
        continue;
      break;
    }
  } catch (const Abandon &) {
    raise(farthest, p);
    return 0;
  }
  return ps.endStatement(p, next, farthest);
}

} // namespace

int parseAssignment(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  int p = index;
  int failed = 0;
  while (true) {
    p = ps.parseReference(p, failed);
    if (failed) {
      raise(farthest, p);
      return 0;
    }
    if (!ps.is(p, ','))
      break;
    p = ps.step(p);
  }
  int k = ps.kind(p);
  if (k != '=' && !(k >= TOK_PLUSEQ && k <= TOK_POWEREQ)) {
    raise(farthest, p);
    return 0;
  }
  p = ps.step(p);
  if (ps.is(p, TOK_INCLUDED) && t[p].elementClass == TOK_INCLUDED && !t[p].text) {
    p = ps.step(p);
  } else {
    p = ps.parseExpression(p, failed);
    if (failed) {
      raise(farthest, p);
      return 0;
    }
  }
  if (ps.is(p, ',') && ps.isWord(p + 1, "BY") && ps.isWord(p + 2, "NAME")) {
    int c = ps.keyword(p + 2, KG_SOP);
    ps.setClass(p + 1, c);
    p = ps.step(p + 2);
  }
  return ps.endStatement(p, next, farthest);
}

int parseKeywordStatement(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  const char *w = ps.text(index);
  uint32_t levels = inst.languageLevels;
  struct Row {
    int group;
    bool atLevel;
    int cls;
    bool record;
  };
  static constexpr Row kRows[] = {
      {KG_T2, true, EC_KEYWORD, false},     {KG_FLO, true, EC_FLOW, false},
      {KG_T1, true, EC_KEYWORD, true},      {KG_T2, false, EC_EXTENSION, false},
      {KG_FLO, false, EC_EXTENSION, false}, {KG_T1, false, EC_EXTENSION, true},
  };
  for (const Row &row : kRows) {
    bool hit =
        row.atLevel ? isKeywordAtLevel(inst, w, row.group, levels) : isKeyword(inst, w, row.group);
    if (!hit)
      continue;
    ps.setClass(index, row.cls);
    return row.record ? recordForm(ps, index, next, farthest)
                      : generalForm(ps, index, next, farthest);
  }
  raise(farthest, index);
  return 0;
}

int parseProcedure(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  int p = skipPrefixes(inst, t, index, EC_PROCNAME);
  ps.proc(p, KG_T0);
  p = ps.step(p);
  if (ps.is(p, '(')) {
    p = ps.step(p);
    while (true) {
      int failed = 0;
      p = ps.parseReference(p, failed);
      if (!ps.is(p, ','))
        break;
      p = ps.step(p);
    }
    if (!ps.is(p, ')')) {
      raise(farthest, p);
      return 0;
    }
    p = ps.step(p);
  }
  int after = 0;
  if (!parseDeclare(inst, t, p, after, DM_NESTED, farthest) || !ps.is(after, ';')) {
    raise(farthest, p);
    return 0;
  }
  next = farthest = ps.step(after);
  return 1;
}

int parsePackage(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  ps.proc(index, KG_T0);
  int p = ps.step(index);
  auto itemList = [&](bool exports) {
    ps.keyword(p, KG_ATQ);
    p = ps.step(p);
    ps.expect(p, '(');
    while (true) {
      if (ps.is(p, '*')) {
        p = ps.step(p);
      } else if (ps.isName(p)) {
        ps.setClass(p, EC_IDENTIFIER);
        p = ps.step(p);
        if (exports && ps.isWord(p, "EXTERNAL")) {
          ps.keyword(p, KG_ATQ);
          p = ps.step(p);
          ps.expect(p, '(');
          ps.expect(p, TOK_STRING);
          ps.expect(p, ')');
        }
      } else {
        throw Abandon{};
      }
      if (ps.is(p, ',')) {
        p = ps.step(p);
        continue;
      }
      ps.expect(p, ')');
      return;
    }
  };
  try {
    while (!ps.is(p, ';') && !ps.is(p, 0)) {
      if (ps.isWord(p, "EXPORTS")) {
        itemList(true);
      } else if (ps.isWord(p, "RESERVES")) {
        itemList(false);
      } else if (ps.isWord(p, "OPTIONS")) {
        ps.keyword(p, KG_ATQ);
        p = ps.step(p);
        ps.expect(p, '(');
        while (ps.isName(p)) {
          ps.keyword(p, KG_OPS);
          p = ps.step(p);
          if (ps.is(p, '(')) {
            p = ps.step(p);
            while (ps.isName(p)) {
              ps.keyword(p, KG_OPS);
              p = ps.step(p);
            }
            ps.expect(p, ')');
          }
        }
        ps.expect(p, ')');
      } else {
        throw Abandon{};
      }
    }
  } catch (const Abandon &) {
    raise(farthest, p);
    return 0;
  }
  next = farthest = p;
  return 1;
}

int parseExec(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  ps.classify(index, KG_T0, EC_EXEC, EC_EXTENSION, EC_ERROR);
  int language = ps.step(index);
  ps.classify(language, KG_SOP, EC_EXEC, EC_EXTENSION, EC_ERROR);
  bool sql = ps.isWord(language, "SQL");
  int p = ps.step(language);
  for (; !ps.is(p, ';') && !ps.is(p, 0); p = ps.step(p)) {
    if (!ps.isName(p))
      continue;
    if (sql)
      ps.classify(p, KG_EXEC, EC_EXECTEXT, EC_EXTENSION, EC_IDENTIFIER);
    else
      ps.setClass(p, EC_IDENTIFIER);
  }
  next = farthest = p;
  return 1;
}
