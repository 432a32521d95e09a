// IPHMeam: DezoViru's state in the project's options file.
#include "dezoviru_meam.hpp"

#include <algorithm>
#include <string>

#include <iphcmdp.hpp>
#include <iphtrace.hpp>

#include <iexcept.hpp>

#include <cstdlib>
#include <string>

namespace {
constexpr const char *timestampKey = "IPHMMake::Timestamp";
constexpr const char *actionSetKey = "IPHMMake::Action Set";
constexpr const char *fileSetKey = "IPHMMake::File Set";

void addEntry(IString &set, const char *option, const IString &name) {
  set += IString(option) + " \"" + name + "\" ";
}

// At OPTION in full (any case): the next word, on which the parser stays.
IString parseEntry(IPHCommandParser &parser, const char *option) {
  const IString word(option);
  if (!parser.isMatchOn(word, static_cast<unsigned short>(word.length())))
    parser.optionInvalid();
  parser.nextArg();
  return parser.word(parser.current());
}
} // namespace

IPHMeam::IPHMeam(const IString &projectFile) : project_(IPHProject::find(projectFile)) {
  IPHTrace trace("IPHMeam::IPHMeam(IString)", 2, "");
}

IPHMeam::~IPHMeam() { IPHTrace trace("IPHMeam::~IPHMeam()", 2, ""); }

IString IPHMeam::read(const char *key) const {
  IString value;
  project_->getOptions(key, IPHProject::projectScope, value);
  return value;
}

void IPHMeam::write(const char *key, const IString &value) {
  // A run that changes nothing leaves the options file untouched, so a
  // project in a read-only folder builds.
  if (read(key) == value)
    return;
  // What is kept here only serves the next run's comparison: an options
  // file that cannot be written (a read-only project folder) does not stop
  // the build.
  try {
    project_->setOptions(key, IPHProject::projectScope, value);
  } catch (const IException &exception) {
    IPHTrace("IPHMeam::write(const char*,const IString&)", 1, "").write(exception);
  }
}

uint32_t IPHMeam::getTimestamp() const {
  IPHTrace trace("IPHMeam::getTimestamp()", 2, "");
  const IString text = read(timestampKey);
  if (text.length() == 0)
    return 0;
  return static_cast<uint32_t>(std::strtoul(text.data(), nullptr, 10));
}

void IPHMeam::setTimestamp(uint32_t value) {
  IPHTrace trace("IPHMeam::setTimestamp(unsigned long)", 2, "");
  write(timestampKey, IString(std::to_string(value)));
}

IString IPHMeam::getActionSet() const {
  IPHTrace trace("IPHMeam::getActionSet()", 2, "");
  return read(actionSetKey);
}

void IPHMeam::setActionSet(const IString &set) {
  IPHTrace trace("IPHMeam::setActionSet(IString)", 2, "");
  write(actionSetKey, set);
}

IString IPHMeam::getFileSet() const {
  IPHTrace trace("IPHMeam::getFileSet()", 2, "");
  return read(fileSetKey);
}

void IPHMeam::setFileSet(const IString &set) {
  IPHTrace trace("IPHMeam::setFileSet(IString)", 2, "");
  write(fileSetKey, set);
}

void IPHMeam::initActionSet(IString &set) {
  IPHTrace trace("IPHMeam::initActionSet(IString&)", 2, "");
  set = IString();
}

void IPHMeam::initFileSet(IString &set) {
  IPHTrace trace("IPHMeam::initFileSet(IString&)", 2, "");
  set = IString();
}

void IPHMeam::addToActionSet(IString &set, const IString &name) {
  IPHTrace trace("IPHMeam::addToActionSet(IString&,IString)", 2, "");
  addEntry(set, "/action", name);
}

void IPHMeam::addToFileSet(IString &set, const IString &name) {
  IPHTrace trace("IPHMeam::addToFileSet(IString&,IString)", 2, "");
  // Stored as Linux names them; an older file's backslashes are still read (sameFileName).
  std::string path = name.str();
  std::replace(path.begin(), path.end(), '\\', '/');
  addEntry(set, "/file", IString(path));
}

bool IPHMeam::sameFileName(const char *stored, const char *listed) {
  for (; *stored != '\0' && *listed != '\0'; ++stored, ++listed) {
    const char a = *stored == '\\' ? '/' : *stored;
    const char b = *listed == '\\' ? '/' : *listed;
    if (a != b)
      return false;
  }
  return *stored == *listed;
}

int IPHMeam::parseActionCount(const IPHCommandParser &parser) {
  IPHTrace trace("IPHMeam::parseActionCount(IPHCommandParser&)", 2, "");
  return parser.count() / 2;
}

int IPHMeam::parseFileCount(const IPHCommandParser &parser) {
  IPHTrace trace("IPHMeam::parseFileCount(IPHCommandParser&)", 2, "");
  return parser.count() / 2;
}

IString IPHMeam::parseActionSet(IPHCommandParser &parser) {
  IPHTrace trace("IPHMeam::parseActionSet(IPHCommandParser&)", 2, "");
  return parseEntry(parser, "/action");
}

IString IPHMeam::parseFileSet(IPHCommandParser &parser) {
  IPHTrace trace("IPHMeam::parseFileSet(IPHCommandParser&)", 2, "");
  return parseEntry(parser, "/file");
}
