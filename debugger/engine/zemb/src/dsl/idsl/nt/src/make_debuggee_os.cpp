// The host makes the services through this maker.
#include "host/engine_host_factories.hpp"
#include "nt/nt_debuggee_os.hpp"

std::unique_ptr<Debuggee_OS> make_debuggee_os(Request_Queue *queue, HSL_Machine *machine,
                                              Image_Loader *loader, bool flag) {
  return std::make_unique<NT_Debuggee_OS>(queue, machine, loader, flag);
}
