// What the compile and link options libraries share: their resource
// library, owner windows, fixed-width text fields, file-name parts and
// source masks. Linked into each library, exported by neither.
#pragma once

#include <iph_plain_exports.hpp>

#include <idll.hpp>
#include <istring.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class IWindow;
class IFrameWindow;
class IPushButton;
class ISetCanvas;

namespace orxvopt {

// Source masks, ordered and without repeats.
typedef std::set<std::string> SOURCE_MASK_LIST;

enum : uint32_t { PLH_QT_FILE_USED = 1, PLH_QT_FILE_DISCARD = 2 };

// A library's resource library, loaded anew by every entry call. It stays
// loaded when the options library is unloaded: freeing it from that unload
// would re-enter the loader.
class KeptLibrary {
public:
  KeptLibrary() = default;
  KeptLibrary(const KeptLibrary &) = delete;
  KeptLibrary &operator=(const KeptLibrary &) = delete;
  ~KeptLibrary() {
    if (library)
      library->keepLoaded();
  }
  // Loads NAME; false when it cannot be loaded.
  bool load(const char *name);
  // Text ID, or the empty text when the library has none.
  IString text(unsigned long id) const;

  std::unique_ptr<IDynamicLinkLibrary> library;
};

// A box owned by OWNER with TITLE and TEXT and an OK button; waits for it.
void showMessageBox(IWindow *owner, const IString &title, const IString &text);

// The notebooks' row of buttons OK (3, the default), Reset, Default, Cancel
// and Help (7), labelled with TEXT of 300, 310 ... 340, added below FRAME's client.
struct ButtonRow {
  ButtonRow(IFrameWindow *frame, const std::function<IString(unsigned long)> &text);
  ~ButtonRow();
  std::unique_ptr<ISetCanvas> canvas;
  std::vector<std::unique_ptr<IPushButton>> buttons;
};

// The class library's window of HWND, else the desktop.
IWindow *ownerOf(IPH_HWND hwnd);
// The desktop for 0, the class library's window of HWND, else a new window
// wrapping HWND (owned by the caller), or null when that cannot be made.
IWindow *windowPtrFromHandle(IPH_HWND hwnd);

// The text of FIELD up to its NUL, and never beyond its width: a block read
// from a file need not hold a NUL in every field.
template <size_t N> std::string_view fieldText(const char (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length] != '\0')
    ++length;
  return std::string_view(field, length);
}
// Copies TEXT into FIELD with its NUL, cut to the field's width.
template <size_t N> void putText(char (&field)[N], std::string_view text) {
  const size_t length = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < length; ++i)
    field[i] = text[i];
  field[length] = '\0';
}
// TEXT without leading and trailing blanks.
std::string_view stripped(std::string_view text);
std::string upperCase(std::string text);

// The text after the last backslash (all of NAME without one), before it,
// and the file name without its last dot and what follows.
IString unqualifiedName(const IString &name);
IString pathOf(const IString &name);
IString fileNameOf(const IString &name);
// 1 when TEXT, upper-cased, holds "%A" and "%Z".
int holdsPercentAZ(const IString &text);

// The source mask text of ACTION (empty without one) and its words.
IString sourceMaskOf(const _IPH_ACTION *action);
SOURCE_MASK_LIST sourceMasks(const _IPH_ACTION *action);
// 1 when the project manager's type test puts FILE in PATH in one of MASKS.
int inSourceMask(const SOURCE_MASK_LIST &masks, const char *project, const IString &file,
                 const IString &path);

} // namespace orxvopt
