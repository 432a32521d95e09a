// Loading the help library by name and calling its do_ndx_help.
#include "help_library.h"
#include "ls_instance.h"

#include <dlfcn.h>
#include <string>

HelpLibrary::~HelpLibrary() {
  if (library)
    dlclose(library);
}

namespace {

// The folder this library was loaded from, ending in "/", or empty.
std::string ownFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void *>(&callHelpLibrary), &info) || !info.dli_fname)
    return "";
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// NAME.so beside the parser first, then along the library path.
void *openByName(const std::string &name) {
  if (name.empty())
    return nullptr;
  std::string file = name + ".so";
  std::string folder = ownFolder();
  if (!folder.empty())
    if (void *h = dlopen((folder + file).c_str(), RTLD_NOW | RTLD_LOCAL))
      return h;
  return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

int loadHelpLibrary(LS_INSTANCE &inst) {
  if (!inst.helpLibrary)
    inst.helpLibrary = std::make_unique<HelpLibrary>();
  HelpLibrary &h = *inst.helpLibrary;
  if (!h.library)
    h.library = openByName(inst.helpLibraryName);
  if (h.library && !h.ndxHelpEntry)
    h.ndxHelpEntry = reinterpret_cast<NdxHelpFn>(dlsym(h.library, "do_ndx_help"));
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
