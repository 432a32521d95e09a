// EPDC_STEP (2): every step, go and run-to-location; answered when the
// debuggee stops again, with the breakpoints hit on the way.
#pragma once

#include "epdc/session/epdc_command.hpp"
#include "model/locations/epdc_location.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Run_Action;

class EPDC_Step_Command : public EPDC_Command {
public:
  EPDC_Step_Command(EPDC_Stream &request, EPDC_Model *model);
  ~EPDC_Step_Command() override;

  EPDC_Command *as_step_command() override { return this; }
  void note_hit_breakpoint(EPDC_Breakpoint *breakpoint) override;
  // None while the program ended during the step.
  uint32_t changed_info_bits() override;
  std::unique_ptr<EPDC_Stream> build_reply() override;

  struct Hit {
    uint32_t identifier;
    uint8_t type;
  };
  const std::vector<Hit> &hits() const { return hits_; }

private:
  // Kept by value: a breakpoint hit may be gone before the reply.
  std::vector<Hit> hits_;
  // The action refers to the location for its whole life.
  EPDC_Location location_;
  std::unique_ptr<EPDC_Run_Action> action_;
  bool no_changes_ = false;
};

std::unique_ptr<EPDC_Command> make_step_command(EPDC_Stream &request, EPDC_Model *model);
