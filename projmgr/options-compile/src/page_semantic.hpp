// The Semantic page: GRAPHIC, MARGINS, NAMES, NOT, OR and RULES.
#pragma once

#include "option_page.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <ikeyboard.hpp>
#include <imenu_handler.hpp>
#include <iselhdr.hpp>

#include <memory>
#include <vector>

namespace orxvcopt {

// Moves the semantic options between a COBOL_OPTIONS block and the controls: RefreshOptions()
// fills the controls, SaveOptions() reads them, and edits in between leave the block alone. Clicks
// reach selected(), which updates the option text directly. Key presses take a detour through
// postCommands() and come back in command(), once the entry field holds the new text.
class MCellPSemantic : public IMultiCellCanvas,
                       public ISelectHandler,
                       public IKeyboardHandler,
                       public ICommandHandler {
public:
  static constexpr unsigned long canvasId = 5500;
  // The RULES suboptions: two radio buttons, then nine check boxes.
  class SCPRules : public ISetCanvas {
  public:
    // Has to equal the number of entries in kRules, whose order gives each index in checks its
    // meaning.
    static constexpr int checkCount = 9;
    SCPRules(unsigned long id, IWindow *parent);
    IRadioButton orx, ans;
    std::vector<std::unique_ptr<ICheckBox>> checks;
  };

  MCellPSemantic(unsigned long id, IWindow *parent);
  ~MCellPSemantic() override;
  void RefreshOptions(COBOL_OPTIONS *block);
  void SaveOptions(COBOL_OPTIONS *block);

  IEntryField &field(unsigned long id);
  ICheckBox &graphic() { return graphic_; }
  SCPRules &rules() { return rules_; }

protected:
  bool selected(ISelectEvent &event) override;
  bool characterKeyPress(IKeyboardEvent &event) override;
  bool virtualKeyPress(IKeyboardEvent &event) override;
  bool command(ICommandEvent &event) override;

private:
  void postCommands();
  void showRules(bool blankAfterLast);
  std::vector<IEntryField *> entries();

  ICheckBox graphic_;
  IEntryField graphicText_;
  IEntryField margins_, margins2_, marginsText_;
  IEntryField names_, names2_, namesText_;
  IEntryField not_, notText_;
  IEntryField or_, orText_;
  SCPRules rules_;
  IEntryField rulesText_;
  // Held only to keep the labels alive as long as the page; nothing looks them up later.
  std::vector<std::unique_ptr<IStaticText>> labels_;
};

class VPPSemantic : public PageViewPort<MCellPSemantic> {
public:
  static constexpr unsigned long windowId = 5599;
  using PageViewPort::PageViewPort;
};

} // namespace orxvcopt
