// The module and part bindings the change walks use.
#include "bindings/module_part_tks.hpp"

#include "services/session_services.hpp"

#include <orxdftk1.h>

#include <cstdlib>

int16_t ModuleTK::handle() const { return services_->toolkitHandle(); }

int16_t PartTK::handle() const { return services_->toolkitHandle(); }

ModuleTK::Changed ModuleTK::nextChangedModule(uint32_t after) {
  Changed next;
  if (dbs_mod_get_next_changed(handle(), after, &next.id, &next.flags, &next.word) != 0) {
    services_->reportToolkitFailure("MTK1.0");
    return Changed{};
  }
  return next;
}

uint32_t ModuleTK::partModule(uint16_t partId) {
  uint32_t module = 0;
  if (dbs_mod_get_part_module(handle(), partId, &module) != 0) {
    services_->reportToolkitFailure("MTK1.2");
    return 0;
  }
  return module;
}

PartTK::Changed PartTK::nextChangedPart(uint16_t after) {
  Changed next;
  if (dbs_part_get_next_changed(handle(), after, &next.id, &next.flags, &next.word) != 0) {
    services_->reportToolkitFailure("PTK1.2");
    return Changed{};
  }
  return next;
}

std::string ModuleTK::moduleDesignation(uint32_t moduleId) {
  const char *name = nullptr;
  if (dbs_mod_get_module_designation(handle(), moduleId, &name) != 0) {
    services_->reportToolkitFailure("MTK1.3");
    return std::string();
  }
  return name != nullptr ? name : "";
}

uint16_t ModuleTK::moduleFromDesignation(const std::string &name, uint32_t &moduleId) {
  moduleId = 0;
  return dbs_mod_get_module_from_designation(handle(), name.c_str(), &moduleId);
}

std::string PartTK::partName(uint16_t partId) {
  char *name = nullptr;
  if (dbs_part_name_from_id(handle(), partId, &name) != 0) {
    services_->reportToolkitFailure("PTK1.1");
    return std::string();
  }
  // The toolkit hands over its own copy.
  std::string text = name != nullptr ? name : "";
  std::free(name);
  return text;
}

uint16_t PartTK::partIdFromName(uint32_t moduleId, const std::string &name, uint16_t &partId) {
  partId = 0;
  return dbs_mod_part_id_from_name(handle(), moduleId, name.c_str(), &partId);
}

uint32_t PartTK::partLanguage(uint16_t partId) {
  uint32_t language = 0;
  if (dbs_part_language_from_id(handle(), partId, &language) != 0) {
    services_->reportToolkitFailure("PTK1.25");
    return 0;
  }
  return language;
}

uint32_t PartTK::queryDebugInfo(uint16_t partId) {
  uint32_t field = 0;
  if (dbs_part_query_debug(handle(), partId, &field) != 0)
    services_->reportToolkitFailure("PTK1.23");
  return field;
}

bool PartTK::verifyPartEntries(uint16_t partId) {
  int fetched = 0;
  return dbs_entry_verify_part_get_entrys(handle(), partId, &fetched) == 0 && fetched != 0;
}

void PartTK::loadPartEntries(uint16_t partId) {
  if (services_->isRequestPending()) {
    services_->beep();
    return;
  }
  int fetched = 0;
  if (dba_entry_get_part_entrys(handle(), entriesToken, partId, &fetched) != 0) {
    services_->reportToolkitFailure("PTK1.3");
    return;
  }
  // Entries already held are not fetched again: nothing to wait for.
  if (fetched != 0)
    return;
  if (services_->waitForEngineReply(entriesToken, nullptr) != 0)
    services_->reportToolkitFailure("PTK1.4");
}

void PartTK::searchForEntry(uint16_t partId, const std::string &name, uint8_t flag) {
  if (services_->isRequestPending()) {
    services_->beep();
    return;
  }
  if (dba_entry_search_for_entry(handle(), entriesToken, partId, name.c_str(), flag) != 0) {
    services_->reportToolkitFailure("PTK1.8");
    return;
  }
  if (services_->waitForEngineReply(entriesToken, nullptr) != 0)
    services_->reportToolkitFailure("PTK1.9");
}

uint32_t PartTK::searchHandle() {
  uint32_t search = 0;
  if (dbs_entry_get_search_handle(handle(), &search) != 0)
    services_->reportToolkitFailure("PTK1.15");
  return search;
}

uint32_t PartTK::searchCount(uint32_t search) {
  uint32_t count = 0;
  if (dbs_entry_get_search_count(handle(), search, &count) != 0)
    services_->reportToolkitFailure("PTK1.16");
  return count;
}

uint32_t PartTK::nextSearchEntry(uint32_t search, uint32_t after) {
  uint32_t next = 0;
  if (dbs_entry_get_next_search_entry(handle(), search, after, &next) != 0)
    services_->reportToolkitFailure("PTK1.17");
  return next;
}

void PartTK::freeSearchHandle(uint32_t search) {
  if (dbs_entry_free_search_handle(handle(), search) != 0)
    services_->reportToolkitFailure("PTK1.18");
}

uint16_t PartTK::entryPartId(uint32_t entryId) {
  uint16_t part = 0;
  if (dbs_entry_get_part_id(handle(), entryId, &part) != 0)
    services_->reportToolkitFailure("PTK1.11");
  return part;
}

ModuleTK::Changed ModuleTK::nextModule(uint32_t after) {
  Changed next;
  if (dbs_mod_get_next_module(handle(), after, &next.id, &next.word) != 0) {
    services_->reportToolkitFailure("MTK1.1");
    return Changed{};
  }
  return next;
}

std::string ModuleTK::moduleLocation(uint32_t moduleId) {
  const char *location = nullptr;
  if (dbs_mod_get_module_location(handle(), moduleId, &location) != 0) {
    services_->reportToolkitFailure("MTK1.7");
    return std::string();
  }
  return location != nullptr ? location : "";
}

uint16_t ModuleTK::partCount(uint32_t moduleId) {
  uint16_t count = 0;
  if (dbs_mod_get_no_partids(handle(), moduleId, &count) != 0)
    services_->reportToolkitFailure("MTK1.5");
  return count;
}

std::vector<uint16_t> ModuleTK::partIds(uint32_t moduleId) {
  const uint16_t count = partCount(moduleId);
  const uint16_t *ids = nullptr;
  if (dbs_mod_get_partids(handle(), moduleId, &ids) != 0) {
    services_->reportToolkitFailure("MTK1.6");
    return {};
  }
  return ids != nullptr ? std::vector<uint16_t>(ids, ids + count) : std::vector<uint16_t>();
}

void ModuleTK::removeModule(uint32_t moduleId) {
  if (services_->isRequestPending()) {
    services_->beep();
    return;
  }
  if (dba_module_remove(handle(), removeToken, moduleId) != 0) {
    services_->reportToolkitFailure("MTK1.9");
    return;
  }
  if (services_->waitForEngineReply(removeToken, nullptr) != 0)
    services_->reportToolkitFailure("MTK1.9");
}

PartTK::Changed PartTK::nextPart(uint16_t after) {
  Changed next;
  if (dbs_part_get_next_part(handle(), after, &next.id, &next.word) != 0) {
    services_->reportToolkitFailure("PTK1.5");
    return Changed{};
  }
  return next;
}

uint32_t PartTK::nextPartEntry(uint16_t partId, uint32_t after) {
  uint32_t next = 0;
  if (dbs_entry_get_next_part_entry(handle(), partId, after, &next) != 0)
    services_->reportToolkitFailure("PTK1.0");
  return next;
}

std::string PartTK::entryName(uint32_t entryId) {
  const char *name = nullptr;
  if (dbs_entry_get_name(handle(), entryId, &name) != 0) {
    services_->reportToolkitFailure("PTK1.7");
    return std::string();
  }
  return name != nullptr ? name : "";
}

std::string PartTK::entryBaseName(uint32_t entryId) {
  const char *name = nullptr;
  if (dbs_entry_get_base_name(handle(), entryId, &name) != 0) {
    services_->reportToolkitFailure("PTK1.24");
    return std::string();
  }
  return name != nullptr ? name : "";
}

void PartTK::entryFileContext(uint32_t entryId, uint16_t viewNumber, uint32_t &fileIndex,
                              uint32_t &line) {
  if (dbs_entry_get_file_context(handle(), entryId, viewNumber, &fileIndex, &line) != 0)
    services_->reportToolkitFailure("PTK1.11.1");
  // The entry's location numbers its source files from 1, as the engine
  // does; the views count them from 0, as the threads' locations do.
  if (fileIndex != 0)
    --fileIndex;
}

void PartTK::entryLineInfo(uint32_t entryId, uint16_t viewNumber, uint32_t &fileIndex,
                           uint32_t &line) {
  // A view the entry has no line location in is no failure.
  fileIndex = line = 0;
  if (dbs_entry_get_line_info(handle(), entryId, viewNumber, &fileIndex, &line) == 0)
    return;
  // The entry's line locations are fetched once, when first asked for.
  if (services_->isRequestPending() ||
      dba_entry_get_line_number(handle(), lineNumbersToken, entryId) != 0 ||
      services_->waitForEngineReply(lineNumbersToken, nullptr) != 0 ||
      dbs_entry_get_line_info(handle(), entryId, viewNumber, &fileIndex, &line) != 0)
    fileIndex = line = 0;
}
