// The System page: SYSTEM and DEFAULT.
#pragma once

#include "option_page.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <ikeyboard.hpp>
#include <ilistctl.hpp>
#include <imenu_handler.hpp>
#include <iselhdr.hpp>
#include <ispinhdr.hpp>

namespace orxvcopt {

// A canvas holding the SYSTEM and DEFAULT controls that also handles their events. RefreshOptions
// and SaveOptions move values between an option block and the controls; in between, spinEnded and
// the posted defaultCommand keep the two read-only previews in step with the input.
class MCellPSystem : public IMultiCellCanvas,
                     public ISelectHandler,
                     public IKeyboardHandler,
                     public ISpinHandler,
                     public ICommandHandler {
public:
  static constexpr unsigned long canvasId = 6200;
  // Posted to the DEFAULT field after a key, so that the preview follows it.
  static constexpr unsigned long defaultCommand = 6213;

  MCellPSystem(unsigned long id, IWindow *parent);
  ~MCellPSystem() override;
  void RefreshOptions(COBOL_OPTIONS *block);
  void SaveOptions(COBOL_OPTIONS *block);

  ITextSpinButton &system() { return system_; }
  ITextSpinButton &system2() { return system2_; }
  IEntryField &systemText() { return systemText_; }
  IEntryField &defaults() { return default_; }
  IEntryField &defaultText() { return defaultText_; }

protected:
  // Selection events need no action on this page, and false passes them on.
  bool selected(ISelectEvent &) override { return false; }
  bool characterKeyPress(IKeyboardEvent &event) override;
  bool virtualKeyPress(IKeyboardEvent &event) override;
  bool spinEnded(IEvent &event) override;
  bool command(ICommandEvent &event) override;

private:
  // Declaration order is construction order, so the constructor's initialiser list has to keep the
  // same sequence.
  ITextSpinButton system_, system2_;
  IEntryField systemText_, default_, defaultText_;
  IStaticText heading_, textHeading_, systemLabel_, systemLabel1_, systemLabel2_, defaultLabel_;
};

class VPPSystem : public PageViewPort<MCellPSystem> {
public:
  // The viewport has an id of its own, apart from the 6200 of the canvas.
  static constexpr unsigned long windowId = 6499;
  using PageViewPort::PageViewPort;
};

} // namespace orxvcopt
