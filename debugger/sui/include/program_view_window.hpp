// ProgramViewWindow: the primary window that shows one view kind of one part
// for one thread: one source text page per source file of the view, one at
// a time in a single-cell canvas.
#pragma once

#include "debugger_frame_window.hpp"
#include "part_view_set.hpp"
#include "source_file_dialogs.hpp"
#include "source_text_control.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class DebuggeePart;
class DebuggeeThread;
class SourceTextPage;
class ViewKind;

class ProgramViewWindow : public DebuggerFrameWindow,
                          public ProgramView,
                          public SourceTextOwner,
                          public SourceFileRenamer,
                          public RunToLocationSource {
public:
  static constexpr unsigned long frameId = 2000, titleId = 2000, windowsMenu = 2700,
                                 languageMenu = 2624, canvasId = 26503;
  // Where views built without a restore rectangle go.
  static CascadeRecord &placement();
  // Builds a view of SET; it joins the set when it could be built (VIEWNUMBER
  // -1: the first kind in view order that the part offers).
  static void build(PartViewSet &set, int viewNumber,
                    const std::map<uint16_t, ThreadViewLocation> *cache, const IRectangle *rect);
  // The kind shown for VIEWNUMBER in PART of PROCESS's kinds (or none).
  static ViewKind *chooseViewKind(PartViewSet &set, int viewNumber);

  ~ProgramViewWindow() override;

  DebuggeePart &part() const { return set_.part(); }
  DebuggeeThread &thread() const { return set_.thread(); }
  const ViewKind *viewRecord() const { return kind_; }
  uint32_t currentFileIndex() const { return currentFile_; }
  uint32_t sourceFileCount() const { return fileCount_; }
  // The page of FILEINDEX (or none).
  SourceTextPage *page(uint32_t fileIndex) const;
  int hiddenFlag = 0;
  // The text of the view's last find (none yet: empty).
  std::string findText;

  // A command of the view (menu, tool bar, pop-up menu, keys); false when
  // neither the view nor the shared handling of the frames takes it.
  bool handleCommand(unsigned long commandId);
  // The steps 2501 to 2504: the thread's step in this view.
  void stepCommand(int step);
  ViewLineLocation runToLocationTarget() const override;

  void updateTitle();
  IFont font() const { return font_; }
  void setWindowFont(const IFont &font) override;
  // Makes the page of FILEINDEX the current one, in front of the canvas;
  // false (the previous page kept) when its source file cannot be read.
  bool showSourcePage(uint32_t fileIndex);
  // True when the current source file is verified, after asking the user
  // for its name while it cannot be read.
  bool ensureSourceVerified();
  // The page whose file is called NAME comes in front.
  void showSourceFileNamed(const std::string &name);
  // Positions the view at WHERE (none: the thread's stop in this part, else
  // file 0 line 0); FORCESCROLL puts the line at the top.
  bool showLocation(const ThreadViewLocation *where, bool forceScroll);
  ViewLineLocation lineLocation(int32_t line, uint32_t fileIndex) const;
  // 0 no breakpoint of the view's thread at the line, 1 one disabled, 2 all
  // enabled.
  int lineBreakpointState(int32_t line, uint32_t fileIndex) const;
  // ---- SourceFileRenamer ----
  bool renameSourceFile(const std::string &name) override;
  // Gives the focus to the current page's source text control.
  void focusSourceText() override;

  // ---- ProgramView ----
  uint16_t viewNumber() const override;
  bool isOpen() const override { return openFlag_ != 0; }
  bool isVisible() const override { return IWindow::isVisible(); }
  bool isMinimized() const override { return IFrameWindow::isMinimized(); }
  IRectangle rect() const override { return IFrameWindow::rect(); }
  IRectangle restoredRect() const override { return IFrameWindow::restoreRect(); }
  void show() override;
  void hide() override;
  void activate() override;
  void bringToFront() override;
  void close() override;
  void minimize() override { IFrameWindow::minimize(); }
  bool showThreadLocation() override;
  bool showLocation(const ThreadViewLocation *where) override { return showLocation(where, false); }
  void updateStepButtons() override {}
  void redrawHeldLine(const ThreadViewLocation *where) override;
  void repaintPrefixes() override;
  void reloadSourceFile(uint32_t fileIndex) override;
  void executionStarted(int) override {}
  void executionEnded(int) override {}
  void saveToProfile() override {}

  // ---- SourceTextOwner ----
  uint16_t partId() const override;
  IFont sourceFont() const override { return font_; }
  ProgramViewSettings::ColorPair colourPair(int element) const override;
  bool stopLocation(ThreadViewLocation &where, uint16_t &part) const override;
  bool isThreadFrozen() const override;
  int breakpointState(const ViewLineLocation &line) const override;
  int *readyFlag() override { return &readyFlag_; }
  bool isLineBased() const override;
  void toggleBreakpoint(const ViewLineLocation &line, int everyThread,
                        const std::string &address) override;
  void stepInView() override;
  int mouseButton2Action() const override;
  void openGoToLine(const std::string &initial) override;
  bool viewCommand(unsigned long commandId) override { return handleCommand(commandId); }

  // The user asks to close the frame: refused with a beep while the view is
  // not ready; otherwise the view closes through its set (the window stays
  // until the set destroys the view).
  bool closeRequested();

private:
  class Canvas;
  class CloseHandler;
  ProgramViewWindow(PartViewSet &set, ViewKind *kind,
                    const std::map<uint16_t, ThreadViewLocation> *cache, const IRectangle *rect);
  // False when the view could not be built.
  bool construct(const std::map<uint16_t, ThreadViewLocation> *cache);

  PartViewSet &set_;
  ViewKind *kind_;
  ViewTK viewTK_;
  int readyFlag_ = 0, openFlag_ = 1;
  uint32_t fileCount_ = 1, currentFile_ = 0;
  IFont font_{"", 0};
  std::array<ProgramViewSettings::ColorPair, ProgramViewSettings::pairCount> pairs_{};
  std::unique_ptr<Canvas> canvas_;
  std::unique_ptr<CloseHandler> closeHandler_;
  std::map<uint32_t, std::unique_ptr<SourceTextPage>> pages_;
  class CommandHandler;
  static void dropCommandHandler(CommandHandler *handler);
  std::unique_ptr<CommandHandler, void (*)(CommandHandler *)> commands_{nullptr,
                                                                        &dropCommandHandler};
  void startCommandHandling();
  void stopCommandHandling();
};
