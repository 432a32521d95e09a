// The binding of every window and dialog to the one help manager of the
// process: made with the first frame that needs help, pointed at the frame
// the user works in, loaded once with the engine's help file.
#pragma once

#include <ihelp.hpp>

#include <memory>

class HelpManager;
class IFrameWindow;
class SessionServices;

class HelpBinding {
public:
  HelpManager &helpManager() { return *manager_; }

private:
  friend HelpBinding &helpSupport(IFrameWindow *frame);
  std::unique_ptr<HelpManager> manager_;
};

// The binding: made on the first call for FRAME (then the help file is
// loaded); every later call associates the help manager with FRAME.
HelpBinding &helpSupport(IFrameWindow *frame);
// Adds the engine's help file once: an engine without a name is asked again
// next time; a name not on the HELP path (without HTML help) is given up.
void loadHelpLibraries(HelpBinding &binding);
// Whether a help file was given to the help manager: without one the help
// items and F1 answer with the help notice, which says where the help is.
bool helpInstalled();
// The help loaded for FRAME; true when a help file is there, otherwise the
// help notice (made with SERVICES over FRAME) has said where the help is.
bool helpOrNotice(SessionServices &services, IFrameWindow *frame);
// A new session in the same process (tests): no binding, nothing loaded.
void forgetHelpSupport();

// Carried by every frame and dialog: an activation or a help request keeps
// the help manager on the window; help the help system has nothing for is
// answered with the help notice dialog, made with SERVICES.
class HelpSupportHandler : public IHelpHandler {
public:
  HelpSupportHandler(SessionServices &services, IFrameWindow *frame);
  ~HelpSupportHandler() override;
  HelpSupportHandler(const HelpSupportHandler &) = delete;
  HelpSupportHandler &operator=(const HelpSupportHandler &) = delete;
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  bool helpUndefined(IEvent &event) override;

private:
  SessionServices &services_;
  IFrameWindow *frame_;
};
