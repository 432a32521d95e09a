// Declarations scanned for host variables: names, levels, dimensions and the SQL type the PL/I
// attributes give.
#include "sqlpp_state.hpp"

#include <cstdlib>

namespace sqlpp {

namespace {

enum : uint32_t {
  A_CHAR = 1 << 1,
  A_GRAPHIC = 1 << 2,
  A_FIXED = 1 << 3,
  A_FLOAT = 1 << 4,
  A_BIN = 1 << 5,
  A_DEC = 1 << 6,
  A_VAR = 1 << 7,
  A_BITDATA = 1 << 8,
  A_BLOB = 1 << 9,
  A_CLOB = 1 << 10,
  A_DBCLOB = 1 << 11,
  A_FILE = 1 << 12,
  A_LOCATOR = 1 << 13,
  A_LARGE = 1 << 14,
};

struct Keyword {
  const char *name;
  int16_t code;
};

constexpr Keyword kKeywords[] = {
    {"CHAR", 1},      {"CHARACTER", 1}, {"G", 2},         {"GRAPHIC", 2},    {"FIXED", 3},
    {"FLOAT", 4},     {"BIN", 5},       {"BINARY", 5},    {"DEC", 6},        {"DECIMAL", 6},
    {"VAR", 7},       {"VARYING", 7},   {"BITDATA", 8},   {"BLOB", 9},       {"CLOB", 10},
    {"DBCLOB", 11},   {"FILE", 12},     {"LOCATOR", 13},  {"LARGE", 14},     {"ALIGNED", 0},
    {"UNAL", 0},      {"UNALIGNED", 0}, {"INT", 0},       {"INTERNAL", 0},   {"AUTO", 0},
    {"AUTOMATIC", 0}, {"STATIC", 0},    {"CTL", 0},       {"CONTROLLED", 0}, {"AS", 0},
    {"BASED", 128},   {"DEF", 129},     {"DEFINED", 129}, {"POS", 130},      {"POSITION", 130},
    {"INIT", 131},    {"INITIAL", 131}, {"REAL", 132},    {"EXT", 133},      {"EXTERNAL", 133},
    {"SQL", 134},     {"OBJECT", 136},
};

int keywordCode(const std::string &upper) {
  for (const Keyword &k : kKeywords)
    if (upper == k.name)
      return k.code;
  return -1;
}

bool endOfItem(const SQLPP_TOKEN &t) {
  return t.kind == TK_COMMA || t.kind == TK_SEMICOLON || t.kind == TK_END;
}

// The length of a large object (characters for DBCLOB) from its digits and unit, or -1 when it
// is out of range.
int64_t lobLength(const std::string &digits, char unit, bool dbclob) {
  if (digits.empty() || digits.size() > 10)
    return -1;
  const int64_t n = std::atoll(digits.c_str());
  const int64_t largest = dbclob ? 1073741820 : 2147483640;
  switch (unit) {
  case 'K':
  case 'M': {
    const int64_t most = (unit == 'K' ? 2097152 : 2048) / (dbclob ? 2 : 1);
    if (n > most)
      return -1;
    return n == most ? largest : n * (unit == 'K' ? 1024 : 1048576);
  }
  case 'G':
    if (n == 0)
      return 0;
    if (n == 1)
      return dbclob ? largest : 1073741824;
    return n == 2 && !dbclob ? largest : -1;
  default:
    if (digits.size() == 10 && digits > (dbclob ? "1073741820" : "2147483640"))
      return -1;
    return n;
  }
}

// What the attributes of one item give.
struct Attributes {
  int16_t sql_type = 0;
  int32_t length = 0;
  bool bit_data = false;
  bool error = false;
  std::string bad_token; // the token in error, for the message insert
  // An SQL TYPE clause: where it starts, and the token that ends the item.
  bool sql_clause = false;
  SourceRecord *clause_record = nullptr;
  const char *clause_start = nullptr;
  int lob = -1; // 0 BLOB, 1 CLOB, 2 DBCLOB with data
  std::string type_name, data_length;
};

// One name of a factored list (or the one name of an item).
struct ItemName {
  std::string name;
  int16_t bound = 0;
};

class Declaration {
public:
  // The current token is DCL or DECLARE.
  Declaration(SQLPP_STATE &s, bool diagnostics)
      : s_(s), diagnostics_(diagnostics), statement_record_(s.token_record) {}

  void run() {
    for (;;) {
      nextSignificantDecl(s_);
      if (s_.token.kind == TK_END || s_.token.kind == TK_SEMICOLON)
        return;
      if (!item())
        skipItem();
      if (s_.token.kind == TK_END || s_.token.kind == TK_SEMICOLON)
        return;
    }
  }

private:
  // Skips a parenthesised group whose "(" is current; leaves the token after it.
  void skipGroup() {
    int depth = 1;
    while (depth > 0 && s_.token.kind != TK_END) {
      nextSignificantDecl(s_);
      if (s_.token.kind == TK_LPAREN)
        ++depth;
      else if (s_.token.kind == TK_RPAREN)
        --depth;
    }
    nextSignificantDecl(s_);
  }

  void skipItem() {
    int depth = 0;
    while (s_.token.kind != TK_END) {
      if (depth == 0 && (s_.token.kind == TK_COMMA || s_.token.kind == TK_SEMICOLON))
        return;
      if (s_.token.kind == TK_LPAREN)
        ++depth;
      else if (s_.token.kind == TK_RPAREN && depth > 0)
        --depth; // an error inside a group leaves its ")" behind
      nextSignificantDecl(s_);
    }
  }

  // "(" number [unit] ["," number] ")" with the "(" current; answers false when malformed.
  bool numbers(std::string &first, std::string &second, char *unit = nullptr) {
    nextSignificantDecl(s_);
    if (s_.token.kind != TK_NUMBER)
      return false;
    first = std::string(s_.token.view());
    nextSignificantDecl(s_);
    if (unit && s_.token.identifier() &&
        (s_.name_buffer == "K" || s_.name_buffer == "M" || s_.name_buffer == "G")) {
      *unit = s_.name_buffer[0];
      nextSignificantDecl(s_);
    }
    if (s_.token.kind == TK_COMMA) {
      nextSignificantDecl(s_);
      if (s_.token.kind != TK_NUMBER)
        return false;
      second = std::string(s_.token.view());
      nextSignificantDecl(s_);
    }
    if (s_.token.kind != TK_RPAREN)
      return false;
    nextSignificantDecl(s_);
    return true;
  }

  // An optional "(" bound ")" after a name; false when malformed.
  bool bound(int16_t &value) {
    if (s_.token.kind != TK_LPAREN)
      return true;
    std::string text, unused;
    if (!numbers(text, unused) || text.size() > 5 || std::atoi(text.c_str()) == 0 ||
        std::atoi(text.c_str()) > 32767)
      return false;
    value = static_cast<int16_t>(std::atoi(text.c_str()));
    return true;
  }

  // Names that are no host variables: too long, reserved prefixes, SQLDA names.
  bool reservedName(const HostVariable &v) const {
    return v.name.size() > 30 || v.name.rfind("WZD", 0) == 0 || v.name.rfind("ORX", 0) == 0 ||
           v.name.find("SQLDAID") != std::string::npos;
  }

  void enterReserved(HostVariable v) {
    if (diagnostics_ && v.name.size() > 30)
      issueCode(s_, -107, v.name + "\xFF" + "30");
    else if (diagnostics_ && (v.name.rfind("WZD", 0) == 0 || v.name.rfind("ORX", 0) == 0))
      issueCode(s_, -314, v.name);
    v.not_usable = true;
    if (v.name.find("SQLDAID") != std::string::npos && v.name.size() > 6 && v.level > 1 && s_.tail)
      s_.tail->sqlda = true;
    addDeclared(s_, v);
  }

  // The storage a factored list accounts for, given back after its item.
  struct FactoredBlocks {
    SQLPP_STATE &s;
    std::vector<void *> blocks;
    ~FactoredBlocks() {
      for (void *b : blocks)
        freeStorage(s, b, 50);
    }
  };

  bool item() {
    HostVariable v;
    v.line = s_.line;
    v.file = s_.file;
    if (s_.token.kind == TK_NUMBER) {
      // The level is 16 bits: a larger one would wrap to another.
      const std::string level(s_.token.view());
      if (level.size() > 5 || std::atoi(level.c_str()) > 32767)
        return reject(v, {});
      v.level = static_cast<int16_t>(std::atoi(level.c_str()));
      nextSignificantDecl(s_);
    }
    std::vector<ItemName> names;
    FactoredBlocks blocks{s_, {}};
    if (s_.token.kind == TK_LPAREN) {
      for (;;) {
        nextSignificantDecl(s_);
        if (!s_.token.identifier())
          return reject(v, {});
        void *block = getStorage(s_, 50);
        if (!block) {
          issueCode(s_, -83);
          return false;
        }
        blocks.blocks.push_back(block);
        ItemName n{s_.name_buffer, 0};
        nextSignificantDecl(s_);
        if (!bound(n.bound))
          return reject(v, names);
        names.push_back(n);
        if (s_.token.kind == TK_RPAREN)
          break;
        if (s_.token.kind != TK_COMMA)
          return reject(v, names);
      }
      nextSignificantDecl(s_);
      int16_t shared = 0;
      if (!bound(shared))
        return reject(v, names);
      for (ItemName &n : names)
        if (n.bound == 0)
          n.bound = shared;
    } else {
      if (!s_.token.identifier())
        return reject(v, {});
      ItemName n{s_.name_buffer, 0};
      nextSignificantDecl(s_);
      if (!bound(n.bound)) {
        v.name = n.name;
        return reject(v, {});
      }
      v.name = n.name;
      v.bound = n.bound;
      if (reservedName(v)) {
        enterReserved(v);
        return false;
      }
      names.push_back(n);
    }
    const Attributes a = attributes();
    if (a.error)
      return reject(v, names, a.bad_token);
    v.sql_type = a.sql_type;
    v.length = a.length;
    v.bit_data = a.bit_data;
    for (const ItemName &n : names) {
      HostVariable each = v;
      each.name = n.name;
      each.bound = n.bound;
      if (reservedName(each))
        enterReserved(each);
      else
        addDeclared(s_, each);
    }
    if (a.sql_clause)
      rewriteClause(a, names.front().name);
    return true;
  }

  Attributes attributes() {
    Attributes a;
    uint32_t pattern = 0;
    std::string first = "0", second;
    char unit = 0;
    bool have_numbers = false, defined = false;
    const auto fail = [&a, this] {
      a.error = true;
      a.bad_token = std::string(s_.token.view());
      return a;
    };
    while (!endOfItem(s_.token)) {
      if (!s_.token.identifier()) {
        if (defined) {
          nextSignificantDecl(s_);
          continue;
        }
        return fail();
      }
      const int code = keywordCode(s_.name_buffer);
      if (code < 0)
        return fail();
      SourceRecord *record = s_.token_record;
      const char *at = s_.token_cursor;
      nextSignificantDecl(s_);
      if (code == 134) {
        if (!s_.token.identifier() || s_.name_buffer != "TYPE")
          return fail();
        nextSignificantDecl(s_);
        if (!s_.token.identifier() || s_.name_buffer != "IS")
          return fail();
        nextSignificantDecl(s_);
        a.sql_clause = true;
        a.clause_record = record;
        a.clause_start = at;
        continue;
      }
      if (code >= 128 && code != 132 && code != 133 && code != 136) {
        if (s_.token.kind == TK_LPAREN)
          skipGroup();
        else if (code == 129 && s_.token.identifier())
          nextSignificantDecl(s_);
        else if (code != 128)
          return fail();
        defined = defined || code == 129;
        continue;
      }
      if (code >= 1 && code <= 14)
        pattern |= 1u << code;
      else if (code == 0)
        continue;
      if (s_.token.kind == TK_LPAREN) {
        std::string x, y;
        char u = 0;
        if (!numbers(x, y, &u))
          return fail();
        if (!have_numbers) {
          first = x;
          second = y;
          unit = u;
          have_numbers = true;
        }
      }
    }
    if (first.size() > 10)
      return fail();
    const int64_t n = std::atoll(first.c_str());
    const int64_t scale = second.empty() ? 0 : std::atoll(second.c_str());
    const uint32_t base = pattern & ~A_BITDATA;
    const bool bits = (pattern & A_BITDATA) != 0;
    a.bit_data = bits;
    const auto set = [&a](int16_t type, int64_t length) {
      a.sql_type = type;
      a.length = static_cast<int32_t>(length);
    };
    // A unit belongs to a large-object length alone.
    const bool lob_data = !bits && (base == A_BLOB || base == (A_BIN | A_LARGE) || base == A_CLOB ||
                                    base == (A_CHAR | A_LARGE) || base == A_DBCLOB);
    if (unit && !lob_data)
      return fail();
    if (pattern == 0) {
      // A structure, or a name without data attributes: no SQL type.
    } else if (base == A_CHAR) {
      if (n > 254)
        return fail();
      set(452, n == 0 ? 1 : n);
    } else if (base == (A_CHAR | A_VAR)) {
      if (n > 32767)
        return fail();
      set(n <= 4000 ? 448 : 456, n == 0 ? 1 : n);
    } else if (bits) {
      return fail();
    } else if (base == A_GRAPHIC) {
      if (n > 127)
        return fail();
      set(468, n == 0 ? 1 : n);
    } else if (base == (A_GRAPHIC | A_VAR)) {
      if (n > 16383)
        return fail();
      set(n <= 2000 ? 464 : 472, n == 0 ? 1 : n);
    } else if (base == (A_FIXED | A_BIN) || (base == A_BIN && !second.empty())) {
      if (n > 31)
        return fail();
      set(n <= 15 ? 500 : 496, n <= 7 ? 1 : n <= 15 ? 2 : 4);
    } else if (base == A_FIXED || base == (A_FIXED | A_DEC)) {
      if (n > 31 || scale > n)
        return fail();
      set(484, n | (scale << 8));
    } else if (base == (A_FLOAT | A_BIN) || base == A_BIN) {
      set(480, n <= 21 ? 4 : n <= 53 ? 8 : 16);
    } else if (base == (A_FLOAT | A_DEC) || base == A_FLOAT) {
      set(480, n <= 6 ? 4 : n <= 16 ? 8 : 16);
    } else if (lob_data) {
      const int kind = base == A_DBCLOB ? 2 : (base & (A_CLOB | A_CHAR)) ? 1 : 0;
      const int64_t length = lobLength(first, unit, kind == 2);
      if (length < 0)
        return fail();
      set(static_cast<int16_t>(404 + 4 * kind), length + 4);
      static const char *const kPrefix[] = {"BLOB_", "CLOB_", "DBCLOB_"};
      std::string written = first + (unit ? std::string(1, unit) : std::string());
      written.resize(13, ' ');
      a.lob = kind;
      a.type_name = kPrefix[kind] + written;
      a.data_length = std::to_string(length);
    } else {
      static const uint32_t kObjects[] = {A_BLOB, A_CLOB, A_DBCLOB};
      static const char *const kNames[] = {"BLOB", "CLOB", "DBCLOB"};
      int kind = -1;
      for (int k = 0; k < 3; ++k)
        if (base == (kObjects[k] | A_FILE) || base == (kObjects[k] | A_LOCATOR))
          kind = k;
      if (kind < 0)
        return fail();
      const bool file = (base & A_FILE) != 0;
      set(static_cast<int16_t>((file ? 804 : 960) + 4 * kind), file ? 267 : 4);
      a.type_name = std::string(kNames[kind]) + (file ? "_FILE" : "_LOCATOR");
      const int alias = kind + (file ? LOB_BLOB_FILE : LOB_BLOB_LOCATOR);
      if (!s_.lob_done[alias])
        s_.lob_pending[alias] = true;
    }
    // The clause names a large object; any other type after it has no PL/I form to give.
    if (a.sql_clause && a.type_name.empty())
      return fail();
    return a;
  }

  // The SQL TYPE clause becomes "Type" and the type name in the stored record, after the
  // structures and aliases it needs went out just before the declaration. (A look ahead hands
  // nothing over: its lines go out where the translation stands.)
  void rewriteClause(const Attributes &a, const std::string &variable) {
    if ((s_.flags & RUN_STORED_READING) && !s_.declaration_lookahead && statement_record_)
      s_.pending = passRecords(s_, s_.pending, statement_record_);
    generateLobTypes(s_, a.lob, a.type_name, variable, a.data_length);
    if (s_.token.kind == TK_END || !a.clause_record || s_.highest >= 16)
      return;
    const std::string replacement = " Type " + a.type_name;
    SourceRecord *end_record = s_.token_record;
    const char *end = s_.token_cursor;
    SourceRecord *r = a.clause_record;
    const char *record_end = r->text + r->length;
    const char *stop = r == end_record ? end : record_end;
    char *at = const_cast<char *>(a.clause_start);
    for (size_t i = 0; at < stop; ++at, ++i)
      *at = i < replacement.size() ? replacement[i] : ' ';
    // A clause that runs on into later records leaves blanks there.
    for (r = r->next; r && r != end_record->next; r = r->next) {
      char *p = r->text;
      const char *last = r == end_record ? end : r->text + r->length;
      for (; p < last; ++p)
        *p = ' ';
    }
  }

  // An item in error: a message inside a declare section, else entered as not usable.
  bool reject(HostVariable &v, const std::vector<ItemName> &names, const std::string &token = {}) {
    if (diagnostics_) {
      const std::string insert = !names.empty()    ? names.front().name
                                 : !v.name.empty() ? v.name
                                 : !token.empty()  ? token
                                                   : std::string(s_.token.view());
      issueCode(s_, -314, insert);
      return false;
    }
    if (names.empty() && !v.name.empty()) {
      v.not_usable = true;
      addDeclared(s_, v);
    }
    for (const ItemName &n : names) {
      HostVariable each = v;
      each.name = n.name;
      each.bound = n.bound;
      each.not_usable = true;
      addDeclared(s_, each);
    }
    return false;
  }

  SQLPP_STATE &s_;
  bool diagnostics_;
  SourceRecord *statement_record_;
};

} // namespace

void scanDeclaration(SQLPP_STATE &s, bool diagnostics) { Declaration(s, diagnostics).run(); }

} // namespace sqlpp
