// The program view's dialogs in the model tests: each opening is recorded
// and the prompt answers from a script.
#include "program_view_dialog_fakes.hpp"

#include "monitor_expression_dialog.hpp"
#include "neighbour_fakes.hpp"

namespace viewfakes {

// Replaces the program view's dialogs with functions that open no window: each adds its name and
// chosen arguments as one string to the list behind fakes::calls(), where a test looks for it. The
// source file prompt also takes its result from the queue returned here. That queue is a function
// static shared by the whole test program, so answers left over stay for later prompts until they
// are taken or cleared.
std::deque<PromptAnswer> &promptAnswers() {
  static std::deque<PromptAnswer> answers;
  return answers;
}

} // namespace viewfakes

void openGoToLineDialog(SessionServices &, IWindow *, const std::string &initial) {
  fakes::calls().push_back("openGoToLineDialog(" + initial + ")");
}

bool promptForSourceFileName(SessionServices &, IWindow *, std::string &name, bool &cancelled) {
  fakes::calls().push_back("promptForSourceFileName(" + name + ")");
  auto &answers = viewfakes::promptAnswers();
  // An empty queue gives false and leaves both name and cancelled as the caller set them.
  if (answers.empty())
    return false;
  // Copied, since pop_front destroys the front element and a reference to it would dangle.
  const viewfakes::PromptAnswer answer = answers.front();
  answers.pop_front();
  cancelled = answer.cancelled;
  // A cancelled answer still returns true but keeps the caller's name.
  if (!cancelled)
    name = answer.name;
  return true;
}

void openViewFileNameDialog(SessionServices &, IWindow *, SourceFileRenamer &,
                            const std::string &name) {
  fakes::calls().push_back("openViewFileNameDialog(" + name + ")");
}

void openViewColours(
    SessionServices &, IWindow *, ProgramView &,
    const std::array<ProgramViewSettings::ColorPair, ProgramViewSettings::pairCount> &pairs) {
  // Of all the pairs only the foreground of index 7 is recorded.
  fakes::calls().push_back("openViewColours(" + std::to_string(pairs[7].foreground.asRGBLong()) +
                           ")");
}

void openSourceInformation(SessionServices &, IWindow *, const std::array<std::string, 4> &texts) {
  fakes::calls().push_back("openSourceInformation(" + texts[0] + "," + texts[1] + "," + texts[2] +
                           "," + texts[3] + ")");
}

bool openViewCommandDialog(SessionServices &, IWindow *, unsigned long command,
                           const std::string &text) {
  fakes::calls().push_back("openViewCommandDialog(" + std::to_string(command) + "," + text + ")");
  return true;
}

void openMonitorExpressionDialog(SessionServices &, ProgramView &, const std::string &expression,
                                 const std::string &partName, int32_t line,
                                 const std::string &viewText, int32_t threadNumber) {
  fakes::calls().push_back("openMonitorExpressionDialog(" + expression + "," + partName + "," +
                           std::to_string(line) + "," + viewText + "," +
                           std::to_string(threadNumber) + ")");
}
