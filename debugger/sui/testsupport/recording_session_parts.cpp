// The recording session parts and their recording integration.
#include "recording_session_parts.hpp"

#include "control/control_object.hpp"
#include "control/session_parts.hpp"
#include "model/application.hpp"

namespace {

// Records every command; enabled while the maker says so, and the browser is
// there while enabled for a language kind of 1 or 2.
class RecordingIntegration final : public Integration {
public:
  // The maker must outlive each integration it hands out, because the destructor below still
  // counts in it.
  RecordingIntegration(RecordingSessionParts &parts, ControlObjectWindow &control)
      : parts_(parts), control_(control) {}
  ~RecordingIntegration() override { ++parts_.integrationReleases; }
  bool isEnabled() const override { return parts_.integrationEnabled; }
  // Both conditions are read afresh on each call: enabled with language kind 2 gives true, enabled
  // with kind 0 gives false, and a disabled integration gives false for any kind.
  bool isBrowserAvailable() const override {
    return isEnabled() && (control_.languageKind == 1 || control_.languageKind == 2);
  }
  void createMenus(IWindow *) override { parts_.record("createMenus()"); }
  void destroyMenus(IWindow *) override { parts_.record("destroyMenus()"); }
  void launchAction(IWindow *, unsigned long id, const std::string &fileName) override {
    parts_.record("launchAction(" + std::to_string(id) + "," + fileName + ")");
  }
  void launchHelp(IWindow *, unsigned long id) override {
    parts_.record("launchHelp(" + std::to_string(id) + ")");
  }
  void editFile(const std::string &fileName, int32_t line) override {
    parts_.record("editFile(" + fileName + "," + std::to_string(line) + ")");
  }
  void openProjectWindow() override { parts_.record("openProjectWindow()"); }
  void browse(unsigned long id, const std::string &text) override {
    parts_.record("browse(" + std::to_string(id) + "," + text + ")");
  }
  void showIndexHelp(const std::string &text) override {
    parts_.record("showIndexHelp(" + text + ")");
  }
  int showProductInformation(IWindow *, uint16_t mode) override {
    parts_.record("showProductInformation(" + std::to_string(mode) + ")");
    return 1;
  }

private:
  RecordingSessionParts &parts_;
  ControlObjectWindow &control_;
};

} // namespace

// Defined here, where the application header is included, because deleting the owned Application
// needs its complete type.
RecordingSessionParts::~RecordingSessionParts() = default;

// The recorded calls belong to the test and stay. An integration still alive at this point adds to
// the zeroed counter when it goes.
void RecordingSessionParts::reset() {
  application_.reset();
  control_ = nullptr;
  makeApplication = nullptr;
  sessionWindow = nullptr;
  integrationEnabled = false;
  integrationParts = nullptr;
  integrationReleases = 0;
}

// The request is written before the maker runs, so it is in the list even when nothing gets made.
void RecordingSessionParts::createApplication(ControlObjectWindow &control) {
  record("createApplication()");
  std::unique_ptr<Application> made =
      makeApplication ? makeApplication(control.services()) : nullptr;
  // Leaving here keeps both the earlier Application and the control object remembered with it.
  if (made == nullptr)
    return;
  // Ownership stays with this object; the control object receives just the raw pointer.
  application_ = std::move(made);
  control_ = &control;
  control.setApplication(application_.get());
}

// May be called with no Application: then only "destroyApplication()" is written, and a second
// call in a row does no more than that.
void RecordingSessionParts::destroyApplication() {
  record("destroyApplication()");
  // keepProgram has to be read before the reset below destroys the object that holds it.
  if (application_ != nullptr)
    record("keepProgram(" + std::to_string(application_->keepProgram) + ")");
  // The control object loses its pointer first, so it never holds one to the destroyed Application
  // while that is torn down.
  if (control_ != nullptr)
    control_->setApplication(nullptr);
  control_ = nullptr;
  application_.reset();
}

// Makes no window: the services get the test's pointer, which may be null, and the test keeps
// ownership.
void RecordingSessionParts::createSessionControlWindow(SessionServices &services, Application *) {
  record("createSessionControlWindow()");
  services.setSessionWindow(sessionWindow);
}

// Leaves no record on either path; the integration shows up in the list only through what it is
// asked to do.
std::unique_ptr<Integration> RecordingSessionParts::makeIntegration(ControlObjectWindow &control) {
  if (integrationParts != nullptr)
    return integrationParts->makeIntegration(control);
  return std::make_unique<RecordingIntegration>(*this, control);
}

// When another maker is set, the call goes to it and nothing is written here; the same holds for
// launchHelpViewer().
void RecordingSessionParts::showStartupLogo(ControlObjectWindow &control) {
  if (integrationParts != nullptr)
    return integrationParts->showStartupLogo(control);
  record("showStartupLogo()");
}

int RecordingSessionParts::launchHelpViewer(ControlObjectWindow &control) {
  if (integrationParts != nullptr)
    return integrationParts->launchHelpViewer(control);
  record("launchHelpViewer()");
  return 1;
}
