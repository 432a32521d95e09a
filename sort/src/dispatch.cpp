/*
 * Runs one sort from registration to result. dispatchSort enters the context in a process-wide
 * table, prepares it on the calling thread, runs the main function on a thread of its own, waits
 * for that, and takes the context out again. cleanSorts walks the same table from outside and only
 * sets codes and flags, which the sort notices through stopped(). Where both locks are held, the
 * table's is taken before the context's status_lock.
 */
#include "catalog.h"
#include "collation_ties.h"
#include "engine.h"

#include <windows.h>

#include <array>

namespace vlqn {

int prepareRun(SortContext &context, int argc, char **argv);

namespace {

constexpr size_t kSlots = 512;

struct ActiveSortTable {
  std::mutex lock;
  int count = 0;
  std::array<SortContext *, kSlots> slots{};
};

ActiveSortTable &activeSortTable() {
  static ActiveSortTable table;
  return table;
}

// The binding lives with the thread, so it is released when the thread ends.
thread_local SortContext *threadBinding = nullptr;

DWORD WINAPI sortThreadMain(LPVOID parameter) {
  auto *context = static_cast<SortContext *>(parameter);
  // The binding is per thread, so the caller's does not reach this new one.
  bindThread(context);
  context->owner_thread = currentThreadId();
  if (!context->stopped())
    runMainFunction(*context);
  bindThread(nullptr);
  return 0;
}

} // namespace

uint64_t currentThreadId() { return GetCurrentThreadId(); }

SortContext *boundValue() { return threadBinding; }
void bindThread(SortContext *context) { threadBinding = context; }

SortContext::SortContext() { owner_thread = currentThreadId(); }
SortContext::~SortContext() {
  for (void *&stream : work.input_streams)
    if (stream != invalidHandle())
      closeFile(&stream);
}

// Acquire pairs with the store in cleanSorts: whoever sees the stop also sees the termination code
// written before it.
bool SortContext::stopped() { return !reporting.load(std::memory_order_acquire); }

int SortContext::currentReturnCode() {
  std::lock_guard<std::mutex> hold(status_lock);
  // A trapped signal stops the sort as its first error would.
  if (return_code == 0 && trapped_signal.load() != 0)
    return_code = 255;
  return return_code;
}

int dispatchSort(SortContext &context, int argc, char **argv) {
  ActiveSortTable &table = activeSortTable();
  {
    std::lock_guard<std::mutex> hold(table.lock);
    size_t slot = 0;
    while (slot < kSlots && table.slots[slot] != nullptr)
      ++slot;
    // Nothing is registered or bound yet, so this return has nothing to undo.
    if (slot == kSlots)
      return 254;
    table.slots[slot] = &context;
    ++table.count;
    context.slot = static_cast<int>(slot);
    context.in_table = true;
  }
  // The caller's thread may already be bound to another sort; that binding is put back at the end.
  SortContext *remembered = boundValue();
  bindThread(&context);
  context.owner_thread = currentThreadId();
  if (context.spec.call_mode == 0)
    installTraps(context);
  int rc = prepareRun(context, argc, argv);
  if (context.spec.call_mode == 1 && !context.spec.notrap)
    installTraps(context);
  if (rc == 0 && !context.stopped()) {
    SortSpecification &spec = context.spec;
    if (spec.before_run != nullptr)
      spec.before_run(&context);
    context.own_thread = true;
    HANDLE thread = CreateThread(nullptr, 0, sortThreadMain, &context, 0, nullptr);
    if (thread == nullptr) {
      internalError(1021);
    } else {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
    // sortThreadMain made its own thread the owner; that thread has ended, so the caller takes
    // over again.
    context.owner_thread = currentThreadId();
    if (spec.after_run != nullptr)
      spec.after_run(&context);
  }
  restoreTraps(context);
  reportTrappedSignal(context);
  // The context's own code wins over prepareRun's: a sort stopped by cleanSorts before any error
  // returns 77 whatever rc is.
  int result = context.currentReturnCode();
  if (result == 0)
    result = rc;
  {
    // Only a context that still holds its slot clears it.
    std::lock_guard<std::mutex> hold(table.lock);
    if (context.in_table && table.slots[static_cast<size_t>(context.slot)] == &context) {
      table.slots[static_cast<size_t>(context.slot)] = nullptr;
      --table.count;
    }
    context.in_table = false;
  }
  bindThread(remembered);
  return result;
}

// Ends matching sorts: each is told to stop and its own thread cleans up.
int cleanSorts(intptr_t identifier, int code) {
  ActiveSortTable &table = activeSortTable();
  // Gives up with -1 when the table is busy, having stopped nothing. Once taken, the lock is held
  // for the whole walk, and since dispatchSort needs it to clear a slot, no context leaves the
  // table while it is being marked.
  std::unique_lock<std::mutex> hold(table.lock, std::try_to_lock);
  if (!hold.owns_lock())
    return -1;
  int result = 0;
  for (size_t slot = 0; slot < kSlots; ++slot) {
    SortContext *context = table.slots[slot];
    if (context == nullptr)
      continue;
    // Identifier 0 matches every registered sort.
    if (identifier != 0 && context->spec.user_word != identifier)
      continue;
    int outcome = 0;
    {
      std::lock_guard<std::mutex> status(context->status_lock);
      context->run.termination_code = code;
      // An error the sort already has is kept.
      if (context->return_code == 0)
        context->return_code = 77;
      context->reporting = false;
      // A sort that planned work files but has written none yet reports -2.
      if (code == 0 && context->run.termination_return_code == 0 && context->run.mid_runs_planned &&
          context->run.mid_runs_finished == 0)
        context->run.termination_return_code = -2;
      outcome = context->run.termination_return_code;
    }
    context->cancelled = true;
    // The first outcome that is not 0, in slot order, is returned, but later matches are still
    // stopped: 0, -2, 5 gives -2.
    if (result == 0)
      result = outcome;
  }
  return result;
}

} // namespace vlqn
