// The source file table: a file index is a position in it. Entries keep where their file was
// included from, so positions of different files can be put in inclusion order.
#pragma once

#include <cstdint>
#include <memory>

namespace orx::fe {

class FeClassType;
class FeDecl;

// What code of a file uses that would have to be declared again to compile it apart: a text in
// source form ("extern int x;", "class A;"), or only another file's index.
struct FeDependencyRecord {
  std::unique_ptr<FeDependencyRecord> link;
  std::unique_ptr<char[]> text; // null for a record that only marks a dependency
  const void *entity = nullptr; // the class, for class records
  uint16_t length = 0;
  uint16_t dependencyIndex = 0; // nonzero for file-dependency records
  uint8_t byte = 0;
  uint8_t mark = 0; // the instantiation-file writer's: the old file has the record's line
};

// A dependency index that stands for an implementation file of the header.
inline constexpr uint16_t kFeImplementationDependency = 0xFFFF;

// A needed template instantiation, as the line the header's instantiation file lists it with.
struct FeInstRecord {
  std::unique_ptr<FeInstRecord> link;
  std::unique_ptr<char[]> text;
  uint32_t word = 0;
  int32_t bucket = 0;
  uint16_t length = 0;
  uint8_t undeclared = 0; // the line belongs after "#pragma undeclared"
  uint8_t written = 0;
};

// A file that holds the template definitions of a header.
struct FeImplementationFile {
  std::unique_ptr<FeImplementationFile> link;
  std::unique_ptr<char[]> name;
};

struct FeFileEntry {
  uint32_t word0 = 0;                // the time stamp, once the instantiation files need it
  const char *name = nullptr;        // the table's copy (entry 0: the caller's text)
  const char *displayName = nullptr; // shown instead of the name when present
  uint32_t word3 = 0;
  std::unique_ptr<FeImplementationFile> implementationFiles;
  uint32_t bucketSetting = 0; // copied from the front-end setting at creation
  uint32_t word6 = 0;
  uint32_t includeLine = 0;     // line of the including file
  uint16_t includeFile = 0;     // index of the including file
  uint16_t dependencyIndex = 0; // the entry's own index at creation
  std::unique_ptr<FeInstRecord> instantiations; // newest first
  std::unique_ptr<FeDependencyRecord> dependencies;
  uint8_t bytes[6] = {0, 0, 0, 0, 0, 0};
  uint32_t inputWord = 0;
  uint32_t word14 = 0;

  std::unique_ptr<char[]> ownedName;
  std::unique_ptr<char[]> ownedDisplay;
};

inline constexpr uint32_t kFeMaxFiles = 32759;

// Makes the table when there is none and names entry 0 NAME (kept, not copied). The count stays.
void feFileTableStart(const char *name);
// Adds a file (LENGTH bytes of NAME; a DISPLAYLENGTH of 0 copies DISPLAY up to its NUL). With
// REUSE an entry of that name is answered instead. At the file limit message 3343 is reported and
// the last entry stands for the file.
int32_t feAddFile(const char *name, uint32_t length, const char *display, uint32_t displayLength,
                  bool reuse);
// The index of NAME; with ADD a new entry when absent, else -1.
int32_t feFileIndex(const char *name, bool add);
// The display name, else the name; "" for an index past the count (entry 0 always answers).
const char *feFileName(uint32_t index);
const char *feFileNameRaw(uint32_t index);
// Whether position (A, LINEA) comes before (B, LINEB) in inclusion order; B = -1 is after all.
bool feIncludedBefore(int32_t a, uint32_t lineA, int32_t b, uint32_t lineB);
void feSetIncludedFrom(uint32_t index, uint16_t includingFile, uint32_t line);
void feSetFileWord(uint32_t index, uint32_t value);

// Records that FILE depends on OTHER (through OTHER's dependency index).
void feAddFileDependency(uint32_t file, uint32_t other);
// Every entry's records that declare ENTITY become records of FILE's dependency instead (empty
// ones where the entry already depends on that file); nothing without a dependency index.
void feReplaceDependencyEntity(const void *entity, uint32_t file);
// Records a use in FILE of a file-level declaration ("extern ...;") or of a class ("class ...;").
void feNoteDeclUse(uint32_t file, const FeDecl &decl);
void feNoteClassUse(uint32_t file, FeClassType &cls);
const FeDependencyRecord *feFileDependencies(uint32_t file);

// The entry of INDEX, or null past the count.
FeFileEntry *feFileEntry(uint32_t index);
// What new entries copy as their bucket count (the `tempmax` option; 1 unless set).
uint32_t &feFileBucketSetting();

uint32_t feFileCount();
uint32_t feFileCapacity();
// Empties the table (a new front-end state starts without files).
void feFileTableReset();

} // namespace orx::fe
