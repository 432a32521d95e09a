// ORXDFHP1: the help manager of the debugger's windows. Linux has no help
// engine, so it records every call and shows nothing; tests read the call
// log and set the answers of the two questions.
#pragma once

#include <string>
#include <vector>

class IFrameWindow;
class IDynamicLinkLibrary;

class HelpManager {
public:
  HelpManager(IFrameWindow *frame, const IDynamicLinkLibrary &resources, unsigned first,
              unsigned second);
  ~HelpManager();
  HelpManager(const HelpManager &) = delete;
  HelpManager &operator=(const HelpManager &) = delete;

  void addLibraries(const char *fileName);
  void setAssociatedWindow(IFrameWindow *frame);
  void setActiveWindow(IFrameWindow *active, IFrameWindow *relative);
  void show(unsigned page, const IDynamicLinkLibrary &resources);
  void showHelpIndex();
  void showGeneralHelp();
  void showUsingHelp();
  bool isHtmlHelp() const;
  bool isHelpPageAvailable(unsigned page, const char *fileName) const;

  // The calls made, one line each: the operation, then its arguments.
  static std::vector<std::string> &callLog();
  // Answers of isHtmlHelp (false at start) and isHelpPageAvailable (true
  // for every page not marked missing).
  static void setHtmlHelp(bool html);
  static void setPageMissing(unsigned page, bool missing);
  static void resetAnswers();
};
