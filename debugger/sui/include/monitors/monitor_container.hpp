// MonitorContainer: the container control of a monitor window. It shows the
// window's monitors as rows of name, value, status and location, hears new
// monitors from the model, turns keys and double clicks into row actions
// and offers the bulk operations of the window's commands.
#pragma once

#include "monitors/monitor_items.hpp"
#include "monitors/monitor_model.hpp"
#include "windows/list_container_base.hpp"
#include "windows/refresh_token.hpp"

#include <icnrcol.hpp>
#include <ikeyboard.hpp>

#include <memory>
#include <optional>
#include <vector>

class MonitorCnrEditHandler;
class SessionServices;

class MonitorContainer : public ListContainerBase, public MonitorViewListener {
public:
  static constexpr unsigned long windowId = 6425;
  enum Column : unsigned long { nameField = 1, valueField = 2, statusField = 3, locationField = 4 };

  // OWNER is the monitor window (its frame FRAME is the parent); the
  // container and its rows ask the session through SERVICES. A restored
  // window gives its stored colours: TEXT the foreground, GROUND the
  // background (none: the window core's).
  MonitorContainer(MonitorWindowSite &owner, IWindow *frame, SessionServices &services,
                   bool statusShown, bool locationShown, float splitPercentage,
                   const std::optional<IColor> &text = std::nullopt,
                   const std::optional<IColor> &ground = std::nullopt);
  ~MonitorContainer() override;

  // ---- MonitorViewListener ----
  void beginUpdate() override;
  void endUpdate() override;
  void addMonitor(std::unique_ptr<MonitorEntry> entry, MonitorEntry *anchor, bool reveal) override;

  // ---- Refresh pairing ----
  uint32_t setRefreshOffPaired();
  void setRefreshOnPaired(uint32_t token);

  // ---- Monitors ----
  void removeMonitor(MonitorContainerEntry &entry);
  MonitorContainerEntry *firstMonitor() const;
  MonitorContainerEntry *nextMonitor(const MonitorContainerEntry *entry) const;
  MonitorContainerEntry *previousMonitor(const MonitorContainerEntry *entry) const;
  size_t monitorCount() const { return monitors_.size(); }
  // The container entry of the model's entry ENTRY; absent and MUSTEXIST
  // is the fatal "M1.2".
  MonitorContainerEntry *locateMonitor(const MonitorEntry *entry, bool mustExist) const;

  // ---- Bulk operations ----
  void selectAll();
  void deselectAll();
  void collectSelection(std::vector<MonitorItem *> &records,
                        std::vector<MonitorContainerEntry *> &monitors) const;
  void setEnabled(bool enabled, const std::vector<MonitorContainerEntry *> &monitors);
  void deleteMonitors(const std::vector<MonitorContainerEntry *> &monitors);
  // One close per monitor shown now, even when the engine keeps one.
  void deleteAllMonitors();
  // Asks first (texts 17217 and 17218); only Yes closes them.
  void deleteAllMonitorsConfirmed();

  // The size that shows every row, and where the split bar goes for it.
  struct Preferred {
    long width = 0, height = 0, splitPosition = 0;
  };
  Preferred preferredSize();

  // Starts editing RECORD's value in place.
  void editValue(MonitorItem &record);

  // ---- Pop-up menu ----
  static constexpr unsigned long popupMenuId = 5700, placeholderItem = 5701;
  enum PopupItem : unsigned long {
    deleteItem = 5702,
    enableItem = 5703,
    disableItem = 5704,
    editItem = 5705,
    dereferenceItem = 5706,
    representationItem = 5707,
    elementRangeItem = 5708,
    fontItem = 5709
  };
  // The menu over OBJECT (none: empty space) at AT in the container; its
  // choice reaches the owner window as a command, which acts on the sets.
  void showPopupMenu(IContainerObject *object, const IPoint &at);
  // The items the menu offers for the sets collected last.
  std::vector<unsigned long> popupItems() const;
  const std::vector<MonitorItem *> &selectedRecords() const { return selectedRecords_; }
  const std::vector<MonitorContainerEntry *> &selectedMonitors() const { return selectedMonitors_; }

  // ---- Columns and split ----
  void showStatusColumn(bool shown);
  void showLocationColumn(bool shown);
  bool isStatusColumnShown() const { return statusColumn_.isVisible(); }
  bool isLocationColumnShown() const { return locationColumn_.isVisible(); }
  float splitPercentage();
  IContainerColumn &nameColumn() { return nameColumn_; }
  IContainerColumn &valueColumn() { return valueColumn_; }
  IContainerColumn &statusColumn() { return statusColumn_; }
  IContainerColumn &locationColumn() { return locationColumn_; }

  // After a colour (flags 0x01, 0x02) or the font (0x20) of the container
  // changed: the colours go into the window's settings, the font only when
  // the user chose it there. Nothing while the window is being made.
  static constexpr unsigned long coloursChanged =
      IControl::foregroundColorFlag | IControl::backgroundColorFlag;
  static constexpr unsigned long fontChanged = IControl::fontFlag;
  void handlePresentationChange(unsigned long flags);

  // Kept for the window's always-on-top command and its settings.
  int32_t alwaysOnTop() const { return alwaysOnTop_; }
  void setAlwaysOnTopFlag(int32_t flag) { alwaysOnTop_ = flag; }

  MonitorWindowSite &owner() const { return owner_; }
  IWindow &ownerWindow() const { return *ownerWindow_; }
  SessionServices &services() const { return services_; }

  IWindow &moveSizeTo(const IRectangle &rectangle) override;

private:
  class Handlers;
  friend class Handlers;
  bool onEnter(IContainerObject *object, bool doubleClick, const IPoint &pointer);
  bool onCharacter(char character);
  void busy(bool on);
  void closeMonitors(const std::vector<MonitorContainerEntry *> &monitors);

  MonitorWindowSite &owner_;
  IWindow *ownerWindow_;
  SessionServices &services_;
  IContainerColumn nameColumn_{nameField}, valueColumn_{valueField}, statusColumn_{statusField},
      locationColumn_{locationField};
  std::vector<std::unique_ptr<MonitorContainerEntry>> monitors_;
  std::vector<MonitorItem *> selectedRecords_;
  std::vector<MonitorContainerEntry *> selectedMonitors_;
  RefreshToken refreshToken_;
  uint32_t updateToken_ = 0;
  float splitPercentage_ = 40.0F;
  int32_t alwaysOnTop_ = 0;
  long lastWidth_ = 0;
  std::unique_ptr<Handlers> handlers_;
  std::unique_ptr<MonitorCnrEditHandler> cellEditor_;
};
