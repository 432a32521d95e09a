// EPDC_FE_SEARCH_INFO (227): the directories along which the front end may
// look for a part's source file itself, or the name the engine did not find.
#pragma once

#include "epdc/views/source_request_support.hpp"

class EPDC_Part;

class EPDC_Search_Info_Command : public Source_Request_Command {
public:
  EPDC_Search_Info_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  EPDC_Part *part_ = nullptr;
};

std::unique_ptr<EPDC_Command> make_search_info_command(EPDC_Stream &request, EPDC_Model *model);
