// The converters behind the engine's name queries.
#pragma once

#include "istring.hpp"

#include <memory>
#include <string>

class DemangledName;
class MS_Symbol;

// Names in the compiler's own mangling, decoded by the outside demangling library.
class NameConverter {
public:
  NameConverter();
  virtual ~NameConverter();
  NameConverter(const NameConverter &) = delete;
  NameConverter &operator=(const NameConverter &) = delete;

  // FULL receives the demangled text, or NAME when it does not demangle.
  virtual void convert(const char *name, IString &full);
  // As above; BARE receives the bare name of a data member or function, otherwise NAME.
  virtual void convert(const char *name, IString &full, IString &bare);

private:
  struct Destroy {
    void operator()(DemangledName *symbol) const;
  };
  void setName(const char *name);

  std::unique_ptr<DemangledName, Destroy> symbol_;
  std::string text_;
};

// Decorated names of the other vendor's scheme ("?f@A@@QBEHXZ").
class NamePartsConverter {
public:
  NamePartsConverter();
  virtual ~NamePartsConverter();
  NamePartsConverter(const NamePartsConverter &) = delete;
  NamePartsConverter &operator=(const NamePartsConverter &) = delete;

  // MANGLED: the front end's mangled name; DECLARATION: the declaration without its leading
  // words; BARE: the bare name of a data member or function. A name that is not decorated or
  // does not decode gives itself for each.
  virtual void parse(const char *name, IString &mangled, IString &declaration, IString &bare);

private:
  struct Destroy {
    void operator()(MS_Symbol *symbol) const;
  };

  std::unique_ptr<MS_Symbol, Destroy> symbol_;
  IString input_;
  IString unused1_;
  IString display_;
  IString unused2_;
};
