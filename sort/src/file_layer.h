// Files, work files and per-sort directories of the sort.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orx {
class OutputFile;
}

namespace vlqn {

class SortContext;

enum OpenKind : int { kInputFile = 0, kTempFile = 1, kOutputFile = 2 };

// A file handle of the platform layer (a small integer in its table).
using FileHandle = void *;
FileHandle invalidHandle();
FileHandle standardHandle(int which); // 0, 1, 2

int openForRead(int kind, const std::string &name, FileHandle *out, uint32_t *system_code);
// Opens work file NAME to be read once: *DISCARD is a descriptor of it for discardRead (-1 when
// the file cannot be opened so; it is read all the same).
int openToConsume(const std::string &name, FileHandle *out, int *discard, uint32_t *system_code);
// Gives the file system back the pages of bytes FROM to TO of a work file opened with
// openToConsume, read already: the output's new pages then take them, not pages never used.
// False when the file system cannot (nothing is changed; the caller stops asking).
bool discardRead(int discard, uint64_t from, uint64_t to);
// Creates or truncates NAME for writing without a message; invalidHandle() on failure.
FileHandle createPlainFile(const std::string &name, uint32_t *system_code);
int openForWrite(int kind, const std::string &name, FileHandle *out, uint32_t *system_code);
// Creates NAME with SIZE bytes already allocated; the system error code, 0 on success.
uint32_t createSizedFile(const std::string &name, uint64_t size, FileHandle *out);
// Creates NAME for a run of SIZE bytes written at once: the disk must have room for it
// (ERROR_DISK_FULL otherwise), but no blocks are claimed, so that a work file deleted soon
// costs the file system nothing. The system error code, 0 on success.
uint32_t createRunFile(const std::string &name, uint64_t size, FileHandle *out);
// Writes all SIZE bytes without a message; false with the system error code on failure.
bool writeWhole(FileHandle handle, const void *buffer, size_t size, uint32_t *system_code);
// Reads up to SIZE bytes (at most 4096 a call from standard input).
int readFile(FileHandle handle, void *buffer, size_t size, size_t *read, uint32_t *system_code);
int writeFile(FileHandle handle, const void *buffer, size_t size, uint32_t *system_code);
// As writeFile, to a named output; a device or FIFO is waited for as standard output is.
int writeOutput(orx::OutputFile &file, const void *buffer, size_t size, uint32_t *system_code);
// The same at OFFSET of a file that is not a device or FIFO.
int writeOutputAt(orx::OutputFile &file, uint64_t offset, const void *buffer, size_t size,
                  uint32_t *system_code);
// Opens work file NAME to be read at any offset by several threads at once and to give its
// pages back (discardRead): its descriptor, or -1 with *SYSTEM_CODE set.
int openForRanges(const std::string &name, uint32_t *system_code);
// Reads SIZE bytes at OFFSET of FD (fewer at its end): 0, or the message's number.
int readAt(int fd, void *buffer, size_t size, uint64_t offset, size_t *read);
// Makes room in the process's descriptor table for COUNT more descriptors at once, raising
// the soft limit of open files where it is lower.
void reserveDescriptors(size_t count);
// The system error code of an output's errno value.
uint32_t outputErrorCode(int error);
int closeFile(FileHandle *handle);
int deleteFile(const std::string &name);
// The size of input NAME. A stream (a FIFO, a device: no disk file) has no size to learn and
// cannot be opened a second time without losing what its writer wrote: it is left open, *STREAM
// its handle for the read (invalidHandle() for a disk file), and *SIZE_KNOWN is false.
int inputSize(const std::string &name, uint64_t *size, bool *size_known, FileHandle *stream,
              uint32_t *system_code = nullptr);
// Truncates an open file at its current position.
int setFileEnd(FileHandle handle, uint64_t size);

// The per-sort directory of temporary directory DIR: "<dir>/<pid>.<slot>".
std::string sortDirectoryName(const std::string &dir, int pid, int slot);
std::string makeWorkFileName(const std::string &sort_dir, int number);
int createTempDir(SortContext &context, size_t index);
int removeTempDir(SortContext &context, size_t index);

// Fault injection for tests: work files created under these directories report a full disk,
// when they are made or, WHILE_WRITING, when a run is written into them.
void setDiskFullDirectories(const std::vector<std::string> &directories,
                            bool while_writing = false);
bool injectedFullWhileWriting(const std::string &name);

} // namespace vlqn
