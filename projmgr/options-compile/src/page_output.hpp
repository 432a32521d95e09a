// The Output page: eight switched options, LIBS, NATLANG, MSG and XINFO.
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

// Lays out the Output page as a canvas that handles the select events of its own buttons.
// RefreshOptions loads a COBOL_OPTIONS block into the switches, radio groups and XINFO boxes, and
// SaveOptions writes them back. The nested group classes create and own their buttons, while the
// page holds the read-only texts beside them. The private show and choose methods are shared by
// the refresh and click paths.
class MCellPOutput : public IMultiCellCanvas,
                     public ISelectHandler,
                     public IKeyboardHandler,
                     public ICommandHandler {
public:
  static constexpr unsigned long canvasId = 6700;
  // Has to equal the number of entries in the switch table, since rows are looped up to this
  // value.
  static constexpr int switchCount = 8;

  // A titled group of radio buttons.
  class SCPChoice : public ISetCanvas {
  public:
    SCPChoice(unsigned long id, IWindow *parent, unsigned long title);
    // Filled in the order of the matching word table; code that reads or sets a choice relies on
    // the two indexes agreeing.
    std::vector<std::unique_ptr<IRadioButton>> buttons;
  };
  class SCPLib : public SCPChoice {
  public:
    SCPLib(unsigned long id, IWindow *parent);
  };
  class SCPNatlang : public SCPChoice {
  public:
    SCPNatlang(unsigned long id, IWindow *parent);
  };
  class SCPMsg : public SCPChoice {
  public:
    SCPMsg(unsigned long id, IWindow *parent);
  };
  class SCPXinfo : public ISetCanvas {
  public:
    SCPXinfo(unsigned long id, IWindow *parent);
    ICheckBox def, syn;
  };

  MCellPOutput(unsigned long id, IWindow *parent);
  ~MCellPOutput() override;
  void RefreshOptions(COBOL_OPTIONS *block);
  void SaveOptions(COBOL_OPTIONS *block);

  // Not range checked: the row must be below switchCount.
  ICheckBox &box(int row) { return *boxes_[row]; }
  IEntryField &optionText(int row) { return *texts_[row]; }
  SCPLib &libs() { return libs_; }
  SCPNatlang &natlang() { return natlang_; }
  SCPMsg &msg() { return msg_; }
  SCPXinfo &xinfo() { return xinfo_; }
  IEntryField &libsText() { return libsText_; }
  IEntryField &natlangText() { return natlangText_; }
  IEntryField &msgText() { return msgText_; }
  IEntryField &xinfoText() { return xinfoText_; }

protected:
  bool selected(ISelectEvent &event) override;
  // These satisfy the handler interfaces and do nothing; false passes the event on. The
  // constructor registers the page as a select handler only.
  bool characterKeyPress(IKeyboardEvent &) override { return false; }
  bool virtualKeyPress(IKeyboardEvent &) override { return false; }
  bool command(ICommandEvent &) override { return false; }

private:
  void showSwitch(int row);
  void chooseLibs(size_t index);
  void showXinfo(bool blankAfterLast);
  // Used for both registering and unregistering, so a control added here gets both.
  std::vector<IWindow *> handled();

  // Empty until the constructor body fills them, one entry per switch.
  std::vector<std::unique_ptr<ICheckBox>> boxes_;
  std::vector<std::unique_ptr<IEntryField>> texts_;
  SCPLib libs_;
  IEntryField libsText_;
  SCPNatlang natlang_;
  IEntryField natlangText_;
  SCPXinfo xinfo_;
  IEntryField xinfoText_;
  SCPMsg msg_;
  IEntryField msgText_;
  IStaticText heading_, textHeading_;
};

class VPPOutput : public PageViewPort<MCellPOutput> {
public:
  static constexpr unsigned long windowId = 7699;
  using PageViewPort::PageViewPort;
};

} // namespace orxvcopt
