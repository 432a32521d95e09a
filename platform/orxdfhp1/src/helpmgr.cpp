#include "helpmgr.hpp"

#include "idll.hpp"
#include "iframe.hpp"

#include <cstdio>
#include <mutex>
#include <set>

namespace {

struct Recorder {
  std::mutex mutex;
  std::vector<std::string> log;
  bool html = false;
  std::set<unsigned> missing;
};

// Never destroyed: a help manager held by a program's own static ends after
// this library's statics are gone, and still notes its end.
Recorder &recorder() {
  static Recorder *const r = new Recorder;
  return *r;
}

std::string frameText(const IFrameWindow *frame) {
  char text[32];
  std::snprintf(text, sizeof text, "frame %lu", frame ? frame->id() : 0ul);
  return text;
}

void note(const std::string &line) {
  std::lock_guard hold(recorder().mutex);
  recorder().log.push_back(line);
}

} // namespace

HelpManager::HelpManager(IFrameWindow *frame, const IDynamicLinkLibrary &resources, unsigned first,
                         unsigned second) {
  note("HelpManager " + frameText(frame) + " " + std::string(resources.name()) + " " +
       std::to_string(first) + " " + std::to_string(second));
}

HelpManager::~HelpManager() { note("~HelpManager"); }

void HelpManager::addLibraries(const char *fileName) {
  note(std::string("addLibraries ") + (fileName ? fileName : ""));
}

void HelpManager::setAssociatedWindow(IFrameWindow *frame) {
  note("setAssociatedWindow " + frameText(frame));
}

void HelpManager::setActiveWindow(IFrameWindow *active, IFrameWindow *relative) {
  note("setActiveWindow " + frameText(active) + " " + frameText(relative));
}

void HelpManager::show(unsigned page, const IDynamicLinkLibrary &resources) {
  note("show " + std::to_string(page) + " " + std::string(resources.name()));
}

void HelpManager::showHelpIndex() { note("showHelpIndex"); }
void HelpManager::showGeneralHelp() { note("showGeneralHelp"); }
void HelpManager::showUsingHelp() { note("showUsingHelp"); }

bool HelpManager::isHtmlHelp() const {
  note("isHtmlHelp");
  std::lock_guard hold(recorder().mutex);
  return recorder().html;
}

bool HelpManager::isHelpPageAvailable(unsigned page, const char *fileName) const {
  note("isHelpPageAvailable " + std::to_string(page) + " " + (fileName ? fileName : ""));
  std::lock_guard hold(recorder().mutex);
  return recorder().missing.count(page) == 0;
}

std::vector<std::string> &HelpManager::callLog() { return recorder().log; }

void HelpManager::setHtmlHelp(bool html) {
  std::lock_guard hold(recorder().mutex);
  recorder().html = html;
}

void HelpManager::setPageMissing(unsigned page, bool missing) {
  std::lock_guard hold(recorder().mutex);
  if (missing)
    recorder().missing.insert(page);
  else
    recorder().missing.erase(page);
}

void HelpManager::resetAnswers() {
  std::lock_guard hold(recorder().mutex);
  recorder().html = false;
  recorder().missing.clear();
  recorder().log.clear();
}
