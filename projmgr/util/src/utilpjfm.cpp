// The section-key file format: reading a file into records, writing them.
#include "iphexcpt.hpp"
#include "iphmsg.hpp"
#include "iphpjio.hpp"
#include "iphtrace.hpp"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// Used both as the size of the read buffer and as the largest piece handed to one write.
constexpr size_t kStreamBuffer = 20480;

// Empty and blank lines count as comments, so they are kept as records instead of being reported
// as invalid.
bool isComment(const std::string &line) {
  if (line.empty() || line[0] == '*')
    return true;
  return line.find_first_not_of(" \t") == std::string::npos;
}

// Changes only a to z, whatever the locale is.
std::string upper(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

} // namespace

// Refills the buffer when it is used up. End of file and a read error both give -1; the cast keeps
// a 0xFF byte at 255, distinct from that.
int IPHPjio::nextByte() {
  if (bufferAt_ == bufferUsed_) {
    ssize_t got;
    do
      got = ::read(readFd_, buffer_.data(), buffer_.size());
    while (got < 0 && errno == EINTR);
    if (got <= 0)
      return -1;
    bufferUsed_ = static_cast<size_t>(got);
    bufferAt_ = 0;
  }
  return static_cast<unsigned char>(buffer_[bufferAt_++]);
}

// Returns 0 at the end of the file or at an end byte 0x1A, else 1. An empty line is a 1 with empty
// text, so callers must test the result and not the text. The line ending is taken off, and the
// text is cut at its first NUL.
int IPHPjio::lineFrom(std::string &line) {
  IPHTrace trace("IPHPjio::lineFrom(ifstream*,IString&)", 3, "IPHPjio");
  line.clear();
  int c = nextByte();
  if (c < 0 || c == 0x1A)
    return 0;
  while (c >= 0 && c != '\n' && c != 0x1A) {
    line += static_cast<char>(c);
    c = nextByte();
  }
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  if (const size_t nul = line.find('\0'); nul != std::string::npos)
    line.resize(nul);
  return 1;
}

// Fills apps_ in file order with records of kind 1 for a section ("-"), 2 for a key ("+") and 3
// for a comment. The section pointer is the state: null means a section line is awaited, otherwise
// keys are added to it. Lines that fit neither are traced and not recorded, so a later write
// leaves them out.
void IPHPjio::readInFile() {
  IPHTrace trace("IPHPjio::readInFile()", 3, "IPHPjio");
  if (!reading_)
    ITHROW(IPHPJIOFileNotOpen("Input file never opened!", 0, IException::unrecoverable));
  if (::lseek(readFd_, 0, SEEK_SET) < 0)
    ITHROW(IPHPJIOGeneralReadError("Read File could not be opened", 0, IException::unrecoverable));
  buffer_.assign(kStreamBuffer, '\0');
  bufferUsed_ = bufferAt_ = 0;
  std::string line;
  if (!lineFrom(line)) {
    trace.write("Empty file encountered");
    return;
  }
  _IPHPJIOAppRecord *section = nullptr;
  bool more = true;
  while (more) {
    if (section == nullptr) {
      if (isComment(line)) {
        apps_.push_back({3, line, {}});
        trace.write("Ignoring comment line");
      } else if (line[0] == '-') {
        apps_.push_back({1, line, {}});
        section = &apps_.back();
      } else if (line[0] == '+') {
        trace.write(("Out of sequence line found - looking for app! =" + line).c_str());
      } else {
        trace.write(("Invalid line found - looking for app! =" + line).c_str());
      }
    } else if (isComment(line)) {
      // A comment behind a section line belongs to that section and is written back at its place
      // among the keys.
      section->records.push_back({3, line, {}});
      trace.write("Ignoring comment line");
    } else if (line[0] == '-') {
      trace.write("No more keys for this app!");
      section = nullptr;
      continue; // the same line, seeking a section
    } else if (line[0] == '+') {
      // The first "=" divides the line, so a value may hold more of them: "+A=x=y" gives "+A" and
      // "x=y". The leading mark stays in the text and is taken off when names are compared.
      const size_t eq = line.find('=');
      if (eq == std::string::npos) {
        trace.write(("Bad key! No delimiter! =" + line).c_str());
      } else {
        section->records.push_back({2, line.substr(0, eq), line.substr(eq + 1)});
        const _IPHPJIORecord &key = section->records.back();
        const std::string value = upper(key.value);
        // Letter case is ignored on both sides. The exception ends the reading, so opening such a
        // file fails.
        if (upper(key.text).find("+TYPE") != std::string::npos &&
            value.find("DRCPP.SLX") != std::string::npos)
          ITHROW(IPHFoundCPPSLX(IPHMessageText(16386, value.c_str()).data(), 0,
                                IException::unrecoverable));
      }
    } else {
      trace.write(("Invalid line found - looking for key! =" + line).c_str());
    }
    more = lineFrom(line) != 0;
  }
  trace.write("Done");
}

// Builds the whole file in memory and then writes it over the old content. Section and comment
// lines come from the text alone; a key gets its "=" and value.
void IPHPjio::writeOutFile() {
  IPHTrace trace("IPHPjio::writeOutFile()", 3, "IPHPjio");
  if (writeFd_ < 0)
    ITHROW(IPHPJIOFileNotOpen("Output file never opened", 0, IException::unrecoverable));
  std::string out;
  out.reserve(kStreamBuffer);
  for (const _IPHPJIOAppRecord &app : apps_) {
    if (!app.text.empty())
      out.append(app.text).append("\r\n");
    for (const _IPHPJIORecord &record : app.records) {
      out.append(record.text);
      if (record.kind == 2)
        out.append("=").append(record.value);
      out.append("\r\n");
    }
  }
  // lineFrom stops at this byte when it stands at the start of a line, as it does here after the
  // last line ending.
  out += '\x1A';
  // From the first byte on, and cut after the end byte: a shorter model leaves no older records
  // behind it, which every other reader of the file would see.
  size_t done = 0;
  while (done < out.size()) {
    const size_t piece = std::min(kStreamBuffer, out.size() - done);
    const ssize_t put = ::pwrite(writeFd_, out.data() + done, piece, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR)
      continue;
    // A write of 0 bytes counts as a failure, else the loop would not end. A short write just
    // moves done on.
    if (put <= 0)
      ITHROW(IPHPJIOGeneralWriteFail("File can't be written", 0, IException::unrecoverable));
    done += static_cast<size_t>(put);
  }
  if (::ftruncate(writeFd_, static_cast<off_t>(out.size())) != 0)
    ITHROW(IPHPJIOGeneralWriteFail("File can't be written", 0, IException::unrecoverable));
  // Cleared after the last step has worked: if a write fails, changes that were pending stay
  // marked, and the destructor tries again.
  dirty_ = false;
  ++rewrites_;
}

// Escapes the bytes that would break the line format: a newline ends a record, a NUL cuts the line
// and 0x1A ends the file. The backslash is doubled so that unescape can tell it from an escape.
// The three bytes a, newline, NUL become the five characters a\n\0.
void IPHPjio::binToASCII(_IPHPJIORecord *record, const char *data, unsigned long length) {
  std::string &out = record->value;
  out.clear();
  out.reserve(length);
  for (unsigned long i = 0; i < length; ++i) {
    switch (data[i]) {
    case '\n':
      out += "\\n";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\0':
      out += "\\0";
      break;
    case '\x1A':
      out += "\\e";
      break;
    default:
      out += data[i];
    }
  }
}

namespace {

// Unescapes TEXT, handing each value byte to PUT until it answers false.
template <class Put> void unescape(const std::string &text, Put put) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      // A final backslash stands before the value's end: a NUL byte.
      const char next = i + 1 < text.size() ? text[++i] : '\0';
      // Another character after a backslash stands for itself, which turns a doubled backslash
      // back into one.
      c = next == 'n' ? '\n' : next == '0' ? '\0' : next == 'e' ? '\x1A' : next;
    }
    if (!put(c))
      return;
  }
}

} // namespace

// On entry length is the buffer size, on return the bytes written without the closing NUL. One
// byte is kept free for that NUL. The result is 0 when the buffer became full, even on an exact
// fit: "abc" gives 0 with size 4 and 1 with size 5.
int IPHPjio::ASCIIToBin(const _IPHPJIORecord *record, char *buffer, unsigned long *length) {
  const unsigned long size = *length;
  if (size == 0) {
    *length = 0;
    return 1;
  }
  unsigned long written = 0;
  unescape(record->value, [&](char c) {
    if (written + 1 >= size)
      return false;
    buffer[written++] = c;
    return true;
  });
  buffer[written] = '\0';
  *length = written;
  return written == size - 1 ? 0 : 1;
}

// The string grows as needed, so nothing is cut; an earlier value is replaced.
void IPHPjio::ASCIIToBin(const _IPHPJIORecord *record, IString &value) {
  std::string out;
  out.reserve(record->value.size());
  unescape(record->value, [&](char c) {
    out += c;
    return true;
  });
  value = IString(std::move(out));
}
