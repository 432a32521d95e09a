#include "idll.hpp"

#include "ierrinfo.hpp"

#include <windows.h>

#include <string>

IDynamicLinkLibrary::IDynamicLinkLibrary(const char *name)
    : handle_(LoadLibraryA(name)), name_(name) {
  if (handle_ == nullptr)
    ITHROWSYSTEMERROR(GetLastError(), "LoadLibrary");
}

IDynamicLinkLibrary::~IDynamicLinkLibrary() { FreeLibrary(handle_); }

IString IDynamicLinkLibrary::loadString(unsigned long id) const {
  std::string buffer(256, '\0');
  for (;;) {
    const int length =
        LoadStringA(handle_, static_cast<UINT>(id), buffer.data(), static_cast<int>(buffer.size()));
    if (length == 0 && GetLastError() != ERROR_SUCCESS)
      ITHROWSYSTEMERROR(GetLastError(), "LoadString");
    if (static_cast<size_t>(length) + 1 < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      return IString(std::move(buffer));
    }
    buffer.assign(buffer.size() * 2, '\0');
  }
}

IString IDynamicLinkLibrary::loadMessage(unsigned long id) const { return loadString(id); }

IPointerHandle IDynamicLinkLibrary::loadIcon(unsigned long id) const {
  if (id == 0 || id > 0xFFFF)
    return IPointerHandle();
  HICON icon = LoadIconA(handle_, MAKEINTRESOURCEA(id));
  return IPointerHandle(reinterpret_cast<unsigned long>(icon));
}
