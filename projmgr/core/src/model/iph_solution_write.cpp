// Writing a solution file from its configuration: a whole new file, put in
// place by a rename while the file's write lock is held.
#include "iph_solution.hpp"

#include "iph_icons.hpp"
#include "iph_menu_cfg.hpp"
#include "iph_tool.hpp"
#include "iph_types.hpp"

#include <iphexcpt.hpp>
#include <iphlist.hpp>
#include <iphmsg.hpp>
#include <iphpjio.hpp>
#include <iphsem.hpp>
#include <iphtrace.hpp>

#include <win32/crt.h>
#include <windows.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace {
constexpr const char *kSolutionWriteComponent = "IPH3Soln";
// Passed through iphScaledWait() before it is used, so the real wait may differ from this figure.
constexpr long kLockWait = 2500;

void comment(std::ofstream &out, std::initializer_list<const char *> lines) {
  // Line ends are spelled out as CR LF because the stream is opened in binary mode and translates
  // nothing. The texts bring their own leading "*".
  out << "\r\n*\r\n";
  for (const char *line : lines)
    out << line << "\r\n";
  out << "*\r\n";
}

// Turns "*.c;*.h;" into "*.c;*.h"; separators between masks stay.
IString withoutTrailingSemicolons(const IString &masks) {
  IString copy = masks;
  return copy.stripTrailing(';');
}

// The name the section-key store gives the file's named objects.
IString storeBaseName(const IString &file) {
  // Positions count from 1 and 0 means not found. In "C:\cfg\a.sol" the last backslash is at 7, so
  // the name starts at 8: "a.sol". Without a backslash the drive colon is the cut, so "C:a.sol"
  // gives the same name, and hence the same lock.
  if (const unsigned slash = file.lastIndexOf('\\'); slash != 0)
    return file.subString(slash + 1);
  if (const unsigned colon = file.lastIndexOf(':'); colon != 0)
    return file.subString(colon + 1);
  return file;
}

// The file's path in the host tree (the file is made when missing); empty on failure.
std::string hostPath(const IString &file) {
  // Opens the file and then asks the system, through the descriptor's link under /proc/self/fd,
  // which host file that really is. This gives a path the plain POSIX and stream calls can use.
  int fd = _sopen(file.data(), O_RDONLY, _SH_DENYNO);
  // The link exists only for an open descriptor, so a solution that has no file yet needs one made
  // first.
  if (fd < 0)
    fd = _sopen(file.data(), O_WRONLY | O_CREAT, _SH_DENYNO, 0644);
  if (fd < 0)
    return std::string();
  char path[PATH_MAX + 1] = {};
  // readlink() adds no terminating zero; the returned length marks the end of the path. Zero or -1
  // becomes the empty string.
  const ssize_t length =
      ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, PATH_MAX);
  ::close(fd);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// The writer's side of the store's guard: the write mutex held and readers
// held off until the new file is in place.
class WriteGuard {
public:
  // Both objects are named after the file, so writers of the same solution meet on the same mutex.
  // The mutex comes first, so that only its holder changes the event.
  explicit WriteGuard(const IString &file)
      : mutex_("WRITE/" + storeBaseName(file)),
        event_(0, const_cast<IPH_CHAR *>(("READ/" + storeBaseName(file)).data()), 1, 1) {
    mutex_.request(static_cast<long>(iphScaledWait(kLockWait)));
    // A constructor that throws gets no destructor call, so the mutex has to be released here or
    // it would stay held.
    try {
      event_.reset(IPH_ULONG(0));
    } catch (...) {
      mutex_.release();
      throw;
    }
  }
  ~WriteGuard() {
    // An exception leaving a destructor would end the program, so it is caught. Posting comes
    // before the release: in the other order, the next writer could reset the event and this post
    // would let readers in during its write.
    try {
      event_.post();
    } catch (const IException &) {
      // The mutex is released all the same.
    }
    mutex_.release();
  }
  WriteGuard(const WriteGuard &) = delete;
  WriteGuard &operator=(const WriteGuard &) = delete;

private:
  IPHUtilMutexSem mutex_;
  IPHUtilEventSem event_;
};
} // namespace

// Starts a section with an empty line before it, then a dash and the name, as in
// "-ToolBar::Item1".
void iphWriteSection(std::ofstream &out, const IString &name) {
  out << "\r\n-" << name.str() << "\r\n";
}

void iphWriteKey(std::ofstream &out, const char *key, const IString &value) {
  // The stored key carries a leading "+", so "tool" is written as "+tool=". The value is written
  // in the form binToASCII() gives it, not as the raw string.
  _IPHPJIORecord record{2, std::string("+") + key, std::string()};
  IPHPjio::binToASCII(&record, value.data(), value.length());
  out << record.text << '=' << record.value << "\r\n";
}

// Numbers the entries afresh from 1 on each write. After a deletion, old items 1 and 3 are written
// as 1 and 2, which readParts() accepts because it goes by their order.
std::ofstream &writeConfig(std::ofstream &out, const std::vector<ToolBarDesc> &descs) {
  unsigned number = 0;
  for (const ToolBarDesc &desc : descs) {
    iphWriteSection(out, "ToolBar::Item" + IString(++number));
    iphWriteKey(out, "tool", desc.tool);
    iphWriteKey(out, "scope", desc.scope);
    iphWriteKey(out, "id", desc.id);
    iphWriteKey(out, "iconTitle", desc.iconTitle);
    iphWriteKey(out, "hoverText", desc.hoverText);
  }
  return out;
}

// Writes the whole configuration to a temporary file and then renames it over the old one. A
// failure at one of the checked steps ends in IPHWriteError, with the old contents left in place.
void IPHSolutionConfig::writeConfigFile() {
  IPHTrace trace("IPHSolutionConfig::writeConfigFile()", 3, kSolutionWriteComponent);
  const auto failed = [this]() {
    ITHROW(IPHWriteError(IPHMessageText(16403, fileName_.data()).data(), 0));
  };
  // Declared outside the try block so that the lock lasts until the method returns, past the
  // rename.
  std::unique_ptr<WriteGuard> guard;
  try {
    guard = std::make_unique<WriteGuard>(fileName_);
  } catch (const IException &exception) {
    // The exact cause of a lock failure goes to the trace; the caller sees the same write error as
    // for the other failures.
    trace.write(exception);
    failed();
  }
  const std::string target = hostPath(fileName_);
  if (target.empty())
    failed();
  // Kept in the target's own folder, because a rename can replace a file in one step only within a
  // file system. The process id keeps two processes from writing to one temporary file, as in
  // "x.1234.new".
  const std::string temporary = target + "." + std::to_string(::getpid()) + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // Written directly because iphWriteSection() would put an empty line at the top of the file.
    out << "-Info\r\n";
    iphWriteKey(out, "name", name_);
    iphWriteKey(out, "version", version_);
    comment(out, {"* -Types::",
                  "* Currently support only *.xxx. Do not enter and filter criteria to the",
                  "* left of the '.'."});
    // A part that was not created leaves its heading comment in the file with no entries under it.
    if (types_)
      for (const IPHType &type : types_->types()) {
        iphWriteSection(out, "Types::" + type.name());
        iphWriteKey(out, "mask", withoutTrailingSemicolons(type.masks()));
      }
    comment(out, {"* -ProjectTools::", "* List of project scoped actions."});
    if (toolSet_)
      for (const auto &tool : toolSet_->projectTools())
        writeConfig(out, *tool);
    comment(out,
            {"* -FileTools::", "* List of file scoped actions.",
             "* Ordering is important. The nearer the action to the top of the list, the higher "
             "the",
             "* priority. When double-clicking on a file, the highest priority action which is "
             "valid",
             "* for the selected file(s) will be invoked."});
    // Written in the order of the tool set, since the position of a file tool is its priority.
    if (toolSet_)
      for (const auto &tool : toolSet_->fileTools())
        writeConfig(out, *tool);
    writeConfigTrailer(out);
    // Closing flushes the buffer, so the test has to come afterwards to catch a write that fails
    // at the very end. A temporary file that couldn't be opened shows up here too, as the stream
    // stays in its failed state.
    out.close();
    if (!out) {
      ::unlink(temporary.c_str());
      failed();
    }
  }
  // Until this call succeeds the old file is untouched. On failure the temporary file is removed,
  // so that none is left beside the solution.
  if (!MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ::unlink(temporary.c_str());
    failed();
  }
}

// Writes what follows the tools: icons, option menu, tool bar, project menus, filters and help
// settings. The section and key names must agree with those that load() and readParts() ask for.
void IPHSolutionConfig::writeConfigTrailer(std::ofstream &out) {
  IPHTrace trace("IPHSolutionConfig::writeConfigTrailer(ofstream&)", 3, kSolutionWriteComponent);
  comment(out, {"* The following section describes the icon categories."});
  iphWriteSection(out, "IconsControl::Data");
  // Without icons the section is still written, with an empty DLL name and icon id 0.
  iphWriteKey(out, "resourceDLL", icons_ ? icons_->resourceDll() : IString());
  iphWriteKey(out, "defaultIcon", IString(icons_ ? icons_->defaultIconId() : 0u));
  if (icons_)
    for (const IPHIcon &icon : icons_->categories()) {
      iphWriteSection(out, "Icons::" + icon.name());
      iphWriteKey(out, "mask", withoutTrailingSemicolons(icon.masks()));
      iphWriteKey(out, "id", IString(icon.iconId()));
    }
  comment(out, {"* The following section describes the options menu."});
  iphWriteSection(out, "BuildKenning");
  iphWriteKey(out, "use", usesBuildKenning_ ? "yes" : "no");
  {
    IString pairs = optionMenuTools_;
    IPHUtilStringListCursor cursor(pairs, ';');
    unsigned number = 0;
    // Takes two items per round. "Edit;file;Build;project" becomes OptionMenu::Item1 with Edit and
    // file, then Item2 with Build and project. A last tool without a scope is written with an
    // empty one.
    while (cursor.isValid()) {
      const IString tool = cursor.current();
      cursor.setToNext();
      const IString scope = cursor.isValid() ? cursor.current() : IString();
      iphWriteSection(out, "OptionMenu::Item" + IString(++number));
      iphWriteKey(out, "tool", tool);
      iphWriteKey(out, "scope", scope);
      // The cursor may have run out after the tool name, so it is moved on only while it still
      // stands on an item.
      if (cursor.isValid())
        cursor.setToNext();
    }
  }
  comment(out, {"* The following section describes the tool bar."});
  iphWriteSection(out, "ToolBar::Data");
  iphWriteKey(out, "resourceDll", toolBarResourceDll_);
  writeConfig(out, toolBarDescs_);
  comment(out, {"* The following section describes the project menu and popup."});
  {
    IString tools = projectMenuTools_;
    unsigned number = 0;
    for (IPHUtilStringListCursor cursor(tools, ';'); cursor.isValid(); cursor.setToNext()) {
      iphWriteSection(out, "ProjectMenu::Item" + IString(++number));
      iphWriteKey(out, "tool", cursor.current());
    }
  }
  comment(out, {"* The following section describes the corvane project menu. The corvane",
                "* project menu ALWAYS contains all the 'ProjectMenu' items followed by the",
                "* items listed in this section, usually file items."});
  if (corvaneMenuCfg_)
    writeConfig(out, *corvaneMenuCfg_);
  comment(out, {"* Standard set of filters* Standard set of filters."});
  iphWriteSection(out, "StdFilters");
  // The keys are numbered without gaps from 1, as readFilters() needs them: it counts up from 1
  // and stops at the first empty value.
  unsigned number = 0;
  for (const IString &filter : predefinedFilters_)
    iphWriteKey(out, ("filter" + IString(++number)).data(), filter);
  comment(out, {"* The following section lists the tools which can be used in a project build."});
  iphWriteSection(out, "Data::CompileTools");
  iphWriteKey(out, "tools", compileTools_);
  comment(out, {"* The following is used for How Do I help"});
  iphWriteSection(out, "HowDoI");
  iphWriteKey(out, "file", howDoIHelp_);
  iphWriteSection(out, "Project");
  iphWriteKey(out, "file", helpFile_);
  comment(out, {"* The following section describes various parameters used by the tool-tool",
                "* integration module (corvane)."});
  if (corvaneConfig_) {
    writeConfig(out, *corvaneConfig_);
  } else {
    // With no corvane configuration to write, the four sections still appear with their keys and
    // empty values.
    for (const auto &[section, keys] :
         {std::pair{"CorvaneConfig::Logo", std::initializer_list<const char *>{"resourcePrefix"}},
          std::pair{"CorvaneConfig::Help",
                    std::initializer_list<const char *>{"helpPath", "helpName"}},
          std::pair{"CorvaneConfig::NDX", std::initializer_list<const char *>{"ndxfiles"}},
          std::pair{"CorvaneConfig::BuildKenning",
                    std::initializer_list<const char *>{"optionsDll"}}}) {
      iphWriteSection(out, section);
      for (const char *key : keys)
        iphWriteKey(out, key, IString());
    }
  }
}
