// Numbered message texts of the language resource library.
#pragma once

#include <ierrinfo.hpp>
#include <istring.hpp>

// Turns message numbers and return codes into readable text. A message text is itself an IString,
// so it passes wherever such a string is accepted, while error information keeps its code and text
// as members and hands them out through the IErrorInfo interface.
class IDynamicLinkLibrary;

class IPHMessageText : public IString {
public:
  IPHMessageText(unsigned long number, const char *insert1 = nullptr, const char *insert2 = nullptr,
                 const char *insert3 = nullptr, const char *insert4 = nullptr,
                 const char *insert5 = nullptr, const char *insert6 = nullptr,
                 const char *insert7 = nullptr, const char *insert8 = nullptr,
                 const char *insert9 = nullptr);
  IPHMessageText(unsigned long number, const IDynamicLinkLibrary &library,
                 const char *insert1 = nullptr, const char *insert2 = nullptr,
                 const char *insert3 = nullptr, const char *insert4 = nullptr,
                 const char *insert5 = nullptr, const char *insert6 = nullptr,
                 const char *insert7 = nullptr, const char *insert8 = nullptr,
                 const char *insert9 = nullptr);
};

// Error information for a return code: a system code (below 61440) or a
// project-manager code (61440 + message number).
class IPHUtilErrorInfo : public IErrorInfo {
public:
  // Message 10012 travels as return code 61440 + 10012 = 71452, whereas code 2 lies below the
  // limit and is a system code.
  IPHUtilErrorInfo(unsigned long returnCode, char *const prefix);
  // This pointer and the one from text() lead into text_, so neither may be used after the object
  // is gone.
  operator const char *() const override { return text_.data(); }
  const char *text() const override { return text_.data(); }
  unsigned long errorId() const override { return errorId_; }
  bool isAvailable() const override { return available_ != 0; }

private:
  uint32_t errorId_;
  int32_t available_ = 0;
  IString text_;
};
