// What runs of a program that were killed outright (no handler ran) left in a folder, removed by
// a later run of it.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace orx {

// The process whose run made the entry NAME, by the program's naming; 0 for a name it never
// gives.
using Leftover_Owner = std::function<pid_t(const char *name)>;
// Takes away the entry NAME of the folder FOLDER_FD, open as FD.
using Leftover_Remover = std::function<void(int folder_fd, const char *name, int fd)>;

// Removes from FOLDER ("" for the current one) each entry that OWNER names a process of that no
// longer exists, when it is a file of the kind KIND (S_IFREG or S_IFDIR) of this user whose lock
// (flock) is free, and still the entry looked at: REMOVE takes it away under that lock.
void remove_leftovers(const std::string &folder, mode_t kind, const Leftover_Owner &owner,
                      const Leftover_Remover &remove);

// Removes the entry NAME of the folder open as FOLDER_FD as remove_leftovers does, the process
// OWNER having made it: true when REMOVE took it.
bool remove_leftover(int folder_fd, const char *name, pid_t owner, mode_t kind,
                     const Leftover_Remover &remove);

// The process number of a name PREFIX, digits, "_" and six letters or digits (the form of the
// names the platform gives temporaries and work folders), or 0 for another name.
pid_t numbered_name_owner(const char *name, const char *prefix);

} // namespace orx
