// The Application: registration with the control object, running the
// program and stopping it when the session ends.
#include "model/application.hpp"

#include "bindings/info_tk.hpp"
#include "bindings/thread_tk.hpp"
#include "control/control_object.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/ui_events.hpp"
#include "the_control_object.hpp"

#include <orxdftk1.h>

namespace {
constexpr uint32_t HALT_NOW = 0;
} // namespace

DebuggeeApplication::DebuggeeApplication(SessionServices &services)
    : Application(services), threadTK_(std::make_unique<ThreadTK>(services)),
      infoTK_(std::make_unique<InfoTK>(services)) {
  keepProgram = 0;
  longRunning = 0;
  theControlObject->setApplication(this);
  messageBoxOpen = 0;
}

DebuggeeApplication::~DebuggeeApplication() {
  destroyProcesses();
  if (theControlObject == nullptr)
    return;
  // A stop sent while another request is outstanding would overtake it; a
  // restarted program is kept on purpose.
  if (!theControlObject->isRequestPending() && keepProgram == 0)
    infoTK_->stopProgram();
  if (theControlObject->application() == this)
    theControlObject->setApplication(nullptr);
}

void DebuggeeApplication::step(int stepKind, unsigned long threadId, unsigned long viewNumber,
                               int flags) {
  longRunning = 0;
  beginExecution(0, 0);
  threadTK_->step(static_cast<uint32_t>(threadId), static_cast<uint16_t>(viewNumber),
                  static_cast<uint8_t>(stepKind), static_cast<uint32_t>(flags));
  // The control object's step timer set longRunning if the step outlasted it.
  endExecution(0, longRunning);
}

void DebuggeeApplication::run() { threadTK_->step(0, 0, ThreadTK::runKind, 1); }

void DebuggeeApplication::runToLocation(unsigned long threadId, unsigned long view) {
  // The event carries the program view the run was chosen in.
  const auto *source = reinterpret_cast<const RunToLocationSource *>(view);
  if (source == nullptr)
    return;
  const ViewLineLocation target = source->runToLocationTarget();
  threadTK_->runToLocation(static_cast<uint32_t>(threadId), target.partId, target.fileIndex,
                           target.viewNumber, target.line, ThreadTK::runToLocationMode);
}

void DebuggeeApplication::startProgram() {
  if (dba_start_program(theControlObject->toolkitHandle(), REQ_START_PROGRAM) != 0)
    reportToolkitFailure("T1.4");
  if (theControlObject->waitForEngineReply(REQ_START_PROGRAM, nullptr, 1, 1, 0) != 0)
    reportToolkitFailure("T1.5");
}

void DebuggeeApplication::halt() {
  if (EngineCapabilities().canHalt() == 0)
    return;
  if (dbx_interrupt_pgm(theControlObject->toolkitHandle(), HALT_NOW) != 0)
    reportToolkitFailure("T1.11");
}
