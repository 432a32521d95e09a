// The named code sections of a template, newest first.
#pragma once

#include "tplparts.hpp"

#include <memory>

class PTplCode;

class TTplCode {
public:
  TTplCode();
  // Copies every section deeply.
  TTplCode(const TTplCode &other);
  TTplCode &operator=(const TTplCode &other);
  // Frees the sections this code owns.
  ~TTplCode();

  // Adds SECTION in front and takes ownership of it.
  void adoptPartCode(TTplPartCode *section);
  // The newest section named NAME; null when none, or, when MUSTEXIST is
  // not 0, throws the character string "TTplCode::locatePartCode: code part
  // not found".
  TTplPartCode *locate(const IString &name, int mustExist) const;
  void visitAll(TTplPartVisitor &visitor) const;
  void walkAll(TTplWalker &walker);
  // Adds OTHER's sections, front to back, each in front of ours; OTHER keeps
  // its list but hands ownership of the sections to this code.
  void augment(TTplCode &other);
  // Takes the newest section named NAME out of the list; it is not freed.
  void remove(const IString &name);

  const TTplPartCodeSequence &getSections() const;

private:
  friend class PTplParser;
  void release(const TTplPartCode *section);
  std::unique_ptr<PTplCode> fImpl;
};
