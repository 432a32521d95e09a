/*
 * Builds and runs the windows that show one part of a debuggee in one view kind, with a page for
 * each source file inside a canvas that sizes the page in front. The static build picks the view
 * kind, seeds the shared cascade record, and gives the window to its PartViewSet only after
 * construct succeeds. Construct must verify the source before it counts files and creates pages,
 * and it sets the ready flag last, since close requests are refused until then. Later calls reach
 * the text through the page for currentFile_ and do nothing if it is absent. Font changes also go
 * to the shared settings, from which later views start.
 */
#include "program_view_window.hpp"

#include "control_object.hpp"
#include "debuggee_part.hpp"
#include "debuggee_process.hpp"
#include "debuggee_thread.hpp"
#include "error_reporting.hpp"
#include "settings/settings_manager.hpp"
#include "source_text_page.hpp"
#include "view_kind.hpp"

#include <icanvas.hpp>
#include <iframe_handler.hpp>
#include <windows.h>

namespace {

// Null means there are no settings to read or write; callers then keep their defaults.
ProgramViewSettings *sharedSettings() {
  if (theControlObject == nullptr || !theControlObject->settingsManager)
    return nullptr;
  return &theControlObject->settingsManager->programViewSettings(true);
}

} // namespace

// The single-cell canvas: the page in front fills it.
class ProgramViewWindow::Canvas : public ICanvas {
public:
  Canvas(ProgramViewWindow &view) : ICanvas(canvasId, &view, &view), view_(view) {}
  void layout() override {
    // There may be no page yet while construct is running, and none remain once the destructor has
    // cleared them, so a missing front page is normal here.
    if (SourceTextPage *front = view_.page(view_.currentFile_))
      front->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(extent().width(), extent().height())));
  }

private:
  ProgramViewWindow &view_;
};

CascadeRecord &ProgramViewWindow::placement() {
  static CascadeRecord record = [] {
    CascadeRecord made;
    const long caption = GetSystemMetrics(SM_CYCAPTION);
    made.horizontalStep = caption;
    made.verticalStep = -caption;
    return made;
  }();
  return record;
}

// An explicit view number is looked up as it is, and the result may be null. With -1 the search
// starts at the process's default kind and takes the first one valid for the part: if the default
// is invalid and the next is valid, the next wins.
ViewKind *ProgramViewWindow::chooseViewKind(PartViewSet &set, int viewNumber) {
  DebuggeeProcess &process = set.thread().process();
  if (viewNumber != -1)
    return process.findViewKind(viewNumber);
  ViewKind *start = process.findViewKind(-1);
  if (start == nullptr)
    return nullptr;
  ViewTK views;
  ViewKind *kind = start;
  // The walk ends when the kinds run out or come round to the start again; without the second test
  // a circular order with no valid kind would loop for ever.
  do {
    if (views.isViewValid(set.part().partId(), kind->viewNumber))
      return kind;
    kind = process.nextViewKind(kind->order);
  } while (kind != nullptr && kind != start);
  // No kind is valid for this part, so the default is returned and construct decides whether it
  // can be shown.
  return start;
}

void ProgramViewWindow::build(PartViewSet &set, int viewNumber,
                              const std::map<uint16_t, ThreadViewLocation> *cache,
                              const IRectangle *rect) {
  ViewKind *kind = chooseViewKind(set, viewNumber);
  if (kind == nullptr)
    return;
  // Cascading starts from the session's program-view rectangle.
  CascadeRecord &cascade = placement();
  if (const ProgramViewSettings *settings = sharedSettings();
      settings != nullptr && cascade.x1 == cascade.x2 && cascade.y1 == cascade.y2) {
    cascade.x1 = settings->windowRect.minPoint().x();
    cascade.y1 = settings->windowRect.minPoint().y();
    cascade.x2 = settings->windowRect.maxPoint().x();
    cascade.y2 = settings->windowRect.maxPoint().y();
  }
  // Until addView takes it, the local pointer owns the view, so an early return destroys a
  // half-built window.
  std::unique_ptr<ProgramViewWindow> view(new ProgramViewWindow(set, kind, cache, rect));
  // A view that could not be built never joins its set.
  if (!view->construct(cache))
    return;
  // The raw pointer has to be read before the move on the next line, which leaves view empty.
  PartViewSet::setActiveView(view.get());
  set.addView(std::move(view));
}

ProgramViewWindow::ProgramViewWindow(PartViewSet &set, ViewKind *kind,
                                     const std::map<uint16_t, ThreadViewLocation> *,
                                     const IRectangle *rect)
    : DebuggerFrameWindow(frameId, rect, IFrameWindow::defaultStyle, titleId, placement(),
                          windowsMenu, languageMenu, nullptr),
      set_(set), kind_(kind) {}

class ProgramViewWindow::CloseHandler final : public IFrameHandler {
public:
  explicit CloseHandler(ProgramViewWindow &view) : view_(view) {}

protected:
  bool closed(IFrameEvent &) override { return view_.closeRequested(); }

private:
  ProgramViewWindow &view_;
};

// Both paths return true, which marks the event as handled and keeps the frame's own close
// processing from running. A view still under construction only beeps.
bool ProgramViewWindow::closeRequested() {
  if (readyFlag_ == 0) {
    beep();
    return true;
  }
  close();
  return true;
}

bool ProgramViewWindow::construct(const std::map<uint16_t, ThreadViewLocation> *cache) {
  if (const ProgramViewSettings *settings = sharedSettings()) {
    font_ = IFont(settings->sourceFont.name(), settings->sourceFont.pointSize());
    pairs_ = settings->colourPairs;
  }
  // This covers both a missing settings manager and a stored font without a name.
  if (font_.name().empty())
    font_ = IFont("Courier", 10);
  const ThreadViewLocation *initial = nullptr;
  if (cache != nullptr)
    if (const auto found = cache->find(viewNumber()); found != cache->end())
      initial = &found->second;
  // The cached file index is set before the source is verified and is checked against the real
  // file count only afterwards.
  currentFile_ = initial != nullptr ? initial->fileIndex : 0;
  if (!ensureSourceVerified()) {
    close();
    return false;
  }
  fileCount_ = viewTK_.sourceFileIndices(partId(), viewNumber());
  // A count of zero is raised to one, so that a page with index 0 always exists to show.
  if (fileCount_ == 0)
    fileCount_ = 1;
  // A cached index may no longer fit: index 5 with 3 files falls back to file 0, because
  // currentFile_ must name one of the pages made below.
  if (currentFile_ >= fileCount_)
    currentFile_ = 0;
  canvas_ = std::make_unique<Canvas>(*this);
  setClient(canvas_.get());
  const ISize size = clientRect().size();
  for (uint32_t index = 0; index < fileCount_; ++index) {
    auto page = std::make_unique<SourceTextPage>(*this, canvas_.get(), size, index, 0);
    // Only the current file's page stays visible, matching the canvas, which sizes that page
    // alone.
    if (index != currentFile_)
      page->hide();
    pages_[index] = std::move(page);
  }
  if (!showLocation(initial)) {
    close();
    return false;
  }
  // The handler is attached only after the location is shown, so the destructor must allow for a
  // view that failed earlier and has none.
  closeHandler_ = std::make_unique<CloseHandler>(*this);
  closeHandler_->handleEventsFor(this);
  startCommandHandling();
  IWindow::show(true);
  focusSourceText();
  readyFlag_ = 1;
  return true;
}

ProgramViewWindow::~ProgramViewWindow() {
  stopCommandHandling();
  if (closeHandler_)
    closeHandler_->stopHandlingEventsFor(this);
  // The active view is a plain pointer held outside this object and would dangle if it were not
  // cleared here.
  if (PartViewSet::activeView() == this)
    PartViewSet::setActiveView(nullptr);
  // The pages are children of the canvas, so they go first; the canvas is then detached as client
  // before it is freed.
  pages_.clear();
  setClient(nullptr);
  canvas_.reset();
}

SourceTextPage *ProgramViewWindow::page(uint32_t fileIndex) const {
  const auto found = pages_.find(fileIndex);
  return found == pages_.end() ? nullptr : found->second.get();
}

uint16_t ProgramViewWindow::viewNumber() const { return kind_->viewNumber; }
uint16_t ProgramViewWindow::partId() const { return set_.part().partId(); }

void ProgramViewWindow::updateTitle() {
  std::string text = kind_->name + ": " + set_.part().name();
  // The file name is added only when there is a choice of files, giving for example "Source: part
  // - main.c" instead of "Source: part".
  if (fileCount_ > 1)
    if (SourceTextPage *front = page(currentFile_))
      text += " - " + viewTK_.fileName(front->control().key()).fileName;
  setTitle(text.c_str());
  setTitleParts(text);
}

void ProgramViewWindow::setWindowFont(const IFont &font) {
  font_ = IFont(font.name(), font.pointSize());
  if (ProgramViewSettings *settings = sharedSettings())
    settings->sourceFont = IFont(font.name(), font.pointSize());
  if (SourceTextPage *front = page(currentFile_)) {
    // The metrics must be reloaded first, since the layout and both repaints depend on the new
    // character size.
    front->control().reloadMetrics();
    front->layoutChildren(front->size(), 0);
    front->control().repaintText();
    front->control().repaintPrefixes();
  }
}

void ProgramViewWindow::focusSourceText() {
  if (SourceTextPage *front = page(currentFile_))
    front->control().setFocus();
}

void ProgramViewWindow::show() {
  // Registration happens only while hiddenFlag is set, and the flag is cleared below. The method
  // hide leaves the flag alone, so a plain hide and show does not register the window again.
  if (hiddenFlag != 0 && theControlObject != nullptr)
    theControlObject->registerWindow(this);
  hiddenFlag = 0;
  IWindow::show(true);
}

void ProgramViewWindow::hide() { IWindow::show(false); }

void ProgramViewWindow::activate() {
  IWindow::show(true);
  focusSourceText();
}

void ProgramViewWindow::bringToFront() { SetActiveWindow(handle()); }

// The view's set destroys a view whose open flag is clear; monitors are not
// kept by a view yet, so no close only hides.
void ProgramViewWindow::close() {
  openFlag_ = 0;
  IWindow::show(false);
}

void ProgramViewWindow::repaintPrefixes() {
  if (SourceTextPage *front = page(currentFile_))
    front->control().repaintPrefixes();
}

ProgramViewSettings::ColorPair ProgramViewWindow::colourPair(int element) const {
  // An element number beyond the table wraps round: with 4 pairs, element 5 gets pair 1. The table
  // must not be empty.
  return pairs_[size_t(element) % pairs_.size()];
}

// Looks up this view's number in the thread's location cache. Both outputs are written only when
// the result is true; otherwise they keep the caller's values.
bool ProgramViewWindow::stopLocation(ThreadViewLocation &where, uint16_t &part) const {
  const auto &cache = thread().locationCache();
  const auto found = cache.find(viewNumber());
  if (found == cache.end())
    return false;
  where = found->second;
  part = thread().stopPart();
  return true;
}

bool ProgramViewWindow::isThreadFrozen() const { return thread().isFrozen(); }
