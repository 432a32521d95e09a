// TArguments: a program's argument list, for programs that read flags.
#pragma once

#include "istring.hpp"

// Keeps a program's name, argument count and argument vector for a derived class, which must
// supply processArguments and usage and may override the flag and toggle handlers.
class TArguments {
public:
  TArguments(int argc, char **argv);
  TArguments(const TArguments &other);
  TArguments &operator=(const TArguments &other);
  virtual ~TArguments();

  IString getName() const;
  int getCount() const { return fArgc; }
  char **getVector() const { return fArgv; }

  virtual void processArguments() = 0;
  // Overriding just one of the two overloads hides the other in the derived class.
  virtual void processFlag(int flag);
  virtual void processFlag(int flag, const IString &value);
  virtual void processToggle(int toggle, int on);
  virtual void processToggle(int toggle, int on, const IString &value);
  virtual void usage() = 0;

private:
  IString fName;
  int fArgc;
  char **fArgv;
};
