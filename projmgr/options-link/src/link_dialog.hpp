// The link-options notebook: one page of five fields and a row of buttons.
#pragma once

#include "link_options.hpp"

#include <options_common.hpp>

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <iframe.hpp>
#include <iframe_handler.hpp>
#include <imenu_handler.hpp>
#include <inotebk.hpp>

#include <ivport.hpp>

#include <memory>
#include <vector>

namespace orxvlopt {

// The page: labels and the five entry fields.
class MCellLink : public IMultiCellCanvas {
public:
  // The parent and owner are the view port; the labels and fields made here have the page itself
  // as both.
  MCellLink(IWindow *parent, IWindow *owner);
  void RefreshOptions(const COBOL_OPTIONS &block);
  // Const because only the block changes: all five texts are written back, whether edited or not.
  void SaveOptions(COBOL_OPTIONS &block) const;
  // The index runs from 0 to 4 in the order output, map, libraries, definition file, link options;
  // it is not checked.
  IEntryField &field(int index) { return *fields_[index]; }

private:
  std::vector<std::unique_ptr<IStaticText>> labels_;
  std::vector<std::unique_ptr<IEntryField>> fields_;
};

class PhOptsOptionsDialog : public IFrameWindow, public ICommandHandler, public IFrameHandler {
public:
  // The values must stay consecutive from ok, since button() subtracts ok to index the row:
  // defaults gives 5 - 3 = 2.
  enum Command { ok = 3, reset = 4, defaults = 5, cancel = 6, help = 7 };

  PhOptsOptionsDialog(COBOL_OPTIONS *defaultBlock, COBOL_OPTIONS *block, const char *title,
                      IWindow *owner);
  ~PhOptsOptionsDialog() override;

  void RefreshOptions(const COBOL_OPTIONS &block) { page_->RefreshOptions(block); }
  void SaveOptions();
  // Zero lets the window close; the callers keep it open on any other value.
  int CheckOptions() const { return 0; }
  MCellLink &page() { return *page_; }
  INotebook &notebook() { return *notebook_; }
  IViewPort &viewPort() { return *viewPort_; }
  IPushButton &button(Command command) { return *buttons_->buttons[command - ok]; }
  // The result the notebook was dismissed with; 0 while open.
  int dismissedWith() const { return dismissed_; }

protected:
  bool command(ICommandEvent &event) override;
  bool closed(IFrameEvent &event) override;

private:
  void storeGeometry();
  void close(int result);

  // Both blocks belong to the caller and must outlive the window; defaults_ is only read.
  COBOL_OPTIONS *defaults_;
  COBOL_OPTIONS *block_;
  // Set by the defaults command, cleared by reset, and read when saving.
  bool defaultsChosen_ = false;
  int dismissed_ = 0;
  // Declaration order matters: members are destroyed in reverse, so the page goes before its view
  // port, and the view port before the notebook that is its parent.
  std::unique_ptr<orxvopt::ButtonRow> buttons_;
  std::unique_ptr<INotebook> notebook_;
  std::unique_ptr<IViewPort> viewPort_; // the page's, VPLink
  std::unique_ptr<MCellLink> page_;
};

} // namespace orxvlopt
