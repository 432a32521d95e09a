// PartViewSet: the program views that show one part for one thread, at most
// one per view kind; it picks the kind to open and, after a stop, which
// views stay in sight.
#pragma once

#include "bindings/view_locations.hpp"
#include "bindings/view_tk.hpp"

#include <iwindow.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class DebuggeePart;
class DebuggeeThread;
class IFont;
class PartViewSet;
class ProgramViewRecord;

// What the set asks of each of its program views.
class ProgramView {
public:
  virtual ~ProgramView() = default;
  virtual uint16_t viewNumber() const = 0;
  // Cleared once a real close begins.
  virtual bool isOpen() const = 0;
  virtual bool isVisible() const = 0;
  virtual bool isMinimized() const { return false; }
  virtual IRectangle rect() const { return {}; }
  // The view's window, the owner of what it says; none without one.
  virtual IWindow *frameWindow() { return nullptr; }
  virtual IRectangle restoredRect() const { return rect(); }
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void activate() = 0;
  virtual void bringToFront() = 0;
  // Begins a close: the open flag is cleared and the set then destroys the
  // view; a view that owns monitors only hides and stays open.
  virtual void close() = 0;
  virtual void minimize() = 0;
  virtual void maximize() {}
  virtual bool showThreadLocation() = 0;
  // Positions the view at WHERE (none: the thread's own location); false
  // when it cannot.
  virtual bool showLocation(const ThreadViewLocation *where) = 0;
  virtual void updateStepButtons() = 0;
  // Draws again, without the execution mark, the line WHERE names (none:
  // nothing held).
  virtual void redrawHeldLine(const ThreadViewLocation *where) = 0;
  virtual void repaintPrefixes() = 0;
  virtual void reloadSourceFile(uint32_t fileIndex) = 0;
  virtual void executionStarted(int flag) = 0;
  virtual void executionEnded(int value) = 0;
  virtual void saveToProfile() = 0;
  virtual void focusSourceText() = 0;
  // A font of all windows: the view keeps its source font (SKIP set) and
  // its monitors take the font.
  virtual void applySourceFont(const IFont &, bool) {}
  virtual void setMonitorsFont(const IFont &) {}
  // The view's rectangle becomes the one new views take.
  virtual void savePlacement() {}
  // Where a monitored expression goes; the numbers are the destinations of
  // the monitor defaults' bits 0x20, 0x40, 0x80 and 0x100.
  enum class MonitorKind : uint8_t { popup = 0, view = 1, program = 2, storage = 3 };
  // Monitors EXPRESSION (none: the selected text, at the selection line)
  // evaluated at LINE with the view's context; failures are shown over
  // OWNER (none: the view). Non-zero when it was opened.
  virtual int monitorExpression(MonitorKind, int32_t, const std::string *, IWindow *) { return 0; }
};

class PartViewSet {
public:
  // Builds a program view of SET for VIEWNUMBER; the view adds itself with
  // addView (or does not, when it closes while it is built).
  using ViewBuilder = std::function<void(PartViewSet &set, uint16_t viewNumber,
                                         const std::map<uint16_t, ThreadViewLocation> *cache,
                                         const IRectangle *rect)>;
  static void setViewBuilder(ViewBuilder builder);
  // Builds a program view of SET for VIEWNUMBER from a saved RECORD, in the
  // record's rectangle.
  using RecordViewBuilder =
      std::function<void(PartViewSet &set, uint16_t viewNumber, const ProgramViewRecord &record)>;
  static void setRecordViewBuilder(RecordViewBuilder builder);
  // The program view that last had the focus (or none).
  static ProgramView *activeView();
  static void setActiveView(ProgramView *view);

  // Registers with PART and THREAD.
  PartViewSet(DebuggeeThread &thread, DebuggeePart &part);
  // Destroys the views and leaves the part.
  ~PartViewSet();
  PartViewSet(const PartViewSet &) = delete;
  PartViewSet &operator=(const PartViewSet &) = delete;

  DebuggeeThread &thread() const { return thread_; }
  DebuggeePart &part() const { return part_; }
  const std::map<uint16_t, std::unique_ptr<ProgramView>> &views() const { return views_; }
  ProgramView *view(uint16_t viewNumber) const;
  bool holds(const ProgramView *view) const;

  void addView(std::unique_ptr<ProgramView> view);
  // Forgets the view of VIEWNUMBER and gives it to the caller.
  std::unique_ptr<ProgramView> removeView(uint16_t viewNumber);

  // VIEWNUMBER -1 lets the set choose; SKIP -1 skips no kind.
  ProgramView *openView(int viewNumber, const std::map<uint16_t, ThreadViewLocation> *cache,
                        int skip, const IRectangle *rect);
  bool showView(uint16_t viewNumber, const IRectangle *rect, bool keepOthers, bool activate,
                const std::map<uint16_t, ThreadViewLocation> *cache);
  void showAfterStop(const IRectangle *rect, bool toFront);
  IRectangle representativeRect();
  // The view of the kind the record names: the one held, else one built
  // from the record; none when the kind is unknown or the view closed.
  ProgramView *viewFromRecord(const ProgramViewRecord &record);
  // The representative view's rectangle becomes the one of new views (the
  // active view first, and nothing when it shows another part or thread).
  void saveViewPlacement();
  // Whether the thread stopped last (or every thread counts) in this part.
  bool isCurrent() const;

  // ---- Relays to every view ----
  void saveToProfile();
  void setFont(const IFont &font);
  void clearExecutionMarks(const std::map<uint16_t, ThreadViewLocation> &oldCache);
  void refreshBreakpointMarks();
  void refreshViews();
  void showAllViews();
  void hideAllViews();
  void executionStarting(bool hide, int flag);
  void executionStartingQuiet(bool hide);
  void notifyOpenViews(uint32_t fileIndex);
  void executionEnded(bool show, int value);

private:
  bool anyOpenVisible() const;
  ProgramView *lowestOrderedView() const;
  void closeView(uint16_t viewNumber);

  DebuggeeThread &thread_;
  DebuggeePart &part_;
  std::map<uint16_t, std::unique_ptr<ProgramView>> views_;
  ViewTK viewTK_;
};
