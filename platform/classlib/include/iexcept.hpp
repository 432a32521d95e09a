// IException: the class library's exception family.
//
// An exception holds a stack of texts, an error id, a severity and the list
// of places it was thrown through. Texts are numbered from 0; text 0 is the
// newest (top) one, the constructor's text is the oldest. Locations are
// numbered from 0 in the order they were added.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class IExceptionLocation {
public:
  IExceptionLocation(const char *fileName = nullptr,
                     const char *functionName = nullptr,
                     unsigned long lineNumber = 0);

  const char *fileName() const { return file_.c_str(); }
  const char *functionName() const { return function_.c_str(); }
  unsigned long lineNumber() const { return line_; }

private:
  std::string file_;
  std::string function_;
  unsigned long line_;
};

class IException {
public:
  enum Severity { unrecoverable, recoverable };

  // Receives the lines of logExceptionData. Registered process-wide.
  class TraceFn {
  public:
    virtual ~TraceFn();
    virtual void write(const char *buffer) = 0;
  };

  // A null text gives an exception without texts.
  explicit IException(const char *errorText, unsigned long errorId = 0,
                      Severity severity = unrecoverable);
  IException(const IException &other);
  IException &operator=(const IException &other);
  virtual ~IException();

  // The class name of the most derived class.
  virtual const char *name() const;

  // Text INDEXFROMTOP (0 = newest), or null when there is no such text.
  const char *text(unsigned long indexFromTop = 0) const;
  unsigned long textCount() const {
    return static_cast<unsigned long>(texts_.size());
  }
  // Pushes a new top text.
  IException &addText(const char *errorText);
  // Replaces the top text (adds one when there is none).
  IException &setText(const char *errorText);
  // Appends to the top text (adds one when there is none).
  IException &appendText(const char *errorText);

  unsigned long errorId() const { return errorId_; }
  IException &setErrorId(unsigned long errorId);
  Severity severity() const { return severity_; }
  IException &setSeverity(Severity severity);
  virtual bool isRecoverable() const { return severity_ == recoverable; }

  virtual IException &addLocation(const IExceptionLocation &location);
  unsigned long locationCount() const {
    return static_cast<unsigned long>(locations_.size());
  }
  // Location INDEX (0 = first added), or null when there is no such one.
  const IExceptionLocation *locationAtIndex(unsigned long index) const;

  // Hands the exception's name, texts, error id and locations, one line
  // each, to the registered trace function (nothing when none is set).
  virtual IException &logExceptionData();

  // Registers the trace function; answers the previous one (null at start).
  // The object must outlive its registration.
  static TraceFn *setTraceFunction(TraceFn &traceFunction);
  static TraceFn *setTraceFunction(std::nullptr_t);
  static TraceFn *traceFunction();

private:
  std::vector<std::string> texts_; // oldest first
  std::vector<IExceptionLocation> locations_;
  unsigned long errorId_ = 0;
  Severity severity_ = unrecoverable;
};

// The standard members of the family: each adds only its name.
#define ORX_DECLARE_EXCEPTION(Child, Parent)                                   \
  class Child : public Parent {                                                \
  public:                                                                      \
    explicit Child(const char *errorText, unsigned long errorId = 0,           \
                   IException::Severity severity = IException::unrecoverable)  \
        : Parent(errorText, errorId, severity) {}                              \
    Child(const Child &) = default;                                            \
    Child &operator=(const Child &) = default;                                 \
    ~Child() override;                                                         \
    const char *name() const override;                                         \
  }

ORX_DECLARE_EXCEPTION(IAccessError, IException);
ORX_DECLARE_EXCEPTION(IAssertionFailure, IException);
ORX_DECLARE_EXCEPTION(IDeviceError, IException);
ORX_DECLARE_EXCEPTION(IInvalidParameter, IException);
ORX_DECLARE_EXCEPTION(IInvalidRequest, IException);
ORX_DECLARE_EXCEPTION(IResourceExhausted, IException);
ORX_DECLARE_EXCEPTION(IOutOfMemory, IResourceExhausted);
ORX_DECLARE_EXCEPTION(IOutOfSystemResource, IResourceExhausted);
// Collections: a call whose precondition does not hold.
ORX_DECLARE_EXCEPTION(IPreconditionViolation, IInvalidRequest);
ORX_DECLARE_EXCEPTION(IEmptyException, IPreconditionViolation);
ORX_DECLARE_EXCEPTION(ICursorInvalidException, IPreconditionViolation);
ORX_DECLARE_EXCEPTION(IPositionInvalidException, IPreconditionViolation);
ORX_DECLARE_EXCEPTION(INotContainsKeyException, IPreconditionViolation);

// The place of the macro's use.
#define IEXCEPTION_LOCATION() IExceptionLocation(__FILE__, __func__, __LINE__)

// Adds the current location, logs and throws EXC (its own static type).
#define ITHROW(exc)                                                            \
  do {                                                                         \
    auto &&orx_thrown_ = (exc);                                                \
    orx_thrown_.addLocation(IEXCEPTION_LOCATION());                            \
    orx_thrown_.logExceptionData();                                            \
    throw orx_thrown_;                                                         \
  } while (0)

// Adds the current location to a caught exception and throws it on.
#define IRETHROW(exc)                                                          \
  do {                                                                         \
    (exc).addLocation(IEXCEPTION_LOCATION());                                  \
    (exc).logExceptionData();                                                  \
    throw;                                                                     \
  } while (0)

// Raise IInvalidParameter / IInvalidRequest when TEST is false.
#define IASSERTPARM(test)                                                      \
  do {                                                                         \
    if (!(test))                                                               \
      ITHROW(IInvalidParameter("The following expression must be true, but "   \
                               "evaluated to false: " #test));                 \
  } while (0)
#define IASSERTSTATE(test)                                                     \
  do {                                                                         \
    if (!(test))                                                               \
      ITHROW(IInvalidRequest("The following expression must be true, but "     \
                             "evaluated to false: " #test));                   \
  } while (0)
