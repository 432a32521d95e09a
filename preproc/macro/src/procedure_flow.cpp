// The flow of control in a macro procedure: labels (ZAMKDLBL), GO TO and its forward references
// (ZAMKDGO), IF (ZAMKDIF), END (ZAMKDEND) and RETURN (ZAMKDRET).
#include "macro_dictionary.h"
#include "macro_procedure_parser.h"
#include "macro_procedure_values.h"
#include "macro_procedures.h"
#include "macro_run.h"
#include "macro_statement.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pp::macro {

namespace {

// Compiles the flow of control in a macro procedure into jump items whose targets are often
// unknown when they are written. Two mechanisms fill the gap. A GO TO to a label not yet defined
// names the label's dictionary entry and is listed in the procedure's forward table until
// defineLabels or undefinedTargets settles it. An IF keeps the position of its jump item on the
// parser stack until patch can store the target. END and RETURN use the same stack, along with the
// depth counters and flags in the parser state and the procedure's entry.
MACRO_RUN_STATE &run() { return *currentRun(); }
PROCEDURE_PARSER &prs() { return currentRun()->procedure_parser; }
STMT_COMPILER_STATE &stm() { return currentRun()->statement; }
uint8_t *procedure() { return procedureEntry(run().current_pass); }

// Forward GO TO table: 0, free bytes, end offset, count (16-bit each), then 103-byte entries of a
// 16-bit name length and the name blank padded to 101.
enum : int32_t { FG_FREE = 2, FG_END = 4, FG_COUNT = 6, FG_ENTRIES = 8, FG_ENTRY = 103 };

// Zero means that no forward GO TO is outstanding: the table is created by the first one and freed
// with the last.
int16_t forwardTable() { return load<int16_t>(procedure() + PT_GOTO_TABLE); }

// The offset of NAME's entry in the forward table, -1 when it is not there.
int32_t findForward(const std::string &name) {
  const int16_t table = forwardTable();
  if (table == 0)
    return -1;
  const int16_t end = load<int16_t>(ZAMKUTR(table, FG_END));
  for (int32_t at = FG_ENTRIES; at + FG_ENTRY <= end; at += FG_ENTRY) {
    const uint8_t *e = ZAMKUTR(table, at);
    if (load<int16_t>(e) == static_cast<int16_t>(name.size()) &&
        std::memcmp(e + 2, name.data(), name.size()) == 0)
      return at;
  }
  return -1;
}

void addForward(const std::string &name) {
  uint8_t entry[FG_ENTRY];
  store<int16_t>(entry, static_cast<int16_t>(name.size()));
  // The entry is filled with blanks to its full 101 bytes before the name goes in, so no stray
  // bytes enter the table.
  std::memset(entry + 2, ' ', 101);
  std::memcpy(entry + 2, name.data(), std::min<size_t>(name.size(), 101));
  appendListEntry(PT_GOTO_TABLE, entry, FG_ENTRY);
}

void removeForward(int32_t at) { removeListEntry(PT_GOTO_TABLE, at, FG_ENTRY); }

DICT_REQUEST labelRequest(const std::string &name, uint8_t function) {
  DICT_REQUEST request{};
  request.table = currentDictionary();
  request.function = function;
  request.name_length = static_cast<int32_t>(name.size());
  std::memcpy(request.name, name.data(), name.size());
  return request;
}

// Where the next item goes.
void codePosition(int16_t &table, int16_t &offset) {
  const MACRO_RUN_STATE &r = run();
  table = r.cursor.table;
  offset = static_cast<int16_t>(r.cursor.offset);
}

// The position of the item just committed, LENGTH bytes long.
void lastItem(int32_t length, int16_t &table, int16_t &offset) {
  codePosition(table, offset);
  offset = static_cast<int16_t>(offset - length);
}

// Aims an earlier jump at the next item to be written, so it must be called before that item is
// committed. Table 0 stands for an IF that produced no item, and there is nothing to patch.
void patch(int16_t table, int16_t offset) {
  if (table == 0)
    return;
  uint8_t *item = ZAMKUTR(table, offset);
  // Item 248 keeps its target at 8. In item 252 the condition operand fills bytes 7 to 11, so the
  // target follows at 12.
  const int32_t at = item[0] == 248 ? 8 : 12;
  int16_t here_table = 0, here_offset = 0;
  codePosition(here_table, here_offset);
  store<int16_t>(item + at, here_table);
  store<int16_t>(item + at + 2, here_offset);
}

void pushIfEntry(int16_t kind, int16_t table, int16_t offset) {
  uint8_t *e = entryAt(pushEntry(kind, 12));
  store<int16_t>(e + 6, table);
  store<int16_t>(e + 8, offset);
}

// Leaves the stack and both arguments unchanged when the top entry is not of kind 433 or 434.
bool popIfEntry(int16_t &table, int16_t &offset) {
  const int32_t top = topEntry();
  const int16_t kind = entryKind(top);
  if (kind != 433 && kind != 434)
    return false;
  table = load<int16_t>(entryAt(top) + 6);
  offset = load<int16_t>(entryAt(top) + 8);
  popEntry();
  return true;
}

// Walks the stack upwards from the first label, using each entry's length to reach the next, and
// enters every label found into the dictionary. A length of zero or less stops the walk, which
// could not advance otherwise.
void defineLabels(int16_t action) {
  MACRO_RUN_STATE &r = run();
  PROCEDURE_PARSER &p = prs();
  for (int32_t at = p.label_start; at >= 0 && at < stm().stack_top;) {
    uint8_t *e = entryAt(at);
    const int16_t length = load<int16_t>(e + SE_LENGTH);
    if (length <= 0)
      break;
    if (load<int16_t>(e + SE_KIND) == SE_LABEL) {
      if (action == 374 || action == 424) {
        const bool is_do = action == 374;
        // The label records how deep the groups were nested, its own kind first and the other
        // second. closeNamedGroups needs both to work out how many groups lie inside the labelled
        // one.
        store<int32_t>(e + SL_DEPTH, is_do ? p.do_depth : p.select_depth);
        store<int32_t>(e + SL_OTHER_DEPTH, is_do ? p.select_depth : p.do_depth);
        e[SL_FLAGS] |= is_do ? SL_DO : SL_SELECT;
      }
      const std::string name(
          reinterpret_cast<const char *>(e + SL_NAME),
          static_cast<size_t>(std::clamp<int16_t>(load<int16_t>(e + SL_NAME_LENGTH), 0, 100)));
      const int32_t statement = r.statement_number;
      // The label's own statement number is in force while it is being defined, and the current
      // one is put back at the end of the pass.
      r.statement_number = load<int32_t>(e + SL_STATEMENT);
      DICT_REQUEST found = labelRequest(name, DF_LOOKUP_ONLY | DF_ATTRIBUTES);
      ZAMKUDIC(&found);
      DICT_REQUEST define = labelRequest(name, DF_ATTRIBUTES);
      define.attributes[0] = DK_LABEL;
      define.label_location[0] = load<int16_t>(e + SL_TABLE);
      define.label_location[1] = load<int16_t>(e + SL_OFFSET);
      if (found.function & DF_NOT_FOUND) {
        ZAMKUDIC(&define);
      } else if (found.attributes[0] & DK_LABEL) {
        // A label known from a GO TO but still in the forward table has no location yet, so this
        // definition supplies it by an update. If it is no longer listed, it was defined before,
        // and 8623 reports the duplicate.
        if (const int32_t forward = findForward(name); forward >= 0) {
          removeForward(forward);
          define.function = DF_UPDATE;
          define.selector = 0x40;
          define.entry = found.entry;
          ZAMKUDIC(&define);
        } else {
          report(8623, name.data(), static_cast<int32_t>(name.size()));
          entryAt(at)[SL_FLAGS] |= SL_ERROR;
        }
      } else {
        report(8622, name.data(), static_cast<int32_t>(name.size()));
        entryAt(at)[SL_FLAGS] |= SL_ERROR;
      }
      r.statement_number = statement;
    }
    at += length;
  }
}

// Turns the name on top into a label entry that remembers the present code position and statement
// number. The dictionary is not touched until defineLabels runs.
void pushLabel() {
  const int32_t top = topEntry();
  if (entryKind(top) != SE_NAME)
    return;
  const std::string name = entryName(top);
  popEntry();
  const int32_t at = pushEntry(SE_LABEL, SL_SIZE);
  uint8_t *e = entryAt(at);
  store<int16_t>(e + SL_NAME_LENGTH, static_cast<int16_t>(name.size()));
  int16_t table = 0, offset = 0;
  codePosition(table, offset);
  store<int16_t>(e + SL_TABLE, table);
  store<int16_t>(e + SL_OFFSET, offset);
  store<int32_t>(e + SL_STATEMENT, run().statement_number);
  std::memset(e + SL_NAME, ' ', 100);
  std::memcpy(e + SL_NAME, name.data(), name.size());
  // The labels wait for the next item's location.
  STMT_COMPILER_STATE &s = stm();
  s.label_table = s.stack_table;
  s.labels_first = prs().label_start;
  s.labels_end = s.stack_top;
  // The statement now begins above its labels, so ZAMKDRET does not look below this point when it
  // counts operands.
  prs().statement_base = s.stack_top;
}

// Byte 7 of the item tells the two forms of target apart: 0x80 means a table and offset at 8 and
// 10, zero means the label's dictionary entry at 8. A name that is not a label is reported, and no
// item is committed.
void jumpTo(const std::string &name) {
  DICT_REQUEST found = labelRequest(name, DF_LOOKUP_ONLY | DF_ATTRIBUTES);
  ZAMKUDIC(&found);
  uint8_t *item = beginItem(248, 12);
  if (found.function & DF_NOT_FOUND) {
    DICT_REQUEST add = labelRequest(name, DF_ATTRIBUTES);
    add.attributes[0] = DK_LABEL;
    ZAMKUDIC(&add);
    // The label now exists in the dictionary without a location. The forward entry is what marks
    // it as undefined, for later jumps as well as for defineLabels.
    addForward(name);
    item = beginItem(248, 12);
    store<int32_t>(item + 8, add.entry);
  } else if (!(found.attributes[0] & DK_LABEL)) {
    report(8677, name.data(), static_cast<int32_t>(name.size()));
    return;
  } else if (findForward(name) >= 0) {
    store<int32_t>(item + 8, found.entry);
  } else {
    item[7] = 0x80;
    store<int16_t>(item + 8, found.label_location[0]);
    store<int16_t>(item + 10, found.label_location[1]);
  }
  ZAMKUTXT(12);
}

// Whatever is still listed at this point never received a definition, so each name is reported
// once, however many jumps go to it. The table is then freed and its field cleared, so that
// forwardTable gives 0 again.
void undefinedTargets() {
  const int16_t table = forwardTable();
  if (table == 0)
    return;
  const int16_t end = load<int16_t>(ZAMKUTR(table, FG_END));
  for (int32_t at = FG_ENTRIES; at + FG_ENTRY <= end; at += FG_ENTRY) {
    const uint8_t *e = ZAMKUTR(table, at);
    const int16_t length = std::clamp<int16_t>(load<int16_t>(e), 0, 100);
    report(8677, reinterpret_cast<const char *>(e + 2), length);
  }
  ZAMKUFLB(table);
  store<int16_t>(procedure() + PT_GOTO_TABLE, 0);
}

void closeProcedure() {
  MACRO_RUN_STATE &r = run();
  PROCEDURE_PARSER &p = prs();
  if (entryKind(topEntry()) == SE_NAME) {
    const std::string label = entryName(topEntry());
    // A name on top is the label written on END; it must lead back to the procedure being
    // compiled.
    if (findProcedure(label.data(), static_cast<int32_t>(label.size())) != r.current_pass)
      report(8688, label.data(), static_cast<int32_t>(label.size()));
  }
  // With a group still open no closing item is written.
  if (p.do_depth != 0 || p.select_depth != 0)
    return;
  store<int16_t>(beginItem(255, 12) + 1, 12);
  ZAMKTXTI(12, 0x80);
  stm().traced_items = 0;
}

// END LABEL: the label must be that of an enclosing DO or SELECT group (8682); the groups open
// inside it, beyond the innermost that this END closes, get an END each (8316).
void closeNamedGroups(const std::string &label) {
  PROCEDURE_PARSER &p = prs();
  for (int32_t at = topEntry(); at >= 0;) {
    const uint8_t *e = entryAt(at);
    if (entryKind(at) == SE_LABEL && (e[SL_FLAGS] & (SL_DO | SL_SELECT))) {
      const std::string name(
          reinterpret_cast<const char *>(e + SL_NAME),
          static_cast<size_t>(std::clamp<int16_t>(load<int16_t>(e + SL_NAME_LENGTH), 0, 100)));
      const bool do_label = e[SL_FLAGS] & SL_DO;
      const int32_t own = load<int32_t>(e + SL_DEPTH), other = load<int32_t>(e + SL_OTHER_DEPTH);
      // The two depths were stored relative to the label's own kind, so they are swapped back into
      // DO and SELECT here.
      const int32_t do_at = do_label ? own : other, select_at = do_label ? other : own;
      if (name == label && do_at <= p.do_depth && select_at <= p.select_depth) {
        // With the label at DO depth 1 and SELECT depth 0, and depths of 2 and 1 now, beyond is 3
        // - 1 = 2. The END being compiled closes one group and two more are supplied, which closes
        // all three.
        const int beyond = (p.do_depth + p.select_depth) - (do_at + select_at);
        for (int k = 0; k < beyond; ++k) {
          report(8316);
          // Pushed in reverse: the semicolon goes first and END on top of it, so that END is read
          // before its semicolon.
          pushProcedureToken(p.symbols.semicolon, p.symbols.semicolon_subcode);
          pushProcedureToken(p.symbols.end, p.symbols.end_subcode);
        }
        return;
      }
    }
    const int16_t down = load<int16_t>(e + SE_BELOW);
    if (down <= 0)
      break;
    at -= down;
  }
  report(8682, label.data(), static_cast<int32_t>(label.size()));
}

} // namespace

// Adds an entry to one of the lists hung on the procedure's entry; FIELD says which. All share the
// eight-byte header of the forward table. With 256 bytes granted, 248 are free: two 103-byte
// entries fit, leaving 42, and the third makes the block grow.
void appendListEntry(int32_t field, const uint8_t *entry, int32_t size) {
  uint8_t *owner = procedureEntry(run().current_pass);
  int16_t table = load<int16_t>(owner + field);
  if (table == 0) {
    int32_t room = 256;
    table = ZAMKUALB(&room, 0, KIND_OTHER);
    uint8_t *h = ZAMKUTR(table, 0);
    store<int16_t>(h, 0);
    store<int16_t>(h + FG_FREE, static_cast<int16_t>(room - FG_ENTRIES));
    store<int16_t>(h + FG_END, FG_ENTRIES);
    store<int16_t>(h + FG_COUNT, 0);
    // The procedure's entry is located again instead of going through owner, so the store does not
    // depend on the allocation having left the entry in place.
    store<int16_t>(procedureEntry(run().current_pass) + field, table);
  }
  // The list's offsets are 16-bit: an entry past 32767 bytes cannot be held.
  if (int32_t{load<int16_t>(ZAMKUTR(table, FG_END))} + size > INT16_MAX)
    terminate(9400);
  if (load<int16_t>(ZAMKUTR(table, FG_FREE)) < size) {
    // The block is extended once, not in a loop, so SIZE must fit into the free bytes after a
    // single extension. The header is then addressed anew.
    int32_t more = 256;
    ZAMKUEXT(table, &more);
    uint8_t *h = ZAMKUTR(table, 0);
    store<int16_t>(h + FG_FREE, static_cast<int16_t>(load<int16_t>(h + FG_FREE) + more));
  }
  uint8_t *h = ZAMKUTR(table, 0);
  const int16_t end = load<int16_t>(h + FG_END);
  std::memcpy(ZAMKUTR(table, end), entry, static_cast<size_t>(size));
  h = ZAMKUTR(table, 0);
  store<int16_t>(h + FG_END, static_cast<int16_t>(end + size));
  store<int16_t>(h + FG_FREE, static_cast<int16_t>(load<int16_t>(h + FG_FREE) - size));
  store<int16_t>(h + FG_COUNT, static_cast<int16_t>(load<int16_t>(h + FG_COUNT) + 1));
}

// The field must hold a table, and AT must be the start of an entry in it. Removing the last entry
// frees the block and clears the field; appendListEntry will then start a new one.
void removeListEntry(int32_t field, int32_t at, int32_t size) {
  const int16_t table = load<int16_t>(procedureEntry(run().current_pass) + field);
  uint8_t *h = ZAMKUTR(table, 0);
  const int16_t end = load<int16_t>(h + FG_END);
  const int16_t count = static_cast<int16_t>(load<int16_t>(h + FG_COUNT) - 1);
  if (count == 0) {
    ZAMKUFLB(table);
    store<int16_t>(procedureEntry(run().current_pass) + field, 0);
    return;
  }
  // The later entries close the gap and keep their order. With three 103-byte entries at 8, 111
  // and 214 and the end at 317, removing the one at 111 moves 103 bytes down and leaves the end at
  // 214.
  std::memmove(ZAMKUTR(table, at), ZAMKUTR(table, at + size), static_cast<size_t>(end - at - size));
  store<int16_t>(h + FG_END, static_cast<int16_t>(end - size));
  store<int16_t>(h + FG_FREE, static_cast<int16_t>(load<int16_t>(h + FG_FREE) + size));
  store<int16_t>(h + FG_COUNT, count);
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" {

// Action 290 stacks a label and 291 does nothing; any other action defines the labels stacked so
// far.
void ZAMKDLBL(int16_t action) {
  if (action == 290 || action == 291) {
    if (action == 290)
      pushLabel();
    return;
  }
  defineLabels(action);
}

// Actions 318, 319 and 33 compile one jump to the name on top. Any other action closes the forward
// table.
void ZAMKDGO(int16_t action) {
  if (action != 318 && action != 319 && action != 33) {
    undefinedTargets();
    return;
  }
  const int32_t top = topEntry();
  if (entryKind(top) != SE_NAME)
    return;
  const std::string name = entryName(top);
  popEntry();
  jumpTo(name);
}

void ZAMKDIF(int16_t action) {
  PROCEDURE_PARSER &p = prs();
  switch (action) {
  case 433: {
    p.if_seen = 0;
    p.if_statement = run().statement_number;
    if (p.statement_in_error) {
      // An entry is stacked even without an item, so the later actions of this IF find something
      // to pop. Its table of 0 makes them write and patch nothing.
      pushIfEntry(433, 0, 0);
      break;
    }
    CompiledValue condition = popCompiledValue();
    // Only a CHARACTER condition is converted. If that fails, compiledFixed has left the constant
    // 1 in its place, and the item is still written with it.
    if ((condition.kind & VD_CHARACTER) && !compiledFixed(condition))
      report(8726);
    releaseOperand(condition);
    uint8_t *item = beginItem(252, 16);
    putOperand(item, 7, condition);
    ZAMKUTXT(16);
    int16_t table = 0, offset = 0;
    lastItem(16, table, offset);
    pushIfEntry(433, table, offset);
    break;
  }
  case 434: {
    int16_t table = 0, offset = 0;
    if (popIfEntry(table, offset) && table != 0) {
      uint8_t *item = beginItem(248, 12);
      // The jump carries 0x80 because patch will give it a table and offset, not a dictionary
      // entry.
      item[7] = 0x80;
      ZAMKUTXT(12);
      int16_t jump_table = 0, jump_offset = 0;
      lastItem(12, jump_table, jump_offset);
      // The jump is committed first, so that the condition's target falls behind it. With the jump
      // at 200 to 211, item 252 is aimed at 212, while the jump itself waits in a new 434 entry
      // for action 320 or 432.
      patch(table, offset);
      pushIfEntry(434, jump_table, jump_offset);
    } else {
      pushIfEntry(433, 0, 0);
    }
    break;
  }
  case 320:
  case 432: {
    int16_t table = 0, offset = 0;
    if (popIfEntry(table, offset))
      patch(table, offset);
    break;
  }
  default:
    break;
  }
}

void ZAMKDEND(int16_t action) {
  PROCEDURE_PARSER &p = prs();
  // The name on top counts as END's label only after action 391 or 392. Action 480 is left out of
  // the group search below because closeProcedure checks the name against the procedure.
  const bool named =
      (p.last_action == 391 || p.last_action == 392) && entryKind(topEntry()) == SE_NAME;
  if (action != 480 && named)
    closeNamedGroups(entryName(topEntry()));
  switch (action) {
  case 480:
    closeProcedure();
    break;
  case 481:
    if (p.select_depth > 0)
      --p.select_depth;
    break;
  case 482:
    if (p.do_depth > 0)
      --p.do_depth;
    break;
  default:
    break;
  }
}

void ZAMKDRET(int16_t action) {
  MACRO_RUN_STATE &r = run();
  PROCEDURE_PARSER &p = prs();
  uint8_t *entry = procedure();
  entry[PT_STATE2] |= PS2_RETURN;
  const bool fixed = entry[PT_STATE1] & PS1_FIXED;
  const CompiledValue value_default{static_cast<uint8_t>(fixed ? 0x82 : 0x42), 0};
  const CompiledValue code_default{0x82, 0};
  int values = 0;
  // Counts the operands of this RETURN, stopping at the first entry that is not a value or lies
  // below the statement's start. The count decides whether one operand or two are popped.
  for (int32_t at = topEntry(); at >= 0 && at >= p.statement_base && entryKind(at) == SE_VALUE;) {
    ++values;
    const int16_t down = load<int16_t>(entryAt(at) + SE_BELOW);
    if (down <= 0)
      break;
    at -= down;
  }
  CompiledValue value = value_default, code = code_default;
  bool has_value = false;
  // The two actions differ in which operand was written last. For 401 a value, if there is one,
  // lies above the code; for 402 a code, if there is one, lies above the value. A single operand
  // is the code for 401 and the value for 402.
  if (action == 401) {
    if (values >= 2) {
      value = popCompiledValue();
      has_value = true;
    }
    code = popCompiledValue();
  } else if (action == 402) {
    if (values >= 2)
      code = popCompiledValue();
    value = popCompiledValue();
    has_value = true;
  }
  if (has_value)
    entry[PT_STATE2] |= PS2_RETURN_VALUE;
  if (!has_value && (entry[PT_STATE2] & PS2_RETURNS) && r.language_mode == 0)
    report(8651);
  // Both operands may fail to convert, but 8625 is given once. Each failed operand is replaced by
  // its own default.
  bool reported = false;
  auto failed = [&reported](CompiledValue &v, const CompiledValue &fallback) {
    if (!reported)
      report(8625);
    reported = true;
    v = fallback;
  };
  // The value takes the type of the procedure, FIXED or CHARACTER, while the code is always made
  // FIXED.
  if (fixed ? !compiledFixed(value) : !compiledCharacter(value))
    failed(value, value_default);
  if (!compiledFixed(code))
    failed(code, code_default);
  // In a procedure already marked in error the operands are still checked above, but no item is
  // written.
  if (procedure()[PT_STATE1] & PS1_ERROR)
    return;
  releaseOperand(value);
  releaseOperand(code);
  uint8_t *item = beginItem(249, 17);
  putOperand(item, 7, value);
  putOperand(item, 12, code);
  ZAMKUTXT(17);
}

} // extern "C"
