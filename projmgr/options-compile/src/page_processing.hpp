// The Processing page: OPTIMIZE, COMPILE, PROCEED, SEMANTIC and SYNTAX, each
// a group of radio buttons, and ADDEXT, each with the option text it stores.
#pragma once

#include "option_page.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <ikeyboard.hpp>
#include <imenu_handler.hpp>
#include <iselhdr.hpp>
#include <ispinhdr.hpp>

#include <memory>
#include <vector>

namespace orxvcopt {

// Gathers the five radio groups and their option texts behind one index, so group(i) and
// groupText(i) belong together. RefreshOptions() and SaveOptions() both work on a COBOL_OPTIONS
// block that the caller passes in. Select events come in through selected(); the key, command and
// spin overrides return false, which lets those events travel on to the next handler.
class MCellPProcessing : public IMultiCellCanvas,
                         public ISelectHandler,
                         public IKeyboardHandler,
                         public ISpinHandler,
                         public ICommandHandler {
public:
  static constexpr unsigned long canvasId = 1200;
  // Sizes groups_ and groupTexts_, so valid indexes run from 0 to 4. A further group needs a
  // higher count, a subclass with the next number and an entry in both arrays.
  static constexpr int groupCount = 5;

  // A titled group of radio buttons; their owner is the page.
  class SCPRadios : public ISetCanvas {
  public:
    SCPRadios(unsigned long id, IWindow *page, int group);
    // The group owns its buttons. The vector is destroyed before the ISetCanvas base, so no button
    // outlives the canvas it sits on.
    std::vector<std::unique_ptr<IRadioButton>> buttons;
  };
  class SCPOptimize : public SCPRadios {
  public:
    // The number handed to SCPRadios is the position in page order, from 0 here to 4 for
    // SCPSyntax.
    SCPOptimize(unsigned long id, IWindow *page) : SCPRadios(id, page, 0) {}
  };
  class SCPCompile : public SCPRadios {
  public:
    SCPCompile(unsigned long id, IWindow *page) : SCPRadios(id, page, 1) {}
  };
  class SCPProceed : public SCPRadios {
  public:
    SCPProceed(unsigned long id, IWindow *page) : SCPRadios(id, page, 2) {}
  };
  class SCPSemantic : public SCPRadios {
  public:
    SCPSemantic(unsigned long id, IWindow *page) : SCPRadios(id, page, 3) {}
  };
  class SCPSyntax : public SCPRadios {
  public:
    SCPSyntax(unsigned long id, IWindow *page) : SCPRadios(id, page, 4) {}
  };

  MCellPProcessing(unsigned long id, IWindow *parent);
  ~MCellPProcessing() override;
  void RefreshOptions(COBOL_OPTIONS *block);
  void SaveOptions(COBOL_OPTIONS *block);

  // Groups in page order: OPTIMIZE, COMPILE, PROCEED, SEMANTIC, SYNTAX.
  SCPRadios &group(int index) { return *groups_[index]; }
  // The index is not checked here; the caller keeps it between 0 and groupCount - 1.
  IEntryField &groupText(int index) { return *groupTexts_[index]; }
  ICheckBox &addext() { return addext_; }
  IEntryField &addextText() { return addextText_; }

protected:
  bool selected(ISelectEvent &event) override;
  bool characterKeyPress(IKeyboardEvent &) override { return false; }
  bool virtualKeyPress(IKeyboardEvent &) override { return false; }
  bool command(ICommandEvent &) override { return false; }
  // The page has no spin button.
  bool spinEnded(IEvent &) override { return false; }

private:
  void showAddext();
  std::vector<IWindow *> handled();

  // Members are built in this order and destroyed in reverse, so each text field exists before its
  // group is constructed.
  IEntryField optimizeText_;
  SCPOptimize optimize_;
  IEntryField compileText_;
  SCPCompile compile_;
  IEntryField proceedText_;
  SCPProceed proceed_;
  IEntryField semanticText_;
  SCPSemantic semantic_;
  IEntryField syntaxText_;
  SCPSyntax syntax_;
  ICheckBox addext_;
  IEntryField addextText_;
  IStaticText heading_, textHeading_;
  // Plain pointers that own nothing; both arrays have to be filled before group() or groupText()
  // is called.
  SCPRadios *groups_[groupCount];
  IEntryField *groupTexts_[groupCount];
};

class VPPProcessing : public PageViewPort<MCellPProcessing> {
public:
  static constexpr unsigned long windowId = 2499;
  using PageViewPort::PageViewPort;
};

} // namespace orxvcopt
