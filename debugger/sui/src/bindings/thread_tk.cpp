// The thread binding: every request follows one convention (the pending
// check, the send with handle and token, the fatal report with a location
// id, the wait, the accepted replies).
#include "thread_tk.hpp"

#include "control_object.hpp"
#include "debuggee_process.hpp"
#include "error_reporting.hpp"
#include "view_kind.hpp"

#include <orxdftk1.h>

#include <initializer_list>

namespace {

ControlObjectWindow &control() { return *theControlObject; }
int16_t handle() { return control().toolkitHandle(); }

bool accepted(uint16_t rc, std::initializer_list<uint16_t> codes) {
  for (const uint16_t code : codes)
    if (rc == code)
      return true;
  return false;
}

// Waits for the reply to TOKEN; an unaccepted reply is reported with
// REPLYID.
uint16_t waitAndCheck(uint16_t token, int messageFlag, const char *replyId,
                      std::initializer_list<uint16_t> codes) {
  const uint16_t rc = control().waitForEngineReply(token, nullptr, 1, 1, messageFlag);
  if (!accepted(rc, codes))
    reportToolkitFailure(replyId);
  return rc;
}

} // namespace

uint16_t ThreadTK::step(uint32_t threadId, uint16_t viewNumber, uint8_t kind, uint32_t value) {
  if (control().isRequestPending()) {
    beep();
    return 0;
  }
  if (dba_step(handle(), stepToken, threadId, viewNumber, kind, value) != 0) {
    reportToolkitFailure("THDTK1.5");
    return 0;
  }
  return waitAndCheck(stepToken, 0, "THDTK1.6", {0, 261, 279});
}

uint16_t ThreadTK::runToLocation(uint32_t threadId, uint16_t partId, uint32_t fileIndex,
                                 uint16_t viewNumber, uint32_t line, uint8_t mode) {
  if (control().isRequestPending()) {
    beep();
    return 0;
  }
  if (dba_run_to_loc(handle(), stepToken, threadId, partId, fileIndex, viewNumber, line, mode) !=
      0) {
    reportToolkitFailure("THDTK1.9");
    return 0;
  }
  return waitAndCheck(stepToken, 0, "THDTK1.10", {0, 258, 271, 279});
}

void ThreadTK::setEnablement(uint32_t threadId, uint8_t enablement) {
  if (control().isRequestPending()) {
    beep();
    return;
  }
  if (dba_thrd_set_enablement(handle(), enablementToken, threadId, enablement) != 0) {
    reportToolkitFailure("THDTK1.7");
    return;
  }
  waitAndCheck(enablementToken, 1, "THDTK1.8", {0});
}

uint32_t ThreadTK::nextThread(uint32_t threadId) {
  uint32_t next = 0;
  if (dbs_thrd_get_next_thread(handle(), threadId, &next) != 0)
    reportToolkitFailure("THDTK1.4");
  return next;
}

ThreadTK::Changed ThreadTK::nextChangedThread(uint32_t threadId) {
  Changed next;
  if (dbs_thrd_get_next_changed(handle(), threadId, &next.id, &next.change) != 0) {
    reportToolkitFailure("THDTK1.3");
    return Changed{};
  }
  return next;
}

ThreadTK::Info ThreadTK::threadInfo(uint32_t threadId) {
  Info info;
  uint32_t third = 0, last = 0;
  if (dbs_thrd_get_info(handle(), threadId, &info.state1, &info.state2, &third, &last) != 0)
    reportToolkitFailure("THDTK1.0");
  info.word1 = last;
  info.word2 = third;
  return info;
}

uint16_t ThreadTK::wherePart(DebuggeeProcess &process, uint32_t threadId,
                             std::map<uint16_t, ThreadViewLocation> &cache, bool askEngine) {
  uint16_t part = 0;
  if (dbs_thrd_where_part(handle(), threadId, &part) != 0) {
    reportToolkitFailure("THDTK1.1.0");
    return 0;
  }
  if (part == 0 && askEngine) {
    if (dba_thrd_where_part(handle(), wherePartToken, threadId) != 0) {
      reportToolkitFailure("THDTK1.1.1");
      return 0;
    }
    const uint16_t rc = waitAndCheck(wherePartToken, 1, "THDTK1.1.2", {0, 285});
    if (rc == 0 && dbs_thrd_where_part(handle(), threadId, &part) != 0) {
      reportToolkitFailure("THDTK1.1.3");
      return 0;
    }
    return part;
  }
  for (const ViewKind *kind : process.viewKindsInOrder()) {
    ThreadViewLocation where;
    where.viewNumber = kind->viewNumber;
    // The toolkit gives the line first, then the file.
    if (part != 0 && dbs_thrd_where_line(handle(), threadId, kind->viewNumber, &where.line,
                                         &where.fileIndex) != 0) {
      reportToolkitFailure("THDTK1.1.4");
      return part;
    }
    cache[kind->viewNumber] = where;
  }
  return part;
}
