// The scripted answers of the program view's source file prompt.
#pragma once

#include "program_view_dialogs.hpp"

#include <deque>
#include <string>

namespace viewfakes {

struct PromptAnswer {
  bool cancelled = false;
  std::string name;
};
// Taken in order, one a prompt; with none left the prompt gives no answer.
std::deque<PromptAnswer> &promptAnswers();

} // namespace viewfakes
