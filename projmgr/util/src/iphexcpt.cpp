// Names and destructors of the exception family.
#include "iphexcpt.hpp"

// Defines the destructor and name() of the exception classes, one macro line per class. The #
// operator turns the argument into a literal, so name() answers the class name exactly as spelled
// here.
#define IPH_DEFINE_EXCEPTION(Child)                                                                \
  Child::~Child() = default;                                                                       \
  const char *Child::name() const { return #Child; }

// A class that declares these two members in the header needs its own line here, or the program
// does not link. No semicolon follows, as the expansion ends with a function body.
IPH_DEFINE_EXCEPTION(IPHError)
IPH_DEFINE_EXCEPTION(IPHInternalError)
IPH_DEFINE_EXCEPTION(IPHBadStateError)
IPH_DEFINE_EXCEPTION(IPHNotFoundError)
IPH_DEFINE_EXCEPTION(IPHAlreadyExistsError)
IPH_DEFINE_EXCEPTION(IPHResourceBusyError)
IPH_DEFINE_EXCEPTION(IPHFileCorruptError)
IPH_DEFINE_EXCEPTION(IPHIOError)
IPH_DEFINE_EXCEPTION(IPHOpenError)
IPH_DEFINE_EXCEPTION(IPHReadErrror)
IPH_DEFINE_EXCEPTION(IPHWriteError)
IPH_DEFINE_EXCEPTION(IPHCreateError)
IPH_DEFINE_EXCEPTION(IPHFoundCPPSLX)
IPH_DEFINE_EXCEPTION(IPHSemaphoreTimeout)
IPH_DEFINE_EXCEPTION(IPHAlreadyExists)
IPH_DEFINE_EXCEPTION(IPHInvalidSize)
IPH_DEFINE_EXCEPTION(IPHPJIOSemaphoreError)
IPH_DEFINE_EXCEPTION(IPHPJIOInvalidFilename)
IPH_DEFINE_EXCEPTION(IPHPJIOFileBusy)
IPH_DEFINE_EXCEPTION(IPHPJIOFileNotOpen)
IPH_DEFINE_EXCEPTION(IPHPJIOGeneralWriteFail)
IPH_DEFINE_EXCEPTION(IPHPJIOGeneralReadError)
