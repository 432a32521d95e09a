// Include search: the include array, the candidate paths of an include name,
// C-include prefixes.
#include "driver/fe_driver.h"

#include "driver/fe_paths.h"

#include <cstdlib>

namespace {

// Turns an include name into the ordered list of paths to try, and decides by directory prefix
// whether a path is a C include. The include array is built on first demand from the source
// directory, the -I texts and the INCLUDE variable, and stays cached until it is invalidated.
// Array and candidates share one static state, so each candidate search overwrites the result of
// the one before.
struct IncludeState {
  std::vector<std::string> array;
  bool built = false;
  std::vector<FeIncludeCandidate> candidates;
};

IncludeState &state() {
  static IncludeState s;
  return s;
}

// Appends the ';'-separated parts of LIST with `/` turned into `\`; empty parts
// are skipped.
void appendParts(std::vector<std::string> &out, const std::string &list) {
  size_t p = 0;
  // The end counts as a last separator: for a;;b the parts start at 0, 2 and 3, the middle one is
  // empty, and p = 5 ends the loop.
  while (p <= list.size()) {
    size_t q = list.find(';', p);
    if (q == std::string::npos)
      q = list.size();
    if (q > p) {
      std::string part = list.substr(p, q - p);
      feReplaceChar(part, '/', '\\');
      out.push_back(part);
    }
    p = q + 1;
  }
}

bool rootedOrDrive(const std::string &name) {
  return name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == ':');
}

uint8_t exactFlag(const std::string &path) { return pathDriveIsKind2(path) ? 1 : 0; }

bool isPrefix(const std::string &prefix, const std::string &path, bool exact) {
  if (prefix.size() > path.size())
    return false;
  if (exact)
    return path.compare(0, prefix.size(), prefix) == 0;
  return feSameTextNoCase(prefix, path.substr(0, prefix.size())) == 1;
}

} // namespace

const std::vector<std::string> &feIncludeArray() {
  if (!state().built)
    feBuildIncludeArray(nullptr);
  return state().array;
}

void feInvalidateIncludeArray() {
  state().array.clear();
  state().built = false;
}

void feBuildIncludeArray(const char *sourceDir) {
  std::vector<std::string> a;
  FeDriver *driver = feCurrentDriver();
  if (sourceDir != nullptr)
    a.emplace_back(sourceDir);
  else
    a.push_back(feSourceDirectory(driver ? driver->sourcePath : std::string()));
  for (const std::string &text : feIncludeDirTexts())
    appendParts(a, text);
  if (driver == nullptr || !(driver->switches.noIncludeEnv || driver->settings.stdincOff))
    if (const char *env = std::getenv("INCLUDE"))
      appendParts(a, env);
  const char drive = feCurrentDrive();
  for (std::string &entry : a)
    entry = feWithDrive(entry, drive);
  state().array = std::move(a);
  state().built = true;
}

const std::vector<FeIncludeCandidate> &feIncludeCandidates(const char *name, size_t length,
                                                           bool quoted) {
  IncludeState &s = state();
  const std::vector<std::string> &dirs = feIncludeArray();
  std::string n(name ? name : "", name ? length : 0);
  size_t first = n.find_first_not_of(" \t");
  size_t last = n.find_last_not_of(" \t");
  n = first == std::string::npos ? std::string() : n.substr(first, last - first + 1);
  s.candidates.clear();
  if (n.empty()) {
    s.candidates.push_back({"", 0});
    return s.candidates;
  }
  if (rootedOrDrive(n)) {
    feReplaceChar(n, '/', '\\');
    s.candidates.push_back({n, exactFlag(n)});
    return s.candidates;
  }
  // Entry 0 is the source directory, so a name that is not quoted starts at 1 and skips it.
  for (size_t i = quoted ? 0 : 1; i < dirs.size(); ++i)
    s.candidates.push_back(feIncludeCandidateIn(dirs[i], n));
  return s.candidates;
}

FeIncludeCandidate feIncludeCandidateIn(const std::string &dir, const std::string &name) {
  std::string c = dir;
  // C: and a.h are joined as C:a.h, relative to the drive's current directory; an added separator
  // would make it a root path.
  const bool bareDrive = c.size() == 2 && c[1] == ':';
  if (!bareDrive && !c.empty() && c.back() != '\\' && c.back() != '/')
    c += '\\';
  c += name;
  feReplaceChar(c, '/', '\\');
  feNormalizePath(c);
  // Computed before the return, where c is already moved from when the second member is built.
  const uint8_t flag = exactFlag(c);
  return {std::move(c), flag};
}

// The longest matching prefix decides, and a tie goes to the first list. With C:\inc in first and
// C:\inc\cpp in second, C:\inc\cpp\a.h matches with lengths 6 and 10, so the answer is false.
bool feIsCInclude(const FeCIncludeLists &lists, const std::string &path) {
  bool exact = pathDriveIsKind2(path);
  size_t best = 0;
  bool found = false;
  for (const std::string &e : lists.first)
    if (isPrefix(e, path, exact) && (!found || e.size() > best)) {
      best = e.size();
      found = true;
    }
  if (!found)
    return false;
  for (const std::string &e : lists.second)
    if (isPrefix(e, path, exact) && e.size() > best)
      return false;
  return true;
}
