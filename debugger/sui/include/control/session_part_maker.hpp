// SessionPartMaker: what the control object has made for it by other parts of
// the program: the Application after a prepare or attach reply, the session
// control window, the integration with the project manager, the start-up
// logo and the tutorial's help viewer. The control object is handed one when
// it is made and keeps it; the program's is programSessionParts().
#pragma once

#include <memory>

class Application;
class ControlObjectWindow;
class Integration;
class SessionServices;

class SessionPartMaker {
public:
  virtual ~SessionPartMaker() = default;
  // The one Application, after the first successful prepare or attach, on
  // CONTROL's services; any earlier one goes first.
  virtual void createApplication(ControlObjectWindow &control) = 0;
  // The Application goes (it stops the program unless it is kept or a
  // request is outstanding); the control object then has none.
  virtual void destroyApplication() = 0;
  // Makes the session control window of APPLICATION, with SERVICES, and
  // shows it; it registers itself.
  virtual void createSessionControlWindow(SessionServices &services, Application *application) = 0;
  virtual std::unique_ptr<Integration> makeIntegration(ControlObjectWindow &control) = 0;
  // The product information as the logo while CONTROL starts; returns when
  // it has closed.
  virtual void showStartupLogo(ControlObjectWindow &control) = 0;
  // The tutorial in the help viewer; 0 when the viewer could not be started.
  virtual int launchHelpViewer(ControlObjectWindow &control) = 0;
};

// The program's maker: the real parts (in the integration library).
SessionPartMaker &programSessionParts();
