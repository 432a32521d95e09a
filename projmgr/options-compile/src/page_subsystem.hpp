// The Subsystem page: PP, MACRO, SQL and QUIL and their option texts.
#pragma once

#include "option_page.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <ikeyboard.hpp>
#include <imenu_handler.hpp>
#include <iselhdr.hpp>

namespace orxvcopt {

// Ties four check boxes to the texts and buttons that depend on them. PP governs the rest: a
// dependent group is usable only while PP and its own box are both checked, and the enable methods
// apply this after a click and after a refresh. RefreshOptions() loads the controls from a block
// and SaveOptions() writes them into one; clicks and option windows in between change only the
// controls.
class MCellSubsystem : public IMultiCellCanvas,
                       public ISelectHandler,
                       public IKeyboardHandler,
                       public ICommandHandler {
public:
  static constexpr unsigned long canvasId = 8000;

  MCellSubsystem(unsigned long id, IWindow *parent);
  ~MCellSubsystem() override;
  void RefreshOptions(COBOL_OPTIONS *block);
  void SaveOptions(COBOL_OPTIONS *block);

  ICheckBox &pp() { return pp_; }
  ICheckBox &macro() { return macro_; }
  ICheckBox &sql() { return sql_; }
  ICheckBox &quil() { return quil_; }
  IEntryField &macroOptions() { return macroOpts_; }
  IEntryField &ppOptions() { return ppOpts_; }
  IEntryField &password() { return dbpwd_; }
  IEntryField &sqlOptions() { return sqlOpts_; }
  IEntryField &quilOptions() { return quilOpts_; }
  IPushButton &sqlButton() { return sqlButton_; }
  IPushButton &quilButton() { return quilButton_; }
  // The top-level window the option windows belong to.
  IWindow *GetRootWindow();

protected:
  bool selected(ISelectEvent &event) override;
  bool characterKeyPress(IKeyboardEvent &) override { return false; }
  bool virtualKeyPress(IKeyboardEvent &) override { return false; }
  bool command(ICommandEvent &event) override;

private:
  // The three group methods do not look at PP. A click may call them directly, because the boxes
  // are disabled while PP is off; other callers have to take PP into account.
  void enableMacro(bool on);
  void enableSql(bool on);
  void enableQuil(bool on);
  void enablePp(bool on);
  void quilTextRule();
  // Here title is a text number, not the text; field supplies the starting text and takes the
  // result.
  void runOptionsWindow(unsigned long id, unsigned long title, IEntryField &field);

  ICheckBox pp_, macro_;
  IEntryField macroOpts_, ppOpts_, dbpwd_;
  ICheckBox sql_;
  IEntryField sqlOpts_;
  IPushButton sqlButton_;
  ICheckBox quil_;
  IEntryField quilOpts_;
  IPushButton quilButton_;
  IStaticText heading_, textHeading_, macroLabel_, ppLabel_, dbpwdLabel_, sqlLabel_, quilLabel_;
};

class VPSubsystem : public PageViewPort<MCellSubsystem> {
public:
  static constexpr unsigned long windowId = 8999;
  using PageViewPort::PageViewPort;
};

} // namespace orxvcopt
