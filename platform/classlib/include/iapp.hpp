// The application: its arguments, the user resource library, the event loop.
#pragma once

#include "idll.hpp"
#include "istring.hpp"

#include <memory>
#include <vector>

class ICurrentApplication;

class IApplication {
public:
  static ICurrentApplication &current();
};

class ICurrentApplication {
public:
  ICurrentApplication &setArgs(int argc, char **argv);
  int argc() const { return static_cast<int>(args_.size()); }
  // Argument INDEX (0: the program); empty past the last.
  IString argv(int index) const;

  // Loads the library NAME (IDynamicLinkLibrary) as the user resource
  // library; raises IAccessError when it cannot be loaded.
  ICurrentApplication &setUserResourceLibrary(const char *name);
  // Raises IAccessError when none was set.
  IDynamicLinkLibrary &userResourceLibrary();

  // Runs the event loop of the calling thread until the application is
  // asked to end.
  ICurrentApplication &run();
  // Asks the event loop to end (posts the quit message).
  ICurrentApplication &exit(int code = 0);
  // The code the last run ended with.
  int exitCode() const { return exitCode_; }

private:
  std::vector<IString> args_;
  std::unique_ptr<IDynamicLinkLibrary> resources_;
  int exitCode_ = 0;
};
