// The command line of the window program.
#include "control/command_line.hpp"

#include "control/control_object.hpp"
#include "services/error_reporting.hpp"

#include <iwindow.hpp>
#include <orxdftk1.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Message 15120 over the desktop, after the program's name as in the usage;
// the program ends when the loop is reached. The box names no option: standard
// error says which was refused and why.
void refuseOption(const std::string &baseName, const std::string &why) {
  std::fprintf(stderr, "%s: %s\n", baseName.c_str(), why.c_str());
  showInformationText(baseName + resourceText(TEXT_USAGE_FIRST), IWindow::desktopWindow(), false);
  requestProgramEnd(kFailureExitCode);
}

// The value when it fits a field of the connection record, else refused.
bool fits(const std::string &value, size_t longest, const std::string &baseName,
          const std::string &argument) {
  if (value.size() <= longest)
    return true;
  refuseOption(baseName, "the value of " + argument + " is too long");
  return false;
}

// Options begin with "/" as well: a word that names an existing file is the
// program all the same (an absolute path), and so is a path to nothing,
// whose load then fails naming it: no option holds a second "/" before its
// "=". A folder stays an option.
bool namesProgram(const std::string &argument) {
  if (argument.empty() || argument[0] != '/')
    return false;
  std::error_code error;
  if (std::filesystem::exists(argument, error))
    return std::filesystem::is_regular_file(argument, error);
  return argument.substr(0, argument.find('=')).find('/', 1) != std::string::npos;
}

} // namespace

void appendUsageLine(std::string &usage, const char *letters, const std::string &text) {
  if (text == "\x1B")
    return;
  usage.append("\n  /").append(letters).append(text);
}

std::string usageText(const std::string &baseName, const std::function<std::string(int)> &textOf) {
  std::string usage = baseName + textOf(TEXT_USAGE_FIRST) + "\n\n" + textOf(TEXT_USAGE_SECOND);
  static const std::pair<const char *, int> lines[] = {
      {"p+", 15122}, {"p-", 15123}, {"a", 15124}, {"c", 15125}, {"e", 15126},
      {"i", 15127},  {"j", 15128},  {"m", 15129}, {"s", 15130}, {"z", 15131}};
  for (const auto &[letters, number] : lines)
    appendUsageLine(usage, letters, textOf(number));
  return usage;
}

std::string quoteParameter(std::string_view argument) {
  const bool quote = argument.find('"') != std::string_view::npos;
  const bool blank = argument.find(' ') != std::string_view::npos;
  if (!quote && !blank)
    return std::string(argument);
  // Backslashes before a quote (also the closing one) are doubled, so the
  // splitter gives back exactly the argument.
  std::string out = blank ? "\"" : "";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(blank ? backslashes * 2 : backslashes, '\\');
  if (blank)
    out += '"';
  return out;
}

void ControlObjectWindow::parseCommandLine() {
  int index = 1;
  while (index < argumentCount) {
    const std::string argument = arguments[index];
    commandLineText += " " + argument;
    if (argument.empty() || (argument[0] != '-' && argument[0] != '/') || namesProgram(argument))
      break;
    if (argument.size() == 2 && argument[1] == '-') {
      ++index;
      break;
    }
    const std::string next = index + 1 < argumentCount ? arguments[index + 1] : "";
    index += 1 + parseCommandLineOption(argument, next);
  }
  if (index >= argumentCount)
    return;
  if (debuggeeProgram.empty())
    debuggeeProgram = arguments[index];
  for (int later = index + 1; later < argumentCount; ++later)
    debuggeeParameters += quoteParameter(arguments[later]) + " ";
  commandLineText += " " + debuggeeParameters;
}

int ControlObjectWindow::parseCommandLineOption(const std::string &argument,
                                                const std::string &next) {
  const std::string option = lower(argument);
  if (option == "--help") {
    // From a shell: the usage goes to standard output, not a message box.
    std::puts(usageText(programBaseName, resourceText).c_str());
    requestProgramEnd(0);
    return 0;
  }
  const char letter = option.size() >= 2 ? option[1] : '\0';
  const std::string value = option.size() > 2 ? option.substr(2) : "";
  switch (letter) {
  case '?':
  case 'h':
    showUsage();
    return 0;
  case 'a':
    if (option.size() == 2) {
      attachProcessId = next;
      return 1;
    }
    attachProcessId = value;
    return 0;
  case 'c':
    childProgramsOption = value;
    for (char &c : childProgramsOption)
      if (c == ';')
        c = ' ';
    return 0;
  case 'e':
    return 0;
  case 'i':
    initialStopOption = 1;
    return 0;
  case 'j':
    jobOption = value;
    return 0;
  case 'm':
    if (value == "t")
      startupMode = 1;
    else if (value == "j")
      startupMode = 2;
    return 0;
  case 'p':
    if (value == "+")
      restoreProfileOption = 1;
    else if (value == "-")
      restoreProfileOption = 0;
    return 0;
  case 'r':
    connection.remote = 1;
    return 0;
  case 's':
    if (value.empty())
      runAtStart = 1;
    else if (value == "pgm")
      spgmOption = 1;
    return 0;
  case 'z':
    if (const size_t semicolon = value.find(';'); semicolon != std::string::npos) {
      autoAttachProcessId = value.substr(0, semicolon);
      autoAttachValue = value.substr(semicolon + 1);
    }
    return 0;
  case 'q':
    break;
  default:
    refuseOption(programBaseName, "unknown option " + argument);
    return 0;
  }

  std::string key = value.substr(0, 4);
  key.resize(4, ' ');
  const size_t equals = value.find('=');
  const std::string text = equals == std::string::npos ? "" : value.substr(equals + 1);
  if (key == "host" || key == "port") {
    if (!text.empty() &&
        fits(text, key == "host" ? kMaxHostText : kMaxPortText, programBaseName, argument)) {
      (key == "host" ? connection.host : connection.port) = text;
      connection.remote = 1;
    }
  } else if (key == "prot") {
    if (!text.empty()) {
      connection.protocol = text;
      connection.remote = 1;
    }
  } else if (key == "titl") {
    if (!text.empty())
      sessionTitle = text;
  } else if (key == "conn") {
    if (!text.empty()) {
      if (text.compare(0, 4, "init") == 0)
        connection.connectMode = "initiate";
      else if (text.compare(0, 4, "wait") == 0)
        connection.connectMode = "wait";
      connection.remote = 1;
    }
  } else if (value == "selfcheck") {
    selfCheck = 1;
  } else if (value == "prompt") {
    promptOption = 1;
  } else if (key == "prod" || key == "igno") {
  } else if (key == "suid") {
    if (!text.empty())
      suiCommandLine(text.c_str());
  } else if (key == "nosu") {
    suiCommandLine("");
  } else if (key == "engi") {
    if (!text.empty() && fits(text, kMaxEngineLibrary, programBaseName, argument)) {
      connection.engine = text;
      // The library's name depends on the engine.
      loadResourceLibrary();
    }
  } else {
    refuseOption(programBaseName, "unknown option " + argument);
  }
  return 0;
}

void ControlObjectWindow::showUsage() {
  showInformationText(usageText(programBaseName, resourceText), IWindow::desktopWindow(), false);
  requestProgramEnd(0);
}
