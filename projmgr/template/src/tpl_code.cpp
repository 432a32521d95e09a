// The code sections of a template.
#include "tplcode.hpp"

#include <algorithm>
#include <unordered_set>

// Keeps a template's code sections in a list and, beside it, a set of those this object must
// delete, so a section can be listed here while something else owns it. Adopting and releasing
// change both, while lookup and visiting use the list alone. Merging another code moves ownership
// across but leaves the other's list as it was.
class PTplCode {
public:
  TTplPartCodeSequence fSections;
  // The sections this code frees; a section is owned by exactly one code or
  // one parent part.
  std::unordered_set<const TTplPartCode *> fOwned;

  // Erasing from the set before each delete keeps a section listed twice from being deleted twice;
  // the second loop takes owned sections that are no longer listed.
  void freeOwned() {
    for (TTplPartCode *section : fSections)
      if (fOwned.erase(section) != 0)
        delete section;
    for (const TTplPartCode *section : fOwned)
      delete section;
    fOwned.clear();
    fSections.removeAll();
  }
};

TTplCode::TTplCode() : fImpl(std::make_unique<PTplCode>()) {}

TTplCode::TTplCode(const TTplCode &other) : fImpl(std::make_unique<PTplCode>()) {
  fImpl->fSections = other.fImpl->fSections;
  for (TTplPartCode *section : fImpl->fSections)
    fImpl->fOwned.insert(section);
}

TTplCode &TTplCode::operator=(const TTplCode &other) {
  if (this == &other)
    return *this;
  TTplPartCodeSequence copy = other.fImpl->fSections;
  fImpl->freeOwned();
  for (TTplPartCode *section : copy) {
    fImpl->fSections.addAsLast(section);
    fImpl->fOwned.insert(section);
  }
  copy.removeAll();
  return *this;
}

TTplCode::~TTplCode() { fImpl->freeOwned(); }

void TTplCode::adoptPartCode(TTplPartCode *section) {
  // New sections go to the front, so locate finds the latest of two sections with the same name.
  fImpl->fSections.addAsFirst(section);
  fImpl->fOwned.insert(section);
}

TTplPartCode *TTplCode::locate(const IString &name, int mustExist) const {
  for (TTplPartCode *section : fImpl->fSections)
    if (section->getName() == name)
      return section;
  if (mustExist != 0)
    throw "TTplCode::locatePartCode: code part not found";
  return nullptr;
}

void TTplCode::visitAll(TTplPartVisitor &visitor) const {
  // A copy of the list: expansion may not change it, but be safe.
  std::vector<TTplPartCode *> sections(fImpl->fSections.begin(), fImpl->fSections.end());
  for (TTplPartCode *section : sections)
    section->visit(visitor);
}

void TTplCode::walkAll(TTplWalker &walker) {
  std::vector<TTplPartCode *> sections(fImpl->fSections.begin(), fImpl->fSections.end());
  for (TTplPartCode *section : sections)
    section->walk(walker);
}

void TTplCode::augment(TTplCode &other) {
  if (&other == this)
    return;
  // Each section goes to the front in turn, which reverses them: A, B joined to a list holding C
  // gives B, A, C.
  for (TTplPartCode *section : other.fImpl->fSections) {
    fImpl->fSections.addAsFirst(section);
    if (other.fImpl->fOwned.erase(section) != 0)
      fImpl->fOwned.insert(section);
  }
}

void TTplCode::remove(const IString &name) {
  TTplPartCode *section = locate(name, 0);
  if (section)
    release(section);
}

// Ends this code's claim without deleting the section. One matching entry is removed, and
// ownership stays while another entry for it is still listed.
void TTplCode::release(const TTplPartCode *section) {
  TTplPartCodeSequence &list = fImpl->fSections;
  auto cursor = list.newCursor();
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
    if (list.elementAt(cursor) == section) {
      list.removeAt(cursor);
      break;
    }
  }
  if (std::find(list.begin(), list.end(), section) == list.end())
    fImpl->fOwned.erase(section);
}

const TTplPartCodeSequence &TTplCode::getSections() const { return fImpl->fSections; }
