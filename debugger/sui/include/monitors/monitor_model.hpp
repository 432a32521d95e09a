// MonitorModel: the client side of the monitors of one debuggee process. It
// keeps one MonitorEntry per shown monitor, routes the changes of each reply
// to the entries and their windows, routes new monitors to a window chosen
// by engine monitor type, and opens monitors for the program views and the
// profile.
#pragma once

#include "bindings/monitor_tk.hpp"
#include "model/monitor_tree.hpp"

#include <iobjwin.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class DebuggeeProcess;
class DebuggeeThread;
class DebuggerFrameWindow;
class MonitorEntry;
class MonitorModel;
class MonitorWindowSettings;
class PopupMonitorRegistry;
class ProfileRecord;
class ProgramViewRecord;
class ProgramViewWindow;

// What a window's container hears of one reply.
class MonitorViewListener {
public:
  virtual ~MonitorViewListener() = default;
  virtual void beginUpdate() = 0;
  virtual void endUpdate() = 0;
  // A new monitor, after ANCHOR (none: at the end); REVEAL expands, selects
  // and scrolls to it. The container keeps the entry (its row entry owns it).
  virtual void addMonitor(std::unique_ptr<MonitorEntry> entry, MonitorEntry *anchor,
                          bool reveal) = 0;
};

// What one shown monitor hears of a reply.
class MonitorEntryListener {
public:
  virtual ~MonitorEntryListener() = default;
  virtual void rebuild() = 0;
  virtual void refresh(MonitorEntry &entry, bool namesChanged) = 0;
  // The listener destroys itself, and with it the entry.
  virtual void remove(MonitorEntry &entry) = 0;
  virtual void updateEnablement(MonitorEntry &entry) = 0;
};

class MonitorEntry {
public:
  // Joins MODEL's entries.
  MonitorEntry(MonitorModel &model, uint16_t monitorId);
  ~MonitorEntry();
  MonitorEntry(const MonitorEntry &) = delete;
  MonitorEntry &operator=(const MonitorEntry &) = delete;

  MonitorModel &model() const { return model_; }
  uint16_t monitorId() const { return monitorId_; }
  MonitorEntryListener *entryListener() const { return entryListener_; }
  void setEntryListener(MonitorEntryListener *listener) { entryListener_ = listener; }
  MonitorViewListener *windowListener() const { return windowListener_; }
  void setWindowListener(MonitorViewListener *listener) { windowListener_ = listener; }
  MonitorTK &toolkit() { return toolkit_; }
  // The levels its rows stand below the window's: one below the pointer row
  // a dereference made it from.
  int indent() const { return indent_; }
  void setIndent(int levels) { indent_ = levels; }

private:
  MonitorModel &model_;
  uint16_t monitorId_;
  int indent_ = 0;
  MonitorEntryListener *entryListener_ = nullptr;
  MonitorViewListener *windowListener_ = nullptr;
  MonitorTK toolkit_;
};

// What the model asks of a monitor window.
class MonitorWindowSite {
public:
  // The kinds of monitor window.
  enum Kind : int { localsKind = 2, viewKind = 3, programKind = 4, popupKind = 5 };
  virtual ~MonitorWindowSite() = default;
  virtual int windowKind() const = 0;
  virtual MonitorViewListener &monitorContainer() = 0;
  // A popup's owner (its program view's registry); none for the others.
  virtual PopupMonitorRegistry *popupOwner() const { return nullptr; }
  // One close request per monitor shown, no question asked.
  virtual void deleteAllMonitors() = 0;
  // After the container added a monitor, and after a reply's update ended
  // (a popup shows itself, and goes when empty).
  virtual void afterMonitorAdded() {}
  virtual void afterUpdateEnded() {}
  // What the container's pop-up menu offers in this kind of window.
  virtual bool offersDisabling() const { return windowKind() != localsKind; }
  virtual bool offersFontItem() const { return windowKind() == popupKind; }
  // The kind's settings record the container keeps its font in (none), and
  // whether the user chose the window's font (only then is it kept).
  virtual MonitorWindowSettings *windowSettings() { return nullptr; }
  virtual bool fontChosen() const { return false; }
  // While the window is being made (its container's changes are its own).
  virtual bool isConstructing() const { return false; }
};

// The window kinds the model finds or makes for a new monitor; the monitor
// windows bring the real one.
class MonitorWindowKinds {
public:
  virtual ~MonitorWindowKinds() = default;
  // Each answers the window, found or made; none when it cannot be made.
  // The process's program monitor, made with RECORD when it has none.
  virtual MonitorWindowSite *programMonitor(DebuggeeProcess &process,
                                            const ProfileRecord *record) = 0;
  // VIEW's own monitor, made with RECORD when it has none.
  virtual MonitorWindowSite *viewMonitor(ProgramViewWindow &view, const ProfileRecord *record) = 0;
  // A new popup monitor window.
  virtual MonitorWindowSite *newPopup(PopupMonitorRegistry *owner, MonitorModel &model,
                                      const ProfileRecord *record) = 0;
  // THREAD's local-variables monitor, made when it has none.
  virtual MonitorWindowSite *localsMonitor(DebuggeeThread &thread) = 0;
  // THREAD's local-variables monitor made from a profile RECORD and opened
  // in the engine; none when THREAD has one already.
  virtual MonitorWindowSite *restoreLocalsMonitor(DebuggeeThread &, const ProfileRecord &) {
    return nullptr;
  }
  // The user's local-variables command: THREAD's window, opened in the
  // engine when new, brought forward.
  virtual MonitorWindowSite *showLocalsMonitor(DebuggeeThread &) { return nullptr; }
  // THREAD goes: its windows go with it.
  virtual void threadEnded(DebuggeeThread &) {}
  // The windows the process and its threads pass their notifications to,
  // when they exist (none is made).
  virtual DebuggerFrameWindow *existingProgramMonitor() { return nullptr; }
  virtual DebuggerFrameWindow *existingLocalsMonitor(DebuggeeThread &) { return nullptr; }
  // Destroys a window the model was asked to delete (event 1081), through
  // the window's owner.
  virtual void destroyWindow(MonitorWindowSite &window) = 0;
  // WINDOW was deleted by its owner: it is no longer known.
  virtual void forget(MonitorWindowSite &) {}
};
using MonitorWindowKindsFactory = std::function<std::unique_ptr<MonitorWindowKinds>()>;
// The window kinds of every model made after this (none: the monitor
// windows' own).
void setMonitorWindowKindsFactory(MonitorWindowKindsFactory factory);
// The process's model, when it has one.
MonitorModel *monitorModelOf(DebuggeeProcess &process);
// Every process makes a MonitorModel as its monitor expression model.
void installMonitorModels();

// The monitor windows' own kinds for MODEL.
std::unique_ptr<MonitorWindowKinds> makeMonitorWindows(MonitorModel &model);

class MonitorModel : public IObjectWindow, public MonitorTree {
public:
  static constexpr unsigned long deleteWindowEvent = 1081;
  static constexpr unsigned long popupTimerId = 3, popupTimerInterval = 100;

  explicit MonitorModel(DebuggeeProcess &process);
  ~MonitorModel() override;

  DebuggeeProcess &process() const { return process_; }
  MonitorTK &toolkit() { return toolkit_; }
  MonitorWindowKinds &windowKinds() { return *kinds_; }

  // ---- Where the next new monitor goes ----
  void preparePopup(PopupMonitorRegistry *owner, const ProfileRecord *record);
  void prepareViewMonitor(ProgramViewWindow *view, const ProfileRecord *record);
  void prepareProgramMonitor(const ProfileRecord *record);
  // In WINDOW after ANCHOR; no window is fatal ("M2.6").
  void prepareInPlace(MonitorWindowSite *window, MonitorEntry *anchor, bool reveal,
                      int indent = 0);

  // ---- The reply's monitor changes ----
  void applyChanges();
  struct Placement {
    MonitorViewListener *window = nullptr;
    MonitorEntry *anchor = nullptr;
    bool reveal = false;
    int indent = 0;
  };
  // The window of a new monitor; empties the pending placement.
  Placement windowForNewMonitor(uint16_t monitorId, uint8_t type);

  // ---- Monitoring an expression from a program view ----
  struct Expression {
    std::string text;
    uint32_t thread = 0;
    uint16_t view = 0;
    uint16_t partId = 0;
    uint32_t line = 0;
    uint32_t column = 0;
    uint32_t contextEntry = 0;
    // Receives the engine's messages (the view's frame).
    IWindow *owner = nullptr;
  };
  int monitorInPopup(PopupMonitorRegistry *popupOwner, const Expression &expression);
  int monitorInViewMonitor(ProgramViewWindow *view, const Expression &expression);
  int monitorInProgramMonitor(const Expression &expression);
  // ---- MonitorTree: the program view's three destinations ----
  int openPopupMonitor(const std::string &expression, const MonitorContext &context, IWindow *owner,
                       PopupMonitorRegistry &registry) override;
  int openViewMonitor(const std::string &expression, const MonitorContext &context, IWindow *owner,
                      ProgramViewWindow &view) override;
  void forgetView(ProgramViewWindow &view) override;
  int openProgramMonitor(const std::string &expression, const MonitorContext &context,
                         IWindow *owner) override;
  // Dereferences a pointer node of ENTRY shown in WINDOW.
  // The new monitor's rows stand INDENT levels below the window's.
  bool dereference(MonitorEntry &entry, const tk_tree_node *node, MonitorWindowSite &window,
                   int indent = 0);

  // ---- Saved monitors ----
  // A saved expression opens again by its names, with no owner.
  struct SavedMonitor : Expression {
    std::string moduleName, partName, fileName;
  };
  void restoreMonitors(uint8_t type, const std::vector<SavedMonitor> &monitors,
                       const std::function<void()> &prepare);
  // VIEW's own monitor window, made at once from RECORD, then its saved
  // monitors opened again into it.
  void restoreViewMonitor(ProgramViewWindow &view, const ProfileRecord &record);
  // RECORD's saved monitors opened again, each into a new pop-up of OWNER.
  void restorePopups(PopupMonitorRegistry *owner, const ProfileRecord &record);
  // ---- MonitorTree: a view built from its record ----
  void restoreViewMonitors(ProgramViewWindow &view, const ProgramViewRecord &record) override;
  void restoreProgramMonitor(const ProfileRecord &record) override;

  // ---- Entries ----
  void addEntry(MonitorEntry &entry);
  void removeEntry(MonitorEntry &entry);
  MonitorEntry *findEntry(uint16_t monitorId) const;
  size_t entryCount() const { return entries_.size(); }

  // ---- Popups closed by execution ----
  void addRunPopup(MonitorWindowSite &window);
  void addPartPopup(MonitorWindowSite &window);
  void removeRunPopup(MonitorWindowSite &window);
  void removePartPopup(MonitorWindowSite &window);
  void closeRunPopups() override;
  void schedulePartPopupsClose() override;
  // The window kinds answer and act.
  DebuggerFrameWindow *existingProgramMonitor() override;
  DebuggerFrameWindow *existingLocalsMonitor(DebuggeeThread &thread) override;
  void showLocalsMonitor(DebuggeeThread &thread) override;
  void threadEnded(DebuggeeThread &thread) override;
  bool isPopupTimerRunning() const { return timerRunning_; }
  // Asks for WINDOW's deletion once the current events are done.
  void postDeleteWindow(MonitorWindowSite &window);
  // WINDOW is being deleted: no list, deletion event or placement names it
  // any more.
  void windowGone(MonitorWindowSite &window);

private:
  class Handlers;
  void clearPlacement();
  int monitorIn(uint8_t type, const Expression &expression);
  static MonitorTK::OpenRequest openRequest(uint8_t type, const Expression &expression);
  void timerTick();
  void deleteWindow(unsigned long parameter);

  DebuggeeProcess &process_;
  MonitorTK toolkit_;
  std::unique_ptr<MonitorWindowKinds> kinds_;
  std::vector<MonitorEntry *> entries_;
  // The same entries by monitor id, so a change finds its entry at once.
  std::unordered_map<uint16_t, MonitorEntry *> byId_;
  std::vector<MonitorWindowSite *> runPopups_;
  std::vector<MonitorWindowSite *> partPopups_;
  // Windows asked for deletion, by the number the event carries.
  std::unordered_map<unsigned long, MonitorWindowSite *> doomed_;
  unsigned long nextDoomed_ = 1;
  struct Pending {
    MonitorWindowSite *target = nullptr;
    ProgramViewWindow *view = nullptr;
    PopupMonitorRegistry *popupOwner = nullptr;
    bool reveal = false;
    MonitorEntry *anchor = nullptr;
    int indent = 0;
    const ProfileRecord *record = nullptr;
  } pending_;
  bool timerRunning_ = false;
  std::unique_ptr<Handlers> handlers_;
};

// A monitor window's profile record as the model restores it: the saved
// monitors, in the order they were saved.
class SavedMonitorsRecord {
public:
  virtual ~SavedMonitorsRecord() = default;
  virtual const std::vector<MonitorModel::SavedMonitor> &savedMonitors() const = 0;
};

// A monitor window's profile record as the window reads it back: the
// settings part (rectangle, options, split), the maximised flag and the
// placement-mode word (a pop-up's close mode).
class SavedMonitorWindowRecord {
public:
  virtual ~SavedMonitorWindowRecord() = default;
  virtual const MonitorWindowSettings &settingsPart() const = 0;
  virtual bool wasMaximized() const = 0;
  virtual bool wasMinimized() const { return false; }
  virtual int32_t placementMode() const = 0;
};
