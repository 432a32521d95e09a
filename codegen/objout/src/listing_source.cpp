// The source lines of the listing: before an instruction that starts a new
// line item, the line's text from its source file as a comment. Include files
// are followed on a stack; a file that cannot be opened shows line numbers.
#include "objout/listing.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "objout/file_io.h"
#include "select/insn.h"
#include "select/source_lines.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kReadSize = 8192;
constexpr size_t kLongPiece = 553; // pieces this long bypass the stream buffer

// An entered file: where reading resumes when it becomes current again.
struct StackEntry {
  int64_t position = 0; // byte position of the last save
  int fd = -1;
  int64_t consumed = 0;
  int32_t file = 0;
  uint32_t line_counter = 1;
};

struct OpenedFile {
  int fd = -1;
  int32_t file = 0;
  std::string name;
};

struct SourceReader {
  std::vector<StackEntry> stack;
  std::vector<OpenedFile> opened;
  int fd = -1;               // -1: the current file failed to open
  std::string name;          // the current file's name
  uint32_t line_counter = 1; // the number of the next line to be read
  std::vector<char> buffer;
  size_t position = 0;   // read position in the buffer
  size_t left = 0;       // bytes left in the buffer
  bool supplied = false; // the buffer holds the line end given at the file's end
  int64_t consumed = 0;  // bytes consumed since the file was entered
  int32_t last_item = 0; // 0: none listed yet
};

SourceReader g;

void seek_or_fail(int fd, int64_t offset, const std::string &name) {
  if (::lseek(fd, offset, SEEK_SET) < 0)
    io_fail(io_open_message(errno), name);
}

int open_source(const std::string &name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0)
    return fd;
  size_t cut = name.find_last_of(":\\");
  if (cut == std::string::npos)
    return -1;
  return ::open(name.c_str() + cut + 1, O_RDONLY | O_CLOEXEC);
}

// Refills the buffer: a read of 0 bytes gives a line end, so lines past the
// end of the file are empty; a read error gives nothing (false).
bool fill() {
  ssize_t n;
  do
    n = ::read(g.fd, g.buffer.data(), kReadSize);
  while (n < 0 && errno == EINTR);
  g.position = 0;
  if (n < 0) {
    g.left = 0;
    return false;
  }
  g.supplied = n == 0;
  if (n == 0) {
    g.buffer[0] = '\r';
    g.buffer[1] = '\n';
    n = 2;
  }
  g.left = static_cast<size_t>(n);
  return true;
}

void consume(size_t n) {
  g.position += n;
  g.left -= n;
  if (!g.supplied)
    g.consumed += static_cast<int64_t>(n);
}

void skip_line() {
  for (;;) {
    if (g.left == 0 && !fill())
      break;
    const char *p = g.buffer.data() + g.position;
    const void *lf = std::memchr(p, '\n', g.left);
    if (lf != nullptr) {
      consume(static_cast<size_t>(static_cast<const char *>(lf) - p) + 1);
      break;
    }
    consume(g.left);
  }
  ++g.line_counter;
}

void write_piece(const char *text, size_t n) {
  if (n >= kLongPiece)
    lst_write_long(text, n);
  else if (n != 0)
    lst_write(text, n);
}

// Writes the current line without its line end. A carriage return at the
// end of a buffer is held back until the next byte shows whether a line feed
// follows it.
void write_line() {
  bool held_cr = false;
  for (;;) {
    if (g.left == 0 && !fill())
      break;
    const char *p = g.buffer.data() + g.position;
    const void *lf = std::memchr(p, '\n', g.left);
    size_t n = lf != nullptr ? static_cast<size_t>(static_cast<const char *>(lf) - p) : g.left;
    // A held carriage return before a line feed, or before the end of the
    // file, belongs to the line end.
    if (held_cr && !(lf != nullptr && n == 0) && !g.supplied)
      lst_write("\r", 1);
    if (lf != nullptr) {
      write_piece(p, n != 0 && p[n - 1] == '\r' ? n - 1 : n);
      consume(n + 1);
      break;
    }
    held_cr = n != 0 && p[n - 1] == '\r';
    write_piece(p, held_cr ? n - 1 : n);
    consume(n);
  }
  lst_write_drain("\r\n", 2);
  ++g.line_counter;
}

void write_decimal(uint32_t value) { lst_write(std::to_string(value)); }

void enter_file(int32_t file) {
  if (g.buffer.empty())
    g.buffer.resize(kReadSize);
  if (!g.stack.empty()) {
    g.stack.back().line_counter = g.line_counter;
    g.stack.back().position += g.consumed;
  }
  g.consumed = 0;
  g.line_counter = 1;
  g.left = 0;
  const OpenedFile *known = nullptr;
  for (const OpenedFile &o : g.opened)
    if (o.file == file)
      known = &o;
  if (known != nullptr) {
    g.fd = known->fd;
    g.name = known->name;
    if (g.fd >= 0)
      seek_or_fail(g.fd, 0, g.name);
  } else {
    g.name = std::string(source_file_name(file));
    g.fd = open_source(g.name);
    g.opened.push_back({g.fd, file, g.name});
  }
  g.stack.push_back({0, g.fd, 0, file, 1});
}

// Returns to the entry of `file` below the top, when there is one.
bool leave_to(int32_t file) {
  for (size_t i = g.stack.size(); i-- > 1;) {
    if (g.stack[i - 1].file != file)
      continue;
    g.stack.resize(i);
    const StackEntry &e = g.stack.back();
    g.fd = e.fd;
    g.line_counter = e.line_counter;
    g.consumed = 0;
    g.left = 0;
    for (const OpenedFile &o : g.opened)
      if (o.file == file)
        g.name = o.name;
    if (g.fd >= 0)
      seek_or_fail(g.fd, e.position, g.name);
    return true;
  }
  return false;
}

void rewind_file() {
  g.line_counter = 1;
  g.left = 0;
  g.consumed = 0;
  // Reading resumes from the start: a later include saves its position
  // from here, not from where the file was last left.
  g.stack.back().position = 0;
  seek_or_fail(g.fd, 0, g.name);
}

} // namespace

void lst_source_lines(const MachInsn *insn) {
  if (insn->op == I_PLAB)
    return;
  int32_t index = insn->line;
  if (index <= 0 || index >= line_item_count() || index == g.last_item)
    return;
  const LineItem &item = line_items()[index];
  bool other_file = g.last_item == 0 || line_items()[g.last_item].file != item.file;
  lst_write_drain("\r\n", 2);
  if (other_file && !leave_to(item.file))
    enter_file(item.file);
  bool cobol = backend_options.source_language == 5;
  if (g.fd < 0) {
    if (g.stack.size() <= 1) {
      lst_write("; Source Line: ", 15);
      write_decimal(item.line_number);
    } else {
      lst_write("; Source File: ");
      lst_write(g.name);
      lst_write(" -- Source Line: ");
      write_decimal(cobol ? static_cast<uint32_t>(item.stmt) : item.line_number);
    }
    lst_write_drain("\r\n", 2);
    g.last_item = index;
    return;
  }
  if (item.line_number < g.line_counter)
    rewind_file();
  while (g.line_counter < item.line_number)
    skip_line();
  lst_write("; ", 2);
  write_decimal(cobol ? static_cast<uint32_t>(item.info) : g.line_counter);
  lst_write(" ", 1);
  write_line();
  g.last_item = index;
}

void lst_close_sources() {
  std::vector<OpenedFile> opened;
  opened.swap(g.opened);
  g = SourceReader{};
  source_files_reset();
  for (size_t i = 0; i < opened.size(); ++i) {
    if (opened[i].fd < 0 || ::close(opened[i].fd) == 0)
      continue;
    for (size_t j = i + 1; j < opened.size(); ++j)
      if (opened[j].fd >= 0)
        ::close(opened[j].fd);
    io_fail(16, opened[i].name);
  }
}
