// Least bodies until the debuggee-control and symbol layers exist: a root
// whose system answers none and an evaluator manager with empty lists.
#include "engine_host_factories.hpp"
#include "engine_host_services.hpp"
#include "evaluator_manager.hpp"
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

class Interim_Evaluator_Manager : public Evaluator_Manager {
public:
  std::vector<uint8_t> languages() override { return {}; }
  void language_name(uint8_t, IString &result) override { result = IString(); }
  void set_current_language(uint8_t) override {}
  std::vector<uint8_t> representation_codes() override { return {}; }
  void representation_name(uint8_t, IString &result) override {
    result = IString();
  }
  void *service_block() override { return nullptr; }
  // No evaluator is loaded, so there are no name services and names stay as read.
  CUL_Pointer_List<Language_Handler> &disassemblers() override { return handlers_; }

private:
  CUL_Pointer_List<Language_Handler> handlers_;
};

} // namespace

std::unique_ptr<Program_Model_Root>
make_program_model_root(Engine_Host_Services *host, Request_Queue *queue) {
  return std::make_unique<Interim_Program_Model_Root>(host, queue);
}

std::unique_ptr<Evaluator_Manager>
make_evaluator_manager(CUL_OS_Services *, const IString &, void *, int32_t) {
  return std::make_unique<Interim_Evaluator_Manager>();
}
