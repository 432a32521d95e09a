// A folder of work files that ends with the run that made it, however the run ends: at the
// object's end, by a signal whose handler calls remove_pending_outputs (outfile.hpp), and, for a
// run killed outright, at the next run that makes a work folder of the same prefix.
#pragma once

#include <string>

namespace orx {

// The folder work files go to: TMPDIR, or /tmp when it is unset or empty.
std::string temporary_folder();

class WorkFolder {
public:
  WorkFolder() = default;
  ~WorkFolder() { remove(); }
  WorkFolder(const WorkFolder &) = delete;
  WorkFolder &operator=(const WorkFolder &) = delete;

  // Makes PREFIX<pid>_XXXXXX in temporary_folder(), after removing the folders of that prefix
  // that runs no longer alive left there. 0, or the errno value.
  int make(const std::string &prefix);
  // Takes the folder and what is in it away.
  void remove();
  // Leaves the folder where it is, as the user asked; it is no longer this run's to remove.
  void keep();

  const std::string &path() const { return path_; }

private:
  std::string path_;
  int fd_ = -1; // held locked while the folder is in use
  int slot_ = -1;
};

} // namespace orx
