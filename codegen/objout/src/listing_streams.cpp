// Listing streams: buffered output to the listing files, the temporary files
// that hold the code part, and their joining at the end of the unit.
#include "objout/listing.h"

#include "driver/messages.h"
#include "objout/file_io.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

// Writes listing text to up to two streams, each buffered in front of a staged final file. The
// order of calls matters: open the streams, select the writers, write the head, move to temporary
// files, write the code part and trailer, then append. Moving sends later text to a work file
// while the final file keeps its head; appending copies the work file behind that head, drains the
// buffer last and commits. Write calls reach just the selected streams, and a failed write ends in
// io_fail with the name of the file in use.
std::string lst_temp_directory();

namespace {

struct ListingStream {
  std::unique_ptr<StagedFile> final_file;
  std::string temp_name;
  int temp_fd = -1;
  bool to_temp = false;
  std::vector<char> buffer;
  size_t used = 0;
  size_t slack = 552;
  bool open = false;
  bool selected = false;

  int current_fd() const { return to_temp ? temp_fd : final_file->fd(); }
  const std::string &current_name() const { return to_temp ? temp_name : final_file->name(); }

  void drain() {
    if (used == 0)
      return;
    if (!io_write_all(current_fd(), buffer.data(), used))
      io_fail(io_write_message(errno), current_name());
    used = 0;
  }
  // Text longer than the slack bypasses the buffer, after a drain that keeps the bytes in order.
  // Shorter text fits after at most one drain, because the slack (552 or 585) is far below the
  // 8192 bytes of the buffer.
  void put(const char *text, size_t n) {
    if (n > slack) {
      drain();
      if (!io_write_all(current_fd(), text, n))
        io_fail(io_write_message(errno), current_name());
      return;
    }
    if (used + n > buffer.size())
      drain();
    std::memcpy(buffer.data() + used, text, n);
    used += n;
  }
  // Drains early, so that one more text of slack size fits without a drain in its middle of work.
  // With a slack of 552 the drain comes once more than 7639 bytes are held.
  void put_drain(const char *text, size_t n) {
    put(text, n);
    if (used + slack > buffer.size() - 1)
      drain();
  }
};

ListingStream g_code;     // -C
ListingStream g_assembly; // -A

void open_stream(ListingStream &s, const char *name, size_t slack) {
  s.final_file = std::make_unique<StagedFile>(name != nullptr ? name : "");
  s.final_file->open();
  s.buffer.assign(8192, 0);
  s.used = 0;
  s.slack = slack;
  s.open = true;
}

template <typename F> void each(F f) {
  if (g_assembly.selected)
    f(g_assembly);
  if (g_code.selected)
    f(g_code);
}

void move_to_temp(ListingStream &s, const char *tag) {
  if (!s.open)
    return;
  // current_fd() follows to_temp, so text held so far must leave for the final file before the
  // switch; later it would land in the work file.
  s.drain();
  s.temp_fd = io_create_work_file(lst_temp_directory(), tag, s.temp_name);
  s.to_temp = true;
}

void append_temp(ListingStream &s) {
  if (!s.open)
    return;
  if (s.to_temp) {
    // The trailer was written into the buffer: the temporary part goes first.
    if (::lseek(s.temp_fd, 0, SEEK_SET) < 0)
      io_fail(9, s.temp_name);
    std::vector<char> copy(8192);
    for (;;) {
      ssize_t n = ::read(s.temp_fd, copy.data(), copy.size());
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        io_fail(14, s.temp_name);
      if (n == 0)
        break;
      if (!io_write_all(s.final_file->fd(), copy.data(), static_cast<size_t>(n)))
        io_fail(io_write_message(errno), s.final_file->name());
    }
    if (::close(s.temp_fd) != 0) {
      // The descriptor is given up even when close fails, so that remove_temp does not close it a
      // second time.
      s.temp_fd = -1;
      io_fail(16, s.temp_name);
    }
    s.temp_fd = -1;
    // From here current_fd() is the final file again, and the drain below puts the rest of the
    // buffer behind the copied part.
    s.to_temp = false;
  }
  s.drain();
  s.final_file->commit();
  if (!s.temp_name.empty())
    ::unlink(s.temp_name.c_str());
  s.temp_name.clear();
  s.open = false;
  s.selected = false;
  s.buffer.clear();
}

void remove_temp(ListingStream &s) {
  if (s.temp_fd >= 0)
    ::close(s.temp_fd);
  s.temp_fd = -1;
  if (!s.temp_name.empty())
    ::unlink(s.temp_name.c_str());
  s.temp_name.clear();
  if (s.final_file)
    s.final_file->discard();
  s.open = false;
  s.selected = false;
}

} // namespace

void lst_open_primary(const char *name) { open_stream(g_code, name, 585); }
void lst_open_secondary(const char *name) { open_stream(g_assembly, name, 552); }

void lst_select_writers() {
  g_code.selected = g_code.open;
  g_assembly.selected = g_assembly.open;
}

void lst_move_code_to_temp() {
  move_to_temp(g_assembly, "AS");
  move_to_temp(g_code, "CD");
  if (lst_active())
    lst_begin_segment(0);
}

void lst_append_temp_primary() { append_temp(g_code); }
void lst_append_temp_secondary() { append_temp(g_assembly); }
void lst_remove_temp_primary() { remove_temp(g_code); }
void lst_remove_temp_secondary() { remove_temp(g_assembly); }
bool lst_active() { return g_code.selected || g_assembly.selected; }
std::string lst_temp_name(bool primary) {
  return primary ? g_code.temp_name : g_assembly.temp_name;
}

void lst_write(const char *text, size_t length) {
  each([&](ListingStream &s) { s.put(text, length); });
}
void lst_write_drain(const char *text, size_t length) {
  each([&](ListingStream &s) { s.put_drain(text, length); });
}
void lst_write_hex(uint32_t value) { lst_write(lst_format_hex(value)); }
void lst_flush() {
  each([](ListingStream &s) { s.drain(); });
}
void lst_write_long(const char *text, size_t length) {
  each([&](ListingStream &s) {
    s.drain();
    if (!io_write_all(s.current_fd(), text, length))
      io_fail(io_write_message(errno), s.current_name());
  });
}

// Writes into the code listing only.
void lst_write_code_only(const std::string &text) {
  if (g_code.selected)
    g_code.put(text.data(), text.size());
}

void lst_reset_streams() {
  // Assigning a fresh ListingStream would lose temp_fd and temp_name without closing or deleting
  // anything, so both streams are removed first.
  remove_temp(g_code);
  remove_temp(g_assembly);
  g_code = ListingStream{};
  g_assembly = ListingStream{};
}
