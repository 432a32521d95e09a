// IPHUtilStringListCursor and IPHBitSet.
#include "iphlist.hpp"
#include "iphtrace.hpp"

namespace {

[[noreturn]] void assertionFailed(const char *text) { ITHROW(IAssertionFailure(text)); }

} // namespace

// The cursor keeps a reference to the caller's string, so the list must outlive it. The string is
// rewritten at once into the form that invalidate sets up.
IPHUtilStringListCursor::IPHUtilStringListCursor(IString &list, char separator)
    : list_(list), separator_(separator) {
  IPHTrace trace("IPHUtilStringListCursor::IPHUtilStringListCursor(IString&,char)", 3, "IPHUtil");
  invalidate();
}

// Brings the list to the form the other methods rely on and copies it to seen_: an element ends
// with the separator, and one more separator marks the end. "a;b" becomes "a;b;;", an empty list
// becomes ";". The cursor then walks to the element number it had before, or stops at the end mark
// if the list is now shorter.
void IPHUtilStringListCursor::invalidate() {
  std::string text = list_.str();
  if (text.empty()) {
    text.assign(1, separator_);
  } else {
    if (text.back() != separator_)
      text += separator_;
    // The first test also keeps size() - 2 in range: a text that does not start with the separator
    // has at least two characters by now.
    if (text.front() != separator_ && text[text.size() - 2] != separator_)
      text += separator_;
  }
  if (text != list_.str())
    list_ = IString(text);
  seen_ = std::move(text);
  seenData_ = list_.str().data();
  const unsigned old = index_;
  position_ = 0;
  hasPosition_ = true;
  index_ = 1;
  // With an index of 0 there is no earlier place to restore, so the cursor stays at the first
  // element.
  if (old == 0 || seen_[0] == separator_)
    return;
  while (index_ != old && seen_[position_] != separator_) {
    position_ = elementEnd() + 1;
    ++index_;
  }
}

// A list given a new text is compared whole, once; one changed in place is
// compared where the cursor stands, so that a walk stays linear in the list.
void IPHUtilStringListCursor::checkOriginal() const {
  const std::string &now = list_.str();
  if (now.size() != seen_.size())
    assertionFailed("original == (char*)string");
  if (now.data() != seenData_) {
    if (now != seen_)
      assertionFailed("original == (char*)string");
    seenData_ = now.data();
    return;
  }
  if (position_ < seen_.size()) {
    // The separator is compared along with the element, so a shifted element border is noticed
    // too.
    const size_t length = elementEnd() + 1 - position_;
    if (now.compare(position_, length, seen_, position_, length) != 0)
      assertionFailed("original == (char*)string");
  }
}

void IPHUtilStringListCursor::checkValid() const {
  if (!isValid())
    assertionFailed("isValid()");
}

size_t IPHUtilStringListCursor::elementEnd() const {
  const size_t end = seen_.find(separator_, position_);
  return end == std::string::npos ? seen_.size() - 1 : end;
}

void IPHUtilStringListCursor::setToFirst() {
  checkOriginal();
  position_ = 0;
  hasPosition_ = true;
  index_ = 1;
}

void IPHUtilStringListCursor::setToNext() {
  checkOriginal();
  checkValid();
  ++index_;
  position_ = elementEnd() + 1;
}

// Stepping back from the first element leaves index 0 and no position; inserting before or after
// the cursor then fails until it is set again.
void IPHUtilStringListCursor::setToPrevious() {
  checkOriginal();
  checkValid();
  --index_;
  if (index_ == 0) {
    hasPosition_ = false;
    return;
  }
  if (index_ == 1) {
    position_ = 0;
    return;
  }
  size_t p = position_ - 1; // the separator before the current element
  // In "a;bb;c;;" with the cursor on c at 5, p starts at 4 and stops at 2, where the separator at
  // 1 stands in front of "bb".
  while (p > 0 && seen_[p - 1] != separator_)
    --p;
  position_ = p;
}

// Steps forward until the end mark is reached, then takes back the last step. On an empty list the
// cursor stays at index 1 and is not valid.
void IPHUtilStringListCursor::setToLast() {
  setToFirst();
  if (!isValid())
    return;
  for (;;) {
    const size_t at = position_;
    const unsigned index = index_;
    setToNext();
    if (!isValid()) {
      position_ = at;
      index_ = index;
      return;
    }
  }
}

bool IPHUtilStringListCursor::isValid() const {
  return index_ != 0 && hasPosition_ && position_ < seen_.size() && seen_[position_] != separator_;
}

IString IPHUtilStringListCursor::current() const {
  checkOriginal();
  checkValid();
  return IString(seen_.substr(position_, elementEnd() - position_));
}

unsigned IPHUtilStringListCursor::index() const {
  checkOriginal();
  return isValid() ? index_ : 0;
}

bool IPHUtilStringListCursor::contains(const IString &text) const {
  checkOriginal();
  // A second cursor walks a copy, so this one keeps its place.
  IString copy = list_;
  IPHUtilStringListCursor walker(copy, separator_);
  for (; walker.isValid(); walker.setToNext())
    if (walker.current() == text)
      return true;
  return false;
}

void IPHUtilStringListCursor::remove() {
  IPHTrace trace("IPHUtilStringListCursor::remove()", 3, "IPHUtil");
  checkOriginal();
  checkValid();
  std::string text = seen_;
  // The element goes together with its separator. invalidate then returns to the same index, which
  // is now the following element; if the last one was removed, the cursor moves to the new last.
  text.erase(position_, elementEnd() - position_ + 1);
  list_ = IString(std::move(text));
  invalidate();
  if (!isValid())
    setToLast();
}

void IPHUtilStringListCursor::insert(const IString &item, where place) {
  IPHTrace trace("IPHUtilStringListCursor::insert(const IString&,where)", 3, "IPHUtil");
  checkOriginal();
  if (!hasPosition_)
    assertionFailed("ptr != IPH_NULL");
  if (item.isEmpty())
    assertionFailed("item[1] != '\\0'");
  // An item goes in front of the current element, or at the end mark if there is no current
  // element.
  size_t at = position_;
  if (place == after && isValid())
    at = elementEnd() + 1;
  std::string piece = item.str();
  // An item that already holds the separator is inserted as given, with none added behind it.
  if (piece.find(separator_) == std::string::npos)
    piece += separator_;
  std::string text = seen_;
  text.insert(at, piece);
  list_ = IString(std::move(text));
  invalidate();
  // invalidate came back to the old element, so one step leads to the new one: "x" after a in
  // "a;b;;" gives "a;x;b;;" with the cursor at index 2.
  if (place == after)
    setToNext();
}

void IPHUtilStringListCursor::insert(const IString &item, unsigned index) {
  IPHTrace trace("IPHUtilStringListCursor::insert(const IString&,unsigned)", 3, "IPHUtil");
  checkOriginal();
  if (item.isEmpty())
    assertionFailed("item[1] != '\\0'");
  if (index == 0)
    index = 1;
  // The place is looked up with a cursor on a copy. An index behind the end is cut to the end: 9
  // in "a;b;;" puts the item at index 3.
  IString copy = list_;
  IPHUtilStringListCursor walker(copy, separator_);
  unsigned reached = 1;
  size_t at = 0;
  for (; walker.isValid() && reached < index; walker.setToNext())
    ++reached;
  // On the element with that index, or at the end behind the last element.
  at = walker.position_;
  if (!walker.isValid())
    reached = walker.index_;
  std::string piece = item.str();
  if (piece.find(separator_) == std::string::npos)
    piece += separator_;
  std::string text = seen_;
  if (text.size() == 1 && text[0] == separator_)
    at = 0;
  text.insert(at, piece);
  list_ = IString(std::move(text));
  // This must be set before invalidate, which uses index_ to place the cursor on the new item.
  index_ = reached;
  invalidate();
}

IPHBitSet &IPHBitSet::operator=(const IPHBitSet &other) {
  if (this == &other)
    return *this;
  count_ = other.count_;
  bytes_.assign(other.bytes_.begin(), other.bytes_.end());
  // Bits 0 to count_ need count_ / 8 + 1 bytes: a count of 8 needs two, since bit 8 is the first
  // bit of the second byte.
  bytes_.resize(count_ / 8 + 1);
  return *this;
}

// Whole bytes are flipped, so the spare bits above count_ in the last byte change as well.
void IPHBitSet::complement() {
  for (unsigned char &b : bytes_)
    b = static_cast<unsigned char>(~b);
}

void IPHBitSet::intersect(IPHBitSet &other) {
  // Bits 0..count_ are usable, as in set and test.
  for (IPH_ULONG i = 0; i <= count_; ++i)
    if (test(i) && !other.test(i))
      clear(i);
}
