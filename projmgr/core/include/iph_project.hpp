// IPHProject: one open project file, shared through counted handles by every
// user in the process.
#pragma once

#include "iphprjio.hpp"

#include <iphfsys.hpp>
#include <iphtypes.hpp>

#include <istring.hpp>

#include <memory>
#include <vector>

class IDate;
class IPHFile;
// Only declared here, because iph_option_file.hpp includes this header for ToolScope and Ptr;
// including it back would make a cycle.
class IPHOptionFile;
class ITime;
class IPHProjectWindow;
class IPHSolutionConfig;
class IPHType;

// The base class does the file access, so settings go to the project file through the object
// itself, while the options of actions go to a second file through optionFile_.
class IPHProject : public IPHProjectIO {
public:
  // A counted handle; the last one gone deletes the project.
  class Ptr {
  public:
    // A tag for the constructor below: a raw pointer becomes a counted user only where the call
    // says so, never by a silent conversion.
    enum Explicit { explicitly };
    Ptr() = default;
    Ptr(IPHProject *project, Explicit);
    Ptr(const Ptr &other);
    Ptr &operator=(const Ptr &other);
    ~Ptr();
    // Neither this nor operator* tests for null, and a default-made handle is null: check the
    // handle with operator bool first.
    IPHProject *operator->() const { return project_; }
    IPHProject &operator*() const { return *project_; }
    // The plain pointer adds no user. It stays good only while some handle to the project lives,
    // so do not keep it longer than the handle.
    IPHProject *get() const { return project_; }
    explicit operator bool() const { return project_ != nullptr; }

  private:
    void release();
    IPHProject *project_ = nullptr;
  };

  enum RequestType { refreshRequest = 0 };
  // These numbers differ from bScope in IPH_ACTION, where 1 is a project action and 2 a file
  // action. Convert between them: fileScope (1) copied unchanged into bScope would read as a
  // project action.
  enum ToolScope { projectScope = 0, fileScope = 1 };

  IPHProject(IString projectFile, IPH_BOOLEAN load);
  // Must be defined where IPHOptionFile is complete, since destroying optionFile_ deletes an
  // object of that type; an inline body here would not compile.
  ~IPHProject();

  IPH_BOOLEAN load();
  static IString genOptionFileName(const IString &projectFile);
  void loadEnvironmentVariables();
  void saveEnvironmentVariables(int previousCount);
  std::vector<IString> &environment();
  void environment(const std::vector<IString> &list);
  IPH_BOOLEAN projectChanged();

  // Options of actions, kept in the options file.
  void getOptions(const IString &action, ToolScope scope, IString &options, IDate &date,
                  ITime &time) const;
  void getOptions(const IString &action, ToolScope scope, IString &options) const;
  void setOptions(const IString &action, ToolScope scope, const IString &options);

  // Setters: the file is written first; on failure the old value stays.
  void name(const IString &value);
  void target(const IString &value);
  void runOptions(const IString &value);
  void makefile(const IString &value);
  void defaultDir(const IString &value);
  // Sets the whole text, whereas the overload with a vector, further down, only reads: the
  // argument's type alone decides between writing and reading.
  void dirs(const IString &value);
  void filter(const IString &value);
  void position(const IString &value);
  void view(int value);
  void iconViewSize(int value);
  void treeViewSize(int value);
  void iconViewType(int value);
  void treeViewType(int value);
  void iconViewFont(const IString &value);
  void treeViewFont(const IString &value);
  void showInfoLine(const bool value);
  void showToolbar(const bool value);
  void showHoverHelp(const bool value);
  // The value is kept in an unsigned char, so the usable range is 0 to 255; 256 could not come
  // back from the getter.
  void toolbarStyle(const int value);
  void ColumnOrder(const IString &value);
  void ColumnSortKey(const int value);
  void RefreshOn(const IPH_BOOLEAN value);
  void SortAscending(const IPH_BOOLEAN value);
  void SortEnabled(const IPH_BOOLEAN value);

  // The project file as given: what reaches the file system.
  const IString &projectFile() const { return projectFile_; }
  // The project file lower-cased: what lookups compare.
  const IString &projectKey() const { return projectKey_; }
  const IString &name() const { return name_; }
  const IString &solutionFile() const { return solutionFile_; }
  const IString &optionFileName() const { return optionFileName_; }
  const IString &target() const { return target_; }
  const IString &runOptions() const { return runOptions_; }
  const IString &makefile() const { return makefile_; }
  const IString &defaultDir() const { return defaultDir_; }
  const IString &dirs() const { return dirs_; }
  void dirs(std::vector<IString> &result) const;
  const IString &filter() const { return filter_; }
  int view() const { return view_; }
  int iconViewSize() const { return iconViewSize_; }
  int treeViewSize() const { return treeViewSize_; }
  int iconViewType() const { return iconViewType_; }
  int treeViewType() const { return treeViewType_; }
  const IString &iconViewFont() const { return iconViewFont_; }
  const IString &treeViewFont() const { return treeViewFont_; }
  IPHType *filterType() const { return filterType_; }
  IPHSolutionConfig *solution() const { return solution_; }
  IPH_BOOLEAN loaded() const { return loaded_; }
  IPHProjectWindow *window() const { return window_; }
  // RESULT loses what it held and gets a copy of the list, but the files themselves are shared.
  // Ask again after files are reloaded or deleted, as the copy does not follow such changes.
  void files(std::vector<IPHFile *> &result) const { result = files_; }
  int useCount() const { return useCount_; }
  const IString &position() const { return position_; }
  int showInfoLine() const { return showInfoLine_; }
  int showToolbar() const { return showToolbar_; }
  int showHoverHelp() const { return showHoverHelp_; }
  unsigned char toolbarStyle() const { return toolbarStyle_; }
  const IString &ColumnOrder() const { return column_; }
  int ColumnSortKey() const { return sortColumn_; }
  int RefreshOn() const { return refresh_; }
  int SortAscending() const { return sortAscending_; }
  int SortEnabled() const { return sortEnabled_; }
  static const IString &origEnvTable();

  // The table of open projects.
  static Ptr find(const IString &projectFile);
  // COUNT must match the number of arguments after it: the compiler checks neither their number
  // nor their types. vaCreate takes the entries as an array of char pointers instead.
  static void create(const IString &projectFile, const IString &name, const IString &solutionFile,
                     const IString &target, const IString &runOptions, const IString &makefile,
                     const IString &defaultDir, const IString &dirs, unsigned count, ...);
  static void vaCreate(const IString &projectFile, const IString &name, const IString &solutionFile,
                       const IString &target, const IString &runOptions, const IString &makefile,
                       const IString &defaultDir, const IString &dirs, const IString &view,
                       const IString &refresh, unsigned count, char **entries);
  static void remove(const IPHProject *project);
  static IPH_BOOLEAN anyProjects();
  static void deleteAllProjects();
  static void debugAll();
  static void requestPHAction(RequestType type, IString &projectName);
  static void refreshView(IPH_CHAR *projectFile);
  static void updateSolnCfgs(IPHSolutionConfig *oldSolution, IPHSolutionConfig *newSolution);
  // The open projects, in table order.
  static std::vector<IPHProject *> openProjects();

  void debug() const;
  void loadFiles();
  void refreshAllFiles();
  // LIST is open to change by the call, so do not rely on its contents afterwards.
  void deleteFiles(std::vector<IPHFile *> &list);
  void deleteFile(IPHFile *file);
  void openWindow();
  void windowClosed();
  // An action of this project started PROCESS (its handle, which this takes over): the project's
  // window, when one is open, learns of its end.
  void actionStarted(const IString &actionName, bool isBuild, void *process);
  void refreshView();
  void setSoln(IPHSolutionConfig *solution);

private:
  void readSettings(bool &ok);
  void readWindowSettings();
  void clearFiles();
  IPHOptionFile &optionFile() const;
  // Value is deduced from both FIELD and VALUE, so their types must agree exactly. For
  // showInfoLine_, an int, a bool has to be made an int first, or the call does not compile.
  template <class Value>
  void setValue(Value &field, const Value &value, const char *section, const char *key,
                const IString &text, const char *failure);

  IString projectFile_;
  IString projectKey_;
  IString name_;
  IString solutionFile_;
  IString optionFileName_;
  IString target_, runOptions_, makefile_;
  IString defaultDir_, dirs_;
  IString filter_;
  // The values a project has before any setting is read, as are the other initializers below.
  int view_ = 1, iconViewSize_ = 2, treeViewSize_ = 2, iconViewType_ = 1, treeViewType_ = 1;
  IString iconViewFont_, treeViewFont_;
  IPHType *filterType_ = nullptr;
  IPHSolutionConfig *solution_ = nullptr;
  IPH_BOOLEAN loaded_ = 0;
  IPHProjectWindow *window_ = nullptr;
  IPHFileSystem fileSystem_;
  // Plain pointers: emptying the vector deletes no file object, so code that drops an entry must
  // also settle what becomes of the object.
  std::vector<IPHFile *> files_;
  std::vector<IString> environment_;
  // The number of handles: 1 with the first Ptr, 2 with a copy of it, and the project is deleted
  // as the last one goes. So a project given to a Ptr must come from new, not from the stack.
  int useCount_ = 0;
  // Mutable because the const getOptions calls reach the options file through the const
  // optionFile().
  mutable std::unique_ptr<IPHOptionFile> optionFile_;
  IString position_;
  int showInfoLine_ = 1, showToolbar_ = 1, showHoverHelp_ = 1;
  unsigned char toolbarStyle_ = 0;
  IString column_;
  int sortColumn_ = 2, refresh_ = 1, sortAscending_ = 1, sortEnabled_ = 0;
};
