// The macro table.
#include "tplmacros.hpp"

// Maps each macro name to an ordered list of values. Adding appends to a name's list, setting
// clears the name first, and clearing removes the whole entry. The lookup that returns a reference
// creates a missing entry with an empty list, while the const one answers null and leaves the
// table alone.
class PTplMacros {
public:
  TStringSequenceHash fTable;
};

TTplMacros::TTplMacros() : fImpl(std::make_unique<PTplMacros>()) {}
TTplMacros::TTplMacros(const TTplMacros &other)
    : fImpl(std::make_unique<PTplMacros>(*other.fImpl)) {}
TTplMacros &TTplMacros::operator=(const TTplMacros &other) {
  if (this != &other)
    *fImpl = *other.fImpl;
  return *this;
}
TTplMacros::~TTplMacros() = default;

TStringSequence &TTplMacros::locateMacros(const IString &name) {
  // Does nothing when the name is already there, so existing values survive.
  fImpl->fTable.add(TStringSequenceHashMap(name, TStringSequence()));
  TStringSequenceHashMap *entry = fImpl->fTable.locateElementWithKey(name);
  if (entry == nullptr)
    throw "Impossible Error";
  return entry->getData();
}

const TStringSequence *TTplMacros::findMacros(const IString &name) const {
  const TStringSequenceHashMap *entry = fImpl->fTable.locateElementWithKey(name);
  return entry == nullptr ? nullptr : &entry->getData();
}

// A reference to this name's list is invalid afterwards; the lists of other names keep their
// address.
void TTplMacros::clearMacros(const IString &name) { fImpl->fTable.removeElementWithKey(name); }

void TTplMacros::addMacro(const IString &name, const IString &value) {
  locateMacros(name).addAsLast(value);
}

void TTplMacros::setMacro(const IString &name, const IString &value) {
  clearMacros(name);
  addMacro(name, value);
}

void TTplMacros::addMacros(const IString &name, const TStringSequence &values) {
  TStringSequence copy = values; // VALUES may be the list of NAME itself
  TStringSequence &list = locateMacros(name);
  for (const IString &value : copy)
    list.addAsLast(value);
}

void TTplMacros::setMacros(const IString &name, const TStringSequence &values) {
  // Copied before the clear, which would destroy VALUES when it is this name's own list.
  TStringSequence copy = values;
  clearMacros(name);
  addMacros(name, copy);
}

const TStringSequenceHash &TTplMacros::getTable() const { return fImpl->fTable; }
