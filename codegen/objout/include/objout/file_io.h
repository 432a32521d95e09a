// POSIX file output of the object and listing writers: transfers that loop
// over partial writes, messages mapped from errno, and files written under a
// temporary name in their destination folder and renamed when complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "outfile.hpp"

// Message numbers for a failed open or seek, and for a failed write.
int io_open_message(int error);
int io_write_message(int error);
// Ends the run with `message` and `name` as insert.
[[noreturn]] void io_fail(int message, const std::string &name);

// Writes all `count` bytes; false on failure (errno set; 0 for a short write).
bool io_write_all(int fd, const void *data, size_t count);

// The output file `final_name` (the platform's output file: a regular file written under a
// temporary name beside it and renamed by commit(), a device or FIFO written in place); the old
// output stays when it is dropped without commit. Failures end the run with their message.
class StagedFile {
public:
  explicit StagedFile(std::string final_name) : final_(std::move(final_name)) {}
  ~StagedFile() { discard(); }
  StagedFile(const StagedFile &) = delete;
  StagedFile &operator=(const StagedFile &) = delete;
  void open();
  void write(const void *data, size_t count);
  void commit();
  void discard();
  int fd() const { return out_.fd(); }
  const std::string &name() const { return final_; }

private:
  std::string final_;
  orx::OutputFile out_;
};

// A work file created exclusively with mode 0600 in `directory`; its name
// holds `tag`, the process number and a unique suffix. The file is locked
// while it is open.
int io_create_work_file(const std::string &directory, const char *tag, std::string &name);
// Removes from `directory` the work files that runs which are gone left behind
// (ended by a signal no handler could take): only files of the work files'
// names, owned by this user, whose process no longer exists and whose lock is
// free.
void io_remove_dead_work_files(const std::string &directory);
// Removes this process's own work files from `directory`, with calls that are
// safe in a signal handler: for a run that is ending.
void io_remove_own_work_files(const char *directory) noexcept;
