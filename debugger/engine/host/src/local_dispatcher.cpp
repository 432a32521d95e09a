#include "host/local_dispatcher.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/programs/epdc_process_activelist_command.hpp"
#include "epdc/programs/epdc_process_attach_command.hpp"
#include "epdc/programs/epdc_process_detach_command.hpp"
#include "epdc/programs/epdc_process_details_command.hpp"
#include "epdc/programs/epdc_process_list_command.hpp"
#include "epdc/session/epdc_command.hpp"

std::unique_ptr<EPDC_Command> Local_Dispatcher::handle_other(EPDC_Stream &request,
                                                             EPDC_Model *model) {
  switch (request.peek_code()) {
  case EPDC_PROCESS_LIST_GET:
    return std::make_unique<EPDC_Process_List_Command>(request, model);
  case EPDC_PROCESS_DETAILS_GET:
    return std::make_unique<EPDC_Process_Details_Command>(request, model);
  case EPDC_PROCESS_ATTACH:
  case EPDC_PROCESS_ATTACH2:
    return std::make_unique<EPDC_Process_Attach_Command>(request, model);
  case EPDC_PROCESS_ACTIVELIST_GET:
    return std::make_unique<EPDC_Process_Activelist_Command>(request, model);
  case EPDC_PROCESS_DETACH:
    return std::make_unique<EPDC_Process_Detach_Command>(request, model);
  default:
    return std::make_unique<EPDC_Unsupported_Command>(request, model);
  }
}
