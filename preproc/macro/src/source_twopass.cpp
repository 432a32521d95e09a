// TWOPASS: after a source is read, its labelled macro procedure definitions move to the front of
// the record chain and copies of its macro declarations go there too, so open code sees them
// before it uses them.
#include "macro_run.h"

#include <cstring>
#include <string>

namespace pp::macro {
namespace {

MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }

// A column of a record, within the margins.
struct Spot {
  SOURCE_RECORD *record = nullptr;
  int32_t column = 0; // 0-based
  explicit operator bool() const { return record != nullptr; }
};

class Chain {
public:
  explicit Chain(SOURCE_HEADER &header)
      : header_(header), left_(drv().left_margin - 1), right_(drv().right_margin) {}

  Spot start(SOURCE_RECORD *record) const { return {record, left_}; }
  char at(Spot s) const { return s.record->text[s.column]; }

  Spot advance(Spot s) const {
    if (++s.column < right_)
      return s;
    return {s.record->next, left_};
  }

  // Past blanks and complete comments.
  Spot skip(Spot s) const {
    while (s) {
      if (at(s) == ' ') {
        s = advance(s);
        continue;
      }
      if (at(s) == '/' && s.column + 1 < right_ && s.record->text[s.column + 1] == '*') {
        s = pastComment(s);
        continue;
      }
      break;
    }
    return s;
  }

  // The next occurrence of c outside strings and comments, from s on.
  Spot find(Spot s, char c) const {
    while (s) {
      const char ch = at(s);
      if (ch == c)
        return s;
      if (ch == '\'' || ch == '"') {
        s = pastString(s);
        continue;
      }
      if (ch == '/' && s.column + 1 < right_ && s.record->text[s.column + 1] == '*') {
        s = pastComment(s);
        continue;
      }
      s = advance(s);
    }
    return s;
  }

  // A name of letters, digits and "_", folded; s moves past it.
  std::string name(Spot &s) const {
    std::string out;
    while (s && isNameChar(at(s))) {
      const char c = at(s);
      char f = c;
      ZAMKFOLD(&f, &c, 1);
      out += f;
      const Spot next = advance(s);
      if (next.record != s.record) {
        s = next;
        break;
      }
      s = next;
    }
    return out;
  }

  // Splits the record before column: the new record after it takes the text from column on.
  SOURCE_RECORD *splitBefore(SOURCE_RECORD *record, int32_t column) {
    auto *fresh = static_cast<SOURCE_RECORD *>(getStorage(sizeof(SOURCE_RECORD)));
    *fresh = *record;
    std::memset(fresh->text + left_, ' ', static_cast<size_t>(column - left_));
    std::memset(record->text + column, ' ', static_cast<size_t>(right_ - column));
    insertAfter(record, fresh);
    return fresh;
  }

  bool blankBefore(Spot s) const {
    for (int32_t c = left_; c < s.column; ++c)
      if (s.record->text[c] != ' ')
        return false;
    return true;
  }
  bool blankAfter(Spot s) const {
    for (int32_t c = s.column + 1; c < right_; ++c)
      if (s.record->text[c] != ' ')
        return false;
    return true;
  }

  void unlink(SOURCE_RECORD *r) {
    (r->previous ? r->previous->next : header_.first) = r->next;
    (r->next ? r->next->previous : header_.last) = r->previous;
    r->previous = r->next = nullptr;
  }
  // Inserts r after where (at the front when where is null).
  void insertAfter(SOURCE_RECORD *where, SOURCE_RECORD *r) {
    r->previous = where;
    r->next = where ? where->next : header_.first;
    (r->next ? r->next->previous : header_.last) = r;
    (where ? where->next : header_.first) = r;
  }

private:
  static bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  }
  Spot pastString(Spot s) const {
    const char quote = at(s);
    s = advance(s);
    while (s) {
      if (at(s) == quote) {
        const Spot next = advance(s);
        if (next && next.record == s.record && at(next) == quote) {
          s = advance(next);
          continue;
        }
        return next;
      }
      s = advance(s);
    }
    return s;
  }
  Spot pastComment(Spot s) const {
    s = advance(advance(s));
    while (s) {
      if (at(s) == '*' && s.column + 1 < right_ && s.record->text[s.column + 1] == '/')
        return advance(advance(s));
      s = advance(s);
    }
    return s;
  }

  SOURCE_HEADER &header_;
  int32_t left_;
  int32_t right_;
};

// The ";" that ends the first %END statement from s on.
Spot endOfDefinition(const Chain &chain, Spot s) {
  for (s = chain.find(s, '%'); s; s = chain.find(s, '%')) {
    Spot p = chain.skip(chain.advance(s));
    if (!p)
      return p;
    if (chain.name(p) == "END")
      return chain.find(p, ';');
    s = p;
  }
  return s;
}

} // namespace

void gatherTwopass(SOURCE_HEADER &header) {
  Chain chain(header);
  SOURCE_RECORD *gathered = nullptr; // the last record of the gathered part
  Spot s = chain.start(header.first);
  while ((s = chain.find(s, '%'))) {
    const Spot percent = s;
    Spot p = chain.skip(chain.advance(s));
    if (!p)
      break;
    const std::string first = chain.name(p);
    p = chain.skip(p);
    bool definition = false;
    bool declaration = false;
    if (p && chain.at(p) == ':') {
      p = chain.skip(chain.advance(p));
      if (!p)
        break;
      const std::string second = chain.name(p);
      definition = second == "PROC" || second == "MACRO" || second == "PROCEDURE";
    } else {
      declaration = first == "DCL" || first == "DECLARE";
    }
    if (!definition && !declaration) {
      s = p ? chain.find(p, ';') : p;
      if (s)
        s = chain.advance(s);
      continue;
    }
    Spot end = definition ? endOfDefinition(chain, p) : chain.find(p, ';');
    if (!end)
      break;
    // Split off the text around the unit so it stands on records of its own.
    SOURCE_RECORD *first_record = percent.record;
    if (!chain.blankBefore(percent))
      first_record = chain.splitBefore(percent.record, percent.column);
    if (end.record == percent.record)
      end.record = first_record;
    SOURCE_RECORD *last_record = end.record;
    SOURCE_RECORD *after = last_record->next;
    if (!chain.blankAfter(end))
      after = chain.splitBefore(last_record, end.column + 1);
    if (definition) {
      for (SOURCE_RECORD *r = first_record; r != after;) {
        SOURCE_RECORD *next = r->next;
        chain.unlink(r);
        chain.insertAfter(gathered, r);
        gathered = r;
        r = next;
      }
    } else {
      for (SOURCE_RECORD *r = first_record; r != after; r = r->next) {
        auto *copy = static_cast<SOURCE_RECORD *>(getStorage(sizeof(SOURCE_RECORD)));
        *copy = *r;
        copy->kind = 1;
        r->kind = 2;
        chain.insertAfter(gathered, copy);
        gathered = copy;
      }
    }
    s = chain.start(after);
  }
  header.count = 0;
  for (SOURCE_RECORD *r = header.first; r; r = r->next)
    ++header.count;
}

} // namespace pp::macro
