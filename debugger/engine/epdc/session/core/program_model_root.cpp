#include "epdc/session/program_model_root.hpp"

#include "host/engine_host_services.hpp"
#include "hsl/hsl_machine.hpp"

#include <algorithm>

Program_Model_Root::Program_Model_Root(Engine_Host_Services *host,
                                       Request_Queue *queue)
    : host_(host), queue_(queue) {}

Program_Model_Root::~Program_Model_Root() = default;

void Program_Model_Root::add_observer(Program_Model_Observer *observer) {
  observers_.push_back(observer);
}

void Program_Model_Root::remove_observer(Program_Model_Observer *observer) {
  for (size_t i = observers_.size(); i-- > 0;) {
    if (observers_[i] != observer)
      continue;
    observers_.erase(observers_.begin() + static_cast<std::ptrdiff_t>(i));
    if (i <= cursor_)
      --cursor_;
    return;
  }
}

const Intel_Instruction_Set *Program_Model_Root::instruction_set() const {
  HSL_Machine *machine = host_ == nullptr ? nullptr : host_->machine();
  return machine == nullptr ? nullptr : machine->instruction_set();
}

CUL_OS_Services *Program_Model_Root::os_services() const {
  return host_ == nullptr ? nullptr : host_->os_services();
}
