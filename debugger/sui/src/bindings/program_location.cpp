// A program location: the names looked up from the engine's numbers, the
// numbers looked up again from the names, and the saved form.
#include "bindings/program_location.hpp"

#include <utility>

ProgramLocation::ProgramLocation(SessionServices &services, int32_t contextWord, uint16_t partId,
                                 uint16_t viewNumber, int32_t sourceFileIndex, int32_t lineNumber,
                                 int32_t entryId)
    : valid(1), contextWord(contextWord), partId(partId), viewNumber(viewNumber),
      sourceFileIndex(sourceFileIndex), lineNumber(lineNumber), entryId(entryId) {
  // The bindings report their own failures.
  ModuleTK moduleBinding(services);
  PartTK partBinding(services);
  ViewTK viewBinding(services);
  moduleId = static_cast<int32_t>(moduleBinding.partModule(partId));
  moduleName = moduleBinding.moduleDesignation(static_cast<uint32_t>(moduleId));
  partName = partBinding.partName(partId);
  fileName =
      viewBinding.fileName(ViewKey{partId, static_cast<uint32_t>(sourceFileIndex), viewNumber})
          .fileName;
  if (entryId != 0) {
    partBinding.loadPartEntries(partId);
    entryName = partBinding.entryName(static_cast<uint32_t>(entryId));
    entryBaseName = partBinding.entryBaseName(static_cast<uint32_t>(entryId));
  }
}

ProgramLocation::ProgramLocation(int32_t contextWord, std::string moduleName, std::string partName,
                                 uint16_t viewNumber, std::string fileName, int32_t lineNumber,
                                 std::string entryBaseName, std::string entryName,
                                 SessionServices *resolveWith)
    : moduleName(std::move(moduleName)), partName(std::move(partName)),
      fileName(std::move(fileName)), entryBaseName(std::move(entryBaseName)),
      entryName(std::move(entryName)), contextWord(contextWord), viewNumber(viewNumber),
      lineNumber(lineNumber) {
  if (resolveWith != nullptr)
    resolve(*resolveWith);
}

void ProgramLocation::resolve(SessionServices &services) {
  ModuleTK moduleBinding(services);
  PartTK partBinding(services);
  ViewTK viewBinding(services);
  valid = 0;
  uint32_t module = 0;
  if (moduleBinding.moduleFromDesignation(moduleName, module) != 0)
    return;
  moduleId = static_cast<int32_t>(module);
  uint16_t part = 0;
  if (partBinding.partIdFromName(module, partName, part) != 0)
    return;
  partId = part;

  viewBinding.verifyView(ViewKey{partId, 0, viewNumber});
  const int count = viewBinding.sourceFileIndices(partId, viewNumber);
  int found = -1;
  // Two files of one name: the lower index is the one.
  for (int i = 0; i < count && found < 0; ++i)
    if (viewBinding.fileName(ViewKey{partId, static_cast<uint32_t>(i), viewNumber}).fileName ==
        fileName)
      found = i;
  if (found < 0)
    return;
  sourceFileIndex = found;

  if (entryBaseName.empty() || entryName.empty()) {
    entryId = 0;
    valid = 1;
    return;
  }
  if (!partBinding.verifyPartEntries(partId))
    partBinding.loadPartEntries(partId);
  for (uint32_t entry = partBinding.nextPartEntry(partId, 0); entry != 0;
       entry = partBinding.nextPartEntry(partId, entry)) {
    const std::string name = partBinding.entryName(entry);
    const std::string baseName = partBinding.entryBaseName(entry);
    if (name == entryName && baseName == entryBaseName) {
      entryId = static_cast<int32_t>(entry);
      valid = 1;
      return;
    }
  }
}

void ProgramLocation::toolkitLocation(ToolkitLocationRecord &record, int32_t &contextWordOut,
                                      int32_t &entryIdOut) const {
  record.partId = partId;
  record.sourceFileIndex = static_cast<uint32_t>(sourceFileIndex);
  record.viewNumber = viewNumber;
  record.lineNumber = static_cast<uint32_t>(lineNumber);
  contextWordOut = contextWord;
  entryIdOut = entryId;
}

tk_location ProgramLocation::toToolkit() const {
  return tk_location{partId, static_cast<uint32_t>(sourceFileIndex), viewNumber,
                     static_cast<uint32_t>(lineNumber)};
}

bool ProgramLocation::operator==(const ProgramLocation &other) const {
  return valid == other.valid && moduleName == other.moduleName && partName == other.partName &&
         fileName == other.fileName && entryBaseName == other.entryBaseName &&
         entryName == other.entryName && contextWord == other.contextWord &&
         moduleId == other.moduleId && partId == other.partId && viewNumber == other.viewNumber &&
         sourceFileIndex == other.sourceFileIndex && lineNumber == other.lineNumber &&
         entryId == other.entryId;
}
