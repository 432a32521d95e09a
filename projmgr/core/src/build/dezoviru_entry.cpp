// IPHDezoViru: the DezoViru program's entry.
#include "mmake_batch.hpp"
#include "mmake_window.hpp"

#include <iphtrace.hpp>

int32_t IPHDezoViru(const char *projectName, IPHMMakeOptions options) {
  IPHTrace trace("IPHDezoViru(char*,IPHMMakeOptions)", 2, "");
  const IString name = projectName != nullptr ? projectName : "";
  try {
    // Prompting and display both set (2, not given, counts as set): the window.
    if (options.display != IPHOptionOff && options.prompt != IPHOptionOff) {
      IPHMMakeWindow window(IPHMMakeWindow::windowId, name, options);
      window.showModally();
      return 0;
    }
    IPHMMake frontEnd(name, options);
    return frontEnd.run();
  } catch (...) {
    return dezoviruShowException();
  }
}
