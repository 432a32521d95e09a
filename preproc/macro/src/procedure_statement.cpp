// ZAMKDEF: a macro procedure's definition and the actions of its %PROCEDURE statement.
#include "macro_code.h"
#include "macro_dictionary.h"
#include "macro_driver.h"
#include "macro_procedure_parser.h"
#include "macro_procedures.h"
#include "macro_run.h"
#include "macro_statement.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pp::macro {
namespace {

// Header entries of the statement's parameter and key lists.
enum : int16_t {
  PE_NAME = 251,
  PE_POSITIONAL = 486,
  PE_DEFAULT_STRING = 280,
  PE_DEFAULT_STAR = 281,
  PE_DEFAULT_NAME = 279,
  PE_POSITION = 437,
  PE_KEY_END = 438,
  PE_GROUP_END = 443,
};

MACRO_RUN_STATE &run() { return *currentRun(); }
STMT_COMPILER_STATE &stm() { return currentRun()->statement; }
uint8_t *current() { return procedureEntry(run().current_pass); }

void beginParameterList() {
  uint8_t *item = run().item_buffer;
  std::memset(item, 0, PL_OFFSETS);
  item[0] = OP_PROCEDURE;
}
int16_t listCount() { return load<int16_t>(run().item_buffer + PL_COUNT); }
void storeParameterList(uint8_t flags) {
  uint8_t *item = run().item_buffer;
  item[PL_FLAGS] = flags;
  ZAMKUTXT(PL_OFFSETS + 4 * listCount());
}

// The entry below the one at AT, -1 for the bottom one.
int32_t entryBelow(int32_t at) {
  const int16_t down = load<int16_t>(entryAt(at) + SE_BELOW);
  return down > 0 ? at - down : -1;
}

// The statement's entries from its base to the top, in order.
std::vector<int32_t> statementEntries() {
  std::vector<int32_t> out;
  for (int32_t at = topEntry(); at >= 0 && at >= stm().procedure_base; at = entryBelow(at))
    out.insert(out.begin(), at);
  return out;
}

// The label entries directly below the statement's base, first to last; FIRST becomes the
// offset of the first one (the base when there are none).
std::vector<std::string> statementLabels(int32_t &first) {
  const STMT_COMPILER_STATE &s = stm();
  std::vector<std::string> labels;
  first = s.procedure_base;
  int32_t at = s.procedure_base < s.stack_top ? entryBelow(s.procedure_base) : topEntry();
  for (; at >= 0 && entryKind(at) == SE_LABEL; at = entryBelow(at)) {
    labels.insert(labels.begin(), entryName(at));
    first = at;
  }
  return labels;
}

struct Parameter {
  std::string name;
  bool keyword;
  int16_t default_kind; // 0 none, or the default entry's kind
  int32_t default_at;
  int32_t group_size;                   // the first name of an accepted position group: its names
  int16_t group_min = 0, group_max = 0; // how many of them an invocation may give
};

// 8736 for a bound of a position group that does not fit its names.
void badBound(int32_t bound, const std::vector<std::string> &names) {
  const std::string text = std::to_string(bound);
  std::string which = names.empty() ? std::string() : names[0];
  if (names.size() >= 2)
    which += "," + names[1];
  if (names.size() > 2)
    which += ",..";
  ZAMK_ERROR_REQUEST request{};
  request.number = 8736;
  request.inserts[0] = text.data();
  request.lengths[0] = static_cast<uint8_t>(text.size());
  request.inserts[1] = which.data();
  request.lengths[1] = static_cast<uint8_t>(std::min<size_t>(which.size(), 255));
  ZAMKERRS(&request);
}

// Enters one parameter; false when it is not a new parameter.
bool enterParameter(const Parameter &p, int16_t number, int32_t previous, int32_t &entry) {
  const int16_t dictionary = load<int16_t>(current() + PT_DICTIONARY);
  const bool statement = stm().option_statement;
  DICT_REQUEST found{};
  found.table = dictionary;
  found.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES | DF_NO_XREF;
  found.name_length = static_cast<int32_t>(p.name.size());
  std::memcpy(found.name, p.name.data(), p.name.size());
  ZAMKUDIC(&found);
  if (!(found.function & DF_NOT_FOUND)) {
    const bool was_keyword = found.attributes[0] & DK_PARAMETER;
    const bool was_positional = found.attributes[2] & DA2_STMT_PARAMETER;
    if ((was_keyword && p.keyword) || (was_positional && !p.keyword) ||
        (!was_keyword && !was_positional)) {
      report(8347, p.name.data(), static_cast<int32_t>(p.name.size()));
      return false;
    }
    // A key and a positional parameter of one name: one entry in both roles.
    uint8_t *e = ZAMKUTR(dictionary, found.entry);
    if (p.keyword)
      e[DE_KIND] |= DK_PARAMETER;
    else
      e[DE_ATTR2] |= DA2_STMT_PARAMETER;
    return false;
  }
  DICT_REQUEST add = found;
  add.function = DF_ATTRIBUTES | DF_NO_XREF;
  add.attributes[0] =
      static_cast<uint8_t>(DK_CHARACTER | ((p.keyword || statement) ? DK_PARAMETER : 0));
  add.attributes[1] = 0;
  add.attributes[2] = p.keyword ? 0 : DA2_STMT_PARAMETER;
  add.attributes[3] = 0;
  add.position = number;
  add.previous_parameter = previous;
  if (p.group_size > 0) {
    // The group's first and last parameter numbers.
    add.attributes[1] |= 0x04;
    add.link_block = 0;
    add.values[0] = number;
    add.values[1] = static_cast<int16_t>(number + p.group_size - 1);
  }
  if (p.default_kind != 0) {
    add.attributes[1] |= 0x08;
    const uint8_t *d = entryAt(p.default_at);
    if (p.default_kind == PE_DEFAULT_STRING) {
      add.selector = 0x01;
      add.default_part32 = load<int16_t>(d + 8);
      add.default_part16 = load<int16_t>(d + 10);
    } else if (p.default_kind == PE_DEFAULT_STAR) {
      add.selector = 0x02;
    } else {
      add.selector = 0x04;
      const std::string name = entryName(p.default_at);
      add.default_length = static_cast<int32_t>(name.size());
      std::memcpy(add.default_text, name.data(), name.size());
    }
    current()[PT_STATE1] |= PS1_DEFAULTS;
  }
  ZAMKUDIC(&add);
  entry = add.entry;
  if (p.group_size > 0) {
    // The invocation checks the bounds from the same block.
    uint8_t *link = ZAMKUTR(dictionary, add.link_block);
    store<int16_t>(link + 4, p.group_min);
    store<int16_t>(link + 6, p.group_max);
  }
  return true;
}

// Action 435: the parameters, their items and the entry names.
void statementEnd() {
  MACRO_RUN_STATE &r = run();
  STMT_COMPILER_STATE &s = stm();
  if (r.current_pass <= 1 || r.item_buffer == nullptr)
    return; // no definition started
  if (r.item_buffer[0] != OP_PROCEDURE)
    beginParameterList();
  const std::vector<int32_t> entries = statementEntries();
  std::vector<Parameter> parameters;
  // Keys first, then the positional parameters. A position group: n or n:m, its names, its end.
  bool in_group = false, single = false;
  int32_t lower = 0, upper = 0;
  size_t group_first = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const int16_t kind = entryKind(entries[i]);
    if (kind == PE_POSITION) {
      const int32_t value = load<int32_t>(entryAt(entries[i]) + 8);
      if (i > 0 && entryKind(entries[i - 1]) == PE_POSITION) {
        upper = value;
        single = false;
      } else {
        in_group = true;
        single = true;
        lower = value;
        upper = 0;
        group_first = parameters.size();
      }
      current()[PT_STATE1] |= PS1_GROUPS;
      continue;
    }
    if (kind == PE_GROUP_END && in_group) {
      in_group = false;
      const auto k = static_cast<int32_t>(parameters.size() - group_first);
      std::vector<std::string> names;
      for (size_t g = group_first; g < parameters.size(); ++g)
        names.push_back(parameters[g].name);
      if (upper >= lower && k >= lower && k >= upper && k > 0) {
        parameters[group_first].group_size = k;
        // A single number sets no upper bound: any number of the names may be given.
        parameters[group_first].group_min = static_cast<int16_t>(lower);
        parameters[group_first].group_max = static_cast<int16_t>(single ? k : upper);
      } else {
        if (upper < lower || lower > 32767 || k < lower)
          badBound(lower, names);
        if (k < upper || upper > 32767)
          badBound(upper, names);
      }
      continue;
    }
    if (kind != PE_NAME && kind != PE_DEFAULT_NAME)
      continue;
    Parameter p{entryName(entries[i]), true, 0, 0, 0, 0, 0};
    if (i + 1 < entries.size()) {
      const int16_t next = entryKind(entries[i + 1]);
      if (next == PE_DEFAULT_STRING || next == PE_DEFAULT_STAR || next == PE_DEFAULT_NAME) {
        p.default_kind = next;
        p.default_at = entries[i + 1];
        ++i;
      }
    }
    parameters.push_back(p);
  }
  for (const int32_t at : entries)
    if (entryKind(at) == PE_POSITIONAL)
      parameters.push_back({entryName(at), false, 0, 0, 0, 0, 0});

  std::vector<int32_t> kept;
  bool positional = false, just_continued = false, too_many = false;
  int32_t previous = 0;
  for (const Parameter &p : parameters) {
    if (too_many)
      break;
    int32_t entry = 0;
    if (!enterParameter(p, static_cast<int16_t>(kept.size() + 1), previous, entry))
      continue;
    positional = positional || !p.keyword;
    if (kept.size() >= 32767) {
      report(8754);
      too_many = true;
      break;
    }
    if (kept.empty())
      store<int32_t>(current() + PT_FIRST_KEYWORD, entry);
    if (listCount() == PL_MAX) {
      storeParameterList(PL_CONTINUED);
      beginParameterList();
      just_continued = true;
    }
    uint8_t *item = r.item_buffer;
    store<int32_t>(item + PL_OFFSETS + 4 * listCount(), entry);
    store<int16_t>(item + PL_COUNT, static_cast<int16_t>(listCount() + 1));
    just_continued = false;
    kept.push_back(entry);
    previous = entry;
  }
  store<int16_t>(current() + PT_KEYWORD_COUNT, static_cast<int16_t>(kept.size()));
  if (!(listCount() == 0 && just_continued))
    storeParameterList(s.option_trace ? PL_TRACE : 0);
  for (const int32_t entry : kept) {
    int32_t temporary = 0;
    ZAMKUTMP(1, &temporary);
    ZAMKUTMP(2, &temporary);
    uint8_t *item = r.item_buffer;
    std::memset(item, 0, 17);
    item[0] = OP_PARAMETER_INIT;
    store<int32_t>(item + 7, entry);
    item[11] = 0x40;
    store<int32_t>(item + 12, temporary);
    ZAMKUTXT(17);
  }

  // Entry names.
  int32_t first_label = s.procedure_base;
  std::vector<std::string> labels = statementLabels(first_label);
  if (labels.size() > 16) {
    report(8313);
    labels.resize(16);
  }
  const InvocationForm form{s.option_statement || s.option_keys || r.language_mode != 0,
                            !positional};
  // The label a forward %GOTO searched for cannot name the procedure.
  std::string searched;
  if (const int32_t found = r.parser.found_label - 1;
      found >= first_label && found >= 0 && found < s.stack_top && entryKind(found) == SE_LABEL) {
    searched = entryName(found);
    if (searched ==
        std::string_view(r.parser.searched_label, static_cast<size_t>(r.parser.searched_length)))
      report(8677, searched.data(), static_cast<int32_t>(searched.size()));
    else
      searched.clear();
  }
  r.parser.found_label = 0;
  bool defined = false;
  for (const std::string &name : labels) {
    if (!searched.empty() && name == searched) {
      searched.clear();
      continue;
    }
    if (!defineEntryName(name.data(), static_cast<int32_t>(name.size()), form))
      continue;
    defined = true;
    if (r.language_mode == 2) {
      // Under DEFAULT(KTWREG) the procedure knows its own names.
      DICT_REQUEST own{};
      own.table = load<int16_t>(current() + PT_DICTIONARY);
      own.function = DF_ATTRIBUTES | DF_NO_XREF;
      own.attributes[0] = DK_PROCEDURE;
      own.attributes[2] = static_cast<uint8_t>((form.statement ? DA2_STATEMENT_FORM : 0) |
                                               (form.no_parameters ? DA2_NO_PARAMETERS : 0));
      own.name_length = static_cast<int32_t>(name.size());
      std::memcpy(own.name, name.data(), name.size());
      ZAMKUDIC(&own);
    }
  }
  if (!defined)
    report(8618);

  s.option_statement = s.option_keys = 0;
  while (topEntry() >= first_label && topEntry() >= 0 && s.stack_top > first_label)
    popEntry();
  s.procedure_base = s.stack_top;
  if (s.option_trace) {
    s.option_trace = 0;
    s.traced_items = 1;
    r.line_marker = 1;
  }
}

// Action 280: the default string of a key, its parentheses balanced; a CHARACTER constant.
void defaultString() {
  const PROCEDURE_TOKEN &t = run().procedure_token;
  const char *text =
      t.string_table ? reinterpret_cast<const char *>(ZAMKUTR(t.string_table, 0)) : nullptr;
  const int32_t length = text ? t.string_length : 0;
  int64_t depth = 0;
  for (int32_t i = 0; i < length; ++i)
    depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
  if (depth != 0) {
    const std::string key = topEntry() >= 0 ? entryName(topEntry()) : std::string();
    ZAMK_ERROR_REQUEST request{};
    request.number = 8756;
    request.inserts[0] = depth > 0 ? ")" : "(";
    request.lengths[0] = 1;
    request.inserts[1] = key.data();
    request.lengths[1] = static_cast<uint8_t>(std::min<size_t>(key.size(), 100));
    ZAMKERRS(&request);
    return;
  }
  MOVE_REQUEST move{};
  move.options = MO_ADDRESS;
  move.source_address = reinterpret_cast<const uint8_t *>(text);
  move.source_length = length;
  ZAMKUCTC(&move);
  uint8_t *e = entryAt(pushEntry(PE_DEFAULT_STRING, 20));
  store<int16_t>(e + 8, static_cast<int16_t>(move.target & 0xFFFF));
  store<int16_t>(e + 10, static_cast<int16_t>((move.target >> 16) & 0xFFFF));
  store<int32_t>(e + 12, length);
}

// 8693 or 8698 naming the key whose default or continuation is in error; 8696 with no key.
void keyError(int32_t message) {
  const int32_t at = topEntry();
  if (at >= 0 && at >= stm().procedure_base &&
      (entryKind(at) == PE_NAME || entryKind(at) == PE_DEFAULT_NAME)) {
    const std::string key = entryName(at);
    report(message, key.data(), static_cast<int32_t>(key.size()));
  } else {
    report(8696);
  }
}

// Frees a chain of text tables linked through their headers.
void freeChain(int16_t table) {
  while (table != 0) {
    const int16_t next = load<int16_t>(ZAMKUTR(table, TT_NEXT));
    ZAMKUFLB(table);
    table = next;
  }
}

// A procedure compiled with errors: its code, texts, temporaries, data and dictionary go; the
// entry stays, marked in error.
void discardProcedure(uint8_t *e) {
  freeChain(load<int16_t>(e + PT_FIRST_CODE_TABLE));
  freeChain(load<int16_t>(e + PT_CHAIN_FIRST));
  for (const int32_t field : {PT_TEMPORARY_SLOTS, PT_DATA_TABLE})
    if (const int16_t t = load<int16_t>(e + field); t != 0)
      ZAMKUFLB(t);
  if (const int16_t d = load<int16_t>(e + PT_DICTIONARY); d != 0) {
    const uint8_t *h = ZAMKUTR(d, 0);
    const int16_t xref = load<int16_t>(h + DH_XREF_TABLE);
    const int16_t storage = load<int16_t>(h + DH_STORAGE_TABLE);
    if (xref != 0) {
      currentRun()->xref_tails.erase(xref);
      ZAMKUFLB(xref);
    }
    if (storage != 0)
      ZAMKUFLB(storage);
    currentRun()->dictionary_chains.erase(d);
    ZAMKUFLB(d);
  }
  for (const int32_t field : {PT_FIRST_CODE_TABLE, PT_CHAIN_FIRST, PT_CHAIN_CURRENT,
                              PT_TEMPORARY_SLOTS, PT_DATA_TABLE, PT_DICTIONARY})
    store<int16_t>(e + field, 0);
}

// A parameter's or a key default's name: the name entry on top takes KIND. A statement in error
// pushes no names, and then the top is some other entry, which keeps its own.
void relabelTop(int16_t kind) {
  if (entryKind(topEntry()) == PE_NAME)
    store<int16_t>(entryAt(topEntry()), kind);
}

} // namespace

int32_t startProcedureDefinition() {
  MACRO_RUN_STATE &r = run();
  const int32_t number = newProcedure();
  DICT_CONTROL control{static_cast<uint8_t>(0x08 | 0x02 | (r.xref_on ? 0x04 : 0)), 0, 0, 0};
  ZAMKUDAL(&control);
  store<int16_t>(current() + PT_DICTIONARY, control.dictionary);
  beginParameterList();
  r.compiling_procedure = 1;
  return number;
}

void finishProcedureDefinition(int32_t number) {
  MACRO_RUN_STATE &r = run();
  STMT_COMPILER_STATE &s = stm();
  while (s.stack_top > s.procedure_base && topEntry() >= 0)
    popEntry();
  if (r.xref_on)
    ZAMKXREF(load<int16_t>(procedureEntry(number) + PT_DICTIONARY));
  if (load<int16_t>(procedureEntry(number) + PT_GOTO_TABLE) != 0)
    ZAMKDGO(0);
  s.traced_items = 0;
  r.line_marker = 0;
  if (r.language_mode == 0) {
    const uint8_t flags = procedureEntry(number)[PT_STATE2];
    if (flags & PS2_RETURNS) {
      if (flags & PS2_ANSWER)
        report(8607);
      if (!(flags & PS2_RETURN))
        report(8324);
    } else if (flags & PS2_RETURN_VALUE) {
      report(8652);
      if (flags & PS2_ANSWER)
        report(8607);
    }
  }
  if (load<int16_t>(procedureEntry(number) + PT_MESSAGE_COUNT) > 0)
    ZAMKERPT();
  uint8_t *e = procedureEntry(number);
  if (e[PT_STATE1] & PS1_ERROR)
    discardProcedure(e);
  else
    r.procedure_available = 1;
  r.compiling_procedure = 0;
  r.current_pass = 1;
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" void ZAMKDEF(int16_t action) {
  STMT_COMPILER_STATE &s = stm();
  if (action != 341 && !(run().compiling_procedure && run().current_pass > 1))
    return; // a definition passed over in skipped open code records nothing
  switch (action) {
  case 341: {
    // The procedure parser compiles the definition, or passes over it while open code skips.
    const bool define = !run().driver.label_search && !run().parser.false_branch;
    const int32_t number = define ? startProcedureDefinition() : 0;
    s.procedure_base = s.stack_top;
    ZAMKDPAR();
    if (define)
      finishProcedureDefinition(number);
    break;
  }
  case 486:
  case 279:
    relabelTop(action);
    break;
  case 487:
    current()[PT_STATE2] |= PS2_STAR;
    break;
  case 280:
    defaultString();
    break;
  case 437:
    store<int32_t>(entryAt(pushEntry(PE_POSITION, 12)) + 8, run().procedure_token.value);
    break;
  case 438:
  case 443:
  case 281:
    pushEntry(action, 6);
    break;
  case 440:
    s.option_trace = 1;
    break;
  case 441:
    s.option_keys = 1;
    break;
  case 483:
    s.option_statement = 1;
    break;
  case 484:
    current()[PT_STATE2] |= PS2_RETURNS;
    break;
  case 485:
    current()[PT_STATE2] |= PS2_RETURNS;
    current()[PT_STATE1] |= PS1_FIXED;
    break;
  case 435:
    statementEnd();
    break;
  case 73:
    report(8694);
    break;
  case 70:
    report(8695); // an element of the key list
    break;
  case 71:
    report(8751); // a key or position group
    break;
  case 72:
    keyError(8693); // a key's default
    break;
  case 74:
    keyError(8698); // something unexpected after a key's name
    break;
  default:
    break;
  }
}
