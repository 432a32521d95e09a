// BreakpointList: the breakpoints of one process as the engine last reported
// them, and the operations the program views use on a line: its state, the
// toggles, an entry breakpoint, enabling and deleting them all.
#pragma once

#include "bindings/view_locations.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BreakpointsWindow;
class DebuggeeProcess;
class IFont;
class IWindow;
class ProfileRecord;
class SessionServices;

class BreakpointList {
public:
  // Request tokens of the breakpoint requests.
  static constexpr uint16_t setToken = 41, clearToken = 36, enableToken = 37, clearAllToken = 38;
  // Engine breakpoint types.
  enum Type : uint8_t { line = 0, address = 1, entry = 2 };
  // The engine's answers to a set that the list acts on.
  static constexpr uint16_t ambiguousCode = 273;
  // Texts of the delete-all question.
  static constexpr int deleteAllText = 17035, deleteAllTitle = 17036;
  // Texts of the list of breakpoints shown in a box.
  static constexpr int listTitle = 17040, noneText = 17041, listHeading = 17042,
                       lineText = 17043, addressText = 17044, entryText = 17045,
                       disabledText = 17046, lineOnlyText = 17047;

  // One breakpoint as the toolkit's cache gives it; a location holds the
  // part, the source file index, the view number and the line.
  struct Breakpoint {
    uint32_t id = 0;
    uint32_t thread = 0; // 0: every thread
    uint8_t type = 0;
    bool enabled = true;
    std::vector<ViewLineLocation> locations;
    // What a profile record keeps of it: the frequency, the condition and the
    // engine's texts (the address, function or one name first, then module,
    // part and file names, and a fifth: a storage change's or the engine's
    // address text).
    uint8_t status = 0;
    uint32_t fromCount = 1, toCount = 0, everyCount = 1;
    std::string condition;
    std::string texts[5];
    uint32_t addressWord = 0, watchWord = 0;
    uint8_t match = 0;
    uint16_t contextPart = 0, contextView = 0;
    uint32_t contextLine = 0, contextWord = 0;
  };

  // The requests, their waits and the request gate are SERVICES', which
  // outlive the list.
  BreakpointList(DebuggeeProcess &process, SessionServices &services);
  ~BreakpointList();
  BreakpointList(const BreakpointList &) = delete;
  BreakpointList &operator=(const BreakpointList &) = delete;

  DebuggeeProcess &process() const { return process_; }
  SessionServices &services() const { return services_; }
  const std::map<uint32_t, Breakpoint> &breakpoints() const { return breakpoints_; }
  bool hasBreakpoints() const { return !breakpoints_.empty(); }

  // 0 when no breakpoint of THREADID is at WHERE, 1 as soon as one of them
  // is disabled, 2 when there are some and all are enabled.
  int breakpointStateAt(const ViewLineLocation &where, uint32_t threadId) const;
  // The toggle of a line: every breakpoint of the thread at WHERE goes, or,
  // when there was none, a line breakpoint is set (for THREADID only when
  // EVERYTHREAD is 0). Beeps while a request is outstanding.
  void setLineBreakpointAt(const ViewLineLocation &where, uint32_t threadId, int everyThread,
                           IWindow *owner);
  // The same toggle with an address breakpoint at ADDRESS (set enabled).
  void setAddressBreakpointAt(const ViewLineLocation &where, uint32_t threadId, int everyThread,
                              const std::string &address);
  // Sets a line breakpoint at WHERE (for THREADID, 0 every thread); an
  // ambiguous location gets one breakpoint per candidate context. 0 when
  // set, 1 when not.
  int setLineBreakpoint(const ViewLineLocation &where, uint32_t threadId, int flag);
  void setEntryBreakpoint(uint32_t entryId, uint32_t threadId);
  // DISABLE 0: the disabled breakpoints of the thread at WHERE are enabled;
  // 1: the enabled ones are disabled.
  void enableAtLocation(const ViewLineLocation &where, uint32_t threadId, int disable);
  // Asks the user first; on Yes every breakpoint is cleared.
  void deleteAll(IWindow *owner);
  // DISABLE 0: every breakpoint of the process is enabled; otherwise every
  // one is disabled, one request each; beeps while a request is
  // outstanding.
  void setAllEnabled(unsigned long disable);

  // After a reply with changed breakpoints: the toolkit's change list is
  // taken in and the list follows it.
  void takeChangedBreakpoints(uint16_t rc);
  // Hands the process a profile record of every breakpoint when its
  // settings keep breakpoints.
  void saveBreakpoints();

  // ---- The breakpoints window ----
  // Made (from RECORD) when the list has none; null without a factory.
  BreakpointsWindow *openWindow(const ProfileRecord *record);
  // Without a breakpoints window (this system makes none) a box over OWNER
  // lists the breakpoints, or says there is none.
  void showWindow(IWindow *owner = nullptr);
  // The text of that box: one line a breakpoint.
  std::string listText() const;
  BreakpointsWindow *window() const { return window_.get(); }
  void destroyWindow();
  void setWindowFont(const IFont &font);
  void saveWindowPlacement();
  void executionStarting(int hide, int flag);
  void executionEnded(int show, int value);
  void saveWindowToProfile();

private:
  // The breakpoints of THREADID (or of every thread) that stand at WHERE.
  std::vector<const Breakpoint *> at(const ViewLineLocation &where, uint32_t threadId) const;
  // Sends one set request and waits: the toolkit's reply code.
  uint16_t sendSet(const ViewLineLocation &where, uint32_t threadId, uint8_t type,
                   uint32_t addressWord);
  void clear(uint32_t id);
  // Clears every breakpoint of the thread at WHERE: false when there was none.
  bool clearAt(const ViewLineLocation &where, uint32_t threadId);
  void setEnabled(uint32_t id, bool enabled);

  DebuggeeProcess &process_;
  SessionServices &services_;
  std::map<uint32_t, Breakpoint> breakpoints_;
  std::unique_ptr<BreakpointsWindow> window_;
};

// Every process's breakpoint list is made with SERVICES, which outlive every
// process.
void installBreakpointLists(SessionServices &services);
