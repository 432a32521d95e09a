// Loading the help library by name and calling its do_ndx_help.
#include "help_library.h"
#include "ls_instance.h"

#include "win32/library.h"

HelpLibrary::~HelpLibrary() {
  if (library)
    FreeLibrary(library);
}

int loadHelpLibrary(LS_INSTANCE &inst) {
  if (!inst.helpLibrary)
    inst.helpLibrary = std::make_unique<HelpLibrary>();
  HelpLibrary &h = *inst.helpLibrary;
  if (!h.library && !inst.helpLibraryName.empty())
    h.library = LoadLibraryA(inst.helpLibraryName.c_str());
  if (h.library && !h.ndxHelpEntry)
    h.ndxHelpEntry = reinterpret_cast<NdxHelpFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(h.library, "do_ndx_help")));
  if (!h.library || !h.ndxHelpEntry) {
    inst.helpLibrary.reset();
    return 1;
  }
  return 0;
}

int callHelpLibrary(LS_INSTANCE &inst, const char *topic, const char *language) {
  if (!inst.helpLibrary || !inst.helpLibrary->ndxHelpEntry)
    return 0;
  return inst.helpLibrary->ndxHelpEntry(topic, language);
}
