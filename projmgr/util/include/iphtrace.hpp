// Trace scopes and the machine-wide trace ring.
#pragma once

#include "iphsem.hpp"

#include <iexcept.hpp>
#include <istring.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class IPHUtilCircularBufferRecord {
public:
  IString text;
  uint32_t threadId = 0;
  uint32_t processId = 0;
  uint32_t clockStamp = 0;
  int overflow = 0;
};

// The ring of text records inside a memory block:
// level word, ring length, read index, write index, ring.
class IPHUtilCircularBuffer {
public:
  explicit IPHUtilCircularBuffer(char *memory);
  IPHUtilCircularBuffer(char *memory, unsigned int size);
  virtual ~IPHUtilCircularBuffer();

  void empty();
  void write(const char *text);
  IPHUtilCircularBufferRecord read();
  unsigned int nextIndex(unsigned int i) const { return i + 1 == length() ? 0 : i + 1; }

  std::atomic<uint32_t> &levelWord() const { return word(0); }
  uint32_t length() const { return word(4).load(std::memory_order_relaxed); }

protected:
  virtual void waitForData() = 0;
  virtual void signalData() = 0;
  // Serialises writers of all processes; the base uses none.
  virtual void lockAcrossProcesses() {}
  virtual void unlockAcrossProcesses() {}

private:
  std::atomic<uint32_t> &word(unsigned offset) const;
  unsigned char *ring() const { return reinterpret_cast<unsigned char *>(header_ + 16); }
  char *header_;
  std::mutex writeLock_;
};

// The trace ring: records announced through the event "ORXTRACE.V21".
class IPHTraceCircularBuffer : public IPHUtilCircularBuffer {
public:
  explicit IPHTraceCircularBuffer(char *memory);
  IPHTraceCircularBuffer(char *memory, unsigned int size);
  ~IPHTraceCircularBuffer() override;

protected:
  void waitForData() override;
  void signalData() override;
  void lockAcrossProcesses() override;
  void unlockAcrossProcesses() override;

private:
  IReference<IPHUtilEventSem> event_;
  void *writers_ = nullptr; // named mutex beside the ring
};

class IPHTraceExceptionHook : public IException::TraceFn {
public:
  IPHTraceExceptionHook();
  ~IPHTraceExceptionHook() override;
  void write(const char *buffer) override;

private:
  IException::TraceFn *previous_ = nullptr;
};

// The process's trace ring, or null when tracing is not available.
IPHUtilCircularBuffer *iphTraceRing();
// The level word of the ring; null until the process first asks.
extern std::atomic<std::atomic<uint32_t> *> iphTraceLevel;
// Attaches the process to the trace memory on its first use (after the
// program has set up its environment) and answers the level word: a word
// that stays 0 when tracing is not available.
std::atomic<uint32_t> *iphTraceAttach();

class IPHTrace {
public:
  IPHTrace(const char *method, int level, const char * /*component*/)
      : traced_(queryTracing(level)) {
    if (traced_)
      enter(method);
  }
  IPHTrace(const IString &method, int level, const IString &component)
      : traced_(queryTracing(level)) {
    (void)component;
    if (traced_)
      enter(method);
  }
  explicit IPHTrace(const char *method) : traced_(1) { enter(method); }
  explicit IPHTrace(const IString &method) : traced_(1) { enter(method); }
  IPHTrace(const IPHTrace &) = delete;
  IPHTrace &operator=(const IPHTrace &) = delete;
  ~IPHTrace() {
    if (traced_ == 1 && entered_)
      leave();
    hook_.reset();
  }

  IPHTrace &write(const char *text);
  IPHTrace &write(const IString &text) { return write(text.data()); }
  IPHTrace &write(const IException &exception);
  void setLevel(int level, IString component) {
    (void)component;
    traced_ = queryTracing(level);
  }
  void traceExceptions();
  bool isTraced() const { return traced_ != 0; }

  static int queryTracing(int level, IString component) {
    (void)component;
    return queryTracing(level);
  }
  static int queryTracing(int level) {
    const std::atomic<uint32_t> *word = iphTraceLevel.load(std::memory_order_acquire);
    if (word == nullptr)
      word = iphTraceAttach();
    return word->load(std::memory_order_relaxed) >= static_cast<uint32_t>(level);
  }

private:
  void enter(const char *method);
  void leave();

  int traced_;
  bool entered_ = false;
  std::unique_ptr<IPHTraceExceptionHook> hook_;
  IString method_;
};
