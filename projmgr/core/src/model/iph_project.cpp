// IPHProject: the project file's settings, window settings, environment and
// setters.
#include "iph_project.hpp"

#include "iph_file.hpp"
#include "iph_option_file.hpp"
#include "iph_project_window.hpp"
#include "iph_solution.hpp"
#include "iph_types.hpp"

#include <iphexcpt.hpp>
#include <iphlist.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <idate.hpp>
#include <itime.hpp>

#include <mutex>
#include <vector>

namespace {
constexpr const char *kProjectComponent = "IPH3Prj";
constexpr IPH_ULONG kWait = 2500;
// Highest variable number that loadEnvironmentVariables asks for, which bounds its loop.
constexpr int kMaxVariables = 2048;

// A local static is built on first use, so it exists even if called while other statics are still
// being set up.
IString &environmentTable() {
  static IString table;
  return table;
}

// Errors go out at the level given here, separate from the level 3 that most methods use for their
// own trace.
void traceAt(int level, const char *scope, const char *component, const IString &text) {
  IPHTrace(scope, level, component).write(text);
}

using Texts = std::vector<std::pair<const char *, int>>;

// The value of TEXT in TABLE, or FALLBACK.
int lookup(const IString &text, const Texts &table, int fallback, bool &found) {
  // found tells a real match from the fallback, since both can be the same number. For the view
  // table, "icon" gives 1 with found true, and "list" gives 1 with found false.
  for (const auto &[name, value] : table)
    if (text == name) {
      found = true;
      return value;
    }
  found = false;
  return fallback;
}

const char *yesNo(long value) { return value != 0 ? "yes" : "no"; }
} // namespace

// The table is filled by the first IPHProject constructed and is empty before that.
const IString &IPHProject::origEnvTable() { return environmentTable(); }

// Loading is optional. A load that fails to open the file leaves an unloaded object, but an
// exception from load leaves the constructor, and the destructor then does not run.
IPHProject::IPHProject(IString projectFile, IPH_BOOLEAN load)
    : IPHProjectIO(projectFile, kWait, kWait), projectFile_(projectFile),
      projectKey_(IString::lowerCase(projectFile)), fileSystem_(projectFile, 1) {
  IPHTrace trace("IPHProject::IPHProject(IString,IPH_BOOLEAN)", 3, kProjectComponent);
  static std::once_flag filled;
  // The table is shared by all projects and built once, even with several threads. If building it
  // throws, the next constructor tries again.
  std::call_once(filled, [] {
    IString table = IphGetEnvironment();
    // Removes references to a variable's own earlier value, with one neighbouring semicolon:
    // "LIB=a;%LIB%;b" becomes "LIB=a;b". Each spelling is listed because the replacement is exact,
    // so a mixed form such as "%pAth%" stays.
    for (const char *text :
         {";%INCLUDE%",   ";%include%",   ";%Include%", ";%LIB%",  ";%lib%",
          ";%Lib%",       ";%HELP%",      ";%help%",    ";%Help%", ";%BOOKSHELF%",
          ";%bookshelf%", ";%Bookshelf%", ";%PATH%",    ";%path%", ";%Path%",
          "%INCLUDE%;",   "%include%;",   "%Include%;", "%LIB%;",  "%lib%;",
          "%Lib%;",       "%HELP%;",      "%help%;",    "%Help%;", "%BOOKSHELF%;",
          "%bookshelf%;", "%Bookshelf%;", "%PATH%;",    "%path%;", "%Path%;"})
      table.change(text, "");
    environmentTable() = table;
  });
  // The parameter hides the method of the same name, so this-> is needed.
  if (load != 0)
    this->load();
}

// The window is closed while the options and files still exist. The option file holds a pointer to
// this project, so it is dropped before the members go.
IPHProject::~IPHProject() {
  IPHTrace trace("IPHProject::~IPHProject()", 3, kProjectComponent);
  if (window_ != nullptr)
    window_->close();
  optionFile_.reset();
  clearFiles();
}

// Created on first use, also for a project that is not loaded: the name is then derived from the
// project file. The cast is needed because this const method passes on a non-const project.
IPHOptionFile &IPHProject::optionFile() const {
  if (!optionFile_)
    optionFile_ = std::make_unique<IPHOptionFile>(
        optionFileName_.isEmpty() ? genOptionFileName(projectFile_) : optionFileName_,
        const_cast<IPHProject *>(this));
  return *optionFile_;
}

void IPHProject::getOptions(const IString &action, ToolScope scope, IString &options, IDate &date,
                            ITime &time) const {
  optionFile().getOptions(action, scope, options, date, time);
}

// For callers that need just the option text; the date and time are fetched and dropped.
void IPHProject::getOptions(const IString &action, ToolScope scope, IString &options) const {
  IDate date;
  ITime time;
  optionFile().getOptions(action, scope, options, date, time);
}

void IPHProject::setOptions(const IString &action, ToolScope scope, const IString &options) {
  optionFile().setOptions(action, scope, options);
}

// The project owns these files, so pointers to them held elsewhere are invalid afterwards.
void IPHProject::clearFiles() {
  for (IPHFile *file : files_)
    delete file;
  files_.clear();
}

// "c:\p\app.prj" gives "c:\p\app.PXO"; a name without a dot gets the ending appended.
IString IPHProject::genOptionFileName(const IString &projectFile) {
  const unsigned dot = projectFile.lastIndexOf('.');
  return (dot == 0 ? projectFile : projectFile.subString(1, dot - 1)) + ".PXO";
}

// Returns 1 when loaded, also if that happened earlier, and 0 when the file has no readable
// timestamp or does not open. Required settings that are unreadable or empty throw an IPHError
// instead, so callers must handle both.
IPH_BOOLEAN IPHProject::load() {
  IPHTrace trace("IPHProject::load()", 3, kProjectComponent);
  if (loaded_ != 0)
    return 1;
  try {
    // Asked first, so a file whose timestamp cannot be had is given up before it is opened.
    fileSystem_.timestamp(1);
  } catch (const IException &) {
    traceAt(1, "IPHProject::load()", "IPH3Soln", "Error getting the project file timestamp.");
    return 0;
  }
  bool opened = false;
  try {
    // Finding a C++ project is passed on to the caller, while any other IException counts as a
    // failed open and gives 0.
    opened = open() == 1;
  } catch (const IPHFoundCPPSLX &) {
    traceAt(1, "IPHProject::load()", "IPH3Soln", "Found C++ Project : " + projectFile_);
    throw;
  } catch (const IException &) {
    opened = false;
  }
  if (!opened) {
    traceAt(1, "IPHProject::load()", "IPH3Soln", "Error opening Project : " + projectFile_);
    return 0;
  }
  bool ok = true;
  // Only the settings can clear ok. Window settings fall back to defaults, so a damaged layout
  // does not keep a project from loading.
  readSettings(ok);
  readWindowSettings();
  // Closing comes before the result is judged, so the throw below does not leave the file open. A
  // failed close is traced and ignored.
  try {
    close();
  } catch (const IException &) {
    trace.write("Project failed to close properly.");
  }
  // Stays 0 after bad settings, so a later load reads the file again instead of returning 1.
  loaded_ = ok ? 1 : 0;
  if (!ok)
    ITHROW(IPHError(IPHMessageText(16419, projectFile_.data()).data(), 0));
  // The solution can be looked up only now, since its file name comes from the "type" setting read
  // above.
  solution_ = IPHSolutionConfig::find(solutionFile_);
  solution_->setCurrentProject(this);
  optionFileName_ = genOptionFileName(projectFile_);
  return 1;
}

// Goes through a table of settings and carries on after an error, so the trace names every bad
// setting and not just the first. A row without an emptyError text may be empty, as with run
// options and filter.
void IPHProject::readSettings(bool &ok) {
  IPHTrace trace("IPHProject::load()", 3, kProjectComponent);
  const struct {
    IString *field;
    const char *section, *key, *readError, *emptyError;
  } keys[] = {
      {&name_, "ProjectInfo", "name", "Error reading Project Name.",
       "Project Name is empty string."},
      {nullptr, nullptr, nullptr, "Error reading Project environment variables.", nullptr},
      {&solutionFile_, "ProjectInfo", "type", "Error reading Project Type.",
       "Project Type is empty string."},
      {&target_, "BuildInfo", "target", "Error reading Project build target.",
       "Project build target is empty string."},
      {&runOptions_, "BuildInfo", "runOptions", "Error reading Project run options.", nullptr},
      {&makefile_, "BuildInfo", "makefile", "Error reading Project build makefile.",
       "Project build makefile is empty string."},
      {&defaultDir_, "LocationInfo", "defaultDir",
       "Error reading Project location default directory.",
       "Project location default directory is empty string."},
      {&dirs_, "LocationInfo", "dirs", "Error reading Project location directories.",
       "Project location default directories is empty string."},
      {&filter_, "ConfigInfo", "filter", "Error reading Project configuration filter.", nullptr},
  };
  for (const auto &key : keys) {
    try {
      // The row without a field stands for the environment variables, which gives them their place
      // in the order and their own error text.
      if (key.field == nullptr) {
        loadEnvironmentVariables();
        continue;
      }
      *key.field = read(key.section, key.key);
      if (key.emptyError != nullptr && key.field->isEmpty()) {
        trace.write(key.emptyError);
        ok = false;
      }
    } catch (const IException &) {
      trace.write(key.readError);
      ok = false;
    }
  }
}

// Nothing here fails the load: each setting that cannot be read or understood gets a default or
// keeps its value, mostly with a trace line.
void IPHProject::readWindowSettings() {
  IPHTrace trace("IPHProject::load()", 3, kProjectComponent);
  // Reads one key and reports failure through failed, which is reset on each call. A failed read
  // returns an empty text, so test failed to tell it from an empty setting.
  const auto value = [&](const char *key, const char *readError, bool &failed) {
    try {
      failed = false;
      return read("ConfigInfo", key);
    } catch (const IException &) {
      trace.write(readError);
      failed = true;
      return IString();
    }
  };
  bool failed = false, found = false;
  position_ = value("position", "Error reading Project position info.", failed);
  struct Choice {
    int *field;
    const char *key;
    Texts table;
    int fallback;
    const char *invalid, *readError;
  };
  const Choice choices[] = {
      {&view_,
       "view",
       {{{"icon", 1}, {"tree", 2}, {"details", 3}}},
       1,
       "Project configuration view is invalid. Defaulting.",
       "Error reading Project configuration view. Defaulting."},
      {&iconViewSize_,
       "icon view size",
       {{{"large", 1}, {"small", 2}, {"none", 3}}},
       2,
       "Project configuration icon view size is invalid. Defaulting.",
       "Error reading Project configuration icon view size."},
      {&treeViewSize_,
       "tree view size",
       {{{"large", 1}, {"small", 2}, {"none", 3}}},
       2,
       "Project configuration tree view size is invalid. Defaulting.",
       "Error reading Project configuration tree view size."},
      {&iconViewType_,
       "icon view type",
       {{{"flowed", 1}, {"nonflowed", 2}, {"nongrid", 1}}},
       1,
       "Project configuration icon view type is invalid. Defaulting.",
       "Error reading Project configuration icon view type."},
      {&treeViewType_,
       "tree view type",
       {{{"lines", 1}, {"nolines", 2}}},
       1,
       "Project configuration tree view type is invalid. Defaulting.",
       "Error reading Project configuration tree view type."},
  };
  // For the view, "tree" gives 2. An unknown word gives 1 with the "invalid" line, and an
  // unreadable key gives 1 with the read error. found is set by lookup, so it has meaning only
  // when the read did not fail.
  for (const Choice &choice : choices) {
    const IString text = value(choice.key, choice.readError, failed);
    *choice.field = failed ? choice.fallback : lookup(text, choice.table, choice.fallback, found);
    if (!failed && !found)
      trace.write(choice.invalid);
  }
  iconViewFont_ =
      value("icon view font", "Error reading Project configuration icon view font.", failed);
  if (!failed && iconViewFont_.isEmpty())
    trace.write("Project configuration icon view font is empty string.");
  treeViewFont_ =
      value("tree view font", "Error reading Project configuration tree view font.", failed);
  if (!failed && treeViewFont_.isEmpty())
    trace.write("Project configuration tree view font is empty string.");
  const struct {
    int *field;
    const char *key, *readError;
  } shown[] = {{&showInfoLine_, "infoline", "Error reading Project configuration info line."},
               {&showToolbar_, "toolbar", "Error reading Project configuration toolbar."},
               {&showHoverHelp_, "hoverhelp", "Error reading Project configuration hover help."}};
  // An unreadable flag shows the item and "no" hides it; any other text leaves the field as it
  // was.
  for (const auto &flag : shown) {
    const IString text = value(flag.key, flag.readError, failed);
    if (failed)
      *flag.field = 1;
    else if (text == "no")
      *flag.field = 0;
  }
  const IString style =
      value("toolbar style", "Error reading Project configuration toolbar style.", failed);
  // An unknown style becomes 0, icon, without a trace line.
  toolbarStyle_ = static_cast<unsigned char>(
      failed ? 0 : lookup(style, {{"icon", 0}, {"text", 1}, {"both", 2}}, 0, found));
  column_ = value("column", "Error reading Project column order info.", failed);
  // Used when the key cannot be read; an empty value that was read is kept.
  if (failed)
    column_ = "1 1 2 1 3 1 4 1 6 1 7 1 8 1 9 1 10 1 11 1 12 1 13 1 14 1";
  const IString sort =
      value("sortcolumn", "Error reading Sort Column info. Default to name column.", failed);
  if (failed) {
    sortColumn_ = 2;
  } else if (sort.isEmpty()) {
    trace.write("No Sort Column info. Default to name column");
    sortColumn_ = 2;
  } else {
    // Takes the leading digits and stops at the first other character: "12a" goes 1, then 12. Text
    // that starts with a non-digit gives 0, not the default 2.
    sortColumn_ = 0;
    for (unsigned i = 1; i <= sort.length() && sort[i] >= '0' && sort[i] <= '9'; ++i)
      sortColumn_ = sortColumn_ * 10 + (sort[i] - '0');
  }
  // On unless the file says exactly "no". The read stands left of && because it sets failed, which
  // is tested after it.
  refresh_ = value("refresh", "Error reading Refresh info.", failed) == "no" && !failed ? 0 : 1;
  sortAscending_ =
      value("sortascending", "Error reading Sort Ascending/Descending info.", failed) == "no" &&
              !failed
          ? 0
          : 1;
  // The default is the opposite of the two above: only "yes" turns sorting on, so an unreadable
  // key leaves it off.
  sortEnabled_ =
      value("sortenabled", "Error reading Sort Enablement info.", failed) == "yes" && !failed ? 1
                                                                                              : 0;
}

// Reads var1, var2 and so on up to the first empty value, so a gap in the numbering hides
// everything after it. If a read throws, the entries before it remain in the list.
void IPHProject::loadEnvironmentVariables() {
  environment_.clear();
  for (int n = 1; n <= kMaxVariables; ++n) {
    const IString value = read("Environment", ("var" + IString(n)).data());
    if (value.isEmpty())
      return;
    environment_.push_back(value);
  }
}

// Rewrites the numbered keys and erases the surplus. With 5 variables before and 3 now, var1 to
// var3 are written and var4 and var5 erased; otherwise loading would bring the old ones back.
void IPHProject::saveEnvironmentVariables(int previousCount) {
  IPHTrace trace("IPHProject::saveEnvironmentVariables(int)", 3, kProjectComponent);
  int n = 1;
  for (const IString &entry : environment_)
    write("Environment", ("var" + IString(n++)).data(), entry);
  while (n <= previousCount)
    erase("Environment", ("var" + IString(n++)).data());
  // n is still 1 when nothing was written or erased, and the file is then left alone.
  if (n > 1 && writeAll() == 0) {
    traceAt(1, "IPHProject::saveEnvironmentVariables(int)", kProjectComponent,
            "Error writing Project Environment Variables to disk.");
    ITHROW(IPHWriteError(IPHMessageText(16403, projectFile_.data()).data(), 0));
  }
}

// The old count is taken before the list is replaced, because saving needs it to erase surplus
// keys. A failed save is traced and not thrown, and the new list stays in memory, unlike in
// setValue.
void IPHProject::environment(const std::vector<IString> &list) {
  const int previous = static_cast<int>(environment_.size());
  environment_ = list;
  try {
    saveEnvironmentVariables(previous);
  } catch (const IException &) {
    traceAt(1, "IPHProject::environment(const ISequence<IString>&)", kProjectComponent,
            "Error writing Project Environment Variables to disk.");
  }
}

// Within the project manager program the list in memory is used as it is. Any other program reads
// the variables from the project file again on each call, so the returned reference may have new
// contents after the next call.
std::vector<IString> &IPHProject::environment() {
  const IString program = getMyExecutableName(1);
  if (IString::upperCase(program) == IString::upperCase(kIphProjectManagerProgram))
    return environment_;
  // Loading clears the list before it reads, so this copy is what brings it back if a read throws.
  const std::vector<IString> kept = environment_;
  try {
    // A project that is already open is read without closing it, which leaves the earlier open in
    // force. It is closed here only if it was opened here.
    if (openCount() > 0) {
      loadEnvironmentVariables();
    } else if (open() == 1) {
      loadEnvironmentVariables();
      close();
    } else {
      traceAt(1, "IPHProject::environment()", "IPH3Soln",
              "Error opening Project : " + projectFile_);
    }
  } catch (const IException &) {
    environment_ = kept;
    traceAt(1, "IPHProject::environment()", "IPH3Soln", "Error opening Project : " + projectFile_);
  }
  return environment_;
}

IPH_BOOLEAN IPHProject::projectChanged() { return fileSystem_.timestampChanged(); }

// Replaces result with the entries of the stored list, split at semicolons.
void IPHProject::dirs(std::vector<IString> &result) const {
  result.clear();
  IString list = dirs_;
  for (IPHUtilStringListCursor cursor(list, ';'); cursor.isValid(); cursor.setToNext())
    result.push_back(cursor.current());
}

// Common path of the setters: the field changes first, then the key, then the file is written.
// text is the form of value stored in the file. If writeAll reports failure, the field gets its
// old value back and an IPHWriteError is thrown.
template <class Value>
void IPHProject::setValue(Value &field, const Value &value, const char *section, const char *key,
                          const IString &text, const char *failure) {
  // An unchanged value returns early, which spares a disk write.
  if (field == value)
    return;
  const Value old = field;
  field = value;
  write(section, key, text);
  if (writeAll() != 0)
    return;
  field = old;
  traceAt(1, "IPHProject setter", kProjectComponent, failure);
  ITHROW(IPHWriteError(IPHMessageText(16403, projectFile_.data()).data(), 0));
}

// Declares a local trace object that lasts to the end of the setter, so use it once per function
// and as a statement of its own.
#define IPH_SETTER(signature) IPHTrace trace(signature, 3, kProjectComponent)

// Section and key here, as in the setters below, must be the ones readSettings or
// readWindowSettings uses, or the value is lost at the next load.
void IPHProject::name(const IString &value) {
  IPH_SETTER("IPHProject::name(const IString&)");
  setValue(name_, value, "ProjectInfo", "name", value, "Error writing Project Name to disk.");
}
void IPHProject::target(const IString &value) {
  IPH_SETTER("IPHProject::target(const IString&)");
  setValue(target_, value, "BuildInfo", "target", value, "Error writing Project target to disk.");
}
void IPHProject::runOptions(const IString &value) {
  IPH_SETTER("IPHProject::runOptions(const IString&)");
  setValue(runOptions_, value, "BuildInfo", "runOptions", value,
           "Error writing Project run options to disk.");
}
void IPHProject::makefile(const IString &value) {
  IPH_SETTER("IPHProject::makefile(const IString&)");
  setValue(makefile_, value, "BuildInfo", "makefile", value,
           "Error writing Project makefile to disk.");
}
void IPHProject::defaultDir(const IString &value) {
  IPH_SETTER("IPHProject::defaultDir(const IString&)");
  setValue(defaultDir_, value, "LocationInfo", "defaultDir", value,
           "Error writing Project default directory to disk.");
}
void IPHProject::dirs(const IString &value) {
  IPH_SETTER("IPHProject::dirs(const IString&)");
  setValue(dirs_, value, "LocationInfo", "dirs", value,
           "Error writing Project directories to disk.");
}
void IPHProject::filter(const IString &value) {
  IPH_SETTER("IPHProject::filter(const IString&)");
  setValue(filter_, value, "ConfigInfo", "filter", value, "Error writing Project filter to disk.");
  // Looked up even when the filter text did not change, which picks up types that were not there
  // before. Without a match the filter stays stored and filterType_ is null. If the write throws,
  // this is not reached and the old type remains.
  filterType_ = solution_ != nullptr && solution_->types() != nullptr
                    ? solution_->types()->find(filter_)
                    : nullptr;
  if (filterType_ == nullptr)
    traceAt(1, "IPHProject::filter(const IString&)", kProjectComponent,
            "Error matching Project filter to a type object.");
}
void IPHProject::position(const IString &value) {
  IPH_SETTER("IPHProject::position(const IString&)");
  setValue(position_, value, "ConfigInfo", "position", value,
           "Error writing Project position to disk.");
}
void IPHProject::view(int value) {
  IPH_SETTER("IPHProject::view(int)");
  // Index 0 is the text for values out of range. view(7) keeps 7 in the field but writes "icon",
  // so the next load gives 1.
  static const char *const texts[] = {"icon", "icon", "tree", "details"};
  setValue(view_, value, "ConfigInfo", "view", texts[value >= 1 && value <= 3 ? value : 0],
           "Error writing Project view to disk.");
}
void IPHProject::iconViewSize(int value) {
  IPH_SETTER("IPHProject::iconViewSize(int)");
  // Out-of-range sizes are written as "none", which loads as 3.
  static const char *const texts[] = {"none", "large", "small", "none"};
  setValue(iconViewSize_, value, "ConfigInfo", "icon view size",
           texts[value >= 1 && value <= 3 ? value : 0],
           "Error writing Project icon view size to disk.");
}
void IPHProject::treeViewSize(int value) {
  IPH_SETTER("IPHProject::treeViewSize(int)");
  static const char *const texts[] = {"none", "large", "small", "none"};
  setValue(treeViewSize_, value, "ConfigInfo", "tree view size",
           texts[value >= 1 && value <= 3 ? value : 0],
           "Error writing Project tree view size to disk.");
}
void IPHProject::iconViewType(int value) {
  IPH_SETTER("IPHProject::iconViewType(int)");
  static const char *const texts[] = {"nongrid", "flowed", "nonflowed", "nongrid"};
  setValue(iconViewType_, value, "ConfigInfo", "icon view type",
           texts[value >= 1 && value <= 3 ? value : 0],
           "Error writing Project icon view type to disk.");
}
void IPHProject::treeViewType(int value) {
  IPH_SETTER("IPHProject::treeViewType(int)");
  // Every value but 2 is written as "lines".
  setValue(treeViewType_, value, "ConfigInfo", "tree view type", value == 2 ? "nolines" : "lines",
           "Error writing Project tree view type to disk.");
}
void IPHProject::iconViewFont(const IString &value) {
  IPH_SETTER("IPHProject::iconViewFont(const IString&)");
  setValue(iconViewFont_, value, "ConfigInfo", "icon view font", value,
           "Error writing Project icon view font to disk.");
}
void IPHProject::treeViewFont(const IString &value) {
  IPH_SETTER("IPHProject::treeViewFont(const IString&)");
  setValue(treeViewFont_, value, "ConfigInfo", "tree view font", value,
           "Error writing Project tree view font to disk.");
}
void IPHProject::showInfoLine(const bool value) {
  IPH_SETTER("IPHProject::showInfoLine(const Boolean)");
  // The conversion to int is needed because field and value share one template type, and the field
  // is an int.
  setValue(showInfoLine_, int(value), "ConfigInfo", "infoline", value ? "yes" : "no",
           "Error writing Project info line to disk.");
}
void IPHProject::showToolbar(const bool value) {
  IPH_SETTER("IPHProject::showToolbar(const Boolean)");
  setValue(showToolbar_, int(value), "ConfigInfo", "toolbar", value ? "yes" : "no",
           "Error writing Project toolbar to disk.");
}
void IPHProject::showHoverHelp(const bool value) {
  IPH_SETTER("IPHProject::showHoverHelp(const Boolean)");
  setValue(showHoverHelp_, int(value), "ConfigInfo", "hoverhelp", value ? "yes" : "no",
           "Error writing Project hover help to disk.");
}
void IPHProject::toolbarStyle(const int value) {
  IPH_SETTER("IPHProject::toolbarStyle(const IToolBarButton::View)");
  // The cast matches the type of the field. The text is chosen from the uncast number, and every
  // value other than 0 and 1 is written as "both".
  setValue(toolbarStyle_, static_cast<unsigned char>(value), "ConfigInfo", "toolbar style",
           value == 0   ? "icon"
           : value == 1 ? "text"
                        : "both",
           "Error writing Project toolbar style to disk.");
}
void IPHProject::ColumnOrder(const IString &value) {
  IPH_SETTER("IPHProject::ColumnOrder(const IString&)");
  setValue(column_, value, "ConfigInfo", "column", value,
           "Error writing Project position to disk.");
}
// Written as plain decimal digits, the form that readWindowSettings parses digit by digit.
void IPHProject::ColumnSortKey(const int value) {
  IPH_SETTER("IPHProject::ColumnSortKey(const int)");
  setValue(sortColumn_, value, "ConfigInfo", "sortcolumn", IString(value),
           "Error writing column to sort by to disk.");
}
// The file receives "yes" for any non-zero value, while the field keeps the number itself.
void IPHProject::RefreshOn(const IPH_BOOLEAN value) {
  IPH_SETTER("IPHProject::RefreshOn(const IPH_BOOLEAN)");
  setValue(refresh_, int(value), "ConfigInfo", "refresh", yesNo(value),
           "Error writing refresh on/off attribute to disk.");
}
// Comparison is by number: going from 1 to 2 counts as a change and writes "yes" again.
void IPHProject::SortAscending(const IPH_BOOLEAN value) {
  IPH_SETTER("IPHProject::SortAscending(const IPH_BOOLEAN)");
  setValue(sortAscending_, int(value), "ConfigInfo", "sortascending", yesNo(value),
           "Error writing sort ascending/descending attribute to disk.");
}
void IPHProject::SortEnabled(const IPH_BOOLEAN value) {
  IPH_SETTER("IPHProject::SortEnabled(const IPH_BOOLEAN)");
  setValue(sortEnabled_, int(value), "ConfigInfo", "sortenabled", yesNo(value),
           "Error writing sort enablement attribute to disk.");
}

void IPHProject::debug() const {
  IPHTrace trace("", 1, "");
  trace.write("  Project name(" + name_ + ") Project file(" + projectFile_ + ") Type(" +
              solutionFile_ + ") Target(" + target_ + ")");
  trace.write("    Makefile(" + makefile_ + ") Default Dir(" + defaultDir_ + ") Directories(" +
              dirs_ + ") Filter(" + filter_ + ") View(" + IString(view_) + ") ShowInfoLine(" +
              IString(showInfoLine_) + ") ShowToolbar(" + IString(showToolbar_) +
              ") ShowHoverHelp(" + IString(showHoverHelp_) + ") Position(" + position_ +
              ") IconViewSize(" + IString(iconViewSize_) + ") TreeViewSize(" +
              IString(treeViewSize_) + ") IconViewType(" + IString(iconViewType_) +
              ") TreeViewType(" + IString(treeViewType_) + ") IconViewFont(" + iconViewFont_ +
              ") TreeViewFont(" + treeViewFont_ + ")");
  // Indexed by toolbarStyle_, so the order must follow the numbers 0 to 2 used in
  // readWindowSettings. The field is unsigned, so the upper bound check below is enough.
  static const char *const styles[] = {"icon", "text", "both"};
  // The first text is made an IString because two plain character pointers cannot be joined with
  // +.
  trace.write(IString("    ToolbarStyle(") +
              (toolbarStyle_ <= 2 ? styles[toolbarStyle_] : "unknown") + ")");
}
