// Elements of expanded mask lists, compared as text, and the wildcard matcher.
#include "iph_types.hpp"

#include <string>

// A negated element has the form "!(list)". "!(a;b)" has length 6, so the 3 characters from
// position 3 are kept: "a;b". Below length 3 the inner list is empty.
Mask::Mask(const IString &element) : text_(element), negated_(element.startsWith("!")) {
  if (!negated_)
    return;
  const unsigned length = element.length();
  text_ = length >= 3 ? element.subString(3, length - 3) : IString();
}

// A negated element matches when none of its inner elements does, so an empty inner list matches
// every text. Inner elements may be negated too and are resolved by recursion.
bool Mask::matchesString(const IString &text) const {
  if (!negated_)
    return text_ == text;
  for (MaskCursor elements(text_); elements.isValid(); elements.setToNext())
    if (elements.current().matchesString(text))
      return false;
  return true;
}

// A plain element hands its text to the other mask, so a negated mask on that side applies its own
// list.
bool Mask::matches(const Mask &other) const {
  if (!negated_)
    return other.matchesString(text_);
  for (MaskCursor elements(text_); elements.isValid(); elements.setToNext())
    if (elements.current().matches(other))
      return false;
  return true;
}

// Semicolons at both ends are stripped before positioning, because start_ and end_ index the
// stripped text.
MaskCursor::MaskCursor(const IString &expandedForm) : list_(expandedForm) {
  list_.strip(';');
  setToFirst();
}

// Returns the position of the semicolon after the current element, or 0 if it is the last.
// Brackets are counted so that inner semicolons do not split: "!(a;b);c" gives 7, not 4.
unsigned MaskCursor::findEnd() const {
  const unsigned length = list_.length();
  if (list_[start_] != '!')
    return list_.indexOf(';', start_);
  int depth = 1;
  // Starts behind "!(", which is why depth is already 1.
  unsigned at = start_ + 2;
  for (; at <= length; ++at) {
    const char c = list_[at];
    if (c == '(')
      ++depth;
    else if (c == ')' && --depth == 0)
      break;
  }
  const unsigned end = at + 1;
  return end > length ? 0 : end;
}

void MaskCursor::setToFirst() {
  if (list_.isEmpty()) {
    start_ = end_ = 0;
    return;
  }
  start_ = 1;
  end_ = findEnd();
}

// start_ 0 marks the end of the list. The last element has end_ 0, so stepping past it ends the
// iteration.
void MaskCursor::setToNext() {
  start_ = end_;
  if (start_ == 0)
    return;
  if (start_ < list_.length()) {
    ++start_;
    end_ = findEnd();
    return;
  }
  start_ = end_ = 0;
}

// end_ is the semicolon itself, so the length end_ - start_ leaves it out.
Mask MaskCursor::current() const {
  if (end_ == 0)
    return Mask(list_.subString(start_));
  return Mask(list_.subString(start_, end_ - start_));
}

// Must cover the whole name and compares case as given. After a mismatch the last star takes one
// more character and matching resumes behind it.
bool iphWildcardMatch(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

// A mask ending in a dot also selects names without an extension: "*." accepts "c:\src\readme"
// because "c:\src\readme." is tried.
bool iphMaskMatch(std::string_view name, std::string_view mask) {
  if (iphWildcardMatch(name, mask))
    return true;
  if (mask.empty() || mask.back() != '.')
    return false;
  // Dots are looked for in the last part alone, so the folder in "c:\a.b\readme" does not count as
  // an extension.
  const size_t folder = name.find_last_of("\\/");
  const std::string_view last = folder == name.npos ? name : name.substr(folder + 1);
  if (last.empty() || last.find('.') != last.npos)
    return false;
  return iphWildcardMatch(std::string(name) + ".", mask);
}
