// The entry selection dialog of the entry lookup: lists the entries of a
// part or of a search and gives the one chosen. The session services run it
// for the model.
#pragma once

#include <cstdint>
#include <string>

class IWindow;
class SessionServices;

// The dialog is made with SERVICES. Answers 16010 when it ended with OK
// (ENTRY then holds the chosen entry), another button's id otherwise.
unsigned long runEntrySelectionDialog(SessionServices &services, IWindow *owner,
                                      uint16_t viewNumber, int flags, uint16_t partId,
                                      const std::string &name, uint32_t search, uint32_t &entry);
