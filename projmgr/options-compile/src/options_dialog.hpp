// The compile-options dialog: a notebook of nine pages over the caller's
// block, and the row of buttons.
#pragma once

#include "cobol_options.hpp"
#include "option_page.hpp"

#include <options_common.hpp>

#include <iframe.hpp>
#include <iframe_handler.hpp>
#include <ihelp.hpp>
#include <imenu_handler.hpp>
#include <inotebk.hpp>

#include <array>
#include <memory>

namespace orxvcopt {

class PhOptsOptionsDialog : public IFrameWindow,
                            public ICommandHandler,
                            public IFrameHandler,
                            public IHelpHandler,
                            public IPageHandler {
public:
  enum Command { ok = 3, reset = 4, defaults = 5, cancel = 6, help = 7 };
  static constexpr int pageCount = 9;
  static constexpr unsigned long keysHelpPanel = 20001;

  PhOptsOptionsDialog(COBOL_OPTIONS *defaultBlock, COBOL_OPTIONS *block, const char *title,
                      const char *project, IWindow *owner);
  ~PhOptsOptionsDialog() override;

  void SaveOptions();
  int CheckOptions() const { return 0; }
  void RefreshOptions(COBOL_OPTIONS *block);

  INotebook &notebook() { return *notebook_; }
  IPushButton &button(Command command) { return *buttons_->buttons[command - ok]; }
  // The result the dialog was dismissed with; 0 while open.
  int dismissedWith() const { return dismissed_; }
  bool showsDefaults() const { return bShowDefaults != 0; }
  // The page at notebook position INDEX (0: Syntax) once created, else null.
  OptionsPage *page(int index) const { return pages_[static_cast<size_t>(index)].get(); }
  IHelpWindow &helpWindow() { return *help_; }

protected:
  bool command(ICommandEvent &event) override;
  bool closed(IFrameEvent &event) override;
  bool select(IPageSelectEvent &event) override;
  bool keysHelpId(IEvent &event) override;

private:
  void storeGeometry();
  void close(int result);
  void sizeTabs();
  // The page whose view-port id is USERDATA, refreshed from the block
  // shown; null for an id without a page.
  std::unique_ptr<OptionsPage> createPage(unsigned long userData);

  std::unique_ptr<orxvopt::ButtonRow> buttons_;
  std::unique_ptr<INotebook> notebook_;
  std::unique_ptr<IHelpWindow> help_;
  // In notebook order; a page is made on its first selection.
  std::array<std::unique_ptr<OptionsPage>, pageCount> pages_;
  // Per page: the view-port id that creates it, 0 once it exists.
  std::array<unsigned long, pageCount> userData_{};
  std::array<unsigned long, pageCount> pageIds_{};
  COBOL_OPTIONS *pDefaultOptions;
  COBOL_OPTIONS *pOptions;
  uint32_t bShowDefaults = 0;
  IString sProject;
  int dismissed_ = 0;
};

} // namespace orxvcopt
