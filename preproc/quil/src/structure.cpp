// The prescan and the translation phase: the program's records are read, its group nesting
// followed, and every EXEC QUIL statement replaced by its commented copy and translation.
#include "quil_run.hpp"

#include <algorithm>
#include <cstring>

namespace quil {

namespace {

bool ended(const Run &run) { return run.end_of_input || run.end_of_include; }

bool isBlankKind(uint8_t kind) {
  return kind == TK_BLANKS || kind == TK_CONTROL || kind == TK_COMMENT_OPEN ||
         kind == TK_COMMENT_CLOSE || kind == TK_LINE_COMMENT;
}

// The next token that is no blank run, control character or comment.
void nextSignificant(Run &run) {
  do
    nextStatementToken(run);
  while (!ended(run) && isBlankKind(run.token_kind));
}

void skipToSemicolon(Run &run) {
  while (!ended(run) && run.token_kind != TK_SEMICOLON)
    nextStatementToken(run);
}

bool isIdent(uint8_t kind) { return kind == TK_IDENT || kind == TK_IDENT_MIXED; }

bool isOperatorLike(uint8_t kind) {
  return kind == TK_OPERATOR || kind == TK_COMMA || kind == TK_PERIOD || kind == TK_RPAREN ||
         kind == TK_LPAREN || kind == TK_NOT || kind == TK_MINUS || kind == TK_ARROW;
}

void openGroup(Run &run, uint8_t kind) {
  if (run.level < 255)
    ++run.level;
  run.nesting[run.level] = kind;
  if (kind == 2) {
    ++run.open_procedures;
    if (run.eps)
      run.eps->source_ctl &= static_cast<uint8_t>(~EPS_SOURCE_MAIN_PROC);
  }
}

void scanDoStatement(Run &run) {
  nextSignificant(run);
  bool group = false, malformed = false;
  if (run.token_kind == TK_SEMICOLON || keywordIs(run, "WHILE") || keywordIs(run, "UNTIL") ||
      keywordIs(run, "LOOP")) {
    group = true;
  } else if (isIdent(run.token_kind)) {
    const bool end = run.token_kind == TK_IDENT && keywordIs(run, "END");
    nextSignificant(run);
    if (run.token_kind == TK_OPERATOR) {
      group = true;
    } else {
      malformed = true;
      group = !end;
    }
  } else if (isOperatorLike(run.token_kind)) {
    group = false;
  } else {
    group = malformed = true;
  }
  if (group)
    openGroup(run, 1);
  if (malformed)
    run.return_code = issue(run, MSG_PLI_SYNTAX_ERROR, "DO");
}

void processEndStatement(Run &run) {
  SOURCE_RECORD *end_record = run.exec_record;
  char *end_position = run.exec_position;
  nextSignificant(run);
  if (isOperatorLike(run.token_kind) || run.token_kind == TK_COLON)
    return; // END is a name
  if (!(run.token_kind == TK_SEMICOLON || isIdent(run.token_kind)))
    run.return_code = issue(run, MSG_PLI_SYNTAX_ERROR, "END");
  if (run.level <= 0)
    return;
  if (run.nesting[run.level] == 2 && --run.open_procedures == 1 && run.eps)
    run.eps->source_ctl = static_cast<uint8_t>((run.eps->source_ctl & ~EPS_SOURCE_MAIN_PROC) |
                                               (run.outer_main ? EPS_SOURCE_MAIN_PROC : 0));
  --run.level;
  if (run.level != 0 || run.package || !end_record)
    return;
  copyRecords(run, run.last_written, end_record);
  run.last_written = end_record;
  const auto width = std::clamp<ptrdiff_t>(end_position - end_record->text, 0, 256);
  run.prefix.assign(static_cast<size_t>(width), ' ');
  emitRecordPrefix(run, end_record, end_position, false);
  // The epilogue's lines carry the END's record.
  run.exec_record = end_record;
  run.indentation = static_cast<int16_t>(std::min<ptrdiff_t>(width, 254));
  generateEpilogue(run);
  run.indentation = 0;
  resetOutputLine(run);
}

// Appends text to the statement buffer; a statement too long is reported once.
void appendExecText(Run &run, std::string_view text, bool &too_long) {
  if (run.statement.size() + text.size() > 32764) {
    if (!too_long)
      run.return_code = issue(run, MSG_STMT_TOO_LONG);
    too_long = true;
    return;
  }
  run.statement.append(text);
}

void collectExecText(Run &run) {
  run.statement.assign(" ");
  bool too_long = false;
  do
    scanToken(run);
  while (!ended(run) && !(run.token_kind == TK_IDENT && std::strcmp(run.token, "QUIL") == 0));
  scanToken(run);
  while (!ended(run) && run.token_kind != TK_SEMICOLON) {
    switch (run.token_kind) {
    case TK_CONTROL:
      appendExecText(run, std::string(static_cast<size_t>(run.token_count - 1), ' '), too_long);
      break;
    case TK_COMMENT_OPEN: {
      // The statement is later written inside a comment: its comments must not close it.
      if (run.in_exec && run.star_position)
        *run.star_position = '>';
      while (!ended(run) && run.token_kind != TK_COMMENT_CLOSE)
        scanToken(run);
      if (run.token_kind == TK_COMMENT_CLOSE && run.in_exec && run.star_position)
        *run.star_position = '<';
      appendExecText(run, "  ", too_long);
      break;
    }
    case TK_QUOTE:
    case TK_DQUOTE: {
      const uint8_t quote = run.token_kind;
      appendExecText(run, run.token, too_long);
      bool star = false;
      while (!ended(run)) {
        scanToken(run);
        appendExecText(run, run.token, too_long);
        if (run.token_kind == quote)
          break;
        // A "*/" inside a string would close the commented copy: the copy shows "*<".
        if (star && std::strcmp(run.token, "/") == 0 && run.position[-1] == '/')
          run.position[-1] = '<';
        star = std::strcmp(run.token, "*") == 0;
      }
      break;
    }
    case TK_NOT: {
      const char second = run.token[1];
      appendExecText(run,
                     second == '='   ? "<>"
                     : second == '>' ? "<="
                     : second == '<' ? ">="
                                     : run.token,
                     too_long);
      break;
    }
    default:
      appendExecText(run, run.token, too_long);
      break;
    }
    scanToken(run);
  }
  if (run.token_kind == TK_SEMICOLON)
    appendExecText(run, ";", too_long);
}

void translateExecStatement(Run &run) {
  nextSignificant(run);
  if (!isIdent(run.token_kind))
    return;
  if (!keywordIs(run, "QUIL")) {
    skipToSemicolon(run);
    copyRecords(run, run.last_written, run.current_record);
    run.last_written = run.current_record;
    return;
  }
  run.in_exec = true;
  do
    nextStatementToken(run);
  while (!ended(run) && isBlankKind(run.token_kind));
  if (ended(run) || !run.exec_record)
    return;
  SOURCE_RECORD *record = run.exec_record;
  char *exec = run.exec_position;
  run.current_record = record;
  run.window_start = record->text;
  run.position = exec;
  run.window_length = std::min<int32_t>(run.left_index + (run.right_margin - run.left_margin + 1),
                                        record->text_size - 1);
  run.current_line = record->line;
  run.current_file = record->file;
  run.in_comment = run.in_squote = run.in_dquote = false;
  copyRecords(run, run.last_written, record);
  run.last_written = record;
  const auto width = std::clamp<ptrdiff_t>(exec - record->text, 0, 254);
  run.prefix.assign(static_cast<size_t>(width), ' ');
  collectExecText(run);
  // The copy's comment lines stand at the column of EXEC.
  run.indentation = 0;
  emitRecordPrefix(run, record, exec, false);
  emitText(run, run.prefix + "/*\r\n");
  copyRecords(run, run.last_written, run.current_record);
  run.last_written = run.current_record;
  if (run.position != run.window_start)
    emitRecordPrefix(run, run.current_record, run.position, false);
  emitText(run, run.prefix + "*/\r\n");
  run.indentation = static_cast<int16_t>(width);
  if (run.return_code < 12)
    execScanStatement(run, run.statement.data(), static_cast<int16_t>(run.statement.size()));
  run.indentation = 0;
  resetOutputLine(run);
  if (!ended(run)) {
    run.in_exec = false;
    run.last_written = run.current_record;
  }
}

} // namespace

void writeOutputRecord(Run &run, const char *text, int16_t length, int32_t line, int32_t file) {
  PP_OUTPUT_REQUEST &r = run.output_request;
  r.length = PP_LEN_OUTPUT;
  r.text = text;
  r.text_length = length;
  r.file = file;
  r.line = line;
  run.svc_rc = 0;
  pp::callService(run.control, run.control->svc_output, &r, run.svc_rc, run.svc_reason);
  if (run.svc_rc != 0)
    run.return_code = issue(run, MSG_WRITE_ERROR);
  if (run.opt_outsource)
    listLine(run, text, length, line, file);
  run.written_line = line;
  run.written_file = file;
}

void copyRecords(Run &run, SOURCE_RECORD *from, SOURCE_RECORD *to) {
  for (SOURCE_RECORD *record = from; record && record != to; record = record->next)
    writeOutputRecord(run, record->text, record->length, record->line, record->file);
}

uint16_t phasePrescan(Run &run) {
  run.first_record = run.last_record = run.current_record = nullptr;
  run.exec_count = 0;
  run.exec_record = run.opened_record = nullptr;
  run.exec_position = run.star_position = run.not_position = nullptr;
  run.mode = ReadMode::Input;
  run.end_of_input = run.end_of_include = run.keep_blanks = false;
  run.in_comment = run.in_squote = run.in_dquote = run.in_exec = false;
  readSourceRecord(run);
  while (!ended(run)) {
    nextSignificantToken(run);
    if (keywordIs(run, "PROC") || keywordIs(run, "PROCEDURE") || keywordIs(run, "PACKAGE"))
      break;
  }
  if (ended(run))
    run.return_code = issue(run, MSG_NO_PROC_FOUND);
  while (!ended(run)) {
    nextSignificantToken(run);
    if (!keywordIs(run, "EXEC") && !keywordIs(run, "EXECUTE"))
      continue;
    nextSignificantToken(run);
    if (!keywordIs(run, "QUIL"))
      continue;
    if (run.exec_count < INT16_MAX) // only whether there is one is asked
      ++run.exec_count;
    while (!ended(run) && run.token_kind != TK_SEMICOLON)
      scanToken(run);
  }
  if (run.exec_count == 0)
    run.return_code = issue(run, MSG_NO_EXC_STMTS);
  run.mode = ReadMode::Replay;
  return run.return_code;
}

uint16_t phaseTranslate(Run &run) {
  run.mode = ReadMode::Replay;
  run.keep_blanks = true;
  run.in_comment = run.in_squote = run.in_dquote = run.in_exec = false;
  run.end_of_input = run.end_of_include = false;
  run.replay_started = false;
  run.indentation = 0;
  resetOutputLine(run);
  run.written_line = 1;
  run.written_file = 1;
  replayNextRecord(run);
  run.last_written = run.current_record;
  while (!ended(run)) {
    nextStatementToken(run);
    if (run.token_kind == TK_IDENT &&
        (keywordIs(run, "PROC") || keywordIs(run, "PROCEDURE") || keywordIs(run, "PACKAGE")))
      break;
  }
  if (!ended(run)) {
    run.package = keywordIs(run, "PACKAGE");
    copyRecords(run, run.last_written, run.current_record);
    run.last_written = run.current_record;
    SOURCE_RECORD *keyword_record = run.current_record;
    char *keyword_end = run.position;
    if (run.position != run.window_start)
      emitRecordPrefix(run, run.current_record, run.position, true);
    skipToSemicolon(run);
    if (run.token_kind == TK_SEMICOLON)
      generatePrologue(run, keyword_record, keyword_end, run.current_record, run.position);
    else
      copyRecords(run, run.last_written, run.current_record);
    run.last_written = run.current_record;
    emitText(run, " \r\n");
    if (run.position != run.window_start)
      emitRecordPrefix(run, run.current_record, run.position, false);
    // The outermost level.
    if (run.package) {
      run.return_code = issue(run, MSG_OUTERMOST_NOT_PROC, "");
      run.level = 0;
    } else {
      run.level = 1;
      run.nesting[1] = 2;
      run.open_procedures = 1;
    }
    run.outer_main = run.eps && (run.eps->source_ctl & EPS_SOURCE_MAIN_PROC);
    run.in_exec = false;
    run.last_written = run.current_record;
    do {
      // The statement's keyword: an identifier after ";", ":", ")" or a word other than IF,
      // GOTO and TO.
      uint8_t previous = TK_SEMICOLON;
      std::string previous_text;
      bool found = false;
      while (!ended(run)) {
        nextStatementToken(run);
        if (isBlankKind(run.token_kind))
          continue;
        const bool candidate =
            run.token_kind == TK_IDENT &&
            (previous == TK_SEMICOLON || previous == TK_COLON || previous == TK_RPAREN ||
             (isIdent(previous) && previous_text != "IF" && previous_text != "GOTO" &&
              previous_text != "TO"));
        if (candidate &&
            (keywordIs(run, "DO") || keywordIs(run, "SELECT") || keywordIs(run, "PACKAGE") ||
             keywordIs(run, "BEGIN") || keywordIs(run, "PROC") || keywordIs(run, "PROCEDURE") ||
             keywordIs(run, "END") || keywordIs(run, "EXECUTE") || keywordIs(run, "EXEC"))) {
          found = true;
          break;
        }
        previous = run.token_kind;
        previous_text = run.token;
      }
      if (!found)
        break;
      if (keywordIs(run, "DO")) {
        scanDoStatement(run);
      } else if (keywordIs(run, "END")) {
        processEndStatement(run);
      } else if (keywordIs(run, "EXEC") || keywordIs(run, "EXECUTE")) {
        translateExecStatement(run);
      } else {
        const bool procedure = keywordIs(run, "PROC") || keywordIs(run, "PROCEDURE");
        const bool select = keywordIs(run, "SELECT");
        const std::string word(run.token);
        nextSignificant(run);
        const uint8_t k = run.token_kind;
        const bool opens = k == TK_SEMICOLON || (select && k == TK_LPAREN) ||
                           (!select && isIdent(k)) || (procedure && k == TK_LPAREN);
        if (opens) {
          openGroup(run, procedure ? 2 : 1);
        } else if (!isOperatorLike(k)) {
          run.return_code = issue(run, MSG_PLI_SYNTAX_ERROR, word);
          openGroup(run, procedure ? 2 : 1);
        }
      }
      if (run.return_code >= 12)
        break;
      skipToSemicolon(run);
    } while (!ended(run) && run.level != 0);
    while (!ended(run)) {
      if (run.token_kind != TK_SEMICOLON && !isBlankKind(run.token_kind) &&
          run.token_kind != TK_NONE)
        break;
      nextStatementToken(run);
    }
    if (!ended(run) && run.return_code < 12)
      run.return_code = issue(run, MSG_TOKENS_AFTER_LAST_END);
    else if (ended(run) && run.level > 0)
      run.return_code = issue(run, MSG_MULTIPLE_GROUPS_OPEN);
  }
  copyRecords(run, run.last_written, nullptr);
  run.mode = ReadMode::Input;
  return run.return_code;
}

} // namespace quil
