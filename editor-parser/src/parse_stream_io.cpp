// GET, PUT, FORMAT and OPEN statements.
#include "parse_common.h"

namespace {

void repetitiveSpec(Parse &ps, int &p);

// One item of a data list or a repetitive specification.
void dataItem(Parse &ps, int &p) {
  if (ps.is(p, '(')) {
    int q = p;
    try {
      repetitiveSpec(ps, q);
      p = q;
      return;
    } catch (const Abandon &) {
    }
  }
  ps.expression(p);
}

void repetitiveSpec(Parse &ps, int &p) {
  do {
    p = ps.step(p);
    dataItem(ps, p);
  } while (ps.is(p, ','));
  if (!ps.isWord(p, "DO"))
    throw Abandon{};
  int next = 0;
  int farthest = p;
  if (!parseDo(ps.inst, ps.t, p, next, DO_IN_DATA_LIST, farthest))
    throw Abandon{};
  p = next;
  ps.expect(p, ')');
}

// "(" items ")" of LIST, DATA or EDIT.
void dataList(Parse &ps, int &p) {
  ps.expect(p, '(');
  ps.items(p, ')', [&ps](int &q) { dataItem(ps, q); });
}

void formatList(Parse &ps, int &p);

void nestedFormatList(Parse &ps, int &p) {
  p = ps.step(p);
  formatList(ps, p);
  ps.expect(p, ')');
}

void formatItem(Parse &ps, int &p) {
  if (ps.is(p, TOK_NUMBER)) {
    p = ps.step(p);
  } else if (ps.is(p, '(')) {
    int failed = 0;
    int q = ps.parseExpression(ps.step(p), failed);
    if (!failed && ps.is(q, ')')) {
      p = ps.step(q);
    } else if (ps.is(q, '(')) {
      nestedFormatList(ps, p);
      return;
    } else {
      ps.setClass(p, EC_ERROR);
      p = ps.step(p);
      return;
    }
  }
  if (ps.is(p, '(')) {
    nestedFormatList(ps, p);
    return;
  }
  if (!ps.isName(p)) {
    ps.setClass(p, EC_ERROR);
    p = ps.step(p);
    return;
  }
  if (ps.isWordIn(
          p, {"A", "B", "E", "F", "G", "L", "R", "X", "COL", "COLUMN", "LINE", "SKIP", "PAGE"})) {
    ps.setClass(p, EC_KEYWORD);
    p = ps.step(p);
    if (!ps.is(p, '('))
      return;
    p = ps.step(p);
    for (int n = 0; n < 3; ++n) {
      ps.expression(p);
      if (n < 2 && ps.is(p, ','))
        p = ps.step(p);
      else
        break;
    }
    ps.expect(p, ')');
    return;
  }
  if (ps.isWordIn(p, {"P", "PIC"})) {
    ps.setClass(p, EC_KEYWORD);
    p = ps.step(p);
    if (!ps.is(p, TOK_STRING))
      throw Abandon{};
    ps.setClass(p, EC_KEYWORD);
    p = ps.step(p);
    return;
  }
  if (ps.isWord(p, "C")) {
    ps.setClass(p, EC_KEYWORD);
    p = ps.step(p);
    if (!ps.is(p, '('))
      throw Abandon{};
    nestedFormatList(ps, p);
    return;
  }
  ps.setClass(p, EC_ERROR);
  p = ps.step(p);
}

void formatList(Parse &ps, int &p) {
  while (true) {
    formatItem(ps, p);
    if (!ps.is(p, ','))
      return;
    p = ps.step(p);
  }
}

// "(" format list ")".
void formatGroup(Parse &ps, int &p) {
  ps.expect(p, '(');
  formatList(ps, p);
  ps.expect(p, ')');
}

void parenthesisedExpression(Parse &ps, int &p) {
  ps.expect(p, '(');
  ps.expression(p);
  ps.expect(p, ')');
}

} // namespace

int parseGetPut(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  ps.keyword(index, KG_T0);
  int p = ps.step(index);
  try {
    while (!ps.is(p, ';')) {
      if (ps.isWordIn(p, {"FILE", "STRING", "LINE"})) {
        ps.keyword(p, KG_SOP);
        p = ps.step(p);
        parenthesisedExpression(ps, p);
      } else if (ps.isWordIn(p, {"FLOW", "ALL", "SKIP", "COPY"})) {
        ps.keyword(p, KG_SOP);
        p = ps.step(p);
        if (ps.is(p, '('))
          parenthesisedExpression(ps, p);
      } else if (ps.isWordIn(p, {"SNAP", "PAGE"})) {
        ps.keyword(p, KG_SOP);
        p = ps.step(p);
      } else if (ps.isWordIn(p, {"LIST", "DATA"})) {
        ps.keyword(p, KG_SOP);
        p = ps.step(p);
        dataList(ps, p);
      } else if (ps.isWord(p, "EDIT")) {
        ps.keyword(p, KG_SOP);
        p = ps.step(p);
        do {
          dataList(ps, p);
          formatGroup(ps, p);
        } while (ps.is(p, '('));
      } else if (ps.is(p, '(')) {
        dataList(ps, p);
      } else {
        throw Abandon{};
      }
    }
  } catch (const Abandon &) {
    raise(farthest, p);
    return 0;
  }
  next = ps.step(p);
  return 1;
}

int parseFormatStatement(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  ps.keyword(index, KG_T0);
  int p = ps.step(index);
  try {
    formatGroup(ps, p);
    ps.expect(p, ';');
  } catch (const Abandon &) {
    raise(farthest, p);
    return 0;
  }
  next = p;
  return 1;
}

int parseOpen(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  ps.keyword(index, KG_T0);
  int p = ps.step(index);
  try {
    while (true) {
      while (ps.isName(p)) {
        if (ps.isWord(p, "FILE")) {
          ps.keyword(p, KG_SOP);
          p = ps.step(p);
          ps.expect(p, '(');
          ps.reference(p);
          ps.expect(p, ')');
        } else if (ps.isWordIn(p, {"TITLE", "LINESIZE", "PAGESIZE"})) {
          ps.keyword(p, KG_SOP);
          p = ps.step(p);
          parenthesisedExpression(ps, p);
        } else {
          ps.keyword(p, KG_ATU);
          p = ps.step(p);
        }
      }
      if (ps.is(p, ';') || ps.is(p, 0))
        break;
      p = ps.step(p); // a "," or a token that is skipped
    }
  } catch (const Abandon &) {
    raise(farthest, p);
    return 0;
  }
  next = farthest = p;
  return 1;
}
