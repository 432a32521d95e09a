// IDynamicLinkLibrary: a library loaded by name, and the strings and icons
// of its resource file.
#pragma once

#include "ihandle.hpp"
#include "istring.hpp"

struct HINSTANCE__;

class IDynamicLinkLibrary {
public:
  // Loads NAME (LoadLibraryA); raises IAccessError when it cannot.
  explicit IDynamicLinkLibrary(const char *name);
  // Attaches to MODULE, loaded elsewhere: no load of its own, none freed.
  explicit IDynamicLinkLibrary(HINSTANCE__ *module);
  IDynamicLinkLibrary(const IDynamicLinkLibrary &) = delete;
  IDynamicLinkLibrary &operator=(const IDynamicLinkLibrary &) = delete;
  ~IDynamicLinkLibrary();

  // String ID of the library's string table; raises IAccessError when the
  // library holds no such string.
  IString loadString(unsigned long id) const;
  // Message ID. Messages are kept in the same string table.
  IString loadMessage(unsigned long id) const;
  // Icon ID of the library's resources; the empty handle when it holds none.
  IPointerHandle loadIcon(unsigned long id) const;

  // The entry NAME (exact case); raises IAccessError when there is none.
  void *procAddress(const char *name) const;

  // Leaves the library loaded when this object goes.
  void keepLoaded() { owned_ = false; }

  HINSTANCE__ *handle() const { return handle_; }
  const IString &name() const { return name_; }

private:
  HINSTANCE__ *handle_;
  IString name_;
  bool owned_ = true;
};
