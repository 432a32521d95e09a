// The one way the programs write an output file. A regular file, or one that does not exist
// yet, is written to a temporary file beside it and renamed over it when complete; a symbolic
// link is followed and its final target written so; a device, FIFO or socket is written in
// place, never replaced. A failure, a discard or a signal (through remove_pending_outputs)
// removes the temporary file and leaves the old output as it was.
#pragma once

#include <cstddef>
#include <string>

namespace orx {

class OutputFile {
public:
  OutputFile() = default;
  ~OutputFile() { discard(); }
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // 0, or the errno value that stops it (EISDIR for a folder).
  int open(const std::string &path);
  // 0, or the errno value of the failed write (ENOSPC when nothing could be written).
  int write(const void *data, size_t count);
  // Puts the output in place: 0, or the errno value; the temporary file is gone either way.
  int commit();
  // Drops what was written; the old output stays.
  void discard();

  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // True when the output is a device, FIFO or socket written in place.
  bool direct() const { return direct_; }
  // The file written: the final target of a symbolic link.
  const std::string &target() const { return target_; }
  // The temporary file being written; empty for a direct output and while it has no name.
  const std::string &temporary() const { return temporary_; }

private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  int slot_ = -1;
  bool direct_ = false;
  unsigned mode_ = 0;
};

// Removes the temporary file of every output of the process not yet committed; only
// async-signal-safe calls, for a signal handler that ends the program.
void remove_pending_outputs() noexcept;

// PATH with each symbolic link followed to its final target (the path itself when it is none;
// a missing target is returned as the link names it). 0, or ELOOP.
int follow_links(const std::string &path, std::string &target);

} // namespace orx
