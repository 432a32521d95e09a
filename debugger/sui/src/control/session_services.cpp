// The control object's session services: each one asks the control object.
#include "session_services.hpp"

#include "control_object.hpp"
#include "error_reporting.hpp"

#include <memory>

namespace {

class ControlObjectServices final : public SessionServices {
public:
  explicit ControlObjectServices(ControlObjectWindow &control) : control_(control) {}

  bool isRequestPending() const override { return control_.isRequestPending(); }
  uint16_t waitForEngineReply(int code, void *target, ReplyWaitOptions options) override {
    return control_.waitForEngineReply(code, target, options.applyChanges ? 1 : 0,
                                       options.showMessage ? 1 : 0, 0);
  }
  int16_t toolkitHandle() const override { return control_.toolkitHandle(); }
  void sendEvent(unsigned eventNumber, unsigned long parameter1,
                 unsigned long parameter2) override {
    control_.sendEvent(eventNumber, parameter1, parameter2);
  }
  void showPendingMessage() override { control_.showPendingMessage(); }
  int currentRequestCode() const override { return control_.currentRequestCode(); }
  void *currentRequestTarget() const override { return control_.currentRequestTarget(); }
  void showSessionBusyMessage(unsigned long messageId, int running) override {
    control_.showSessionBusyMessage(messageId, running);
  }
  void showSessionReadyMessage() override { control_.showSessionReadyMessage(); }

  void runProgram() override { control_.runProgram(); }
  void haltProgram() override { control_.haltProgram(); }
  void exitDebugger() override { control_.exitDebugger(); }
  void activateSessionWindow() override { control_.activateSessionWindow(); }

  SettingsManager *settingsManager() const override { return control_.settingsManager.get(); }
  DialogManager *dialogManager() const override { return control_.dialogManager(); }
  IDynamicLinkLibrary *resourceLibrary() const override { return control_.resourceLibrary(); }
  std::string resourceText(int number) const override { return ::resourceText(number); }

  void beep() override { ::beep(); }
  void reportFatalError(const char *location, uint16_t code) override {
    ::reportFatalError(location, code);
  }
  void reportToolkitFailure(const char *location) override { ::reportToolkitFailure(location); }

private:
  ControlObjectWindow &control_;
};

} // namespace

std::unique_ptr<SessionServices> makeSessionServices(ControlObjectWindow &control) {
  return std::make_unique<ControlObjectServices>(control);
}
