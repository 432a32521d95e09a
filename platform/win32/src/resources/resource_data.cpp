// Raw resources of a module by numeric type: FindResourceA and friends over
// the module's compiled resource file, whose entries stay loaded while the
// process runs (so the data pointers stay valid).
#include "resources/resource_file.h"
#include "win32/library.h"

#include <cstdint>

using win32::res::Entry;

extern "C" HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  const auto number = reinterpret_cast<uintptr_t>(type);
  if (number == 0 || number >= 0x10000) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  const Entry *entry = win32::res::find(module, static_cast<uint16_t>(number), name);
  return reinterpret_cast<HRSRC>(const_cast<Entry *>(entry));
}

extern "C" DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
  return resource ? static_cast<DWORD>(reinterpret_cast<const Entry *>(resource)->data.size()) : 0;
}

extern "C" HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
  return reinterpret_cast<HGLOBAL>(resource);
}

extern "C" LPVOID WINAPI LockResource(HGLOBAL loaded) {
  if (!loaded)
    return nullptr;
  return const_cast<char *>(reinterpret_cast<const Entry *>(loaded)->data.data());
}

extern "C" BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }
