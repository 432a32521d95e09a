// The session's start-up logo markers and the shared window handles of the
// product information, kept in named objects that the logo program creates.
#include "orxwtrw.h"

#include <iphfsys.hpp>
#include <iphplat.hpp>
#include <iphsem.hpp>
#include <iphtrace.hpp>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char *kComponent = "IPHCSTNF";
constexpr const char *kSessionMarker = "__SEM32__ORXWTRB1__ONCE_SESS";
constexpr const char *kOneLogoMarker = "__SEM32__ORXWTRB1__ONE_LOGO";
constexpr const char *kDialogHandle = "__SHAREMEM__ORXWTRB1__PRODDLG";
constexpr const char *kOwnerHandle = "__SHAREMEM__ORXWTRB1__OWNERHWND";
// Makes the test and the set of the one-logo marker one step for all processes.
constexpr const char *kOneLogoLock = "__MUTEX__ORXWTRB1__ONE_LOGO";

std::unique_ptr<IPHUtilEventSem> unopenedEvent(const char *name) {
  return std::make_unique<IPHUtilEventSem>(0, const_cast<char *>(name), 0, 0);
}

// Holds the cross-process lock of the one-logo marker while it lives.
class OneLogoLock {
public:
  OneLogoLock() : mutex_(CreateMutexA(nullptr, FALSE, kOneLogoLock)) {
    if (mutex_ != nullptr) {
      const DWORD wait = WaitForSingleObject(mutex_, INFINITE);
      held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
  }
  OneLogoLock(const OneLogoLock &) = delete;
  OneLogoLock &operator=(const OneLogoLock &) = delete;
  ~OneLogoLock() {
    if (held_)
      ReleaseMutex(mutex_);
    if (mutex_ != nullptr)
      CloseHandle(mutex_);
  }

private:
  HANDLE mutex_;
  bool held_ = false;
};

// The mark the logo program leaves for the rest of the login session, kept
// as a file of that session: in XDG_RUNTIME_DIR, which goes at logout, else
// in the temporary folder under the user and the display. Empty when
// neither tells the session.
std::string sessionMarkFile() {
  const char *space = std::getenv("ORX_OBJECT_NAMESPACE");
  const std::string suffix = space != nullptr && *space != '\0' ? std::string("-") + space : "";
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info;
  if (runtime != nullptr && *runtime != '\0' && ::stat(runtime, &info) == 0 &&
      S_ISDIR(info.st_mode))
    return std::string(runtime) + "/orx-startup-logo" + suffix;
  const char *display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    display = std::getenv("WAYLAND_DISPLAY");
  if (display == nullptr || *display == '\0')
    return std::string();
  const char *temporary = std::getenv("TMPDIR");
  const std::string folder = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
  std::string session = std::to_string(::getuid()) + "-" + display + suffix;
  std::replace(session.begin(), session.end(), '/', '_');
  return folder + "/orx-startup-logo-" + session;
}

bool sessionMarked() {
  const std::string name = sessionMarkFile();
  struct stat info;
  return !name.empty() && ::stat(name.c_str(), &info) == 0;
}

// What the logo program would do: the logo counts as shown for the session.
void markSession(IPHTrace &trace) {
  const std::string name = sessionMarkFile();
  if (name.empty())
    return;
  const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0) {
    trace.write("Couldn't mark the session: " + IString(name.c_str()));
    return;
  }
  ::close(file);
}

void storeIn(const char *name, HWND__ *window, const char *failure, IPHTrace &trace) {
  try {
    IPHUtilSharedMemory memory(4, const_cast<char *>(name));
    void *data = memory.get(IPHUtilSharedMemory::Access_All);
    if (data != nullptr) {
      const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
      std::memcpy(data, &value, sizeof value);
    }
  } catch (...) {
    trace.write(failure);
  }
}

HWND__ *loadFrom(const char *name, const char *failure, IPHTrace &trace) {
  try {
    IPHUtilSharedMemory memory(4, const_cast<char *>(name));
    void *data = memory.get(IPHUtilSharedMemory::Access_All);
    if (data == nullptr)
      return nullptr;
    uint32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    return reinterpret_cast<HWND__ *>(static_cast<uintptr_t>(value));
  } catch (...) {
    trace.write(failure);
  }
  return nullptr;
}
} // namespace

extern "C" int logoStartedBefore() {
  const char *scope = "logoStartedBefore()";
  IPHTrace trace(scope, 3, kComponent);
  try {
    std::unique_ptr<IPHUtilEventSem> marker;
    try {
      marker = unopenedEvent(kSessionMarker);
    } catch (const IException &exception) {
      trace.write("Cannot construct startup logo semaphore...");
      trace.write("Program exception occured.").write(exception);
      return 0;
    }
    try {
      marker->open(kSessionMarker);
      trace.write("The startup logo has been shown before...");
      return 1;
    } catch (const IException &) {
      marker.reset();
    }
    if (sessionMarked()) {
      trace.write("The startup logo has been shown before...");
      return 1;
    }
    IString program;
    IphGetFullName("orxwtrb1.exe", program, const_cast<char *>("PATH"));
    const IPH_ULONG rc =
        IphStartProgram(IString(), program, IString(), 3, IString(), 0, 0, nullptr, 0, 0, 1);
    if (rc != 0) {
      IPHTrace(scope, 1, kComponent).write("IphStartProgram failed rc == " + IString(rc));
      // No logo program to mark the session: the logo shows now, and once.
      markSession(trace);
    }
  } catch (const IException &exception) {
    trace.write("Program exception occured.").write(exception);
  } catch (...) {
    IPHTrace(scope, 1, kComponent).write("Received an unknown exception.");
  }
  return 0;
}

extern "C" int logoUp() {
  IPHTrace trace("logoUp()", 3, kComponent);
  std::unique_ptr<IPHUtilEventSem> marker;
  try {
    marker = unopenedEvent(kOneLogoMarker);
  } catch (...) {
    trace.write("Couldn't construct the one logo semaphore.");
    return 0;
  }
  try {
    marker->open(kOneLogoMarker);
  } catch (...) {
    trace.write("Couldn't open the one logo semaphore.");
    return 0;
  }
  const OneLogoLock lock;
  IPH_BOOLEAN posted = 0;
  try {
    posted = marker->isPosted();
  } catch (...) {
    trace.write("Couldn't query the one logo semaphore.");
    return 0;
  }
  if (posted)
    return 1;
  try {
    marker->post();
  } catch (...) {
    trace.write("Couldn't post the one logo semaphore.");
  }
  return 0;
}

extern "C" void resetLogoUpSemaphore() {
  IPHTrace trace("resetLogoUpSemaphore()", 3, kComponent);
  std::unique_ptr<IPHUtilEventSem> marker;
  try {
    marker = unopenedEvent(kOneLogoMarker);
  } catch (...) {
    trace.write("Couldn't construct the one logo semaphore.");
    return;
  }
  try {
    marker->open(kOneLogoMarker);
  } catch (...) {
    trace.write("Couldn't open the one logo semaphore.");
    return;
  }
  try {
    marker->reset(IPH_ULONG{0});
  } catch (...) {
    trace.write("Couldn't reset the one logo semaphore.");
  }
}

extern "C" void storeHandle(HWND__ *window) {
  IPHTrace trace("storeHandle(HWND)", 3, kComponent);
  storeIn(kDialogHandle, window, "Couldn't get shared memory for product info...", trace);
}

extern "C" void storeOwnerHandle(HWND__ *window) {
  IPHTrace trace("storeOwnerHandle(HWND)", 3, kComponent);
  storeIn(kOwnerHandle, window, "Couldn't get shared memory for owner of product info...", trace);
}

extern "C" HWND__ *getHandle() {
  IPHTrace trace("getHandle()", 3, kComponent);
  return loadFrom(kDialogHandle, "Couldn't get shared memory for product info...", trace);
}

extern "C" HWND__ *getOwnerHandle() {
  IPHTrace trace("getOwnerHandle()", 3, kComponent);
  return loadFrom(kOwnerHandle, "Couldn't get shared memory for owner of product info...", trace);
}
