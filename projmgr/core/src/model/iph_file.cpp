// Project files: name parts, marker, dates and attributes, icon and actions.
#include "iph_file.hpp"

#include "iph_icons.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"

#include <iphhost.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <idll.hpp>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {
constexpr const char *kFileComponent = "IPHFile";
constexpr IPH_ULONG kReadOnly = 2, kHidden = 4, kSystem = 8, kArchive = 64;
} // namespace

// Returns the first text of the cached pair for a host file and the second for any other.
IString iphMarkerText(bool host) {
  // Loaded once per resource library name.
  static std::mutex lock;
  static std::map<std::string, std::pair<IString, IString>> markers;
  const std::string library = resourceFileName();
  // The lock is held over both the search and the load, so two threads cannot load the same
  // library's texts twice or change the map together.
  std::lock_guard hold(lock);
  auto known = markers.find(library);
  if (known == markers.end()) {
    const IDynamicLinkLibrary resources(library.c_str());
    known = markers.emplace(library, std::pair(resources.loadString(84), resources.loadString(85)))
                .first;
  }
  return host ? known->second.first : known->second.second;
}

// Builds a file from its name alone, so hostness has to be looked up. The lookup gets a copy of
// the name, and fullName_ keeps the spelling that was passed in.
IPHFile::IPHFile(const IString &fullName, const IPHSolutionConfig &solution)
    : fullName_(fullName), solution_(&solution) {
  IPHTrace trace("IPHFile::IPHFile(const IString&,const IPHSolutionConfig&)", 3, kFileComponent);
  IString path = fullName;
  isHost_ = IphIsDirectoryOnHost(path) != 0;
  trace.write(fullName_);
  trace.write("Determined hostness: " + IString(isHost_ ? 1 : 0));
}

// Builds a file from a directory entry. The caller supplies the hostness, and fromEntry_ marks the
// times as real for dateTime.
IPHFile::IPHFile(const IPHFileFound &entry, const IPHSolutionConfig &solution, const bool isHost)
    : fullName_(entry.name), isHost_(isHost), fromEntry_(true), creationTime_(entry.creationTime),
      writeTime_(entry.lastWriteTime), accessTime_(entry.lastAccessTime),
      attributes_(entry.attributes), size_(entry.size), solution_(&solution) {
  IPHTrace trace("IPHFile::IPHFile(const IPHFileFound&,const IPHSolutionConfig&,const Boolean)", 3,
                 kFileComponent);
  trace.write(fullName_);
}

IPHFile::~IPHFile() = default;

// Splits the full name on first need and keeps the parts. "C:\src\Main.CPP" gives location
// "C:\src", name "Main.CPP" and extension "cpp".
void IPHFile::parseName() const {
  IPHTrace trace("IPHFile::parseName() const", 3, kFileComponent);
  if (!nameStale_)
    return;
  IString s = fullName_;
  unsigned p = std::max(s.lastIndexOf('\\'), s.lastIndexOf('/'));
  // The colon counts as a separator when there is no slash of either kind: "C:a.txt" gives
  // location "C" and name "a.txt".
  if (p == 0)
    p = s.lastIndexOf(':');
  if (p != 0) {
    location_ = s.subString(1, p - 1);
    s = s.subString(p + 1);
  }
  name_ = s;
  trace.write(name_);
  // Lowered after name_ is stored, so the name keeps its case while the extension and the makefile
  // test ignore it.
  s.toLowerCase();
  if (s == "makefile") {
    isMakeFile_ = true;
  } else if (const unsigned dot = s.lastIndexOf('.'); dot != 0) {
    extension_ = s.subString(dot + 1);
  }
  // Cleared last, so an exception on the way leaves the name to be split again.
  nameStale_ = false;
}

IString IPHFile::name() const {
  IPHTrace trace("IPHFile::name() const", 3, kFileComponent);
  parseName();
  return name_;
}

IString IPHFile::extension() const {
  IPHTrace trace("IPHFile::extension() const", 3, kFileComponent);
  parseName();
  return extension_;
}

IString IPHFile::location() const {
  IPHTrace trace("IPHFile::location() const", 3, kFileComponent);
  parseName();
  return location_;
}

bool IPHFile::isMakeFile() const {
  IPHTrace trace("IPHFile::isMakeFile() const", 3, kFileComponent);
  parseName();
  return isMakeFile_;
}

// FilterFunc::matches takes this text apart again at the semicolon, so the two must agree on the
// form.
IString IPHFile::fullNameWithHostness() const {
  IPHTrace trace("IPHFile::fullNameWithHostness() const", 3, kFileComponent);
  return iphMarkerText(isHost_) + ";" + fullName_;
}

// refresh appends to actions_, so this flag keeps repeated tool queries from adding the same tools
// again.
void IPHFile::workOutTools() const {
  if (!actionsStale_)
    return;
  refresh();
  actionsStale_ = false;
}

// Without an icon set the flag stays on, so a later call tries again once the solution has one.
IPointerHandle IPHFile::icon() const {
  if (iconStale_ && solution_->icons() != nullptr) {
    icon_ = solution_->icons()->matchIcon(*this);
    iconStale_ = false;
  }
  return icon_;
}

// The default is the first supporting tool in the order of the solution's tool set, or null when
// none supports the file.
IPHFileTool *IPHFile::defaultTool() const {
  IPHTrace trace("IPHFile::defaultTool() const", 3, kFileComponent);
  workOutTools();
  return actions_.empty() ? nullptr : actions_.front();
}

// Replaces the contents of result, whereas IPHFileSet::getTools appends to it.
void IPHFile::getTools(std::vector<IPHFileTool *> &result) const {
  IPHTrace trace("IPHFile::getTools(ISequence<IPHFileTool*>&) const", 3, kFileComponent);
  workOutTools();
  result = actions_;
}

unsigned long IPHFile::getNumberOfTools() const {
  IPHTrace trace("IPHFile::getNumberOfTools() const", 3, kFileComponent);
  workOutTools();
  return static_cast<unsigned long>(actions_.size());
}

// Collects the supporting tools as plain pointers. The tool set keeps ownership, so they are valid
// no longer than its tools.
void IPHFile::refresh() const {
  IPHTrace trace("IPHFile::refresh() const", 3, kFileComponent);
  const IPHToolSet *set = solution_->toolSet();
  if (set == nullptr)
    return;
  for (const auto &tool : set->fileTools())
    if (tool->supports(*this))
      actions_.push_back(tool.get());
}

// A file built from a name has no times: the result is then false, and date and time are left
// untouched.
bool IPHFile::dateTime(const IPH_FileTime &stamp, IDate *date, ITime *time) const {
  if (!fromEntry_)
    return false;
  stamp.dateAndTime(date, time);
  return true;
}

bool IPHFile::creationDateTime(IDate *date, ITime *time) const {
  return dateTime(creationTime_, date, time);
}

bool IPHFile::writeDateTime(IDate *date, ITime *time) const {
  return dateTime(writeTime_, date, time);
}

bool IPHFile::accessDateTime(IDate *date, ITime *time) const {
  return dateTime(accessTime_, date, time);
}

// The positions are fixed as R, A, S, H with a dash for each bit that is off. Attributes 66, which
// is 64 + 2, give "RA--".
IString IPHFile::getAttributeString() const {
  IString text;
  text += (attributes_ & kReadOnly) ? 'R' : '-';
  text += (attributes_ & kArchive) ? 'A' : '-';
  text += (attributes_ & kSystem) ? 'S' : '-';
  text += (attributes_ & kHidden) ? 'H' : '-';
  return text;
}

IPHFileSet::~IPHFileSet() = default;

// Appends the tools that every file in the set supports, in the first file's order. An empty set
// adds nothing.
void IPHFileSet::getTools(std::vector<IPHFileTool *> &result) const {
  IPHTrace trace("IPHFileSet::getTools(ISequence<IPHFileTool*>&) const", 3, kFileComponent);
  if (files_.empty()) {
    trace.write("There are no common tools");
    return;
  }
  std::vector<IPHFileTool *> common;
  files_.front()->getTools(common);
  for (auto file = std::next(files_.begin()); file != files_.end(); ++file) {
    std::vector<IPHFileTool *> own;
    (*file)->getTools(own);
    // Tools are compared by address. If the first file has tools A, B, C and the next has C, A,
    // then A and C remain.
    std::erase_if(common, [&own](IPHFileTool *tool) {
      return std::find(own.begin(), own.end(), tool) == own.end();
    });
  }
  // Each action once.
  for (auto tool = common.begin(); tool != common.end(); ++tool)
    if (std::find(common.begin(), tool, *tool) == tool)
      result.push_back(*tool);
}
