// DataRepTK: the toolkit calls behind the data-representation model,
// through the session's services; each language and type keeps a copy.
// Failures are fatal under their "DDRTK1.n" location; the requests only beep
// while another is pending.
#pragma once

#include <cstdint>
#include <string>

class SessionServices;
struct tk_language_record;

class DataRepTK {
public:
  static constexpr int typesRequest = 54, setTypeRequest = 55, languagesRequest = 53;
  static constexpr uint32_t maximumLanguages = 20;

  explicit DataRepTK(SessionServices &services) : services_(&services) {}
  SessionServices &services() const { return *services_; }

  void getLanguages(uint32_t &count, tk_language_record *&languages);
  // COUNT 0 and no ids while a request is pending.
  void getTypesAndReps(uint32_t languageId, uint32_t &count, uint32_t *&typeIds);
  // Sends LANGUAGEID, TYPEID and POSITION (a saved entry's fields), and
  // waits.
  void setRepForType(uint32_t languageId, uint32_t typeId, uint32_t position);
  std::string typeName(uint32_t languageId, uint32_t typeId);
  void repsForType(uint32_t languageId, uint32_t typeId, uint32_t &count, uint32_t *&reps);
  uint32_t defaultRepForType(uint32_t languageId, uint32_t typeId);
  // The engine's name of representation NUMBER.
  std::string representationName(uint32_t number);

private:
  int16_t handle() const;
  // Waits for request CODE; its reply carries no change lists to apply.
  uint16_t waitWithoutChanges(int code);

  SessionServices *services_;
};
