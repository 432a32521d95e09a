// Queued access to a section-key file: shared reading, one rewrite per flush.
#include "iphprjio.hpp"

#include <iphexcpt.hpp>
#include <iphfsys.hpp>
#include <iphpjio.hpp>
#include <iphplat.hpp>
#include <iphshow.hpp>
#include <iphtrace.hpp>

#include <vector>

namespace {
constexpr const char *kIphprjioComponent = "IPH3Soln";

IString orEmpty(const char *text) { return text == nullptr ? IString() : IString(text); }

std::atomic<IPH_ULONG> waitScale{100};

// A store on FILE in MODE with both waits times FACTOR.
std::unique_ptr<IPHPjio> makeStore(const IString &file, IPH_ULONG mode, IPH_ULONG first,
                                   IPH_ULONG second, IPH_ULONG factor) {
  return std::make_unique<IPHPjio>(file.data(), mode, iphScaledWait(factor * first),
                                   iphScaledWait(factor * second));
}
} // namespace

void iphSetWaitScale(IPH_ULONG percent) { waitScale.store(percent); }

IPH_ULONG iphScaledWait(IPH_ULONG milliseconds) {
  return static_cast<IPH_ULONG>(uint64_t{milliseconds} * waitScale.load() / 100);
}

IPHProjectIO::Element::Element(const char *app, const char *key, const IString &value,
                               Element *next)
    : app_(orEmpty(app)), key_(orEmpty(key)), value_(value), next_(next), erase_(false) {}

IPHProjectIO::Element::Element(const char *app, const char *key, Element *next)
    : app_(orEmpty(app)), key_(orEmpty(key)), next_(next), erase_(true) {}

IPHProjectIO::Element::~Element() {
  // Unlinked one by one: a long chain must not recurse.
  Element *rest = next_;
  while (rest != nullptr) {
    Element *after = rest->next_;
    rest->next_ = nullptr;
    delete rest;
    rest = after;
  }
}

int IPHProjectIO::Element::writeOne(IPHPjio *store) {
  IPHTrace trace("IPHProjectIO::Element::write(IPHPjio*)", 3, kIphprjioComponent);
  try {
    if (erase_)
      store->writeProjectData(const_cast<char *>(app_.data()), const_cast<char *>(key_.data()),
                              nullptr, 0, 1);
    else
      store->writeProjectData(const_cast<char *>(app_.data()), const_cast<char *>(key_.data()),
                              const_cast<char *>(value_.data()), value_.length(), 1);
    return 1;
  } catch (const IException &exception) {
    trace.write(exception);
    trace.write("Write failed");
    return 0;
  }
}

int IPHProjectIO::Element::write(IPHPjio *store) {
  std::vector<Element *> chain;
  for (Element *element = this; element != nullptr; element = element->next_)
    chain.push_back(element);
  int all = 1;
  for (auto element = chain.rbegin(); element != chain.rend(); ++element)
    if ((*element)->writeOne(store) == 0)
      all = 0;
  return all;
}

IPHProjectIO::IPHProjectIO(const IString &file, IPH_ULONG firstWait, IPH_ULONG secondWait)
    : fileName_(file), firstWait_(firstWait), secondWait_(secondWait) {
  IPHTrace trace("IPHProjectIO::IPHProjectIO(const IString&,IPH_ULONG,IPH_ULONG)", 3,
                 kIphprjioComponent);
}

IPHProjectIO::~IPHProjectIO() {
  IPHTrace trace("IPHProjectIO::~IPHProjectIO()", 3, kIphprjioComponent);
  closing_ = true;
  std::scoped_lock locks(openLock_, queueLock_);
  if (queue_ != nullptr) {
    trace.write("Discarding queued data");
    discardQueue();
  }
  try {
    reader_.reset();
  } catch (const IException &exception) {
    trace.write(exception);
  }
}

void IPHProjectIO::discardQueue() {
  delete queue_;
  queue_ = nullptr;
}

int IPHProjectIO::open() {
  IPHTrace trace("IPHProjectIO::open()", 3, kIphprjioComponent);
  std::lock_guard lock(openLock_);
  if (!reader_) {
    try {
      reader_ = makeStore(fileName_, 0, firstWait_, secondWait_, 1);
    } catch (const IPHPJIOFileBusy &) {
      trace.write("First open timeout");
      try {
        reader_ = makeStore(fileName_, 0, firstWait_, secondWait_, 2);
      } catch (const IPHPJIOFileBusy &) {
        trace.write("Second open timeout");
        try {
          reader_ = makeStore(fileName_, 0, firstWait_, secondWait_, 5);
        } catch (const IException &exception) {
          trace.write(exception);
          trace.write("Final open failed");
        }
      } catch (const IException &exception) {
        trace.write(exception);
        trace.write("Open failed");
      }
    } catch (const IPHFoundCPPSLX &found) {
      trace.write("Found Dravenic C++ Project");
      IString program;
      if (IphGetFullName("IPHWPH35.EXE", program, const_cast<char *>("PATH")) != 0)
        return 0;
      // A name with a blank is quoted so that it stays one argument.
      if (IphStartProgram("", program, iphQuoted(fileName_), 4, "", 0, 1, nullptr, 0, 0, 0) == 0)
        throw;
      trace.write("Error executing program " + program);
      IPHError failure(("Error executing program " + program).data(), 0, IException::unrecoverable);
      IphShowException(failure, nullptr);
      return 0;
    } catch (const IException &exception) {
      trace.write(exception);
      trace.write("Open failed");
    }
  }
  if (reader_)
    ++openCount_;
  return reader_ ? 1 : 0;
}

int IPHProjectIO::close() {
  IPHTrace trace("IPHProjectIO::close()", 3, kIphprjioComponent);
  std::lock_guard lock(openLock_);
  writeAll();
  if (openCount_ > 0)
    --openCount_;
  if (openCount_ != 0)
    return 1;
  if (!reader_) {
    trace.write("File was never opened");
    return 0;
  }
  int result = 1;
  try {
    reader_.reset();
  } catch (const IException &exception) {
    trace.write(exception);
    trace.write("Close failed");
    result = 0;
  }
  reader_.reset();
  return result;
}

IString IPHProjectIO::read(const char *app, const char *key) {
  IPHTrace trace("IPHProjectIO::read(IPH_PSZ,IPH_PSZ)", 3, kIphprjioComponent);
  if (!reader_)
    return IString();
  IString value;
  try {
    reader_->queryProjectData(const_cast<char *>(app), const_cast<char *>(key), value);
  } catch (const IException &exception) {
    trace.write(exception);
    return IString();
  }
  return value;
}

void IPHProjectIO::write(const char *app, const char *key, const IString &value) {
  IPHTrace trace("IPHProjectIO::write(IPH_PSZ,IPH_PSZ,const IString&)", 3, kIphprjioComponent);
  if (closing_)
    return;
  std::lock_guard lock(queueLock_);
  queue_ = new Element(app, key, value, queue_);
}

void IPHProjectIO::erase(const char *app, const char *key) {
  IPHTrace trace("IPHProjectIO::erase(IPH_PSZ,IPH_PSZ)", 3, kIphprjioComponent);
  std::lock_guard lock(queueLock_);
  queue_ = new Element(app, key, queue_);
}

int IPHProjectIO::writeAll() {
  IPHTrace trace("IPHProjectIO::writeAll()", 3, kIphprjioComponent);
  {
    std::lock_guard lock(queueLock_);
    if (closing_ || queue_ == nullptr)
      return 1;
  }
  std::unique_ptr<IPHPjio> store;
  if (openCount_ == 0) {
    try {
      store = makeStore(fileName_, 2, firstWait_, secondWait_, 1);
    } catch (const IPHPJIOFileBusy &) {
      trace.write("First open timed out");
      try {
        store = makeStore(fileName_, 2, firstWait_, secondWait_, 3);
      } catch (const IException &exception) {
        trace.write(exception);
        trace.write("Final open failed");
      }
    } catch (const IException &exception) {
      trace.write(exception);
      trace.write("Open failed");
    }
  }
  if (store) {
    std::lock_guard lock(queueLock_);
    if (queue_ != nullptr)
      queue_->write(store.get());
    bool written = true;
    try {
      store.reset();
    } catch (const IException &exception) {
      trace.write(exception);
      trace.write("Close failed");
      written = false;
    }
    store.reset();
    if (written) {
      discardQueue();
      return 1;
    }
  }
  IPHTrace("IPHProjectIO::writeAll()", 1, kIphprjioComponent).write("Write failure!");
  IPHTrace("IPHProjectIO::writeAll()", 1, kIphprjioComponent)
      .write("Retry count exceeded, discarding data!");
  std::lock_guard lock(queueLock_);
  discardQueue();
  return 0;
}
