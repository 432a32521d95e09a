// Host (mainframe) libraries listed like directories.
#pragma once

#include "iphtypes.hpp"

#include <istring.hpp>
#include <windows.h>

#include <string>
#include <vector>

// The members of one host library, from the listing its script writes.
class hostFile {
public:
  IString findFirstHost(char *library);
  IString findNextHost();
  void GetAliasNames(char *text);
  // Reads a listing file (the format ORXMDIR.CMD writes) into the names.
  void readListing(const std::string &path);

  IString extension;

private:
  std::vector<IString> names_;
  size_t cursor_ = 0;
};

extern "C" {
IPH_BOOLEAN IphIsDirectoryOnHost(IString &path);
void FillInWinData(WIN32_FIND_DATAA *record, const IString &name, const IString &extension);
HANDLE FindFirstFileHost(const char *pattern, WIN32_FIND_DATAA *record);
BOOL FindNextFileHost(HANDLE handle, WIN32_FIND_DATAA *record);
BOOL FindCloseHost(HANDLE handle);
}
