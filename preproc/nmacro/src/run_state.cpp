// The run state and the storage wrappers.
#include "nmac_run.h"

#include <algorithm>
#include <cstring>

namespace nmac {
namespace {

RunState g_run;

// A length-prefixed name in static storage.
struct StaticName {
  int16_t length;
  char text[12];
};
// A static name needs no storage, so it can be used in the message about a refused get.
const StaticName kGetStorageName{11, "GET_STORAGE"};

void callStorage(PP_SERVICE service, PP_STORAGE_REQUEST &request, int32_t &rc) {
  int32_t reason = 0;
  pp::callService(run().control, service, &request, rc, reason);
}

} // namespace

RunState &run() { return g_run; }

// A refused get ends the run: the reserved entry carries message 3997.
void storageRefused() {
  RunState &state = run();
  // The message is built by hand in the reserved entry, because QUEUE_MESSAGE would ask for
  // storage again and come back here.
  state.control->return_code = 16;
  if (state.reserve && !state.storage_refused) {
    state.storage_refused = true;
    MSG_ENTRY &entry = *state.reserve;
    std::memset(&entry, 0, sizeof entry);
    entry.number = 3997;
    entry.severity = messageSeverity(3997);
    entry.position = state.position;
    entry.insert_count = 1;
    entry.inserts[0] = {INSERT_NAME, 0, reinterpret_cast<intptr_t>(&kGetStorageName)};
    // Highest severity: first in the queue.
    entry.next = state.queue_first;
    state.queue_first = &entry;
    if (!state.queue_last)
      state.queue_last = &entry;
    // The entry goes to the front, so it is the tail of its severity only when no other entry of
    // that severity is queued.
    if (!state.queue_tails[entry.severity])
      state.queue_tails[entry.severity] = &entry;
  }
  EXIT_TO_DRIVER();
}

// Rebuilds the state in place, which keeps references from run() at the same address. The control
// block must be set before any storage is asked for, since the service pointers come from it.
void resetRun(PP_CONTROL_BLOCK *control, pp::PliServices *pli) {
  g_run.~RunState();
  new (&g_run) RunState();
  g_run.control = control;
  g_run.options = control->option_block;
  g_run.pli = pli;
}

void releaseRun() {
  RunState &state = run();
  // Nothing queued may point at freed storage any more.
  state.queue_first = state.queue_last = nullptr;
  std::fill(std::begin(state.queue_tails), std::end(state.queue_tails), nullptr);
  state.reserve = nullptr;
  // The list is moved out before the loop, so the run state no longer names blocks that are being
  // freed. They go back newest first.
  auto held = std::move(state.held);
  state.held.clear();
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    PP_STORAGE_REQUEST request{};
    request.address = it->first;
    request.size = it->second;
    int32_t rc = 0;
    callStorage(state.control->svc_freestorage, request, rc);
  }
}

// Records every block with its size, so that releaseRun can return what was not freed earlier.
// Callers use the result untested, because a refusal leaves through storageRefused.
void *GET_STORAGE(int32_t size) {
  RunState &state = run();
  PP_STORAGE_REQUEST request{};
  request.length = PP_LEN_STORAGE;
  request.size = size;
  int32_t rc = 0;
  callStorage(state.control->svc_getstorage, request, rc);
  if (rc != 0 || !request.address)
    storageRefused();
  state.held.emplace_back(request.address, size);
  return request.address;
}

void FREE_STORAGE(void *address, int32_t size) {
  RunState &state = run();
  // The search starts at the newest block, which suits frames and collections that are freed in
  // reverse order.
  for (auto it = state.held.rbegin(); it != state.held.rend(); ++it) {
    if (it->first == address) {
      // A reverse iterator's base lies one element further on, so next(it).base() names the
      // element found. The erase invalidates the iterator, hence the break.
      state.held.erase(std::next(it).base());
      break;
    }
  }
  // The free request leaves its length word unset.
  PP_STORAGE_REQUEST request{};
  request.address = address;
  request.size = size;
  int32_t rc = 0;
  callStorage(state.control->svc_freestorage, request, rc);
}

// Both ways out carry the value 1: a jump through the exit label when one is set, otherwise a
// thrown BlockExit without a label.
void EXIT_TO_DRIVER() {
  RunState &state = run();
  if (!state.exit_label)
    throw pp::BlockExit(nullptr, 1);
  state.exit_label->jump(1);
}

void STEP_LIMIT_REACHED() {
  // Inserts already gathered for an interrupted message would otherwise be attached to 3955.
  run().insert_count = 0;
  QUEUE_MESSAGE(3955);
  EXIT_TO_DRIVER();
}

// With a name table the name is copied into it. Without one the insert points at the caller's
// text, which must then last until the messages are issued.
void LOGIC_ERROR(const char *name, int32_t length) {
  RunState &state = run();
  state.insert_count = 0;
  if (state.name_table)
    addNameInsert(INTERN_IN_TABLE(state.name_table, name, length));
  else
    addStringInsert(name, length);
  QUEUE_MESSAGE(3997);
  EXIT_TO_DRIVER();
}

} // namespace nmac
