// Options of a project's actions, kept in the options file beside it.
#include "iph_option_file.hpp"

#include "iph_solution.hpp"
#include "iph_tool.hpp"

#include <iphexcpt.hpp>
#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <idate.hpp>
#include <itime.hpp>

namespace {
constexpr const char *kOptionFileComponent = "IPH3OptionFile";

[[noreturn]] void raise(unsigned long message, const IString &file, const char *insert2 = nullptr) {
  ITHROW(IPHError(IPHMessageText(message, file.data(), insert2).data(), 0,
                  static_cast<IException::Severity>(0)));
}
} // namespace

IString makeMajorKey(IPHProject::ToolScope scope, const IString &action) {
  return (scope == IPHProject::projectScope ? "Project::" : "File::") + action;
}

IPHOptionFile::IPHOptionFile(const IString &fileName, IPHProject *owner)
    : io_(fileName, 7500, 12500), fileName_(fileName), owner_(owner) {
  IPHTrace trace("IPHOptionFile::IPHOptionFile(const IString&)", 3, kOptionFileComponent);
}

IPHOptionFile::~IPHOptionFile() = default;

void IPHOptionFile::getOptions(const IString &action, IPHProject::ToolScope scope, IString &options,
                               IDate &date, ITime &time) {
  IPHTrace trace("IPHOptionFile::getOptions(const IString&,IPHProject::ToolScope,IString&,IDate&,"
                 "ITime&)",
                 3, kOptionFileComponent);
  try {
    bool opened = false;
    try {
      opened = io_.open() == 1;
    } catch (const IException &) {
      opened = false;
    }
    if (!opened) {
      if (!IPHFileSystem(fileName_, 1).is()) {
        xgetOptions(action, scope, options, date, time);
        return;
      }
      IPHTrace("IPHOptionFile::getOptions", 1, kOptionFileComponent)
          .write("Error opening options file : " + fileName_);
      raise(16395, fileName_);
    }
    const IString section = makeMajorKey(scope, action);
    try {
      options = io_.read(section.data(), "data");
      date = IDate(io_.read(section.data(), "date").asUnsigned());
      time = ITime(io_.read(section.data(), "time").asUnsigned() % ITime::secondsPerDay);
    } catch (const IException &) {
      io_.close();
      xgetOptions(action, scope, options, date, time);
      return;
    }
    io_.close();
  } catch (const IPHError &) {
    throw;
  } catch (const IException &exception) {
    raise(16397, fileName_, exception.text());
  } catch (...) {
    raise(16398, fileName_);
  }
}

void IPHOptionFile::xgetOptions(const IString &action, IPHProject::ToolScope scope,
                                IString &options, IDate &date, ITime &time) {
  IPHTrace trace("IPHOptionFile::xgetOptions(const IString&,IPHProject::ToolScope,IString&,IDate&,"
                 "ITime&)",
                 3, kOptionFileComponent);
  options = IString();
  // Reached through the owning project: the registry knows projects by the
  // project file's name, never by the options file's.
  if (owner_ != nullptr && owner_->solution() != nullptr &&
      owner_->solution()->toolSet() != nullptr) {
    const IPHTool *tool = owner_->solution()->toolSet()->find(
        action, scope == IPHProject::projectScope ? IPHTool::projectTool : IPHTool::fileTool);
    if (tool != nullptr)
      options = tool->parm();
  }
  if (options.isEmpty())
    raise(16398, fileName_);
  date = IDate::today();
  time = ITime::now();
}

void IPHOptionFile::setOptions(const IString &action, IPHProject::ToolScope scope,
                               const IString &options) {
  IPHTrace trace("IPHOptionFile::setOptions(const IString&,IPHProject::ToolScope,const IString&)",
                 3, kOptionFileComponent);
  const IString section = makeMajorKey(scope, action);
  io_.write(section.data(), "data", options);
  io_.write(section.data(), "date", IString(IDate::today().julianDate()));
  io_.write(section.data(), "time", IString(ITime::now().asSeconds()));
  if (io_.writeAll() != 0)
    return;
  IPHTrace("IPHOptionFile::setOptions", 1, "IPH3Prj")
      .write("Error writing Options file filter to disk.");
  raise(16399, fileName_);
}
