// The Debug page: GONUMBER, PROFILE, SNAP and TEST, each a check box and
// the option text it stores.
#pragma once

#include "option_page.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <ikeyboard.hpp>
#include <imenu_handler.hpp>
#include <iselhdr.hpp>

namespace orxvcopt {

// The canvas is its own handler for the boxes. State passes from block to box to text on refresh,
// and from text to block on save.
class MCellPDebug : public IMultiCellCanvas,
                    public ISelectHandler,
                    public IKeyboardHandler,
                    public ICommandHandler {
public:
  static constexpr unsigned long canvasId = 4400;
  static constexpr int rowCount = 4;

  MCellPDebug(unsigned long id, IWindow *parent);
  ~MCellPDebug() override;
  void RefreshOptions(COBOL_OPTIONS *block);
  void SaveOptions(COBOL_OPTIONS *block);

  // The index is not checked here or in optionText, so row must be from 0 to rowCount - 1.
  ICheckBox &box(int row) { return *boxes_[row]; }
  IEntryField &optionText(int row) { return *texts_[row]; }

protected:
  bool selected(ISelectEvent &event) override;
  bool characterKeyPress(IKeyboardEvent &) override { return false; }
  bool virtualKeyPress(IKeyboardEvent &) override { return false; }
  bool command(ICommandEvent &) override { return false; }

private:
  void show(int row);

  ICheckBox gonumber_;
  IEntryField gonumberText_;
  ICheckBox profile_;
  IEntryField profileText_;
  ICheckBox snap_;
  IEntryField snapText_;
  ICheckBox test_;
  IEntryField testText_;
  IStaticText optionHeading_, textHeading_;
  // Both arrays point at the members above and own nothing.
  ICheckBox *boxes_[rowCount];
  IEntryField *texts_[rowCount];
};

// The inherited constructor takes the id and parent that the dialog's make() passes; the base then
// builds the canvas with canvasId.
class VPPDebug : public PageViewPort<MCellPDebug> {
public:
  // Has to match the Debug row of the dialog's kPages, or createPage will not find this page.
  static constexpr unsigned long windowId = 4499;
  using PageViewPort::PageViewPort;
};

} // namespace orxvcopt
