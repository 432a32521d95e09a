// IPHCommandParser: switches and parameters of a command line.
#pragma once

#include "iphtypes.hpp"

#include <istring.hpp>

#include <string>
#include <vector>

class IPHCommandParser {
public:
  IPHCommandParser(int count, char **vector);
  explicit IPHCommandParser(IString command);
  ~IPHCommandParser();

  int count() const;
  void first();
  void next();
  void previous();
  bool last() const;
  void nextArg();
  bool isMatchOn(const IString &name, unsigned short minimum) const;
  bool isMatchOff(const IString &name, unsigned short minimum) const;
  bool option(const IString &name, unsigned short minimum, IPHCommandOption &state);
  bool optionAndParameter(const IString &name, unsigned short minimum, char *&parameter);
  // The array is allocated with malloc/realloc and belongs to the caller.
  bool optionAndParameterSet(const IString &name, unsigned short minimum, unsigned short &count,
                             char **&parameters);
  bool optionOrParameter(const IString &name, unsigned short minimum, IPHCommandOption &state,
                         char *&parameter);
  bool optionHelp() const;
  [[noreturn]] void optionInvalid();
  // Raises IInvalidParameter with message NUMBER and TEXT as insert %1.
  [[noreturn]] void error(unsigned long number, char *const text) const;

  unsigned long current() const { return current_; }
  const char *word(unsigned long index) const { return words_.at(index).c_str(); }

private:
  static bool matches(const IString &word, const IString &name, unsigned minimum);

  std::vector<std::string> words_;
  unsigned long wordCount_ = 0;
  IString command_;
  unsigned long current_ = 1;
};
