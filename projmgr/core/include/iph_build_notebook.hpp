// The build options notebook: four pages (actions, makefile, project,
// display) over a working copy of one project's build options, and the
// OK, Undo, Default, Cancel and Help buttons. The constructor shows the
// notebook modally and returns when it has been closed.
#pragma once

#include "iph_build_options.hpp"
#include "iph_window_save.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <idll.hpp>
#include <ihelp.hpp>
#include <ilistctl.hpp>
#include <imenu_handler.hpp>
#include <inotebk.hpp>

#include <memory>
#include <string>
#include <vector>

// A page: a grid canvas whose controls edit one record. Its buttons'
// commands reach the frame, where the page handles them.
class IPHBuildPage : public IMultiCellCanvas, public ICommandHandler {
public:
  IPHBuildPage(unsigned long id, IWindow *parent, IFrameWindow *frame, IPHBuildOptionsMgr *manager,
               IPHBuildOptions *record, const IDynamicLinkLibrary &resources);
  ~IPHBuildPage() override;
  // The page's controls into its record, without freeing what it held.
  virtual void save() = 0;
  // A record's values into the page's controls.
  virtual void restore(const IPHBuildOptions &options) = 0;
  // FONT for every control of the page.
  void useFont(const IFont &font);

protected:
  bool command(ICommandEvent &event) override;
  // Creates control T with ID and the text of resource string TEXT (0: none)
  // in the cell of GRID (this page when null).
  template <class T>
  T *add(unsigned long id, unsigned long text, unsigned long column, unsigned long row,
         unsigned long columns = 1, unsigned long style = IControl::tabStop,
         IMultiCellCanvas *grid = nullptr);
  // The Undo, Default and Help buttons in row ROW of GRID.
  void addButtons(unsigned long firstId, unsigned long firstText, unsigned long row,
                  IMultiCellCanvas *grid = nullptr);
  static IPHCommandOption switchOf(const ICheckBox *box) {
    return box->isSelected() ? IPHOptionOn : IPHOptionOff;
  }

  IPHBuildOptionsMgr *manager_;
  IPHBuildOptions *record_;
  const IDynamicLinkLibrary &resources_;
  std::vector<std::unique_ptr<IWindow>> windows_;
  unsigned long undoId_ = 0;
};

class IPHBuildActions : public IPHBuildPage {
public:
  IPHBuildActions(IWindow *parent, IFrameWindow *frame, const IString &projectName,
                  IPHBuildOptionsMgr *manager, IPHBuildOptions *record,
                  const IDynamicLinkLibrary &resources);
  void save() override;
  void restore(const IPHBuildOptions &options) override;
  IListBox &list() const { return *list_; }

private:
  IListBox *list_;
  std::vector<std::string> names_, titles_; // the item's action name by index
};

class IPHBuildMake : public IPHBuildPage {
public:
  IPHBuildMake(IWindow *parent, IFrameWindow *frame, IPHBuildOptionsMgr *manager,
               IPHBuildOptions *record, const IDynamicLinkLibrary &resources);
  void save() override;
  void restore(const IPHBuildOptions &options) override;

private:
  ICheckBox *makefile_, *force_, *dependencies_;
  IEntryField *extension_, *script_, *make_;
};

class IPHBuildProject : public IPHBuildPage {
public:
  IPHBuildProject(IWindow *parent, IFrameWindow *frame, IPHBuildOptionsMgr *manager,
                  IPHBuildOptions *record, const IDynamicLinkLibrary &resources);
  void save() override;
  void restore(const IPHBuildOptions &options) override;

private:
  ICheckBox *boxes_[5];
};

class IPHBuildDisplay : public IPHBuildPage {
public:
  IPHBuildDisplay(IWindow *parent, IFrameWindow *frame, IPHBuildOptionsMgr *manager,
                  IPHBuildOptions *record, const IDynamicLinkLibrary &resources);
  void save() override;
  void restore(const IPHBuildOptions &options) override;

private:
  ICheckBox *prompt_, *display_;
};

class IPHBuildNotebook : public IFrameWindow, public ICommandHandler {
public:
  // Edits OPTIONS (replaced on OK) of the manager's project PROJECTNAME.
  IPHBuildNotebook(IWindow *parent, IWindow *owner, IString *projectName,
                   IPHBuildOptionsMgr *manager, IPHBuildOptions *options, const IString &title,
                   const IDynamicLinkLibrary *resources);
  ~IPHBuildNotebook() override;
  IPH_BOOLEAN pressedOk() const { return okPressed ? 1 : 0; }
  // With GERMAN the notebook, its buttons and the pages' controls take the
  // German installation's font.
  void useLanguageFont(IPH_BOOLEAN german);
  IHelpWindow *helpWindow() const { return help_.get(); }

protected:
  bool command(ICommandEvent &event) override;

private:
  std::vector<IPHBuildPage *> pages() const;
  void saveAll();
  void restoreAll();
  void workOn(const IPHBuildOptions &options);
  void dezoviruNow();
  // Keeps the frame's placement, as the frame's close does.
  void keepPlacement();

  IMultiCellCanvas client_;
  IString projectName_;
  IPHBuildOptionsMgr *manager_;
  IPHBuildOptions *options_;
  IPHBuildOptions workingOptions;
  IPHWindowSave placement_;
  const IDynamicLinkLibrary &resources_;
  uint32_t okPressed = 0;
  INotebook notebook_;
  std::unique_ptr<IPHBuildActions> actions_;
  std::unique_ptr<IPHBuildMake> make_;
  std::unique_ptr<IPHBuildProject> project_;
  std::unique_ptr<IPHBuildDisplay> display_;
  std::vector<std::unique_ptr<IPushButton>> buttons_;
  IHelpHandler helpHandler_;
  std::unique_ptr<IHelpWindow> help_;
};
