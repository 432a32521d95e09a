// DEFAULT and DEFINE statements.
#include "parse_common.h"

namespace {

// DM_SINGLE leaves a comma to defaultSpecs, where it starts the next specification. Without
// DM_NAMES just dimensions and attributes are read.
constexpr int kDefaultAttributes = DM_SINGLE | DM_NESTED | DM_VALUE_LIST;

// An attribute list of DEFAULT, read with its own next and farthest.
void defaultAttributes(Parse &ps, int &p) {
  int next = 0;
  // The caller's farthest is not touched. On failure p still marks the start of the attribute
  // list, and parseDefault reports that position.
  int farthest = p - 1;
  if (!parseDeclare(ps.inst, ps.t, p, next, kDefaultAttributes, farthest))
    throw Abandon{};
  p = next;
}

void defaultSpec(Parse &ps, int &p);

// Declared ahead because defaultSpecs and defaultGroup call each other, which lets groups nest.
void defaultGroup(Parse &ps, int &p);

// Specifications separated by ","; a "(" opens a group.
void defaultSpecs(Parse &ps, int &p) {
  while (true) {
    if (ps.is(p, '('))
      defaultGroup(ps, p);
    else
      defaultSpec(ps, p);
    if (!ps.is(p, ','))
      return;
    p = ps.step(p);
  }
}

// The attributes after ")" may be missing, since an empty attribute list also parses successfully.
void defaultGroup(Parse &ps, int &p) {
  ps.expect(p, '(');
  defaultSpecs(ps, p);
  ps.expect(p, ')');
  defaultAttributes(ps, p);
}

// Accepts RANGE with "*" or a list of names and name pairs, as in "RANGE(A:C, X)", and DESCRIPTORS
// with attributes. Other words abandon the parse.
void defaultSpec(Parse &ps, int &p) {
  if (!ps.isName(p))
    throw Abandon{};
  if (ps.isWord(p, "RANGE")) {
    ps.keyword(p, KG_SOP);
    p = ps.step(p);
    ps.expect(p, '(');
    if (ps.is(p, '*')) {
      p = ps.step(p);
      ps.expect(p, ')');
    } else {
      while (true) {
        if (!ps.isName(p))
          throw Abandon{};
        ps.setClass(p, EC_IDENTIFIER);
        p = ps.step(p);
        if (ps.is(p, ':')) {
          p = ps.step(p);
          if (!ps.isName(p))
            throw Abandon{};
          ps.setClass(p, EC_IDENTIFIER);
          p = ps.step(p);
        }
        if (ps.is(p, ',')) {
          p = ps.step(p);
          continue;
        }
        ps.expect(p, ')');
        break;
      }
    }
    // SYSTEM takes the place of the attribute list, so none is read after it.
    if (ps.isWord(p, "SYSTEM")) {
      ps.keyword(p, KG_SOP);
      p = ps.step(p);
      return;
    }
    defaultAttributes(ps, p);
    return;
  }
  if (ps.isWord(p, "DESCRIPTORS")) {
    ps.keyword(p, KG_SOP);
    p = ps.step(p);
    defaultAttributes(ps, p);
    return;
  }
  throw Abandon{};
}

// Reads a name, a list of values and optional attributes, as in "ORDINAL C (R VALUE(1), B) PREC(8)
// UNSIGNED". It stops on the ";" and leaves that to parseDefine.
void ordinal(Parse &ps, int &p) {
  ps.keyword(p, KG_ATQ);
  p = ps.step(p);
  if (!ps.isName(p))
    throw Abandon{};
  ps.setClass(p, EC_IDENTIFIER);
  p = ps.step(p);
  ps.expect(p, '(');
  while (true) {
    if (!ps.isName(p))
      throw Abandon{};
    ps.setClass(p, EC_IDENTIFIER);
    p = ps.step(p);
    if (ps.isWord(p, "VALUE")) {
      ps.keyword(p, KG_ATQ);
      p = ps.step(p);
      ps.expect(p, '(');
      // A minus sign is a token of its own, so it is stepped over before the number is required.
      if (ps.is(p, '-'))
        p = ps.step(p);
      ps.expect(p, TOK_NUMBER);
      ps.expect(p, ')');
    }
    if (ps.is(p, ',')) {
      p = ps.step(p);
      continue;
    }
    ps.expect(p, ')');
    break;
  }
  // The terminating element of the statement is neither ";" nor a known word, so a missing ";"
  // abandons the parse instead of looping.
  while (!ps.is(p, ';')) {
    if (ps.isWord(p, "PRECISION") || ps.isWord(p, "PREC")) {
      ps.keyword(p, KG_ATQ);
      p = ps.step(p);
      ps.expect(p, '(');
      ps.expect(p, TOK_NUMBER);
      ps.expect(p, ')');
    } else if (ps.isWord(p, "SIGNED") || ps.isWord(p, "UNSIGNED")) {
      ps.keyword(p, KG_ATU);
      p = ps.step(p);
    } else {
      throw Abandon{};
    }
  }
}

// ALIAS and STRUCTURE: a nested declaration that must stop at ";".
void nestedToSemicolon(Parse &ps, int &p, int mode, int &farthest) {
  ps.keyword(p, KG_ATU);
  p = ps.step(p);
  // In this mode, used for ALIAS, the nested parse reads no names, so the name is taken here. For
  // STRUCTURE, DM_NAMES lets the nested parse read levels and names itself.
  if (mode == DM_NESTED) {
    if (!ps.isName(p))
      throw Abandon{};
    ps.setClass(p, EC_IDENTIFIER);
    p = ps.step(p);
  }
  int next = 0;
  // Success alone is not enough: a list that ends before some other token is rejected too. In that
  // case farthest holds the stopping point, and p is moved there for the report.
  if (!parseDeclare(ps.inst, ps.t, p, next, mode, farthest) || !ps.is(next, ';')) {
    p = std::max(p, farthest);
    throw Abandon{};
  }
  p = next;
}

} // namespace

// A final ";" is consumed if present but not required, unlike in parseDefine.
int parseDefault(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  ps.keyword(index, KG_T0);
  int p = ps.step(index);
  try {
    defaultSpecs(ps, p);
  } catch (const Abandon &) {
    raise(farthest, p);
    return 0;
  }
  if (ps.is(p, ';'))
    p = ps.step(p);
  next = farthest = p;
  return 1;
}

// The word after DEFINE selects the form, and another word abandons the parse. The ";" is required
// and consumed here for the three forms alike.
int parseDefine(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  Parse ps(inst, t);
  ps.keyword(index, KG_T0);
  int p = ps.step(index);
  try {
    if (ps.isWord(p, "ORDINAL"))
      ordinal(ps, p);
    else if (ps.isWord(p, "ALIAS"))
      nestedToSemicolon(ps, p, DM_NESTED, farthest);
    else if (ps.isWord(p, "STRUCTURE"))
      nestedToSemicolon(ps, p, DM_NAMES | DM_NESTED, farthest);
    else
      throw Abandon{};
    ps.expect(p, ';');
  } catch (const Abandon &) {
    raise(farthest, p);
    return 0;
  }
  next = farthest = p;
  return 1;
}
