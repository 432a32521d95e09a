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

  // Loads the library NAME as the class library's own resource file, whose
  // texts the class library shows in place of its built-in English ones
  // (null: none, the built-in texts again); raises IAccessError when it
  // cannot be loaded, and keeps the file it had.
  ICurrentApplication &setResourceFile(const char *name);
  // The class library's own resource file; null when none was set.
  const IDynamicLinkLibrary *resourceFile() const { return resourceFile_.get(); }
  // The class library's text ID from its resource file; BUILTIN when no
  // file was set or the file holds no such text.
  IString libraryText(unsigned long id, const char *builtIn) const;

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
  std::unique_ptr<IDynamicLinkLibrary> resourceFile_;
  int exitCode_ = 0;
};
