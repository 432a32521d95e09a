// Error information: the text and number of a failed system or run-time
// call, and the access error built from it.
#pragma once

#include "iexcept.hpp"

#include <string>

class IErrorInfo {
public:
  virtual ~IErrorInfo();
  // Raises an IAccessError whose text is this information's text (after the
  // operation's name and ": " when one was given), with this error id, the
  // location and the severity; logged before it is thrown.
  [[noreturn]] void throwError(const IExceptionLocation &location,
                               IException::Severity severity = IException::recoverable) const;
  virtual operator const char *() const { return text(); }
  virtual const char *text() const = 0;
  virtual unsigned long errorId() const = 0;
  virtual bool isAvailable() const = 0;

protected:
  std::string operation_;
};

// The system's text for a Win32 error code.
class ISystemErrorInfo : public IErrorInfo {
public:
  explicit ISystemErrorInfo(unsigned long systemErrorId, const char *operation = nullptr);
  const char *text() const override { return text_.c_str(); }
  unsigned long errorId() const override { return id_; }
  bool isAvailable() const override { return available_; }

private:
  unsigned long id_;
  bool available_ = false;
  std::string text_;
};

// The run-time library's text for an errno value.
class ICLibErrorInfo : public IErrorInfo {
public:
  explicit ICLibErrorInfo(int errorNumber, const char *operation = nullptr);
  const char *text() const override { return text_.c_str(); }
  unsigned long errorId() const override { return static_cast<unsigned long>(id_); }
  bool isAvailable() const override { return true; }

private:
  int id_;
  std::string text_;
};

// Raises the access error for system error CODE of OPERATION here.
#define ITHROWSYSTEMERROR(code, operation)                                                         \
  ISystemErrorInfo((code), (operation)).throwError(IEXCEPTION_LOCATION())
#define ITHROWCLIBERROR(errorNumber, operation)                                                    \
  ICLibErrorInfo((errorNumber), (operation)).throwError(IEXCEPTION_LOCATION())
