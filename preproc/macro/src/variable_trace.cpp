// ZAMKUDVT and ZAMKUDVP: the variable trace of an activation.
#include "macro_activation.h"
#include "macro_char_storage.h"
#include "macro_dictionary.h"
#include "macro_numbers.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include <algorithm>
#include <string>
#include <string_view>

using namespace pp::macro;

// Resolves where a macro variable's storage lies, then uses that to mark traced names and to print
// their values. ZAMKUDVT reads the name list from the activation record, looks the names up in the
// current procedure's dictionary and sets a trace bit in the first byte of their storage. ZAMKUDVP
// prints a variable's old or new value and leaves that bit untested. Both reach storage through
// the table and offset pair returned here. An external entry outside the global dictionary holds
// the offset of its global entry as its location, so one more load is needed before the static
// offset is known.
std::pair<int16_t, int32_t> pp::macro::variableStorage(int16_t dictionary, int32_t entry) {
  MACRO_RUN_STATE &r = *currentRun();
  const uint8_t *e = ZAMKUTR(dictionary, entry);
  const int32_t location = load<int32_t>(e + DE_LOCATION);
  if ((e[DE_ATTR1] & DA1_EXTERNAL) && dictionary != r.global_dictionary) {
    const int32_t global = load<int32_t>(ZAMKUTR(r.global_dictionary, location + DE_LOCATION));
    return {r.static_storage, global};
  }
  if (dictionary == r.global_dictionary)
    return {r.static_storage, location};
  return {r.activation_storage, location};
}

// Returns 0 when there is no pass table or no current pass, so a caller can ask before any
// procedure is active.
int16_t pp::macro::currentDictionary() {
  MACRO_RUN_STATE &r = *currentRun();
  if (r.pass_table == 0 || r.current_pass < 1)
    return 0;
  return load<int16_t>(ZAMKUTR(r.pass_table, (r.current_pass - 1) * PT_ENTRY_SIZE) + PT_DICTIONARY);
}

namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }

uint8_t *record(int32_t at) { return ZAMKUTR(run().activation, at); }

// Has no guard for a missing pass table, unlike currentDictionary: the trace routines must run
// with current_pass at 1 or more. Passes count from 1, hence the subtraction.
int16_t procedureDictionary() {
  return load<int16_t>(ZAMKUTR(run().pass_table, (run().current_pass - 1) * PT_ENTRY_SIZE) +
                       PT_DICTIONARY);
}

bool switchOn() { return *record(AR_FLAGS1) & AR_VARIABLE_TRACE; }
void switchOff() { *record(AR_FLAGS1) &= static_cast<uint8_t>(~AR_VARIABLE_TRACE); }

void printLine(std::string_view text) { printText(1, text); }

// ZAMKLTOA's result is used as the character count. Sixteen bytes suffice, as the longest value,
// -2147483648, takes 11 characters.
std::string number(int32_t value) {
  char digits[16];
  return std::string(digits, static_cast<size_t>(ZAMKLTOA(value, digits, 10)));
}

} // namespace

extern "C" {

void ZAMKUDVT() {
  const int32_t text_length = load<int32_t>(record(AR_TEXT_LENGTH));
  const int32_t index = AR_FIXED_SIZE + text_length;
  const int32_t position = load<int16_t>(record(AR_VBLTRC));
  // The count sits in the index's first word and the keyword offsets follow it, so positions run
  // from 1 to count. A position outside that range leaves keyword at -1 and ends in message 8333.
  const int32_t count = position > 0 ? load<int32_t>(record(index)) : 0;
  const int32_t keyword =
      position > 0 && position <= count ? load<int32_t>(record(index + 4 * position)) : -1;
  const int32_t names = keyword > 0 ? load<int32_t>(record(keyword + KW_COUNT)) : 0;
  if (names <= 0) {
    switchOff();
    report(8333);
    return;
  }
  const int16_t dictionary = procedureDictionary();
  // An error turns the trace switch off but the loop goes on, so later unknown names are still
  // reported. Names marked before the error keep their mark.
  for (int32_t i = 0; i < names; ++i) {
    const int32_t sub = load<int32_t>(record(keyword + KW_SUBS + 4 * i));
    const int32_t at = load<int32_t>(record(sub + SA_POSITION));
    const int32_t length = load<int32_t>(record(sub + SA_LENGTH));
    char name[100];
    // Text beyond the 100-byte buffer is cut off, and the lookup then uses the first 100
    // characters. Message 8614 appears just while the switch is still on, so at most once per
    // call.
    const int32_t used = std::clamp(length, 0, 100);
    if (used > 0)
      std::memcpy(name, record(AR_FIXED_SIZE + at - 1), static_cast<size_t>(used));
    if (length > 100 && switchOn()) {
      switchOff();
      report(8614, name, 100);
    }
    if (length <= 0)
      continue;
    DICT_REQUEST request{};
    request.table = dictionary;
    request.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES | DF_NO_XREF;
    request.name_length = used;
    ZAMKFOLD(request.name, name, used);
    ZAMKUDIC(&request);
    if (request.function & DF_NOT_FOUND) {
      switchOff();
      report(8674, request.name, used);
      continue;
    }
    if (!switchOn())
      continue;
    const auto [table, offset] = variableStorage(dictionary, request.entry);
    *ZAMKUTR(table, offset) |= 0x40;
  }
}

// Phase 0 prints the header and the old value, so it must run before the new value is stored;
// another phase prints the new one. SUBSCRIPTS is read for arrays alone and needs one value per
// dimension.
void ZAMKUDVP(int32_t entry, int32_t phase, const int32_t *subscripts) {
  const int16_t dictionary = procedureDictionary();
  const uint8_t *e = ZAMKUTR(dictionary, entry);
  const uint8_t kind = e[DE_KIND];
  std::string name(reinterpret_cast<const char *>(e + DE_NAME), e[DE_NAME_LENGTH]);
  int32_t element = 0;
  int32_t dimensions = 0;
  if (kind & DK_DIMENSION) {
    // The array description follows the name at the next even offset: a name ending at 33 puts it
    // at 34, one ending at 34 leaves it there.
    const uint8_t *d = ZAMKUTR(dictionary, (entry + DE_NAME + e[DE_NAME_LENGTH] + 1) / 2 * 2);
    dimensions = d[0];
    // Sums subscript times multiplier, less a stored constant. With constant 1 and multiplier 1,
    // subscript 3 gives element 2. The sum is kept in 64 bits so that the products can't overflow
    // on the way.
    int64_t at = -int64_t{load<int32_t>(d + 2)};
    for (int32_t i = 0; i < dimensions; ++i)
      at += int64_t{subscripts[i]} * load<int32_t>(d + 14 + 12 * i);
    element = static_cast<int32_t>(at);
  }
  if (phase == 0) {
    std::string header = "Variable trace for: " + name;
    if (dimensions > 0) {
      header += "(";
      for (int32_t i = 0; i < dimensions; ++i)
        header += (i ? "," : "") + number(subscripts[i]);
      header += ")";
    }
    printLine(header);
  }
  const auto [table, status] = variableStorage(dictionary, entry);
  // Two bytes precede the first element. Character elements take 8 bytes and the others 4, so
  // character element 2 starts at status + 18.
  const int32_t value_at = status + 2 + element * ((kind & DK_CHARACTER) ? 8 : 4);
  // Both labels are 19 characters long and end in the opening quote at column 18. The line code
  // below relies on this when it puts text at column 19.
  const std::string label = phase == 0 ? "   Old value was: '" : "   New value is:  '";
  if (!(kind & DK_CHARACTER)) {
    printLine(label + number(load<int32_t>(ZAMKUTR(table, value_at))));
    return;
  }
  const int32_t length = load<int32_t>(ZAMKUTR(table, value_at + CV_LENGTH));
  if (length <= 0) {
    printLine(phase == 0 ? "   Old string was a null string." : "   New string is a null string.");
    return;
  }
  printLine((phase == 0 ? "   Old string length was: " : "   New string length is:  ") +
            number(length));
  char line[209];
  int32_t filled = 0;
  bool first_line = true;
  auto flush = [&] {
    line[19 + filled] = '\'';
    printLine(std::string_view(line, static_cast<size_t>(20 + filled)));
    filled = 0;
    first_line = false;
  };
  auto start = [&] {
    std::memset(line, ' ', sizeof line);
    if (first_line)
      std::memcpy(line, label.data(), label.size());
    else
      line[18] = '\'';
  };
  start();
  int16_t t = load<int16_t>(ZAMKUTR(table, value_at + CV_TABLE));
  // Offsets are stored in 16 bits and widened as unsigned, since one above 32767 would otherwise
  // turn negative.
  int32_t b = static_cast<uint16_t>(load<int16_t>(ZAMKUTR(table, value_at + CV_OFFSET)));
  int32_t remaining = length;
  while (t != 0 && remaining > 0) {
    const uint8_t *head = ZAMKUTR(t, b);
    const int32_t n = std::min(
        static_cast<int32_t>(static_cast<uint16_t>(load<int16_t>(head + BK_SIZE))) - BK_HEAD,
        remaining);
    for (int32_t k = 0; k < n; ++k) {
      // A full line is printed when the next character arrives, not when the 80th is stored. A
      // value of exactly 80 characters thus gives one line, and one of 100 gives lines of 80 and
      // 20.
      if (filled == 80) {
        flush();
        start();
      }
      line[19 + filled++] = static_cast<char>(head[BK_HEAD + k]);
    }
    remaining -= n;
    if (head[BK_FLAGS] & BK_LAST)
      break;
    const int16_t lt = load<int16_t>(head + BK_LINK_TABLE);
    b = static_cast<uint16_t>(load<int16_t>(head + BK_LINK_OFFSET));
    // A zero link table means the next segment lies in the same table, so just the offset changes.
    if (lt != 0)
      t = lt;
  }
  if (filled > 0)
    flush();
}

} // extern "C"
