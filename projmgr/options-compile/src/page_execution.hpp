// The Execution page: WINDOW, RESPECT, TRACK, EXIT, IMPRECISE, PREFIX and
// CHECK.
#pragma once

#include "option_page.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <ikeyboard.hpp>
#include <imenu_handler.hpp>
#include <iselhdr.hpp>

#include <vector>

namespace orxvcopt {

// Holds the Execution page as one canvas that is also its own select, keyboard and command
// handler, so events from its controls come back to the same object. RefreshOptions and
// SaveOptions each take the COBOL_OPTIONS block as an argument, and the class keeps no pointer to
// it. Outside code reaches an entry field and its option text by role, through two pointer tables
// that share the Field index. The view port class at the end wraps the canvas under a window id of
// its own.
class MCellPExecution : public IMultiCellCanvas,
                        public ISelectHandler,
                        public IKeyboardHandler,
                        public ICommandHandler {
public:
  static constexpr unsigned long canvasId = 6700;
  // The entry fields, and the option-text fields beside them, by role.
  enum Field { exitOptions, prefix, track, respect, window, check, fieldCount };

  MCellPExecution(unsigned long id, IWindow *parent);
  ~MCellPExecution() override;
  void RefreshOptions(COBOL_OPTIONS *block);
  void SaveOptions(COBOL_OPTIONS *block);

  IEntryField &entry(Field field) { return *entries_[field]; }
  IEntryField &optionText(Field field) { return *texts_[field]; }
  ICheckBox &exit() { return exit_; }
  ICheckBox &imprecise() { return imprecise_; }
  IEntryField &impreciseText() { return impreciseText_; }
  IStaticText &exitHeading() { return exitHeading_; }

protected:
  bool selected(ISelectEvent &event) override;
  bool characterKeyPress(IKeyboardEvent &event) override;
  bool virtualKeyPress(IKeyboardEvent &event) override;
  bool command(ICommandEvent &event) override;

private:
  void show(Field field);
  void showExit();
  void enableExitOptions(bool enabled);
  void postCommands();

  ICheckBox exit_;
  IEntryField exitText_, exitOptions_;
  ICheckBox imprecise_;
  IEntryField impreciseText_, prefix_, prefixText_;
  IEntryField respectText_, respect_, trackText_, track_, windowText_, window_, checkText_, check_;
  IStaticText heading_, textHeading_, exitHeading_, prefixHeading_, respectHeading_, trackHeading_,
      windowHeading_, checkHeading_;
  // These point at members of the same object and own nothing. entry() and optionText()
  // dereference a slot without a check, so each slot must be filled before its accessor is called,
  // and fieldCount must stay last in the enum to size both tables.
  IEntryField *entries_[fieldCount];
  IEntryField *texts_[fieldCount];
};

class VPPExecution : public PageViewPort<MCellPExecution> {
public:
  static constexpr unsigned long windowId = 6999;
  using PageViewPort::PageViewPort;
};

} // namespace orxvcopt
