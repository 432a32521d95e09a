/*
 * Holds the one application object of the process, with its arguments, resource libraries and
 * message loop. resourceModule picks the module to load from: the library given, else the user
 * resource library, else null. run pumps messages until exit posts the quit message, whose code
 * becomes the exit code.
 */
#include "iapp.hpp"

#include "idll.hpp"
#include "iexcept.hpp"
#include "resource_module.hpp"

#include <windows.h>

HINSTANCE__ *resourceModule(const IDynamicLinkLibrary *resources) {
  if (resources)
    return resources->handle();
  try {
    return IApplication::current().userResourceLibrary().handle();
  } catch (IAccessError &) {
    return nullptr;
  }
}

ICurrentApplication &IApplication::current() {
  static ICurrentApplication application;
  return application;
}

ICurrentApplication &ICurrentApplication::setArgs(int argc, char **argv) {
  args_.clear();
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
    args_.emplace_back(argv[i]);
  return *this;
}

IString ICurrentApplication::argv(int index) const {
  return index >= 0 && index < argc() ? args_[static_cast<size_t>(index)] : IString();
}

ICurrentApplication &ICurrentApplication::setUserResourceLibrary(const char *name) {
  IASSERTPARM(name != nullptr);
  // The new library is built before the old one is let go, so a constructor that throws leaves the
  // old one in place.
  resources_ = std::make_unique<IDynamicLinkLibrary>(name);
  return *this;
}

IDynamicLinkLibrary &ICurrentApplication::userResourceLibrary() {
  if (!resources_)
    ITHROW(IAccessError("No user resource library has been set."));
  return *resources_;
}

ICurrentApplication &ICurrentApplication::setResourceFile(const char *name) {
  resourceFile_ = name ? std::make_unique<IDynamicLinkLibrary>(name) : nullptr;
  return *this;
}

IString ICurrentApplication::libraryText(unsigned long id, const char *builtIn) const {
  if (resourceFile_) {
    // A string that is missing or empty falls back to the built-in text, so a failed load is not
    // an error here.
    try {
      IString text = resourceFile_->loadString(id);
      if (!text.isEmpty())
        return text;
    } catch (IException &) {
    }
  }
  return IString(builtIn);
}

ICurrentApplication &ICurrentApplication::run() {
  MSG message;
  BOOL got;
  // GetMessageA answers 0 for the quit message and -1 for an error; both end the loop, and the
  // error gives the exit code -1.
  while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  exitCode_ = got == 0 ? static_cast<int>(message.wParam) : -1;
  return *this;
}

ICurrentApplication &ICurrentApplication::exit(int code) {
  PostQuitMessage(code);
  return *this;
}
