// Solution configurations: the object, reading the file, the process-wide
// table of loaded solutions, and the edits of the tools set-up window.
#include "iph_solution.hpp"

#include "iph_icons.hpp"
#include "iph_menu_cfg.hpp"
#include "iph_tool.hpp"
#include "iph_types.hpp"
#include "iphbadenv.hpp"
#include "iphtrwreg.hpp"

#include <iphexcpt.hpp>
#include <iphfsys.hpp>
#include <iphlist.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphsem.hpp>
#include <iphtrace.hpp>
#include <orxwenv.h>

#include <algorithm>
#include <mutex>

namespace {
constexpr const char *kSolutionComponent = "IPH3Soln";
constexpr IPH_ULONG kWait = 2500;
// Upper limit on the numbered keys readFilters() tries, so a file whose filter keys run on without
// an empty one still ends the loop.
constexpr unsigned kMaxFilters = 100;

// Owns the loaded configurations. They sit behind unique_ptr, so the plain pointers handed out by
// find() and loadedSolutions() stay good when the vector grows or moves its elements.
struct Table {
  std::mutex lock;
  std::vector<std::unique_ptr<IPHSolutionConfig>> solutions;
};

// The local static is built on first use, so the table is ready even for a call made while other
// static objects are still being set up.
Table &solutionTable() {
  static Table loaded;
  return loaded;
}

// Serialises find and refresh among all threads and processes.
class FindLock {
public:
  // Held as a local object, so the semaphore is also given back when the path can't be resolved or
  // the load fails with an exception.
  FindLock() : lock_(IString("/SEM32/ORXW1/findsoln")) { lock_.request(-1); }
  ~FindLock() { lock_.release(); }
  FindLock(const FindLock &) = delete;
  FindLock &operator=(const FindLock &) = delete;

private:
  IPHUtilMutexSem lock_;
};

[[noreturn]] void notLoaded(const IString &key) {
  ITHROW(IPHError(IPHMessageText(16415, key.data()).data(), 0));
}

// The ";"-separated items of LIST, up to the first empty one.
std::vector<IString> itemsOf(const IString &list) {
  std::vector<IString> items;
  IString copy = list;
  for (IPHUtilStringListCursor cursor(copy, ';'); cursor.isValid(); cursor.setToNext())
    items.push_back(cursor.current());
  return items;
}

// Puts ";" between items and none at the end; an empty vector gives an empty string.
IString joined(const std::vector<IString> &items) {
  IString text;
  for (size_t at = 0; at < items.size(); ++at)
    text += (at == 0 ? "" : ";") + items[at];
  return text;
}

// Removes the first group of WIDTH items whose first item is NAME.
IString withoutEntry(const IString &list, const IString &name, size_t width) {
  // Stepping by WIDTH compares the name with the first item of a group only. With
  // "Edit;file;Build;project", name "Build" and width 2, positions 0 and 2 are tested, items 2 and
  // 3 go, and "Edit;file" is left. With width 1, a scope could be taken for a tool.
  std::vector<IString> items = itemsOf(list);
  for (size_t at = 0; at < items.size(); at += width)
    if (items[at] == name) {
      // The end is clamped because the last group may be short; an erase past the end of the
      // vector would be undefined.
      items.erase(items.begin() + static_cast<long>(at),
                  items.begin() + static_cast<long>(std::min(at + width, items.size())));
      return joined(items);
    }
  // No match: the list goes back exactly as it came, without being split and joined again.
  return list;
}

// Picks the tool bar picture for a new tool from a word found anywhere in its name, in any case.
// The first hit in the table wins, so order counts: "makem" has to stand before "make", or
// "MakeMake" would get 10 instead of 11. "Link Debug" gets 8, because "debug" comes before "link".
// A name with none of the words gets 18.
IString defaultBitmapId(const IString &name) {
  static const struct {
    const char *part;
    const char *id;
  } kIds[] = {{"build", "6"}, {"analy", "3"},    {"bind", "4"},   {"browse", "5"},
              {"debug", "8"}, {"lib", "9"},      {"makem", "11"}, {"dezoviru", "11"},
              {"make", "10"}, {"pack", "13"},    {"run", "14"},   {"edit", "15"},
              {"link", "16"}, {"compile", "17"}, {"visual", "20"}};
  const IString lower = IString::lowerCase(name);
  for (const auto &entry : kIds)
    if (lower.includes(entry.part))
      return entry.id;
  return "18";
}
} // namespace

// Reads through the solution's own file access, so it belongs inside load(), between open() and
// close().
ToolBarDesc::ToolBarDesc(IPHSolutionConfig &solution, const IString &section) {
  tool = solution.read(section.data(), "tool");
  id = solution.read(section.data(), "id");
  scope = solution.read(section.data(), "scope");
  iconTitle = solution.read(section.data(), "iconTitle");
  hoverText = solution.read(section.data(), "hoverText");
}

// A file that can't be opened or used does not make the constructor throw for it; it leaves
// loaded() false. Callers must test that, as find() and refresh() do.
IPHSolutionConfig::IPHSolutionConfig(IString file, int load)
    : IPHProjectIO(file, kWait, kWait), fileName_(file) {
  IPHTrace trace("IPHSolutionConfig::IPHSolutionConfig(IString,int)", 3, kSolutionComponent);
  // The parameter hides the method of the same name, hence the explicit this.
  if (load != 0)
    this->load();
}

// Builds a configuration from a given name and version without reading the file. Only the tool set
// is made here, which is why the writing code tests the other parts for null before using them.
IPHSolutionConfig::IPHSolutionConfig(IString file, IString name, IString version)
    : IPHProjectIO(file, kWait, kWait), fileName_(file), name_(name), version_(version) {
  IPHTrace trace("IPHSolutionConfig::IPHSolutionConfig(IString,IString,IString)", 3,
                 kSolutionComponent);
  toolSet_ = std::make_unique<IPHToolSet>(*this, 1);
}

IPHSolutionConfig::~IPHSolutionConfig() {
  // The menus point into the action set.
  corvaneMenuCfg_.reset();
  projectMenuCfg_.reset();
  optionMenuCfg_.reset();
  toolBarCfg_.reset();
  icons_.reset();
  types_.reset();
  // The explicit resets fix the order of destruction, whatever the order in which the class
  // declares its members. The tool set goes last.
  toolSet_.reset();
}

// Reads the file once; a second call after success changes nothing in the configuration. Name,
// version and the parts built by readParts() are required, while the remaining values are optional
// and a failure there is only traced.
void IPHSolutionConfig::load() {
  IPHTrace trace("IPHSolutionConfig::load()", 3, kSolutionComponent);
  // Types keep their tools as bits numbered from 1 up to the number of tools, so the ids have to
  // start again for this solution.
  IPHTool::resetIdCounter();
  if (loaded_)
    return;
  // An exception and a result other than 1 are treated alike: the failure is traced and loaded_
  // stays false.
  bool opened = false;
  try {
    opened = open() == 1;
  } catch (const IException &) {
    opened = false;
  }
  if (!opened) {
    IPHTrace("IPHSolutionConfig::load()", 1, kSolutionComponent)
        .write("Error opening Project : " + fileName_);
    return;
  }
  // A missing name or version clears this flag but doesn't stop the reading, so one trace shows
  // the other problems of the file as well.
  bool usable = true;
  try {
    name_ = read("Info", "name");
    if (name_.isEmpty()) {
      trace.write("Solution Name is empty string.");
      usable = false;
    }
  } catch (const IException &) {
    trace.write("Error reading Solution Name.");
    usable = false;
  }
  try {
    howDoIHelp_ = read("HowDoI", "file");
    if (howDoIHelp_.isEmpty())
      trace.write("How Do I help file name is empty string.");
  } catch (const IException &) {
    trace.write("Error reading How Do I help file name.");
    howDoIHelp_ = IString();
  }
  try {
    helpFile_ = read("Project", "file");
    if (helpFile_.isEmpty())
      trace.write("Help file name is empty string.");
  } catch (const IException &) {
    trace.write("Error reading help file name.");
    helpFile_ = IString();
  }
  try {
    version_ = read("Info", "version");
    if (version_.isEmpty()) {
      trace.write("Solution Version is empty string.");
      usable = false;
    }
  } catch (const IException &) {
    trace.write("Error reading Solution version.");
    usable = false;
  }
  try {
    // getPredefinedFilters() may have filled the list before the load. Since readFilters()
    // appends, reading again would double the entries.
    if (predefinedFilters_.empty())
      readFilters();
  } catch (const IException &) {
    trace.write("Error reading Solution standard filters.");
  }
  try {
    compileTools_ = read("Data::CompileTools", "tools");
    if (compileTools_.isEmpty())
      trace.write("Solution compile tools is empty string.");
  } catch (const IException &) {
    trace.write("Error reading Solution compile tools.");
  }
  try {
    // Exactly "yes" turns the setting on; another value, or an empty one, turns it off.
    usesBuildKenning_ = read("BuildKenning", "use") == "yes";
  } catch (const IException &) {
    trace.write("Error reading Solution Build Kenning setting.");
  }
  // The file can only ask for it: the setting is dropped when iphtrw reports that it is not
  // enabled.
  if (usesBuildKenning_ && iphtrw::isBuildKenningEnabled() == 0)
    usesBuildKenning_ = false;
  // The parts are built while the file is still open, because their constructors read from it too.
  if (usable) {
    try {
      readParts();
    } catch (const IException &exception) {
      trace.write(exception);
      usable = false;
    }
  }
  try {
    // A failed close is traced and nothing more, since the values have already been read.
    close();
  } catch (const IException &) {
    trace.write("Project failed to close properly.");
  }
  loaded_ = usable;
  if (!loaded_)
    return;
  // Linking tools to types needs both sets complete. The types are built after the tools, so this
  // can't be done while the tool set is being read. Both pointers are set here, because loaded_ is
  // true only if readParts() ran to its end.
  toolSet_->setupTypes(types_.get());
  // Made with the load, unlike the other menu objects and the tool bar, which their getters create
  // on first use.
  if (!corvaneMenuCfg_)
    corvaneMenuCfg_ = std::make_unique<IPHCorvaneMenuCfg>(this);
}

// The file must be open. Reading stops at the first empty value, so with filter1 and filter2 set,
// filter3 empty and filter4 set, two filters are kept.
void IPHSolutionConfig::readFilters() {
  for (unsigned n = 1; n <= kMaxFilters; ++n) {
    const IString filter = read("StdFilters", ("filter" + IString(n)).data());
    if (filter.isEmpty())
      return;
    predefinedFilters_.push_back(filter);
  }
}

void IPHSolutionConfig::readParts() {
  // The tool set has to come first: IPHTypes takes the number of tools from it to size the bit set
  // of each type.
  toolSet_ = std::make_unique<IPHToolSet>(*this, 0);
  types_ = std::make_unique<IPHTypes>(*this);
  icons_ = std::make_unique<IPHIcons>(*this);
  corvaneConfig_ = std::make_unique<IPHCorvaneConfig>(*this);
  // One walk over the section names, which are separated by zero characters, sorts the menu, tool
  // bar and icon entries by prefix. The number after "Item" is not looked at; the order in the
  // file decides the order in memory.
  IString sections = query(nullptr);
  for (IPHUtilStringListCursor cursor(sections, '\0'); cursor.isValid(); cursor.setToNext()) {
    const IString section = cursor.current();
    if (section.startsWith("ProjectMenu::Item")) {
      const IString tool = read(section.data(), "tool");
      projectMenuTools_ += (projectMenuTools_.isEmpty() ? "" : ";") + tool;
    } else if (section.startsWith("OptionMenu::Item")) {
      // Two items are stored per entry, tool then scope, as in "Edit;file;Build;project".
      // deleteTool() and the writer both rely on this pairing.
      const IString entry = read(section.data(), "tool") + ";" + read(section.data(), "scope");
      optionMenuTools_ += (optionMenuTools_.isEmpty() ? "" : ";") + entry;
    } else if (section.startsWith("ToolBar::Item")) {
      toolBarDescs_.emplace_back(*this, section);
    } else if (section.startsWith("Icons::")) {
      icons_->load(section);
    }
  }
  toolBarResourceDll_ = read("ToolBar::Data", "resourceDll");
}

// Takes a bare file name and returns the path in the first CONFIG_PATH folder that holds it. It
// throws if the name carries a drive or folder, if the variable is unset or empty, or if no folder
// has the file.
IString IPHSolutionConfig::resolveConfigFileName(const IString &name) {
  IPHTrace trace("resolveConfigFileName(const IString&)", 3, kSolutionComponent);
  // IString counts characters from 1, so name[2] is the second one: the colon in "c:x". The length
  // test keeps the index inside the name.
  if ((name.length() >= 2 && name[2] == ':') || name.includes('\\') || name.includes('/'))
    ITHROW(IPHError(IPHMessageText(16389, name.data()).data(), 0));
  const char *path = readenv("CONFIG_PATH", "Plexhall");
  if (path == nullptr || *path == '\0')
    ITHROW(IphBadEnvException(IPHMessageText(16388, name.data()).data(), 0));
  IString elements = path;
  for (IPHUtilStringListCursor cursor(elements, ';'); cursor.isValid(); cursor.setToNext()) {
    IString folder = cursor.current();
    // A folder written with a backslash at its end would otherwise give a doubled one in the
    // candidate path.
    folder.stripTrailing('\\');
    const IString candidate = folder + "\\" + name;
    try {
      // A folder that can't be examined raises an exception here; it is traced and the search goes
      // on with the next folder.
      if (IPHFileSystem(candidate, 1).is())
        return candidate;
    } catch (const IException &) {
      trace.write("Bad config file/path=" + candidate);
    }
  }
  ITHROW(IPHNotFoundError(IPHMessageText(16386, name.data()).data(), 0));
}

// Returns the configuration already in the table, or loads it and adds it. The table stays the
// owner: callers must not delete the pointer, and it ends when refresh() replaces that file's
// entry.
IPHSolutionConfig *IPHSolutionConfig::find(const IString &file) {
  IPHTrace trace("IPHSolutionConfig::find(const IString&)", 3, kSolutionComponent);
  FindLock hold;
  const IString path = resolveConfigFileName(file);
  // Compared in lower case, so two spellings of a path that differ only in case share one
  // configuration.
  const IString key = IString::lowerCase(path);
  Table &loaded = solutionTable();
  {
    // The table lock covers just the search and is given back before the slow load, so
    // loadedSolutions() need not wait for file reading. FindLock, held throughout, keeps a second
    // caller from loading the same file in between.
    std::lock_guard guard(loaded.lock);
    for (const auto &solution : loaded.solutions)
      if (IString::lowerCase(solution->fileName()) == key)
        return solution.get();
  }
  auto solution = std::make_unique<IPHSolutionConfig>(path, 1);
  // Thrown before the table is touched: a failed load leaves no entry, and a later call tries
  // again.
  if (!solution->loaded())
    notLoaded(path);
  std::lock_guard guard(loaded.lock);
  loaded.solutions.push_back(std::move(solution));
  return loaded.solutions.back().get();
}

// Reads the file anew and puts the result in place of the loaded configuration, or simply adds it
// if there was none. Pointers obtained earlier for this file are invalid afterwards; use the
// returned one.
IPHSolutionConfig *IPHSolutionConfig::refresh(const IString &file) {
  IPHTrace trace("IPHSolutionConfig::refresh(const IString&)", 3, kSolutionComponent);
  FindLock hold;
  const IString path = resolveConfigFileName(file);
  const IString key = IString::lowerCase(path);
  // Loaded before the old entry is removed, so an unreadable file leaves the old configuration in
  // the table.
  auto solution = std::make_unique<IPHSolutionConfig>(path, 1);
  if (!solution->loaded())
    notLoaded(path);
  Table &loaded = solutionTable();
  // Declared before the guard on purpose of order: locals are destroyed in reverse, so the table
  // lock is released first and the old configuration is torn down after that.
  std::unique_ptr<IPHSolutionConfig> old;
  std::lock_guard guard(loaded.lock);
  auto found =
      std::find_if(loaded.solutions.begin(), loaded.solutions.end(), [&key](const auto &entry) {
        return IString::lowerCase(entry->fileName()) == key;
      });
  if (found != loaded.solutions.end()) {
    old = std::move(*found);
    loaded.solutions.erase(found);
  }
  loaded.solutions.push_back(std::move(solution));
  return loaded.solutions.back().get();
}

// Takes a snapshot under the lock. The pointers do not keep the configurations alive, so they must
// not be used after a refresh() of the same file.
std::vector<IPHSolutionConfig *> IPHSolutionConfig::loadedSolutions() {
  Table &loaded = solutionTable();
  std::lock_guard guard(loaded.lock);
  std::vector<IPHSolutionConfig *> result;
  for (const auto &solution : loaded.solutions)
    result.push_back(solution.get());
  return result;
}

// Creates the object on the first call and returns the same one from then on; the configuration
// owns it. The two getters below work the same way.
IPHToolBarCfg *IPHSolutionConfig::getToolBarCfg() const {
  IPHTrace trace("IPHSolutionConfig::getToolBarCfg() const", 3, kSolutionComponent);
  if (!toolBarCfg_)
    toolBarCfg_.reset(iphCreateToolBarCfg(self()));
  return toolBarCfg_.get();
}

IPHOptionMenuCfg *IPHSolutionConfig::getOptionMenuCfg() const {
  IPHTrace trace("IPHSolutionConfig::getOptionMenuCfg() const", 3, kSolutionComponent);
  if (!optionMenuCfg_)
    optionMenuCfg_.reset(iphCreateOptionMenuCfg(self()));
  return optionMenuCfg_.get();
}

IPHProjectMenuCfg *IPHSolutionConfig::getProjectMenuCfg() const {
  IPHTrace trace("IPHSolutionConfig::getProjectMenuCfg() const", 3, kSolutionComponent);
  if (!projectMenuCfg_)
    projectMenuCfg_.reset(iphCreateProjectMenuCfg(self()));
  return projectMenuCfg_.get();
}

// Returns the member itself, not a copy, so changes made by the caller are what writeConfigFile()
// later writes. An empty list makes it open the file and read the filters, even without a full
// load.
std::vector<IString> &IPHSolutionConfig::getPredefinedFilters() const {
  IPHTrace trace("IPHSolutionConfig::getPredefinedFilters() const", 3, kSolutionComponent);
  if (!predefinedFilters_.empty())
    return predefinedFilters_;
  IPHSolutionConfig &io = self();
  // If the file doesn't open, the caller gets the empty list, and the next call tries again.
  if (io.open() != 1)
    return predefinedFilters_;
  io.readFilters();
  io.close();
  return predefinedFilters_;
}

// Adds a description with default texts and picture, unless the tool already has one; an existing
// description keeps its values.
void IPHSolutionConfig::addToolBarDesc(const IPHTool &tool) {
  IPHTrace trace("IPHSolutionConfig::addToolBarDesc(const IPHTool&)", 3, kSolutionComponent);
  for (const ToolBarDesc &desc : toolBarDescs_)
    if (desc.tool == tool.name())
      return;
  ToolBarDesc desc(tool.name());
  desc.iconTitle = tool.name();
  desc.hoverText = tool.name();
  // Anything other than a project tool is given file scope.
  desc.scope = tool.type() == IPHTool::projectTool ? "project" : "file";
  desc.id = defaultBitmapId(tool.name());
  toolBarDescs_.push_back(desc);
}

void IPHSolutionConfig::delToolBarDesc(const IString &tool) {
  IPHTrace trace("IPHSolutionConfig::delToolBarDesc(const IString&)", 3, kSolutionComponent);
  auto found = std::find_if(toolBarDescs_.begin(), toolBarDescs_.end(),
                            [&tool](const ToolBarDesc &desc) { return desc.tool == tool; });
  if (found != toolBarDescs_.end())
    toolBarDescs_.erase(found);
}

// Removes the tool from the configuration in memory; the file changes when writeConfigFile() is
// called.
void IPHSolutionConfig::deleteTool(const IString &tool) {
  IPHTrace trace("IPHSolutionConfig::deleteTool(const IString&)", 3, kSolutionComponent);
  // The menus let go of the tool before the tool set drops it, because they point into that set.
  if (corvaneMenuCfg_)
    corvaneMenuCfg_->delTool(tool);
  if (projectMenuCfg_)
    projectMenuCfg_->delTool(tool);
  if (toolSet_) {
    // The name is taken out of both lists, so a project tool and a file tool of the same name both
    // go.
    toolSet_->delProjectTool(tool);
    toolSet_->delFileTool(tool);
  }
  // The width is the number of items per entry: 1 for plain tool names, 2 for the tool and scope
  // pairs of the option menu.
  compileTools_ = withoutEntry(compileTools_, tool, 1);
  projectMenuTools_ = withoutEntry(projectMenuTools_, tool, 1);
  optionMenuTools_ = withoutEntry(optionMenuTools_, tool, 2);
  delToolBarDesc(tool);
}

// Starts the program of the project tool named "CreateProject". It throws if the solution has no
// such tool, or, with the system's error text, if the start returns a nonzero code.
void IPHSolutionConfig::runCreateProject(void **started) const {
  IPHTrace trace("IPHSolutionConfig::runCreateProject() const", 3, kSolutionComponent);
  const IPHTool *tool =
      toolSet_ ? toolSet_->find(IString("CreateProject"), IPHTool::projectTool) : nullptr;
  if (tool == nullptr)
    ITHROW(IPHNotFoundError(IPHMessageText(16410).data(), 0));
  const IPH_ULONG rc = IphStartProgram(tool->name(), tool->program(), IString(), 4, IString(), 0, 1,
                                       nullptr, 1, 0, 1, nullptr, started);
  if (rc != 0) {
    const IPHUtilErrorInfo error(rc, nullptr);
    ITHROW(IPHError(IPHMessageText(16411, tool->program().data(), error.text()).data(), 0));
  }
}

void IPHSolutionConfig::debug() const {
  IPHTrace trace("IPHSolutionConfig::debug() const", 1, kSolutionComponent);
  trace.write("  Solution name(" + name_ + ") file(" + fileName_ + ") version(" + version_ +
              ") compile tools(" + compileTools_ + ") HowDoI help(" + howDoIHelp_ + ") Help file(" +
              helpFile_ + ") usesBuildKenning(" + IString(usesBuildKenning_ ? 1 : 0) + ")");
  if (toolSet_)
    toolSet_->debug();
  if (types_)
    types_->debug();
}

void IPHSolutionConfig::debugAll() {
  // Works on the snapshot, so the table lock is not held while the dumps are written.
  for (IPHSolutionConfig *solution : loadedSolutions())
    solution->debug();
}
