/*
 * Turns error numbers of the operating system and the C library into text and throws them as an
 * IAccessError. The constructors fetch the text at once; throwError later puts the operation's
 * name in front of it, adds the location, logs the exception and throws it.
 */
#include "ierrinfo.hpp"

#include <windows.h>

#include <cstring>

IErrorInfo::~IErrorInfo() = default;

void IErrorInfo::throwError(const IExceptionLocation &location,
                            IException::Severity severity) const {
  std::string message = operation_.empty() ? std::string() : operation_ + ": ";
  message += text();
  IAccessError error(message.c_str(), errorId(), severity);
  // Added before logging so that the trace includes it.
  error.addLocation(location);
  error.logExceptionData();
  throw error;
}

ISystemErrorInfo::ISystemErrorInfo(unsigned long systemErrorId, const char *operation)
    : id_(systemErrorId) {
  if (operation != nullptr)
    operation_ = operation;
  char buffer[1024];
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(systemErrorId), 0, buffer, sizeof buffer, nullptr);
  if (length == 0) {
    text_ = "No error text is available for error " + std::to_string(systemErrorId) + ".";
    return;
  }
  text_.assign(buffer, length);
  // System messages end in a line break, which would split the composed message.
  while (!text_.empty() && (text_.back() == '\n' || text_.back() == '\r'))
    text_.pop_back();
  available_ = true;
}

ICLibErrorInfo::ICLibErrorInfo(int errorNumber, const char *operation) : id_(errorNumber) {
  if (operation != nullptr)
    operation_ = operation;
  char buffer[256];
  // The returned pointer is used because this form of strerror_r may return a fixed string and
  // leave the buffer untouched.
  text_ = ::strerror_r(errorNumber, buffer, sizeof buffer);
}
