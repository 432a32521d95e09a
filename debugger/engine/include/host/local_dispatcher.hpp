// The dispatcher of a local connection.
#pragma once

#include "epdc/session/epdc_dispatcher.hpp"

class Local_Dispatcher : public EPDC_Dispatcher {
public:
  using EPDC_Dispatcher::EPDC_Dispatcher;
  // The process requests come with their own commands; every other code is
  // unsupported.
  std::unique_ptr<EPDC_Command> handle_other(EPDC_Stream &request,
                                             EPDC_Model *model) override;
};
