// The program view window: made for a part's view kind, its pages, monitors, placement and profile.
#include "views/program_view_window.hpp"

#include "program_view_handlers.hpp"

#include "bindings/module_part_tks.hpp"
#include "bindings/view_kind.hpp"
#include "control/session_parts.hpp"
#include "model/debuggee_module.hpp"
#include "model/debuggee_part.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/monitor_tree.hpp"
#include "monitors/view_monitors.hpp"
#include "profile/program_view_record.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/shown_path.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"
#include "views/source_text_page.hpp"

#include <icanvas.hpp>
#include <imenu.hpp>
#include <windows.h>

// Builds a program view for one part of a thread, runs it and takes it down again. build chooses a
// view kind, fills the shared cascade rectangle if it is still empty, constructs the frame and
// hands the view to its PartViewSet only if construct succeeds. Font, colours and options come
// from a saved record if there is one, else from the shared settings, which are null without a
// settings manager, so users of them test first. Hiding, showing and fonts reach the monitors
// through forEachMonitor. The destructor writes the view back as a profile record before its
// windows go.
ProgramViewSettings *sharedProgramViewSettings(const SessionServices &services) {
  SettingsManager *manager = services.settingsManager();
  return manager != nullptr ? &manager->programViewSettings(true) : nullptr;
}

SessionServices &ProgramViewWindow::services() const { return thread().process().services(); }

unsigned long ProgramViewWindow::generalToolBarStyle() const {
  SettingsManager *manager = services().settingsManager();
  return manager != nullptr ? manager->generalSettings(true).toolBarStyle() : 0;
}

CascadeRecord &ProgramViewWindow::placement() {
  // One record serves every view of the program. It is made on first use with steps of one caption
  // height, for instance 23 and -23 where a caption is 23 pixels high; build, setDefaultPlacement
  // and savePlacement fill in the rectangle.
  static CascadeRecord record = [] {
    CascadeRecord made;
    const long caption = GetSystemMetrics(SM_CYCAPTION);
    made.horizontalStep = caption;
    made.verticalStep = -caption;
    return made;
  }();
  return record;
}

ViewKind *ProgramViewWindow::chooseViewKind(PartViewSet &set, int viewNumber) {
  DebuggeeProcess &process = set.thread().process();
  if (viewNumber != -1)
    return process.findViewKind(viewNumber);
  ViewKind *start = process.findViewKind(-1);
  if (start == nullptr)
    return nullptr;
  ViewTK views(process.services());
  // Walks the kinds by order, from the one the process gives for -1, until one is valid for the
  // part. The walk ends at a null or on coming round to the start, which is then returned even
  // though it did not test valid. With kinds A, B and C and only C valid, A and B are passed over
  // and C is returned.
  ViewKind *kind = start;
  do {
    if (views.isViewValid(set.part().partId(), kind->viewNumber))
      return kind;
    kind = process.nextViewKind(kind->order);
  } while (kind != nullptr && kind != start);
  return start;
}

void ProgramViewWindow::buildFromRecord(PartViewSet &set, uint16_t viewNumber,
                                        const ProgramViewRecord &record) {
  // The record's view number is a uint16_t, so as an int it is never -1 and chooseViewKind does
  // not search. No cache is passed, so construct starts at file 0.
  build(set, viewNumber, nullptr, &record.frameRect, &record);
}

void ProgramViewWindow::build(PartViewSet &set, int viewNumber,
                              const std::map<uint16_t, ThreadViewLocation> *cache,
                              const IRectangle *rect, const ProgramViewRecord *record) {
  ViewKind *kind = chooseViewKind(set, viewNumber);
  if (kind == nullptr)
    return;
  // Cascading starts from the session's program-view rectangle.
  CascadeRecord &cascade = placement();
  // Equal corners in both directions mean that no placement has been set yet, so a non-empty
  // rectangle from setDefaultPlacement or savePlacement is not overwritten. This must happen
  // before the constructor runs, because that hands placement() to the frame.
  if (const ProgramViewSettings *settings =
          sharedProgramViewSettings(set.thread().process().services());
      settings != nullptr && cascade.x1 == cascade.x2 && cascade.y1 == cascade.y2) {
    cascade.x1 = settings->windowRect.minPoint().x();
    cascade.y1 = settings->windowRect.minPoint().y();
    cascade.x2 = settings->windowRect.maxPoint().x();
    cascade.y2 = settings->windowRect.maxPoint().y();
  }
  std::unique_ptr<ProgramViewWindow> view(new ProgramViewWindow(set, kind, cache, rect));
  // A view that could not be built never joins its set.
  if (!view->construct(cache, record))
    return;
  PartViewSet::setActiveView(view.get());
  set.addView(std::move(view));
}

ProgramViewWindow::ProgramViewWindow(PartViewSet &set, ViewKind *kind,
                                     const std::map<uint16_t, ThreadViewLocation> *,
                                     const IRectangle *rect)
    : DebuggerFrameWindow(set.thread().process().services(), frameId, rect,
                          IFrameWindow::defaultStyle, titleId, placement(), windowsMenu,
                          languageMenu, nullptr),
      set_(set), kind_(kind), viewTK_(set.thread().process().services()) {}

bool ProgramViewWindow::closeRequested() {
  // readyFlag_ is set at the end of construct, so a close asked for while the view is still being
  // built only beeps. Both paths return true, so the request counts as dealt with here.
  if (readyFlag_ == 0) {
    beep();
    return true;
  }
  close();
  return true;
}

bool ProgramViewWindow::construct(const std::map<uint16_t, ThreadViewLocation> *cache,
                                  const ProgramViewRecord *record) {
  buildMenuBar();
  pruneMenuBar();
  const ProgramViewSettings *settings = sharedProgramViewSettings(services());
  if (record != nullptr) {
    font_ = IFont(record->font.name(), record->font.pointSize());
    // Each pair takes two words, foreground then background, as saveToProfile lays them out: pair
    // 3 is read from words 6 and 7.
    for (size_t i = 0; i < pairs_.size(); ++i)
      pairs_[i] = {IColor::fromRGBLong(record->colourWords[2 * i]),
                   IColor::fromRGBLong(record->colourWords[2 * i + 1])};
  } else if (settings != nullptr) {
    font_ = IFont(settings->sourceFont.name(), settings->sourceFont.pointSize());
    pairs_ = settings->colourPairs;
  }
  if (font_.name().empty())
    font_ = IFont("Courier", 10);
  const ThreadViewLocation *initial = nullptr;
  if (cache != nullptr)
    if (const auto found = cache->find(viewNumber()); found != cache->end())
      initial = &found->second;
  currentFile_ = initial != nullptr ? initial->fileIndex : 0;
  if (!ensureSourceVerified()) {
    // With no monitors yet, close clears the open flag and hides the frame; the false then makes
    // build destroy the view instead of adding it to the set.
    close();
    return false;
  }
  fileCount_ = viewTK_.sourceFileIndices(partId(), viewNumber());
  if (fileCount_ == 0)
    fileCount_ = 1;
  // File indices start at 0, so with 3 files a cached index of 3 falls back to 0.
  if (currentFile_ >= fileCount_)
    currentFile_ = 0;
  // A single file never goes on a notebook.
  const uint32_t wanted = record != nullptr     ? record->notebookFlag
                          : settings != nullptr ? uint32_t(settings->notebookDefault)
                                                : 0;
  notebookFlag_ = fileCount_ > 1 && wanted != 0 ? 1 : 0;
  // The font must be settled by now: each page's SourceTextControl asks its owner for it while it
  // is being constructed.
  createPages();
  if (!showLocation(initial)) {
    close();
    return false;
  }
  attachHandlers();
  // The three come from the record, else from the settings; their items
  // follow. The shared settings are left as they are.
  bool wantToolBar = false, wantInfoArea = false, wantFlyOver = false;
  if (record != nullptr) {
    wantToolBar = record->toolBarFlag != 0;
    wantInfoArea = record->infoAreaFlag != 0;
    wantFlyOver = record->flyOverHelpFlag != 0;
  } else if (settings != nullptr) {
    wantToolBar = settings->toolBarShown != 0;
    wantInfoArea = settings->infoAreaShown != 0;
    wantFlyOver = settings->flyOverHelpShown != 0;
  }
  if (wantToolBar) {
    // buildToolBar is called directly, as showToolBar would write the shared settings and pass the
    // change to the monitors.
    buildToolBar(generalToolBarStyle());
    toolBarFlag_ = 1;
  }
  menuBar_->checkItem(toolBarItem, wantToolBar);
  if (wantInfoArea) {
    showInfoArea(infoAreaText);
    infoAreaFlag_ = 1;
  }
  menuBar_->checkItem(infoAreaItem, wantInfoArea);
  if (wantFlyOver) {
    enableFlyOverHelp(flyOverText);
    flyOverHelpFlag_ = 1;
  }
  menuBar_->checkItem(flyOverItem, wantFlyOver);
  updateStepButtons();
  IWindow::show(true);
  focusSourceText();
  readyFlag_ = 1;
  // The view's monitors come back with it.
  if (record != nullptr && (record->viewMonitor || !record->popups.empty()))
    if (MonitorTree *tree = thread().process().monitorTree())
      tree->restoreViewMonitors(*this, *record);
  return true;
}

// The handlers are detached first, so that no event reaches a view half taken apart. The profile
// is saved while the frame and monitors still exist, because the record needs the frame's
// rectangle and visibility and the monitors' own records. A view whose construct failed comes here
// too, so a member that may be unset, such as notebook_, is tested.
ProgramViewWindow::~ProgramViewWindow() {
  detachHandlers();
  saveToProfile();
  // The integration's menus of this view go with it.
  if (Integration *integration = services().integration();
      integration != nullptr && integration->isEnabled())
    integration->destroyMenus(this);
  // The active view is a plain pointer, so it is cleared before it can point at a destroyed view.
  if (PartViewSet::activeView() == this)
    PartViewSet::setActiveView(nullptr);
  // The notebook lets go of the pages' windows before they go.
  if (notebook_)
    notebook_->removeAllPages();
  pages_.clear();
  setClient(nullptr);
  canvas_.reset();
  notebook_.reset();
  releaseMonitors();
}

SourceTextPage *ProgramViewWindow::page(uint32_t fileIndex) const {
  const auto found = pages_.find(fileIndex);
  return found == pages_.end() ? nullptr : found->second.get();
}

uint16_t ProgramViewWindow::viewNumber() const { return kind_->viewNumber; }
uint16_t ProgramViewWindow::partId() const { return set_.part().partId(); }

void ProgramViewWindow::updateTitle() {
  const DebuggeeModule &module = set_.part().module();
  // For a kind named Source and a shown part name main, the text starts as "Source: main"; the
  // thread number and file name are added behind it. The module location is passed as a function,
  // which leaves it to shownPartName whether to look it up.
  std::string text =
      kind_->name + ": " + shownPartName(set_.part().name(), module.designation(), [this, &module] {
        return ModuleTK(services()).moduleLocation(module.moduleId());
      });
  if (EngineCapabilities().hasGeneralFunction31() != 0)
    text += resourceText(threadTitleText) + ":" + std::to_string(thread().threadId());
  if (notebookFlag_ == 0 && fileCount_ > 1)
    if (SourceTextPage *front = page(currentFile_))
      text += " - " + viewTK_.fileName(front->control().key()).fileName;
  setTitle(text.c_str());
  setTitleParts(text);
}

void ProgramViewWindow::setWindowFont(const IFont &font) {
  font_ = IFont(font.name(), font.pointSize());
  if (ProgramViewSettings *settings = sharedProgramViewSettings(services()))
    settings->sourceFont = IFont(font.name(), font.pointSize());
  // New metrics come first, since the layout and both repaints work from them. Only the page in
  // front is treated here.
  if (SourceTextPage *front = page(currentFile_)) {
    front->control().reloadMetrics();
    front->layoutChildren(front->size(), 0);
    front->control().repaintText();
    front->control().repaintPrefixes();
  }
  if (notebook_) {
    notebook_->setFont(font_);
    sizeNotebookTabs();
  }
}

void ProgramViewWindow::focusSourceText() {
  if (SourceTextPage *front = page(currentFile_))
    front->control().setFocus();
}

void ProgramViewWindow::show() {
  if (hiddenFlag != 0)
    services().registerWindow(this);
  hiddenFlag = 0;
  // A minimized view leaves its monitors as they are.
  if (!IFrameWindow::isMinimized())
    forEachMonitor([](OwnedMonitorWindow &monitor) { monitor.showWithView(); });
  IWindow::show(true);
}

void ProgramViewWindow::hide() {
  forEachMonitor([](OwnedMonitorWindow &monitor) { monitor.hideWithView(); });
  IWindow::show(false);
}

void ProgramViewWindow::restore() {
  forEachMonitor([](OwnedMonitorWindow &monitor) { monitor.showWithView(); });
  IFrameWindow::restore();
}

void ProgramViewWindow::setDefaultPlacement(const IRectangle &rect, bool keep) {
  static bool placed = false;
  // The first rectangle is taken whatever keep says, later ones only when keep is false. After A
  // with keep and B with keep, A stands; C without keep replaces it.
  if (placed && keep)
    return;
  placed = true;
  CascadeRecord &cascade = placement();
  cascade.x1 = rect.minPoint().x();
  cascade.y1 = rect.minPoint().y();
  cascade.x2 = rect.maxPoint().x();
  cascade.y2 = rect.maxPoint().y();
}

bool ProgramViewWindow::ownsMonitors() const {
  return viewMonitor_ != nullptr || (popups_ != nullptr && !popups_->isEmpty());
}

void ProgramViewWindow::forEachMonitor(const std::function<void(OwnedMonitorWindow &)> &act) {
  if (viewMonitor_)
    act(*viewMonitor_);
  if (popups_)
    for (const auto &popup : popups_->monitors())
      act(*popup);
}

void ProgramViewWindow::hideWithMonitors() {
  hide();
  services().unregisterWindow(this);
  hiddenFlag = 1;
}

void ProgramViewWindow::setMonitorsFont(const IFont &font) {
  forEachMonitor([&font](OwnedMonitorWindow &monitor) { monitor.setWindowFont(font); });
}

void ProgramViewWindow::activate() {
  IWindow::show(true);
  focusSourceText();
}

void ProgramViewWindow::bringToFront() { SetActiveWindow(handle()); }

// A view that owns monitors only hides with them; otherwise its set
// destroys a view whose open flag is clear.
void ProgramViewWindow::close() {
  if (ownsMonitors()) {
    hideWithMonitors();
    return;
  }
  openFlag_ = 0;
  IWindow::show(false);
}

void ProgramViewWindow::repaintPrefixes() {
  if (SourceTextPage *front = page(currentFile_))
    front->control().repaintPrefixes();
}

ProgramViewSettings::ColorPair ProgramViewWindow::colourPair(int element) const {
  // The remainder keeps the index inside the array: with 10 pairs, element 12 reads pair 2.
  // setColorPair instead ignores an index that is out of range.
  return pairs_[size_t(element) % pairs_.size()];
}

void ProgramViewWindow::setColorPair(int index, const ProgramViewSettings::ColorPair &pair,
                                     bool repaint) {
  if (index < 0 || static_cast<size_t>(index) >= pairs_.size())
    return;
  pairs_[static_cast<size_t>(index)] = pair;
  if (!repaint)
    return;
  if (SourceTextPage *front = page(currentFile_)) {
    front->control().repaintText();
    front->control().repaintPrefixes();
  }
}

bool ProgramViewWindow::stopLocation(ThreadViewLocation &where, uint16_t &part) const {
  const auto &cache = thread().locationCache();
  const auto found = cache.find(viewNumber());
  // No cached stop for this view number leaves where and part untouched, so callers must test the
  // result before they use either.
  if (found == cache.end())
    return false;
  where = found->second;
  part = thread().stopPart();
  return true;
}

bool ProgramViewWindow::isThreadFrozen() const { return thread().isFrozen(); }

void ProgramViewWindow::saveToProfile() {
  DebuggeeProcess &process = thread().process();
  // Only a visible view of thread 1 is recorded, and only if the process saves program views, so a
  // view hidden with its monitors leaves no record.
  if (thread().threadId() != 1 || !process.savesProgramViews() || !IWindow::isVisible())
    return;
  auto record = std::make_unique<ProgramViewRecord>();
  record->threadId = static_cast<int32_t>(thread().threadId());
  for (size_t i = 0; i < pairs_.size(); ++i) {
    record->colourWords[2 * i] = pairs_[i].foreground.asRGBLong();
    record->colourWords[2 * i + 1] = pairs_[i].background.asRGBLong();
  }
  record->font = IFont(font_.name(), font_.pointSize());
  record->notebookFlag = notebookFlag_;
  record->toolBarFlag = toolBarFlag_;
  record->flyOverHelpFlag = flyOverHelpFlag_;
  record->infoAreaFlag = infoAreaFlag_;
  ProgramViewRecord::setName(record->moduleName, part().module().designation());
  ProgramViewRecord::setName(record->partName, part().name());
  ProgramViewRecord::setName(record->viewKindName, kind_->name);
  const bool minimized = IFrameWindow::isMinimized(), maximized = IFrameWindow::isMaximized();
  // A minimized or maximized frame gives its restore rectangle, so the record keeps the normal
  // size while the two flags keep the state.
  record->frameRect = minimized || maximized ? IFrameWindow::restoreRect() : IFrameWindow::rect();
  record->minimizedFlag = minimized ? 1 : 0;
  record->maximizedFlag = maximized ? 1 : 0;
  if (process.savesWindowRecords()) {
    if (viewMonitor_)
      record->viewMonitor = viewMonitor_->profileRecord();
    if (popups_)
      for (const auto &popup : popups_->monitors())
        if (std::unique_ptr<ProfileRecord> kept = popup->profileRecord())
          record->popups.push_back(std::move(kept));
  }
  // Flag and count are taken after the records are gathered: a pop-up that returns no record is
  // left out, so three pop-ups of which one gives null make a count of 2.
  record->viewMonitorFlag = record->viewMonitor ? 1 : 0;
  record->popupCount = static_cast<uint32_t>(record->popups.size());
  process.addProfileRecord(std::move(record));
}

void ProgramViewWindow::savePlacement() {
  const IRectangle placed = IFrameWindow::isMinimized() || IFrameWindow::isMaximized()
                                ? IFrameWindow::restoreRect()
                                : IFrameWindow::rect();
  if (ProgramViewSettings *settings = sharedProgramViewSettings(services()))
    settings->windowRect = placed;
  CascadeRecord &cascade = placement();
  cascade.x1 = placed.minPoint().x();
  cascade.y1 = placed.minPoint().y();
  cascade.x2 = placed.maxPoint().x();
  cascade.y2 = placed.maxPoint().y();
}
