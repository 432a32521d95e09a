// Menu option lists ("A | B , C") translated option by option.
#include "converter_state.h"

namespace zrccnv {

namespace {
constexpr std::string_view kOrSeparator = "  |  ";
constexpr std::string_view kCommaSeparator = "  ,  ";

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Removes a separator left at the end and returns it.
std::string takeTrailingSeparator(std::string &text) {
  for (std::string_view sep : {kOrSeparator, kCommaSeparator}) {
    if (endsWith(text, sep)) {
      text.erase(text.size() - sep.size());
      return std::string(sep);
    }
  }
  return {};
}
} // namespace

MenuOptions joinMenuOptions(ConverterState &state, std::string_view list, bool toWindows) {
  MenuOptions result;
  // A view of what is left, so that a long list is read once.
  std::string_view remaining = list;
  while (!remaining.empty()) {
    std::size_t end = remaining.find_first_of("|,");
    std::string option(remaining.substr(0, end));
    char delimiter = end == std::string_view::npos ? '\0' : remaining[end];
    remaining.remove_prefix(end == std::string_view::npos ? remaining.size() : end + 1);
    bool last = remaining.empty();
    // An empty option (a doubled or trailing delimiter) names nothing.
    if (stripBlanks(option).empty())
      continue;
    std::string translated =
        toWindows ? menuStyleToWindows(state, option) : menuOptionToKavos(state, option);
    if (translated == "##$SEPARATOR$##") {
      result.separator = true;
      continue;
    }
    if (translated == "##$SKIP$##" || translated == "##$REMOVE$##" || state.commentOutLine != 0)
      continue;
    if (translated.rfind("/*", 0) == 0) {
      std::string previous = takeTrailingSeparator(result.text);
      result.text += translated;
      if (!last)
        result.text += previous;
      continue;
    }
    result.text += translated;
    if (delimiter == '|')
      result.text += kOrSeparator;
    else if (delimiter == ',')
      result.text += kCommaSeparator;
  }
  // Options that added nothing must not leave their separator behind.
  takeTrailingSeparator(result.text);
  return result;
}

void indentForBegin(ConverterState &state, int depth) {
  state.indent.assign(2 * static_cast<std::size_t>(depth), ' ');
  state.commentIndent = "//" + std::string(2 * static_cast<std::size_t>(depth - 1), ' ');
}

bool nestedTooDeeply(ConverterState &state, int depth) {
  if (depth / 2 + 1 <= kMaxBlockNesting)
    return false;
  *state.messages << "Error:  (" << state.lineCount << ") Blocks nested more than "
                  << kMaxBlockNesting << " deep.\n";
  return true;
}

void indentForEnd(ConverterState &state, int depth) {
  state.indent.assign(depth > 0 ? 2 * static_cast<std::size_t>(depth) : 0, ' ');
  state.commentIndent = "//";
  if (depth > 0)
    state.commentIndent.append(2 * static_cast<std::size_t>(depth - 1), ' ');
}

} // namespace zrccnv
