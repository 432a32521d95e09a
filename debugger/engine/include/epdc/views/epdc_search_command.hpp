// EPDC_SEARCH (24): the next line of a part's view that holds a text, from
// a line and column on, wrapping once to the top.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Search_Command : public EPDC_Command {
public:
  EPDC_Search_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
  uint32_t line() const { return line_; }
  uint32_t column() const { return column_; }

private:
  uint32_t line_ = 0;
  uint32_t column_ = 0;
};

std::unique_ptr<EPDC_Command> make_search_command(EPDC_Stream &request, EPDC_Model *model);
