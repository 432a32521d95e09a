// The debug support over the debuggee memory that TOVPeek reads.
#include "tovdbg.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Answers questions about the classes and objects of a debuggee, reading its memory a word at a
// time through the TOVPeek hook; until a hook is set, the reads fail. Names, classes and methods
// come back as debuggee addresses, which must not be followed in this process. The queries go
// through is_object and class_field, which check the magic words first, so an address of the wrong
// sort gives 0 or an empty sequence. Each query also adds a line to one shared call log.
TOVPeekHook TOVPeek = nullptr;

namespace {

std::string call_log;

void note(const char *name, uint32_t address) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %#x\n", name, address);
  call_log += line;
}

// A word of the debuggee; false when it cannot be read whole.
bool word_at(uint32_t address, uint32_t &value) {
  uint8_t bytes[4] = {};
  if (address == 0 || TOVPeek == nullptr || TOVPeek(address, 4, bytes) != 4)
    return false;
  // The low byte comes first whatever the host's byte order: the bytes 78 56 34 12 give
  // 0x12345678.
  value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
          uint32_t(bytes[3]) << 24;
  return true;
}

uint32_t word_or_zero(uint32_t address) {
  uint32_t value = 0;
  return word_at(address, value) ? value : 0;
}

bool is_class(uint32_t address) {
  uint32_t magic = 0;
  return word_at(address, magic) && magic == TOVDBG_CLASS_MAGIC;
}

bool is_object(uint32_t address) {
  uint32_t magic = 0;
  uint32_t class_object = 0;
  return word_at(address, magic) && magic == TOVDBG_OBJECT_MAGIC &&
         word_at(address + 4, class_object) && is_class(class_object);
}

// Field offsets in a class object.
enum : uint32_t {
  field_name = 4,
  field_parents = 8,
  field_offsets = 12,
  field_protected = 16,
  field_size = 20,
  field_versions = 24,
  field_methods = 28,
};

// The class magic is read again on each call, so an address without it gives 0 and callers need no
// check of their own.
uint32_t class_field(uint32_t class_object, uint32_t field) {
  return is_class(class_object) ? word_or_zero(class_object + field) : 0;
}

TovDbgSequence sequence_at(uint32_t address) {
  TovDbgSequence sequence{0, 0, 0};
  if (address == 0)
    return sequence;
  sequence.maximum = word_or_zero(address);
  sequence.length = word_or_zero(address + 4);
  sequence.buffer = word_or_zero(address + 8);
  return sequence;
}

// Method tables and parent lists past these sizes are taken as damaged.
constexpr uint32_t most_methods = 4096;
constexpr uint32_t most_parents = 256;
constexpr size_t most_classes_searched = 1024;

// A table is a count word followed by pairs of token and method address: with the table at 0x1000,
// pair 1 has its token at 0x100C and its method at 0x1010. Without a table the count reads as 0
// and nothing is found.
uint32_t method_of(uint32_t class_object, uint32_t token) {
  uint32_t table = class_field(class_object, field_methods);
  uint32_t count = word_or_zero(table);
  for (uint32_t i = 0; i < count && i < most_methods; ++i) {
    uint32_t entry = table + 4 + i * 8;
    if (word_or_zero(entry) == token)
      return word_or_zero(entry + 4);
  }
  return 0;
}

} // namespace

extern "C" {

uint8_t tovDbgIsObj(uint32_t address) {
  note("tovDbgIsObj", address);
  return is_object(address) ? 1 : 0;
}

uint32_t tovDbgGetClass(uint32_t object) {
  note("tovDbgGetClass", object);
  return is_object(object) ? word_or_zero(object + 4) : 0;
}

uint32_t tovDbgGetClassName(uint32_t object) {
  note("tovDbgGetClassName", object);
  return is_object(object) ? class_field(word_or_zero(object + 4), field_name) : 0;
}

uint32_t tovDbgGetName(uint32_t class_object) {
  note("tovDbgGetName", class_object);
  return class_field(class_object, field_name);
}

TovDbgSequence tovDbgGetParents(uint32_t class_object) {
  note("tovDbgGetParents", class_object);
  return sequence_at(class_field(class_object, field_parents));
}

TovDbgSequence tovDbgGetInstanceDataOffsets(uint32_t class_object) {
  note("tovDbgGetInstanceDataOffsets", class_object);
  return sequence_at(class_field(class_object, field_offsets));
}

uint32_t tovDbgProtectedDataOffset(uint32_t class_object) {
  note("tovDbgProtectedDataOffset", class_object);
  return class_field(class_object, field_protected);
}

uint32_t tovDbgGetInstanceSize(uint32_t class_object) {
  note("tovDbgGetInstanceSize", class_object);
  return class_field(class_object, field_size);
}

void tovDbgGetVersionNumbers(uint32_t class_object, uint32_t *major, uint32_t *minor) {
  note("tovDbgGetVersionNumbers", class_object);
  // Both numbers share one word: 0x00020001 gives major 1 and minor 2. For an address that is no
  // class both come out as 0.
  uint32_t versions = class_field(class_object, field_versions);
  if (major != nullptr)
    *major = versions & 0xFFFF;
  if (minor != nullptr)
    *minor = versions >> 16;
}

uint32_t tovDbgResolveMethod(uint32_t object, uint32_t instruction) {
  note("tovDbgResolveMethod", object);
  uint32_t magic = 0;
  uint32_t token = 0;
  // The instruction address must hold a stub, which is a magic word followed by the method token.
  if (!is_object(object) || !word_at(instruction, magic) || magic != TOVDBG_STUB_MAGIC ||
      !word_at(instruction + 4, token))
    return 0;
  // The object's class first, then its ancestors breadth first, each once.
  std::vector<uint32_t> classes{word_or_zero(object + 4)};
  for (size_t next = 0; next < classes.size() && classes.size() < most_classes_searched; ++next) {
    // The first match wins, so a class's own method hides an inherited one.
    if (uint32_t method = method_of(classes[next], token))
      return method;
    TovDbgSequence parents = sequence_at(class_field(classes[next], field_parents));
    for (uint32_t i = 0; i < parents.length && i < most_parents; ++i) {
      uint32_t parent = word_or_zero(parents.buffer + i * 4);
      bool known = false;
      // Leaving out classes already listed also ends the walk when parent lists form a loop. For D
      // with parents B and C that both derive from A, the list grows to D, B, C, A.
      for (uint32_t seen : classes)
        known = known || seen == parent;
      if (parent != 0 && !known)
        classes.push_back(parent);
    }
  }
  return 0;
}

// The pointer is good only until the next logged call or clear, as either may move or change the
// text.
const char *tovDbgCallLog(void) { return call_log.c_str(); }

void tovDbgClearCallLog(void) { call_log.clear(); }

} // extern "C"
