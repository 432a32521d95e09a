// DataRepresentations: the engine's data-representation model (languages,
// types and their representations). The engine features make it on first
// use and own it. The user's default per type is kept in the representation
// settings and sent to the engine when the model is made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bindings/data_rep_tk.hpp"
#include "settings/engine_option_settings.hpp"

class SessionServices;
struct tk_language_record;

// One allowed representation of one type; the first four fields are a saved
// entry of the representation settings.
struct RepresentationEntry {
  int32_t languageId = 0, typeId = 0, representation = 0, position = 0;
  uint32_t languageIndex = 0, typeIndex = 0;
  std::string name;
  RepresentationSettings::Entry savedForm() const {
    return {languageId, typeId, representation, position};
  }
};

class DataTypeEntry {
public:
  explicit DataTypeEntry(DataRepTK binding) : binding_(binding) {}
  uint32_t languageIndex = 0, languageId = 0, typeIndex = 0, typeId = 0;
  // The engine's default as it was when the representations were loaded.
  int32_t defaultRep = 0;
  std::string name;
  // Loaded on the first call, never refreshed; sets defaultRep.
  const std::vector<RepresentationEntry> &representations();

private:
  DataRepTK binding_;
  bool loaded_ = false;
  std::vector<RepresentationEntry> representations_;
};

// One source language of the engine.
class LanguageEntry {
public:
  LanguageEntry(DataRepTK binding, std::string name, uint32_t index = 0, uint32_t languageId = 0)
      : name(std::move(name)), index(index), languageId(languageId), binding_(binding) {}
  std::string name;
  uint32_t index = 0, languageId = 0;
  // Loaded on the first call, never refreshed.
  std::vector<DataTypeEntry> &types();

private:
  DataRepTK binding_;
  bool loaded_ = false;
  std::vector<DataTypeEntry> types_;
};

class DataRepresentations {
public:
  // Reads the engine's languages and sends every saved choice, through
  // SERVICES.
  explicit DataRepresentations(SessionServices &services);
  ~DataRepresentations();
  DataRepresentations(const DataRepresentations &) = delete;
  DataRepresentations &operator=(const DataRepresentations &) = delete;

  void loadLanguages();
  // Sends every saved choice of the language at LANGUAGEINDEX (0-9; others
  // have no row in the settings).
  void applySavedRepresentations(uint32_t languageIndex);

  // In the toolkit's order; the language menus show it.
  std::vector<LanguageEntry> languageList;
  uint32_t languageCount = 0;

private:
  DataRepTK binding_;
  tk_language_record *languages_ = nullptr; // the toolkit's
};

// The saved representation settings of SERVICES (made on first need), or
// none without a settings manager.
RepresentationSettings *savedRepresentationSettings(const SessionServices &services);
