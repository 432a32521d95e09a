// The text emitter and the fixed text around the outermost procedure: the rewritten
// PROCEDURE statement with its declarations, and the closing block before its END.
#include "quil_run.hpp"

#include <algorithm>
#include <cstring>

namespace quil {

namespace {

// Writes generated text to the output and builds the code placed around the outermost procedure.
// Text goes through emitText, which fills the one pending line in the Run and writes it as a
// record when it is full or a line feed comes. generatePrologue takes the procedure statement out
// of its source records, edits it and writes it back with declarations and the back end's start
// code; generateEpilogue writes the closing block. Both set fields of the Run, such as the
// indentation, that steer the text emitted after them.
bool isNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '#' || c == '$' || c == '@';
}

// The position after the ")" matching the "(" at open; npos when they do not balance.
size_t matching(const std::string &text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(')
      ++depth;
    else if (text[i] == ')' && --depth == 0)
      return i + 1;
  }
  return std::string::npos;
}

// Takes the characters [from, to) of a record for the statement string, blanking them.
std::string takeChars(SOURCE_RECORD *record, int32_t from, int32_t to) {
  // Both ends are clamped, so the last byte counted by text_size is not taken and an end before
  // the start gives an empty piece.
  to = std::clamp(to, 0, record->text_size - 1);
  from = std::clamp(from, 0, to);
  std::string piece(record->text + from, static_cast<size_t>(to - from));
  std::memset(record->text + from, ' ', static_cast<size_t>(to - from));
  return piece;
}

} // namespace

void resetOutputLine(Run &run) {
  std::memset(run.out_line, ' ', sizeof run.out_line);
  run.out_used = std::min<int16_t>(run.indentation, 254);
}

void emitText(Run &run, std::string_view text) {
  // left_index is one less than the left margin, so this comes to the right margin: margins 2 and
  // 72 give 1 + 71 = 72.
  const int32_t width =
      std::clamp<int32_t>(run.left_index + (run.right_margin - run.left_margin + 1), 1, 256);
  for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
    const char c = text[i];
    if (c == '\n' || run.out_used >= width) {
      // While in_exec is set, a record carries the line and file of the exec record if there is
      // one, otherwise those last stored in written_line and written_file.
      const bool exec = run.in_exec && run.exec_record;
      writeOutputRecord(run, run.out_line, run.out_used,
                        exec ? run.exec_record->line : run.written_line,
                        exec ? run.exec_record->file : run.written_file);
      std::memset(run.out_line, ' ', sizeof run.out_line);
      if (c == '\n' || c == '\r') {
        run.out_used = std::clamp<int16_t>(run.indentation, 0, static_cast<int16_t>(width - 1));
      } else {
        // Capped below width so that the new line has room for at least one character; without
        // that, stepping i back would repeat the same character for ever.
        run.out_used = std::min<int16_t>(run.left_index, static_cast<int16_t>(width - 1));
        --i; // the character goes on the next record
      }
      continue;
    }
    if (c != '\r')
      run.out_line[run.out_used++] = c;
  }
}

void emitRecordPrefix(Run &run, SOURCE_RECORD *record, char *position, bool keep_open) {
  run.written_line = record->line;
  run.written_file = record->file;
  const auto end = static_cast<int32_t>(
      std::clamp<ptrdiff_t>(position - record->text, 0, record->text_size - 1));
  const std::string text = takeChars(record, 0, end);
  emitText(run, text);
  if (!keep_open)
    emitText(run, "\r\n");
}

void generatePrologue(Run &run, SOURCE_RECORD *first, char *keyword_end, SOURCE_RECORD *last,
                      char *end_position) {
  (void)keyword_end;
  // The rest of the statement, its records joined.
  std::string s;
  bool any = false;
  const auto add = [&](SOURCE_RECORD *record, int32_t to) {
    const std::string piece = takeChars(record, 0, to);
    const std::string t = withoutBlanks(piece);
    if (t.empty())
      return;
    s += t;
    any = true;
    // One blank is kept where a piece ended in blanks, so words on separate records stay apart,
    // while a piece ending in text joins the next directly.
    if (!piece.empty() && piece.back() == ' ')
      s += ' ';
  };
  for (SOURCE_RECORD *record = first; record && record != last; record = record->next)
    add(record, run.left_index + std::max<int32_t>(record->scan_length, 0));
  add(last, static_cast<int32_t>(end_position - last->text));
  // Comments become blanks.
  for (size_t open = s.find("/*"); open != std::string::npos; open = s.find("/*", open)) {
    // A comment without an end runs to the end of the statement. The blanking keeps brackets and
    // words inside comments out of the scans below.
    const size_t close = s.find("*/", open + 2);
    const size_t stop = close == std::string::npos ? s.size() : close + 2;
    std::fill(s.begin() + static_cast<ptrdiff_t>(open), s.begin() + static_cast<ptrdiff_t>(stop),
              ' ');
    open = stop;
  }
  // Leaves exactly one blank in front, so s[1] is the first character of the rest; the parameter
  // tests below depend on it.
  s = " " + s.substr(std::min(s.find_first_not_of(' '), s.size()));

  // OPTIONS: MAIN, and REENTRANT kept or added.
  bool balanced = true, main = false, has_options = false;
  for (size_t i = 0; i < s.size();) {
    if (!isNameChar(static_cast<unsigned char>(s[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < s.size() && isNameChar(static_cast<unsigned char>(s[end])))
      ++end;
    const std::string word = upperCased(s.substr(i, end - i));
    size_t open = end;
    while (open < s.size() && s[open] == ' ')
      ++open;
    if (word == "OPTIONS" && open < s.size() && s[open] == '(') {
      const size_t close = matching(s, open);
      if (close == std::string::npos) {
        balanced = false;
        break;
      }
      has_options = true;
      const std::string list = upperCased(s.substr(open, close - open));
      main = list.find("MAIN") != std::string::npos;
      // close is the position after the bracket, so the word lands inside the list: OPTIONS(MAIN)
      // becomes OPTIONS(MAIN REENTRANT).
      if (!run.package && list.find("REENTRANT") == std::string::npos)
        s.insert(close - 1, " REENTRANT");
      break;
    }
    // Skips the whole name, so OPTIONS is matched only as a full word and not as the tail of a
    // longer one.
    i = end;
  }
  if (balanced && !run.package) {
    if (run.eps)
      run.eps->source_ctl = static_cast<uint8_t>((run.eps->source_ctl & ~EPS_SOURCE_MAIN_PROC) |
                                                 (main ? EPS_SOURCE_MAIN_PROC : 0));
    if (!has_options) {
      const size_t semicolon = s.find(';');
      s.insert(semicolon == std::string::npos ? s.size() : semicolon, " OPTIONS(REENTRANT)");
    }
  }
  // The parameter list.
  std::string first_parameter;
  bool has_parameters = false;
  if (balanced && s.size() > 1 && s[1] == '(') {
    const size_t close = matching(s, 1);
    if (close == std::string::npos) {
      balanced = false;
    } else {
      const std::string list = s.substr(1, close - 1);
      const auto name = std::find_if(list.begin(), list.end(), [](char c) {
        return isNameChar(static_cast<unsigned char>(c));
      });
      if (name == list.end()) {
        // Empty brackets are removed, so the statement is then handled like one without a
        // parameter list.
        s = " " + s.substr(close);
      } else {
        has_parameters = true;
        const auto stop = std::find_if(
            name, list.end(), [](char c) { return !isNameChar(static_cast<unsigned char>(c)); });
        first_parameter = upperCased(std::string(name, stop)).substr(0, 253);
      }
    }
  }
  const bool main_proc = main && !run.package && balanced;
  // A main procedure gets QLHEIPTR as its first parameter: (PARM) becomes (QLHEIPTR,PARM), and
  // without a list both names are supplied.
  if (main_proc) {
    if (!has_parameters)
      s = " (QLHEIPTR, QLHCOMMAREAPTR) " + s.substr(1);
    else
      s = " (QLHEIPTR," + s.substr(2);
  }

  run.written_line = first->line;
  run.written_file = first->file;
  run.indentation = std::min<int16_t>(run.left_index, 254);
  emitText(run, s + "\r\n");
  emitText(run, " %PUSH;\r\n");
  if (!run.opt_print)
    emitText(run, " %NOPRINT;\r\n");
  emitText(run, " %OPTION NOTEST;\r\n %OPTION LANGLVL(KUB2);\r\n");
  // Each return from here on goes through pop, so that the %PUSH written above is matched by a
  // %POP.
  const auto pop = [&] { emitText(run, " %POP;\r\n"); };
  if (!balanced || run.package || run.return_code >= 12)
    return pop();
  if (main_proc && first_parameter != "QLHCOMMAREAPTR")
    emitText(run, " DCL QLHCOMMAREAPTR POINTER;\r\n");
  int16_t version = 0, release = 0, modification = 0;
  const std::string id = epsBackendIdentity(run, version, release, modification);
  const std::string identification = id + " V" + decimal(run, version) + " R" +
                                     decimal(run, release) + " M" + decimal(run, modification);
  emitText(run, " DCL ORXMQUIL_ID CHAR(" +
                    decimal(run, static_cast<int32_t>(identification.size())) + ") INIT('" +
                    identification + "');\r\n");
  emitText(run, " DCL ORXPESE ENTRY() EXT('_ORXPESE');\r\n");
  emitText(run, " DCL JOK2GFIN ENTRY() EXT('_JOK2GFIN');\r\n");
  for (const int16_t code : {EPS_FUNC_START_PARM_DCLS, EPS_FUNC_END_PARM_DCLS,
                             EPS_FUNC_START_LOCAL_DCLS, EPS_FUNC_END_LOCAL_DCLS}) {
    epsRequest(run, code);
    // A failed request ends the declarations at once, and the ones after it are not asked for.
    if (run.return_code >= 12)
      return pop();
  }
  emitText(run, " %INCLUDE QLHRESP;\r\n"
                " %INCLUDE QLHVALUE;\r\n"
                " DCL 1 JOK2EXSB      STATIC EXT('_JOK2EXSB') RESERVED(imported), \r\n"
                "       3 EXSB_SIZE   FIXED BIN(15),    /* SIZE OF THIS BLOCK       */\r\n"
                "       3 *           CHAR(2),          /* RESERVED                 */\r\n"
                "       3 *,                            /* ENVIRONMENT FLAGS        */\r\n"
                "         5 EXECUTING_OUTSIDE_OF_RTE BIT, /* NOT EXECUTING IN QV    */\r\n"
                "         5 ENV_QUIL  BIT,              /* PRGRM RUNNING UNDER QUIL */\r\n"
                "         5 *         BIT(6),           /* RESERVED                 */\r\n"
                "       3 *           CHAR(3),          /* RESERVED                 */\r\n"
                "       3 *           CHAR(8),          /* RESERVED                 */\r\n"
                "       3 *           CHAR(0);\r\n");
  // Comes after the declarations because it is an executable statement. Without a parameter list
  // QLHCOMMAREAPTR is itself a parameter by now and needs no assignment.
  if (main_proc && has_parameters && first_parameter != "QLHCOMMAREAPTR")
    emitText(run, " QLHCOMMAREAPTR=" + first_parameter + ";\r\n");
  epsRequest(run, EPS_FUNC_START_CODE);
  pop();
}

void generateEpilogue(Run &run) {
  if (run.package)
    return;
  run.in_exec = true;
  // The line feed first writes out what is pending, so the block starts on a fresh record.
  emitText(run, " \r\n%PUSH;\r\n");
  if (!run.opt_print)
    emitText(run, "%NOPRINT;\r\n");
  // LEAVE jumps out of the DO group, so the normal flow does not run into the back end's code that
  // follows it before END.
  emitText(
      run,
      "%OPTION NOTEST;\r\n%OPTION LANGLVL(KUB2);\r\nORXMELBL:\r\nDO;\r\n  LEAVE ORXMELBL;\r\n");
  const int16_t width = static_cast<int16_t>(run.prefix.size());
  // Set before the prefix is written because emitText applies the indentation at a line feed, so
  // it takes effect on the record after the prefix.
  run.indentation = std::min<int16_t>(static_cast<int16_t>(width + 1), 254);
  emitText(run, run.prefix + " \r\n");
  epsRequest(run, EPS_FUNC_END_CODE);
  run.indentation = std::min<int16_t>(width, 254);
  emitText(run, " \r\nEND;\r\n%POP;\r\n");
  run.in_exec = false;
}

} // namespace quil
