// The module and part toolkit bindings: no state of their own but the
// session's services they are made with; each call goes to the session's
// toolkit handle, a failure is fatal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SessionServices;

class ModuleTK {
public:
  explicit ModuleTK(SessionServices &services) : services_(&services) {}
  struct Changed {
    uint32_t id = 0; // 0 after the last
    uint8_t flags = 0;
    uint32_t word = 0;
  };
  // A change flag of a module that was removed.
  static constexpr uint8_t removedFlag = 0x20;
  // The changed module after AFTER (0: the first).
  Changed nextChangedModule(uint32_t after);
  // The module that holds part PARTID.
  uint32_t partModule(uint16_t partId);
  std::string moduleDesignation(uint32_t moduleId);
  // The module called NAME; the toolkit's code, MODULEID 0 when it fails.
  uint16_t moduleFromDesignation(const std::string &name, uint32_t &moduleId);
  static constexpr uint16_t removeToken = 71;
  // The module after AFTER (0: the first) that was not removed; id 0 ends.
  Changed nextModule(uint32_t after);
  std::string moduleLocation(uint32_t moduleId);
  uint16_t partCount(uint32_t moduleId);
  std::vector<uint16_t> partIds(uint32_t moduleId);
  // Beeps and sends nothing while a request is outstanding.
  void removeModule(uint32_t moduleId);

private:
  int16_t handle() const;

  SessionServices *services_;
};

class PartTK {
public:
  explicit PartTK(SessionServices &services) : services_(&services) {}
  struct Changed {
    uint16_t id = 0; // 0 after the last
    uint8_t flags = 0;
    uint32_t word = 0;
  };
  static constexpr uint8_t removedFlag = 0x10;
  static constexpr uint16_t entriesToken = 46, lineNumbersToken = 47;
  Changed nextChangedPart(uint16_t after);

  std::string partName(uint16_t partId);
  // The part NAME of module MODULEID; the toolkit's code, PARTID 0 when it
  // fails.
  uint16_t partIdFromName(uint32_t moduleId, const std::string &name, uint16_t &partId);
  // The part's language code; 0 when the query fails (reported).
  uint32_t partLanguage(uint16_t partId);
  uint32_t queryDebugInfo(uint16_t partId);
  // Whether the toolkit holds the part's entries.
  bool verifyPartEntries(uint16_t partId);
  // Fetches the part's entries and waits for them.
  void loadPartEntries(uint16_t partId);
  // Asks the engine for the entries called NAME (in PARTID, or anywhere
  // for 0) and waits for the answer.
  void searchForEntry(uint16_t partId, const std::string &name, uint8_t flag);
  uint32_t searchHandle();
  uint32_t searchCount(uint32_t search);
  uint32_t nextSearchEntry(uint32_t search, uint32_t after);
  void freeSearchHandle(uint32_t search);
  uint16_t entryPartId(uint32_t entryId);
  // The part after AFTER (0: the first), 0 at the end.
  Changed nextPart(uint16_t after);
  // The part's entry after AFTER (0: the first), 0 at the end.
  uint32_t nextPartEntry(uint16_t partId, uint32_t after);
  std::string entryName(uint32_t entryId);
  std::string entryBaseName(uint32_t entryId);
  // The source file index (counted from 0) and line of the entry in VIEWNUMBER.
  void entryFileContext(uint32_t entryId, uint16_t viewNumber, uint32_t &fileIndex, uint32_t &line);
  // The same from the entry's line location in VIEWNUMBER (fetched from the
  // engine and waited for when the toolkit holds none yet); both 0 when it
  // has none there.
  void entryLineInfo(uint32_t entryId, uint16_t viewNumber, uint32_t &fileIndex, uint32_t &line);

private:
  int16_t handle() const;

  SessionServices *services_;
};
