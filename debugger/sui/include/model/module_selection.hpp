// ModuleSelection: the part that dialogs picking an entry of a thread's
// program share: the thread searched, the name last looked up and the entry
// last located.
#pragma once

#include <cstdint>
#include <string>

class DebuggeeThread;
class IEntryField;
class IWindow;

class ModuleSelection {
public:
  enum Located : uint8_t { located = 0, lookupFailed = 1, nameNotFound = 2 };
  static constexpr unsigned long notFoundText = 16270;

  // CHOOSERFLAGS and PARTID go to every lookup (0, 0: the whole program).
  explicit ModuleSelection(DebuggeeThread *thread, int chooserFlags = 0, uint16_t partId = 0);

  // Looks FIELD's text (as typed) up among the program's entries; FIRST
  // asks for debugging information, SECOND is the search option. Several
  // hits are offered for choosing. A name not found shows 16270 over OWNER
  // and gives FOCUS the focus.
  Located locatePart(IWindow *owner, IWindow *focus, int first, IEntryField &field, int second);

  DebuggeeThread *selectionThread() const { return thread_; }
  const std::string &selectedName() const { return name_; }
  uint32_t locatedEntry() const { return entryId_; }

private:
  DebuggeeThread *thread_;
  int chooserFlags_;
  uint16_t partId_;
  std::string name_;
  uint32_t entryId_ = 0;
};
