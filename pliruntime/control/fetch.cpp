// FETCH and RELEASE of procedures in libraries loaded by name.
#include "control.h"

#include "win32/library.h"

#include <cstring>
#include <string>

using namespace pli;

namespace {

// Both limits apply to parts of one name: a library or entry name is cut to 255 characters, and an
// ordinal has up to nine digits. Nine digits give at most 999,999,999, so the sum built in ORXPFRN
// cannot overflow even 32 bits.
constexpr int32_t kMaxPart = 255;
constexpr int32_t kMaxOrdinalDigits = 9;

PLI_FETCH_LIBRARY *g_chain = nullptr;

std::string part(const char *text, int32_t length) {
  const char *start = nullptr;
  int32_t trimmed = 0;
  pliTrimName(text, length, &start, &trimmed);
  return std::string(start, static_cast<size_t>(trimmed < kMaxPart ? trimmed : kMaxPart));
}

// One loader reference per record: a load of a library the chain holds
// already gives its reference back, so the last RELEASE really unloads it.
PLI_FETCH_LIBRARY *library_record(HMODULE module) {
  for (PLI_FETCH_LIBRARY *r = g_chain; r != nullptr; r = r->next) {
    if (r->module == module) {
      FreeLibrary(module);
      return r;
    }
  }
  auto *r = static_cast<PLI_FETCH_LIBRARY *>(ORXPPGDA(sizeof(PLI_FETCH_LIBRARY)));
  r->next = g_chain;
  r->module = module;
  r->use_count = 0;
  g_chain = r;
  return r;
}

void unlink_and_free(PLI_FETCH_LIBRARY *library) {
  // Walking the links rather than the records lets the head and a middle record be removed by the
  // same assignment.
  for (PLI_FETCH_LIBRARY **link = &g_chain; *link != nullptr; link = &(*link)->next) {
    if (*link == library) {
      *link = library->next;
      break;
    }
  }
  // The module handle is read from the record, so the unload has to come before the block is
  // freed.
  FreeLibrary(static_cast<HMODULE>(library->module));
  void *block = library;
  ORXPPGDB(-1, &block);
}

// The translation from EBCDIC runs in a copy, so the program's own name is left as it was.
std::string fetch_name(const void *name, const PLI_DESCRIPTOR *descriptor) {
  const uint32_t length = string_operand_length(name, descriptor);
  const auto *text = string_operand_text(name, descriptor);
  std::string ascii(reinterpret_cast<const char *>(text), length);
  if ((descriptor->str.flags & PLI_STR_EBCDIC) && !ascii.empty())
    pliEbcdicToAscii(ascii.data(), ascii.data(), static_cast<int32_t>(ascii.size()));
  return ascii;
}

} // namespace

extern "C" {

void pliTrimName(const char *text, int32_t length, const char **start, int32_t *trimmed) {
  int32_t first = 0;
  // A negative length counts as zero. An all-blank text ends with first equal to end, so its
  // trimmed length is 0.
  int32_t end = length < 0 ? 0 : length;
  while (first < end && text[first] == ' ')
    ++first;
  while (end > first && text[end - 1] == ' ')
    --end;
  *start = text + first;
  *trimmed = end - first;
}

// The position is counted from 1, which leaves 0 free to mean not found.
int32_t pliFindCharacter(const char *text, int32_t length, char character) {
  for (int32_t i = 0; i < length; ++i)
    if (text[i] == character)
      return i + 1;
  return 0;
}

void *ORXPFRN(PLI_FETCH_CONTROL *control, const char *name, int32_t length) {
  length %= 32768;
  if (length < 0)
    length = 0;
  std::string library;
  std::string entry;
  uintptr_t ordinal = 0;
  // A slash is looked for before a percent sign, so "LIB/A%1" asks for an entry named "A%1". With
  // "LIB/ENT" slash is 4: the library is the first 3 characters and the entry the 3 that start at
  // name + 4.
  if (const int32_t slash = pliFindCharacter(name, length, '/'); slash != 0) {
    library = part(name, slash - 1);
    entry = part(name + slash, length - slash);
  } else if (const int32_t percent = pliFindCharacter(name, length, '%'); percent != 0) {
    library = part(name, percent - 1);
    // For "LIB%12" percent is 4 and digits is 2, and the loop goes from 0 over 1 to 12. Blanks are
    // not trimmed here, so a trailing blank makes the fetch return null.
    const int32_t digits = length - percent;
    if (digits < 1 || digits > kMaxOrdinalDigits)
      return nullptr;
    for (int32_t i = 0; i < digits; ++i) {
      const char c = name[percent + i];
      if (c < '0' || c > '9')
        return nullptr;
      ordinal = ordinal * 10 + static_cast<uintptr_t>(c - '0');
    }
  } else {
    library = part(name, length);
    entry = library;
  }
  if (library.empty())
    return nullptr;
  HMODULE module = LoadLibraryA(library.c_str());
  if (module == nullptr)
    module = LoadLibraryA(library.c_str());
  if (module == nullptr)
    return nullptr;
  // The chain and the use counts are shared by the threads.
  pli::LockGuard lock(pli::RunTimeLock::Fetch);
  PLI_FETCH_LIBRARY *record = library_record(module);
  control->library = record;
  FARPROC found = nullptr;
  if (ordinal != 0) {
    // Ordinals above the platform's range name no entry.
    if (ordinal < 0x10000)
      found = GetProcAddress(module, reinterpret_cast<LPCSTR>(ordinal));
  } else {
    // A library that does not export the name is entered through its ordinal 1. GetProcAddress
    // takes an ordinal as a pointer whose value is below 0x10000.
    found = GetProcAddress(module, entry.c_str());
    if (found == nullptr)
      found = GetProcAddress(module, reinterpret_cast<LPCSTR>(uintptr_t{1}));
  }
  if (found == nullptr)
    return nullptr;
  control->entry = reinterpret_cast<void *>(found);
  // Successful fetches alone are counted. After a failed lookup a new record stays chained with
  // count 0, and ORXPFRX has a branch for such records.
  ++record->use_count;
  return control->entry;
}

void ORXPFRF(PLI_FETCH_CONTROL *control, const void *name, const PLI_DESCRIPTOR *descriptor) {
  const std::string ascii = fetch_name(name, descriptor);
  if (ORXPFRN(control, ascii.data(), static_cast<int32_t>(ascii.size())) != nullptr)
    return;
  // The condition record keeps the name's address while ON-units run.
  raise_with_slot_text(PLI_ERROR, 205, 0, ascii.data(), static_cast<uint32_t>(ascii.size()));
}

// The first call fetches and later ones return the stored entry. The result can still be null if
// the fetch fails and the raise returns.
void *ORXPFRO(PLI_FETCH_CONTROL *control, const void *name, const PLI_DESCRIPTOR *descriptor) {
  if (control->entry == nullptr)
    ORXPFRF(control, name, descriptor);
  return control->entry;
}

void ORXPFRR(PLI_FETCH_CONTROL *control) {
  if (control->entry == nullptr)
    return;
  // A null entry marks the control as released, so a second RELEASE returns early and cannot lower
  // the count twice. The library pointer stays set and must not be used on its own.
  control->entry = nullptr;
  PLI_FETCH_LIBRARY *library = control->library;
  if (library == nullptr)
    return;
  pli::LockGuard lock(pli::RunTimeLock::Fetch);
  if (--library->use_count <= 0)
    unlink_and_free(library);
}

void ORXPFRX() {
  while (g_chain != nullptr) {
    PLI_FETCH_LIBRARY *library = g_chain;
    if (library->use_count <= 0) {
      unlink_and_free(library);
      continue;
    }
    // A temporary control stands in for a fetch still outstanding; the module serves as its
    // non-null entry so that ORXPFRR does not return early. A record with use count 3 takes three
    // rounds, and the third frees it.
    PLI_FETCH_CONTROL pair{library->module, library};
    ORXPFRR(&pair);
  }
}

PLI_FETCH_LIBRARY *pliFetchChain() { return g_chain; }

} // extern "C"
