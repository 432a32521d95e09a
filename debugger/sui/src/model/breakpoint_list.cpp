// The breakpoints of a process: the list follows the toolkit's change list;
// the toggles and settings go to the engine one request at a time.
#include "model/breakpoint_list.hpp"

#include "bindings/breakpoint_record.hpp"

#include "bindings/breakpoint_tk.hpp"
#include "bindings/context_tk.hpp"
#include "model/breakpoints_window.hpp"
#include "model/debuggee_process.hpp"
#include "services/session_services.hpp"

#include <imsgbox.hpp>
#include <orxdftk1.h>

#include <memory>

namespace {

// Keeps a local copy of a process's breakpoints and sends the user's changes to the engine. The
// commands never edit the copy themselves: they send a request and wait for the reply, and
// takeChangedBreakpoints then brings the copy up to date from the toolkit's change list. Public
// commands beep and give up while another request is pending; the helpers sendSet, clear, clearAt
// and setEnabled leave that check to their caller. Thread 0 stands for every thread.
constexpr uint16_t deletedState = 0x8000;

// A view line in the toolkit's location form: the line word holds the
// source file index, the fourth word the line.
tk_location toToolkit(const ViewLineLocation &where) {
  return tk_location{where.partId, where.fileIndex, where.viewNumber, where.line};
}

ViewLineLocation fromToolkit(const tk_location &where) {
  return ViewLineLocation{where.part, where.line, where.view, where.word};
}

bool sameLocation(const ViewLineLocation &a, const ViewLineLocation &b) {
  return a.partId == b.partId && a.fileIndex == b.fileIndex && a.viewNumber == b.viewNumber &&
         a.line == b.line;
}

// A std::string must not be made from a null pointer, and the toolkit's texts may be null.
std::string textOf(const char *text) { return text != nullptr ? text : ""; }

// Copies the texts, so the list does not depend on the toolkit's record afterwards. Their order is
// not that of the field numbers: text6 comes last, as texts[4]. Without a context, its four words
// become 0.
void keepAttributes(BreakpointList::Breakpoint &held, const bkpt_attributes &a,
                    const tk_location *context) {
  held.status = a.status;
  held.fromCount = a.word1;
  held.everyCount = a.word2;
  held.toCount = a.word3;
  held.condition = textOf(a.expression);
  const char *texts[] = {a.text3, a.text7, a.text8, a.text9, a.text6};
  for (int i = 0; i < 5; ++i)
    held.texts[i] = textOf(texts[i]);
  held.addressWord = a.address;
  held.watchWord = a.watch;
  held.match = a.match;
  const tk_location where = context != nullptr ? *context : tk_location{};
  held.contextPart = where.part;
  held.contextLine = where.line;
  held.contextView = where.view;
  held.contextWord = where.word;
}

} // namespace

void installBreakpointLists(SessionServices &services) {
  // The factory keeps a reference to the services, which must therefore outlive it.
  setBreakpointListFactory([&services](DebuggeeProcess &process) {
    return std::make_unique<BreakpointList>(process, services);
  });
}

BreakpointList::BreakpointList(DebuggeeProcess &process, SessionServices &services)
    : process_(process), services_(services) {}

// A breakpoint for every thread matches whichever thread is asked for, but asking with thread 0
// finds only those. The pointers lead into the list and do not survive the removal of their
// breakpoint.
std::vector<const BreakpointList::Breakpoint *> BreakpointList::at(const ViewLineLocation &where,
                                                                   uint32_t threadId) const {
  std::vector<const Breakpoint *> found;
  for (const auto &[id, each] : breakpoints_) {
    if (each.thread != 0 && each.thread != threadId)
      continue;
    for (const ViewLineLocation &location : each.locations)
      if (sameLocation(location, where)) {
        found.push_back(&each);
        // Leaving at the first match lists a breakpoint once, even if several of its locations are
        // equal.
        break;
      }
  }
  return found;
}

// Answers 0 for no breakpoint, 1 if at least one is disabled and 2 if all are enabled: two enabled
// and one disabled give 1.
int BreakpointList::breakpointStateAt(const ViewLineLocation &where, uint32_t threadId) const {
  const std::vector<const Breakpoint *> found = at(where, threadId);
  if (found.empty())
    return 0;
  for (const Breakpoint *each : found)
    if (!each->enabled)
      return 1;
  return 2;
}

// Sends one set request and waits for its reply. The result is the engine's code, or 1 if the
// request could not be sent. addressWord is 0 for a plain line, or else the context or entry the
// breakpoint is for.
uint16_t BreakpointList::sendSet(const ViewLineLocation &where, uint32_t threadId, uint8_t type,
                                 uint32_t addressWord) {
  bkpt_attributes attributes{};
  attributes.type = type;
  // A new record's hit counts (from 1, every 1, no last hit): the engine
  // refuses a count of 0.
  const LineBreakpointRecord made;
  attributes.word1 = made.fromCount;
  attributes.word2 = made.everyCount;
  attributes.word3 = made.toCount;
  attributes.enabled = 1;
  attributes.match = 1;
  attributes.address = addressWord;
  if (dba_bkpt_set(services_.toolkitHandle(), setToken, threadId, toToolkit(where), attributes) !=
      0) {
    services_.reportToolkitFailure("BPTK1.6");
    return 1;
  }
  const uint16_t rc =
      services_.waitForEngineReply(setToken, nullptr, {.applyChanges = true, .showMessage = false});
  services_.showPendingMessage();
  return rc;
}

// Answers 0 for success and 1 for failure; code 274 counts as success. If the engine finds the
// line ambiguous, the request is repeated once for each context.
int BreakpointList::setLineBreakpoint(const ViewLineLocation &where, uint32_t threadId, int) {
  if (services_.isRequestPending()) {
    services_.beep();
    return 1;
  }
  const uint16_t rc = sendSet(where, threadId, line, 0);
  if (rc != ambiguousCode)
    return rc == 0 || rc == 274 ? 0 : 1;
  // One breakpoint per context the location stands for.
  std::vector<uint32_t> candidates;
  ContextTK contexts(services_);
  if (contexts.resolveAmbiguousContext(
          {where.partId, where.fileIndex, where.viewNumber, where.line}, candidates) != 0)
    return 1;
  // No candidates means failure. One refusal makes the result 1 but does not stop the loop: with
  // three candidates and the second refused, the third is still sent.
  int result = candidates.empty() ? 1 : 0;
  for (const uint32_t entry : candidates) {
    const uint16_t each = sendSet(where, threadId, line, entry);
    if (each != 0 && each != 274)
      result = 1;
  }
  return result;
}

void BreakpointList::setLineBreakpointAt(const ViewLineLocation &where, uint32_t threadId,
                                         int everyThread, IWindow *) {
  if (services_.isRequestPending()) {
    services_.beep();
    return;
  }
  // Works as a toggle: whatever applies to this thread at the line is cleared, and a breakpoint is
  // set only if there was nothing to clear. The clearing also takes breakpoints meant for every
  // thread.
  if (!clearAt(where, threadId))
    setLineBreakpoint(where, everyThread != 0 ? 0 : threadId, 1);
}

bool BreakpointList::clearAt(const ViewLineLocation &where, uint32_t threadId) {
  // The list changes with each reply: the ids first.
  std::vector<uint32_t> ids;
  for (const Breakpoint *each : at(where, threadId))
    ids.push_back(each->id);
  for (const uint32_t id : ids)
    clear(id);
  return !ids.empty();
}

void BreakpointList::setAddressBreakpointAt(const ViewLineLocation &where, uint32_t threadId,
                                            int everyThread, const std::string &addressText) {
  if (services_.isRequestPending()) {
    services_.beep();
    return;
  }
  // The same toggle as for lines: if something was cleared here, no address breakpoint is made.
  if (clearAt(where, threadId))
    return;
  AddressBreakpointRecord made;
  made.breakpointThread = static_cast<int32_t>(everyThread != 0 ? 0 : threadId);
  made.flagByte2 = 1; // enabled
  made.addressText = addressText;
  BreakpointTK(services_).submitBreakpoint(made, 0, 1);
}

void BreakpointList::setEntryBreakpoint(uint32_t entryId, uint32_t threadId) {
  if (services_.isRequestPending()) {
    services_.beep();
    return;
  }
  // The entry id alone says where to stop, so the location is left empty.
  sendSet(ViewLineLocation{}, threadId, entry, entryId);
}

void BreakpointList::enableAtLocation(const ViewLineLocation &where, uint32_t threadId,
                                      int disable) {
  if (services_.isRequestPending()) {
    services_.beep();
    return;
  }
  std::vector<uint32_t> ids;
  for (const Breakpoint *each : at(where, threadId))
    if (each->enabled == (disable != 0))
      ids.push_back(each->id);
  for (const uint32_t id : ids)
    setEnabled(id, disable == 0);
}

void BreakpointList::setAllEnabled(unsigned long disable) {
  if (services_.isRequestPending()) {
    services_.beep();
    return;
  }
  std::vector<uint32_t> ids;
  for (const auto &[id, each] : breakpoints_)
    if (each.enabled == (disable != 0))
      ids.push_back(id);
  // One request each: the toolkit takes only the first id of a request.
  for (const uint32_t id : ids)
    setEnabled(id, disable == 0);
}

void BreakpointList::deleteAll(IWindow *owner) {
  if (services_.isRequestPending()) {
    services_.beep();
    return;
  }
  IMessageBox box(owner);
  const std::string title = services_.resourceText(deleteAllTitle);
  box.setTitle(title.c_str());
  const std::string text = services_.resourceText(deleteAllText);
  // Any answer but Yes ends here with nothing sent. The list itself is not emptied below; the
  // removals arrive through the change list.
  if (box.show(text.c_str(), IMessageBox::yesNoButton | IMessageBox::warningIcon |
                                 IMessageBox::moveable) != IMessageBox::yes)
    return;
  if (dba_bkpt_clear_all(services_.toolkitHandle(), clearAllToken) != 0) {
    services_.reportToolkitFailure("BPTK1.7");
    return;
  }
  services_.waitForEngineReply(clearAllToken, nullptr);
}

void BreakpointList::clear(uint32_t id) {
  if (dba_bkpt_clear(services_.toolkitHandle(), clearToken, 1, &id) != 0) {
    services_.reportToolkitFailure("BPTK1.8");
    return;
  }
  services_.waitForEngineReply(clearToken, nullptr);
}

void BreakpointList::setEnabled(uint32_t id, bool enabled) {
  if (dba_bkpt_set_enable(services_.toolkitHandle(), enableToken, 1, &id, enabled ? 1 : 0) != 0) {
    services_.reportToolkitFailure("BPTK1.9");
    return;
  }
  services_.waitForEngineReply(enableToken, nullptr);
}

// Fetches the change list, then steps through it from id 0 until the next id is 0. If a call
// fails, the walk stops there, and the changes taken up to that point stay in the list.
void BreakpointList::takeChangedBreakpoints(uint16_t) {
  const int16_t handle = services_.toolkitHandle();
  if (dbs_bkpt_get_changed(handle) != 0) {
    services_.reportToolkitFailure("BPLIST1.1");
    return;
  }
  uint32_t id = 0;
  for (;;) {
    uint32_t next = 0;
    uint16_t state = 0;
    if (dbs_bkpt_get_next_changed(handle, id, &next, &state) != 0) {
      services_.reportToolkitFailure("BPLIST1.2");
      return;
    }
    if (next == 0)
      return;
    id = next;
    // A deleted breakpoint must be dealt with before the query below, which asks for the details
    // of one that still exists. Erasing an id the list never held does nothing.
    if ((state & deletedState) != 0) {
      breakpoints_.erase(id);
      continue;
    }
    uint32_t thread = 0;
    uint16_t count = 0;
    tk_location *locations = nullptr;
    bkpt_attributes *attributes = nullptr;
    tk_location *context = nullptr;
    if (dbs_bkpt_query_params(handle, id, &thread, &count, &locations, &attributes, &context) !=
        0) {
      services_.reportToolkitFailure("BPLIST1.3");
      return;
    }
    // Creates the record for a new id or updates the one held, so new and changed breakpoints take
    // the same path.
    Breakpoint &held = breakpoints_[id];
    held.id = id;
    held.thread = thread;
    // Without attributes, the breakpoint counts as type 0 and enabled, and the details from an
    // earlier change are kept.
    held.type = attributes != nullptr ? attributes->type : 0;
    held.enabled = attributes == nullptr || attributes->enabled != 0;
    // Cleared first, so that a repeated change replaces the locations instead of adding to them.
    held.locations.clear();
    for (uint16_t i = 0; locations != nullptr && i < count; ++i)
      held.locations.push_back(fromToolkit(locations[i]));
    if (attributes != nullptr)
      keepAttributes(held, *attributes, context);
  }
}
