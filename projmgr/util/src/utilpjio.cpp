// IPHPjio: opening, guarding, querying and changing a section-key file.
#include "iphexcpt.hpp"
#include "iphfsys.hpp"
#include "iphpjio.hpp"
#include "iphtrace.hpp"

#include <win32/crt.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace {

constexpr size_t kStreamBuffer = 20480;

// The name after the last backslash, else after the last colon.
IString baseName(const IString &file) {
  // Positions count from 1, so 0 means not found and slash + 1 is the first character behind it:
  // "C:\p\x.dat" gives "x.dat".
  if (const unsigned slash = file.lastIndexOf('\\'); slash != 0)
    return file.subString(slash + 1);
  if (const unsigned colon = file.lastIndexOf(':'); colon != 0)
    return file.subString(colon + 1);
  return file;
}

// Takes off the leading "-" or "+". The text must not be empty, so callers check for a section or
// key record first.
std::string nameOf(const std::string &text) { return text.substr(1); }

} // namespace

// Opens and reads the whole file; later queries are answered from memory. Bit 2 of the mode
// chooses writing. firstWait is the wait for readers and the pause before a second open,
// secondWait the wait for the write lock. If this throws, the destructor does not run, so the two
// open methods clean up after themselves.
IPHPjio::IPHPjio(const char *file, IPH_ULONG mode, IPH_ULONG firstWait, IPH_ULONG secondWait)
    : fileName_(file != nullptr ? file : ""), mode_(mode), firstWait_(firstWait),
      secondWait_(secondWait) {
  IPHTrace trace("IPHPjio::IPHPjio(char*,IPH_ULONG,IPH_ULONG,IPH_ULONG)", 2, "IPHPjio");
  trace.write(fileName_);
  trace.write("mode =" + IString(static_cast<unsigned long>(mode)));
  if (file == nullptr)
    ITHROW(IPHPJIOInvalidFilename("Null File Name Ptr.", 0, IException::unrecoverable));
  const IString base = baseName(fileName_);
  // The names hold just the file name, so different spellings of one path meet at the same
  // semaphores. Files of the same name in different folders share them as well.
  readEventName_ = "READ/" + base;
  writeMutexName_ = "WRITE/" + base;
  buffer_.assign(kStreamBuffer, '\0');
  if (mode_ & 2)
    openForWriting();
  else
    openForReading();
}

// Must be called from inside a catch block: the bare throw passes on the exception being handled
// there.
void IPHPjio::fail() {
  try {
    deallocateAllMemory();
  } catch (const IException &) {
    // The first failure is the one reported.
  }
  throw;
}

// Returns 0 or the error number. errno is saved first, because tracing could change it.
int IPHPjio::openShared(int &descriptor, const IString &name, int openFlags, int shareFlags) {
  IPHTrace trace("IPHPjio::openShared(int&,const IString&,int,int)", 3, "IPHPjio");
  descriptor = _sopen(name.data(), openFlags | O_BINARY, shareFlags);
  if (descriptor >= 0)
    return 0;
  const int rc = errno;
  trace.write("rc=" + IString(rc));
  return rc;
}

// Returns 0, an error number, or -1 if the file is still refused after one pause. EACCES can mean
// a sharing conflict or missing rights, and only the first is worth waiting for.
int IPHPjio::openWithRetry(int &descriptor, int openFlags, int shareFlags) {
  int rc = openShared(descriptor, fileName_, openFlags, shareFlags);
  if (rc != EACCES)
    return rc;
  // Refused by its mode (a read-only file or folder), not by another's
  // open: waiting changes nothing.
  if ((openFlags & (O_WRONLY | O_RDWR)) != 0) {
    std::string path = fileName_.str();
    // access takes the path with forward slashes.
    std::replace(path.begin(), path.end(), '\\', '/');
    if (::access(path.c_str(), W_OK) != 0 && errno == EACCES)
      return rc;
  }
  Sleep(firstWait_);
  rc = openShared(descriptor, fileName_, openFlags, shareFlags);
  return rc == EACCES ? -1 : rc;
}

// Order matters: the write lock shuts out other writers, then the reset event holds back new
// readers, and only then is the file touched. The inner try blocks turn each failure into the
// error callers know; the outer one releases what was taken so far.
void IPHPjio::openForWriting() {
  try {
    try {
      writeMutex_ = std::make_unique<IPHUtilMutexSem>(writeMutexName_);
    } catch (const IException &) {
      ITHROW(IPHPJIOSemaphoreError("Write Semaphore could not be created", 0,
                                   IException::unrecoverable));
    }
    try {
      readEvent_ =
          std::make_unique<IPHUtilEventSem>(0, const_cast<IPH_CHAR *>(readEventName_.data()), 1, 1);
    } catch (const IException &) {
      ITHROW(IPHPJIOSemaphoreError("Read Semaphore could not be created", 0,
                                   IException::unrecoverable));
    }
    try {
      writeMutex_->request(static_cast<long>(secondWait_));
      // The flags are set right after each success, so that cleanup undoes just the steps that
      // were done.
      mutexHeld_ = true;
    } catch (const IException &) {
      // A failed request is reported as busy, which is the error IPHOpenProject tries again on.
      ITHROW(
          IPHPJIOFileBusy("Write Semaphore could not be obtained", 0, IException::unrecoverable));
    }
    try {
      readEvent_->reset(IPH_ULONG(0));
      eventReset_ = true;
    } catch (const IException &) {
      ITHROW(IPHPJIOSemaphoreError("Read Semaphore could not be blocked", 0,
                                   IException::unrecoverable));
    }
    // Opened for writing as well although it is only read here, so a file that cannot be written
    // fails before it is parsed. Others may still read it, but not write.
    const int rc = openWithRetry(readFd_, O_RDWR, _SH_DENYWR);
    if (rc == -1)
      ITHROW(IPHPJIOFileBusy("File is busy", 0, IException::unrecoverable));
    if (rc != 0) {
      IPHTrace("IPHPjio::openForWriting()", 3, "IPHPjio").write("rc =" + IString(rc));
      ITHROW(
          IPHPJIOGeneralWriteFail("File can't be located and can't be created in this environment",
                                  0, IException::unrecoverable));
    }
    reading_ = true;
    const IPHFileSystem name(fileName_, 1);
    if (!name.isProject() && !name.isProjectRelated())
      ITHROW(IPHPJIOInvalidFilename("File is not PH Project File.", 0, IException::unrecoverable));
    readInFile();
    reading_ = false;
    if (::close(readFd_) != 0) {
      // Marked as closed even on failure, so that cleanup does not close the descriptor a second
      // time.
      readFd_ = -1;
      ITHROW(IPHPJIOGeneralWriteFail("File can't be closed", 0, IException::unrecoverable));
    }
    readFd_ = -1;
    // The file is not emptied on opening. Its content stands until writeOutFile runs, so a session
    // without changes leaves it as it was.
    if (openShared(writeFd_, fileName_, O_RDWR, _SH_DENYWR) != 0)
      ITHROW(IPHPJIOGeneralWriteFail("File can't be opened", 0, IException::unrecoverable));
  } catch (const IException &) {
    fail();
  }
}

// Readers do not take the write lock; they wait for the event that a writer resets. The descriptor
// stays open after reading, so the sharing limit lasts as long as the object.
void IPHPjio::openForReading() {
  try {
    try {
      readEvent_ =
          std::make_unique<IPHUtilEventSem>(0, const_cast<IPH_CHAR *>(readEventName_.data()), 1, 1);
    } catch (const IException &) {
      ITHROW(IPHPJIOSemaphoreError("Read Semaphore could not be created", 0,
                                   IException::unrecoverable));
    }
    try {
      readEvent_->wait(firstWait_);
    } catch (const IException &error) {
      // Only a timeout means busy and is worth another try; other errors are final for the caller.
      if (error.errorId() == WAIT_TIMEOUT)
        ITHROW(IPHPJIOFileBusy("File is busy", 0, IException::unrecoverable));
      ITHROW(
          IPHPJIOSemaphoreError("Read Semaphore could not be used", 0, IException::unrecoverable));
    }
    int share = _SH_DENYWR;
    // Both bits are needed for exclusive reading: 0x10 alone still reads shared. An exclusive
    // reader resets the event as a writer does, so later readers wait.
    if ((mode_ & 0x30) == 0x30) {
      try {
        readEvent_->reset(IPH_ULONG(0));
        eventReset_ = true;
      } catch (const IException &) {
        ITHROW(IPHPJIOSemaphoreError("Read Semaphore could not be blocked", 0,
                                     IException::unrecoverable));
      }
      share = _SH_DENYRW;
    }
    const int rc = openWithRetry(readFd_, O_RDONLY, share);
    if (rc == -1)
      ITHROW(IPHPJIOFileBusy("File is busy", 0, IException::unrecoverable));
    if (rc != 0)
      ITHROW(
          IPHPJIOGeneralReadError("Read File could not be opened", 0, IException::unrecoverable));
    reading_ = true;
    const IPHFileSystem name(fileName_, 1);
    if (!name.isProject() && !name.isProjectRelated())
      ITHROW(IPHPJIOInvalidFilename("File is not PH Project File.", 0, IException::unrecoverable));
    readInFile();
  } catch (const IException &) {
    fail();
  }
}

// Writes pending changes, then releases everything even if the write failed, and reports the first
// failure. It is allowed to throw, so whoever deletes a store must be ready to catch IException.
IPHPjio::~IPHPjio() noexcept(false) {
  IPHTrace trace("IPHPjio::~IPHPjio()", 2, "IPHPjio");
  bool failed = false;
  IException failure(nullptr);
  try {
    if (dirty_)
      writeOutFile();
  } catch (const IException &error) {
    failed = true;
    failure = error;
  }
  try {
    deallocateAllMemory();
  } catch (const IException &error) {
    if (!failed) {
      failed = true;
      failure = error;
    }
  }
  // Throwing while another exception is unwinding the stack would end the program, so the failure
  // is dropped in that case.
  if (failed && std::uncaught_exceptions() == 0)
    throw failure;
}

// Closes the files first, then lets readers in and gives up the write lock, so that the next user
// does not meet a file still open here. An error is remembered and thrown at the end, so that one
// failing step does not keep the rest from being released.
void IPHPjio::deallocateAllMemory() {
  IPHTrace trace("IPHPjio::deallocateAllMemory()", 3, "IPHPjio");
  const char *problem = nullptr;
  if (readFd_ >= 0) {
    ::close(readFd_);
    readFd_ = -1;
  }
  reading_ = false;
  if (writeFd_ >= 0) {
    trace.write("############ - Closing file");
    ::close(writeFd_);
    writeFd_ = -1;
  }
  buffer_.clear();
  buffer_.shrink_to_fit();
  if (eventReset_ && readEvent_) {
    // Cleared before the call, so a second cleanup does not post again. The lock flag below works
    // the same way.
    eventReset_ = false;
    try {
      readEvent_->post();
    } catch (const IException &) {
      problem = "Read semaphore could not be posted";
    }
  }
  if (writeMutex_) {
    // The lock belongs to the thread that opened the file, so that thread has to release it.
    if (mutexHeld_) {
      mutexHeld_ = false;
      try {
        writeMutex_->release();
      } catch (const IException &) {
        if (problem == nullptr)
          problem = "Write Semaphore could not be released";
      }
    }
    writeMutex_.reset();
  }
  readEvent_.reset();
  apps_.clear();
  // The index points into apps_, so the two must be emptied together.
  appIndex_.clear();
  appsIndexed_ = 0;
  if (problem != nullptr)
    ITHROW(IPHPJIOSemaphoreError(problem, 0, IException::unrecoverable));
}

// Finds a section through an index that is brought up to date on demand. The index holds pointers
// to the records, so adding to apps_ must not move them. It takes no lock itself: callers already
// hold dataLock_, which cannot be locked twice by one thread.
_IPHPJIOAppRecord *IPHPjio::getApp(IPH_PSZ app) {
  IPHTrace trace("IPHPjio::getApp(IPH_PSZ)", 3, "IPHPjio");
  if (app == nullptr)
    return nullptr;
  // Fewer records than were indexed means that pointers may be stale, so the index is built anew.
  if (appsIndexed_ > apps_.size()) {
    appIndex_.clear();
    appsIndexed_ = 0;
  }
  if (appsIndexed_ < apps_.size()) {
    // The records added since: found from the end, indexed in their order.
    auto it = apps_.end();
    // With five records of which three are indexed, this goes back two from the end.
    for (size_t n = apps_.size() - appsIndexed_; n > 0; --n)
      --it;
    for (; it != apps_.end(); ++it)
      if (it->kind == 1)
        appIndex_.emplace(nameOf(it->text), &*it);
    appsIndexed_ = apps_.size();
  }
  const auto found = appIndex_.find(app);
  return found != appIndex_.end() ? found->second : nullptr;
}

// Sets a key, adding section and key if they are new, or deletes it when data is null. Failures
// are thrown. Deleting something that is not there changes nothing and does not mark the file for
// writing.
int IPHPjio::writeProjectData(IPH_PSZ app, IPH_PSZ key, IPH_PVOID data, IPH_ULONG length,
                              IPH_BOOL defer) {
  IPHTrace trace("IPHPjio::writeProjectData(IPH_PSZ,IPH_PSZ,IPH_PVOID,IPH_ULONG,IPH_BOOL)", 2,
                 "IPHPjio");
  trace.write(IString("App = ") + (app ? app : "")).write(IString("Key = ") + (key ? key : ""));
  if (writeFd_ < 0)
    ITHROW(IPHPJIOFileNotOpen("Output file never opened", 0, IException::unrecoverable));
  std::lock_guard<std::mutex> hold(dataLock_);
  if (app == nullptr || key == nullptr)
    ITHROW(IPHPJIOGeneralWriteFail("Input Parms are invalid", 0, IException::unrecoverable));
  _IPHPJIOAppRecord *section = getApp(app);
  if (section == nullptr) {
    // Tested before the section is added, so that a delete does not create an empty one.
    if (data == nullptr)
      return 0;
    apps_.push_back({1, std::string("-") + app, {}});
    section = &apps_.back();
  }
  auto found = section->records.end();
  for (auto it = section->records.begin(); it != section->records.end(); ++it)
    if (it->kind == 2 && nameOf(it->text) == key) {
      found = it;
      break;
    }
  if (found == section->records.end()) {
    if (data == nullptr)
      return 0;
    section->records.push_back({2, std::string("+") + key, {}});
    binToASCII(&section->records.back(), static_cast<const char *>(data), length);
  } else if (data == nullptr) {
    // Only the key goes; a section stays even when it has lost its last key.
    section->records.erase(found);
  } else {
    binToASCII(&*found, static_cast<const char *>(data), length);
  }
  // A deferred change waits for the destructor or the next direct write, which writes all changes
  // together.
  if (defer)
    dirty_ = true;
  else
    writeOutFile();
  return 0;
}

// Answers how large a buffer must be: for all section names if app is null, for the key names of a
// section if key is null, else for one value. What is not found gives 0.
int IPHPjio::queryProjectDataLen(IPH_PSZ app, IPH_PSZ key, IPH_PULONG length) {
  IPHTrace trace("IPHPjio::queryProjectDataLen(IPH_PSZ,IPH_PSZ,IPH_PULONG)", 2, "IPHPjio");
  trace.write(IString("App = ") + (app ? app : "")).write(IString("Key = ") + (key ? key : ""));
  std::lock_guard<std::mutex> hold(dataLock_);
  *length = 0;
  if (app == nullptr) {
    // Starts with the final NUL. The mark in each text counts for the NUL behind its name: "-AB"
    // and "-C" give 1 + 3 + 2 = 6, the size of AB, NUL, C, NUL, NUL.
    IPH_ULONG size = 1;
    for (const _IPHPJIOAppRecord &record : apps_)
      if (record.kind == 1)
        size += static_cast<IPH_ULONG>(record.text.size());
    *length = size;
    return 0;
  }
  const _IPHPJIOAppRecord *section = getApp(app);
  if (section == nullptr) {
    trace.write("Application not found!");
    return 0;
  }
  IPH_ULONG size = 1;
  for (const _IPHPJIORecord &record : section->records) {
    if (record.kind != 2)
      continue;
    if (key == nullptr) {
      size += static_cast<IPH_ULONG>(record.text.size());
    } else if (nameOf(record.text) == key) {
      *length = static_cast<IPH_ULONG>(record.value.size() + 1);
      return 0;
    }
  }
  if (key != nullptr) {
    trace.write("Key not found!");
    return 0;
  }
  *length = size;
  return 0;
}

// Delivers the same three kinds of answer that queryProjectDataLen measures. Returns 1 if the
// buffer was too small or a value filled it, else 0. For lists the final NUL is counted in length,
// for a value it is not.
int IPHPjio::queryProjectData(IPH_PSZ app, IPH_PSZ key, IPH_PVOID buffer, IPH_PULONG length) {
  IPHTrace trace("IPHPjio::queryProjectData(IPH_PSZ,IPH_PSZ,IPH_PVOID,IPH_PULONG)", 2, "IPHPjio");
  trace.write(IString("App = ") + (app ? app : "")).write(IString("Key = ") + (key ? key : ""));
  std::lock_guard<std::mutex> hold(dataLock_);
  char *out = static_cast<char *>(buffer);
  const IPH_ULONG size = *length;
  if (size == 0)
    return 0; // no room even for the NUL: nothing is written
  // A missing section or key gives an empty list: one NUL and a length of 1.
  auto nothing = [&] {
    out[0] = '\0';
    *length = 1;
    return 0;
  };
  auto names = [&](auto begin, auto end, int kind) {
    IPH_ULONG used = 0;
    int cut = 0;
    for (auto it = begin; it != end; ++it) {
      if (it->kind != kind)
        continue;
      const std::string name = nameOf(it->text);
      // Room is needed for the name, its NUL and the final NUL, and names are not split. "AB" and
      // "C" fit in 6 bytes; with 5 the second is left out and the length is 4.
      if (used + name.size() + 1 + 1 > size) {
        cut = 1;
        break;
      }
      std::memcpy(out + used, name.c_str(), name.size() + 1);
      used += static_cast<IPH_ULONG>(name.size() + 1);
    }
    out[used++] = '\0';
    *length = used;
    return cut;
  };
  if (app == nullptr)
    return names(apps_.begin(), apps_.end(), 1);
  const _IPHPJIOAppRecord *section = getApp(app);
  if (section == nullptr) {
    trace.write("Application not found!");
    return nothing();
  }
  if (key == nullptr)
    return names(section->records.begin(), section->records.end(), 2);
  for (const _IPHPJIORecord &record : section->records)
    if (record.kind == 2 && nameOf(record.text) == key) {
      unsigned long written = size;
      const int filled = ASCIIToBin(&record, out, &written);
      *length = static_cast<IPH_ULONG>(written);
      // ASCIIToBin answers 0 for a full buffer, while 1 stands for that here.
      return filled == 0 ? 1 : 0;
    }
  trace.write("Key not found!");
  return nothing();
}

// The same queries into a string that grows as needed. Names are added to what value already
// holds, each followed by a NUL and with no extra one at the end; a single value replaces the old
// content.
int IPHPjio::queryProjectData(IPH_PSZ app, IPH_PSZ key, IString &value) {
  IPHTrace trace("IPHPjio::queryProjectData(IPH_PSZ,IPH_PSZ,IString&)", 2, "IPHPjio");
  trace.write(IString("App = ") + (app ? app : "")).write(IString("Key = ") + (key ? key : ""));
  std::lock_guard<std::mutex> hold(dataLock_);
  if (app == nullptr) {
    for (const _IPHPJIOAppRecord &record : apps_)
      if (record.kind == 1)
        value += IString(nameOf(record.text)) + '\0';
    return 0;
  }
  const _IPHPJIOAppRecord *section = getApp(app);
  if (section == nullptr) {
    trace.write("Application not found!");
    value = IString();
    return 0;
  }
  for (const _IPHPJIORecord &record : section->records) {
    if (record.kind != 2)
      continue;
    if (key == nullptr)
      value += IString(nameOf(record.text)) + '\0';
    else if (nameOf(record.text) == key) {
      ASCIIToBin(&record, value);
      return 0;
    }
  }
  if (key != nullptr) {
    trace.write("Key not found!");
    // A missing key clears the string, so an earlier value cannot be taken for the answer.
    value = IString();
  }
  return 0;
}
