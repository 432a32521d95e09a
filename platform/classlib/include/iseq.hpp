// ISequence: the class library's ordered collection with cursors, and
// IEqualitySequence, which adds searching by element equality.
//
// Positions are 1-based. Elements are held by value and never move: a
// reference to an element stays valid until that element is removed. Adding
// or removing elements makes every cursor of the collection invalid except
// the one given to the operation; a cursor on a removed element is invalid.
// Calls whose precondition fails raise IEmptyException,
// IPositionInvalidException or ICursorInvalidException.
#pragma once

#include "iexcept.hpp"

#include <cstdint>
#include <iterator>
#include <list>

template <class Element> class ISequence {
public:
  class Cursor {
  public:
    explicit Cursor(const ISequence &collection) : collection_(&collection) {}

    bool setToFirst() { return point(collection_->elements_.begin()); }
    bool setToLast() {
      if (collection_->elements_.empty())
        return point(collection_->elements_.end());
      return point(std::prev(collection_->elements_.end()));
    }
    bool setToNext() {
      check();
      return point(std::next(position_));
    }
    bool setToPrevious() {
      check();
      if (position_ == collection_->elements_.begin())
        return point(collection_->elements_.end());
      return point(std::prev(position_));
    }
    bool isValid() const {
      return valid_ && generation_ == collection_->generation_ &&
             position_ != collection_->elements_.end();
    }
    void invalidate() { valid_ = false; }
    const Element &element() const {
      check();
      return *position_;
    }
    bool isFor(const ISequence &collection) const {
      return collection_ == &collection;
    }

  private:
    friend class ISequence;
    using Iterator = typename std::list<Element>::iterator;
    bool point(typename std::list<Element>::const_iterator at) {
      // The collection owns the elements; the cursor only names one.
      position_ = const_cast<ISequence *>(collection_)->elements_.erase(at, at);
      generation_ = collection_->generation_;
      valid_ = true;
      return isValid();
    }
    void check() const {
      if (!isValid()) {
        ICursorInvalidException error("The cursor is not valid.");
        error.addLocation(IEXCEPTION_LOCATION());
        throw error;
      }
    }

    const ISequence *collection_;
    Iterator position_{};
    uint64_t generation_ = 0;
    bool valid_ = false;
  };

  explicit ISequence(unsigned long numberOfElements = 100) {
    (void)numberOfElements;
  }
  ISequence(const ISequence &other) : elements_(other.elements_) {}
  ISequence &operator=(const ISequence &other) {
    if (this != &other) {
      elements_ = other.elements_;
      changed();
    }
    return *this;
  }
  virtual ~ISequence() = default;

  unsigned long numberOfElements() const {
    return static_cast<unsigned long>(elements_.size());
  }
  bool isEmpty() const { return elements_.empty(); }

  // add appends, as addAsLast does. Answer true (the element was added).
  bool add(const Element &element) { return addAsLast(element); }
  bool add(const Element &element, Cursor &cursor) {
    return addAsLast(element, cursor);
  }
  bool addAsFirst(const Element &element) {
    return insert(elements_.begin(), element, nullptr);
  }
  bool addAsFirst(const Element &element, Cursor &cursor) {
    return insert(elements_.begin(), element, &cursor);
  }
  bool addAsLast(const Element &element) {
    return insert(elements_.end(), element, nullptr);
  }
  bool addAsLast(const Element &element, Cursor &cursor) {
    return insert(elements_.end(), element, &cursor);
  }
  // After / before the element at CURSOR; CURSOR then names the new one.
  bool addAsNext(const Element &element, Cursor &cursor) {
    own(cursor);
    return insert(std::next(cursor.position_), element, &cursor);
  }
  bool addAsPrevious(const Element &element, Cursor &cursor) {
    own(cursor);
    return insert(cursor.position_, element, &cursor);
  }
  // POSITION from 1 to numberOfElements() + 1.
  bool addAtPosition(unsigned long position, const Element &element) {
    if (position < 1 || position > elements_.size() + 1)
      invalidPosition();
    return insert(std::next(elements_.begin(), static_cast<long>(position - 1)),
                  element, nullptr);
  }

  const Element &firstElement() const {
    notEmpty();
    return elements_.front();
  }
  const Element &lastElement() const {
    notEmpty();
    return elements_.back();
  }
  const Element &elementAtPosition(unsigned long position) const {
    return *at(position);
  }
  const Element &elementAt(const Cursor &cursor) const {
    own(cursor);
    return *cursor.position_;
  }
  Element &elementAt(const Cursor &cursor) {
    own(cursor);
    return *cursor.position_;
  }
  void replaceAt(const Cursor &cursor, const Element &element) {
    own(cursor);
    *cursor.position_ = element;
  }
  // Sets CURSOR to POSITION (1-based).
  void setToPosition(unsigned long position, Cursor &cursor) const {
    auto it = at(position);
    cursor.point(it);
  }

  void removeAt(Cursor &cursor) {
    own(cursor);
    elements_.erase(cursor.position_);
    changed();
  }
  void removeAtPosition(unsigned long position) {
    elements_.erase(at(position));
    changed();
  }
  void removeFirst() {
    notEmpty();
    elements_.pop_front();
    changed();
  }
  void removeLast() {
    notEmpty();
    elements_.pop_back();
    changed();
  }
  void removeAll() {
    elements_.clear();
    changed();
  }
  // Removes every element for which PREDICATE answers true; answers how many.
  template <class Predicate> unsigned long removeAll(Predicate predicate) {
    auto count = static_cast<unsigned long>(elements_.remove_if(predicate));
    changed();
    return count;
  }

  Cursor newCursor() const { return Cursor(*this); }

  // Calls FUNCTION for each element in order while it answers true; answers
  // false when it stopped early.
  template <class Function> bool allElementsDo(Function function) const {
    for (const auto &element : elements_)
      if (!function(element))
        return false;
    return true;
  }

  auto begin() const { return elements_.begin(); }
  auto end() const { return elements_.end(); }

protected:
  using List = std::list<Element>;
  List elements_;

private:
  using Iterator = typename List::iterator;

  bool insert(typename List::const_iterator where, const Element &element,
              Cursor *cursor) {
    if (cursor && cursor->collection_ != this) {
      ICursorInvalidException error("The cursor is not for this collection.");
      error.addLocation(IEXCEPTION_LOCATION());
      throw error;
    }
    auto added = elements_.insert(where, element);
    changed();
    if (cursor)
      cursor->point(added);
    return true;
  }
  void changed() { ++generation_; }
  void own(const Cursor &cursor) const {
    if (cursor.collection_ != this || !cursor.isValid()) {
      ICursorInvalidException error(
          "The cursor is not valid for this collection.");
      error.addLocation(IEXCEPTION_LOCATION());
      throw error;
    }
  }
  void notEmpty() const {
    if (elements_.empty()) {
      IEmptyException error("The collection is empty.");
      error.addLocation(IEXCEPTION_LOCATION());
      throw error;
    }
  }
  [[noreturn]] static void invalidPosition() {
    IPositionInvalidException error("The position is not valid.");
    error.addLocation(IEXCEPTION_LOCATION());
    throw error;
  }
  Iterator at(unsigned long position) const {
    if (position < 1 || position > elements_.size())
      invalidPosition();
    auto &list = const_cast<List &>(elements_);
    return std::next(list.begin(), static_cast<long>(position - 1));
  }

  uint64_t generation_ = 0;
};

// Iterates CURSOR over its collection.
#define forICursor(cursor)                                                     \
  for ((cursor).setToFirst(); (cursor).isValid(); (cursor).setToNext())

template <class Element> class IEqualitySequence : public ISequence<Element> {
public:
  using ISequence<Element>::ISequence;
  using typename ISequence<Element>::Cursor;

  bool contains(const Element &element) const {
    for (const auto &e : this->elements_)
      if (e == element)
        return true;
    return false;
  }
  unsigned long numberOfOccurrences(const Element &element) const {
    unsigned long count = 0;
    for (const auto &e : this->elements_)
      count += e == element;
    return count;
  }
  // Sets CURSOR to the first equal element; answers whether there was one.
  bool locate(const Element &element, Cursor &cursor) const {
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext())
      if (cursor.element() == element)
        return true;
    return false;
  }
  // Removes the first equal element; answers whether there was one.
  bool remove(const Element &element) {
    Cursor cursor(*this);
    if (!locate(element, cursor))
      return false;
    this->removeAt(cursor);
    return true;
  }
};
