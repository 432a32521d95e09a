/*
 * Decides whether a project file passes the filter typed for a project window. The filter is
 * lowered once on construction, and each file's marker and full name are lowered when tested, so
 * case does not count. The marker is split from the name, then each semicolon-separated filter
 * element is tested against one of the two. Elements of one kind are alternatives, while the two
 * kinds must both be satisfied.
 */
#include "iph_file.hpp"
#include "iph_project_window.hpp"

#include <iphtrace.hpp>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// "*" matches any run of characters, "?" one character.
bool patternMatches(std::string_view pattern, std::string_view text) {
  // star remembers the last "*" and resume the text position it has swallowed up to. On a mismatch
  // the star takes one more character and matching restarts after it. With "*.cpp" and "a.c.cpp",
  // the try at index 1 fails after ".c", and the one at index 3 succeeds.
  size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  // Stars left over at the end match an empty run.
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

} // namespace

IPHProjectWindow::FilterFunc::FilterFunc(const IString &filter)
    : filter_(lower(filter.str()).c_str()) {
  IPHTrace trace("IPHProjectWindow::FilterFunc::FilterFunc(const IString&)", 2, "IPHPWin");
}

// An object without a file passes the filter.
bool IPHProjectWindow::FilterFunc::isMemberOf(const IPHFile *file) const {
  IPHTrace trace("IPHProjectWindow::FilterFunc::isMemberOf(ICnrObj*,ICnrCtl*)", 2, "IPHPWin");
  return file == nullptr || matches(file->fullNameWithHostness());
}

bool IPHProjectWindow::FilterFunc::matches(const IString &fullNameWithHostness) const {
  const std::string text = lower(fullNameWithHostness.str());
  // The hostness text ends at the last ";" before the drive's ":".
  const size_t colon = text.find(':');
  // For "<x>;c:\a.cpp" the colon is at 5 and the semicolon before it at 3, giving "<x>;" and
  // "c:\a.cpp". Searching back from the colon keeps semicolons later in the path out of the split.
  const size_t split = colon == std::string::npos
                           ? text.find(';')
                           : (colon == 0 ? std::string::npos : text.rfind(';', colon - 1));
  const std::string hostness =
      split == std::string::npos ? std::string() : text.substr(0, split + 1);
  const std::string name = split == std::string::npos ? text : text.substr(split + 1);

  bool namesGiven = false, hostsGiven = false, nameMatched = false, hostMatched = false;
  const std::string &filter = filter_.str();
  // The filter "*.cpp;*.hpp;<x>" accepts either extension, but only with "<x>" in the marker. The
  // loop ends early once both kinds have matched.
  for (size_t at = 0; at <= filter.size() && !(nameMatched && hostMatched);) {
    size_t end = filter.find(';', at);
    if (end == std::string::npos)
      end = filter.size();
    const std::string element = filter.substr(at, end - at);
    at = end + 1;
    if (element.empty())
      continue;
    if (element[0] == '<') {
      hostsGiven = true;
      hostMatched = hostMatched || hostness.find(element) != std::string::npos;
    } else {
      namesGiven = true;
      // The pattern must cover the whole name with its path, so "a.cpp" does not match "c:\a.cpp"
      // while "*a.cpp" does.
      nameMatched = nameMatched || patternMatches(element, name);
    }
  }
  // A kind that the filter does not mention sets no condition, so an empty filter accepts every
  // file.
  return !(namesGiven && !nameMatched) && !(hostsGiven && !hostMatched);
}
