// WaitForSingleObject and WaitForMultipleObjects over the objects' domains.
#include "threads/sync_state.h"
#include "win32/sync.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace win32 {

namespace {

// How often a wait looks again at objects whose state may change unseen.
constexpr uint32_t kPollMilliseconds = 20;

using Clock = std::chrono::steady_clock;

// Counts the calling thread as asleep on each of the objects (once for an
// object named twice).
void count_sleeper(const std::shared_ptr<Waitable> *objects, DWORD count, int32_t step) {
  for (DWORD i = 0; i < count; ++i)
    if (std::find(objects, objects + i, objects[i]) == objects + i)
      objects[i]->sleepers += step;
}

thread_local std::function<void()> before_next_sleep;

} // namespace

void call_before_next_sleep(std::function<void()> call) { before_next_sleep = std::move(call); }

std::shared_ptr<Waitable> lookup_waitable(HANDLE handle) {
  auto object = resolve_handle(handle);
  if (!object)
    return nullptr;
  auto waitable = std::dynamic_pointer_cast<Waitable>(object);
  if (!waitable)
    SetLastError(ERROR_INVALID_HANDLE);
  return waitable;
}

DWORD wait_objects(const std::shared_ptr<Waitable> *objects, DWORD count, bool all,
                   DWORD milliseconds) {
  // Domains are always locked in one order: the local one first, then by
  // address.
  std::vector<Domain *> domains;
  for (DWORD i = 0; i < count; ++i)
    domains.push_back(&objects[i]->domain());
  Domain *local = &local_domain();
  std::sort(domains.begin(), domains.end(), [local](Domain *a, Domain *b) {
    if ((a == local) != (b == local))
      return a == local;
    return std::less<Domain *>()(a, b);
  });
  domains.erase(std::unique(domains.begin(), domains.end()), domains.end());

  auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  Identity self = current_identity();
  // The release counts seen by the first look.
  std::vector<uint32_t> releases;
  for (;;) {
    for (Domain *domain : domains)
      domain->lock();
    DWORD result = WAIT_TIMEOUT;
    if (all) {
      bool every = std::all_of(objects, objects + count,
                               [&](const std::shared_ptr<Waitable> &o) { return o->ready(self); });
      if (every) {
        result = WAIT_OBJECT_0;
        for (DWORD i = 0; i < count; ++i)
          if (objects[i]->acquire(self) && result == WAIT_OBJECT_0)
            result = WAIT_ABANDONED_0 + i;
      }
    } else {
      const bool first = releases.empty();
      for (DWORD i = 0; i < count; ++i) {
        const uint32_t now = objects[i]->releases();
        if (first)
          releases.push_back(now);
        if (objects[i]->ready(self) || now != releases[i]) {
          result = objects[i]->acquire(self) ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
          break;
        }
      }
    }
    bool poll = false;
    for (DWORD i = 0; i < count && !poll && result == WAIT_TIMEOUT; ++i)
      poll = objects[i]->polled(self);
    // The objects' own words, and the local domain's where an owner may end
    // unseen; the domain's word where several words cannot be slept on.
    std::vector<WakeWord> words;
    bool owner_may_end = false;
    for (DWORD i = 0; i < count && result == WAIT_TIMEOUT; ++i) {
      words.push_back(objects[i]->wake_word());
      owner_may_end = owner_may_end || objects[i]->owner_may_end(self);
    }
    if (owner_may_end)
      words.push_back(local->word());
    std::vector<uint32_t> seen;
    for (const WakeWord &word : words)
      seen.push_back(wake_count(word));
    // Where several words cannot be slept on, the wait sleeps on the domain's
    // word, which a change moves only while it is marked: marked here, under
    // the lock, a change between this look and the sleep still wakes it.
    const bool one_word = result == WAIT_TIMEOUT && words.size() > 1 && !sleeps_on_several_words();
    const WakeWord fallback = domains.back()->word();
    const uint32_t fallback_seen = one_word ? watch(fallback) : 0;
    for (auto it = domains.rbegin(); it != domains.rend(); ++it)
      (*it)->unlock();
    if (result != WAIT_TIMEOUT)
      return result;

    uint32_t slice = INFINITE;
    if (milliseconds != INFINITE) {
      auto now = Clock::now();
      if (now >= deadline)
        return WAIT_TIMEOUT;
      // Round up so a wait never ends before its time.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
      slice = static_cast<uint32_t>(left.count()) + 1;
    }
    if (poll)
      slice = std::min(slice, kPollMilliseconds);
    // Straight to sleep: a waiter that spins for a quick answer keeps a core
    // busy while the threads of a debugger hand work to each other.
    if (before_next_sleep) {
      auto call = std::move(before_next_sleep);
      before_next_sleep = nullptr;
      call();
    }
    count_sleeper(objects, count, +1);
    if (one_word) {
      // One domain's word alone: the others are looked at now and then.
      if (domains.size() > 1)
        slice = std::min(slice, kPollMilliseconds);
      sleep_on(&fallback, &fallback_seen, 1, slice);
    } else {
      sleep_on(words.data(), seen.data(), words.size(), slice);
    }
    count_sleeper(objects, count, -1);
  }
}

} // namespace win32

using namespace win32;

extern "C" DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto object = lookup_waitable(handle);
  if (!object)
    return WAIT_FAILED;
  return wait_objects(&object, 1, false, milliseconds);
}

extern "C" LONG WINAPI OrxWaitingThreads(HANDLE handle) {
  auto object = lookup_waitable(handle);
  return object ? object->sleepers.load() : 0;
}

extern "C" DWORD WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL wait_all,
                                        DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = lookup_waitable(handles[i]);
    if (!object)
      return WAIT_FAILED;
    // Waiting for all of one object twice is refused, as it could never be met.
    if (wait_all && std::find(objects.begin(), objects.end(), object) != objects.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  return wait_objects(objects.data(), count, wait_all != FALSE, milliseconds);
}
