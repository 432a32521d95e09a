// The front end's files over the driver's file services.
#include "driver/fe_file.h"

#include "driver/fe_driver.h"
#include "driver/fe_file_services.h"
#include "fe/fe_diagnostics.h"
#include "outfile.hpp"

#include <cerrno>
#include <cstring>

// Gives the front end file objects that open, read, write and close through the current driver's
// services. Output files open on the first write, and a plain output is committed to its path only
// on close, while append and binary files work on the path directly. A failure sets a flag that
// keeps later writes from the file, and files marked shared ignore close.
bool listEcho = false;

namespace {

// A file can only be opened while a driver lives; without one it fails.
FILE *openStream(const std::string &path, const char *mode) {
  FeDriver *driver = feCurrentDriver();
  if (!driver || path.empty())
    return nullptr;
  return feOpen(*driver, path.c_str(), mode);
}

FILE *openOutput(const std::string &path, std::unique_ptr<orx::OutputFile> &output) {
  FeDriver *driver = feCurrentDriver();
  if (!driver || path.empty())
    return nullptr;
  // Handed to the caller only when the stream opened; otherwise it is destroyed on return and
  // output stays as it was.
  auto out = std::make_unique<orx::OutputFile>();
  FILE *stream = feOpenOutput(*driver, path.c_str(), *out);
  if (stream)
    output = std::move(out);
  return stream;
}

int closeStream(FILE *stream) {
  if (FeDriver *driver = feCurrentDriver())
    return feClose(*driver, stream);
  // Without a driver the stream is still closed, so the descriptor is not lost.
  return std::fclose(stream);
}

void reportPath(int number, const std::string &path) {
  orx::fe::feReportAtLine(number, 0, 0, path.c_str());
}

} // namespace

FeFileData::FeFileData() = default;
FeFileData::~FeFileData() = default;

char *FeFileData::readLine(char *buffer, int size) {
  FeDriver *driver = feCurrentDriver();
  if (!stream || !driver || !buffer || size <= 0)
    return nullptr;
  return feReadLine(*driver, buffer, size, stream);
}

size_t FeFileData::read(size_t count, void *buffer) {
  FeDriver *driver = feCurrentDriver();
  if (failed || !stream || !driver)
    return 0;
  return feRead(*driver, buffer, 1, count, stream);
}

void FeFileData::setPosition(const fpos_t &position) {
  FeDriver *driver = feCurrentDriver();
  if (failed || !isOpen || !stream || !driver)
    return;
  if (feSetPosition(*driver, stream, &position) != 0)
    readError();
}

bool FeFileData::close() {
  if (shared)
    return true;
  bool closed = true;
  isOpen = false;
  // Closing flushes the buffered bytes, so it has to come before the commit; a failed close also
  // prevents the commit.
  if (stream)
    closed = closeStream(stream) == 0;
  stream = nullptr;
  if (output) {
    // A failed output leaves what the path held.
    if (closed && !failed)
      closed = output->commit() == 0;
    output.reset();
  }
  if (deleteOnClose && !path.empty())
    if (FeDriver *driver = feCurrentDriver())
      feRemove(*driver, path.c_str());
  // With stream, output and path all empty, a second close does nothing and returns true.
  path.clear();
  path.shrink_to_fit();
  return closed;
}

void FeFileData::readError() {
  failed = true;
  reportPath(3009, path);
}

void FeFileData::writeError() {
  failed = true;
  reportPath(3152, path);
}

FeFile::~FeFile() {
  // A sink that throws must not leave a destructor.
  try {
    close();
  } catch (...) {
  }
}

void FeFile::open(bool append) {
  if (isOpen || failed)
    return;
  stream = append ? openStream(path, "a") : openOutput(path, output);
  if (!stream) {
    failed = true;
    reportPath(3015, path);
    return;
  }
  isOpen = true;
}

void FeFile::writeText(const char *text) { write(text, text ? std::strlen(text) : 0); }

void FeFile::write(const char *text, size_t length) {
  // The echo does not depend on the file: it also happens when the file has failed or cannot be
  // opened.
  if (listEcho && text)
    std::fwrite(text, 1, length, stdout);
  writeBytes(text, length);
}

void FeFile::writeBytes(const char *text, size_t length) {
  if (failed)
    return;
  if (!isOpen)
    open(false);
  FeDriver *driver = feCurrentDriver();
  // open returns no result, so isOpen is tested again in case it failed just above.
  if (!isOpen || !driver || !text || length == 0)
    return;
  if (feWriteItems(*driver, text, 1, length, stream) != length)
    writeError();
}

void FeFile::writeItems(const void *data, size_t size, size_t count) {
  if (failed)
    return;
  if (!isOpen)
    open(false);
  FeDriver *driver = feCurrentDriver();
  if (!isOpen || !driver || size == 0)
    return;
  if (feWriteItems(*driver, data, size, count, stream) < count)
    writeError();
}

void FeFile::getPosition(fpos_t &position) {
  if (!isOpen)
    open(false);
  FeDriver *driver = feCurrentDriver();
  if (failed || !stream || !driver)
    return;
  if (feGetPosition(*driver, stream, &position) != 0) {
    feStderr(*driver, "Get Error: %s\n", std::strerror(errno));
    failed = true;
  }
}

void FeFile::close() {
  if (shared)
    return;
  // Taken before the base close clears stream. A file that had already failed is excluded, so its
  // error is not reported a second time.
  const bool wasWriting = stream && !failed;
  // The base close also empties path, which the message still needs.
  const std::string name = path;
  if (!FeFileData::close() && wasWriting) {
    failed = true;
    reportPath(3152, name);
  }
}

void FeBinaryFile::open(bool) {
  if (isOpen || failed)
    return;
  // The append flag has no effect: w+b truncates the file and allows reading back what was
  // written.
  stream = openStream(path, "w+b");
  if (!stream) {
    failed = true;
    reportPath(3015, path);
    return;
  }
  isOpen = true;
}

FeInputFile::FeInputFile(const char *name, bool binary) {
  path = name ? name : "";
  stream = openStream(path, binary ? "rb" : "r");
  isOpen = stream != nullptr;
  // Only flagged, not reported; the caller has to check.
  failed = stream == nullptr;
}

FeInputFile::~FeInputFile() { close(); }

void writeOptionLine(FeFile &out, const char *name) {
  std::string padded = name ? name : "";
  // Pads only: abc gets 12 blanks, while a name of 15 or more characters stays whole.
  if (padded.size() < 15)
    padded.resize(15, ' ');
  out.writeText((std::string(34, ' ') + ": ").c_str());
  out.writeText("/q");
  out.writeText(padded.c_str());
  out.writeText("\n");
}
