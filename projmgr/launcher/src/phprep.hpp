// The launcher: hands project names and a command to the running project
// manager, or becomes it.
#pragma once

#include <optional>

class IPHUtilSharedMemory;
class IPHUtilMutexSem;
class PHObjectWindow;

// -1 failure, 1 handed over or nothing more to do, 0 this process became
// the project manager (the caller runs the message loop).
int phprep(int argc, char **argv);

// What outlives phprep: the request area (released on every path that ends
// the launcher), the launch lock, and in the manager its object window and
// running-instance record.
struct PhprepState {
  IPHUtilSharedMemory *requestArea = nullptr;
  IPHUtilMutexSem *launchLock = nullptr;
  PHObjectWindow *objectWindow = nullptr;
  IPHUtilSharedMemory *activeRecord = nullptr;
  // The exit status of a run that ended on its command line: 0 after a help request, 2 after
  // a refusal; unset, the status is phprep's result.
  std::optional<int> commandLineStatus;
};

PhprepState &phprepState();
void phprepReleaseRequestArea();
