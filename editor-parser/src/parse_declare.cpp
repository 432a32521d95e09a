// DECLARE statements and the attribute lists of other statements.
#include "parse_common.h"

namespace {

// With depth_ starting at -1, five nested "(" are accepted and the sixth abandons the parse.
constexpr int kFactorLevels = 5;

// Reads a list of declaration items, with the mode bits deciding whether names, commas and the
// final ";" belong to it. The methods share one position by reference and throw Abandon on a
// mismatch, so the position at the throw tells parseDeclare where reading stopped.
class Declare {
public:
  Declare(Parse &ps, int mode, int &farthest) : ps_(ps), mode_(mode), farthest_(farthest) {}

  void run(int &p) {
    if (mode_ & DM_KEYWORD) {
      ps_.keyword(p, KG_T0);
      p = ps_.step(p);
    }
    while (true) {
      item(p);
      // With DM_SINGLE a comma belongs to the caller and is left unread.
      if (ps_.is(p, ',') && !(mode_ & DM_SINGLE)) {
        p = ps_.step(p);
        continue;
      }
      break;
    }
    if (mode_ & DM_NEED_SEMICOLON) {
      ps_.expect(p, ';');
    } else if ((mode_ & DM_TAKE_SEMICOLON) && !(mode_ & DM_NESTED) && ps_.is(p, ';')) {
      p = ps_.step(p);
    }
  }

private:
  // One item, with the factored groups it closes.
  void item(int &p) {
    // Only a "(" repeats this loop. For "1 (A, B) FIXED" the first item opens a group and reads A;
    // the comma leaves the group open, and depth_ carries it over to the next item. After B the
    // loop below takes the ")" and reads FIXED for the group.
    while (true) {
      if (ps_.is(p, TOK_NUMBER))
        p = ps_.step(p);
      // The included element stands for the whole item, but a group may still close after it.
      if (ps_.is(p, TOK_INCLUDED)) {
        p = ps_.step(p);
        break;
      }
      if (mode_ & DM_NAMES) {
        if (ps_.is(p, '(')) {
          if (depth_ + 1 >= kFactorLevels)
            throw Abandon{};
          ++depth_;
          p = ps_.step(p);
          continue;
        }
        if (ps_.isName(p))
          ps_.nameClass(p, KG_BIF);
        else if (!ps_.is(p, '*'))
          throw Abandon{};
        p = ps_.step(p);
      }
      dimension(p);
      attributes(p);
      break;
    }
    // Runs until the open groups are closed or a separating comma shows that the current group
    // goes on. Each ")" may have its own dimension and attributes.
    while (depth_ >= 0 && !(ps_.is(p, ',') && !(mode_ & DM_SINGLE))) {
      --depth_;
      ps_.expect(p, ')');
      dimension(p);
      attributes(p);
    }
  }

  void bound(int &p) {
    if (ps_.is(p, '*')) {
      p = ps_.step(p);
      return;
    }
    ps_.expression(p);
    refer(p);
  }

  void refer(int &p) {
    if (!ps_.isWord(p, "REFER"))
      return;
    ps_.keyword(p, KG_ATQ);
    p = ps_.step(p);
    ps_.expect(p, '(');
    ps_.reference(p);
    ps_.expect(p, ')');
  }

  // Optional, and used both after a name and after the ")" of a group. In "(1:10, *)" the first
  // pass reads the bounds 1 and 10, the second the "*".
  void dimension(int &p) {
    if (!ps_.is(p, '('))
      return;
    p = ps_.step(p);
    while (true) {
      bound(p);
      if (ps_.is(p, ':')) {
        p = ps_.step(p);
        bound(p);
      }
      if (ps_.is(p, ',')) {
        p = ps_.step(p);
        continue;
      }
      ps_.expect(p, ')');
      return;
    }
  }

  // Ends because attribute steps over at least one token or abandons.
  void attributes(int &p) {
    while (ps_.isName(p) || ps_.is(p, '*') || ps_.is(p, TOK_INCLUDED))
      attribute(p);
  }

  // Attributes with a syntax of their own are picked out by name here; the rest go to
  // otherAttribute, which decides by the keyword tables.
  void attribute(int &p) {
    if (!ps_.isName(p)) {
      p = ps_.step(p);
      return;
    }
    int w = p;
    if (ps_.isWordIn(w, {"CHARACTER", "CHAR", "BIT", "AREA", "GRAPHIC"})) {
      ps_.keyword(w, KG_ATQ);
      p = ps_.step(p);
      if (!ps_.is(p, '('))
        return;
      p = ps_.step(p);
      ps_.items(p, ')', [this](int &q) { bound(q); });
      return;
    }
    if (ps_.isWordIn(w, {"PIC", "PICTURE"})) {
      ps_.keyword(w, KG_ATU);
      p = ps_.step(p);
      if (!ps_.is(p, TOK_STRING))
        throw Abandon{};
      ps_.setClass(p, EC_KEYWORD);
      p = ps_.step(p);
      return;
    }
    if (ps_.isWordIn(w, {"ENVIRONMENT", "ENV", "OPTIONS"})) {
      environment(p, ps_.isWord(w, "OPTIONS") ? KG_OPS : KG_ENV);
      return;
    }
    if (ps_.isWordIn(w, {"LIKE", "DEFINED", "DEF", "ORDINAL", "HANDLE", "TYPE"})) {
      ps_.keyword(w, KG_ATQ);
      p = ps_.step(p);
      // The operand may stand with or without parentheses, so "LIKE X" and "LIKE(X)" are both
      // read.
      if (ps_.is(p, '(')) {
        p = ps_.step(p);
        ps_.reference(p);
        ps_.expect(p, ')');
      } else {
        ps_.reference(p);
      }
      return;
    }
    // VALUE takes a descriptor list only in DM_VALUE_LIST mode. In other modes it falls through to
    // otherAttribute.
    if (ps_.isWordIn(w, {"ENTRY", "RETURNS"}) ||
        ((mode_ & DM_VALUE_LIST) && ps_.isWord(w, "VALUE"))) {
      ps_.keyword(w, KG_ATQ);
      p = ps_.step(p);
      if (ps_.is(p, '('))
        descriptors(p);
      return;
    }
    if (ps_.isWord(w, "GENERIC")) {
      generic(p);
      return;
    }
    if (ps_.isWordIn(w, {"INITIAL", "INIT"})) {
      ps_.keyword(w, KG_ATQ);
      p = ps_.step(p);
      initial(p);
      return;
    }
    otherAttribute(p);
  }

  // "(" descriptor list ")", read as a nested declaration.
  void descriptors(int &p) {
    // The nested parse catches its own Abandon and reports failure as 0. The position is then
    // moved up to the farthest token reached before abandoning again, so that the outer failure
    // points at the deep spot and not at the "(".
    int next = 0;
    if (!parseDeclare(ps_.inst, ps_.t, ps_.step(p), next, DM_NESTED, farthest_)) {
      p = std::max(p, farthest_);
      throw Abandon{};
    }
    p = next;
    ps_.expect(p, ')');
  }

  void environment(int &p, int group) {
    ps_.keyword(p, KG_ATQ);
    p = ps_.step(p);
    ps_.expect(p, '(');
    while (ps_.isName(p)) {
      ps_.keyword(p, group);
      p = ps_.step(p);
      if (ps_.is(p, '(')) {
        p = ps_.step(p);
        // For OPTIONS the argument is a single token. For the other group, a name that the table
        // does not know is read again as an expression, and anything else counts as one token.
        if (group == KG_OPS) {
          if (ps_.text(p))
            ps_.keyword(p, KG_OPS);
          p = ps_.step(p);
        } else if (ps_.isName(p) && ps_.keyword(p, KG_ENV) == EC_ERROR) {
          ps_.expression(p);
        } else {
          p = ps_.step(p);
        }
        ps_.expect(p, ')');
      }
      // The comma between entries is optional.
      if (ps_.is(p, ','))
        p = ps_.step(p);
    }
    ps_.expect(p, ')');
  }

  // Reads alternatives separated by ",", each a reference followed by WHEN with a list or by OTHER
  // or OTHERWISE.
  void generic(int &p) {
    ps_.keyword(p, KG_ATQ);
    p = ps_.step(p);
    ps_.expect(p, '(');
    while (true) {
      ps_.reference(p);
      if (ps_.isWord(p, "WHEN")) {
        ps_.keyword(p, KG_ATQ);
        p = ps_.step(p);
        ps_.expect(p, '(');
        while (true) {
          if (ps_.is(p, '*')) {
            p = ps_.step(p);
          } else {
            int next = 0;
            if (!parseDeclare(ps_.inst, ps_.t, p, next, DM_NESTED, farthest_))
              throw Abandon{};
            p = next;
          }
          // A nested declaration reads its own commas, so this one follows a "*" entry.
          if (ps_.is(p, ',')) {
            p = ps_.step(p);
            continue;
          }
          break;
        }
        ps_.expect(p, ')');
      } else if (ps_.isWord(p, "OTHER") || ps_.isWord(p, "OTHERWISE")) {
        ps_.keyword(p, KG_ATQ);
        p = ps_.step(p);
      } else {
        throw Abandon{};
      }
      if (ps_.is(p, ',')) {
        p = ps_.step(p);
        continue;
      }
      ps_.expect(p, ')');
      return;
    }
  }

  // Takes "TO(...)" with a value list, a value list alone, or CALL with a reference. If none of
  // these follows, nothing is read and the attribute stands by itself.
  void initial(int &p) {
    if (ps_.isWord(p, "TO")) {
      ps_.keyword(p, KG_SOP);
      p = ps_.step(p);
      ps_.expect(p, '(');
      if (!(ps_.isWord(p, "VARYING") || ps_.isWord(p, "VARYINGZ") || ps_.isWord(p, "NONVARYING")))
        throw Abandon{};
      ps_.keyword(p, KG_ATU);
      p = ps_.step(p);
      ps_.expect(p, ')');
      if (!ps_.is(p, '('))
        throw Abandon{};
      valueList(p);
      return;
    }
    if (ps_.is(p, '(')) {
      bool lastBeganWithParen = valueList(p);
      // An item such as "(3)(0)" can stop on the ")" after its second part, which valueList then
      // takes for the end of the list. In that case the list's own ")" is still here and has to be
      // stepped over.
      if (lastBeganWithParen && ps_.is(p, ')'))
        p = ps_.step(p);
      return;
    }
    if (ps_.isWord(p, "CALL")) {
      ps_.keyword(p, KG_FLO);
      p = ps_.step(p);
      ps_.reference(p);
    }
  }

  // "(" items ")"; true when the last item began with "(".
  bool valueList(int &p) {
    p = ps_.step(p);
    bool paren = false;
    while (true) {
      paren = ps_.is(p, '(');
      // The flag lives in the shared instance, so it is cleared on both ways out; otherwise an
      // abandoned item would leave it set for later parses.
      ps_.inst.inInitialList = 1;
      try {
        parseInitialItem(ps_, p);
      } catch (const Abandon &) {
        ps_.inst.inInitialList = 0;
        throw;
      }
      ps_.inst.inInitialList = 0;
      if (ps_.is(p, ',')) {
        p = ps_.step(p);
        continue;
      }
      ps_.expect(p, ')');
      return paren;
    }
  }

  // A word in the first table takes no argument, while one in the second may have a list in
  // parentheses. Words valid at the current language levels are classed as keywords, those known
  // only otherwise as extensions. A word in neither table abandons the parse.
  void otherAttribute(int &p) {
    const char *name = ps_.text(p);
    uint32_t levels = ps_.inst.languageLevels;
    if (isKeywordAtLevel(ps_.inst, name, KG_ATU, levels) || isKeyword(ps_.inst, name, KG_ATU)) {
      ps_.setClass(p, isKeywordAtLevel(ps_.inst, name, KG_ATU, levels) ? EC_KEYWORD : EC_EXTENSION);
      p = ps_.step(p);
      return;
    }
    if (!isKeyword(ps_.inst, name, KG_ATQ))
      throw Abandon{};
    ps_.setClass(p, isKeywordAtLevel(ps_.inst, name, KG_ATQ, levels) ? EC_KEYWORD : EC_EXTENSION);
    p = ps_.step(p);
    if (!ps_.is(p, '('))
      return;
    p = ps_.step(p);
    ps_.items(p, ')', [this](int &q) { parseInitialItem(ps_, q); });
  }

  Parse &ps_;
  int mode_;
  int &farthest_;
  int depth_ = -1;
};

} // namespace

// An item that does not start with "(" is "*" or an expression. Otherwise the first expression is
// read, and if no ")" follows, a second part is tried: a nested list, "*" or an expression.
void parseInitialItem(Parse &ps, int &p) {
  if (!ps.is(p, '(')) {
    if (ps.is(p, '*'))
      p = ps.step(p);
    else
      ps.expression(p);
    return;
  }
  ps.expression(p);
  if (ps.is(p, ')'))
    return;
  int s = ps.step(p);
  int q = s;
  try {
    // The nested list is read with q, so p is not moved until the list and the token after it have
    // been checked.
    if (ps.is(q, '(')) {
      do {
        q = ps.step(q);
        parseInitialItem(ps, q);
      } while (ps.is(q, ','));
      if (!ps.is(q - 1, ')'))
        throw Abandon{};
      q = ps.step(q);
      if (!ps.is(q, ',') && !ps.is(q, ')'))
        throw Abandon{};
      p = q;
      return;
    }
    if (ps.is(q, '*')) {
      p = ps.step(q);
      return;
    }
  } catch (const Abandon &) {
    // The nested reading did not fit, so the same tokens are read again from s as a plain
    // expression. A further Abandon from there goes to the caller.
    p = s;
    ps.expression(p);
    return;
  }
  p = s;
  ps.expression(p);
}

// The position is declared outside the try block so that its value at the throw is still known.
// Failure raises farthest and leaves next alone; success sets both to the end, even if farthest
// was larger before.
int parseDeclare(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int mode, int &farthest) {
  Parse ps(inst, t);
  int p = index;
  try {
    Declare(ps, mode, farthest).run(p);
  } catch (const Abandon &) {
    raise(farthest, p);
    return 0;
  }
  next = farthest = p;
  return 1;
}
