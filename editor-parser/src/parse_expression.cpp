// Expressions and references shared by the statement parsers.
#include "parse_common.h"

void Parse::expression(int &p) { orExpr(p); }

void Parse::orExpr(int &p) {
  andExpr(p);
  while (is(p, '|') || is(p, TOK_NOT)) {
    p = step(p);
    andExpr(p);
  }
}

void Parse::andExpr(int &p) {
  comparison(p);
  while (is(p, '&')) {
    p = step(p);
    comparison(p);
  }
}

void Parse::comparison(int &p) {
  concatenation(p);
  while (is(p, '>') || is(p, TOK_GE) || is(p, TOK_LE) || is(p, TOK_NE) || is(p, '<') ||
         is(p, '=')) {
    p = step(p);
    concatenation(p);
  }
}

void Parse::concatenation(int &p) {
  sum(p);
  while (is(p, TOK_CONCAT)) {
    p = step(p);
    sum(p);
  }
}

void Parse::sum(int &p) {
  term(p);
  while (is(p, '+') || is(p, '-')) {
    p = step(p);
    term(p);
  }
}

void Parse::term(int &p) {
  prefixed(p);
  while (is(p, '*') || is(p, '/')) {
    p = step(p);
    prefixed(p);
  }
}

void Parse::prefixed(int &p) {
  while (is(p, '+') || is(p, '-') || is(p, TOK_NOT))
    p = step(p);
  power(p);
}

bool Parse::constantForm(int &p) {
  auto isString = [&](int q) { return is(q, TOK_BITSTRING) || is(q, TOK_STRING); };
  bool initial = inst.inInitialList != 0;
  if (!is(p, '('))
    return false;
  // (n) 'string'
  if (is(p + 1, TOK_NUMBER) && is(p + 2, ')') && isString(p + 3)) {
    p = std::min(p + 4, last());
    return true;
  }
  // (n) number, (*) number: in an INITIAL list only
  if (initial && (is(p + 1, TOK_NUMBER) || is(p + 1, '*')) && is(p + 2, ')') &&
      is(p + 3, TOK_NUMBER)) {
    p = std::min(p + 4, last());
    return true;
  }
  // (n) (m) 'string'
  if ((is(p + 1, TOK_NUMBER) || (initial && is(p + 1, '*'))) && is(p + 2, ')') && is(p + 3, '(') &&
      is(p + 4, TOK_NUMBER) && is(p + 5, ')') && isString(p + 6)) {
    p = std::min(p + 7, last());
    return true;
  }
  return false;
}

void Parse::power(int &p) {
  if (is(p, '(')) {
    if (!constantForm(p)) {
      p = step(p);
      expression(p);
      expect(p, ')');
    }
  } else if (is(p, TOK_NAME)) {
    reference(p);
  } else if (is(p, TOK_BITSTRING) || is(p, TOK_NUMBER) || is(p, TOK_STRING)) {
    p = step(p);
  } else {
    throw Abandon{};
  }
  while (is(p, TOK_POWER)) {
    p = step(p);
    power(p);
  }
}

void Parse::argumentList(int &p) {
  if (!is(p, '('))
    return;
  p = step(p);
  if (is(p, ')')) {
    p = step(p);
    return;
  }
  items(p, ')', [this](int &q) { starOrExpression(q); });
}

void Parse::typeArgumentList(int &p) {
  p = step(p); // "(:"
  if (is(p, TOK_TYPECLOSE)) {
    p = step(p);
    return;
  }
  items(p, TOK_TYPECLOSE, [this](int &q) { starOrExpression(q); });
}

void Parse::starOrExpression(int &p) {
  if (is(p, '*'))
    p = step(p);
  else
    expression(p);
}

void Parse::reference(int &p) {
  while (true) {
    if (!is(p, TOK_NAME))
      throw Abandon{};
    if (nameClass(p, KG_TYF) == EC_IDENTIFIER) {
      nameClass(p, KG_BIF);
      p = step(p);
      argumentList(p);
    } else {
      p = step(p);
      if (is(p, TOK_TYPEOPEN))
        typeArgumentList(p);
      else
        argumentList(p);
    }
    if (!is(p, '.'))
      break;
    p = step(p);
  }
  argumentList(p);
  while (is(p, TOK_PTR) || is(p, TOK_HANDLE)) {
    p = step(p);
    reference(p);
  }
}

int Parse::parseReference(int start, int &failed) {
  int p = start;
  try {
    reference(p);
    failed = p == start;
  } catch (const Abandon &) {
    failed = 1;
  }
  return p;
}

int Parse::parseExpression(int start, int &failed) {
  int p = start;
  try {
    expression(p);
    failed = p == start;
  } catch (const Abandon &) {
    failed = 1;
  }
  return p;
}
