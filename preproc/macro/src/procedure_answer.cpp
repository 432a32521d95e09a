// ZAMKDANS: the ANSWER statement and the BLOCKANSWER group of a macro procedure: a start item, the
// text and option items, an options item and an end item, with the options checked.
#include "macro_code.h"
#include "macro_procedure_parser.h"
#include "macro_procedure_values.h"
#include "macro_procedures.h"
#include "macro_run.h"
#include "macro_statement.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"

#include <cstring>
#include <string>
#include <string_view>

namespace pp::macro {
namespace {

// Compiles the options and texts of an answer into items, one parser action at a time. A start
// action resets the shared PROCEDURE_ANSWER; an option word that can take an argument is left
// pending, and the value or pair of values that follows decides which item is written. The end of
// the options settles what is still pending, writes the collected flags and either ends the answer
// or opens a group of lines. Once in_error is set, the checks and their messages go on, but no
// more items are written until the next start.
MACRO_RUN_STATE &run() { return *currentRun(); }

// The codes are also bit numbers in the answer's GIVEN mask, COLUMN being 0x20, so a new code must
// stay below 16.
enum Option : int16_t {
  NONE = 0,
  PAGE = 1,
  SKIP = 2,
  RESCAN = 3,
  NOSCAN = 4,
  COLUMN = 5,
  MARGINS = 6,
  MESSAGE = 7,
  MSGLEVEL = 8,
  SCAN = 9,
};

PROCEDURE_ANSWER &ans() { return currentRun()->procedure_parser.answer; }

Option optionNamed(std::string_view w) {
  // Long and short spellings share a code, so MAR followed by MARGINS counts as a repeated option.
  static constexpr struct {
    std::string_view name;
    Option code;
  } names[] = {{"PAGE", PAGE},       {"SKIP", SKIP},         {"RESCAN", RESCAN},
               {"NOSCAN", NOSCAN},   {"COL", COLUMN},        {"COLUMN", COLUMN},
               {"MAR", MARGINS},     {"MARGINS", MARGINS},   {"MSG", MESSAGE},
               {"MESSAGE", MESSAGE}, {"MSGLEVEL", MSGLEVEL}, {"MESSAGELEVEL", MSGLEVEL},
               {"SCAN", SCAN}};
  for (const auto &n : names)
    if (n.name == w)
      return n.code;
  return NONE;
}

// Messages show the full name even where the source had a short form, so MSG is reported as
// MESSAGE.
const char *optionName(int16_t code) {
  switch (code) {
  case COLUMN:
    return "COLUMN";
  case SKIP:
    return "SKIP";
  case MARGINS:
    return "MARGINS";
  case MESSAGE:
    return "MESSAGE";
  case MSGLEVEL:
    return "MSGLEVEL";
  case PAGE:
    return "PAGE";
  default:
    return "";
  }
}

void sayOption(int32_t number, int16_t code) {
  const char *name = optionName(code);
  report(number, name, static_cast<int32_t>(std::strlen(name)));
}

void bare(uint8_t opcode) {
  if (!ans().in_error) {
    beginItem(opcode, BARE_SIZE);
    ZAMKUTXT(BARE_SIZE);
  }
}

void valueItem(uint8_t opcode, const CompiledValue &v) {
  // The operand is given back before the error test so that it is released on both paths; V still
  // holds the kind and word for the item.
  releaseOperand(v);
  if (ans().in_error)
    return;
  uint8_t *item = beginItem(opcode, AN_VALUE_SIZE);
  putOperand(item, AN_VALUE, v);
  ZAMKUTXT(AN_VALUE_SIZE);
}

// An option given no argument.
void noArgument(int16_t code) {
  switch (code) {
  case COLUMN:
  case MESSAGE:
    sayOption(8717, code);
    ans().in_error = 1;
    break;
  // SKIP and MARGINS without an argument are legal and become flags of the options item instead of
  // items of their own.
  case SKIP:
    ans().flags |= AF_SKIP;
    break;
  case MARGINS:
    ans().flags |= AF_MARGINS;
    break;
  // A missing level is reported with 8345 but does not stop the answer.
  case MSGLEVEL:
    ans().flags |= AF_MSGLEVEL;
    report(8345);
    break;
  default:
    break;
  }
}

// Called when the next option word or the end of the options shows that no argument will follow
// the pending option. A refused option has had its message already and is only dropped.
void settlePending() {
  if (ans().pending != NONE && !ans().refused)
    noArgument(ans().pending);
  ans().pending = NONE;
  ans().refused = 0;
}

// A value that must be FIXED for the option CODE; false (8717, 8647 for a constant) when it
// cannot be.
bool fixedArgument(CompiledValue &v, int16_t code) {
  // Read before the conversion, which takes V by reference and may change its kind.
  const bool constant = v.kind & VD_IMMEDIATE;
  if (compiledFixed(v))
    return true;
  sayOption(8717, code);
  if (constant)
    report(8647);
  ans().in_error = 1;
  return false;
}

void optionWord() {
  const int32_t top = topEntry();
  if (entryKind(top) != SE_NAME)
    return;
  // The name is copied because the entry that holds it is popped next.
  const std::string word = entryName(top);
  popEntry();
  settlePending();
  const Option code = optionNamed(word);
  if (code == NONE) {
    report(8713, word.data(), static_cast<int32_t>(word.size()));
    ans().in_error = 1;
    // An unknown word is left pending as refused, so a value written after it is dropped by
    // oneValue or twoValues without a second message.
    ans().pending = -1;
    ans().refused = 1;
    return;
  }
  const auto bit = static_cast<uint16_t>(1u << code);
  const bool repeated = ans().given & bit;
  if (repeated)
    report(8356, word.data(), static_cast<int32_t>(word.size()));
  ans().given |= bit;
  // RESCAN, NOSCAN and SCAN exclude one another. NOSCAN followed by SCAN finds bit 0x10 still set
  // beside its own 0x200 and gives 8350; a plain repeat gets only the 8356 above.
  const uint16_t scans = (1u << RESCAN) | (1u << NOSCAN) | (1u << SCAN);
  if ((code == RESCAN || code == NOSCAN || code == SCAN) && !repeated &&
      (ans().given & scans & ~bit))
    report(8350);
  switch (code) {
  case PAGE:
    ans().flags |= AF_PAGE;
    break;
  case NOSCAN:
    ans().flags |= AF_NOSCAN;
    break;
  case SCAN:
    ans().flags |= AF_SCAN;
    break;
  case RESCAN:
    break;
  default:
    ans().pending = code;
    // A repeated option stays pending as refused, so that its argument is taken from the stack but
    // the first one counts.
    ans().refused = repeated;
    if (code == MESSAGE)
      ans().message_given = 1;
    if (code == MSGLEVEL)
      ans().msglevel_given = 1;
    break;
  }
}

void oneValue() {
  CompiledValue v = popCompiledValue();
  if (ans().refused) {
    releaseOperand(v);
    ans().pending = NONE;
    ans().refused = 0;
    return;
  }
  // A value with no option waiting is the answer's text. ANSWER takes one and reports a second
  // with 8356; in a group text_given is not set here, so each line may bring its own.
  if (ans().pending == NONE) {
    if (ans().text_given) {
      report(8356, "ANS_EXPRESSION", 14);
      releaseOperand(v);
      return;
    }
    if (!compiledCharacter(v)) {
      report(8648);
      ans().in_error = 1;
      return;
    }
    if (!ans().block) {
      ans().text_given = 1;
      valueItem(OP_ANSWER_TEXT, v);
      return;
    }
    // A group line's text is read with the record end that follows it: the item takes the line
    // before, so that its statement-number item names the line of the expression.
    MACRO_RUN_STATE &r = run();
    const int32_t source = r.source_reference, line = r.source_line_reference;
    r.source_reference = source - 1;
    r.source_line_reference = line - 1;
    valueItem(OP_ANSWER_TEXT, v);
    r.source_reference = source;
    r.source_line_reference = line;
    return;
  }
  const int16_t code = ans().pending;
  ans().pending = NONE;
  if (code == MESSAGE) {
    if (!compiledCharacter(v)) {
      sayOption(8717, code);
      ans().in_error = 1;
      return;
    }
    valueItem(OP_ANSWER_MESSAGE, v);
    return;
  }
  if (!fixedArgument(v, code))
    return;
  // A SKIP with an argument sets no flag, so this is what lets endOfOptions see the clash with
  // PAGE.
  if (code == SKIP)
    ans().skip_with_argument = 1;
  if (code == MARGINS) {
    releaseOperand(v);
    if (ans().in_error)
      return;
    // With a single value only the left operand is filled in; the right one stays as beginItem
    // left it.
    uint8_t *item = beginItem(OP_ANSWER_MARGINS, AN_MARGINS_SIZE);
    putOperand(item, AN_LEFT, v);
    ZAMKUTXT(AN_MARGINS_SIZE);
    return;
  }
  valueItem(code == COLUMN ? OP_ANSWER_COLUMN
            : code == SKIP ? OP_ANSWER_SKIP
                           : OP_ANSWER_MSGLEVEL,
            v);
}

void twoValues() {
  // The last value written lies on top of the stack, so the right margin comes off first.
  CompiledValue second = popCompiledValue();
  CompiledValue first = popCompiledValue();
  const int16_t code = ans().pending;
  const bool refused = ans().refused;
  ans().pending = NONE;
  ans().refused = 0;
  if (refused) {
    releaseOperand(first);
    releaseOperand(second);
    return;
  }
  // Only MARGINS takes two values. With no option pending, a PAGE already given is taken as the
  // one they were meant for and named in 8717; without PAGE the message is 8705.
  if (code != MARGINS) {
    releaseOperand(first);
    releaseOperand(second);
    if (code == NONE && (ans().flags & AF_PAGE))
      sayOption(8717, PAGE);
    else if (code == NONE)
      report(8705);
    else
      sayOption(8717, code);
    ans().in_error = 1;
    return;
  }
  if (!fixedArgument(first, MARGINS) || !fixedArgument(second, MARGINS))
    return;
  releaseOperand(first);
  releaseOperand(second);
  if (ans().in_error)
    return;
  uint8_t *item = beginItem(OP_ANSWER_MARGINS, AN_MARGINS_SIZE);
  putOperand(item, AN_LEFT, first);
  putOperand(item, AN_RIGHT, second);
  ZAMKUTXT(AN_MARGINS_SIZE);
}

void endOfOptions(int16_t action) {
  // A level needs a message to apply to: after 8314 a message item with the operand {0x42, 0} is
  // written in its place.
  if (ans().msglevel_given && !ans().message_given) {
    report(8314);
    valueItem(OP_ANSWER_MESSAGE, {0x42, 0});
  }
  ans().message_given = ans().msglevel_given = 0;
  // Must come before the PAGE test, since a SKIP still waiting for its argument sets AF_SKIP only
  // here.
  settlePending();
  if ((ans().flags & AF_PAGE) && ((ans().flags & AF_SKIP) || ans().skip_with_argument)) {
    report(8320);
    ans().flags &= static_cast<uint8_t>(~AF_SKIP);
  }
  // Action 338 ends the answer without an options item; the other actions that lead here write one
  // unless an error was found.
  if (action != 338 && !ans().in_error) {
    uint8_t *item = beginItem(OP_ANSWER_OPTIONS, AN_FLAGS_SIZE);
    item[AN_FLAGS] = ans().flags;
    ZAMKUTXT(AN_FLAGS_SIZE);
  }
  if (action == 337 || action == 338) {
    bare(OP_ANSWER_END);
    return;
  }
  // The group's lines follow: each record end is a token of its own, the header's own excepted.
  PROCEDURE_TOKEN &t = run().procedure_token;
  const MACRO_DRIVER_STATE &d = run().driver;
  t.line_mode = 1;
  // When only a blank is pending and the cursor stands at the left margin, the header's record end
  // has already been read, which the tokens of the group must know.
  t.header_passed = t.pending == ' ' && d.cursor == d.left_margin - 1 ? 1 : 0;
  ans().block = 1;
}

} // namespace
} // namespace pp::macro

using namespace pp::macro;

extern "C" void ZAMKDANS(int16_t action) {
  switch (action) {
  case 500:
  case 471:
    // Options, flags and errors of the previous answer must be gone before the first option word
    // of this one arrives.
    ans() = PROCEDURE_ANSWER{};
    procedureEntry(run().current_pass)[PT_STATE2] |= PS2_ANSWER;
    beginItem(action == 500 ? OP_ANSWER : OP_BLOCKANSWER, BARE_SIZE);
    ZAMKUTXT(BARE_SIZE);
    break;
  case 344:
    optionWord();
    break;
  case 339:
  case 475:
  case 476:
    oneValue();
    break;
  case 346:
    twoValues();
    break;
  case 337:
  case 338:
  case 473:
  case 474:
    endOfOptions(action);
    break;
  case 477:
    bare(OP_ANSWER_LINE);
    break;
  case 472: {
    PROCEDURE_TOKEN &t = run().procedure_token;
    // Line mode ends with the group even after an error, when the end item itself is left out;
    // otherwise later statements would still get record ends as tokens.
    t.line_mode = 0;
    t.header_passed = 0;
    bare(OP_ANSWER_END);
    ans().block = 0;
    break;
  }
  default:
    break;
  }
}
