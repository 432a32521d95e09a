// One EXEC SQL statement: its SQL text with host-variable references as ":" and blanks, table
// names qualified under TBQUAL, and its compilation by the precompiler.
#include "sqlpp_state.hpp"

#include <algorithm>
#include <cstring>

namespace sqlpp {

namespace {

constexpr size_t kTextLimit = 32765;

class Statement {
public:
  explicit Statement(SQLPP_STATE &s) : s_(s), w_(s.work) {}

  void run() {
    w_.flags &= ~0x02;
    reset();
    while (!atEnd(s_) && !s_.token.is("SQL"))
      nextSignificant(s_);
    ++s_.statements;
    lookAtDeclare();
    s_.blank_mode = true;
    bool have = false; // the current token is still to be handled
    for (;;) {
      if (!have)
        nextToken(s_);
      have = false;
      if (s_.token.kind == TK_END)
        break;
      if (s_.token.kind == TK_SEMICOLON)
        break;
      if (handle()) {
        have = true; // a reference ended on this token
        continue;
      }
    }
    s_.blank_mode = false;
    if (w_.name_held)
      append(qualified(w_.held_name) + " ");
    w_.flags |= 0x20;
    append(";");
    w_.flags &= ~0x20;
    compile();
  }

private:
  void reset() {
    w_.text.clear();
    w_.host_count = 0;
    w_.references.clear();
    w_.flags &= ~(0x80 | 0x40 | 0x04 | 0x10 | 0x20);
    w_.tasks.allocated = 8;
    w_.tasks.used = 0;
    w_.token_list->allocated = 1490;
    w_.token_list->used = 0;
    w_.type = w_.section = 0;
    w_.select_seen = w_.insert_seen = w_.delete_seen = w_.create_seen = w_.for_seen = false;
    w_.connect_context = w_.table_context = w_.name_held = w_.held_qualified = false;
    w_.name_completed = false;
    w_.held_name.clear();
    sqlda_seen_ = false;
    s_.name_buffer.assign(1, ' ');
  }

  // DECLARE ... TABLE and DECLARE ... STATEMENT are not compiled: a look ahead that leaves the
  // scanner where it was.
  void lookAtDeclare() {
    const ScanPosition saved = savePosition(s_);
    nextSignificant(s_);
    const bool declare = s_.token.identifier() && s_.name_buffer == "DECLARE";
    if (declare)
      declareCheck(s_);
    restorePosition(s_, saved);
  }
  bool blankMode() const { return (w_.flags & 0x20) != 0; }
  void blank(bool on) { w_.flags = static_cast<uint8_t>(on ? w_.flags | 0x20 : w_.flags & ~0x20); }

  void append(std::string_view piece) {
    const size_t n = blankMode() ? piece.size() + 4 : piece.size();
    if (w_.text.size() + 1 + n >= kTextLimit) {
      issueCode(s_, -101);
      return;
    }
    if (blankMode())
      w_.text.append(n, ' ');
    else
      w_.text.append(piece);
  }

  std::string qualified(const std::string &name) const {
    std::string out =
        s_.options.table_qualifier.empty() ? name : s_.options.table_qualifier + "." + name;
    if (out.size() > 63)
      out.resize(63);
    return out;
  }

  void flushHeld() {
    append(qualified(w_.held_name) + " ");
    w_.name_held = false;
  }

  // The table-qualifier bookkeeping; answers true when the token is held back.
  bool qualify() {
    const SQLPP_TOKEN &t = s_.token;
    const std::string word(t.view());
    if (t.kind == TK_POINT) {
      if (w_.table_context && w_.name_held) {
        append(w_.held_name);
        w_.name_held = false;
        w_.held_qualified = true;
      }
      return false;
    }
    if (t.kind == TK_COMMA) {
      if (w_.table_context && w_.name_held && !w_.held_qualified && !w_.name_completed)
        flushHeld();
      w_.name_held = w_.name_completed = w_.held_qualified = false;
      return false;
    }
    if (word == "SELECT") {
      if (!w_.create_seen)
        w_.select_seen = true;
      w_.name_completed = w_.held_qualified = w_.name_held = false;
    } else if (word == "INSERT") {
      w_.insert_seen = true;
    } else if (word == "TO" || word == "USER") {
      w_.connect_context = false;
    } else if (word == "CONNECT") {
      w_.connect_context = true;
    } else if (word == "CREATE") {
      w_.create_seen = true;
    } else if (word == "UPDATE") {
      if (!w_.for_seen)
        w_.table_context = true;
      w_.for_seen = false;
    } else if (word == "DELETE") {
      w_.delete_seen = true;
    } else if (word == "INTO") {
      if (w_.insert_seen) {
        w_.table_context = true;
        w_.insert_seen = false;
      }
    } else if (word == "FROM") {
      if (w_.select_seen || w_.delete_seen) {
        w_.table_context = true;
        w_.select_seen = w_.delete_seen = false;
      }
    } else if (w_.table_context) {
      static const char *const kEnders[] = {"FOR",      "GROUP",  "HAVING", "AS",     "ORDER",
                                            "OPTIMIZE", "SELECT", "SET",    "VALUES", "WHERE"};
      const bool ender = std::find_if(std::begin(kEnders), std::end(kEnders), [&](const char *e) {
                           return word == e;
                         }) != std::end(kEnders);
      if (!w_.name_held && !w_.name_completed && !w_.held_qualified) {
        if (ender)
          return false;
        w_.held_name = word.substr(0, 63);
        w_.name_held = true;
        return true;
      }
      if (w_.held_qualified && !w_.name_held && t.previous == TK_POINT) {
        w_.name_completed = true;
        return false;
      }
      if (w_.name_held) {
        flushHeld();
        if (ender) {
          w_.table_context = false;
          if (word == "FOR")
            w_.for_seen = true;
        } else {
          w_.name_completed = true;
        }
      }
    }
    return false;
  }

  // A parenthesis ends a held table name the same way a clause word does.
  void parenthesis() {
    if (w_.table_context && w_.name_held) {
      flushHeld();
      w_.table_context = false;
    }
  }

  // Handles the current token; answers true when it ended a reference and is still current.
  bool handle() {
    SQLPP_TOKEN &t = s_.token;
    switch (t.kind) {
    case TK_COLON:
      if (w_.connect_context) {
        while (s_.token.kind != TK_SEMICOLON && s_.token.kind != TK_END)
          nextToken(s_);
        blank(true);
        w_.connect_context = false;
        return s_.token.kind == TK_SEMICOLON;
      }
      blank(false);
      append(":");
      return reference();
    case TK_CONTROL:
      blank(true);
      append(t.view());
      return false;
    case TK_LINE_COMMENT:
      if (s_.options.stdsql == 0)
        issueNumber(s_, 7032);
      blank(true);
      append("--");
      return false;
    case TK_QUOTE:
    case TK_DQUOTE: {
      blank(false);
      const uint8_t quote = t.kind;
      append(t.view());
      for (;;) {
        nextToken(s_);
        if (s_.token.kind == TK_END)
          return false;
        append(s_.token.view());
        if (s_.token.kind == quote)
          return false;
      }
    }
    case TK_COMMENT_OPEN: {
      blank(true);
      append("/*");
      markStored(-1, '>');
      while (!atEnd(s_)) {
        nextToken(s_);
        if (s_.token.kind == TK_COMMENT_CLOSE) {
          markStored(-2, '<');
          break;
        }
      }
      s_.in_comment = false;
      return false;
    }
    case TK_NOT: {
      blank(false);
      const std::string_view v = t.view();
      if (v.size() == 2)
        append(v[1] == '=' ? "<>" : v[1] == '>' ? "<=" : ">=");
      else
        append(v);
      return false;
    }
    case TK_LPAREN:
    case TK_RPAREN:
      blank(false);
      parenthesis();
      append(t.view());
      return false;
    case TK_POINT:
    case TK_COMMA:
    case TK_IDENT:
    case TK_IDENT_MIXED:
      blank(false);
      if (!qualify())
        append(t.view());
      return false;
    default:
      blank(false);
      append(t.view());
      return false;
    }
  }

  // Rewrites a character of the stored record relative to the cursor.
  void markStored(int offset, char c) {
    if (!(s_.flags & RUN_STORED_READING) || !s_.reading)
      return;
    char *p = const_cast<char *>(s_.cursor) + offset;
    if (p >= s_.reading->text && p < s_.reading->text + s_.reading->length && *p == '*')
      *p = c;
  }

  // Reads one reference after its colon: the dotted name, a locator before "->" and a
  // subscript list; leaves the ending token current.
  // Reads the reference after a colon by its states: 1 expecting a name, 2 after a point that
  // follows a name, 3 locator continuation, 4 after a name or subscript item, 5 just inside a
  // subscript. The token that ends it stays current.
  Reference readReference() {
    Reference r;
    r.present = true;
    nextToken(s_);
    int state = 1, depth = 0;
    const auto malformed = [&](const std::string &first, const std::string &second,
                               const char *third) {
      issueCode(s_, -104, first + "\xFF" + second + "\xFF" + third);
    };
    for (;;) {
      const SQLPP_TOKEN &t = s_.token;
      const uint8_t kind = t.kind;
      if (kind == TK_END)
        break;
      if (kind == TK_BLANKS || kind == TK_CONTROL) {
        nextToken(s_);
        continue;
      }
      if (kind == TK_COMMENT_OPEN) {
        markStored(-1, '>');
        while (!atEnd(s_)) {
          nextToken(s_);
          if (s_.token.kind == TK_COMMENT_CLOSE) {
            markStored(-2, '<');
            break;
          }
        }
        s_.in_comment = false;
        nextToken(s_);
        continue;
      }
      // A comma inside a subscript separates its items.
      if (kind == TK_COMMA && depth > 0 && (state == 4 || state == 5)) {
        r.subscript += ",";
        state = 5;
        nextToken(s_);
        continue;
      }
      if (kind == TK_COMMA || kind == TK_COLON || kind == TK_SEMICOLON || kind == TK_LINE_COMMENT ||
          kind == TK_OPERATOR || kind == TK_NOT || kind == TK_MINUS)
        break;
      if (kind == TK_LPAREN)
        ++depth;
      if (kind == TK_RPAREN)
        --depth;
      const std::string text(t.view());
      const bool name = t.identifier(), point = kind == TK_POINT, arrow = kind == TK_ARROW,
                 number = kind == TK_NUMBER;
      if (state == 2 && !name) {
        malformed(point || arrow || kind == TK_LPAREN || kind == TK_RPAREN ? text.substr(0, 1)
                                                                           : text,
                  ".", "host variable");
        nextToken(s_);
        continue;
      }
      bool end = false;
      switch (state) {
      case 1:
        if (name) {
          r.name = upperCase(text);
          state = 4;
        } else {
          r.locator += text;
          if (point)
            state = 3;
        }
        break;
      case 2:
        r.name += upperCase(text);
        state = 4;
        break;
      case 3:
        r.locator += text;
        if (name || arrow)
          state = 1;
        break;
      case 4:
        if (name) {
          end = true;
        } else if (point) {
          r.name += ".";
          state = 2;
        } else if (kind == TK_LPAREN) {
          r.subscript += "(";
          state = 5;
        } else if (kind == TK_RPAREN) {
          if (depth < 0)
            end = true;
          else
            r.subscript += ")";
        } else if (number) {
          malformed(text, r.name, "STMNT END");
        } else if (arrow) {
          r.locator += r.name + r.subscript + "->";
          r.name.clear();
          r.subscript.clear();
          state = 1;
        } else {
          r.locator += r.name + text;
          r.name.clear();
          state = 3;
        }
        break;
      default: // 5
        r.subscript += text;
        if (name || number || arrow)
          state = 4;
        break;
      }
      if (end)
        break;
      nextToken(s_);
    }
    if (!r.name.empty() && r.name.back() == '.')
      r.name.pop_back();
    return r;
  }

  // Finds the reference's variable; answers false when it is not one.
  bool resolve(Reference &r) {
    HostVariable *v = nullptr;
    const int result = resolveReference(s_, r.name, v);
    r.variable = v;
    switch (result) {
    case 0:
      return true;
    case 4:
      issueNumber(s_, 7028, r.name, -306);
      return false;
    case 8:
      issueNumber(s_, 7035, r.name);
      return false;
    case 16:
      issueCode(s_, -306, r.name);
      return false;
    default:
      if (!sqlda_seen_ && r.name.find('.') == std::string::npos && !r.name.empty()) {
        sqlda_seen_ = true;
        w_.flags |= 0x04;
        r.variable = sqldaReference(r.name);
        return r.variable != nullptr;
      }
      issueCode(s_, -306, r.name);
      return false;
    }
  }

  HostVariable *sqldaReference(const std::string &name) {
    HostVariable item;
    item.name = name;
    item.level = 0;
    HostVariable *v = addDeclared(s_, item);
    if (!v)
      return nullptr;
    v->number = ++s_.last_number;
    // With EBCDIC data or non-native integers the precompiler gets a name of our own, under a
    // further number, for the native twin the generated code copies the SQLDA into.
    std::string registered = name;
    if (s_.options.ebcdic || s_.options.nonnative) {
      registered = "orxsqlda" + std::to_string(++s_.sqlda_counter);
      v->number = ++s_.last_number;
    }
    if (s_.flags & RUN_PRECOMPILER_STARTED) {
      int16_t length16 = static_cast<int16_t>(registered.size());
      int16_t type = 0, kind = 1;
      int32_t length = 0, number = v->number;
      sqlaalhv(&length16, registered.data(), &type, &length, &number, &kind, nullptr, &s_.sqlca);
      if (s_.sqlca.sqlcode != 0) {
        s_.insert = name;
        issueMessage(s_);
      }
    }
    return v;
  }

  void addToken(const Reference &r) {
    if (w_.host_count >= 1490) {
      issueCode(s_, -308);
      return;
    }
    w_.token_list->tokens[w_.host_count] = {r.variable ? r.variable->number : 0, 0};
    w_.references.push_back(r);
    for (const auto &[kind, text] : {std::pair<int16_t, const std::string *>{1, &r.locator},
                                     std::pair<int16_t, const std::string *>{2, &r.subscript}})
      if (!text->empty()) {
        w_.sections.push_back(
            {r.variable ? r.variable->number : 0, w_.host_count, 0, kind, 0, text->substr(0, 63)});
        w_.flags |= 0x80;
      }
    ++w_.host_count;
  }

  // The reference and its indicator in the text and the token list.
  bool reference() {
    Reference variable = readReference();
    Reference indicator;
    if (s_.token.kind == TK_COLON)
      indicator = readReference();
    const bool ok = resolve(variable);
    const bool indicator_ok = !indicator.present || resolve(indicator);
    if (ok && variable.variable->dimensioned)
      issueNumber(s_, 7034);
    if (ok && !variable.variable->elementary) {
      structure(variable, indicator, indicator_ok);
    } else {
      blank(true);
      append(variable.name);
      addToken(variable);
      if (indicator.present) {
        if (indicator_ok && indicator.variable->elementary) {
          blank(false);
          append(":");
          blank(true);
          append(indicator.name);
          addToken(indicator);
        } else if (indicator_ok) {
          issueNumber(s_, 7030, indicator.name);
        }
      }
    }
    blank(false);
    append(" ");
    return true;
  }

  void structure(const Reference &variable, const Reference &indicator, bool indicator_ok) {
    w_.text.pop_back(); // the colon
    const HostVariable *record = variable.variable;
    // How many members get an element of the indicator.
    int32_t elements = 0;
    const HostVariable *ind = indicator.present && indicator_ok ? indicator.variable : nullptr;
    if (ind && !ind->dimensioned) {
      elements = 1;
    } else if (ind && !ind->elementary) {
      issueNumber(s_, 7030,
                  (indicator.locator + indicator.name + indicator.subscript).substr(0, 256));
    } else if (ind) {
      elements = ind->bound;
      for (const HostVariable *a = ind->parent; elements == 0 && a; a = a->parent)
        if (a->dimensioned)
          elements = a->bound;
    }
    bool comma = false;
    int32_t position = 0;
    for (HostVariable *m = record->next; m && m->level > record->level; m = m->next) {
      if (!m->elementary) {
        issueNumber(s_, 7029, record->name);
        break;
      }
      Reference member = variable;
      member.variable = m;
      member.name = variable.name + "." + m->name;
      if (hostNumber(s_, m) == 0)
        issueNumber(s_, 7036, m->name);
      blank(false);
      append(":");
      blank(true);
      append(m->name);
      addToken(member);
      if (++position <= elements) {
        Reference element = indicator;
        if (ind->dimensioned) {
          std::string number = std::to_string(position);
          element.subscript += "(" + std::string(10 - number.size(), ' ') + number + ")";
        }
        blank(false);
        append(":");
        blank(true);
        append(indicator.name);
        addToken(element);
      }
      blank(false);
      append(",");
      comma = true;
    }
    if (comma)
      w_.text.pop_back();
  }

  void compile() {
    if (!(s_.flags & RUN_PRECOMPILER_STARTED) || (w_.flags & 0x02))
      return;
    w_.token_list->used = w_.host_count;
    uint16_t position = static_cast<uint16_t>(w_.text.size() + 1);
    int16_t line = static_cast<int16_t>(s_.exec_line);
    s_.flagger.version = s_.options.flagger_version;
    const int16_t rc =
        sqlacmpl(&position, w_.text.data(), &line, &w_.tasks, w_.token_list.get(), &w_.section,
                 &w_.type, w_.area3, w_.area2, w_.area1, &s_.flagger, &s_.sqlca);
    s_.pending_code = rc;
    if (s_.sqlca.sqlcode < 0) {
      w_.flags &= ~0x10;
      issueMessage(s_);
    } else if (s_.sqlca.sqlcode > 0) {
      issueMessage(s_);
      w_.flags |= 0x10;
    } else {
      w_.flags |= 0x10;
      if (rc != 0)
        issueMessage(s_);
      // The precompiler's entries come in pairs: the first of each pair is reported.
      const int16_t count = std::min<int16_t>(s_.flagger.count, kVynFlaggerEntries);
      for (int i = 0; i < count; i += 2) {
        const VYN_FLAGGER_ENTRY &e = s_.flagger.entries[i];
        s_.insert.assign(e.text, static_cast<size_t>(std::clamp<int16_t>(e.length, 0, 130)));
        s_.pending_code = static_cast<int16_t>(e.code);
        issueMessage(s_);
      }
      s_.flagger.count = 0;
    }
    if (w_.flags & 0x80) {
      for (SectionEntry &e : w_.sections)
        if (e.section == 0) {
          e.section = w_.section;
          e.statement_type = w_.type;
        }
      w_.flags &= ~0x80;
    }
    if (w_.type == 120)
      w_.flags |= 0x80;
  }

  SQLPP_STATE &s_;
  SQL_STATEMENT_WORK &w_;
  bool sqlda_seen_ = false;
};

} // namespace

void compileStatement(SQLPP_STATE &s) { Statement(s).run(); }

ScanPosition savePosition(const SQLPP_STATE &s) {
  return {s.token,      s.name_buffer,    s.cursor,   s.record_start, s.record_length,
          s.reading,    s.stored_started, s.line,     s.file,         s.flags,
          s.in_comment, s.in_squote,      s.in_dquote};
}

void restorePosition(SQLPP_STATE &s, const ScanPosition &p) {
  s.token = p.token;
  s.name_buffer = p.name_buffer;
  s.cursor = p.cursor;
  s.record_start = p.record_start;
  s.record_length = p.record_length;
  s.reading = p.reading;
  s.stored_started = p.stored_started;
  s.line = p.line;
  s.file = p.file;
  const uint32_t kept = RUN_END_OF_INPUT | RUN_END_OF_MEMBER;
  s.flags = (s.flags & ~kept) | (p.flags & kept);
  s.in_comment = p.in_comment;
  s.in_squote = p.in_squote;
  s.in_dquote = p.in_dquote;
}

void nextSignificant(SQLPP_STATE &s) {
  nextToken(s);
  SQLPP_TOKEN &t = s.token;
  if (t.kind == TK_COMMENT_OPEN) {
    while (!atEnd(s)) {
      nextToken(s);
      if (s.token.kind == TK_COMMENT_CLOSE)
        break;
    }
    s.in_comment = false;
    if (s.token.kind != TK_COMMENT_CLOSE)
      issueCode(s, -11);
    return;
  }
  if (t.identifier()) {
    s.name_buffer = upperCase(t.view().substr(0, 64));
    return;
  }
  if (t.kind == TK_QUOTE || t.kind == TK_DQUOTE) {
    const uint8_t quote = t.kind;
    std::string collected;
    for (;;) {
      nextToken(s);
      if (s.token.kind == TK_END || s.token.kind == quote)
        break;
      if (collected.size() + s.token.view().size() < 70)
        collected += s.token.view();
    }
    if (s.token.kind == TK_END)
      issueCode(s, -10, collected);
  }
}

void declareCheck(SQLPP_STATE &s) {
  const auto word = [&](const char *w) { return s.token.identifier() && s.name_buffer == w; };
  nextSignificant(s);
  if (s.token.identifier() || s.token.kind == TK_DQUOTE) {
    nextSignificant(s);
    bool list = false;
    while (s.token.kind == TK_COMMA) {
      list = true;
      nextSignificant(s);
      if (s.token.identifier() || s.token.kind == TK_DQUOTE)
        nextSignificant(s);
    }
    if (word("STATEMENT")) {
      s.work.flags |= 0x02;
      issueNumber(s, 7038);
      return;
    }
    if (list)
      return;
    if (word("TABLE")) {
      s.work.flags |= 0x02;
      issueNumber(s, 7037);
      return;
    }
    if (s.token.kind == TK_POINT) {
      nextSignificant(s);
      nextSignificant(s);
      if (word("TABLE")) {
        s.work.flags |= 0x02;
        issueNumber(s, 7037);
      }
    }
  }
}

} // namespace sqlpp
