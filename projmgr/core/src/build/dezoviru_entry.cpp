// IPHDezoViru: the DezoViru program's entry.
#include "mmake_batch.hpp"
#include "mmake_window.hpp"

#include "dezoviru_global.hpp"
#include "iph_output.hpp"

#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <iostream>

namespace {
constexpr IPH_ULONG unsavedMakefile = 11054;
}

int32_t IPHDezoViru(const char *projectName, IPHMMakeOptions options) {
  IPHTrace trace("IPHDezoViru(char*,IPHMMakeOptions)", 2, "");
  const IString name = projectName != nullptr ? projectName : "";
  try {
    // Prompting and display both set (2, not given, counts as set): the window.
    if (options.display != IPHOptionOff && options.prompt != IPHOptionOff) {
      IPHMMakeWindow window(IPHMMakeWindow::windowId, name, options);
      window.showModally();
      // A makefile made and left unsaved is not the one on disk: make would build what the
      // person chose not to keep.
      if (window.isMakefileMade() == 1 && dezoviruGlobal.output != nullptr &&
          dezoviruGlobal.output->saved == 0) {
        std::cerr << IPHMessageText(unsavedMakefile).data() << std::endl;
        return static_cast<int32_t>(unsavedMakefile);
      }
      return 0;
    }
    IPHMMake frontEnd(name, options);
    return frontEnd.run();
  } catch (...) {
    return dezoviruShowException();
  }
}
