// POSIX file output of the object and listing writers: transfers that loop
// over partial writes, messages mapped from errno, and files written under a
// temporary name in their destination folder and renamed when complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Message numbers for a failed open or seek, and for a failed write.
int io_open_message(int error);
int io_write_message(int error);
// Ends the run with `message` and `name` as insert.
[[noreturn]] void io_fail(int message, const std::string &name);

// Writes all `count` bytes; false on failure (errno set; 0 for a short write).
bool io_write_all(int fd, const void *data, size_t count);

// A file created exclusively (mode 0600) beside `final_name` and renamed to
// it by commit(); removed when dropped without commit.
class StagedFile {
public:
  explicit StagedFile(std::string final_name) : final_(std::move(final_name)) {}
  ~StagedFile() { discard(); }
  StagedFile(const StagedFile &) = delete;
  StagedFile &operator=(const StagedFile &) = delete;
  void open();
  void write(const void *data, size_t count);
  void seek(uint64_t offset);
  void commit();
  void discard();
  int fd() const { return fd_; }
  const std::string &name() const { return final_; }

private:
  std::string final_;
  std::string temp_;
  int fd_ = -1;
};

// A work file created exclusively with mode 0600 in `directory`; its name
// holds `tag`, the process number and a unique suffix.
int io_create_work_file(const std::string &directory, const char *tag, std::string &name);
