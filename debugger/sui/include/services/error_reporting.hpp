// Error and message reporting of the window program: the warning beep, the
// ordinary boxes and the fatal message that ends the program.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

class ControlObjectWindow;
class IWindow;

// Exit codes.
inline constexpr int kSelfCheckExitCode = 67;
// A fatal start-up error (resource library, command line, engine start).
inline constexpr int kFailureExitCode = 1;

// Text numbers of the reporting module.
enum ReportText : int {
  TEXT_INFORMATION_TITLE = 15102,
  TEXT_WARNING_TITLE = 15103,
  TEXT_ERROR_TITLE = 15104,
  TEXT_FATAL_PREFIX = 15105,
  TEXT_MACHINE_LEVEL = 15110,
};

void registerControlObject(ControlObjectWindow *control);

void beep();
// The fatal message: text 15105, the location and " - CODE"; then the
// outstanding requests on standard output, and the event loop is asked to end.
void reportFatalError(const char *location, uint16_t code);
void reportToolkitFailure(const char *location);
// A fatal message with a resource text; " - CODE" only when CODE's low 16
// bits are not 0.
void showFatalMessage(int textNumber, uint32_t code);

void showInformationMessage(int textNumber, IWindow *owner, bool detached);
void showWarningMessage(int textNumber, IWindow *owner, bool detached);
void showErrorMessage(int textNumber, IWindow *owner, bool detached);
void showInformationText(const std::string &text, IWindow *owner, bool detached);
void showWarningText(const std::string &text, IWindow *owner, bool detached);
void showErrorText(const std::string &text, IWindow *owner, bool detached);

// Asks the event loop to end with CODE; the program's exit code is the
// highest code asked for.
void requestProgramEnd(int code);
bool programEndRequested();
int programEndCode();
// Forgets an end asked for (a test that runs several programs' worth).
void forgetProgramEnd();

// The resource text NUMBER of the control object's resource library; empty
// when there is none.
std::string resourceText(int number);
// TEXT with %1, %2 ... replaced by INSERTS in their order.
std::string withInserts(std::string text, std::initializer_list<std::string> inserts);
