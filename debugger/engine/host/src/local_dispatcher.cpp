#include "local_dispatcher.hpp"

#include "epdc_command.hpp"

std::unique_ptr<EPDC_Command>
Local_Dispatcher::handle_other(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Unsupported_Command>(request, model);
}
