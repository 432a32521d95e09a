// Trace scopes, the trace ring and the per-process trace holder.
#include "iphexcpt.hpp"
#include "iphtrace.hpp"

#include <windows.h>

// Null until iphTraceAttach() has run; then it points to the ring's level word, or to noTracing
// when the process has no ring. Trace lines go through writeLine(), which attaches first and then
// writes to the holder's ring.
std::atomic<std::atomic<uint32_t> *> iphTraceLevel{nullptr};

namespace {

// The level word of a process without tracing.
std::atomic<uint32_t> noTracing{0};

constexpr unsigned kTraceSize = 64000;

// The ring works inside the shared memory, so memory_ must outlive ring_.
class IPHTraceHolder {
public:
  IPHTraceHolder() {
    try {
      memory_ = std::make_unique<IPHUtilSharedMemory>(
          kTraceSize, const_cast<IPH_CHAR *>("/SHAREMEM/ORXTRACE.V21"));
      // The first process creates the memory and sets up the ring with its size; a later one finds
      // the name taken, maps the existing memory and attaches to the ring in it without giving a
      // size.
      try {
        char *data = static_cast<char *>(memory_->allocate(IPHUtilSharedMemory::Access_All));
        ring_ = std::make_unique<IPHTraceCircularBuffer>(data, kTraceSize);
      } catch (const IPHAlreadyExists &) {
        char *data = static_cast<char *>(memory_->get(IPHUtilSharedMemory::Access_All));
        ring_ = std::make_unique<IPHTraceCircularBuffer>(data);
      }
    } catch (...) {
      // Any failure only leaves the process without a ring, so tracing never stops the program
      // from running.
      ring_.reset();
    }
  }
  ~IPHTraceHolder() {
    // The level word goes away with the ring, so the pointer is turned to noTracing first; later
    // scopes then find tracing off.
    iphTraceLevel.store(&noTracing);
    ring_.reset();
    memory_.reset();
  }
  IPHUtilCircularBuffer *ring() const { return ring_.get(); }

private:
  std::unique_ptr<IPHUtilSharedMemory> memory_;
  std::unique_ptr<IPHTraceCircularBuffer> ring_;
};

std::once_flag attachOnce;
IPHTraceHolder *holder = nullptr;

void writeLine(const char *text) {
  // Also drops lines written while this thread is still making the holder, as iphTraceAttach()
  // returns noTracing then.
  if (iphTraceAttach() == &noTracing || holder == nullptr)
    return;
  if (IPHUtilCircularBuffer *ring = holder->ring(); ring != nullptr)
    ring->write(text);
}

} // namespace

std::atomic<uint32_t> *iphTraceAttach() {
  // Scopes that making the holder opens are not traced; other threads wait.
  thread_local bool attaching = false;
  // The constructors of IPHUtilSharedMemory open trace scopes themselves. Without this test the
  // same thread would enter call_once again from inside it and wait for itself.
  if (attaching)
    return &noTracing;
  std::call_once(attachOnce, [] {
    attaching = true;
    static IPHTraceHolder process;
    holder = &process;
    attaching = false;
    // Published last, when the holder is complete.
    iphTraceLevel.store(process.ring() != nullptr ? &process.ring()->levelWord() : &noTracing);
  });
  return iphTraceLevel.load();
}

IPHUtilCircularBuffer *iphTraceRing() {
  iphTraceAttach();
  return iphTraceLevel.load() == &noTracing || holder == nullptr ? nullptr : holder->ring();
}

// Attaches to a ring that is already set up. Both constructors use the same event and mutex names,
// so all processes with this ring share them.
IPHTraceCircularBuffer::IPHTraceCircularBuffer(char *memory) : IPHUtilCircularBuffer(memory) {
  event_ = IReference<IPHUtilEventSem>(
      new IPHUtilEventSem(0, const_cast<IPH_CHAR *>("ORXTRACE.V21"), 0, 1));
  writers_ = CreateMutexA(nullptr, FALSE, "/SEM32/ORXTRACE.V21/WRITERS");
}

IPHTraceCircularBuffer::IPHTraceCircularBuffer(char *memory, unsigned int size)
    : IPHUtilCircularBuffer(memory, size) {
  event_ = IReference<IPHUtilEventSem>(
      new IPHUtilEventSem(0, const_cast<IPH_CHAR *>("ORXTRACE.V21"), 0, 1));
  writers_ = CreateMutexA(nullptr, FALSE, "/SEM32/ORXTRACE.V21/WRITERS");
}

IPHTraceCircularBuffer::~IPHTraceCircularBuffer() {
  if (writers_ != nullptr)
    CloseHandle(writers_);
}

// Blocks without a time limit until signalData() posts the event.
void IPHTraceCircularBuffer::waitForData() { event_->wait(IPHUtilEventSem::waitForever, 0); }

void IPHTraceCircularBuffer::signalData() { event_->post(); }

void IPHTraceCircularBuffer::lockAcrossProcesses() {
  // Without a mutex handle, locking and unlocking both do nothing.
  if (writers_ != nullptr)
    WaitForSingleObject(writers_, INFINITE); // abandoned: the dead writer's record is cut
}

void IPHTraceCircularBuffer::unlockAcrossProcesses() {
  // Must run on the thread that took the lock, as a mutex belongs to its thread.
  if (writers_ != nullptr)
    ReleaseMutex(writers_);
}

IPHTraceExceptionHook::IPHTraceExceptionHook() { previous_ = IException::setTraceFunction(*this); }

IPHTraceExceptionHook::~IPHTraceExceptionHook() {
  // Restores the previous function only while this hook is still the installed one; a function set
  // later stays in place.
  if (IException::traceFunction() == this) {
    if (previous_ != nullptr)
      IException::setTraceFunction(*previous_);
    else
      IException::setTraceFunction(nullptr);
  }
}

void IPHTraceExceptionHook::write(const char *buffer) {
  if (IPHTrace::queryTracing(1))
    writeLine(buffer);
}

// The name is kept for leave(), so a scope "f()" writes "+f()" and later "-f()". An empty name
// writes neither line.
void IPHTrace::enter(const char *method) {
  method_ = method;
  entered_ = true;
  if (!method_.isEmpty())
    writeLine(("+" + method_).data());
}

void IPHTrace::leave() {
  if (!method_.isEmpty())
    writeLine(("-" + method_).data());
}

IPHTrace &IPHTrace::write(const char *text) {
  if (traced_)
    writeLine(text);
  return *this;
}

IPHTrace &IPHTrace::write(const IException &exception) {
  if (!traced_)
    return *this;
  // The locations are still written when there is no text.
  if (exception.textCount() == 0)
    writeLine("Error text unavailable");
  for (unsigned long i = 0; i < exception.textCount(); ++i)
    writeLine(exception.text(i));
  // Each location takes four lines, numbered from "---> Location 0".
  for (unsigned long j = 0; j < exception.locationCount(); ++j) {
    const IExceptionLocation *location = exception.locationAtIndex(j);
    writeLine(("---> Location " + IString(j)).data());
    writeLine((IString("File: ") + location->fileName()).data());
    writeLine(("Line: " + IString(location->lineNumber())).data());
    writeLine((IString("Function: ") + location->functionName()).data());
  }
  return *this;
}

void IPHTrace::traceExceptions() {
  // Repeated calls keep the first hook; a second one would record the first as its previous
  // function.
  if (!hook_)
    hook_ = std::make_unique<IPHTraceExceptionHook>();
}
