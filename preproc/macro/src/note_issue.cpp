// The message a %NOTE is issued with.
#include "macro_interpreter.h"
#include "macro_storage.h"

#include <string>

using namespace pp::macro;

namespace {

// The message for the code given, and the code it stands for.
struct Level {
  int32_t code;
  int32_t message;
};
Level levelOf(int32_t given) {
  if (given >= 16)
    return {16, 9312};
  if (given >= 12)
    return {12, 9006};
  if (given >= 8)
    return {8, 8613};
  if (given >= 4)
    return {4, 8304};
  return {0, 8002};
}

} // namespace

void pp::macro::issueNote(std::string text, int32_t given) {
  if (text.size() > 255) {
    report(8617);
    text.resize(255);
  }
  if (text.empty())
    text.assign(1, ' ');
  const Level level = levelOf(given);
  if (given != level.code) {
    const std::string used = std::to_string(level.code);
    report(8006, used.data(), static_cast<int32_t>(used.size()));
  }
  report(level.message, text.data(), static_cast<int32_t>(text.size()));
}
