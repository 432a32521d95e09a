#include "macro_run_fixture.hpp"

#include "macro_activation.h"
#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_values.h"

#include <algorithm>
#include <cstring>

namespace pp::macro::test {

void MacroRunFixture::startRun() {
  // The fake is shared between tests, so messages and overrides of an earlier one are cleared
  // here.
  statementCompilerFake() = StatementCompilerFake{};
  compiler_ = std::make_unique<pp::test::PpTestCompiler>();
  state_ = MACRO_RUN_STATE{};
  state_.control = compiler_->control();
  state_.pli = &pli_;
  state_.get_request = &get_request_;
  state_.free_request = &free_request_;
  std::memcpy(state_.fold_table, compiler_->options().fold_table, 256);
  state_.fixed_decimal = 1;
  state_.fixed_limit = 99999;
  binding_ = std::make_unique<RunBinding>(state_);
  // The listing as the driver leaves it once the first page has started.
  MACRO_DRIVER_STATE &d = state_.driver;
  d.print.length = PP_LEN_PRINT;
  d.print.heading = &d.heading;
  d.heading.length = 140;
  d.listing_on = 1;
  d.print_state = 1;
  d.source = 1;
  d.left_margin = 2;
  d.right_margin = 72;
  listing_seen_ = 0;
  // Takes no arguments and so works on the bound run: the state has to be filled in and bound
  // before this call.
  ZAMKUSTI();
}

void MacroRunFixture::endRun() {
  for (TABLE_ANCHOR *anchor : {&global_anchor_, &pass_anchor_, &invocation_anchor_})
    if (anchor->table != 0) {
      // Done while the run is still bound. An anchor whose table is 0 was never registered, as
      // when a test did not call driverSetUp, and is passed over.
      ZAMKUUNR(anchor);
      *anchor = TABLE_ANCHOR{};
    }
  binding_.reset();
}

namespace {
// Registers the anchor by its address, so it must stay in place until endRun unregisters it; the
// fixture keeps its anchors as members for that.
void anchorOn(TABLE_ANCHOR &anchor, int16_t table) {
  anchor.table = table;
  anchor.offset = 0;
  anchor.address = ZAMKUTR(table, 0);
  ZAMKUREG(&anchor);
}
} // namespace

void MacroRunFixture::driverSetUp(bool xref) {
  // The flags come to 0x0A, or 0x0E with XREF.
  DICT_CONTROL global{static_cast<uint8_t>(0x08 | 0x02 | (xref ? 0x04 : 0)), 0, 0, 0};
  ZAMKUDAL(&global);
  state_.global_dictionary = global.dictionary;
  state_.static_storage = global.storage;
  state_.xref_on = xref;
  anchorOn(global_anchor_, global.dictionary);

  makePassTable(100);
  uint8_t *open_code = ZAMKUTR(state_.pass_table, 0);
  // The entry's name is a single "%" padded with blanks to 100 bytes.
  std::memset(open_code + PT_NAME, ' ', 100);
  open_code[PT_NAME] = '%';
  DICT_CONTROL local{0x08 | 0x02, 0, 0, 0};
  ZAMKUDAL(&local);
  pp::macro::store<int16_t>(ZAMKUTR(state_.pass_table, PT_DICTIONARY), local.dictionary);
  state_.pass_count = 1;
  state_.current_pass = 1;
  anchorOn(pass_anchor_, state_.pass_table);

  int32_t size = 4084;
  invocation_table_ = ZAMKUALB(&size, 0, KIND_INVT);
  std::memset(ZAMKUTR(invocation_table_, 0), 0, static_cast<size_t>(size));
  anchorOn(invocation_anchor_, invocation_table_);

  // Leaves 256 bytes behind the fixed part; AR_TEXT_OFFSET is set below to where they begin.
  size = AR_FIXED_SIZE + 256;
  state_.activation = ZAMKUALB(&size, 0, KIND_STR);
  uint8_t *record = ZAMKUTR(state_.activation, 0);
  std::memset(record, 0, static_cast<size_t>(size));
  pp::macro::store<int16_t>(record + AR_PROCEDURE, 1);
  pp::macro::store<int16_t>(record + AR_AUTOMATIC, local.storage);
  pp::macro::store<int32_t>(record + AR_TEXT_OFFSET, AR_FIXED_SIZE);
  pp::macro::store<int16_t>(record + AR_LAST_RETURN_CODE, -1);
  state_.activation_storage = local.storage;

  state_.language_mode = 0;
  state_.fixed_decimal = 1;
  state_.fixed_limit = 99999;
}

} // namespace pp::macro::test

using pp::macro::test::statementCompilerFake;

extern "C" {

void ZAMKERRS(ZAMK_ERROR_REQUEST *request) {
  auto &fake = statementCompilerFake();
  const int32_t n = request->number;
  // The number's range gives the severity, which is then multiplied by 4: 8450 gives 4, 9100 gives
  // 12, and 9300 or above gives 16.
  int16_t severity = n < 8300 ? 0 : n < 8600 ? 1 : n < 9000 ? 2 : n < 9300 ? 3 : 4;
  severity = static_cast<int16_t>(severity * 4);
  // An override replaces the value after the multiplication, so tests state it as 0, 4, 8 and so
  // on.
  if (const auto it = fake.severity_override.find(n); it != fake.severity_override.end())
    severity = it->second;
  request->severity4 = severity;
  std::vector<std::string> inserts;
  // Null slots are skipped, so the recorded inserts close up and their positions may differ from
  // the request's.
  for (int i = 0; i < 3; ++i)
    if (request->inserts[i])
      inserts.emplace_back(request->inserts[i], request->lengths[i]);
  fake.messages.push_back({n, severity, std::move(inserts)});
  MACRO_RUN_STATE *run = pp::macro::currentRun();
  run->highest_return_code = std::max<int32_t>(run->highest_return_code, severity);
  // The message is recorded and the return code raised before the run is ended, so tests can still
  // see both.
  if (severity >= 16)
    pp::macro::terminate(9401);
}

void ZAMKDERR() {
  auto &fake = statementCompilerFake();
  MACRO_RUN_STATE *run = pp::macro::currentRun();
  fake.ended_with = run->error_number;
  fake.ended_insert = run->error_insert ? std::string(run->error_insert,
                                                      static_cast<size_t>(run->error_insert_length))
                                        : std::string();
  // Always records one insert, an empty string when the run state has none.
  fake.messages.push_back({run->error_number, 16, {fake.ended_insert}});
  run->control->return_code = 16;
  throw pp::macro::RunEnded(run->error_number);
}

// The library has no members for these tests: the real search reads members through the
// statement compiler's tokenizer and parser.
uint8_t ZAMKCSLB() { return 0x80; }

} // extern "C"
