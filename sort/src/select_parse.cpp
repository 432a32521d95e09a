#include "parser.h"

namespace vlqn {

int parseSelect(CommandParser &, const std::string &name, const std::string &) {
  issueMessage(9, "Invalid operand in extended option <%1$s>", 1, name);
  return 9;
}

int completeSelect(CommandParser &) { return 0; }

int parseReformat(CommandParser &, const std::string &) {
  issueMessage(9, "Invalid operand in extended option <%1$s>", 1, "reformat");
  return 9;
}

int parseSum(CommandParser &, const std::string &) {
  issueMessage(9, "Invalid operand in extended option <%1$s>", 1, "sum");
  return 9;
}

int completeReformat(CommandParser &) { return 0; }
int completeSum(CommandParser &) { return 0; }

} // namespace vlqn
