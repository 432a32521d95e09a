// The per-project options file: option data of actions by scope, with the
// day and time they were stored.
#pragma once

#include "iph_project.hpp"
#include "iphprjio.hpp"

#include <istring.hpp>

class IDate;
class ITime;

class IPHOptionFile {
public:
  // OWNER is the project whose options these are (null: none known).
  explicit IPHOptionFile(const IString &fileName, IPHProject *owner = nullptr);
  IPHOptionFile(const IPHOptionFile &) = delete;
  IPHOptionFile &operator=(const IPHOptionFile &) = delete;
  virtual ~IPHOptionFile();

  void getOptions(const IString &action, IPHProject::ToolScope scope, IString &options, IDate &date,
                  ITime &time);
  void xgetOptions(const IString &action, IPHProject::ToolScope scope, IString &options,
                   IDate &date, ITime &time);
  void setOptions(const IString &action, IPHProject::ToolScope scope, const IString &options);
  const IString &fileName() const { return fileName_; }

private:
  IPHProjectIO io_;
  IString fileName_;
  IPHProject *owner_;
};

IString makeMajorKey(IPHProject::ToolScope scope, const IString &action);
