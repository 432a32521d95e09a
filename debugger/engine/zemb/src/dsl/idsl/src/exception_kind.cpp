#include "idsl/exception_kind.hpp"

#include <windows.h>

#include <cstring>
#include <string>

Exception_Kind::Exception_Kind(const IString &name, uint32_t code, uint32_t chance,
                               uint8_t default_action, const CUL_Byte_List &allowed_actions)
    : default_action_(default_action), code_(code), name_(name), chance_(chance),
      allowed_actions_(allowed_actions) {}

IString Exception_Kind::host_signal_text() const {
  // A kind made for a signal without a Win32 code carries its name already.
  if (code_ >= EXCEPTION_HOST_SIGNAL_BASE)
    return IString();
  const int signal = OrxHostSignalOfException(code_);
  const char *abbreviation = signal > 0 ? sigabbrev_np(signal) : nullptr;
  if (abbreviation == nullptr)
    return IString();
  const char *description = sigdescr_np(signal);
  return IString(std::string("SIG") + abbreviation + " (" + (description ? description : "") +
                 ")");
}
