// The project window as the project model sees it.
#pragma once

#include "iphprj.hpp"

class IPHFile;
class IPHSolutionConfig;
class IWindow;

class IPHProjectWindow {
public:
  // Whether a record of the file container is shown under a filter: ";"
  // separated name patterns ("*", "?") and hostness elements ("<..."),
  // case ignored.
  class FilterFunc {
  public:
    explicit FilterFunc(const IString &filter);
    // FILE null: a folder record, always shown.
    bool isMemberOf(const IPHFile *file) const;
    // For a file's full name with its hostness text in front.
    bool matches(const IString &fullNameWithHostness) const;

  private:
    IString filter_;
  };

  // Builds and shows the window of PROJECT and keeps a handle to it.
  explicit IPHProjectWindow(const IPHProject::Ptr &project);
  IPHProjectWindow(const IPHProjectWindow &) = delete;
  IPHProjectWindow &operator=(const IPHProjectWindow &) = delete;
  // Tells the project, then releases the handle.
  virtual ~IPHProjectWindow();

  void refreshView(bool reload, bool force);
  void refreshMenus();
  // Closes the frame; the window's teardown follows.
  void close();
  void show();
  bool isMinimized() const;
  void restore();
  void setFocus();
  // The frame that owns the window's boxes; null for the desktop.
  IWindow *frame() const;

  IPHSolutionConfig *solution() const { return solution_; }
  void setSolution(IPHSolutionConfig *solution) { solution_ = solution; }
  // The command identifier of the next tool-bar button the window makes:
  // 7500 on, never reused.
  unsigned long nextButtonId() { return nextButtonId_++; }
  int activeOptionsDialogs() const { return optionsDialogs_; }
  void setActiveOptionsDialogs(int count) { optionsDialogs_ = count; }

private:
  IPHProject::Ptr project_;
  IPHSolutionConfig *solution_ = nullptr;
  int optionsDialogs_ = 0;
  unsigned long nextButtonId_ = 7500;
};
