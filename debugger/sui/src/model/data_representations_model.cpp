// The data-representation model: languages, their types and the allowed
// representations, each list read once; the saved defaults sent on start.
#include "model/data_representations.hpp"

#include "services/session_services.hpp"
#include "settings/settings_manager.hpp"

#include <orxdftk1.h>

// Reads the toolkit's languages when the model is made, then sends the saved default
// representations back to the toolkit. The types of a language and the representations of a type
// are fetched on the first request and kept. Both of these set loaded_ before fetching, so an
// empty answer is also kept and not asked for again. Ids from a reply are copied before the next
// toolkit call, which may reuse the reply's table.
DataRepresentations::DataRepresentations(SessionServices &services) : binding_(services) {
  loadLanguages();
}

DataRepresentations::~DataRepresentations() = default;

void DataRepresentations::loadLanguages() {
  binding_.getLanguages(languageCount, languages_);
  // The records may not outlive the replies of the saved choices.
  languageList.clear();
  // A language without a name is still added, with an empty one, so that a position in
  // languageList stays equal to the toolkit's index i.
  for (uint32_t i = 0; i < languageCount; ++i)
    languageList.emplace_back(binding_, languages_[i].name != nullptr ? languages_[i].name : "", i,
                              languages_[i].id);
  for (uint32_t i = 0; i < languageCount; ++i)
    applySavedRepresentations(i);
}

RepresentationSettings *savedRepresentationSettings(const SessionServices &services) {
  SettingsManager *settings = services.settingsManager();
  if (settings == nullptr)
    return nullptr;
  return &settings->representationSettings(true);
}

void DataRepresentations::applySavedRepresentations(uint32_t languageIndex) {
  RepresentationSettings *settings = savedRepresentationSettings(binding_.services());
  // The saved rows are found by the language's position, not its id; languages past the last row
  // have no saved choice.
  if (settings == nullptr || languageIndex >= static_cast<uint32_t>(RepresentationSettings::rows))
    return;
  for (int t = 0; t < RepresentationSettings::entriesPerRow; ++t) {
    RepresentationSettings::Entry entry{};
    settings->copyEntry(static_cast<int>(languageIndex), t, entry);
    // A zero language id marks an entry with nothing to send.
    if (entry[0] == 0)
      continue;
    uint32_t count = 0;
    uint32_t *typeIds = nullptr;
    binding_.getTypesAndReps(static_cast<uint32_t>(entry[0]), count, typeIds);
    // The count tells whether the toolkit has types for that language; the ids themselves are not
    // used. For example {7, 3, 1, 5} sets representation 5 for type 3 of language 7, while {7, 3,
    // 0, 5} sends nothing.
    if (count != 0 && entry[2] != 0)
      binding_.setRepForType(static_cast<uint32_t>(entry[0]), static_cast<uint32_t>(entry[1]),
                             static_cast<uint32_t>(entry[3]));
  }
}

std::vector<DataTypeEntry> &LanguageEntry::types() {
  if (loaded_)
    return types_;
  loaded_ = true;
  uint32_t count = 0;
  uint32_t *typeIds = nullptr;
  binding_.getTypesAndReps(languageId, count, typeIds);
  // The toolkit's table lives until its next reply: copy the ids first.
  const std::vector<uint32_t> ids(typeIds, typeIds + count);
  for (uint32_t i = 0; i < ids.size(); ++i) {
    DataTypeEntry type(binding_);
    type.languageIndex = index;
    type.languageId = languageId;
    type.typeIndex = i;
    type.typeId = ids[i];
    type.name = binding_.typeName(languageId, ids[i]);
    types_.push_back(std::move(type));
  }
  return types_;
}

const std::vector<RepresentationEntry> &DataTypeEntry::representations() {
  if (loaded_)
    return representations_;
  loaded_ = true;
  uint32_t count = 0;
  uint32_t *numbers = nullptr;
  binding_.repsForType(languageId, typeId, count, numbers);
  const std::vector<uint32_t> reps(numbers, numbers + count);
  // This is a position in the list, not a representation number: with reps 4, 9, 2 and position 1,
  // defaultRep becomes 9. A position outside the list leaves defaultRep as it was.
  const uint32_t defaultPosition = binding_.defaultRepForType(languageId, typeId);
  for (uint32_t i = 0; i < reps.size(); ++i) {
    RepresentationEntry entry;
    entry.languageId = static_cast<int32_t>(languageId);
    entry.typeId = static_cast<int32_t>(typeId);
    entry.representation = static_cast<int32_t>(reps[i]);
    entry.position = static_cast<int32_t>(i);
    entry.languageIndex = languageIndex;
    entry.typeIndex = typeIndex;
    entry.name = binding_.representationName(reps[i]);
    if (i == defaultPosition)
      defaultRep = entry.representation;
    representations_.push_back(std::move(entry));
  }
  return representations_;
}
