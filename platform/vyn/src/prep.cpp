// VYNAPREP on SQLite: statements are classified by their leading keywords (the rule table of
// vyn_api.h) and checked by preparing them against the connected database; nothing runs.
#include "vyn_api.h"
#include "vyn_connection.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What DECLARE learns about a cursor. FETCH names only the cursor, so its output count is compared
// with the columns kept here.
struct Cursor {
  int32_t inputs = 0;
  std::vector<int32_t> input_tokens; // numbers of the host variables of its SELECT
  int32_t columns = 0;
};

// State of one precompiler run, replaced as a whole by sqlainit. Cursors and labels carry over
// from one sqlacmpl call to later ones, so statements must arrive in program order.
struct Precompiler {
  bool started = false;
  int16_t section = 0;
  std::string bind_file;
  std::map<std::string, Cursor> cursors;
  std::map<int32_t, std::string> variables;
  std::string labels[3]; // WHENEVER SQLERROR, SQLWARNING, NOT FOUND: the GOTO label or none
};

Precompiler &state() {
  static Precompiler p;
  return p;
}

// The SQLCA must not be null here. Tokens are cut at 70 bytes and sqlerrml holds the length.
void setCode(VYN_SQLCA *sqlca, int32_t code, const std::string &tokens) {
  sqlca->sqlcode = code;
  const size_t n = std::min<size_t>(tokens.size(), sizeof sqlca->sqlerrmc);
  sqlca->sqlerrml = static_cast<int16_t>(n);
  std::memcpy(sqlca->sqlerrmc, tokens.data(), n);
}

// The cast matters: toupper is undefined for negative char values, which bytes above 127 can be.
std::string upper(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// One colon group of the text: a host variable (":" and blanks) or its indicator.
struct Group {
  // A half-open range of the text. The variable's name is not in it; the n-th group belongs to the
  // n-th entry of the token list, and markUses pairs them by that position.
  size_t begin, end;
  bool indicator;
  bool into; // inside the removed INTO list
};

// The words of the text outside literals, upper-cased, with their positions.
struct Word {
  std::string text;
  // Positions refer to the original text, so a label can be taken from there with its case intact.
  size_t begin, end;
};

// Splits the text in one pass. A group that follows another with nothing but blanks between them
// is an indicator: in ":  :  , :  " the second group is the first one's indicator, while the comma
// makes the third a variable of its own.
void scan(const std::string &text, std::vector<Word> &words, std::vector<Group> &groups) {
  bool after_group = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      // Literals and quoted names are skipped whole, so a colon or the word INTO inside them
      // counts for nothing. A doubled quote reads as two adjoining literals, with the same effect,
      // and an unterminated one runs to the end of the text.
      const size_t close = text.find(c, i + 1);
      i = close == std::string::npos ? text.size() : close + 1;
      after_group = false;
      continue;
    }
    if (c == ':') {
      // The blanks after the colon belong to the group, so checkedText replaces them together with
      // it.
      size_t j = i + 1;
      while (j < text.size() && text[j] == ' ')
        ++j;
      groups.push_back({i, j, after_group, false});
      after_group = true;
      i = j;
      continue;
    }
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      // The dot is part of a word, which keeps a qualified name such as PAY.STAFF in one piece.
      while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) ||
                                 text[j] == '_' || text[j] == '.'))
        ++j;
      words.push_back({upper(text.substr(i, j - i)), i, j});
      after_group = false;
      i = j;
      continue;
    }
    // Any other character, such as a comma or an operator, separates two variables; a blank does
    // not.
    if (c != ' ')
      after_group = false;
    ++i;
  }
}

// The counts mean something only when code is 0; otherwise tokens holds the name or text for the
// message.
struct Checked {
  int32_t code = 0;
  std::string tokens;
  int32_t parameters = 0;
  int32_t columns = 0;
};

// Prepares text against the connected database and reads its counts.
Checked prepare(const std::string &sql) {
  Checked out;
  // The handle is fetched for each statement because a new connection may have replaced it.
  sqlite3 *db = vyn::database();
  if (!db) {
    out.code = -1024;
    return out;
  }
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
      SQLITE_OK) {
    // The message is copied at once, since a later SQLite call on the same handle may overwrite
    // it.
    const std::string message = sqlite3_errmsg(db);
    const auto after = [&](const char *prefix) { return message.substr(std::strlen(prefix)); };
    // The code is read from SQLite's English wording: "no such table: STAFF" gives -204 with the
    // token STAFF. A change of these prefixes in the library would turn both cases into -104.
    if (message.rfind("no such table: ", 0) == 0) {
      out.code = -204;
      out.tokens = after("no such table: ");
    } else if (message.rfind("no such column: ", 0) == 0) {
      out.code = -206;
      out.tokens = after("no such column: ");
    } else {
      out.code = -104;
      // A syntax error such as: near "FORM": syntax error, yields the quoted part FORM. A message
      // without a pair of quotes is passed on whole.
      const size_t quote = message.find('"');
      const size_t end = quote == std::string::npos ? quote : message.find('"', quote + 1);
      out.tokens = end == std::string::npos ? message : message.substr(quote + 1, end - quote - 1);
    }
    sqlite3_finalize(statement);
    return out;
  }
  // Each bare "?" is a parameter of its own, so a variable used twice counts twice, just as
  // markUses counts it. The column count is 0 for statements that return no rows.
  out.parameters = sqlite3_bind_parameter_count(statement);
  out.columns = sqlite3_column_count(statement);
  sqlite3_finalize(statement);
  return out;
}

// The text SQLite checks: each host variable "?", indicators and the INTO list removed.
std::string checkedText(const std::string &text, std::vector<Group> &groups, size_t from,
                        size_t into_begin, size_t into_end) {
  // For example "SELECT NAME INTO :  FROM STAFF WHERE ID = :  " becomes "SELECT NAME FROM STAFF
  // WHERE ID = ?". The copy starts at from, which lets a cursor's SELECT be checked without its
  // DECLARE part.
  std::string out;
  size_t at = from;
  size_t next_group = 0;
  while (at < text.size()) {
    if (at >= into_begin && at < into_end) {
      at = into_end;
      continue;
    }
    // Passes over groups that lie before from or inside the INTO list just jumped over; otherwise
    // the later ones would no longer be matched.
    while (next_group < groups.size() && groups[next_group].begin < at)
      ++next_group;
    if (next_group < groups.size() && groups[next_group].begin == at) {
      if (!groups[next_group].indicator)
        out += "?";
      at = groups[next_group].end;
      continue;
    }
    out += text[at++];
  }
  // markUses depends on this mark to tell outputs from inputs, so checkedText has to run before
  // it. An empty range, as for cursors, marks none.
  for (Group &g : groups)
    g.into = g.begin >= into_begin && g.begin < into_end;
  while (!out.empty() && (out.back() == ' ' || out.back() == ';'))
    out.pop_back();
  return out;
}

// The array has eight places and a ninth task is dropped. The longest call sequence, with inputs,
// outputs and all three labels, is 0, 3, 4, 8, 11, 12, 13, 10 and fills it exactly.
void addTask(VYN_TASK_ARRAY *tasks, int32_t code, int32_t value) {
  if (tasks->used < 8)
    tasks->tasks[tasks->used++] = {code, value};
}

// Marks the token list's uses; answers the input and output counts.
std::pair<int32_t, int32_t> markUses(VYN_TOKEN_LIST *tokens, const std::vector<Group> &groups,
                                     bool all_output) {
  // Counts variables, not indicators, which get 9. An INTO list of a variable with an indicator
  // and a plain variable gives the uses 3, 9, 2 and an output count of 2. The loop stops at the
  // shorter of the two lists.
  int32_t inputs = 0, outputs = 0;
  for (size_t i = 0; i < groups.size() && i < static_cast<size_t>(tokens->used); ++i) {
    if (groups[i].indicator) {
      tokens->tokens[i].use = 9;
      continue;
    }
    const bool output = all_output || groups[i].into;
    const bool with_indicator = i + 1 < groups.size() && groups[i + 1].indicator;
    // Output adds 2 and an indicator adds 1, which yields the codes 0 to 3.
    tokens->tokens[i].use = (output ? 2 : 0) + (with_indicator ? 1 : 0);
    (output ? outputs : inputs)++;
  }
  return {inputs, outputs};
}

std::string tasksText(const VYN_TASK_ARRAY *tasks) {
  std::string out;
  for (int i = 0; i < tasks->used; ++i)
    out += " " + std::to_string(tasks->tasks[i].code) + ":" + std::to_string(tasks->tasks[i].value);
  return out;
}

// What a canned answer says of the token list: the usage codes of its first entries, and the
// literals of the statement text (offset and length) used as input, added behind them.
struct ScriptedTokens {
  std::vector<int32_t> uses, literals;
};

// A canned answer of VYNSCRIPT for the statement's first keyword, when there is one.
bool scripted(const std::string &keyword, VYN_TASK_ARRAY *tasks, int16_t *type,
              VYN_FLAGGER *flagger, ScriptedTokens &scripted_tokens) {
  // The file is read again for each statement, and without it the rule table applies. The first
  // line with the keyword wins; later lines with the same one have no effect.
  const char *file = std::getenv("VYNSCRIPT");
  if (!file || !*file)
    return false;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, item;
    words >> key;
    if (upper(key) != keyword)
      continue;
    tasks->used = 0;
    while (words >> item) {
      if (item.rfind("tasks=", 0) == 0) {
        std::istringstream list(item.substr(6));
        std::string pair;
        while (std::getline(list, pair, ',')) {
          // "8:24" gives code 8 with value 24; a bare "10" gets the value 0.
          const size_t colon = pair.find(':');
          addTask(tasks, std::atoi(pair.substr(0, colon).c_str()),
                  colon == std::string::npos ? 0 : std::atoi(pair.substr(colon + 1).c_str()));
        }
      } else if (item.rfind("type=", 0) == 0) {
        *type = static_cast<int16_t>(std::atoi(item.substr(5).c_str()));
      } else if (item.rfind("uses=", 0) == 0 || item.rfind("literal=", 0) == 0) {
        const bool literal = item[0] == 'l';
        std::istringstream list(item.substr(literal ? 8 : 5));
        std::string one;
        while (std::getline(list, one, ',')) {
          // A literal "20:3" is packed as 20 + 3 * 65536 = 196628, the shift binding tighter than
          // the "|". A literal without a colon is ignored.
          const size_t colon = one.find(':');
          if (!literal)
            scripted_tokens.uses.push_back(std::atoi(one.c_str()));
          else if (colon != std::string::npos)
            scripted_tokens.literals.push_back(std::atoi(one.substr(0, colon).c_str()) |
                                               std::atoi(one.substr(colon + 1).c_str()) << 16);
        }
      } else if (item.rfind("flag=", 0) == 0 && flagger && flagger->version != 0 &&
                 flagger->count >= 0 && flagger->count < kVynFlaggerEntries) {
        // Items are split at blanks, hence the underscores in the text. In "flag=12:NOT_STANDARD"
        // the colon is at 7, so the code is the 2 characters from 5 on.
        const size_t colon = item.find(':');
        std::string text = colon == std::string::npos ? "" : item.substr(colon + 1);
        std::replace(text.begin(), text.end(), '_', ' ');
        VYN_FLAGGER_ENTRY &e = flagger->entries[flagger->count++];
        e.code = std::atoi(item.substr(5, colon - 5).c_str());
        // The entry's text is cut at 130 bytes and has no terminating null; its length field is
        // what counts.
        e.length = static_cast<int16_t>(std::min<size_t>(text.size(), sizeof e.text));
        std::memcpy(e.text, text.data(), static_cast<size_t>(e.length));
      }
    }
    return true;
  }
  return false;
}

// Answers words.size() when the word is absent, so callers compare with that. The searched text
// must be in capitals, as the words are.
size_t wordAt(const std::vector<Word> &words, const char *text, size_t from = 0) {
  for (size_t i = from; i < words.size(); ++i)
    if (words[i].text == text)
      return i;
  return words.size();
}

// The precompiler's rule table (vyn_api.h).
void compile(const std::string &text, VYN_TASK_ARRAY *tasks, VYN_TOKEN_LIST *tokens, int16_t *type,
             VYN_SQLCA *sqlca, std::string &checked, char *areas[3], VYN_FLAGGER *flagger) {
  // Each error path sets its code before any task is added, so a rejected statement leaves the
  // task array empty and sqlacmpl gives it no section.
  Precompiler &p = state();
  std::vector<Word> words;
  std::vector<Group> groups;
  scan(text, words, groups);
  tasks->used = 0;
  *type = 0;
  // Also reached by a text that has only literals, colons or punctuation, since none of these
  // makes a word.
  if (words.empty()) {
    setCode(sqlca, -104, ";");
    return;
  }
  const std::string &first = words[0].text;
  const std::string second = words.size() > 1 ? words[1].text : "";
  ScriptedTokens scripted_tokens;
  // A canned answer bypasses the database check and the branches below. A scripted DECLARE
  // therefore records no cursor, and an unscripted OPEN of it gets -504.
  if (scripted(first, tasks, type, flagger, scripted_tokens)) {
    // Gives each entry its ordinary input or indicator code first; the script then overrides only
    // as many entries as it lists.
    markUses(tokens, groups, false);
    for (size_t i = 0; i < scripted_tokens.uses.size() && i < static_cast<size_t>(tokens->used);
         ++i)
      tokens->tokens[i].use = scripted_tokens.uses[i];
    // Literals are appended after the host variables, up to the capacity the caller states in
    // allocated.
    for (const int32_t literal : scripted_tokens.literals)
      if (tokens->used < tokens->allocated)
        tokens->tokens[tokens->used++] = {literal, 8};
    return;
  }
  // Adds the tasks in the order the caller is to carry them out. A SELECT with one input, two
  // outputs and a NOT FOUND label gives 0:0 3:1 4:2 8:24 13:0 10:0.
  const auto callSequence = [&](int32_t inputs, int32_t outputs, int32_t call) {
    addTask(tasks, 0, 0);
    if (inputs > 0)
      addTask(tasks, 3, inputs);
    if (outputs > 0)
      addTask(tasks, 4, outputs);
    addTask(tasks, 8, call);
    // The WHENEVER branches of the conditions that have a label, their labels in the areas.
    for (int i = 0; i < 3; ++i) {
      if (p.labels[i].empty())
        continue;
      addTask(tasks, 11 + i, 0);
      // The caller's area must hold 128 bytes; copying at most 127 into the cleared area keeps a
      // null at the end. An area without a label is left untouched.
      std::memset(areas[i], 0, 128);
      std::memcpy(areas[i], p.labels[i].data(), std::min<size_t>(p.labels[i].size(), 127));
    }
    addTask(tasks, 10, 0);
  };
  if (first == "SELECT" || first == "INSERT" || first == "UPDATE" || first == "DELETE" ||
      first == "WITH") {
    size_t into_begin = 0, into_end = 0;
    if (first == "SELECT") {
      // Only a SELECT has an INTO list to remove; the INTO of an INSERT belongs to the statement
      // SQLite must see. The cut runs from INTO up to, but not including, FROM.
      const size_t into = wordAt(words, "INTO");
      const size_t from = wordAt(words, "FROM");
      if (into < words.size() && from < words.size() && into < from) {
        into_begin = words[into].begin;
        into_end = words[from].begin;
      }
    }
    checked = checkedText(text, groups, 0, into_begin, into_end);
    const Checked c = prepare(checked);
    if (c.code != 0) {
      setCode(sqlca, c.code, c.tokens);
      return;
    }
    const auto [inputs, outputs] = markUses(tokens, groups, false);
    // Columns are compared only when an INTO list was cut out. Selecting two columns into one
    // variable gives -313; its indicator does not count as a second.
    if (inputs != c.parameters || (into_begin < into_end && outputs != c.columns)) {
      setCode(sqlca, -313, "");
      return;
    }
    *type = 24;
    callSequence(inputs, outputs, 24);
    return;
  }
  if (first == "DECLARE" && words.size() > 3 && words[2].text == "CURSOR") {
    // The search starts behind CURSOR, so FOR and other words before the SELECT do not matter.
    const size_t select = wordAt(words, "SELECT", 3);
    if (select == words.size()) {
      setCode(sqlca, -104, words[2].text);
      return;
    }
    // The INTO range is empty here, so the cursor's host variables all count as inputs.
    checked = checkedText(text, groups, words[select].begin, 0, 0);
    const Checked c = prepare(checked);
    if (c.code != 0) {
      setCode(sqlca, c.code, c.tokens);
      return;
    }
    Cursor cursor;
    cursor.inputs = markUses(tokens, groups, false).first;
    for (int i = 0; i < tokens->used; ++i)
      cursor.input_tokens.push_back(tokens->tokens[i].token);
    cursor.columns = c.columns;
    // The name is in capitals, so C1 and c1 are the same cursor; declaring it again replaces the
    // entry. No task is added, so DECLARE takes no section number.
    p.cursors[second] = cursor;
    *type = 120;
    return;
  }
  if (first == "OPEN" || first == "FETCH" || first == "CLOSE") {
    // The cursor must have been declared earlier in the same run and must be the second word of
    // the statement; otherwise the answer is -504 with that word.
    const auto it = p.cursors.find(second);
    if (it == p.cursors.end()) {
      setCode(sqlca, -504, second);
      return;
    }
    if (first == "OPEN") {
      *type = 26;
      callSequence(0, 0, 26);
      return;
    }
    if (first == "FETCH") {
      // The text of a FETCH does not pass through checkedText, so its groups carry no INTO mark;
      // the flag makes each variable an output instead.
      const int32_t outputs = markUses(tokens, groups, true).second;
      if (outputs != it->second.columns) {
        setCode(sqlca, -313, "");
        return;
      }
      *type = 25;
      callSequence(0, outputs, 25);
      return;
    }
    *type = 20;
    callSequence(0, 0, 20);
    return;
  }
  if (first == "COMMIT" || first == "ROLLBACK") {
    *type = 30;
    callSequence(0, 0, first == "COMMIT" ? 21 : 28);
    return;
  }
  if ((first == "BEGIN" || first == "END") && second == "DECLARE") {
    *type = 33;
    // As this adds a task, the section number advances for BEGIN and for END DECLARE SECTION as
    // well.
    addTask(tasks, 1, first == "BEGIN" ? 0 : 1);
    return;
  }
  if (first == "INCLUDE") {
    // A member is the preprocessor's to read; SQLCA and SQLDA are declared by the program.
    *type = 115;
    if (second == "SQLCA" || second == "SQLDA") {
      *type = 36;
      addTask(tasks, 2, second == "SQLCA" ? 10 : 0);
    }
    return;
  }
  if (first == "WHENEVER") {
    // Index of the word after the condition: 2 for SQLERROR and SQLWARNING, 3 for NOT FOUND, which
    // takes two words.
    size_t at = 1;
    int condition = -1;
    if (second == "SQLERROR")
      condition = 0;
    else if (second == "SQLWARNING")
      condition = 1;
    else if (second == "NOT" && words.size() > 2 && words[2].text == "FOUND")
      condition = 2, ++at;
    ++at;
    if (condition < 0 || at >= words.size()) {
      setCode(sqlca, -104, second);
      return;
    }
    // Stays empty for CONTINUE, which thereby removes an earlier label. The label is cut from the
    // original text because the words are in capitals and its case would be lost. A colon before
    // the label makes a group, not a word, so "GOTO :done" also gives done.
    std::string label;
    if (words[at].text == "GOTO" && at + 1 < words.size())
      label = text.substr(words[at + 1].begin, words[at + 1].end - words[at + 1].begin);
    else if (words[at].text == "GO" && at + 2 < words.size() && words[at + 1].text == "TO")
      label = text.substr(words[at + 2].begin, words[at + 2].end - words[at + 2].begin);
    else if (words[at].text != "CONTINUE") {
      setCode(sqlca, -104, words[at].text);
      return;
    }
    // Applies to statements compiled after this one, until another WHENEVER for the same condition
    // or a new sqlainit.
    p.labels[condition] = label;
    *type = 115;
    return;
  }
  setCode(sqlca, -104, first);
}

// Turns a length and an unterminated text into a string; a null pointer or a length of zero or
// less gives an empty one.
std::string lengthText(int16_t *length, const char *text) {
  if (!length || !text || *length <= 0)
    return "";
  return std::string(text, *length);
}

} // namespace

extern "C" {

int16_t sqlainit(int16_t *program_length, const char *program, int16_t *database_length,
                 const char *database, int16_t *, const char *, int16_t *bind_length,
                 const char *bind, VYN_OPTION_ARRAY *options, VYN_PROGRAM_ID *pid, void *,
                 VYN_SQLCA *sqlca) {
  Precompiler &p = state();
  // Cursors, labels and the section count of an earlier run are dropped even when this call then
  // fails.
  p = Precompiler{};
  const std::string name = lengthText(program_length, program);
  std::string line = "sqlainit program='" + name + "' database='" +
                     lengthText(database_length, database) + "' bind='" +
                     lengthText(bind_length, bind) + "' options=";
  if (options) {
    line += std::to_string(options->allocated) + "/" + std::to_string(options->used);
    for (int i = 0; i < options->used && i < 16; ++i) {
      const VYN_OPTION &o = options->options[i];
      line += " " + std::to_string(o.type) + ":";
      // For these types the value is the address of a 16-bit length followed by the text; for
      // others it is the number itself.
      if (o.type >= 31 && o.type <= 34) {
        const auto *text = reinterpret_cast<const int16_t *>(o.value);
        line +=
            "'" + (text ? std::string(reinterpret_cast<const char *>(text + 1), *text) : "") + "'";
      } else {
        line += std::to_string(o.value);
      }
    }
  }
  vyn::trace(line);
  setCode(sqlca, 0, "");
  // The connection must already have been made through VYNAGAPI. The database name passed here
  // goes only to the trace, and the failure shows in sqlcode while the return value stays 0.
  if (!vyn::database()) {
    setCode(sqlca, -1024, "");
    return 0;
  }
  if (pid) {
    // 40 is the size of the record: four 16-bit numbers and four fields of 8 bytes.
    pid->sql_length_pid = 40;
    pid->sql_rp_rel_num = 1;
    pid->sql_db_rel_num = 3;
    pid->sql_bf_rel_num = 0;
    // The name fields are padded with blanks and have no terminating null; a program name longer
    // than 8 characters is cut.
    std::memset(pid->sqluser, ' ', 8);
    std::memcpy(pid->sqluser, "SQLITE3", 7);
    std::memset(pid->sql_planname, ' ', 8);
    std::memcpy(pid->sql_planname, name.data(), std::min<size_t>(name.size(), 8));
    std::memcpy(pid->sql_contoken, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    std::memset(pid->sql_buffer, 0, 8);
  }
  p.started = true;
  // Kept for sqlafini, which decides whether a bind file is written.
  p.bind_file = lengthText(bind_length, bind);
  return 0;
}

int16_t sqlacmpl(uint16_t *text_position, const char *text, int16_t *line, VYN_TASK_ARRAY *tasks,
                 VYN_TOKEN_LIST *tokens, int16_t *section, int16_t *type, char *area3, char *area2,
                 char *area1, VYN_FLAGGER *flagger, VYN_SQLCA *sqlca) {
  // The position is one past the end, counted from 1: 21 means 20 characters. The test for 0 keeps
  // the subtraction from wrapping round.
  const size_t length = *text_position > 0 ? *text_position - 1u : 0u;
  const std::string statement(text, length);
  setCode(sqlca, 0, "");
  std::string checked;
  // The areas arrive in the order 3, 2, 1; the array turns them round so that index i fits
  // labels[i] and task 11 + i.
  char *areas[3] = {area1, area2, area3};
  if (flagger)
    flagger->count = 0;
  // The section below is raised only for a statement with tasks and no negative code, so the
  // numbers run without gaps; other statements get 0.
  compile(statement, tasks, tokens, type, sqlca, checked, areas, flagger);
  *section = tasks->used > 0 && sqlca->sqlcode >= 0 ? ++state().section : 0;
  std::string trace_line = "sqlacmpl line=" + std::to_string(*line) + " text='" + statement + "'";
  if (!checked.empty())
    trace_line += " checked='" + checked + "'";
  trace_line += " tokens=" + std::to_string(tokens->used);
  for (int i = 0; i < tokens->used; ++i)
    trace_line += (i ? "," : " ") + std::to_string(tokens->tokens[i].token) + ":" +
                  std::to_string(tokens->tokens[i].use);
  trace_line += " -> sqlcode=" + std::to_string(sqlca->sqlcode) + " type=" + std::to_string(*type) +
                " section=" + std::to_string(*section) + " tasks=" + tasksText(tasks);
  if (flagger && flagger->version != 0)
    trace_line +=
        " flagger=" + std::to_string(flagger->version) + "/" + std::to_string(flagger->count);
  vyn::trace(trace_line);
  // Failure of the statement is reported by sqlcode alone; the return value does not show it.
  return 0;
}

int16_t sqlaalhv(int16_t *name_length, const char *name, int16_t *type, int32_t *length,
                 int32_t *number, int16_t *kind, void *, VYN_SQLCA *sqlca) {
  const std::string text = lengthText(name_length, name);
  vyn::trace("sqlaalhv name='" + text + "' type=" + std::to_string(*type) +
             " length=" + std::to_string(*length) + " number=" + std::to_string(*number) +
             " kind=" + std::to_string(*kind));
  setCode(sqlca, 0, "");
  // Registering a number again replaces its name.
  state().variables[*number] = text;
  return 0;
}

int16_t sqlafini(int16_t *finish, void *, VYN_SQLCA *sqlca) {
  Precompiler &p = state();
  vyn::trace("sqlafini finish=" + std::to_string(*finish));
  setCode(sqlca, 0, "");
  // Blanks first, so that only the warnings set below stand out from an earlier call's contents.
  std::memset(sqlca->sqlwarn, ' ', sizeof sqlca->sqlwarn);
  // A package and a bind file are made only when asked to finish with them; otherwise
  // sqlwarn6 and sqlwarn7 say "0": none was made.
  const bool bind = !p.bind_file.empty() && p.bind_file != " ";
  // An existing file of that name is overwritten. The count it gets is the last section number
  // given out; a name of one blank counts as none.
  if (*finish == 1 && bind)
    std::ofstream(p.bind_file) << "VYN BIND " << p.section << " sections\n";
  if (*finish != 1) {
    sqlca->sqlwarn[6] = '0';
    if (bind)
      sqlca->sqlwarn[7] = '0';
  }
  p.started = false;
  return 0;
}

} // extern "C"
