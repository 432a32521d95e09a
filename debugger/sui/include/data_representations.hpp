// DataRepresentations: the engine's data-representation model (languages,
// types and their representations). The engine features make it on first
// use and own it.
#pragma once

#include <string>
#include <vector>

// One source language of the engine.
class LanguageEntry {
public:
  std::string name;
};

class DataRepresentations {
public:
  // Reads the engine's representation languages and types through the
  // toolkit.
  DataRepresentations();
  ~DataRepresentations();
  DataRepresentations(const DataRepresentations &) = delete;
  DataRepresentations &operator=(const DataRepresentations &) = delete;

  // In the toolkit's order; the language menus show it.
  std::vector<LanguageEntry> languageList;
};
