// ZAMKCSLB: a macro known only by name is looked for in the library. The member of its name is
// read through the procedure tokenizer; every procedure definition in it is compiled, all other
// text is skipped, and the caller's scanning context is put back afterwards.
#include "macro_driver.h"
#include "macro_procedure_parser.h"
#include "macro_procedures.h"
#include "macro_run.h"
#include "macro_statement.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pp::macro {
namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }

// What the caller's scanning needs back.
struct ScanContext {
  int32_t cursor, end, position, statement;
  char current[RECORD_WIDTH];
  int32_t pushback_count;
  char pushback[sizeof OPEN_CODE_SCANNER::pushback];
  PROCEDURE_TOKEN token;
  int32_t pass;
  uint8_t compiling;
  uint8_t xref;
  TABLE_ANCHOR cursor_anchor;
  uint8_t end_of_input;
  int32_t procedure_base;
  PROCEDURE_PARSER parser; // of a procedure being compiled meanwhile
};

void save(ScanContext &c) {
  MACRO_RUN_STATE &r = run();
  MACRO_DRIVER_STATE &d = r.driver;
  c.cursor = d.cursor;
  c.end = d.end;
  c.position = d.current_position;
  c.statement = r.statement_number;
  std::memcpy(c.current, d.current, RECORD_WIDTH);
  c.pushback_count = r.scanner.pushback_count;
  std::memcpy(c.pushback, r.scanner.pushback, sizeof c.pushback);
  r.scanner.pushback_count = 0;
  c.token = r.procedure_token;
  c.pass = r.current_pass;
  c.compiling = r.compiling_procedure;
  c.xref = r.xref_on;
  c.cursor_anchor = r.cursor;
  c.end_of_input = d.end_of_input;
  c.procedure_base = r.statement.procedure_base;
  c.parser = r.procedure_parser;
}

void restore(const ScanContext &c) {
  MACRO_RUN_STATE &r = run();
  MACRO_DRIVER_STATE &d = r.driver;
  d.cursor = c.cursor;
  d.end = c.end;
  d.current_position = c.position;
  r.statement_number = c.statement;
  std::memcpy(d.current, c.current, RECORD_WIDTH);
  r.scanner.pushback_count = c.pushback_count;
  std::memcpy(r.scanner.pushback, c.pushback, sizeof c.pushback);
  // The tokenizer's text table of the member goes; the caller's token comes back.
  if (r.procedure_token.string_table != 0 && r.procedure_token.string_table != c.token.string_table)
    ZAMKUFLB(r.procedure_token.string_table);
  r.procedure_token = c.token;
  r.current_pass = c.pass;
  r.compiling_procedure = c.compiling;
  r.xref_on = c.xref;
  // A procedure being compiled goes on where its code stood.
  r.cursor.table = c.cursor_anchor.table;
  r.cursor.offset = c.cursor_anchor.offset;
  r.cursor.address =
      c.cursor_anchor.table ? ZAMKUTR(c.cursor_anchor.table, 0) + c.cursor_anchor.offset : nullptr;
  d.end_of_input = c.end_of_input;
  r.statement.procedure_base = c.procedure_base;
  const PROCEDURE_SYMBOLS symbols = r.procedure_parser.symbols;
  const PARSE_TABLES *tables = r.procedure_parser.tables;
  r.procedure_parser = c.parser;
  r.procedure_parser.symbols = symbols;
  r.procedure_parser.tables = tables;
}

void fail(int32_t number, const std::string &name) {
  report(number, name.data(), static_cast<int32_t>(name.size()));
}

bool isProcedureWord(const PROCEDURE_TOKEN &t) {
  const std::string_view w(t.word, static_cast<size_t>(t.length));
  return t.code == PK_IDENTIFIER && (w == "PROC" || w == "MACRO" || w == "PROCEDURE");
}

// The member's text up to its end: "%" name ":" [name ":" ...] PROC starts a definition, which is
// compiled; everything else is passed over.
void scanMember() {
  MACRO_RUN_STATE &r = run();
  PROCEDURE_TOKEN &t = r.procedure_token;
  const PROCEDURE_SYMBOLS &symbols = r.procedure_parser.symbols;
  std::vector<std::string> labels;
  enum { OUTSIDE, NAME, COLON } state = OUTSIDE;
  for (;;) {
    t.keywords_off = 1;
    t.messages_off = 1;
    ZAMKDTOK();
    if (t.code == PK_END_OF_INPUT || r.driver.end_of_input)
      break;
    if (state == OUTSIDE) {
      labels.clear();
      if (t.code == symbols.percent)
        state = NAME;
      continue;
    }
    if (state == NAME) {
      if (isProcedureWord(t) && !labels.empty()) {
        // The pending char read after the keyword belongs to the definition.
        MACRO_DRIVER_STATE &d = r.driver;
        if (t.pending >= 0 && d.cursor > 0 &&
            static_cast<uint8_t>(d.current[d.cursor - 1]) == static_cast<uint8_t>(t.pending))
          --d.cursor;
        t.pending = -1;
        STMT_COMPILER_STATE &s = r.statement;
        const int32_t base = s.stack_top;
        for (const std::string &label : labels)
          pushNameEntry(SE_LABEL, label);
        t.keywords_off = 0;
        t.messages_off = 0;
        ZAMKDEF(341);
        while (s.stack_top > base && topEntry() >= 0)
          popEntry();
        state = OUTSIDE;
        continue;
      }
      if (t.code == PK_IDENTIFIER) {
        labels.emplace_back(t.word, static_cast<size_t>(t.length));
        state = COLON;
        continue;
      }
      state = t.code == symbols.percent ? NAME : OUTSIDE;
      labels.clear();
      continue;
    }
    // After a name.
    state = t.code == symbols.colon ? NAME : t.code == symbols.percent ? NAME : OUTSIDE;
    if (state == NAME && t.code == symbols.percent)
      labels.clear();
  }
}

} // namespace
} // namespace pp::macro

using namespace pp::macro;

extern "C" uint8_t ZAMKCSLB() {
  MACRO_RUN_STATE &r = run();
  MACRO_DRIVER_STATE &d = r.driver;
  const std::string name(r.current_name, static_cast<size_t>(r.current_name_length));
  // The library is searched only under DEFAULT(KTW) and DEFAULT(KTWREG).
  if (r.language_mode == 0) {
    fail(9036, name);
    return 0x80;
  }
  ScanContext context;
  save(context);
  PP_INPUT_REQUEST &in = *d.input;
  in.length = PP_LEN_INPUT;
  in.function = PP_INPUT_INCLUDE;
  in.member_name = name.data();
  in.significant_length = static_cast<int16_t>(std::min<size_t>(name.size(), 100));
  in.origin = PP_INCLUDE_ORIGIN{};
  in.origin.position = d.current_position;
  const int32_t rc = callService(r.control->svc_input, &in);
  if (rc == 12 || rc == 13 || rc == 16) {
    restore(context);
    fail(rc == 13 ? 9008 : 9035, name);
    return 0x80;
  }
  SOURCE_HEADER *including = nullptr;
  SOURCE_HEADER *member = openLibraryMember(including);
  const int32_t before = r.pass_count;
  r.xref_on = 0;
  if (r.procedure_parser.tables == nullptr)
    ZAMKDTAB();
  PROCEDURE_TOKEN &t = r.procedure_token;
  t = PROCEDURE_TOKEN{};
  t.pending = -1;
  ZAMKREAD();
  ZAMKRDPT();
  if (!d.end_of_input)
    scanMember();
  // The procedures the member defined came from the library.
  for (int32_t n = before + 1; n <= r.pass_count; ++n)
    procedureEntry(n)[PT_STATE1] |= PS1_LIBRARY;
  closeLibraryMember(member, including);
  restore(context);
  if (findProcedure(name.data(), static_cast<int32_t>(name.size())) == 0) {
    fail(9035, name);
    return 0x80;
  }
  return 0;
}
