// The one way the programs write an output file. The new output is written whole to a temporary
// file first, so that a failure, a discard or a signal (through remove_pending_outputs) removes
// it and leaves the old output as it was; where the file system can, the temporary has no name
// until the commit (a new output gets its own name at once), so that a writer killed outright
// leaves nothing. A temporary that has a name is ".NAME.orx<pid>_XXXXXX", locked while its writer
// lives: the next output written in that folder removes those of writers killed outright. A
// commit is whole or not at all: the stop signals wait until it is through, and a handler that
// ends the process (remove_pending_outputs) waits for the commits of other threads. Then:
// - a regular file, or one that does not exist yet, is replaced by renaming the temporary over
//   it, with the old file's mode, owner and group;
// - where a rename cannot keep what the file is (a second hard link, a folder the process cannot
//   write, an owner the process may not give the file, a file reached through /dev/stdout or
//   /proc/self/fd) the file is written in place once the output is complete, the temporary
//   then lying beside it or, when the folder is closed, in TMPDIR;
// - a symbolic link is followed and its final target written so;
// - a device, FIFO or socket (or a /dev/stdout that is one) is written directly, never replaced.
#pragma once

#include "stop.hpp"

#include <cstddef>
#include <string>

namespace orx {

class OutputFile {
public:
  OutputFile() = default;
  ~OutputFile() { discard(); }
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // 0, or the errno value that stops it (EISDIR for a folder). A FIFO with no reader yet is
  // waited for as STOPPED allows (EINTR once it says stop).
  int open(const std::string &path, const Stopped &stopped = {});
  // 0, or the errno value of the failed write (ENOSPC when nothing could be written).
  int write(const void *data, size_t count);
  // Writes COUNT bytes at OFFSET over what was written, the writes after going on where they
  // were: a header whose fields are known once the rest is written. 0, or the errno value
  // (ESPIPE for a direct output, which is written only in order).
  int write_at(unsigned long long offset, const void *data, size_t count);
  // Puts the output in place: 0, or the errno value; the temporary file is gone either way.
  int commit();
  // Drops what was written; the old output stays.
  void discard();

  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // True when the output is a device, FIFO or socket written directly.
  bool direct() const { return direct_; }
  // True when the commit copies the output into the existing file rather than renaming.
  bool in_place() const { return place_fd_ >= 0; }
  // The file written: the final target of a symbolic link.
  const std::string &target() const { return target_; }
  // The temporary file being written; empty for a direct output and while it has no name.
  const std::string &temporary() const { return temporary_; }

private:
  int open_direct(const std::string &path, const Stopped &stopped);
  int open_temporary(const std::string &folder);
  std::string temporary_name(const std::string &folder) const;
  int name_temporary();
  int open_in_place(const std::string &path);
  int copy_in();

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  int place_fd_ = -1; // the existing file, written at the commit
  int slot_ = -1;
  bool direct_ = false;
  bool keep_mode_ = false;
  bool fresh_ = false; // no file had the name at the open
  unsigned mode_ = 0;
};

// PATH written whole through an OutputFile: 0, or the errno value (the old output then stays).
int write_file(const std::string &path, const void *data, size_t count);

// Removes the temporary file of every output of the process not yet committed, and every work
// folder (workfolder.hpp), once the commits under way on other threads are through; no commit
// begins after it. Only async-signal-safe calls, for a signal handler that ends the program.
void remove_pending_outputs() noexcept;

// For a program with no signal handling of its own: a hang-up, an interrupt, a quit or a
// request to stop (SIGHUP, SIGINT, SIGQUIT, SIGTERM) removes the pending outputs and then ends
// the program by that signal as before. A signal the program was started ignoring stays
// ignored.
void remove_pending_outputs_on_signals();

// PATH with each symbolic link followed to its final target (the path itself when it is none;
// a missing target is returned as the link names it). 0, or ELOOP.
int follow_links(const std::string &path, std::string &target);

} // namespace orx
