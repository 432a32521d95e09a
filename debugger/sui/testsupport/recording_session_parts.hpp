// RecordingSessionParts: the session part maker of the window program's unit
// tests. Each part it is asked for is written to the list of calls the test
// hands it; the Application is what the test's maker makes, the session
// window the one the test set, the integration a recording one.
#pragma once

#include "control/session_part_maker.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SessionControlWindow;

class RecordingSessionParts : public SessionPartMaker {
public:
  // "createApplication()", "destroyApplication()" (then "keepProgram(1)" when
  // there was one), "createSessionControlWindow()", "showStartupLogo()",
  // "launchHelpViewer()"; the integration's: "createMenus()",
  // "destroyMenus()", "launchAction(9000,/src/main.c)", "launchHelp(2806)",
  // "editFile(/src/main.c,12)", "openProjectWindow()",
  // "showIndexHelp(COMPUTE)", "browse(2943,COMPUTE)",
  // "showProductInformation(1)".
  explicit RecordingSessionParts(std::vector<std::string> &calls) : calls_(calls) {}
  ~RecordingSessionParts() override;

  // ---- What the parts are ----
  // Makes the Application on the services; the control object is then given
  // it. When there is none, or it makes none, the control object keeps what
  // it has.
  std::function<std::unique_ptr<Application>(SessionServices &)> makeApplication;
  // What createSessionControlWindow hands the services.
  SessionControlWindow *sessionWindow = nullptr;
  // Whether the integration is enabled; read on every question.
  bool integrationEnabled = false;
  // When set, the integration, the start-up logo and the tutorial are this
  // maker's (the real ones, for the tests of those).
  SessionPartMaker *integrationParts = nullptr;

  // ---- What became of them ----
  // The Application made and not yet destroyed.
  Application *application() const { return application_.get(); }
  // Integrations destroyed.
  int integrationReleases = 0;
  // The Application goes without a record, and every answer is as made.
  void reset();

  void createApplication(ControlObjectWindow &control) override;
  void destroyApplication() override;
  void createSessionControlWindow(SessionServices &services, Application *application) override;
  std::unique_ptr<Integration> makeIntegration(ControlObjectWindow &control) override;
  void showStartupLogo(ControlObjectWindow &control) override;
  int launchHelpViewer(ControlObjectWindow &control) override;

  void record(const std::string &call) { calls_.push_back(call); }

private:
  std::vector<std::string> &calls_;
  std::unique_ptr<Application> application_;
  // The control object the Application was given to (none while there is
  // no Application).
  ControlObjectWindow *control_ = nullptr;
};
