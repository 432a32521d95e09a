// IAccelerator: an accelerator table loaded by resource id for a frame. Keys
// pressed in the frame or any of its windows that match an entry reach the
// frame as that entry's command instead of the window with the focus.
#pragma once

#include <cstdint>

struct HACCEL__;
struct HWND__;
class IDynamicLinkLibrary;
class IWindow;

class IAccelerator {
public:
  // Table RESOURCEID of RESOURCES, else of the application's user resource
  // library, else of the program, for FRAME (a top-level window); raises
  // IInvalidRequest when there is none. A later table for the same frame
  // replaces this one until it is destroyed.
  IAccelerator(unsigned long resourceId, IWindow *frame,
               const IDynamicLinkLibrary *resources = nullptr);
  // Adopts TABLE (made by CreateAcceleratorTableA) as FRAME's newest table;
  // destroyed with the object.
  IAccelerator(HACCEL__ *table, IWindow *frame);
  IAccelerator(const IAccelerator &) = delete;
  IAccelerator &operator=(const IAccelerator &) = delete;
  ~IAccelerator();

  HACCEL__ *handle() const { return handle_; }
  // The number of entries in the table.
  unsigned long numberOfEntries() const;

  // The table FRAME's keys go through now (its newest); null when none.
  static HACCEL__ *current(const IWindow *frame);

  // Turns a key message of WINDOW into the command of its frame's table;
  // true when it did (the message is then used up). Internal.
  static bool translate(HWND__ *window, unsigned message, std::uintptr_t wparam,
                        std::intptr_t lparam);

  // The newest table made for WINDOW itself, or null.
  static HACCEL__ *tableFor(HWND__ *window);

private:
  HACCEL__ *handle_;
  IWindow *frame_;
};
