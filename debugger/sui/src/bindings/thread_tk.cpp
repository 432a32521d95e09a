// The thread binding: every request follows one convention (the pending
// check, the send with handle and token, the fatal report with a location
// id, the wait, the accepted replies).
#include "bindings/thread_tk.hpp"

#include "binding_support.hpp"
#include "bindings/view_kind.hpp"

#include <orxdftk1.h>

#include <initializer_list>

namespace {

// A plain membership test. The lists at the call sites therefore decide which replies pass without
// a report.
bool accepted(uint16_t rc, std::initializer_list<uint16_t> codes) {
  for (const uint16_t code : codes)
    if (rc == code)
      return true;
  return false;
}

// Waits for the reply to TOKEN; an unaccepted reply is reported with
// REPLYID.
uint16_t waitAndCheck(SessionServices &services, uint16_t token, const char *replyId,
                      std::initializer_list<uint16_t> codes) {
  // The code is returned even after a report, so callers can still tell the replies apart.
  const uint16_t rc = services.waitForEngineReply(token, nullptr);
  if (!accepted(rc, codes))
    services.reportToolkitFailure(replyId);
  return rc;
}

} // namespace

// Returns the engine's reply code. A refused or unsent step also returns 0, the same value as a
// plain successful reply. Codes 261 and 279 are accepted, so they reach the caller without a
// report.
uint16_t ThreadTK::step(uint32_t threadId, uint16_t viewNumber, uint8_t kind, uint32_t value) {
  if (refusedWhilePending(services_))
    return 0;
  if (dba_step(services_.toolkitHandle(), stepToken, threadId, viewNumber, kind, value) != 0) {
    services_.reportToolkitFailure("THDTK1.5");
    return 0;
  }
  return waitAndCheck(services_, stepToken, "THDTK1.6", {0, 261, 279});
}

// Uses stepToken like step does; the pending check keeps the two from being queued over each
// other. Its accepted replies differ from those of step: 258 and 271 pass here, 261 does not.
uint16_t ThreadTK::runToLocation(uint32_t threadId, uint16_t partId, uint32_t fileIndex,
                                 uint16_t viewNumber, uint32_t line, uint8_t mode) {
  if (refusedWhilePending(services_))
    return 0;
  if (dba_run_to_loc(services_.toolkitHandle(), stepToken, threadId, partId, fileIndex, viewNumber,
                     line, mode) != 0) {
    services_.reportToolkitFailure("THDTK1.9");
    return 0;
  }
  return waitAndCheck(services_, stepToken, "THDTK1.10", {0, 258, 271, 279});
}

void ThreadTK::setEnablement(uint32_t threadId, uint8_t enablement) {
  if (refusedWhilePending(services_))
    return;
  if (dba_thrd_set_enablement(services_.toolkitHandle(), enablementToken, threadId, enablement) !=
      0) {
    services_.reportToolkitFailure("THDTK1.7");
    return;
  }
  waitAndCheck(services_, enablementToken, "THDTK1.8", {0});
}

// next starts at 0, so a failed query that writes nothing returns 0.
uint32_t ThreadTK::nextThread(uint32_t threadId) {
  uint32_t next = 0;
  if (dbs_thrd_get_next_thread(services_.toolkitHandle(), threadId, &next) != 0)
    services_.reportToolkitFailure("THDTK1.4");
  return next;
}

ThreadTK::Changed ThreadTK::nextChangedThread(uint32_t threadId) {
  Changed next;
  if (dbs_thrd_get_next_changed(services_.toolkitHandle(), threadId, &next.id, &next.change) != 0) {
    services_.reportToolkitFailure("THDTK1.3");
    // A fresh Changed is returned so that nothing partly written by the failed call gets out.
    return Changed{};
  }
  return next;
}

ThreadTK::Info ThreadTK::threadInfo(uint32_t threadId) {
  Info info;
  uint32_t third = 0, last = 0;
  if (dbs_thrd_get_info(services_.toolkitHandle(), threadId, &info.state1, &info.state2, &third,
                        &last) != 0)
    services_.reportToolkitFailure("THDTK1.0");
  // The engine numbers no thread here (-1): the number is the system's,
  // the thread id the debugger of the system (gdb) shows too.
  constexpr uint32_t kNoNumber = 0xFFFFFFFF;
  // With third = 4711 and last = 0xFFFFFFFF, word1 becomes 4711; with last = 3 it stays 3. If
  // third is 0 there is nothing to fall back on, and word1 keeps 0xFFFFFFFF.
  info.word1 = last == kNoNumber && third != 0 ? third : last;
  info.word2 = third;
  return info;
}

// Returns the thread's part, or 0 if none is known. The toolkit is asked first, and the engine
// only if that gives 0 and askEngine is set. The cache is filled only on the path that does not go
// to the engine.
uint16_t ThreadTK::wherePart(const std::vector<ViewKind *> &kinds, uint32_t threadId,
                             std::map<uint16_t, ThreadViewLocation> &cache, bool askEngine) {
  uint16_t part = 0;
  if (dbs_thrd_where_part(services_.toolkitHandle(), threadId, &part) != 0) {
    services_.reportToolkitFailure("THDTK1.1.0");
    return 0;
  }
  if (part == 0 && askEngine) {
    if (dba_thrd_where_part(services_.toolkitHandle(), wherePartToken, threadId) != 0) {
      services_.reportToolkitFailure("THDTK1.1.1");
      return 0;
    }
    // Reply 285 is accepted without a report but brings no part, so part stays 0. Only after reply
    // 0 is the toolkit queried again, since the reply itself does not carry the part to this
    // method.
    const uint16_t rc = waitAndCheck(services_, wherePartToken, "THDTK1.1.2", {0, 285});
    if (rc == 0 && dbs_thrd_where_part(services_.toolkitHandle(), threadId, &part) != 0) {
      services_.reportToolkitFailure("THDTK1.1.3");
      return 0;
    }
    return part;
  }
  // Each kind gets its cache entry even when part is 0; the entry then holds the view number and
  // otherwise default values, replacing an older location.
  for (const ViewKind *kind : kinds) {
    ThreadViewLocation where;
    where.viewNumber = kind->viewNumber;
    // The toolkit gives the line first, then the file.
    if (part != 0 && dbs_thrd_where_line(services_.toolkitHandle(), threadId, kind->viewNumber,
                                         &where.line, &where.fileIndex) != 0) {
      services_.reportToolkitFailure("THDTK1.1.4");
      // Kinds handled before the failure keep their new entries, while this one and the later ones
      // keep their old ones.
      return part;
    }
    cache[kind->viewNumber] = where;
  }
  return part;
}
