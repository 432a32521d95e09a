// The command parser: tokenizer, options, extended options, ranges and completion.
#pragma once

#include "sort_records.h"

#include <string>
#include <vector>

namespace vlqn {

// Splits a command text into words; 0, 51 or 52 (after the message).
int tokenizeCommand(const std::string &text, std::vector<std::string> &words);
// Joins an argument vector (from argument 1 on) into one command text; 0 or 52.
int joinArguments(int argc, char **argv, std::string &text);
// The lexer of conditions and operands; 0, 51 or 52.
int lexWords(const std::string &text, std::vector<std::string> &words);

// Range forms: the -k form and the obsolescent +pos / -pos words.
bool parseKeyForm(const std::string &word, FieldRange &range, SortSpecification &spec);
bool parseObsolescent(const std::string &word, FieldRange &range, SortSpecification &spec);
// Reads one range (a start word with an optional end word, or one -k form word) from WORDS
// at INDEX, advancing INDEX.
bool parseRangeWords(const std::vector<std::string> &words, size_t &index, FieldRange &range,
                     SortSpecification &spec);
// Checks and normalises RANGE. 0 valid, -1 invalid, otherwise 1 + the field to split at.
int checkRange(FieldRange &range, const SortSpecification &spec, bool join_bin);
bool boundTest(const FieldRange &range, const SortSpecification &spec);

struct ArgumentSet {
  std::string path; // parameter file's full path; empty for the command
  std::vector<std::string> words;
  size_t next = 0;
  size_t position = 0; // inside the current word (clustered letters)
};

class CommandParser {
public:
  explicit CommandParser(SortContext &context);
  int parse(int argc, char **argv);

  // Used by the option handlers.
  SortContext &context;
  SortSpecification &spec;
  std::vector<ArgumentSet> sets; // the current set is the last
  bool seen[64] = {};
  FieldRange global;
  bool global_set = false;
  bool key_pending = false;
  FieldRange working;
  bool options_ended = false;
  bool double_dash = false;
  int named_inputs = 0;
  int z_size = -1;
  bool flength_present = false;
  std::vector<FieldRange> keys;
  std::vector<FileRecord> named;
  std::vector<SelectCondition> select_conditions;
  std::vector<ReformatItem> reformat_items;
  std::vector<FieldRange> sum_ranges;
  std::string select_name;
  bool select_given = false;
  std::vector<std::string> sum_words;
  std::vector<std::string> inorg;
  std::string outorg;

  int readOptions();
  int handleOption(int index, const std::string &operand);
  int extendedOption(const std::string &operand);
  int parameterFile(const std::string &name);
  int parseFormat(const std::string &operand);
  int closePendingKey();
  int complete();
  int completeKeys();
  int endStep(int result);
};

// The "X/Open Specifications structure" dump of the trace file.
std::string dumpSpecification(const SortSpecification &spec);

// Select, reformat and sum (condition parsing and completion).
int parseSelect(CommandParser &parser, const std::string &name, const std::string &operand);
int completeSelect(CommandParser &parser);
int parseReformat(CommandParser &parser, const std::string &operand);
int parseSum(CommandParser &parser, const std::string &operand);
int completeReformat(CommandParser &parser);
int completeSum(CommandParser &parser);

} // namespace vlqn
