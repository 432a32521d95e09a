// What DezoViru keeps of a project between runs (the makefile's time stamp and
// the last selection), and the catalogue of actions a run can offer.
#pragma once

#include "iph_project.hpp"

#include <iphtypes.hpp>

#include <istring.hpp>

#include <cstdint>

class IPHCommandParser;
struct _ORLOP_ACTIONS_LIST;

class IPHMeam {
public:
  // Finds or loads the project of PROJECTFILE.
  explicit IPHMeam(const IString &projectFile);
  IPHMeam(const IPHMeam &) = delete;
  IPHMeam &operator=(const IPHMeam &) = delete;
  ~IPHMeam();

  // 0 when nothing is stored.
  uint32_t getTimestamp() const;
  void setTimestamp(uint32_t value);
  IString getActionSet() const;
  void setActionSet(const IString &set);
  IString getFileSet() const;
  void setFileSet(const IString &set);

  // A set text: "/action "NAME" " (or "/file ...") per entry.
  static void initActionSet(IString &set);
  static void initFileSet(IString &set);
  static void addToActionSet(IString &set, const IString &name);
  static void addToFileSet(IString &set, const IString &name);
  // Whether a name of a stored file set and a listed file name are one file: a backslash of an
  // older file set is a slash.
  static bool sameFileName(const char *stored, const char *listed);
  static int parseActionCount(const IPHCommandParser &parser);
  static int parseFileCount(const IPHCommandParser &parser);
  // At "/action" (or "/file"), in full: the name after it; the parser is left
  // on the name. Any other word raises the parser's invalid-option error.
  static IString parseActionSet(IPHCommandParser &parser);
  static IString parseFileSet(IPHCommandParser &parser);

  const IPHProject::Ptr &project() const { return project_; }

private:
  IString read(const char *key) const;
  void write(const char *key, const IString &value);

  IPHProject::Ptr project_;
};

// The kind bit of an action's name (ORLOP_KIND_*), names compared exactly.
IPH_ULONG XActions_Kind(const char *actionName);

extern "C" {
// Appends the project's usable file actions after HEAD and sets the run's
// file names in dezoviruGlobal. 0 (also after a stop), the time stamp's
// error id, 17390, 17395 or 8.
int XActions_Load(_ORLOP_ACTIONS_LIST *head);
// 1 when the makefile at PATH may be overwritten without asking.
int XActions_VerifyDates(uint32_t recorded, const char *path);
// Releases FIRST and every entry after it, with their records and texts.
void XActions_Free(_ORLOP_ACTIONS_LIST *first);
}
