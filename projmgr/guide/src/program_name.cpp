// Program names from project names.
#include "program_name.hpp"

#include "guide_texts.hpp"

#include <string_view>

namespace {
// Derives program names from project names and looks up the default names by kind. A project name
// still equal to its kind's default brings that kind's default program name; any other goes
// through buildName.
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kNameCharacters =
    "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

bool knownKind(int kind) { return kind >= Empty && kind <= ZOQ_Local; }
} // namespace

IString buildName(const IString &name) {
  // In the case typed: a Linux program's name is as much its case as its letters.
  IString typed = name;
  typed.strip();
  std::string result;
  for (char c : typed.str())
    if (kNameCharacters.find(c) != std::string_view::npos)
      result += c;
  // The letter goes in before the cut, so it counts towards the eight: "2024 Budget" becomes
  // "2024Budget", "P2024Budget" and finally "P2024Bud".
  if (!result.empty() && kLetters.find(result.front()) == std::string_view::npos)
    result.insert(result.begin(), 'P');
  if (result.size() > 8)
    result.resize(8);
  return IString(std::move(result));
}

IString defaultProjectName(int kind) {
  return knownKind(kind) ? guideText(5100 + kind) : IString();
}

IString defaultProgramName(int kind) {
  // Kinds 0 to 3 give 12005, 12007, 12009 and 12011, matching the location page's table.
  return knownKind(kind) ? guideText(12005 + 2 * kind) : IString("MAIN");
}

IString proposedProgramName(int kind, const IString &projectName) {
  if (!knownKind(kind))
    return IString("MAIN");
  if (projectName == defaultProjectName(kind))
    return defaultProgramName(kind);
  return buildName(projectName);
}
