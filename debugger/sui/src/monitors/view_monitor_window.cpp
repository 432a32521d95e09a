// A program view's own monitor window.
#include "monitors/view_monitor_window.hpp"

#include "bindings/view_kind.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "profile/monitor_profile_record.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/remembered_rects.hpp"
#include "settings/settings_manager.hpp"
#include "views/program_view_window.hpp"
#include <imenu.hpp>

namespace {

// Runs the monitor window tied to one program view, whose title names the view's kind, part and
// thread. The constructor loads the shared title texts, sets the title, applies the options and
// shows the window, in that order. Settings come from the settings manager or a static fallback,
// and the opening place from the remembered rectangle of this window kind. The view is held by
// reference and must outlive the window.
ViewMonitorSettings &kindSettings(const SessionServices &services) {
  if (SettingsManager *manager = services.settingsManager())
    return manager->viewMonitorSettings(true);
  static ViewMonitorSettings fallback(false);
  return fallback;
}

// The record's settings part, else the kind's.
MonitorWindowBase::Options kindOptionsFor(const SessionServices &services,
                                          const ProfileRecord *record) {
  return MonitorWindowBase::optionsFor(record, kindSettings(services), true);
}

} // namespace

// One text shared by all view monitors. It is empty until loadTitleTexts() has run.
std::string &ViewMonitorWindow::titlePrefix() {
  static std::string text;
  return text;
}

std::string &ViewMonitorWindow::threadLabel() {
  static std::string text;
  return text;
}

// Reads the resource texts once per run; later windows reuse them. It must come before setTitle(),
// which would otherwise build a title with empty parts.
void ViewMonitorWindow::loadTitleTexts() {
  static bool loaded = false;
  if (loaded)
    return;
  loaded = true;
  titlePrefix() = resourceText(static_cast<int>(titlePrefixText));
  threadLabel() = resourceText(static_cast<int>(threadLabelText));
}

CascadeRecord &ViewMonitorWindow::placement() {
  static CascadeRecord record = captionCascade();
  // New windows open where the settings last put one.
  return placementFrom(record, rememberedWindowRect(WindowKind::viewMonitor));
}

// Changes both the remembered rectangle and the shared cascade record, so that the two agree when
// the next window opens.
void ViewMonitorWindow::setDefaultRect(const IRectangle &rect) {
  rememberWindowRect(WindowKind::viewMonitor, rect);
  CascadeRecord &record = placement();
  record.x1 = rect.minPoint().x();
  record.y1 = rect.minPoint().y();
  record.x2 = rect.maxPoint().x();
  record.y2 = rect.maxPoint().y();
}

ViewMonitorWindow::ViewMonitorWindow(ProgramViewWindow &view, MonitorModel &model,
                                     const ProfileRecord *record)
    : ViewOwnedMonitorWindow(model, resourceId, storedRectOf(record), placement(),
                             kindOptionsFor(model.process().services(), record), &view),
      view_(view), partNames_(model.process().services()) {
  prepareMenuBar();
  loadTitleTexts();
  setTitle();
  applyOptions(kindOptionsFor(services(), record));
  // The plain show is only for a window whose frame state was not restored from the record.
  if (!restoreSavedFrameState(record))
    IWindow::show(true);
  // Lets showWithView() show the window again after its view was hidden.
  shown_ = true;
  // View monitors are not among the debugger's windows.
  services().unregisterWindow(this);
}

ViewMonitorWindow::~ViewMonitorWindow() = default;

// With the prefix "Monitor", a kind named "Source", part "main", the label "Thread" and thread 3,
// the title is "Monitor - Source: main - Thread:3". A view without a kind record leaves that name
// empty but keeps the separators. The base call is qualified because this method hides the one
// that takes a text.
void ViewMonitorWindow::setTitle() {
  const ViewKind *kind = view_.viewRecord();
  const std::string text = titlePrefix() + " - " + (kind != nullptr ? kind->name : "") + ": " +
                           partNames_.partName(view_.partId()) + " - " + threadLabel() + ":" +
                           std::to_string(view_.thread().threadId());
  IFrameWindow::setTitle(text.c_str());
  setTitleParts(text);
}

MonitorWindowSettings &ViewMonitorWindow::monitorSettings() { return kindSettings(services()); }

std::unique_ptr<MonitorWindowSettings> ViewMonitorWindow::newDefaultSettings() const {
  return std::make_unique<ViewMonitorSettings>(true);
}

void ViewMonitorWindow::buildToolBar(unsigned long style) {
  addToolBarButton(toolBarId, style, 5022, 26023);
  addToolBarButton(toolBarId, style, 5021, 26022);
  addToolBarButton(toolBarId, style, 5603, 26024);
  addRunButton(toolBarId, style);
}

void ViewMonitorWindow::saveWindowPlacement() { saveWindowSettings(kindSettings(services())); }

// The action captures this window, so it must run while the window still exists. Unlike the
// program monitor, no on-top state is stored first.
bool ViewMonitorWindow::closeRequested() {
  return closeThrough(model(), [this] { closeAllMonitors(); });
}

// The frame state is read through the window's own calls, which are not
// const; saving changes nothing in the window.
std::unique_ptr<ProfileRecord> ViewMonitorWindow::profileRecord() const {
  return std::make_unique<MonitorProfileRecord>(const_cast<ViewMonitorWindow &>(*this));
}
