// Starting the help command of a menu entry.
#include "prjmenu.hpp"

#include <iphtrace.hpp>

#include <windows.h>
#include <win32/command_line.h>

using namespace prj;

namespace {

// Finds the entry with a given menu id and starts its help command as a separate process.
// PrjShowContextHelp walks the record's items and launchContextHelp builds the command line.
// Nothing waits for the process, so 1 means only that it started.
int launchContextHelp(PPRJMENU_ITEM item) {
  IPHTrace trace("launchContextHelp(PPRJMENU_ITEM)", 3, kComponent);
  IString command(item->helpCommand);
  const IString topic(item->helpTopic);
  // With topic "intro", "view %TOPIC% -n" becomes "view intro -n", and plain "view" becomes "view
  // intro".
  if (command.includes("%TOPIC%"))
    command.change("%TOPIC%", topic);
  else
    command += " " + topic;
  const IString program = command.word(1);
  // An index of 0 means there is no second word. Otherwise everything after the program name is
  // passed on as one argument, blanks included.
  const unsigned second = command.indexOfWord(2);
  const IString argument = second == 0 ? IString() : command.subString(second);
  trace.write("Spawning context help command => " + program + " " + argument);
  if (program.isEmpty())
    return 0;
  std::string line = win32::command_line_of({program.str(), argument.str()});
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return 0;
  // Closing the handles does not end the process; keeping them open would leak them.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 1;
}
} // namespace

extern "C" int PrjShowContextHelp(LHANDLE handle, unsigned short menuId) {
  const char *scope = "PrjShowContextHelp(LHANDLE,USHORT)";
  IPHTrace trace(scope, 3, kComponent);
  PPRJMENU menu = record(handle);
  if (menu == nullptr)
    return 0;
  try {
    for (PPRJMENU_ITEM item = menu->items; item != nullptr; item = item->next)
      if (item->menuId == menuId)
        return launchContextHelp(item);
  } catch (const IException &exception) {
    traceException(trace, scope, &exception);
  } catch (...) {
    traceException(trace, scope, nullptr);
  }
  return 0;
}
