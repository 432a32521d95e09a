// The source file table.
#include "fe/fe_file_table.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"
#include "pp/pp_input.h"

#include <cstring>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// The vector's size is the room made so far and count is the part in use; entries from count on
// are blank, except entry 0 after feFileTableStart.
struct Table {
  std::vector<FeFileEntry> entries; // capacity grows in steps of 20
  uint32_t count = 0;
};

Table &table() {
  static Table t;
  return t;
}

// The text must have n readable characters; it need not end in a zero, as one is added.
std::unique_ptr<char[]> copyOf(const char *text, size_t n) {
  auto out = std::make_unique<char[]>(n + 1);
  if (n)
    std::memcpy(out.get(), text, n);
  out[n] = 0;
  return out;
}

void grow(Table &t) {
  // A new array of 20 more entries; entries keep their names (the texts do not move).
  std::vector<FeFileEntry> bigger(t.entries.size() + 20);
  for (size_t i = 0; i < t.entries.size(); ++i)
    bigger[i] = std::move(t.entries[i]);
  t.entries = std::move(bigger);
}

// The name need not end at length, but the entry must. With length 3, entry "a.h" matches the name
// "a.hpp", while entry "a.hpp" does not, since its fourth character is not the end.
bool sameName(const char *entry, const char *name, size_t length) {
  return entry && std::strncmp(entry, name, length) == 0 && entry[strnlen(entry, length)] == 0 &&
         std::strlen(entry) == length;
}

} // namespace

// Names entry 0 without counting it. The name is not copied, so the caller's text must outlive its
// use here. A feAddFile on a table with count 0 fills entry 0 afresh.
void feFileTableStart(const char *name) {
  Table &t = table();
  if (t.entries.empty())
    grow(t);
  FeFileEntry &e = t.entries[0];
  e.name = name;
  e.ownedName.reset();
  e.displayName = nullptr;
  e.ownedDisplay.reset();
}

// Returns the index of the file. The name ends at its first zero or at length, whichever comes
// first, and is copied. With reuse, an existing entry of that name is returned and its display
// name is left as it was.
int32_t feAddFile(const char *name, uint32_t length, const char *display, uint32_t displayLength,
                  bool reuse) {
  Table &t = table();
  if (!name)
    name = "";
  const size_t n = strnlen(name, length);
  if (reuse)
    for (uint32_t i = 0; i < t.count; ++i)
      if (sameName(t.entries[i].name, name, n))
        return static_cast<int32_t>(i);
  // A full table is reported, and the last entry's index is returned so that the caller still has
  // a valid one.
  if (t.count == kFeMaxFiles) {
    orx::pp::PpSourcePosition pos;
    orx::pp::ppCurrentPosition(pos);
    feReportAtLine(3343, pos.file, pos.line);
    return static_cast<int32_t>(t.count - 1);
  }
  // Must come before the reference below is taken, because growing moves the entries.
  if (t.count == t.entries.size())
    grow(t);
  FeFileEntry &e = t.entries[t.count];
  e = FeFileEntry{};
  e.ownedName = copyOf(name, n);
  e.name = e.ownedName.get();
  if (display) {
    // A displayLength of 0 means that the display text ends at its zero.
    e.ownedDisplay =
        copyOf(display, displayLength ? strnlen(display, displayLength) : std::strlen(display));
    e.displayName = e.ownedDisplay.get();
  }
  // Starts as the file's own index. The first file therefore has 0, which the dependency functions
  // below take as no file.
  e.dependencyIndex = static_cast<uint16_t>(t.count);
  e.bucketSetting = feFileBucketSetting();
  return static_cast<int32_t>(t.count++);
}

int32_t feFileIndex(const char *name, bool add) {
  Table &t = table();
  const size_t n = name ? std::strlen(name) : 0;
  for (uint32_t i = 0; i < t.count; ++i)
    if (sameName(t.entries[i].name, name ? name : "", n))
      return static_cast<int32_t>(i);
  // The search has just failed, so reuse is off to spare a second one. A null name is looked up
  // and added as an empty one.
  return add ? feAddFile(name, static_cast<uint32_t>(n), nullptr, 0, false) : -1;
}

// Index 0 is accepted even while count is 0, so the name from feFileTableStart can be read; the
// second test covers a table with no room yet. The display name wins over the real one.
const char *feFileName(uint32_t index) {
  const Table &t = table();
  if ((index != 0 && index >= t.count) || index >= t.entries.size())
    return "";
  const FeFileEntry &e = t.entries[index];
  if (e.displayName)
    return e.displayName;
  return e.name ? e.name : "";
}

// Ignores the display name and, unlike feFileName, gives an empty text for entry 0 until it is
// counted.
const char *feFileNameRaw(uint32_t index) {
  const Table &t = table();
  if (index >= t.count)
    return "";
  return t.entries[index].name ? t.entries[index].name : "";
}

// True when the place in b comes before the place in a. Index -1 for b counts as before
// everything, and two places in one file give false without a look at the lines.
bool feIncludedBefore(int32_t a, uint32_t lineA, int32_t b, uint32_t lineB) {
  if (b == -1)
    return true;
  if (a == -1 || a == b)
    return false;
  const Table &t = table();
  auto valid = [&](int32_t i) { return i >= 0 && static_cast<uint32_t>(i) < t.count; };
  if (b < a) {
    bool answer = true;
    for (int32_t f = a; valid(f);) {
      const FeFileEntry &e = t.entries[f];
      const int32_t up = e.includeFile;
      if (up == b)
        answer = lineB < e.includeLine;
      // Going up must always lower the index; this ends the walk at entry 0 and on links that do
      // not lead upwards.
      if (up <= b || up >= f)
        break;
      f = up;
    }
    return answer;
  }
  bool answer = false;
  for (int32_t f = b; valid(f) && f > a;) {
    const FeFileEntry &e = t.entries[f];
    const int32_t up = e.includeFile;
    if (up == a)
      answer = lineA >= e.includeLine;
    if (up >= f)
      break;
    f = up;
  }
  return answer;
}

// The including file is not checked here; feIncludedBefore checks each index as it climbs.
void feSetIncludedFrom(uint32_t index, uint16_t includingFile, uint32_t line) {
  Table &t = table();
  if (index >= t.count)
    return;
  t.entries[index].includeFile = includingFile;
  t.entries[index].includeLine = line;
}

void feSetFileWord(uint32_t index, uint32_t value) {
  Table &t = table();
  if (index < t.count)
    t.entries[index].word6 = value;
}

namespace {

FeDependencyRecord *lastRecord(FeFileEntry &e) {
  FeDependencyRecord *r = e.dependencies.get();
  while (r && r->link)
    r = r->link.get();
  return r;
}

// Each record owns the next through its link, so the list is freed with its entry. Order of
// arrival is kept, at the cost of a walk to the end.
void appendRecord(FeFileEntry &e, std::unique_ptr<FeDependencyRecord> r) {
  if (FeDependencyRecord *last = lastRecord(e))
    last->link = std::move(r);
  else
    e.dependencies = std::move(r);
}

void appendText(FeFileEntry &e, const std::string &text, const void *entity) {
  auto r = std::make_unique<FeDependencyRecord>();
  r->text = copyOf(text.c_str(), text.size());
  r->length = static_cast<uint16_t>(text.size());
  r->entity = entity;
  appendRecord(e, std::move(r));
}

} // namespace

// Records each pair once and skips a file's dependency on itself or on one whose dependency index
// is 0.
void feAddFileDependency(uint32_t file, uint32_t other) {
  Table &t = table();
  if (file >= t.count || other >= t.count)
    return;
  const uint16_t d = t.entries[other].dependencyIndex;
  if (d == 0 || d == file)
    return;
  FeFileEntry &e = t.entries[file];
  for (const FeDependencyRecord *r = e.dependencies.get(); r; r = r->link.get())
    if (r->dependencyIndex == d)
      return;
  auto r = std::make_unique<FeDependencyRecord>();
  r->dependencyIndex = d;
  appendRecord(e, std::move(r));
}

// Turns the records that describe the entity into a dependency on the file that holds it. The
// entity must not be null, since records made by feNoteDeclUse have a null one and would all
// match.
void feReplaceDependencyEntity(const void *entity, uint32_t file) {
  Table &t = table();
  if (file >= t.count)
    return;
  const uint16_t d = t.entries[file].dependencyIndex;
  if (d == 0)
    return;
  for (uint32_t i = 1; i < t.count; ++i) {
    FeFileEntry &e = t.entries[i];
    for (FeDependencyRecord *r = e.dependencies.get(); r; r = r->link.get()) {
      if (r->entity != entity)
        continue;
      // If the list already names the file, the record stays in place but is blanked with index 0.
      // Two records of the entity in one list thus become one with d and one with 0.
      bool already = false;
      for (const FeDependencyRecord *o = e.dependencies.get(); o; o = o->link.get())
        already = already || o->dependencyIndex == d;
      r->text.reset();
      r->length = 0;
      r->entity = nullptr;
      r->dependencyIndex = already ? 0 : d;
    }
  }
}

// A class whose word gives its file becomes a file dependency if its flag is set or it has the
// template key. Otherwise the class itself is recorded, once for each file.
void feNoteClassUse(uint32_t file, FeClassType &cls) {
  Table &t = table();
  if (file >= t.count)
    return;
  constexpr uint8_t kTemplatePattern = 104;
  if (cls.word && ((cls.classFlags & 1) || cls.classKey == kTemplatePattern)) {
    feAddFileDependency(file, cls.word);
    return;
  }
  FeFileEntry &e = t.entries[file];
  for (const FeDependencyRecord *r = e.dependencies.get(); r; r = r->link.get())
    if (r->entity == &cls) {
      cls.notedInFile = true;
      return;
    }
  if (cls.classKey == kTemplatePattern) {
    // This record carries the entity alone, without a text, so readers of the list must allow for
    // a null text.
    auto r = std::make_unique<FeDependencyRecord>();
    r->entity = &cls;
    appendRecord(e, std::move(r));
  } else {
    // The class as it is, not through typedef names.
    const bool expand = fePrintSwitches().expand;
    // The switch is shared by all printing, so it is put back as soon as the text is made.
    fePrintSwitches().expand = true;
    const std::string text = std::string("class ") + cls.declText() + ";";
    fePrintSwitches().expand = expand;
    appendText(e, text, &cls);
  }
  cls.notedInFile = true;
}

// A member counts as a use of its class, and a declaration without a scope is recorded as an
// extern text. One named x with no type gives "extern x;".
void feNoteDeclUse(uint32_t file, const FeDecl &decl) {
  Table &t = table();
  if (file >= t.count)
    return;
  FeScope *scope = decl.scope();
  if (scope && scope->isClassScope()) {
    feNoteClassUse(file, *scope->classType());
    return;
  }
  if (scope)
    return; // local declarations are not recorded
  const std::string name = decl.printDecl();
  const std::string text =
      "extern " + std::string(decl.type ? decl.type->declText(name.c_str()) : name.c_str()) + ";";
  FeFileEntry &e = t.entries[file];
  // These records have no entity to compare, so duplicates are found by their text.
  for (const FeDependencyRecord *r = e.dependencies.get(); r; r = r->link.get())
    if (r->text && r->length == text.size() && text == r->text.get())
      return;
  appendText(e, text, nullptr);
}

const FeDependencyRecord *feFileDependencies(uint32_t file) {
  const Table &t = table();
  return file < t.count ? t.entries[file].dependencies.get() : nullptr;
}

// The pointer holds until the table next grows or is reset, as both move or free the entries.
FeFileEntry *feFileEntry(uint32_t index) {
  Table &t = table();
  return index < t.count ? &t.entries[index] : nullptr;
}

// Copied into each entry as it is added; a later change does not reach existing entries.
uint32_t &feFileBucketSetting() {
  static uint32_t buckets = 1;
  return buckets;
}

uint32_t feFileCount() { return table().count; }
// The room made, not the files held: after 21 files the count is 21 and this is 40.
uint32_t feFileCapacity() { return static_cast<uint32_t>(table().entries.size()); }

// Frees the entries with their names and dependency records, so pointers handed out earlier are no
// longer valid. The bucket setting is kept.
void feFileTableReset() {
  Table &t = table();
  t.entries.clear();
  t.entries.shrink_to_fit();
  t.count = 0;
}

} // namespace orx::fe
