/*
 * Holds a module handle and looks up procedures, strings and icons through it. A library loaded by
 * name must load or the constructor throws, whereas a module passed in as a handle is marked as
 * not owned, so the destructor leaves it loaded. Failed procedure lookups throw the system error,
 * but a failed icon load does not.
 */
#include "idll.hpp"

#include "ierrinfo.hpp"

#include <windows.h>

#include <string>

IDynamicLinkLibrary::IDynamicLinkLibrary(const char *name)
    : handle_(LoadLibraryA(name)), name_(name) {
  // The text names the library that is missing: "LoadLibrary ORXWSDEU: The module was not found."
  if (handle_ == nullptr)
    ITHROWSYSTEMERROR(GetLastError(),
                      ("LoadLibrary " + std::string(name != nullptr ? name : "")).c_str());
}

IDynamicLinkLibrary::IDynamicLinkLibrary(HINSTANCE__ *module) : handle_(module), owned_(false) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  // The null test is needed besides the length, because GetModuleFileNameA answers a null module
  // with the path of the running program.
  if (module == nullptr || length == 0)
    ITHROWSYSTEMERROR(module == nullptr ? ERROR_INVALID_HANDLE : GetLastError(),
                      "GetModuleFileName");
  name_ = IString(path);
}

IDynamicLinkLibrary::~IDynamicLinkLibrary() {
  if (owned_)
    FreeLibrary(handle_);
}

void *IDynamicLinkLibrary::procAddress(const char *name) const {
  FARPROC entry = GetProcAddress(handle_, name);
  if (entry == nullptr)
    ITHROWSYSTEMERROR(GetLastError(), "GetProcAddress");
  return reinterpret_cast<void *>(entry);
}

IString IDynamicLinkLibrary::loadString(unsigned long id) const {
  std::string buffer(256, '\0');
  for (;;) {
    const int length =
        LoadStringA(handle_, static_cast<UINT>(id), buffer.data(), static_cast<int>(buffer.size()));
    if (length == 0 && GetLastError() != ERROR_SUCCESS)
      ITHROWSYSTEMERROR(GetLastError(), "LoadString");
    // LoadStringA cuts long text to the buffer, so a full buffer may mean a cut: 254 characters
    // are accepted at size 256, while 255 cause another try at 512.
    if (static_cast<size_t>(length) + 1 < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      return IString(std::move(buffer));
    }
    buffer.assign(buffer.size() * 2, '\0');
  }
}

IString IDynamicLinkLibrary::loadMessage(unsigned long id) const { return loadString(id); }

IPointerHandle IDynamicLinkLibrary::loadIcon(unsigned long id) const {
  // Resource ids have 16 bits; any other id yields an empty handle without a lookup.
  if (id == 0 || id > 0xFFFF)
    return IPointerHandle();
  HICON icon = LoadIconA(handle_, MAKEINTRESOURCEA(id));
  return IPointerHandle(reinterpret_cast<unsigned long>(icon));
}
