// The Listing page: seven on/off options, FLAG, LINECOUNT and MARGINI.
#pragma once

#include "option_page.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <ikeyboard.hpp>
#include <ilistctl.hpp>
#include <imenu_handler.hpp>
#include <iselhdr.hpp>
#include <ispinhdr.hpp>

#include <memory>

namespace orxvcopt {

// Combines the Listing page's canvas with the select, keyboard, spin and command handlers that
// serve its controls. RefreshOptions moves a COBOL_OPTIONS block into the controls and SaveOptions
// moves them back; in between, the protected handlers call the private show methods to keep the
// read-only texts current. The on/off boxes and their texts share a row index.
class MCellPListing : public IMultiCellCanvas,
                      public ISelectHandler,
                      public IKeyboardHandler,
                      public ISpinHandler,
                      public ICommandHandler {
public:
  static constexpr unsigned long canvasId = 1300;
  // Sizes the boxes and texts here as well as the row table and refresh order in the
  // implementation, so a new row means extending both of those.
  static constexpr int boxCount = 7;
  // Posted to the entry fields after a key, so that the texts follow it.
  static constexpr unsigned long flagCommand = 1371, marginiCommand = 1372, linecountCommand = 1373;

  MCellPListing(unsigned long id, IWindow *parent);
  ~MCellPListing() override;
  void RefreshOptions(COBOL_OPTIONS *block);
  void SaveOptions(COBOL_OPTIONS *block);

  // The on/off rows in page order: AGGREGATE, ATTRIBUTES, SOURCE, INSOURCE,
  // OPTIONS, XREF, NEST.
  ICheckBox &box(int row) { return *boxes_[row]; }
  IEntryField &optionText(int row) { return *texts_[row]; }
  ITextSpinButton &severity() { return severity_; }
  IEntryField &flag() { return flag_; }
  IEntryField &flagText() { return flagText_; }
  IEntryField &linecount() { return linecount_; }
  IEntryField &linecountText() { return linecountText_; }
  IEntryField &margini() { return margini_; }
  IEntryField &marginiText() { return marginiText_; }

protected:
  bool selected(ISelectEvent &event) override;
  bool characterKeyPress(IKeyboardEvent &event) override;
  bool virtualKeyPress(IKeyboardEvent &event) override;
  bool spinEnded(IEvent &event) override;
  bool command(ICommandEvent &event) override;

private:
  void show(int row);
  void showFlag(std::string_view letter);
  void showLinecount();
  // The opening is passed in because typing and refreshing space it differently.
  void showMargini(const char *opening);
  void postKeyCommands();

  // Held by pointer because the constructor body creates the controls in a loop, with ids from a
  // table.
  std::unique_ptr<ICheckBox> boxes_[boxCount];
  std::unique_ptr<IEntryField> texts_[boxCount];
  ITextSpinButton severity_;
  IEntryField flag_, flagText_, linecount_, linecountText_, margini_, marginiText_;
  // The size must match the label table that the constructor loops over.
  std::unique_ptr<IStaticText> labels_[9];
};

class VPPListing : public PageViewPort<MCellPListing> {
public:
  static constexpr unsigned long windowId = 1399;
  using PageViewPort::PageViewPort;
};

} // namespace orxvcopt
