// The pre-scan pass (records read and stored, statements counted, declarations collected in
// two-pass mode) and the translation pass (records handed over, declarations inserted after
// procedure statements, each EXEC SQL statement commented out and replaced).
#include "sqlpp_state.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace sqlpp {

namespace {

bool word(const SQLPP_STATE &s, const char *w) {
  return s.token.identifier() && upperCase(s.token.view()) == w;
}

// Passes over the rest of a statement, strings and comments whole, up to its ";".
void skipStatement(SQLPP_STATE &s) {
  // A current token that is already a semicolon ends this at once, so a caller that read ahead to
  // it, as classify may on EXEC SQL BEGIN;, does not lose the next statement.
  while (!atEnd(s) && s.token.kind != TK_SEMICOLON) {
    nextSignificant(s);
  }
}

// Kinds: 0 none (end), 1 BEGIN DECLARE SECTION, 2 EXEC SQL, 3 EXEC SQL INCLUDE, 4 DECLARE.
int classify(SQLPP_STATE &s) {
  while (!atEnd(s)) {
    nextSignificant(s);
    if (word(s, "EXEC") || word(s, "EXECUTE")) {
      nextSignificant(s);
      if (!word(s, "SQL"))
        continue;
      nextSignificant(s);
      if (word(s, "INCLUDE"))
        return 3;
      if (word(s, "BEGIN")) {
        nextSignificant(s);
        if (word(s, "DECLARE")) {
          nextSignificant(s);
          if (word(s, "SECTION")) {
            nextSignificant(s);
            if (s.token.kind == TK_SEMICOLON)
              return 1;
          }
        }
      }
      return 2;
    }
    if ((word(s, "DECLARE") || word(s, "DCL")) && s.options.stdsql == 0)
      return 4;
  }
  return 0;
}

} // namespace

// Starts behind BEGIN DECLARE SECTION and returns behind the semicolon of EXEC SQL END. Other
// statements are passed over; running out of input first gives -317.
void scanSection(SQLPP_STATE &s) {
  while (!atEnd(s)) {
    nextSignificant(s);
    if (word(s, "DECLARE") || word(s, "DCL")) {
      scanDeclaration(s, true);
      continue;
    }
    if (word(s, "EXEC") || word(s, "EXECUTE")) {
      nextSignificant(s);
      if (word(s, "SQL")) {
        nextSignificant(s);
        if (word(s, "END")) {
          skipStatement(s);
          return;
        }
      }
    }
    skipStatement(s);
  }
  issueCode(s, -317);
}

namespace {

void procedureHook(SQLPP_STATE &s, const std::string &keyword) {
  // Without a colon before it the word does not open a labelled statement. Comments between the
  // two do not matter, as nextToken leaves previous alone for them.
  if (s.token.previous != TK_COLON)
    return;
  while (!atEnd(s) && s.token.kind != TK_SEMICOLON)
    nextSignificant(s);
  SourceRecord *current = s.reading;
  // From here pending is the record in which the scan stands. writeHead sends its part up to the
  // cursor and blanks it, so the declarations land between that part and the rest of the line.
  s.pending = passRecords(s, s.pending, current);
  if (!current)
    return;
  if (!atEnd(s))
    writeHead(s, current, s.cursor);
  if (atEnd(s))
    return;
  if (keyword == "PACKAGE") {
    writeGlobalPart(s);
    s.flags |= RUN_GLOBAL_PART_DONE;
  } else {
    if (!(s.flags & RUN_GLOBAL_PART_DONE)) {
      writeGlobalPart(s);
      s.flags |= RUN_GLOBAL_PART_DONE;
    }
    writeProcedurePart(s);
  }
  s.indentation = 0;
  s.at = 0;
}

// Turns one statement into a comment followed by its generated code. With EXEC at offset 7 in "
// X=1; EXEC SQL COMMIT; Y=2;" and the scan left behind COMMIT;, the output is the text before
// EXEC, the statement inside a comment, the generated lines if there are some, and later the same
// record with Y=2; alone in its old columns.
void replaceStatement(SQLPP_STATE &s) {
  SourceRecord *first = s.exec_record;
  const char *exec = s.exec_cursor;
  s.pending = passRecords(s, s.pending, first);
  // While this is set the scanner keeps the case of words, leaves exec_cursor alone and defuses
  // comment ends in strings and line comments, which must happen before the records are passed on
  // below.
  s.flags |= RUN_INSIDE_EXEC;
  compileStatement(s);
  ++s.statement_number;
  const int16_t indent = static_cast<int16_t>(exec - first->text);
  const std::string blanks(indent, ' ');
  s.replacing = true;
  s.replace_line = first->line;
  s.replace_file = first->file;
  writeHead(s, first, exec);
  writeText(s, blanks + "/*\r\n");
  SourceRecord *last = s.reading;
  // A statement on one record has first equal to last, so nothing is passed here and writeHead
  // below copies it. If the cursor is at the left margin of last, the statement ended on the
  // record before.
  s.pending = passRecords(s, first, last);
  if (last && s.cursor > last->text + s.left_less_one)
    writeHead(s, last, s.cursor);
  writeText(s, blanks + "*/\r\n");
  const SQL_STATEMENT_WORK &w = s.work;
  // In one pass, BEGIN DECLARE SECTION has its declarations read now, ahead of the scanner.
  if (s.options.onepass && w.tasks.used > 0 && w.tasks.tasks[0].code == 1 &&
      w.tasks.tasks[0].value == 0 && !s.declare_section) {
    // The section is read for its declarations alone; the main loop meets the same text again from
    // the restored position.
    const ScanPosition here = savePosition(s);
    s.flags &= ~RUN_INSIDE_EXEC;
    s.declaration_lookahead = true;
    scanSection(s);
    s.declaration_lookahead = false;
    restorePosition(s, here);
  }
  if (w.tasks.used > 0 && w.type != 115 && (w.flags & 0x10)) {
    s.indentation = indent;
    generateStatement(s);
    s.indentation = 0;
    // Drops a record begun but not ended; without the blanks its text would show through the next
    // one.
    std::memset(s.buffer, ' ', sizeof s.buffer);
    s.at = 0;
  }
  if ((w.flags & 0x80) && w.type != 30 && w.type != 120)
    resetSectionUses(s);
  s.replacing = false;
  s.flags &= ~RUN_INSIDE_EXEC;
}

// Where the pre-scan stood in the including source.
struct IncludeLevel {
  const char *record_start, *cursor;
  int16_t record_length;
  SourceRecord *reading;
};

// Opens a member; its records follow at the next read.
bool openMember(SQLPP_STATE &s, const std::string &name) {
  s.input.function = PP_INPUT_INCLUDE;
  s.input.member_name = name.data();
  s.input.significant_length = static_cast<int16_t>(name.size());
  s.input.file = s.file;
  s.input.line = s.line;
  int32_t rc = 0, reason = 0;
  pp::callService(s.control, s.control->svc_input, &s.input, rc, reason);
  // Later reads must ask for the next record, and name belongs to the caller and may be gone by
  // then.
  s.input.function = PP_INPUT_NEXT;
  s.input.member_name = nullptr;
  if (rc != 0) {
    issueCode(s, -31, name);
    return false;
  }
  // The rest of the INCLUDE record waits: the member's first record is read now.
  s.cursor = s.record_start + s.record_length - 1;
  // The cursor is on the last column, so this step passes the record's end and makes advance read
  // a new record.
  advance(s);
  return true;
}

// After the member: the rest of the INCLUDE record becomes a record of its own behind the
// member's records, and the scan goes on there.
void popInclude(SQLPP_STATE &s, const IncludeLevel &level) {
  s.flags &= ~RUN_END_OF_MEMBER;
  SourceRecord *r = level.reading;
  const int16_t width = r->length;
  const auto offset = static_cast<int16_t>(level.cursor - r->text);
  auto *copy = static_cast<char *>(getStorage(s, width));
  void *block = copy ? getStorage(s, sizeof(SourceRecord)) : nullptr;
  if (!block) {
    freeStorage(s, copy, width);
    s.flags |= RUN_END_OF_INPUT;
    issueCode(s, -83);
    return;
  }
  std::memcpy(copy, r->text, width);
  // The two records share out one line: with offset 30 the old one keeps columns 0 to 29 and the
  // copy, apart from the left margin, those from 30 on. Both parts stay in their columns with the
  // member between them.
  std::memset(copy + s.left_less_one, ' ', std::max(0, offset - s.left_less_one));
  std::memset(r->text + offset, ' ', width - offset);
  auto *rest = new (block) SourceRecord(*r);
  // The copied link could point at the member's records and close the list into a ring.
  rest->next = nullptr;
  rest->text = copy;
  s.last->next = rest;
  s.last = rest;
  s.reading = rest;
  s.record_start = copy + (level.record_start - r->text);
  s.cursor = copy + offset;
  s.record_length = level.record_length;
  s.line = r->line;
  s.file = r->file;
}

} // namespace

void resetSectionUses(SQLPP_STATE &s) {
  // Older references of a reused section are no longer found; a cursor's stay.
  for (SectionEntry &e : s.work.sections)
    if (e.section >= 0 && e.section == s.work.section && e.statement_type != 120 &&
        e.statement_type != 30)
      e.section = -1;
}

uint16_t prescanPass(SQLPP_STATE &s) {
  s.flags &= ~(RUN_END_OF_INPUT | RUN_END_OF_MEMBER);
  s.flags |= RUN_PRESCAN_READING;
  s.statements = 0;
  s.cursor = s.record_start = nullptr;
  s.record_length = 0;
  advance(s);
  bool procedure = false;
  while (!atEnd(s)) {
    nextSignificant(s);
    if (word(s, "PROC") || word(s, "PROCEDURE") || word(s, "PACKAGE")) {
      procedure = true;
      break;
    }
  }
  if (!procedure)
    issueNumber(s, 7021, {}, -82);
  int16_t counted = 0;
  std::vector<IncludeLevel> levels;
  for (;;) {
    // Tested before atEnd, which is also true at the end of a member, so that the including source
    // is resumed and not given up.
    if ((s.flags & RUN_END_OF_MEMBER) && !levels.empty()) {
      popInclude(s, levels.back());
      levels.pop_back();
      continue;
    }
    if (atEnd(s) || s.highest >= 16)
      break;
    switch (classify(s)) {
    case 3: {
      nextSignificant(s);
      const std::string name(s.token.view());
      if (word(s, "SQLCA") || word(s, "SQLDA")) {
        if (word(s, "SQLCA") && s.options.stdsql == 1)
          issueNumber(s, 7033);
        skipStatement(s);
        break;
      }
      skipStatement(s);
      if (atEnd(s))
        break;
      IncludeLevel level{s.record_start, s.cursor, s.record_length, s.reading};
      if (openMember(s, name))
        levels.push_back(level);
      break;
    }
    case 4:
      if (s.options.twopass)
        scanDeclaration(s, false);
      else
        skipStatement(s);
      break;
    case 2:
      // 1536 statements pass; the 1537th and those after it give -51. INCLUDE and BEGIN DECLARE
      // SECTION are not counted.
      if (++counted > 1536)
        issueCode(s, -51);
      skipStatement(s);
      break;
    case 1:
      if (s.options.twopass)
        scanSection(s);
      break;
    default:
      break;
    }
  }
  // Reading on to the end stores every record.
  while (!(s.flags & RUN_END_OF_INPUT) && s.highest < 16) {
    s.flags &= ~RUN_END_OF_MEMBER;
    advance(s);
  }
  s.statements = counted;
  if (counted == 0)
    issueCode(s, 53);
  s.flags &= ~RUN_PRESCAN_READING;
  return s.highest;
}

uint16_t translatePass(SQLPP_STATE &s) {
  const SQLPP_OPTIONS &o = s.options;
  s.emulation = (o.ebcdic || o.nonnative) && o.stdsql == 0;
  s.sqlca_name = s.emulation ? "orxsqlca" : "sqlca";
  s.sqlcode_name = o.stdsql == 1 ? "sqlcade " : s.emulation ? "sqlcodey" : "sqlcode ";
  s.input_id = s.output_id = s.last_id = '0';
  s.declare_section = false;
  s.sqlda_counter = 0;
  s.last_line = s.last_file = 1;
  s.at = 0;
  s.indentation = 0;
  std::memset(s.buffer, ' ', sizeof s.buffer);
  s.statement_number = 0;
  s.flags &= ~(RUN_END_OF_INPUT | RUN_END_OF_MEMBER);
  s.flags |= RUN_STORED_READING;
  s.stored_started = false;
  s.in_comment = s.in_squote = s.in_dquote = false;
  s.cursor = s.record_start = nullptr;
  s.record_length = 0;
  // Records from pending on have not been handed over yet; procedureHook and replaceStatement move
  // it forward.
  s.pending = s.head;
  advance(s);
  while (!atEnd(s) && s.highest < 16) {
    nextSignificant(s);
    if (word(s, "PROC") || word(s, "PROCEDURE") || word(s, "PACKAGE")) {
      procedureHook(s, upperCase(s.token.view()));
      break;
    }
  }
  while (!atEnd(s) && s.highest < 16) {
    nextSignificant(s);
    if (word(s, "EXEC") || word(s, "EXECUTE")) {
      // Kept across the next read because another word starting with E would move these fields.
      SourceRecord *record = s.exec_record;
      const char *exec = s.exec_cursor;
      nextSignificant(s);
      if (!word(s, "SQL") || !record)
        continue;
      s.exec_record = record;
      s.exec_cursor = exec;
      replaceStatement(s);
      continue;
    }
    if (word(s, "PROC") || word(s, "PROCEDURE")) {
      procedureHook(s, upperCase(s.token.view()));
      continue;
    }
    // Inside a section the declarations were already read ahead by replaceStatement.
    if ((word(s, "DECLARE") || word(s, "DCL")) && o.onepass && o.stdsql == 0 && !s.declare_section)
      scanDeclaration(s, false);
  }
  // Whatever follows the last change goes out as stored, also after a severity of 16 unless the
  // run was terminated.
  if (s.highest < 16 || !(s.flags & RUN_TERMINATED))
    passRecords(s, s.pending, nullptr);
  s.pending = nullptr;
  s.flags &= ~RUN_STORED_READING;
  return s.highest;
}

} // namespace sqlpp
