// IPHPjio: the store of one section-key file (projects, solutions, options).
#pragma once

#include "iphsem.hpp"
#include "iphtypes.hpp"

#include <istring.hpp>

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// A record of a section's list: a key (kind 2) or a comment (kind 3).
struct _IPHPJIORecord {
  int kind;
  std::string text;  // with the leading '+' for a key
  std::string value; // escaped; keys only
};

// A top-level record: a section (kind 1) or a comment (kind 3).
struct _IPHPJIOAppRecord {
  int kind;
  std::string text; // with the leading '-' for a section
  std::list<_IPHPJIORecord> records;
};

class IPHPjio {
public:
  // MODE: bit value 2 writes; 0x30 reads exclusively; otherwise reads.
  IPHPjio(const char *file, IPH_ULONG mode, IPH_ULONG firstWait, IPH_ULONG secondWait);
  IPHPjio(const IPHPjio &) = delete;
  IPHPjio &operator=(const IPHPjio &) = delete;
  // Writes a pending change, then releases everything.
  ~IPHPjio() noexcept(false);

  int writeProjectData(IPH_PSZ app, IPH_PSZ key, IPH_PVOID data, IPH_ULONG length, IPH_BOOL defer);
  int queryProjectDataLen(IPH_PSZ app, IPH_PSZ key, IPH_PULONG length);
  int queryProjectData(IPH_PSZ app, IPH_PSZ key, IPH_PVOID buffer, IPH_PULONG length);
  int queryProjectData(IPH_PSZ app, IPH_PSZ key, IString &value);
  _IPHPJIOAppRecord *getApp(IPH_PSZ app);

  // The format: reading from the open file and writing the model back.
  void readInFile();
  void writeOutFile();
  // Reads one line from the input; 1 when there was one.
  int lineFrom(std::string &line);

  static void binToASCII(_IPHPJIORecord *record, const char *data, unsigned long length);
  // 0 when the buffer was filled completely, 1 otherwise.
  static int ASCIIToBin(const _IPHPJIORecord *record, char *buffer, unsigned long *length);
  static void ASCIIToBin(const _IPHPJIORecord *record, IString &value);

  bool isDirty() const { return dirty_; }
  unsigned long rewriteCount() const { return rewrites_; }
  const std::list<_IPHPJIOAppRecord> &records() const { return apps_; }

private:
  void openForWriting();
  void openForReading();
  void deallocateAllMemory();
  int openShared(int &descriptor, const IString &name, int openFlags, int shareFlags);
  // Opens with one retry after the first wait; 0, -1 refused twice, or errno.
  int openWithRetry(int &descriptor, int openFlags, int shareFlags);
  // Inside a handler: releases what was obtained and throws on.
  [[noreturn]] void fail();
  int nextByte();

  int readFd_ = -1;
  int writeFd_ = -1;
  bool reading_ = false; // the input is attached
  IString fileName_;
  IString readEventName_;
  IString writeMutexName_;
  std::vector<char> buffer_;
  size_t bufferUsed_ = 0, bufferAt_ = 0;
  IPH_ULONG mode_;
  std::unique_ptr<IPHUtilMutexSem> writeMutex_;
  std::unique_ptr<IPHUtilEventSem> readEvent_;
  bool mutexHeld_ = false;
  std::list<_IPHPJIOAppRecord> apps_;
  // The first section of each name among the first appsIndexed_ records, so that finding a
  // section does not walk them all; records are only added at the end or all cleared.
  std::unordered_map<std::string, _IPHPJIOAppRecord *> appIndex_;
  size_t appsIndexed_ = 0;
  bool dirty_ = false;
  bool eventReset_ = false;
  std::mutex dataLock_;
  IPH_ULONG firstWait_;
  IPH_ULONG secondWait_;
  unsigned long rewrites_ = 0;
};
