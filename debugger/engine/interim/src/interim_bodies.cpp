// Least bodies until the debuggee-control layer exists: a root whose system
// answers none.
#include "engine_host_factories.hpp"
#include "engine_host_services.hpp"
#include "program_model_root.hpp"

namespace {

class Interim_Program_Model_Root : public Program_Model_Root {
public:
  using Program_Model_Root::Program_Model_Root;
  Debuggee_OS *system() override {
    return host_services() == nullptr ? nullptr
                                      : host_services()->debuggee_os();
  }
};

} // namespace

std::unique_ptr<Program_Model_Root>
make_program_model_root(Engine_Host_Services *host, Request_Queue *queue) {
  return std::make_unique<Interim_Program_Model_Root>(host, queue);
}
