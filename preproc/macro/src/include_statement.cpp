// ZAMKEINC: the open-code %INCLUDE statement. Its member names wait on a stack, one statement's
// names above a marker, and each is read when the one before it ends.
#include "macro_run.h"
#include "macro_scanner.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pp::macro {
namespace {

// Splits an open-code include statement into member names and feeds them one at a time to ZAMKINC.
// The names wait on a stack in a utility table, above a ";" entry that marks where their statement
// begins. endOfStatement pushes the marker and the names and opens the first member;
// includeNextMember opens the following ones until it meets the marker. A member that cannot be
// opened takes the remaining names of its statement with it.
constexpr int32_t NAME_WIDTH = 256;
constexpr int32_t ENTRY_SIZE = 8 + NAME_WIDTH;
constexpr int32_t STACK_ROOM = 511;
constexpr int32_t TEXT_LIMIT = 4096;

MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }
OPEN_CODE_SCANNER &scn() { return currentRun()->scanner; }

struct Name {
  int32_t origin;
  std::string text;
  bool marker() const { return text == ";"; }
};

// An entry holds the origin at byte 0, the name's length at 4 and the blank-padded name at 8. At
// 264 bytes each, entry 2 begins at byte 528.
uint8_t *entry(int32_t index) { return ZAMKUTR(drv().include_stack_table, index * ENTRY_SIZE); }

void push(const Name &n) {
  MACRO_DRIVER_STATE &d = drv();
  if (d.include_stack_table == 0) {
    int32_t size = 16 * ENTRY_SIZE;
    d.include_stack_table = ZAMKUALB(&size, 0, KIND_OTHER);
  }
  const int32_t needed = (d.include_stack_count + 1) * ENTRY_SIZE;
  // Room is added 16 entries at a time until the new one fits beside the table's header.
  while (tableEntry(d.include_stack_table).size - BLOCK_HEADER < needed) {
    int32_t more = 16 * ENTRY_SIZE;
    ZAMKUEXT(d.include_stack_table, &more);
  }
  uint8_t *e = entry(d.include_stack_count++);
  store<int32_t>(e, n.origin);
  const auto length = static_cast<int32_t>(std::min<size_t>(n.text.size(), NAME_WIDTH));
  store<int32_t>(e + 4, length);
  std::memset(e + 8, ' ', NAME_WIDTH);
  std::memcpy(e + 8, n.text.data(), static_cast<size_t>(length));
}

Name pop() {
  MACRO_DRIVER_STATE &d = drv();
  const uint8_t *e = entry(--d.include_stack_count);
  // The name is copied out before the table can be freed below.
  Name n{load<int32_t>(e), std::string(reinterpret_cast<const char *>(e + 8),
                                       static_cast<size_t>(load<int32_t>(e + 4)))};
  if (d.include_stack_count == 0) {
    ZAMKUFLB(d.include_stack_table);
    d.include_stack_table = 0;
  }
  return n;
}

// Needs at least one entry on the stack.
bool topIsMarker() {
  MACRO_DRIVER_STATE &d = drv();
  const uint8_t *e = entry(d.include_stack_count - 1);
  return load<int32_t>(e + 4) == 1 && e[8] == ';';
}

// Drops the names left of the current statement and its marker.
void dropStatement() {
  while (drv().include_stack_count > 0) {
    const bool marker = topIsMarker();
    pop();
    // Stopping after one marker leaves the names of an enclosing statement in place.
    if (marker)
      break;
  }
}

// Reads the top name's member; false when it could not be opened.
bool includeTop() {
  MACRO_DRIVER_STATE &d = drv();
  const Name n = pop();
  // The request borrows the local name's characters, so the pointer is cleared again once ZAMKINC
  // returns.
  d.include_name = n.text.data();
  d.include_length = static_cast<int32_t>(n.text.size());
  d.include_position = n.origin;
  d.include_statement = currentRun()->statement_number;
  d.include_failed = 0;
  ZAMKINC();
  d.include_name = nullptr;
  if (d.include_failed) {
    dropStatement();
    return false;
  }
  return true;
}

// The names of the statement text: parentheses tightened, split at commas and blanks.
std::vector<std::string> names(std::string text) {
  // As an example, "A ( B ) , C;" tightens to "A(B), C;" and gives the names A(B) and C.
  std::string tight;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') {
      size_t j = i;
      while (j < text.size() && text[j] == ' ')
        ++j;
      const bool before_paren = j < text.size() && (text[j] == '(' || text[j] == ')');
      const bool after_paren = !tight.empty() && (tight.back() == '(' || tight.back() == ')');
      if (!before_paren && !after_paren)
        tight.append(j - i, ' ');
      i = j - 1;
      continue;
    }
    tight += c;
  }
  std::vector<std::string> out;
  size_t i = 0;
  for (;;) {
    while (i < tight.size() && tight[i] == ' ')
      ++i;
    if (i >= tight.size() || tight[i] == ';')
      break;
    std::string name;
    while (i < tight.size() && tight[i] != ',' && tight[i] != ' ' && tight[i] != ';') {
      name += tight[i];
      // A closing parenthesis ends a name even when no separator follows it.
      if (tight[i++] == ')')
        break;
    }
    if (!name.empty())
      out.push_back(name.substr(0, NAME_WIDTH));
    while (i < tight.size() && tight[i] == ' ')
      ++i;
    if (i >= tight.size() || tight[i] == ';')
      break;
    // A comma is stepped over, so a doubled one gives no empty name. In "A B" the missing comma is
    // reported, and B is still taken as the next name.
    if (tight[i] == ',')
      ++i;
    else if (name.empty())
      ++i; // a character no name takes
    else
      report(8351, ",", 1);
  }
  return out;
}

void endOfStatement() {
  MACRO_DRIVER_STATE &d = drv();
  OPEN_CODE_SCANNER &s = scn();
  // Text after the statement on its record comes after the members.
  const bool rest = std::any_of(d.current + std::min(d.cursor, d.end), d.current + d.end,
                                [](char c) { return c != ' '; });
  d.include_mid_record = rest ? 1 : 0;
  finishStatementRecord();
  std::string text(s.token.raw_text ? s.token.raw_text : "",
                   static_cast<size_t>(std::max(s.token.raw_length, 0)));
  if (text.size() > static_cast<size_t>(TEXT_LIMIT)) {
    report(9043);
    text.resize(TEXT_LIMIT);
  }
  // The semicolon gives names() its end; a semicolon earlier in the text ends the list there.
  text += ';';
  const std::vector<std::string> list = names(text);
  // The extra one is the marker. With 500 entries waiting, a list of 10 names just fits and one of
  // 11 is refused before anything is pushed.
  if (d.include_stack_count + 1 + static_cast<int32_t>(list.size()) > STACK_ROOM) {
    report(9315);
    d.include_mid_record = 0;
    return;
  }
  // The marker goes in first and the names in reverse, so for A, B the stack from the top reads A,
  // B, marker.
  push({0, ";"});
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    push({d.current_position, *it});
  if (list.empty()) {
    pop();
    d.include_mid_record = 0;
    return;
  }
  // The including record's columns outside the margins stay with the output.
  char including[RECORD_WIDTH];
  // Copied before includeTop, which may read the member's first record.
  std::memcpy(including, d.current, RECORD_WIDTH);
  d.include_remainder_saved = 0;
  d.include_no_fetch = 0;
  if (!includeTop()) {
    d.include_mid_record = 0;
    return;
  }
  d.include_mid_record = 0;
  // ring_slot counts from one. With margins 2 and 72, byte 0 and the bytes from 72 on come from
  // the including record.
  char *slot = d.ring[d.ring_slot - 1];
  std::memcpy(slot, including, static_cast<size_t>(d.left_margin - 1));
  std::memcpy(slot + d.right_margin, including + d.right_margin,
              static_cast<size_t>(RECORD_WIDTH - d.right_margin));
  d.outer_kept = 1;
  // The member's first record is current: the scanner goes on there.
  d.pending_record = 0;
  s.in_statement = 0;
  s.statement_in_record = 0;
  ZAMKRDPT();
}

} // namespace

// False means that no member was opened: the stack was empty, the statement's marker was reached
// and removed, or the open failed.
bool includeNextMember(bool mid_record) {
  MACRO_DRIVER_STATE &d = drv();
  if (d.include_stack_count == 0)
    return false;
  if (topIsMarker()) {
    pop();
    return false;
  }
  d.include_mid_record = mid_record ? 1 : 0;
  // A mid-record caller has its tail saved already, so ZAMKINC must neither push it a second time
  // nor pop it on a refusal.
  d.include_remainder_saved = mid_record ? 1 : 0;
  d.include_no_fetch = 1;
  const bool opened = includeTop();
  d.include_mid_record = 0;
  d.include_remainder_saved = 0;
  d.include_no_fetch = 0;
  return opened;
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" void ZAMKEINC(int16_t action) {
  switch (action) {
  case 366:
    endOfStatement();
    break;
  case 39:
    scn().in_statement = 0;
    break;
  case 998:
    // A marker without names makes includeNextMember stop here instead of going on into the
    // entries below.
    push({0, ";"});
    break;
  default:
    break;
  }
}
