// The program's session parts: the control object's one Application (made
// after a prepare or attach reply, destroyed before the session starts
// again), the session control window, the project manager's integration,
// the start-up logo and the tutorial.
#include "control/session_part_maker.hpp"

#include "control/control_object.hpp"
#include "control/session_parts.hpp"
#include "model/application.hpp"
#include "session/session_control_frame.hpp"
#include "the_control_object.hpp"

#include <memory>

namespace {

struct Holder {
  // The Application asks the services to its end: they go after it.
  std::shared_ptr<SessionServices> services;
  std::unique_ptr<DebuggeeApplication> application;
  // At the process's end the control object and its connection are gone:
  // the Application then neither stops the program nor deregisters.
  ~Holder() { theControlObject = nullptr; }
};
Holder &holder() {
  static Holder held;
  return held;
}

class ProgramSessionParts final : public SessionPartMaker {
public:
  void createApplication(ControlObjectWindow &control) override {
    destroyApplication();
    // The Application registers itself with the control object.
    holder().services = control.sharedServices();
    holder().application = std::make_unique<DebuggeeApplication>(*holder().services);
  }

  void destroyApplication() override {
    holder().application.reset();
    holder().services.reset();
  }

  void createSessionControlWindow(SessionServices &services, Application *application) override {
    SessionControlFrame &frame = SessionControlFrame::create(services, application);
    frame.IWindow::show(true);
  }

  std::unique_ptr<Integration> makeIntegration(ControlObjectWindow &control) override {
    return std::make_unique<ProjectIntegration>(&control);
  }

  void showStartupLogo(ControlObjectWindow &control) override { StartupLogo logo(&control); }

  int launchHelpViewer(ControlObjectWindow &control) override {
    return ::launchHelpViewer(control.dialogManager());
  }
};

} // namespace

SessionPartMaker &programSessionParts() {
  static ProgramSessionParts parts;
  return parts;
}
