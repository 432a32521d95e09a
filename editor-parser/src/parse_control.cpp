// DO, IF, ELSE, WHEN, OTHERWISE and ON statements.
#include "parse_common.h"

namespace {

// The "(" is part of the test so that a variable called WHILE or UNTIL can still be read as a
// control variable, as in "WHILE = 1".
bool isWhileOrUntil(Parse &ps, int p) {
  return (ps.isWord(p, "WHILE") || ps.isWord(p, "UNTIL")) && ps.is(p + 1, '(');
}

// WHILE(...) or UNTIL(...) at p; false when the expression or ")" is missing.
bool whileClause(Parse &ps, int &p) {
  ps.keyword(p, KG_SOP);
  int failed = 0;
  // Skips the word and its "(", so callers must have checked both with isWhileOrUntil.
  p = ps.parseExpression(p + 2, failed);
  if (failed || !ps.is(p, ')'))
    return false;
  p = ps.step(p);
  return true;
}

// Reads a reference, "=" and specifications separated by ",". In "I = 1 TO 10 BY 2, 20 WHILE(X)"
// the first pass takes 1, TO 10 and BY 2, the second takes 20 and the WHILE clause. The position
// is local and next is set only on success, so the caller can try another form after false.
bool controlVariable(Parse &ps, int s, int mode, int &next) {
  int failed = 0;
  int p = ps.parseReference(s, failed);
  if (failed || !ps.is(p, '='))
    return false;
  do {
    // Steps over the "=" on the first pass and over the "," on later ones.
    p = ps.parseExpression(ps.step(p), failed);
    if (failed)
      return false;
    while (ps.isWord(p, "TO") || ps.isWord(p, "BY") || ps.isWord(p, "REPEAT") ||
           ps.isWord(p, "UPTHRU") || ps.isWord(p, "DOWNTHRU")) {
      ps.keyword(p, KG_SOP);
      p = ps.parseExpression(ps.step(p), failed);
      if (failed)
        return false;
    }
    while (isWhileOrUntil(ps, p))
      if (!whileClause(ps, p))
        return false;
  } while (ps.is(p, ','));
  // Only a DO statement must end in ";", which is consumed. In other modes next stays on the token
  // that ended the specifications.
  if (mode & DO_STATEMENT) {
    if (!ps.is(p, ';'))
      return false;
    p = ps.step(p);
  }
  next = p;
  return true;
}

// Looks past condition prefixes and labels to make sure that a statement can start there: "%" for
// the preprocessor form, a name or ";" otherwise. On success next still points directly after the
// ELSE, so the prefixes are left for the parse of the following statement.
int elseCommon(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest,
               bool preprocessor) {
  Parse ps(inst, t);
  ps.flow(index, KG_T0);
  int p = skipPrefixes(inst, t, ps.step(index), EC_IDENTIFIER);
  bool ok = preprocessor ? ps.is(p, '%') : (ps.isName(p) || ps.is(p, ';'));
  if (!ok) {
    raise(farthest, ps.step(index));
    return 0;
  }
  next = ps.step(index);
  return 1;
}

int ifCommon(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest,
             bool preprocessor) {
  Parse ps(inst, t);
  if (preprocessor)
    ps.setClass(index, EC_FLOW);
  else
    ps.flow(index, KG_T0);
  int failed = 0;
  int p = ps.parseExpression(ps.step(index), failed);
  // The preprocessor form accepts THEN with or without a "%" before it. p stays on the "%", so a
  // failure is reported there.
  int then = preprocessor && ps.is(p, '%') ? p + 1 : p;
  if (failed || !ps.isWord(then, "THEN")) {
    raise(farthest, p);
    return 0;
  }
  ps.keyword(then, KG_SOP);
  next = ps.step(then);
  return 1;
}

} // namespace

// Tries the forms in turn: a bare ";", WHILE or UNTIL clauses, a control variable, then LOOP or
// FOREVER. The last two come after the control variable so that "DO LOOP = 1 TO 3;" treats LOOP as
// a variable. If none fits, farthest is raised to the token after DO, however far an attempt got.
int parseDo(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int mode, int &farthest) {
  Parse ps(inst, t);
  if (mode & DO_IN_DATA_LIST)
    ps.keyword(index, KG_T0);
  else
    ps.flow(index, KG_T0);
  int s = ps.step(index);
  if (ps.is(s, ';')) {
    next = ps.step(s);
    return 1;
  }
  if (isWhileOrUntil(ps, s)) {
    int p = s;
    bool ok = true;
    while (ok && isWhileOrUntil(ps, p))
      ok = whileClause(ps, p);
    // This form needs its ";" in both modes; without it the forms below are tried from s again.
    if (ok && ps.is(p, ';')) {
      next = ps.step(p);
      return 1;
    }
  }
  if (controlVariable(ps, s, mode, next))
    return 1;
  if (ps.isWord(s, "LOOP") || ps.isWord(s, "FOREVER")) {
    ps.keyword(s, KG_SOP);
    int p = ps.step(s);
    // A missing ";" is accepted here, and next then points to whatever follows the word.
    if ((mode & DO_STATEMENT) && ps.is(p, ';'))
      p = ps.step(p);
    next = p;
    return 1;
  }
  raise(farthest, s);
  return 0;
}

int parseIf(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  return ifCommon(inst, t, index, next, farthest, false);
}

int parsePpIf(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  return ifCommon(inst, t, index, next, farthest, true);
}

int parseElse(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  return elseCommon(inst, t, index, next, farthest, false);
}

int parsePpElse(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  return elseCommon(inst, t, index, next, farthest, true);
}

int parseWhen(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  ps.flow(index, KG_T0);
  int p = ps.step(index);
  if (!ps.is(p, '(')) {
    raise(farthest, p);
    return 0;
  }
  while (true) {
    int failed = 0;
    // Steps over the "(" on the first pass and over a "," on later ones.
    p = ps.parseExpression(ps.step(p), failed);
    if (failed) {
      raise(farthest, p);
      return 0;
    }
    if (ps.is(p, ','))
      continue;
    if (!ps.is(p, ')')) {
      raise(farthest, p);
      return 0;
    }
    next = ps.step(p);
    return 1;
  }
}

// Succeeds on the keyword alone, so it has no failure position to report.
int parseOtherwise(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &) {
  Parse ps(inst, t);
  ps.flow(index, KG_T0);
  next = ps.step(index);
  return 1;
}

// Reads conditions separated by ",", each a name with an optional reference in parentheses. Here
// farthest is assigned, not raised: it stays on the token after ON if a condition fails, and moves
// to the end of the list once that was read.
int parseOn(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  ps.flow(index, KG_T0);
  farthest = index + 1;
  int p = ps.step(index);
  if (!ps.isName(p))
    return 0;
  while (true) {
    if (!ps.isName(p))
      return 0;
    ps.keyword(p, KG_CON);
    p = ps.step(p);
    if (ps.is(p, '(')) {
      int failed = 0;
      p = ps.parseReference(ps.step(p), failed);
      if (failed || !ps.is(p, ')'))
        return 0;
      p = ps.step(p);
    }
    if (!ps.is(p, ','))
      break;
    p = ps.step(p);
  }
  farthest = p;
  if (ps.isWord(p, "SNAP")) {
    ps.keyword(p, KG_SOP);
    p = ps.step(p);
  }
  // SYSTEM counts as a keyword only directly before ";". Otherwise it is left in place as the
  // first token of what follows. The ";" itself is not consumed.
  if (ps.isWord(p, "SYSTEM") && ps.is(p + 1, ';')) {
    ps.keyword(p, KG_SOP);
    p = p + 1;
  }
  next = p;
  return 1;
}
