// The engine-side option records and the profile's content choice.
#include "settings/engine_option_settings.hpp"

#include "bindings/engine_option_tks.hpp"
#include "bindings/source_path_tk.hpp"
#include "services/engine_capabilities.hpp"
#include "services/session_services.hpp"
#include "settings/profile_stream.hpp"
#include "settings/settings_defaults.hpp"

// The environment's record holds as many texts as the engine takes.
static_assert(EnvironmentSettings::maximumCount == EnvironmentTK::maximumCount);

// ---- ExceptionSettings ----

ExceptionSettings::ExceptionSettings(bool) { fillFromEngine(); }

// Replaces whatever was held with the engine's current defaults. Entries of statuses past count
// are not touched, so count alone says how many are valid.
void ExceptionSettings::fillFromEngine() {
  filled = 1;
  const std::vector<uint32_t> defaults = ExceptionTK(currentSessionServices()).exceptionDefaults();
  // The engine may report more exceptions than the fixed record holds; the surplus is dropped so
  // that the copy below stays inside statuses.
  count = static_cast<uint32_t>(defaults.size());
  if (count > maximumCount)
    count = maximumCount;
  for (uint32_t i = 0; i < count && i < defaults.size(); ++i)
    statuses[i] = defaults[i];
}

// newStatuses must hold at least as many words as the clamped count. Setting filled marks the
// record as holding real values, just as the engine's defaults do.
void ExceptionSettings::fillFromDialog(uint32_t newCount, const uint32_t *newStatuses) {
  count = newCount > maximumCount ? maximumCount : newCount;
  for (uint32_t i = 0; i < count; ++i)
    statuses[i] = newStatuses[i];
  filled = 1;
}

// Layout: the count, that many statuses, then filled and reserved, each a 4-byte word. Five
// statuses therefore take 8 words, 32 bytes.
ProfileOutputStream &ExceptionSettings::write(ProfileOutputStream &stream) const {
  writeProfileULong(stream, count);
  for (uint32_t i = 0; i < count; ++i)
    writeProfileULong(stream, statuses[i]);
  writeProfileLong(stream, filled);
  writeProfileLong(stream, reserved);
  return stream;
}

// Expects count to be set already, since a stored record is accepted only when its count equals
// the present one. Either way the stream ends up just behind the record, so whatever follows it is
// read from the right place.
ProfileInputStream &ExceptionSettings::read(ProfileInputStream &stream) {
  uint32_t stored = 0;
  readProfileULong(stream, stored);
  if (stream.fail())
    return stream;
  if (stored == count) {
    for (uint32_t i = 0; i < count; ++i)
      readProfileULong(stream, statuses[i]);
    readProfileLong(stream, filled);
    readProfileLong(stream, reserved);
    return stream;
  }
  // Saved for another engine: step over the statuses and the two words.
  if (static_cast<uint64_t>(stored) * 4 + 8 > stream.bytesLeft()) {
    // The file cannot hold what the count claims. Failing the stream makes the later profile reads
    // skip instead of taking values from the wrong offset.
    stream.setstate(std::ios::failbit | std::ios::eofbit);
    return stream;
  }
  // With 3 statuses stored, 3 + 2 = 5 words are dropped, the same 20 bytes that the test above
  // asked for. The 64-bit arithmetic keeps a huge stored count from wrapping round to a small one.
  for (uint64_t i = 0; i < static_cast<uint64_t>(stored) + 2; ++i) {
    uint32_t dropped = 0;
    readProfileULong(stream, dropped);
  }
  return stream;
}

// ---- EnvironmentSettings and SourcePathSettings ----

EnvironmentSettings::EnvironmentSettings(bool withDefaults) {
  // Without defaults the list starts with no texts, and read() then sizes it from the stream.
  if (withDefaults)
    takeEntries(EnvironmentTK(currentSessionServices()).defaultEnvironment());
}

SourcePathSettings::SourcePathSettings(bool withDefaults) {
  if (withDefaults)
    takeEntries(SourcePathTK(currentSessionServices()).defaultPaths());
}

// Takes the vector by value and moves it in. Entries and count change together here, which write()
// and read() rely on.
void TextListSettings::takeEntries(std::vector<IString> entries) {
  entries_ = std::move(entries);
  count_ = static_cast<int32_t>(entries_.size());
}

// Gives null for a negative or too large index. The pointer goes straight into entries_, so it
// must not be kept across takeEntries() or read().
const IString *TextListSettings::entry(int index) const {
  return index >= 0 && static_cast<size_t>(index) < entries_.size() ? &entries_[index] : nullptr;
}

// Replaces an existing text only; an index outside the list is ignored and never makes it grow.
void TextListSettings::setEntry(int index, const IString &text) {
  if (index >= 0 && static_cast<size_t>(index) < entries_.size())
    entries_[index] = text;
}

ProfileOutputStream &TextListSettings::write(ProfileOutputStream &stream) const {
  writeProfileLong(stream, count_);
  for (int32_t i = 0; i < count_ && static_cast<size_t>(i) < entries_.size(); ++i)
    writeProfileString(stream, entries_[i]);
  return stream;
}

// Rejects a bad count before anything is changed or allocated, so the present texts survive that
// failure.
ProfileInputStream &TextListSettings::read(ProfileInputStream &stream) {
  int32_t stored = 0;
  readProfileLong(stream, stored);
  if (stream.fail())
    return stream;
  // Each text takes at least its 4-byte length.
  if (stored < 0 || static_cast<uint32_t>(stored) > maximumCount ||
      static_cast<uint64_t>(stored) * 4 > stream.bytesLeft()) {
    stream.setstate(std::ios::failbit | std::ios::eofbit);
    return stream;
  }
  // A list of another length is thrown away and built anew: with 3 texts held and 5 stored, five
  // empty ones are made and then filled. With equal counts the texts are read over the present
  // ones.
  if (!entries_.empty() && count_ != stored)
    entries_.clear();
  count_ = stored;
  if (entries_.empty())
    entries_.assign(static_cast<size_t>(stored), IString());
  // Indexing is valid here because entries_ now has exactly the stored number of elements.
  for (int32_t i = 0; i < stored; ++i)
    readProfileString(stream, entries_[i]);
  return stream;
}

// ---- MessageQueueSettings ----

MessageQueueSettings::MessageQueueSettings(bool withDefaults) {
  if (withDefaults)
    fillFromEngine();
}

void MessageQueueSettings::fillFromEngine() {
  const VJDebuggingTK::Mode mode = VJDebuggingTK(currentSessionServices()).queryDefaults();
  store(mode.queueMode, mode.entryIndex, mode.queueSwitch);
}

// Sends the three held values to the engine; the counterpart of fillFromEngine(), which only takes
// the engine's defaults.
void MessageQueueSettings::applyToEngine() {
  VJDebuggingTK::Mode mode;
  mode.queueMode = queueMode;
  mode.entryIndex = entryIndex;
  mode.queueSwitch = queueSwitch;
  VJDebuggingTK(currentSessionServices()).setMode(mode);
}

// The parameter order differs from the saved order, where queueMode comes last.
void MessageQueueSettings::store(uint8_t newQueueMode, uint8_t newEntryIndex,
                                 uint8_t newQueueSwitch) {
  queueMode = newQueueMode;
  entryIndex = newEntryIndex;
  queueSwitch = newQueueSwitch;
}

// Each of these bytes is widened to a 4-byte word, so the record takes 12 bytes. The order must
// stay the same as in read().
ProfileOutputStream &MessageQueueSettings::write(ProfileOutputStream &stream) const {
  writeProfileULong(stream, entryIndex);
  writeProfileULong(stream, queueSwitch);
  writeProfileULong(stream, queueMode);
  return stream;
}

ProfileInputStream &MessageQueueSettings::read(ProfileInputStream &stream) {
  readProfileULong(stream, entryIndex);
  readProfileULong(stream, queueSwitch);
  readProfileULong(stream, queueMode);
  return stream;
}

// ---- RepresentationSettings ----

RepresentationSettings::RepresentationSettings(bool) {}

// No dimensions are stored with the table. Changing the size of Row, Entry or table_ therefore
// changes the record's length and shifts everything saved after it.
ProfileOutputStream &RepresentationSettings::write(ProfileOutputStream &stream) const {
  writeProfileLong(stream, leadingWord_);
  for (const Row &row : table_)
    for (const Entry &entry : row)
      for (int32_t value : entry)
        writeProfileLong(stream, value);
  return stream;
}

ProfileInputStream &RepresentationSettings::read(ProfileInputStream &stream) {
  readProfileLong(stream, leadingWord_);
  for (Row &row : table_)
    for (Entry &entry : row)
      for (int32_t &value : entry)
        readProfileLong(stream, value);
  return stream;
}

// ---- ProcessSettings ----

ProcessSettings::ProcessSettings(bool withDefaults) {
  if (withDefaults)
    fillDefaults();
}

// Starts from a fixed mask and adds a bit for each window kind the engine says it supports, so the
// default content depends on the connected engine.
void ProcessSettings::fillDefaults() {
  const EngineCapabilities engine;
  contentMask = 234;
  if (engine.hasStackWindow() != 0)
    contentMask |= stackWindows;
  if (engine.hasRegistersWindow() != 0)
    contentMask |= registersWindows;
  if (engine.hasStorageWindow() != 0)
    contentMask |= storageWindows;
  if (engine.hasCommandLogWindow() != 0)
    contentMask |= commandLog;
  if (engine.canShowStatusInfo() != 0)
    contentMask |= statusInfo;
  componentsFlag = 1;
}

// The engine's answer overrides the saved choice: the result is 0 when it has general function 30.
// componentsFlag itself is not altered, so write() still saves the user's value.
int32_t ProcessSettings::componentSettings() const {
  return EngineCapabilities().hasGeneralFunction30() != 0 ? 0 : componentsFlag;
}

ProfileOutputStream &ProcessSettings::write(ProfileOutputStream &stream) const {
  writeProfileLong(stream, componentsFlag);
  writeProfileULong(stream, contentMask);
  return stream;
}

// Same order as write(): the flag first, then the mask.
ProfileInputStream &ProcessSettings::read(ProfileInputStream &stream) {
  readProfileLong(stream, componentsFlag);
  readProfileULong(stream, contentMask);
  return stream;
}
