#include "host/engine_host_services.hpp"

#include "eval/evaluator_manager.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_factories.hpp"
#include "host/image_loader.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/debuggee_os.hpp"

Engine_Host_Services::Engine_Host_Services(Request_Queue *queue)
    : Host_Services_Base(queue), queue_(queue) {
  os_ = std::make_unique<Host_OS_Services>(this, IString());
  set_os_services(os_.get());
}

Engine_Host_Services::~Engine_Host_Services() {
  // The debuggee layer holds the loader and the machine, so it goes first.
  debuggee_os_.reset();
  image_loader_.reset();
  evaluator_manager_.reset();
  machine_.reset();
  set_os_services(nullptr);
  os_.reset();
}

void Engine_Host_Services::evaluator_suffix_for_language(
    CUL_Pointer_List<IString> &list, uint8_t language) {
  const char *code = nullptr;
  switch (language) {
  case 2:
  case 3:
    code = "xcx";
    break;
  case 5:
    code = "xrp";
    break;
  case 6:
    code = "xcb";
    break;
  case 8:
    code = "xsm";
    break;
  case 9:
    code = "xpl";
    break;
  case 12:
    code = "xjv";
    break;
  default:
    return;
  }
  auto name = std::make_unique<IString>();
  library_file_name(*name, code, ".dll");
  list.append(name.release());
}

Evaluator_Manager *Engine_Host_Services::evaluator_manager(void *owner) {
  // The services block registers its stack droppers with the model it is
  // given; without one, every stop would read the call stack of the first.
  if (evaluator_manager_ == nullptr)
    evaluator_manager_ = make_evaluator_manager(
        os_.get(), IString(), owner != nullptr ? owner : program_model_, client_type());
  return evaluator_manager_.get();
}

Image_Loader *Engine_Host_Services::image_loader() {
  if (image_loader_ == nullptr)
    image_loader_ = make_image_loader(IString(), os_.get(), context_word());
  return image_loader_.get();
}

const CUL_Pointer_List<Language_Handler> *Engine_Host_Services::context_word() {
  if (context_word_ == nullptr)
    if (Evaluator_Manager *manager = evaluator_manager(nullptr))
      context_word_ = &manager->disassemblers();
  return context_word_;
}

Debuggee_OS *Engine_Host_Services::debuggee_os() {
  if (debuggee_os_ != nullptr)
    return debuggee_os_.get();
  HSL_Machine *target = machine();
  if (target == nullptr)
    return nullptr;
  Image_Loader *loader = image_loader();
  if (loader == nullptr)
    return nullptr;
  debuggee_os_ = make_debuggee_os(queue_, target, loader, client_type() != 4);
  return debuggee_os_.get();
}

HSL_Machine *Engine_Host_Services::machine() {
  if (!machine_asked_) {
    machine_asked_ = true;
    if (const HSL_Machine_Description *description =
            target_machine_description(os_.get()))
      machine_ = make_hsl_machine(description);
  }
  return machine_.get();
}

void *Engine_Host_Services::evaluator_services() {
  if (evaluator_services_ == nullptr && evaluator_manager_ != nullptr)
    evaluator_services_ = evaluator_manager_->service_block();
  return evaluator_services_;
}
