// IPHProjectIO: queued, shared access to one section-key file.
#pragma once

#include <iphtypes.hpp>

#include <istring.hpp>

#include <atomic>
#include <memory>
#include <mutex>

class IPHPjio;

// Test control only: the fixed waits of file access are taken as PERCENT of
// their length (100 at start).
void iphSetWaitScale(IPH_ULONG percent);
IPH_ULONG iphScaledWait(IPH_ULONG milliseconds);

class IPHProjectIO {
public:
  // One queued change; the chain runs from the newest to the oldest.
  class Element {
  public:
    Element(const char *app, const char *key, const IString &value, Element *next);
    // The erase form.
    Element(const char *app, const char *key, Element *next);
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;
    // Destroys the rest of the chain too.
    ~Element();
    // Writes the older elements, then this one (deferred); 1 when all were written.
    int write(IPHPjio *store);

  private:
    int writeOne(IPHPjio *store);
    IString app_;
    IString key_;
    IString value_;
    Element *next_;
    bool erase_;
  };

  IPHProjectIO(const IString &file, IPH_ULONG firstWait, IPH_ULONG secondWait);
  IPHProjectIO(const IPHProjectIO &) = delete;
  IPHProjectIO &operator=(const IPHProjectIO &) = delete;
  ~IPHProjectIO();

  // 1 when the reader is open afterwards; may raise IPHFoundCPPSLX.
  int open();
  // Flushes the queue, then ends one open.
  int close();
  IString read(const char *app, const char *key);
  IString query(const char *app) { return read(app, nullptr); }
  void write(const char *app, const char *key, const IString &value);
  void erase(const char *app, const char *key);
  // 1 on success or with nothing queued; 0 when the values were thrown away.
  int writeAll();

  const IString &fileName() const { return fileName_; }
  int openCount() const { return openCount_; }

private:
  void discardQueue();

  IString fileName_;
  Element *queue_ = nullptr;
  std::atomic<int> openCount_ = 0;
  std::unique_ptr<IPHPjio> reader_;
  std::mutex openLock_;
  std::mutex queueLock_;
  bool closing_ = false;
  IPH_ULONG firstWait_;
  IPH_ULONG secondWait_;
};
