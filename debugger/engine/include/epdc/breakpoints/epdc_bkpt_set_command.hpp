// EPDC_BKPT_SET (1): makes a breakpoint, or replaces one, from a breakpoint
// request.
#pragma once

#include "epdc/session/epdc_command.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"

#include <functional>
#include <map>

class Breakpoint_Request;
class EPDC_Breakpoint_Table;

// A request of the front end, as the breakpoint classes keep it.
class Front_End_Request : public Engine_Breakpoint_Request {
public:
  explicit Front_End_Request(const Breakpoint_Request &request) {
    Breakpoint_Request::operator=(request);
  }
  const IString &module_name() override { return text_2; }
  const IString &source_file_name() override { return text_4; }
  uint32_t thread_word() override { return thread_id; }
  bool engine_made() override { return false; }
  EPDC_Entry *entry() override { return nullptr; }
};

class EPDC_Bkpt_Set_Command : public EPDC_Command {
public:
  // Makes the breakpoint of one location type; sets RESULT to 0 when it was
  // made, else to the reason and ERROR to its text, if any.
  using Breakpoint_Maker = std::function<std::unique_ptr<EPDC_Breakpoint>(
      const Breakpoint_Request &request, uint32_t identifier, EPDC_Breakpoint_Table *table,
      uint32_t &result, IString &error)>;

  EPDC_Bkpt_Set_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

  // The maker of a location type; an empty maker takes the type away.
  static void set_breakpoint_maker(uint16_t location_type, Breakpoint_Maker maker);

private:
  IString message_;
};

// Sets the maker of TYPE, or takes it away when MAKER is empty.
void set_breakpoint_maker(std::map<uint16_t, EPDC_Bkpt_Set_Command::Breakpoint_Maker> &makers,
                          uint16_t type, EPDC_Bkpt_Set_Command::Breakpoint_Maker maker);

std::unique_ptr<EPDC_Command> make_bkpt_set_command(EPDC_Stream &request, EPDC_Model *model);
