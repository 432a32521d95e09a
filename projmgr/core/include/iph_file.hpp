// One file of a project, and a set of selected files.
#pragma once

#include <iphfsys.hpp>
#include <iphtypes.hpp>

#include <ihandle.hpp>
#include <istring.hpp>

#include <vector>

class IDate;
class ITime;
class IPHFileTool;
class IPHSolutionConfig;

class IPHFile {
public:
  IPHFile(const IString &fullName, const IPHSolutionConfig &solution);
  IPHFile(const IPHFileFound &entry, const IPHSolutionConfig &solution, const bool isHost);
  IPHFile(const IPHFile &) = default;
  IPHFile &operator=(const IPHFile &) = default;
  virtual ~IPHFile();

  IString fullName() const { return fullName_; }
  IString name() const;
  IString extension() const;
  IString location() const;
  bool isMakeFile() const;
  bool isHost() const { return isHost_; }
  IString fullNameWithHostness() const;
  // The icon of the first matching icon category, chosen on the first call.
  IPointerHandle icon() const;
  IPHFileTool *defaultTool() const;
  void getTools(std::vector<IPHFileTool *> &result) const;
  unsigned long getNumberOfTools() const;
  void refresh() const;
  void parseName() const;
  // False, with nothing filled, for a file made from a bare name.
  bool creationDateTime(IDate *date, ITime *time) const;
  bool writeDateTime(IDate *date, ITime *time) const;
  bool accessDateTime(IDate *date, ITime *time) const;
  IString getAttributeString() const;
  unsigned long size() const { return size_; }
  IPH_ULONG attributes() const { return attributes_; }
  const IPHSolutionConfig &solution() const { return *solution_; }

private:
  void workOutTools() const;
  bool dateTime(const IPH_FileTime &stamp, IDate *date, ITime *time) const;

  IString fullName_;
  mutable IString name_;
  mutable IString extension_;
  mutable IString location_ = ".\\";
  mutable bool isMakeFile_ = false;
  mutable bool actionsStale_ = true;
  mutable bool nameStale_ = true;
  mutable bool iconStale_ = true;
  mutable IPointerHandle icon_;
  bool isHost_ = false;
  bool fromEntry_ = false;
  IPH_FileTime creationTime_, writeTime_, accessTime_;
  IPH_ULONG attributes_ = 0;
  IPH_ULONG size_ = 0;
  const IPHSolutionConfig *solution_;
  mutable std::vector<IPHFileTool *> actions_;
};

// Selected files; they are not owned.
class IPHFileSet {
public:
  IPHFileSet() = default;
  virtual ~IPHFileSet();
  void add(IPHFile &file) { files_.push_back(&file); }
  void getFiles(std::vector<IPHFile *> &result) const { result = files_; }
  // Appends the actions that can run on every file of the set.
  void getTools(std::vector<IPHFileTool *> &result) const;

private:
  std::vector<IPHFile *> files_;
};

// The host (84) or local (85) marker text of the resource library.
IString iphMarkerText(bool host);
