// IException and the standard members of its family.
#include "iexcept.hpp"

#include <atomic>
#include <string>

namespace {

// Shared by all threads, hence atomic. The pointer isn't owned: whoever sets a trace function must
// keep it alive until it is replaced. Null means no tracing.
std::atomic<IException::TraceFn *> currentTraceFunction{nullptr};

} // namespace

IExceptionLocation::IExceptionLocation(const char *fileName,
                                       const char *functionName,
                                       unsigned long lineNumber)
    : file_(fileName ? fileName : ""),
      function_(functionName ? functionName : ""), line_(lineNumber) {}

IException::TraceFn::~TraceFn() = default;

IException::IException(const char *errorText, unsigned long errorId,
                       Severity severity)
    : errorId_(errorId), severity_(severity) {
  // A null text leaves the list empty, and text(0) then returns null.
  if (errorText)
    texts_.emplace_back(errorText);
}

IException::IException(const IException &other) = default;
IException &IException::operator=(const IException &other) = default;
IException::~IException() = default;

const char *IException::name() const { return "IException"; }

// Texts are stored oldest first but numbered from the newest: with three texts, index 0 reads
// element 2. Past the last one the result is null. The pointer is good only until the texts
// change.
const char *IException::text(unsigned long indexFromTop) const {
  if (indexFromTop >= texts_.size())
    return nullptr;
  return texts_[texts_.size() - 1 - indexFromTop].c_str();
}

IException &IException::addText(const char *errorText) {
  texts_.emplace_back(errorText ? errorText : "");
  return *this;
}

// Replaces the newest text alone and leaves older ones; with no text yet it adds one.
IException &IException::setText(const char *errorText) {
  if (texts_.empty())
    return addText(errorText);
  texts_.back() = errorText ? errorText : "";
  return *this;
}

// Extends the newest text, or adds the first one. A null adds nothing to an existing text.
IException &IException::appendText(const char *errorText) {
  if (texts_.empty())
    return addText(errorText);
  texts_.back() += errorText ? errorText : "";
  return *this;
}

IException &IException::setErrorId(unsigned long errorId) {
  errorId_ = errorId;
  return *this;
}

IException &IException::setSeverity(Severity severity) {
  severity_ = severity;
  return *this;
}

IException &IException::addLocation(const IExceptionLocation &location) {
  locations_.push_back(location);
  return *this;
}

// Locations count from the oldest, the opposite of texts. The pointer refers into the vector, so a
// later addLocation can invalidate it.
const IExceptionLocation *
IException::locationAtIndex(unsigned long index) const {
  if (index >= locations_.size())
    return nullptr;
  return &locations_[index];
}

IException &IException::logExceptionData() {
  // Loaded once, so that a change by another thread can't turn the pointer null between the test
  // and the calls below.
  TraceFn *trace = currentTraceFunction.load();
  if (!trace)
    return *this;
  trace->write((std::string(name()) + " exception thrown.").c_str());
  for (unsigned long i = 0; i < textCount(); ++i)
    trace->write((std::string("   ") + text(i)).c_str());
  trace->write(("   Error id: " + std::to_string(errorId_)).c_str());
  for (const auto &location : locations_)
    trace->write((std::string("   Location: ") + location.fileName() +
                  " line " + std::to_string(location.lineNumber()) + " in " +
                  location.functionName())
                     .c_str());
  return *this;
}

// Returns the former function, so that a caller can put it back later.
IException::TraceFn *IException::setTraceFunction(TraceFn &traceFunction) {
  return currentTraceFunction.exchange(&traceFunction);
}

IException::TraceFn *IException::setTraceFunction(std::nullptr_t) {
  return currentTraceFunction.exchange(nullptr);
}

IException::TraceFn *IException::traceFunction() {
  return currentTraceFunction.load();
}

// Defines the destructor and name() for one class; #Child turns the class name into the string
// that name() returns and the trace prints.
#define ORX_DEFINE_EXCEPTION(Child)                                            \
  Child::~Child() = default;                                                   \
  const char *Child::name() const { return #Child; }

ORX_DEFINE_EXCEPTION(IAccessError)
ORX_DEFINE_EXCEPTION(IAssertionFailure)
ORX_DEFINE_EXCEPTION(IDeviceError)
ORX_DEFINE_EXCEPTION(IInvalidParameter)
ORX_DEFINE_EXCEPTION(IInvalidRequest)
ORX_DEFINE_EXCEPTION(IResourceExhausted)
ORX_DEFINE_EXCEPTION(IOutOfMemory)
ORX_DEFINE_EXCEPTION(IOutOfSystemResource)
ORX_DEFINE_EXCEPTION(IPreconditionViolation)
ORX_DEFINE_EXCEPTION(IEmptyException)
ORX_DEFINE_EXCEPTION(ICursorInvalidException)
ORX_DEFINE_EXCEPTION(IPositionInvalidException)
ORX_DEFINE_EXCEPTION(INotContainsKeyException)
