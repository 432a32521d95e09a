// The option string: defaults, the option table, each option's value and checks.
#include "sqlpp_state.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sqlpp {

namespace {

// Reads the option string into the options in the state, starting from defaults and environment
// variables. parseOptions points the scanner at a copy of the string and runs the parser, which
// looks each name up in a table of codes and lets handle read and store the value. Problems are
// left pending in the state, and run issues them after each option. A handler that has already
// read the next option's name returns true, and run then uses that token instead of reading a new
// one. Scanning stops once highest reaches 16.
struct OptionName {
  const char *name;
  int16_t code;
};

// Long and short spellings share a code. A negative code is the NO form of the positive one,
// except -8, which has no positive partner. No entry may use 0, since lookup answers 0 for an
// unknown name.
constexpr OptionName kOptions[] = {
    {"DB", 1},
    {"DBNAME", 1},
    {"PLAN", 3},
    {"NOPLAN", -3},
    {"NOPLANSYNTAX", -8},
    {"BIND", 2},
    {"NOBIND", -2},
    {"DT", 11},
    {"DATETIME", 11},
    {"ISOL", 12},
    {"ISOLATION", 12},
    {"BLK", 13},
    {"BLOCK", 13},
    {"PRINT", 4},
    {"NOPRINT", -4},
    {"D", 5},
    {"DECK", 5},
    {"ND", -5},
    {"NODECK", -5},
    {"S", 6},
    {"SOURCE", 6},
    {"NS", -6},
    {"NOSOURCE", -6},
    {"OUTSOURCE", 14},
    {"STDSQL", 15},
    {"ONEPASS", 16},
    {"ON", 16},
    {"TWOPASS", 17},
    {"TW", 17},
    {"QUALIFIER", 18},
    {"QUAL", 18},
    {"TBQUAL", 21},
    {"OPT", 7},
    {"OPTIMIZE", 7},
    {"NOPT", -7},
    {"NOOPTIMIZE", -7},
    {"SQLFLAG", 19},
    {"INS", 20},
    {"INSERT", 20},
    {"CONNECT", 22},
    {"CON", 22},
    {"SQLRULES", 23},
    {"SQLR", 23},
    {"DISCONNECT", 24},
    {"DISC", 24},
    {"SYNCPOINT", 25},
    {"SYNC", 25},
    {"OWNER", 27},
    {"VERSION", 28},
    {"COLLECTION", 26},
    {"COL", 26},
    {"VYNLOGON", 29},
    {"DBUID", 30},
    {"DBPWD", 31},
    {"VALIDATE", 32},
    {"VAL", 32},
};

int16_t lookup(std::string_view upper) {
  for (const OptionName &o : kOptions)
    if (upper == o.name)
      return o.code;
  return 0;
}

// value_ holds the last value read and is overwritten by the next readValue, so it must be used
// before another value is read. overflow_ is cleared only in text, the one method that tests it.
class Parser {
public:
  explicit Parser(SQLPP_STATE &s) : s_(s), o_(s.options) {}

  void run() {
    bool carry = false;
    while (s_.highest < 16) {
      std::string name;
      // The token was read by the option before; reading again here would skip an option name.
      if (carry) {
        name = std::string(s_.token.view());
        carry = false;
      } else {
        int commas = 0;
        for (;;) {
          nextToken(s_);
          // One comma between options is passed over; a second one in a row means an empty operand
          // and gets message 21 with "," as its insert.
          if (s_.token.kind == TK_COMMA && ++commas < 2)
            continue;
          break;
        }
        if (s_.token.kind == TK_COMMA) {
          pending21(",");
          issuePending();
          continue;
        }
        name = std::string(s_.token.view());
      }
      const std::string upper = upperCase(name);
      const int16_t code = lookup(upper);
      if (code == 0) {
        // An empty name at the end of the text is the normal way out, as after a trailing comma.
        if (atEnd(s_) && name.empty())
          break;
        pending21(name);
        // The value of an unknown option is passed over whole, so no word of it (a mistyped
        // password above all) becomes an option name or a message insert.
        if (upper.rfind("DBP", 0) == 0)
          s_.insert = name;
        nextToken(s_);
        // In "FOO PRINT" the word after the unknown name is PRINT, so carry makes it the next
        // option. After a comma or the end there is nothing to carry.
        if (s_.token.kind == TK_LPAREN)
          readValue();
        else
          carry = s_.token.kind != TK_COMMA && s_.token.kind != TK_END;
        issuePending();
        continue;
      }
      carry = handle(code, upper);
      issuePending();
    }
  }

private:
  // The first problem of an option wins: a later one does not replace a code or number that is
  // still pending. The insert is cut to 64 characters.
  void pending21(std::string_view insert) {
    if (s_.pending_code == 0 && s_.pending_number == 0) {
      s_.pending_code = 21;
      s_.insert = maskPasswords(std::string(insert.substr(0, 64)));
    }
  }
  void issuePending() {
    if (s_.pending_code != 0 || s_.pending_number != 0)
      issueMessage(s_);
  }

  // The characters of a value after "(": its length, 0 for "()", -1 without ")".
  int readValue() {
    // Starts with the cursor just behind "(". A blank after the first character ends the value,
    // and the next token must then be ")". So "(A B)" collects A, meets B and answers -1.
    value_.clear();
    while (!atEnd(s_) && *s_.cursor == ' ')
      advance(s_);
    while (!atEnd(s_) && *s_.cursor != ')' && !(*s_.cursor == ' ' && !value_.empty())) {
      value_ += *s_.cursor;
      advance(s_);
    }
    nextToken(s_);
    // A cut value is still returned with length 124; overflow_ is how text learns of the cut.
    if (value_.size() > 124) {
      value_.resize(124);
      overflow_ = true;
    }
    return s_.token.kind == TK_RPAREN ? static_cast<int>(value_.size()) : -1;
  }

  void appendType(uint8_t type) {
    // Keeps each type once, in the order of first use, when an option is repeated. These are the
    // numbers that optionNames in the message code turns back into names, such as 62 for INSERT.
    if (std::find(o_.precompile_types.begin(), o_.precompile_types.end(), type) ==
        o_.precompile_types.end())
      o_.precompile_types.push_back(type);
  }

  // Tells whether an option is refused in the current environment; outside the three values tested
  // nothing is. INSERT, code 20, is refused in 1024 and 1280 but accepted in 1792.
  bool restricted(int16_t code) const {
    const int16_t e = s_.environment;
    if (e != 1024 && e != 1280 && e != 1792)
      return false;
    if (code == 20)
      return e != 1792;
    return code == 32 || code == 28 || code == 27 || code == 26 || code == 25 || code == 24 ||
           code == 23 || code == 22 || code == 19 || code == -8;
  }

  // A keyword option: its value among words (index + base), default when no value.
  bool keyword(const char *full, std::initializer_list<const char *> words, int base,
               uint8_t &field, uint8_t fallback, bool *given, bool given_always) {
    nextToken(s_);
    // With given_always the option counts as given even when its value is missing or wrong, so the
    // listing shows it.
    if (given && given_always)
      *given = true;
    if (s_.token.kind != TK_LPAREN) {
      field = fallback;
      return false; // the token is consumed whatever it is
    }
    const int length = readValue();
    // "()" stores the fallback, while a missing ")" raises message 21 and leaves the field as it
    // was.
    if (length <= 0) {
      if (length < 0)
        pending21(full);
      else
        field = fallback;
      return false;
    }
    const std::string upper = upperCase(value_);
    int index = 0;
    for (const char *w : words) {
      if (upper == w) {
        // Stores only with no code pending. CONNECT(2) matches index 1 and, with base 1, stores 2;
        // SQLFLAG has base 4, so its second word stores 5.
        if (s_.pending_code == 0) {
          field = static_cast<uint8_t>(index + base);
          if (given)
            *given = true;
        }
        return false;
      }
      ++index;
    }
    pending21(full);
    return false;
  }

  // A text option: answers whether the token read after it is the next option's name.
  bool text(const char *full, std::string &field, size_t limit, bool clear_on_missing, bool *given,
            bool given_on_store, bool upper) {
    nextToken(s_);
    // Without "(" the token just read may be the next option's name. "QUALIFIER DECK" returns true
    // here, and run goes on with DECK. With clear_on_missing the lack of a value is also a
    // message.
    if (s_.token.kind != TK_LPAREN) {
      if (clear_on_missing) {
        pending21(full);
        field.clear();
      }
      return s_.token.kind != TK_COMMA && s_.token.kind != TK_END;
    }
    overflow_ = false;
    const int length = readValue();
    if (length < 0) {
      pending21(full);
      field.clear();
      return false;
    }
    if (length == 0) {
      if (clear_on_missing) {
        pending21(full);
        field.clear();
      }
      return false;
    }
    field = upper ? upperCase(value_) : value_;
    // A value that is too long is stored cut and still raises message 21, since overflow_ covers
    // both this cut and the one in readValue.
    if (field.size() > limit) {
      field.resize(limit);
      overflow_ = true;
    }
    if (overflow_)
      pending21(full);
    if (given && given_on_store)
      *given = true;
    return false;
  }

  bool handle(int16_t code, const std::string &upper) {
    // Apart from codes 20, 26, 27 and 28, the message goes out at once and the value is then read
    // with nothing pending. For those four it stays pending during the handler, which makes
    // keyword leave the INSERT value unstored.
    if (restricted(code)) {
      pending21(upper);
      if (code != 20 && code != 28 && code != 27 && code != 26)
        issuePending();
    }
    switch (code) {
    case 1: {
      nextToken(s_);
      if (s_.token.kind == TK_LPAREN) {
        const int length = readValue();
        if (length < 0) {
          pending21("DBNAME");
          o_.database.clear();
        } else if (length > 0 && s_.pending_code == 0) {
          o_.database = upperCase(value_);
        }
      }
      return false;
    }
    case 3:
    case 2: {
      const bool plan = code == 3;
      std::string value;
      nextToken(s_);
      bool carry = false;
      if (s_.token.kind == TK_LPAREN) {
        const int length = readValue();
        if (length < 0)
          pending21(plan ? "PLAN" : "BIND");
        else
          value = upperCase(value_);
      } else {
        carry = s_.token.kind != TK_COMMA && s_.token.kind != TK_END;
      }
      // An option without a value, with "()" or without its ")" falls back to the source's name.
      if (value.empty())
        value = o_.program_default;
      // Overwrites any pending code and switches the option off. -4004 is proposed at severity 16,
      // which stops the scan when confirmed; -2 is proposed at 12, so the remaining options are
      // still read.
      if (value.size() > 9) {
        s_.pending_code = plan ? -4004 : -2;
        s_.insert = value.substr(0, 70);
        (plan ? o_.plan : o_.bind) = false;
        return carry;
      }
      if (plan) {
        // Stays off when a message is pending, for instance after a missing ")", although the
        // program name is set either way.
        o_.plan = s_.pending_code == 0;
        o_.noplansyntax = false;
        o_.program = value;
      } else {
        std::string file = value + ".BND";
        // A value of PAY gives PAY.BND, with the folder and a backslash in front when the variable
        // is set and not empty.
        if (const char *folder = std::getenv("ORX.BIND"); folder && *folder)
          file = std::string(folder) + "\\" + file;
        if (file.size() > 124)
          file.resize(124);
        o_.bind_file = file;
        o_.bind = s_.pending_code == 0;
      }
      return carry;
    }
    case -3:
      o_.plan = false;
      return false;
    case -8:
      o_.plan = false;
      // In a restricted environment the plan is still switched off, but plain NOPLAN is what the
      // listing then shows.
      if (!restricted(code))
        o_.noplansyntax = true;
      return false;
    case -2:
      o_.bind = false;
      return false;
    case 11:
      return keyword("DATETIME", {"DEF", "USA", "EUR", "ISO", "JIS", "LOC"}, 0, o_.datetime, 0,
                     &o_.g_datetime, false);
    case 12:
      return keyword("ISOLATION", {"RR", "CS", "UR"}, 0, o_.isolation, 1, &o_.g_isolation, false);
    case 13:
      return keyword("BLOCK", {"UNAMBIG", "ALL", "NO"}, 0, o_.blocking, 0, &o_.g_block, false);
    case 4:
    case -4:
      o_.print = code > 0;
      return false;
    case 5:
    case -5:
      o_.deck = code > 0;
      return false;
    case 6:
    case -6:
      o_.source = code > 0;
      return false;
    case 7:
    case -7:
      o_.optimize = code > 0;
      return false;
    case 14:
      o_.outsource = true;
      return false;
    case 15: {
      // Starts from the current setting, so a wrong word leaves it unchanged. NO is stored as 0
      // and 86 as 1, the value the listing tests.
      uint8_t value = o_.stdsql;
      const bool carry = keyword("STDSQL", {"NO", "86"}, 0, value, 0, &o_.g_stdsql, false);
      o_.stdsql = value;
      return carry;
    }
    case 16:
      // Each of the two pass options clears the other, so the last one in the string counts.
      o_.onepass = true;
      o_.twopass = false;
      return false;
    case 17:
      o_.twopass = true;
      o_.onepass = false;
      return false;
    case 18:
      appendType(34);
      // Set before the value is read, so the option counts as given even without one. OWNER,
      // VERSION and COLLECTION do the same, but for them a missing value is also a message.
      o_.g_qualifier = true;
      return text("QUALIFIER", o_.qualifier, 124, false, nullptr, false, false);
    case 21: {
      const bool carry = text("TBQUAL", o_.table_qualifier, 124, false, &o_.g_tbqual, true, true);
      // Checked after the value is stored, and only with no code pending. A qualifier of nine
      // characters gets number 7039, proposed at severity 12.
      if (o_.table_qualifier.size() > 8 && s_.pending_code == 0) {
        s_.pending_number = 7039;
        s_.insert = o_.table_qualifier;
        issuePending();
      }
      return carry;
    }
    case 19: {
      appendType(8);
      const bool carry = keyword("SQLFLAG", {"ZOQVYNV23", "ZOQVYNV31", "ZOQVYNV41"}, 4, o_.flagger,
                                 4, &o_.g_sqlflag, true);
      o_.flagger_version = 1;
      return carry;
    }
    case 20:
      appendType(62);
      return keyword("INSERT", {"DEF", "BUF"}, 0, o_.insert, 0, &o_.g_insert, true);
    case 22: {
      appendType(16);
      return keyword("CONNECT", {"1", "2"}, 1, o_.connect, 1, &o_.g_connect, true);
    }
    case 23:
      appendType(17);
      return keyword("SQLRULES", {"VYN", "STD"}, 1, o_.sqlrules, 1, &o_.g_sqlrules, true);
    case 24:
      appendType(18);
      return keyword("DISCONNECT", {"EXPLICIT", "CONDITIONAL", "AUTOMATIC"}, 1, o_.disconnect, 1,
                     &o_.g_disconnect, true);
    case 25: {
      appendType(19);
      uint8_t value = 0;
      const bool carry = keyword("SYNCPOINT", {"NONE", "ONEPHASE", "TWOPHASE"}, 0, value, 1,
                                 &o_.g_syncpoint, true);
      o_.syncpoint = value;
      return carry;
    }
    case 27:
      appendType(33);
      o_.g_owner = true;
      return text("OWNER", o_.owner, 124, true, nullptr, false, false);
    case 28:
      appendType(32);
      o_.g_version = true;
      return text("VERSION", o_.version, 265, true, nullptr, false, false);
    case 26:
      appendType(31);
      o_.g_collection = true;
      return text("COLLECTION", o_.collection, 124, true, nullptr, false, false);
    case 29:
      o_.vynlogon = true;
      return false;
    case 30: {
      const bool carry = text("DBUID", o_.user, 124, false, &o_.g_dbuid, true, false);
      // Number 7051 joins a code that is still pending, so both go out in one call of
      // issueMessage.
      if (o_.user.size() > 8) {
        s_.pending_number = 7051;
        s_.insert = o_.user;
        issuePending();
      }
      return carry;
    }
    case 31: {
      const bool carry = text("DBPWD", o_.password, 124, false, &o_.g_dbpwd, true, false);
      if (o_.password.size() > 18) {
        s_.pending_number = 7052;
        s_.insert.clear(); // the password is never a message insert
        issuePending();
      }
      return carry;
    }
    case 32:
      appendType(40);
      return keyword("VALIDATE", {"BIND", "RUN"}, 0, o_.validate, 0, &o_.g_validate, true);
    default:
      return false;
    }
  }

  SQLPP_STATE &s_;
  SQLPP_OPTIONS &o_;
  std::string value_;
  bool overflow_ = false;
};

} // namespace

uint16_t parseOptions(SQLPP_STATE &s) {
  environmentQuery(s);
  const PP_OPTION_BLOCK *ob = s.control->option_block;
  SQLPP_OPTIONS &o = s.options;
  // Everything is reset first, so the block flags and the environment below fill fresh defaults
  // and the option string then overrides them.
  o = SQLPP_OPTIONS{};
  std::string source(ob->source_name ? ob->source_name : "", ob->source_name_length & 0x7FFF);
  if (source.size() > 124)
    source.resize(124);
  source = upperCase(source);
  // Drops the folders: C:\SRC\PAY becomes PAY, the default for the program and bind file names.
  if (const size_t slash = source.find_last_of('\\'); slash != std::string::npos)
    source = source.substr(slash + 1);
  o.program_default = source;
  o.program = source;
  o.source = (ob->flags & PP_OPT_SOURCE) != 0;
  o.dbcs = (ob->flags & PP_OPT_DBCS) != 0;
  o.ebcdic = (ob->data_flags & PP_DATA_EBCDIC) != 0;
  o.nonnative = (ob->data_flags & PP_DATA_NONNATIVE_INT) != 0;
  o.nonieee = (ob->data_flags & PP_DATA_NONIEEE_FLOAT) != 0;
  // A default database name that DBNAME in the option string can replace.
  if (const char *name = std::getenv("VYNDBDFT"); name && *name) {
    o.database = upperCase(name);
    if (o.database.size() > 124)
      o.database.resize(124);
  }
  const int32_t length = s.control->option_length & 0x7FFF;
  s.option_text.assign(length > 0 && s.control->option_string ? s.control->option_string : "",
                       length > 0 ? static_cast<size_t>(length) : 0);
  s.flags |= RUN_OPTION_SCANNING;
  s.flags &= ~RUN_END_OF_INPUT;
  // The scanner works directly in option_text, which must not change until the pointers are
  // cleared below.
  s.record_start = s.cursor = s.option_text.data();
  s.record_length = static_cast<int16_t>(s.option_text.size());
  if (s.option_text.empty())
    s.flags |= RUN_END_OF_INPUT;
  if (s.highest < 16)
    Parser(s).run();
  if (!o.bind)
    o.bind_file = " ";
  if (s.highest < 16) {
    // Checked after the scan, because the name may come from the variable or from an option. No
    // name gives -24 and nine or more characters give -23, both proposed at severity 16.
    if (o.database.empty()) {
      if (s.pending_code == 0)
        s.pending_code = -24;
    } else if (o.database.size() >= 9 && s.pending_code == 0) {
      s.pending_code = -23;
      s.insert = o.database.substr(0, 70);
    }
    if (s.pending_code != 0 || s.pending_number != 0)
      issueMessage(s);
  }
  // An error of 12 in the options becomes 16, while a warning of 4, as for an unknown option, is
  // left as it is.
  if (s.highest > 4)
    s.highest = 16;
  s.flags &= ~(RUN_OPTION_SCANNING | RUN_END_OF_INPUT);
  // Drops the pointers into the option text, so the next input starts without them.
  s.record_start = s.cursor = nullptr;
  s.record_length = 0;
  return s.highest;
}

} // namespace sqlpp
