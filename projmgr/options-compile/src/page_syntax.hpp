// The Syntax page: CURRENCY, INCLUDE, INCAFTER, LANGLVL and LIMITS.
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

// The CURRENCY, INCLUDE, INCAFTER, LANGLVL and LIMITS controls are members of this canvas, which
// is also the handler for their selection, key, spin and command events. The canvas and its
// handler bases therefore share one lifetime, and a handler must stop listening to a control
// before that control goes.
class MCellPSyntax : public IMultiCellCanvas,
                     public ISelectHandler,
                     public IKeyboardHandler,
                     public ISpinHandler,
                     public ICommandHandler {
public:
  static constexpr unsigned long canvasId = 1200;
  // Posted to the CURRENCY text after a key, so that it follows the field.
  static constexpr unsigned long currencyCommand = 1224;

  MCellPSyntax(unsigned long id, IWindow *parent);
  ~MCellPSyntax() override;
  void RefreshOptions(COBOL_OPTIONS *block);
  void SaveOptions(COBOL_OPTIONS *block);

  // Option-text fields and editing controls, by window id.
  IEntryField &field(unsigned long id);
  ITextSpinButton &spin(unsigned long id);

protected:
  // The result of each handler tells the class library whether the event is finished: true ends it
  // here, false lets later handlers and the control itself see it.
  bool selected(ISelectEvent &event) override;
  bool characterKeyPress(IKeyboardEvent &event) override;
  bool virtualKeyPress(IKeyboardEvent &event) override;
  bool spinEnded(IEvent &event) override;
  bool command(ICommandEvent &event) override;

private:
  class SCPLanglvl : public ISetCanvas {
  public:
    using ISetCanvas::ISetCanvas;
  };
  class SCPLimits : public ISetCanvas {
  public:
    using ISetCanvas::ISetCanvas;
  };
  // Level comes first here, although extension_ is declared before level_. Both are string views,
  // so swapped arguments still compile.
  void showLanglvl(std::string_view level, std::string_view extension);
  // The parameter order differs from the members' order (fixeddec_, fixedbin_, extname_, name_),
  // and the compiler cannot catch a mix-up.
  void showLimits(std::string_view extname, std::string_view fixeddec, std::string_view name,
                  std::string_view fixedbin);
  void postCurrency();

  IStaticText heading_, textHeading_, currencyLabel_;
  IEntryField currency_;
  IStaticText unused_;
  IEntryField currencyText_;
  IStaticText includeLabel_;
  IEntryField include_;
  IStaticText incafterLabel_;
  IEntryField incafter_;
  // Members are constructed in declaration order, so this set canvas exists before the labels and
  // spin buttons declared after it.
  SCPLanglvl langlvl_;
  IStaticText langlvlHeading_, extensionLabel_, levelLabel_;
  ITextSpinButton extension_, level_;
  IEntryField langlvlText_;
  SCPLimits limits_;
  IStaticText limitsHeading_, fixeddecLabel_, fixedbinLabel_, extnameLabel_, nameLabel_;
  ITextSpinButton fixeddec_, fixedbin_, extname_, name_;
  IEntryField limitsText_;
};

class VPPSyntax : public PageViewPort<MCellPSyntax> {
public:
  static constexpr unsigned long windowId = 1299;
  using PageViewPort::PageViewPort;
};

} // namespace orxvcopt
