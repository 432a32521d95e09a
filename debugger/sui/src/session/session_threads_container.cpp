// The session window's threads tree: its rows, texts and order, kept in step with thread changes.
#include "session/session_threads_container.hpp"

#include "model/application.hpp"
#include "model/debuggee_process.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"

#include <array>
#include <charconv>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

enum : int {
  textThawed = 17102,
  textFrozen = 17103,
  textEnablementOther = 17104,
  textStateStopped = 17105,
  textStateRunning = 17106,
  textStateSuspended = 17107,
  textStateOther = 17108,
  textNumber = 17109,
  textThread = 17110,
  textStateEnded = 17113
};

// Every row shows one of these texts: each is read from the resource
// library once (a change list of thousands of threads would otherwise read
// it thousands of times), and again when SERVICES read another.
const std::string &rowText(const SessionServices &services, int number) {
  static const void *library = nullptr;
  // One slot for each number from 17102 to 17113, twelve in all; textThread, 17110, uses slot 8.
  // The index is not checked, so number must lie in that range.
  static std::array<std::optional<std::string>, textStateEnded - textThawed + 1> texts;
  const void *current = services.resourceLibrary();
  // A changed library pointer empties the whole cache. References handed out earlier then name
  // cleared texts, so callers use them at once and do not keep them.
  if (current != library) {
    texts = {};
    library = current;
  }
  std::optional<std::string> &text = texts[static_cast<size_t>(number - textThawed)];
  if (!text)
    text = services.resourceText(number);
  return *text;
}

// PREFIX followed by NUMBER in decimal.
std::string numbered(const std::string &prefix, long long number) {
  // A 64-bit number needs at most 20 characters with its sign. to_chars writes no terminating
  // zero, so the length comes from the end pointer.
  char digits[24];
  char *end = std::to_chars(digits, std::end(digits), number).ptr;
  std::string text;
  text.reserve(prefix.size() + static_cast<size_t>(end - digits));
  text.append(prefix).append(digits, static_cast<size_t>(end - digits));
  return text;
}

const std::string &stateText(const SessionServices &services, uint8_t state) {
  switch (state) {
  case 0:
    return rowText(services, textStateStopped);
  case 1:
    return rowText(services, textStateRunning);
  case 2:
    return rowText(services, textStateSuspended);
  case 4:
    return rowText(services, textStateEnded);
  default:
    return rowText(services, textStateOther);
  }
}

const std::string &enablementText(const SessionServices &services, uint8_t enablement) {
  switch (enablement) {
  case 0:
    return rowText(services, textThawed);
  case 1:
    return rowText(services, textFrozen);
  default:
    return rowText(services, textEnablementOther);
  }
}

int compareKeys(uint32_t first, uint32_t second) {
  // Compared and not subtracted: ids may use all 32 bits, and a difference such as 1 - 4000000000
  // would not fit an int.
  return first > second ? 1 : first == second ? 0 : -1;
}

} // namespace

ProcessRow::ProcessRow(const std::string &name, uint32_t processId, uint32_t word, uint8_t state)
    : ThreadsContainerRow(processKind), name_(name), processId_(processId), word_(word),
      state_(state) {
  setIconText(name);
}

ThreadRow::ThreadRow(uint32_t threadId, const SessionServices &services)
    : ThreadsContainerRow(threadKind), threadId_(threadId) {
  setIconText(numbered(rowText(services, textThread), threadId));
}

ThreadStateRow::ThreadStateRow(uint8_t state, const SessionServices &services)
    : ThreadsContainerRow(stateKind) {
  setState(state, services);
}

void ThreadStateRow::setState(uint8_t state, const SessionServices &services) {
  state_ = state;
  setIconText(stateText(services, state));
  setShowsNoValue(state == 4);
}

ThreadEnablementRow::ThreadEnablementRow(uint8_t enablement, const SessionServices &services)
    : ThreadsContainerRow(enablementKind) {
  setEnablement(enablement, services);
}

void ThreadEnablementRow::setEnablement(uint8_t enablement, const SessionServices &services) {
  enablement_ = enablement;
  setIconText(enablementText(services, enablement));
}

ThreadNumberRow::ThreadNumberRow(int32_t number, const SessionServices &services)
    : ThreadsContainerRow(numberKind) {
  setNumber(number, services);
}

void ThreadNumberRow::setNumber(int32_t number, const SessionServices &services) {
  number_ = number;
  setIconText(numbered(rowText(services, textNumber), number));
  // The engine's word arrives unsigned, so 0xFFFFFFFF has become -1 by now, and that value marks
  // the row as showing none.
  setShowsNoValue(number == -1);
}

// The result is an ordering, -1, 0 or 1, in spite of the name.
int ThreadsRowOrder::isEqual(IContainerObject *first, IContainerObject *second,
                             IContainerControl *) const {
  const auto *a = static_cast<const ThreadsContainerRow *>(first);
  const auto *b = static_cast<const ThreadsContainerRow *>(second);
  // Rows of different kinds are never siblings except a thread's children,
  // which the kinds order; the first row's kind chooses the key.
  switch (a->kind()) {
  case ThreadsContainerRow::processKind:
    if (b->kind() == ThreadsContainerRow::processKind)
      return compareKeys(static_cast<const ProcessRow *>(a)->processId(),
                         static_cast<const ProcessRow *>(b)->processId());
    break;
  case ThreadsContainerRow::threadKind:
    if (b->kind() == ThreadsContainerRow::threadKind)
      return compareKeys(static_cast<const ThreadRow *>(a)->threadId(),
                         static_cast<const ThreadRow *>(b)->threadId());
    break;
  default:
    break;
  }
  return compareKeys(a->kind(), b->kind());
}

bool ThreadsRowOrder::sortKey(const IContainerObject *object, SortKey &key) const {
  const auto *row = static_cast<const ThreadsContainerRow *>(object);
  uint32_t id = 0;
  if (row->kind() == ThreadsContainerRow::processKind)
    id = static_cast<const ProcessRow *>(row)->processId();
  else if (row->kind() == ThreadsContainerRow::threadKind)
    id = static_cast<const ThreadRow *>(row)->threadId();
  // The kind fills the upper 32 bits and the id the lower ones, so comparing two keys gives the
  // same order as isEqual(). A row with kind value 2 and id 5 has the key 0x0000000200000005; rows
  // other than processes and threads have id 0. The two methods must change together.
  key.number = (static_cast<uint64_t>(static_cast<uint32_t>(row->kind())) << 32) | id;
  return true;
}

ThreadsContainerRow *SessionThreadsContainer::rowOf(IContainerObject *object) {
  return static_cast<ThreadsContainerRow *>(object);
}

ProcessRow *SessionThreadsContainer::findProcessRow(uint32_t processId) const {
  for (IContainerObject *object : childObjects()) {
    ThreadsContainerRow *row = rowOf(object);
    if (row->kind() == ThreadsContainerRow::processKind &&
        static_cast<ProcessRow *>(row)->processId() == processId)
      return static_cast<ProcessRow *>(row);
  }
  return nullptr;
}

ProcessRow *SessionThreadsContainer::ensureProcessRow(uint32_t processId) {
  if (ProcessRow *row = findProcessRow(processId))
    return row;
  // The engine's list is asked only for a process without a row, so an existing row keeps the name
  // and state it was made with.
  const ProcessTK::ActiveEntry entry = processTK_.activeListEntry(processId);
  return static_cast<ProcessRow *>(
      addObject(std::make_unique<ProcessRow>(entry.name, processId, entry.word, entry.state)));
}

ThreadRow *SessionThreadsContainer::findThreadRow(uint32_t threadId, uint32_t processId) const {
  return findThreadRowIn(threadId, processId != 0 ? findProcessRow(processId) : nullptr);
}

size_t SessionThreadsContainer::ThreadRowIndex::home(uint32_t threadId) const {
  // The multiplication spreads neighbouring ids over the table; bits 32 and up are then cut to the
  // table size. The mask works only for a power of two, which 64 and its doublings are. In a table
  // of 64, id 1 gives 0x9E3779B9 and so slot 57.
  return static_cast<size_t>((threadId * 0x9E3779B97F4A7C15ULL) >> 32) & (slots_.size() - 1);
}

// There is no check for duplicates: the same thread id under two processes gives two entries, told
// apart by their rows. A table of 64 takes 32 entries; the next one doubles it.
void SessionThreadsContainer::ThreadRowIndex::add(uint32_t threadId, ThreadRow *row) {
  // At most half full, so every probe ends at a free slot.
  if ((size_ + 1) * 2 > slots_.size()) {
    // old is made with the new size and then swapped, so it ends up with the entries while slots_
    // gets the empty table. size_ restarts at 0 because each add() below counts its entry again.
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    size_ = 0;
    for (const Slot &slot : old)
      if (slot.row != nullptr)
        add(slot.threadId, slot.row);
  }
  size_t i = home(threadId);
  while (slots_[i].row != nullptr)
    i = (i + 1) & (slots_.size() - 1);
  slots_[i] = Slot{threadId, row};
  ++size_;
}

void SessionThreadsContainer::ThreadRowIndex::remove(uint32_t threadId, const ThreadRow *row) {
  // Also covers the table that was never filled, where the mask below would be taken from a size
  // of 0.
  if (size_ == 0)
    return;
  const size_t mask = slots_.size() - 1;
  size_t i = home(threadId);
  // Id and row must both match, since one id can have several rows. A free slot ends the run and
  // means the pair is not there.
  while (slots_[i].row != row || slots_[i].threadId != threadId) {
    if (slots_[i].row == nullptr)
      return;
    i = (i + 1) & mask;
  }
  // Moves later entries of the run back, so no lookup stops at the hole.
  for (size_t j = (i + 1) & mask; slots_[j].row != nullptr; j = (j + 1) & mask) {
    const size_t want = home(slots_[j].threadId);
    // The entry may move when it lies at least as far from its home as from the hole, for then a
    // lookup from its home passes the hole. With the hole at 10 and an entry at 12, home 9 gives 3
    // against 2 and moves it, while home 11 gives 1 against 2 and it stays. The mask keeps the
    // distances right across the end of the table.
    if (((j - want) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{};
  --size_;
}

ThreadRow *SessionThreadsContainer::findThreadRowIn(uint32_t threadId, ProcessRow *process) const {
  // The index may still name rows that left with their process: each hit
  // is checked against the tree.
  return threadIndex_.findIf(threadId, [&](ThreadRow *row) {
    // containsObject() comes first because the pointer may name a row that is gone, which must not
    // be read. Kind and id are checked too, as a newer row may have taken the same address.
    if (!containsObject(row) || rowOf(row)->kind() != ThreadsContainerRow::threadKind ||
        row->threadId() != threadId)
      return false;
    return process == nullptr || parentObject(row) == process;
  });
}

void SessionThreadsContainer::removeThreadRow(ThreadRow *row) {
  // The index entry goes first, while the row can still give its id; after the last removeObject()
  // the tree no longer holds the row.
  threadIndex_.remove(row->threadId(), row);
  const std::vector<IContainerObject *> children = childObjects(row);
  for (IContainerObject *child : children)
    removeObject(child);
  removeObject(row);
}

void SessionThreadsContainer::addThreadRow(uint32_t threadId, const ThreadTK::Info &info,
                                           ProcessRow *process, bool freezable) {
  IContainerObject *thread = addObject(std::make_unique<ThreadRow>(threadId, services_), process);
  threadIndex_.add(threadId, static_cast<ThreadRow *>(thread));
  // state2 feeds the state row and state1 the enablement row. An engine that cannot freeze threads
  // gets no enablement row, and selectedThreadEnablement() then answers 0.
  addObject(std::make_unique<ThreadStateRow>(info.state2, services_), thread);
  if (freezable)
    addObject(std::make_unique<ThreadEnablementRow>(info.state1, services_), thread);
  addObject(std::make_unique<ThreadNumberRow>(static_cast<int32_t>(info.word1), services_), thread);
}

bool SessionThreadsContainer::updateThreadRow(ThreadRow *row, const ThreadTK::Info &info) {
  bool changed = false;
  for (IContainerObject *object : childObjects(row)) {
    ThreadsContainerRow *child = rowOf(object);
    switch (child->kind()) {
    case ThreadsContainerRow::stateKind: {
      auto *state = static_cast<ThreadStateRow *>(child);
      if (state->state() != info.state2) {
        state->setState(info.state2, services_);
        changed = true;
      }
      break;
    }
    case ThreadsContainerRow::enablementKind: {
      auto *enablement = static_cast<ThreadEnablementRow *>(child);
      if (enablement->enablement() != info.state1) {
        enablement->setEnablement(info.state1, services_);
        changed = true;
      }
      break;
    }
    case ThreadsContainerRow::numberKind: {
      auto *number = static_cast<ThreadNumberRow *>(child);
      if (number->number() != static_cast<int32_t>(info.word1)) {
        number->setNumber(static_cast<int32_t>(info.word1), services_);
        changed = true;
      }
      break;
    }
    default:
      break;
    }
  }
  return changed;
}

void SessionThreadsContainer::updateThreads() {
  const uint32_t processId = services_.engineProcessId();
  ProcessRow *process = findProcessRow(processId);
  setRefreshOff(true);
  bool changed = false;
  // -1 means not asked yet. The engine is asked at the first new thread, and the answer serves for
  // the rest of this run.
  int freezable = -1;
  // Each id is the starting point for the next call: 0 asks for the first change, and an id of 0
  // coming back ends the list.
  for (ThreadTK::Changed next = threadTK_.nextChangedThread(0); next.id != 0;
       next = threadTK_.nextChangedThread(next.id)) {
    const ThreadTK::Info info = threadTK_.threadInfo(next.id);
    // Ended is handled before new, so when one change carries both bits the old row goes and a
    // fresh one is built. A new thread that already has a row gets no second one.
    if (next.change & ThreadTK::endedBit) {
      changed = true;
      if (ThreadRow *row = findThreadRowIn(next.id, process))
        removeThreadRow(row);
    }
    if ((next.change & ThreadTK::newBit) && findThreadRowIn(next.id, process) == nullptr) {
      changed = true;
      if (freezable < 0)
        freezable = EngineCapabilities().canFreezeThreads() != 0 ? 1 : 0;
      addThreadRow(next.id, info, process, freezable == 1);
    }
    if (next.change & ThreadTK::changedBit) {
      // updateThreadRow() stands on the left of the or, so it runs even when changed is already
      // true.
      if (ThreadRow *row = findThreadRowIn(next.id, process))
        changed = updateThreadRow(row, info) || changed;
    }
  }
  if (changed && order_.sorting())
    sortProcessesAndThreads();
  // Turning refresh back on repaints once for the whole list.
  setRefreshOff(false);
}

void SessionThreadsContainer::removeThreadRows() {
  setRefreshOff(true);
  std::vector<IContainerObject *> rows = childObjects();
  // The vector grows during the walk: the children of a process row are appended and met later, so
  // the loop goes by index, as an iterator could be invalidated. Process rows stay; threads at the
  // top level are removed like those under a process.
  for (size_t i = 0; i < rows.size(); ++i) {
    ThreadsContainerRow *row = rowOf(rows[i]);
    if (row->kind() == ThreadsContainerRow::processKind) {
      for (IContainerObject *child : childObjects(rows[i]))
        rows.push_back(child);
    } else if (row->kind() == ThreadsContainerRow::threadKind) {
      removeThreadRow(static_cast<ThreadRow *>(row));
    }
  }
  setRefreshOff(false);
}

void SessionThreadsContainer::sortProcessesAndThreads() {
  sortChildren(order_);
  for (IContainerObject *top : childObjects())
    if (rowOf(top)->kind() == ThreadsContainerRow::processKind)
      sortChildren(order_, top);
}

ThreadRow *SessionThreadsContainer::selectedThreadRow() const {
  IContainerObject *cursored = cursoredObject();
  if (cursored == nullptr)
    return nullptr;
  switch (rowOf(cursored)->kind()) {
  case ThreadsContainerRow::threadKind:
    return static_cast<ThreadRow *>(cursored);
  case ThreadsContainerRow::processKind:
    return nullptr;
  default:
    return static_cast<ThreadRow *>(parentObject(cursored));
  }
}

// The choice falls in this order: the cursored thread, the first thread under the cursored
// process, the thread of the last stop, the first thread found.
ThreadRow *SessionThreadsContainer::selectedOrFirstThreadRow() const {
  if (ThreadRow *row = selectedThreadRow())
    return row;
  if (ProcessRow *process = selectedProcessRow()) {
    const std::vector<IContainerObject *> children = childObjects(process);
    if (!children.empty() && rowOf(children.front())->kind() == ThreadsContainerRow::threadKind)
      return static_cast<ThreadRow *>(children.front());
  }
  // With no row chosen, the thread of the last stop, else the first one
  // listed: a person need not choose among the one or few there are.
  ThreadRow *first = nullptr;
  Application *application = services_.application();
  const DebuggeeProcess *current =
      application != nullptr && application->hasProcess(0) ? application->process(0) : nullptr;
  // 0 when there is no process. No thread row has that id, since updateThreads() ends at an id of
  // 0, so the loop then settles on the first thread.
  const uint32_t stopped = current != nullptr ? current->currentThreadId() : 0;
  std::vector<IContainerObject *> rows = childObjects();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rowOf(rows[i])->kind() == ThreadsContainerRow::processKind) {
      for (IContainerObject *child : childObjects(rows[i]))
        rows.push_back(child);
      continue;
    }
    if (rowOf(rows[i])->kind() != ThreadsContainerRow::threadKind)
      continue;
    auto *thread = static_cast<ThreadRow *>(rows[i]);
    if (thread->threadId() == stopped)
      return thread;
    if (first == nullptr)
      first = thread;
  }
  return first;
}

uint32_t SessionThreadsContainer::selectedThreadId() const {
  const ThreadRow *row = selectedThreadRow();
  return row ? row->threadId() : 0;
}

uint32_t SessionThreadsContainer::selectedOrFirstThreadId() const {
  const ThreadRow *row = selectedOrFirstThreadRow();
  return row ? row->threadId() : 0;
}

ProcessRow *SessionThreadsContainer::selectedProcessRow() const {
  IContainerObject *cursored = cursoredObject();
  if (cursored != nullptr && rowOf(cursored)->kind() == ThreadsContainerRow::processKind)
    return static_cast<ProcessRow *>(cursored);
  return nullptr;
}

uint8_t SessionThreadsContainer::selectedThreadEnablement() const {
  // Calling this with the cursor on a process is an error, so callers first make sure of a thread:
  // toggleSelectedThread() and showRowMenu() both test selectedThreadId().
  if (selectedProcessRow() != nullptr) {
    reportFatalError("DSCT 1.0", 0);
    return 0;
  }
  if (ThreadRow *thread = selectedThreadRow()) {
    for (IContainerObject *object : childObjects(thread))
      if (rowOf(object)->kind() == ThreadsContainerRow::enablementKind)
        return static_cast<ThreadEnablementRow *>(object)->enablement();
  }
  return 0;
}

void SessionThreadsContainer::selectFirstRow() {
  const std::vector<IContainerObject *> top = childObjects();
  if (top.empty())
    return;
  setCursor(top.front());
  setSelected(top.front());
}

void SessionThreadsContainer::toggleSelectedThread() {
  // ThreadTK beeps and sends nothing while a request is outstanding.
  const uint32_t threadId = selectedThreadId();
  if (threadId == 0)
    return;
  // An enablement of 0 is sent as 1 and any other value as 0. The row text is not touched here;
  // updateThreads() sets it.
  threadTK_.setEnablement(threadId, selectedThreadEnablement() == 0 ? 1 : 0);
}

std::vector<unsigned long> SessionThreadsContainer::threadMenuRemovals(uint8_t enablement) {
  const EngineCapabilities engine;
  std::vector<unsigned long> removed;
  if (engine.canFreezeThreads()) {
    // Enablement 0 removes 1803 and keeps 1802, and any other value does the opposite, so one of
    // the two remains.
    removed.push_back(enablement != 0 ? 1802 : 1803);
  } else {
    removed.push_back(1802);
    removed.push_back(1803);
  }
  if (!engine.hasRegistersWindow())
    removed.push_back(1302);
  if (!engine.hasStackWindow())
    removed.push_back(1301);
  if (!engine.hasLocalsMonitor())
    removed.push_back(1304);
  return removed;
}

std::vector<unsigned long> SessionThreadsContainer::processMenuRemovals(const ProcessRow &row) {
  const EngineCapabilities engine;
  std::vector<unsigned long> removed;
  // State 0 takes out 1841 here and a nonzero state takes out 1842 below, so the two never stand
  // in the menu together.
  if (!engine.canAttachProcess() || row.state() == 0)
    removed.push_back(1841);
  if (!engine.hasFileOption25())
    removed.push_back(1844);
  if (!engine.hasFileOption24() || row.state() != 0)
    removed.push_back(1842);
  if (!engine.hasFileOption23())
    removed.push_back(1843);
  return removed;
}
