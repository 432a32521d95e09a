// ZAMKDSCN: SCAN, RESCAN, NOSCAN, DEACTIVATE and ACTIVATE in a macro procedure become scan-mode
// items naming the dictionary entries whose marks change when the procedure runs.
#include "macro_code.h"
#include "macro_dictionary.h"
#include "macro_procedure_parser.h"
#include "macro_procedure_values.h"
#include "macro_run.h"
#include "macro_statement.h"
#include "macro_storage.h"
#include "macro_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pp::macro {
namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }

// Searches without adding: a missing name comes back with DF_NOT_FOUND set in the returned
// function field, so callers test that before they use the entry or attributes.
DICT_REQUEST lookUp(int16_t dictionary, const std::string &name) {
  DICT_REQUEST request{};
  request.table = dictionary;
  request.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES;
  request.name_length = static_cast<int32_t>(name.size());
  std::memcpy(request.name, name.data(), name.size());
  ZAMKUDIC(&request);
  return request;
}

// Without DF_LOOKUP_ONLY the same service adds the name, here always to the current dictionary and
// with the first two attribute bytes given.
DICT_REQUEST enter(const std::string &name, uint8_t kind, uint8_t attribute1) {
  DICT_REQUEST add{};
  add.table = currentDictionary();
  add.function = DF_ATTRIBUTES;
  add.attributes[0] = kind;
  add.attributes[1] = attribute1;
  add.name_length = static_cast<int32_t>(name.size());
  std::memcpy(add.name, name.data(), name.size());
  ZAMKUDIC(&add);
  return add;
}

// The entry a name's marks go to, -1 when it cannot take them (8706).
int32_t scanEntry(const std::string &name) {
  MACRO_RUN_STATE &r = run();
  const auto length = static_cast<int32_t>(name.size());
  const int16_t own = currentDictionary();
  DICT_REQUEST found = lookUp(own, name);
  if (found.function & DF_NOT_FOUND) {
    // A macro procedure is known to the procedure by its name, an EXTERNAL variable as the
    // global one, whose marks the items then set.
    if (r.language_mode == 0 && r.global_dictionary != 0) {
      const DICT_REQUEST global = lookUp(r.global_dictionary, name);
      if (!(global.function & DF_NOT_FOUND) && (global.attributes[0] & DK_PROCEDURE))
        return enter(name, DK_PROCEDURE, 0).entry;
      const uint8_t kind = global.attributes[0];
      // A global variable that is not EXTERNAL fails this test and is treated below like an
      // unknown name.
      if (!(global.function & DF_NOT_FOUND) && (kind & (DK_FIXED | DK_CHARACTER)) &&
          (global.attributes[1] & DA1_EXTERNAL)) {
        if (kind & DK_DIMENSION) {
          report(8706, name.data(), length);
          return -1;
        }
        enter(name, kind, global.attributes[1]);
        return lookUp(own, name).entry;
      }
    }
    // An unknown name is reported, then entered as CHARACTER with bit 0x40. A later mention finds
    // that entry, counts as declared and is not reported again.
    report(8317, name.data(), length);
    return enter(name, DK_CHARACTER, 0x40).entry;
  }
  uint8_t *e = ZAMKUTR(own, found.entry);
  const uint8_t kind = found.attributes[0];
  const bool parameter = (kind & DK_PARAMETER) || (found.attributes[2] & DA2_STMT_PARAMETER);
  const bool declared = (found.attributes[1] & 0x40) || (found.attributes[2] & 0x01);
  if (r.language_mode == 0 && parameter && !declared) {
    // Marking the entry itself keeps an undeclared parameter from being reported at each further
    // mention.
    e[DE_ATTR1] |= 0x40;
    report(8317, name.data(), length);
  }
  // Arrays and labels are refused even when they carry a FIXED or CHARACTER bit; a procedure
  // passes whatever its other bits.
  const bool variable =
      (kind & (DK_FIXED | DK_CHARACTER)) && !(kind & DK_DIMENSION) && !(kind & DK_LABEL);
  if (!(kind & DK_PROCEDURE) && !variable) {
    report(8706, name.data(), length);
    return -1;
  }
  return found.entry;
}

// Collects entry offsets for one item. Committing empties the list but keeps the opcode, so one
// object serves for several items in a row.
struct ScanItem {
  uint8_t opcode = 0;
  std::vector<int32_t> entries;
  void commit() {
    // Lets the caller commit unconditionally at the end, even when all names were refused or
    // already written.
    if (entries.empty())
      return;
    const auto n = static_cast<int32_t>(entries.size());
    // The length grows by four bytes a name, so three names need SC_ENTRIES + 12; ZAMKUTXT must
    // get the same length.
    uint8_t *item = beginItem(opcode, SC_ENTRIES + 4 * n);
    item[SC_COUNT] = static_cast<uint8_t>(n);
    for (int32_t i = 0; i < n; ++i)
      store<int32_t>(item + SC_ENTRIES + 4 * i, entries[static_cast<size_t>(i)]);
    ZAMKUTXT(SC_ENTRIES + 4 * n);
    entries.clear();
  }
};

} // namespace
} // namespace pp::macro

using namespace pp::macro;

extern "C" void ZAMKDSCN(int16_t action) {
  const int16_t statement = action == 50   ? 463
                            : action == 22 ? 306
                            : action == 26 ? 316
                            : action == 68 ? 502
                                           : action;
  struct Name {
    std::string text;
    int16_t kind;
  };
  std::vector<Name> names;
  const int32_t base = currentRun()->procedure_parser.statement_base;
  // The walk goes from the top of the stack down to the statement's base, so inserting at the
  // front restores the order in which the names were pushed. A back link of zero or less ends it,
  // as it could not lead further down.
  for (int32_t at = topEntry(); at >= 0 && at >= base;) {
    const int16_t kind = entryKind(at);
    if (kind == SE_NAME || kind == SE_ACTIVATE_RESCAN || kind == SE_ACTIVATE_NO_RESCAN)
      names.insert(names.begin(), {entryName(at), kind});
    const int16_t down = load<int16_t>(entryAt(at) + SE_BELOW);
    if (down <= 0)
      break;
    at -= down;
  }
  ScanItem item;
  // For statement 502 this choice is provisional, since the loop sets the opcode anew for each
  // name.
  item.opcode = statement == 463 ? OP_SCAN : statement == 306 ? OP_RESCAN : OP_NOSCAN;
  for (const Name &name : names) {
    const int32_t entry = scanEntry(name.text);
    if (statement == 502)
      item.opcode = name.kind == SE_ACTIVATE_NO_RESCAN ? OP_SCAN : OP_RESCAN;
    // A refused name is left out while the others still take effect.
    if (entry >= 0)
      item.entries.push_back(entry);
    // Names of statement 502 may need different opcodes, so each gets its own item; the other
    // statements share one until it holds SC_MAX entries.
    if (statement == 502 || item.entries.size() == SC_MAX)
      item.commit();
  }
  item.commit();
}
