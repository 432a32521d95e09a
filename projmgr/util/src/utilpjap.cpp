// The project-file functions over IPHPjio stores, with a table of live handles.
#include "iphexcpt.hpp"
#include "iphpjapi.h"
#include "iphpjio.hpp"
#include "iphtrace.hpp"

#include <map>
#include <memory>
#include <mutex>

namespace {

// Handles given out and not yet closed: an unknown handle gives 0.
std::mutex tableLock;
// The map is built on first use. Callers hold tableLock while they work with it.
std::map<IPH_LHANDLE, IPHPjio *> &table() {
  static std::map<IPH_LHANDLE, IPHPjio *> stores;
  return stores;
}

// The lock is held for the lookup only, so file work on one store does not hold up calls on
// another.
IPHPjio *storeOf(IPH_LHANDLE handle) {
  std::lock_guard<std::mutex> hold(tableLock);
  const auto it = table().find(handle);
  return it == table().end() ? nullptr : it->second;
}

} // namespace

// Tries up to three times, but repeats only when the file is busy; another failure gives 0 at
// once. No pause is needed here, because the constructor does the waiting with the two times it is
// given.
extern "C" IPH_LHANDLE IPHOpenProject(IPH_HAB, IPH_PSZ file, IPH_ULONG mode) {
  IPHTrace trace("IPHOpenProject(IPH_HAB,IPH_PSZ,IPH_ULONG)", 2, "IPHPjio");
  trace.write(IString("Opening File - ") + (file != nullptr ? file : ""));
  std::unique_ptr<IPHPjio> store;
  for (int attempt = 1; attempt <= 3 && !store; ++attempt) {
    try {
      store = std::make_unique<IPHPjio>(file, mode, 2500, 2500);
    } catch (const IPHPJIOFileBusy &error) {
      trace.write(error);
    } catch (const IException &error) {
      trace.write(error);
      return 0;
    }
  }
  if (!store)
    return 0;
  // The handle is the address of the store. The table owns the store from here on, until
  // IPHCloseProject deletes it.
  const IPH_LHANDLE handle = reinterpret_cast<IPH_LHANDLE>(store.get());
  std::lock_guard<std::mutex> hold(tableLock);
  table()[handle] = store.release();
  return handle;
}

extern "C" IPH_ULONG IPHWriteProjectData(IPH_LHANDLE handle, IPH_PSZ app, IPH_PSZ key,
                                         IPH_PVOID data, IPH_ULONG length) {
  IPHTrace trace("IPHWriteProjectData(IPH_LHANDLE,IPH_PSZ,IPH_PSZ,IPH_PVOID,IPH_ULONG)", 2,
                 "IPHpjio");
  IPHPjio *store = storeOf(handle);
  if (!store)
    return 0;
  try {
    // The last argument defers the write: the change stays in memory and reaches the file when the
    // handle is closed. So 1 means accepted, not yet on disk. Null data deletes the key.
    store->writeProjectData(app, key, data, length, 1);
  } catch (const IException &error) {
    trace.write(error);
    return 0;
  }
  return 1;
}

// An unknown section or key is no failure: the call returns 1 and the length stays 0.
extern "C" IPH_ULONG IPHQueryProjectDataLen(IPH_LHANDLE handle, IPH_PSZ app, IPH_PSZ key,
                                            IPH_PULONG length) {
  IPHTrace trace("IPHQueryProjectDataLen(IPH_LHANDLE,IPH_PSZ,IPH_PSZ,IPH_PULONG)", 2, "IPHpjio");
  IPHPjio *store = storeOf(handle);
  if (!store || length == nullptr)
    return 0;
  *length = 0;
  try {
    store->queryProjectDataLen(app, key, length);
  } catch (const IException &error) {
    trace.write(error);
    return 0;
  }
  return 1;
}

// On entry length is the room in the buffer, on return the bytes delivered. A result cut to fit
// also returns 1, as the store's own answer is not passed on.
extern "C" IPH_ULONG IPHQueryProjectData(IPH_LHANDLE handle, IPH_PSZ app, IPH_PSZ key,
                                         IPH_PVOID buffer, IPH_PULONG length) {
  IPHTrace trace("IPHQueryProjectData(IPH_LHANDLE,IPH_PSZ,IPH_PSZ,IPH_PVOID,IPH_PULONG)", 2,
                 "IPHpjio");
  IPHPjio *store = storeOf(handle);
  // A buffer without room for the NUL takes nothing.
  if (!store || buffer == nullptr || length == nullptr || *length == 0)
    return 0;
  try {
    store->queryProjectData(app, key, buffer, length);
  } catch (const IException &error) {
    trace.write(error);
    return 0;
  }
  return 1;
}

extern "C" IPH_ULONG IPHCloseProject(IPH_LHANDLE handle) {
  IPHTrace trace("IPHCloseProject(IPH_LHANDLE)", 2, "IPHpjio");
  IPHPjio *store = nullptr;
  {
    std::lock_guard<std::mutex> hold(tableLock);
    const auto it = table().find(handle);
    if (it == table().end())
      return 0;
    // The entry leaves the table before the store is deleted: a second close finds nothing and
    // gives 0, and the file is written without holding tableLock. The handle is gone even if the
    // write fails.
    store = it->second;
    table().erase(it);
  }
  try {
    // The destructor writes pending changes and may report a failure.
    delete store;
  } catch (const IException &error) {
    trace.write(error);
    return 0;
  }
  return 1;
}
