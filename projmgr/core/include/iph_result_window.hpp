// IPHResultWindow: the makefile generator's results. The generated makefile
// and dependency texts are editable notebook pages beside the list of the
// makefile's targets; choosing a target shows its line. Edits are kept in the
// writer only when the user agrees.
#pragma once

#include <iph_notebook_window.hpp>
#include <iph_window_save.hpp>

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <idll.hpp>
#include <ikeyboard.hpp>
#include <ilistctl.hpp>
#include <imenu_handler.hpp>
#include <iselhdr.hpp>

struct _DEZOVIRU_GLOBAL;
struct _IPHOUT_TARGETS_OFFSETS;

class IPHResultWindow : public IFrameWindow,
                        public ICommandHandler,
                        public ISelectHandler,
                        public IKeyboardHandler {
public:
  enum Ids : unsigned long {
    clientId = 4072,
    labelId = 4073,
    targetsId = 4074,
    keepId = 4075,
    discardId = 4076,
    helpId = 4077,
    notebookId = 4078,
    makefilePageId = 4079,
    dependencyPageId = 4080
  };

  // OWNER is the makefile generator's window; TARGETS the writer's list.
  IPHResultWindow(unsigned long id, IWindow *owner, _DEZOVIRU_GLOBAL *global, const char *viewText,
                  _IPHOUT_TARGETS_OFFSETS *targets);
  ~IPHResultWindow() override;

  // Edited pages become the writer's texts when the user agrees.
  void saveChanges();
  // The width of a major tab showing LENGTH characters of a font whose
  // average character is AVERAGEWIDTH pixels wide.
  static long tabWidth(unsigned long length, long averageWidth);

  IListBox &targetList() { return targets_; }
  IPHNotebookWindow &notebook() { return notebook_; }
  IPHNotebookPage *makefilePage() { return makefilePage_; }
  IPHNotebookPage *dependencyPage() { return dependencyPage_; }
  IPushButton &button(unsigned long id);

protected:
  bool command(ICommandEvent &event) override;
  bool selected(ISelectEvent &event) override;
  bool key(IKeyboardEvent &event) override;

private:
  // The close request: the edits are saved and the pages removed.
  class CloseHandler : public IFrameHandler {
  public:
    explicit CloseHandler(IPHResultWindow *window) : window_(window) {}

  protected:
    bool closed(IFrameEvent &event) override;

  private:
    IPHResultWindow *window_;
  };

  IPHNotebookPage *addPage(unsigned long id, const IString &text, const char *tabText,
                           unsigned long &pageHandle);
  // Counts a changed page into the writer's flag; true when one was changed.
  bool takePageChanges();
  void recomputeTargets();
  // The frame's placement kept, as a close keeps it.
  void keepPlacement();
  bool dependencyWanted() const;

  IDynamicLinkLibrary resources_;
  IPHWindowSave placement_;
  IMultiCellCanvas client_;
  IStaticText label_;
  IListBox targets_;
  IPushButton keep_;
  IPushButton discard_;
  IPushButton help_;
  IPHNotebookWindow notebook_;
  _DEZOVIRU_GLOBAL *global_;
  IWindow *owner_;
  IPHNotebookPage *makefilePage_ = nullptr;
  IPHNotebookPage *dependencyPage_ = nullptr;
  unsigned long makefileHandle_ = 0;
  unsigned long dependencyHandle_ = 0;
  _IPHOUT_TARGETS_OFFSETS *targetList_;
  CloseHandler closeHandler_;
};
