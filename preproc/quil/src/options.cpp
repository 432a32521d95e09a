// The preprocessor's option string: listing and output switches, the back end's flags, PARM
// and SUBSYS.
#include "quil_run.hpp"

#include <algorithm>
#include <cstring>

namespace quil {

namespace {

// Reads the compiler's option string with the same token scanner that reads source text, by making
// the string the scanner's window for the time being. processOptions sets defaults, takes one word
// at a time through nextOptionWord, matches it against the table and sets switches in run; PARM
// and SUBSYS go on to read a value in parentheses. Problems are left in pending and insert_buffer
// and issued once per word at the foot of the loop. At the end the scanner state is reset, so a
// source record must be read before the next scan.
struct OptionWord {
  const char *word;
  int16_t code;
};

// A negative code turns off what the positive one turns on, and short forms share the code of the
// long word.
constexpr OptionWord kWords[] = {
    {"PRINT", 4},      {"NOPRINT", -4}, {"D", 5},       {"DECK", 5},    {"ND", -5},
    {"NODECK", -5},    {"S", 6},        {"SOURCE", 6},  {"NS", -6},     {"NOSOURCE", -6},
    {"OUTSOURCE", 14}, {"NONPROD", 16}, {"EDF", 17},    {"NOEDF", -17}, {"DEBUG", 18},
    {"NODEBUG", -18},  {"PARM", 19},    {"SUBSYS", 20},
};

// The word's first ten characters: its text, a NUL, then blanks.
std::string tenOf(std::string_view word) {
  // "DECK" becomes DECK, a NUL and five blanks. No word in the table reaches ten characters, so an
  // input word of ten or more has no NUL and matches none.
  std::string out(word.substr(0, 10));
  if (out.size() < 10)
    out += '\0';
  out.resize(10, ' ');
  return out;
}

bool ended(const Run &run) { return run.end_of_input; }

// The next word, upper-cased; blank on a second comma or at the end.
std::string nextOptionWord(Run &run) {
  bool comma = false;
  while (!ended(run)) {
    scanToken(run);
    if (run.token_kind == TK_NONE || run.token_kind == TK_BLANKS)
      continue;
    if (run.token_kind == TK_COMMA) {
      // One comma may stand before a word. In "DECK,,PRINT" the second call meets both commas and
      // returns blank, which the caller reports with "," as the insert; the third call returns
      // PRINT.
      if (comma)
        return {};
      comma = true;
      continue;
    }
    // Scanning the last word already sets end_of_input, so callers must look at the word as well
    // as the flag before they conclude that nothing was left.
    return upperCased(run.token);
  }
  return {};
}

// "(value)" after PARM or SUBSYS; false on a malformed one (the value is then empty).
bool parseSuboption(Run &run, std::string &value, size_t maximum, bool &empty_word) {
  value.clear();
  // The caller has already moved to the token after the keyword. "()" is accepted and gives an
  // empty value.
  if (run.token_kind != TK_LPAREN)
    return false;
  scanToken(run);
  if (run.token_kind == TK_QUOTE || run.token_kind == TK_DQUOTE) {
    const uint8_t quote = run.token_kind;
    while (!ended(run)) {
      scanToken(run);
      if (run.token_kind == quote || run.token_kind == TK_NONE)
        break;
      value += run.token;
      // Cut after each token, so a long string does not grow past the maximum while the rest of it
      // is still consumed.
      value.resize(std::min(value.size(), maximum));
    }
    // An unclosed quote must not leave the scanner in string state for the words that follow.
    run.in_squote = run.in_dquote = false;
    scanToken(run);
  } else if (run.token_kind == TK_IDENT || run.token_kind == TK_IDENT_MIXED) {
    value = upperCased(run.token).substr(0, maximum);
    // An unquoted value is a single word; this step moves on to what should be the ")".
    empty_word = nextOptionWord(run).empty();
  }
  if (run.token_kind != TK_RPAREN) {
    value.clear();
    return false;
  }
  return true;
}

// The "(value)" after PARM or SUBSYS; a malformed one is BAD_OPTION, skipped to its ")".
bool readSuboption(Run &run, std::string &value) {
  bool empty_word = nextOptionWord(run).empty();
  if (parseSuboption(run, value, 32, empty_word))
    return true;
  // When the input ran out there is no token to show, so ";" stands for the end.
  const std::string insert = ended(run) && empty_word ? std::string(";") : run.token;
  run.pending = MSG_BAD_OPTION;
  std::snprintf(run.insert_buffer, sizeof run.insert_buffer, "%s", insert.c_str());
  // The rest of a broken value must not be read as options. In "PARM(A B),DECK" the message names
  // B, and reading resumes after the ")" with DECK.
  while (!ended(run) && run.token_kind != TK_RPAREN)
    nextOptionWord(run);
  return false;
}

} // namespace

uint16_t processOptions(Run &run) {
  run.insert_buffer[0] = '\0';
  const PP_OPTION_BLOCK *block = run.control->option_block;
  run.opt_print = run.opt_deck = run.opt_outsource = run.opt_nonprod = false;
  run.opt_source = (block->flags & PP_OPT_SOURCE) != 0;
  run.opt_dbcs = (block->flags & PP_OPT_DBCS) != 0;
  run.opt_edf = run.opt_debug = true;
  run.parm.clear();
  run.subsys.clear();
  // A length below 1 counts as no options, and only the low 15 bits are used, at most 32767.
  const int32_t length = run.control->option_length < 1 ? 0 : run.control->option_length & 0x7FFF;
  const ReadMode mode = run.mode;
  if (length > 0 && run.control->option_string) {
    // In this mode nextChar signals the end of input at the end of the window instead of reading a
    // source record.
    run.mode = ReadMode::Options;
    run.option_text.assign(run.control->option_string, static_cast<size_t>(length));
    run.window_start = run.option_text.data();
    run.position = run.window_start;
    run.window_length = length;
    run.end_of_input = false;
    run.in_comment = run.in_squote = run.in_dquote = false;
    while (!ended(run) && run.return_code < 12) {
      const std::string word = nextOptionWord(run);
      // 99 is in no table row and falls to the default case; 0 means the string is used up, as
      // after trailing blanks.
      int16_t code = ended(run) && word.empty() ? 0 : 99;
      const std::string ten = tenOf(word);
      for (const auto &row : kWords)
        if (tenOf(row.word) == ten) {
          code = row.code;
          break;
        }
      switch (code) {
      case 4:
      case -4:
        run.opt_print = code > 0;
        break;
      case 5:
      case -5:
        run.opt_deck = code > 0;
        break;
      case 6:
      case -6:
        run.opt_source = code > 0;
        break;
      case 14:
        run.opt_outsource = true;
        break;
      case 16:
        run.opt_nonprod = true;
        break;
      case 17:
      case -17:
        run.opt_edf = code > 0;
        break;
      case 18:
      case -18:
        run.opt_debug = code > 0;
        break;
      case 19: {
        std::string value;
        if (!readSuboption(run, value)) {
          run.parm.clear();
        } else {
          run.parm = value.substr(0, 31);
          // readSuboption allows 32 characters, one more than is kept, so that an overlong value
          // can be noticed: 40 characters arrive as 32, 31 are stored and the message is raised.
          if (value.size() > 31) {
            run.pending = MSG_SUBOPT_STR_TOO_LONG;
            std::snprintf(run.insert_buffer, sizeof run.insert_buffer, "%s", run.parm.c_str());
          }
        }
        break;
      }
      case 20: {
        std::string value;
        if (!readSuboption(run, value)) {
          run.subsys.clear();
          break;
        }
        value = upperCased(value);
        // These names are longer than four characters and are let through before the length check.
        if (value == "QUILMTS" || value == "QUILKAVOS" || value == "QUILTNT" || value.empty()) {
          run.subsys = value;
          break;
        }
        value = withoutBlanks(value);
        // Only outer blanks were removed, so a blank inside the name is still caught here.
        const auto bad = value.find_first_of(" /\\:%,()");
        if (bad != std::string::npos) {
          run.pending = MSG_BAD_OPTION;
          std::snprintf(run.insert_buffer, sizeof run.insert_buffer, "\"%c\"", value[bad]);
          run.subsys.clear();
        } else if (value.size() > 4) {
          // "ABCDE" is kept as "ABCD" and reported.
          run.subsys = value.substr(0, 4);
          run.pending = MSG_SUBOPT_STR_TOO_LONG;
          std::snprintf(run.insert_buffer, sizeof run.insert_buffer, "%s", run.subsys.c_str());
        } else {
          run.subsys = value;
        }
        break;
      }
      case 0:
        run.end_of_input = true;
        break;
      default:
        run.pending = MSG_BAD_OPTION;
        std::snprintf(run.insert_buffer, sizeof run.insert_buffer, "%s", run.token);
        break;
      }
      if (run.pending != 0)
        run.return_code = issuePending(run);
    }
  }
  if (run.eps)
    run.eps->option_bits =
        static_cast<uint8_t>((run.opt_edf ? EPS_OPT_EDF : 0) | (run.opt_debug ? EPS_OPT_DEBUG : 0));
  run.output_request.flags = run.opt_deck ? 0x80 : 0;
  run.mode = mode;
  // The end of the option string is not the end of the source; with the flag left on, nextChar
  // would do nothing.
  run.end_of_input = false;
  run.in_squote = run.in_dquote = false;
  run.window_start = run.position = nullptr;
  run.window_length = 0;
  return run.return_code;
}

} // namespace quil
