// An action's options library for one call: its options dialog and the
// parameters it gives for a run; and the action record handed to it.
#pragma once

#include "iph_plain_exports.hpp"
#include "iph_project.hpp"

#include <idll.hpp>
#include <iexcept.hpp>

#include <memory>
#include <string>

class IPHTool;
class IWindow;

// The record of ACTION for an options library; the line lists and the
// reserved strings are owned by this object.
class IPHActionRecord {
public:
  explicit IPHActionRecord(const IPHTool &action);
  ~IPHActionRecord();
  IPHActionRecord(const IPHActionRecord &) = delete;
  IPHActionRecord &operator=(const IPHActionRecord &) = delete;
  PIPH_ACTION get() { return &record_; }

private:
  IPH_ACTION record_{};
};

class IPHOptionsDll {
public:
  ORX_DECLARE_EXCEPTION(Error, IException);

  // Loads LIBRARY; raises IAccessError when it cannot.
  IPHOptionsDll(const IString &library, const IString &entryPoint);
  ~IPHOptionsDll();
  IPHOptionsDll(const IPHOptionsDll &) = delete;
  IPHOptionsDll &operator=(const IPHOptionsDll &) = delete;

  // Edits the stored block of ACTION through the library; a zero answer stores it.
  void showDialog(IWindow *parent, const IPHTool &action, IPHProject::Ptr project);
  // The parameters the library gives for ACTION over SOURCES; raises Error
  // when the library answers non-zero.
  IString getCmdLineOptions(const IPHTool &action, IPHProject::Ptr project,
                            LIST_OF_SOURCE *sources);

  // FORMAT with "%s" replaced by ENTRYPOINT, in upper case; raises
  // IAccessError for a name longer than 255 characters.
  static std::string entryName(const char *format, const IString &entryPoint);

private:
  IString library_, entryPoint_;
  std::unique_ptr<IDynamicLinkLibrary> module_;
};

extern "C" IPH_PVOID my_realloc(IPH_PVOID block, IPH_ULONG size);
