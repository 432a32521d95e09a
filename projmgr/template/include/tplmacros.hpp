// The macro table: macro name to ordered list of values.
#pragma once

#include "tplstrings.hpp"

#include <memory>

class PTplMacros;

class TTplMacros {
public:
  TTplMacros();
  TTplMacros(const TTplMacros &other);
  TTplMacros &operator=(const TTplMacros &other);
  ~TTplMacros();

  // The values of NAME; a missing name gets an empty entry first.
  TStringSequence &locateMacros(const IString &name);
  // The values of NAME, or null when it has no entry; creates nothing.
  const TStringSequence *findMacros(const IString &name) const;
  void clearMacros(const IString &name);
  void addMacro(const IString &name, const IString &value);
  void setMacro(const IString &name, const IString &value);
  void addMacros(const IString &name, const TStringSequence &values);
  void setMacros(const IString &name, const TStringSequence &values);

  const TStringSequenceHash &getTable() const;

private:
  std::unique_ptr<PTplMacros> fImpl;
};
