// The front end's files: text and binary output files, input files and the
// option dump's line writer. Every open, read, write and close goes through the
// current driver's file services; every failure is reported once as a
// front-end message and leaves the file failed, so that later operations do
// nothing.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace orx {
class OutputFile;
}

// Every text output write is also printed on the standard output.
extern bool listEcho;

// The state of a file.
struct FeFileData {
  std::string path; // the file name; released when the file is closed
  bool isOpen = false;
  bool deleteOnClose = false; // a temporary file: removed when closed
  bool shared = false;        // another owner closes stream, file and path
  FILE *stream = nullptr;
  bool failed = false; // an open, read, write or position error happened
  // An output written whole before it replaces what the path held; put in place when the
  // file closes unfailed, dropped when it failed.
  std::unique_ptr<orx::OutputFile> output;

  FeFileData();
  ~FeFileData();
  FeFileData(const FeFileData &) = delete;
  FeFileData &operator=(const FeFileData &) = delete;

  // One line of at most SIZE - 1 characters; null at the end, on an error or
  // when the file is not open.
  char *readLine(char *buffer, int size);
  // Up to COUNT bytes; answers how many were read (0 when failed).
  size_t read(size_t count, void *buffer);
  // Unless failed or not open, restores a position getPosition stored; an
  // error reports the read error.
  void setPosition(const fpos_t &position);
  // Unless shared: closes the stream, puts the output in place, removes a
  // temporary file and releases the path. Answers false when closing the
  // stream or putting the output in place failed.
  bool close();

  // Message 3009 (read) or 3152 (write) with the path; the file fails.
  void readError();
  void writeError();
};

// A text output file; it opens on its first write.
class FeFile : public FeFileData {
public:
  FeFile() = default;
  virtual ~FeFile();

  // Nothing when open or failed; else opens the path for appending, or for
  // writing through the platform's output file; a failure reports 3015 with
  // the path.
  virtual void open(bool append = false);
  // write with the text's length.
  virtual void writeText(const char *text);
  // LENGTH bytes of TEXT (echoed on the standard output with listEcho).
  virtual void write(const char *text, size_t length);

  // COUNT items of SIZE bytes; nothing when SIZE is 0.
  void writeItems(const void *data, size_t size, size_t count);
  // Opens the file when needed, then stores the stream position; an error
  // writes "Get Error" on the standard error stream and fails the file.
  void getPosition(fpos_t &position);
  // As FeFileData::close; buffered output that cannot be written at the end
  // reports the write error.
  void close();

protected:
  // write without the echo.
  void writeBytes(const char *text, size_t length);
};

// A binary output file (opened for writing and reading back).
class FeBinaryFile : public FeFile {
public:
  void open(bool append = false) override;
};

// A file read as it stands; opened when it is made ("rb" when BINARY, else
// "r"). One that cannot be opened is failed, without a message.
class FeInputFile : public FeFileData {
public:
  FeInputFile(const char *path, bool binary);
  ~FeInputFile();
};

// Writes 34 blanks, ": ", "/q", NAME left-justified in 15 columns and a
// newline to OUT.
void writeOptionLine(FeFile &out, const char *name);
